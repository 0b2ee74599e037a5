/*
 * Lets a 2D surface serve as the picture a 3D device renders into, by turning the surface's hook
 * calls into device calls. attach_device installs the object as the surface's hook when the device
 * renders and the depth is 8 or 16 bits; from then on CPU reads lead to read_back, CPU writes to
 * upload, and blits and fills to the device. A false from blit_onto, fill or keep_shown means the
 * device did not do the work. m_shown names the one surface whose picture the device still holds.
 */
#include <plat/d3d_ddraw.hpp>

namespace plat {

D3DPixelFormat d3d_pixel_format(const DDPixelFormat& f)
{
    D3DPixelFormat out;
    out.flags = f.flags;
    out.bits = static_cast<int>(f.bit_count);
    out.r_mask = f.r_mask;
    out.g_mask = f.g_mask;
    out.b_mask = f.b_mask;
    out.a_mask = f.a_mask;
    return out;
}

DDSurfaceRenderTarget::DDSurfaceRenderTarget(std::shared_ptr<DDSurface> surface) : m_surface(std::move(surface))
{
}

DDSurfaceRenderTarget::~DDSurfaceRenderTarget()
{
    // Detaching has a picture still kept for a shown surface read out and takes this hook off, so
    // the shared surface is not left pointing at a dead object.
    attach_device(nullptr);
}

PixelView DDSurfaceRenderTarget::pixels()
{
    PixelView v{m_surface->pixels(), m_surface->pitch(), m_surface->width(), m_surface->height(),
                d3d_pixel_format(m_surface->pixel_format())};
    // The view points to m_palette, so a later call of pixels() rewrites the colours that an
    // earlier 8-bit view sees.
    if (v.indexed() && palette(m_palette))
        v.palette = &m_palette;
    return v;
}

bool DDSurfaceRenderTarget::palette(D3DPalette& out)
{
    const auto pal = m_surface->palette();
    if (m_surface->bits_per_pixel() != 8 || !pal)
        return false;
    for (int i = 0; i < 256; ++i) {
        const DDPaletteEntry& e = pal->entry(i);
        // Opaque ARGB: red 255, green 128, blue 0 gives 0xFFFF8000.
        out[static_cast<std::size_t>(i)] = 0xFF000000u | (static_cast<std::uint32_t>(e.red) << 16) |
                                           (static_cast<std::uint32_t>(e.green) << 8) | e.blue;
    }
    return true;
}

namespace {
bool exchanged_depth(int bits)
{
    return bits == 16 || bits == 8;
}
} // namespace

void DDSurfaceRenderTarget::attach_device(D3DDevice* device)
{
    // A picture kept for a surface is read while its device is still there.
    if (m_shown && device != m_device)
        m_shown->fill_shown();
    m_device = device;
    const bool hook = device && device->renders() && exchanged_depth(m_surface->bits_per_pixel());
    if (hook)
        m_surface->set_render_hook(this);
    else if (m_surface->render_hook() == this)
        m_surface->set_render_hook(nullptr);
}

void DDSurfaceRenderTarget::before_cpu_access(DDSurface&)
{
    // m_busy covers our own read back: a hook call made during it neither starts a second read
    // back nor uploads the pixels just read.
    if (m_device && !m_busy) {
        m_busy = true;
        m_device->read_back();
        m_busy = false;
    }
}

void DDSurfaceRenderTarget::after_cpu_write(DDSurface&, const DDRect* dirty)
{
    if (!m_device || m_busy)
        return;
    if (dirty) {
        const D3DRECT r{dirty->left, dirty->top, dirty->right, dirty->bottom};
        m_device->upload(&r);
    } else {
        m_device->upload(nullptr);
    }
}

bool DDSurfaceRenderTarget::blit_onto(DDSurface&, const DDRect& dst_rect, DDSurface& src, const DDRect& src_rect,
                                      bool src_color_key)
{
    // A source of another depth than the target's is left to the surface layer.
    if (!m_device || src.bits_per_pixel() != m_surface->bits_per_pixel())
        return false;
    const PixelView sv{src.pixels(), src.pitch(), src.width(), src.height(), d3d_pixel_format(src.pixel_format())};
    const D3DRECT d{dst_rect.left, dst_rect.top, dst_rect.right, dst_rect.bottom};
    const D3DRECT s{src_rect.left, src_rect.top, src_rect.right, src_rect.bottom};
    // The key counts when the caller asks for it and the source has one; otherwise the device is
    // told to ignore it.
    const auto key = static_cast<std::uint16_t>(src.has_color_key() ? src.color_key().low : 0);
    return !d3d_failed(m_device->blit_onto(d, sv, s, src_color_key && src.has_color_key(), key));
}

bool DDSurfaceRenderTarget::fill(DDSurface&, const DDRect* rect, std::uint32_t color)
{
    if (!m_device)
        return false;
    if (rect) {
        const D3DRECT r{rect->left, rect->top, rect->right, rect->bottom};
        return !d3d_failed(m_device->fill(&r, static_cast<std::uint16_t>(color)));
    }
    return !d3d_failed(m_device->fill(nullptr, static_cast<std::uint16_t>(color)));
}

bool DDSurfaceRenderTarget::keep_shown(DDSurface& shown)
{
    const DDPixelFormat& a = shown.pixel_format();
    const DDPixelFormat& b = m_surface->pixel_format();
    // 16-bit pixels of one format only: the kept picture then reads as the same values.
    if (!m_device || m_busy || a.bit_count != 16 || b.bit_count != 16 || a.r_mask != b.r_mask || a.g_mask != b.g_mask ||
        a.b_mask != b.b_mask || shown.width() != m_surface->width() || shown.height() != m_surface->height())
        return false;
    // One picture is tracked at a time, so its former owner gets the pixels before keep_picture
    // replaces them.
    if (m_shown && m_shown != &shown)
        m_shown->fill_shown();
    // Cleared before the attempt, so a failed keep_picture leaves no surface named as owner.
    m_shown = nullptr;
    if (!m_device->keep_picture())
        return false;
    m_shown = &shown;
    return true;
}

void DDSurfaceRenderTarget::read_shown(DDSurface& shown)
{
    if (m_shown != &shown)
        return;
    // Cleared before shown.pixels() is called, so a request coming back here for the same surface
    // returns at the check above.
    m_shown = nullptr;
    if (m_device)
        m_device->read_kept(PixelView{shown.pixels(), shown.pitch(), shown.width(), shown.height(),
                                      d3d_pixel_format(shown.pixel_format())});
}

void DDSurfaceRenderTarget::forget_shown(DDSurface& shown)
{
    if (m_shown == &shown)
        m_shown = nullptr;
}

} // namespace plat
