/*
 * Prepares global state for a test of the 3D library: a fresh debug log, a 16-bit 565 memory
 * surface as the screen, and a device factory that records calls or draws through GL. Construction
 * leaves the library stopped; start() brings it up on that surface, and pixel() needs a running
 * device.
 */
#pragma once
// A 3D library started on a test surface with the recording or the GL backend.
#include <plat/d3d_gl.hpp>
#include <plat/d3d_recording.hpp>

#include <memory>
#include <string>

#include "dx3d/device.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"

namespace dx3d_test {

struct Rig {
    testsupport::ScratchDir dir;
    std::shared_ptr<plat::D3DRecorder> rec = std::make_shared<plat::D3DRecorder>();
    std::unique_ptr<plat::MemoryRenderTarget> target;
    bool gl = false;

    explicit Rig(bool use_gl = false, int width = 640, int height = 480) : gl(use_gl)
    {
        quor_detail::reset_debug_log_for_tests();
        LogDebug("test start");
        set_debug_output(0, 1);
        target = std::make_unique<plat::MemoryRenderTarget>(width, height);
        d3d_screen_info s;
        s.width = width;
        s.height = height;
        s.bits_per_pixel = 16;
        s.pixel_format = plat::pixel_format_565();
        // All three screen surfaces are the same memory, so a flip cannot hide a drawn picture
        // from pixel().
        s.surfaces[0] = s.surfaces[1] = s.surfaces[2] = target.get();
        d3d_set_screen(s);
        plat::set_direct3d_factory(use_gl ? plat::gl_direct3d_factory(rec) : plat::recording_direct3d_factory(rec));
    }
    ~Rig()
    {
        // A test may never have called start(). The shutdown runs before the members are
        // destroyed, while the surface still exists.
        if (d3d_interface())
            exit_d3dlib();
        set_debug_output(0, 0);
        plat::set_direct3d_factory(nullptr);
    }
    void start() { init_d3dlib(1, 10, 10, 4096); }
    std::string log() const { return testsupport::read_text("debug.txt"); }
    // The pixel at (x, y) of the surface after reading the device's picture back.
    std::uint32_t pixel(int x, int y)
    {
        d3d_device.device()->read_back();
        const auto pv = target->pixels();
        return plat::pixel16_to_argb(pv.at(x, y), pv.format) & 0xFFFFFFu;
    }
};

} // namespace dx3d_test
