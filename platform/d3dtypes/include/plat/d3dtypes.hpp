#pragma once
// Plain value types of the 3D layer, shared by the support libraries and the device.
// Own definitions with the field names the game code uses.
#include <cstdint>

using D3DVALUE = float;
using D3DCOLOR = std::uint32_t; // 0xAARRGGBB

struct D3DVECTOR {
    D3DVALUE x = 0, y = 0, z = 0;
};

// Row-vector matrix: v' = v * M, translation in the fourth row (_41, _42, _43).
struct D3DMATRIX {
    D3DVALUE _11 = 0, _12 = 0, _13 = 0, _14 = 0;
    D3DVALUE _21 = 0, _22 = 0, _23 = 0, _24 = 0;
    D3DVALUE _31 = 0, _32 = 0, _33 = 0, _34 = 0;
    D3DVALUE _41 = 0, _42 = 0, _43 = 0, _44 = 0;

    D3DVALUE& m(int row, int col) { return (&_11)[row * 4 + col]; }
    D3DVALUE m(int row, int col) const { return (&_11)[row * 4 + col]; }
};

// The identity matrix.
constexpr D3DMATRIX d3d_identity()
{
    D3DMATRIX m;
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}
