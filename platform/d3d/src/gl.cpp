// The OpenGL 3.3 core backend of the 3D device.
//
// Conventions kept from the device it stands in for:
// - matrices multiply row vectors (v * World * View * Projection); the matrices are
//   handed to GLSL as they lie in memory, which makes them the transposes GLSL's
//   column vectors need;
// - the projection gives z/w in 0..1; the viewport's clip volume (clip x, y, width,
//   height) maps x and y to the screen, so the aspect correction lives there;
// - the framebuffer keeps GL's rows (row 0 at the bottom) and the picture is not
//   mirrored, so a triangle's winding on screen is its winding in GL: dropping
//   counter-clockwise triangles is GL_CW as the front face with back faces culled;
// - depth is a 16-bit buffer, compared less-or-equal by default.
#include "base.hpp"
#include "gl_internal.hpp"

#include <plat/d3d_gl.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace plat {
namespace {

using namespace gl_detail;

// One picture a texture held, uploaded: its colour and colour-key textures, and the pixels,
// key and palette they were made from.
struct GlTextureVariant {
    GLuint color = 0, key = 0;
    std::vector<std::uint16_t> pixels; // every level, one after another
    bool key_enabled = false;
    std::uint16_t key_value = 0;
    bool has_palette = false;
    D3DPalette palette{}; // an 8-bit texture's colours
    unsigned last_use = 0;
    bool keyed_pixels = false; // some texel of some level is the colour key
};

// A texture's GL objects. A texture that takes turns holding a few pictures (a shared video
// texture that the texture cache loads with each of its members in turn) keeps one upload
// per picture, up to kMaxVariants (textures up to kVariantPixels in their first level; a
// larger one keeps one), and binds the one that matches its pixels instead of uploading
// them again: the software renderer copies a re-specified texture at its next draw, which
// cost more than the whole rest of the frame.
struct GlTexture {
    static constexpr std::size_t kMaxVariants = 8;
    static constexpr std::size_t kVariantPixels = 256 * 256;
    GLuint color = 0, key = 0; // the current variant's
    bool keyed_pixels = false; // the current variant's
    unsigned version = 0;
    unsigned uses = 0;
    std::vector<GlTextureVariant> variants;
};

class GlDevice : public d3d_detail::BaseDevice {
public:
    GlDevice(std::shared_ptr<d3d_detail::Shared> shared, D3DRenderTarget& target, D3DDeviceKind kind)
        : BaseDevice(std::move(shared), target, kind)
    {
        make_current();
        const PixelView pv = m_target.pixels();
        m_w = pv.width;
        m_h = pv.height;
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, m_w, m_h);
        m_complete = make_color_target(m_fbo, m_color);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        m_blit = link(kBlitVS, kBlitFS);
        glGenVertexArrays(1, &m_vao);
        glGenBuffers(1, &m_vbo);
        glGenBuffers(1, &m_ebo);
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        do_upload(nullptr);
    }

    ~GlDevice() override
    {
        // A picture kept for a surface is read before the device's objects go.
        m_target.attach_device(nullptr);
        if (!make_current())
            return;
        for (auto& [id, t] : m_gl_textures)
            delete_gl_texture(t);
        glDeleteTextures(1, &m_color);
        glDeleteTextures(1, &m_kept_color);
        glDeleteFramebuffers(1, &m_kept_fbo);
        glDeleteRenderbuffers(1, &m_depth);
        glDeleteFramebuffers(1, &m_fbo);
        for (auto& [key, program] : m_scene_programs)
            glDeleteProgram(program.program);
        glDeleteProgram(m_blit);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteBuffers(1, &m_vbo);
        glDeleteBuffers(1, &m_ebo);
    }

    bool complete() const { return m_complete; }
    bool renders() const override { return true; }

protected:
    void bind_target()
    {
        make_current();
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glViewport(0, 0, m_w, m_h);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }

    static void set_cap(GLenum cap, bool on)
    {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }

    // Screen rectangle (y down) to a GL scissor box (y up), clipped to the target.
    bool scissor(const D3DRECT& r)
    {
        const int x1 = std::clamp(r.x1, 0, m_w), x2 = std::clamp(r.x2, 0, m_w);
        const int y1 = std::clamp(r.y1, 0, m_h), y2 = std::clamp(r.y2, 0, m_h);
        if (x2 <= x1 || y2 <= y1)
            return false;
        glEnable(GL_SCISSOR_TEST);
        glScissor(x1, m_h - y2, x2 - x1, y2 - y1);
        return true;
    }

    void do_clear(const D3DRECT& rect, std::uint32_t flags, std::uint32_t argb) override
    {
        flush_batch();
        settle_kept((flags & D3DCLEAR_TARGET) && covers_target(rect));
        bind_target();
        if (flags & D3DCLEAR_TARGET)
            m_gpu_newer = true;
        if (!scissor(rect))
            return;
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_TARGET) {
            glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                         (argb >> 24) / 255.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_ZBUFFER) {
            glClearDepth(1.0);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (mask)
            glClear(mask);
        glDisable(GL_SCISSOR_TEST);
    }

    static void delete_gl_texture(GlTexture& t)
    {
        for (GlTextureVariant& v : t.variants) {
            glDeleteTextures(1, &v.color);
            glDeleteTextures(1, &v.key);
        }
        t.variants.clear();
    }

    GlTexture* gl_texture(int id)
    {
        if (!valid_texture(id))
            return nullptr;
        auto& rec = *m_textures[static_cast<std::size_t>(id)];
        auto& t = m_gl_textures[id];
        if (!t.variants.empty() && t.version == rec.version)
            return &t;
        t.version = rec.version;
        ++t.uses;
        std::vector<std::uint16_t> pixels;
        for (const auto& level : rec.levels)
            pixels.insert(pixels.end(), level.begin(), level.end());
        // A picture this texture held before: its upload is bound again.
        for (GlTextureVariant& v : t.variants)
            if (v.key_enabled == rec.key_enabled && v.key_value == rec.key && v.has_palette == rec.has_palette &&
                v.palette == rec.palette && v.pixels == pixels) {
                v.last_use = t.uses;
                t.color = v.color;
                t.key = v.key;
                t.keyed_pixels = v.keyed_pixels;
                return &t;
            }
        // A new picture: a new upload, or the least recently used one's objects re-specified.
        GlTextureVariant* slot = nullptr;
        const std::size_t first_level = rec.levels.empty() ? 0 : rec.levels.front().size();
        const std::size_t most = first_level <= GlTexture::kVariantPixels ? GlTexture::kMaxVariants : 1;
        if (t.variants.size() < most) {
            slot = &t.variants.emplace_back();
            glGenTextures(1, &slot->color);
            glGenTextures(1, &slot->key);
        } else {
            slot = &*std::min_element(t.variants.begin(), t.variants.end(),
                                      [](const auto& a, const auto& b) { return a.last_use < b.last_use; });
        }
        slot->pixels = std::move(pixels);
        slot->key_enabled = rec.key_enabled;
        slot->key_value = rec.key;
        slot->has_palette = rec.has_palette;
        slot->palette = rec.palette;
        slot->last_use = t.uses;
        t.color = slot->color;
        t.key = slot->key;
        slot->keyed_pixels = upload_levels(id, rec, t);
        t.keyed_pixels = slot->keyed_pixels;
        return &t;
    }

    // The texture's levels into its current colour and key textures; whether any texel is
    // the colour key.
    bool upload_levels(int id, const d3d_detail::TextureRec& rec, const GlTexture& t)
    {
        bool keyed_pixels = false;
        const int levels = static_cast<int>(rec.levels.size());
        std::vector<std::uint32_t> rgba;
        std::vector<std::uint8_t> key;
        for (int l = 0; l < levels; ++l) {
            const PixelView pv = texture_level(id, l);
            rgba.resize(static_cast<std::size_t>(pv.width) * static_cast<std::size_t>(pv.height));
            key.resize(rgba.size());
            for (int y = 0; y < pv.height; ++y)
                for (int x = 0; x < pv.width; ++x) {
                    const std::uint16_t p = pv.indexed() ? pv.at8(x, y) : pv.at(x, y);
                    const std::uint32_t argb = pv.argb(x, y);
                    const std::size_t i =
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(pv.width) + static_cast<std::size_t>(x);
                    // Bytes in memory: R, G, B, A.
                    rgba[i] = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16) | (argb & 0xFF000000u);
                    const bool keyed = rec.key_enabled && p == rec.key;
                    key[i] = keyed ? 255 : 0;
                    keyed_pixels = keyed_pixels || keyed;
                }
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glBindTexture(GL_TEXTURE_2D, t.color);
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, pv.width, pv.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            glBindTexture(GL_TEXTURE_2D, t.key);
            glTexImage2D(GL_TEXTURE_2D, l, GL_R8, pv.width, pv.height, 0, GL_RED, GL_UNSIGNED_BYTE, key.data());
        }
        for (GLuint tex : {t.color, t.key}) {
            glBindTexture(GL_TEXTURE_2D, tex);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        }
        return keyed_pixels;
    }

    void do_release_texture(int id) override
    {
        flush_batch();
        auto it = m_gl_textures.find(id);
        if (it == m_gl_textures.end())
            return;
        make_current();
        delete_gl_texture(it->second);
        m_gl_textures.erase(it);
    }

    static void set_uniform_matrix(GLint location, const D3DMATRIX& m)
    {
        glUniformMatrix4fv(location, 1, GL_FALSE, &m._11);
    }

    // Triangle lists and triangle fans drawn in a row under equal states, view, projection,
    // viewport and texture are gathered and drawn at once as one triangle list, each vertex
    // placed by its own draw's world transform (up to kBatchWorlds of them): a particle
    // system draws one small fan per particle and the head-up display one small mesh per
    // digit and gauge. Any other draw, clear, blit, read-back, upload, texture release or the
    // end of the scene draws the gathered triangles first. The texture is the one bound when
    // the first of them was drawn, so a texture changed since shows in later draws only.
    void do_draw(int prim, const std::vector<D3DLVERTEX>& verts, const std::vector<std::uint16_t>* indices) override
    {
        settle_kept();
        m_gpu_newer = true;
        if (verts.empty() || !m_complete)
            return;
        const bool fan = prim == D3DPT_TRIANGLEFAN && !indices && verts.size() >= 3;
        const bool list = prim == D3DPT_TRIANGLELIST && (indices ? indices->size() : verts.size()) >= 3;
        if ((fan || list) && m_current_viewport >= 0) {
            if (!m_batch.verts.empty() && !same_batch_state())
                flush_batch();
            if (m_batch.verts.empty() && !take_batch_state())
                return; // no context
            if (m_batch.worlds.empty() || std::memcmp(&m_batch.worlds.back(), &m_world, sizeof m_world) != 0) {
                if (m_batch.worlds.size() == static_cast<std::size_t>(kBatchWorlds)) {
                    flush_batch();
                    if (!take_batch_state())
                        return;
                }
                m_batch.worlds.push_back(m_world);
            }
            const auto world = static_cast<std::uint32_t>(m_batch.worlds.size() - 1);
            const auto base = static_cast<std::uint32_t>(m_batch.verts.size());
            for (D3DLVERTEX v : verts) {
                v.reserved = world;
                m_batch.verts.push_back(v);
            }
            if (fan) {
                // Each fan triangle (v0, vi, vi+1) as (vi, vi+1, v0): the same winding, and
                // the first vertex is the one flat shading takes, as in the fan.
                for (std::uint32_t i = 1; i + 1 < verts.size(); ++i)
                    m_batch.indices.insert(m_batch.indices.end(), {base + i, base + i + 1, base});
            } else if (indices) {
                // Whole triangles only, as a draw of the list alone takes them.
                const std::size_t n = indices->size() / 3 * 3;
                for (std::size_t i = 0; i < n; ++i)
                    m_batch.indices.push_back(base + (*indices)[i]);
            } else {
                const std::size_t n = verts.size() / 3 * 3;
                for (std::size_t i = 0; i < n; ++i)
                    m_batch.indices.push_back(base + static_cast<std::uint32_t>(i));
            }
            if (m_batch.verts.size() >= kMaxBatchVertices)
                flush_batch();
            return;
        }
        flush_batch();
        draw_now(prim, verts, indices);
    }

    // A texture as a draw binds it: its colour and key textures as uploaded for its picture,
    // and what the draw's program and filters take from it.
    struct BoundTexture {
        GLuint color = 0, key = 0;
        bool keyed_pixels = false; // some texel is the colour key
        bool key_enabled = false;
        bool alpha = false; // the format has an alpha channel
        bool mipmapped = false;
    };

    // The current texture, uploaded if its picture is new; false for none.
    bool current_texture(BoundTexture& out)
    {
        const std::uint32_t handle = m_rs[D3DRENDERSTATE_TEXTUREHANDLE];
        GlTexture* tex = handle ? gl_texture(static_cast<int>(handle) - 1) : nullptr;
        if (!tex)
            return false;
        const auto& rec = *m_textures[handle - 1];
        out.color = tex->color;
        out.key = tex->key;
        out.keyed_pixels = tex->keyed_pixels;
        out.key_enabled = rec.key_enabled;
        out.alpha = rec.desc.format.a_mask != 0;
        out.mipmapped = rec.levels.size() > 1;
        return true;
    }

    // The gathered triangles and the states they were drawn under.
    struct Batch {
        std::vector<D3DLVERTEX> verts; // `reserved`: the vertex's entry in `worlds`
        std::vector<std::uint32_t> indices;
        std::vector<D3DMATRIX> worlds;
        std::uint32_t rs[kRenderStateCount] = {};
        std::uint32_t ls[8] = {};
        D3DMATRIX view, proj;
        int viewport = -1;
        D3DVIEWPORT2 viewport_data{};
        unsigned texture_version = 0;
        bool textured = false;
        BoundTexture texture;
    };
    static constexpr std::size_t kMaxBatchVertices = 60000;

    unsigned current_texture_version() const
    {
        const std::uint32_t handle = m_rs[D3DRENDERSTATE_TEXTUREHANDLE];
        return handle && valid_texture(static_cast<int>(handle) - 1) ? m_textures[handle - 1]->version : 0;
    }
    bool same_batch_state() const
    {
        return std::memcmp(m_batch.rs, m_rs, sizeof m_rs) == 0 && std::memcmp(m_batch.ls, m_ls, sizeof m_ls) == 0 &&
               std::memcmp(&m_batch.view, &m_view, sizeof m_view) == 0 &&
               std::memcmp(&m_batch.proj, &m_proj, sizeof m_proj) == 0 && m_batch.viewport == m_current_viewport &&
               std::memcmp(&m_batch.viewport_data, &m_viewports[static_cast<std::size_t>(m_current_viewport)]->data,
                           sizeof(D3DVIEWPORT2)) == 0 &&
               m_batch.texture_version == current_texture_version();
    }
    // The current states for a new batch, its texture uploaded now; false without a context.
    bool take_batch_state()
    {
        if (!make_current())
            return false;
        std::memcpy(m_batch.rs, m_rs, sizeof m_rs);
        std::memcpy(m_batch.ls, m_ls, sizeof m_ls);
        m_batch.view = m_view;
        m_batch.proj = m_proj;
        m_batch.viewport = m_current_viewport;
        m_batch.viewport_data = m_viewports[static_cast<std::size_t>(m_current_viewport)]->data;
        m_batch.texture_version = current_texture_version();
        m_batch.textured = current_texture(m_batch.texture);
        m_batch.worlds.clear();
        return true;
    }
    // Draws the gathered triangles under the states they were drawn under.
    void flush_batch()
    {
        if (m_batch.verts.empty())
            return;
        std::uint32_t rs_now[kRenderStateCount], ls_now[8];
        std::memcpy(rs_now, m_rs, sizeof m_rs);
        std::memcpy(ls_now, m_ls, sizeof m_ls);
        const D3DMATRIX view_now = m_view, proj_now = m_proj;
        const int viewport_now = m_current_viewport;
        std::memcpy(m_rs, m_batch.rs, sizeof m_rs);
        std::memcpy(m_ls, m_batch.ls, sizeof m_ls);
        m_view = m_batch.view;
        m_proj = m_batch.proj;
        m_current_viewport = m_batch.viewport;
        auto& slot = m_viewports[static_cast<std::size_t>(m_current_viewport)];
        // A viewport released since is not drawn into.
        if (slot.has_value()) {
            const D3DVIEWPORT2 viewport_data_now = slot->data;
            slot->data = m_batch.viewport_data;
            Geometry g;
            g.prim = D3DPT_TRIANGLELIST;
            g.verts = m_batch.verts.data();
            g.vertex_count = m_batch.verts.size();
            g.indices32 = m_batch.indices.data();
            g.index_count = m_batch.indices.size();
            g.worlds = m_batch.worlds.data();
            g.world_count = m_batch.worlds.size();
            g.world_per_vertex = true;
            draw_geometry(g, m_batch.textured ? &m_batch.texture : nullptr);
            slot->data = viewport_data_now;
        }
        // The buffers are kept for the next batch.
        m_batch.verts.clear();
        m_batch.indices.clear();
        m_batch.worlds.clear();
        std::memcpy(m_rs, rs_now, sizeof m_rs);
        std::memcpy(m_ls, ls_now, sizeof m_ls);
        m_view = view_now;
        m_proj = proj_now;
        m_current_viewport = viewport_now;
    }

    // The program for `key`, made on its first use.
    const SceneProgram& scene_program(const SceneKey& key)
    {
        auto [it, made] = m_scene_programs.try_emplace(key.packed());
        SceneProgram& p = it->second;
        if (!made)
            return p;
        const std::string defines = key.defines();
        p.program = link(kSceneVS, kSceneFS, defines.c_str());
        p.u_clip = glGetUniformLocation(p.program, "u_clip");
        p.u_fog_color = glGetUniformLocation(p.program, "u_fog_color");
        p.u_fog_params = glGetUniformLocation(p.program, "u_fog_params");
        p.u_proj = glGetUniformLocation(p.program, "u_proj");
        p.u_view = glGetUniformLocation(p.program, "u_view");
        p.u_worlds = glGetUniformLocation(p.program, "u_worlds");
        glUseProgram(p.program);
        glUniform1i(glGetUniformLocation(p.program, "u_tex"), 0);
        glUniform1i(glGetUniformLocation(p.program, "u_key"), 1);
        return p;
    }

    // One draw's vertices and indices (16- or 32-bit, or none) and the world transforms
    // that place them: the first for all, or each vertex's own by its `reserved` field.
    struct Geometry {
        int prim = D3DPT_TRIANGLELIST;
        const D3DLVERTEX* verts = nullptr;
        std::size_t vertex_count = 0;
        const std::uint16_t* indices16 = nullptr;
        const std::uint32_t* indices32 = nullptr;
        std::size_t index_count = 0;
        const D3DMATRIX* worlds = nullptr;
        std::size_t world_count = 0;
        bool world_per_vertex = false;
    };

    // One draw now under the current states and world transform.
    void draw_now(int prim, const std::vector<D3DLVERTEX>& verts, const std::vector<std::uint16_t>* indices)
    {
        if (!make_current())
            return;
        BoundTexture texture;
        const bool textured = current_texture(texture);
        Geometry g;
        g.prim = prim;
        g.verts = verts.data();
        g.vertex_count = verts.size();
        if (indices) {
            g.indices16 = indices->data();
            g.index_count = indices->size();
        }
        g.worlds = &m_world;
        g.world_count = 1;
        draw_geometry(g, textured ? &texture : nullptr);
    }

    // Draws `g` under the current states (the world transform aside) with `tex` bound.
    void draw_geometry(const Geometry& g, const BoundTexture* tex)
    {
        // Each state is set to what this draw needs, never switched off first and on again:
        // the GL passes an unchanged state by, while a changed one makes the software
        // renderer check its whole pipeline again at the draw.
        make_current();
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glDisable(GL_SCISSOR_TEST);
        const auto& vp = *m_viewports[static_cast<std::size_t>(m_current_viewport)];
        const D3DVIEWPORT2& v = vp.data;
        glViewport(static_cast<GLint>(v.x), m_h - static_cast<GLint>(v.y + v.height), static_cast<GLsizei>(v.width),
                   static_cast<GLsizei>(v.height));
        glDepthRange(v.min_z, v.max_z);

        // Depth: only with a z-buffer attached to this target.
        const bool zbuffer = m_shared->zbuffer_attached && m_shared->zbuffer_target == &m_target;
        const bool depth = zbuffer && m_rs[D3DRENDERSTATE_ZENABLE];
        set_cap(GL_DEPTH_TEST, depth);
        if (depth) {
            glDepthFunc(gl_compare(m_rs[D3DRENDERSTATE_ZFUNC]));
            glDepthMask(m_rs[D3DRENDERSTATE_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        }
        set_cap(GL_POLYGON_OFFSET_FILL, m_rs[D3DRENDERSTATE_ZBIAS] != 0);
        if (m_rs[D3DRENDERSTATE_ZBIAS])
            glPolygonOffset(0.0f, -2.0f * static_cast<float>(m_rs[D3DRENDERSTATE_ZBIAS]));
        const std::uint32_t cull = m_rs[D3DRENDERSTATE_CULLMODE];
        set_cap(GL_CULL_FACE, cull == D3DCULL_CCW || cull == D3DCULL_CW);
        if (cull == D3DCULL_CCW || cull == D3DCULL_CW) {
            glFrontFace(cull == D3DCULL_CCW ? GL_CW : GL_CCW);
            glCullFace(GL_BACK);
        }
        set_cap(GL_BLEND, m_rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0);
        if (m_rs[D3DRENDERSTATE_ALPHABLENDENABLE]) {
            GLenum src = gl_blend(m_rs[D3DRENDERSTATE_SRCBLEND]), dst = gl_blend(m_rs[D3DRENDERSTATE_DESTBLEND]);
            if (m_rs[D3DRENDERSTATE_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) {
                src = GL_SRC_ALPHA;
                dst = GL_ONE_MINUS_SRC_ALPHA;
            } else if (m_rs[D3DRENDERSTATE_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) {
                src = GL_ONE_MINUS_SRC_ALPHA;
                dst = GL_SRC_ALPHA;
            }
            glBlendFunc(src, dst);
        }
        const std::uint32_t fill = m_rs[D3DRENDERSTATE_FILLMODE];
        glPolygonMode(GL_FRONT_AND_BACK,
                      fill == D3DFILL_POINT ? GL_POINT : (fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL));

        const bool fog = m_rs[D3DRENDERSTATE_FOGENABLE] != 0;
        const std::uint32_t fog_mode = m_ls[D3DLIGHTSTATE_FOGMODE];
        SceneKey key;
        if (fog && fog_mode != D3DFOG_NONE)
            key.fog_mode = fog_mode == D3DFOG_EXP ? 1 : fog_mode == D3DFOG_EXP2 ? 2 : fog_mode == D3DFOG_LINEAR ? 3 : 4;
        key.flat = m_rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
        key.worlds = world_array_length(g.world_count);
        if (tex) {
            key.textured = true;
            // A texture without a texel of its key colour draws as unkeyed: its key texture
            // is zero everywhere, at every level and filter.
            key.keyed = m_rs[D3DRENDERSTATE_COLORKEYENABLE] != 0 && tex->key_enabled && tex->keyed_pixels;
            const std::uint32_t blend = m_rs[D3DRENDERSTATE_TEXTUREMAPBLEND];
            key.blend = blend == 2 || blend == 3 || blend == 4 ? static_cast<int>(blend) : 0;
            key.tex_alpha = key.blend == 2 && tex->alpha;
        }
        const SceneProgram& program = scene_program(key);
        glUseProgram(program.program);
        glUniformMatrix4fv(program.u_worlds, static_cast<GLsizei>(g.world_count), GL_FALSE, &g.worlds->_11);
        set_uniform_matrix(program.u_view, m_view);
        set_uniform_matrix(program.u_proj, m_proj);
        glUniform4f(program.u_clip, v.clip_x, v.clip_y, v.clip_width, v.clip_height);
        if (key.fog_mode != 0) {
            float fs, fe, fd;
            std::memcpy(&fs, &m_ls[D3DLIGHTSTATE_FOGSTART], 4);
            std::memcpy(&fe, &m_ls[D3DLIGHTSTATE_FOGEND], 4);
            std::memcpy(&fd, &m_ls[D3DLIGHTSTATE_FOGDENSITY], 4);
            glUniform3f(program.u_fog_params, fs, fe, fd);
            const std::uint32_t fc = m_rs[D3DRENDERSTATE_FOGCOLOR];
            glUniform3f(program.u_fog_color, ((fc >> 16) & 0xFF) / 255.0f, ((fc >> 8) & 0xFF) / 255.0f,
                        (fc & 0xFF) / 255.0f);
        }
        if (tex) {
            const bool mip = tex->mipmapped;
            if (key.keyed) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, tex->key);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                                gl_min_filter(m_rs[D3DRENDERSTATE_TEXTUREMIN], mip));
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, gl_mag_filter(m_rs[D3DRENDERSTATE_TEXTUREMAG]));
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl_address(m_rs[D3DRENDERSTATE_TEXTUREADDRESSU]));
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl_address(m_rs[D3DRENDERSTATE_TEXTUREADDRESSV]));
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex->color);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gl_min_filter(m_rs[D3DRENDERSTATE_TEXTUREMIN], mip));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, gl_mag_filter(m_rs[D3DRENDERSTATE_TEXTUREMAG]));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl_address(m_rs[D3DRENDERSTATE_TEXTUREADDRESSU]));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl_address(m_rs[D3DRENDERSTATE_TEXTUREADDRESSV]));
        }

        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        stream(GL_ARRAY_BUFFER, m_vbo_bytes, g.vertex_count * sizeof(D3DLVERTEX), g.verts);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(D3DLVERTEX), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(D3DLVERTEX), reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(D3DLVERTEX), reinterpret_cast<void*>(24));
        if (g.world_per_vertex) {
            glEnableVertexAttribArray(3);
            glVertexAttribIPointer(3, 1, GL_UNSIGNED_INT, sizeof(D3DLVERTEX), reinterpret_cast<void*>(12));
        } else {
            // Every vertex takes the first world transform.
            glDisableVertexAttribArray(3);
            glVertexAttribI4ui(3, 0, 0, 0, 0);
        }
        if (g.indices16 || g.indices32) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ebo);
            const std::size_t size = g.indices32 ? 4 : 2;
            stream(GL_ELEMENT_ARRAY_BUFFER, m_ebo_bytes, g.index_count * size,
                   g.indices32 ? static_cast<const void*>(g.indices32) : static_cast<const void*>(g.indices16));
            glDrawElements(gl_prim(g.prim), static_cast<GLsizei>(g.index_count),
                           g.indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawArrays(gl_prim(g.prim), 0, static_cast<GLsizei>(g.vertex_count));
        }
    }

    // The scene goes to the renderer now, so that it draws while the game goes on with
    // its frame instead of when the picture is read back.
    void do_end_scene() override
    {
        flush_batch();
        if (make_current())
            glFlush();
    }

    // The picture is read back only when the device drew since the last read or upload:
    // CPU reads between two draws (several locks of one frame, a flip after a lock) reuse it.
    void do_read_back() override
    {
        flush_batch();
        if (!m_complete || !m_gpu_newer)
            return;
        const PixelView pv = m_target.pixels();
        if ((pv.format.bits != 16 && pv.format.bits != 8) || !pv.data)
            return; // 16-bit pixels and palette indices are exchanged with the CPU side
        bind_target();
        read_rows();
        const std::size_t row_bytes = static_cast<std::size_t>(m_w) * 4;
        const int w = std::min(pv.width, m_w);
        if (pv.indexed()) {
            // Each colour to its palette index.
            m_matcher.set_palette(target_palette());
            for (int y = 0; y < pv.height && y < m_h; ++y) {
                const std::uint8_t* in = m_rows.data() + static_cast<std::size_t>(m_h - 1 - y) * row_bytes;
                std::uint8_t* out = pv.data + static_cast<std::ptrdiff_t>(y) * pv.pitch;
                for (int x = 0; x < w; ++x, in += 4)
                    out[x] = m_matcher.index_of(in[0], in[1], in[2]);
            }
            m_gpu_newer = false;
            return;
        }
        rows_to_pixels16(pv);
        m_gpu_newer = false;
    }

    // The copy of the picture the screen shows. The copy is made (a framebuffer blit, which
    // needs the finished picture) only when the target is about to change, so the renderer
    // finishes the frame while the game works out its next one; until then the target
    // itself is the copy.
    bool keep_picture() override
    {
        flush_batch();
        if (!m_complete || !make_current())
            return false;
        if (m_kept_fbo == 0) {
            const bool complete = make_color_target(m_kept_fbo, m_kept_color);
            glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
            if (!complete) {
                glDeleteFramebuffers(1, &m_kept_fbo);
                glDeleteTextures(1, &m_kept_color);
                m_kept_fbo = m_kept_color = 0;
                return false;
            }
        }
        m_keep_pending = true;
        // The frame goes to the renderer now.
        glFlush();
        return true;
    }

    void read_kept(const PixelView& out) override
    {
        if (m_kept_fbo == 0 || out.format.bits != 16 || !out.data || !make_current())
            return;
        flush_batch();
        // A copy not made yet is the target as it stands.
        glBindFramebuffer(GL_FRAMEBUFFER, m_keep_pending ? m_fbo : m_kept_fbo);
        m_keep_pending = false;
        read_rows();
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        rows_to_pixels16(out);
    }

    void do_upload(const D3DRECT* dirty) override
    {
        flush_batch();
        settle_kept();
        make_current();
        const PixelView pv = m_target.pixels();
        if ((pv.format.bits != 16 && pv.format.bits != 8) || !pv.data)
            return; // 16-bit pixels and palette indices are exchanged with the CPU side
        D3DRECT r = dirty ? *dirty : D3DRECT{0, 0, m_w, m_h};
        r.x1 = std::clamp(r.x1, 0, std::min(m_w, pv.width));
        r.x2 = std::clamp(r.x2, 0, std::min(m_w, pv.width));
        r.y1 = std::clamp(r.y1, 0, std::min(m_h, pv.height));
        r.y2 = std::clamp(r.y2, 0, std::min(m_h, pv.height));
        if (r.x2 <= r.x1 || r.y2 <= r.y1)
            return;
        const int w = r.x2 - r.x1, h = r.y2 - r.y1;
        m_rows.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        const Pixel16Codec codec(pv.format);
        const D3DPalette pal = pv.indexed() ? target_palette() : D3DPalette{};
        for (int y = 0; y < h; ++y) {
            // GL rows go upwards: the bottom row of the rectangle comes first.
            std::uint8_t* out = m_rows.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4;
            const std::uint8_t* row = pv.data + static_cast<std::ptrdiff_t>(r.y1 + y) * pv.pitch;
            const auto* in = reinterpret_cast<const std::uint16_t*>(row) + r.x1;
            for (int x = 0; x < w; ++x, out += 4) {
                const std::uint32_t argb = pv.indexed() ? pal[row[r.x1 + x]] : codec.to_argb(in[x]);
                out[0] = static_cast<std::uint8_t>(argb >> 16);
                out[1] = static_cast<std::uint8_t>(argb >> 8);
                out[2] = static_cast<std::uint8_t>(argb);
                out[3] = 0xFF;
            }
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, m_color);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x1, m_h - r.y2, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m_rows.data());
    }

    void do_blit(const D3DRECT& dst, const PixelView& src, const D3DRECT& s, bool color_key, std::uint16_t key) override
    {
        flush_batch();
        settle_kept();
        bind_target();
        m_gpu_newer = true;
        const int w = s.x2 - s.x1, h = s.y2 - s.y1;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        const Pixel16Codec codec(src.format);
        // An 8-bit source copies indices: they show in the target's palette.
        const D3DPalette pal = src.indexed() ? target_palette() : D3DPalette{};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint16_t p = src.indexed() ? src.at8(s.x1 + x, s.y1 + y) : src.at(s.x1 + x, s.y1 + y);
                const std::uint32_t argb = src.indexed() ? pal[p] : codec.to_argb(p);
                std::uint8_t* o = rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4;
                o[0] = static_cast<std::uint8_t>(argb >> 16);
                o[1] = static_cast<std::uint8_t>(argb >> 8);
                o[2] = static_cast<std::uint8_t>(argb);
                o[3] = (color_key && p == key) ? 0 : 255;
            }
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const auto nx = [&](int x) { return 2.0f * static_cast<float>(x) / static_cast<float>(m_w) - 1.0f; };
        const auto ny = [&](int y) { return 1.0f - 2.0f * static_cast<float>(y) / static_cast<float>(m_h); };
        const float quad[] = {nx(dst.x1), ny(dst.y1), 0, 0, nx(dst.x2), ny(dst.y1), 1, 0,
                              nx(dst.x2), ny(dst.y2), 1, 1, nx(dst.x1), ny(dst.y2), 0, 1};
        glUseProgram(m_blit);
        glUniform1i(glGetUniformLocation(m_blit, "u_tex"), 0);
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        stream(GL_ARRAY_BUFFER, m_vbo_bytes, sizeof quad, quad);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
        glDisableVertexAttribArray(2);
        glDisableVertexAttribArray(3);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glBindVertexArray(0);
        glUseProgram(0);
        glDeleteTextures(1, &tex);
    }

    void do_fill(const D3DRECT* rect, std::uint16_t pixel) override
    {
        flush_batch();
        settle_kept(!rect || covers_target(*rect));
        bind_target();
        m_gpu_newer = true;
        if (!scissor(rect ? *rect : D3DRECT{0, 0, m_w, m_h}))
            return;
        const D3DPixelFormat format = m_target.pixels().format;
        const std::uint32_t argb = format.bits == 8 ? target_palette()[pixel & 0xFF] : pixel16_to_argb(pixel, format);
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

private:
    // `bytes` from `data` into the start of the buffer bound to `target`, whose storage
    // holds `capacity` bytes. The storage is made anew only when it is too small, by half
    // again what is asked: the software renderer makes re-specified storage a new
    // allocation, which it clears before the data is copied in (a large one fresh pages the
    // kernel maps one by one), while data put into storage that stays is copied alone. The
    // renderer takes a draw's vertices and indices from the buffers before the draw call
    // returns, so the next draw may overwrite them.
    static void stream(GLenum target, std::size_t& capacity, std::size_t bytes, const void* data)
    {
        if (bytes > capacity) {
            capacity = bytes + bytes / 2;
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }

    // A framebuffer of the target's size, a colour texture and the depth buffer, left
    // bound; whether it is complete.
    bool make_color_target(GLuint& fbo, GLuint& color)
    {
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_w, m_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    bool covers_target(const D3DRECT& r) const { return r.x1 <= 0 && r.y1 <= 0 && r.x2 >= m_w && r.y2 >= m_h; }

    // The copy of the shown picture, made before the target changes. A change that
    // overwrites every pixel of the target (`overwritten`) needs no copy: the two
    // framebuffers trade places, the shown frame stays where it was drawn and the next one
    // is drawn into the other. A copy waits for the renderer to finish the shown frame and
    // is made on this thread.
    void settle_kept(bool overwritten = false)
    {
        if (!m_keep_pending)
            return;
        m_keep_pending = false;
        if (overwritten) {
            std::swap(m_fbo, m_kept_fbo);
            std::swap(m_color, m_kept_color);
            return;
        }
        make_current();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_kept_fbo);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, m_w, m_h, 0, 0, m_w, m_h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    }

    // The bound framebuffer's colour into m_rows (RGBA, GL rows going upwards).
    void read_rows()
    {
        m_rows.resize(static_cast<std::size_t>(m_w) * 4 * static_cast<std::size_t>(m_h));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The colour buffer's own layout: the driver copies it without converting.
        glReadPixels(0, 0, m_w, m_h, GL_RGBA, GL_UNSIGNED_BYTE, m_rows.data());
    }

    // m_rows as 16-bit pixels of the view's format.
    void rows_to_pixels16(const PixelView& pv)
    {
        const std::size_t row_bytes = static_cast<std::size_t>(m_w) * 4;
        const int w = std::min(pv.width, m_w);
        const Pixel16Codec codec(pv.format);
        for (int y = 0; y < pv.height && y < m_h; ++y) {
            // GL rows go upwards.
            const std::uint8_t* in = m_rows.data() + static_cast<std::size_t>(m_h - 1 - y) * row_bytes;
            auto* out = reinterpret_cast<std::uint16_t*>(pv.data + static_cast<std::ptrdiff_t>(y) * pv.pitch);
            for (int x = 0; x < w; ++x, in += 4)
                out[x] = codec.from_rgba(in[0], in[1], in[2], 0xFF);
        }
    }

    // The target's palette (all black when it has none).
    D3DPalette target_palette()
    {
        D3DPalette p{};
        m_target.palette(p);
        return p;
    }

    int m_w = 0, m_h = 0;
    PaletteMatcher m_matcher;
    GLuint m_fbo = 0, m_color = 0, m_depth = 0;
    GLuint m_kept_fbo = 0, m_kept_color = 0; // the copy of the picture a screen shows
    bool m_keep_pending = false;             // the copy is still the target itself
    GLuint m_blit = 0, m_vao = 0, m_vbo = 0, m_ebo = 0;
    std::size_t m_vbo_bytes = 0, m_ebo_bytes = 0;                     // the storage of m_vbo and m_ebo
    std::unordered_map<std::uint32_t, SceneProgram> m_scene_programs; // by SceneKey::packed
    bool m_complete = false;
    // The device drew since its picture was last read back or uploaded.
    bool m_gpu_newer = false;
    std::vector<std::uint8_t> m_rows; // read-back and upload rows, kept between frames
    std::unordered_map<int, GlTexture> m_gl_textures;
    Batch m_batch; // the triangles gathered and not drawn yet
};

class GlDirect3D : public d3d_detail::BaseDirect3D {
public:
    using BaseDirect3D::BaseDirect3D;

protected:
    std::unique_ptr<D3DDevice> make_device(D3DRenderTarget& target, D3DDeviceKind kind) override
    {
        auto dev = std::make_unique<GlDevice>(m_shared, target, kind);
        if (!dev->complete())
            return nullptr;
        return dev;
    }
};

} // namespace

bool gl_available()
{
    return gl_detail::context_ok();
}

HRESULT create_gl_direct3d(std::shared_ptr<D3DRecorder> recorder, std::unique_ptr<Direct3D>& out)
{
    if (!gl_available())
        return D3DERR_INITFAILED;
    out = std::make_unique<GlDirect3D>(std::move(recorder));
    return D3D_OK;
}

Direct3DFactory gl_direct3d_factory(std::shared_ptr<D3DRecorder> recorder)
{
    return [recorder](std::unique_ptr<Direct3D>& out) { return create_gl_direct3d(recorder, out); };
}

} // namespace plat
