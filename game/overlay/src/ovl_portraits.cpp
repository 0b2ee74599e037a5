// The timeline's markers; see ovl_portraits.hpp.
#include "game/overlay/ovl_portraits.hpp"
#include "ovl_colour.hpp"

#include "dx3d/mesh.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_anim/frames.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/stand_in_racers.hpp"
#include "game/race/game_state.hpp"
#include "game/race/ghost_car.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_ai.hpp"
#include "hud/hud_env.hpp"
#include "hud/hud_manager.hpp"
#include "ovl_assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

// Drives the markers of the race timeline: the finish, the opponents, the player, the ghost and
// the cops. Portraits get their HUD items by name in Bind, not in the constructor, so Bind comes
// before anything that moves or shows them. A portrait's track position is its road chunk plus a
// fraction, and -1 means it has none. The Update methods refresh the standing or hide a marker
// whose source is gone, and otherwise hand over to COvlTimelineObject::Update.
struct RacerPortraitName {
    const char* portrait;
    const char* position;
};
// Bind picks a row with the racer index masked by 3, so the table must keep at least four rows.
constexpr RacerPortraitName RacerPortraitNames[] = {
    {"OVL_RACER_0", "STRING_POSITION_1"},
    {"OVL_RACER_1", "STRING_POSITION_2"},
    {"OVL_RACER_2", "STRING_POSITION_3"},
    {"OVL_RACER_3", "STRING_POSITION_4"},
};
constexpr int kGhostFlagGroups = 8; // the last group takes every car type from 32 on

bool main_object_in_use(int object)
{
    // The bounds are tested first, so get_used is not asked about an index outside the list. An
    // object of -1 simply gives false.
    return object >= 0 && object < main_objects.size() && main_objects.get_used(object);
}

// The 3D object's position, or null when the object has none in use.
const c_3dobject* object3d_of(int object)
{
    // The object itself must already be known to be in use; only the index of its 3D object is
    // checked here.
    const int o = main_objects[object].m_object3d;
    if (o < 0 || o >= _d3d_objects.size() || !_d3d_objects.get_used(o))
        return nullptr;
    return &_d3d_objects[o];
}

bool on_road(int chunk)
{
    return chunk >= 0 && chunk < g_road.chunk_count();
}

} // namespace

float object_track_position(int object)
{
    if (!main_object_in_use(object))
        return -1.0f;
    const int chunk = main_objects[object].m_chunk;
    const c_3dobject* o = object3d_of(object);
    // Both are needed: the chunk gives the whole part, and the 3D object's position gives the
    // fraction within it.
    if (!on_road(chunk) || o == nullptr)
        return -1.0f;
    // Chunk 120 with a fraction of 0.25 gives 120.25. Callers take a negative result as no
    // position.
    return static_cast<float>(chunk) + track_fraction(o->position, chunk);
}

// ---- the finish marker ---------------------------------------------------------------------

COvlFinish::COvlFinish(CHudManager* manager, int finishChunk) : COvlTimelineObject(manager), m_FinishChunk(finishChunk)
{
    m_Checkpoint = FindElement("OVL_CHECKPOINT");
    m_Finish = FindElement("OVL_FINISH");
}

float COvlFinish::GetScreenY()
{
    OVL_CHECK(m_Finish != nullptr, "m_Finish != 0", std::string());
    return m_Finish ? m_Finish->GetPosition().y : 0.0f;
}

void COvlFinish::SetScreenY(float y)
{
    OVL_CHECK(m_Checkpoint != nullptr, "m_Checkpoint != 0", std::string());
    OVL_CHECK(m_Finish != nullptr, "m_Finish != 0", std::string());
    if (!m_Checkpoint || !m_Finish)
        return;
    // Both items take the finish's x and z, so the marker does not jump sideways when SetVisible
    // swaps one for the other.
    D3DVECTOR p = m_Finish->GetPosition();
    p.y = y;
    m_Checkpoint->SetPosition(p);
    m_Finish->SetPosition(p);
}

void COvlFinish::SetAlpha(int alpha)
{
    OVL_CHECK(m_Checkpoint != nullptr, "m_Checkpoint != 0", std::string());
    OVL_CHECK(m_Finish != nullptr, "m_Finish != 0", std::string());
    if (!m_Checkpoint || !m_Finish)
        return;
    // The finish's colour is the source for both items; whatever colour the checkpoint had is
    // replaced.
    const D3DCOLOR c = game_overlay_detail::with_alpha(m_Finish->GetRGBA(), alpha);
    m_Checkpoint->SetRGBA(c);
    m_Finish->SetRGBA(c);
}

void COvlFinish::SetVisible(bool visible)
{
    OVL_CHECK(m_Checkpoint != nullptr, "m_Checkpoint != 0", std::string());
    OVL_CHECK(m_Finish != nullptr, "m_Finish != 0", std::string());
    if (!m_Checkpoint || !m_Finish)
        return;
    // The last lap is reached at nr_laps - 1: in a race of 3 laps, when g_PlayerLapCount is 2.
    const bool lastLap = g_PlayerLapCount == g_RaceInfo.nr_laps - 1;
    const int playerChunk = main_object_in_use(player_info.object) ? main_objects[player_info.object].m_chunk : -1;
    // Being on the last lap is not enough: the chunk difference from the player to the finish must
    // also be negative. Until then the checkpoint item stands in for the finish.
    const bool finishNear = lastLap && signed_chunk_difference(playerChunk, m_FinishChunk) < 0;
    if (g_PlayerFinished != 0 || finishNear) {
        // One item takes the asked visibility and the other is switched off, so the two never show
        // together, and a false hides both.
        m_Finish->SetVisible(visible);
        m_Checkpoint->SetVisible(false);
    } else {
        m_Checkpoint->SetVisible(visible);
        m_Finish->SetVisible(false);
    }
}

// ---- portraits -----------------------------------------------------------------------------

float COvlPortrait::GetScreenY()
{
    OVL_CHECK(m_Composite != nullptr, "m_Composite != 0", std::string());
    return m_Composite ? m_Composite->GetPosition().y : 0.0f;
}

void COvlPortrait::SetScreenY(float y)
{
    OVL_CHECK(m_Composite != nullptr, "m_Composite != 0", std::string());
    if (!m_Composite)
        return;
    // Only the height changes; x and z are read back from the composite and written again
    // unchanged.
    D3DVECTOR p = m_Composite->GetPosition();
    p.y = y;
    m_Composite->SetPosition(p);
}

void COvlPortrait::SetAlpha(int alpha)
{
    OVL_CHECK(m_Composite != nullptr, "m_Composite != 0", std::string());
    if (m_Composite)
        m_Composite->SetRGBA(game_overlay_detail::with_alpha(m_Composite->GetRGBA(), alpha));
}

void COvlPortrait::SetVisible(bool visible)
{
    OVL_CHECK(m_Composite != nullptr, "m_Composite != 0", std::string());
    if (m_Composite)
        m_Composite->SetVisible(visible);
}

void COvlPortrait::BindItems(const std::string& name)
{
    // The parts are found by suffix: OVL_RACER_0 leads to OVL_RACER_0_FLAG and OVL_RACER_0_ARROW.
    // A part that comes back null is skipped in the loop below.
    m_Composite = FindComposite(name);
    m_Portrait = FindElement(name + "_FLAG");
    CHudElement* arrow = FindElement(name + "_ARROW");
    for (CHudElement* e : {m_Portrait, arrow})
        if (e) {
            e->SetColourMode(CHudElement::kColourEveryDraw);
            e->SetVisible(true);
        }
}

void COvlPortrait::BindPositionString(const std::string& name)
{
    m_PositionString = FindString(name);
    OVL_CHECK(m_PositionString != nullptr, "m_PositionString != 0", std::string());
    if (m_PositionString) {
        // With no opponents there is no standing to show, so the figure is hidden.
        m_PositionString->SetVisible(get_nr_opponents() > 0);
        // This height is the base for SetFigureOffset, so it has to be taken before the figure is
        // first shifted.
        m_FigureY = m_PositionString->GetPosition().y;
    }
}

bool COvlPortrait::FigureShown() const
{
    // The string keeps its own visible state when the composite is hidden, so both have to be
    // asked.
    return m_Composite && m_Composite->IsVisible() && m_PositionString && m_PositionString->IsVisible();
}

void COvlPortrait::SetFigureOffset(float dy)
{
    if (!m_PositionString)
        return;
    D3DVECTOR p = m_PositionString->GetPosition();
    // The offset is added to the height saved at binding, not to the present one, so calls do not
    // add up: 5 and then 3 leaves the figure 3 from its base.
    p.y = m_FigureY + dy;
    m_PositionString->SetPosition(p);
}

// Shows flag k by using the frames of the object's animation as a table of flags: the mesh of
// frame k is put directly on the 3D object. BindItems must have run, since it finds m_Portrait.
void COvlPortrait::SetFlagFrame(int k)
{
    OVL_CHECK(m_Portrait != nullptr, "m_Portrait != 0", std::string());
    if (!m_Portrait)
        return;
    const int object3d = m_Portrait->GetObject();
    OVL_CHECK(object3d != -1, "object3d != -1", std::string());
    if (object3d == -1)
        return;
    c_3dobject& o = d3d_get_object(object3d);
    const int anim = o.animation;
    const bool known = anim >= 0 && anim < anims3d_ptr.size() && anims3d_ptr.get_used(anim);
    // An object without a usable animation counts 0 frames, so every k is refused below and the
    // mesh stays as it was.
    const int count = known ? anims3d_ptr[anim].frame_count : 0;
    // A frame past the list would read beyond it: the data lacks a flag for this car.
    if (k < 0 || k >= count) {
        const auto& names = HudAnimSystem().anim_names();
        // The name serves only the message; an animation without one is reported by its number.
        const bool named = anim >= 0 && anim < names.size() && names.get_used(anim);
        const std::string animName = named ? names[anim].name : std::to_string(anim);
        OVL_CHECK(false, "k < frame_count",
                  FormatString("Flag frame %d not in animation %s of %d frames", k, animName.c_str(), count));
        return;
    }
    const frame3d_t* frame = find_anim_frame(anim, k);
    o.mesh = frame ? frame->mesh : -1;
    OVL_CHECK(o.mesh != -1, "(_d3d_objects[(object3d)].m_mesh) != -1", std::string());
    m_ShownFlagFrame = k;
}

// ---- opponents -----------------------------------------------------------------------------

COvlRacerPortrait::COvlRacerPortrait(CHudManager* manager, int racer)
    : COvlPortrait(manager), m_RacerIndex(racer), m_Object(seam_get_racer_object(racer))
{
}

void COvlRacerPortrait::Bind()
{
    // The mask keeps the index inside the table: racer 5 would share row 1.
    const RacerPortraitName& names = RacerPortraitNames[m_RacerIndex & 3];
    // The items are bound before the flag is set, because SetFlagFrame works on the m_Portrait
    // found here. The racer's country then serves as the frame number.
    BindItems(names.portrait);
    BindPositionString(names.position);
    SetFlagFrame(seam_racer_country(m_RacerIndex));
}

float COvlRacerPortrait::GetTrackPosition()
{
    return object_track_position(m_Object);
}

void COvlRacerPortrait::Update(const TimelineOffset& offset)
{
    // Positions count from 0 and are shown from 1, so the leader's 0 reads as 1.
    if (m_PositionString)
        m_PositionString->SetText(IntToString(ai_seam_racer_position(m_RacerIndex) + 1));
    // A racer with no place on the road is hidden, and the shared update is skipped for this call.
    if (object_track_position(m_Object) < 0.0f) {
        SetVisible(false);
        return;
    }
    COvlTimelineObject::Update(offset);
}

// ---- the player ----------------------------------------------------------------------------

COvlPlayerPortrait::COvlPlayerPortrait(CHudManager* manager) : COvlPortrait(manager), m_Object(player_info.object)
{
}

void COvlPlayerPortrait::Bind()
{
    BindItems("OVL_PLAYER");
    // The opponents' table uses position strings 1 to 4; the fifth is the player's.
    BindPositionString("STRING_POSITION_5");
    SetFlagFrame(player_info.country);
    // The border is optional: when it is not found, the portrait goes on without it.
    if (CHudElement* border = FindElement("OVL_PLAYER_BORDER")) {
        border->SetColourMode(CHudElement::kColourEveryDraw);
        border->SetVisible(true);
    }
}

float COvlPlayerPortrait::GetTrackPosition()
{
    return object_track_position(m_Object);
}

void COvlPlayerPortrait::Update(const TimelineOffset& offset)
{
    if (m_PositionString)
        m_PositionString->SetText(IntToString(player_info.race_position + 1));
    COvlTimelineObject::Update(offset);
}

// ---- the ghost -----------------------------------------------------------------------------

COvlGhostPortrait::COvlGhostPortrait(CHudManager* manager, std::weak_ptr<const CGhostCar> ghost)
    : COvlPortrait(manager), m_Ghost(std::move(ghost)), m_FlagFrame(0)
{
    // The car type is read once, so the flag stays known after the ghost is gone. A ghost already
    // gone leaves frame 0.
    if (const auto g = m_Ghost.lock()) {
        const int group = g->GetCarType() / 4;
        // Four car types share a frame: type 13 gives 13 / 4 = 3, while type 40 gives 10 and is
        // held at 8. The flag animation therefore needs frames 0 to 8.
        m_FlagFrame = group >= kGhostFlagGroups ? kGhostFlagGroups : group;
    }
}

void COvlGhostPortrait::Bind()
{
    // No position string is bound, so the ghost carries no standing figure.
    BindItems("OVL_GHOST");
    SetFlagFrame(m_FlagFrame);
}

float COvlGhostPortrait::GetTrackPosition()
{
    // The marker does not own the ghost; the locked pointer keeps it alive while its chunk and
    // position are read.
    const auto ghost = m_Ghost.lock();
    if (!ghost)
        return -1.0f;
    const int chunk = ghost->GetChunk();
    const D3DVECTOR p = ghost->GetPosition();
    const float fraction = track_fraction(p, chunk);
    if (GetDebugOverlay().GetInt() != 0) {
        LogDebug("Chunk    == %d", chunk);
        LogDebug("Position == %f %f", static_cast<double>(p.x), static_cast<double>(p.z));
        LogDebug("Offset   == %f", static_cast<double>(fraction));
    }
    return static_cast<float>(chunk) + fraction;
}

void COvlGhostPortrait::SetAlpha(int alpha)
{
    // The ghost gets half the asked alpha, so it looks fainter than the other portraits: 255
    // becomes 127.
    COvlPortrait::SetAlpha(alpha / 2);
}

void COvlGhostPortrait::Update(const TimelineOffset& offset)
{
    // Once the ghost's owners have let it go, the marker is hidden on each update.
    if (m_Ghost.expired()) {
        SetVisible(false);
        return;
    }
    COvlTimelineObject::Update(offset);
}

// ---- cops ----------------------------------------------------------------------------------

void COvlCopPortrait::Bind(const std::string& name, int kind)
{
    BindItems(name);
    // For a cop the kind, not a country, picks the flag frame.
    SetFlagFrame(kind);
}

float COvlCopPortrait::GetTrackPosition()
{
    // The agent's object is looked up on each call, not stored as the racers' is, so a changed
    // object is followed.
    const int object = seam_agent_object(m_AIIndex);
    if (object == -1 || !main_object_in_use(object))
        return -1.0f;
    c_obj_main& m = main_objects[object];
    const c_3dobject* o = object3d_of(object);
    if (!on_road(m.m_chunk) || o == nullptr)
        return -1.0f;
    // Asking for the position also writes to the main object: its chunk is searched again from the
    // present coordinates, starting with the old chunk. The fraction must use the new chunk, or
    // the two parts would not belong together.
    m.m_chunk = g_road.find_chunk(m.m_chunk, o->position.x, o->position.y, o->position.z);
    return static_cast<float>(m.m_chunk) + track_fraction(o->position, m.m_chunk);
}

void COvlCopPortrait::Update(const TimelineOffset& offset)
{
    // Only an agent without an object is hidden here; one whose object has no place on the road
    // still goes to the shared update.
    if (seam_agent_object(m_AIIndex) == -1) {
        SetVisible(false);
        return;
    }
    COvlTimelineObject::Update(offset);
}
