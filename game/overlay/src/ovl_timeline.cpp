// The race timeline and its markers' shared behaviour; see ovl_timeline.hpp.
#include "game/overlay/ovl_timeline.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "game/overlay/ovl_portraits.hpp"
#include "game/race/game_state.hpp"
#include "game/race/ghost_car.hpp"
#include "game/race/overlay_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/track_triggers.hpp"
#include "hud/hud_element.hpp"
#include "hud/hud_font.hpp"
#include "hud/hud_manager.hpp"
#include "hud/hud_string.hpp"
#include "ovl_assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/utils.hpp"
#include "vezaroz/gfx.hpp"

namespace {

constexpr int kMaxRacerPortraits = 4;
constexpr int kMaxCopMarkers = 21;
constexpr float kScreenYPerChunk = 0.022f;
// The strip shows the cars at most ten chunks either way, what its panel holds at 0.022 a
// chunk. The stage's VISIBLECHUNKS may reach further (the stage draws 30): a car beyond
// the strip's reach would be drawn off the panel, over the HUD's texts.
constexpr int kStripChunks = 10;

// The cops' AI entries: the local cops, the European cops and the super cop, with the
// marker number of each range's first entry and its kind.
struct CopRange {
    int first_entry, last_entry, first_marker, kind;
};
constexpr CopRange kCopRanges[] = {{8, 21, 0, 0}, {22, 25, 14, 1}, {26, 26, 18, 2}};

} // namespace

// ---- markers -------------------------------------------------------------------------------

int COvlTimelineObject::m_VisibleRange = 10;

COvlTimelineObject::COvlTimelineObject(CHudManager* manager) : m_Manager(manager)
{
    m_VisibleRange = std::min(g_RaceInfo.visible_chunks, kStripChunks);
}

CHudElement* COvlTimelineObject::FindElement(const std::string& name) const
{
    CHudElement* e = m_Manager->FindElement(name);
    OVL_CHECK(e != nullptr, "a_Element != NULL", "Element " + name + " not found in overlay");
    return e;
}

CHudComposite* COvlTimelineObject::FindComposite(const std::string& name) const
{
    CHudComposite* c = m_Manager->FindComposite(name);
    OVL_CHECK(c != nullptr, "a_Composite != NULL", "Composite " + name + " not found in overlay");
    return c;
}

CHudString* COvlTimelineObject::FindString(const std::string& name) const
{
    CHudString* s = m_Manager->FindString(name);
    OVL_CHECK(s != nullptr, "a_String != NULL", "String " + name + " not found in overlay");
    return s;
}

void COvlTimelineObject::Update(const TimelineOffset& offset)
{
    const float a = std::fabs(offset.difference);
    const auto range = static_cast<float>(m_VisibleRange);
    if (a > range) {
        SetVisible(false);
        return;
    }
    int alpha = 255;
    if (a > range - 2.0f)
        alpha = static_cast<int>(255.0f - (a - (range - 2.0f)) * 255.0f * 0.5f);
    SetAlpha(alpha);
    SetScreenY(offset.base - kScreenYPerChunk * offset.difference);
    SetVisible(true);
}

// ---- track positions -----------------------------------------------------------------------

float track_fraction(const D3DVECTOR& point, int chunk)
{
    const int n = g_road.chunk_count();
    if (n <= 0 || chunk < 0 || chunk >= n)
        return 0.0f;
    const D3DVECTOR a = g_road.chunk(chunk).m_point;
    const D3DVECTOR b = g_road.chunk((chunk + 1) % n).m_point;
    const D3DVECTOR q = closest_point_on_line(Segment{a, b}, point);
    const float u = point_length_xz(vec3_subtract(q, a));
    const float v = point_length_xz(vec3_subtract(q, b));
    if (v == 0.0f)
        return 1.0f;
    return u / (v + u);
}

float timeline_difference(float player, float marker, int chunks)
{
    const auto n = static_cast<float>(chunks);
    const auto h = static_cast<float>(chunks / 2);
    const float d = player - marker;
    if (std::fabs(d) <= h)
        return d;
    if (player < h && marker > h)
        return player + n - marker;
    if (player > h && marker < h)
        return player - (marker + n);
    return d;
}

std::vector<float> spread_apart(const std::vector<float>& wanted, float gap, float lowest, float highest)
{
    std::vector<std::size_t> order(wanted.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wanted[a] > wanted[b]; });
    // Runs of labels a gap apart, top first; `sum` holds each label's wish raised by its
    // gaps below the run's top, so the run's top is their mean.
    struct Run {
        std::size_t first, count;
        float sum;
        float top() const { return sum / static_cast<float>(count); }
        float bottom(float g) const { return top() - static_cast<float>(count - 1) * g; }
    };
    std::vector<Run> runs;
    for (std::size_t k = 0; k < order.size(); ++k) {
        Run run{k, 1, wanted[order[k]]};
        while (!runs.empty() && runs.back().bottom(gap) - run.top() < gap) {
            const Run& above = runs.back();
            run = Run{above.first, above.count + run.count,
                      above.sum + run.sum + static_cast<float>(above.count * run.count) * gap};
            runs.pop_back();
        }
        runs.push_back(run);
    }
    // Raised by its gaps below the top label, every label's place keeps the runs' order: a
    // run's raised top held between the top label's highest place and the bottom label's
    // lowest place raised likewise keeps every label between the bounds.
    const float lowest_raised = lowest + static_cast<float>(order.empty() ? 0 : order.size() - 1) * gap;
    std::vector<float> placed(wanted.size());
    for (const Run& run : runs) {
        const float raised = run.top() + static_cast<float>(run.first) * gap;
        const float top = std::max(std::min(raised, highest), lowest_raised) - static_cast<float>(run.first) * gap;
        for (std::size_t k = 0; k < run.count; ++k)
            placed[order[run.first + k]] = top - static_cast<float>(k) * gap;
    }
    return placed;
}

// ---- the timeline --------------------------------------------------------------------------

COvlTimeline::~COvlTimeline()
{
    // Release has normally emptied the list; markers of an Init that stopped half-way are
    // freed here (a marker owns no HUD item, so this touches none).
    Release();
}

void COvlTimeline::AddPortraits()
{
    const int n = get_nr_opponents();
    if (n > kMaxRacerPortraits)
        LogDebugString("Maximum of " + std::to_string(kMaxRacerPortraits) + " shown!!!");
    for (int i = 0; i < std::min(n, kMaxRacerPortraits); ++i) {
        auto portrait = std::make_unique<COvlRacerPortrait>(m_Manager, i);
        portrait->Bind();
        m_Markers.push_back(portrait.release());
    }
    auto player = std::make_unique<COvlPlayerPortrait>(m_Manager);
    player->Bind();
    m_PlayerScreenY = player->GetScreenY();
    m_Markers.push_back(player.release());
}

void COvlTimeline::AddCop(int marker, int entry, int kind)
{
    if (marker > kMaxCopMarkers) {
        LogDebugString(FormatString("%d not shown in overlay - maximum %d cops", marker, kMaxCopMarkers));
        return;
    }
    auto cop = std::make_unique<COvlCopPortrait>(m_Manager, entry);
    cop->Bind(FormatString("OVL_COP_%02d", marker), kind);
    m_Markers.push_back(cop.release());
}

void COvlTimeline::AddElement(const std::string& name)
{
    CHudComponent* component = m_Manager->FindComponent(name);
    OVL_CHECK(component != nullptr, "component != NULL", FormatString("Element %s not found", name.c_str()));
    if (component == nullptr)
        return;
    m_Elements.push_back(component);
    component->SetVisible(true);
}

void COvlTimeline::Init()
{
    if (g_MainLoopRunning == 0)
        return;
    m_Initialised = true;
    m_Composite = m_Manager->FindComposite("Timeline");
    OVL_CHECK(m_Composite != nullptr, "m_Composite != 0", std::string());
    AddPortraits();
    for (const CopRange& r : kCopRanges)
        for (int entry = r.first_entry; entry <= r.last_entry; ++entry)
            AddCop(r.first_marker + entry - r.first_entry, entry, r.kind);
    m_Markers.push_back(std::make_unique<COvlFinish>(m_Manager, trigger_find_finish_position()).release());
    AddElement("OVL_TIMELINE");
    if (g_RaceInfo.ghost_car && ghost_car_playing()) {
        auto ghost = std::make_unique<COvlGhostPortrait>(m_Manager, ghost_car_play_ref());
        ghost->Bind();
        m_Markers.push_back(ghost.release());
    }
    if (m_Composite)
        m_Composite->SetVisible(false);
    // The first update after this one applies the state whatever it is.
    m_LastState = -1;
}

void COvlTimeline::UpdateMarkers()
{
    const float player = object_track_position(player_info.object);
    const int n = g_road.chunk_count();
    for (COvlTimelineObject* marker : m_Markers) {
        OVL_CHECK(marker != nullptr, "(*iter) != 0", std::string());
        if (marker == nullptr)
            continue;
        const float m = marker->GetTrackPosition();
        marker->Update(TimelineOffset{timeline_difference(player, m, n), m_PlayerScreenY});
    }
    SpreadFigures();
}

void COvlTimeline::SpreadFigures()
{
    std::vector<COvlPortrait*> shown;
    std::vector<float> wanted;
    for (COvlTimelineObject* marker : m_Markers)
        if (auto* racer = dynamic_cast<COvlRacerPortrait*>(marker)) {
            racer->SetFigureOffset(0.0f);
            if (racer->FigureShown()) {
                shown.push_back(racer);
                wanted.push_back(racer->GetScreenY());
            }
        }
    if (shown.size() < 2)
        return;
    // A figure's height, with a unit of space, in the portraits' screen y: the font's glyphs
    // stand that many units of the 640 x 480 reference screen high (more where the HUD draws
    // its texts larger), and a unit of that screen is 1/240 of screen y on a 4:3 screen, less
    // on a wider one.
    const CHudFont* font = shown.front()->GetPositionString()->GetFont();
    const float aspect = xvga_screen_width > 0 && xvga_screen_height > 0
                             ? static_cast<float>(xvga_screen_width) / static_cast<float>(xvga_screen_height)
                             : 4.0f / 3.0f;
    const float units = (font ? font->GetMaxCharHeight() : 0.0f) * HudTextScale() + 1.0f;
    const float gap = units / 240.0f * (4.0f / 3.0f) / aspect;
    // The figures stay on the strip's panel, which holds a figure beside its car's flag as far
    // as the strip shows cars either way.
    const float reach = kScreenYPerChunk * static_cast<float>(COvlTimelineObject::GetVisibleRange());
    const std::vector<float> placed = spread_apart(wanted, gap, m_PlayerScreenY - reach, m_PlayerScreenY + reach);
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->SetFigureOffset(placed[i] - wanted[i]);
}

void COvlTimeline::Update(int state)
{
    if (!m_Initialised) {
        if (g_MainLoopRunning != 0)
            Init();
        return;
    }
    if (state != m_LastState) {
        const bool hidden = state == OS_GAME_INIT || state == OS_FADE_OUT || state == OS_GAME_FINISHED;
        if (m_Composite)
            m_Composite->SetVisible(!hidden);
        m_LastState = state;
    }
    UpdateMarkers();
}

void COvlTimeline::Release()
{
    for (COvlTimelineObject* marker : m_Markers)
        delete marker;
    m_Markers.clear();
    m_Elements.clear();
}
