#pragma once
// The effects' test fixture: the generated stage and car kit as gametest::CarStage loads
// them, the particle animations of ANIMGEN.INI added to the kit's animation system, the 3D
// device on the 2D layer's offscreen test screen, a camera the test places and one frame
// drawn through the race's render_game. EffectsFrame draws with OpenGL (Mesa's llvmpipe)
// and returns the frame's pixels as 0xRRGGBB; EffectsCalls draws on the recording backend
// and returns the frame's drawing calls with their vertices, world transforms and blend
// states.
#include <plat/d3d_gl.hpp>
#include <plat/d3d_recording.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "dx3d/device.hpp"
#include "dx3d/texture.hpp"
#include "engine/camera.hpp"
#include "engine/object_loop.hpp"
#include "engine/timer.hpp"
#include "frame_pixels.hpp"
#include "game/app/game_frame.hpp"
#include "game/effects/particles.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_display.hpp"
#include "game/race/race_load.hpp"
#include "game/race/race_setup.hpp"
#include "plat/rand.hpp"
#include "vezaroz/gfx.hpp"

namespace gametest {

// The folder the test program started in (its testrun folder), where frames are left.
inline const std::filesystem::path g_EffectsRunDir = std::filesystem::current_path();

class EffectsFrame : public CarStage {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override
    {
        CarStage::SetUp();
        // The particle animations, as the general animation file lists them.
        const std::string file = "ANIMGEN.INI";
        CQuorSettings count("COUNT", "CONFIG", 0, file);
        for (int i = 0; i < count.GetInt(); ++i) {
            CQuorSettings name(std::to_string(i), "CONFIG", file);
            const std::string section = name.GetString();
            if (section.rfind("par_", 0) == 0 || section.rfind("Par_", 0) == 0)
                LoadAnimation(file, section);
        }
        set_particle_animations(&m_anims);
        g_GfxOptions.particles = 1;
        g_GfxOptions.alpha_blending = 1;
        g_RaceInfo.visible_chunks = 12;
        g_RaceInfo.wait_vbl = 0;
        g_timer.m_frame_time = 0.02f;
        plat::crt_srand(1);
    }
    void TearDown() override
    {
        DeleteParticleSystems();
        ::cameras.destroy();
        reset_cameras_for_tests();
        set_particle_animations(nullptr);
        g_GfxOptions = GfxOptions{};
        g_timer.m_frame_time = 0.0f;
        player_info.object = -1;
        CarStage::TearDown();
        exit_d3dlib();
        exit_xvga_lib();
        xvga_reset_for_tests();
        d3d_set_screen(d3d_screen_info{});
        plat::set_direct3d_factory(plat::gl_direct3d_factory());
    }
    bool StartDevice() override
    {
        EXPECT_EQ(xvga_start_test_screen(), 1);
        g_PaletteMode = false;
        g_HiColourMode = true;
        set_color_key_rgb(0x7F00FF);
        d3d_set_screen(d3d_screen_info{});
        plat::set_direct3d_factory(UseGl() ? plat::gl_direct3d_factory()
                                           : plat::recording_direct3d_factory(m_Recorder));
        init_d3dlib(1, 10, 10, 4096);
        d3d_init_textures(100);
        d3d_set_texture_source(1);
        set_race_projection();
        set_game_render_states(); // textures modulated by the vertex colours, as in a race
        return true;
    }
    virtual bool UseGl() const { return true; }

    int LoadAnimation(const std::string& file, const std::string& header)
    {
        CQuorSettings count("COUNT", header, 0, file);
        const int n = count.GetInt();
        const int a = m_anims.add_anim(header.c_str(), n);
        for (int f = 0; f < n; ++f) {
            CQuorSettings line(std::to_string(f), header, file);
            std::vector<std::string> t;
            CString::Tokenize(line.GetString(), ",;", t);
            m_anims.add_frame(a, t.at(0).c_str(), t.at(1).c_str(), -1);
        }
        return a;
    }

    // The player's car on a chunk of the straight, on its wheels, its sub-objects placed.
    int Car(int chunk = 110)
    {
        const int index = init_car_object(Record(CK_PLAYER, chunk));
        init_car_subobjects(g_VehicleDataList.GetVehicle(0).m_CarType, index);
        Settle(index);
        d3d_get_object(main_objects[index].m_object3d).position = main_objects[index].m_physics->GetPosition();
        update_car_wheels(index);
        player_info.object = index;
        g_player_object = index;
        // The race's cameras on the car: the frame's road drawing starts from the active one.
        init_game_cameras();
        g_active_chunk = main_objects[index].m_chunk;
        return index;
    }
    // A point in the car's axes (x right, y up, z forward) in the world.
    static D3DVECTOR Beside(int index, float x, float y, float z)
    {
        const D3DMATRIX& m = d3d_get_object(main_objects[index].m_object3d).world;
        return {m._41 + x * m._11 + y * m._21 + z * m._31, m._42 + x * m._12 + y * m._22 + z * m._32,
                m._43 + x * m._13 + y * m._23 + z * m._33};
    }

    void Camera(const D3DVECTOR& eye, const D3DVECTOR& at)
    {
        d3d_look_at_matrix(m_View, eye, at, {0, 1, 0}, 0.0f);
        d3d_device.set_view_transform(m_View);
        // The frame sets the stage's fog, whose colour the later frames clear to: one frame
        // first, so every frame a test compares starts alike.
        Frame();
    }
    // One frame through render_game; on the GL device its pixels (m_Pixels), on the
    // recording one its drawing calls (m_Recorder->draws).
    void Frame()
    {
        m_Recorder->clear();
        m_Recorder->keep_draws = true;
        d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        render_game();
        m_Recorder->keep_draws = false;
        if (!UseGl())
            return;
        ReadBackScreen(kWidth, kHeight, m_Pixels);
    }
    // Where a world point lands on the screen.
    void Project(const D3DVECTOR& p, int& x, int& y) const { ProjectToScreen(m_View, p, kWidth, kHeight, x, y); }
    std::uint32_t Pixel(int x, int y) const
    {
        return x >= 0 && x < kWidth && y >= 0 && y < kHeight ? m_Pixels[static_cast<std::size_t>(y * kWidth + x)] : 0;
    }
    // The frame as a 24-bit BMP in the testrun folder.
    void SaveBmp(const std::string& name) const
    {
        std::ofstream out(g_EffectsRunDir / name, std::ios::binary);
        const auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        const auto u16 = [&](std::uint16_t v) {
            out.put(static_cast<char>(v & 0xFF));
            out.put(static_cast<char>(v >> 8));
        };
        const std::uint32_t size = kWidth * kHeight * 3;
        out.put('B');
        out.put('M');
        u32(54 + size);
        u32(0);
        u32(54);
        u32(40);
        u32(kWidth);
        u32(kHeight);
        u16(1);
        u16(24);
        u32(0);
        u32(size);
        u32(2835);
        u32(2835);
        u32(0);
        u32(0);
        for (int y = kHeight - 1; y >= 0; --y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t p = Pixel(x, y);
                out.put(static_cast<char>(p & 0xFF));
                out.put(static_cast<char>((p >> 8) & 0xFF));
                out.put(static_cast<char>((p >> 16) & 0xFF));
            }
    }

    std::shared_ptr<plat::D3DRecorder> m_Recorder = std::make_shared<plat::D3DRecorder>();
    D3DMATRIX m_View;
    std::vector<std::uint32_t> m_Pixels;
};

// The same frame on the recording backend.
class EffectsCalls : public EffectsFrame {
protected:
    bool UseGl() const override { return false; }
};

} // namespace gametest
