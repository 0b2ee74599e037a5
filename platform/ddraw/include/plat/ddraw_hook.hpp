// The seam between the 2D surfaces and a 3D device that renders into one of them.
#pragma once

#include <cstdint>

namespace plat {

class DDSurface;

struct DDRect {
    int left, top, right, bottom;
};

// Installed on a surface that a 3D device renders into. The GPU copy is then the
// authoritative one; the CPU pixels are brought up to date only when needed.
class SurfaceRenderHook {
public:
    virtual ~SurfaceRenderHook() = default;
    // Before any CPU read of the pixels (lock, blit from it, flip/present, save): read back.
    virtual void before_cpu_access(DDSurface& s) = 0;
    // After the CPU pixels were written (unlock after a lock, CPU fill or blit onto it): upload.
    // dirty is null when the whole surface may have changed.
    virtual void after_cpu_write(DDSurface& s, const DDRect* dirty) = 0;
    // A blit onto the render target; true when the hook drew it (as a textured quad).
    virtual bool blit_onto(DDSurface& dst, const DDRect& dst_rect, DDSurface& src, const DDRect& src_rect,
                           bool src_color_key) = 0;
    // A colour fill of the render target; true when the hook did it.
    virtual bool fill(DDSurface& dst, const DDRect* rect, std::uint32_t color) = 0;

    // The whole picture is about to be shown on `shown`, a surface without a hook (a flip,
    // or an unstretched blit of the whole surface onto it). A hook that can keep a copy of
    // the picture on the device returns true: the picture is then not read back now, and
    // `shown`'s pixels are filled from the copy by read_shown when first read. A hook keeps
    // one such copy: the surface it was kept for is filled before another one takes it.
    virtual bool keep_shown(DDSurface& shown)
    {
        (void)shown;
        return false;
    }
    // Fills `shown`'s pixels with the copy kept for it.
    virtual void read_shown(DDSurface& shown) { (void)shown; }
    // `shown` goes away: its copy is not needed.
    virtual void forget_shown(DDSurface& shown) { (void)shown; }
};

} // namespace plat
