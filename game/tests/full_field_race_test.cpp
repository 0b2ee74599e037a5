// The generated race in the test's own code: the game's start-up, race frame and shut-down
// run in a child process of the test (the game's state is program-wide) on a fresh copy of
// the product's Game folder, the recording 3D backend and no sound device, the player on
// the run script's driver. A watch on the end of every physics step of the race looks at
// the cars as they are: each racer's car over the road's triangles, its placements back on
// the road, the traffic cars and police cars that drove, the cars' damage, the collision
// bits taken. The figures come back to the test through a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/cars/car_damage.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/racer_info.hpp"
#include "game_run.hpp"
#include "physics/objects.hpp"
#include "physics/world.hpp"
#include "race_watch.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxRacers = 8;
constexpr int kMaxObjects = 1024;
constexpr float kStepS = 0.05f; // the run script's frame
// A car that moves further than this in one step was put back on the road.
constexpr float kPlacementJump = 35.0f;
// Slower than this (units a second), a traffic or police car stands.
constexpr float kDrivingSpeed = 2.0f;

// What the watch saw, handed from the child to the test.
struct Figures {
    int exit_code = -1;
    int steps = 0;          // physics steps with the cars on the road
    int racing_from = -1;   // the step the race started (driving enabled while racing)
    int racers = 0;         // the racers' cars watched
    int collision_bits = 0; // the most collision bits taken
    int player_damage_step = -1;
    int player_finished = 0;
    struct Racer {
        int off_road = 0;        // steps off the road's triangles
        int first_off_step = -1; // and where the first was
        float first_off[3] = {};
        int placements = 0;
        int damage = 0;          // at the end
        int damage_step = -1;    // the first step with damage
        float damage_at[3] = {}; // and where the car was then
        int finished = 0;
        float grid_moved = 0; // how far the car moved off its grid slot before the start
    } racer[kMaxRacers];
    int drove = 0;          // traffic and police cars seen driving
    int drove_off_road = 0; // of those, the ones that left the road while driving
    int first_off_object = -1;
    int first_off_step = -1;
    float first_off[3] = {};
};

// The child's watch state.
struct Watch {
    Figures f;
    D3DVECTOR last[kMaxRacers] = {};
    D3DVECTOR slot[kMaxRacers] = {};
    bool drove[kMaxObjects] = {};
    bool left_road[kMaxObjects] = {};
    bool was_on_road[kMaxObjects] = {}; // seen over the road while an agent drove it
};
Watch* g_Watch = nullptr;

using racewatch::over_road;

void copy(const D3DVECTOR& p, float (&out)[3])
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

void watch_step()
{
    Watch& w = *g_Watch;
    Figures& f = w.f;
    const int racers = std::min(static_cast<int>(g_RacerInfo.size()), kMaxRacers);
    if (player_info.object < 0 || main_objects[player_info.object].m_physics == nullptr)
        return;
    for (int r = 0; r < racers; ++r)
        if (g_RacerInfo[static_cast<std::size_t>(r)].object < 0)
            return;
    const int step = f.steps++;
    f.racers = racers;
    f.collision_bits = std::max(f.collision_bits, PhysicalWorld::CountUniqueCollisionIDs());
    if (f.racing_from < 0 && g_GameState == GS_RACING && g_DrivingEnabled != 0)
        f.racing_from = step;
    if (f.player_damage_step < 0 && car_damage_manager().GetDamagePoints(player_info.object) > 0)
        f.player_damage_step = step;
    for (int r = 0; r < racers; ++r) {
        const int car = g_RacerInfo[static_cast<std::size_t>(r)].object;
        const c_obj_main& o = main_objects[car];
        const D3DVECTOR p = o.m_physics->GetPosition();
        Figures::Racer& out = f.racer[r];
        // Its race ends at its finish: then it stops with the handbrake on, turned toward
        // its grid slot, wherever that leaves it.
        if (out.finished == 0 && !over_road(p, o.m_chunk)) {
            if (out.off_road++ == 0) {
                out.first_off_step = step;
                copy(p, out.first_off);
            }
        }
        if (step == 0)
            w.slot[r] = p;
        if (f.racing_from < 0)
            out.grid_moved = std::max(out.grid_moved, std::hypot(p.x - w.slot[r].x, p.z - w.slot[r].z));
        if (step > 0 && std::hypot(p.x - w.last[r].x, p.z - w.last[r].z) > kPlacementJump)
            ++out.placements;
        w.last[r] = p;
        out.damage = car_damage_manager().GetDamagePoints(car);
        if (out.damage_step < 0 && out.damage > 0) {
            out.damage_step = step;
            copy(p, out.damage_at);
        }
        out.finished = g_RacerInfo[static_cast<std::size_t>(r)].finished;
    }
    f.player_finished = g_PlayerFinished;
    // The police cars and the traffic, while an agent drives them.
    CAIManager& ai = CAIManager::Instance();
    for (int entry = AI_FIRST_LOCALCOP; entry < ai.GetObjectCount(); ++entry) {
        const CAIObject* a = ai.GetObject(entry);
        const int car = a != nullptr ? a->GetObjectIndex() : -1;
        if (car < 0 || car >= kMaxObjects || car >= main_objects.size() || !main_objects.get_used(car) ||
            main_objects[car].m_active == 0 || main_objects[car].m_physics == nullptr)
            continue;
        const D3DVECTOR v = main_objects[car].m_physics->GetVelocity();
        if (std::hypot(v.x, v.z) < kDrivingSpeed)
            continue;
        if (!w.drove[car]) {
            w.drove[car] = true;
            ++f.drove;
        }
        // A car on one of the stage's paths drives where the path goes: in from the land
        // onto the road, off it at an exit. It counts from when it drove on the road, and
        // not while it takes such a path.
        const int state = a->GetFSM() != nullptr ? a->GetFSM()->GetCurrentState() : NO_STATE;
        if (state == FOLLOW_PATH || state == PATH_CROSS || state == INVOEGEN || state == AFSLAG)
            continue;
        const D3DVECTOR p = main_objects[car].m_physics->GetPosition();
        const bool on_road = over_road(p, main_objects[car].m_chunk);
        w.was_on_road[car] = w.was_on_road[car] || on_road;
        if (!on_road && w.was_on_road[car] && !w.left_road[car]) {
            w.left_road[car] = true;
            ++f.drove_off_road;
            if (f.first_off_object < 0) {
                f.first_off_object = car;
                f.first_off_step = step;
                copy(p, f.first_off);
            }
        }
    }
}

Figures run_watched(const fs::path& game)
{
    racewatch::use_recording_3d_device();
    static Watch watch;
    g_Watch = &watch;
    racewatch::watch_physics_steps(&watch_step);
    const int code = bench::run_game(game);
    racewatch::watch_physics_steps(nullptr);
    watch.f.exit_code = code;
    return watch.f;
}

class FullFieldRace : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path product = testsupport::product_dir();
        ASSERT_TRUE(fs::exists(product / "Game" / "Ini" / "GAME.INI")) << "the generated product";
        m_game = m_scratch.path() / "Game";
        bench::copy_game(product, m_game);
        bench::set_headless_environment();
        Set("RACER.INI", "HELPDESK", "DEBUGON", "0");
    }
    void Set(const char* file, const char* section, const char* key, const char* value)
    {
        ASSERT_TRUE(bench::set_ini(m_game, file, section, key, value)) << file << " " << key;
    }
    Figures Run(const char* script)
    {
        Figures f;
        EXPECT_TRUE(bench::use_run_script(m_game, script));
        EXPECT_TRUE(bench::run_in_child(f, [&] { return run_watched(m_game); })) << "the race ran and reported";
        return f;
    }
    static float Seconds(int steps) { return static_cast<float>(steps) * kStepS; }

    testsupport::ScratchDir m_scratch;
    fs::path m_game;
};

// The start of the generated race: through the start sequence each racer's car holds its
// grid slot (which lies on a slope down towards the player's car at the back), and in the
// first seconds of the race no car, the player's or a racer's, takes damage.
TEST_F(FullFieldRace, TheCarsHoldTheirSlotsThroughTheStartSequenceAndDriveOffUntouched)
{
    const Figures f = Run("frame_ms 50\ndrive\nquit 400\n");
    ASSERT_EQ(f.exit_code, 0);
    ASSERT_EQ(f.racers, 3);
    ASSERT_GE(f.racing_from, 0) << "the race started";
    constexpr int kFirstSeconds = static_cast<int>(3.0f / kStepS);
    ASSERT_GT(f.steps, f.racing_from + kFirstSeconds);
    const auto untouched = [&](int step) { return step < 0 || step >= f.racing_from + kFirstSeconds; };
    EXPECT_TRUE(untouched(f.player_damage_step))
        << "the player's car at " << Seconds(f.player_damage_step - f.racing_from) << " s";
    for (int r = 0; r < f.racers; ++r) {
        SCOPED_TRACE("racer " + std::to_string(r));
        EXPECT_LT(f.racer[r].grid_moved, 5.0f) << "held its slot";
        EXPECT_TRUE(untouched(f.racer[r].damage_step)) << Seconds(f.racer[r].damage_step - f.racing_from) << " s";
    }
}

// The product as generated: the player, three racers, the local police, the traffic and the
// stage's paths, three laps to the finish of every racer. Each racer's car keeps over the
// road's triangles (the lanes and the shoulders up to the barriers) until its finish, is put
// back on the road at most twice and finishes whole; the traffic and police cars that drove
// stayed on the road once on it (a path takes some in from the land or off at an exit); the
// collision bits the race takes are printed. A racer's lane change at 35 to 40 m/s overshoots
// the new lane by about 20, and in the outer lane of a bend beside a slower car in the next
// lane its avoidance takes it wide: both onto the shoulder, which is road.
TEST_F(FullFieldRace, EveryRacerKeepsToTheRoadAndTheTrafficAndPoliceThatDroveStayedOnIt)
{
    const Figures f = Run("frame_ms 50\ndrive\nkey 330000 13 down\nkey 330300 13 up\nquit 6000\n");
    ASSERT_EQ(f.exit_code, 0);
    ASSERT_EQ(f.racers, 3);
    std::printf("collision bits taken: %d of 32; %d steps of %.2f s; %d traffic and police cars drove\n",
                f.collision_bits, f.steps, static_cast<double>(kStepS), f.drove);
    EXPECT_LE(f.collision_bits, 32);
    EXPECT_EQ(f.player_finished, 1);
    for (int r = 0; r < f.racers; ++r) {
        SCOPED_TRACE("racer " + std::to_string(r));
        const Figures::Racer& o = f.racer[r];
        std::printf("racer %d: damage %d, first at %.1f s (%.0f, %.0f, %.0f), placements %d, %d steps off the road\n",
                    r, o.damage, static_cast<double>(Seconds(o.damage_step - f.racing_from)),
                    static_cast<double>(o.damage_at[0]), static_cast<double>(o.damage_at[1]),
                    static_cast<double>(o.damage_at[2]), o.placements, o.off_road);
        EXPECT_EQ(o.finished, 1);
        EXPECT_EQ(o.off_road, 0) << "first off the road at step " << o.first_off_step << " (" << o.first_off[0] << ", "
                                 << o.first_off[1] << ", " << o.first_off[2] << ")";
        EXPECT_LE(o.placements, 2) << "put back on the road at most twice";
        EXPECT_LT(o.damage, MAX_DAMAGE_VALUE) << "no total loss";
    }
    EXPECT_GT(f.drove, 0) << "traffic and police drove";
    EXPECT_EQ(f.drove_off_road, 0) << "car " << f.first_off_object << " left the road at step " << f.first_off_step
                                   << " (" << f.first_off[0] << ", " << f.first_off[1] << ", " << f.first_off[2] << ")";
}

} // namespace
