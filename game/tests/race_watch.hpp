#pragma once
// What the tests that watch the generated race in the test's own code share: the game's
// start-up, race frame and shut-down run in a child process of the test (tools/bench's
// game_run.hpp), a watch called at the end of every physics step of the race, and the
// stage's road and ground under a car.
#include <memory>

#include "engine/frame_sections.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/racer_agents.hpp"
#include "plat/d3d.hpp"
#include "plat/d3d_recording.hpp"

namespace racewatch {

// Over one of the road's triangles (in x and z) of the chunk or a chunk near it.
inline bool over_road(const D3DVECTOR& p, int chunk)
{
    return over_road_triangles(p, chunk);
}

// The height of the stage's ground (a road, land or extra plane) under the point, searched
// from the chunk outwards, the near chunks first, then the whole road; false where the stage
// has none (beyond the land's edge).
inline bool ground_height(const D3DVECTOR& p, int chunk, float& height)
{
    for (int radius : {4, g_road.chunk_count() / 2}) {
        int c = rceng_wrap_chunk(chunk < 0 ? 0 : chunk);
        int index = -1, kind = -1, triangle = -1;
        if (find_plane_near_chunk(&c, radius, p.x, p.y, p.z, &index, &kind, &triangle) >= 0 && kind >= 0) {
            height = g_road.chunk(c).get_plane_height(p.x, p.y, p.z, kind, triangle);
            return true;
        }
    }
    return false;
}

// Calls `step` at the end of every physics step of the race (the outermost physics section
// of the frame sections) while installed; nullptr takes it away.
inline void (*&physics_step_watch())()
{
    static void (*watch)() = nullptr;
    return watch;
}

inline void watch_physics_steps(void (*step)())
{
    static int depth = 0;
    physics_step_watch() = step;
    depth = 0;
    set_frame_section_hook(step == nullptr ? nullptr : +[](int section, bool begin) {
        if (section != kFrameSectionPhysics)
            return;
        if (begin) {
            ++depth;
            return;
        }
        if (--depth == 0 && physics_step_watch() != nullptr)
            physics_step_watch()();
    });
}

// The recording 3D backend in place of the OpenGL one, for a run in which no pixel is
// looked at.
inline void use_recording_3d_device()
{
    auto recorder = std::make_shared<plat::D3DRecorder>();
    recorder->keep_calls = false; // the race's calls are not looked at
    plat::set_direct3d_factory(plat::recording_direct3d_factory(recorder));
}

} // namespace racewatch
