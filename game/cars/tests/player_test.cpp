// The player's car on the generated stage: its record's clamps, its place at the start,
// its frame handler driving it, the spin correction, the turbo and the fast-forward, the
// skid sound and smoke, and its collisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "engine/object_loop.hpp"
#include "engine/timer.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/connected_parts.hpp"
#include "game/cars/cops.hpp"
#include "game/cars/player.hpp"
#include "game/cars/scripted_driver.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/cars/upgrades.hpp"
#include "game/race/bonus.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/skelet2d.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_ins.hpp"
#include "input/input_manager.hpp"
#include "physics/units.hpp"
#include "physics_kit/kit.hpp"
#include "plat/clock.hpp"
#include "plat/input.hpp"
#include "plat/profile.hpp"
#include "plat/rand.hpp"
#include "plat/window.hpp"
#include "player_fixture.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

using CarPhysics = gametest::CarStage;
using gametest::kStageChunks;

TEST(PlayerRecord, SettersClampOnStore)
{
    reset_player_for_tests();
    const struct {
        const char* what;
        void (*store)(int);
        int (*read)();
        int start, value, expected;
    } cases[] = {
        {"turbo", set_player_turbo, get_player_turbo, 0, 150, 100},
        {"turbo below", set_player_turbo, get_player_turbo, 0, -3, 0},
        {"radar", set_player_radarbonus, get_player_radarbonus, 0, 31, 30},
        {"checkpoint", set_player_checkpoint_money, get_player_checkpoint_money, 0, 1000000, 999999},
        {"money", set_player_money, get_player_money, 0, -1, 0},
        {"add -10 to 5", add_player_money, get_player_money, 5, -10, 0},
        {"add past the top", add_player_money, get_player_money, 999990, 2000000000, 999999},
        {"add", add_player_money, get_player_money, 5, 10, 15},
    };
    for (const auto& c : cases) {
        set_player_money(c.start);
        c.store(c.value);
        EXPECT_EQ(c.read(), c.expected) << c.what;
    }
    reset_player_for_tests();
}

using gametest::PlayerCar;

TEST_F(PlayerCar, StartsAtTheStartChunkMinusItsGridPositionOnItsSide)
{
    const struct {
        int start_chunk, grid, direction, driving, chunk, lane, side;
    } cases[] = {
        {5, 0, 0, 0, 5, 0, 1},                // direction 0, driving side not 1: right
        {5, 2, 0, 1, 3, 0, 0},                // direction 0, driving side 1: left
        {5, 3, 1, 1, 2, 1, 1},                // direction 1, driving side 1: right
        {5, 0, 1, 0, 5, 0, 0},                // direction 1, driving side 0: left
        {2, 2, 0, 0, 0, 0, 1},                // a closed loop starts at chunk 0
        {1, 3, 0, 0, kStageChunks - 2, 1, 1}, // and wraps behind it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start_chunk * 10 + c.grid);
        g_RaceInfo.start_chunk = c.start_chunk;
        g_RaceInfo.direction = c.direction;
        g_RaceInfo.driving_flag = c.driving;
        g_PlayerSetup.start_position = c.grid;
        init_player_car();
        const c_obj_main& o = Car();
        EXPECT_EQ(g_player_object, player_info.object);
        EXPECT_EQ(g_PlayerObject, player_info.object);
        EXPECT_EQ(o.m_chunk, c.chunk);
        EXPECT_EQ(o.m_side, c.side);
        EXPECT_EQ(o.m_waypoint, rceng_get_waypoint_index(c.chunk, c.lane, c.side));
        EXPECT_EQ(o.m_flags & 3, 3);
        EXPECT_EQ(o.m_handler, &player_car_handler);
        EXPECT_EQ(o.m_physics->GetCollisionCallback(), &mesh_damage_collision_func);
        EXPECT_EQ(player_info.controls.m_DynamicsType, g_VehicleDataList.GetVehicle(0).m_DynamicsType);
        EXPECT_EQ(seam_get_car_damage(player_info.object), 0);
    }
}

TEST_F(PlayerCar, InitGameCarsMakesThePlayersCarBetweenItsOtherSteps)
{
    // No opponents here: the racers' cars have their own tests.
    Opponents("0", "3");
    free_connected_object_manager();
    init_game_cars();
    const std::vector<std::string>& calls = car_seam_calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"traffic cars", "ai agents", "super cop"}));
    EXPECT_EQ(player_seam_calls(), (std::vector<std::string>{"radio racers 0"}));
    EXPECT_EQ(main_objects[player_info.object].m_chunk, 5);
    EXPECT_EQ(find_trailer(0), -1);
    // The part types were read first; the player's sample car carries the roof box.
    EXPECT_EQ(connected_objects().Type(0).name, "PART_ROOFBOX");
    EXPECT_EQ(connected_objects().Type(2).model, -1);
    int parts = 0;
    for (int i = 0; i < main_objects.size(); ++i)
        if (main_objects.get_used(i) && connected_objects().Part(i) != nullptr &&
            connected_objects().Part(i)->parent == player_info.object)
            ++parts;
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(active_cops()[0], -1); // the active-cop list is ready
    set_cop_active(7, true);
    EXPECT_EQ(active_cops()[0], 7);
    reset_cops_for_tests();
    free_connected_object_manager();
}

TEST_F(PlayerCar, TheRaceStartReadsNameAndCountryCutsLongNamesAndSetsUpTimer3)
{
    const struct {
        std::string name, kept;
    } cases[] = {
        {std::string(40, 'n') + "", std::string(31, 'n')},
        {"Ann", "Ann"},
        {std::string(31, 'x'), std::string(31, 'x')},
        {"", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(plat::write_private_profile_string("PLAYER", "NAME", c.name.c_str(), "Ini/GAME.INI"));
        ASSERT_TRUE(plat::write_private_profile_string("PLAYER", "COUNTRY", "3", "Ini/GAME.INI"));
        set_player_turbo_bonus(1);
        player_info.chunk_progress = 7;
        init_player_info();
        EXPECT_EQ(std::string(player_info.name), c.kept);
        EXPECT_EQ(player_info.country, 3);
        EXPECT_EQ(player_info.turbo_bonus, 0);
        EXPECT_EQ(player_info.chunk_progress, 0);
        EXPECT_EQ(RaceTimers[3].duration, 268435455);
        EXPECT_EQ(RaceTimers[3].count_down, 0);
    }
}

using PlayerCarDeathTest = PlayerCar;

TEST_F(PlayerCarDeathTest, AStartBeforeChunkOneOnAnOpenStageIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    g_RaceInfo.stages[0].circuit = 0;
    g_RaceInfo.start_chunk = 2;
    g_PlayerSetup.start_position = 2;
    EXPECT_EXIT(init_player_car(), ::testing::ExitedWithCode(1), "Illegal start chunk 0 with position 2");
    g_PlayerSetup.start_position = 1;
    init_player_car();
    EXPECT_EQ(Car().m_chunk, 1);
}

TEST_F(PlayerCar, WithGasTheHandlerFollowsTheCarEveryFrameAcrossTheStartLine)
{
    // Two chunks before the start line.
    g_RaceInfo.start_chunk = 1;
    g_PlayerSetup.start_position = 2;
    init_player_car();
    ASSERT_EQ(Car().m_chunk, kStageChunks - 1);
    // Held until the race starts: the car comes down onto its wheels.
    for (int frame = 0; frame < 50; ++frame)
        Frame();
    init_player_info();
    const int first = Car().m_chunk;
    g_GameState = GS_RACING;
    g_PlayerControlsEnabled = 1;
    int crossed = 0;
    bool start_line = false;
    int last_chunk = first;
    int top_speed = 0;
    for (int frame = 0; frame < 400; ++frame) {
        player_info.controls.SetGas(100.0f);
        player_info.controls.SetHandbrake(false); // held on while the car had no control
        update_physics_objects();
        const c_obj_main& o = Car();
        D3DVECTOR v{};
        rotate_into_axes(&v, o.m_physics->GetMatrix(), o.m_physics->GetVelocity());
        player_car_handler(player_info.object);
        ASSERT_EQ(player_info.speed, static_cast<int>(v.z * 3.6f)) << frame;
        ASSERT_EQ(g_PlayerSpeed, player_info.speed) << frame;
        ASSERT_EQ(player_info.chunk, o.m_chunk) << frame;
        if (o.m_chunk != last_chunk)
            ++crossed;
        if (last_chunk == kStageChunks - 1 && o.m_chunk == 0)
            start_line = true;
        last_chunk = o.m_chunk;
        top_speed = std::max(top_speed, player_info.speed);
        ASSERT_EQ(player_info.chunk_progress, (o.m_chunk - first + kStageChunks) % kStageChunks) << frame;
    }
    // Unsteered, the car meets the rail at the first bend and is held there, so the speed
    // it reached on the way counts.
    EXPECT_GT(top_speed, 50);
    EXPECT_TRUE(start_line);
    EXPECT_GE(crossed, 3) << "the car drove on along the road";
    EXPECT_GT(player_info.cop_timer, 7.9f);
}

TEST_F(PlayerCar, WithoutControlTheCarIsHeldAndFinishedCarsLoseTheirPedals)
{
    init_player_car();
    player_info.controls.SetGas(100.0f);
    player_info.controls.SetBrake(30.0f);
    player_info.controls.SetTurbo(true);
    g_PlayerControlsEnabled = 0;
    g_GameState = GS_START;
    Frame();
    EXPECT_EQ(player_info.controls.m_Handbrake, 1);
    EXPECT_EQ(player_info.controls.m_SkidLevel, 0);
    EXPECT_EQ(player_info.controls.m_Gas, 100.0f) << "held, not released";
    for (int state : {GS_PLAYER_FINISHED, GS_GAME_OVER}) {
        player_info.controls.SetGas(100.0f);
        player_info.controls.SetBrake(30.0f);
        player_info.controls.SetTurbo(true);
        g_GameState = state;
        Frame();
        EXPECT_EQ(player_info.controls.m_Gas, 0.0f) << state;
        EXPECT_EQ(player_info.controls.m_Brake, 0.0f) << state;
        EXPECT_EQ(player_info.controls.m_Turbo, 0) << state;
    }
}

// Once the player's race is over its car is held where it came to a stop: on the stage's
// steepest stretch, driven there at 60 km/h with the player's input still steering and asking
// for gas, it stops and then moves less than a metre in a minute. (With gas and brake at 0
// it rolled back down the slope; held by its rear wheels alone it crept down it.) The other
// cars read its speed as 0 (left at the half metre a second it stopped at, a traffic car
// behind followed it at that speed into it).
TEST_F(PlayerCar, OnceItsRaceIsOverTheCarStaysWhereItStoppedOnTheSteepestSlope)
{
    int steepest = 0;
    float most = 0.0f;
    for (int c = 0; c < kStageChunks; ++c) {
        const D3DVECTOR& a = g_road.chunk(c).m_point;
        const D3DVECTOR& b = g_road.chunk((c + 1) % kStageChunks).m_point;
        const float slope = std::fabs(b.y - a.y) / std::max(1.0f, std::hypot(b.x - a.x, b.z - a.z));
        if (slope > most) {
            most = slope;
            steepest = c;
        }
    }
    ASSERT_GT(most, 0.02f) << "the stage has a slope";
    for (const int before : {3, 1}) {
        SCOPED_TRACE("from " + std::to_string(before) + " chunks before the steepest");
        g_RaceInfo.start_chunk = (steepest - before + kStageChunks) % kStageChunks;
        init_player_car();
        for (int frame = 0; frame < 50; ++frame)
            Frame();
        init_player_info();
        set_player_input_handler(
            [](int index) { scripted_drive(index, 60.0f, 0, main_objects[index].m_side, player_info.controls); });
        g_GameState = GS_RACING;
        g_PlayerControlsEnabled = 1;
        g_DrivingEnabled = 1;
        for (int frame = 0; frame < 150; ++frame)
            Frame();
        ASSERT_GT(player_info.speed, 30) << "driving";
        g_GameState = GS_PLAYER_FINISHED;
        const auto ground_speed = [this] {
            const D3DVECTOR v = Car().m_physics->GetVelocity();
            return std::hypot(v.x, v.z);
        };
        int frame = 0;
        for (; frame < 1000 && ground_speed() >= 0.5f; ++frame)
            Frame();
        ASSERT_LT(ground_speed(), 0.5f) << "stopped";
        const D3DVECTOR stood = Car().m_physics->GetPosition();
        float moved = 0.0f;
        for (frame = 0; frame < static_cast<int>(60.0f / g_timer.m_frame_time); ++frame) {
            Frame();
            const D3DVECTOR p = Car().m_physics->GetPosition();
            moved = std::max(moved, std::hypot(p.x - stood.x, p.z - stood.z) * kInputUnitsScale);
        }
        EXPECT_LT(moved, 1.0f) << "metres from where it stopped";
        // The other cars read it standing: a traffic car behind keeps to the speed it reads.
        EXPECT_LT(std::fabs(Car().m_velocity.z), 0.05f) << "its speed as the others read it";
        set_player_input_handler(nullptr);
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerCar, ChunkProgressCountsTheShorterWayRound)
{
    init_player_car();
    c_obj_main& o = main_objects[player_info.object];
    init_player_info();
    const struct {
        int from, to, progress;
    } steps[] = {{5, 6, 1},
                 {6, 8, 3},
                 {8, 7, 2},
                 {7, 7, 2},
                 {1, 0, 1},
                 {0, kStageChunks - 1, 0},
                 {kStageChunks - 1, 0, 1},
                 {kStageChunks - 1, 1, 3}};
    // The first step starts from the car's own chunk 5.
    for (const auto& s : steps) {
        o.m_prev_chunk = s.from;
        o.m_chunk = s.to;
        player_car_handler(player_info.object);
        EXPECT_EQ(player_info.chunk_progress, s.progress) << s.from << " -> " << s.to;
    }
    EXPECT_TRUE(chunk_is_behind(1, kStageChunks - 1));
    EXPECT_FALSE(chunk_is_behind(kStageChunks - 1, 1));
    EXPECT_TRUE(chunk_is_behind(3, 1));
    EXPECT_FALSE(chunk_is_behind(1, 3));
    EXPECT_FALSE(chunk_is_behind(4, 4));
}

TEST(PlayerSpin, OnlyASpinAboveTenForMoreThanAQuarterSecondCorrects)
{
    const struct {
        D3DVECTOR rotation;
        int first_correction; // frame of 0.02 s, -1 for never in 0.3 s
    } cases[] = {
        {{12.0f, 0.0f, 0.0f}, 12}, {{0.0f, -12.0f, 0.0f}, 12}, {{0.0f, 0.0f, 12.0f}, 12},
        {{9.0f, 9.0f, -9.0f}, -1}, {{10.0f, 0.0f, 0.0f}, -1},
    };
    for (const auto& c : cases) {
        reset_player_for_tests();
        int first = -1;
        for (int frame = 0; frame < 15; ++frame)
            if (update_player_spin(c.rotation, 0.02f) && first < 0)
                first = frame;
        EXPECT_EQ(first, c.first_correction) << c.rotation.x << " " << c.rotation.y << " " << c.rotation.z;
    }
    // A calm frame starts the count again.
    reset_player_for_tests();
    for (int frame = 0; frame < 12; ++frame)
        update_player_spin({12.0f, 0.0f, 0.0f}, 0.02f);
    update_player_spin({0.0f, 0.0f, 0.0f}, 0.02f);
    EXPECT_FALSE(update_player_spin({12.0f, 0.0f, 0.0f}, 0.02f));
    reset_player_for_tests();
}

TEST_F(PlayerCar, ASpinningCarIsPutBackAboveItsChunksLaneFacingTheRoad)
{
    init_player_car();
    c_obj_main& o = main_objects[player_info.object];
    // High above the road, tipped over and kept spinning (the dynamics step's clip slows
    // it down each frame).
    o.m_physics->MoveTo({300.0f, 400.0f, 500.0f}, {0.0f, 0.0f, 1024.0f});
    const int chunk = o.m_chunk;
    int frames = 0;
    bool corrected = false;
    while (!corrected && frames < 30) {
        const D3DVECTOR at = o.m_physics->GetPosition();
        o.m_physics->ApplyImpulse({at.x, at.y + 20.0f, at.z}, {3.0e6f, 0.0f, 0.0f});
        const D3DVECTOR w = o.m_physics->GetAngularVelocity();
        ASSERT_GT(std::max({std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)}), 10.0f) << frames;
        player_car_handler(player_info.object);
        ++frames;
        // The handler moves the car only to put it back on the road.
        const D3DVECTOR now = o.m_physics->GetPosition();
        corrected = std::fabs(now.x - at.x) + std::fabs(now.y - at.y) + std::fabs(now.z - at.z) > 1.0f;
        if (!corrected)
            g_PhysicalWorld.Simulate(0.02f);
    }
    EXPECT_EQ(frames, 13) << "corrected in the frame the spin passed 0.25 s";
    EXPECT_EQ(o.m_chunk, chunk);
    D3DVECTOR lane;
    rceng_get_waypoint_position(&lane, chunk, 0, o.m_side);
    const D3DVECTOR p = o.m_physics->GetPosition();
    EXPECT_NEAR(p.x, lane.x, 1e-3f);
    EXPECT_NEAR(p.y, lane.y + 10.0f, 1e-2f);
    EXPECT_NEAR(p.z, lane.z, 1e-3f);
    const D3DMATRIX m = o.m_physics->GetMatrix();
    EXPECT_NEAR(m._22, 1.0f, 1e-4f) << "upright";
}

// A car held spinning in place for 0.3 s of 0.02 s frames, the debug log on: above 10 rad/s
// about any one axis the car is put back on its chunk and the log says so in the same
// frame; 9 rad/s, even about all three axes at once, never corrects.
TEST_F(PlayerCar, ASpinAboveTenRadPerSecondIsCorrectedAndLogged)
{
    struct LogOn {
        LogOn()
        {
            std::filesystem::remove("debug.txt");
            quor_detail::reset_debug_log_for_tests();
            set_debug_output(0, 1);
        }
        ~LogOn() { set_debug_output(0, 0); }
    };
    const std::string line = "The player has been corrected.\n";
    const struct {
        const char* what;
        kit::Vec3 spin; // object axes, rad/s
        bool corrected;
    } cases[] = {
        {"12 about x", {12.0, 0.0, 0.0}, true},         {"12 about y", {0.0, -12.0, 0.0}, true},
        {"12 about z", {0.0, 0.0, 12.0}, true},         {"9 about x", {9.0, 0.0, 0.0}, false},
        {"9 about all three", {9.0, -9.0, 9.0}, false},
    };
    init_player_car();
    c_obj_main& o = main_objects[player_info.object];
    // Off the road beside its chunk: each frame starts there, so a frame that puts the car
    // back on its chunk's lane is seen.
    const int chunk = o.m_chunk;
    D3DVECTOR lane;
    rceng_get_waypoint_position(&lane, chunk, 0, o.m_side);
    const D3DVECTOR beside{lane.x + 100.0f, lane.y + 40.0f, lane.z};
    const auto on_lane = [&] {
        const D3DVECTOR p = o.m_physics->GetPosition();
        return std::fabs(p.x - lane.x) < 1e-2f && std::fabs(p.y - lane.y - 10.0f) < 1e-2f &&
               std::fabs(p.z - lane.z) < 1e-2f;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        update_player_spin({0.0f, 0.0f, 0.0f}, 0.02f); // a calm frame between cases
        LogOn log_on;
        int first = -1;
        std::size_t corrections = 0;
        for (int frame = 0; frame < 15; ++frame) {
            o.m_physics->MoveTo(beside, {});
            o.m_physics->GetKitObject()->SetRotationSpeed(c.spin);
            player_car_handler(player_info.object);
            const bool placed = on_lane();
            corrections += placed ? 1 : 0;
            EXPECT_EQ(o.m_chunk, chunk);
            if (first < 0 && placed) {
                first = frame;
                const std::string log = std::filesystem::exists("debug.txt") ? testsupport::read_text("debug.txt") : "";
                EXPECT_NE(log.find(line), std::string::npos) << "logged in the frame it corrects";
            }
        }
        const std::string log = std::filesystem::exists("debug.txt") ? testsupport::read_text("debug.txt") : "";
        std::size_t logged = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++logged;
        if (c.corrected) {
            EXPECT_EQ(first, 12) << "the frame the spin passed 0.25 s";
            EXPECT_EQ(corrections, 3u) << "every frame from then on";
            EXPECT_EQ(logged, corrections) << "one line per correction";
        } else {
            EXPECT_EQ(corrections, 0u);
            EXPECT_EQ(logged, 0u) << log;
        }
    }
}

// ---- Turbo ------------------------------------------------------------------------------

class PlayerTurbo : public PlayerCar {
protected:
    void SetUp() override
    {
        PlayerCar::SetUp();
        init_player_car();
        g_GameState = GS_RACING;
        m_fov0 = get_player_camera_fov();
        plat::crt_srand(7);
    }
    // Holds (or not) the turbo for `ticks` turbo ticks of 100 ms, a frame each 20 ms.
    void Hold(bool pressed, int ticks)
    {
        for (int f = 0; f < ticks * 5; ++f) {
            handle_player_turbo(pressed);
            m_clock.advance_ms(20);
        }
    }
    float m_fov0 = 0.0f;
};

TEST_F(PlayerTurbo, HoldingDrainsAboutEightyFivePercentOfATickUnlessTheBonusByteIsSet)
{
    set_player_turbo(100);
    Hold(true, 80);
    const int used = 100 - get_player_turbo();
    EXPECT_GE(used, 60);
    EXPECT_LE(used, 76);
    EXPECT_EQ(player_info.controls.m_Turbo, 1);
    EXPECT_NEAR(g_FovTarget, m_fov0 + 0.075f, 1e-6f);

    set_player_turbo(10);
    set_player_turbo_bonus(1);
    Hold(true, 30);
    EXPECT_EQ(get_player_turbo(), 10);

    // Released: the target goes back, the sound stops, the turbo is off.
    Hold(false, 1);
    EXPECT_NEAR(g_FovTarget, m_fov0, 1e-6f);
    EXPECT_EQ(player_info.controls.m_Turbo, 0);
}

// From 10 turbo held, each 100 ms tick drains one with a chance of 85 in 100: over many
// seeded runs the ten last about 11.8 ticks, never fewer than ten, and the empty turbo
// switches off. The bounds fail a chance of 80 or of 90 in 100.
TEST_F(PlayerTurbo, TenTurboHeldDrainsAboutPoint85PerTickUntilEmpty)
{
    int ticks = 0;
    int runs = 0;
    for (unsigned seed = 1; seed <= 200; ++seed, ++runs) {
        SCOPED_TRACE(seed);
        plat::crt_srand(seed);
        set_player_turbo(10);
        int run_ticks = 0;
        while (get_player_turbo() > 0 && run_ticks < 60) {
            Hold(true, 1);
            ++run_ticks;
            EXPECT_EQ(player_info.controls.m_Turbo, 1);
            EXPECT_NEAR(g_FovTarget, m_fov0 + 0.075f, 1e-6f);
        }
        ASSERT_EQ(get_player_turbo(), 0) << "still not empty after " << run_ticks << " ticks";
        EXPECT_GE(run_ticks, 10) << "at most one per tick";
        ticks += run_ticks;
        Hold(true, 1);
        EXPECT_EQ(player_info.controls.m_Turbo, 0) << "an empty turbo is off";
        EXPECT_NEAR(g_FovTarget, m_fov0, 1e-6f);
    }
    const double per_tick = 10.0 * runs / ticks;
    EXPECT_GT(per_tick, 0.825) << per_tick;
    EXPECT_LT(per_tick, 0.875) << per_tick;
}

TEST_F(PlayerTurbo, AnEmptyTurboOrAnotherGameStateGivesNone)
{
    set_player_turbo(1);
    plat::crt_srand(1);
    Hold(true, 20);
    EXPECT_EQ(get_player_turbo(), 0);
    EXPECT_EQ(player_info.controls.m_Turbo, 0);
    EXPECT_NEAR(g_FovTarget, m_fov0, 1e-6f);

    set_player_turbo(50);
    g_GameState = GS_START;
    Hold(true, 10);
    EXPECT_EQ(get_player_turbo(), 50);
    EXPECT_EQ(player_info.controls.m_Turbo, 0);

    // A car without an upgrade entry has no turbo.
    g_GameState = GS_RACING;
    upgrade_manager.Clear();
    Hold(true, 10);
    EXPECT_EQ(get_player_turbo(), 50);
    EXPECT_EQ(player_info.controls.m_Turbo, 0);
}

TEST_F(PlayerTurbo, APendingFastForwardPlaysItsSoundsThenStartsTheBoost)
{
    player_seam_values().sources = {{"TURBO", 1}, {"FAST1", 2}, {"FAST2", 3}, {"SLIP", 4}};
    init_player_car();
    clock_init_timer(kFastForwardTimer, 0, 1); // as the race's bonus set-up does
    set_player_turbo(100);
    set_fast_forward_pending(true);
    Hold(true, 1);
    EXPECT_EQ(get_player_turbo_state(), 1) << "FAST1 plays";
    EXPECT_FALSE(get_fast_forward_active());
    EXPECT_EQ(player_info.controls.m_Turbo, 0) << "not while FAST1 plays";
    Hold(true, 3);
    EXPECT_FALSE(get_fast_forward_active()) << "FAST1 still plays";

    // FAST1 ends: FAST2, the bonus for 10 s with 4000, the wide field of view.
    player_seam_values().playing[2] = false;
    player_seam_calls().clear();
    bonus_seam_calls().clear();
    const int turbo = get_player_turbo(); // the pending pick-up's wait used some
    handle_player_turbo(true);
    EXPECT_EQ(get_player_turbo_state(), 0);
    EXPECT_TRUE(get_fast_forward_active());
    EXPECT_FALSE(get_fast_forward_pending());
    EXPECT_EQ(RaceTimers[kFastForwardTimer].duration, 10000);
    EXPECT_EQ(bonus_seam_calls(), std::vector<std::string>{"turbo boost 4000"});
    EXPECT_TRUE(is_turbo_boost_active());
    EXPECT_EQ(player_seam_calls().at(0), "sound start 3 " + std::to_string(player_info.object) + " 1");
    EXPECT_NEAR(g_FovTarget, m_fov0 + 2.25f, 1e-5f);
    EXPECT_EQ(player_info.controls.m_Turbo, 1);
    EXPECT_EQ(get_player_turbo(), turbo) << "the boost uses no turbo";

    // Released while the boost runs: it goes on.
    m_clock.advance_ms(100);
    handle_player_turbo(false);
    EXPECT_EQ(player_info.controls.m_Turbo, 1);
    EXPECT_NEAR(g_FovTarget, m_fov0 + 0.075f, 1e-5f);
}

// ---- Skid sound and smoke -----------------------------------------------------------

TEST_F(PlayerCar, SkidLevelsGiveTheSlipSoundAndSmokeAtMostEvery200Ms)
{
    player_seam_values().sources = {{"SLIP", 4}};
    init_player_car();
    set_sound_on(true);
    const D3DVECTOR rear = get_rear_wheel_position(g_VehicleDataList.GetVehicle(0).m_CarType);
    const std::string car = std::to_string(player_info.object);
    const auto smoke = [&](float x) {
        return FormatString("particles 2 2 1 %s %.2f %.2f %.2f", car.c_str(), static_cast<double>(x),
                            static_cast<double>(rear.y), static_cast<double>(rear.z));
    };
    const struct {
        int level;
        std::vector<std::string> calls;
    } cases[] = {
        {8, {"sound volume 4 100", "sound start 4 " + car + " 1", "sound pitch 4 28", smoke(rear.x), smoke(-rear.x)}},
        {1, {"sound volume 4 65", "sound pitch 4 0"}}, // 100 ms later: no smoke yet; the sound plays on
        {2, {"sound volume 4 70", "sound pitch 4 4", smoke(rear.x), smoke(-rear.x)}},
        {0, {"sound stop 4"}},
    };
    for (const auto& c : cases) {
        player_seam_calls().clear();
        player_info.controls.SetSkidLevel(c.level);
        handle_player_car_effects();
        EXPECT_EQ(player_seam_calls(), c.calls) << c.level;
        m_clock.advance_ms(100);
    }
    set_sound_on(false);
    player_seam_calls().clear();
    player_info.controls.SetSkidLevel(3);
    handle_player_car_effects();
    EXPECT_EQ(player_seam_calls(), (std::vector<std::string>{smoke(rear.x), smoke(-rear.x)})) << "smoke only";
    set_sound_on(true);
}

TEST(PlayerSkid, TheLevelIsTheRootOfSideAndWheelSlipWithARearWheelDown)
{
    const struct {
        D3DVECTOR v;
        float spin, radius;
        bool ground;
        int level;
    } cases[] = {
        {{0, 0, 20}, 40, 0.5f, true, 0},   // rolling forward: no slip
        {{0, 0, -20}, -40, 0.5f, true, 0}, // rolling backward: no slip
        {{0, 0, 20}, 0, 0.5f, true, 20},   // locked at 20 m/s: sliding at the full speed
        {{0, 0, 20}, 30, 0.5f, true, 5},   // slower than the road: 20 - 15
        {{16, 0, 0}, 0, 0.5f, true, 8},    // sliding sideways at 16 m/s
        {{0, 0, 0}, 20, 0.5f, true, 10},   // spinning in place
        {{0, 0, 5}, 50, 0.5f, true, 20},   // spinning ahead of the car: 25 - 5
        {{0, 0, 0}, 20, 0.5f, false, 0},   // in the air
        {{0.2f, 0, 0}, 0, 0.5f, true, 0},  // below 1
        {{6, 0, 3}, -2, 0.5f, true, 5},    // sqrt(9 + 16)
    };
    for (const auto& c : cases)
        EXPECT_EQ(player_skid_level(c.v, c.spin, c.radius, c.ground), c.level) << c.v.x << " " << c.v.z;
}

// ---- Collisions --------------------------------------------------------------------------

TEST_F(PlayerCar, RacerCollisionsSpeakAtMostEvery300MsAndAlwaysReachDamageAndShake)
{
    init_player_car();
    const int me = player_info.object;
    bonus_seam_values().racer_objects = {40, 41};
    player_seam_values().racer_countries = {{0, 2}, {1, 6}};
    player_seam_values().agent_objects = {{26, 50}};
    CInputManager::Instance()->SetForceFeedback(true);
    const struct {
        int other, advance_ms;
        std::vector<std::string> calls;
    } cases[] = {
        {40, 0, {"say 6 0"}},                           // racer 0 is Russian
        {40, 200, {}},                                  // 0.2 s later: no speech
        {41, 100, {"say 4 0"}}, {50, 300, {"say 9 0"}}, // the super cop
        {-1, 300, {}},                                  // a hit against the stage
    };
    for (const auto& c : cases) {
        m_clock.advance_ms(c.advance_ms);
        player_seam_calls().clear();
        handle_player_collision(me, c.other, 700.0f, {}, c.other == -1);
        std::vector<std::string> expected = c.calls;
        expected.push_back(FormatString("damage collision %d %d 1 700 %d", me, c.other, c.other == -1 ? 1 : 0));
        expected.push_back("shake 700 18000 35000 1");
        EXPECT_EQ(player_seam_calls(), expected) << c.other;
    }
    CInputManager::Instance()->SetForceFeedback(false);
    player_seam_calls().clear();
    m_clock.advance_ms(1000);
    handle_player_collision(me, 40, 5.0f, {}, false);
    EXPECT_EQ(player_seam_calls(),
              (std::vector<std::string>{"say 6 0", FormatString("damage collision %d 40 1 5 0", me)}));

    // A country outside 0 .. 7 is an assertion.
    player_seam_values().racer_countries = {{0, 8}};
    m_clock.advance_ms(1000);
    try {
        handle_player_collision(me, 40, 5.0f, {}, false);
        ADD_FAILURE() << "an unknown country was accepted";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("Racer of unknown country"), std::string::npos) << e.what();
    }
}

TEST_F(PlayerCar, TheCallbackFindsThePlayersSideAndTheRoadAndReportsExceptions)
{
    RealObject* floor = nullptr; // a piece of the stage's road
    for (int i = 0; i < g_PhysicalWorld.GetFactory().Objects().Count() && floor == nullptr; ++i)
        if (get_physical_object_name(g_PhysicalWorld.GetFactory().Objects()[i]).rfind("chunk", 0) == 0)
            floor = g_PhysicalWorld.GetFactory().Objects()[i];
    ASSERT_NE(floor, nullptr);
    init_player_car();
    const int me = player_info.object;
    const int other = init_car_object(Record(CK_TRAFFIC, 3));
    // A contact speed of 3 physics units, the ground's normal: each side's strength is its
    // own (the other side's inverse mass differs), and against the stage the car's upright
    // body makes it 0.
    const auto hit = [](RealObject* a, RealObject* b) {
        kit::Collision c;
        c.a = a->GetKitObject();
        c.b = b->GetKitObject();
        c.speed = {3.0, 0.0, 0.0};
        c.normal = {0.0, 1.0, 0.0};
        CollisionEvent e(c);
        mesh_damage_collision_func(e, a);
    };
    const auto strength = [](int object, int against) {
        kit::Collision c;
        c.speed = {3.0, 0.0, 0.0};
        c.normal = {0.0, 1.0, 0.0};
        const CollisionEvent e(c);
        return static_cast<double>(
            compute_collision_strength(object, against, e.GetContactSpeed(), e.GetSurfaceNormal()));
    };
    main_objects[other].m_inv_mass = 1.0f / 3000.0f; // a heavier car
    ASSERT_GT(strength(me, other), 0.0);
    ASSERT_NE(strength(me, other), strength(other, me));
    RealObject* mine = main_objects[me].m_physics;
    RealObject* theirs = main_objects[other].m_physics;
    player_seam_calls().clear();

    hit(theirs, mine); // the player is side B: its own strength
    EXPECT_EQ(player_seam_calls(), std::vector<std::string>{FormatString("damage collision %d %d 1 %.0f 0", me, other,
                                                                         strength(me, other))});
    player_seam_calls().clear();
    hit(mine, floor);
    EXPECT_EQ(player_seam_calls(), std::vector<std::string>{FormatString("damage collision %d -1 1 0 1", me)});

    // An agent's side gets its own collision handler; cars other than the player's nothing more.
    dynamics_seam_values().fsm_index = 3;
    player_seam_calls().clear();
    hit(theirs, floor);
    EXPECT_EQ(player_seam_calls(), std::vector<std::string>{FormatString("agent collision %d -1 0", other)});
    dynamics_seam_values().fsm_index = -1;

    // An assertion inside becomes the callback's own.
    bonus_seam_values().racer_objects = {other};
    player_seam_values().racer_countries = {{0, 11}};
    m_clock.advance_ms(300);
    try {
        hit(mine, theirs);
        ADD_FAILURE() << "the assertion was lost";
    } catch (const CQuorException& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("Unhandled Exception in mesh_damage_collision_func: '"), std::string::npos) << text;
        EXPECT_NE(text.find("Racer of unknown country"), std::string::npos) << text;
    }
}

} // namespace
