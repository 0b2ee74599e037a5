#pragma once
// State shared by both backends: the interface object and a device that keep every
// state, material, viewport and texture, record each call and apply failure rules.
// The GL backend derives from them and adds the drawing.
#include <plat/d3d_recording.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::d3d_detail {

// Video memory shared by the probe surfaces, the z-buffer and video textures.
struct VideoMemory {
    std::size_t budget = kDefaultTextureBudget;
    std::size_t used = 0;
    bool take(std::size_t n)
    {
        if (n > budget - used)
            return false;
        used += n;
        return true;
    }
    void give(std::size_t n) { used -= n < used ? n : used; }
};

struct Shared {
    std::shared_ptr<D3DRecorder> recorder; // may be null (nothing recorded)
    VideoMemory vram;
    bool zbuffer_exists = false;
    bool zbuffer_attached = false;
    D3DRenderTarget* zbuffer_target = nullptr;
    int zbuffer_width = 0, zbuffer_height = 0;
    std::size_t zbuffer_bytes = 0;
    int zbuffer_generation = 0;
    HRESULT record(std::string call) { return recorder ? recorder->record(std::move(call)) : D3D_OK; }
    // Records the call printf-formatted; the text is made only when the recorder keeps
    // calls or has failure rules to match, so a run that needs neither formats nothing.
    HRESULT record_call(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    int lost_generation() const { return recorder ? recorder->lost_generation() : 0; }
};

struct TextureRec {
    D3DTextureDesc desc;
    std::vector<std::vector<std::uint8_t>> levels; // rows of width x bytes per texel
    D3DPalette palette{};                          // 8-bit textures: the attached palette
    bool has_palette = false;
    bool key_enabled = false;
    std::uint16_t key = 0;
    std::size_t vram_bytes = 0;
    int generation = 0;
    unsigned version = 1; // grows with every change of pixels or key
};

struct ViewportRec {
    bool added = false;
    bool data_set = false;
    D3DVIEWPORT2 data;
    std::uint32_t background = 0;
};

class BaseDevice : public D3DDevice {
public:
    BaseDevice(std::shared_ptr<Shared> shared, D3DRenderTarget& target, D3DDeviceKind kind);
    ~BaseDevice() override;

    bool renders() const override { return false; }
    HRESULT get_caps(D3DDEVICEDESC& hw, D3DDEVICEDESC& sw) override;
    HRESULT enum_texture_formats(std::vector<D3DPixelFormat>& out) override;
    HRESULT set_render_state(int state, std::uint32_t value) override;
    HRESULT set_light_state(int state, std::uint32_t value) override;
    HRESULT set_light_state_f(int state, float value) override;
    HRESULT set_transform(int state, const D3DMATRIX& m) override;
    HRESULT begin_scene() override;
    HRESULT end_scene() override;
    HRESULT draw_primitive(int prim, int vertex_type, const void* vertices, int count, std::uint32_t flags) override;
    HRESULT draw_indexed_primitive(int prim, int vertex_type, const void* vertices, int vertex_count,
                                   const std::uint16_t* indices, int index_count, std::uint32_t flags) override;
    HRESULT create_material(int& id) override;
    HRESULT set_material(int id, const D3DMATERIAL& m) override;
    HRESULT get_material_handle(int id, std::uint32_t& handle) override;
    void release_material(int id) override;
    HRESULT create_viewport(int& id) override;
    HRESULT add_viewport(int id) override;
    HRESULT set_viewport(int id, const D3DVIEWPORT2& v) override;
    HRESULT set_current_viewport(int id) override;
    HRESULT set_background(int id, std::uint32_t material_handle) override;
    HRESULT clear(int id, const D3DRECT& rect, std::uint32_t flags) override;
    void release_viewport(int id) override;
    HRESULT create_texture(const D3DTextureDesc& desc, int& id) override;
    PixelView texture_level(int id, int level) override;
    HRESULT texture_changed(int id) override;
    HRESULT set_texture_color_key(int id, bool enabled, std::uint32_t key) override;
    HRESULT set_texture_palette(int id, const D3DPalette& palette) override;
    HRESULT get_texture_handle(int id, std::uint32_t& handle) override;
    HRESULT load_texture(int dst, int src) override;
    bool texture_lost(int id) override;
    HRESULT restore_texture(int id) override;
    void release_texture(int id) override;
    void read_back() override;
    void upload(const D3DRECT* dirty) override;
    HRESULT blit_onto(const D3DRECT& dst, const PixelView& src, const D3DRECT& src_rect, bool color_key,
                      std::uint16_t key) override;
    HRESULT fill(const D3DRECT* rect, std::uint16_t pixel) override;

    const D3DDEVICEDESC& hw_desc() const { return m_hw; }

protected:
    // What a drawing backend adds; the recording backend leaves them empty.
    virtual void do_clear(const D3DRECT&, std::uint32_t /*flags*/, std::uint32_t /*argb*/) {}
    virtual void do_draw(int /*prim*/, const std::vector<D3DLVERTEX>& /*verts*/,
                         const std::vector<std::uint16_t>* /*indices*/)
    {
    }
    virtual void do_end_scene() {}
    virtual void do_read_back() {}
    virtual void do_upload(const D3DRECT*) {}
    virtual void do_blit(const D3DRECT&, const PixelView&, const D3DRECT&, bool, std::uint16_t) {}
    virtual void do_fill(const D3DRECT*, std::uint16_t) {}
    virtual void do_release_texture(int) {}

    bool valid_texture(int id) const;
    std::uint32_t background_argb(const ViewportRec& v) const;
    // The checks of both drawing calls, in order: in a scene, a known primitive type, the
    // caller's arrays (`arrays_ok`), a current viewport.
    HRESULT check_draw(int prim, bool arrays_ok) const;
    // The caller's vertices as pre-lit ones, under the material in force; false for an
    // unknown vertex type.
    bool lit_vertices(int vertex_type, const void* vertices, int count, std::vector<D3DLVERTEX>& out) const;
    // Whether a drawing call's lit vertices go anywhere: a device that renders, or a
    // recorder keeping draws. When none does, a draw is only checked, never lit.
    bool wants_draws() const;
    // Hands a drawing call to the recorder when it keeps them.
    void keep_draw(int prim, const std::vector<D3DLVERTEX>& lit, const std::vector<std::uint16_t>* indices);

    std::shared_ptr<Shared> m_shared;
    D3DRenderTarget& m_target;
    D3DDeviceKind m_kind;
    D3DDEVICEDESC m_hw, m_sw;
    std::uint32_t m_rs[kRenderStateCount] = {};
    std::uint32_t m_ls[8] = {};
    D3DMATRIX m_world, m_view, m_proj;
    bool m_in_scene = false;
    // The scene began in a stretch of the run script's clock that draws no primitives: its
    // drawing calls are checked, never lit, drawn or handed to a recorder.
    bool m_scene_left_out = false;
    std::vector<std::optional<D3DMATERIAL>> m_materials;
    std::vector<std::optional<ViewportRec>> m_viewports;
    int m_current_viewport = -1;
    std::vector<std::unique_ptr<TextureRec>> m_textures;

private:
    // A drawing call's vertices and indices, kept between calls so that a frame's hundreds
    // of draws reuse their memory.
    std::vector<D3DLVERTEX> m_lit;
    std::vector<std::uint16_t> m_indices;
};

class BaseDirect3D : public Direct3D {
public:
    explicit BaseDirect3D(std::shared_ptr<D3DRecorder> recorder);
    HRESULT enum_devices(std::vector<D3DDeviceInfo>& out) override;
    HRESULT create_device(const D3DGuid& guid, D3DRenderTarget& target, std::unique_ptr<D3DDevice>& out) override;
    HRESULT create_zbuffer(int depth, int width, int height, bool system_memory) override;
    HRESULT attach_zbuffer(D3DRenderTarget& target) override;
    bool zbuffer_lost() override;
    HRESULT restore_zbuffer() override;
    void release_zbuffer() override;
    HRESULT create_video_surface(int width, int height, int bits, int& id) override;
    void release_video_surface(int id) override;

protected:
    virtual std::unique_ptr<D3DDevice> make_device(D3DRenderTarget& target, D3DDeviceKind kind);
    std::shared_ptr<Shared> m_shared;
    std::map<int, std::size_t> m_surfaces;
    int m_next_surface = 0;
};

// The descriptions the backends report for each device kind.
D3DDEVICEDESC describe_device(D3DDeviceKind kind, bool hardware_part);

} // namespace plat::d3d_detail
