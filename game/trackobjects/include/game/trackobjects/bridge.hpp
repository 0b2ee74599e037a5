#pragma once
// The opening bridge: a deck (a type-35 track object) hinged at its origin about its z
// axis to a fixed anchor, pushed up along its own up direction with a strength that a
// small state machine sets, while the hinge's limits switch between an opening and a
// closing range. Its numbers come from Bridge.ini ([General] and [Track NN]). One bridge
// per track; trigger 71 opens it, by chance, for the player's car moving forward.
#include <string>

#include "plat/d3dtypes.hpp"
#include "shared/object.hpp"

namespace kit {
class Constraint;
}
class RealObject;

struct BridgeSettings {
    float force_multiplier = 9.81f;
    int force_point1 = 1; // bounding-box corners 0-7
    int force_point2 = 7;
    float force_push_to_max = 1000.0f;
    float chance_to_open = 0.5f; // 0 to 1
    float force_factor_max = 10.0f;
    float rotation_min = 0.0f;  // radians, negated: lifting is negative
    float rotation_max = -1.0f; // radians, negated
    float time_fall = 5.0f;     // seconds
    float time_rise = 5.0f;
    float time_to_stay_up = 5.0f;
    int mass = 1000000;
    float friction = 1.4f;
    float elasticity = 0.02f;

    // [General] and the track's section of Bridge.ini; a missing file or key gives the default.
    void Load(int track);
};

// "Track 03" for track 3.
std::string bridge_track_section(int track);

class CTOBridge : public CObject {
public:
    enum State { Closed, OpeningStart, Opening, OpeningEnd, Open, ClosingStart, Closing, ClosingEnd };

    // A second bridge fails "( m_TheOneBridge == NULL )".
    CTOBridge(int object, const std::string& name);
    // The one bridge is forgotten with it (a late trigger finds none).
    ~CTOBridge() override;

    // After the stage load: the deck's name and state, its body, the anchor and the hinge.
    void DoOnInit() override;
    // One pass: the state step, then the push at the middle of the two force corners. The
    // opening (closing) also ends when the hinge holds the deck at RotationMax
    // (RotationMin), which the open angle may read a little short of. The debug log gets
    // "Bridge <name>: <state name>" for each state a pass steps through.
    void DoOnFrameCall() override;

    // The deck's turn from where the second call found it, degrees: 0 on the first call
    // of the run, 0 on the second (which takes the reference).
    float GetOpenAngle();
    // The trigger opened it: Closed goes to OpeningStart; any other state stays.
    void Trigger();

    int GetState() const { return m_State; }
    void SetState(int state) { m_State = state; }
    const char* GetStateName() const { return m_StateName; }
    float GetForceFactor() const { return m_ForceFactor; }
    float GetTimeInState() const { return m_TimeInState; }
    int GetObject() const { return m_Object; }
    kit::Constraint* GetHinge() const { return m_Hinge; }
    const BridgeSettings& GetSettings() const { return m_Settings; }

    // The one bridge of the run, or null.
    static CTOBridge* TheOneBridge();

private:
    void InitPhysics();
    void CreateHinge();
    void SetLimits(float a, float b);
    // The hinge holds the deck at that limit (stored radians).
    bool AgainstLimit(float limit) const;

    int m_Object = -1;
    std::string m_Name;
    BridgeSettings m_Settings;
    int m_State = Closed;
    float m_TimeInState = 0.0f;
    float m_ForceFactor = 0.0f;
    float m_Mass = 0.0f;
    int m_Mesh = -1;
    kit::Constraint* m_Hinge = nullptr;
    const char* m_StateName = "Closed";
    const char* m_LoggedName = "Closed"; // the debug log names each state the pass enters
};

// The angle between two directions of the given lengths, degrees; the cosine is kept
// within [-1, 1] and a zero length gives 0.
float open_angle_degrees(const D3DVECTOR& up, float up_length, const D3DVECTOR& reference, float reference_length);

// The static "Anchor Cube" body the hinge holds the deck to, at the point given (game units).
RealObject* create_anchor_cube(const D3DVECTOR& position);

// The set-up of a type-35 record: its CTOBridge.
void tob_add_bridge(int object, const std::string& name);
// Trigger 71: for the player's car moving to a higher chunk, RandomChance(ChanceToOpen)
// opens the bridge; without a bridge "( m_TheOneBridge != NULL )" fails.
void bridge_trigger(int object);

// Tests: no bridge and a fresh open-angle reference (the manager still owns the object).
void reset_bridge_for_tests();
