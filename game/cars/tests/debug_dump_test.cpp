// The developer's texture dump after textures are loaded on the 3D library (recording
// device on the 2D layer's test screen, the generated D3DTEST container).
#include <gtest/gtest.h>

#include <plat/d3d_recording.hpp>

#include <filesystem>
#include <memory>

#include "dx3d/device.hpp"
#include "dx3d/texture.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/car_controls.hpp"
#include "game/race/game_display.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/texture_dump.hpp"
#include "plat/window.hpp"
#include "recording_vehicle.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"

namespace {

class TextureDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(xvga_start_test_screen(), 1);
        d3d_set_screen(d3d_screen_info{});
        plat::set_direct3d_factory(plat::recording_direct3d_factory(std::make_shared<plat::D3DRecorder>()));
        init_d3dlib(1, 10, 10, 4096);
        const auto res = testsupport::product_dir() / "Game" / "D3DTEST.IMG";
        ASSERT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
        d3d_init_textures(20);
        d3d_set_texture_source(1);
        d3d_device.minimum_texture_size = 16;
        g_HiColourMode = true;
        g_PaletteMode = false;
    }
    void TearDown() override
    {
        exit_d3dlib();
        xvga_exit_fileio();
        xvga_reset_for_tests();
        plat::set_direct3d_factory(nullptr);
        g_HiColourMode = false;
        g_PaletteMode = true;
    }
    testsupport::ScratchDir m_dir;
};

// One line per used texture with its loaded size and three bytes a texel, then the count
// and the sum; a freed slot is left out.
TEST_F(TextureDump, HiColourWritesEveryUsedTextureAndTheTotal)
{
    ASSERT_EQ(d3d_add_texture("tex64", -1), 0);
    ASSERT_EQ(d3d_add_texture("mip96", 32), 1);
    ASSERT_EQ(d3d_add_texture("keyed", -1), 2);
    ASSERT_EQ(d3d_add_texture("mip96", 16), 3);
    _d3d_texture_ptr.free(2);
    debug_dump_textures();
    EXPECT_EQ(testsupport::read_text("TEXTURE.TXT"), "tex64\t\t(64x64)\t(12288 bytes)\n"
                                                     "mip96\t\t(32x32)\t(3072 bytes)\n"
                                                     "mip96\t\t(16x16)\t(768 bytes)\n"
                                                     "textures on device : \t3\t\t(16128 bytes)\n");

    // Without textures only the total line, and a second dump replaces the first.
    for (int i = 0; i < 4; ++i)
        if (_d3d_texture_ptr.get_used(i))
            _d3d_texture_ptr.free(i);
    debug_dump_textures();
    EXPECT_EQ(testsupport::read_text("TEXTURE.TXT"), "textures on device : \t0\t\t(0 bytes)\n");
}

TEST_F(TextureDump, PaletteModeWritesNoTextureList)
{
    ASSERT_EQ(d3d_add_texture("tex64", -1), 0);
    g_HiColourMode = false;
    g_PaletteMode = true;
    debug_dump_textures();
    EXPECT_FALSE(std::filesystem::exists("TEXTURE.TXT"));
}

// In tweak mode the dynamics step dumps the textures while F is down.
TEST_F(TextureDump, TheDynamicsStepDumpsWhileFIsDownInTweakMode)
{
    ASSERT_EQ(d3d_add_texture("tex64", -1), 0);
    reset_vehicle_dynamics_for_tests();
    get_vehicle_dynamics(3).max_speed.fill(180.0f);
    dynamics_test::RecordingVehicle vehicle;
    CCarControls controls;
    controls.SetDynamicsType(3);
    const DynamicsCar car{1, &vehicle, true};
    struct Case {
        int tweak;
        bool f_down;
        bool dumps;
    } cases[] = {{1, false, false}, {0, true, false}, {1, true, true}};
    // (A press no read has seen counts once: F is held into the last case, so no case reads
    // a press that ended unseen.)
    for (const Case& c : cases) {
        std::filesystem::remove("TEXTURE.TXT");
        g_RaceInfo.tweak_mode = c.tweak;
        plat::inject_key(nullptr, 'F', c.f_down);
        update_car_dynamics(car, controls);
        EXPECT_EQ(std::filesystem::exists("TEXTURE.TXT"), c.dumps) << c.tweak << " " << c.f_down;
    }
    plat::inject_key(nullptr, 'F', false);
    g_RaceInfo.tweak_mode = 0;
    reset_vehicle_dynamics_for_tests();
}

using TextureDumpDeathTest = TextureDump;

// A used slot that never got a texture has no name: the fatal path.
TEST_F(TextureDumpDeathTest, AUsedTextureWithoutANameIsFatal)
{
    ASSERT_EQ(d3d_add_texture("tex64", -1), 0);
    ASSERT_EQ(_d3d_texture_ptr.get_new(), 1);
    EXPECT_EXIT(debug_dump_textures(), ::testing::ExitedWithCode(1), "string is not initialised");
}

} // namespace
