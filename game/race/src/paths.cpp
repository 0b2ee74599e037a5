/*
 * Loads the paths of a stage, starts them when the player enters their chunk and advances the
 * followers that move along them. init_3d_paths fills g_paths; trigger_paths calls the start
 * function of a path that matches; start_path_object claims a follower slot, which
 * handle_active_paths serves until the handler reports the end. What a path does is decided by a
 * table of functions indexed by path type, so set_path_type has to come before init_3d_paths if
 * the type's init is to run.
 */
#include "game/race/paths.hpp"

#include "engine/timer.hpp"

#include <cmath>
#include <cstdio>

#include "engine/obj_main.hpp"
#include "game/race/cameras.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_setup.hpp"
#include "pathfile/path_file.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/debuglog.hpp"

path_info g_paths[kMaxPaths];
int g_path_count = 0;

namespace {

// A slot is taken while in_use is nonzero. A follower that is not running keeps its slot but is
// skipped.
struct ActiveSlot {
    int in_use = 0;
    path_follower follower;
};
ActiveSlot g_active[kPathFollowerSlots];

// The firing state: the player's chunk at the last call (-1 before the first) and the lap
// count at the last change of chunk.
int g_trigger_chunk = -1;
int g_trigger_lap = 0;

// A nonzero result means finished, so a follower of this type gives up its slot the first time it
// is handled.
int nothing_to_do(path_follower& /*follower*/)
{
    return 1;
}

// Type 0 ends at once; type 1 is the camera flight; the other types come with the
// objects they move (set_path_type).
path_type make_type(int type)
{
    path_type t;
    if (type == 0)
        t.handler = nothing_to_do;
    if (type == 1) {
        t.start = start_path_camera;
        t.handler = update_path_camera;
        t.end = [](path_follower& /*follower*/) { finish_path_camera(); };
    }
    return t;
}

// Filled on first use, so a set_path_type call made before anything else changes a complete table
// and is not overwritten later.
path_type* type_table()
{
    static path_type table[kPathTypes];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < kPathTypes; ++i)
            table[i] = make_type(i);
        made = true;
    }
    return table;
}

// The type of a path that is about to be started or ended.
const path_type& checked_type(int type)
{
    if (type < 0 || type >= kPathTypes)
        fatal_error("%s (%d) Incorrect path type: %d", __FILE__, __LINE__, type);
    return type_table()[type];
}

} // namespace

// Does no range check; the caller has to make sure of the type first, as handle_active_paths does.
const path_type& get_path_type(int type)
{
    return type_table()[type];
}

void set_path_type(int type, const path_type& functions)
{
    if (type < 0 || type >= kPathTypes)
        fatal_error("%s (%d) Incorrect path type: %d", __FILE__, __LINE__, type);
    type_table()[type] = functions;
}

void reset_path_types_for_tests()
{
    for (int i = 0; i < kPathTypes; ++i)
        type_table()[i] = make_type(i);
}

void init_3d_paths()
{
    // Clearing does not call the types' exit functions, so exit_paths has to run earlier, while
    // the old paths are still listed.
    clear_paths();
    char name[32];
    std::snprintf(name, sizeof name, "etappe%02d.pth", g_RaceInfo.etappe);
    // 100 paths of 49 points each fit well within 1 MiB.
    const auto bytes = plat::file_access().read_all(name, 1u << 20);
    // A stage without a path file is valid and simply has no paths.
    if (!bytes)
        return;
    const pathfile::PathFile file = pathfile::read_path_file(*bytes);
    switch (file.result) {
    case pathfile::Result::Ok:
        break;
    case pathfile::Result::BadVersion:
        fatal_error("%s (%d) Incorrect version path file.\nversion: %d track: %d ", __FILE__, __LINE__, file.value,
                    g_RaceInfo.etappe);
    case pathfile::Result::TooManyPaths:
        fatal_error("(%s):%d Too many paths in use (%d), max is %d", __FILE__, __LINE__, file.value, kMaxPaths);
    case pathfile::Result::TooManyPoints:
        fatal_error("%s (%d) Not enough memory allocated for path points!n\t\t\t\t\t\tPath nr: %d Path type: %d, Nr "
                    "path points: %d",
                    __FILE__, __LINE__, file.path, file.paths.back().type, file.value);
    case pathfile::Result::Damaged:
        // A file that ends inside a path or gives a negative point count would leave the
        // path's words undefined; it is refused like the other faults of the file.
        fatal_error("%s (%d) Damaged path file %s.\nPath nr: %d", __FILE__, __LINE__, name, file.path);
    }
    for (const pathfile::Path& from : file.paths) {
        // Nothing is bounded here: the copy relies on the reader having reported too many paths or
        // points in the switch above.
        path_info& p = g_paths[g_path_count++];
        p.trigger_chunk = from.trigger_chunk;
        p.end_chunk = from.end_chunk;
        p.type = from.type;
        p.lap = from.lap;
        p.time = from.time;
        p.point_count = static_cast<int>(from.points.size());
        for (int i = 0; i < p.point_count; ++i) {
            const pathfile::Point& pt = from.points[static_cast<std::size_t>(i)];
            p.points[i].spare = pt.spare;
            p.points[i].position = {pt.x, pt.y, pt.z};
        }
        p.started = 0;
        p.object = -1;
    }
    // A separate pass, so that each init function already finds the whole list of paths.
    for (int i = 0; i < g_path_count; ++i) {
        const path_type& t = checked_type(g_paths[i].type);
        if (t.init != nullptr)
            t.init(i);
    }
}

void exit_paths()
{
    for (int i = 0; i < g_path_count; ++i) {
        const path_type& t = checked_type(g_paths[i].type);
        if (t.exit != nullptr)
            t.exit(i);
    }
}

void trigger_paths()
{
    const int player = player_info.object;
    if (player < 0 || player >= main_objects.size())
        return;
    const int current = main_objects[player].m_chunk;
    // Paths are looked at only when the player's chunk changes, so standing still in a chunk
    // starts nothing twice.
    if (current == g_trigger_chunk)
        return;
    g_trigger_chunk = current;
    // A new lap makes each path ready to start again.
    if (g_PlayerLapCount != g_trigger_lap) {
        for (int i = 0; i < g_path_count; ++i)
            g_paths[i].started = 0;
        g_trigger_lap = g_PlayerLapCount;
    }
    for (int i = 0; i < g_path_count; ++i) {
        path_info& p = g_paths[i];
        // A trigger chunk of 0 marks a path that is not started from here.
        if (p.trigger_chunk == 0 || p.trigger_chunk != current || p.started != 0)
            continue;
        // Lap 0 fits any lap. Other values count from 1 while the lap counter counts from 0, so
        // lap 2 matches a count of 1.
        if (p.lap != 0 && p.lap != g_PlayerLapCount + 1)
            continue;
        const path_type& t = checked_type(p.type);
        // Only a successful start is marked; after a failed one the path is tried again when the
        // player next enters the chunk.
        if (t.start != nullptr && t.start(i) != 0)
            ++p.started;
    }
}

// Rounds the steps down to a multiple of the segments, so that each segment gets equally many.
// Five points without a loop have 4 segments, and 103 steps become 100; fewer steps than segments
// become 0.
void round_path_steps(path_follower& follower)
{
    const path_info& p = g_paths[check_path_index(follower.path)];
    const int n = follower.loop ? p.point_count : p.point_count - 1;
    if (n > 0)
        follower.total_steps = (follower.total_steps / n) * n;
}

void compute_path_time_from_length(int path)
{
    path_info& p = g_paths[check_path_index(path)];
    // The time word holds a speed here: 0 would divide by zero.
    if (p.time == 0)
        fatal_error("%s (%d) Time not set for path %d", __FILE__, __LINE__, path);
    double length = 0.0;
    for (int i = 1; i < p.point_count && i < kMaxPathPoints; ++i) {
        const D3DVECTOR& a = p.points[i - 1].position;
        const D3DVECTOR& b = p.points[i].position;
        const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    p.time = static_cast<int>((length / (static_cast<double>(p.time) * 0.001)) * 0.1);
}

// Heading of the first segment, with 4096 units to a full turn. A segment along +x gives 1024 and
// is returned as -1024; along -x the half turn added below makes it 3072, returned as -3072.
D3DVECTOR get_path_start_angles(int path)
{
    const path_info& p = g_paths[check_path_index(path)];
    if (p.point_count < 2)
        return {0.0f, 0.0f, 0.0f};
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kUnits = 4096.0;
    const D3DVECTOR& a = p.points[0].position;
    const D3DVECTOR& b = p.points[1].position;
    double dx = static_cast<double>(b.x) - a.x;
    const double dz = static_cast<double>(b.z) - a.z;
    if (dx == 0.0)
        dx = 0.0001;
    double h = ((std::atan(-dz / dx) + kPi / 2) / kPi) * kUnits / 2;
    if (h < 0)
        h += kUnits;
    if (dx < 0)
        h += kUnits / 2;
    return {0.0f, static_cast<float>(-h), 0.0f};
}

int check_path_index(int index)
{
    if (index < 0 || index >= g_path_count)
        fatal_error("%s (%d) Path does not exist! \nIndex: %d", __FILE__, __LINE__, index);
    return index;
}

// Point on a cubic Hermite curve through the path's points. With 5 points, no loop, 100 steps and
// step 30, each of the 4 segments has 25 steps, so the point lies in segment 1 at 5 / 25 = 0.2 of
// the way from point 1 to point 2.
D3DVECTOR get_path_position(int path, int total_steps, int step, float tension, int loop)
{
    const path_info& p = g_paths[check_path_index(path)];
    const int c = p.point_count;
    if (c <= 0)
        fatal_error("%s (%d) Path contains no points! \nIndex path: %d", __FILE__, __LINE__, path);
    if (c == 1)
        return p.points[0].position;
    const int n = loop ? c : c - 1;
    int q = total_steps / n;
    int k = q > 0 ? step / q : 0;
    const int last_segment = loop ? c - 1 : c - 2;
    if (k > last_segment)
        k = last_segment;
    if (k < 0)
        k = 0;
    int l = step - k * q;
    if (l < 0)
        l = 0;
    // Steps at or past the end of the last segment, and a q of 0, land here. It keeps the divisor
    // above 0 and u below 1: step 100 of the example gives 25 / 26.
    if (l >= q)
        q = l + 1;
    // The neighbours shape the tangents. A loop wraps them around; an open path repeats its end
    // point instead.
    int prev = k - 1, next = k + 1, after = k + 2;
    if (loop) {
        if (prev < 0)
            prev = c - 1;
        if (next > c - 1) {
            next = 0;
            after = 1;
        } else if (after > c - 1) {
            after = 0;
        }
    } else {
        if (prev < 0)
            prev = 0;
        if (next > c - 1)
            next = c - 1;
        if (after > c - 1)
            after = c - 1;
    }
    const float u = static_cast<float>(l) / static_cast<float>(q);
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1, h01 = -2 * u3 + 3 * u2, h10 = u3 - 2 * u2 + u, h11 = u3 - u2;
    const D3DVECTOR& p0 = p.points[k].position;
    const D3DVECTOR& p1 = p.points[next].position;
    const D3DVECTOR& pp = p.points[prev].position;
    const D3DVECTOR& pa = p.points[after].position;
    auto blend = [&](float a0, float a1, float ap, float aa) {
        // The tangent at each end runs between the points on either side of it, scaled by the
        // tension; 0.5 gives a Catmull-Rom curve.
        return h00 * a0 + h01 * a1 + h10 * (a1 - ap) * tension + h11 * (aa - a0) * tension;
    };
    return {blend(p0.x, p1.x, pp.x, pa.x), blend(p0.y, p1.y, pp.y, pa.y), blend(p0.z, p1.z, pp.z, pa.z)};
}

// Copies the follower into the first free slot and returns its number, or -1 when all are taken.
int start_path_object(const path_follower& follower)
{
    int slot = -1;
    for (int i = 0; i < kPathFollowerSlots && slot < 0; ++i)
        if (g_active[i].in_use == 0)
            slot = i;
    if (slot < 0)
        return -1;
    const path_info& p = g_paths[check_path_index(follower.path)];
    if (p.time == 0)
        fatal_error("%s (%d) Time not set for path %d", __FILE__, __LINE__, follower.path);
    path_follower& f = g_active[slot].follower;
    f = follower;
    // The time is in thousandths: 2000 at a frame time of 0.04 gives about 50 steps. The count is
    // fixed at the start and does not follow later changes of the frame time.
    f.total_steps = static_cast<int>((static_cast<float>(p.time) * 0.001f) / g_timer.get_frame_time());
    f.current_step = 0;
    g_active[slot].in_use = 1;
    round_path_steps(f);
    return slot;
}

void handle_active_paths()
{
    for (ActiveSlot& slot : g_active) {
        if (slot.in_use == 0 || slot.follower.running == 0)
            continue;
        path_follower& f = slot.follower;
        if (f.path < 0 || f.path >= g_path_count)
            fatal_error("%s (%d) Path does not exist! \nPath: %d, paths available: %d", __FILE__, __LINE__, f.path,
                        g_path_count);
        const int type = g_paths[f.path].type;
        if (type < 0 || type >= kPathTypes)
            fatal_error("%s (%d) Unknown path type! \nPath: %d, path type: %d", __FILE__, __LINE__, f.path, type);
        const path_type& t = get_path_type(type);
        if (t.handler == nullptr)
            fatal_error("%s (%d) NULL pointer for path handling function! \nPath: %d, path type: %d", __FILE__,
                        __LINE__, f.path, type);
        if (t.handler(f) == 0)
            continue;
        // Looked up again because the handler had the follower by reference and may have changed
        // its path.
        const path_type& finished = checked_type(g_paths[f.path].type);
        if (finished.end != nullptr)
            finished.end(f);
        // Released after the end function, so a path started from there cannot take this slot.
        slot.in_use = 0;
    }
}

// The first camera flight in file order, or -1 when the stage has none.
int find_start_camera_path()
{
    for (int i = 0; i < g_path_count; ++i)
        if (g_paths[i].type == 1)
            return i;
    return -1;
}

// The pointer leads into the slot itself, which a later path may reuse, so it should not be kept
// after the follower has ended.
path_follower* active_path_follower(int slot)
{
    if (slot < 0 || slot >= kPathFollowerSlots || g_active[slot].in_use == 0)
        return nullptr;
    return &g_active[slot].follower;
}

void clear_paths()
{
    for (path_info& p : g_paths)
        p = path_info();
    g_path_count = 0;
    for (ActiveSlot& slot : g_active)
        slot = ActiveSlot();
    // With -1 the first chunk the player is found in counts as a change.
    g_trigger_chunk = -1;
    g_trigger_lap = 0;
}
