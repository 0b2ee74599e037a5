// The game camera set, the player's views, the camera step, the free camera and the
// start flight, on a recording 3D device with the player's car as one 3D object.
#include <gtest/gtest.h>
#include <plat/d3d_recording.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "engine_fixture.hpp"
#include "fixture.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/game_state.hpp"
#include "game/race/moving_sky.hpp"
#include "game/race/overlay_link.hpp"
#include "game/race/overlay_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/stand_ins.hpp"
#include "physics/world.hpp"
#include "plat/clock.hpp"
#include "plat/window.hpp"

namespace {

using gametest::ini;

constexpr float kPi = std::numbers::pi_v<float>;
// The player's car stands on chunk 10 of a straight road along +z, 100 units a chunk.
constexpr float kCarZ = 1050.0f;

// The recording device, manual clock and seams take the place of screen, time and input, so a test
// makes a frame pass by calling handle_game_cameras itself. SetUp builds the device, road and car
// but no cameras: a test writes GAME.INI first and then calls init_game_cameras, because that call
// reads the views and steps from the file.
class Cameras : public gametest::GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        plat::set_clock(&m_clock);
        plat::reset_message_queue();
        // The seams, cameras and paths live in globals that outlast a test, so they are reset here
        // as well as in TearDown; a value left by an earlier test would otherwise change the start
        // state.
        reset_race_seams_for_tests();
        reset_camera_seams_for_tests();
        reset_cameras_for_tests();
        clear_paths();
        g_timer.m_frame_time = 0.0f; // the time step 0.1 until a test sets another
        // With scripted input the view actions and the mouse come from held_actions and mouse_move
        // in the seam, while keyboard keys still arrive through plat::inject_key.
        camera_seams().scripted_input = true;
        ASSERT_EQ(xvga_start_test_screen(), 1);
        d3d_set_screen(d3d_screen_info{});
        // The factory has to be in place before init_d3dlib makes the device. m_rec is shared with
        // it, so a test can count the device calls afterwards.
        plat::set_direct3d_factory(plat::recording_direct3d_factory(m_rec));
        init_d3dlib(1, 10, 10, 4096);
        d3d_init_objects(16);
        alloc_road_for_tests(64);
        // Chunk i starts at z = 100 * i, so the car at z 1050 stands halfway along chunk 10, well
        // away from a chunk border where a small error could change the result.
        for (int i = 0; i < 64; ++i) {
            g_road.chunk(i).m_point = {0.0f, 0.0f, 100.0f * static_cast<float>(i)};
            g_road.chunk(i).m_lateral = {1.0f, 0.0f, 0.0f};
        }
        // The player's car: main object 0, its 3D object facing world +x at (100, 0, kCarZ).
        m_car = d3d_add_object_mesh_at(100.0f, 0.0f, kCarZ, 0, 0, 0, -1, -1);
        place_car(kCarZ, -kPi / 2.0f);
        init_main_objects(8);
        const int player = main_objects.get_new();
        main_objects[player].m_object3d = m_car;
        // The chunk is set by hand to match kCarZ; init_game_cameras and change_active_camera take
        // the active chunk from this field, not from the car's position.
        main_objects[player].m_chunk = 10;
        g_GameState = GS_RACING;
    }
    void TearDown() override
    {
        cameras.destroy();
        // A test that loads the generated stage starts the engine and its physics world.
        gametest::end_stage_engine();
        free_main_objects();
        plat::reset_message_queue();
        // The clock is a member of the fixture, so the platform has to let go of the pointer
        // before the fixture is destroyed.
        plat::set_clock(nullptr);
        clear_paths();
        reset_camera_seams_for_tests();
        reset_cameras_for_tests();
        g_timer.m_frame_time = 0.0f;
        g_GameState = GS_START;
        g_DrivingEnabled = 0; // the flight's end starts the race
        g_PlayerControlsEnabled = 0;
    }

    // The car at (100, 0, z) turned about y.
    void place_car(float z, float turn) const
    {
        // The car's place is held twice, in position and in the translation row of the world
        // matrix, so both are written. The turn goes first so that the translation written after
        // it stands.
        c_3dobject& car = d3d_get_object(m_car);
        d3d_matrix_rotate_y(car.world, turn);
        car.position = {100.0f, 0.0f, z};
        car.world._41 = 100.0f;
        car.world._43 = z;
    }

    // Has to run before init_game_cameras in tests that use both, since the cameras take their
    // settings from the registered file.
    void game_ini(const std::string& text)
    {
        write_ini("GAME.INI", text);
        config_files().Register("GAME.INI", "Game Settings");
    }
    // A key stays down until its release is injected, so a test lets it go after the frame; a key
    // left down would act again in the next one.
    static void key(int vk, bool down) { plat::inject_key(nullptr, vk, down); }
    static int count_calls(const std::string& call)
    {
        const auto& calls = race_seam_calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    // Applying a view logs this entry, so the count tells how many times a view was applied even
    // when the camera kind stays the same.
    static int count_damage_calls()
    {
        const auto& calls = camera_seams().calls;
        return static_cast<int>(std::count(calls.begin(), calls.end(), "damaged parts 0 1"));
    }
    // A tolerance of 0 asks for exact equality; it is used where a value is copied or read and not
    // calculated on the way.
    static void expect_near(const D3DVECTOR& v, float x, float y, float z, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(v.x, x, tolerance);
        EXPECT_NEAR(v.y, y, tolerance);
        EXPECT_NEAR(v.z, z, tolerance);
    }
    // Walks the sixteen floats of the matrix as one array starting at _11, row by row.
    static void expect_matrix_eq(const D3DMATRIX& a, const D3DMATRIX& b)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ((&a._11)[i], (&b._11)[i]) << "entry " << i;
    }

    std::shared_ptr<plat::D3DRecorder> m_rec = std::make_shared<plat::D3DRecorder>();
    // Time stands still until a test advances it, so the waiting second of the start flight can be
    // checked to the millisecond.
    plat::ManualClock m_clock{50000};
    int m_car = -1;
};
using CamerasDeathTest = Cameras;

TEST_F(Cameras, TheSetUsesEngineCamerasZeroToEightInItsOrder)
{
    game_ini(ini({"[RACE]"}));
    init_game_cameras();
    // The index is the game camera and the value its engine camera. Game cameras 0 and 2 share
    // engine camera 0, so ten game cameras need nine engine cameras.
    const int expected[kGameCameras] = {0, 1, 0, 4, 5, 8, 6, 7, 2, 3};
    for (int n = 0; n < kGameCameras; ++n)
        EXPECT_EQ(g_game_cameras[n], expected[n]) << "game camera " << n;
    for (int e = 0; e < 9; ++e)
        EXPECT_TRUE(cameras.get_used(e)) << e;
    EXPECT_FALSE(cameras.get_used(9));
    EXPECT_EQ(g_active_camera, 0);
    EXPECT_EQ(g_active_chunk, 10); // the followed car's chunk
    EXPECT_EQ(g_camera_object, 0);
    EXPECT_EQ(g_camera_kind, 16);

    // The player camera rides on the car; temp, top view and AI cockpit cameras too.
    const c_camera& player = game_camera(0);
    EXPECT_EQ(player.m_position_lock_object, m_car);
    EXPECT_EQ(player.m_target_lock_object, m_car);
    // With dampening on, the camera lags behind its lock. Tests that need it exactly in place
    // after one frame call clear_dampening first.
    EXPECT_EQ(player.m_dampening, 1);
    EXPECT_EQ(player.m_use_orientation_up, 0);
    EXPECT_EQ(game_camera(8).m_position_lock_offset.z, -90.0f);
    EXPECT_EQ(game_camera(3).m_position_lock_offset.x, 100.0f);
    EXPECT_EQ(game_camera(9).m_position_lock_offset.y, 13.5f);
    EXPECT_EQ(game_camera(9).m_target_lock, 0);
}

TEST_F(Cameras, ChangingTheActiveCameraTakesTheFollowedCarsChunk)
{
    game_ini(ini({"[RACE]"}));
    init_game_cameras();
    main_objects[0].m_chunk = 33;
    // Both flags are set so that the difference shows: switching to 5 clears its flag, switching
    // to 6 leaves it.
    game_camera(5).m_use_orientation_up = 1;
    game_camera(6).m_use_orientation_up = 1;
    change_active_camera(6);
    EXPECT_EQ(g_active_camera, 6);
    EXPECT_EQ(g_active_chunk, 33);
    EXPECT_EQ(g_camera_chunks[6], 33);
    EXPECT_EQ(game_camera(6).m_use_orientation_up, 1);
    change_active_camera(5);
    EXPECT_EQ(game_camera(5).m_use_orientation_up, 0);

    main_objects[0].m_chunk = 40;
    // Indexes 10 and 2 pass the range check but fall back to game camera 0 without taking the
    // chunk. The car is now on chunk 40, yet the active chunk stays 33 from the last real switch,
    // and camera 0 keeps the 10 it got at the start.
    for (int none : {10, 2}) {
        change_active_camera(none);
        EXPECT_EQ(g_active_camera, 0);
        EXPECT_EQ(g_active_chunk, 33); // chunks untouched
        EXPECT_EQ(g_camera_chunks[0], 10);
        EXPECT_EQ(g_camera_chunks[2], 1);
    }
}

// The upper bound is inclusive: 10 is accepted in the test above, 11 is the first fatal index.
// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test run. The
// messages are regular expressions, which is why their parentheses are escaped.
TEST_F(CamerasDeathTest, CameraIndexesOutsideZeroToTenAreFatal)
{
    game_ini(ini({"[RACE]"}));
    init_game_cameras();
    EXPECT_EXIT(change_active_camera(11), ::testing::ExitedWithCode(1),
                "\\(change_active_camera\\) illegal camera index\\(11\\) max. \\(10\\)");
    EXPECT_EXIT(change_active_camera(-1), ::testing::ExitedWithCode(1),
                "\\(change_active_camera\\) illegal camera index\\(-1\\) max. \\(10\\)");
    EXPECT_EXIT(init_temp_camera(12), ::testing::ExitedWithCode(1), "\\(init_temp_camera\\) illegal camera index");
    EXPECT_EXIT(init_topview_camera(-3), ::testing::ExitedWithCode(1),
                "\\(init_topview_camera\\) illegal camera index\\(-3\\)");
}

TEST_F(Cameras, TweakModeReadsTheCameraStepsAndOtherwiseLeavesThemAlone)
{
    // The values 2.5 and 16 differ from the built-in 0.5 and 0.1, so the checks can tell a step
    // that was read from one left alone.
    game_ini(ini({"[CAMS]", "0=2.5", "1=0.25", "2=4", "3=16"}));
    init_game_cameras(); // tweak mode off: not read
    EXPECT_EQ(g_camera_tweak[0], 0.5f);
    EXPECT_EQ(g_camera_tweak[3], 0.1f);
    cameras.destroy();
    g_RaceInfo.tweak_mode = 1;
    init_game_cameras();
    EXPECT_EQ(g_camera_tweak[0], 2.5f);
    EXPECT_EQ(g_camera_tweak[1], 0.25f);
    EXPECT_EQ(g_camera_tweak[2], 4.0f);
    EXPECT_EQ(g_camera_tweak[3], 16.0f);
}

TEST_F(Cameras, TheGeneratedGameIniStartsTweakModeWithOneHeldView)
{
    // The product's own file is used here, so it must hold [CAMS] 4 to 8 too: the two readers
    // called below end the program when the offset or a pose row lacks its values.
    game_ini(testsupport::read_text(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI"));
    g_RaceInfo.tweak_mode = 1;
    init_game_cameras();
    EXPECT_EQ(g_camera_tweak[3], 16.0f);
    EXPECT_EQ(g_camera_actions[1].hold, 1);
    expect_near(read_camera_tweak_offset(), 0.0f, 28.0f, -46.4f, 0.0f);
    EXPECT_FLOAT_EQ(read_free_camera_pose()._42, 40.0f);
    for (int n = 0; n < kGameCameras; ++n)
        EXPECT_EQ(g_camera_views[n].hold, n == 1 ? 1 : 0) << n;
}

TEST_F(CamerasDeathTest, BadCameraStepsInTweakModeAreFatal)
{
    struct Case {
        const char* name;
        std::string cams;
        const char* message;
    };
    // A missing key and an empty value give the same message; a key with the wrong number of
    // values gives the other one.
    const Case cases[] = {
        {"missing 0", ini({"[CAMS]", "1=0.1", "2=0.5", "3=0.1"}), "No \\(valid\\) ini settings for Cameras"},
        {"two values in 1", ini({"[CAMS]", "0=0.5", "1=0.1,0.2", "2=0.5", "3=0.1"}),
         "Not the right number of args for cameras"},
        {"empty 3", ini({"[CAMS]", "0=0.5", "1=0.1", "2=0.5", "3="}), "No \\(valid\\) ini settings for Cameras"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_case();
        game_ini(c.cams);
        g_RaceInfo.tweak_mode = 1;
        EXPECT_EXIT(init_game_cameras(), ::testing::ExitedWithCode(1), c.message);
    }
}

TEST_F(Cameras, WithoutViewLinesTheDefaultsAreUsedAndWrittenIntoGameIni)
{
    game_ini(ini({"[RACE]"}));
    init_game_cameras();
    for (int n = 0; n < kGameCameras; ++n) {
        const CameraView& v = g_camera_views[n];
        EXPECT_EQ(v.hold, 0);
        expect_near(v.position_offset, 0.0f, 28.0f, -46.4f, 0.0f);
        expect_near(v.target_offset, 0.0f, 10.0f, 0.0f, 0.0f);
        EXPECT_EQ(v.fov, 0.375f);
        EXPECT_EQ(g_camera_actions[n].hold, 0);
    }
    // Missing view lines are written back to the file, which lets a player edit them later. The
    // order in a line is hold flag, position offset x y z, target offset x y z, then field of
    // view.
    const std::string text = read_ini("GAME.INI");
    EXPECT_NE(text.find("[CAMERAS]"), std::string::npos) << text;
    for (int n = 0; n < kGameCameras; ++n)
        EXPECT_NE(text.find(std::to_string(n) + "=0,0,28,-46.4,0,10,0,0.375"), std::string::npos) << n;
    // View 0 is shown: the offsets are on the player camera and its projection is set.
    expect_near(game_camera(0).get_position_lock_offset(), 0.0f, 28.0f, -46.4f, 0.0f);
    // Factor and target start out equal, so the first frames do not ease the field of view.
    EXPECT_EQ(g_FovFactor, 0.375f);
    EXPECT_EQ(g_FovTarget, 0.375f);
}

TEST_F(Cameras, ViewLinesGiveHoldFlagsOffsetsAndFieldOfView)
{
    // View 1 uses semicolons and the others commas; both separate values. The line for view 2
    // holds 0 to 6 in order, so a swapped field would show up.
    game_ini(ini({"[CAMERAS]", "0=0,0,28,-46.4,0,10,0,0.375", "1=1;0;5;10;0;5;0;0.5", "2=0,1,2,3,4,5,6,0.25"}));
    init_game_cameras();
    EXPECT_EQ(g_camera_views[1].hold, 1);
    EXPECT_EQ(g_camera_actions[1].hold, 1);
    expect_near(g_camera_views[1].position_offset, 0.0f, 5.0f, 10.0f, 0.0f);
    expect_near(g_camera_views[1].target_offset, 0.0f, 5.0f, 0.0f, 0.0f);
    EXPECT_EQ(g_camera_views[1].fov, 0.5f);
    EXPECT_EQ(g_camera_views[2].hold, 0);
    EXPECT_EQ(g_camera_views[2].fov, 0.25f);
    // get_player_camera_fov follows the kind: 6 is view 2; the free camera reads view 0.
    set_player_camera_kind(6);
    EXPECT_EQ(get_player_camera_fov(), 0.25f);
    g_camera_kind = 14;
    EXPECT_EQ(get_player_camera_fov(), 0.375f);
}

// The count must match exactly: three values and nine values both throw when eight are asked for.
// The last line mixes both separators, which is allowed.
TEST_F(Cameras, AViewLineWithAnotherCountIsAnAssertion)
{
    float v[8];
    EXPECT_THROW(parse_camera_values("1,2,3", 8, v), CQuorException);
    EXPECT_THROW(parse_camera_values("1,2,3,4,5,6,7,8,9", 8, v), CQuorException);
    parse_camera_values("1;2,3;4,5;6,7;8", 8, v);
    EXPECT_EQ(v[7], 8.0f);
}

TEST_F(Cameras, AHeldViewShowsWhileItsActionIsHeldAndANonHeldOneSwitchesForGood)
{
    game_ini(ini({"[CAMERAS]", "1=1,0,5,10,0,5,0,0.5", "2=0,0,40,-60,0,8,0,0.3"}));
    init_game_cameras();
    ASSERT_EQ(g_camera_kind, 16);

    // Action names count from one and views from zero, so Camera2 shows view 1. In these tests
    // kind 16 belongs to view 0, kind 5 to view 1 and kind 6 to view 2.
    camera_seams().held_actions = {"Camera2"};
    handle_game_cameras();
    EXPECT_EQ(g_camera_kind, 5);
    EXPECT_EQ(g_FovFactor, 0.5f);
    expect_near(game_camera(0).get_position_lock_offset(), 0.0f, 5.0f, 10.0f, 0.0f);
    handle_game_cameras(); // still held: nothing changes
    EXPECT_EQ(g_camera_kind, 5);
    // The kind to return to is saved only when the hold begins. Saving it again while the action
    // is still held would store 5, and letting go would then never bring back 16.
    EXPECT_EQ(g_camera_kind_before_hold, 16);

    camera_seams().held_actions.clear();
    handle_game_cameras();
    EXPECT_EQ(g_camera_kind, 16);
    expect_near(game_camera(0).get_position_lock_offset(), 0.0f, 28.0f, -46.4f, 0.0f);

    // A non-held view stays after its action is let go, and while held it is applied
    // again every frame (the lag restarts from where the camera is).
    camera_seams().held_actions = {"Camera3"};
    handle_game_cameras();
    EXPECT_EQ(g_camera_kind, 6);
    // The kind stays 6 in the next frames, so it cannot show that the view is applied again; the
    // count can, with one more entry for each of the two frames.
    const int shown = count_damage_calls();
    handle_game_cameras();
    handle_game_cameras();
    EXPECT_EQ(count_damage_calls(), shown + 2);
    camera_seams().held_actions.clear();
    handle_game_cameras();
    EXPECT_EQ(g_camera_kind, 6);
    expect_near(game_camera(0).get_position_lock_offset(), 0.0f, 40.0f, -60.0f, 0.0f);
}

TEST_F(Cameras, TheFieldOfViewEasesTowardItsTargetAndSetsTheProjection)
{
    game_ini(ini({"[RACE]"}));
    init_game_cameras();
    m_rec->clear();
    g_FovFactor = 0.375f;
    // The step is frame time times the remaining difference: 0.1 * (0.5 - 0.375) = 0.0125, which
    // gives 0.3875.
    set_camera_fov_target(0.5f);
    g_timer.m_frame_time = 0.1f;
    update_camera_fov();
    EXPECT_NEAR(g_FovFactor, 0.3875f, 1e-6f);
    EXPECT_EQ(m_rec->count("SetTransform 3"), 1u); // the projection
    D3DMATRIX expected;
    // The factor is a fraction of pi, so 0.3875 is about 69.75 degrees. The first value is 0.5
    // divided by the factor, about 1.29 here, so the expected matrix has to be built from the
    // eased factor and not from the target.
    d3d_projection_matrix(expected, 0.5f / g_FovFactor, 12500.0f, g_FovFactor * kPi);
    expect_matrix_eq(d3d_device.projection, expected);

    g_FovRate = 2.0f; // the script's divisor halves the step
    // The base is saved before the update because the step depends on it: 0.1 * 0.1125 / 2 is
    // added to 0.3875, giving about 0.3931.
    const float f = g_FovFactor;
    update_camera_fov();
    EXPECT_NEAR(g_FovFactor, f + 0.1f * (0.5f - f) / 2.0f, 1e-6f);

    g_FovFactor = g_FovTarget; // at the target: nothing is sent
    m_rec->clear();
    update_camera_fov();
    EXPECT_EQ(m_rec->count("SetTransform"), 0u);
}

TEST_F(Cameras, TheStepSetsTheViewOfTheActiveCameraAndTurnsTheSky)
{
    game_ini(ini({"[RACE]"}));
    init_game_cameras();
    // Without this the camera would trail the car for several frames and the chunk found would
    // depend on the lag.
    game_camera(0).clear_dampening();
    place_car(1250.0f, -kPi / 2.0f); // the camera follows it onto chunk 12
    // The chunk is searched for where the camera stood after the last update.
    handle_game_cameras();
    EXPECT_EQ(g_active_chunk, 10);
    m_rec->clear();
    // The frame before moved the camera to z 1250, between the chunk starts at 1200 and 1300, so
    // this search gives chunk 12. The recorder is cleared in between so that just one view is
    // counted.
    handle_game_cameras();
    EXPECT_EQ(g_active_chunk, 12);
    EXPECT_EQ(g_camera_chunks[0], 12);
    EXPECT_EQ(m_rec->count("SetTransform 2"), 1u); // the view
    const c_camera& cam = game_camera(0);
    D3DMATRIX expected;
    d3d_look_at_matrix(expected, cam.m_position, cam.m_look_at, cam.m_up, 0.0f);
    expect_matrix_eq(d3d_device.view, expected);
    // The car faces +x, the camera looks along it: heading 0 less a quarter turn.
    EXPECT_NEAR(moving_sky().last_value, 0.0f, 2e-3f);

    // Looking along +z the sky value is the cosine of 0.
    place_car(1250.0f, 0.0f);
    handle_game_cameras();
    EXPECT_NEAR(moving_sky().last_value, 1.0f, 1e-3f);
}

TEST_F(Cameras, OutsideRacingTheActionsAreIgnoredButChunkAndViewStillUpdate)
{
    g_RaceInfo.tweak_mode = 1;
    // Tweak mode makes the [CAMS] steps compulsory, so they are given although no tweak key is
    // expected to work here.
    game_ini(ini({"[CAMERAS]", "1=1,0,5,10,0,5,0,0.5", "[CAMS]", "0=0.5", "1=0.1", "2=0.5", "3=0.1"}));
    init_game_cameras();
    game_camera(0).clear_dampening();
    for (int state : {GS_START, GS_PLAYER_FINISHED, GS_GAME_OVER}) {
        SCOPED_TRACE(state);
        g_GameState = state;
        // The held action and the U key would each change the camera kind while racing, so both
        // are down to show that neither is read in these states.
        camera_seams().held_actions = {"Camera2"};
        key('U', true);
        // The state number picks the chunk, so each round expects another one and a result left
        // from the round before cannot pass. A state of 3, say, puts the car at z 2350, halfway
        // along chunk 23.
        place_car(100.0f * static_cast<float>(20 + state) + 50.0f, -kPi / 2.0f);
        // Two frames are needed: the first brings the camera to the car's new place, the second
        // finds the chunk from there.
        handle_game_cameras();
        m_rec->clear();
        handle_game_cameras();
        key('U', false);
        EXPECT_EQ(g_camera_kind, 16);
        EXPECT_EQ(g_active_camera, 0);
        EXPECT_EQ(g_active_chunk, 20 + state);
        EXPECT_EQ(m_rec->count("SetTransform 2"), 1u);
    }
}

TEST_F(Cameras, TweakKeysMoveThePlayerCamerasOffsetAndStoreIt)
{
    g_RaceInfo.tweak_mode = 1;
    game_ini(ini({"[CAMS]", "0=2", "1=0.5", "2=0.5", "3=0.1", "4=1,2,3"}));
    init_game_cameras();
    struct Case {
        int vk;
        D3DVECTOR expected; // from (0, 28, -46.4)
    };
    const Case cases[] = {
        {'J', {-2.0f, 28.0f, -46.4f}}, {'L', {2.0f, 28.0f, -46.4f}}, {'A', {0.0f, 30.0f, -46.4f}},
        {'Z', {0.0f, 26.0f, -46.4f}},  {'I', {0.0f, 42.0f, -69.6f}}, {'K', {0.0f, 14.0f, -23.2f}},
        {'R', {1.0f, 2.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.vk));
        // Each key starts from the same offset; otherwise the moves would add up from case to
        // case.
        game_camera(0).set_position_lock_offset(0.0f, 28.0f, -46.4f);
        key(c.vk, true);
        handle_game_cameras();
        key(c.vk, false);
        expect_near(game_camera(0).get_position_lock_offset(), c.expected.x, c.expected.y, c.expected.z);
    }
    // The mouse turns the offset about the car's up axis and raises it.
    game_camera(0).set_position_lock_offset(0.0f, 28.0f, -40.0f);
    camera_seams().mouse_move = {1024.5f / 300.0f, 0.5f, 0.0f}; // x 0.1 s x 3000: a quarter turn
    handle_game_cameras();
    // The quarter turn swings (0, 28, -40) round to x 40 and z 0, and the mouse's y of 0.5 raises
    // the height by 70, from 28 to 98.
    expect_near(game_camera(0).get_position_lock_offset(), 40.0f, 98.0f, 0.0f, 1e-2f);
    // The mouse movement is cleared before the next frame, or that frame would turn the offset
    // again before T stores it.
    camera_seams().mouse_move = {};
    // T stores the offset as [CAMS] "4".
    key('T', true);
    handle_game_cameras();
    key('T', false);
    // The text is compared up to the height's fourth decimal, which leaves room for rounding in
    // the last digits and in the depth that is only close to 0.
    EXPECT_NE(read_ini("GAME.INI").find("4=40.000000,98.0000"), std::string::npos) << read_ini("GAME.INI");
}

// After the start flight the active camera (6) has no position lock: the tweak keys
// leave it alone instead of ending the game.
TEST_F(Cameras, TweakKeysSkipACameraWithoutPositionLock)
{
    g_RaceInfo.tweak_mode = 1;
    game_ini(ini({"[CAMS]", "0=2", "1=0.5", "2=0.5", "3=0.1"}));
    init_game_cameras();
    c_camera& six = game_camera(6);
    six.set_position(0.0f, 50.0f, 0.0f);
    // Camera 6 gets a target lock and no position lock, so it watches the car from a fixed point
    // and has no lock offset for L to move.
    six.set_target_lock(m_car, 0.0f, 10.0f, 0.0f);
    change_active_camera(6);
    key('L', true);
    handle_game_cameras();
    key('L', false);
    EXPECT_EQ(six.m_position_lock, 0);
    EXPECT_EQ(g_active_camera, 6);
    expect_near(six.m_position, 0.0f, 50.0f, 0.0f, 0.0f);
}

TEST_F(Cameras, UStartsTheFreeCameraAndAReleaseDuringTheWaitTogglesOnce)
{
    g_RaceInfo.tweak_mode = 1;
    game_ini(ini({"[CAMS]", "0=0.5", "1=0.1", "2=3", "3=0.1"}));
    init_game_cameras();
    // One frame is run first so that the player camera has been placed; the free camera has to
    // start from that same spot.
    handle_game_cameras();
    const D3DVECTOR seen_from = game_camera(0).m_position;
    int pumps = 0;
    // After U goes down the frame waits for the release and pumps messages meanwhile. This hook
    // delivers the release on the third round; without it the key would stay down and the wait
    // would have no end.
    camera_seams().pump = [&pumps] {
        if (++pumps == 3)
            plat::inject_key(nullptr, 'U', false); // the release comes in with the messages
    };
    key('U', true);
    handle_game_cameras();
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(g_camera_kind, 14);
    EXPECT_EQ(g_active_camera, 7);
    EXPECT_EQ(g_game_cameras[g_active_camera], 7);
    EXPECT_EQ(g_FovFactor, 0.375f);
    EXPECT_EQ(g_free_camera_attached, 0); // toggled once, from 1
    expect_near(game_camera(7).m_position, seen_from.x, seen_from.y, seen_from.z, 1e-3f);
    EXPECT_EQ(g_free_camera_object, m_car);

    // Detached, I moves it along its own forward axis by the move step.
    D3DVECTOR forward;
    d3d_matrix_get_row2(forward, game_camera(7).m_orientation);
    // The move step is [CAMS] 2, here 3, so one frame moves the camera 3 units along its forward
    // axis.
    key('I', true);
    handle_game_cameras();
    key('I', false);
    expect_near(game_camera(7).m_position, seen_from.x + 3 * forward.x, seen_from.y + 3 * forward.y,
                seen_from.z + 3 * forward.z, 1e-2f);
    // A view action brings the player camera back.
    camera_seams().held_actions = {"Camera1"};
    handle_game_cameras();
    EXPECT_EQ(g_active_camera, 0);
    EXPECT_EQ(g_camera_kind, 16);
}

TEST_F(Cameras, TheFreeCameraStoresAndRestoresItsPose)
{
    g_RaceInfo.tweak_mode = 1;
    game_ini(ini({"[CAMS]", "0=0.5", "1=0.1", "2=3", "3=0.1"}));
    init_game_cameras();
    // The flag is set directly because going through U would toggle it and wait for the key's
    // release.
    g_free_camera_attached = 0;
    set_player_camera_kind(14);
    game_camera(7).set_position(7.0f, 8.0f, 9.0f);
    // The camera's position and the free camera's offset are separate values, so both are set to
    // the same place before T and both are checked after R.
    g_free_camera_offset = {7.0f, 8.0f, 9.0f};
    key('T', true);
    handle_game_cameras();
    key('T', false);
    const D3DMATRIX stored = read_free_camera_pose();
    EXPECT_FLOAT_EQ(stored._41, 7.0f);
    EXPECT_FLOAT_EQ(stored._43, 9.0f);

    // Both values are moved away from the stored pose, so finding 7, 8, 9 again shows that R took
    // them from the file.
    game_camera(7).set_position(0.0f, 0.0f, 0.0f);
    g_free_camera_offset = {};
    key('R', true);
    handle_game_cameras();
    key('R', false);
    expect_near(game_camera(7).m_position, 7.0f, 8.0f, 9.0f, 1e-3f);
    expect_near(g_free_camera_offset, 7.0f, 8.0f, 9.0f, 1e-3f);
}

TEST_F(CamerasDeathTest, AStoredPoseNeedsFourValuesInEveryRow)
{
    const char* rows[] = {"5=1,0,0,0", "6=0,1,0,0", "7=0,0,1,0", "8=3,4,5,1"};
    // Each round shortens one row: the first 7 characters of "5=1,0,0,0" are "5=1,0,0", which
    // leaves three values instead of four. Going through the rows one at a time shows that each is
    // checked.
    for (int bad = 0; bad < 4; ++bad) {
        SCOPED_TRACE(bad);
        new_case();
        std::string text = "[CAMS]\r\n";
        for (int row = 0; row < 4; ++row)
            text += row == bad ? std::string(rows[row]).substr(0, 7) + "\r\n" : std::string(rows[row]) + "\r\n";
        game_ini(text);
        EXPECT_EXIT(read_free_camera_pose(), ::testing::ExitedWithCode(1), "Not the right number of args for cameras");
    }
    new_case();
    game_ini(ini({"[CAMS]", "4=1,2"}));
    EXPECT_EXIT(read_camera_tweak_offset(), ::testing::ExitedWithCode(1), "Not the right number of args for cameras");
    new_case();
    // A section without the key gives the message about missing settings, not the one about the
    // count.
    game_ini(ini({"[CAMS]"}));
    EXPECT_EXIT(read_camera_tweak_offset(), ::testing::ExitedWithCode(1), "No \\(valid\\) ini settings for Cameras");
}

// A camera carried along the generated stage's road, a little past each chunk's entry,
// finds every chunk in turn.
TEST_F(Cameras, OnTheGeneratedStageTheActiveChunkFollowsACameraAlongTheRoad)
{
    game_ini(ini({"[RACE]"}));
    // The fixture's straight road is taken down before the stage builds its own chunks.
    g_road.m_chunks.destroy();
    g_chunks.destroy();
    // The fixture made room for 16 objects, too few for a whole stage, so the pool is built again
    // with 4000. That makes the old m_car index worthless, and the car is added anew before the
    // player's main object refers to it.
    d3d_exit_objects();
    d3d_init_objects(4000);
    m_car = d3d_add_object_mesh_at(0.0f, 0.0f, 0.0f, 0, 0, 0, -1, -1);
    PhysicalWorld::ResetUniqueCollisionIDs();
    rceng_init_engine(16, 0, 1, 2, 3);
    rceng_set_textured_objects(1);
    rceng_load_etappe((testsupport::product_dir() / "Game" / "E00").string().c_str());
    const int n = g_road.chunk_count();
    ASSERT_EQ(n, 128);
    const int player = main_objects.get_new();
    main_objects[player].m_object3d = m_car;
    main_objects[player].m_chunk = 0;

    init_game_cameras();
    change_active_camera(1); // no locks: it stays where it is put
    c_camera& cam = game_camera(1);
    for (int k = 0; k < n; ++k) {
        const c_chunk& c = g_road.chunk(k);
        // The camera is put 2 units past the chunk's start along the road and 10 above it, so it
        // lies clearly inside chunk k and not on the border with the one before.
        cam.set_position(c.m_point.x + 2.0f * c.m_direction.x, c.m_point.y + 10.0f,
                         c.m_point.z + 2.0f * c.m_direction.z);
        // One frame is enough here: with no locks the camera already stands where the search
        // looks, unlike one that first has to follow the car.
        handle_game_cameras();
        ASSERT_EQ(g_active_chunk, k);
        ASSERT_EQ(g_camera_chunks[1], k);
    }
}

TEST_F(Cameras, TheFinishAndGameOverCamerasLookAtThePlayersCar)
{
    game_ini(ini({"[RACE]"}));
    init_game_cameras();
    aim_finish_camera();
    EXPECT_EQ(g_active_camera, 5);
    EXPECT_EQ(game_camera(5).m_use_orientation_up, 0);
    expect_near(game_camera(5).m_position, 0.0f, 40.0f, 1000.0f, 0.0f); // 40 above its chunk
    expect_near(game_camera(5).m_look_at, 100.0f, 20.0f, kCarZ);

    // The returned offset is the player camera's, so the game over view starts from the same
    // distance behind the car.
    const D3DVECTOR offset = aim_game_over_camera();
    expect_near(offset, 0.0f, 28.0f, -46.4f, 0.0f);
    EXPECT_EQ(g_active_camera, 6);
    // The offset is in the car's own axes. The car faces +x, so 46.4 behind it is x 100 - 46.4 =
    // 53.6, with z unchanged.
    expect_near(game_camera(6).m_position, 100.0f - 46.4f, 28.0f, kCarZ);
    set_game_over_camera_offset({30.0f, 20.0f, 0.0f});
    expect_near(game_camera(6).get_position_lock_offset(), 30.0f, 20.0f, 0.0f, 0.0f);
}

// ---- the start flight ----

class Flight : public Cameras {
protected:
    // A straight path of six points (five segments) along z, 100 units apart, ending near
    // the player camera's spot behind the car.
    void make_path(int time_ms)
    {
        // With a count of 1 only path 0 exists. Type 1 is the one add_start_of_race_action looks
        // for when it picks the flight's path.
        g_path_count = 1;
        path_info& p = g_paths[0];
        p.type = 1;
        p.time = time_ms;
        p.point_count = 6;
        for (int i = 0; i < 6; ++i)
            p.points[i].position = {0.0f, 30.0f, 100.0f * static_cast<float>(i)};
    }
};
using FlightDeathTest = Flight;

TEST_F(Flight, OutsideTheStartSequenceTheFlightDoesNotStart)
{
    game_ini(ini({"[RACE]"}));
    init_game_cameras();
    make_path(4000);
    g_GameState = GS_RACING;
    EXPECT_EQ(start_path_camera(0), 0);
    // An unchanged 4000 shows that the call returned before adding the waiting second, and the
    // checks below that no follower, camera switch or target lock was left behind.
    EXPECT_EQ(g_paths[0].time, 4000);
    EXPECT_EQ(active_path_follower(0), nullptr);
    EXPECT_EQ(g_active_camera, 0);
    EXPECT_EQ(game_camera(6).m_target_lock, 0);
}

TEST_F(Flight, TheCameraWaitsFliesSevenStepsApproachesAndHandsOverOnce)
{
    game_ini(ini({"[RACE]"}));
    init_game_cameras();
    init_game_actions();
    make_path(0); // + the second of waiting: 1000 ms at 0.1 s a frame = 10 steps
    g_GameState = GS_START;
    g_timer.m_frame_time = 0.1f;
    add_start_of_race_action(); // finds path 0 (type 1) and starts the flight
    ASSERT_NE(active_path_follower(0), nullptr);
    // The follower is gone once the flight ends, so f is read only here, before the frames run.
    const path_follower& f = *active_path_follower(0);
    EXPECT_EQ(f.total_steps, 10);
    EXPECT_EQ(f.spare, g_game_cameras[6]);
    EXPECT_EQ(f.object, m_car);
    EXPECT_EQ(g_paths[0].time, 1000);
    EXPECT_EQ(g_active_camera, 6);
    c_camera& six = game_camera(6);
    expect_near(six.m_position, 0.0f, 30.0f, 0.0f, 0.0f); // the start of the path
    EXPECT_EQ(six.m_target_lock_object, m_car);
    expect_near(six.m_target_lock_offset, 0.0f, 10.0f, 0.0f, 0.0f); // the player camera's

    // One second of waiting at the start.
    for (int frame = 0; frame < 5; ++frame) {
        m_clock.advance_ms(199);
        handle_active_paths();
    }
    EXPECT_EQ(g_path_camera_state, 0);
    expect_near(six.m_position, 0.0f, 30.0f, 0.0f, 0.0f);
    m_clock.advance_ms(5);
    handle_active_paths(); // 1000 ms: flying from the next frame
    EXPECT_EQ(g_path_camera_state, 1);

    // Steps 0 to 6 in seven frames, the step 7 frame switches to the approach.
    for (int s = 0; s <= 6; ++s) {
        handle_active_paths();
        // The expected point comes from the same function with the same ten steps, so this checks
        // which step the flight uses in each frame, not the shape of the curve.
        const D3DVECTOR p = get_path_position(0, 10, s, 0.5f, 0);
        expect_near(six.m_position, p.x, p.y, p.z, 0.0f);
        EXPECT_EQ(g_path_camera_state, 1);
    }
    const D3DVECTOR last = six.m_position;
    handle_active_paths();
    EXPECT_EQ(g_path_camera_state, 2);
    expect_near(six.m_position, last.x, last.y, last.z, 0.0f); // step 7 is not used

    // A tenth of the remaining way a frame to the player camera's spot.
    const D3DVECTOR spot{100.0f - 46.4f, 28.0f, kCarZ};
    int frames = 0;
    // The limit of 200 frames ends the loop if the approach never finishes. Each frame leaves 0.9
    // of the distance, so 700 units would shrink below 1 in 63 frames.
    while (active_path_follower(0) != nullptr && frames < 200) {
        const D3DVECTOR before = six.m_position;
        handle_active_paths();
        ++frames;
        // The frame that ends the approach also removes the follower, so the step is checked only
        // while the follower is still there.
        if (active_path_follower(0) != nullptr) {
            expect_near(six.m_position, before.x + 0.1f * (spot.x - before.x), before.y + 0.1f * (spot.y - before.y),
                        before.z + 0.1f * (spot.z - before.z), 1e-3f);
            EXPECT_EQ(count_calls("path camera 0"), 1);
        }
    }
    ASSERT_EQ(active_path_follower(0), nullptr) << "the approach never ended";
    const float dx = spot.x - six.m_position.x, dy = spot.y - six.m_position.y, dz = spot.z - six.m_position.z;
    EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0f);
    // The player camera takes over where the flight stopped and follows the car from there.
    EXPECT_EQ(g_active_camera, 0);
    EXPECT_EQ(get_player_camera_kind(), 16);
    c_camera& player = game_camera(0);
    EXPECT_EQ(player.m_position_lock_object, m_car);
    // The player camera starts exactly where camera 6 stopped, so the picture does not jump at the
    // hand-over; its lock then draws it along with the car.
    expect_near(player.m_position, six.m_position.x, six.m_position.y, six.m_position.z, 0.0f);

    // Game action 1 (the race intro) was added once: it sets racing when the overlay plays.
    EXPECT_EQ(count_calls("engine sound start"), 1);
    EXPECT_EQ(count_calls("camera kind 16"), 0);
    race_overlay_set_state(OS_GAME_PLAYING);
    handle_game_actions();
    EXPECT_EQ(g_GameState, GS_RACING);
    clear_game_actions();

    // Racing: the car drives 300 units along its heading (world +x) in 60 frames and the
    // view keeps behind it, lagging a little along the car's axis.
    c_3dobject& car = d3d_get_object(m_car);
    // 60 frames of 5 units take the car from x 100 to 400. Position and matrix are moved together,
    // as in place_car.
    for (int frame = 1; frame <= 60; ++frame) {
        car.position.x = 100.0f + 5.0f * static_cast<float>(frame);
        car.world._41 = car.position.x;
        handle_game_cameras();
    }
    // The tolerance of 3 allows for the lag of the dampened position. The look-at point is not
    // given that room: it has to be on the car to within a thousandth.
    expect_near(player.m_position, 400.0f - 46.4f, 28.0f, kCarZ, 3.0f);
    expect_near(player.m_look_at, 400.0f, 10.0f, kCarZ, 1e-3f);
}

TEST_F(FlightDeathTest, APathWithoutTimeOrOutsideTheTableIsFatal)
{
    make_path(1000);
    path_follower f;
    f.running = 1;
    f.path = 3;
    EXPECT_EXIT(start_path_object(f), ::testing::ExitedWithCode(1), "Path does not exist! \nIndex: 3");
    // A time of 0 worked in the flight above because starting it added the waiting second first.
    // Here start_path_object is called directly, so the 0 reaches its check.
    g_paths[0].time = 0;
    f.path = 0;
    EXPECT_EXIT(start_path_object(f), ::testing::ExitedWithCode(1), "Time not set for path 0");
    g_paths[0].point_count = 0;
    EXPECT_EXIT(get_path_position(0, 10, 0, 0.5f, 0), ::testing::ExitedWithCode(1), "Path contains no points!");
}

} // namespace
