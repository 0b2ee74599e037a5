#pragma once
// A pedestrian: an animated character in a pedestrian area that watches the car most
// dangerous to it (its threat) and, at the end of every motion, lets its current state
// advise the next one (walk, run, jump, wall, frozen, ghost; pedestrian_states.hpp).
#include <string>

#include "game/characters/anim_character.hpp"
#include "game/characters/pedestrian_area.hpp"
#include "game/characters/pedestrian_settings.hpp"

// The car judged most dangerous to a pedestrian, assessed at the pedestrian's position.
class PedestrianThreat {
public:
    // The time of a car that does not come near.
    static constexpr float NEVER = 3.4028235e38f;

    PedestrianThreat() = default;
    explicit PedestrianThreat(int a_Object);

    void Set(const D3DVECTOR& a_Position, int a_Object);
    void SetPosition(const D3DVECTOR& a_Position) { Set(a_Position, m_Object); }
    // The squared time until the car passes the position; NEVER when it does not approach
    // or passes farther off than three widths of its mesh.
    void UpdateTime();

    int Object() const { return m_Object; }
    const D3DVECTOR& Position() const { return m_Position; }
    D3DVECTOR CarPosition() const;
    // The car's velocity in world axes, times ten.
    D3DVECTOR CarVelocity() const;
    // From the car to the assessed position.
    D3DVECTOR Offset() const;
    float TimeSq() const { return m_Time; }
    // Horizontal squared distance from the car as it stands now to the assessed position.
    float DistanceSq() const;

private:
    bool HasCar() const;

    int m_Object = -1;
    D3DVECTOR m_Position;
    float m_Time = NEVER;
};

class CPedestrianState;
class CWalkState;
class CRunState;
class CJumpState;
class CWallState;
class CFrozenState;
class CGhostState;

class CPedestrian : public CAnimCharacter {
public:
    CPedestrian(int a_Object, CAnimationList* a_List, const std::string& a_TypeName);
    ~CPedestrian() override;

    void DoOnInit() override;
    void DoOnFrameCall() override;

    CPedestrianState& GetState() const;
    int CurrentState() const { return m_CurrentState; }
    // Leaves the current state and enters state n (also when n is the current one).
    void SetState(int a_State);
    CRunState& RunState() const;
    CJumpState& JumpState() const;
    CWallState& WallState() const;
    CWalkState& WalkState() const;

    void SetVisible(int a_Flag);
    D3DVECTOR Position() const;
    const PedestrianArea& Area() const { return m_Area; }
    const PedestrianThreat& Threat() const { return m_Threat; }
    const std::string& TypeName() const { return m_TypeName; }

    float WALK_TO_ALERT_DISTANCE() const { return m_AlertDistance; }
    float RUN_TO_FROZEN_DISTANCE() const { return m_RunDistance; }
    float FROZEN_TO_JUMP_DISTANCE() const { return m_JumpDistance; }
    float GHOST_DISTANCE() const { return m_GhostDistance; }

    // The player's car, then every opponent that is nearer or arrives strictly sooner.
    void UpdateThreat();
    // Turns the threat and the current state's advice into the next state.
    void Advise(const PedestrianThreat& a_Threat);
    void PrintDebug() const;

    // Tests: the area and threat as a scene sets them.
    void SetAreaForTests(const PedestrianArea& a_Area) { m_Area = a_Area; }
    void SetThreatForTests(const PedestrianThreat& a_Threat) { m_Threat = a_Threat; }

private:
    PedestrianArea m_Area;
    int m_CurrentState = PS_WALK;
    CWalkState* m_WalkState = nullptr;
    CRunState* m_RunState = nullptr;
    CJumpState* m_JumpState = nullptr;
    CWallState* m_WallState = nullptr;
    CFrozenState* m_FrozenState = nullptr;
    CGhostState* m_GhostState = nullptr;
    PedestrianThreat m_Threat;
    float m_AlertDistance = 0.0f;
    float m_RunDistance = 0.0f;
    float m_JumpDistance = 0.0f;
    float m_GhostDistance = 0.0f;
    std::string m_TypeName;
};

// A "Pedestrian" track object: the character named by the object's name without its last
// nine characters, as a pedestrian of the object manager. With pedestrians off the object
// stays, not drawn, and the result is null.
CPedestrian* add_pedestrian(int a_Object, const std::string& a_Name);
// The pedestrian living on a main object, null when none (tests and debugging).
CPedestrian* find_pedestrian(int a_Object);
