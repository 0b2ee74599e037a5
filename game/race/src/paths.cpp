#include "game/race/paths.hpp"

#include "engine/timer.hpp"

#include <cstdio>

#include "game/race/cameras.hpp"
#include "game/race/race_setup.hpp"
#include "pathfile/path_file.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/debuglog.hpp"

path_info g_paths[kMaxPaths];
int g_path_count = 0;

namespace {

struct ActiveSlot {
    int in_use = 0;
    path_follower follower;
};
ActiveSlot g_active[kPathFollowerSlots];

int nothing_to_do(path_follower& /*follower*/)
{
    return 1;
}

// Type 0 ends at once; type 1 is the camera flight; the other types come with the
// objects they move.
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

const path_type* type_table()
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

} // namespace

const path_type& get_path_type(int type)
{
    return type_table()[type];
}

void init_3d_paths()
{
    clear_paths();
    char name[32];
    std::snprintf(name, sizeof name, "etappe%02d.pth", g_RaceInfo.etappe);
    // 100 paths of 49 points each fit well within 1 MiB.
    const auto bytes = plat::file_access().read_all(name, 1u << 20);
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
}

int check_path_index(int index)
{
    if (index < 0 || index >= g_path_count)
        fatal_error("%s (%d) Path does not exist! \nIndex: %d", __FILE__, __LINE__, index);
    return index;
}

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
    if (l >= q)
        q = l + 1;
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
        return h00 * a0 + h01 * a1 + h10 * (a1 - ap) * tension + h11 * (aa - a0) * tension;
    };
    return {blend(p0.x, p1.x, pp.x, pa.x), blend(p0.y, p1.y, pp.y, pa.y), blend(p0.z, p1.z, pp.z, pa.z)};
}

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
    f.total_steps = static_cast<int>((static_cast<float>(p.time) * 0.001f) / g_timer.get_frame_time());
    f.current_step = 0;
    g_active[slot].in_use = 1;
    const int n = f.loop ? p.point_count : p.point_count - 1;
    if (n > 0)
        f.total_steps = (f.total_steps / n) * n;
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
        if (t.end != nullptr)
            t.end(f);
        slot.in_use = 0;
    }
}

int find_start_camera_path()
{
    for (int i = 0; i < g_path_count; ++i)
        if (g_paths[i].type == 1)
            return i;
    return -1;
}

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
}
