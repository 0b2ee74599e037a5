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
};

} // namespace plat
