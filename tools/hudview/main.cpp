// hudview: draws one overlay file of the product. Starts the 2D layer in a window of
// 640 x 480 at 16 bits (SDL's offscreen driver when there is no display) and the 3D layer
// on it, opens the resource containers of RACER.INI, loads the general animations and the
// fonts of ovl_font.ini, fills one HUD manager from FILE (a file of GAMEDIR's Ini folder),
// draws one frame over black and saves it as a BMP. With --all every component is made
// visible; --picture NAME=ITEM names the TGA item a picture shows. Prints the counts of
// pictures, composites, elements and strings of the file and the non-black pixels drawn.
//
//   hudview GAMEDIR FILE OUT.bmp [--all] [--picture NAME=ITEM]...
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_anim/animsys.hpp"
#include "hud/hud_env.hpp"
#include "hud/hud_exception.hpp"
#include "hud/hud_filler.hpp"
#include "hud/hud_manager.hpp"
#include "plat/path.hpp"
#include "plat/window.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "usage: hudview GAMEDIR FILE OUT.bmp [--all] [--picture NAME=ITEM]...";

struct Options {
    fs::path game;
    std::string file, out;
    bool all = false;
    std::vector<std::pair<std::string, std::string>> pictures;
};

bool parse(int argc, char** argv, Options& o)
{
    if (argc < 4)
        return false;
    o.game = fs::absolute(argv[1]);
    o.file = argv[2];
    o.out = fs::absolute(argv[3]).string();
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--all") {
            o.all = true;
        } else if (a == "--picture" && i + 1 < argc) {
            const std::string p = argv[++i];
            const auto eq = p.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == p.size())
                return false;
            o.pictures.emplace_back(p.substr(0, eq), p.substr(eq + 1));
        } else {
            return false;
        }
    }
    return true;
}

// The animations of one animation file of the Ini folder, as the game loads them: the
// names of [CONFIG], each a section of frames "mesh,texture".
void load_animations(c_animsys& sys, const char* file)
{
    set_ini_filename(file);
    const int n = read_ini_value_setting("CONFIG", "COUNT");
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(ReadIniString("CONFIG", IntToString(i)));
    for (const std::string& name : names) {
        set_ini_filename(file);
        const int frames = read_ini_value_setting(name.c_str(), "COUNT");
        if (name.empty() || frames <= 0)
            continue;
        std::vector<std::string> lines;
        for (int f = 0; f < frames; ++f)
            lines.push_back(ReadIniString(name, IntToString(f)));
        const int a = sys.add_anim(name.c_str(), frames);
        for (const std::string& line : lines) {
            std::vector<std::string> t;
            CString::Tokenize(line, ",;", t);
            if (t.size() == 2)
                sys.add_frame(a, t[0].c_str(), t[1].c_str(), -1);
        }
    }
}

struct Counts {
    int pictures = 0, composites = 0, elements = 0, strings = 0;
};

// Counts the file's components below the top (a string's character elements belong to the
// string) and, with `all`, makes each visible.
void walk(CHudComposite& c, bool all, Counts& n)
{
    for (const auto& child : c.GetChildren()) {
        if (all)
            child->SetVisible(true);
        if (child->GetPicture()) {
            ++n.pictures;
        } else if (child->GetElement()) {
            ++n.elements;
        } else if (CHudComposite* sub = child->GetComposite()) {
            if (dynamic_cast<CHudString*>(sub)) {
                ++n.strings;
            } else {
                ++n.composites;
                walk(*sub, all, n);
            }
        }
    }
}

long count_non_black()
{
    plat::DDSurface* s = xvga_focus_surface(0);
    int pitch = 0;
    auto* bits = static_cast<const std::uint8_t*>(lock_surface(s, &pitch));
    long n = 0;
    for (int y = 0; y < xvga_screen_height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(bits + static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < xvga_screen_width; ++x)
            n += row[x] != 0;
    }
    unlock_surface(s, const_cast<std::uint8_t*>(bits));
    return n;
}

int draw(const Options& o)
{
    // The containers of RACER.INI [IMG], in the game's folder.
    set_ini_filename("RACER.INI");
    const int containers = read_ini_value_setting("IMG", "COUNT");
    std::vector<std::string> names;
    for (int i = 0; i < containers; ++i)
        names.push_back(ReadIniString("IMG", IntToString(i)));
    for (const std::string& name : names)
        if (!name.empty() && !xvga_init_fileio(nullptr, (o.game / (name + ".IMG")).string().c_str()))
            fatal_error("hudview: the container %s of %s could not be opened", name.c_str(), o.game.string().c_str());
    d3d_set_texture_source(1);
    d3d_init_textures(100);
    d3d_init_meshes(1500);
    d3d_init_objects(3500);
    d3d_set_object_mode(1);

    c_animsys sys;
    sys.init(500, 100, 1000, 500);
    set_ini_filename("RACER.INI");
    const std::string general = ReadIniString("3D Anims", "general");
    load_animations(sys, general.c_str());
    HudSetAnimSystem(&sys);
    HudSetAlphaBlendingOption(true);

    CHudFontTable fonts;
    CHudFontFiller(&fonts, "ovl_font.ini").Fill();
    CHudManager manager(&fonts);
    manager.CreateTop();
    manager.SetTransparency(true);
    manager.SetAlphaBlending(true);
    CHudIniFiller(&manager, o.file).Fill();
    Counts n;
    walk(*manager.GetTop(), o.all, n);
    for (const auto& [name, item] : o.pictures) {
        CHudPicture* p = manager.FindPicture(name);
        if (!p) {
            std::fprintf(stderr, "hudview: %s has no picture %s\n", o.file.c_str(), name.c_str());
            return 1;
        }
        p->SetPicture(item);
    }

    d3d_device.set_texture_blend(plat::D3DTBLEND_MODULATE);
    d3d_device.set_shade_mode(plat::D3DSHADE_GOURAUD);
    c_material* black = d3d_background_material();
    black->SetDiffuse(0.0f, 0.0f, 0.0f);
    d3d_get_viewport(d3d_current_viewport)->set_background(black->handle);
    handle_win_messages();
    d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
    if (d3d_device.begin_scene() != plat::D3D_OK)
        fatal_error("hudview: the scene did not begin");
    manager.Render();
    d3d_device.end_scene();
    flip_screen();
    save_bmp(o.out.c_str());
    std::printf("hudview: %d pictures, %d composites, %d elements, %d strings\n", n.pictures, n.composites, n.elements,
                n.strings);
    std::printf("hudview: %ld non-black pixels, wrote %s\n", count_non_black(), o.out.c_str());
    HudSetAnimSystem(nullptr);
    sys.exit();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 1;
    }
    if (o.file.empty() || o.file.size() > 15 || o.file.find_first_of("/\\") != std::string::npos) {
        std::fprintf(stderr, "hudview: %s is not a file name of the Ini folder (1 to 15 characters)\n", o.file.c_str());
        return 1;
    }
    for (const char* needed : {"Ini/RACER.INI", "Ini/ovl_font.ini"})
        if (!fs::exists(o.game / needed)) {
            std::fprintf(stderr, "hudview: %s has no %s\n", o.game.string().c_str(), needed);
            return 1;
        }
    if (!fs::exists(o.game / "Ini" / o.file)) {
        std::fprintf(stderr, "hudview: %s has no Ini/%s\n", o.game.string().c_str(), o.file.c_str());
        return 1;
    }
    plat::set_drive_root(o.game.parent_path().string());
    if (::chdir(o.game.string().c_str()) != 0) {
        std::fprintf(stderr, "hudview: cannot enter %s\n", o.game.string().c_str());
        return 1;
    }
    set_ini_path("Ini");
    CQuorSettings::SetIniFolder("Ini");
    // Without a display the window is SDL's offscreen one.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 0);

    set_xvga_var(0, 9, 0); // 640 x 480 x 16
    set_windowed_mode(1);
    set_color_key_rgb(0x7F00FF);
    if (!init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "Quorvani Entertainment", "hudview")) {
        std::fprintf(stderr, "hudview: no window\n");
        return 1;
    }
    handle_win_messages();
    init_d3dlib(1, 10, 10, 4096);
    int status = 1;
    try {
        status = draw(o);
    } catch (const CHudException& e) {
        std::fprintf(stderr, "hudview: %s\n", e.what());
    } catch (const std::string& text) {
        std::fprintf(stderr, "hudview: %s\n", text.c_str());
    }
    d3d_exit_objects();
    exit_d3dlib();
    xvga_exit_fileio();
    exit_xvga_lib();
    return status;
}
