/*
 * Keeps the hardware and software capability records of a device and answers questions from
 * whichever applies, then uses the same class to list the installed drivers. set() has to come
 * first, because the queries go through a validity check that is otherwise fatal. The queries that
 * test a flag return -1 when the driver did not report that field, 0 for no and a nonzero value
 * for yes. enumerate() stores one description per driver and dumps it to the debug log.
 */
#include "dx3d/device_desc.hpp"

#include <cstdio>
#include <vector>

#include "dx3d/d3d_error.hpp"
#include "dx3d_core/named_arrays.hpp"
#include "quorsupport/debuglog.hpp"

using namespace plat;

// Copies both records, so the caller's may go away afterwards, and opens the object to queries.
void c_d3d_device_desc::set(const D3DDEVICEDESC& h, const D3DDEVICEDESC& s)
{
    hw = h;
    sw = s;
    valid = 1;
}

void c_d3d_device_desc::require_valid() const
{
    if (!valid)
        fatal_error(" %s(%d) : error description is not available\n", __FILE__, __LINE__);
}

// Direct3D marks the filled-in fields of a record in its flags, so zero flags mean there is no
// hardware description and the software one is used. The reference points into this object, and a
// later set() changes what it shows.
const D3DDEVICEDESC& c_d3d_device_desc::in_use() const
{
    require_valid();
    return hw.flags != 0 ? hw : sw;
}

int c_d3d_device_desc::min_texture_width() const
{
    return static_cast<int>(in_use().min_texture_width);
}
int c_d3d_device_desc::min_texture_height() const
{
    return static_cast<int>(in_use().min_texture_height);
}
int c_d3d_device_desc::max_texture_width() const
{
    return static_cast<int>(in_use().max_texture_width);
}
int c_d3d_device_desc::max_texture_height() const
{
    return static_cast<int>(in_use().max_texture_height);
}

// Tells whether textures can lie in video memory, not how much there is. The result is the
// capability bit itself, so compare it with 0 or -1 and not with 1.
int c_d3d_device_desc::texture_video_memory() const
{
    const auto& d = in_use();
    if (!(d.flags & D3DDD_DEVCAPS))
        return -1;
    return static_cast<int>(d.dev_caps & D3DDEVCAPS_TEXTUREVIDEOMEMORY);
}

int c_d3d_device_desc::clipping() const
{
    const auto& d = in_use();
    if (!(d.flags & D3DDD_BCLIPPING))
        return -1;
    return static_cast<int>(d.clipping);
}

// Accepts either bits per pixel or DirectDraw's own bit value for that depth: 16 and 1024 both
// select DDBD_16. If the driver supports it the result is that bit, here 1024; if not, it is 0.
// Any other depth is fatal, even when the driver reports no depths.
int c_d3d_device_desc::render_depth(int depth) const
{
    std::uint32_t bit = 0;
    switch (depth) {
    case 8:
    case 2048:
        bit = DDBD_8;
        break;
    case 16:
    case 1024:
        bit = DDBD_16;
        break;
    case 24:
    case 512:
        bit = DDBD_24;
        break;
    case 32:
    case 256:
        bit = DDBD_32;
        break;
    default:
        fatal_error(" %s(%d) : unknown render bitdepth value %d bpp\n", __FILE__, __LINE__, depth);
    }
    const auto& d = in_use();
    if (!(d.flags & D3DDD_DEVICERENDERBITDEPTH))
        return -1;
    return static_cast<int>(d.render_bit_depth & bit);
}

// Writes the description to the debug log as text. The tests against zero take an unreported
// field, -1, as present, so a driver that leaves out its render depths is listed with all four.
void c_d3d_device_desc::dump() const
{
    require_valid();
    write_debug_log("**** Device description ****\n");
    require_valid();
    const char* type;
    // Software is named when the hardware flags are empty, the same rule as in_use(). A record
    // without a colour model is listed as RGB.
    if (hw.flags == 0 && (sw.flags & D3DDD_COLORMODEL))
        type = sw.color_model == D3DCOLOR_RGB ? "Type             : SOFTWARE RGB driver\n"
                                              : "Type             : SOFTWARE RAMP driver\n";
    else if (hw.flags & D3DDD_COLORMODEL)
        type = hw.color_model == D3DCOLOR_RGB ? "Type             : HARDWARE RGB driver\n"
                                              : "Type             : HARDWARE RAMP driver\n";
    else
        type = hw.flags != 0 ? "Type             : HARDWARE RGB driver\n" : "Type             : SOFTWARE RGB driver\n";
    write_debug_log("%s", type);
    require_valid();
    write_debug_log("Render bitdepths : %s %s %s %s\n", render_depth(8) ? "8 bpp" : ",",
                    render_depth(16) ? "16 bpp" : ",", render_depth(24) ? "24 bpp" : ",",
                    render_depth(32) ? "32 bpp" : ".");
    require_valid();
    const auto& d = in_use();
    write_debug_log("Zbuffer bitdepth : %d bpp\n",
                    (d.flags & D3DDD_DEVICEZBUFFERBITDEPTH) ? static_cast<int>(d.zbuffer_bit_depth) : -1);
    require_valid();
    const bool lighting = (d.flags & D3DDD_LIGHTINGCAPS) != 0;
    write_debug_log("**** Light information ****\n");
    write_debug_log("Maximum lights   : %d\n", lighting ? static_cast<int>(d.lighting_caps.num_lights) : -1);
    // Without lighting information each light type counts as allowed, while the maximum above is
    // shown as -1.
    auto has = [&](std::uint32_t bit) { return !lighting || (d.lighting_caps.caps & bit) != 0; };
    write_debug_log("Allowed types    : ");
    if (has(D3DLIGHTCAPS_SPOT))
        write_debug_log("spot");
    if (has(D3DLIGHTCAPS_POINT))
        write_debug_log(", point");
    if (has(D3DLIGHTCAPS_PARALLELPOINT))
        write_debug_log(", parallel");
    // Both texts end in a newline, which closes the line built up piece by piece above: spot and
    // directional alone give "spot, directional lights".
    write_debug_log("%s", has(D3DLIGHTCAPS_DIRECTIONAL) ? ", directional lights\n" : "lights\n");
    require_valid();
    write_debug_log("**** Texture information ****\n");
    // The two memory lines do not exclude each other. A driver that supports both kinds gets both,
    // and so does one that reports no device capabilities.
    if (!(d.flags & D3DDD_DEVCAPS) || (d.dev_caps & D3DDEVCAPS_TEXTURESYSTEMMEMORY))
        write_debug_log("Texture memory   : SYSTEM\n");
    if (texture_video_memory() != 0)
        write_debug_log("Texture memory   : VIDEO\n");
    write_debug_log("Min texture size : (%d,%d)\n", min_texture_width(), min_texture_height());
    write_debug_log("Max texture size : (%d,%d)\n", max_texture_width(), max_texture_height());
    require_valid();
    write_debug_log("**** Miscellaneous ****\n");
    write_debug_log("Clipping         : %s\n", clipping() != 0 ? "yes" : "no");
}

c_d3d_drv_list::c_d3d_drv_list() : m_d3d_drv_info(named_arrays::m_d3d_drv_info)
{
}

// Makes room for n drivers, collects them from the interface and copies each into its own entry.
// The strings and records are copied because the devices vector ends with this call.
void c_d3d_drv_list::enumerate(Direct3D& d3d, int n)
{
    m_d3d_drv_info.alloc(n);
    write_debug_log("***** Enumerating Devices START *****\n");
    std::vector<D3DDeviceInfo> devices;
    const HRESULT r = d3d.enum_devices(devices);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : D3DError EnumDevice : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    // The devices are reported while the enumeration runs, before its end line.
    for (const auto& dev : devices) {
        write_debug_log("D3DDevice Name : <%s>\n", dev.name.c_str());
        write_debug_log("D3DDevice Desc : <%s>\n", dev.description.c_str());
        // Prints just the first 32 bits of the GUID, as a signed number, so it can appear
        // negative. create_kind logs the same part, which lets the two log lines be matched.
        write_debug_log("D3DDevice GUID : %d\n", static_cast<int>(dev.guid.data1));
        const int i = m_d3d_drv_info.get_new();
        auto& e = m_d3d_drv_info[i];
        e.name.assign(dev.name.c_str());
        e.description.assign(dev.description.c_str());
        e.guid = dev.guid;
        // Has to precede dump(), which refuses a description that has not been set.
        e.desc.set(dev.hw, dev.sw);
        e.desc.dump();
    }
    write_debug_log("***** Enumerating Devices EINDE *****\n");
}
