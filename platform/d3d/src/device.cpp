// The device both backends share: states, scenes, drawing calls, materials, viewports and
// textures, each call recorded and checked against the failure rules.
#include <algorithm>
#include <cstring>

#include <plat/run_script.hpp>

#include "base.hpp"

namespace plat::d3d_detail {

namespace {

// Whether an index reaches past the caller's vertices. The indices are taken sixteen at a
// time without a branch each (the compiler does the sixteen at once): the recording
// backend checks every indexed draw of the race.
bool index_beyond(const std::uint16_t* indices, int count, int vertex_count)
{
    // A 16-bit index cannot exceed 65535, so with 65536 or more vertices every index is in range.
    // The early return also keeps the cast below from cutting the count, where 65536 would become
    // 0.
    if (vertex_count > 0xFFFF)
        return false;
    const auto limit = static_cast<std::uint16_t>(vertex_count);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        // Comparing the largest of the sixteen is enough: with 24 vertices, a block whose largest
        // index is 23 passes and one with 24 is refused. Without vertices the limit is 0, which
        // refuses any index.
        std::uint16_t largest = 0;
        for (int k = 0; k < 16; ++k)
            largest = std::max(largest, indices[i + k]);
        if (largest >= limit)
            return true;
    }
    for (; i < count; ++i)
        if (indices[i] >= limit)
            return true;
    return false;
}

// Sums the mip chain, halving each side but not below 1. A 64x16 texture of 16 bits with three
// levels takes 2048 + 512 + 128 = 2688 bytes. create_texture sizes its levels by the same steps,
// so the charge matches the storage.
std::size_t texture_bytes(const D3DTextureDesc& d)
{
    std::size_t n = 0;
    int w = d.width, h = d.height;
    for (int l = 0; l < d.levels; ++l) {
        n += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(d.format.bits / 8);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return n;
}

std::uint8_t to_byte(float v)
{
    // Clamping first keeps the cast in range when emissive and ambient add up past 1; the added
    // half rounds to nearest, so 0.5 becomes 128.
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// The entry `id` of a table of materials or viewports, or null when there is none.
template <class T>
T* slot(std::vector<std::optional<T>>& v, int id)
{
    // Negative, too large and released ids give null. The pointer returned lies inside the vector
    // and is good until the next append, which may move the entries.
    if (id < 0 || id >= static_cast<int>(v.size()) || !v[static_cast<std::size_t>(id)])
        return nullptr;
    return &*v[static_cast<std::size_t>(id)];
}

// Appends an entry and gives its number.
template <class T>
int append(std::vector<std::optional<T>>& v, T value)
{
    // Released entries are not reused here, so an old number cannot come to mean a newer material
    // or viewport.
    v.emplace_back(std::move(value));
    return static_cast<int>(v.size()) - 1;
}

} // namespace

// ---- the device ----------------------------------------------------------------------------

BaseDevice::BaseDevice(std::shared_ptr<Shared> shared, D3DRenderTarget& target, D3DDeviceKind kind)
    : m_shared(std::move(shared)), m_target(target), m_kind(kind), m_hw(describe_device(kind, true)),
      m_sw(describe_device(kind, false)), m_world(d3d_identity()), m_view(d3d_identity()), m_proj(d3d_identity())
{
    // States not set here start at 0, which means no texture and no alpha blending. With the
    // factors one and zero, blending switched on without further settings writes the source
    // unchanged.
    m_rs[D3DRENDERSTATE_TEXTUREADDRESS] = D3DTADDRESS_WRAP;
    m_rs[D3DRENDERSTATE_TEXTUREADDRESSU] = D3DTADDRESS_WRAP;
    m_rs[D3DRENDERSTATE_TEXTUREADDRESSV] = D3DTADDRESS_WRAP;
    // The value is taken once, here, so the z-buffer has to be attached to this target before the
    // device is created for depth testing to start on.
    m_rs[D3DRENDERSTATE_ZENABLE] = m_shared->zbuffer_attached && m_shared->zbuffer_target == &target ? 1 : 0;
    m_rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    m_rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    m_rs[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    m_rs[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
    m_rs[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
    m_rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    m_rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    m_rs[D3DRENDERSTATE_TEXTUREMAPBLEND] = D3DTBLEND_MODULATE;
    m_rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    m_rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    // Fog values are kept as the bit pattern of a float, since m_ls holds integers; 1.0 is stored
    // as 0x3F800000.
    m_ls[D3DLIGHTSTATE_FOGSTART] = float_bits(0.0f);
    m_ls[D3DLIGHTSTATE_FOGEND] = float_bits(1.0f);
    m_ls[D3DLIGHTSTATE_FOGDENSITY] = float_bits(1.0f);
}

BaseDevice::~BaseDevice()
{
    // The target is handed a plain pointer to the device, so it is told to let go before the
    // device is gone.
    m_target.attach_device(nullptr);
    // m_shared can outlive the device, so the video memory of textures still alive is given back
    // here. System-memory textures carry 0 bytes.
    for (auto& t : m_textures)
        if (t)
            m_shared->vram.give(t->vram_bytes);
}

HRESULT BaseDevice::get_caps(D3DDEVICEDESC& hw, D3DDEVICEDESC& sw)
{
    if (HRESULT r = m_shared->record("GetCaps"); d3d_failed(r))
        return r;
    hw = m_hw;
    sw = m_sw;
    return D3D_OK;
}

HRESULT BaseDevice::enum_texture_formats(std::vector<D3DPixelFormat>& out)
{
    if (HRESULT r = m_shared->record("EnumTextureFormats"); d3d_failed(r))
        return r;
    if (m_shared->recorder)
        out = m_shared->recorder->texture_formats;
    else
        out = {pixel_format_565(), pixel_format_555(), pixel_format_1555(), pixel_format_4444(), pixel_format_pal8()};
    return D3D_OK;
}

HRESULT BaseDevice::set_render_state(int state, std::uint32_t value)
{
    // The call is recorded before its arguments are checked, so the list also shows calls that end
    // in an error, and a refused call changes no state.
    if (HRESULT r = m_shared->record_call("SetRenderState %d %u", state, value); d3d_failed(r))
        return r;
    if (state <= 0 || state >= kRenderStateCount)
        return D3DERR_INVALIDPARAMS;
    if ((state == D3DRENDERSTATE_TEXTUREMAG || state == D3DRENDERSTATE_TEXTUREMIN) &&
        (value < D3DFILTER_NEAREST || value > D3DFILTER_LINEARMIPLINEAR))
        return D3DERR_INVALIDPARAMS;
    // A texture handle is the texture's number plus one, so handle 3 names texture 2 and 0 selects
    // no texture.
    if (state == D3DRENDERSTATE_TEXTUREHANDLE && value != 0 && !valid_texture(static_cast<int>(value) - 1))
        return D3DERR_INVALIDPARAMS;
    // The combined state sets both axes; a later U or V call then overrides its own axis alone.
    if (state == D3DRENDERSTATE_TEXTUREADDRESS) {
        m_rs[D3DRENDERSTATE_TEXTUREADDRESSU] = value;
        m_rs[D3DRENDERSTATE_TEXTUREADDRESSV] = value;
    }
    m_rs[state] = value;
    return D3D_OK;
}

HRESULT BaseDevice::set_light_state(int state, std::uint32_t value)
{
    if (HRESULT r = m_shared->record_call("SetLightState %d %u", state, value); d3d_failed(r))
        return r;
    if (state <= 0 || state >= 8)
        return D3DERR_INVALIDPARAMS;
    if (state == D3DLIGHTSTATE_MATERIAL && value != 0 &&
        (value > m_materials.size() || !m_materials[value - 1].has_value()))
        return D3DERR_INVALIDPARAMS;
    m_ls[state] = value;
    return D3D_OK;
}

HRESULT BaseDevice::set_light_state_f(int state, float value)
{
    if (HRESULT r = m_shared->record_call("SetLightState %d %g", state, static_cast<double>(value)); d3d_failed(r))
        return r;
    // The float form is accepted just for the fog range of state numbers; the material and ambient
    // states are read as integers and go through set_light_state.
    if (state < D3DLIGHTSTATE_FOGSTART || state > D3DLIGHTSTATE_FOGDENSITY)
        return D3DERR_INVALIDPARAMS;
    m_ls[state] = float_bits(value);
    return D3D_OK;
}

HRESULT BaseDevice::set_transform(int state, const D3DMATRIX& m)
{
    if (HRESULT r = m_shared->record_call("SetTransform %d", state); d3d_failed(r))
        return r;
    switch (state) {
    case D3DTRANSFORMSTATE_WORLD:
        m_world = m;
        return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW:
        m_view = m;
        return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION:
        m_proj = m;
        return D3D_OK;
    default:
        return D3DERR_INVALIDPARAMS;
    }
}

HRESULT BaseDevice::begin_scene()
{
    if (HRESULT r = m_shared->record("BeginScene"); d3d_failed(r))
        return r;
    if (m_in_scene)
        return D3DERR_SCENE_IN_SCENE;
    m_in_scene = true;
    // Asked once per scene, so that its drawing calls are used or left out as a whole even if the
    // answer changes before end_scene.
    m_scene_left_out = !run_script_draws_3d_now();
    return D3D_OK;
}

HRESULT BaseDevice::end_scene()
{
    if (HRESULT r = m_shared->record("EndScene"); d3d_failed(r))
        return r;
    if (!m_in_scene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    m_in_scene = false;
    do_end_scene();
    return D3D_OK;
}

namespace {

bool known_vertex_type(int vertex_type)
{
    return vertex_type == D3DVT_LVERTEX || vertex_type == D3DVT_VERTEX;
}

// Pre-lit vertices from the caller's array; plain vertices take the colour of the
// unlit material (emissive plus ambient times the ambient light; no lights are kept).
bool to_lit(int vertex_type, const void* vertices, int count, const std::optional<D3DMATERIAL>& material,
            std::uint32_t ambient_light, std::vector<D3DLVERTEX>& out)
{
    out.resize(static_cast<std::size_t>(count));
    if (vertex_type == D3DVT_LVERTEX) {
        // A count of 0 may come with a null array, so memcpy is not called for it.
        if (!out.empty())
            std::memcpy(out.data(), vertices, out.size() * sizeof(D3DLVERTEX));
        return true;
    }
    if (!known_vertex_type(vertex_type))
        return false;
    D3DCOLOR colour = 0xFF000000u;
    if (material) {
        // The ambient light is 0xRRGGBB, each byte scaled to 0..1. With light 0x808080, ambient
        // 0.5 and no emissive, a channel is 0.502 * 0.5 = 0.251, stored as 64. The diffuse colour
        // supplies the alpha alone.
        const float ar = ((ambient_light >> 16) & 0xFF) / 255.0f, ag = ((ambient_light >> 8) & 0xFF) / 255.0f,
                    ab = (ambient_light & 0xFF) / 255.0f;
        const auto& m = *material;
        colour = (static_cast<std::uint32_t>(to_byte(m.diffuse.a)) << 24) |
                 (static_cast<std::uint32_t>(to_byte(m.emissive.r + m.ambient.r * ar)) << 16) |
                 (static_cast<std::uint32_t>(to_byte(m.emissive.g + m.ambient.g * ag)) << 8) |
                 to_byte(m.emissive.b + m.ambient.b * ab);
    }
    const auto* src = static_cast<const D3DVERTEX*>(vertices);
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] = {src[i].x, src[i].y, src[i].z, 0, colour, 0, src[i].tu, src[i].tv};
    return true;
}

} // namespace

HRESULT BaseDevice::check_draw(int prim, bool arrays_ok) const
{
    if (!m_in_scene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    if (prim < D3DPT_POINTLIST || prim > D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPRIMITIVETYPE;
    if (!arrays_ok)
        return D3DERR_INVALIDPARAMS;
    if (m_current_viewport < 0)
        return D3DERR_INVALIDCURRENTVIEWPORT;
    return D3D_OK;
}

bool BaseDevice::lit_vertices(int vertex_type, const void* vertices, int count, std::vector<D3DLVERTEX>& out) const
{
    const std::uint32_t mat = m_ls[D3DLIGHTSTATE_MATERIAL];
    // set_light_state lets in handles of existing entries and the table does not shrink, so the
    // index is in range. A material released since then reads as an empty entry, and plain
    // vertices come out opaque black.
    return to_lit(vertex_type, vertices, count, mat ? m_materials[mat - 1] : std::nullopt, m_ls[D3DLIGHTSTATE_AMBIENT],
                  out);
}

bool BaseDevice::wants_draws() const
{
    return renders() || (m_shared->recorder && m_shared->recorder->keep_draws);
}

void BaseDevice::keep_draw(int prim, const std::vector<D3DLVERTEX>& lit, const std::vector<std::uint16_t>* indices)
{
    if (!m_shared->recorder || !m_shared->recorder->keep_draws)
        return;
    RecordedDraw d;
    d.prim = prim;
    d.vertices = lit;
    if (indices != nullptr)
        d.indices = *indices;
    d.world = m_world;
    d.texture = m_rs[D3DRENDERSTATE_TEXTUREHANDLE];
    d.alpha_blend = m_rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    d.src_blend = static_cast<int>(m_rs[D3DRENDERSTATE_SRCBLEND]);
    d.dest_blend = static_cast<int>(m_rs[D3DRENDERSTATE_DESTBLEND]);
    m_shared->recorder->draws.push_back(std::move(d));
}

HRESULT BaseDevice::draw_primitive(int prim, int vertex_type, const void* vertices, int count, std::uint32_t flags)
{
    if (HRESULT r = m_shared->record_call("DrawPrimitive %d %d %d", prim, vertex_type, count); d3d_failed(r))
        return r;
    (void)flags;
    // A null array is accepted only with a count of 0, and a negative count is refused before it
    // can be turned into a size.
    if (HRESULT r = check_draw(prim, count >= 0 && (count == 0 || vertices)); r != D3D_OK)
        return r;
    // The vertex type is still checked on this path, so an unknown one gives the same error
    // whether or not the vertices are used.
    if (m_scene_left_out || !wants_draws())
        return known_vertex_type(vertex_type) ? D3D_OK : D3DERR_INVALIDVERTEXTYPE;
    // m_lit is overwritten by the next draw, so a backend that needs the vertices after do_draw
    // returns must copy them, as keep_draw does.
    std::vector<D3DLVERTEX>& lit = m_lit;
    if (!lit_vertices(vertex_type, vertices, count, lit))
        return D3DERR_INVALIDVERTEXTYPE;
    keep_draw(prim, lit, nullptr);
    do_draw(prim, lit, nullptr);
    return D3D_OK;
}

HRESULT BaseDevice::draw_indexed_primitive(int prim, int vertex_type, const void* vertices, int vertex_count,
                                           const std::uint16_t* indices, int index_count, std::uint32_t flags)
{
    if (HRESULT r =
            m_shared->record_call("DrawIndexedPrimitive %d %d %d %d", prim, vertex_type, vertex_count, index_count);
        d3d_failed(r))
        return r;
    (void)flags;
    if (HRESULT r = check_draw(prim, vertex_count >= 0 && index_count >= 0 && (vertex_count == 0 || vertices) &&
                                         (index_count == 0 || indices));
        r != D3D_OK)
        return r;
    // This relies on check_draw: with index_count above 0 the pointer is known to be non-null. It
    // comes before the shortcut below, so bad indices are refused even when nothing is drawn.
    if (index_beyond(indices, index_count, vertex_count))
        return D3DERR_INVALIDPARAMS; // never read outside the caller's vertices
    if (m_scene_left_out || !wants_draws())
        return known_vertex_type(vertex_type) ? D3D_OK : D3DERR_INVALIDVERTEXTYPE;
    std::vector<std::uint16_t>& idx = m_indices;
    idx.assign(indices, indices + index_count);
    std::vector<D3DLVERTEX>& lit = m_lit;
    if (!lit_vertices(vertex_type, vertices, vertex_count, lit))
        return D3DERR_INVALIDVERTEXTYPE;
    keep_draw(prim, lit, &idx);
    do_draw(prim, lit, &idx);
    return D3D_OK;
}

HRESULT BaseDevice::create_material(int& id)
{
    if (HRESULT r = m_shared->record("CreateMaterial"); d3d_failed(r))
        return r;
    id = append(m_materials, D3DMATERIAL{});
    return D3D_OK;
}

HRESULT BaseDevice::set_material(int id, const D3DMATERIAL& m)
{
    if (HRESULT r = m_shared->record_call("SetMaterial %d", id); d3d_failed(r))
        return r;
    D3DMATERIAL* entry = slot(m_materials, id);
    if (!entry)
        return D3DERR_INVALIDPARAMS;
    *entry = m;
    return D3D_OK;
}

HRESULT BaseDevice::get_material_handle(int id, std::uint32_t& handle)
{
    if (HRESULT r = m_shared->record_call("GetMaterialHandle %d", id); d3d_failed(r))
        return r;
    if (!slot(m_materials, id))
        return D3DERR_INVALIDPARAMS;
    // One is added so that 0 can stand for no material in set_light_state and lit_vertices.
    handle = static_cast<std::uint32_t>(id) + 1;
    return D3D_OK;
}

void BaseDevice::release_material(int id)
{
    // The result is ignored: a failure rule may match the text, but the release still happens. The
    // entry is emptied and not erased, so the numbers of later materials stay the same.
    m_shared->record_call("ReleaseMaterial %d", id);
    if (id >= 0 && id < static_cast<int>(m_materials.size()))
        m_materials[static_cast<std::size_t>(id)].reset();
}

HRESULT BaseDevice::create_viewport(int& id)
{
    if (HRESULT r = m_shared->record("CreateViewport"); d3d_failed(r))
        return r;
    id = append(m_viewports, ViewportRec{});
    return D3D_OK;
}

HRESULT BaseDevice::add_viewport(int id)
{
    if (HRESULT r = m_shared->record_call("AddViewport %d", id); d3d_failed(r))
        return r;
    auto* v = slot(m_viewports, id);
    if (!v)
        return D3DERR_INVALIDPARAMS;
    v->added = true;
    return D3D_OK;
}

HRESULT BaseDevice::set_viewport(int id, const D3DVIEWPORT2& data)
{
    if (HRESULT r =
            m_shared->record_call("SetViewport %d %u,%u %ux%u clip %g,%g %gx%g", id, data.x, data.y, data.width,
                                  data.height, static_cast<double>(data.clip_x), static_cast<double>(data.clip_y),
                                  static_cast<double>(data.clip_width), static_cast<double>(data.clip_height));
        d3d_failed(r))
        return r;
    auto* v = slot(m_viewports, id);
    if (!v)
        return D3DERR_INVALIDPARAMS;
    // A viewport goes through create_viewport, add_viewport, set_viewport and set_current_viewport
    // in that order; the added and data_set flags let the later steps refuse a skipped one.
    if (!v->added)
        return D3DERR_VIEWPORTHASNODEVICE;
    if (data.clip_width <= 0 || data.clip_height <= 0 || data.width == 0 || data.height == 0)
        return D3DERR_SETVIEWPORTDATA_FAILED;
    v->data = data;
    v->data_set = true;
    return D3D_OK;
}

HRESULT BaseDevice::set_current_viewport(int id)
{
    if (HRESULT r = m_shared->record_call("SetCurrentViewport %d", id); d3d_failed(r))
        return r;
    auto* v = slot(m_viewports, id);
    if (!v || !v->added)
        return D3DERR_INVALIDCURRENTVIEWPORT;
    if (!v->data_set)
        return D3DERR_VIEWPORTDATANOTSET;
    m_current_viewport = id;
    return D3D_OK;
}

HRESULT BaseDevice::set_background(int id, std::uint32_t material_handle)
{
    if (HRESULT r = m_shared->record_call("SetBackground %d %u", id, material_handle); d3d_failed(r))
        return r;
    auto* v = slot(m_viewports, id);
    if (!v || material_handle == 0 || material_handle > m_materials.size() || !m_materials[material_handle - 1])
        return D3DERR_INVALIDPARAMS;
    // The handle is stored, not the colour, so a later set_material changes the background of the
    // next clear.
    v->background = material_handle;
    return D3D_OK;
}

std::uint32_t BaseDevice::background_argb(const ViewportRec& v) const
{
    // The material may have been released since set_background, so the handle is tested again; the
    // fallback is opaque black.
    if (v.background == 0 || v.background > m_materials.size() || !m_materials[v.background - 1])
        return 0xFF000000u;
    const auto& m = *m_materials[v.background - 1];
    // The background takes the diffuse colour with alpha forced to 255, while lit_vertices builds
    // on emissive and ambient. A diffuse of 1, 0.5, 0 gives 0xFFFF8000.
    return 0xFF000000u | (static_cast<std::uint32_t>(to_byte(m.diffuse.r)) << 16) |
           (static_cast<std::uint32_t>(to_byte(m.diffuse.g)) << 8) | to_byte(m.diffuse.b);
}

HRESULT BaseDevice::clear(int id, const D3DRECT& rect, std::uint32_t flags)
{
    if (HRESULT r = m_shared->record_call("Clear %d %d,%d,%d,%d %u", id, rect.x1, rect.y1, rect.x2, rect.y2, flags);
        d3d_failed(r))
        return r;
    auto* v = slot(m_viewports, id);
    if (!v || !v->added)
        return D3DERR_INVALIDPARAMS;
    // The shared z-buffer may be attached to another target, so its existence alone is not enough
    // to clear it from here.
    if ((flags & D3DCLEAR_ZBUFFER) && !(m_shared->zbuffer_attached && m_shared->zbuffer_target == &m_target))
        return D3DERR_INVALIDPARAMS;
    do_clear(rect, flags, background_argb(*v));
    return D3D_OK;
}

void BaseDevice::release_viewport(int id)
{
    m_shared->record_call("ReleaseViewport %d", id);
    if (id >= 0 && id < static_cast<int>(m_viewports.size()))
        m_viewports[static_cast<std::size_t>(id)].reset();
    // Without this, check_draw would let draws through with the number of an emptied entry.
    if (id == m_current_viewport)
        m_current_viewport = -1;
}

bool BaseDevice::valid_texture(int id) const
{
    // The last test is for a null entry: a released texture leaves a hole in the table, which
    // create_texture fills again.
    return id >= 0 && id < static_cast<int>(m_textures.size()) && m_textures[static_cast<std::size_t>(id)];
}

HRESULT BaseDevice::create_texture(const D3DTextureDesc& desc, int& id)
{
    if (HRESULT r = m_shared->record_call("CreateTexture %dx%d levels %d %d-bit %s", desc.width, desc.height,
                                          desc.levels, desc.format.bits, desc.video_memory ? "video" : "system");
        d3d_failed(r))
        return r;
    // Thirteen levels take the largest side of 4096 down to 1, since 4096 is 2 to the 12th.
    if (desc.width <= 0 || desc.height <= 0 || desc.levels < 1 || desc.width > 4096 || desc.height > 4096 ||
        desc.levels > 13)
        return D3DERR_INVALIDPARAMS;
    const bool indexed = desc.format.bits == 8 && (desc.format.flags & D3DPF_PALETTEINDEXED8);
    // Palettised textures belong to the ramp device.
    if (!(desc.format.bits == 16 || (indexed && m_kind == D3DDeviceKind::ramp)))
        return D3DERR_TEXTURE_NO_SUPPORT;
    auto t = std::make_unique<TextureRec>();
    t->desc = desc;
    if (desc.video_memory) {
        // The memory is taken before the texture enters the table, so running out leaves no entry
        // behind. The amount is kept in the record so that a release gives back what was taken.
        t->vram_bytes = texture_bytes(desc);
        if (!m_shared->vram.take(t->vram_bytes))
            return D3DERR_OUTOFVIDEOMEMORY;
        t->generation = m_shared->lost_generation();
    }
    int w = desc.width, h = desc.height;
    for (int l = 0; l < desc.levels; ++l) {
        t->levels.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                   static_cast<std::size_t>(desc.format.bits / 8),
                               0);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    // The first hole is used before the table grows, so after a release the same number and handle
    // can name a new texture.
    for (std::size_t i = 0; i < m_textures.size(); ++i)
        if (!m_textures[i]) {
            m_textures[i] = std::move(t);
            id = static_cast<int>(i);
            return D3D_OK;
        }
    m_textures.push_back(std::move(t));
    id = static_cast<int>(m_textures.size()) - 1;
    return D3D_OK;
}

PixelView BaseDevice::texture_level(int id, int level)
{
    if (!valid_texture(id))
        return {};
    auto& t = *m_textures[static_cast<std::size_t>(id)];
    if (level < 0 || level >= static_cast<int>(t.levels.size()))
        return {};
    const int w = std::max(1, t.desc.width >> level), h = std::max(1, t.desc.height >> level);
    // Rows are packed without padding: level 2 of a 64-wide 16-bit texture has 16 texels and 32
    // bytes to a row. The view points into the record, which stays put when the table grows but is
    // gone once the texture is released.
    PixelView v{t.levels[static_cast<std::size_t>(level)].data(), w * (t.desc.format.bits / 8), w, h, t.desc.format};
    if (t.has_palette)
        v.palette = &t.palette;
    return v;
}

HRESULT BaseDevice::texture_changed(int id)
{
    // For callers that wrote through a texture_level view, which changes pixels without raising
    // the version. The call is not recorded and so cannot be refused by a failure rule.
    if (!valid_texture(id))
        return D3DERR_INVALIDPARAMS;
    ++m_textures[static_cast<std::size_t>(id)]->version;
    return D3D_OK;
}

HRESULT BaseDevice::set_texture_color_key(int id, bool enabled, std::uint32_t key)
{
    if (HRESULT r = m_shared->record_call("SetColorKey %d %d 0x%04X", id, enabled ? 1 : 0, key); d3d_failed(r))
        return r;
    if (!valid_texture(id))
        return D3DERR_INVALIDPARAMS;
    auto& t = *m_textures[static_cast<std::size_t>(id)];
    t.key_enabled = enabled;
    t.key = static_cast<std::uint16_t>(key);
    ++t.version;
    return D3D_OK;
}

HRESULT BaseDevice::set_texture_palette(int id, const D3DPalette& palette)
{
    if (HRESULT r = m_shared->record_call("SetTexturePalette %d", id); d3d_failed(r))
        return r;
    if (!valid_texture(id))
        return D3DERR_INVALIDPARAMS;
    auto& t = *m_textures[static_cast<std::size_t>(id)];
    if (t.desc.format.bits != 8)
        return D3DERR_INVALIDPALETTE;
    t.palette = palette;
    t.has_palette = true;
    ++t.version;
    return D3D_OK;
}

HRESULT BaseDevice::get_texture_handle(int id, std::uint32_t& handle)
{
    if (HRESULT r = m_shared->record_call("GetTextureHandle %d", id); d3d_failed(r))
        return r;
    if (!valid_texture(id))
        return D3DERR_INVALIDPARAMS;
    const auto& d = m_textures[static_cast<std::size_t>(id)]->desc;
    if (static_cast<std::uint32_t>(d.width) > m_hw.max_texture_width + m_sw.max_texture_width)
        return D3DERR_TEXTURE_BADSIZE;
    handle = static_cast<std::uint32_t>(id) + 1;
    return D3D_OK;
}

HRESULT BaseDevice::load_texture(int dst, int src)
{
    if (HRESULT r = m_shared->record_call("LoadTexture %d %d", dst, src); d3d_failed(r))
        return r;
    if (!valid_texture(dst) || !valid_texture(src))
        return D3DERR_INVALIDPARAMS;
    auto& d = *m_textures[static_cast<std::size_t>(dst)];
    const auto& s = *m_textures[static_cast<std::size_t>(src)];
    // The source may have more levels than the destination, as the extra ones are ignored; with
    // fewer, some destination level would get nothing.
    if (d.desc.width != s.desc.width || d.desc.height != s.desc.height || d.levels.size() > s.levels.size())
        return D3DERR_TEXTURE_LOAD_FAILED;
    if (d.generation < m_shared->lost_generation() && d.desc.video_memory)
        return D3DERR_SURFACELOST;
    for (std::size_t l = 0; l < d.levels.size(); ++l)
        d.levels[l] = s.levels[l];
    d.key = s.key;
    if (s.has_palette) {
        d.palette = s.palette;
        d.has_palette = true;
    }
    d.key_enabled = s.key_enabled || d.key_enabled;
    ++d.version;
    return D3D_OK;
}

bool BaseDevice::texture_lost(int id)
{
    if (!valid_texture(id))
        return false;
    const auto& t = *m_textures[static_cast<std::size_t>(id)];
    // lose_surfaces raises the recorder's count, so a video texture made at 0 is lost once the
    // count is 1; restore_texture stamps it with 1 and it counts as present again. Without a
    // recorder the count stays 0 and nothing is lost.
    return t.desc.video_memory && t.generation < m_shared->lost_generation();
}

HRESULT BaseDevice::restore_texture(int id)
{
    if (HRESULT r = m_shared->record_call("RestoreTexture %d", id); d3d_failed(r))
        return r;
    if (!valid_texture(id))
        return D3DERR_INVALIDPARAMS;
    auto& t = *m_textures[static_cast<std::size_t>(id)];
    t.generation = m_shared->lost_generation();
    return D3D_OK;
}

void BaseDevice::release_texture(int id)
{
    m_shared->record_call("ReleaseTexture %d", id);
    if (!valid_texture(id))
        return;
    m_shared->vram.give(m_textures[static_cast<std::size_t>(id)]->vram_bytes);
    // The backend's hook runs while the record still exists, so it can look at it; the reset then
    // frees the number for create_texture.
    do_release_texture(id);
    m_textures[static_cast<std::size_t>(id)].reset();
}

void BaseDevice::read_back()
{
    // Not recorded, so failure rules do not touch it and the list stays free of copies made for
    // CPU access.
    do_read_back();
}

void BaseDevice::upload(const D3DRECT* dirty)
{
    do_upload(dirty);
}

HRESULT BaseDevice::blit_onto(const D3DRECT& dst, const PixelView& src, const D3DRECT& src_rect, bool color_key,
                              std::uint16_t key)
{
    if (HRESULT r = m_shared->record_call("Blit %d,%d,%d,%d", dst.x1, dst.y1, dst.x2, dst.y2); d3d_failed(r))
        return r;
    // The source rectangle must be non-empty and lie inside the source, with x2 and y2 exclusive:
    // in a 64-wide picture x2 may be 64. The destination is not checked here, and do_blit gets it
    // as given.
    if (!src.data || src_rect.x1 < 0 || src_rect.y1 < 0 || src_rect.x2 > src.width || src_rect.y2 > src.height ||
        src_rect.x1 >= src_rect.x2 || src_rect.y1 >= src_rect.y2)
        return D3DERR_INVALIDPARAMS;
    do_blit(dst, src, src_rect, color_key, key);
    return D3D_OK;
}

HRESULT BaseDevice::fill(const D3DRECT* rect, std::uint16_t pixel)
{
    // The text holds the pixel but not the rectangle, so a failure rule can tell fills apart by
    // colour alone.
    if (HRESULT r = m_shared->record_call("Fill 0x%04X", pixel); d3d_failed(r))
        return r;
    do_fill(rect, pixel);
    return D3D_OK;
}

} // namespace plat::d3d_detail
