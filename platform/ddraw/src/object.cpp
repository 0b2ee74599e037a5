// The DirectDraw object: cooperative level, display modes, surface creation and the
// presentation of the primary surface in the window.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "plat/ddraw.hpp"
#include "plat/desktop_area.hpp"
#include "plat/window.hpp"

namespace plat {

// One SDL software renderer and one streaming texture per window. The software renderer
// keeps SDL away from OpenGL, whose context belongs to the 3D device.
// SDL frees a window's renderer with the window, so the renderer is only destroyed here
// while its window still stands.
struct DirectDraw::Presenter {
    // release() asks sdl_window(owner) whether the stored SDL window is still the current one, so
    // both pointers are kept.
    Window* owner = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int tex_w = 0, tex_h = 0;

    ~Presenter() { release(); }

    void release()
    {
        if (renderer && sdl_window(owner) == window) {
            // The texture goes first: SDL_DestroyRenderer frees the renderer's textures, so the
            // reverse order would pass a dead texture to SDL_DestroyTexture.
            if (texture)
                SDL_DestroyTexture(texture);
            SDL_DestroyRenderer(renderer);
        }
        // Cleared even when nothing was destroyed, so ready() builds new objects instead of
        // drawing through handles that went with the window.
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
    }

    // Makes renderer and texture fit the window and frame size, rebuilding only what changed.
    // After a failure the missing pointer stays null, so the next frame tries again.
    bool ready(Window* o, SDL_Window* w, int width, int height)
    {
        if (o != owner || w != window) {
            release();
            owner = o;
            window = w;
        }
        if (!renderer) {
            // The window's framebuffer must stay a plain software one: an accelerated
            // one would make a GLX context current on this thread, and the 3D device's
            // own EGL context could then no longer be made current.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
            if (!renderer)
                return false;
        }
        if (!texture || tex_w != width || tex_h != height) {
            if (texture)
                SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            if (!texture)
                return false;
            tex_w = width;
            tex_h = height;
            // Copies to the whole target keep the frame's proportions: 320 x 200 in a 640 x 480
            // window is drawn at 640 x 400, with 40 black rows above and below.
            SDL_RenderSetLogicalSize(renderer, width, height);
        }
        return true;
    }
};

namespace {

// The pixel format of a display or window of that depth.
DDPixelFormat format_of_depth(int bpp)
{
    DDPixelFormat f;
    switch (bpp) {
    case 8:
        f = dd_format_8bit();
        break;
    case 24:
        f = dd_format_888();
        break;
    case 32:
        // Same channel layout as 24 bits; only the pixel's size grows.
        f = dd_format_888();
        f.bit_count = 32;
        break;
    default:
        // Takes 16 and whatever has no case above. The layout comes from dd_16bit_format(), which
        // can be changed at run time with dd_set_16bit_format().
        f = dd_16bit_format();
        break;
    }
    return f;
}

} // namespace

DirectDraw::DirectDraw() : m_display_format(dd_16bit_format())
{
}

// Callers hold surfaces by shared pointer and may keep them longer than this object, so their back
// pointers are cleared.
DirectDraw::~DirectDraw()
{
    for (DDSurface* s : m_surfaces)
        s->m_owner = nullptr;
}

// Drops a surface that is going away. If it is the pending frame, show_pending() converts it first
// and clears m_pending, which would otherwise dangle. Clearing m_have_primary lets
// create_surface() make another primary.
void DirectDraw::forget(DDSurface* s)
{
    if (s == m_pending)
        show_pending(); // its pixels are still there
    m_surfaces.erase(std::remove(m_surfaces.begin(), m_surfaces.end(), s), m_surfaces.end());
    if (s->is_primary())
        m_have_primary = false;
}

DDResult direct_draw_create(const DDGuid* guid, std::unique_ptr<DirectDraw>& out)
{
    if (DDResult r = dd_check(DDCall::DirectDrawCreate))
        return r;
    // A null GUID takes the default driver. Any other must equal that of a listed driver whose
    // has_guid is set.
    if (guid) {
        const auto& drivers = dd_drivers();
        const bool known = std::any_of(drivers.begin(), drivers.end(),
                                       [guid](const DDDriverInfo& d) { return d.has_guid && d.guid == *guid; });
        if (!known)
            return DDERR_INVALIDDIRECTDRAWGUID;
    }
    out = std::make_unique<DirectDraw>();
    return DD_OK;
}

DDResult DirectDraw::query_interface2()
{
    return dd_check(DDCall::QueryInterface);
}

DDResult DirectDraw::set_cooperative_level(Window* window, std::uint32_t flags)
{
    if (DDResult r = dd_check(DDCall::SetCooperativeLevel))
        return r;
    // A null window is accepted without exclusive mode. Both checks come before the assignments,
    // so a refused call leaves the earlier level in force.
    if (!window && (flags & DDSCL_EXCLUSIVE))
        return DDERR_INVALIDPARAMS;
    if ((flags & DDSCL_EXCLUSIVE) && !(flags & DDSCL_FULLSCREEN))
        return DDERR_INVALIDPARAMS;
    m_window = window;
    m_coop = flags;
    return DD_OK;
}

DDResult DirectDraw::set_display_mode(int width, int height, int bpp)
{
    if (DDResult r = dd_check(DDCall::SetDisplayMode))
        return r;
    if (!(m_coop & DDSCL_EXCLUSIVE))
        return DDERR_NOEXCLUSIVEMODE;
    const auto& modes = dd_display_modes();
    const bool found = std::any_of(modes.begin(), modes.end(), [&](const DDDisplayMode& m) {
        return m.width == width && m.height == height && m.bpp == bpp;
    });
    if (!found)
        return DDERR_INVALIDMODE;
    // Only recorded: a primary created later takes its size and format from here, and existing
    // surfaces are not touched.
    m_mode_w = width;
    m_mode_h = height;
    m_display_format = format_of_depth(bpp);
    return DD_OK;
}

// Sets the format for surfaces created later in windowed use. In exclusive mode the display mode
// decides it, hence the refusal.
DDResult DirectDraw::set_window_depth(int bpp)
{
    if (m_coop & DDSCL_EXCLUSIVE)
        return DDERR_EXCLUSIVEMODEALREADYSET;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return DDERR_INVALIDMODE;
    m_display_format = format_of_depth(bpp);
    return DD_OK;
}

DDResult DirectDraw::enum_display_modes(const std::function<bool(const DDSurfaceDesc&)>& cb)
{
    if (DDResult r = dd_check(DDCall::EnumDisplayModes))
        return r;
    for (const DDDisplayMode& m : dd_display_modes()) {
        DDSurfaceDesc d;
        d.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.width = m.width;
        d.height = m.height;
        switch (m.bpp) {
        case 8:
            d.format = dd_format_8bit();
            break;
        case 16:
            d.format = dd_16bit_format();
            break;
        // Serves both 24 and 32 bits, with the bit count taken from the mode.
        default:
            d.format = dd_format_888();
            d.format.bit_count = static_cast<std::uint32_t>(m.bpp);
            break;
        }
        // The callback ends the listing by returning false; the result is still DD_OK.
        if (!cb(d))
            break;
    }
    return DD_OK;
}

DDResult DirectDraw::create_palette(std::uint32_t caps, const DDPaletteEntry* entries, std::shared_ptr<DDPalette>& out)
{
    if (DDResult r = dd_check(DDCall::CreatePalette))
        return r;
    if (!(caps & DDPCAPS_8BIT) || !entries)
        return DDERR_INVALIDPARAMS;
    out = std::make_shared<DDPalette>(entries);
    return DD_OK;
}

DDResult DirectDraw::create_surface(const DDSurfaceDesc& desc, std::shared_ptr<DDSurface>& out)
{
    if (DDResult r = dd_check(DDCall::CreateSurface))
        return r;
    // Zero flags count as no level set, even after a successful set_cooperative_level() call.
    if (!m_coop)
        return DDERR_NOCOOPERATIVELEVELSET;
    DDSurfaceDesc d = desc;
    if (d.caps & DDSCAPS_PRIMARYSURFACE) {
        if (m_have_primary)
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        const bool exclusive = (m_coop & DDSCL_EXCLUSIVE) != 0;
        // The caller's size is ignored for a primary. It comes from the display mode or, when
        // windowed or before a mode is set, from the client area, whose right and bottom edges
        // serve as width and height.
        if (exclusive && m_mode_w > 0) {
            d.width = m_mode_w;
            d.height = m_mode_h;
        } else {
            Rect r;
            if (!get_client_rect(m_window, r))
                return DDERR_INVALIDOBJECT;
            d.width = r.right;
            d.height = r.bottom;
        }
        d.format = m_display_format;
        // The count is read only when its flag says the field is filled in.
        const int backs = (d.flags & DDSD_BACKBUFFERCOUNT) ? d.back_buffer_count : 0;
        if (backs > 0) {
            if (!exclusive)
                return DDERR_NOEXCLUSIVEMODE;
            if ((d.caps & (DDSCAPS_FLIP | DDSCAPS_COMPLEX)) != (DDSCAPS_FLIP | DDSCAPS_COMPLEX))
                return DDERR_INVALIDCAPS;
            if (backs > 1)
                return DDERR_UNSUPPORTED;
        }
        if (d.width <= 0 || d.height <= 0)
            return DDERR_INVALIDPARAMS;
        auto primary = std::make_shared<DDSurface>(this, d);
        if (backs > 0) {
            DDSurfaceDesc bd = d;
            // The back buffer copies the primary's size and format, so the two can swap pixels in
            // a flip; only its role bits differ.
            bd.caps = (d.caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
            primary->m_back = std::make_shared<DDSurface>(this, bd);
            // A plain pointer, since a shared one would form a cycle with m_back and keep both
            // surfaces alive forever.
            primary->m_back->m_front_owner = primary.get();
        }
        // Set only after the surfaces exist, so a refused request does not block the next one.
        m_have_primary = true;
        out = primary;
        return DD_OK;
    }
    // Other surfaces must state both dimensions, each from 1 to 8192 inclusive.
    if ((d.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || d.width <= 0 || d.height <= 0 ||
        d.width > 8192 || d.height > 8192)
        return DDERR_INVALIDPARAMS;
    // Taking the display format by default gives the surface the primary's depth, which blits
    // between them need.
    if (!(d.flags & DDSD_PIXELFORMAT))
        d.format = m_display_format;
    const std::uint32_t bits = d.format.bit_count;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return DDERR_INVALIDPIXELFORMAT;
    out = std::make_shared<DDSurface>(this, d);
    return DD_OK;
}

void DirectDraw::mark_all_lost()
{
    for (DDSurface* s : m_surfaces)
        s->m_lost = true;
}

namespace {

// True when a person can see the window: SDL runs on a display, not the offscreen or dummy
// driver.
bool window_can_be_seen(SDL_Window* window)
{
    if (!window)
        return false;
    // The name is null while SDL video is not initialised, so it is tested before strcmp reads it.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

} // namespace

// Counts every frame but converts at once only for a visible window. Otherwise a newer frame just
// replaces the pending one: three presents before a read add 3 to the count and cost one
// conversion.
void DirectDraw::present(DDSurface& primary)
{
    ++m_present_count;
    m_pending = &primary;
    if (window_can_be_seen(sdl_window(m_window)))
        show_pending();
}

// The reference is to the reused frame buffer, so the next frame shown overwrites what it refers
// to.
const std::vector<std::uint32_t>& DirectDraw::last_presented()
{
    show_pending();
    return m_last_frame;
}

void DirectDraw::show_pending()
{
    if (!m_pending)
        return;
    DDSurface& primary = *m_pending;
    // Cleared before the work, so a frame is converted once and a failure further down is not
    // retried.
    m_pending = nullptr;
    // The frame buffer is kept between frames and filled row by row.
    primary.to_argb(m_last_frame);
    // Checked after the conversion, so last_presented() has its pixels even without an SDL window.
    SDL_Window* sw = sdl_window(m_window);
    if (!sw)
        return;
    if (!m_presenter)
        m_presenter = std::make_unique<Presenter>();
    if (!m_presenter->ready(m_window, sw, primary.width(), primary.height()))
        return;
    SDL_UpdateTexture(m_presenter->texture, nullptr, m_last_frame.data(), primary.width() * 4);
    // Black for the bars left beside a frame whose proportions differ from the window's.
    SDL_SetRenderDrawColor(m_presenter->renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_presenter->renderer);
    // A window scaled down to the desktop (Window's keep on the desktop) blends rows and
    // columns rather than leave them out.
    choose_scale_mode(m_presenter->renderer, m_presenter->texture, primary.width(), primary.height());
    SDL_RenderCopy(m_presenter->renderer, m_presenter->texture, nullptr, nullptr);
    SDL_RenderPresent(m_presenter->renderer);
}

// Width and height are set only on success; argb may already have been resized when the read
// fails.
bool DirectDraw::read_window_pixels(std::vector<std::uint32_t>& argb, int& width, int& height)
{
    show_pending();
    // False until a frame has been drawn, or when the SDL window is no longer the one the
    // presenter was built for.
    if (!m_presenter || !m_presenter->renderer || !m_presenter->texture || sdl_window(m_window) != m_presenter->window)
        return false;
    // Draw the last frame again and read what the renderer holds.
    SDL_RenderClear(m_presenter->renderer);
    SDL_RenderCopy(m_presenter->renderer, m_presenter->texture, nullptr, nullptr);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_presenter->renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return false;
    argb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    if (SDL_RenderReadPixels(m_presenter->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) != 0)
        return false;
    // Presented after the read, because SDL leaves the back buffer's contents undefined once it is
    // presented.
    SDL_RenderPresent(m_presenter->renderer);
    width = w;
    height = h;
    return true;
}

} // namespace plat
