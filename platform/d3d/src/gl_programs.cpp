// The OpenGL backend's shader programs (the scene programs' sources, the blit program's) and
// the mapping of the device's render states onto GL's.
#include "gl_internal.hpp"

#include <cstdio>

namespace plat::gl_detail {

// The scene programs. Each combination of the states a draw uses (fog mode, shading,
// texture, colour key, texture blend) gets a program of its own, made from these sources
// with the combination's defines, the first time a draw needs it: the software renderer
// runs every branch of a shader for every fragment (a branch on a uniform included), and a
// shader that may discard loses its early depth test, so a single shader for all states
// cost most of the frame.
//
// FOG_MODE: 0 no fog, 1 exponential, 2 squared exponential, 3 linear, 4 fog of an unknown
// mode (the fog factor stays 1).
const char* kSceneVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in uint a_world; // which of u_worlds places the vertex
uniform mat4 u_worlds[WORLDS];
uniform mat4 u_view;
uniform mat4 u_proj;
uniform vec4 u_clip;
uniform vec3 u_fog_params;
#if FLAT
flat out vec4 v_color;
#else
out vec4 v_color;
#endif
out vec2 v_uv;
out float v_fog;
void main() {
    vec4 eye = u_view * (u_worlds[a_world] * vec4(a_pos, 1.0));
    vec4 c = u_proj * eye;
    float d = eye.z;
    float f = 1.0;
#if FOG_MODE == 3
    float span = u_fog_params.y - u_fog_params.x;
    f = span != 0.0 ? (u_fog_params.y - d) / span : 1.0;
#elif FOG_MODE == 1
    f = exp(-u_fog_params.z * d);
#elif FOG_MODE == 2
    f = exp(-(u_fog_params.z * d) * (u_fog_params.z * d));
#endif
    v_fog = clamp(f, 0.0, 1.0);
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = vec4(2.0 * (c.x - u_clip.x * c.w) / u_clip.z - c.w,
                       2.0 * (c.y - (u_clip.y - u_clip.w) * c.w) / u_clip.w - c.w,
                       2.0 * c.z - c.w, c.w);
}
)";

// BLEND: the texture blend of a textured draw (2 modulate, 3 decal alpha, 4 modulate
// alpha, 0 the texture's colour alone); TEX_ALPHA: the texture has an alpha channel.
const char* kSceneFS = R"(
#if FLAT
flat in vec4 v_color;
#else
in vec4 v_color;
#endif
in vec2 v_uv;
in float v_fog;
uniform sampler2D u_tex;
uniform sampler2D u_key;
uniform vec3 u_fog_color;
out vec4 o_color;
void main() {
    vec4 d = v_color;
    vec4 c = d;
#if TEXTURED
#if KEYED
    if (texture(u_key, v_uv).r > 0.5)
        discard;
#endif
    vec4 t = texture(u_tex, v_uv);
#if BLEND == 2
#if TEX_ALPHA
    c = vec4(t.rgb * d.rgb, t.a);
#else
    c = vec4(t.rgb * d.rgb, d.a);
#endif
#elif BLEND == 3
    c = vec4(mix(d.rgb, t.rgb, t.a), d.a);
#elif BLEND == 4
    c = vec4(t.rgb * d.rgb, t.a * d.a);
#else
    c = t;
#endif
#endif
#if FOG_MODE != 0
    c.rgb = mix(u_fog_color, c.rgb, v_fog);
#endif
    o_color = c;
}
)";

const char* kBlitVS = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = vec4(a_pos, 0.0, 1.0); }
)";

const char* kBlitFS = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
    vec4 t = texture(u_tex, v_uv);
    if (t.a < 0.5)
        discard;
    o_color = vec4(t.rgb, 1.0);
}
)";

GLuint compile(GLenum kind, const char* prefix, const char* src)
{
    GLuint s = glCreateShader(kind);
    const char* parts[] = {prefix, src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d: shader compile failed: %s\n", log);
    }
    return s;
}

GLuint link(const char* vs, const char* fs, const char* prefix)
{
    GLuint p = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, prefix, vs), f = compile(GL_FRAGMENT_SHADER, prefix, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

GLenum gl_blend(std::uint32_t b)
{
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum gl_compare(std::uint32_t f)
{
    switch (f) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    case D3DCMP_ALWAYS:
        return GL_ALWAYS;
    default:
        return GL_LEQUAL;
    }
}

GLenum gl_address(std::uint32_t a)
{
    switch (a) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

GLenum gl_min_filter(std::uint32_t f, bool mipmapped)
{
    if (!mipmapped)
        f = (f == D3DFILTER_LINEAR || f == D3DFILTER_MIPLINEAR || f == D3DFILTER_LINEARMIPLINEAR) ? D3DFILTER_LINEAR
                                                                                                  : D3DFILTER_NEAREST;
    switch (f) {
    case D3DFILTER_LINEAR:
        return GL_LINEAR;
    case D3DFILTER_MIPNEAREST:
        return GL_NEAREST_MIPMAP_NEAREST;
    case D3DFILTER_MIPLINEAR:
        return GL_LINEAR_MIPMAP_NEAREST;
    case D3DFILTER_LINEARMIPNEAREST:
        return GL_NEAREST_MIPMAP_LINEAR;
    case D3DFILTER_LINEARMIPLINEAR:
        return GL_LINEAR_MIPMAP_LINEAR;
    default:
        return GL_NEAREST;
    }
}

GLenum gl_mag_filter(std::uint32_t f)
{
    return (f == D3DFILTER_LINEAR || f == D3DFILTER_MIPLINEAR || f == D3DFILTER_LINEARMIPLINEAR) ? GL_LINEAR
                                                                                                 : GL_NEAREST;
}

GLenum gl_prim(int prim)
{
    switch (prim) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

} // namespace plat::gl_detail
