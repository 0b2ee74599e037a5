// The stage's fog and weather on a recording 3D device: the states set_fog and fog_off
// send in their order, the fog zones of triggers 16 and 17, the rain and snow systems.
#include <gtest/gtest.h>
#include <plat/d3d_recording.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "engine/rceng.hpp"
#include "fixture.hpp"
#include "game/race/stand_ins.hpp"
#include "game/race/track_triggers.hpp"

namespace {

// Tests the stage's fog and weather by comparing what reaches a recording 3D device and the
// recorded particle calls with exact lists. A test writes a stage INI file, clears the recording,
// calls set_fog(), fog_off(), set_weather() or a trigger handler, and then checks the calls and
// the device's stored state. The fog settings are read once and then kept, so a case that needs a
// different file has to reset the track triggers first. Stage number, particle option and player
// object are globals that the fixture sets back.
class StageFog : public gametest::RecordingDevice {
protected:
    void SetUp() override
    {
        RecordingDevice::SetUp();
        reset_track_triggers_for_tests();
        reset_trigger_seams_for_tests();
        new_case();
    }
    void TearDown() override
    {
        reset_track_triggers_for_tests();
        reset_trigger_seams_for_tests();
        g_player_object = -1;
        RecordingDevice::TearDown();
        // A stage number left at 12 would make a later test look for another INI file, and a
        // particle option left on would add calls to its list.
        g_RaceInfo.etappe = 0;
        g_GfxOptions.particles = 0;
    }
    std::vector<std::string> Fog() const
    {
        std::vector<std::string> out;
        // Keeps the fog-related calls in the order they were sent. rfind(text, 0) == 0 tests for a
        // prefix, and the space after 28 and 34 stops longer state numbers from matching.
        for (const std::string& c : m_rec->calls)
            if (c.rfind("SetRenderState 28 ", 0) == 0 || c.rfind("SetRenderState 34 ", 0) == 0 ||
                c.rfind("SetLightState", 0) == 0 || c.rfind("SetBackground", 0) == 0 || c.rfind("SetMaterial", 0) == 0)
                out.push_back(c);
        return out;
    }
};

std::string Colour(D3DCOLOR c)
{
    return "SetRenderState 34 " + std::to_string(c);
}

TEST_F(StageFog, SetFogSendsTheStagesFogInOrderReadOnce)
{
    struct Case {
        int etappe;
        const char* file; // null: no file
        D3DCOLOR colour;
        const char* start;
        const char* end;
    };
    // Red 10, green 20 and blue 30 pack into 0x0A141E. Stage 3 has no file and shows the defaults:
    // 200 for each colour and a range of 500 to 1500.
    const Case cases[] = {
        {0, "Etappe00.ini", 0x0A141E, "800.5", "4000"},
        {3, nullptr, 0xC8C8C8, "500", "1500"},
        {12, "Etappe12.ini", 0x0A141E, "800.5", "4000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.etappe);
        new_case();
        // Drops the settings kept from the previous case; without it the next stage would still
        // get the old fog.
        reset_track_triggers_for_tests();
        g_RaceInfo.etappe = c.etappe;
        if (c.file)
            testsupport::write_text(std::string("Ini/") + c.file,
                                    gametest::ini({"[Fog]", "Enable=1", "StartDepth=800.5", "EndDepth=4000", "Red=10",
                                                   "Green=20", "Blue=30"}));
        // The order is part of the check: the material comes first, then the switch and colour,
        // the light states, and the background last.
        const std::vector<std::string> want = {"SetMaterial 1",
                                               "SetRenderState 28 1",
                                               Colour(c.colour),
                                               "SetLightState 7 0.8",
                                               std::string("SetLightState 5 ") + c.start,
                                               std::string("SetLightState 6 ") + c.end,
                                               "SetLightState 4 3",
                                               "SetBackground 0 2"};
        m_rec->clear();
        set_fog();
        EXPECT_EQ(Fog(), want);
        const plat::D3DMATERIAL& m = d3d_background_material()->material;
        // The factor is 1/255 rounded, so red 10 becomes about 0.0392. The background takes the
        // fog's colour, which lets distant objects fade into it.
        EXPECT_FLOAT_EQ(m.ambient.r, static_cast<float>((c.colour >> 16) & 0xFF) * 0.00392157f);
        EXPECT_FLOAT_EQ(m.diffuse.g, static_cast<float>((c.colour >> 8) & 0xFF) * 0.00392157f);
        EXPECT_FLOAT_EQ(m.diffuse.b, static_cast<float>(c.colour & 0xFF) * 0.00392157f);
        // Read once: a changed file changes nothing before the next run.
        testsupport::write_text("Ini/Etappe" + std::string(c.etappe < 10 ? "0" : "") + std::to_string(c.etappe) +
                                    ".ini",
                                gametest::ini({"[Fog]", "StartDepth=1", "EndDepth=2", "Red=0"}));
        m_rec->clear();
        // For stage 3 the file has just appeared where there was none. The defaults still stand,
        // so the absence of a file is remembered too.
        set_fog();
        EXPECT_EQ(Fog(), want);
    }
}

TEST_F(StageFog, FogOffChangesOnlyTheEnableState)
{
    testsupport::write_text("Ini/Etappe00.ini", gametest::ini({"[Fog]", "StartDepth=800.5", "Red=10"}));
    set_fog();
    m_rec->clear();
    // The second call gives the list to compare with, taken when the fog is already set up.
    set_fog();
    std::vector<std::string> on = Fog();
    m_rec->clear();
    fog_off();
    std::vector<std::string> off = Fog();
    ASSERT_EQ(on.front(), "SetMaterial 1");
    // fog_off() does not send the material again. Apart from that and the switch value 0, its
    // calls must equal those of set_fog(), colour and depths included.
    on.erase(on.begin());
    ASSERT_EQ(on.front(), "SetRenderState 28 1");
    on.front() = "SetRenderState 28 0";
    EXPECT_EQ(off, on);
    EXPECT_EQ(d3d_device.fog_enable, 0);
    // The depth from the file survives the switch-off.
    EXPECT_EQ(d3d_device.fog_start, 800.5f);
}

TEST_F(StageFog, TheFogZonesActForThePlayerOnly)
{
    testsupport::write_text("Ini/Etappe00.ini", gametest::ini({"[Fog]", "Red=10"}));
    set_fog();
    g_player_object = 7;
    m_rec->clear();
    // A handler receives the number of the object that hit the trigger. Object 3 is not the
    // player, so nothing may reach the device.
    get_trigger_handler(17)(3);
    get_trigger_handler(16)(3);
    EXPECT_TRUE(m_rec->calls.empty());

    get_trigger_handler(17)(7);
    // The zone begins by switching the fog off, and then leaves its own colour and range in the
    // device.
    EXPECT_EQ(m_rec->calls.front(), "SetRenderState 28 0");
    EXPECT_EQ(d3d_device.fog_color, 0xC8C8FFu);
    EXPECT_EQ(d3d_device.fog_start, 3.5f);
    EXPECT_EQ(d3d_device.fog_end, 1000.0f);
    // Blue 255 times 0.00392157 is slightly more than 1, so the comparison has to allow for
    // rounding.
    EXPECT_FLOAT_EQ(d3d_background_material()->material.diffuse.b, 1.0f);
    EXPECT_EQ(m_rec->count("SetBackground"), 2u);
    EXPECT_EQ(g_FogPulse.active, 0);

    get_trigger_handler(16)(7);
    // Trigger 16 moves the range out to 1000 to 3000 and fills in the pulse's values without
    // making it active.
    EXPECT_EQ(d3d_device.fog_start, 1000.0f);
    EXPECT_EQ(d3d_device.fog_end, 3000.0f);
    EXPECT_EQ(g_FogPulse.blue, 255);
    EXPECT_EQ(g_FogPulse.interval, 1);
    // Nothing switches the pulse on, so its step changes nothing.
    m_rec->clear();
    EXPECT_EQ(fog_pulse_step(), 0);
    EXPECT_TRUE(m_rec->calls.empty());
}

using StageFogDeathTest = StageFog;

TEST_F(StageFogDeathTest, ARefusedFogStateOrBackgroundIsFatal)
{
    // Each refusal is installed in the dying child only.
    EXPECT_EXIT(
        {
            m_rec->fail("SetLightState 5", plat::D3DERR_INITFAILED);
            set_fog();
        },
        ::testing::ExitedWithCode(1), "\\*FOG\\* error setting render state <D3DERR_INITFAILED>");
    // fog_off() sends the background as well, so a refusal there ends the process just as it would
    // in set_fog().
    EXPECT_EXIT(
        {
            m_rec->fail("SetBackground", plat::D3DERR_INITFAILED);
            fog_off();
        },
        ::testing::ExitedWithCode(1), "error setting material as background <D3DERR_INITFAILED>");
}

TEST_F(StageFog, WeatherMakesTheStagesRainAndSnowSystems)
{
    struct Case {
        std::initializer_list<std::string> lines;
        int particles;
        std::vector<std::string> calls;
    };
    // EnableRain=2 counts as on. With particles at 0 the systems are still created, but not added.
    // Snow without a SnowType uses the name Snow, and a file without a [Weather] section creates
    // nothing.
    const Case cases[] = {
        {{"[Weather]", "EnableRain=1", "RainType=Rain", "EnableSnow=0"},
         1,
         {"particle system Rain 150 0 40 100", "add particle system 1"}},
        {{"[Weather]", "EnableRain=2", "RainType=Drizzle", "EnableSnow=1", "SnowType=Flakes"},
         0,
         {"particle system Drizzle 150 0 40 100", "particle system Flakes 200 0 40 100"}},
        {{"[Weather]", "EnableSnow=1"}, 1, {"particle system Snow 200 0 40 100", "add particle system 1"}},
        {{"[Fog]", "Enable=1"}, 1, {}},
    };
    for (const Case& c : cases) {
        new_case();
        reset_track_triggers_for_tests();
        // Empties the recorded particle calls, which would otherwise pile up from case to case.
        reset_trigger_seams_for_tests();
        g_GfxOptions.particles = c.particles;
        testsupport::write_text("Ini/Etappe00.ini", gametest::ini(c.lines));
        set_weather();
        EXPECT_EQ(trigger_seam_calls(), c.calls) << *c.lines.begin();
    }
}

TEST_F(StageFog, TheSampleStageHasFogAndRain)
{
    // Uses the stage file of the product folder, so a change to its fog or weather values has to
    // be matched here. copy_file() throws if the file is not there, which fails the test at once.
    std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "Etappe00.ini", "Ini/Etappe00.ini");
    // Needed for the "add particle system" call in the list below.
    g_GfxOptions.particles = 1;
    set_fog();
    EXPECT_EQ(d3d_device.fog_enable, 1);
    EXPECT_EQ(d3d_device.fog_color, (170u << 16) | (185u << 8) | 200u);
    EXPECT_EQ(d3d_device.fog_start, 600.0f);
    EXPECT_EQ(d3d_device.fog_end, 2400.0f);
    set_weather();
    EXPECT_EQ(trigger_seam_calls(),
              (std::vector<std::string>{"particle system Rain 150 0 40 100", "add particle system 1"}));
}

} // namespace
