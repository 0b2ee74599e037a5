#pragma once
// Names of the 3D layer's result codes, used in every fatal message of the layer.
#include <plat/d3d.hpp>

// The Direct3D name of the code; codes outside the 3D layer's table are named by the
// 2D layer's error text (dd_error_string), or by a namer a test installs (null: back to it).
const char* D3DErrorToString(plat::HRESULT code);

using DDErrorNamer = const char* (*)(plat::HRESULT code);
void d3d_set_dd_error_namer(DDErrorNamer namer);
