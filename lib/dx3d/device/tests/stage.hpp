#pragma once
// The 2D layer at 640 x 480 x 16 or 8 (null window), the 3D library on its back screen, the
// generated D3DTEST container, and tables for meshes, textures and objects.
#include <plat/d3d_gl.hpp>
#include <plat/d3d_recording.hpp>
#include <plat/window.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "quorsupport/debuglog.hpp"
#include "respack/respack.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"

namespace dx3d_test {

struct Stage {
    testsupport::ScratchDir dir;
    std::shared_ptr<plat::D3DRecorder> rec = std::make_shared<plat::D3DRecorder>();

    explicit Stage(bool gl = false, int depth = 16)
    {
        quor_detail::reset_debug_log_for_tests();
        LogDebug("test start");
        set_debug_output(0, 1);
        EXPECT_EQ(xvga_start_test_screen(depth), 1);
        set_color_key_rgb(0x7F00FF);
        d3d_set_screen(d3d_screen_info{});
        plat::set_direct3d_factory(gl ? plat::gl_direct3d_factory(rec) : plat::recording_direct3d_factory(rec));
        init_d3dlib(1, 10, 10, 4096);
        const auto res = testsupport::product_dir() / "Game" / "D3DTEST.IMG";
        EXPECT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
        d3d_init_meshes(20);
        d3d_init_textures(20);
        d3d_init_objects(20);
        d3d_set_texture_source(1);
        d3d_set_object_mode(1);
    }
    ~Stage()
    {
        d3d_exit_objects();
        exit_d3dlib();
        xvga_exit_fileio();
        exit_xvga_lib();
        xvga_reset_for_tests();
        plat::set_direct3d_factory(nullptr);
        d3d_set_screen(d3d_screen_info{});
        set_debug_output(0, 0);
    }
    // A container of our own items in the scratch folder, registered after D3DTEST.
    static void add_container(const std::string& base, const std::vector<respack::Item>& items)
    {
        respack::write_container(base, respack::pack(items));
        EXPECT_TRUE(xvga_init_fileio(nullptr, (base + ".IMG").c_str()));
    }
    std::string log() const { return testsupport::read_text("debug.txt"); }
};

// The 16-bit back screen's pixels as 0xRRGGBB while it is locked: a lock reads the whole
// frame back, so a check that reads many pixels takes one lock for all of them.
class ScreenPixels {
public:
    ScreenPixels() : m_back(xvga_focus_surface(1)), m_px(static_cast<std::uint8_t*>(lock_surface(m_back, &m_pitch))) {}
    ~ScreenPixels() { unlock_surface(m_back, m_px); }
    ScreenPixels(const ScreenPixels&) = delete;
    ScreenPixels& operator=(const ScreenPixels&) = delete;

    std::uint32_t operator()(int x, int y) const
    {
        const std::uint8_t* p = m_px + y * m_pitch + 2 * x;
        const auto v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        return plat::pixel16_to_argb(v, plat::pixel_format_565()) & 0xFFFFFFu;
    }

private:
    plat::DDSurface* m_back;
    int m_pitch = 0;
    std::uint8_t* m_px;
};

// One pixel of the back screen (a lock of its own).
inline std::uint32_t screen_pixel(int x, int y)
{
    return ScreenPixels()(x, y);
}

} // namespace dx3d_test
