// The race load's own steps on a scratch game folder.
#include <gtest/gtest.h>

#include <plat/d3d_recording.hpp>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/damage.hpp"
#include "fixture.hpp"
#include "game/race/race_load.hpp"
#include "game/race/race_timers.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/fileio.hpp"

namespace {

class RaceLoad : public gametest::GameFolder {
protected:
    // The timers are global, so they are cleared before each test as well as after it.
    void SetUp() override
    {
        GameFolder::SetUp();
        reset_race_timers_for_tests();
    }
    void TearDown() override { reset_race_timers_for_tests(); }

    // A race on stage 1 ("E07", 95 s) of the game type and difficulty, GAME.INI [PLAYER]
    // holding the lines given.
    void race(int game_type, int difficulty, std::initializer_list<std::string> player_lines)
    {
        // A test may call race() several times; each call starts a new case and writes GAME.INI
        // afresh, so keys from the call before do not linger.
        new_case();
        std::string text = "[PLAYER]\r\n";
        for (const auto& l : player_lines)
            text += l + "\r\n";
        write_ini("GAME.INI", text);
        config_files().Register(gameini::kFileName, kGameSettings);
        // A decoy in slot 0: code that took the wrong stage would show 30 seconds or an E00 key
        // instead of those of E07.
        StageRecord other;
        other.name = "E00";
        other.seconds = 30;
        StageRecord stage;
        stage.name = "E07";
        stage.seconds = 95;
        g_RaceInfo.stages = {other, stage};
        g_RaceInfo.etappe = 1;
        g_RaceInfo.game_type = game_type;
        g_RaceInfo.difficulty = difficulty;
    }
};
using RaceLoadDeathTest = RaceLoad;

TEST_F(RaceLoad, EtappeTimerSetsTheStageAndChaseTimersWithoutStartingThem)
{
    // Every game type's key is present for stage E07 and E00 and several difficulties,
    // so a wrong format, stage or difficulty reads another value.
    const std::initializer_list<std::string> keys = {
        "E07_ChaseTime_Quickrace1=111000",    "E07_ChaseTime_Championship1=122000", "E07_ChaseTime_Adventure1=133000",
        "E07_ChaseTime_Quickrace2=211000",    "E00_ChaseTime_Championship1=9000",   "E07_ChaseTime_Adventure0=5000",
        "e07_chasetime_championship2=222000",
    };
    // The key is built from the stage name, the word for the game type (0 Quickrace, 1
    // Championship, 2 Adventure) and the difficulty digit. Type 0 at difficulty 2 therefore reads
    // E07_ChaseTime_Quickrace2, 211000. Type 1 at difficulty 2 has its key in lower case, so the
    // lookup must ignore case, and type 2 at difficulty 2 falls back to the default.
    struct Case {
        int game_type;
        int difficulty;
        int chase_ms;
    };
    const Case cases[] = {
        {0, 1, 111000}, {1, 1, 122000}, {2, 1, 133000},
        {0, 2, 211000}, {1, 2, 222000}, {2, 2, kDefaultChaseTimeMs}, // no key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "game type " << c.game_type << " difficulty " << c.difficulty);
        // Without this the timers set up by the row before could satisfy the checks of this one.
        reset_race_timers_for_tests();
        race(c.game_type, c.difficulty, keys);
        init_etappe_timer();
        const RaceTimer& stage = RaceTimers[0];
        // The stage record holds seconds and the timer milliseconds: 95 * 1000. This timer counts
        // up, the chase timer down.
        EXPECT_EQ(stage.duration, 95000);
        EXPECT_EQ(stage.count_down, 0);
        EXPECT_EQ(stage.initialised, 1);
        // Set up but not running: initialised is 1 while the start tick still holds its marker, so
        // time spent loading is not taken off the race.
        EXPECT_EQ(stage.start_tick, kTimerNotStarted);
        const RaceTimer& chase = RaceTimers[18];
        EXPECT_EQ(chase.duration, c.chase_ms);
        EXPECT_NE(chase.count_down, 0);
        EXPECT_EQ(chase.initialised, 1);
        EXPECT_EQ(chase.start_tick, kTimerNotStarted);
        EXPECT_EQ(clock_get_timer(18), c.chase_ms); // the full time left until it starts
    }
}

TEST_F(RaceLoad, AChaseTimeBelowOneIsSixMinutes)
{
    // Zero and a negative number are below one, and an empty or wordy value holds no number; all
    // four end at 6 * 60 * 1000 = 360000 ms.
    for (const char* value : {"0", "-5000", "", "soon"}) {
        SCOPED_TRACE(value);
        race(0, 0, {std::string("E07_ChaseTime_Quickrace0=") + value});
        EXPECT_EQ(read_chase_time(), 360000);
    }
    // One is the smallest value taken as it stands, which fixes the limit at below 1 and not at 1.
    race(0, 0, {"E07_ChaseTime_Quickrace0=1"});
    EXPECT_EQ(read_chase_time(), 1);
}

TEST_F(RaceLoadDeathTest, AGameTypeOutsideTheThreeIsFatal)
{
    // The two values next to the valid range 0 to 2, one on each side.
    for (int type : {3, -1}) {
        race(type, 0, {"E07_ChaseTime_Quickrace0=1000"});
        // The exit takes place in a child process, so the loop goes on to the second type. The
        // pattern accepts any line number in the message.
        EXPECT_EXIT(init_etappe_timer(), ::testing::ExitedWithCode(1),
                    "race_load.cpp\\([0-9]+\\) : No valid gametype set!");
    }
}

// The race's render states and projection on a recording device.
class RaceRenderStates : public gametest::RecordingDevice {
protected:
    // The display mode and the filter are globals that the tests change, so they go back to
    // palette mode and no filter for whatever runs next.
    void TearDown() override
    {
        RecordingDevice::TearDown();
        g_PaletteMode = true;
        g_HiColourMode = false;
        g_RaceInfo.filter = 0;
    }
    // Spells a call as the recording device logs it: the state number, then the value, both in
    // decimal.
    static std::string state(int s, int v) { return "SetRenderState " + std::to_string(s) + " " + std::to_string(v); }
};

TEST_F(RaceRenderStates, BlendingFilteringAndShadingByDisplayMode)
{
    // In hi-colour mode filter 2 gives linear magnification, and 0 and 1 both give nearest. The
    // palette row also asks for filter 2, to show that the setting has no effect there.
    struct Case {
        bool hi_colour;
        int filter;
        int blend;
        int mag_filter; // 0: no filter call
    };
    const Case cases[] = {
        {true, 2, plat::D3DTBLEND_MODULATE, plat::D3DFILTER_LINEAR},
        {true, 1, plat::D3DTBLEND_MODULATE, plat::D3DFILTER_NEAREST},
        {true, 0, plat::D3DTBLEND_MODULATE, plat::D3DFILTER_NEAREST},
        {false, 2, plat::D3DTBLEND_COPY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hi-colour " << c.hi_colour << " FILTER " << c.filter);
        g_HiColourMode = c.hi_colour;
        g_PaletteMode = !c.hi_colour;
        g_RaceInfo.filter = c.filter;
        d3d_device.mipmapping = 0;
        // Another blend and flat shading first, so the cache has something to change.
        d3d_device.set_texture_blend(plat::D3DTBLEND_DECAL);
        d3d_device.set_shade_mode(plat::D3DSHADE_FLAT);
        // The two calls above are in the recording too; clearing it leaves just what
        // set_game_render_states sends.
        m_rec->clear();
        set_game_render_states();
        EXPECT_EQ(d3d_device.texture_blend, c.blend);
        EXPECT_EQ(m_rec->count(state(plat::D3DRENDERSTATE_TEXTUREMAPBLEND, c.blend)), 1u);
        if (c.mag_filter != 0) {
            EXPECT_EQ(m_rec->count(state(plat::D3DRENDERSTATE_TEXTUREMAG, c.mag_filter)), 1u);
            EXPECT_EQ(m_rec->count(state(plat::D3DRENDERSTATE_SHADEMODE, plat::D3DSHADE_GOURAUD)), 1u);
            EXPECT_EQ(d3d_device.shade_mode, static_cast<int>(plat::D3DSHADE_GOURAUD));
        } else {
            // Palette mode stops after the blending.
            EXPECT_EQ(m_rec->count("SetRenderState " + std::to_string(plat::D3DRENDERSTATE_TEXTUREMAG) + " "), 0u);
            EXPECT_EQ(m_rec->count("SetRenderState " + std::to_string(plat::D3DRENDERSTATE_SHADEMODE) + " "), 0u);
        }
        // A second call changes nothing the cache knows.
        m_rec->clear();
        // The device remembers the last blend, so setting the same one again must not reach the
        // recording.
        set_game_render_states();
        EXPECT_EQ(m_rec->count(state(plat::D3DRENDERSTATE_TEXTUREMAPBLEND, c.blend)), 0u);
    }
}

TEST_F(RaceRenderStates, ProjectionIsTheRaceFieldOfView)
{
    m_rec->clear();
    set_race_projection();
    // Transform 3 is Direct3D's projection matrix.
    EXPECT_EQ(m_rec->count("SetTransform 3"), 1u);
    D3DMATRIX expected;
    // The first number works out at about 1.3333, and the angle 0.375 * pi at about 1.1781
    // radians, which is 67.5 degrees.
    d3d_projection_matrix(expected, 0.5f / 0.375f, 12500.0f, 0.375f * std::numbers::pi_v<float>);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(d3d_device.projection.m(r, c), expected.m(r, c)) << r << "," << c;
}

// The 3D library's start for the race: the race's table sizes, the texture source and
// colour key of hi-colour mode, and alpha blending kept only where the device can blend.
TEST_F(RaceRenderStates, TheLibraryStartKeepsAlphaBlendingOnlyWhereTheDeviceBlends)
{
    // alpha_after is the option after the start, which began at 1 in each row. The logged texts
    // must be in debug.txt and the not_logged ones absent, so a row also shows which branch ran.
    struct Case {
        const char* what;
        bool hi_colour;
        bool caps_fail;
        int alpha_after;
        std::vector<std::string> logged;
        std::vector<std::string> not_logged;
    };
    const Case cases[] = {
        {"hi-colour",
         true,
         false,
         1,
         {"Initing textures 100\n", "Initing objects 3500\n", "Checking alpha blending capabalities...\n",
          "Alpha blending supported.\n", "BOTHINVSRCALPHA source blend mode supported.\n",
          "ONE destination blend mode supported.\n"},
         {"not supported"}},
        {"caps refused",
         true,
         true,
         0,
         {"Can't get alpha caps: alpha blending disabled.\n"},
         {"Alpha blending supported.", "blend mode"}},
        {"palette", false, false, 0, {"loading background pic\n"}, {"Checking alpha", "blend mode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        new_case();
        // Absent texts are checked over the whole log, so it has to start empty: "Checking alpha"
        // from the hi-colour row would fail the palette row.
        quor_detail::reset_debug_log_for_tests();
        set_debug_output(0, 1);
        game_body().debug = 1;
        g_HiColourMode = c.hi_colour;
        g_PaletteMode = !c.hi_colour;
        // Starts switched on, so a 0 afterwards must come from the library start.
        g_GfxOptions.alpha_blending = 1;
        g_SrcBlendCaps = g_DestBlendCaps = 0;
        // Source 0 is set beforehand, so the 1 expected in hi-colour mode is the library start's
        // doing.
        d3d_set_texture_source(0);
        if (c.caps_fail)
            m_rec->fail("GetCaps", plat::D3DERR_INITFAILED, 1);
        // The palette modes add the accumulator picture of the stage's container.
        const auto stage = testsupport::product_dir() / "Game" / "STAGE.IMG";
        // The container has to be open before init_3d_library, which in palette mode loads
        // init.pcx from it into texture 0; it is closed again once the picture has been checked.
        if (!c.hi_colour) {
            ASSERT_TRUE(xvga_init_fileio(nullptr, stage.string().c_str()));
        }
        m_rec->clear();
        init_3d_library();
        // Log output is on just for the library start and is switched off before debug.txt is
        // read.
        set_debug_output(0, 0);
        if (!c.hi_colour) {
            ASSERT_NE(d3d_get_texture(0), nullptr);
            EXPECT_STREQ(d3d_get_texture(0)->name.get(), "init.pcx");
            xvga_exit_fileio();
        }
        EXPECT_EQ(_d3d_mesh_ptr.size(), 1500);
        EXPECT_EQ(_d3d_texture_ptr.size(), 100);
        EXPECT_EQ(_d3d_objects.size(), 3500);
        EXPECT_EQ(d3d_object_mode, 0);
        EXPECT_EQ(g_GfxOptions.alpha_blending, c.alpha_after);
        EXPECT_EQ(d3d_texture_source, c.hi_colour ? 1 : 0);
        EXPECT_EQ(d3d_texture_partition, c.hi_colour ? 16.0f : 6.0f);
        // Hi-colour mode asks the device once, even when the answer is a failure. Palette mode
        // does not ask and turns alpha blending off regardless.
        EXPECT_EQ(m_rec->count("GetCaps"), c.hi_colour ? 1u : 0u);
        const std::string log = testsupport::read_text("debug.txt");
        for (const std::string& l : c.logged)
            EXPECT_NE(log.find(l), std::string::npos) << l;
        for (const std::string& l : c.not_logged)
            EXPECT_EQ(log.find(l), std::string::npos) << l;
        // Frees the tables the start allocated, so the next row builds its own, and puts back the
        // partition and object mode, which the start changes to 6 in palette mode and to 0.
        _d3d_mesh_ptr.destroy();
        d3d_exit_objects();
        free_damage_objects();
        d3d_set_texture_partition(16.0f);
        d3d_set_object_mode(1);
    }
    game_body().debug = 0;
    g_GfxOptions.alpha_blending = 0;
}

using RaceRenderStatesDeathTest = RaceRenderStates;

TEST_F(RaceRenderStatesDeathTest, ARefusedStateIsFatalWithItsKind)
{
    g_HiColourMode = true;
    g_PaletteMode = false;
    // A different blend first: if the device already remembered MODULATE, the call would be
    // skipped and the refusal would not be met.
    d3d_device.set_texture_blend(plat::D3DTBLEND_DECAL);
    m_rec->fail(state(plat::D3DRENDERSTATE_TEXTUREMAPBLEND, plat::D3DTBLEND_MODULATE), plat::D3DERR_INITFAILED);
    EXPECT_EXIT(set_game_render_states(), ::testing::ExitedWithCode(1), "\\*BLENDING\\* error setting render state <");
    // The first exit ended a child process and not this one, so the projection can be tried here
    // as well. Its failure is reported under the kind FOG and names a transform state instead of a
    // render state.
    m_rec->fail("SetTransform 3", plat::D3DERR_INITFAILED);
    EXPECT_EXIT(set_race_projection(), ::testing::ExitedWithCode(1), "\\*FOG\\* error setting transform state <");
}

} // namespace
