// Screen modes, start-up and shut-down of the 2D layer, and the surface helpers.

#include <chrono>

#include "gfx_internal.hpp"
#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/memimage_table.hpp"

// Screen state shared with the rest of the layer. Width, height and depth describe the chosen mode
// and are set by set_xvga_var before start-up; init_xvga_lib then makes the window and the
// DirectDraw object, and create_screen_surfaces makes the three surfaces. Drawing goes to the back
// or buffer screen, and flip_screen shows the back screen. exit_xvga_lib takes down the DirectDraw
// side again.
plat::Window* xvga_window = nullptr;
int xvga_screen_width = 640;
int xvga_screen_height = 480;
int xvga_screen_depth = 8;
plat::DDPixelFormat xvga_pixel_format;
std::uint32_t xvga_total_memory = 0;
// Borrowed from g_dd, which owns the object; reset to null whenever g_dd is released.
plat::DirectDraw* xvga_dd = nullptr;
std::shared_ptr<plat::DDSurface> xvga_screen;
std::shared_ptr<plat::DDSurface> xvga_back_screen;
std::shared_ptr<plat::DDSurface> xvga_buffer_screen;

namespace {

// The index is the mode number, so the order of the rows matters: entry 3 is 640 x 480 in 8 bits,
// which agrees with the starting values of ScreenState and of the xvga_screen variables.
XvgaMode g_modes[kXvgaModeCount] = {
    {320, 200, 8, 1, 0},  {320, 240, 8, 1, 0},   {640, 400, 8, 0, 0},    {640, 480, 8, 0, 0},    {800, 600, 8, 0, 0},
    {1024, 768, 8, 0, 0}, {320, 200, 16, 1, 0},  {320, 240, 16, 1, 0},   {640, 400, 16, 0, 0},   {640, 480, 16, 0, 0},
    {800, 600, 16, 0, 0}, {1024, 768, 16, 0, 0}, {1280, 1024, 16, 0, 0}, {1600, 1200, 16, 0, 0}, {320, 200, 24, 1, 0},
    {320, 240, 24, 1, 0}, {640, 400, 24, 0, 0},  {640, 480, 24, 0, 0},   {800, 600, 24, 0, 0},   {1024, 768, 24, 0, 0},
};

// The upper fields are settings that callers choose before start-up; the flags below record which
// steps are done. The flags let a repeated start-up skip finished steps, and they decide whether
// xvga_focus_surface hands out a surface.
struct ScreenState {
    int mode = 3;
    int low_res = 0;
    std::uint32_t coop = plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE;
    // Above 0 the screen is a flip chain. It drops to 0 in a window, or when the chain cannot be
    // locked; the back screen is then a surface of its own, and flip_screen copies it.
    int back_count = 1;
    int driver_choice = 1;
    int windowed = 0;
    int key_index = 255;
    std::uint32_t key_rgb = 0;
    bool window_made = false;
    bool dd_made = false;
    bool coop_set = false;
    bool screen_made = false;
    bool back_made = false;
    bool buffer_made = false;
};
ScreenState g_state;
// Surfaces and the palette are created through this object, so they are released before it.
std::unique_ptr<plat::DirectDraw> g_dd;

// The layer's build date as its version text.
const char kVersion[] = __DATE__;

void fatal_hook_minimize()
{
    // A fatal error can come when the window is already gone, hence the test.
    if (plat::is_window(xvga_window))
        plat::show_window(xvga_window, plat::SW_MINIMIZE);
}

int fatal_hook_flush()
{
    return flush_win_messages();
}

// Lock and unlock the whole surface: true when both work.
bool test_lock(plat::DDSurface& s)
{
    plat::DDSurfaceDesc d;
    if (s.lock(nullptr, d, plat::DDLOCK_WAIT) != plat::DD_OK)
        return false;
    return s.unlock(d.surface) == plat::DD_OK;
}

// The source colour key of the screen surfaces by the colour mode.
std::uint32_t screen_key_value()
{
    // The key has to be in the form the pixels are stored in. Mode 0 stores indices, so the bare
    // index will do. Mode 4 passes the key colour through rgb_to_pixel, which gives 0 for it in 16
    // and 24 bits. The other modes take the pixel that palette entry key_index converts to.
    switch (get_color_mode()) {
    case 0:
        return static_cast<std::uint32_t>(g_state.key_index);
    case 4:
        return convert_color(g_state.key_rgb, 24);
    default:
        return convert_color(static_cast<std::uint32_t>(g_state.key_index), 8);
    }
}

void set_screen_key(plat::DDSurface& s)
{
    const std::uint32_t v = screen_key_value();
    // Equal low and high ends make a single value transparent and not a range.
    const plat::DDColorKey key{v, v};
    const plat::DDResult r = s.set_color_key(plat::DDCKEY_SRCBLT, &key);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : failed to set color key(%s)\n", __FILE__, __LINE__, dd_error_string(r));
}

plat::DDSurfaceDesc sized_desc(int width, int height, std::uint32_t caps)
{
    plat::DDSurfaceDesc d;
    // DirectDraw reads only the fields named in the flags, so a caller that also sets a format or
    // a mipmap count has to add the flag for it.
    d.flags = plat::DDSD_CAPS | plat::DDSD_HEIGHT | plat::DDSD_WIDTH;
    d.width = width;
    d.height = height;
    d.caps = caps;
    return d;
}

// Creates the primary surface, as a flip chain first if back buffers are wanted. A chain that
// fails the lock test is given up and the loop runs once more; that pass has back_count 0, which
// the retry condition excludes, so there is no third.
void make_screen()
{
    for (;;) {
        write_debug_log("creating\n");
        plat::DDSurfaceDesc d;
        if (g_state.back_count > 0) {
            d.flags = plat::DDSD_CAPS | plat::DDSD_BACKBUFFERCOUNT;
            d.back_buffer_count = g_state.back_count;
            d.caps = plat::DDSCAPS_PRIMARYSURFACE | plat::DDSCAPS_FLIP | plat::DDSCAPS_COMPLEX | plat::DDSCAPS_3DDEVICE;
        } else {
            d.flags = plat::DDSD_CAPS;
            d.caps = plat::DDSCAPS_PRIMARYSURFACE | plat::DDSCAPS_3DDEVICE;
        }
        plat::DDResult r = g_dd->create_surface(d, xvga_screen);
        if (r != plat::DD_OK)
            fatal_error(" %s(%d) : could not create primary surface (%s).", __FILE__, __LINE__, dd_error_string(r));
        // Asked for to find out whether the second interface exists; the reference is dropped at
        // the end of each pass.
        std::shared_ptr<plat::DDSurface> second;
        if (xvga_screen->query_interface2(second) != plat::DD_OK)
            fatal_error(" %s(%d) : could not create dd2 surface for screen\n", __FILE__, __LINE__);
        write_debug_log("locking\n");
        bool ok = true;
        // Low-resolution modes skip the lock test, so they keep their flip chain.
        if (!g_state.low_res) {
            ok = test_lock(*xvga_screen);
            if (ok) {
                plat::DDSurfaceDesc ld;
                r = xvga_screen->lock(nullptr, ld, plat::DDLOCK_WAIT);
                if (r != plat::DD_OK)
                    fatal_error(" %s(%d) : could not lock surface (%s)\n", __FILE__, __LINE__, dd_error_string(r));
                write_debug_log("locking inter\n");
                r = xvga_screen->unlock(ld.surface);
                if (r != plat::DD_OK)
                    fatal_error(" %s(%d) : could not unlock surface (%s)\n", __FILE__, __LINE__, dd_error_string(r));
                write_debug_log("locking done\n");
            }
        }
        if (!ok && g_state.back_count != 0 && !g_state.low_res) {
            // The flip chain cannot be locked: make the screen again without a back buffer.
            xvga_screen.reset();
            // Read again later: make_back_screen then creates a separate surface, and flip_screen
            // copies where it would have flipped.
            g_state.back_count = 0;
            continue;
        }
        break;
    }
    write_debug_log("getting pixel format\n");
    // Must come before set_screen_key, because convert_color refuses to work until the screen's
    // format is known.
    get_xvga_pixel_format();
    set_screen_key(*xvga_screen);
    g_state.screen_made = true;
}

void make_back_screen()
{
    plat::DDResult r;
    // In a flip chain the back buffer already exists with the primary surface and is just fetched,
    // which is why exit_xvga_lib treats the two kinds of back screen differently.
    if (g_state.back_count > 0) {
        write_debug_log("back screen 1\n");
        r = xvga_screen->get_attached_surface(plat::DDSCAPS_BACKBUFFER, xvga_back_screen);
        if (r != plat::DD_OK)
            fatal_error(" %s(%d) : unable to create attached surface (%s).", __FILE__, __LINE__, dd_error_string(r));
        std::shared_ptr<plat::DDSurface> second;
        r = xvga_back_screen->query_interface2(second);
        if (r != plat::DD_OK)
            fatal_error(" %s(%d) : unable to create attached surface (%s).", __FILE__, __LINE__, dd_error_string(r));
        write_debug_log("back screen locking 1\n");
        // The result is only logged; unlike in make_screen, a failed lock does not change the
        // setup.
        if (test_lock(*xvga_back_screen))
            write_debug_log("back screen locking done1\n");
    } else {
        write_debug_log("back screen2\n");
        // Without a flip chain the back screen is an ordinary surface of the mode's size, in video
        // memory for a window and in system memory for a full screen.
        const std::uint32_t caps = g_state.windowed ? plat::DDSCAPS_VIDEOMEMORY | plat::DDSCAPS_3DDEVICE
                                                    : plat::DDSCAPS_SYSTEMMEMORY | plat::DDSCAPS_3DDEVICE;
        r = g_dd->create_surface(sized_desc(xvga_screen_width, xvga_screen_height, caps), xvga_back_screen);
        if (r != plat::DD_OK)
            fatal_error(" %s(%d) : could not create surface (%s)\n", __FILE__, __LINE__, dd_error_string(r));
        std::shared_ptr<plat::DDSurface> second;
        r = xvga_back_screen->query_interface2(second);
        if (r != plat::DD_OK)
            fatal_error(" %s(%d) : unable to create attached surface (%s).", __FILE__, __LINE__, dd_error_string(r));
        if (test_lock(*xvga_back_screen))
            write_debug_log("back screen locking done2\n");
    }
    set_screen_key(*xvga_back_screen);
    g_state.back_made = true;
}

// The third surface lies in system memory whether or not there is a flip chain. flip_screen never
// shows it directly, so its contents must be copied to the back screen first.
void make_buffer_screen()
{
    plat::DDResult r = g_dd->create_surface(
        sized_desc(xvga_screen_width, xvga_screen_height, plat::DDSCAPS_SYSTEMMEMORY | plat::DDSCAPS_3DDEVICE),
        xvga_buffer_screen);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could not create surface (%s)\n", __FILE__, __LINE__, dd_error_string(r));
    std::shared_ptr<plat::DDSurface> second;
    r = xvga_buffer_screen->query_interface2(second);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : query interface for surface 1 ptr (%s).", __FILE__, __LINE__, dd_error_string(r));
    test_lock(*xvga_buffer_screen);
    set_screen_key(*xvga_buffer_screen);
    g_state.buffer_made = true;
}

// In a window the primary surface still covers the whole desktop; the clipper keeps blits to it
// within the visible part of this window.
void attach_clipper()
{
    std::shared_ptr<plat::DDClipper> clipper;
    plat::DDResult r = plat::direct_draw_create_clipper(clipper);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : failed create Clipper object (%s)\n", __FILE__, __LINE__, dd_error_string(r));
    r = clipper->set_hwnd(xvga_window);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : failed set Clipper HWND (%s)\n", __FILE__, __LINE__, dd_error_string(r));
    r = xvga_screen->set_clipper(clipper);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : failed set Prim surf Clipper (%s)\n", __FILE__, __LINE__, dd_error_string(r));
}

// Creates the window; false when that fails.
bool make_window(int show_command, const char* class_name, const char* title)
{
    // Null names become empty strings, since a std::string must not be built from a null pointer.
    plat::WindowParams p;
    p.class_name = class_name ? class_name : "";
    p.title = title ? title : "";
    p.proc = &xvga_window_proc;
    if (g_state.windowed) {
        p.width = xvga_screen_width;
        p.height = xvga_screen_height;
        p.style = plat::WS_CAPTION;
        p.ex_style = plat::WS_EX_WINDOWEDGE | plat::WS_EX_CLIENTEDGE;
        // The exclusive level is for full screens, so in a window this replaces any flags given
        // through set_xvga_var.
        g_state.coop = plat::DDSCL_NORMAL;
    } else {
        p.width = plat::screen_width();
        p.height = plat::screen_height();
        p.style = plat::WS_POPUP;
        p.ex_style = plat::WS_EX_APPWINDOW;
    }
    write_debug_log("*** init xvgalib *** : version %s\n", kVersion);
    xvga_window = plat::create_window(p);
    if (!xvga_window) {
        write_debug_log("failure to make window\n");
        return false;
    }
    // Size the window so that its client area is exactly the mode: the frame is what the
    // window is larger than its client area (at creation the window had p.width by
    // p.height, which for a full-screen window is the desktop, not the mode).
    plat::Rect client;
    plat::get_client_rect(xvga_window, client);
    // If a window created at 640 x 480 has a client area of 634 x 452, the frame is 6 x 28, and
    // the window is resized to 646 x 508 to give the client area the full mode.
    const int frame_w = p.width - (client.right - client.left);
    const int frame_h = p.height - (client.bottom - client.top);
    plat::move_window(xvga_window, 0, 0, xvga_screen_width + frame_w, xvga_screen_height + frame_h, true);
    write_debug_log("window defined\n");
    plat::show_window(xvga_window, show_command);
    plat::update_window(xvga_window);
    // Set only after the window exists, so a start-up that failed here tries again on the next
    // call.
    g_state.window_made = true;
    FatalWindowHooks hooks;
    hooks.minimize_window = &fatal_hook_minimize;
    hooks.flush_messages = &fatal_hook_flush;
    set_fatal_window_hooks(hooks);
    return true;
}

} // namespace

// A number out of range gives mode 0, while set_xvga_var reports it as an error.
const XvgaMode& xvga_mode(int mode)
{
    return g_modes[mode < 0 || mode >= kXvgaModeCount ? 0 : mode];
}

namespace gfx_internal {
// Sets the flag of the table rows that match; a display mode the table does not list is ignored.
void mark_mode_available(int width, int height, int depth)
{
    for (XvgaMode& m : g_modes)
        if (m.width == width && m.height == height && m.depth == depth)
            m.available = 1;
}
} // namespace gfx_internal

int xvga_mode_number()
{
    return g_state.mode;
}
std::uint32_t xvga_cooperative_flags()
{
    return g_state.coop;
}
int xvga_back_buffer_count()
{
    return g_state.back_count;
}
int xvga_driver_choice()
{
    return g_state.driver_choice;
}
int xvga_windowed()
{
    return g_state.windowed;
}
int xvga_low_res()
{
    return g_state.low_res;
}
std::uint32_t xvga_color_key_rgb()
{
    return g_state.key_rgb;
}

// Returns a borrowed pointer, or null for a surface that has not been made or a focus other than 0
// to 2. Callers should not keep it past exit_xvga_lib, which releases the surface.
plat::DDSurface* xvga_focus_surface(int focus)
{
    switch (focus) {
    case 0:
        return g_state.screen_made ? xvga_screen.get() : nullptr;
    case 1:
        return g_state.back_made ? xvga_back_screen.get() : nullptr;
    case 2:
        return g_state.buffer_made ? xvga_buffer_screen.get() : nullptr;
    default:
        return nullptr;
    }
}

// Records a setting for init_xvga_lib: kind 0 the screen mode, 1 the cooperative flags, 2 the
// driver. Call it before start-up, because changing the mode later alters the size variables but
// not the surfaces already made.
int set_xvga_var(int kind, int value, int combine)
{
    switch (kind) {
    case 0: {
        if (value < 0 || value >= kXvgaModeCount)
            fatal_error(" %s(%d) : error predefined screen mode variable is out of bounds", __FILE__, __LINE__);
        const XvgaMode& m = g_modes[value];
        g_state.mode = value;
        xvga_screen_width = m.width;
        xvga_screen_height = m.height;
        xvga_screen_depth = m.depth;
        g_state.low_res = m.low_res;
        break;
    }
    case 1:
        // With `combine` at 1 the bits are added to those already set, which start as full screen
        // and exclusive; any other value replaces them all.
        if (combine == 1)
            g_state.coop |= static_cast<std::uint32_t>(value);
        else
            g_state.coop = static_cast<std::uint32_t>(value);
        break;
    case 2:
        g_state.driver_choice = value;
        break;
    default:
        fatal_error(" %s(%d) : unknown variable (%d) requested", __FILE__, __LINE__, kind);
    }
    return 0;
}

// Has to be called before init_xvga_lib, which reads the flag for the window style, the display
// mode and the surfaces.
void set_windowed_mode(int flag)
{
    g_state.windowed = flag;
}

// Colour conversions see the new key at once, but the surfaces get theirs when they are made, so
// this belongs before start-up.
void set_color_key_rgb(std::uint32_t colour)
{
    g_state.key_rgb = colour;
}

// Starts the layer in a fixed order: window, driver, DirectDraw object, cooperative level, display
// mode, surfaces. It returns 0 when the window cannot be made and 1 at the end; DirectDraw
// failures go to fatal_error. Settings from set_xvga_var and set_windowed_mode must be in place.
int init_xvga_lib(void*, int show_command, const char* class_name, const char* title)
{
    plat::crt_srand(static_cast<std::uint32_t>(plat::unix_time()));
    if (!g_state.window_made && !make_window(show_command, class_name, title))
        return 0;

    write_debug_log("starting direct draw driver search\n");
    find_dd_drivers();
    write_debug_log("Finished search\n");

    plat::DDResult r;
    if (!g_state.dd_made) {
        write_debug_log("create direct draw object\n");
        r = plat::direct_draw_create(select_dd_driver(g_state.driver_choice), g_dd);
        if (r != plat::DD_OK)
            fatal_error(" %s(%d) : could not create dd object (%s).", __FILE__, __LINE__, dd_error_string(r));
        // Needed before create_screen_surfaces, since init_palette makes the palette through this
        // pointer.
        xvga_dd = g_dd.get();
        g_state.dd_made = true;
    }
    if (!g_state.coop_set) {
        write_debug_log("set cooperative level\n");
        // DirectDraw wants the cooperative level before the display mode is changed or surfaces
        // are created.
        r = g_dd->set_cooperative_level(xvga_window, g_state.coop);
        if (r != plat::DD_OK)
            fatal_error(" %s(%d) : could not set cooperative level (%s).", __FILE__, __LINE__, dd_error_string(r));
        g_state.coop_set = true;
    }
    r = g_dd->query_interface2();
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could not query interface dd object (%s).", __FILE__, __LINE__, dd_error_string(r));

    get_screen_modes();
    // A mode missing from the list is only logged; whether it works is settled by the call that
    // sets it.
    if (!is_mode_available(g_state.mode))
        write_debug_log("could not find mode\n");

    write_debug_log("set display mode %dx%dx%d\n", xvga_screen_width, xvga_screen_height, xvga_screen_depth);
    // A window keeps the desktop's mode but takes the mode's depth: the 256-colour modes
    // draw their 8-bit pictures through the palette in a window as on a full screen.
    r = g_state.windowed ? g_dd->set_window_depth(xvga_screen_depth)
                         : g_dd->set_display_mode(xvga_screen_width, xvga_screen_height, xvga_screen_depth);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could not set display mode (%s).", __FILE__, __LINE__, dd_error_string(r));
    set_clip_limits(0, 0, xvga_screen_width, xvga_screen_height);
    create_screen_surfaces();
    write_debug_log("init input\n");
    write_debug_log("system info\n");
    log_system_info();
    return 1;
}

// Makes the surfaces not yet there. The primary screen comes first, because its format and its
// final back_count decide how the others are made and keyed.
void create_screen_surfaces()
{
    // DirectDraw flips only for an exclusive full screen, so a window has to do with copies.
    if (g_state.windowed)
        g_state.back_count = 0;
    if (!g_state.screen_made)
        make_screen();
    if (!g_state.back_made)
        make_back_screen();
    if (!g_state.buffer_made)
        make_buffer_screen();
    if (g_state.windowed)
        attach_clipper();
    write_debug_log("init palette done\n");
    // Has to follow the surfaces, as it attaches the palette to all three of them.
    init_palette();
    // Clears the buffer and back screens and then shows the back screen, so nothing left over in
    // memory appears.
    clear_screen(2, 0);
    clear_screen(1, 0);
    flip_screen();
}

namespace {
// Grows with each flip and is not set back, so the time of an interval is the difference between
// two readings of flip_screen_seconds.
double g_flip_seconds = 0.0;

// Adds the wall time of its scope to g_flip_seconds.
struct FlipTimer {
    // Taken when the timer is created. The destructor runs on each return, so the early one after
    // a real flip is counted as well as the copy.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~FlipTimer() { g_flip_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
};
} // namespace

double flip_screen_seconds()
{
    return g_flip_seconds;
}

// Shows the back screen, by a flip when there is a chain and otherwise by a copy to the primary
// surface. Both surfaces are restored first, since either operation fails on a lost one.
void flip_screen()
{
    const FlipTimer timer;
    plat::DDRect dst{0, 0, xvga_screen_width, xvga_screen_height};
    if (g_state.windowed) {
        plat::Rect client;
        plat::get_client_rect(xvga_window, client);
        plat::Point corner{0, 0};
        plat::client_to_screen(xvga_window, corner);
        // Moves the client area to desktop coordinates, where a windowed primary surface is
        // addressed. A corner at 103, 126 with a 640 x 480 client area gives 103, 126, 743, 606.
        dst = {corner.x + client.left, corner.y + client.top, corner.x + client.right, corner.y + client.bottom};
    }
    restore_surface(xvga_screen.get());
    restore_surface(xvga_back_screen.get());
    // `dst` plays no part in a flip, which exchanges whole surfaces.
    if (g_state.back_count > 0) {
        if (xvga_screen->flip(nullptr, plat::DDFLIP_WAIT) != plat::DD_OK)
            fatal_error(" %s(%d) : error flipping surfaces\n", __FILE__, __LINE__);
        return;
    }
    const plat::DDRect src{0, 0, xvga_screen_width, xvga_screen_height};
    // The source is the full mode size, so a client area of another size gets a stretched picture.
    const plat::DDResult r = xvga_screen->blt(&dst, xvga_back_screen.get(), &src, plat::DDBLT_WAIT);
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : blitting error (%s).", __FILE__, __LINE__, dd_error_string(r));
}

// Releases the surfaces, then the palette, and the DirectDraw object after them because they came
// from it. Without a DirectDraw object only the images are freed and the window is told to close.
int exit_xvga_lib()
{
    free_all_mem_images();
    if (g_state.dd_made) {
        if (g_state.screen_made) {
            write_debug_log("Releasing screen\n");
            xvga_screen.reset();
            g_state.screen_made = false;
        }
        // Here only a back screen that make_back_screen created itself is released; one fetched
        // from a flip chain is dropped further down.
        if (g_state.back_made && g_state.back_count == 0) {
            write_debug_log("Releasing buffer screen\n");
            xvga_back_screen.reset();
            g_state.back_made = false;
        }
        if (g_state.buffer_made) {
            write_debug_log("Releasing buffer screen\n");
            xvga_buffer_screen.reset();
            g_state.buffer_made = false;
        }
        write_debug_log("Releasing dd object\n");
        // An attached back buffer goes with its screen.
        xvga_back_screen.reset();
        g_state.back_made = false;
        gfx_internal::release_palette();
        g_dd.reset();
        xvga_dd = nullptr;
        g_state.dd_made = false;
    }
    write_debug_log("post quit\n");
    // Posting merely queues the message, so the queue is worked through afterwards, before the
    // function returns.
    plat::post_message(xvga_window, plat::WM_CLOSE, 0, 0);
    drain_win_messages();
    return 0;
}

// Does nothing for a null surface or one that is not lost. Restoring brings back the memory of a
// lost surface but not its picture, so the contents have to be drawn again.
void restore_surface(plat::DDSurface* surface)
{
    if (surface && surface->is_lost() != plat::DD_OK)
        surface->restore();
}

// Waits for the surface and returns the address of its first row. `pitch` may be null; otherwise
// it receives the distance between rows in bytes. Each lock needs an unlock_surface with the same
// pointer before the surface can be blitted again.
void* lock_surface(plat::DDSurface* surface, int* pitch)
{
    restore_surface(surface);
    plat::DDSurfaceDesc d;
    const plat::DDResult r = surface ? surface->lock(nullptr, d, plat::DDLOCK_WAIT) : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could not lock surface (%s)\n", __FILE__, __LINE__, dd_error_string(r));
    if (pitch)
        *pitch = d.pitch;
    return d.surface;
}

void* lock_surface_bits(plat::DDSurface* surface)
{
    return lock_surface(surface, nullptr);
}

void unlock_surface(plat::DDSurface* surface, void* pointer)
{
    restore_surface(surface);
    const plat::DDResult r = surface ? surface->unlock(pointer) : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could not unlock surface (%s)\n", __FILE__, __LINE__, dd_error_string(r));
}

// Gives no pixel format, so DirectDraw uses that of the current display mode. The surface lies in
// system memory and belongs to the caller.
std::shared_ptr<plat::DDSurface> create_plain_surface(int width, int height)
{
    std::shared_ptr<plat::DDSurface> s;
    const plat::DDResult r = g_dd ? g_dd->create_surface(sized_desc(width, height, plat::DDSCAPS_SYSTEMMEMORY), s)
                                  : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could not create surface (%s)\n", __FILE__, __LINE__, dd_error_string(r));
    return s;
}

std::shared_ptr<plat::DDSurface> create_format_surface(int width, int height, std::uint32_t caps,
                                                       const plat::DDPixelFormat& format)
{
    plat::DDSurfaceDesc d = sized_desc(width, height, caps);
    // Without this flag the format set on the next line would be ignored.
    d.flags |= plat::DDSD_PIXELFORMAT;
    d.format = format;
    std::shared_ptr<plat::DDSurface> s;
    const plat::DDResult r = g_dd ? g_dd->create_surface(d, s) : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could not create surface (%s)\n", __FILE__, __LINE__, dd_error_string(r));
    return s;
}

// Creates a texture with its chain of smaller levels. `mipmap_count` includes the top level, so a
// 64 x 64 texture with 3 levels has sizes 64, 32 and 16. The caps needed for the chain are added
// to those given.
std::shared_ptr<plat::DDSurface> create_mipmap_surface(int width, int height, std::uint32_t caps,
                                                       const plat::DDPixelFormat& format, int mipmap_count)
{
    plat::DDSurfaceDesc d =
        sized_desc(width, height, caps | plat::DDSCAPS_COMPLEX | plat::DDSCAPS_TEXTURE | plat::DDSCAPS_MIPMAP);
    d.flags |= plat::DDSD_PIXELFORMAT | plat::DDSD_MIPMAPCOUNT;
    d.format = format;
    d.mipmap_count = mipmap_count;
    std::shared_ptr<plat::DDSurface> s;
    const plat::DDResult r = g_dd ? g_dd->create_surface(d, s) : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could not create surface (%s)\n", __FILE__, __LINE__, dd_error_string(r));
    return s;
}

// With no rectangles the fill covers the whole surface. `colour` is a raw pixel value in the
// surface's own format, so an RGB colour has to go through convert_color first.
void clear_surface(plat::DDSurface* surface, std::uint32_t colour)
{
    restore_surface(surface);
    const plat::DDResult r =
        surface ? surface->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, colour)
                : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : clear surface blt error error (%s).", __FILE__, __LINE__, dd_error_string(r));
}

// Like clear_surface it takes a raw pixel value. An unknown focus returns 0 without drawing,
// whereas a known one whose surface does not exist is an error.
int fill_screen_rect(int focus, int left, int top, int right, int bottom, std::uint32_t colour)
{
    plat::DDSurface* s = nullptr;
    switch (focus) {
    case 0:
        s = xvga_screen.get();
        break;
    case 1:
        s = xvga_back_screen.get();
        break;
    case 2:
        s = xvga_buffer_screen.get();
        break;
    default:
        return 0;
    }
    restore_surface(s);
    const plat::DDRect rect{left, top, right, bottom};
    const plat::DDResult r = s ? s->blt(&rect, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, colour)
                               : plat::DDERR_INVALIDOBJECT;
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : blitting error (%s).", __FILE__, __LINE__, dd_error_string(r));
    return 0;
}

// Fills an area of the current mode's size and not the surface's own, so it relies on both being
// the same.
void clear_screen(int focus, std::uint32_t colour)
{
    fill_screen_rect(focus, 0, 0, xvga_screen_width, xvga_screen_height, colour);
}

// Returns the layer to its state before start-up so that tests do not affect each other. Surfaces
// and palette go before the DirectDraw object, and the window is destroyed after it.
void xvga_reset_for_tests()
{
    xvga_screen.reset();
    xvga_back_screen.reset();
    xvga_buffer_screen.reset();
    gfx_internal::release_palette();
    g_dd.reset();
    xvga_dd = nullptr;
    if (plat::is_window(xvga_window))
        plat::destroy_window(xvga_window);
    xvga_window = nullptr;
    plat::reset_message_queue();
    set_fatal_window_hooks(FatalWindowHooks{});
    // A fresh object brings back the default settings and clears the progress flags together, so
    // the next start-up repeats every step.
    g_state = ScreenState{};
    xvga_screen_width = 640;
    xvga_screen_height = 480;
    xvga_screen_depth = 8;
    xvga_pixel_format = plat::DDPixelFormat{};
    xvga_total_memory = 0;
    xvga_app_active = 0;
    for (XvgaMode& m : g_modes)
        m.available = 0;
    gfx_internal::reset_drivers();
    gfx_internal::reset_pixel_state();
    gfx_internal::reset_palette_state();
    plat::dd_clear_failures();
}

// Starts the layer for tests on a simulated display that offers a single mode. The reset comes
// before the simulated driver and modes are set up, so nothing from an earlier test is carried
// over.
int xvga_start_test_screen(int depth, int width, int height)
{
    plat::set_window_backend(plat::WindowBackend::Null);
    xvga_reset_for_tests();
    plat::dd_set_drivers({{false, {}, "Primary Display Driver", "display"}});
    // Any depth other than 8 is treated as 16: asking for 24 with 640 x 480 finds table entry 9,
    // the 16-bit mode.
    const int bits = depth == 8 ? 8 : 16;
    plat::dd_set_display_modes({{width, height, bits}});
    plat::dd_set_16bit_format(plat::dd_format_565());
    int mode = -1;
    for (int i = 0; i < kXvgaModeCount && mode < 0; ++i)
        if (g_modes[i].width == width && g_modes[i].height == height && g_modes[i].depth == bits)
            mode = i;
    if (mode < 0)
        fatal_error(" %s(%d) : no screen mode of %d x %d in %d bits", __FILE__, __LINE__, width, height, bits);
    // 256 colours only full screen: a window keeps the desktop's format.
    set_xvga_var(0, mode, 0);
    // Comes before init_xvga_lib, which picks the window style and the way of flipping by this
    // flag.
    set_windowed_mode(depth == 8 ? 0 : 1);
    return init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "Quorvani Entertainment", "test");
}
