// The moving sky of the palette modes; see moving_sky.hpp.
#include "game/race/moving_sky.hpp"

#include "game/race/game_display.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

MovingSky g_sky;

// Cuts the visible window out of the picture, which wraps around at its right edge. With a picture
// 1024 wide, a screen of 640 and offset 500, the window passes the edge (500 > 384): columns 500
// to 1024 go to screen 0 to 524, and columns 0 to 116 fill 524 to 640. At offset 384 or less one
// piece is enough.
void compute_sky_rects()
{
    MovingSky& s = g_sky;
    const int c = s.offset, w = s.width, sw = s.screen_width, h = s.strip_height, top = s.top;
    if (c <= w - sw) {
        s.src[0] = {c, top, c + sw, top + h};
        s.dst[0] = {0, 0, sw, h};
        s.split = false;
    } else {
        s.src[0] = {c, top, w, top + h};
        s.dst[0] = {0, 0, w - c, h};
        s.src[1] = {0, top, sw - (w - c), top + h};
        s.dst[1] = {w - c, 0, sw, h};
        s.split = true;
    }
}

} // namespace

const MovingSky& moving_sky()
{
    return g_sky;
}

void init_moving_sky()
{
    // The last heading value survives the reset; all other state starts afresh, so an early return
    // below leaves the sky off.
    const float last = g_sky.last_value;
    g_sky = MovingSky{};
    g_sky.last_value = last;
    if (g_HiColourMode || g_RaceInfo.background != 0)
        return;
    const int e = g_RaceInfo.etappe;
    const StageRecord* stage = e >= 0 && e < static_cast<int>(g_RaceInfo.stages.size())
                                   ? &g_RaceInfo.stages[static_cast<std::size_t>(e)]
                                   : nullptr;
    const char* name = nullptr;
    if (g_ScreenSize == 0)
        name = stage ? stage->skies[0].c_str() : "";
    else if (g_ScreenSize >= 1 && g_ScreenSize <= 3)
        name = stage ? stage->skies[1].c_str() : "";
    else
        fatal_error("(init_moving_sky) %s(%d) : Invalid screen size", __FILE__, __LINE__);
    int w = 0, h = 0;
    std::shared_ptr<plat::DDSurface> picture = load_pcx(name, &w, &h);
    // The strip is the screen height less a third: 480 lines give 320.
    const int sw = xvga_screen_width, strip = xvga_screen_height - xvga_screen_height / 3;
    // A picture that is missing, or smaller than the strip, would be blitted from no
    // surface or with negative widths: the sky stays off.
    if (!picture) {
        write_debug_log("init_moving_sky: sky picture <%s> could not be loaded; no moving sky\n", name);
        return;
    }
    if (w < sw || h < strip) {
        write_debug_log("init_moving_sky: sky picture <%s> (%dx%d) is smaller than the strip (%dx%d); no moving sky\n",
                        name, w, h, sw, strip);
        return;
    }
    g_sky.surface = std::move(picture);
    g_sky.width = w;
    g_sky.height = h;
    g_sky.screen_width = sw;
    g_sky.strip_height = strip;
    g_sky.top = 0;
    g_sky.offset = 0;
    compute_sky_rects();
    // Switched on only once the surface and the rectangles are set, since drawing relies on both.
    g_sky.on = true;
}

// Turns h into a picture column. For a width of 1024, h = 0 gives -512, wrapped to 512, and h =
// 0.5 gives -768, wrapped to 256. A single correction each way is enough for h from -1 to 1.
void update_moving_sky_position(float h)
{
    g_sky.last_value = h;
    const int w = g_sky.width;
    int c = static_cast<int>(static_cast<float>(-(w / 2)) * (h + 1.0f));
    if (c < 0)
        c += w;
    if (c >= w)
        c -= w;
    g_sky.offset = c;
    if (g_sky.on)
        compute_sky_rects();
}

void draw_moving_sky()
{
    if (!g_sky.on || !g_sky.surface)
        return;
    const int focus = get_render_focus();
    if (focus != 1 && focus != 2)
        return;
    // A null target is given an error code below, so it is reported in the same way as a failed
    // blit.
    plat::DDSurface* target = get_surface_by_focus(focus);
    restore_surface(target);
    // The second pair of rectangles is current only when the window is split.
    for (int i = 0; i < (g_sky.split ? 2 : 1); ++i) {
        const plat::DDResult r = target
                                     ? target->blt(&g_sky.dst[i], g_sky.surface.get(), &g_sky.src[i], plat::DDBLT_WAIT)
                                     : plat::DDERR_INVALIDOBJECT;
        if (r != plat::DD_OK)
            fatal_error(" %s(%d) : blitting error (%s).", __FILE__, __LINE__, dd_error_string(r));
    }
}

void exit_moving_sky()
{
    if (g_sky.on && g_sky.surface)
        g_sky.surface.reset();
    g_sky.on = false;
}

plat::DDSurface* get_surface_by_focus(int focus)
{
    if (focus < 0 || focus > 2) {
        fatal_error("%s (%d) Unknown surface : focus=%d!\n", __FILE__, __LINE__, focus);
    }
    return xvga_focus_surface(focus);
}
