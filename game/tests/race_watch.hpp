#pragma once
// What the tests that watch the generated race in the test's own code share: the game's
// start-up, race frame and shut-down run in a child process of the test (tools/bench's
// game_run.hpp), a watch called at the end of every physics step of the race, the stage's
// road and ground under a car, and the watch on the parts that broke off the cars.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../lib/engine/tests/stage_ground.hpp"
#include "engine/frame_sections.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/cars/car_objects_damage.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "plat/d3d.hpp"
#include "plat/d3d_recording.hpp"

namespace racewatch {

// Over one of the road's triangles (in x and z) of the chunk or a chunk near it.
inline bool over_road(const D3DVECTOR& p, int chunk)
{
    return over_road_triangles(p, chunk);
}

// The height of the stage's ground under the point (false where there is none).
using engine_test::ground_height;

// Every car of the field through visit(object, entry): the player's, every agent's (the
// racers', the police cars', the traffic's; entry its FSM entry), the police entries' own
// parked cars and the stage's path cars (entry -1). An object may come more than once, and
// -1 for a slot without a car.
template <class Visit>
void for_each_field_car(Visit visit)
{
    visit(player_info.object, -1);
    CAIManager& ai = CAIManager::Instance();
    for (int e = 0; e < ai.GetObjectCount(); ++e) {
        const CAIObject* a = ai.GetObject(e);
        visit(a->GetObjectIndex(), e);
        if (e >= AI_FIRST_LOCALCOP && e <= AI_SUPERCOP)
            visit(a->m_OwnObject, -1);
    }
    for (int p = 0; p < g_path_count && p < kMaxPaths; ++p)
        visit(g_paths[p].object, -1);
}

// How far below the ground under it a part that broke off a car may get (game units, 10 cm):
// a part lies on the ground with its reference point (the corner or edge of its mesh's origin)
// on it or above, bar the depth a contact sinks in before it pushes back.
inline constexpr float kPartSink = 1.0f;

// What the part watch saw: the samples of every part that broke off a car, one at every
// physics step from its break-off until it fades out, and the deepest of them below the
// stage's ground.
struct PartDepths {
    int samples = 0;
    int parts = 0;        // break-offs seen
    int sunk = 0;         // samples deeper than kPartSink below the ground, or with no ground
    float deepest = 0.0f; // the deepest sample below the ground (game units), 0 for none
    int part = -1;        // its main object
    int steps_after = -1; // physics steps after its break-off
    float at[3] = {};
    float ground = 0.0f;
    int no_ground = 0; // the deepest sample had no ground under it
};

// Looks at every part that broke off a car (a car object off its car and in play) at every
// physics step: called from the step watch with the step's number.
class PartWatch {
public:
    void step(PartDepths& out, int step)
    {
        if (main_objects.status() != 1)
            return;
        m_since.resize(static_cast<std::size_t>(main_objects.size()), -1);
        for (int i = 0; i < main_objects.size(); ++i) {
            int& since = m_since[static_cast<std::size_t>(i)];
            if (!main_objects.get_used(i) || main_objects[i].m_handler != &car_object_handler ||
                main_objects[i].m_owner != -1 || main_objects[i].m_active == 0 ||
                main_objects[i].m_physics == nullptr) {
                since = -1; // on its car, faded out or gone: a new break-off starts afresh
                continue;
            }
            if (since < 0) {
                since = step;
                ++out.parts;
            }
            ++out.samples;
            const D3DVECTOR p = main_objects[i].m_physics->GetPosition();
            float h = 0.0f;
            const bool ground = ground_height(p, main_objects[i].m_chunk, h);
            const float depth = ground ? h - p.y : 0.0f;
            if (!ground || depth > kPartSink)
                ++out.sunk;
            if ((!ground && out.part < 0) || depth > out.deepest) {
                out.deepest = depth;
                out.part = i;
                out.steps_after = step - since;
                out.at[0] = p.x;
                out.at[1] = p.y;
                out.at[2] = p.z;
                out.ground = h;
                out.no_ground = ground ? 0 : 1;
            }
        }
    }

private:
    std::vector<int> m_since; // by main object: the step its part was first seen off its car
};

// The deepest part sample in words, a physics step taking `step_seconds`.
inline std::string describe(const PartDepths& d, double step_seconds)
{
    char text[256];
    std::snprintf(text, sizeof text, "part %d %.2f s after its break-off at (%.1f, %.1f, %.1f), %s %.1f: %.1f below",
                  d.part, d.steps_after * step_seconds, static_cast<double>(d.at[0]), static_cast<double>(d.at[1]),
                  static_cast<double>(d.at[2]), d.no_ground != 0 ? "no ground under it" : "ground at",
                  static_cast<double>(d.ground), static_cast<double>(d.deepest));
    return text;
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
