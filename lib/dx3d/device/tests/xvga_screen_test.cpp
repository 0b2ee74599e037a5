// The 3D layer started on the 2D layer's screen: the device renders into the back screen
// and the 2D layer's own calls see the picture.
#include <gtest/gtest.h>

#include <plat/d3d_gl.hpp>
#include <plat/window.hpp>

#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/gfx.hpp"

namespace {

TEST(Dx3dXvga, DeviceRendersIntoTheBackScreenAndTheHudBlitsInsideTheScene)
{
    testsupport::ScratchDir dir;
    ASSERT_EQ(xvga_start_test_screen(), 1);
    d3d_set_screen(d3d_screen_info{}); // the 2D layer's screen
    plat::set_direct3d_factory(plat::gl_direct3d_factory());
    init_d3dlib(1, 10, 10, 4096);
    EXPECT_EQ(d3d_screen().width, 640);
    EXPECT_EQ(xvga_back_screen->render_hook() != nullptr, true);

    c_material* bg = d3d_background_material();
    bg->SetDiffuse(0.0f, 1.0f, 0.0f);
    d3d_get_viewport(d3d_current_viewport)->set_background(bg->handle);
    d3d_clear_viewport(plat::D3DCLEAR_TARGET);
    fill_screen_rect(1, 10, 20, 30, 25, 0xF800); // a 2D fill onto the render target
    plat::DDSurface* back = xvga_focus_surface(1);
    int pitch = 0;
    auto* px = static_cast<std::uint8_t*>(lock_surface(back, &pitch));
    ASSERT_NE(px, nullptr);
    auto at = [&](int x, int y) {
        return static_cast<std::uint16_t>(px[y * pitch + 2 * x] | (px[y * pitch + 2 * x + 1] << 8));
    };
    EXPECT_EQ(at(300, 300), 0x07E0);
    EXPECT_EQ(at(15, 22), 0xF800);
    unlock_surface(back, px);

    exit_d3dlib();
    EXPECT_EQ(xvga_back_screen->render_hook(), nullptr);
    exit_xvga_lib();
    xvga_reset_for_tests();
    plat::set_direct3d_factory(nullptr);
}

} // namespace
