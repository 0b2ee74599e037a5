#pragma once
// What the tests that watch the generated race in the test's own code share: the game's
// start-up, race frame and shut-down run in a child process of the test (tools/bench's
// game_run.hpp), a watch called at the end of every physics step of the race, the stage's
// road and ground under a car, and the watch on the parts that broke off the cars.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../lib/engine/tests/stage_ground.hpp"
#include "../../platform/sound/tests/sound_test_util.hpp"
#include "engine/frame_sections.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/cars/car_objects_damage.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "plat/clock.hpp"
#include "plat/d3d.hpp"
#include "plat/d3d_recording.hpp"

namespace racewatch {

// Over one of the road's triangles (in x and z) of the chunk or a chunk near it.
inline bool over_road(const D3DVECTOR& p, int chunk)
{
    return over_road_triangles(p, chunk);
}

// The height of the stage's ground under the point (false where there is none), and with it
// the normal of the plane under it.
using engine_test::ground_height;
using engine_test::ground_under;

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
    int parts = 0;              // break-offs seen
    int sunk = 0;               // samples deeper than kPartSink below the ground, or with no ground
    float deepest = 0.0f;       // the deepest sample below the ground (game units), 0 for none
    int part = -1;              // its main object
    std::int64_t ms_after = -1; // the game's milliseconds after its break-off
    float at[3] = {};
    float ground = 0.0f;
    int no_ground = 0; // the deepest sample had no ground under it
};

// The game's clock (milliseconds): the time the race's timers and sounds go by.
inline std::int64_t game_ms()
{
    return static_cast<std::int64_t>(plat::clock().now_ms());
}

// Looks at every part that broke off a car (a car object off its car and in play) at every
// physics step.
class PartWatch {
public:
    void step(PartDepths& out)
    {
        if (main_objects.status() != 1)
            return;
        const std::int64_t now = game_ms();
        m_since.resize(static_cast<std::size_t>(main_objects.size()), -1);
        for (int i = 0; i < main_objects.size(); ++i) {
            std::int64_t& since = m_since[static_cast<std::size_t>(i)];
            if (!main_objects.get_used(i) || main_objects[i].m_handler != &car_object_handler ||
                main_objects[i].m_owner != -1 || main_objects[i].m_active == 0 ||
                main_objects[i].m_physics == nullptr) {
                since = -1; // on its car, faded out or gone: a new break-off starts afresh
                continue;
            }
            if (since < 0) {
                since = now;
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
                out.ms_after = now - since;
                out.at[0] = p.x;
                out.at[1] = p.y;
                out.at[2] = p.z;
                out.ground = h;
                out.no_ground = ground ? 0 : 1;
            }
        }
    }

private:
    std::vector<std::int64_t> m_since; // by main object: the game's time its part was first seen off its car
};

// The deepest part sample in words.
inline std::string describe(const PartDepths& d)
{
    char text[256];
    std::snprintf(text, sizeof text, "part %d %.2f s after its break-off at (%.1f, %.1f, %.1f), %s %.1f: %.1f below",
                  d.part, static_cast<double>(d.ms_after) / 1000.0, static_cast<double>(d.at[0]),
                  static_cast<double>(d.at[1]), static_cast<double>(d.at[2]),
                  d.no_ground != 0 ? "no ground under it" : "ground at", static_cast<double>(d.ground),
                  static_cast<double>(d.deepest));
    return text;
}

// A car lies on its side or roof when its up axis is more than 60 degrees from the ground's
// (the normal of the plane under it; the vertical where it has none).
inline constexpr float kLiesOverCosine = 0.5f;

// The cars that went over: each car's longest stretch on its side or roof (by the game's
// clock), where the stretch began and the state of the agent driving it then.
struct OverRecord {
    int object = -1;
    int entry = -1; // its agent, -1 for none
    int state = -1; // that agent's state when it went over
    std::int64_t from_ms = 0;
    std::int64_t longest_ms = 0;
    int to_the_end = 0; // the stretch lasted to the end of the watch, the car in play to the last step
    float at[3] = {};
};
inline constexpr int kMaxOverRecords = 48;
struct OverFigures {
    int cars = 0; // cars that went over (those beyond kMaxOverRecords are counted, not kept)
    OverRecord car[kMaxOverRecords];
};

// Looks at the cars' attitude at every physics step: each car's up axis against the
// ground's normal under it.
class OverWatch {
public:
    void car(OverFigures& out, int object, int entry, int state, const D3DVECTOR& p, const D3DVECTOR& up,
             D3DVECTOR normal)
    {
        if (object < 0)
            return;
        if (static_cast<std::size_t>(object) >= m_open.size())
            m_open.resize(static_cast<std::size_t>(object) + 1);
        if (normal.y < 0.0f)
            normal = {-normal.x, -normal.y, -normal.z};
        const float lengths = std::sqrt((normal.x * normal.x + normal.y * normal.y + normal.z * normal.z) *
                                        (up.x * up.x + up.y * up.y + up.z * up.z));
        const float cosine = lengths > 0.0f ? (normal.x * up.x + normal.y * up.y + normal.z * up.z) / lengths : 1.0f;
        Open& open = m_open[static_cast<std::size_t>(object)];
        const std::int64_t now = game_ms();
        open.seen = now;
        m_last = now;
        if (cosine >= kLiesOverCosine) {
            open.since = -1;
            return;
        }
        if (open.since < 0)
            open = {now, entry, state, {p.x, p.y, p.z}, now};
        OverRecord* r = record(out, object);
        if (r == nullptr || (now - open.since < r->longest_ms && r->longest_ms > 0))
            return;
        r->entry = open.entry;
        r->state = open.state;
        r->from_ms = open.since;
        r->longest_ms = now - open.since;
        std::copy(std::begin(open.at), std::end(open.at), std::begin(r->at));
    }
    // At the end of the watch: which longest stretches were still going on, the car still
    // looked at in the last step (a car taken out of play is no longer looked at: its
    // stretch ended there).
    void finish(OverFigures& out) const
    {
        for (int i = 0; i < std::min(out.cars, kMaxOverRecords); ++i) {
            const auto o = static_cast<std::size_t>(out.car[i].object);
            out.car[i].to_the_end =
                o < m_open.size() && m_open[o].since == out.car[i].from_ms && m_open[o].seen == m_last ? 1 : 0;
        }
    }

private:
    struct Open {
        std::int64_t since = -1; // the game's time the car went over, -1 while on its wheels
        int entry = -1;
        int state = -1;
        float at[3] = {};
        std::int64_t seen = -1; // the game's time the car was last looked at
    };
    static OverRecord* record(OverFigures& out, int object)
    {
        for (int i = 0; i < std::min(out.cars, kMaxOverRecords); ++i)
            if (out.car[i].object == object)
                return &out.car[i];
        if (out.cars++ >= kMaxOverRecords)
            return nullptr;
        OverRecord& r = out.car[out.cars - 1];
        r.object = object;
        return &r;
    }
    std::vector<Open> m_open; // by main object
    std::int64_t m_last = -1; // the game's time of the last car looked at
};

// The loudest a tone is in a capture, by half seconds from `from` to `until` (seconds of the
// capture); the start of the loudest half second in `at`.
inline double loudest_tone(const soundtest::Pcm& pcm, double frequency, double from, double until, double* at = nullptr)
{
    double loudest = 0.0;
    for (double t = std::max(from, 0.0); t + 0.5 <= until; t += 0.5) {
        const double l = soundtest::level(pcm, frequency, t, t + 0.5);
        if (l > loudest) {
            loudest = l;
            if (at != nullptr)
                *at = t;
        }
    }
    return loudest;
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
