// The race frame on the generated stage: handle_game with its keys and drawing on a
// recording 3D device, the keys read from the window layer's key state (the same state
// the keyboard device reads), the clock a ManualClock.
#include <gtest/gtest.h>
#include <plat/d3d_gl.hpp>
#include <plat/d3d_recording.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"
#include "engine/obj_main.hpp"
#include "engine/object_loop.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "engine_fixture.hpp"
#include "fixture.hpp"
#include "game/ai/ai_debug.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/bonus_set.hpp"
#include "game/app/game_frame.hpp"
#include "game/app/stand_ins.hpp"
#include "game/cars/player.hpp"
#include "game/cars/reposition.hpp"
#include "game/controls/input.hpp"
#include "game/overlay/race_overlay.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/moving_sky.hpp"
#include "game/race/overlay_link.hpp"
#include "game/race/overlay_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_load.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/skelet2d.hpp"
#include "game/race/stand_ins.hpp"
#include "physics/world.hpp"
#include "plat/clock.hpp"
#include "plat/input.hpp"
#include "plat/profile.hpp"
#include "plat/window.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kCarChunk = 10;
constexpr int kFrameMs = 20;

class GameFrame : public gametest::GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        const fs::path game = testsupport::product_dir() / "Game";
        fs::copy_file(game / "Ini" / "GAME.INI", fs::path("Ini") / "GAME.INI", fs::copy_options::overwrite_existing);
        config_files().Register("GAME.INI", kGameSettings);
        plat::set_clock(&m_clock);
        plat::set_window_backend(plat::WindowBackend::Null);
        plat::set_input_backend(plat::InputBackend::Sdl);
        plat::reset_message_queue();
        m_window = plat::create_window(plat::WindowParams());
        plat::show_window(m_window, plat::SW_SHOW);
        CGameInputManager::Instance()->Init(nullptr);
        ai_debug_bind_keys(); // as the race load binds them

        reset_race_seams_for_tests();
        reset_camera_seams_for_tests();
        reset_frame_seams_for_tests();
        reset_bonus_seams_for_tests(); // no damage left on the player by an earlier test
        reset_cameras_for_tests();
        reset_game_frame_for_tests();
        reset_race_frame_for_tests();
        init_game_actions();
        clear_paths();
        g_timer.init();
        g_HiColourMode = true;
        g_PaletteMode = false;
        g_RaceInfo.visible_chunks = 30;
        g_GameState = GS_RACING;
        g_PendingOverlayText = -1;
        FPSMULT = 1.0f;

        ASSERT_EQ(xvga_start_test_screen(palette_mode() ? 8 : 16), 1);
        d3d_set_screen(d3d_screen_info{});
        plat::set_direct3d_factory(use_gl() ? plat::gl_direct3d_factory() : plat::recording_direct3d_factory(m_rec));
        init_d3dlib(1, 10, 10, 4096);
        d3d_init_objects(16);
        int road[4] = {0, 1, 2, 3};
        if (palette_mode()) {
            // The palette modes' textures: the accumulator with the race palette and the
            // road textures as its tiles, drawn unchanged (COPY).
            g_HiColourMode = false;
            g_PaletteMode = true;
            ASSERT_TRUE(xvga_init_fileio(nullptr, (game / "STAGE.IMG").string().c_str()));
            d3d_set_texture_partition(6.0f);
            d3d_init_textures(8);
            d3d_set_texture_source(0);
            ASSERT_TRUE(load_pcx_palette("init.pcx"));
            set_palette_entries(xvga_palette_table(), 0, 256);
            d3d_add_accumulator_texture("init.pcx");
            for (int i : {0, 1, 3, 2})
                road[i] = d3d_add_texture_tiled(("E00_RD" + std::to_string(i + 1)).c_str());
            set_game_render_states();
        } else {
            d3d_init_textures(8);
        }
        PhysicalWorld::ResetUniqueCollisionIDs();
        rceng_init_engine(16, road[0], road[1], road[3], road[2]);
        rceng_set_textured_objects(palette_mode() ? 0 : 1);
        rceng_load_etappe((game / "E00").string().c_str());
        ASSERT_GT(g_road.chunk_count(), kCarChunk);

        // The player's car: a 3D object on chunk 10 facing along the road, not drawn.
        const c_chunk& c = g_road.chunk(kCarChunk);
        m_car = d3d_add_object_mesh_at(c.m_point.x, c.m_point.y, c.m_point.z, 0, 0, 0, -1, -1);
        m_player = main_objects.get_new();
        main_objects[m_player].m_object3d = m_car;
        main_objects[m_player].m_chunk = kCarChunk;
        main_objects[m_player].m_drawn = 0;
        player_info.object = m_player;
        init_game_cameras();
        m_rec->clear();
    }
    void TearDown() override
    {
        if (palette_mode()) {
            exit_moving_sky();
            xvga_exit_fileio();
            d3d_set_texture_partition(16.0f);
        }
        CGameInputManager::Instance()->Exit();
        cameras.destroy();
        gametest::end_stage_engine();
        plat::destroy_window(m_window);
        plat::reset_message_queue();
        plat::set_window_backend(plat::WindowBackend::Sdl);
        plat::set_clock(nullptr);
        clear_game_actions();
        clear_paths();
        reset_camera_seams_for_tests();
        reset_frame_seams_for_tests();
        reset_cameras_for_tests();
        reset_game_frame_for_tests();
        reset_race_frame_for_tests();
        g_timer.m_frame_time = 0.0f;
        g_GameState = GS_START;
        g_DrivingEnabled = 0;
        g_PlayerControlsEnabled = 0;
        g_MainLoopRunning = 0;
        g_PendingOverlayText = -1;
        g_FovFactor = 0.375f;
        FPSMULT = 1.0f;
    }

    virtual bool use_gl() const { return false; }
    // The 256-colour display of the palette modes at 640 x 480.
    virtual bool palette_mode() const { return false; }

    void frame()
    {
        m_clock.advance_ms(kFrameMs);
        handle_game();
    }
    void key(int vk, bool down) { plat::inject_key(m_window, vk, down); }
    void keys(std::initializer_list<int> vks, bool down)
    {
        for (int vk : vks)
            key(vk, down);
    }
    static int count(const std::vector<std::string>& calls, const std::string& call)
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    static std::string debug_text() { return testsupport::read_text("debug.txt"); }

    std::shared_ptr<plat::D3DRecorder> m_rec = std::make_shared<plat::D3DRecorder>();
    plat::ManualClock m_clock{50000};
    plat::Window* m_window = nullptr;
    int m_car = -1;
    int m_player = -1;
};

// The start of the race as the game runs it: start_game's action starts the flight of
// game camera 6 along the generated stage's start path, the frames fly it, its end adds
// the race intro, which starts the race once the overlay plays.
TEST_F(GameFrame, TheStartFlightRunsInTheRaceFrameAndEndsInTheRace)
{
    fs::copy_file(testsupport::product_dir() / "Game" / "etappe00.pth", "etappe00.pth");
    g_RaceInfo.etappe = 0;
    init_3d_paths();
    ASSERT_GE(find_start_camera_path(), 0) << "the generated stage has a start path";
    race_overlay_set_state(OS_GAME_PLAYING); // the overlay's count-down has run

    start_game();
    EXPECT_EQ(g_GameState, GS_START);
    frame();
    EXPECT_EQ(count(race_seam_calls(), "path camera " + std::to_string(find_start_camera_path())), 1);
    EXPECT_EQ(g_active_camera, 6);
    int flight_frames = 0;
    while (g_GameState == GS_START && flight_frames < 2000) {
        EXPECT_EQ(g_DrivingEnabled, 0);
        frame();
        ++flight_frames;
    }
    EXPECT_EQ(g_GameState, GS_RACING);
    EXPECT_EQ(g_DrivingEnabled, 1);
    // At least the second's wait before the flight moves.
    EXPECT_GT(flight_frames, 1000 / kFrameMs);
    EXPECT_LT(flight_frames, 2000);
    // The flight ended at the player camera's spot behind the car (the car's world matrix
    // is the identity here), and the player camera took over from there.
    EXPECT_EQ(g_active_camera, 0);
    const D3DVECTOR at = game_camera(6).m_position;
    const D3DVECTOR car = d3d_get_object(m_car).position;
    const D3DVECTOR offset = game_camera(0).get_position_lock_offset();
    const float dx = at.x - (car.x + offset.x), dy = at.y - (car.y + offset.y), dz = at.z - (car.z + offset.z);
    EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0f);
    EXPECT_EQ(count(race_seam_calls(), "path camera " + std::to_string(find_start_camera_path())), 1);

    // The race goes on under the player camera, which stays on the car.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(g_active_camera, 0);
    EXPECT_EQ(game_camera(0).m_position_lock_object, m_car);
    EXPECT_EQ(g_GameState, GS_RACING);
}

// One frame clears the viewport, then draws the road of the drawn chunks between
// BeginScene and EndScene; the frame posts the overlay's text for the requesters.
TEST_F(GameFrame, AFrameDrawsTheRoadInOneSceneAndPostsTheOverlaysText)
{
    set_debug_output(0, 1);
    if (CRaceOverlay::Instance().GetDetailLevel() == 0) // the overlay draws
        CRaceOverlay::Instance().ToggleDetailLevel();
    frame();
    const auto& calls = m_rec->calls;
    const auto at = [&](const std::string& prefix) {
        return std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }) -
               calls.begin();
    };
    ASSERT_EQ(m_rec->count("BeginScene"), 1u);
    ASSERT_EQ(m_rec->count("EndScene"), 1u);
    const auto begin = at("BeginScene");
    const auto draw = at("DrawIndexedPrimitive");
    EXPECT_LT(at("Clear"), begin);
    EXPECT_LT(begin, draw);
    EXPECT_LT(draw, at("EndScene"));
    EXPECT_GE(m_rec->count("DrawIndexedPrimitive"), 3u) << "road, land and rails";
    EXPECT_GT(g_road.m_drawn_triangles, 0);

    // Air time above 10 s asks for text 30, which waits for the overlay's requesters (not
    // loaded here); 10 s exactly does not.
    player_info.controls.UpdateAirTime(0, 10.0f);
    frame();
    EXPECT_EQ(g_PendingOverlayText, -1);
    player_info.controls.UpdateAirTime(0, 0.5f);
    frame();
    EXPECT_EQ(g_PendingOverlayText, 30);
    set_debug_output(0, 0);
}

// The keys of the race, each pressed for two frames then released.
TEST_F(GameFrame, TheRaceKeys)
{
    struct Case {
        const char* what;
        std::initializer_list<int> vks;
        int tweak;
        int text;                      // g_PendingOverlayText after
        std::vector<std::string> asks; // the stand-ins' calls
        int invulnerable;
        bool toggles_overlay = false; // the overlay's detail level changes once
    };
    const Case cases[] = {
        {"Ctrl+Space+I", {plat::VK_CONTROL, plat::VK_SPACE, 'I'}, 0, 15, {}, 1},
        // The player's car here has no physics body: nothing to put on the road.
        {"Ctrl+Space+B without a body", {plat::VK_CONTROL, plat::VK_SPACE, 'B'}, 0, -1, {}, 0},
        {"Reset without a body", {plat::VK_RETURN}, 0, -1, {}, 0},
        {"D toggles once per press", {'D'}, 0, -1, {}, 0, true},
        {"Ctrl+Space alone", {plat::VK_CONTROL, plat::VK_SPACE}, 1, -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_frame_seams_for_tests();
        g_RaceOptions.invulnerable = 0;
        g_RaceInfo.tweak_mode = c.tweak;
        // check_game_keys alone: the frame's overlay would show and clear the text.
        const int level = CRaceOverlay::Instance().GetDetailLevel();
        keys(c.vks, true);
        CGameInputManager::Instance()->Update();
        check_game_keys();
        CGameInputManager::Instance()->Update();
        check_game_keys();
        EXPECT_EQ(g_PendingOverlayText, c.text);
        EXPECT_EQ(frame_seams().calls, c.asks);
        EXPECT_EQ(g_RaceOptions.invulnerable, c.invulnerable);
        EXPECT_EQ(CRaceOverlay::Instance().GetDetailLevel() != level, c.toggles_overlay);
        if (CRaceOverlay::Instance().GetDetailLevel() != level)
            CRaceOverlay::Instance().ToggleDetailLevel();
        keys(c.vks, false);
        CGameInputManager::Instance()->Update();
        check_game_keys();
        g_PendingOverlayText = -1;
    }
    g_RaceInfo.tweak_mode = 0;
}

// Ctrl+Space+B puts the player's car back on the road at the chunk after the start chunk,
// the action "Reset" at the car's own chunk: 10 above lane 0's waypoint of its side there,
// upright, facing the road, and the overlay's text 29. Held down, a key places the car
// once a second. Once the player's race is over Return no longer moves it.
TEST_F(GameFrame, TheResetKeysPutThePlayersCarOnTheRoadOnceASecond)
{
    reset_reposition_for_tests();
    PhysicalObjectTemplate t;
    t.kit.name = "player";
    t.kit.mass = 1000;
    t.geometry = g_PhysicalWorld.CreateShapedPhysicalObject("PlayerBody", 0, {20, 10, 40}, {});
    RealObject* body = g_PhysicalWorld.CreateAndInitObject("RealObject", t, {0, 0, 0});
    ASSERT_NE(body, nullptr);
    c_obj_main& o = main_objects[m_player];
    o.m_physics = body;

    // Beside the road of the car's chunk, on its roof.
    const c_chunk& home = g_road.chunk(kCarChunk);
    const D3DVECTOR off{home.m_point.x + home.m_lateral.x * 300.0f, home.m_point.y + 50.0f,
                        home.m_point.z + home.m_lateral.z * 300.0f};
    const auto put_off = [&] {
        body->MoveTo(off, {0.0f, 0.0f, 2048.0f});
        o.m_chunk = kCarChunk;
    };
    const auto press = [&] {
        CGameInputManager::Instance()->Update();
        check_game_keys();
    };
    const auto on_lane = [&](int chunk) {
        D3DVECTOR lane;
        rceng_get_waypoint_position(&lane, chunk, 0, o.m_side);
        const D3DVECTOR p = body->GetPosition();
        EXPECT_NEAR(p.x, lane.x, 1e-2f);
        EXPECT_NEAR(p.y, lane.y + 10.0f, 1e-2f);
        EXPECT_NEAR(p.z, lane.z, 1e-2f);
        const D3DMATRIX m = body->GetMatrix();
        const D3DVECTOR& along = g_road.chunk(chunk).m_direction;
        EXPECT_GT((m._31 * along.x + m._33 * along.z) / std::hypot(along.x, along.z), 0.999f) << "facing the road";
        EXPECT_NEAR(m._22, 1.0f, 1e-4f) << "upright";
        EXPECT_EQ(o.m_chunk, chunk);
    };
    const struct {
        const char* what;
        std::initializer_list<int> vks;
        int chunk;
    } cases[] = {
        {"Ctrl+Space+B", {plat::VK_CONTROL, plat::VK_SPACE, 'B'}, rceng_wrap_chunk(g_RaceInfo.start_chunk + 1)},
        {"Reset", {plat::VK_RETURN}, kCarChunk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put_off();
        keys(c.vks, true);
        press();
        EXPECT_EQ(g_PendingOverlayText, 29);
        on_lane(c.chunk);

        // Still held a second later: not yet again.
        g_PendingOverlayText = -1;
        put_off();
        m_clock.advance_ms(1000);
        press();
        EXPECT_EQ(g_PendingOverlayText, -1);
        const D3DVECTOR p = body->GetPosition();
        EXPECT_NEAR(p.x, off.x, 1e-2f);
        EXPECT_NEAR(p.z, off.z, 1e-2f);
        m_clock.advance_ms(1);
        press();
        EXPECT_EQ(g_PendingOverlayText, 29);
        on_lane(c.chunk);

        keys(c.vks, false);
        press();
        g_PendingOverlayText = -1;
        m_clock.advance_ms(1001);
    }
    // Once the player's race is over Return (which ends the finish's wait) leaves the car
    // where it stopped.
    const int state = g_GameState;
    for (const int over : {GS_PLAYER_FINISHED, GS_GAME_OVER}) {
        SCOPED_TRACE(over);
        g_GameState = over;
        put_off();
        keys({plat::VK_RETURN}, true);
        press();
        EXPECT_EQ(g_PendingOverlayText, -1);
        const D3DVECTOR p = body->GetPosition();
        EXPECT_NEAR(p.x, off.x, 1e-2f);
        EXPECT_NEAR(p.z, off.z, 1e-2f);
        keys({plat::VK_RETURN}, false);
        press();
        m_clock.advance_ms(1001);
    }
    g_GameState = state;
    o.m_physics = nullptr;
    reset_reposition_for_tests();
}

// Ctrl+W+F waits, pumping the window's messages, until all three keys are up, then
// switches between wire frame and solid drawing: one switch per press.
TEST_F(GameFrame, CtrlWFTogglesTheWireFrameOncePerPress)
{
    int pumps = 0;
    camera_seams().pump = [&] {
        ++pumps;
        keys({plat::VK_CONTROL, 'W', 'F'}, false);
    };
    const std::string wire = "SetRenderState " + std::to_string(plat::D3DRENDERSTATE_FILLMODE) + " ";
    for (const auto& [toggle, fill] : {std::pair{1, plat::D3DFILL_WIREFRAME}, std::pair{0, plat::D3DFILL_SOLID}}) {
        m_rec->clear();
        pumps = 0;
        keys({plat::VK_CONTROL, 'W', 'F'}, true);
        check_game_keys();
        EXPECT_EQ(pumps, 1);
        EXPECT_EQ(g_Wireframe, toggle);
        EXPECT_EQ(m_rec->calls_starting(wire), std::vector<std::string>{wire + std::to_string(fill)});
        check_game_keys(); // released: nothing more
        EXPECT_EQ(g_Wireframe, toggle);
        EXPECT_EQ(m_rec->count(wire), 1u);
    }
    camera_seams().pump = nullptr;
}

// Tweak mode: numeric-pad plus and minus widen and narrow the field of view by a tenth a
// frame (the projection follows), never below 0.01; comma and period step the physics
// time factor within -1 .. 10; outside tweak mode nothing changes.
TEST_F(GameFrame, TweakKeysChangeTheFieldOfViewAndThePhysicsFactor)
{
    const auto projection_of = [](float f) {
        D3DMATRIX m;
        d3d_projection_matrix(m, 0.5f / f, 12500.0f, f * std::numbers::pi_v<float>);
        return m;
    };
    const auto press = [&](int vk) {
        key(vk, true);
        CGameInputManager::Instance()->Update();
        check_game_keys();
        key(vk, false);
        CGameInputManager::Instance()->Update();
    };
    g_FovFactor = 0.375f;
    press(plat::VK_ADD);
    EXPECT_FLOAT_EQ(g_FovFactor, 0.375f) << "not in tweak mode";

    g_RaceInfo.tweak_mode = 1;
    press(plat::VK_ADD);
    EXPECT_FLOAT_EQ(g_FovFactor, 0.375f * 1.1f);
    EXPECT_FLOAT_EQ(d3d_device.projection._11, projection_of(g_FovFactor)._11);
    EXPECT_FLOAT_EQ(d3d_device.projection._43, projection_of(g_FovFactor)._43);
    press(plat::VK_SUBTRACT);
    EXPECT_NEAR(g_FovFactor, 0.375f, 1e-6f);
    g_FovFactor = 0.0105f;
    press(plat::VK_SUBTRACT);
    EXPECT_FLOAT_EQ(g_FovFactor, 0.01f);
    press(plat::VK_SUBTRACT);
    EXPECT_FLOAT_EQ(g_FovFactor, 0.01f);
    EXPECT_FLOAT_EQ(d3d_device.projection._43, projection_of(0.01f)._43);

    FPSMULT = 9.995f;
    key(plat::VK_OEM_COMMA, true); // comma, held
    for (int i = 0; i < 3; ++i) {
        CGameInputManager::Instance()->Update();
        check_game_keys();
    }
    EXPECT_FLOAT_EQ(FPSMULT, 10.0f);
    key(plat::VK_OEM_PERIOD, true); // period too: comma wins
    CGameInputManager::Instance()->Update();
    check_game_keys();
    EXPECT_FLOAT_EQ(FPSMULT, 10.0f);
    key(plat::VK_OEM_COMMA, false);
    FPSMULT = -0.985f;
    for (int i = 0; i < 3; ++i) {
        CGameInputManager::Instance()->Update();
        check_game_keys();
    }
    EXPECT_FLOAT_EQ(FPSMULT, -1.0f);
    key(plat::VK_OEM_PERIOD, false);
    g_RaceInfo.tweak_mode = 0;
}

// M in tweak mode: the camera follows the next AI entry it may, then the player's car,
// then starts again at the first entry.
TEST_F(GameFrame, TheCameraWatchVisitsTheEntriesThenThePlayer)
{
    const int a = main_objects.get_new();
    const int b = main_objects.get_new();
    main_objects[a].m_object3d = m_car;
    main_objects[a].m_chunk = 3;
    main_objects[b].m_object3d = m_car;
    main_objects[b].m_chunk = 4;
    // The agents of the sample race (three opponents): racer 2 and traffic entry 40 drive
    // cars; racer 5 is idle, so its car is not watched.
    for (const char* f : {"BEHAVIOR.INI", "statetable.ini", "aigoals.ini", "persons.ini", "curvedata.ini"})
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / f, fs::path("Ini") / f,
                      fs::copy_options::overwrite_existing);
    const int idle = main_objects.get_new();
    CAIBonusSet::CreateInstance();
    create_ai_manager();
    CAIManager::Instance().GetObject(2)->SetObjectIndex(a);
    CAIManager::Instance().GetObject(40)->SetObjectIndex(b);
    CAIManager::Instance().GetObject(5)->SetObjectIndex(idle);
    const int expected[][2] = {{2, a}, {40, b}, {52, m_player}, {2, a}};
    for (const auto& e : expected) {
        camera_watch_next();
        EXPECT_EQ(g_CameraWatch, e[0]);
        EXPECT_EQ(g_camera_object, e[1]);
        EXPECT_EQ(g_active_chunk, main_objects[e[1]].m_chunk);
    }
    delete &CAIManager::Instance();
    delete &CAIBonusSet::Instance();
    EXPECT_EQ(ai_watch_object(2), -1) << "no manager, no watch";
}

// The stored damage levels reach the player's car and, only with opponents enabled, the
// opponents' cars; level -1 leaves a region alone. (These cars have no damage meshes, so
// each level applied is logged as such.)
TEST_F(GameFrame, StoredDamageLevelsReachThePlayerAndTheOpponents)
{
    const int first = main_objects.get_new();
    const int second = main_objects.get_new();
    racer_info r0, r1;
    r0.object = first;
    r1.object = second;
    r0.damage_mesh = {0, -1, -1, -1, -1, -1, -1, -1};
    r1.damage_mesh = {-1, -1, -1, -1, -1, -1, -1, -1};
    g_RacerInfo = {r0, r1};
    struct Case {
        const char* opponents;
        std::size_t applied;
    };
    for (const Case c : {Case{"0", 2u}, Case{"1", 3u}}) {
        SCOPED_TRACE(c.opponents);
        new_case(); // a fresh GAME.INI (parsed files are cached by path) and debug.txt
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", fs::path("Ini") / "GAME.INI");
        g_PlayerSetup.damage_mesh = {-1, 1, -1, -1, 2, -1, -1, -1};
        g_RacerInfo = {r0, r1};
        ASSERT_TRUE(plat::write_private_profile_string("Options", "Opponents", c.opponents, "Ini/GAME.INI"));
        ASSERT_TRUE(plat::write_private_profile_string("Options", "NrOpponents", "2", "Ini/GAME.INI"));
        config_files().Register("GAME.INI", kGameSettings);
        set_debug_output(0, 1);
        apply_damage_meshes();
        set_debug_output(0, 0);
        const std::string log = debug_text();
        const std::string line = "Cannot apply damage to uninitialised object";
        std::size_t n = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        EXPECT_EQ(n, c.applied);
    }
    g_RacerInfo.clear();
}

// The race drawn by the OpenGL device on the 2D layer's back screen.
class GlFrame : public GameFrame {
protected:
    bool use_gl() const override { return true; }

    // The back screen's 16-bit pixels.
    static std::vector<std::uint16_t> back_screen()
    {
        plat::DDSurface* back = xvga_focus_surface(1);
        int pitch = 0;
        auto* px = static_cast<std::uint8_t*>(lock_surface(back, &pitch));
        std::vector<std::uint16_t> out;
        if (px == nullptr)
            return out;
        for (int y = 0; y < xvga_screen_height; ++y)
            for (int x = 0; x < xvga_screen_width; ++x)
                out.push_back(static_cast<std::uint16_t>(px[y * pitch + 2 * x] | (px[y * pitch + 2 * x + 1] << 8)));
        unlock_surface(back, px);
        return out;
    }
};

// The player camera behind a box car on chunk 10 facing along the road: the car is drawn
// in the lower middle of the picture (the pixels that change when it is drawn).
TEST_F(GlFrame, ThePlayerCameraShowsTheCarInTheLowerMiddle)
{
    const fs::path res = testsupport::product_dir() / "Game" / "D3DTEST.IMG";
    ASSERT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
    d3d_init_meshes(8);
    const int cube = d3d_load_mesh(MESH_TYPE_LVERTEX, "cube.d3d");
    ASSERT_GE(cube, 0);
    c_3dobject& car = d3d_get_object(m_car);
    car.mesh = cube;
    D3DVECTOR at;
    rceng_get_waypoint_position(&at, kCarChunk, 0, 1);
    d3d_matrix_rotate_y(car.world, rceng_get_chunk_heading(kCarChunk, 0));
    car.position = at;
    car.world._41 = at.x;
    car.world._42 = at.y;
    car.world._43 = at.z;
    main_objects[m_player].m_drawn = 1;
    set_player_camera_object(m_player);
    for (int i = 0; i < 50; ++i)
        handle_game_cameras();

    render_game(); // the frame's fog and render states settle
    render_game();
    const std::vector<std::uint16_t> with_car = back_screen();
    main_objects[m_player].m_drawn = 0;
    render_game();
    const std::vector<std::uint16_t> without_car = back_screen();
    ASSERT_EQ(with_car.size(), without_car.size());
    ASSERT_FALSE(with_car.empty());

    const int w = xvga_screen_width, h = xvga_screen_height;
    long count = 0, sum_x = 0, sum_y = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (with_car[static_cast<std::size_t>(y * w + x)] != without_car[static_cast<std::size_t>(y * w + x)]) {
                ++count;
                sum_x += x;
                sum_y += y;
            }
    ASSERT_GT(count, 20) << "the car covers some pixels";
    const double cx = static_cast<double>(sum_x) / count, cy = static_cast<double>(sum_y) / count;
    EXPECT_GT(cx, 0.4 * w);
    EXPECT_LT(cx, 0.6 * w);
    EXPECT_GT(cy, 0.5 * h);
    EXPECT_LT(cy, 0.85 * h);
    xvga_exit_fileio();
}

// A race frame of the palette modes on the 256-colour screen.
class GlPaletteFrame : public GameFrame {
protected:
    bool use_gl() const override { return true; }
    bool palette_mode() const override { return true; }
    // A row of indices of a surface from column x, n wide.
    static std::vector<std::uint8_t> row(plat::DDSurface* s, int x, int y, int n)
    {
        int pitch = 0;
        auto* px = static_cast<std::uint8_t*>(lock_surface(s, &pitch));
        std::vector<std::uint8_t> out(px + y * pitch + x, px + y * pitch + x + n);
        unlock_surface(s, px);
        return out;
    }
    // The sky picture's row y as the screen shows it from the offset (wrapped).
    static std::vector<std::uint8_t> sky_row(int y)
    {
        const MovingSky& s = moving_sky();
        std::vector<std::uint8_t> out = row(s.surface.get(), s.offset, y, s.width - s.offset);
        const std::vector<std::uint8_t> from_start = row(s.surface.get(), 0, y, s.width);
        out.insert(out.end(), from_start.begin(), from_start.end());
        out.resize(static_cast<std::size_t>(xvga_screen_width));
        return out;
    }
    // The generated stage's skies, GAME.INI's BACKGROUND as given, the full screen in focus,
    // the moving sky set up, and the player's camera on the car on lane 0 of kCarChunk.
    void show_stage(int background)
    {
        StageRecord stage;
        stage.skies = {"E00_SKY1.pcx", "E00_SKY2.pcx"};
        g_RaceInfo.stages = {stage};
        g_RaceInfo.etappe = 0;
        g_RaceInfo.background = background;
        g_ScreenSize = 1;
        game_body().render_focus = 1;
        init_moving_sky();
        c_3dobject& car = d3d_get_object(m_car);
        D3DVECTOR at;
        rceng_get_waypoint_position(&at, kCarChunk, 0, 1);
        car.position = at;
        set_player_camera_object(m_player);
    }
    void face(float heading)
    {
        c_3dobject& car = d3d_get_object(m_car);
        const D3DVECTOR at = car.position;
        d3d_matrix_rotate_y(car.world, heading);
        car.world._41 = at.x;
        car.world._42 = at.y;
        car.world._43 = at.z;
        for (int i = 0; i < 80; ++i)
            handle_game_cameras();
    }
};

// The frame shows the sky strip from the offset of the camera's heading above the horizon
// and the road in the road textures' palette entries below it; a turn of the camera
// scrolls the strip.
TEST_F(GlPaletteFrame, TheSkyScrollsWithTheCameraAboveTheRoadInThePalettesEntries)
{
    show_stage(0);
    ASSERT_TRUE(moving_sky().on);
    const float heading = rceng_get_chunk_heading(kCarChunk, 0);
    face(heading);
    render_game();
    render_game();
    plat::DDSurface* back = xvga_focus_surface(1);
    const int first = moving_sky().offset;
    for (int y : {0, 40})
        EXPECT_EQ(row(back, 0, y, 640), sky_row(y)) << "row " << y;
    // The lower rows: the road's grey and lane marks, the land's green (the palette's
    // entries of E00_RD1 and E00_RD2) cover most of them.
    const std::vector<std::uint8_t> bottom = row(back, 0, 470, 640);
    const auto road = std::count_if(bottom.begin(), bottom.end(),
                                    [](std::uint8_t i) { return i == 129 || i == 215 || i == 255 || i == 55; });
    EXPECT_GT(road, 600) << "bottom row";

    face(heading + std::numbers::pi_v<float> / 2.0f);
    render_game();
    EXPECT_NE(moving_sky().offset, first);
    EXPECT_EQ(row(back, 0, 0, 640), sky_row(0));
}

// Without the sky strip (GAME.INI's BACKGROUND set) the frame still covers its top rows:
// nothing of what the back surface held before the frame shows above the horizon.
TEST_F(GlPaletteFrame, WithoutTheSkyTheFrameCoversTheRowsAboveTheHorizon)
{
    show_stage(1);
    ASSERT_FALSE(moving_sky().on);
    face(rceng_get_chunk_heading(kCarChunk, 0));
    // An earlier frame's leftovers: one palette entry the stage does not use, everywhere.
    constexpr std::uint8_t kLeftover = 77;
    plat::DDSurface* back = xvga_focus_surface(1);
    int pitch = 0;
    auto* px = static_cast<std::uint8_t*>(lock_surface(back, &pitch));
    std::fill(px, px + static_cast<std::ptrdiff_t>(pitch) * 480, kLeftover);
    unlock_surface(back, px);
    render_game();
    for (int y : {0, 40, 120}) {
        const std::vector<std::uint8_t> r = row(back, 0, y, 640);
        EXPECT_EQ(std::count(r.begin(), r.end(), kLeftover), 0) << "row " << y;
    }
}

} // namespace
