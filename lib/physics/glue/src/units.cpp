/*
 * Converts positions, directions and rotation matrices between the game's D3D types and the
 * physics kit's. The two sides have opposite y axes, positions also differ by kInputUnitsScale,
 * and rotation matrices are transposed between them, so each To function is undone by its From
 * partner apart from float rounding.
 */
#include "physics/units.hpp"

#include "dx3d_core/d3dmath.hpp"

kit::Vec3 ToPhysicsUnits(const D3DVECTOR& g)
{
    return kit::Vec3{double(g.x * kInputUnitsScale), double(-(g.y * kInputUnitsScale)), double(g.z * kInputUnitsScale)};
}

D3DVECTOR FromPhysicsUnits(const kit::Vec3& p)
{
    return D3DVECTOR{float(p.x / kInputUnitsScale), float(-(p.y / kInputUnitsScale)), float(p.z / kInputUnitsScale)};
}

// Flips y but applies no scale, so lengths and unit vectors keep their size.
kit::Vec3 ToPhysicsDirection(const D3DVECTOR& g)
{
    return kit::Vec3{g.x, -double(g.y), g.z};
}

D3DVECTOR FromPhysicsDirection(const kit::Vec3& p)
{
    return D3DVECTOR{float(p.x), float(-p.y), float(p.z)};
}

namespace {
// Negating y on both sides of a rotation flips the entries with exactly one index equal to 1: (1,
// 0) gives -1, (1, 1) gives +1.
double Sign(int r, int c)
{
    return ((r == 1) != (c == 1)) ? -1.0 : 1.0;
}
} // namespace

kit::Mat3 ToPhysicsMatrix(const D3DMATRIX& game)
{
    kit::Mat3 p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.m[r][c] = Sign(r, c) * game.m(c, r);
    return p;
}

D3DMATRIX FromPhysicsMatrix(const kit::Mat3& physics, const D3DVECTOR& position)
{
    D3DMATRIX g;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g.m(r, c) = float(Sign(r, c) * physics.m[c][r]);
    g._41 = position.x;
    g._42 = position.y;
    g._43 = position.z;
    g._44 = 1.0f;
    return g;
}

D3DMATRIX RotationFromAngles(const D3DVECTOR& angles)
{
    D3DMATRIX rx, ry, rz, result;
    // The casts drop any fraction: 10.9 turns by 10 units.
    d3d_matrix_rotate_z_units(rz, static_cast<int>(angles.z));
    d3d_matrix_rotate_x_units(rx, static_cast<int>(angles.x));
    d3d_matrix_rotate_y_units(ry, static_cast<int>(angles.y));
    // d3d_matrix_multiply(r, a, b) gives b x a: first about z, then x, then y.
    d3d_matrix_multiply(result, rx, rz);
    d3d_matrix_multiply(result, ry, result);
    return result;
}

D3DVECTOR TransformPoint(const D3DVECTOR& v, const D3DMATRIX& m)
{
    D3DVECTOR out;
    d3d_rotate_vector(out, v, m);
    return out;
}
