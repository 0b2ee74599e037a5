#pragma once
// The OpenGL 3.3 core backend: its own offscreen context (EGL, surfaceless or pbuffer,
// so it runs headless on Mesa's llvmpipe) and a framebuffer object of the render
// target's size with a 16-bit depth buffer. CPU pixels are read back only on request.
#include <plat/d3d_recording.hpp>

#include <memory>

namespace plat {

// The recorder is optional: with one, every call is recorded and can be refused as in the
// recording backend; its offer (devices, formats, budget) applies too.
HRESULT create_gl_direct3d(std::shared_ptr<D3DRecorder> recorder, std::unique_ptr<Direct3D>& out);
Direct3DFactory gl_direct3d_factory(std::shared_ptr<D3DRecorder> recorder = nullptr);

// True when an OpenGL 3.3 core context can be made here.
bool gl_available();

} // namespace plat
