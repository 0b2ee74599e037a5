// stageview: shows the generated stage. Starts the 2D layer in a window of 640 x 480 at
// 16 bits (SDL's offscreen driver when there is no display) and the 3D layer on it, loads
// the stage E00 of GAMEDIR with its four road textures, places the camera 30 units above
// chunk CHUNK looking along the road, draws the road and a cube on it for FRAMES frames
// (1 unless given) and saves the last one as a BMP.
//
//   stageview GAMEDIR CHUNK OUT.bmp [FRAMES]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/models.hpp"
#include "engine/obj_main.hpp"
#include "engine/object_loop.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "plat/path.hpp"
#include "plat/window.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kViewChunks = 24; // chunks drawn ahead of the camera
constexpr float kEyeHeight = 30.0f;
constexpr float kFov = 0.375f; // of a half turn, as the race sees
constexpr float kFarPlane = 12500.0f;

void usage()
{
    std::fprintf(stderr, "usage: stageview GAMEDIR CHUNK OUT.bmp [FRAMES]\n");
}

// A whole decimal number at least `least`.
bool parse_int(const char* text, int least, int& out)
{
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < least || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

// The eye 30 above the road's point of the chunk, looking at the road two chunks on.
void place_camera(int chunk)
{
    const c_chunk& here = g_road.chunk(chunk);
    const c_chunk& ahead = g_road.chunk(rceng_wrap_chunk(chunk + 2));
    const D3DVECTOR eye{here.m_point.x, here.m_point.y + kEyeHeight, here.m_point.z};
    const D3DVECTOR up{0.0f, 1.0f, 0.0f};
    D3DMATRIX view;
    d3d_look_at_matrix(view, eye, ahead.m_point, up, 0.0f);
    d3d_device.set_view_transform(view);
    D3DMATRIX projection;
    d3d_projection_matrix(projection, 0.5f / kFov, kFarPlane, kFov * std::numbers::pi_v<float>);
    d3d_device.set_projection_transform(projection);
}

// A cube (edge 2) standing on the middle of the road one chunk ahead, orange.
void place_cube(int chunk, int mesh)
{
    const int at = rceng_wrap_chunk(chunk + 1);
    const D3DVECTOR& p = g_road.chunk(at).m_point;
    const int i = add_main_object_mesh(p.x, p.y + 1.0f, p.z, 0, 0, 0, mesh, -1, nullptr, 0, 0);
    main_objects[i].m_chunk = at;
    main_objects[i].set_vertex_color(0xFFF08020u);
}

void draw_frame(int chunk)
{
    d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
    if (d3d_device.begin_scene() != plat::D3D_OK)
        fatal_error("stageview: the scene did not begin");
    // The road's vertices may carry alpha 0: no blending left on by the last frame's
    // alpha objects.
    d3d_device.set_alpha_blending(0);
    g_road.draw(chunk, kViewChunks);
    draw_main_objects(chunk, kViewChunks);
    d3d_device.end_scene();
    flip_screen();
}

} // namespace

int main(int argc, char** argv)
{
    int chunk = 0, frames = 1;
    if (argc < 4 || argc > 5 || !parse_int(argv[2], 0, chunk) || (argc == 5 && !parse_int(argv[4], 1, frames))) {
        usage();
        return 2;
    }
    const fs::path game = fs::absolute(argv[1]);
    const std::string out = argv[3];
    for (const char* item : {"STAGE.IMG", "D3DTEST.IMG", "E00.rmp"})
        if (!fs::exists(game / item)) {
            std::fprintf(stderr, "stageview: %s has no %s\n", game.string().c_str(), item);
            return 2;
        }
    plat::set_drive_root(game.parent_path().string());
    // Without a display the window is SDL's offscreen one.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 0);

    set_xvga_var(0, 9, 0); // 640 x 480 x 16
    set_windowed_mode(1);
    if (!init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "Quorvani Entertainment", "stageview")) {
        std::fprintf(stderr, "stageview: no window\n");
        return 1;
    }
    handle_win_messages();
    init_d3dlib(1, 10, 10, 4096);
    if (!xvga_init_fileio(nullptr, (game / "STAGE.IMG").string().c_str()) ||
        !xvga_init_fileio(nullptr, (game / "D3DTEST.IMG").string().c_str()))
        fatal_error("stageview: the containers of %s could not be opened", game.string().c_str());
    d3d_set_texture_source(1);
    d3d_init_textures(16);
    d3d_init_meshes(8);
    d3d_init_objects(64);

    int textures[4];
    for (int k = 0; k < 4; ++k)
        textures[k] = get_texture_by_name(("E00_RD" + std::to_string(k + 1) + ".TGA").c_str(), 1, 1, -1);
    rceng_init_engine(16, textures[0], textures[1], textures[2], textures[3]);
    rceng_set_textured_objects(1);
    rceng_load_etappe((game / "E00").string().c_str());
    int status = 0;
    if (chunk >= g_road.chunk_count()) {
        std::fprintf(stderr, "stageview: the stage has chunks 0 to %d\n", g_road.chunk_count() - 1);
        status = 2;
    } else {
        d3d_device.set_texture_blend(plat::D3DTBLEND_MODULATE);
        d3d_device.set_shade_mode(plat::D3DSHADE_GOURAUD);
        c_material* sky = d3d_background_material();
        sky->SetDiffuse(0.35f, 0.55f, 0.9f);
        d3d_get_viewport(d3d_current_viewport)->set_background(sky->handle);
        place_camera(chunk);
        place_cube(chunk, d3d_load_mesh(MESH_TYPE_LVERTEX, "cube.d3d"));
        for (int f = 0; f < frames; ++f) {
            if (handle_win_messages())
                break;
            draw_frame(chunk);
        }
        save_bmp(out.c_str());
        std::printf("stageview: chunk %d, %d frame(s), wrote %s\n", chunk, frames, out.c_str());
    }

    rceng_exit_engine();
    d3d_exit_objects();
    exit_d3dlib();
    xvga_exit_fileio();
    exit_xvga_lib();
    return status;
}
