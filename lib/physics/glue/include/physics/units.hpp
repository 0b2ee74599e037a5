#pragma once
// Conversions between game units (Direct3D world units, y up, row-vector matrices) and
// physics units (metres: game x 0.1 with y negated, column-vector rotations).
#include "physics_kit/kit.hpp"
#include "plat/d3dtypes.hpp"

// The input units scale: physics = game x 0.1.
constexpr float kInputUnitsScale = 0.1f;

// Points: (0.1 x, -0.1 y, 0.1 z) and back.
kit::Vec3 ToPhysicsUnits(const D3DVECTOR& game);
D3DVECTOR FromPhysicsUnits(const kit::Vec3& physics);
// Directions (axes, normals, forces): y negated, no scaling.
kit::Vec3 ToPhysicsDirection(const D3DVECTOR& game);
D3DVECTOR FromPhysicsDirection(const kit::Vec3& physics);

// physics(r, c) = game(c, r), negated when exactly one of r, c is the y index.
kit::Mat3 ToPhysicsMatrix(const D3DMATRIX& game);
// The inverse of ToPhysicsMatrix; the translation row is `position` (game units as
// given), the fourth column (0, 0, 0, 1).
D3DMATRIX FromPhysicsMatrix(const kit::Mat3& physics, const D3DVECTOR& position);

// Rz(z) x Rx(x) x Ry(y) from table angles (4096 per turn, truncated to integers); needs
// d3d_init_math.
D3DMATRIX RotationFromAngles(const D3DVECTOR& angles);
// The vector times the matrix's upper 3x3, no translation.
D3DVECTOR TransformPoint(const D3DVECTOR& v, const D3DMATRIX& m);
