#pragma once
// A scratch game folder with Ini\ and the game's globals set back, for the loader tests.
#include <gtest/gtest.h>
#include <plat/d3d_recording.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine_fixture.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_display.hpp"
#include "game/race/race_result.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "game/race/vehicle_data.hpp"
#include "quorsupport/assert.hpp"
#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

namespace gametest {

// INI text from lines, with CRLF line ends.
inline std::string ini(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

class GameFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAssertHandler(ThrowAssertion);
        set_config_folder("Ini");
        set_ini_path("Ini");
        CQuorSettings::SetIniFolder("Ini");
        // The 2D layer as at program start: its resolution decides what some loaders read
        // (the low-resolution wait pictures), whatever test ran before.
        xvga_reset_for_tests();
        // The display values as at program start (palette mode), whatever test set them.
        g_PaletteMode = true;
        g_HiColourMode = false;
        reset_state();
    }

    // A fresh folder for one case: the parsed-INI cache is keyed by full path, so every
    // case of a table gets its own.
    void new_case()
    {
        ++m_case;
        const auto dir = m_scratch.path() / ("case" + std::to_string(m_case));
        std::filesystem::create_directories(dir / "Ini");
        testsupport::enter_folder(dir);
        reset_state();
    }

    static void reset_state()
    {
        config_files().Clear();
        reset_race_setup_for_tests();
        reset_game_body_for_tests();
        g_RaceResult = RaceResult();
        reset_vehicle_data_for_tests();
    }

    static void write_ini(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories("Ini");
        testsupport::write_text(std::filesystem::path("Ini") / name, text);
    }
    static std::string read_ini(const std::string& name)
    {
        return testsupport::read_text(std::filesystem::path("Ini") / name);
    }

    testsupport::ScratchDir m_scratch;
    int m_case = 0;
};

// The 3D library, the 2D layer's test screen and the device factory as before a test.
inline void end_device()
{
    exit_d3dlib();
    xvga_reset_for_tests();
    plat::set_direct3d_factory(nullptr);
}

// Before that, what a test of the stage engine started: the engine with its physics world,
// the road's chunks and the 3D objects.
inline void end_stage_engine()
{
    rceng_exit_engine();
    engine_test::forget_physics_world();
    g_road.m_chunks.destroy();
    g_chunks.destroy();
    d3d_exit_objects();
    end_device();
}

// The game folder with the 3D library started on a recording device over the 2D layer's
// test screen.
class RecordingDevice : public GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        ASSERT_EQ(xvga_start_test_screen(), 1);
        d3d_set_screen(d3d_screen_info{});
        plat::set_direct3d_factory(plat::recording_direct3d_factory(m_rec));
        d3d_use_alternate_device(0); // the hardware device, whatever a start-up test chose
        init_d3dlib(1, 10, 10, 4096);
    }
    void TearDown() override { end_device(); }

    std::shared_ptr<plat::D3DRecorder> m_rec = std::make_shared<plat::D3DRecorder>();
};

} // namespace gametest
