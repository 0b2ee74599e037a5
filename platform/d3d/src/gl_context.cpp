// The OpenGL backend's one offscreen context (EGL, surfaceless where the driver offers it, else
// a small pbuffer), made current once per thread, and the software renderer's thread count.
#include "gl_internal.hpp"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace plat::gl_detail {
namespace {

// Whether this thread made the device's context current. Nothing else in the process makes
// a GL context current, so a thread that did keeps it; asking EGL every time costs a system
// call in the dispatch layer for each of the frame's hundreds of draws.
thread_local bool t_context_current = false;

struct GlContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    bool ok = false;

    GlContext() = default;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Released at exit so that the driver joins the context's worker threads while the
    // process is still whole: a thread still running into the leak check of the sanitizer
    // builds can crash that check. The display stays open, so the driver stays loaded for
    // that check; GL calls after this have no current context and do nothing.
    ~GlContext()
    {
        if (!ok)
            return;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        t_context_current = false;
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        eglReleaseThread();
        ok = false;
    }
};

EGLContext make_context(EGLDisplay d, EGLConfig cfg)
{
    const EGLint attrs[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    return eglCreateContext(d, cfg, EGL_NO_CONTEXT, attrs);
}

bool try_display(GlContext& c, EGLDisplay d, bool surfaceless)
{
    if (d == EGL_NO_DISPLAY)
        return false;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor))
        return false;
    if (!eglBindAPI(EGL_OPENGL_API))
        return false;
    const EGLint cfg_attrs[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint n = 0;
    if (!eglChooseConfig(d, cfg_attrs, &cfg, 1, &n) || n < 1)
        return false;
    EGLContext ctx = make_context(d, cfg);
    if (ctx == EGL_NO_CONTEXT)
        return false;
    EGLSurface surf = EGL_NO_SURFACE;
    if (!surfaceless) {
        const EGLint pb[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        surf = eglCreatePbufferSurface(d, cfg, pb);
        if (surf == EGL_NO_SURFACE) {
            eglDestroyContext(d, ctx);
            return false;
        }
    }
    if (!eglMakeCurrent(d, surf, surf, ctx)) {
        eglDestroyContext(d, ctx);
        return false;
    }
    c.display = d;
    c.context = ctx;
    c.surface = surf;
    c.ok = true;
    t_context_current = true;
    return true;
}

// The software renderer's rasterizer threads, unless the user chose their number: one per
// core would leave the game's own thread, which works out each frame and hands the renderer
// its triangles, to share a core with them, and each frame that goes to the renderer wakes
// every one of them. The picture does not depend on their number.
void choose_rasterizer_threads()
{
    if (std::getenv("LP_NUM_THREADS") != nullptr)
        return;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (cores <= 1)
        return;
    // The game's thread keeps a core, and above four cores so does the rest of the process
    // (sound, the window's events).
    const long threads = cores > 4 ? cores - 2 : cores - 1;
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

// Chosen while the process starts, before it has threads that could read the environment
// while it changes.
const struct ChosenRasterizerThreads {
    ChosenRasterizerThreads() { choose_rasterizer_threads(); }
} g_chosen_rasterizer_threads;

void open_context(GlContext& g)
{
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display &&
        try_display(g, get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr), true))
        return;
    try_display(g, eglGetDisplay(EGL_DEFAULT_DISPLAY), false);
}

// One offscreen context for the process, independent of any window. It is opened inside
// its own construction, so its release at exit comes before the driver's own exit work.
GlContext& gl_context()
{
    struct Opened : GlContext {
        Opened() { open_context(*this); }
    };
    static Opened c;
    return c;
}

} // namespace

bool context_ok()
{
    return gl_context().ok;
}

bool make_current()
{
    auto& c = gl_context();
    if (!c.ok)
        return false;
    if (!t_context_current)
        t_context_current = eglMakeCurrent(c.display, c.surface, c.surface, c.context) == EGL_TRUE;
    return t_context_current;
}

} // namespace plat::gl_detail
