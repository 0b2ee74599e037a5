/*
 * Starts, drives and stops the single Direct3D device held in d3d_device. init_d3dlib builds the
 * matrices, opens the interface, attaches a z-buffer to a screen surface, creates the device on
 * that surface, then sets up texture formats, lights, materials and a viewport; exit_d3dlib takes
 * them down while the device still lives. In between, the setters store a value in the object and
 * pass it on, and several skip the device call when the stored value already matches. Those stored
 * values therefore have to stay in step with the device. The setters reach the device through
 * d3d_checked_device, which calls fatal_error when none exists.
 */
#include "dx3d/device.hpp"

#include <vector>

#include "dx3d/d3d_error.hpp"
#include "dx3d/material.hpp"
#include "dx3d/texture.hpp"
#include "dx3d/texture_format.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "quorsupport/debuglog.hpp"

using namespace plat;

c_d3d_device d3d_device;
// Set once a z-buffer is created and attached, cleared when exit_d3dlib releases it. Clearing and
// restoring test it first.
int d3d_zbuffer_exists = 0;

namespace {

// Owns the interface from init_d3dlib until the end of exit_d3dlib, and is null outside that span.
std::unique_ptr<Direct3D> g_d3d;
// Nonzero makes init_d3dlib ask for the RGB device directly instead of trying HAL first. It is
// read during start-up, so a later change waits for the next start.
int g_use_alternate_device = 0;
d3d_screen_info g_screen;

// Turns a focus number into its render target: 0 is the screen, 1 the back screen, 2 the buffer
// screen. The zbuffer flag merely picks the wording of the error, and line is the caller's own
// line, so the message points there. The code after the checks relies on fatal_error not
// returning.
D3DRenderTarget& surface_for(int focus, bool zbuffer, int line)
{
    if (focus < 0 || focus > 2) {
        if (zbuffer)
            fatal_error(" %s(%d) : Illegal focus for z-buffer\n", __FILE__, line);
        fatal_error(" %s(%d) : Illegal focus for 3d device\n", __FILE__, line);
    }
    D3DRenderTarget* s = g_screen.surfaces[focus];
    if (!s)
        fatal_error(" %s(%d) : no screen surface for focus %d\n", __FILE__, line, focus);
    return *s;
}

} // namespace

void d3d_set_screen(const d3d_screen_info& screen)
{
    // The surface pointers are copied, not the targets behind them, so the targets must outlive
    // their use here.
    g_screen = screen;
}

const d3d_screen_info& d3d_screen()
{
    return g_screen;
}

// Lends the pointer without giving up ownership. It is null before start-up and after shut-down.
Direct3D* d3d_interface()
{
    return g_d3d.get();
}

// The reference is good until release() or a new creation attempt replaces the device, so fetch it
// again rather than keeping it.
D3DDevice& d3d_checked_device()
{
    if (!d3d_device.device())
        fatal_error(" %s(%d) : D3DError : no 3D device\n", __FILE__, __LINE__);
    return *d3d_device.device();
}

// ---- the device object ---------------------------------------------------------------------

c_d3d_device::c_d3d_device() : world(d3d_identity())
{
    // The projection and view need the math tables: they are built when the library
    // starts (init_d3dlib) and rebuilt there.
    projection = d3d_identity();
    view = d3d_identity();
}

// Tries one kind of device and returns 0, or the failed HRESULT as an int so that create() can log
// it and try another kind. device_type and device_guid are written before the attempt, so they
// describe the last kind tried, whether or not it worked.
int c_d3d_device::create_kind(D3DRenderTarget& target, D3DDeviceKind kind, int type)
{
    device_type = type;
    device_guid = d3d_device_guid(kind);
    write_debug_log("Creating d3d_device with GUID:%d\n", static_cast<int>(device_guid.data1));
    const HRESULT r = g_d3d->create_device(device_guid, target, m_device);
    if (d3d_failed(r)) {
        // Leaves device() null after a failure, which is what d3d_checked_device and the material
        // and viewport destructors test.
        m_device.reset();
        return static_cast<int>(r);
    }
    return 0;
}

// Second half of creation, shared by create() and create_type(): reads the capabilities, sends the
// stored state and measures texture memory. It needs the m_device that create_kind has just
// filled.
void c_d3d_device::finish_create()
{
    created = 1;
    D3DDEVICEDESC hw, sw;
    const HRESULT r = m_device->get_caps(hw, sw);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : error getting device caps <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
    description.set(hw, sw);
    // A new device knows nothing of the matrices and states stored in this object, so they are
    // sent before anything is drawn.
    apply_state();

    // Texture-memory probe: 256 x 256 surfaces in local video memory until one is
    // refused, or the probe list is full.
    const int bits = g_screen.pixel_format.bits > 0 ? g_screen.pixel_format.bits : g_screen.bits_per_pixel;
    std::vector<int> probes;
    long long total = 0;
    while (static_cast<int>(probes.size()) < kTextureProbeListSize) {
        int id = -1;
        if (d3d_failed(g_d3d->create_video_surface(256, 256, bits, id)))
            break;
        probes.push_back(id);
        // At 16 bits a surface counts as 2 * 65536 = 131072 bytes, so 32 accepted surfaces add up
        // to 4194304 bytes. The sum is kept in 64 bits and capped at 0x7FFFFFFF below, because
        // texture_memory is an int.
        total += static_cast<long long>(bits / 8) * 65536;
    }
    texture_memory = total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
    // The probe surfaces are given back at once; keeping them would leave no video memory for real
    // textures.
    for (int id : probes)
        g_d3d->release_video_surface(id);
}

// Creates the best device the screen mode allows. Up to 8 bits per pixel that is the ramp device
// with no second choice; above that HAL is tried first and RGB if HAL is refused. Returns 1, or 0
// when no kind could be created.
int c_d3d_device::create(int a_focus)
{
    {
        // The list lives for this block only. Enumerating writes each driver's description to the
        // debug log, and the choice below does not consult the result.
        c_d3d_drv_list list;
        list.enumerate(*g_d3d, 100);
    }
    focus = a_focus;
    D3DRenderTarget& target = surface_for(a_focus, false, __LINE__);
    if (g_screen.bits_per_pixel <= 8) {
        if (create_kind(target, D3DDeviceKind::ramp, D3D_DEVICE_RAMP) != 0)
            return 0;
    } else {
        const int r = create_kind(target, D3DDeviceKind::hal, D3D_DEVICE_HAL);
        if (r != 0) {
            write_debug_log("(%s):%d Could not create HAL device: %s,%d\n", __FILE__, __LINE__, D3DErrorToString(r), r);
            const int r2 = create_kind(target, D3DDeviceKind::rgb, D3D_DEVICE_RGB);
            if (r2 != 0) {
                write_debug_log("(%s):%d Could not create RGB device: %s\n", __FILE__, __LINE__, D3DErrorToString(r2));
                return 0;
            }
        }
    }
    finish_create();
    return 1;
}

// Creates exactly the requested kind, with no fallback. Returns 1 on success and 0 when the device
// is refused; an unknown type is fatal, since kind would have no value to go on with.
int c_d3d_device::create_type(int a_focus, int type)
{
    D3DDeviceKind kind;
    switch (type) {
    case D3D_DEVICE_HAL:
        kind = D3DDeviceKind::hal;
        break;
    case D3D_DEVICE_RGB:
        kind = D3DDeviceKind::rgb;
        break;
    case D3D_DEVICE_RAMP:
        kind = D3DDeviceKind::ramp;
        break;
    default:
        fatal_error(" %s(%d) : requested unknown device type\n", __FILE__, __LINE__);
    }
    focus = a_focus;
    D3DRenderTarget& target = surface_for(a_focus, false, __LINE__);
    if (create_kind(target, kind, type) != 0)
        return 0;
    finish_create();
    return 1;
}

// Drops the device but keeps the stored matrices and states, so a later create() sends those same
// values again through apply_state. Materials and viewports have to be deleted before this,
// because their destructors need the device to release their ids.
void c_d3d_device::release()
{
    m_device.reset();
    created = 0;
}

// The three send_ helpers take the caller's line, so an error names the setter that failed and not
// the helper.
void c_d3d_device::send_transform(int state, const D3DMATRIX& m, int line)
{
    const HRESULT r = d3d_checked_device().set_transform(state, m);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *FOG* error setting transform state <%s>\n", __FILE__, line, D3DErrorToString(r));
}

void c_d3d_device::send_fog_rs(int state, std::uint32_t value, int line)
{
    const HRESULT r = d3d_checked_device().set_render_state(state, value);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *FOG* error setting render state <%s>\n", __FILE__, line, D3DErrorToString(r));
}

// For the fog values that are floats. The fog mode is an integer and goes through set_light_state
// instead.
void c_d3d_device::send_fog_ls(int state, float value, int line)
{
    const HRESULT r = d3d_checked_device().set_light_state_f(state, value);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *FOG* error setting render state <%s>\n", __FILE__, line, D3DErrorToString(r));
}

// Sends the stored matrices, texture, z-buffer, blending and fog values without comparing them
// first, as the device may hold something else. finish_create calls it for each new device.
void c_d3d_device::apply_state()
{
    send_transform(D3DTRANSFORMSTATE_PROJECTION, projection, __LINE__);
    send_transform(D3DTRANSFORMSTATE_VIEW, view, __LINE__);
    send_transform(D3DTRANSFORMSTATE_WORLD, world, __LINE__);
    D3DDevice& dev = d3d_checked_device();
    HRESULT r =
        dev.set_render_state(D3DRENDERSTATE_TEXTUREPERSPECTIVE, static_cast<std::uint32_t>(texture_perspective));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *TEXTURE* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
    r = dev.set_render_state(D3DRENDERSTATE_COLORKEYENABLE, static_cast<std::uint32_t>(color_key));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *COLORKEY* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
    r = dev.set_render_state(D3DRENDERSTATE_ZENABLE, static_cast<std::uint32_t>(zbuffering));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *ZBUFFER* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
    r = dev.set_render_state(D3DRENDERSTATE_TEXTUREMAPBLEND, static_cast<std::uint32_t>(texture_blend));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *BLENDING* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
    send_fog_rs(D3DRENDERSTATE_FOGENABLE, static_cast<std::uint32_t>(fog_enable), __LINE__);
    send_fog_rs(D3DRENDERSTATE_FOGCOLOR, fog_color, __LINE__);
    send_fog_ls(D3DLIGHTSTATE_FOGDENSITY, fog_density, __LINE__);
    send_fog_ls(D3DLIGHTSTATE_FOGSTART, fog_start, __LINE__);
    send_fog_ls(D3DLIGHTSTATE_FOGEND, fog_end, __LINE__);
    r = dev.set_light_state(D3DLIGHTSTATE_FOGMODE, static_cast<std::uint32_t>(fog_mode));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *FOG* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
    // With fog on, the background takes the fog colour, so that distant objects fade into it
    // instead of standing out. During init_d3dlib the materials and viewports do not exist yet, so
    // both pointers are null and this step is skipped.
    if (fog_enable) {
        c_material* bg = d3d_background_material();
        c_viewport* vp = d3d_get_viewport(d3d_current_viewport);
        if (bg && vp) {
            // Splits the packed colour into bytes and scales each to 0..1: 0xFF8000 gives red
            // 255/255 = 1.0, green 128/255 = about 0.502 and blue 0.
            const float red = ((fog_color >> 16) & 0xFF) / 255.0f, green = ((fog_color >> 8) & 0xFF) / 255.0f,
                        blue = (fog_color & 0xFF) / 255.0f;
            bg->material.ambient.r = bg->material.diffuse.r = red;
            bg->material.ambient.g = bg->material.diffuse.g = green;
            bg->material.ambient.b = bg->material.diffuse.b = blue;
            bg->material.ramp_size = 1;
            // The fields were written directly rather than through SetDiffuse or SetAmbient, and
            // Commit() returns early unless changed is set.
            bg->changed = 1;
            bg->Commit();
            vp->set_background(bg->handle);
        }
    }
}

void c_d3d_device::set_world_transform(const D3DMATRIX& m)
{
    world = m;
    send_transform(D3DTRANSFORMSTATE_WORLD, world, __LINE__);
}
// The forms without an argument resend the stored matrix, for use after the public member was
// edited in place, as init_d3dlib does with projection and view.
void c_d3d_device::set_world_transform()
{
    send_transform(D3DTRANSFORMSTATE_WORLD, world, __LINE__);
}
void c_d3d_device::set_view_transform(const D3DMATRIX& m)
{
    view = m;
    send_transform(D3DTRANSFORMSTATE_VIEW, view, __LINE__);
}
void c_d3d_device::set_view_transform()
{
    send_transform(D3DTRANSFORMSTATE_VIEW, view, __LINE__);
}
void c_d3d_device::set_projection_transform(const D3DMATRIX& m)
{
    projection = m;
    send_transform(D3DTRANSFORMSTATE_PROJECTION, projection, __LINE__);
}
void c_d3d_device::set_projection_transform()
{
    send_transform(D3DTRANSFORMSTATE_PROJECTION, projection, __LINE__);
}

// The fog setters send their value even when it equals the stored one, unlike the z-buffer and
// blend setters further down.
void c_d3d_device::set_fog_enable(int on)
{
    fog_enable = on;
    send_fog_rs(D3DRENDERSTATE_FOGENABLE, static_cast<std::uint32_t>(on), __LINE__);
}
void c_d3d_device::set_fog_color(D3DCOLOR colour)
{
    fog_color = colour;
    send_fog_rs(D3DRENDERSTATE_FOGCOLOR, colour, __LINE__);
}
void c_d3d_device::set_fog_density(float v)
{
    fog_density = v;
    send_fog_ls(D3DLIGHTSTATE_FOGDENSITY, v, __LINE__);
}
void c_d3d_device::set_fog_start(float v)
{
    fog_start = v;
    send_fog_ls(D3DLIGHTSTATE_FOGSTART, v, __LINE__);
}
void c_d3d_device::set_fog_end(float v)
{
    fog_end = v;
    send_fog_ls(D3DLIGHTSTATE_FOGEND, v, __LINE__);
}
void c_d3d_device::set_fog_mode(int mode)
{
    fog_mode = mode;
    const HRESULT r = d3d_checked_device().set_light_state(D3DLIGHTSTATE_FOGMODE, static_cast<std::uint32_t>(mode));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *FOG* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
}

// Makes a texture current for both the current material and the device's texture state. The number
// is stored as given, even for a tile, because vertices_to_draw looks the tile up by it when
// drawing.
void c_d3d_device::set_texture(int texture_number)
{
    // A tile draws from its page, the accumulator (texture 0): the page's handle.
    const c_texture* t = d3d_get_texture(texture_number);
    const std::uint32_t handle = d3d_texture_handle(t != nullptr && t->tile != 0 ? 0 : texture_number);
    // Done before the early return below: another material may have become current since the last
    // call, and it needs the handle even if the texture number is the same. SetTexture does its
    // own check for an unchanged pair.
    if (c_material* m = d3d_current_material())
        m->SetTexture(texture_number, handle);
    if (current_texture == texture_number)
        return;
    current_texture = texture_number;
    const HRESULT r = d3d_checked_device().set_render_state(D3DRENDERSTATE_TEXTUREHANDLE, handle);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *TEXTURE* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
}

// This setter and those below for z-writing, z-bias, material, shading, filling and blending
// return early on an unchanged value, which saves a device call. The field is updated before the
// device is asked.
void c_d3d_device::set_zbuffer_enable(int on)
{
    if (zbuffering == on)
        return;
    zbuffering = on;
    const HRESULT r = d3d_checked_device().set_render_state(D3DRENDERSTATE_ZENABLE, static_cast<std::uint32_t>(on));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *ZBUFFER* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
}

void c_d3d_device::set_zwrite_enable(int on)
{
    if (zwrite == on)
        return;
    zwrite = on;
    const HRESULT r =
        d3d_checked_device().set_render_state(D3DRENDERSTATE_ZWRITEENABLE, static_cast<std::uint32_t>(on));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *ZBUFFER* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
}

void c_d3d_device::set_zbias(int bias)
{
    if (zbias == bias)
        return;
    zbias = bias;
    const HRESULT r = d3d_checked_device().set_render_state(D3DRENDERSTATE_ZBIAS, static_cast<std::uint32_t>(bias));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *ZBUFFER* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
}

// Selects a material by its index in material_ptr and sends the device handle stored there.
// d3d_current_material_number is not touched, so d3d_current_material() keeps returning the same
// object.
void c_d3d_device::set_material(int material_number)
{
    if (current_material == material_number)
        return;
    current_material = material_number;
    std::uint32_t handle = 0;
    // A negative number, a table that is not allocated, an index past its end or an unused slot
    // all lead to handle 0. The status test comes before the table is asked for its size or its
    // slots.
    if (material_number >= 0 && material_ptr.status() != 0 && material_number < material_ptr.size() &&
        material_ptr.get_used(material_number))
        handle = material_ptr[material_number]->handle;
    const HRESULT r = d3d_checked_device().set_light_state(D3DLIGHTSTATE_MATERIAL, handle);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *MATERIAL* error setting light state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
}

void c_d3d_device::set_shade_mode(int mode)
{
    if (shade_mode == mode)
        return;
    shade_mode = mode;
    const HRESULT r = d3d_checked_device().set_render_state(D3DRENDERSTATE_SHADEMODE, static_cast<std::uint32_t>(mode));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *SHADE MODE* error setting light state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
}

void c_d3d_device::set_fill_mode(int mode)
{
    if (fill_mode == mode)
        return;
    fill_mode = mode;
    const HRESULT r = d3d_checked_device().set_render_state(D3DRENDERSTATE_FILLMODE, static_cast<std::uint32_t>(mode));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *FILL MODE* error setting light state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
}

void c_d3d_device::set_texture_blend(int blend)
{
    if (texture_blend == blend)
        return;
    texture_blend = blend;
    const HRESULT r =
        d3d_checked_device().set_render_state(D3DRENDERSTATE_TEXTUREMAPBLEND, static_cast<std::uint32_t>(blend));
    if (d3d_failed(r))
        fatal_error(" %s(%d) : *BLENDING* error setting render state <%s>\n", __FILE__, __LINE__, D3DErrorToString(r));
}

void c_d3d_device::set_alpha_blending(int on)
{
    if (alpha_blending == on)
        return;
    alpha_blending = on;
    d3d_checked_device().set_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, static_cast<std::uint32_t>(on));
}

// The two factors are compared separately, so changing just one costs a single device call.
void c_d3d_device::set_blend(int src, int dest)
{
    D3DDevice& dev = d3d_checked_device();
    if (src_blend != src) {
        src_blend = src;
        dev.set_render_state(D3DRENDERSTATE_SRCBLEND, static_cast<std::uint32_t>(src));
    }
    if (dest_blend != dest) {
        dest_blend = dest;
        dev.set_render_state(D3DRENDERSTATE_DESTBLEND, static_cast<std::uint32_t>(dest));
    }
}

HRESULT c_d3d_device::set_render_state(int state, std::uint32_t value)
{
    // The blend states set this way keep the values set_alpha_blending and set_blend skip
    // on in step, so a later call of those is not skipped while the device holds another.
    const HRESULT r = d3d_checked_device().set_render_state(state, value);
    // The stored values follow only after the device has accepted the new one. A refused value
    // leaves them as they were, and the caller gets the result code.
    if (r == D3D_OK) {
        if (state == D3DRENDERSTATE_SRCBLEND)
            src_blend = static_cast<int>(value);
        else if (state == D3DRENDERSTATE_DESTBLEND)
            dest_blend = static_cast<int>(value);
        else if (state == D3DRENDERSTATE_ALPHABLENDENABLE)
            alpha_blending = static_cast<int>(value);
    }
    return r;
}
HRESULT c_d3d_device::begin_scene()
{
    return d3d_checked_device().begin_scene();
}
HRESULT c_d3d_device::end_scene()
{
    return d3d_checked_device().end_scene();
}
namespace {

// While a tile is the texture, the vertices a draw is given are drawn from a copy whose
// texture coordinates lie in the tile's cell of the page (as a mesh given the tile is mapped
// once, d3d_set_mesh_texture); the caller's vertices stay as they are.
template <class V>
const void* in_tile(const c_texture& tile, const void* vertices, int count, std::vector<V>& copy)
{
    const auto* v = static_cast<const V*>(vertices);
    // assign reuses the buffer's memory when it is large enough, so repeated draws of similar size
    // do not allocate each time.
    copy.assign(v, v + count);
    for (V& c : copy)
        d3d_tile_coords(tile, c.tu, c.tv);
    return copy.data();
}

// Returns the caller's own pointer unless the current texture is a tile and there are vertices to
// map. Lit and plain vertices are copied and remapped, while other vertex types pass through
// unchanged.
const void* vertices_to_draw(int current_texture, int vertex_type, const void* vertices, int count)
{
    const c_texture* t = d3d_get_texture(current_texture);
    if (t == nullptr || t->tile == 0 || vertices == nullptr || count <= 0)
        return vertices;
    // Static so that the copy outlives this function and is still there when the device reads it.
    // The next tile draw of the same vertex type overwrites it, so the returned pointer must not
    // be kept.
    static std::vector<D3DLVERTEX> lit;
    static std::vector<D3DVERTEX> plain;
    if (vertex_type == D3DVT_LVERTEX)
        return in_tile(*t, vertices, count, lit);
    if (vertex_type == D3DVT_VERTEX)
        return in_tile(*t, vertices, count, plain);
    return vertices;
}

} // namespace

HRESULT c_d3d_device::draw_primitive(int prim, int vertex_type, const void* vertices, int count, std::uint32_t flags)
{
    return d3d_checked_device().draw_primitive(
        prim, vertex_type, vertices_to_draw(current_texture, vertex_type, vertices, count), count, flags);
}
// The indices need no change for a tile: the copied vertices keep their order and number, so each
// index still finds the same vertex.
HRESULT c_d3d_device::draw_indexed_primitive(int prim, int vertex_type, const void* vertices, int vertex_count,
                                             const std::uint16_t* indices, int index_count, std::uint32_t flags)
{
    return d3d_checked_device().draw_indexed_primitive(
        prim, vertex_type, vertices_to_draw(current_texture, vertex_type, vertices, vertex_count), vertex_count,
        indices, index_count, flags);
}
HRESULT c_d3d_device::get_caps(D3DDEVICEDESC& hw, D3DDEVICEDESC& sw)
{
    return d3d_checked_device().get_caps(hw, sw);
}

// ---- z-buffer, viewport clear, filter mode ------------------------------------------------

void d3d_use_alternate_device(int flag)
{
    g_use_alternate_device = flag;
}

// Creates the z-buffer, then attaches it to the surface for this focus. Failures end in
// fatal_error, so the value returned is 1. The focus is checked first so that a bad number stops
// before a buffer is created.
int d3d_create_zbuffer(int focus, int depth, int width, int height)
{
    if (focus < 0 || focus > 2)
        fatal_error(" %s(%d) : Illegal focus for z-buffer\n", __FILE__, __LINE__);
    HRESULT r = g_d3d->create_zbuffer(depth, width, height, focus == 2);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : D3DError Z-buffer creation : %s\n", __FILE__, __LINE__, D3DErrorToString(r));
    D3DRenderTarget& target = surface_for(focus, true, __LINE__);
    r = g_d3d->attach_zbuffer(target);
    if (d3d_failed(r)) {
        if (focus == 0)
            fatal_error(" %s(%d) : D3DError Z-buffer attachment to screen: %s\n", __FILE__, __LINE__,
                        D3DErrorToString(r));
        if (focus == 1)
            fatal_error(" %s(%d) : D3DError Z-buffer attachment to backscreen: %s\n", __FILE__, __LINE__,
                        D3DErrorToString(r));
        fatal_error(" %s(%d) : D3DError Z-buffer attachment to bufferscreen: %s\n", __FILE__, __LINE__,
                    D3DErrorToString(r));
    }
    // Set last, so the flag never announces a buffer that is not attached.
    d3d_zbuffer_exists = 1;
    return 1;
}

// Does nothing before the z-buffer exists, after shut-down, or while the buffer is not lost.
void d3d_restore_zbuffer()
{
    if (d3d_zbuffer_exists && g_d3d && g_d3d->zbuffer_lost())
        g_d3d->restore_zbuffer();
}

void d3d_clear_viewport(std::uint32_t flags)
{
    c_viewport* vp = d3d_get_viewport(d3d_current_viewport);
    if (!vp)
        fatal_error(" %s(%d) : viewport array not initialised\n", __FILE__, __LINE__);
    if (d3d_zbuffer_exists && d3d_device.zbuffering)
        vp->clear(flags | D3DCLEAR_ZBUFFER);
    else
        vp->clear(0);
}

// Chooses the filter from two flags: on picks linear over point sampling, and the device's
// mipmapping field picks the mipmapped variant. Mipmapping is read here, so after changing that
// field call this again to bring the filter states up to date.
void d3d_set_filter_mode(int on)
{
    d3d_device.filtering = on;
    D3DDevice& dev = d3d_checked_device();
    // Sends one value to both the magnify and the minify state. If the first is refused the second
    // is not sent, and the result is false.
    auto set = [&](std::uint32_t value) {
        return !d3d_failed(dev.set_render_state(D3DRENDERSTATE_TEXTUREMAG, value)) &&
               !d3d_failed(dev.set_render_state(D3DRENDERSTATE_TEXTUREMIN, value));
    };
    if (on && d3d_device.mipmapping) {
        // Tries the richer mode first and falls back to MIPLINEAR if it is refused. Whichever is
        // accepted is then used for minifying too, and mag also tells the error branch which of
        // the two was in use.
        std::uint32_t mag = D3DFILTER_LINEARMIPLINEAR;
        if (d3d_failed(dev.set_render_state(D3DRENDERSTATE_TEXTUREMAG, mag))) {
            mag = D3DFILTER_MIPLINEAR;
            if (d3d_failed(dev.set_render_state(D3DRENDERSTATE_TEXTUREMAG, mag)))
                fatal_error("(%s):%d Could not set filter mode to bilinear filtering and mipmaps", __FILE__, __LINE__);
        }
        if (d3d_failed(dev.set_render_state(D3DRENDERSTATE_TEXTUREMIN, mag))) {
            if (mag == D3DFILTER_MIPLINEAR)
                fatal_error("(%s):%d Could not set filter mode to bilinear filtering and mipmaps", __FILE__, __LINE__);
            fatal_error("(%s):%d Could not set filter mode to bilinear filtering", __FILE__, __LINE__);
        }
    } else if (on) {
        if (!set(D3DFILTER_LINEAR))
            fatal_error("(%s):%d Could not set filter mode to bilinear filtering", __FILE__, __LINE__);
    } else if (d3d_device.mipmapping) {
        if (!set(D3DFILTER_MIPNEAREST))
            fatal_error("(%s):%d Could not set filter mode to point filtering and mipmaps", __FILE__, __LINE__);
    } else {
        if (!set(D3DFILTER_NEAREST))
            fatal_error("(%s):%d Could not set filter mode to point filtering", __FILE__, __LINE__);
    }
}

// ---- start-up and shut-down ---------------------------------------------------------------

int init_d3dlib(int focus, int lights, int materials, int table_size)
{
    write_debug_log("init 3d library: version %s\n", "Apr 11 2001");
    // Comes before the two matrix calls because they use the tables built here.
    d3d_init_math(table_size);
    D3DVECTOR eye{2, 30, 30}, target{0, 0, 0}, up{0, 1, 0};
    // The matrices are written straight into the object, as there is no device yet; apply_state
    // sends them once it is created. The last argument is 0.2 pi, about 0.628 radians or 36
    // degrees.
    d3d_projection_matrix(d3d_device.projection, 10.0f, 12500.0f, 3.14159265f * 0.2f);
    d3d_look_at_matrix(d3d_device.view, eye, target, up, 0.0f);

    // Supplies a screen when the caller has set none for this focus; surface_for would otherwise
    // stop the start-up. The range test guards the array index, and a focus outside 0..2 is
    // reported by d3d_create_zbuffer.
    if (focus >= 0 && focus <= 2 && !g_screen.surfaces[focus])
        d3d_use_xvga_screen();
    HRESULT r = create_direct3d(g_d3d);
    if (d3d_failed(r))
        fatal_error(" %s(%d) : D3DError : %s\n", __FILE__, __LINE__, D3DErrorToString(r));

    write_debug_log("init z-buffer\n");
    // Direct3D expects the z-buffer to be attached to the render target before a device is created
    // on it, hence this order.
    if (!d3d_create_zbuffer(focus, 16, g_screen.width, g_screen.height))
        fatal_error(" %s(%d) : D3D : Error creating Z-buffer \n", __FILE__, __LINE__);
    write_debug_log("z-buffer initialized : %d\n", d3d_zbuffer_exists);

    write_debug_log("init d3d device\n");
    const int created =
        g_use_alternate_device ? d3d_device.create_type(focus, D3D_DEVICE_RGB) : d3d_device.create(focus);
    // Everything that follows needs a device: without one the start-up ends here.
    if (!created)
        fatal_error(" %s(%d) : D3DError : could not create a 3D device\n", __FILE__, __LINE__);

    write_debug_log("setting palette\n");
    if (g_screen.set_palette)
        g_screen.set_palette();

    write_debug_log("enum texture formats\n");
    d3d_enum_texture_formats();
    // Follows the same 8-bit limit as create(), which picks the ramp device for such screens.
    d3d_select_texture_format(g_screen.bits_per_pixel > 8 ? TXF_16BPP_RGB : TXF_8BPP_RAMP);

    write_debug_log("init lights\n");
    // From here on the order depends on the device: the material and viewport constructors call
    // d3d_checked_device.
    d3d_init_lights(lights);
    write_debug_log("init materials\n");
    d3d_init_materials(materials);

    write_debug_log("init viewport\n");
    d3d_init_viewports(10);
    write_debug_log("add a viewport\n");
    const int vp = d3d_add_viewport();
    // Records the new viewport as current; d3d_clear_viewport and the fog background look it up by
    // that number.
    d3d_set_viewport(vp);
    write_debug_log("init viewport ok\n");

    write_debug_log("clear z-buffer\n");
    std::uint32_t flags = D3DCLEAR_TARGET;
    if (d3d_zbuffer_exists && d3d_device.zbuffering)
        flags |= D3DCLEAR_ZBUFFER;
    d3d_get_viewport(vp)->clear(flags);
    write_debug_log("clear z-buffer ok\n");
    return 1;
}

// Undoes init_d3dlib from the dependents inwards. Materials and viewports go first, since their
// destructors release ids on the live device, then the z-buffer and textures, then the device, and
// last the interface that created it.
void exit_d3dlib()
{
    write_debug_log("releasing lights\n");
    d3d_exit_lights();
    write_debug_log("releasing materials\n");
    d3d_exit_materials();
    write_debug_log("releasing viewport\n");
    d3d_exit_viewports();
    write_debug_log("releasing zbuffer\n");
    if (d3d_zbuffer_exists && g_d3d) {
        g_d3d->release_zbuffer();
        d3d_zbuffer_exists = 0;
    }
    write_debug_log("releasing d3d device\n");
    d3d_release_textures();
    if (d3d_device.created)
        d3d_device.release();
    write_debug_log("releasing d3dlib done\n");
    g_d3d.reset();
    // A new start-up begins from the device's start values.
    d3d_device = c_d3d_device();
}
