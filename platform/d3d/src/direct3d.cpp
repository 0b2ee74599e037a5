// The interface object both backends share (device list and creation, z-buffer, probe
// surfaces), the device descriptions and the text of a recorded call.
#include <cstdarg>
#include <cstdio>

#include "base.hpp"

namespace plat::d3d_detail {

HRESULT Shared::record_call(const char* fmt, ...)
{
    if (!recorder || !recorder->needs_text())
        return D3D_OK;
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return recorder->record(buf);
}

namespace {

const char* kind_name(D3DDeviceKind k)
{
    switch (k) {
    case D3DDeviceKind::hal:
        return "HAL";
    case D3DDeviceKind::rgb:
        return "RGB";
    case D3DDeviceKind::ramp:
        break;
    }
    return "RAMP";
}

std::optional<D3DDeviceKind> kind_of(const D3DGuid& g)
{
    for (auto k : {D3DDeviceKind::hal, D3DDeviceKind::rgb, D3DDeviceKind::ramp})
        if (d3d_device_guid(k) == g)
            return k;
    return std::nullopt;
}

constexpr std::uint32_t kAllBlendCaps = 0x1FFF;

} // namespace

D3DDEVICEDESC describe_device(D3DDeviceKind kind, bool hardware_part)
{
    D3DDEVICEDESC d;
    const bool hal = kind == D3DDeviceKind::hal;
    if (hal != hardware_part)
        return d; // the other half of the device's description: no flags
    d.flags = D3DDD_COLORMODEL | D3DDD_DEVCAPS | D3DDD_TRANSFORMCAPS | D3DDD_LIGHTINGCAPS | D3DDD_BCLIPPING |
              D3DDD_LINECAPS | D3DDD_TRICAPS | D3DDD_DEVICERENDERBITDEPTH | D3DDD_DEVICEZBUFFERBITDEPTH |
              D3DDD_MAXBUFFERSIZE | D3DDD_MAXVERTEXCOUNT;
    d.color_model = kind == D3DDeviceKind::ramp ? D3DCOLOR_MONO : D3DCOLOR_RGB;
    d.dev_caps = hal ? D3DDEVCAPS_TEXTUREVIDEOMEMORY : D3DDEVCAPS_TEXTURESYSTEMMEMORY;
    d.clipping = 1;
    d.lighting_caps = {D3DLIGHTCAPS_POINT | D3DLIGHTCAPS_SPOT | D3DLIGHTCAPS_DIRECTIONAL, 1, 8};
    D3DPRIMCAPS p;
    p.zcmp_caps = 0xFF;
    p.src_blend_caps = kind == D3DDeviceKind::ramp ? 0 : kAllBlendCaps;
    p.dest_blend_caps = kind == D3DDeviceKind::ramp ? 0 : kAllBlendCaps;
    p.shade_caps = 0xFF;
    p.texture_caps = 0x7;
    p.texture_filter_caps = 0x3F;
    p.texture_blend_caps = 0xFF;
    p.texture_address_caps = 0x7;
    d.line_caps = p;
    d.tri_caps = p;
    d.render_bit_depth = kind == D3DDeviceKind::ramp ? (DDBD_8 | DDBD_16) : (DDBD_16 | DDBD_24 | DDBD_32);
    d.zbuffer_bit_depth = DDBD_16;
    d.max_buffer_size = 0;
    d.max_vertex_count = 65535;
    d.min_texture_width = d.min_texture_height = 1;
    d.max_texture_width = d.max_texture_height = 2048;
    return d;
}

// ---- the interface object ---------------------------------------------------------------

BaseDirect3D::BaseDirect3D(std::shared_ptr<D3DRecorder> recorder) : m_shared(std::make_shared<Shared>())
{
    m_shared->recorder = std::move(recorder);
    if (m_shared->recorder)
        m_shared->vram.budget = m_shared->recorder->texture_budget;
}

HRESULT BaseDirect3D::enum_devices(std::vector<D3DDeviceInfo>& out)
{
    if (HRESULT r = m_shared->record("EnumDevices"); d3d_failed(r))
        return r;
    out.clear();
    const auto* rec = m_shared->recorder.get();
    auto add = [&](D3DDeviceKind k, const char* name, const char* desc) {
        out.push_back({d3d_device_guid(k), name, desc, describe_device(k, true), describe_device(k, false)});
    };
    if (!rec || rec->offer_ramp)
        add(D3DDeviceKind::ramp, "Ramp Emulation", "Software ramp device over OpenGL");
    if (!rec || rec->offer_rgb)
        add(D3DDeviceKind::rgb, "RGB Emulation", "Software RGB device over OpenGL");
    if (!rec || rec->offer_hal)
        add(D3DDeviceKind::hal, "Direct3D HAL", "Hardware device over OpenGL");
    return D3D_OK;
}

std::unique_ptr<D3DDevice> BaseDirect3D::make_device(D3DRenderTarget& target, D3DDeviceKind kind)
{
    return std::make_unique<BaseDevice>(m_shared, target, kind);
}

HRESULT BaseDirect3D::create_device(const D3DGuid& guid, D3DRenderTarget& target, std::unique_ptr<D3DDevice>& out)
{
    const auto kind = kind_of(guid);
    if (HRESULT r = m_shared->record(std::string("CreateDevice ") + (kind ? kind_name(*kind) : "?")); d3d_failed(r))
        return r;
    if (!kind)
        return D3DERR_INVALID_DEVICE;
    const auto* rec = m_shared->recorder.get();
    if (rec && ((*kind == D3DDeviceKind::hal && !rec->offer_hal) || (*kind == D3DDeviceKind::rgb && !rec->offer_rgb) ||
                (*kind == D3DDeviceKind::ramp && !rec->offer_ramp)))
        return D3DERR_INVALID_DEVICE;
    const PixelView pv = target.pixels();
    if (!pv.data || pv.width <= 0 || pv.height <= 0)
        return D3DERR_INVALIDPARAMS;
    auto dev = make_device(target, *kind);
    if (!dev)
        return D3DERR_INITFAILED;
    out = std::move(dev);
    target.attach_device(out.get());
    return D3D_OK;
}

HRESULT BaseDirect3D::create_zbuffer(int depth, int width, int height, bool system_memory)
{
    if (HRESULT r = m_shared->record_call("CreateZBuffer %d %dx%d %s", depth, width, height,
                                          system_memory ? "system" : "video");
        d3d_failed(r))
        return r;
    if (depth != 16 || width <= 0 || height <= 0)
        return D3DERR_INVALIDPARAMS;
    release_zbuffer();
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2;
    if (!system_memory && !m_shared->vram.take(bytes))
        return D3DERR_OUTOFVIDEOMEMORY;
    m_shared->zbuffer_bytes = system_memory ? 0 : bytes;
    m_shared->zbuffer_exists = true;
    m_shared->zbuffer_width = width;
    m_shared->zbuffer_height = height;
    m_shared->zbuffer_generation = m_shared->lost_generation();
    return D3D_OK;
}

HRESULT BaseDirect3D::attach_zbuffer(D3DRenderTarget& target)
{
    if (HRESULT r = m_shared->record("AttachZBuffer"); d3d_failed(r))
        return r;
    const PixelView pv = target.pixels();
    if (!m_shared->zbuffer_exists || pv.width != m_shared->zbuffer_width || pv.height != m_shared->zbuffer_height)
        return D3DERR_INVALIDPARAMS;
    m_shared->zbuffer_attached = true;
    m_shared->zbuffer_target = &target;
    return D3D_OK;
}

bool BaseDirect3D::zbuffer_lost()
{
    return m_shared->zbuffer_exists && m_shared->zbuffer_bytes > 0 &&
           m_shared->zbuffer_generation < m_shared->lost_generation();
}

HRESULT BaseDirect3D::restore_zbuffer()
{
    if (HRESULT r = m_shared->record("RestoreZBuffer"); d3d_failed(r))
        return r;
    m_shared->zbuffer_generation = m_shared->lost_generation();
    return D3D_OK;
}

void BaseDirect3D::release_zbuffer()
{
    if (!m_shared->zbuffer_exists)
        return;
    m_shared->record("ReleaseZBuffer");
    m_shared->vram.give(m_shared->zbuffer_bytes);
    m_shared->zbuffer_bytes = 0;
    m_shared->zbuffer_exists = false;
    m_shared->zbuffer_attached = false;
    m_shared->zbuffer_target = nullptr;
}

HRESULT BaseDirect3D::create_video_surface(int width, int height, int bits, int& id)
{
    if (HRESULT r = m_shared->record_call("CreateVideoSurface %dx%d %d-bit", width, height, bits); d3d_failed(r))
        return r;
    if (width <= 0 || height <= 0 || bits <= 0 || bits > 32)
        return D3DERR_INVALIDPARAMS;
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bits / 8);
    if (!m_shared->vram.take(bytes))
        return D3DERR_OUTOFVIDEOMEMORY;
    id = m_next_surface++;
    m_surfaces[id] = bytes;
    return D3D_OK;
}

void BaseDirect3D::release_video_surface(int id)
{
    auto it = m_surfaces.find(id);
    if (it == m_surfaces.end())
        return;
    m_shared->vram.give(it->second);
    m_surfaces.erase(it);
}

} // namespace plat::d3d_detail
