#pragma once
// The HUD's test rig: the 2D layer at 640 x 480 x 16 or another size (null window), the 3D library on its
// back screen with the recording or the GL backend, the generated HUD container, and an
// animation system holding a few of the HUD's animations (with the font sheets) for the
// HUD library to use.
#include <plat/d3d_gl.hpp>
#include <plat/d3d_recording.hpp>
#include <plat/window.hpp>

#include <memory>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_anim/animsys.hpp"
#include "hud/hud_component.hpp"
#include "hud/hud_env.hpp"
#include "hud/hud_exception.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

namespace hud_test {

// The screen factor K of the HUD's elements, 0.99 * tan(pi / 4) (hud/hud_element.hpp).
inline constexpr float kK = 0.99f;

// The text of the HUD exception that `f` raises, "" when it returns.
template <class F>
std::string hud_error(F&& f)
{
    try {
        f();
    } catch (const CHudException& e) {
        return e.what();
    }
    return "";
}

// The animations of the rig: name, then frames of mesh and texture.
struct RigAnim {
    const char* name;
    std::vector<std::pair<const char*, const char*>> frames;
};
inline const RigAnim kRigAnims[] = {
    {"HUD_LAMP", {{"HUDLAMP.D3D", "HUDSHEET.PCX"}}},
    {"HUD_LAYER", {{"HUDLAYER.D3D", "HUDSHEET.PCX"}}},
    {"HUD_BAR", {{"HUDBAR.D3D", "HUDSHEET.PCX"}}},
    {"HUD_DIGIT1", {{"HUDDIG1.D3D", "FONT.PCX"}}},
    // A white quad of a mesh of its own (the bars' background, white in the textured modes),
    // for a layer of any colour; two frames on two meshes of their own.
    {"HUD_WHITE_LAYER", {{"HUDMBACK.D3D", "HUDSHEET.PCX"}}},
    {"HUD_PAIR", {{"HUDDIG2.D3D", "HUDSHEET.PCX"}, {"HUDDIG3.D3D", "HUDSHEET.PCX"}}},
};

struct Rig {
    testsupport::ScratchDir dir;
    std::shared_ptr<plat::D3DRecorder> rec = std::make_shared<plat::D3DRecorder>();
    c_animsys anims;

    // The screen is 640 x 480 in 16 bits unless a size is given.
    explicit Rig(bool gl = false, int width = 640, int height = 480)
    {
        quor_detail::reset_debug_log_for_tests();
        reset_animsys_loaders();
        EXPECT_EQ(xvga_start_test_screen(16, width, height), 1);
        set_color_key_rgb(0x7F00FF);
        d3d_set_screen(d3d_screen_info{});
        plat::set_direct3d_factory(gl ? plat::gl_direct3d_factory(rec) : plat::recording_direct3d_factory(rec));
        init_d3dlib(1, 10, 10, 4096);
        const auto res = testsupport::product_dir() / "Game" / "HUD.IMG";
        EXPECT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
        d3d_init_meshes(2000); // a few overlay loads with their fonts
        d3d_init_textures(20);
        d3d_init_objects(6000);
        d3d_set_texture_source(1);
        d3d_set_object_mode(1);
        d3d_device.set_texture_blend(plat::D3DTBLEND_MODULATE);
        anims.init(40, 10, 60, 40); // room for the race overlay's animations too
        for (const RigAnim& a : kRigAnims) {
            const int n = anims.add_anim(a.name, static_cast<int>(a.frames.size()));
            for (const auto& [mesh, texture] : a.frames)
                anims.add_frame(n, mesh, texture, -1);
        }
        HudSetAnimSystem(&anims);
        HudSetAlphaBlendingOption(false);
        CHudComponent::SetColourSwitch(false);
        set_ini_path("Ini");
        CQuorSettings::SetIniFolder("Ini");
    }
    ~Rig()
    {
        HudSetAnimSystem(nullptr);
        HudSetAlphaBlendingOption(false);
        CHudComponent::SetColourSwitch(false);
        anims.exit();
        d3d_exit_objects();
        exit_d3dlib();
        xvga_exit_fileio();
        exit_xvga_lib();
        xvga_reset_for_tests();
        plat::set_direct3d_factory(nullptr);
        d3d_set_screen(d3d_screen_info{});
        reset_animsys_loaders();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Clears the back screen to black (the GL device's picture).
    void clear()
    {
        c_material* black = d3d_background_material();
        black->SetDiffuse(0.0f, 0.0f, 0.0f);
        d3d_get_viewport(d3d_current_viewport)->set_background(black->handle);
        d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
    }
    // The back screen's pixels as 0x00RRGGBB, read once.
    struct Shot {
        int width = 0, height = 0;
        std::vector<std::uint32_t> rgb;
        std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
    };
    static Shot shot()
    {
        plat::DDSurface* s = xvga_focus_surface(1);
        int pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(lock_surface(s, &pitch));
        Shot out{xvga_screen_width, xvga_screen_height, {}};
        out.rgb.reserve(static_cast<std::size_t>(out.width * out.height));
        for (int y = 0; y < out.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(bits + static_cast<std::ptrdiff_t>(y) * pitch);
            for (int x = 0; x < out.width; ++x)
                out.rgb.push_back(plat::pixel16_to_argb(row[x], plat::pixel_format_565()) & 0xFFFFFFu);
        }
        unlock_surface(s, bits);
        return out;
    }
};

// An INI file of the Ini folder held in memory (with the files the rig reads from the
// disk), under the name the INI functions give it.
class IniFiles {
public:
    IniFiles()
    {
        for (const char* ext : {".IMG", ".IND", ".CHK"}) {
            const auto p = testsupport::product_dir() / "Game" / (std::string("HUD") + ext);
            m_files.put(p.string(), testsupport::read_bytes(p));
        }
    }
    void put(const std::string& name, const std::string& text)
    {
        set_ini_filename(name.c_str());
        m_files.put(get_ini_filename(), std::vector<std::uint8_t>(text.begin(), text.end()));
    }

private:
    plat::MemoryFiles m_files;
    plat::ScopedFileAccess m_scope{m_files};
};

} // namespace hud_test
