/*
 * Lets several textures of one size take turns in a single video texture. A pipeline is first
 * filled with a base texture, then others are added that share the base's video texture. Selecting
 * a texture reloads its picture when another one was current in that pipeline. The pipelines are
 * global state, and a bad pipeline number or an unloaded texture is fatal when filling or adding.
 */
#include "engine/texture_cache.hpp"

#include "dx3d/texture.hpp"
#include "quorsupport/debuglog.hpp"

texture_pipeline g_texture_cache[kTexturePipelines];

namespace {

texture_pipeline& pipeline_of(int n)
{
    if (n < 0 || n >= kTexturePipelines)
        fatal_error("(%s):%d Texture cache pipeline %d does not exist", "obj_mstx", __LINE__, n);
    return g_texture_cache[n];
}

c_texture& texture_of(int t)
{
    c_texture* texture = d3d_get_texture(t);
    if (texture == nullptr)
        fatal_error("(%s):%d Texture cache: texture %d is not loaded", "obj_mstx", __LINE__, t);
    return *texture;
}

} // namespace

void reset_texture_cache_for_tests()
{
    for (texture_pipeline& p : g_texture_cache)
        p = texture_pipeline{};
}

void texture_cache_fill_pipeline(int n, int t)
{
    write_debug_log("TXTCACHE Filling pipeline %d\n", n);
    write_debug_log("TXTCACHE Filling with texture %d\n", t);
    texture_pipeline& p = pipeline_of(n);
    // Both lookups come before the pipeline is written, so a fatal number never leaves it half
    // filled.
    texture_of(t).load_mode = 4;
    p.m_base = t;
    p.m_filled = 1;
    p.m_current = t;
}

bool texture_cache_add_to_pipeline(int n, int t)
{
    write_debug_log("TXTCACHE Adding to pipeline %d\n", n);
    write_debug_log("TXTCACHE Adding texture %d\n", t);
    const texture_pipeline& p = pipeline_of(n);
    // The base gives the size and level count to compare with, so filling has to come before
    // adding.
    if (p.m_filled == 0) {
        write_debug_log("Texture cache not yet filled while adding\n");
        return false;
    }
    const c_texture& base = texture_of(p.m_base);
    const c_texture& texture = texture_of(t);
    if (texture.width != base.width || texture.height != base.height) {
        write_debug_log("Texture cache width (%d) not equal to texture width (%d)\n", texture.width, base.width);
        return false;
    }
    // Copying into the shared texture fills every level it has: a picture with fewer
    // levels could never be loaded into it.
    if (texture.memory_surface.size() < base.memory_surface.size()) {
        write_debug_log("Texture cache levels (%d) fewer than the pipeline's levels (%d)\n",
                        static_cast<int>(texture.memory_surface.size()), static_cast<int>(base.memory_surface.size()));
        return false;
    }
    d3d_share_video_texture(t, p.m_base);
    return true;
}

int texture_cache_get_flag(int n)
{
    return pipeline_of(n).m_filled;
}

void texture_cache_select(int t)
{
    const c_texture* texture = d3d_get_texture(t);
    // Selecting is lenient where filling is not: a texture that is not loaded or has no video
    // texture is ignored.
    if (texture == nullptr || texture->video_texture < 0)
        return;
    for (texture_pipeline& p : g_texture_cache) {
        if (p.m_filled == 0)
            continue;
        const c_texture* base = d3d_get_texture(p.m_base);
        // Membership is not stored in the pipeline; a texture belongs to it when its video texture
        // number equals the base's.
        if (base == nullptr || base->video_texture != texture->video_texture)
            continue;
        // Selecting the current texture again costs no reload. With A current, selecting B, B, A
        // reloads twice.
        if (texture->load_mode == 4 && t != p.m_current) {
            d3d_reload_texture(t);
            p.m_current = t;
        }
    }
}

void texture_cache_reset()
{
    // No texture number is -1 here, because select drops unloaded ones, so the next select in each
    // pipeline reloads. The base and the filled flag stay.
    for (texture_pipeline& p : g_texture_cache)
        p.m_current = -1;
}
