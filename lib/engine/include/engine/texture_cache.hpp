#pragma once
// The texture cache: textures of one size share one video texture. A pipeline is filled
// with one full texture (its base); textures added later are kept in system memory only
// and take the base's video texture and handle. Selecting a member before it is drawn
// copies its picture into the shared video texture unless it is there already.

inline constexpr int kTexturePipelines = 2;

struct texture_pipeline {
    int m_base = 0;    // the full texture that owns the video texture
    int m_current = 0; // the texture whose picture the video texture holds; -1 after a reset
    unsigned char m_filled = 0;
};
extern texture_pipeline g_texture_cache[kTexturePipelines];

// Makes the texture the pipeline's base; its load mode becomes memory only (4).
void texture_cache_fill_pipeline(int pipeline, int texture);
// Lets the texture share the pipeline's video texture. Refused (false, logged) before
// the pipeline is filled, for another size, or for fewer mip levels than the base has.
bool texture_cache_add_to_pipeline(int pipeline, int texture);
int texture_cache_get_flag(int pipeline);
// Before an object with this texture is drawn: a member of a pipeline that is not the
// picture there now is copied into the shared video texture.
void texture_cache_select(int texture);
// After the textures were restored: the next selection of any member copies it again.
void texture_cache_reset();

// Test seam: both pipelines as at program start.
void reset_texture_cache_for_tests();
