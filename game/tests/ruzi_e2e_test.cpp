// The real ruzi, headless, in a copy of the generated product folder.
#include <gtest/gtest.h>

#include <cctype>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "../../platform/sound/tests/sound_test_util.hpp"
#include "dx3d/picture_files.hpp"
#include "engine_files/stage_files.hpp"
#include "gen/race_hud_layout.hpp"
#include "gen/race_hud_timeline.hpp"
#include "gen/sounds.hpp"
#include "gen/track_objects.hpp"
#include "ghostfile/ghost_file.hpp"
#include "plat/bytes.hpp"
#include "plat/profile.hpp"
#include "qsobuild/builder.hpp"
#include "respack/respack.hpp"
#include "ruzi_fixture.hpp"
#include "screenshot.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/picfile.hpp"

using screenshots::share_of_colour;

namespace {

TEST_F(Ruzi, StartsLoopsAndEndsInOrderOnAQuitRequest)
{
    const RunResult r = run("Calling 'g_VocalSystem.Handle ()'");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(in_order(debug_log(), {
                                          "Initing 2d skelet\n",
                                          "init xvga lib\n",
                                          "Initing game\n",
                                          "ini_load_all ( )\n",
                                          "init_game_actions()\n",
                                          "Initing game timer.\n",
                                          "Calling 'start_framecount_timing'\n",
                                          "Init CopRadio\n",
                                          "Calling 'handle_progress_bar'\n",
                                          "Calling 'end_progress_bar'\n",
                                          "'init_main' completed.\n",
                                          "Calling 'start_game'",
                                          "Entering main loop\n",
                                          "Calling 'handle_game'\n",
                                          "handle_game_actions()\n",
                                          "Calling 'handle_bonus_timers'\n",
                                          "Calling 'handle_framecount_timing'\n",
                                          "Calling 'CObjectManager::Instance().FrameCall()'\n",
                                          "Calling 'my_handle_win_msg'\n",
                                          "Calling 'g_VocalSystem.Handle ()'\n",
                                          "Exiting main loop",
                                          "Calling 'exit main'\n",
                                          "Exiting game\n",
                                          "Entry write_player_info\n",
                                          "release_anim_config\n",
                                          "Freeing anims for 16 bit mode\n",
                                          " Destroying Physical World\n",
                                          " Done destroying Physical World\n",
                                          "CSingletonKiller::FreeInstance()\n",
                                          "Exiting race engine lib\n",
                                          "Exiting objects\n",
                                          "Exiting 3d lib\n",
                                          "Exiting 2d skelet\n",
                                          "Clear screen on exit\n",
                                          "Exit fileio\n",
                                          "Exit xvga lib\n",
                                          "Ready\n",
                                      }));
    // The quit ends the pass at the message pump: the police radio step of that pass is
    // skipped.
    const std::string log = debug_log();
    const std::size_t last_pump = log.rfind("Calling 'my_handle_win_msg'\n");
    ASSERT_NE(last_pump, std::string::npos);
    const std::string end_of_loop = "Calling 'my_handle_win_msg'\nExiting main loop";
    EXPECT_EQ(log.substr(last_pump, end_of_loop.size()), end_of_loop);
    // Started, not finished: the result of a race that never ended.
    EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "0");
    EXPECT_EQ(get("GAME.INI", "PLAYER", "lapcount"), "0");
}

// On an X server the window's framebuffer and the 3D device's own offscreen context live
// side by side in one thread.
TEST_F(Ruzi, RunsOnAnXServerWithThe3DDevice)
{
    testsupport::XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const RunResult r = run("Entering main loop", x.display());
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text << "display " << x.display() << "\n" << debug_log();
    EXPECT_TRUE(in_order(debug_log(), {"Initing game\n", "Entering main loop\n", "Exiting 3d lib\n", "Ready\n"}));
}

TEST_F(Ruzi, AnAssertionDuringStartUpEndsWithTheFatalPath)
{
    set("GAME.INI", "OPTIONS", "GAMETYPE", "7");
    const RunResult r = run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("Fout: "), std::string::npos) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("Invalid game type 7"), std::string::npos) << r.stderr_text;
    EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "0");
    EXPECT_EQ(debug_log().find("Exiting game"), std::string::npos);
}

TEST_F(Ruzi, ATrickIntervalNotAboveZeroEndsWithTheAssertion)
{
    set("RACER.INI", "Tricks", "Interval", "0");
    const RunResult r = run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("a_Interval > 0.0f"), std::string::npos) << r.stderr_text;
}

// A race that does not finish leaves the stage without a ghost file; the recording stays
// in record.gho, a header and whole records.
TEST_F(Ruzi, WithTheGhostCarOnAnUnfinishedRaceKeepsItsRecordingAside)
{
    set("GAME.INI", "OPTIONS", "GHOSTCAR", "1");
    script("frame_ms 10\nquit 100\n");
    const RunResult r = run();
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_FALSE(fs::exists(m_game / "E00.gho"));
    ASSERT_TRUE(fs::exists(m_game / "record.gho"));
    const auto size = fs::file_size(m_game / "record.gho");
    EXPECT_GE(size, 22u);
    EXPECT_EQ((size - 22) % 56, 0u);
}

// Three laps driven by the run script: the finished race becomes the stage's ghost; the
// same race again is not faster, so the ghost stays as it is and the recording is left.
TEST_F(Ruzi, AFinishedRaceBecomesTheStagesGhostAndAnEqualOneKeepsIt)
{
    set("GAME.INI", "OPTIONS", "GHOSTCAR", "1");
    set("GAME.INI", "OPTIONS", "NRLAPS", "3");
    set("RACER.INI", "HELPDESK", "DEBUGON", "0"); // a long run: no log
    // No picture is looked at: the 3D device draws nothing.
    script("draw_3d off\nframe_ms 50\ndrive\nquit 4200\n");
    m_timeout_seconds = 600;
    const fs::path ghost = m_game / "E00.gho";
    ASSERT_FALSE(fs::exists(ghost)); // a fresh install has none

    RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    ASSERT_EQ(get("GAME.INI", "PLAYER", "finished"), "1");
    EXPECT_EQ(get("GAME.INI", "PLAYER", "lapcount"), "3");
    EXPECT_FALSE(fs::exists(m_game / "record.gho"));
    ASSERT_TRUE(fs::exists(ghost));
    const auto first = testsupport::read_bytes(ghost);
    EXPECT_EQ((first.size() - ghostfile::kHeaderSize) % ghostfile::kRecordSize, 0u);
    const ghostfile::GhostFile f = ghostfile::read_ghost_file(first);
    EXPECT_EQ(f.header.name_text(), "E00");
    ASSERT_GE(f.records.size(), 2u);
    EXPECT_EQ(f.records.front().time, 0);
    for (std::size_t i = 1; i < f.records.size(); ++i)
        ASSERT_GE(f.records[i].time - f.records[i - 1].time, 55) << i;
    const int track_time = std::stoi(get("GAME.INI", "PLAYER", "tracktime"));
    EXPECT_LE(f.records.back().time, track_time);
    EXPECT_GE(f.records.back().time, track_time - 200);

    r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    ASSERT_EQ(get("GAME.INI", "PLAYER", "finished"), "1");
    EXPECT_EQ(testsupport::read_bytes(ghost), first);
    EXPECT_TRUE(fs::exists(m_game / "record.gho"));
}

TEST_F(Ruzi, BrokenInstallationsGiveTheirFatalTexts)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* text;
    };
    const Case cases[] = {
        {"missing GAME.INI", [this] { fs::remove(m_game / "Ini" / "GAME.INI"); },
         "Fout: The config file GAME.INI belonging to the description 'Game Settings' does not exist"},
        {"missing RACER.INI", [this] { fs::remove(m_game / "Ini" / "RACER.INI"); },
         "Fout: The config file RACER.INI belonging to the description 'System Settings' does not exist"},
        {"missing LANGUAGE.INI", [this] { fs::remove(m_game / "Ini" / "LANGUAGE.INI"); },
         "belonging to the description 'Language Settings' does not exist"},
        {"too few texts", [this] { set("LANGUAGE.INI", "SETTINGS", "text_count", "51"); },
         "Couldn't find text for index 50, language: ENGLISH"},
        {"illegal render focus", [this] { set("RACER.INI", "PROGRAM", "FOCUS", "3"); }, "Illegal parameter 3."},
        {"missing bonus script", [this] { fs::remove(m_game / "bonus.qso"); }, "Fout: Scriptfile not found bonus.qso"},
        {"player car beyond the car list", [this] { set("GAME.INI", "PLAYER", "CAR", "53"); }, "Invalid car 53"},
        {"police player without the police car",
         [this] {
             set("GAME.INI", "PLAYER", "copland", "1");
             set("CARS.INI", "cars", "52", "Patrol,COP_Anim,-,ENGINE,1200,52,0,52,Default,1.000000,1,1");
         },
         "Could not find car COP"},
        {"goals without the traffic's section",
         [this] {
             const fs::path goals = m_game / "Ini" / "aigoals.ini";
             std::string text = testsupport::read_text(goals);
             const auto start = text.find("[AI_Traffic]");
             ASSERT_NE(start, std::string::npos);
             const auto end = text.find('[', start + 1);
             text.erase(start, end == std::string::npos ? std::string::npos : end - start);
             testsupport::write_text(goals, text);
         },
         "Empty line at key PICKUPTURBO"},
        // Files whose few bytes would ask for a long load: refused naming file and key.
        {"an overlay string of 32,000 characters", [this] { set("ovl_wait.ini", "STRING_LINES_0", "Length", "32000"); },
         "ovl_wait.ini, [STRING_LINES_0] Length=32000: a string holds at most 256 characters"},
        {"2e9 loading-screen events", [this] { set("ovl_events.ini", "Events", "Count", "2000000000"); },
         "ovl_events.ini, [Events] Count=2000000000: more than 5000 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_game);
        fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
        c.change();
        const RunResult r = run();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.stderr_text.find(c.text), std::string::npos) << r.stderr_text;
    }
}

// A fatal text names its source file from the source root, as it stands in the
// repository, never with the folders of the machine that built the program.
TEST_F(Ruzi, AFatalTextNamesItsSourceFileFromTheSourceRoot)
{
    // A fifth input device chosen: the binding knows four kinds and stops the start-up.
    set("GAME.INI", "InputDevices", "NumberOfDevices", "5");
    set("GAME.INI", "InputDevices", "Device5", "Wheel");
    set("GAME.INI", "InputGeneral", "InputDevice", "Wheel");
    const RunResult r = run();
    EXPECT_EQ(r.exit_code, 1);
    const std::string file = "game/controls/src/input.cpp (";
    const std::size_t at = r.stderr_text.find(file);
    ASSERT_NE(at, std::string::npos) << r.stderr_text;
    ASSERT_GT(at, 0u);
    EXPECT_EQ(r.stderr_text[at - 1], ' ') << "the path starts at the source root: " << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("Illegal device selected: 5"), std::string::npos) << r.stderr_text;
    const std::string root = testsupport::source_dir().string();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(r.stderr_text.find(root), std::string::npos) << r.stderr_text;
}

TEST_F(Ruzi, ABonusScriptNamingAnUnknownNativeEndsWithItsLinkErrors)
{
    qsobuild::Builder b;
    qs::ScriptClass* cls = b.Class("CPlayer");
    b.Method(cls, "Fly", qs::ST_VOID, {});
    ASSERT_TRUE(plat::write_file_atomic((m_game / "bonus.qso").string(), b.Write(0)));
    const RunResult r = run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("Fout: There are 1 link errors in bonus.qso"), std::string::npos) << r.stderr_text;
    EXPECT_NE(debug_log().find("Link error message: "), std::string::npos) << debug_log();
    EXPECT_NE(debug_log().find("in (CPlayer::Fly)"), std::string::npos) << debug_log();
    EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "1") << "nothing written";
}

} // namespace

TEST_F(Ruzi, AScriptedRunLoadsTheRaceInOrderAndQuitsAtItsPass)
{
    script("frame_ms 25\nquit 100\n");
    const RunResult r = run();
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string log = debug_log();
    const std::string bar = "CProgressBar::Instance().Handle()";
    EXPECT_TRUE(in_order(log, {"Initing game\n",
                               "==== Entry init_game ====\n",
                               "set_game_display ( )\n",
                               "ini_load_all ( )\n",
                               "init_3d_library ( )\n",
                               "Available texture memory: ",
                               "set_game_render_states ( )\n",
                               "init_game_info()\n",
                               "init_2d_graphics ( )\n",
                               "\tLoading anims for 16 bit mode\n",
                               "init_color_key_bufferscreen()\n",
                               "init_3d_anim_config ( )\n",
                               "load_anim_config\n",
                               bar,
                               "init_moving_sky( )\n",
                               "init_game_actions()\n",
                               "InitSndFxEngine()\n",
                               bar,
                               "upgrade_manager.Init()\n",
                               "rceng_init_engine ( )\n",
                               "rceng_init_engine ( )\n",
                               "rceng_init_surface ( )\n",
                               bar + "\n",
                               bar,
                               "CAIManager::CreateInstance()\n",
                               bar,
                               bar,
                               "init_track_object_types()\n",
                               bar,
                               "init_all_triggers()\n",
                               "init_car_shadow_object()\n",
                               "init_shadow_handler()\n",
                               bar,
                               "LoadVehicleDynamicsData()\n",
                               "rceng_load_etappe ( )\n",
                               bar,
                               "init_particle_emitters()\n",
                               "init_sparks()\n",
                               "init_clouds()\n",
                               bar,
                               "init_finish_flag()\n",
                               "init_skidmarks()\n",
                               bar,
                               "init_bkg ()\n",
                               "init_game_cars ( )\n",
                               "init_3d_paths()\n",
                               "init_etappe_timer()\n",
                               "init_game_cameras ( )\n",
                               bar,
                               "Initing game timer.\n"}));
    EXPECT_EQ(count_of(log, bar), 12u);
    EXPECT_TRUE(
        in_order(log, {"init_game_cameras ( )\n", "Calling 'init_player_camera'\n", "Exiting 'init_game_cameras'\n"}));
    EXPECT_NE(log.find(" loading etappe: E00\n"), std::string::npos);
    // The animation configuration loads the general animations, then the race's cars.
    EXPECT_TRUE(in_order(log, {"load_anim_config\n", "Animation: S_SHADOW, Adding frame 0 with object SHADOW.D3D",
                               "Animation: CAR_REFLECT, Adding frame 0",
                               "CARS.INI, Animation: Arrow_Anim, Adding frame 0", "init_moving_sky( )\n"}));
    // Every pass runs the whole race frame, its lines in order.
    const std::vector<std::string> frame = {
        "Calling 'handle_game'\n",
        "handle_game()\n",
        "calling -> gt_update_timer()\n",
        "calling -> rceng_handle_objects()\n",
        "calling -> ai_check_cars_outside_handling_range()\n",
        "calling -> handle_game_cameras()\n",
        "calling -> check_game_keys()\n",
        "calling -> render_game()\n",
        "calling -> handle_game_actions()\n",
        "calling -> check_player_damage()\n",
        "calling -> draw_2d_display()\n",
        "calling -> update_game_screen()\n",
        "end of handle_game()\n",
        "Calling 'handle_bonus_timers'\n",
    };
    const std::size_t loop = log.find("Entering main loop\n");
    ASSERT_NE(loop, std::string::npos);
    std::size_t at = loop;
    for (int pass = 0; pass < 100; ++pass) {
        for (const std::string& line : frame) {
            const std::size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << "pass " << pass << ": " << line;
            at = found + line.size();
        }
    }
    for (const std::string& line : frame)
        EXPECT_EQ(count_of(log, "\n" + line), 100u) << line;
    // Pass 100's pump sees the quit: 100 frames counted, 100 pumps, and the loop ends
    // before that pass's debug keys.
    EXPECT_NE(log.find("(100) frames"), std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_EQ(count_of(log, "Calling 'my_handle_win_msg'\n"), 100u);
    EXPECT_EQ(count_of(log, "Calling 'g_VocalSystem.Handle ()'\n"), 99u);
    EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "0");
}

// In tweak mode Backspace writes the screen: the generated stage's road from the player
// camera once the count-down has run, the same picture on every run of one script.
TEST_F(Ruzi, TheTexturesLoadAtTheSizesTheTextureMemoryAllows)
{
    // The generated memory leaves room for the land and extra textures at 256 and 128 with
    // mipmaps; the stage's priority list gives the smaller to E00_RD3. F in tweak mode
    // lists the device's textures.
    set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    script("frame_ms 25\nkey 9000 F down\nkey 9030 F up\nquit 400\n");
    RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string list = testsupport::read_text(m_game / "TEXTURE.TXT");
    EXPECT_NE(list.find("E00_RD3.TGA\t\t(128x128)"), std::string::npos) << list;
    EXPECT_NE(list.find("E00_RD2.TGA\t\t(256x256)"), std::string::npos) << list;
    EXPECT_NE(debug_log().find("Texture E00_RD3.TGA used 128*128 with bytes: 32768"), std::string::npos);

    // Too little memory ends the race load before any texture loads; the race never ran.
    set("GAME.INI", "GFX OPTIONS", "custom_texture_memory", "100");
    set("GAME.INI", "PLAYER", "finished", "1");
    r = run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("Not enough texture memory, at least"), std::string::npos) << r.stderr_text;
    EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "0");
}

TEST_F(Ruzi, ATweakModeScreenshotShowsTheStageAndRepeatsExactly)
{
    set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    script("frame_ms 25\nkey 9000 08 down\nkey 9100 08 up\nquit 400\n");
    RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const fs::path file = m_game / "lvl00_00.bmp";
    ASSERT_TRUE(fs::exists(file)) << debug_log().substr(0, 2000);
    const std::vector<unsigned char> first = testsupport::read_bytes(file);
    const Screenshot shot = read_screenshot(file);
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    // The background is cleared to black; the stage (road, grass, rails) covers most of the
    // lower half, with the generated road texture's grey among its colours.
    const std::uint32_t background = 0x000000u;
    std::size_t lower = 0;
    std::size_t lower_road = 0;
    bool grey = false;
    for (int y = shot.height / 2; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
            ++lower;
            if (p != background)
                ++lower_road;
            grey = grey || p == 0x808080u;
        }
    }
    EXPECT_GT(lower_road, lower * 9 / 10);
    EXPECT_TRUE(grey);

    fs::remove_all(m_game);
    fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
    set("RACER.INI", "HELPDESK", "DEBUGON", "1");
    set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_TRUE(testsupport::read_bytes(file) == first) << "two runs of one script differ";
}

// The screenshots of an unattended run fall into the groups of the presses that wrote them
// however a loaded machine stalls the program: stopped 3 s while a long press (2 s of the
// clock, some 40 passes) writes its shots, the run still shows the long press's shots as
// one group and the short press's (some 2 passes) 8 s of the clock later as the other,
// split by the widest gap and by the gaps of over a second alike.
TEST_F(Ruzi, TheScreenshotsOfAStalledRunStillGroupByThePressesThatWroteThem)
{
    set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    script("frame_ms 50\nkey 5000 08 down\nkey 7000 08 up\nkey 15000 08 down\nkey 15100 08 up\nquit 400\n");
    testsupport::ChildOptions o = options_for(m_game, m_scratch.path() / "stderr.txt");
    std::size_t shots_before_stall = 0;
    o.terminate_when = [&] {
        if (shots_before_stall == 0 && fs::exists(m_game / "lvl00_00.bmp")) {
            const std::vector<pid_t> program = testsupport::processes_running(m_game / "ruzi");
            for (const pid_t p : program)
                kill(p, SIGSTOP);
            while (fs::exists(m_game / screenshot_name(shots_before_stall)))
                ++shots_before_stall;
            std::this_thread::sleep_for(std::chrono::seconds(3));
            for (const pid_t p : program)
                kill(p, SIGCONT);
        }
        return false;
    };
    const testsupport::ChildResult r = testsupport::run_child(o);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    ASSERT_GT(shots_before_stall, 0u) << "no screenshot was written";
    for (const std::size_t presses : {std::size_t{2}, std::size_t{0}}) {
        SCOPED_TRACE(presses);
        const std::vector<std::vector<Screenshot>> groups = screenshot_groups(m_game, presses);
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_GE(groups[0].size(), 30u) << "the long press; the stall came after shot " << shots_before_stall;
        EXPECT_LE(groups[1].size(), 3u) << "the short press";
    }
}

// The AI overlay in tweak mode: F1 switches the waypoint links on, and the Backspace
// screenshot after it shows their pure red lines along the road ahead; the same run
// without F1 has no such pixels.
TEST_F(Ruzi, F1DrawsTheWaypointLinksInRedInTweakMode)
{
    const auto shoot = [&](bool f1) {
        fs::remove_all(m_game);
        fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
        set("RACER.INI", "HELPDESK", "tweak_mode", "1");
        script(std::string("frame_ms 25\n") + (f1 ? "key 8000 112 down\nkey 8100 112 up\n" : "") +
               "key 9000 08 down\nkey 9100 08 up\nquit 400\n");
        const RunResult r = run();
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        return read_screenshot(m_game / "lvl00_00.bmp");
    };
    const auto is_red = [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
    };
    const Screenshot with = shoot(true);
    const Screenshot without = shoot(false);
    ASSERT_EQ(with.pixels.size(), 640u * 480u);
    ASSERT_EQ(without.pixels.size(), with.pixels.size());
    // Red pixels only the run with F1 has: the links across the road up to its horizon (the
    // sky above it keeps none).
    std::size_t added = 0, in_sky = 0;
    for (std::size_t i = 0; i < with.pixels.size(); ++i)
        if (is_red(with.pixels[i]) && !is_red(without.pixels[i])) {
            ++added;
            in_sky += i < 40u * 640u ? 1 : 0;
        }
    EXPECT_GT(added, 1000u);
    EXPECT_EQ(in_sky, 0u);
}

// The sample stage rains: the tweak-mode screenshot against the same run with the option
// `particles` off is brighter in its upper half and hardly anywhere darker (the rain adds
// its light); the particle manager's debug counters show at the top; Particles.ini is read,
// never written.
TEST_F(Ruzi, TheSampleStagesRainBrightensTheScreenshot)
{
    const auto shoot = [&](const char* particles, const char* debug) {
        fs::remove_all(m_game);
        fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
        set("RACER.INI", "HELPDESK", "tweak_mode", "1");
        set("GAME.INI", "GFX OPTIONS", "particles", particles);
        set("DEBUG.INI", "Debug", "DebugParticleSystem", debug);
        const std::vector<unsigned char> ini = testsupport::read_bytes(m_game / "Ini" / "Particles.ini");
        script("frame_ms 25\nkey 9000 08 down\nkey 9100 08 up\nquit 400\n");
        const RunResult r = run();
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_TRUE(testsupport::read_bytes(m_game / "Ini" / "Particles.ini") == ini) << "Particles.ini changed";
        return read_screenshot(m_game / "lvl00_00.bmp");
    };
    const Screenshot rain = shoot("1", "0");
    const Screenshot dry = shoot("0", "0");
    const Screenshot counters = shoot("1", "1");
    ASSERT_EQ(rain.pixels.size(), 640u * 480u);
    ASSERT_EQ(dry.pixels.size(), rain.pixels.size());
    ASSERT_EQ(counters.pixels.size(), rain.pixels.size());
    const auto channel = [](std::uint32_t p, int shift) { return (p >> shift) & 0xFF; };
    std::size_t brighter = 0, darker = 0;
    for (std::size_t i = 0; i < 640u * 240u; ++i) {
        const std::uint32_t a = rain.pixels[i], b = dry.pixels[i];
        if (a == b)
            continue;
        if (channel(a, 16) < channel(b, 16) || channel(a, 8) < channel(b, 8) || channel(a, 0) < channel(b, 0))
            ++darker;
        else
            ++brighter;
    }
    EXPECT_GE(brighter, 640u * 240u / 100) << "at least 1 % of the upper half";
    // The stage's other particle systems (the fountain's water) may darken a few pixels.
    EXPECT_LT(darker * 50, brighter);
    // The two counter lines: the rows they change start at 5 and end within the second line.
    int first = 480, last = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const auto i = static_cast<std::size_t>(y * 640 + x);
            if (counters.pixels[i] != rain.pixels[i]) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
        }
    EXPECT_GE(first, 5);
    EXPECT_LE(first, 10);
    EXPECT_GE(last, 25);
    EXPECT_LE(last, 40); // the second line starts at 20, one text line high
}

namespace {

// The body colour (0xRRGGBB) of the player's car in a Game folder (GAME.INI names it).
std::uint32_t player_car_colour(const fs::path& game)
{
    const std::string car =
        plat::get_private_profile_string("PLAYER", "CAR", "", (game / "Ini" / "GAME.INI").string().c_str());
    return screenshots::car_body_colour(game, car);
}

} // namespace

namespace {

// The pass (count of "handle_game()" lines before it) of each line of the log starting with
// the text, in order.
std::vector<std::size_t> passes_of(const std::string& log, const std::string& text)
{
    std::vector<std::size_t> out;
    std::size_t passes = 0, at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string_view line(log.data() + at, end - at);
        if (line == "handle_game()")
            ++passes;
        else if (line.substr(0, text.size()) == text)
            out.push_back(passes);
        at = end + 1;
    }
    return out;
}

} // namespace

// The race starts through the overlay: the loading screen fades for two seconds of game time,
// the count-down runs 4.6 s, and only then does the race run. Screenshots show the loading
// screen's items in their colours during the fade, the digit 3 at the centre during its
// stage, and nothing of the count-down after GO.
TEST_F(Ruzi, TheRaceStartsAfterTheLoadingScreensFadeAndTheCountDown)
{
    set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    set("DEBUG.INI", "Debug", "DebugOverlay", "1");
    // The loading itself moves the run's clock (its key polls): the fade begins near 900 ms.
    // Backspace held at the fade's start, through the digit 3's stage and after GO.
    script("frame_ms 25\nkey 1000 08 down\nkey 1100 08 up\nkey 3800 08 down\nkey 4500 08 up\n"
           "key 9000 08 down\nkey 9100 08 up\nquit 300\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string log = debug_log();
    const std::vector<std::size_t> fade = passes_of(log, "Setting overlay state to Overlay::OS_FADE_OUT");
    const std::vector<std::size_t> count_down = passes_of(log, "Setting overlay state to Overlay::OS_START_SEQUENCE");
    const std::vector<std::size_t> racing = passes_of(log, "Setting overlay state to Overlay::OS_GAME_PLAYING");
    ASSERT_EQ(fade.size(), 1u);
    ASSERT_EQ(count_down.size(), 1u);
    ASSERT_EQ(racing.size(), 1u);
    // A pass takes 25 ms of the run's clock and a millisecond more for each key poll: two
    // seconds are at most 80 passes, 4.6 s at most 184.
    EXPECT_EQ(fade[0], 0u) << "the fade begins as the loading ends";
    EXPECT_LE(count_down[0] - fade[0], 80u);
    EXPECT_GE(count_down[0] - fade[0], 50u);
    EXPECT_LE(racing[0] - count_down[0], 184u);
    EXPECT_GE(racing[0] - count_down[0], 115u);

    // Each pass with Backspace down writes a picture.
    std::vector<Screenshot> shots;
    for (std::size_t i = 0; i < 60; ++i) {
        const fs::path file = m_game / screenshot_name(i);
        if (fs::exists(file))
            shots.push_back(read_screenshot(file));
    }
    ASSERT_GE(shots.size(), 6u);
    const Screenshot& loading = shots.front();
    ASSERT_EQ(loading.width, 640);
    // The wait screen as ovl_wait.ini places it (still hardly darkened): the lamps' yellow in
    // the row at y 440, the track name's green and the race type's red centred above the
    // text, the first text line's white.
    const auto share = [&](const Screenshot& s, std::uint32_t colour, int x0, int y0, int x1, int y1) {
        return share_of_colour(s, colour, x0 / 640.0, y0 / 480.0, x1 / 640.0, y1 / 480.0);
    };
    EXPECT_GT(share(loading, 0xFFDC00, 220, 432, 420, 448), 0.3) << "the lamps";
    EXPECT_GT(share(loading, 0x00FF80, 220, 84, 420, 102), 0.05) << "the track name";
    EXPECT_GT(share(loading, 0xFF4040, 220, 124, 420, 142), 0.05) << "the race type";
    EXPECT_GT(share(loading, 0xFFFFFF, 38, 188, 280, 200), 0.05) << "the event text";
    EXPECT_EQ(share(loading, 0x50A0FF, 220, 160, 420, 320), 0.0) << "no count-down yet";

    // Digit 3 (its blue in ovl_gen.ini, fading over the stage) around the centre.
    const Screenshot* three = nullptr;
    for (const Screenshot& s : shots)
        if (!three && share(s, 0x50A0FF, 220, 140, 420, 340) > 0.02)
            three = &s;
    ASSERT_NE(three, nullptr) << "no picture shows the digit 3";
    EXPECT_EQ(share(*three, 0xFFDC00, 220, 432, 420, 448), 0.0) << "the wait screen is gone";

    // After GO: the stage, and none of the count-down's colours at the centre.
    const Screenshot& after = shots.back();
    for (const std::uint32_t item : {0x50A0FFu, 0x50FF50u, 0xFF5050u, 0xFFFF00u})
        EXPECT_LT(share(after, item, 220, 160, 420, 320), 0.01) << std::hex << item;
    EXPECT_EQ(share(after, 0xFFDC00, 220, 432, 420, 448), 0.0);
}

// With the overlay's detail level 0 nothing of it runs: the race waits in the fade's state
// until D raises the level; the fade and the count-down then run and the race starts.
TEST_F(Ruzi, WithoutTheOverlayTheRaceWaitsForTheDetailKey)
{
    set("GAME.INI", "GFX OPTIONS", "overlay_detail", "0");
    set("DEBUG.INI", "Debug", "DebugOverlay", "1");
    script("frame_ms 25\nkey 5000 D down\nkey 5100 D up\nquit 400\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string log = debug_log();
    const std::vector<std::size_t> count_down = passes_of(log, "Setting overlay state to Overlay::OS_START_SEQUENCE");
    const std::vector<std::size_t> racing = passes_of(log, "Setting overlay state to Overlay::OS_GAME_PLAYING");
    ASSERT_EQ(count_down.size(), 1u);
    ASSERT_EQ(racing.size(), 1u);
    // Five seconds of waiting come before the two seconds of the fade.
    EXPECT_GE(count_down[0], 150u);
    EXPECT_GT(racing[0], count_down[0]);
}

// The player's view follows the car through the race: screenshots (Backspace in tweak
// mode) 20 and 60 seconds into a run show the car's body in the lower middle of the
// picture, whether the scripted driver drives or the Up arrow is held.
TEST_F(Ruzi, TheViewFollowsTheCarThroughTheRace)
{
    const std::uint32_t body = player_car_colour(m_game);
    ASSERT_NE(body, 0u) << "no body picture for the player's car";
    struct Case {
        const char* what;
        const char* driver;
    };
    for (const Case c : {Case{"driven", "drive\n"}, Case{"Up arrow held", "key 1000 38 down\n"}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_game);
        fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
        set("GAME.INI", "PLAYER", "finished", "1");
        set("RACER.INI", "HELPDESK", "tweak_mode", "1");
        m_timeout_seconds = 600;
        // Backspace held for a few frames at 20 s and at 60 s (a press within one pass of
        // the loop is not seen): the first screenshot is of the first press, the last of
        // the second.
        script(std::string("frame_ms 50\n") + c.driver +
               "key 20000 08 down\nkey 20120 08 up\nkey 60000 08 down\nkey 60120 08 up\nquit 1250\n");
        const RunResult r = run();
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        std::vector<std::string> shots;
        for (const auto& entry : fs::directory_iterator(m_game))
            if (entry.path().filename().string().starts_with("lvl00_"))
                shots.push_back(entry.path().filename().string());
        std::sort(shots.begin(), shots.end());
        ASSERT_GE(shots.size(), 2u);
        for (const std::string& file : {shots.front(), shots.back()}) {
            SCOPED_TRACE(file);
            const Screenshot shot = read_screenshot(m_game / file);
            ASSERT_EQ(shot.width, 640);
            // Most of the box in the middle of the lower half is the car; the sky above
            // the horizon never is.
            EXPECT_GT(share_of_colour(shot, body, 0.4, 0.6, 0.6, 0.85), 0.5);
            EXPECT_EQ(share_of_colour(shot, body, 0.0, 0.0, 1.0, 0.1), 0.0);
        }
    }
}

TEST_F(Ruzi, ABadRunScriptLineEndsTheRunWithItsNumber)
{
    script("frame_ms 20\nquit soon\n");
    const RunResult r = run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("run.txt line 2: quit takes"), std::string::npos) << r.stderr_text;
}

TEST_F(Ruzi, AMissingRaceLoadIniIsTheRegistrysFatalText)
{
    struct Case {
        const char* file;
        const char* description;
    };
    for (const Case c : {Case{"CAR_SND.INI", "Car Sound Settings"}, Case{"ANMTYPES.INI", "Animation Definitions"}}) {
        SCOPED_TRACE(c.file);
        const fs::path path = m_game / "Ini" / c.file;
        ASSERT_TRUE(fs::exists(path));
        const std::string text = testsupport::read_text(path);
        fs::remove(path);
        set("GAME.INI", "PLAYER", "finished", "1");
        script("quit 100\n");
        const RunResult r = run();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.stderr_text.find(std::string("The config file ") + c.file + " belonging to the description '" +
                                     c.description + "' does not exist"),
                  std::string::npos)
            << r.stderr_text;
        EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "0");
        testsupport::write_text(path, text);
    }
}

TEST_F(Ruzi, EscapeAsksToQuitYEndsTheRaceAtThatPassNRacesOn)
{
    script("frame_ms 25\nkey 1500 27 down\nkey 1520 27 up\nkey 1540 y down\nkey 1560 y up\nquit 100\n");
    RunResult r = run();
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    std::string log = debug_log();
    EXPECT_EQ(log.find("(100) frames"), std::string::npos);
    EXPECT_LT(count_of(log, "Calling 'my_handle_win_msg'\n"), 30u);
    EXPECT_TRUE(in_order(log, {"Exiting main loop", "Exiting game\n"}));
    EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "0");

    script("frame_ms 25\nkey 1500 27 down\nkey 1520 27 up\nkey 1540 N down\nkey 1560 N up\nquit 100\n");
    r = run();
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    log = debug_log();
    EXPECT_NE(log.find("(100) frames"), std::string::npos);
    EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "0");
}

// The run script's drive line: the scripted driver takes the player's car three laps round
// the generated stage; a Return well after the finish ends the finish action before the
// script's quit; the result holds the laps, which add up to the track time, the stage's lap
// record is the best lap, and a second run from a fresh copy drives the same laps to the
// millisecond.
TEST_F(Ruzi, ADrivenRunFinishesThreeLapsAndRepeatsItsLapTimes)
{
    std::vector<std::string> laps[2];
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            fs::remove_all(m_game);
            fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
            set("GAME.INI", "PLAYER", "finished", "1");
        }
        set("RACER.INI", "HELPDESK", "DEBUGON", "1"); // the log shows the frames run
        m_timeout_seconds = 600;
        ASSERT_EQ(get("GAME.INI", "OPTIONS", "NRLAPS"), "3");
        // The race ends at about 200 s of the script's clock (the driven car races with the
        // field, behind it where no lane is free); Return goes down 20 s later.
        script("draw_3d off\nframe_ms 50\ndrive\nkey 220000 13 down\nkey 220300 13 up\nquit 5000\n");
        const RunResult r = run();
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        const std::string log = debug_log();
        const std::size_t frames = log.find(") frames (");
        ASSERT_NE(frames, std::string::npos);
        EXPECT_LT(std::stol(log.substr(log.rfind('(', frames) + 1)), 5000);
        EXPECT_LT(log.find("car is finished\n"), frames);
        EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "1");
        ASSERT_EQ(get("GAME.INI", "PLAYER", "lapcount"), "3");
        long sum = 0;
        for (int lap = 1; lap <= 3; ++lap) {
            const std::string t = get("GAME.INI", "PLAYER", ("lap_" + std::to_string(lap) + "_time").c_str());
            laps[pass].push_back(t);
            EXPECT_GT(std::stol(t), 0) << lap;
            EXPECT_LT(std::stol(t), 600000) << lap;
            sum += std::stol(t);
        }
        EXPECT_EQ(std::to_string(sum), get("GAME.INI", "PLAYER", "tracktime"));
        long best = std::stol(laps[pass][0]);
        for (const std::string& t : laps[pass])
            best = std::min(best, std::stol(t));
        EXPECT_EQ(get("GAME.INI", "BEST TIMES", "LAP_RECORD_E0_L0"), std::to_string(best));
    }
    EXPECT_EQ(laps[0], laps[1]);
}

// With STARTCHUNK 0 the start chunk is the start trigger's; a stage without one stops the
// race load with its text, and the result keeps finished 0.
TEST_F(Ruzi, AStageWithoutAStartTriggerEndsTheLoadWithItsText)
{
    ASSERT_EQ(get("GAME.INI", "OPTIONS", "STARTCHUNK"), "0");
    set("GAME.INI", "PLAYER", "finished", "1");
    const fs::path pmp = m_game / "E00.pmp";
    const std::vector<std::uint8_t> bytes = testsupport::read_bytes(pmp);
    std::vector<engine_files::DataChunk> chunks;
    ASSERT_FALSE(engine_files::decode_data_chunks(bytes, "E00.pmp", chunks).has_value());
    int removed = 0;
    for (engine_files::DataChunk& c : chunks)
        for (std::int32_t& t : c.triggers)
            if (t == 13) {
                t = 0;
                ++removed;
            }
    ASSERT_EQ(removed, 1);
    testsupport::write_bytes(pmp, engine_files::encode_data_chunks(chunks));
    const RunResult r = run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("(trigger_find_start_position) unable to find start trigger in map"),
              std::string::npos)
        << r.stderr_text;
    EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "0");
}

namespace {

// Pixels of the cone's orange (0xFF8000 through the 16-bit back buffer and the road light).
std::size_t orange_pixels(const fs::path& file)
{
    const Screenshot shot = read_screenshot(file);
    std::size_t n = 0;
    for (const std::uint32_t p : shot.pixels) {
        const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        n += r >= 0xE0 && g >= 0x70 && g <= 0x98 && b < 0x20 ? 1 : 0;
    }
    return n;
}

} // namespace

// Every record of the stage's track-object file is placed once, with its log lines.
TEST_F(Ruzi, EveryTrackObjectRecordIsPlacedOnce)
{
    std::vector<engine_files::TrackObject> records;
    ASSERT_FALSE(engine_files::decode_track_objects(testsupport::read_bytes(m_game / "E00.omp"), "E00.omp", records)
                     .has_value());
    ASSERT_GE(records.size(), 20u);
    // The product races without European police cars (type 36) and without the super cop
    // (type 28): those records are skipped.
    ASSERT_EQ(get("GAME.INI", "OPTIONS", "EuroCops"), "0");
    ASSERT_EQ(get("GAME.INI", "OPTIONS", "SuperCops"), "0");
    const auto wanted =
        static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [](const engine_files::TrackObject& t) {
            return t.type != 36 && t.type != 28;
        }));
    ASSERT_LT(wanted, records.size());
    script("frame_ms 20\nquit 100\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string log = debug_log();
    EXPECT_EQ(count_of(log, "Adding trackobject in chunk nr."), wanted);
    EXPECT_EQ(count_of(log, "Object created succesfully\n"), wanted);
}

// Driven over the stage's objects for most of a lap: the crates, the scripted crate and
// the bridge's deck are placed with their chunks' lines, the stack and the crate with their
// animations, and trigger 71 opens the bridge, which goes through all its states.
TEST_F(Ruzi, TheCratesAndTheBridgeArePlacedAndTheBridgeOpensAndClosesOnALap)
{
    m_timeout_seconds = 600;
    script("draw_3d off\nframe_ms 50\ndrive\nquit 1500\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string log = debug_log();
    for (const char* line : {"adding anim: CRATES, frames 5", "adding anim: SampleCrate, frames 3"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    namespace gto = gen::track_objects;
    for (const gto::Record& o : gto::kRecords) {
        if (o.type != 29 && o.type != 34 && o.type != 35)
            continue;
        // The chunk's number, then the next line's text without a line break.
        const std::string line = "Adding trackobject in chunk nr. " + std::to_string(o.chunk);
        std::size_t n = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            n += std::isdigit(static_cast<unsigned char>(log[at + line.size()])) ? 0 : 1;
        EXPECT_EQ(n, 1u) << o.name;
    }
    EXPECT_TRUE(in_order(log, {"Bridge BRIDGE: Opening start", "Bridge BRIDGE: Opening\n", "Bridge BRIDGE: Opening end",
                               "Bridge BRIDGE: Open\n", "Bridge BRIDGE: Closing start", "Bridge BRIDGE: Closing\n",
                               "Bridge BRIDGE: Closing end", "Bridge BRIDGE: Closed"}));
}

// With the animation system's debug switch on, the stage's characters and the mill are
// loaded with their log lines before the stage, and the race runs with them.
TEST_F(Ruzi, TheStagesAnimatedCharactersAreLoadedAtStartUp)
{
    set("DEBUG.INI", "Debug", "DebugAnimationSystem", "1");
    script("frame_ms 20\nquit 100\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string log = debug_log();
    const std::size_t loading = log.find("Loading animated AI-types...");
    ASSERT_NE(loading, std::string::npos);
    for (const char* line : {"Added character Woman", "Added character Man", "Added character MILL"})
        EXPECT_GT(log.find(line, loading), loading) << line;
    EXPECT_LT(log.find("Added character MILL"), log.find("Adding trackobject in chunk nr."));
}

// From the player's camera three chunks before it, the cone on the player's lane stands in
// the screenshot; with the track-object file emptied it does not.
TEST_F(Ruzi, TheConeOnThePlayersLaneIsInTheScreenshot)
{
    const auto shoot = [&] {
        set("RACER.INI", "HELPDESK", "tweak_mode", "1");
        set("GAME.INI", "OPTIONS", "STARTCHUNK", "5");
        script("frame_ms 25\nkey 8000 08 down\nkey 8100 08 up\nquit 300\n");
        const RunResult r = run();
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_TRUE(fs::exists(m_game / "lvl00_00.bmp"));
        return fs::exists(m_game / "lvl00_00.bmp") ? orange_pixels(m_game / "lvl00_00.bmp") : 0;
    };
    EXPECT_GE(shoot(), 8u);

    fs::remove_all(m_game);
    fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
    set("RACER.INI", "HELPDESK", "DEBUGON", "1");
    set("GAME.INI", "PLAYER", "finished", "1");
    testsupport::write_bytes(m_game / "E00.omp", engine_files::encode_track_objects({}));
    EXPECT_EQ(shoot(), 0u);
}

// A mesh the stage's object lines name that exists nowhere stops the game before the race
// loads, with the list of missing files.
TEST_F(Ruzi, AMissingTrackObjectMeshStopsTheGameWithTheList)
{
    const std::string line = get("E00.ini", "Objects", "0");
    ASSERT_EQ(line.rfind("PILON.D3D,", 0), 0u) << line;
    set("E00.ini", "Objects", "0", ("GONE.D3D" + line.substr(9)).c_str());
    script("quit 100\n");
    const RunResult r = run();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("The following mesh files are missing:\n\nE00.INI => \tgone.d3d\n"), std::string::npos)
        << r.stderr_text;
    EXPECT_NE(debug_log().find("E00.INI => \tgone.d3d\n"), std::string::npos);
    EXPECT_EQ(debug_log().find("Adding trackobject"), std::string::npos);
}

namespace {

// Pixels of the traffic light's pure red and pure green frames.
std::pair<std::size_t, std::size_t> light_pixels(const fs::path& file)
{
    const Screenshot shot = read_screenshot(file);
    std::pair<std::size_t, std::size_t> n;
    for (const std::uint32_t p : shot.pixels) {
        const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        n.first += r >= 0xE0 && g < 0x20 && b < 0x20 ? 1 : 0;
        n.second += g >= 0xE0 && r < 0x20 && b < 0x20 ? 1 : 0;
    }
    return n;
}

} // namespace

// The traffic lights seen from the road (the OpenGL device on llvmpipe): red, and 5000 ms
// later, after the short yellow, green.
TEST_F(Ruzi, TheTrafficLightsTurnFromRedToGreen)
{
    set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    set("GAME.INI", "OPTIONS", "STARTCHUNK", "5");
    script("frame_ms 25\nkey 8000 08 down\nkey 8100 08 up\nkey 13000 08 down\nkey 13100 08 up\nquit 520\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    ASSERT_TRUE(fs::exists(m_game / "lvl00_00.bmp"));
    ASSERT_TRUE(fs::exists(m_game / "lvl00_03.bmp"));
    const auto red = light_pixels(m_game / "lvl00_00.bmp");
    const auto green = light_pixels(m_game / "lvl00_03.bmp");
    EXPECT_GT(red.first, 100u);
    EXPECT_EQ(red.second, 0u);
    EXPECT_EQ(green.first, 0u);
    EXPECT_GT(green.second, 100u);
}

namespace {

// A driven race with the particle option on loads the particle animations and runs the
// bursts' update and drawing every frame without an exception in the log.
TEST_F(Ruzi, ADrivenRaceWithParticlesOnLogsNoParticleException)
{
    set("GAME.INI", "GFX OPTIONS", "particles", "1");
    script("frame_ms 50\ndrive\nquit 200\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string log = debug_log();
    EXPECT_NE(log.find("init_particle_emitters()"), std::string::npos);
    EXPECT_EQ(log.find("Particle exception"), std::string::npos) << log;
}

// One lap driven with two swerves into the right rail: the cone on the player's lane dents
// the car, the rail breaks its parts off (more than 4 s later) and the body dents further;
// the race result keeps the damage, and a second run from a fresh copy keeps the same. The
// log has the cone's, a car hit's and a part's sounds played, and the sound capture has the
// player hear them.
TEST_F(Ruzi, ADrivenRunIntoTheConeAndTheRailKeepsItsDamageInTheResult)
{
    std::string damage[2];
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            fs::remove_all(m_game);
            fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
            set("RACER.INI", "HELPDESK", "DEBUGON", "1");
            set("GAME.INI", "PLAYER", "finished", "1");
        }
        set("GAME.INI", "OPTIONS", "NRLAPS", "1");
        set("GAME.INI", "Options", "opponents", "0");
        m_timeout_seconds = 300;
        // The cone at about 17 s of the script's clock, the rail at 23 s and 30 s, the finish
        // at about 80 s; Return well after it.
        script("draw_3d off\nsound_capture race.wav\nframe_ms 50\ndrive\ndrive_aside 22000 100\ndrive_aside 24000 0\n"
               "drive_aside 29000 100\ndrive_aside 31000 0\nkey 100000 13 down\nkey 100300 13 up\nquit 2400\n");
        const RunResult r = run();
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "1");
        EXPECT_EQ(get("GAME.INI", "PLAYER", "total_loss"), "0");
        damage[pass] = get("GAME.INI", "PLAYER", "damage");
        ASSERT_FALSE(damage[pass].empty());
        EXPECT_GE(std::stoi(damage[pass]), 1);
        EXPECT_LE(std::stoi(damage[pass]), 90);
        const std::string log = debug_log();
        EXPECT_EQ(count_of(log, ": its part "), 3u) << "the bumpers and the bonnet (the mirror has no mesh)";
        EXPECT_NE(log.find(": its body shows damage frame 6\n"), std::string::npos);
        EXPECT_NE(log.find("Play 3D Voice PIONHIT.WAV\n"), std::string::npos) << "the cone";
        EXPECT_TRUE(log.find("Play 3D Voice midhit") != std::string::npos ||
                    log.find("Play 3D Voice hardhit") != std::string::npos)
            << "a car hit";
        EXPECT_NE(log.find("Play 3D Voice dmg"), std::string::npos) << "a part breaking off";
        // The capture holds what the log says was played: each kind's tone in some half
        // second (the tones are the hits' own, no other sound has them).
        const soundtest::Pcm p = soundtest::read_wav_file((m_game / "race.wav").string());
        ASSERT_GT(p.rate, 0) << "no capture";
        const auto heard = [&](std::initializer_list<const char*> files) {
            for (double t = 0.0; t + 0.5 <= p.seconds(); t += 0.5)
                for (const char* f : files)
                    if (soundtest::level(p, gen::tone_frequency(f), t, t + 0.5) > 0.01)
                        return true;
            return false;
        };
        EXPECT_TRUE(heard({"PIONHIT.WAV"})) << "the cone";
        EXPECT_TRUE(heard({"midhit1.wav", "midhit2.wav", "hardhit1.wav", "hardhit2.wav"})) << "a car hit";
        EXPECT_TRUE(heard({"dmgglass.wav", "dmgdop.wav", "dmgglas2.wav", "dmgbar.wav"})) << "a part breaking off";
    }
    EXPECT_EQ(damage[0], damage[1]);
}

} // namespace

namespace {

// The effects in the real race: runs from fresh copies of the product folder in tweak mode,
// with the stage's fog off (a foggy race may draw every texture unlit), their Backspace
// screenshots compared with the same run's without one effect.
class RuziEffects : public Ruzi {
protected:
    // The run's screenshots in name order, after `options` set its INI keys.
    std::vector<Screenshot> Shots(const std::string& run_script, const std::function<void()>& options)
    {
        fs::remove_all(m_game);
        fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
        Prepare(m_game);
        options();
        m_timeout_seconds = 600;
        script(run_script);
        const RunResult r = run();
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        return ShotsIn(m_game);
    }
    // The same run twice side by side, from fresh copies of the product folder: the first
    // with `both`'s INI keys, the second with `off`'s as well; the screenshots of each.
    std::array<std::vector<Screenshot>, 2> ShotPair(const std::string& run_script,
                                                    const std::function<void(const fs::path& game)>& both,
                                                    const std::function<void(const fs::path& game)>& off)
    {
        fs::remove_all(m_game);
        fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
        const std::vector<fs::path> games = copies_for_runs(2);
        for (const fs::path& game : games) {
            Prepare(game);
            both(game);
        }
        off(games[1]);
        m_timeout_seconds = 600;
        script(run_script);
        for (const RunResult& r : run_side_by_side(games))
            EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        return {ShotsIn(games[0]), ShotsIn(games[1])};
    }
    // What every run here has: tweak mode (Backspace writes the screen), no log, no fog.
    static void Prepare(const fs::path& game)
    {
        set_in(game, "GAME.INI", "PLAYER", "finished", "1");
        set_in(game, "RACER.INI", "HELPDESK", "DEBUGON", "0");
        set_in(game, "RACER.INI", "HELPDESK", "tweak_mode", "1");
        set_in(game, "GAME.INI", "OPTIONS", "FOG", "0");
        // The effects are seen on the player's own race: no computer racers or police cars
        // that could block or wreck his car before the shots.
        set_in(game, "GAME.INI", "OPTIONS", "NrOpponents", "0");
        set_in(game, "GAME.INI", "OPTIONS", "LocalCops", "0");
    }
    static std::vector<Screenshot> ShotsIn(const fs::path& game)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(game))
            if (entry.path().filename().string().starts_with("lvl00_"))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<Screenshot> shots;
        for (const std::string& n : names)
            shots.push_back(read_screenshot(game / n));
        return shots;
    }
    static int Sum(std::uint32_t p) { return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); }
};

// A driven one-lap race: 5 s after the finish the waving flag covers the view, a
// chequer of light and dark squares over the scene (a quarter of the pixels and more
// differ from the same run without the flag, both lighter and darker), and above the
// horizon the sky picture shows, not the fog colour the frame used to be cleared to. The
// stage's rain is off: its streaks would cross the sky's rows.
TEST_F(RuziEffects, AfterTheFinishTheFlagWavesOverTheSceneUnderTheSky)
{
    // The lap ends some 65 s into the script's clock and the flag goes up 1.5 s later:
    // Backspace every 3 s from 69 s to 84 s, and the last pictures are compared; the run ends
    // soon after (pass 1720 is at 86 s).
    std::string keys = "frame_ms 50\ndrive\n";
    for (int t = 69000; t <= 84000; t += 3000)
        keys += "key " + std::to_string(t) + " 08 down\nkey " + std::to_string(t + 50) + " 08 up\n";
    keys += "quit 1720\n";
    const auto one_lap_without_rain = [this] {
        set("GAME.INI", "OPTIONS", "NRLAPS", "1");
        set("Etappe00.ini", "Weather", "EnableRain", "0");
    };
    const std::vector<Screenshot> flag = Shots(keys, one_lap_without_rain);
    const std::vector<Screenshot> plain = Shots(keys, [&] {
        one_lap_without_rain();
        set("GAME.INI", "GFX OPTIONS", "finish_flag", "0");
    });
    ASSERT_FALSE(flag.empty());
    ASSERT_EQ(flag.size(), plain.size());
    const Screenshot& a = flag.back();
    const Screenshot& b = plain.back();
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    ASSERT_FALSE(a.pixels.empty());
    std::size_t lighter = 0, darker = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        lighter += Sum(a.pixels[i]) > Sum(b.pixels[i]) + 24 ? 1 : 0;
        darker += Sum(a.pixels[i]) + 24 < Sum(b.pixels[i]) ? 1 : 0;
    }
    EXPECT_GE((lighter + darker) * 4, a.pixels.size());
    EXPECT_GT(lighter * 10, a.pixels.size()) << "the light squares";
    EXPECT_GT(darker * 10, a.pixels.size()) << "the dark squares";
    // The top rows without the flag: the sky's blue, nowhere the fog colour.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < b.width; x += 8) {
            const std::uint32_t p = b.pixels[static_cast<std::size_t>(y * b.width + x)];
            const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                      bl = static_cast<int>(p & 0xFF);
            EXPECT_FALSE(std::abs(r - 170) <= 8 && std::abs(g - 185) <= 8 && std::abs(bl - 200) <= 8) << x << " " << y;
            EXPECT_GT(bl, r + 40) << x << " " << y;
        }
}

// The loading screen as the main loop starts: the loading bar's last step reached 100, so
// all eleven lamps of the bar are lit, in a row 20 pixels apart. (Each step's lamps are the
// overlay's tests'.)
TEST_F(RuziEffects, TheLoadingScreenShowsEveryLampLitAsTheRaceStarts)
{
    const std::vector<Screenshot> loaded = Shots("frame_ms 25\nkey 1000 08 down\nkey 1100 08 up\nquit 10\n", [] {});
    // Each pass with Backspace down writes a picture: the first is looked at.
    ASSERT_FALSE(loaded.empty());
    const Screenshot& a = loaded.front();
    ASSERT_EQ(a.width, 640);
    ASSERT_EQ(a.height, 480);
    for (int lamp = 0; lamp <= 10; ++lamp) {
        const std::uint32_t p = a.pixels[static_cast<std::size_t>(440 * a.width + 220 + 20 * lamp)];
        const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                  b = static_cast<int>(p & 0xFF);
        EXPECT_TRUE(r > 120 && g > 100 && b + 60 < g) << "lamp " << lamp << ": " << std::hex << p;
    }
}

// A calibration run measures the load: the table it writes has one entry for each of the
// race load's eighteen steps, never falling, ending at 100 or close to it.
TEST_F(Ruzi, ACalibrationRunWritesTheLoadsEighteenSteps)
{
    set("RACER.INI", "PROGRESS", "CALCULATE", "1");
    set("RACER.INI", "PROGRESS", "COUNT", "0");
    script("frame_ms 25\nquit 10\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(get("RACER.INI", "PROGRESS", "COUNT"), "18");
    int previous = 0;
    for (int i = 0; i < 18; ++i) {
        const std::string text = get("RACER.INI", "PROGRESS", ("percent" + std::to_string(i)).c_str());
        ASSERT_FALSE(text.empty()) << i;
        const int value = std::stoi(text);
        EXPECT_GE(value, previous) << i;
        EXPECT_LE(value, 100) << i;
        previous = value;
    }
    EXPECT_GE(previous, 90);
    EXPECT_EQ(get("RACER.INI", "PROGRESS", "percent18"), "");
}

// A grey pixel (all three channels within 4 of each other) and its level.
bool grey_level(std::uint32_t p, int& level)
{
    const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
              b = static_cast<int>(p & 0xFF);
    level = r;
    return std::max({r, g, b}) - std::min({r, g, b}) <= 4;
}

// The box round the player's red car in a shot: its body's pure red pixels below the
// picture's upper third (where the far rail may show red too).
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
};
Box red_car_box(const Screenshot& shot)
{
    Box box{shot.width, shot.height, -1, -1};
    for (int y = shot.height / 3; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
            if (((p >> 16) & 0xFF) >= 150 && ((p >> 8) & 0xFF) <= 60 && (p & 0xFF) <= 60) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    return box;
}

// A keyed run: full throttle from the countdown, then at some 80 km/h a hard left turn with
// the hand brake for a second, and the screenshot at its end, a second after the turn began.
// The stage's rain is off, and each run leaves off one effect more than the one before:
// - without particles, only the skid smoke goes: grey puffs round the car's rear wheels,
//   which the chase camera sees at the bottom of the car's body (its lower half, and the
//   car's half width to either side, down to the picture's bottom edge);
// - without skid marks as well, only where the wheels slid changes: road pixels (grey), all
//   darker, in the lower half of the view behind the car.
// The car's shadow shows in the first shot as road at half its brightness right beside road
// of the full one.
TEST_F(RuziEffects, AHardTurnLeavesSkidMarksAndSmokeBehindTheCarAndItsShadowBesideIt)
{
    const std::string keys = "frame_ms 25\nkey 9000 38 down\nkey 16000 37 down\nkey 16000 164 down\n"
                             "key 17000 08 down\nkey 17050 08 up\nkey 17000 37 up\nkey 17000 164 up\nquit 480\n";
    struct Run {
        const char* what;
        std::vector<const char*> off; // the GAME.INI [GFX OPTIONS] keys set to 0
    };
    const Run runs[] = {{"every effect", {}},
                        {"no particles", {"particles"}},
                        {"no particles and no skid marks", {"particles", "skidmarks"}}};
    std::vector<Screenshot> shot;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const std::vector<Screenshot> shots = Shots(keys, [this, &run] {
            set("Etappe00.ini", "Weather", "EnableRain", "0");
            for (const char* key : run.off)
                set("GAME.INI", "GFX OPTIONS", key, "0");
        });
        ASSERT_EQ(shots.size(), 1u);
        ASSERT_FALSE(shots.front().pixels.empty());
        if (!shot.empty()) {
            ASSERT_EQ(shots.front().pixels.size(), shot.front().pixels.size());
        }
        shot.push_back(shots.front());
    }
    const Screenshot& a = shot[0];

    {
        SCOPED_TRACE("skid marks");
        const Screenshot& marks = shot[1];
        const Screenshot& plain = shot[2];
        std::size_t darker = 0, other = 0;
        for (std::size_t i = 0; i < marks.pixels.size(); ++i) {
            const int dm = Sum(marks.pixels[i]), dp = Sum(plain.pixels[i]);
            if (std::abs(dm - dp) <= 24)
                continue;
            int level = 0;
            const bool road = grey_level(plain.pixels[i], level);
            const bool lower_half = static_cast<int>(i) / marks.width >= marks.height / 2;
            if (dm < dp && road && lower_half)
                ++darker;
            else
                ++other;
        }
        EXPECT_GE(darker, 1000u) << "the marks";
        EXPECT_LT(other * 100, darker) << "pixels other than darker road behind the car";
    }

    {
        SCOPED_TRACE("smoke");
        const Screenshot& b = shot[1];
        const Box car = red_car_box(b);
        ASSERT_LT(car.left, car.right) << "the red car in view";
        const int half_width = (car.right - car.left) / 2;
        const int middle = (car.top + car.bottom) / 2;
        std::size_t changed = 0, grey = 0, lighter = 0, near_wheels = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const auto i = static_cast<std::size_t>(y * a.width + x);
                const int da = Sum(a.pixels[i]), db = Sum(b.pixels[i]);
                if (std::abs(da - db) <= 24)
                    continue;
                ++changed;
                int level = 0;
                grey += grey_level(a.pixels[i], level) ? 1 : 0;
                lighter += da > db ? 1 : 0;
                near_wheels += x >= car.left - half_width && x <= car.right + half_width && y >= middle ? 1 : 0;
            }
        EXPECT_GE(changed, 1000u) << "the puffs";
        EXPECT_GE(grey * 10, changed * 8) << "grey";
        EXPECT_GT(lighter * 2, changed) << "mostly lighter than the road under them";
        EXPECT_GE(near_wheels * 10, changed * 8) << "round the rear wheels";
    }

    // Half-brightness road: a grey pixel with grey of twice its level a few pixels away
    // along the row, where the shadow's edge crosses the plain road.
    std::size_t half = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            int v = 0;
            if (!grey_level(a.pixels[static_cast<std::size_t>(y * a.width + x)], v) || v < 24 || v > 100)
                continue;
            for (int dx : {-12, -8, -4, 4, 8, 12}) {
                int w = 0;
                if (x + dx >= 0 && x + dx < a.width &&
                    grey_level(a.pixels[static_cast<std::size_t>(y * a.width + x + dx)], w) &&
                    std::abs(w - 2 * v) <= 3) {
                    ++half;
                    break;
                }
            }
        }
    // Without the shadow handler the same count stays below 350 (the marks' edges).
    EXPECT_GE(half, 600u) << "the shadow";
}

} // namespace

namespace {

namespace hud = gen::race_hud;

// The box of a race HUD item in the screenshot (reference units around its place).
struct HudBox {
    const char* what;
    hud::Place place;
    float x0, y0, x1, y1;
};
const HudBox kNeedleBox{"needle", hud::kNeedle, -66, -66, 66, 66};
const HudBox kDialBox{"dial", hud::kDial, -66, -66, 66, 66};
const HudBox kSpeedBox{"speed figure", hud::kSpeedFigure, -72, -20, 4, 4};
const HudBox kLapBox{"lap value", hud::kLapValue1, -34, -20, 4, 4};
const HudBox kLapsBox{"lap count", hud::kLapValue2, -4, -20, 50, 4};
const HudBox kPositionBox{"position", hud::kPositionValue, -34, -20, 4, 4};
const HudBox kTimeBox{"race time", hud::kRaceTimeValue, -4, -20, 160, 4};
const HudBox kFinishBox{"centre line 1", hud::kCenterLine1, -160, -20, 160, 4};

int hud_x(float x)
{
    return static_cast<int>(320.0f + 0.99f * (x - 320.0f));
}
int hud_y(float y)
{
    return static_cast<int>(240.0f + 0.99f * (y - 240.0f) - 2.5f);
}

// The pixels of the box near the item's colour, as a mask (one flag a pixel, row by row).
std::vector<bool> hud_mask(const Screenshot& shot, const HudBox& b)
{
    std::vector<bool> mask;
    const std::uint32_t c = b.place.rgb;
    for (int y = hud_y(b.place.y + b.y0); y < hud_y(b.place.y + b.y1); ++y)
        for (int x = hud_x(b.place.x + b.x0); x < hud_x(b.place.x + b.x1); ++x) {
            const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
            bool near = true;
            for (int shift : {0, 8, 16}) {
                const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((c >> shift) & 0xFF);
                near = near && d >= -32 && d <= 32;
            }
            mask.push_back(near);
        }
    return mask;
}
std::size_t hud_pixels(const Screenshot& shot, const HudBox& b)
{
    const std::vector<bool> m = hud_mask(shot, b);
    return static_cast<std::size_t>(std::count(m.begin(), m.end(), true));
}

// The needle's direction in degrees clockwise from the top, from its pixels' centre.
double needle_degrees(const Screenshot& shot)
{
    double sx = 0, sy = 0;
    int n = 0;
    const std::vector<bool> m = hud_mask(shot, kNeedleBox);
    const int x0 = hud_x(kNeedleBox.place.x + kNeedleBox.x0), y0 = hud_y(kNeedleBox.place.y + kNeedleBox.y0);
    const int w = hud_x(kNeedleBox.place.x + kNeedleBox.x1) - x0;
    for (std::size_t i = 0; i < m.size(); ++i)
        if (m[i]) {
            sx += x0 + static_cast<int>(i) % w - hud_x(hud::kNeedle.x);
            sy += y0 + static_cast<int>(i) / w - hud_y(hud::kNeedle.y);
            ++n;
        }
    return n ? std::atan2(sx / n, -sy / n) * 180.0 / 3.14159265358979 : -999.0;
}

} // namespace

namespace {

// Where two shots of one size differ: the number of pixels and the box round them.
struct ShotDifference {
    std::size_t pixels = 0;
    Box box;
    int width() const { return box.right - box.left + 1; }
    int height() const { return box.bottom - box.top + 1; }
};
ShotDifference shot_difference(const Screenshot& a, const Screenshot& b)
{
    ShotDifference d;
    d.box = Box{a.width, a.height, -1, -1};
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto i = static_cast<std::size_t>(y * a.width + x);
            if (a.pixels[i] == b.pixels[i])
                continue;
            ++d.pixels;
            d.box.left = std::min(d.box.left, x);
            d.box.right = std::max(d.box.right, x);
            d.box.top = std::min(d.box.top, y);
            d.box.bottom = std::max(d.box.bottom, y);
        }
    return d;
}

// The share of the pixels in rows [top, bottom) that differ between two shots of one size.
double rows_differing(const Screenshot& a, const Screenshot& b, int top, int bottom)
{
    std::size_t n = 0;
    for (auto i = static_cast<std::size_t>(top * a.width); i < static_cast<std::size_t>(bottom * a.width); ++i)
        n += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return static_cast<double>(n) / static_cast<double>((bottom - top) * a.width);
}

} // namespace

// The pedestrians of the first straight, seen from the player's car standing three chunks
// short of them after the count-down (the stage's rain off, which would differ between two
// runs), against the same run with the pedestrians' option off: the two figures walking
// beside the road on the right are all that differs, a small patch of the view.
TEST_F(RuziEffects, ThePedestriansShowBesideTheRoadAgainstTheSameRunWithout)
{
    const auto shots = ShotPair(
        "frame_ms 25\nkey 8000 08 down\nkey 8100 08 up\nquit 300\n",
        [](const fs::path& game) {
            set_in(game, "GAME.INI", "OPTIONS", "STARTCHUNK", "5");
            set_in(game, "GAME.INI", "GFX OPTIONS", "particles", "0");
            set_in(game, "GAME.INI", "OPTIONS", "Pedestrians", "1");
        },
        [](const fs::path& game) { set_in(game, "GAME.INI", "OPTIONS", "Pedestrians", "0"); });
    ASSERT_FALSE(shots[0].empty());
    ASSERT_EQ(shots[0].size(), shots[1].size());
    const Screenshot& with = shots[0].front();
    const ShotDifference d = shot_difference(with, shots[1].front());
    EXPECT_GE(d.pixels, 150u) << "the figures";
    EXPECT_LE(d.width(), 80) << "one patch";
    EXPECT_LE(d.height(), 80) << "one patch";
    EXPECT_GT(d.box.left, with.width / 2) << "right of the road's middle";
    EXPECT_LT(d.box.bottom, with.height / 2) << "ahead, above the car";
}

// The opening bridge beside the road, seen while the player's car drives past the trigger
// that opens it: against the same run whose bridge never opens (its chance set to 0), the
// deck stands raised above the rail on the right, dark against the land, in the shots taken
// every half second as the car approaches it (the one that differs most is looked at); the
// rest of the view is the same.
TEST_F(RuziEffects, TheOpenedBridgesDeckRisesBesideTheRoadAgainstTheSameRunWithout)
{
    std::string keys = "frame_ms 25\ndrive\n";
    for (int t = 9000; t <= 12500; t += 500)
        keys += "key " + std::to_string(t) + " 08 down\nkey " + std::to_string(t + 100) + " 08 up\n";
    keys += "quit 420\n";
    const auto shots = ShotPair(
        keys,
        [](const fs::path& game) {
            set_in(game, "GAME.INI", "OPTIONS", "STARTCHUNK", "29");
            set_in(game, "GAME.INI", "GFX OPTIONS", "particles", "0");
        },
        [](const fs::path& game) { set_in(game, "Bridge.ini", "Track 00", "ChanceToOpen", "0"); });
    // Each pass with Backspace down writes a picture.
    ASSERT_GE(shots[0].size(), 8u);
    ASSERT_EQ(shots[1].size(), shots[0].size());
    ShotDifference most;
    std::size_t at = 0;
    for (std::size_t i = 0; i < shots[0].size(); ++i) {
        const ShotDifference d = shot_difference(shots[0][i], shots[1][i]);
        if (d.pixels > most.pixels) {
            most = d;
            at = i;
        }
    }
    const Screenshot& open = shots[0][at];
    const Screenshot& closed = shots[1][at];
    EXPECT_GE(most.pixels, 200u) << "the deck";
    EXPECT_LE(most.width(), 60) << "one patch";
    EXPECT_LE(most.height(), 60) << "one patch";
    EXPECT_GT(most.box.left, open.width / 2) << "right of the road";
    EXPECT_LT(most.box.bottom, open.height / 3) << "at the far rail, above the land's line";
    // Most of it darker than the land it covers in the closed run's shot (the rail's green
    // top is nearly as dark).
    std::size_t darker = 0;
    for (int y = most.box.top; y <= most.box.bottom; ++y)
        for (int x = most.box.left; x <= most.box.right; ++x) {
            const auto i = static_cast<std::size_t>(y * open.width + x);
            darker += open.pixels[i] != closed.pixels[i] && Sum(open.pixels[i]) + 60 < Sum(closed.pixels[i]) ? 1 : 0;
        }
    EXPECT_GE(darker * 4, most.pixels * 3);
}

// The damaged car from the chase camera: driven as the damage test drives it, into the
// right rail after the cone, the car has lost its rear bumper (a dark band across its tail)
// and bonnet 1 s after the swerve; against the same run whose car takes no damage (its
// damage model counts only the highest impulse), the band is gone from the lower half of
// the view while the scene above the car is the same.
TEST_F(RuziEffects, TheDamagedCarHasLostItsRearBumperAgainstTheSameRunWithoutDamage)
{
    const auto shots = ShotPair(
        "frame_ms 50\ndrive\ndrive_aside 22000 100\ndrive_aside 24000 0\nkey 25000 08 down\nkey 25100 08 up\n"
        "quit 470\n",
        [](const fs::path& game) { set_in(game, "GAME.INI", "GFX OPTIONS", "particles", "0"); },
        [](const fs::path& game) {
            // The player's car's model: it counts only impulses of the highest it knows.
            ASSERT_EQ(get_in(game, "GAME.INI", "PLAYER", "CAR"), "0");
            const std::string model = get_in(game, "DAMAGE.INI", "Damage Models", "0");
            std::vector<std::string> fields;
            std::size_t from = 0;
            for (std::size_t comma = model.find(','); comma != std::string::npos; comma = model.find(',', from)) {
                fields.push_back(model.substr(from, comma - from));
                from = comma + 1;
            }
            fields.push_back(model.substr(from));
            ASSERT_GE(fields.size(), 5u) << model;
            fields[3] = std::to_string(std::stol(fields[4]) - 1);
            std::string line = fields[0];
            for (std::size_t i = 1; i < fields.size(); ++i)
                line += "," + fields[i];
            set_in(game, "DAMAGE.INI", "Damage Models", "0", line.c_str());
        });
    ASSERT_FALSE(shots[0].empty());
    ASSERT_EQ(shots[1].size(), shots[0].size());
    const Screenshot& damaged = shots[0].front();
    const Screenshot& whole = shots[1].front();
    ASSERT_EQ(damaged.pixels.size(), whole.pixels.size());
    EXPECT_LT(rows_differing(damaged, whole, 0, damaged.height / 3), 0.05) << "the same run";
    const auto dark = [](const Screenshot& shot) {
        std::size_t n = 0;
        for (std::size_t i = shot.pixels.size() / 2; i < shot.pixels.size(); ++i) {
            const std::uint32_t p = shot.pixels[i];
            n += ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60 ? 1 : 0;
        }
        return n;
    };
    EXPECT_GE(dark(whole), dark(damaged) + 3000) << "the rear bumper's band";
}

// The race's HUD as a player sees and hears it in a driven race: shortly after GO the needle,
// the dial, the speed figure, the lap, the position and the race time in their colours at
// their places; 20 s later the speed figure and the time have changed and the needle has
// turned toward the dial's high end while the lap is the same; after the lap (a race of one)
// the finish's centre line and no instrument. The music plays throughout, and the engine sounds
// higher 20 s after GO than while it idled in the countdown.
TEST_F(Ruzi, TheDrivenRaceShowsItsInstrumentsAndTheFinish)
{
    set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    set("GAME.INI", "OPTIONS", "opponents", "0"); // the capture hears the player's engine alone
    set("GAME.INI", "OPTIONS", "NRLAPS", "1");    // the finish as soon as it can come
    m_timeout_seconds = 900;
    // The finish at about 65 s of the script's clock, its screenshot at 80 s; a pass is
    // 30 ms of the clock, so the run ends at 84 s.
    script("sound_capture race.wav\nframe_ms 25\ndrive\nkey 9500 08 down\nkey 9600 08 up\nkey 29500 08 down\n"
           "key 29600 08 up\nkey 80000 08 down\nkey 80100 08 up\nquit 2800\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_NE(debug_log().find("car is finished\n"), std::string::npos);
    const auto groups = screenshot_groups(m_game);
    ASSERT_EQ(groups.size(), 3u);
    const Screenshot& early = groups[0].front();
    const Screenshot& later = groups[1].front();
    const Screenshot& finish = groups[2].back();
    for (const HudBox& b : {kNeedleBox, kDialBox, kSpeedBox, kLapBox, kLapsBox, kPositionBox, kTimeBox})
        EXPECT_GE(hud_pixels(early, b), 10u) << b.what;
    EXPECT_NE(hud_mask(early, kSpeedBox), hud_mask(later, kSpeedBox)) << "the speed figure";
    EXPECT_NE(hud_mask(early, kTimeBox), hud_mask(later, kTimeBox)) << "the race time";
    EXPECT_EQ(hud_mask(early, kLapBox), hud_mask(later, kLapBox)) << "the lap";
    EXPECT_GT(needle_degrees(later), needle_degrees(early));
    EXPECT_GE(hud_pixels(finish, kFinishBox), 100u) << "Finished!";
    for (const HudBox& b : {kNeedleBox, kDialBox, kSpeedBox, kLapBox, kTimeBox})
        EXPECT_LT(hud_pixels(finish, b), 5u) << b.what;

    // The capture starts with the race's frames at 1 s of the script's clock. The engine
    // starts idling as the start's camera flight ends, in the countdown, and the car drives
    // off at about 7 s of the capture.
    const soundtest::Pcm p = soundtest::read_wav_file((m_game / "race.wav").string());
    ASSERT_GT(p.rate, 0) << "no capture";
    const double music = gen::tone_frequency("MUSIC01.MP3");
    for (double t = 1.0; t + 0.5 <= p.seconds(); t += 0.5)
        EXPECT_GT(soundtest::level(p, music, t, t + 0.5), 0.01) << "music at " << t;
    // The engine's band (its loops at any pitch, below the other sounds' bands): its first
    // loud sound is the idle loop's tone; 20 s after GO the band's loudest frequency lies at
    // least 20 % higher.
    constexpr double kLow = 50.0, kHigh = 260.0, kLoud = 0.1;
    soundtest::Peak idle;
    double idle_at = 0.0;
    for (double t = 0.0; t < 8.0 && idle.level <= kLoud; t += 0.125) {
        idle = soundtest::loudest(p, kLow, kHigh, t, t + 0.25);
        idle_at = t;
    }
    ASSERT_GT(idle.level, kLoud) << "no engine before the car drives off";
    EXPECT_NEAR(idle.frequency, gen::tone_frequency("std_idle.wav"), 6.0) << "at " << idle_at;
    const soundtest::Peak racing = soundtest::loudest(p, kLow, kHigh, 27.0, 27.5);
    EXPECT_GT(racing.level, kLoud);
    EXPECT_GE(racing.frequency, 1.2 * idle.frequency) << "idle at " << idle.frequency << " Hz";
}

// The race timeline in a driven race with the stage's ghost of an earlier drive along the
// same route: the tweak-mode screenshot after GO shows the player's flag in its border left
// of the strip, the ghost's flag (its car type's group, see-through over the panel) right of
// it at the same height, and, on the first of three laps, the checkpoint bar on the strip.
TEST_F(Ruzi, TheTimelineShowsThePlayerTheGhostAndTheCheckpoint)
{
    namespace tl = gen::race_hud_timeline;
    set("GAME.INI", "OPTIONS", "GHOSTCAR", "1");
    set("GAME.INI", "OPTIONS", "NRLAPS", "1");
    set("GAME.INI", "OPTIONS", "opponents", "0");     // no racers' portraits over the ghost's
    set("GAME.INI", "GFX OPTIONS", "particles", "0"); // no rain over the strip
    set("RACER.INI", "HELPDESK", "DEBUGON", "0");
    script("draw_3d off\nframe_ms 50\ndrive\nquit 1500\n"); // the lap that makes the ghost: no picture
    m_timeout_seconds = 300;
    RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const fs::path ghost = m_game / "E00.gho";
    ASSERT_TRUE(fs::exists(ghost)) << "the driven lap left no ghost";
    const ghostfile::GhostFile g = ghostfile::read_ghost_file(testsupport::read_bytes(ghost));
    ASSERT_TRUE(g.header_ok);

    set("GAME.INI", "OPTIONS", "NRLAPS", "3");
    set("GAME.INI", "PLAYER", "finished", "1");
    set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    script("frame_ms 50\ndrive\nkey 9000 08 down\nkey 9100 08 up\nquit 200\n");
    r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const Screenshot shot = read_screenshot(m_game / "lvl00_00.bmp");
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    const auto at = [&](int x, int y) { return shot.pixels[static_cast<std::size_t>(y * shot.width + x)]; };
    const auto close = [](std::uint32_t got, std::uint32_t want) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 16)
                return false;
        return true;
    };
    // Whether the colour shows in a column of the strip within a few chunks of the player.
    const auto in_column = [&](int x, std::uint32_t want, float chunks) {
        const int reach = static_cast<int>(chunks * tl::kUnitsPerChunk) + 1;
        for (int y = static_cast<int>(tl::kStripY) - reach; y <= static_cast<int>(tl::kStripY) + reach; ++y)
            if (close(at(x, y), want))
                return true;
        return false;
    };
    const int strip = static_cast<int>(tl::kStripX);
    const int offset = static_cast<int>(tl::kPortraitOffsetX);
    const int country = std::stoi(get("GAME.INI", "PLAYER", "COUNTRY"));
    ASSERT_TRUE(country >= 0 && country < tl::kFlagFrames) << country;
    const int group = std::min(g.header.car_type / 4, 8);
    std::uint32_t ghost_colour = 0;
    for (int shift : {0, 8, 16})
        ghost_colour |= static_cast<std::uint32_t>(
                            ((tl::kFlagColours[group] >> shift & 0xFF) + (tl::kPanelColour >> shift & 0xFF)) / 2)
                        << shift;
    EXPECT_TRUE(close(at(strip - offset, static_cast<int>(tl::kStripY)), tl::kFlagColours[country]))
        << std::hex << at(strip - offset, static_cast<int>(tl::kStripY));
    EXPECT_TRUE(close(at(strip - offset - 9, static_cast<int>(tl::kStripY)), tl::kBorderColour));
    EXPECT_TRUE(in_column(strip + offset, ghost_colour, 1.0f)) << "the ghost's flag, group " << group;
    EXPECT_TRUE(in_column(strip, tl::kCheckpointColour, 10.0f)) << "the checkpoint";
    EXPECT_FALSE(in_column(strip, tl::kFinishColour, 10.0f)) << "the finish on the first lap";
}

// One lap driven past the pedestrians of the first straight, with their debug output off
// and on: the race ends normally (no assertion of theirs ends it).
TEST_F(Ruzi, ADrivenLapPastThePedestriansEndsNormally)
{
    for (const char* debug : {"0", "1"}) {
        set("GAME.INI", "OPTIONS", "NRLAPS", "1");
        set("DEBUG.INI", "Debug", "DebugPedestrians", debug);
        set("RACER.INI", "HELPDESK", "DEBUGON", "0"); // a long run: no log
        script("draw_3d off\nframe_ms 50\ndrive\nquit 1600\n");
        m_timeout_seconds = 300;
        const RunResult r = run();
        EXPECT_EQ(r.exit_code, 0) << debug << r.stderr_text;
        EXPECT_EQ(r.stderr_text.find("Assertion"), std::string::npos) << debug << r.stderr_text;
        EXPECT_EQ(get("GAME.INI", "PLAYER", "lapcount"), "1") << debug;
    }
}

using racetest::expect_racers_result;
using racetest::expect_three_racers_finished;

// A driven race with civilian traffic and the racers, no local cops, the horn held from the
// first second: the pool is made and the race runs with it until the script's quit.
TEST_F(Ruzi, ADrivenRaceWithTrafficAndTheHornHeldRuns)
{
    m_traffic = true;
    m_timeout_seconds = 600;
    set("GAME.INI", "OPTIONS", "LocalCops", "0");
    script("draw_3d off\nframe_ms 50\ndrive\nkey 1000 32 down\nquit 800\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string log = debug_log();
    EXPECT_EQ(log.find("Traffic is disabled!"), std::string::npos);
    EXPECT_NE(log.find("calling -> ai_check_cars_outside_handling_range()"), std::string::npos);
    // Without traffic the same run says so.
    m_traffic = false;
    fs::remove(m_game / "debug.txt");
    ASSERT_EQ(run().exit_code, 0);
    EXPECT_NE(debug_log().find("Traffic is disabled!, not creating traffic"), std::string::npos);
}

// A driven one-lap race with civilian traffic and the racers, no local cops, the horn held
// from the first second: the scripted driver finishes it through the traffic.
TEST_F(Ruzi, ADrivenRaceThroughTrafficFinishes)
{
    m_traffic = true;
    set("RACER.INI", "HELPDESK", "DEBUGON", "1");
    set("GAME.INI", "OPTIONS", "LocalCops", "0");
    set("GAME.INI", "OPTIONS", "NRLAPS", "1");
    m_timeout_seconds = 600;
    // The player's finish at about 80 s of the script's clock, the racers' by some 100 s;
    // Return well after them.
    script("draw_3d off\nframe_ms 50\ndrive\nkey 1000 32 down\nkey 140000 13 down\nkey 140300 13 up\nquit 2400\n");
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(debug_log().find("Traffic is disabled!"), std::string::npos);
    EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "1");
    EXPECT_EQ(get("GAME.INI", "PLAYER", "lapcount"), "1");
    EXPECT_EQ(get("GAME.INI", "PLAYER", "total_loss"), "0");
    // The three racers drove their lap through the traffic and finished it themselves: the
    // result holds their own times, and with the player's every place once.
    EXPECT_EQ(count_of(debug_log(), "racer car added"), 3u);
    EXPECT_EQ(count_of(debug_log(), "not yet finished"), 0u) << "every racer finishes by its own lap";
    std::vector<std::string> result;
    expect_racers_result(m_game, 3, result);
    // The stage's paths fired as the player passed their chunks: the police car's path once
    // in the race's one lap.
    EXPECT_EQ(count_of(debug_log(), "Handling init_cop_path_type\n"), 1u);
}

// In tweak mode Ctrl+Space+C opens the tweak main menu inside a frame. Released Space, five
// times Down and Space pick "Save Current Vehicle Dynamics to txt file" (the player's
// record 0 beside ruzi); Backspace writes the screen while the menu waits; Escape leaves and
// the race goes on to the script's quit.
TEST_F(Ruzi, TheTweakMenuDumpsTheVehicleAndShowsOverTheRace)
{
    set("RACER.INI", "HELPDESK", "tweak_mode", "1");
    std::string keys = "frame_ms 25\nkey 9000 17 down\nkey 9000 32 down\nkey 9000 67 down\n"
                       "key 9100 32 up\nkey 9100 17 up\nkey 9100 67 up\n";
    for (int k = 0; k < 5; ++k)
        keys +=
            "key " + std::to_string(9200 + 100 * k) + " 40 down\nkey " + std::to_string(9240 + 100 * k) + " 40 up\n";
    keys += "key 9700 32 down\nkey 9740 32 up\nkey 9800 08 down\nkey 9810 08 up\n"
            "key 9900 27 down\nkey 9940 27 up\nquit 400\n";
    script(keys);
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    ASSERT_TRUE(fs::exists(m_game / "VEHICLE0.TXT"));
    const std::string dump = testsupport::read_text(m_game / "VEHICLE0.TXT");
    EXPECT_EQ(dump.rfind("Vehicle index : 0\n\n\t\tUPGRADE LEVEL 0\n", 0), 0u) << dump.substr(0, 200);
    EXPECT_NE(dump.find("\t\tUPGRADE LEVEL 4\n"), std::string::npos);

    // The screen shows the title in the text's yellow on blue at (10, 0): the cells of its
    // 38 characters hold those two colours only.
    const fs::path file = m_game / "lvl00_00.bmp";
    ASSERT_TRUE(fs::exists(file));
    const Screenshot shot = read_screenshot(file);
    ASSERT_EQ(shot.width, 640);
    const auto yellow = [](std::uint32_t p) {
        return (p >> 16) >= 0xE0 && ((p >> 8) & 0xFF) >= 0xE0 && (p & 0xFF) < 0x20;
    };
    const auto blue = [](std::uint32_t p) {
        return (p >> 16) < 0x20 && ((p >> 8) & 0xFF) < 0x20 && (p & 0xFF) >= 0xE0;
    };
    std::size_t text = 0;
    std::size_t other = 0;
    const int title_cells = static_cast<int>(std::string("Tweak Main Menu - Current Vehicle : 0").size());
    for (int y = 0; y < 16; ++y) {
        for (int x = 10; x < 10 + 10 * title_cells; ++x) {
            const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
            if (yellow(p))
                ++text;
            else if (!blue(p))
                ++other;
        }
    }
    EXPECT_EQ(other, 0u) << "only the text's colours";
    EXPECT_GT(text, 200u) << "the title's glyphs";
}

namespace {

// A race with the product's three computer racers, without traffic, with and without the
// stage's parked police cars (local cops), whose cops chase the racers speeding through the
// speed zone: the scripted driver takes the player round; Return well after the racers'
// finish ends the finish action. The result holds every place once, the player's and the
// racers', with the racers' times; without police a second run from a fresh copy writes the
// same lines.
struct RacerRaceSettings {
    const char* name;
    const char* local_cops; // GAME.INI [OPTIONS] LocalCops
    int runs;               // 2: the second run repeats the first's result
};

class RuziRacers : public Ruzi, public ::testing::WithParamInterface<RacerRaceSettings> {};

TEST_P(RuziRacers, ARaceWithThreeRacersFinishesWithEveryPlaceOnce)
{
    const RacerRaceSettings& settings = GetParam();
    const std::vector<fs::path> games = copies_for_runs(settings.runs);
    for (const fs::path& game : games) {
        set_in(game, "GAME.INI", "OPTIONS", "LocalCops", settings.local_cops);
        set_in(game, "GAME.INI", "OPTIONS", "Traffic", "0");
        ASSERT_EQ(get_in(game, "GAME.INI", "OPTIONS", "NrOpponents"), "3");
    }
    m_timeout_seconds = 600;
    // Every key the frame polls moves the script's clock on by 1 ms, so a 50 ms pass takes
    // some 80 ms of it: Return at 330 s comes some 4,100 passes (205 s of race) in.
    script("draw_3d off\nframe_ms 50\ndrive\nkey 330000 13 down\nkey 330300 13 up\nquit 6000\n");
    expect_three_racers_finished(games, run_side_by_side(games), [](const fs::path&, const std::string& log) {
        // The police car's path fired once in each lap, as the player entered its chunk.
        EXPECT_EQ(count_of(log, "Handling init_cop_path_type\n"), 3u);
    });
}

INSTANTIATE_TEST_SUITE_P(Police, RuziRacers,
                         ::testing::Values(RacerRaceSettings{"WithoutCops", "0", 2},
                                           RacerRaceSettings{"WithLocalCops", "1", 1}),
                         [](const ::testing::TestParamInfo<RacerRaceSettings>& p) { return p.param.name; });

// A WAV image from its header's fields: the declared data size, then `data` bytes of it.
std::vector<std::uint8_t> wav_with(int rate, int channels, int bits, int block_align, std::uint32_t declared,
                                   std::size_t data)
{
    plat::ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(static_cast<std::uint32_t>(36 + data));
    w.bytes("WAVEfmt ", 8);
    w.u32(16);
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(channels));
    w.u32(static_cast<std::uint32_t>(rate));
    w.u32(static_cast<std::uint32_t>(static_cast<std::int64_t>(rate) * block_align));
    w.u16(static_cast<std::uint16_t>(block_align));
    w.u16(static_cast<std::uint16_t>(bits));
    w.bytes("data", 4);
    w.u32(declared);
    for (std::size_t i = 0; i < data; ++i)
        w.u8(static_cast<std::uint8_t>(i * 7));
    return w.data();
}

// The game's sound files with one of them broken: each case's Game folder gets a SOUND
// container whose item of that name is replaced, and ruzi runs a few passes in it, all
// cases side by side with the product as generated. The other cars' engine (engine.wav)
// loads with the sound's start, the music (MUSIC01.MP3) as the race starts. Each broken file
// stops the game with the fatal text naming it, or plays, and no run outlives its time or
// holds more than 64 MB more than the run as generated at its peak (converting 20 KB at
// 1 Hz would take gigabytes); a good WAV at a low rate plays.
TEST_F(Ruzi, ABrokenSoundFileIsRefusedByNameOrPlayedWithinBoundedMemory)
{
    constexpr std::size_t k20K = 20000;
    struct Case {
        const char* what;
        const char* item;
        std::vector<std::uint8_t> bytes;
        const char* text;             // the fatal text, or null when the race runs
        const char* rename = nullptr; // the item's new name, which SOUND.INI then names
    };
    const Case cases[] = {
        {"1 Hz", "engine.wav", wav_with(1, 1, 16, 2, k20K, k20K), "Couldn't process file engine.wav"},
        {"1,000,000 Hz", "engine.wav", wav_with(1000000, 1, 16, 2, k20K, k20K), "Couldn't process file engine.wav"},
        {"no channels", "engine.wav", wav_with(22050, 0, 16, 0, k20K, k20K), "Couldn't process file engine.wav"},
        {"nine channels", "engine.wav", wav_with(22050, 9, 16, 18, k20K, k20K), "Couldn't process file engine.wav"},
        {"block align 0", "engine.wav", wav_with(22050, 1, 16, 0, k20K, k20K), "Couldn't process file engine.wav"},
        {"24 bits", "engine.wav", wav_with(22050, 1, 24, 3, 19998, 19998), "Couldn't process file engine.wav"},
        {"data past the file's end", "engine.wav", wav_with(22050, 1, 16, 2, 2 * k20K, k20K),
         "Couldn't process file engine.wav"},
        {"16 MiB of data declared in 20 KB", "engine.wav", wav_with(22050, 1, 16, 2, 16u << 20, k20K),
         "Couldn't process file engine.wav"},
        {"an mp3 without a frame", "MUSIC01.MP3", std::vector<std::uint8_t>(k20K, 0x55),
         "Couldn't play file MUSIC01.MP3"},
        // A generated WAV whose PCM bytes hold chance frame headers: a decoder resyncing on
        // them played noise.
        {"a WAV named as the music's mp3", "MUSIC01.MP3", container_item(m_game, "SOUND.IMG", "horn2.wav"),
         "Couldn't play file MUSIC01.MP3"},
        {"an .OGG sound", "engine.wav", wav_with(22050, 1, 16, 2, k20K, k20K),
         "engine.OGG is neither a .wav nor an .mp3 file", "engine.OGG"},
        {"a good WAV at 8,000 Hz", "engine.wav", wav_with(8000, 1, 8, 1, k20K, k20K), nullptr},
        {"as generated", "", {}, nullptr},
    };
    // The container's items as generated: the tones and the radio's files.
    std::vector<respack::Item> items;
    std::vector<gen::SoundTone> tones(std::begin(gen::kSoundTones), std::end(gen::kSoundTones));
    tones.insert(tones.end(), std::begin(gen::kRadioFiles), std::end(gen::kRadioFiles));
    for (const gen::SoundTone& t : tones) {
        items.push_back({t.name, container_item(m_game, "SOUND.IMG", t.name)});
        ASSERT_FALSE(items.back().data.empty()) << t.name;
    }
    std::vector<fs::path> games;
    for (const Case& c : cases) {
        const fs::path game = m_scratch.path() / ("case" + std::to_string(games.size())) / "Game";
        fs::create_directories(game.parent_path());
        fs::copy(m_game, game, fs::copy_options::recursive);
        std::vector<respack::Item> broken = items;
        for (respack::Item& i : broken)
            if (i.name == c.item) {
                i.data = c.bytes;
                if (c.rename)
                    i.name = c.rename;
            }
        respack::write_container(game / "SOUND", respack::pack(broken));
        if (c.rename) {
            const fs::path ini = game / "Ini" / "SOUND.INI";
            std::string text = testsupport::read_text(ini);
            const std::string from = std::string(",") + c.item + ",";
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), std::string(",") + c.rename + ",");
            testsupport::write_text(ini, text);
        }
        games.push_back(game);
    }
    // No picture is looked at: the 3D device draws nothing.
    script("draw_3d off\nframe_ms 25\nquit 10\n");
    m_timeout_seconds = 30;
    const std::vector<RunResult> results = run_side_by_side(games);
    ASSERT_EQ(results.size(), std::size(cases));
    const long generated = results.back().peak_rss_kb;
    EXPECT_GT(generated, 0);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const RunResult& r = results[i];
        if (c.text != nullptr) {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_NE(r.stderr_text.find(c.text), std::string::npos) << r.stderr_text;
        } else {
            EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        }
        EXPECT_LT(r.peak_rss_kb, generated + 64 * 1024) << "kB at its peak, against " << generated << " as generated";
    }
}

// Data files with a damaged count or a missing key: each case's Game folder gets one, and
// ruzi runs a few passes in it, all cases side by side with the product as generated. A
// count past what its section holds stops the game, before anything is made by it, with
// the fatal text naming file, section and key, as do a negative count and a missing key of
// the simple animated objects' file; in BONUS.INI a count the section backs, a negative
// one, a missing name and a missing Count run. No run outlives its time, holds more than
// 64 MB more than the run as generated at its peak (2,000,000,000 animation types would ask
// for 96 GB) or changes the damaged file (a bonus list's missing keys were written back,
// 200 KB in 12 minutes; the AI wrote a missing Count back, the animated objects' reader
// its missing names and a section "[]").
TEST_F(Ruzi, ADamagedDataFileCountIsRefusedByNameOrReadWithinItsFile)
{
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const fs::path&)> damage; // on the file's path
        const char* text;                            // the fatal text, or null when the race runs
    };
    const auto set_key = [](const char* section, const char* key, const char* value) {
        return [=](const fs::path& file) {
            ASSERT_TRUE(plat::write_private_profile_string(section, key, value, file.string().c_str()));
        };
    };
    const auto drop_line = [](const char* line) {
        return [=](const fs::path& file) {
            std::string text = testsupport::read_text(file);
            const std::size_t at = text.find(line);
            ASSERT_NE(at, std::string::npos) << line;
            text.erase(at, text.find('\n', at) + 1 - at);
            testsupport::write_text(file, text);
        };
    };
    const Case cases[] = {
        {"2e9 animation types", "ANMTYPES.INI", set_key("General", "NrAnims", "2000000000"),
         "ANMTYPES.INI, [General] NrAnims=2000000000: more than the"},
        {"2e9 frames of a type", "ANMTYPES.INI", set_key("Type0", "NrFrames", "2000000000"),
         "ANMTYPES.INI, [Type0] NrFrames=2000000000: more than the"},
        {"-1 animation types", "ANMTYPES.INI", set_key("General", "NrAnims", "-1"),
         "Could not allocate -1 anim types!"},
        {"a type's frame missing", "ANMTYPES.INI", drop_line("Frame0="), "ANMTYPES.INI, [Type0] Frame0"},
        {"2e9 repair bonuses", "BONUS.INI", set_key("RepairBonus", "Count", "2000000000"),
         "BONUS.INI, [RepairBonus] Count=2000000000: more than the 4 keys of its section"},
        {"-5 money bonuses", "BONUS.INI", set_key("MoneyBonus", "Count", "-5"), nullptr},
        // An empty name: the race disables the unnamed objects (the money bonuses are off),
        // the AI goes for none of them.
        {"a money bonus's name missing", "BONUS.INI", drop_line("1=pw_5pts_ANIM"), nullptr},
        {"a turbo bonus's name missing", "BONUS.INI", drop_line("1=pw_turbb_ANIM"), nullptr},
        // A race's set-up and its computer racers read the lists alike: a Count missing
        // reads none and is not written back.
        {"the repair bonuses' Count missing", "BONUS.INI", drop_line("Count=3"), nullptr},
        {"2e9 simple animated objects", "ANMOBJ00.INI", set_key("OBJECTS", "COUNT", "2000000000"),
         "ANMOBJ00.INI, [OBJECTS] COUNT=2000000000: more than the"},
        {"-1 simple animated objects", "ANMOBJ00.INI", set_key("OBJECTS", "COUNT", "-1"),
         "ANMOBJ00.INI, [OBJECTS] COUNT=-1: a negative count"},
        {"the mill's name missing", "ANMOBJ00.INI", drop_line("0=MILL"), "ANMOBJ00.INI, [OBJECTS] 0: missing"},
        {"the mill's motion missing", "ANMOBJ00.INI", drop_line("0=DEFAULT;"), "ANMOBJ00.INI, [MILL] 0: missing"},
        {"2e9 stage objects", "E00.ini", set_key("Objects", "Count", "2000000000"),
         "[OBJECTS] COUNT=2000000000: more than the"},
        {"as generated", "", {}, nullptr},
    };
    std::vector<fs::path> games;
    std::vector<std::string> damaged;
    for (const Case& c : cases) {
        const fs::path game = m_scratch.path() / ("case" + std::to_string(games.size())) / "Game";
        fs::create_directories(game.parent_path());
        fs::copy(m_game, game, fs::copy_options::recursive);
        if (c.damage)
            c.damage(game / "Ini" / c.file);
        damaged.push_back(c.damage ? testsupport::read_text(game / "Ini" / c.file) : std::string());
        games.push_back(game);
    }
    // No picture is looked at: the 3D device draws nothing.
    script("draw_3d off\nframe_ms 25\nquit 10\n");
    m_timeout_seconds = 30;
    const std::vector<RunResult> results = run_side_by_side(games);
    ASSERT_EQ(results.size(), std::size(cases));
    const long generated = results.back().peak_rss_kb;
    EXPECT_GT(generated, 0);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const RunResult& r = results[i];
        if (c.text != nullptr) {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_NE(r.stderr_text.find(c.text), std::string::npos) << r.stderr_text;
        } else {
            EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        }
        EXPECT_LT(r.peak_rss_kb, generated + 64 * 1024) << "kB at its peak, against " << generated << " as generated";
        if (c.damage) {
            EXPECT_EQ(testsupport::read_text(games[i] / "Ini" / c.file), damaged[i]) << "the damaged file changed";
        }
    }
}

// A terminate request while the game loads ends it at once, from the signal (a load step
// may run for long without looking at messages): the program's exit code is the shell's
// for SIGTERM, and it ends before the load is done. "At once" is read from the load's own
// log, not from a wall clock that a loaded machine stretches: the request comes as the
// stage's load starts, and the log ends before the load's last step.
TEST_F(Ruzi, ATerminateSignalDuringTheLoadEndsTheGameAtOnce)
{
    const RunResult r = run("Initing game\n");
    EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.stderr_text;
    EXPECT_GE(r.seconds_after_terminate, 0.0) << "no terminate request was sent";
    const std::string log = debug_log();
    EXPECT_NE(log.find("Initing game\n"), std::string::npos);
    EXPECT_EQ(log.find("'init_main' completed."), std::string::npos) << "the load went on";
}

// An 8-bit picture: its indices, rows from the top, and its palette as 0xRRGGBB.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint32_t> palette;
    std::uint32_t rgb(int x, int y) const { return palette[pixels[static_cast<std::size_t>(y * width + x)]]; }
};

IndexedPicture read_indexed(std::span<const std::uint8_t> file)
{
    IndexedPicture p;
    picfile::PcxHeader h;
    std::uint8_t pal[picfile::kPcxPaletteSize] = {};
    if (picfile::pcx_decode(file, h, p.pixels) != picfile::PcxStatus::Ok || !picfile::pcx_read_palette(file, pal))
        return {};
    // The screen's palette: only index 254 is exactly black.
    picfile::pcx_fix_palette(pal);
    p.width = h.width;
    p.height = h.height;
    for (std::size_t i = 0; i < 256; ++i)
        p.palette.push_back(std::uint32_t{pal[3 * i]} << 16 | std::uint32_t{pal[3 * i + 1]} << 8 | pal[3 * i + 2]);
    return p;
}

// The sky picture's column from which the screenshot's upper rows are shown: for each
// offset c, the pixels of rows 0 .. rows-1 that equal the picture's row read from column c
// (wrapped) are counted. Returns the best offset, its count and the best count of the
// offsets more than 8 columns away from it.
struct SkyMatch {
    int offset = -1;
    std::size_t best = 0;
    std::size_t other = 0;
};
SkyMatch match_sky(const Screenshot& shot, const IndexedPicture& sky, int rows)
{
    std::vector<std::size_t> counts(static_cast<std::size_t>(sky.width), 0);
    for (int y = 0; y < rows; ++y) {
        std::vector<std::uint32_t> line(static_cast<std::size_t>(sky.width));
        for (int x = 0; x < sky.width; ++x)
            line[static_cast<std::size_t>(x)] = sky.rgb(x, y);
        const std::uint32_t* row = shot.pixels.data() + static_cast<std::size_t>(y * shot.width);
        for (int c = 0; c < sky.width; ++c) {
            std::size_t n = 0;
            for (int x = 0, s = c; x < shot.width; ++x, s = s + 1 == sky.width ? 0 : s + 1)
                n += row[x] == line[static_cast<std::size_t>(s)] ? 1 : 0;
            counts[static_cast<std::size_t>(c)] += n;
        }
    }
    SkyMatch m;
    for (int c = 0; c < sky.width; ++c)
        if (counts[static_cast<std::size_t>(c)] > m.best) {
            m.best = counts[static_cast<std::size_t>(c)];
            m.offset = c;
        }
    for (int c = 0; c < sky.width; ++c) {
        const int d = std::abs(c - m.offset);
        if (std::min(d, sky.width - d) > 8)
            m.other = std::max(m.other, counts[static_cast<std::size_t>(c)]);
    }
    return m;
}

// The cell a tile was blitted to, from the debug log: the "dest" line after the tile's
// load ("Need to create new texture NAME").
struct Cell {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::optional<Cell> tile_cell(const std::string& log, const std::string& name)
{
    const std::size_t at = log.find("Need to create new texture " + name + "\n");
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t dest = log.find("\ndest ", at);
    Cell c;
    if (dest == std::string::npos ||
        std::sscanf(log.c_str() + dest, "\ndest %d,%d: %d,%d", &c.x0, &c.y0, &c.x1, &c.y1) != 4)
        return std::nullopt;
    return c;
}

} // namespace

// The 256-colour modes in a full-screen start: the ramp device with its 8-bit textures;
// two tweak-mode screenshots with the camera moved aside between them show the sky picture
// of the mode above the horizon, each from its own offset, and the road in the road
// textures' palette colours; F writes the accumulator with the road textures in their
// cells.
TEST_F(Ruzi, ThePaletteModesDrawTheMovingSkyOverTheRoadAndDumpTheAccumulator)
{
    struct Mode {
        const char* resolution;
        int width, height;
        const char* sky;
    };
    for (const Mode& mode : {Mode{"1", 640, 480, "E00_SKY2.pcx"}, Mode{"0", 320, 200, "E00_SKY1.pcx"}}) {
        SCOPED_TRACE(std::string("RESOLUTION ") + mode.resolution);
        fs::remove_all(m_game);
        fs::copy(testsupport::product_dir() / "Game", m_game, fs::copy_options::recursive);
        set("RACER.INI", "HELPDESK", "DEBUGON", "1");
        set("RACER.INI", "HELPDESK", "tweak_mode", "1");
        set("RACER.INI", "PROGRAM", "WINDOWED", "0");
        set("GAME.INI", "OPTIONS", "RESOLUTION", mode.resolution);
        set("GAME.INI", "OPTIONS", "BACKGROUND", "0");
        // A screenshot, L held (the camera's offset moves to the side, so it turns to keep
        // the car in view), a second screenshot, then the texture dump. Each key is held for
        // 100 ms: every key poll moves the scripted clock on, so a frame takes more than its
        // 25 ms and a shorter press can fall between two reads of the key; a held Backspace
        // writes a screenshot each frame, so a press leaves one or more of them.
        script("frame_ms 25\nkey 9000 08 down\nkey 9100 08 up\nkey 9200 L down\nkey 11000 L up\n"
               "key 12000 08 down\nkey 12100 08 up\nkey 12500 F down\nkey 12600 F up\nquit 520\n");
        const RunResult r = run();
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        const std::string log = debug_log();

        // The ramp device: the GUID its description lists is the one created.
        const std::size_t ramp = log.find("D3DDevice Name : <Ramp Emulation>\n");
        ASSERT_NE(ramp, std::string::npos) << log.substr(0, 4000);
        unsigned guid = 0;
        const std::size_t guid_line = log.find("D3DDevice GUID : ", ramp);
        ASSERT_NE(guid_line, std::string::npos);
        ASSERT_EQ(std::sscanf(log.c_str() + guid_line, "D3DDevice GUID : %u", &guid), 1);
        EXPECT_NE(log.find("Creating d3d_device with GUID:" + std::to_string(guid) + "\n"), std::string::npos);
        EXPECT_NE(log.find("TXF_8BPP_RAMP selected = "), std::string::npos);

        const IndexedPicture sky = read_indexed(container_item(m_game, "STAGE.IMG", mode.sky));
        ASSERT_GE(sky.width, mode.width) << mode.sky;
        std::vector<fs::path> shots;
        for (const auto& e : fs::directory_iterator(m_game))
            if (e.path().extension() == ".bmp" && e.path().filename().string().rfind("lvl00_", 0) == 0)
                shots.push_back(e.path());
        std::sort(shots.begin(), shots.end());
        // The first comes from the first press, the last from the second (three seconds on).
        ASSERT_GE(shots.size(), 2u);
        ASSERT_LE(shots.size(), 4u);
        // The strip's rows: the upper two thirds of the screen.
        const int rows = mode.height - mode.height / 3;
        std::vector<int> offsets;
        for (const fs::path& file : shots) {
            SCOPED_TRACE(file.filename().string());
            const Screenshot shot = read_screenshot(file);
            ASSERT_EQ(shot.width, mode.width);
            ASSERT_EQ(shot.height, mode.height);
            // Every pixel is a colour of the game palette.
            const std::set<std::uint32_t> palette(sky.palette.begin(), sky.palette.end());
            EXPECT_EQ(std::count_if(shot.pixels.begin(), shot.pixels.end(),
                                    [&](std::uint32_t p) { return palette.count(p) == 0; }),
                      0);
            // The sky's rows from one offset, clearly more of them than from any other offset
            // (its clouds show where the window starts).
            const SkyMatch m = match_sky(shot, sky, rows);
            const std::size_t all = static_cast<std::size_t>(rows * mode.width);
            EXPECT_GT(m.best, all / 20) << "offset " << m.offset << " other " << m.other;
            EXPECT_GT(m.best, m.other + static_cast<std::size_t>(mode.width / 4))
                << "offset " << m.offset << " best " << m.best << " other " << m.other;
            offsets.push_back(m.offset);
            // Below the horizon: the road's grey and the land's green, the palette entries of
            // E00_RD1 and E00_RD2, cover much of the lower half.
            std::size_t road = 0;
            for (std::size_t i = shot.pixels.size() / 2; i < shot.pixels.size(); ++i)
                road += shot.pixels[i] == 0x999999u || shot.pixels[i] == 0x339933u ? 1 : 0;
            EXPECT_GT(road, shot.pixels.size() / 2 / 4);
        }
        ASSERT_EQ(offsets.size(), shots.size());
        EXPECT_NE(offsets.front(), offsets.back()) << "the turn scrolls the sky";

        // PICTURE.PCX: the accumulator, each road texture in the cell it was blitted to
        // (only its own colours there, the most frequent one first).
        const std::vector<std::uint8_t> dump_file = testsupport::read_bytes(m_game / "PICTURE.PCX");
        const IndexedPicture dump = read_indexed(dump_file);
        ASSERT_EQ(dump.width, 512);
        ASSERT_EQ(dump.height, 512);
        for (const char* road : {"E00_RD1", "E00_RD2", "E00_RD3", "E00_RD4"}) {
            SCOPED_TRACE(road);
            const IndexedPicture picture =
                read_indexed(container_item(m_game, "STAGE.IMG", std::string(road) + ".pcx"));
            ASSERT_GT(picture.width, 0);
            const std::optional<Cell> cell = tile_cell(log, std::string(road) + ".PCX");
            ASSERT_TRUE(cell.has_value());
            const auto most = [](const std::vector<std::uint8_t>& px) {
                std::array<std::size_t, 256> n = {};
                for (std::uint8_t i : px)
                    ++n[i];
                return std::max_element(n.begin(), n.end()) - n.begin();
            };
            const std::set<std::uint8_t> own(picture.pixels.begin(), picture.pixels.end());
            std::vector<std::uint8_t> in_cell;
            for (int y = cell->y0; y < cell->y1; ++y)
                for (int x = cell->x0; x < cell->x1; ++x)
                    in_cell.push_back(dump.pixels[static_cast<std::size_t>(y * dump.width + x)]);
            EXPECT_EQ(std::count_if(in_cell.begin(), in_cell.end(), [&](std::uint8_t i) { return own.count(i) == 0; }),
                      0);
            EXPECT_EQ(most(in_cell), most(picture.pixels));
        }
    }
}

// A whole race in the 256-colour mode at 640 x 480, driven by the run script to its finish.
TEST_F(Ruzi, APaletteModeRaceIsDrivenToItsFinish)
{
    set("RACER.INI", "HELPDESK", "DEBUGON", "0"); // a long run: no log
    set("RACER.INI", "PROGRAM", "WINDOWED", "0");
    set("GAME.INI", "OPTIONS", "RESOLUTION", "1");
    set("GAME.INI", "OPTIONS", "NRLAPS", "1");
    script("frame_ms 50\ndrive\nquit 1600\n");
    m_timeout_seconds = 600;
    const RunResult r = run();
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(get("GAME.INI", "PLAYER", "finished"), "1");
    EXPECT_EQ(get("GAME.INI", "PLAYER", "lapcount"), "1");
}
