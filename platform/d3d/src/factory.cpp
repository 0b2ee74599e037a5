// Which backend create_direct3d makes: the GL one unless a test installed another or the
// run script turned the 3D drawing off.
#include <plat/d3d_gl.hpp>
#include <plat/d3d_recording.hpp>
#include <plat/run_script.hpp>

#include "base.hpp"

namespace plat {

// ---- the factory ---------------------------------------------------------------------------

namespace {
Direct3DFactory& factory_slot()
{
    static Direct3DFactory f;
    return f;
}
} // namespace

void set_direct3d_factory(Direct3DFactory factory)
{
    factory_slot() = std::move(factory);
}

HRESULT create_direct3d(std::unique_ptr<Direct3D>& out)
{
    if (factory_slot())
        return factory_slot()(out);
    // A run that looks at no 3D picture ("draw_3d off") works through the same device
    // interface, but the renderer's work and its threads are saved: the recording backend,
    // keeping no calls, draws nothing.
    if (!run_script_draw_3d()) {
        auto recorder = std::make_shared<D3DRecorder>();
        recorder->keep_calls = false;
        return create_recording_direct3d(std::move(recorder), out);
    }
    return create_gl_direct3d(nullptr, out);
}

} // namespace plat
