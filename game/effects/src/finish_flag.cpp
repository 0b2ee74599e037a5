// The finish flag; see backdrop.hpp.
#include <algorithm>

#include "dx3d/device.hpp"
#include "dx3d_anim/animsys.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/effects/backdrop.hpp"
#include "game/effects/particles.hpp"
#include "game/race/cameras.hpp"
#include "game/race/finish_flag_link.hpp"
#include "game/race/game_display.hpp"
#include "game/race/race_setup.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// The waving flag's grid, held as horizontal triangle strips. init_finish_flag sets positions and
// texture coordinates once, and draw_finish_flag then rewrites only z and colour on each frame it
// draws. set_finish_flag turns the flag on or off and can be reached through the hook that
// install_finish_flag_hook registers. g_Flag carries the wave's period and counter between these
// calls, so init_finish_flag must run before the first draw.
std::array<FlagStrip, kFlagStrips> g_FlagVertices{};
FinishFlagState g_Flag;

// Frames in two seconds at the frame time of the moment.
int flag_period()
{
    const float ft = g_timer.get_frame_time();
    // Held at 1 or more because draw_finish_flag divides by the period. A frame time of 0.05 s
    // gives 40 frames.
    return std::max(1, static_cast<int>(2.0f / ft));
}

// The flag's texture: the rectangle u 0.445313 to 0.507813, v 0 to 0.046875 of the
// effects texture, 17 columns by 11 rows.
float flag_u(int column)
{
    return 0.4453130f + static_cast<float>(column) * 0.06249997f * 0.0625f;
}
float flag_v(int row)
{
    // v falls as the row rises: row 0, the lowest, gets 0.046875 and row 10 gets 0.
    return 0.046875f - static_cast<float>(row) * 0.046875f * 0.1f;
}

} // namespace

void init_finish_flag()
{
    for (int j = 0; j < kFlagStrips; ++j)
        for (int i = 0; i < kFlagStripVertices / 2; ++i)
            for (int k = 0; k < 2; ++k) {
                // Strip j zigzags between rows j and j + 1. An inner row is thus stored in two
                // strips, and both copies must get the same values or the flag would tear along
                // the seam.
                const int r = j + k;
                plat::D3DLVERTEX& v = g_FlagVertices[static_cast<std::size_t>(j)][static_cast<std::size_t>(2 * i + k)];
                // Columns 0 to 16 span x from -5 to 5 and rows 0 to 10 span y from -3.75 to 3.75,
                // which centres the flag.
                v = {0.625f * static_cast<float>(i) - 5.0f,
                     0.75f * static_cast<float>(r) - 3.75f,
                     5.0f,
                     0,
                     0xFFFFFFFFu,
                     0,
                     flag_u(i),
                     flag_v(r)};
            }
    g_Flag.period = flag_period();
    g_Flag.counter = 0;
    g_Flag.on = false;
    g_Flag.texture = particle_animations().find_texture_index("S_SFX.PCX");
}

void set_finish_flag(int on)
{
    g_Flag.period = flag_period();
    // The new period may be shorter than the old one: a counter of 50 restarts at 0 when the
    // period drops to 30.
    if (g_Flag.counter >= g_Flag.period)
        g_Flag.counter = 0;
    g_Flag.on = on != 0;
}

void draw_finish_flag()
{
    if (g_GfxOptions.finish_flag == 0 || !g_Flag.on)
        return;
    d3d_device.set_texture(g_Flag.texture);
    const bool blend = !g_PaletteMode && g_GfxOptions.alpha_blending != 0;
    if (blend) {
        d3d_device.set_alpha_blending(1);
        d3d_device.set_blend(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA);
    }
    // Filter mode 0 applies to the flag alone; mode 1 is set again after the strips are drawn.
    const bool unfiltered = g_RaceInfo.filter == 2 && g_textured_objects != 0;
    if (unfiltered)
        d3d_set_filter_mode(0);

    const c_camera& cam = active_camera();
    // The flag takes the camera's orientation and position, so it hangs about 5 units along the
    // camera's z axis wherever the camera goes.
    D3DMATRIX world = cam.m_orientation;
    world._41 = cam.m_position.x;
    world._42 = cam.m_position.y;
    world._43 = cam.m_position.z;

    // The wave: a phase counted in 1024 steps a turn, 64 a row, 128 a column and
    // 4096 / period a frame (four turns a period), looked up in the layer's sine table.
    const int step = 4096 / g_Flag.period;
    for (int j = 0; j < kFlagStrips; ++j)
        for (int i = 0; i < kFlagStripVertices / 2; ++i)
            for (int k = 0; k < 2; ++k) {
                const int r = j + k;
                // Row 1, column 2 at counter 0 gives 64 + 256 = 320. With a period of 60 the step
                // is 68, so ten frames later the phase is 1000. It uses r, not j, so that the
                // shared rows of neighbouring strips agree.
                const int phase = 64 * r + 128 * i + step * g_Flag.counter;
                const float s = sin_table[((phase & 1023) * d3d_table_size / 1024) & d3d_angle_mask];
                plat::D3DLVERTEX& v = g_FlagVertices[static_cast<std::size_t>(j)][static_cast<std::size_t>(2 * i + k)];
                v.z = s + 5.0f;
                // Shading follows the wave: s = -1 gives 256, clamped to 255, s = 0 gives 192 and
                // s = 1 gives 128. The parts nearer the viewer are brighter.
                const int shade = std::clamp(256 - static_cast<int>((s + 1.0f) * 64.0f), 128, 255);
                // The multiplication copies the shade into red, green and blue, so 192 becomes
                // 0xC0C0C0. Alpha stays at 0x64.
                v.color = 0x64000000u | static_cast<std::uint32_t>(shade) * 0x010101u;
            }
    // Only drawn frames advance the wave; while the flag is off it stands still.
    if (++g_Flag.counter >= g_Flag.period)
        g_Flag.counter = 0;

    d3d_device.set_world_transform(world);
    for (const FlagStrip& strip : g_FlagVertices)
        if (d3d_device.draw_primitive(plat::D3DPT_TRIANGLESTRIP, plat::D3DVT_LVERTEX, strip.data(), kFlagStripVertices,
                                      0) != plat::D3D_OK)
            fatal_error("%s (%d) DramPrimitive error\n", __FILE__, __LINE__);

    if (blend)
        d3d_device.set_alpha_blending(0);
    if (unfiltered)
        d3d_set_filter_mode(1);
    d3d_device.set_zbuffer_enable(1);
}

void install_finish_flag_hook()
{
    set_finish_flag_hook(&set_finish_flag);
}

const FinishFlagState& finish_flag_state()
{
    return g_Flag;
}

const std::array<FlagStrip, kFlagStrips>& finish_flag_vertices()
{
    return g_FlagVertices;
}
