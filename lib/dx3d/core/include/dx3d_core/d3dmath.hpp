#pragma once
// The 3D layer's math: sine and cosine tables indexed by integer angle units, and 4x4
// matrix functions. Matrices multiply row vectors from the left (v * M) and keep the
// translation in row 3. m(row, col) addresses an entry.
#include "plat/d3dtypes.hpp"

// Table state, read directly by the game for fast angle lookups. Before d3d_init_math:
// size 1024, mask 1023, no tables, both matrices all zero.
extern int d3d_table_size;
extern float d3d_table_size_f;
extern int d3d_angle_mask;
extern float* sin_table; // sin_table[a & d3d_angle_mask]
extern float* cos_table;
extern D3DMATRIX d3d_identity_matrix;
extern D3DMATRIX d3d_zero_matrix;

// Builds the tables with n entries per full turn (a power of two; the game passes 4096).
// Anything else is fatal. Must run before the other functions.
void d3d_init_math(int n);

// Rotations from the identity. The _units forms take table angles (the angle 0 gives the
// identity without a lookup).
void d3d_matrix_rotate_x(D3DMATRIX& result, float radians);
void d3d_matrix_rotate_y(D3DMATRIX& result, float radians);
void d3d_matrix_rotate_x_units(D3DMATRIX& result, int units);
void d3d_matrix_rotate_y_units(D3DMATRIX& result, int units);
void d3d_matrix_rotate_z_units(D3DMATRIX& result, int units);

// Perspective projection with the field of view fov in radians.
void d3d_projection_matrix(D3DMATRIX& result, float near_plane, float far_plane, float fov);
// The view matrix of an eye at `from` looking at `at`, world up `up`, roll in radians.
// at == from is fatal.
void d3d_look_at_matrix(D3DMATRIX& result, const D3DVECTOR& from, const D3DVECTOR& at, const D3DVECTOR& up, float roll);

// result = b * a for affine matrices (fourth column (0, 0, 0, 1)). result may be a or b.
void d3d_matrix_multiply(D3DMATRIX& result, const D3DMATRIX& a, const D3DMATRIX& b);
// The full 4x4 inverse (a singular matrix gives very large or infinite values).
void d3d_matrix_invert(D3DMATRIX& result, const D3DMATRIX& m);
void d3d_matrix_transpose(D3DMATRIX& result, const D3DMATRIX& m);
// Scales the first three entries of rows 0, 1 and 2, in place.
void d3d_matrix_scale_rows(D3DMATRIX& m, float sx, float sy, float sz);

// v * m with w = 1, no division by w.
void d3d_transform_point(D3DVECTOR& result, const D3DVECTOR& v, const D3DMATRIX& m);
// v times the upper 3x3 of m.
void d3d_rotate_vector(D3DVECTOR& result, const D3DVECTOR& v, const D3DMATRIX& m);

// The first three entries of a row.
void d3d_matrix_get_row0(D3DVECTOR& result, const D3DMATRIX& m);
void d3d_matrix_get_row1(D3DVECTOR& result, const D3DMATRIX& m);
void d3d_matrix_get_row2(D3DVECTOR& result, const D3DMATRIX& m);
void d3d_matrix_set_row0(D3DMATRIX& m, float x, float y, float z);
void d3d_matrix_set_row1(D3DMATRIX& m, float x, float y, float z);
void d3d_matrix_set_row2(D3DMATRIX& m, float x, float y, float z);
