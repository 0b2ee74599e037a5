// The OpenGL backend's parts shared by its files: the process's offscreen context, the scene
// programs and the mapping of render states onto GL's.
#pragma once

#include <plat/d3d.hpp>

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace plat::gl_detail {

// Whether the process's offscreen context was made.
bool context_ok();
// Makes the context current on this thread (once per thread); false without a context.
bool make_current();

// The scene programs' sources (compiled with a SceneKey's defines before them) and the blit
// program's.
extern const char* kSceneVS;
extern const char* kSceneFS;
extern const char* kBlitVS;
extern const char* kBlitFS;

// The world transforms one draw of gathered triangles holds at most.
constexpr int kBatchWorlds = 32;

// The length of the world-transform array of the program that draws `count` transforms: 1,
// 4 or kBatchWorlds. The software renderer copies a program's whole uniform block for every
// draw that changes a uniform, so a draw of a few transforms does not carry 32 of them.
inline int world_array_length(std::size_t count)
{
    return count <= 1 ? 1 : count <= 4 ? 4 : kBatchWorlds;
}

// The states that choose a scene program.
struct SceneKey {
    int fog_mode = 0; // as FOG_MODE above
    bool flat = false;
    bool textured = false;
    bool keyed = false;
    bool tex_alpha = false;
    int blend = 0;             // as BLEND above
    int worlds = kBatchWorlds; // the length of u_worlds
    std::uint32_t packed() const
    {
        return static_cast<std::uint32_t>(fog_mode) | (flat ? 8u : 0u) | (textured ? 16u : 0u) | (keyed ? 32u : 0u) |
               (tex_alpha ? 64u : 0u) | (static_cast<std::uint32_t>(blend) << 8) |
               (static_cast<std::uint32_t>(worlds) << 16);
    }
    std::string defines() const
    {
        char text[256];
        std::snprintf(text, sizeof text,
                      "#version 330 core\n#define FOG_MODE %d\n#define FLAT %d\n#define TEXTURED %d\n"
                      "#define KEYED %d\n#define TEX_ALPHA %d\n#define BLEND %d\n#define WORLDS %d\n",
                      fog_mode, flat ? 1 : 0, textured ? 1 : 0, keyed ? 1 : 0, tex_alpha ? 1 : 0, blend, worlds);
        return text;
    }
};

// A scene program and its uniforms, looked up once (-1: the program has none).
struct SceneProgram {
    GLuint program = 0;
    GLint u_clip = -1, u_fog_color = -1, u_fog_params = -1, u_proj = -1, u_view = -1, u_worlds = -1;
};

// Compiles a shader of `kind`; `prefix` (the version line and defines) comes before `src`.
GLuint compile(GLenum kind, const char* prefix, const char* src);
// Links a program of the two shaders, each compiled with `prefix` before it.
GLuint link(const char* vs, const char* fs, const char* prefix = "");

GLenum gl_blend(std::uint32_t b);
GLenum gl_compare(std::uint32_t f);
GLenum gl_address(std::uint32_t a);
GLenum gl_min_filter(std::uint32_t f, bool mipmapped);
GLenum gl_mag_filter(std::uint32_t f);
GLenum gl_prim(int prim);

} // namespace plat::gl_detail
