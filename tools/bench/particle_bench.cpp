// particle_bench [PRODUCT_DIR]: a billboard particle system drawn by its own Draw (one
// six-vertex fan per particle through the 3D library's device) against the same lit
// vertices as one triangle list in one DrawPrimitive, with the same texture, blending and
// depth state, on the OpenGL device (the software renderer headless, 640 x 480). For each,
// the particles a frame can hold within 10 ms (cleared, drawn and read back; best of five
// frames, the best of three rounds); prints both counts and their ratio and exits 1 below 0.5.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "game/effects/particle_systems.hpp"
#include "game/effects/particles.hpp"
#include "game/race/game_display.hpp"
#include "game/race/race_load.hpp"
#include "game/race/race_setup.hpp"
#include "plat/d3d_gl.hpp"
#include "plat/path.hpp"
#include "plat/rand.hpp"
#include "shared/settings.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"

namespace {

namespace fs = std::filesystem;

constexpr double kBudgetMs = 10.0;
constexpr float kDistance = 100.0f;

// The bench's section, every key written out (a missing key would be written back at each
// construction): still, endless particles in a cube before the camera.
constexpr const char* kBenchIni = "[Smoke]\r\n"
                                  "SystemBlending=2\r\n"
                                  "SystemDirectionX=0\r\n"
                                  "SystemDirectionY=1\r\n"
                                  "SystemDirectionZ=0\r\n"
                                  "SystemDisplacementX=0\r\n"
                                  "SystemDisplacementY=0\r\n"
                                  "SystemDisplacementZ=0\r\n"
                                  "SystemDistortion=0\r\n"
                                  "SystemGenerationRadius=40\r\n"
                                  "SystemGravity=0\r\n"
                                  "SystemLifeTimeMinimum=-1\r\n"
                                  "SystemLifeTimeMaximum=-1\r\n"
                                  "SystemPositioning=0\r\n"
                                  "SystemRelativeToCamera=0\r\n"
                                  "SystemRendering=0\r\n"
                                  "SystemSpread=0\r\n"
                                  "SystemStretchPart=0\r\n"
                                  "SystemTextureFilename=S_SFX.PCX\r\n"
                                  "SystemTextureTopLeftU=0\r\n"
                                  "SystemTextureTopLeftV=0.5\r\n"
                                  "SystemTextureBottomRightU=0.25\r\n"
                                  "SystemTextureBottomRightV=0.75\r\n"
                                  "ParticleAlphaStart=200\r\n"
                                  "ParticleAlphaEnd=200\r\n"
                                  "ParticleAlphaSide=0\r\n"
                                  "ParticleAngleMinimum=0\r\n"
                                  "ParticleAngleMaximum=0\r\n"
                                  "ParticleLifeTimeMinimum=100\r\n"
                                  "ParticleLifeTimeMaximum=100\r\n"
                                  "ParticleColorStart=255,255,255;\r\n"
                                  "ParticleColorEnd=255,255,255;\r\n"
                                  "ParticleSizeStart=2\r\n" // about 8 pixels at the distance
                                  "ParticleSizeEnd=2\r\n"
                                  "ParticleSpeedMinimum=0\r\n"
                                  "ParticleSpeedMaximum=0\r\n";

c_animsys g_Anims;

void Pixels()
{
    int pitch = 0;
    plat::DDSurface* back = xvga_focus_surface(1);
    void* px = lock_surface(back, &pitch);
    unlock_surface(back, px);
}

// The same quads as the system draws, as one triangle list.
std::vector<plat::D3DLVERTEX> ListOf(const ParticleSystem& s)
{
    const D3DMATRIX camera = particle_camera_matrix();
    const D3DVECTOR r{-camera._11 * 0.5f, -camera._12 * 0.5f, -camera._13 * 0.5f};
    const D3DVECTOR u{camera._21 * 0.5f, camera._22 * 0.5f, camera._23 * 0.5f};
    std::vector<plat::D3DLVERTEX> out;
    for (const SystemParticle& p : s.particles) {
        const float k = p.size;
        const auto corner = [&](float a, float b, float tu, float tv) {
            return plat::D3DLVERTEX{p.position.x + k * (a * r.x + b * u.x),
                                    p.position.y + k * (a * r.y + b * u.y),
                                    p.position.z + k * (a * r.z + b * u.z),
                                    0,
                                    0xC8FFFFFFu,
                                    0,
                                    tu,
                                    tv};
        };
        const auto c1 = corner(1, -1, 0.0f, 0.75f), c2 = corner(1, 1, 0.0f, 0.5f), c3 = corner(-1, 1, 0.25f, 0.5f),
                   c4 = corner(-1, -1, 0.25f, 0.75f);
        for (const auto& v : {c1, c2, c3, c1, c3, c4})
            out.push_back(v);
    }
    return out;
}

// The best of five frames of n particles, in milliseconds.
double FrameMs(int n, bool system_draw)
{
    plat::crt_srand(1);
    ParticleSystem system(n, {0.0f, 0.0f, kDistance}, -1, 2, 2, "");
    const std::vector<plat::D3DLVERTEX> list = ListOf(system);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        d3d_device.begin_scene();
        if (system_draw) {
            system.Draw();
        } else {
            d3d_device.set_texture(system.texture);
            ParticleSupport::SetBlendMode(system.blend_mode);
            ParticleSupport::SetWorldTransform(d3d_identity());
            ParticleSupport::SetDepthWrites(false);
            d3d_device.draw_primitive(plat::D3DPT_TRIANGLELIST, plat::D3DVT_LVERTEX, list.data(),
                                      static_cast<int>(list.size()), 0);
            ParticleSupport::SetBlendMode(0);
            ParticleSupport::SetDepthWrites(true);
        }
        d3d_device.end_scene();
        Pixels();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The most particles a frame holds within the budget (doubling, then halving the step).
int Capacity(bool system_draw)
{
    if (FrameMs(1, system_draw) > kBudgetMs)
        return 0;
    int low = 1, high = 2;
    while (high < 1 << 20 && FrameMs(high, system_draw) <= kBudgetMs) {
        low = high;
        high *= 2;
    }
    while (high - low > std::max(1, low / 50)) {
        const int mid = (low + high) / 2;
        (FrameMs(mid, system_draw) <= kBudgetMs ? low : high) = mid;
    }
    return low;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path product = argc > 1 ? fs::path(argv[1]) : fs::path(RUZI_DEFAULT_PRODUCT_DIR);
    const fs::path scratch = fs::temp_directory_path() / ("particle_bench_" + std::to_string(::getpid()));
    fs::create_directories(scratch / "Ini");
    std::ofstream(scratch / "Ini" / "Particles.ini", std::ios::binary) << kBenchIni;
    fs::current_path(scratch);

    if (xvga_start_test_screen() != 1) {
        std::fprintf(stderr, "particle_bench: no screen\n");
        return 2;
    }
    g_HiColourMode = true;
    d3d_set_screen(d3d_screen_info{});
    plat::set_direct3d_factory(plat::gl_direct3d_factory());
    const fs::path cars = product / "Game" / "CARS.IMG";
    if (!xvga_init_fileio(nullptr, cars.string().c_str())) {
        std::fprintf(stderr, "particle_bench: cannot open %s\n", cars.string().c_str());
        return 2;
    }
    d3d_init_math(4096);
    init_d3dlib(1, 10, 10, 4096);
    d3d_init_textures(100);
    d3d_set_texture_source(1);
    d3d_init_meshes(20);
    set_race_projection();
    set_game_render_states();
    g_Anims.init(10, 10, 10, 10);
    g_Anims.add_frame(g_Anims.add_anim("par_bench", 1), "PSPARK.D3D", "S_SFX.PCX", -1);
    set_particle_animations(&g_Anims);
    D3DMATRIX view;
    d3d_look_at_matrix(view, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 0.0f);
    d3d_device.set_view_transform(view);

    // Three rounds, the two ways taking turns, so that a busy spell of the machine does not
    // fall on one of them only; the best of each counts.
    int fans = 0, list = 0;
    for (int round = 0; round < 3; ++round) {
        fans = std::max(fans, Capacity(true));
        list = std::max(list, Capacity(false));
    }
    const double ratio = list > 0 ? static_cast<double>(fans) / list : 0.0;
    std::printf("particles within %.0f ms a frame: %d as fans through Draw, %d as one triangle list; ratio %.3f\n",
                kBudgetMs, fans, list, ratio);
    set_particle_animations(nullptr);
    g_Anims.exit();
    exit_d3dlib();
    xvga_exit_fileio();
    exit_xvga_lib();
    fs::current_path(product);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return ratio >= 0.5 ? 0 : 1;
}
