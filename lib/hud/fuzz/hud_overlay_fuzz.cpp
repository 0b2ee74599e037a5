// An overlay file's reader (pictures, composites, elements and strings into a manager)
// over any file content from memory, on the recording 3D device with an empty animation
// system and the two fonts the generated overlays name (their characters without objects,
// so strings make no 3D objects). Each run fills a fresh manager; the 3D objects that
// animated elements take are given back between runs. The reader's answers to a bad file
// end a run, not the fuzzer: its exceptions, the assertion handler's and fatal_error's
// (the hook throws).
#include <plat/d3d_recording.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_anim/animsys.hpp"
#include "hud/hud_component.hpp"
#include "hud/hud_env.hpp"
#include "hud/hud_exception.hpp"
#include "hud/hud_filler.hpp"
#include "hud/hud_font.hpp"
#include "hud/hud_manager.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr int kObjects = 400;
c_animsys* g_anims = nullptr;
CHudFontTable* g_fonts = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetAssertHandler(ThrowAssertion);
    throw_on_fatal_error();
    xvga_start_test_screen();
    d3d_set_screen(d3d_screen_info{});
    plat::set_direct3d_factory(plat::recording_direct3d_factory(std::make_shared<plat::D3DRecorder>()));
    init_d3dlib(1, 10, 10, 4096);
    d3d_init_meshes(16);
    d3d_init_textures(4);
    d3d_init_objects(kObjects);
    g_anims = new c_animsys;
    g_anims->init(4, 4, 4, 4);
    HudSetAnimSystem(g_anims);
    g_fonts = new CHudFontTable;
    for (const char* name : {"BIGFONT", "SMALLFONT"}) {
        CHudFont* f = g_fonts->CreateFont(name);
        for (const char c : std::string(" 0123456789:.ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            f->SetChar(c, -1, 8.0f);
    }
    set_ini_path("");
    set_ini_filename("OVL.INI");
    plat::program_memory_files();
    // The 3D library goes before the 2D layer's screen it renders to, as the program
    // shuts them down, not in the order of their static objects.
    std::atexit([] {
        HudSetAnimSystem(nullptr);
        d3d_exit_objects();
        exit_d3dlib();
        exit_xvga_lib();
        xvga_reset_for_tests();
        plat::set_direct3d_factory(nullptr);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::program_memory_files().put(get_ini_filename(), std::vector<std::uint8_t>(data, data + size));
    {
        CHudManager manager(g_fonts);
        manager.CreateTop();
        try {
            CHudIniFiller(&manager, "OVL.INI").Fill();
        } catch (const CHudException&) {
        } catch (const CQuorException&) {
        } catch (const FatalErrorRaised&) {
        } catch (const std::string&) { // ReadIniFloat's "<value> - Bad float"
        }
    }
    d3d_exit_objects();
    d3d_init_objects(kObjects);
    return 0;
}
