// Which backend create_direct3d makes: the GL one unless a test installed another.
#include <plat/d3d_gl.hpp>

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
    return create_gl_direct3d(nullptr, out);
}

} // namespace plat
