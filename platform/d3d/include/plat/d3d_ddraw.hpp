#pragma once
// A 2D-layer surface as the 3D device's render target. While a drawing device renders
// into it, the surface's render hook keeps the CPU pixels and the device's picture in
// step: CPU reads get the picture read back, CPU writes are uploaded, and 2D blits and
// fills onto the surface are drawn by the device (so the HUD can blit inside a scene).
#include <plat/d3d.hpp>
#include <plat/ddraw.hpp>
#include <plat/ddraw_hook.hpp>

#include <memory>

namespace plat {

D3DPixelFormat d3d_pixel_format(const DDPixelFormat& f);

class DDSurfaceRenderTarget : public D3DRenderTarget, public SurfaceRenderHook {
public:
    explicit DDSurfaceRenderTarget(std::shared_ptr<DDSurface> surface);
    ~DDSurfaceRenderTarget() override;
    DDSurfaceRenderTarget(const DDSurfaceRenderTarget&) = delete;
    DDSurfaceRenderTarget& operator=(const DDSurfaceRenderTarget&) = delete;

    PixelView pixels() override;
    void attach_device(D3DDevice* device) override;
    bool palette(D3DPalette& out) override;
    DDSurface& surface() { return *m_surface; }

    void before_cpu_access(DDSurface& s) override;
    void after_cpu_write(DDSurface& s, const DDRect* dirty) override;
    bool blit_onto(DDSurface& dst, const DDRect& dst_rect, DDSurface& src, const DDRect& src_rect,
                   bool src_color_key) override;
    bool fill(DDSurface& dst, const DDRect* rect, std::uint32_t color) override;
    bool keep_shown(DDSurface& shown) override;
    void read_shown(DDSurface& shown) override;
    void forget_shown(DDSurface& shown) override;

private:
    std::shared_ptr<DDSurface> m_surface;
    D3DDevice* m_device = nullptr;
    bool m_busy = false;
    D3DPalette m_palette{};       // the palette the last 8-bit view points to
    DDSurface* m_shown = nullptr; // the surface whose picture the device keeps
};

} // namespace plat
