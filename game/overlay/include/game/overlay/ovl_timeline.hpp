#pragma once
// The race timeline: a vertical strip of the race screen on which the cars near the player
// ride as portraits (opponents, the player, the playback ghost, every cop) together with the
// finish marker, each placed by how many chunks it lies ahead of or behind the player,
// fading out over the last two chunks of the stage's visible range and hidden beyond it.
#include <limits>
#include <string>
#include <vector>

#include "game/overlay/ovl_element.hpp"
#include "plat/d3dtypes.hpp"

class CHudComponent;
class CHudComposite;
class CHudElement;
class CHudManager;
class CHudString;

// What the timeline hands a marker each frame: the player's track position minus the
// marker's (chunks, the short way round the lap) and the player portrait's screen y.
struct TimelineOffset {
    float difference = 0.0f;
    float base = 0.0f;
};

// One marker of the timeline; the concrete markers are in ovl_portraits.hpp.
class COvlTimelineObject {
public:
    explicit COvlTimelineObject(CHudManager* manager);
    virtual ~COvlTimelineObject() = default;
    COvlTimelineObject(const COvlTimelineObject&) = delete;
    COvlTimelineObject& operator=(const COvlTimelineObject&) = delete;

    // Screen y of the marker's main item (its position's y).
    virtual float GetScreenY() = 0;
    // Position along the track in chunks: chunk number plus a fraction from 0 to 1.
    virtual float GetTrackPosition() = 0;
    virtual void SetScreenY(float y) = 0;
    virtual void SetAlpha(int alpha) = 0;
    virtual void SetVisible(bool visible) = 0;
    // Hidden beyond the visible range; else its alpha (255, falling to 0 over the last two
    // chunks of the range), then placed 0.022 screen units a chunk from the base (ahead is
    // up) and shown.
    virtual void Update(const TimelineOffset& offset);

    // The stage's VISIBLECHUNKS, at most the ten chunks the strip holds either way, copied
    // by every marker's constructor.
    static int GetVisibleRange() { return m_VisibleRange; }

protected:
    // The item of that name; a missing one is an assertion "<Kind> <name> not found in
    // overlay" (and null comes back).
    CHudElement* FindElement(const std::string& name) const;
    CHudComposite* FindComposite(const std::string& name) const;
    CHudString* FindString(const std::string& name) const;

    CHudManager* m_Manager;
    static int m_VisibleRange;
};

// The overlay element that owns the markers: created with the general overlay; builds its
// markers once the main loop runs and updates them every frame.
class COvlTimeline : public COvlElement {
public:
    explicit COvlTimeline(CHudManager* manager) : COvlElement(manager) {}
    // Deletes the markers Release has not deleted.
    ~COvlTimeline() override;

    // Nothing while the main loop is not running; else (once) the racers' (at most four),
    // the player's, the cops' and the finish markers, the strip shown, the ghost's marker
    // when the ghost option is on and a ghost plays, and the composite hidden.
    void Init() override;
    // Deletes the markers; touches no HUD item (the managers are gone by then).
    void Release() override;
    // Until initialised: Init once the main loop runs, nothing else. Then the composite
    // hidden in states 0, 1 and 7 and shown in the others (on a change of state), and the
    // markers placed.
    void Update(int state) override;

    bool IsInitialised() const { return m_Initialised; }
    float GetPlayerScreenY() const { return m_PlayerScreenY; }
    const std::vector<COvlTimelineObject*>& GetMarkers() const { return m_Markers; }
    CHudComposite* GetComposite() const { return m_Composite; }

private:
    void AddPortraits();
    void AddCop(int marker, int entry, int kind);
    void AddElement(const std::string& name);
    void UpdateMarkers();
    // The opponents' race positions' figures at least a figure's height apart, so that each
    // reads as itself where their cars are close (their flags stay at the cars' places).
    void SpreadFigures();

    CHudComposite* m_Composite = nullptr;
    std::vector<CHudComponent*> m_Elements;
    std::vector<COvlTimelineObject*> m_Markers;
    float m_PlayerScreenY = 0.0f;
    bool m_Initialised = false;
    int m_LastState = -1;
};

// Where a point lies along chunk c (road position): 0 at its entry point, 1 at the next
// chunk's entry point, measured on the segment between them in x and z. 1.0 when the
// point's foot lies on the next entry point (and on a chunk of no length); 0 on a road of
// no chunks or for a chunk outside it.
float track_fraction(const D3DVECTOR& point, int chunk);
// The player's track position minus a marker's on a road of `chunks` chunks, taken the short
// way round the lap when they are more than half a lap apart.
float timeline_difference(float player, float marker, int chunks);
// Places for labels that want to stand at `wanted` (y up) and must stand at least `gap`
// apart: each keeps the order of its wish, and labels that would come nearer than the gap
// stand `gap` apart as a group centred where the group wanted to be (least moved in all).
// No label stands above `highest` or below `lowest`: a group that would reach past one moves
// in until it meets it (the lowest bound wins where the labels need more room than there is).
std::vector<float> spread_apart(const std::vector<float>& wanted, float gap,
                                float lowest = -std::numeric_limits<float>::max(),
                                float highest = std::numeric_limits<float>::max());
