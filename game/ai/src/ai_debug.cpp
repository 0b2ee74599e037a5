// The AI's developer overlay; see ai_debug.hpp.
#include "game/ai/ai_debug.hpp"
#include "waypoint_check.hpp"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dx3d/d3d_error.hpp"
#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/ai/behavior.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/cop_tactics.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/goals.hpp"
#include "game/ai/race_events.hpp"
#include "game/race/ai_debug_link.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "input/input_manager.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// Two vertices make a line, so ai_debug_add_line keeps at most 50 lines between two draws.
constexpr int kMaxListVertices = 100;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr float kWaypointRaise = 5.0f;
constexpr int kTextX = 10;
constexpr int kTitleY = 10;
constexpr int kFirstLineY = 40;
constexpr int kLineStep = 16;

constexpr const char* kDevice = "keyboard0";
// The position in this table picks the key: ai_debug_bind_keys gives entry i the function key i +
// 1, so reordering the names moves the keys.
constexpr const char* kActions[7] = {"ACTION_AI_DEBUG",    "ACTION_BBOX_TOGGLE", "ACTION_WP_TOGGLE",
                                     "ACTION_LINE_TOGGLE", "ACTION_FSM_TOGGLE",  "ACTION_POSITIONMARKER_TOGGLE",
                                     "ACTION_POLY_TOGGLE"};
// Indexed by info_page. Page 0 shows no text, so ai_debug_draw_info returns before it would use
// the empty title.
constexpr const char* kTitles[8] = {
    "",
    "AI debug info: Racer states",
    "AI debug info: Cop states",
    "AI debug info: Traffic states",
    "AI debug info: Settings",
    "AI debug info: Objects",
    "AI debug info: Supercop behavior",
    "AI debug info: Custom",
};

AiDebugSwitches g_Switches;
// Filled from outside through the reference ai_supercop_view hands out; the super cop's pages only
// read it.
AiSuperCopView g_SuperCopView;
std::vector<plat::D3DLVERTEX> g_Lines;
std::vector<plat::D3DLVERTEX> g_Polygons;

void print_on_render_focus(int x, int y, const char* text)
{
    // The finished text goes through "%s", so a percent sign in it is not taken as a format a
    // second time.
    print_text(get_render_focus(), x, y, "%s", text);
}
// All text of the overlay leaves through this pointer, which set_ai_debug_printer can redirect.
AiDebugPrinter g_Printer = &print_on_render_focus;

void say(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The text is cut at 255 characters plus the terminator, so a long state line loses its end
// instead of overrunning the buffer. The format attribute lets the compiler check the arguments
// against the format.
void say(int x, int y, const char* format, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    g_Printer(x, y, text);
}

plat::D3DLVERTEX vertex(const D3DVECTOR& p, std::uint32_t colour)
{
    // The colour fills both the diffuse and the specular field; the texture coordinates stay 0
    // because the overlay draws without a texture.
    return {p.x, p.y, p.z, 0, colour, colour, 0.0f, 0.0f};
}

const char* yes_no(bool on)
{
    return on ? "true" : "false";
}

// A failed line list goes to the debug log and drawing goes on; the log is put back as it
// was, so a running log keeps writing.
void log_draw_failure(plat::HRESULT r, int line)
{
    const bool was_on = debug_output_enabled();
    set_debug_output(0, 1);
    write_debug_log("%s[%d] : D3DError DrawPrimitive\n[%s]\n", __FILE__, line, D3DErrorToString(r));
    set_debug_output(0, was_on ? 1 : 0);
}

// For draw errors that end the program. The line number comes from the caller, so the message
// names the failed draw and not this helper.
[[noreturn]] void fatal_draw_failure(plat::HRESULT r, int line)
{
    fatal_error("%s[%d] : D3DError DrawPrimitive\n[%s]\n", __FILE__, line, D3DErrorToString(r));
}

plat::HRESULT draw(int prim, const std::vector<plat::D3DLVERTEX>& v)
{
    // The count passed is the number of vertices, not of primitives: a line list must hold pairs
    // and a triangle list triples.
    return d3d_device.draw_primitive(prim, plat::D3DVT_LVERTEX, v.data(), static_cast<int>(v.size()), 0);
}

// Wraps the window round the road in both directions. The remainder of a negative number is
// negative in C++, hence the second step: with 100 chunks, -3 stays -3, becomes 97 after the
// addition, and 97 is kept. The road must have chunks, or this divides by zero; both callers
// return early without them.
int chunk_in_window(int start, int i)
{
    const int n = g_road.chunk_count();
    return ((start + i) % n + n) % n;
}

// The links of one waypoint list, raised above the road, as red line pairs.
std::vector<plat::D3DLVERTEX> waypoint_links(const int* list, int count)
{
    std::vector<plat::D3DLVERTEX> v;
    // The loop is also bounded by kMaxLaneWaypoints, so a larger count does not lengthen it.
    for (int i = 0; i < count && i < kMaxLaneWaypoints; ++i) {
        if (!game_ai_detail::valid_waypoint(list[i]))
            continue;
        const c_waypoint& w = g_driver_map[list[i]];
        // The links of a waypoint include the one to its previous waypoint, so a connection stored
        // at both ends is drawn twice, once from each.
        for (int link : w.m_links) {
            if (!game_ai_detail::valid_waypoint(link))
                continue;
            // These are copies: raising them leaves the driver map itself unchanged.
            D3DVECTOR a = w.m_position, b = g_driver_map[link].m_position;
            a.y += kWaypointRaise;
            b.y += kWaypointRaise;
            v.push_back(vertex(a, kRed));
            v.push_back(vertex(b, kRed));
        }
    }
    return v;
}

void draw_box(int object)
{
    const c_obj_main& m = main_objects[object];
    const c_3dobject& o = d3d_get_object(m.m_object3d);
    // An object with neither a mesh nor an animation has no box to show. The mesh number is tested
    // again below, before it is used as an index.
    if (o.mesh < 0 && o.animation < 0)
        return;
    const int mesh_number = m.get_mesh();
    if (mesh_number < 0)
        return;
    c_mesh& mesh = d3d_get_mesh(mesh_number);
    // The bounds are worked out at the first draw that needs them and stay with the mesh for later
    // frames.
    if (mesh.bounds.computed == 0)
        mesh.compute_bounds();
    const D3DVECTOR* c = mesh.bounds.corners;
    std::vector<plat::D3DLVERTEX> v;
    int prim = plat::D3DPT_LINELIST;
    // Solid boxes take 6 faces of 2 triangles, 36 vertices; the wire form takes 12 edges, 24
    // vertices. The primitive type must change together with the list.
    if (g_Switches.solid_boxes) {
        static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                                             {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
        for (const auto& f : kFaces)
            for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]})
                v.push_back(vertex(c[k], kWhite));
        prim = plat::D3DPT_TRIANGLELIST;
    } else {
        static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : kEdges) {
            v.push_back(vertex(c[e[0]], kWhite));
            v.push_back(vertex(c[e[1]], kWhite));
        }
    }
    // The corners are in the mesh's own space, so the object's world matrix puts the box in place.
    // It stays set on the device; ai_debug_draw_chunk_objects restores the identity after its last
    // box.
    d3d_device.set_world_transform(o.world);
    if (const plat::HRESULT r = draw(prim, v); r != plat::D3D_OK)
        fatal_draw_failure(r, __LINE__);
}

// The agent of an entry linked to a car, or null.
const CAIObject* linked_agent(int entry)
{
    if (!CAIManager::Exists())
        return nullptr;
    const CAIObject* a = CAIManager::Instance().GetObject(entry);
    // The printers index main_objects with this number unchecked and rely on the test here.
    if (a == nullptr || !ai_valid_object(a->GetObjectIndex()))
        return nullptr;
    return a;
}

const char* state_name(const CAIObject& a)
{
    return a.GetFSM() != nullptr ? ai_state_name(a.GetFSM()->GetCurrentState()) : "?";
}

// Both ends of the range are included. The text row moves on only for an agent that is printed, so
// unlinked entries leave no gaps.
void print_agent_lines(int first, int last)
{
    int y = kFirstLineY;
    for (int entry = first; entry <= last; ++entry) {
        const CAIObject* agent = linked_agent(entry);
        if (agent == nullptr)
            continue;
        // Fetched again because linked_agent hands out a const pointer.
        CAIObject& a = *CAIManager::Instance().GetObject(entry);
        std::string state = state_name(a);
        if (a.GetFSM() != nullptr && a.GetFSM()->GetCurrentState() == FOLLOW_TACTIC) {
            state += ", stage(tactic) =  " + std::to_string(a.m_TacticIndex) + ":";
            const int stage = a.GetTacticStageEntry();
            if (stage == -1) {
                state += "no stage?";
            } else {
                char seconds[32];
                // Shows the stage's length minus the stage timer: a stage of 8 seconds with the
                // timer at 3.5 prints (4.5). The number turns negative once the timer passes the
                // length.
                std::snprintf(seconds, sizeof seconds, "(%.1f)",
                              static_cast<double>(static_cast<float>(a.GetTacticStageSeconds()) - a.m_StageTimer));
                state += std::string(get_tactic_stage_name(stage)) + seconds;
            }
        }
        say(kTextX, y, "[%d] %s : %s - %s", entry, get_agent_kind_name(a.m_AgentKind), state.c_str(),
            GetSubGoalName(a.GetGoalManager()->GetSubGoal()));
        y += kLineStep;
    }
}

void print_settings(const CAIObject& cop)
{
    // A behaviour index outside the table leaves the page with its title alone.
    if (cop.m_BehaviorIndex < 0 || cop.m_BehaviorIndex >= CAIManager::Instance().GetBehaviorCount())
        return;
    const CAIBehavior& b = CAIManager::Instance().GetBehavior(cop.m_BehaviorIndex);
    int y = kFirstLineY;
    // Gives the current row and moves to the next, so a setting can be added or removed without
    // renumbering the others. The rows of the other super cop pages are fixed numbers.
    const auto next = [&y] {
        const int at = y;
        y += kLineStep;
        return at;
    };
    say(kTextX, next(), "Aggression : %f", static_cast<double>(b.aggression));
    say(kTextX, next(), "Acceleration : %f", static_cast<double>(b.acceleration));
    say(kTextX, next(), "Risk : %f", static_cast<double>(b.risk));
    say(kTextX, next(), "FrontVisibilityRange : %d", b.frontVisibilityRange);
    say(kTextX, next(), "RearVisibilityRange : %d", b.rearVisibilityRange);
    say(kTextX, next(), "MaxCornerSpeed: %f", static_cast<double>(b.maxCornerSpeed));
    say(kTextX, next(), "PatrolSpeed: %f", static_cast<double>(b.patrolSpeed));
    say(kTextX, next(), "MegaphoneFrequency: %d", b.megaphoneFrequency);
    say(kTextX, next(), "OvertakeBashFrequency: %d", b.overtakeBashFrequency);
    say(kTextX, next(), "StayInLaneDistance: %d", b.stayInLaneDistance);
    say(kTextX, next(), "HandBrakeSlowDownBias : %f", static_cast<double>(b.handBrakeSlowDownBias));
    say(kTextX, next(), "Cheat : %d", b.cheat ? 1 : 0);
    say(kTextX, next(), "CheatThresholdDistance : %d", b.cheatThreshHoldDistance);
    say(kTextX, next(), "CheatReplaceDistance : %d", b.cheatReplaceDistance);
}

void print_objects(const CAIObject& cop)
{
    const c_obj_main& car = main_objects[cop.GetObjectIndex()];
    say(kTextX, 40, "[%d] %s : %s", AI_SUPERCOP, get_agent_kind_name(cop.m_AgentKind), state_name(cop));
    say(kTextX, 72, "chunk : %d", car.m_chunk);
    say(kTextX, 88, "waypoint : %d", car.m_waypoint);
    say(kTextX, 104, "side : %d", car.m_side);
    // The lane comes from the super cop's view, while chunk, waypoint and side above are read from
    // the car's record.
    say(kTextX, 120, "current lane : %d", g_SuperCopView.lane);
    say(kTextX, 136, "preferred lane : %d", 0);
    // The car's chunk is checked against the road before it is used as an index; a car outside it
    // shows 0 lanes. Only the right side's lanes are counted.
    const int lanes =
        car.m_chunk >= 0 && car.m_chunk < g_road.chunk_count() ? g_road.chunk(car.m_chunk).m_right_count : 0;
    say(kTextX, 152, "num lanes : %d", lanes);
}

void print_behaviour(const CAIObject& cop)
{
    const AiSuperCopView& v = g_SuperCopView;
    const float speed = ai_forward_speed(cop.GetObjectIndex());
    say(kTextX, 40, "State : %s", state_name(cop));
    say(kTextX, 56, "Stage : %s", get_stage_name(v.stage));
    say(kTextX, 88, "Damage : %d", cop.m_SuperCopDamage);
    say(kTextX, 104, "Current speed : %f", static_cast<double>(speed));
    // Adding 0.5 before the cast rounds to the nearest whole number for forward speeds: 27.7 m/s
    // is 99.72 km/h and shows as 100.
    say(kTextX, 120, "Current speed (km/h): %d", static_cast<int>(speed * 3.6f + 0.5f));
    say(kTextX, 136, "Curve speed : %f", static_cast<double>(v.corner_speed));
    say(kTextX, 152, "Speed limit : %f", 0.0);
    // Without a target the drive values start at row 184. With one, the target's seven rows fill
    // 184 to 280 and the drive values move down to 312, leaving one row blank.
    int y = 184;
    if (v.has_target) {
        say(kTextX, 184, "position w.r.t. target : %s", get_position_name(v.target_position));
        say(kTextX, 200, "target chunk distance : %d", cop.m_SuperCopTargetGap);
        say(kTextX, 216, "target distance : %f", static_cast<double>(v.target_distance));
        say(kTextX, 232, "target z distance : %f", static_cast<double>(v.target_z_distance));
        say(kTextX, 248, "attack distance : %f", 0.0);
        say(kTextX, 264, "target speed : %f", static_cast<double>(ai_forward_speed(cop.m_SuperCopStageTarget)));
        say(kTextX, 280, "TargetInactiveTimer : %d", static_cast<int>(cop.m_SuperCopTargetSlowTime));
        y = 312;
    }
    say(kTextX, y, "Steer : %f", static_cast<double>(v.steer));
    say(kTextX, y + 16, "Gas : %d", static_cast<int>(v.gas));
    say(kTextX, y + 32, "Brake : %d", static_cast<int>(v.brake));
    say(kTextX, y + 48, "Handbrake : %s", yes_no(v.handbrake));
    say(kTextX, y + 64, "Turbo : %s", yes_no(v.turbo));
}

void print_custom(const CAIObject& cop)
{
    const int state = cop.GetFSM() != nullptr ? cop.GetFSM()->GetCurrentState() : NO_STATE;
    // The stage is shown only in the states listed here, otherwise a dash. The range test needs
    // BEHAVIOR_01 to BEHAVIOR_04 to stay consecutive in the state enumeration.
    const bool staged =
        state == BASH_INACTIVE_TARGET || state == SUPERCOP_BREAK_FREE || (state >= BEHAVIOR_01 && state <= BEHAVIOR_04);
    // These are the agent's own controls, whereas the behaviour page prints the drive values held
    // in the super cop's view.
    const CCarControls& c = cop.m_Controls;
    const float speed = ai_forward_speed(cop.GetObjectIndex());
    const float target = ai_forward_speed(cop.m_SuperCopStageTarget);
    say(kTextX, 40, "State : %s", state_name(cop));
    say(kTextX, 56, "Stage : %s", staged ? get_stage_name(g_SuperCopView.stage) : "-");
    say(kTextX, 88, "Steer : %f", static_cast<double>(c.m_Steer));
    say(kTextX, 104, "Gas : %f", static_cast<double>(c.m_Gas));
    say(kTextX, 120, "Brake : %f", static_cast<double>(c.m_Brake));
    say(kTextX, 136, "Handbrake : %s", yes_no(c.m_Handbrake != 0));
    say(kTextX, 152, "Turbo : %s", yes_no(c.m_Turbo != 0));
    say(kTextX, 184, "Current speed : %f", static_cast<double>(speed));
    // Cut off, not rounded: 27.7 m/s shows as 99 here and as 100 on the behaviour page.
    say(kTextX, 200, "Current speed (km/h): %d", static_cast<int>(speed * 3.6f));
    say(kTextX, 232, "Target speed : %f", static_cast<double>(target));
    say(kTextX, 248, "Target speed (km/h): %d", static_cast<int>(target * 3.6f));
    say(kTextX, 280, "Curve angle : %f", static_cast<double>(g_SuperCopView.curve_angle));
}

// Runs the key code and turns an input exception into a fatal error with its message. Exceptions
// of other types pass through.
template <typename F>
void catch_input(F&& f)
{
    try {
        f();
    } catch (const CInputException& e) {
        fatal_error("%s", e.what());
    }
}

} // namespace

AiDebugSwitches& ai_debug_switches()
{
    return g_Switches;
}

AiSuperCopView& ai_supercop_view()
{
    return g_SuperCopView;
}

// The waypoints have their own switch because they can be drawn while the overlay is off; here it
// falls back to the graphics option. The remaining switches and the info page keep their values
// and apply again when the overlay comes back on.
void ai_debug_display_off()
{
    g_Switches.master = false;
    g_Switches.waypoints = g_GfxOptions.drawwp;
}

void install_ai_debug_link()
{
    // The race code gets the function as a pointer and so can switch the overlay off without
    // calling this module by name.
    set_ai_debug_display_off_link(&ai_debug_display_off);
}

void ai_debug_bind_keys()
{
    catch_input([] {
        CInputManager* input = CInputManager::Instance();
        for (int i = 0; i < 7; ++i)
            input->BindCommand(kActions[i], "CM_KEYB_F" + std::to_string(i + 1), kDevice);
    });
    g_Switches.position_markers = false;
}

void ai_debug_handle_keys()
{
    catch_input([] {
        const CInputManager* input = CInputManager::Instance();
        AiDebugSwitches& s = g_Switches;
        // The waypoints follow the main switch in both directions, so turning the overlay on shows
        // them and turning it off also overrides a choice made with their own key.
        if (input->IsActionActive("ACTION_AI_DEBUG")) {
            s.master = !s.master;
            s.waypoints = s.master;
        }
        // Tested before the main switch, so the box style can be changed while the overlay is off;
        // the change shows once boxes are drawn again.
        if (input->IsActionActive("ACTION_BBOX_TOGGLE"))
            s.solid_boxes = !s.solid_boxes;
        // The keys below do nothing while the overlay is off.
        if (!s.master)
            return;
        if (input->IsActionActive("ACTION_WP_TOGGLE"))
            s.waypoints = !s.waypoints;
        if (input->IsActionActive("ACTION_LINE_TOGGLE"))
            s.lines = !s.lines;
        // Steps through pages 1 to 7 and then to 0, which shows no page.
        if (input->IsActionActive("ACTION_FSM_TOGGLE"))
            s.info_page = (s.info_page + 1) % 8;
        if (input->IsActionActive("ACTION_POSITIONMARKER_TOGGLE"))
            s.position_markers = !s.position_markers;
        if (input->IsActionActive("ACTION_POLY_TOGGLE"))
            s.polygons = !s.polygons;
    });
}

// Queues a white line in world coordinates for the next draw. With the overlay off it is dropped
// at once.
void ai_debug_add_line(float x1, float y1, float z1, float x2, float y2, float z2)
{
    // With 98 vertices one more line still fits and makes 100; after that new lines are dropped
    // whole, so the list keeps complete pairs.
    if (!g_Switches.master || static_cast<int>(g_Lines.size()) > kMaxListVertices - 2)
        return;
    g_Lines.push_back(vertex({x1, y1, z1}, kWhite));
    g_Lines.push_back(vertex({x2, y2, z2}, kWhite));
}

// Counts vertices, two for each queued line.
int ai_debug_line_vertex_count()
{
    return static_cast<int>(g_Lines.size());
}

int ai_debug_polygon_vertex_count()
{
    return static_cast<int>(g_Polygons.size());
}

void ai_debug_draw_waypoints(int start, int count)
{
    if (g_road.chunk_count() <= 0)
        return;
    d3d_device.set_texture(-1);
    // The waypoint positions are already world coordinates, so the transform must be the identity.
    d3d_device.set_world_transform(d3d_identity_matrix);
    for (int i = 0; i < count; ++i) {
        const c_chunk& chunk = g_road.chunk(chunk_in_window(start, i));
        const std::vector<plat::D3DLVERTEX> left = waypoint_links(chunk.m_left_waypoints, chunk.m_left_count);
        // A chunk side without links is skipped, as there is nothing to hand to the device.
        if (!left.empty())
            if (const plat::HRESULT r = draw(plat::D3DPT_LINELIST, left); r != plat::D3D_OK)
                log_draw_failure(r, __LINE__);
        const std::vector<plat::D3DLVERTEX> right = waypoint_links(chunk.m_right_waypoints, chunk.m_right_count);
        if (!right.empty())
            if (const plat::HRESULT r = draw(plat::D3DPT_LINELIST, right); r != plat::D3D_OK)
                fatal_draw_failure(r, __LINE__);
    }
}

void ai_debug_draw_chunk_objects(int start, int count)
{
    if (g_road.chunk_count() <= 0 || main_objects.status() == 0)
        return;
    d3d_device.set_texture(-1);
    // The window is limited to the road's length; a longer one would wrap round and draw the same
    // objects again.
    for (int i = 0; i < count && i < g_road.chunk_count(); ++i) {
        const int chunk = chunk_in_window(start, i);
        // The whole object table is searched for each chunk of the window, so the cost grows with
        // both.
        for (int o = 0; o < main_objects.size(); ++o) {
            if (!main_objects.get_used(o))
                continue;
            const c_obj_main& m = main_objects[o];
            // The test for a negative m_object3d must come before draw_box, which uses the number
            // to fetch the 3D object.
            if (m.m_active == 0 || m.m_chunk != chunk || m.m_object3d < 0)
                continue;
            draw_box(o);
        }
    }
    d3d_device.set_world_transform(d3d_identity_matrix);
}

// The list is emptied even when its switch is off or the draw failed, so turning the lines on
// later does not show old ones.
void ai_debug_draw_lines()
{
    if (g_Switches.lines && !g_Lines.empty()) {
        d3d_device.set_texture(-1);
        d3d_device.set_world_transform(d3d_identity_matrix);
        if (const plat::HRESULT r = draw(plat::D3DPT_LINELIST, g_Lines); r != plat::D3D_OK)
            log_draw_failure(r, __LINE__);
    }
    g_Lines.clear();
}

void ai_debug_draw_polygons()
{
    if (g_Switches.polygons && !g_Polygons.empty()) {
        d3d_device.set_texture(-1);
        d3d_device.set_world_transform(d3d_identity_matrix);
        if (const plat::HRESULT r = draw(plat::D3DPT_TRIANGLELIST, g_Polygons); r != plat::D3D_OK)
            fatal_draw_failure(r, __LINE__);
    }
    g_Polygons.clear();
}

// The waypoints need only their own switch and tweak mode, not the main switch; boxes, lines and
// polygons need the main switch.
void ai_debug_draw(int start, int count)
{
    if (g_Switches.waypoints && g_RaceInfo.tweak_mode != 0)
        ai_debug_draw_waypoints(start, count);
    if (g_Switches.master) {
        ai_debug_draw_chunk_objects(start, count);
        ai_debug_draw_lines();
        ai_debug_draw_polygons();
    }
    // Needed when the main switch is off: the draw functions that empty the lists are then
    // skipped, and lines queued before it was turned off would appear when it comes back on.
    g_Lines.clear();
    g_Polygons.clear();
}

void ai_debug_draw_info()
{
    // Keeps the page within 1 to 7, which also keeps it inside the title table.
    if (!g_Switches.master || g_Switches.info_page <= 0 || g_Switches.info_page > 7)
        return;
    const int page = g_Switches.info_page;
    say(kTextX, kTitleY, "%s", kTitles[page]);
    switch (page) {
    case 1:
        print_agent_lines(0, AI_FIRST_LOCALCOP - 1);
        return;
    case 2:
        // This range runs through the super cop's entry, so it is listed here with the other cops.
        print_agent_lines(AI_FIRST_LOCALCOP, AI_SUPERCOP);
        return;
    case 3:
        print_agent_lines(AI_FIRST_TRAFFIC, AI_NUM_FSM_ENTRIES - 1);
        return;
    default:
        break;
    }
    // Pages 4 to 7 describe the super cop alone. Without one linked to a car only the title is
    // shown, and the printers below can take its car as given.
    const CAIObject* cop = linked_agent(AI_SUPERCOP);
    if (cop == nullptr)
        return;
    if (page == 4)
        print_settings(*cop);
    else if (page == 5)
        print_objects(*cop);
    else if (page == 6)
        print_behaviour(*cop);
    else
        print_custom(*cop);
}

// Null brings back printing on the render focus, so the pointer is never null and say calls it
// without a test.
void set_ai_debug_printer(AiDebugPrinter printer)
{
    g_Printer = printer != nullptr ? printer : &print_on_render_focus;
}
