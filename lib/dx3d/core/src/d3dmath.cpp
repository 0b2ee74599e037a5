/*
 * Fills the sine and cosine tables and builds, combines and applies 4x4 matrices for row vectors.
 * d3d_init_math publishes the table size, mask and pointers as globals, which the rotations by
 * table units then read; the rotations by radians call the maths library instead. Both kinds end
 * in SetRotation, so they share one sign convention. The view matrix is put together from the
 * vector helpers and d3d_matrix_multiply, and inversion factors a copy once and then solves for
 * one column at a time.
 */
#include "dx3d_core/d3dmath.hpp"

#include <cmath>
#include <cstdint>
#include <new>

#include "quorsupport/debuglog.hpp"

int d3d_table_size = 1024;
float d3d_table_size_f = 1024.0f;
int d3d_angle_mask = 1023;
float* sin_table = nullptr;
float* cos_table = nullptr;
D3DMATRIX d3d_identity_matrix;
D3DMATRIX d3d_zero_matrix;

namespace {

// 2 pi as the float the tables were always built with (bits 0x40C90FDB).
constexpr float kTwoPi = 6.2831855f;

// Axis 0 is x, 1 is y and anything else z. For row vectors a positive quarter turn (c = 0, s = 1)
// takes y to -z about x, z to -x about y, and x to -y about z.
void SetRotation(D3DMATRIX& result, int axis, float c, float s)
{
    result = d3d_identity();
    if (axis == 0) {
        result._22 = c;
        result._23 = -s;
        result._32 = s;
        result._33 = c;
    } else if (axis == 1) {
        result._11 = c;
        result._13 = s;
        result._31 = -s;
        result._33 = c;
    } else {
        result._11 = c;
        result._12 = -s;
        result._21 = s;
        result._22 = c;
    }
}

void RotateUnits(D3DMATRIX& result, int axis, int units)
{
    if (units == 0) {
        result = d3d_identity();
        return;
    }
    // The mask wraps any angle into one turn, negative ones too: with 4096 entries, 5120 becomes
    // 1024 (a quarter turn) and -1 becomes 4095. This works only because the size is a power of
    // two. Angles other than 0 need the tables to exist.
    const int k = units & d3d_angle_mask;
    SetRotation(result, axis, cos_table[k], sin_table[k]);
}

D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The vector must have a length above zero, as there is no direction to keep otherwise.
D3DVECTOR Normalized(const D3DVECTOR& v)
{
    const float len = std::sqrt(Dot(v, v));
    return {v.x / len, v.y / len, v.z / len};
}

// Crout's LU decomposition with partial pivoting and implicit scaling, in place.
void Decompose(float a[4][4], int index[4])
{
    // Stands in for a pivot of exactly zero, so a singular matrix yields huge values instead of a
    // division by zero.
    constexpr float kTiny = 1.0e-20f;
    float scale[4];
    for (int i = 0; i < 4; ++i) {
        float big = 0.0f;
        for (int j = 0; j < 4; ++j)
            big = std::fmax(big, std::fabs(a[i][j]));
        scale[i] = 1.0f / big; // a row of zeros gives an infinite scale
    }
    // Works column by column: first the entries above the diagonal, then those on and below it,
    // from which the pivot is picked. Both factors end up in a, the lower one without its diagonal
    // of ones.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int pivot = j;
        for (int i = j; i < 4; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            // Weighing by the row's largest entry makes rows of different scale comparable: a 2 in
            // a row that reaches 100 counts as 0.02 and loses to a 1 in a row whose largest entry
            // is 1.
            const float weighted = scale[i] * std::fabs(sum);
            if (weighted >= big) {
                big = weighted;
                pivot = i;
            }
        }
        if (pivot != j) {
            // The whole row moves, including multipliers already stored to the left, so that they
            // stay with their equation.
            for (int k = 0; k < 4; ++k) {
                const float t = a[pivot][k];
                a[pivot][k] = a[j][k];
                a[j][k] = t;
            }
            // One direction is enough: row j is finished and its scale is not read again.
            scale[pivot] = scale[j];
        }
        // Substitute has to repeat these swaps on the right-hand side in the same order.
        index[j] = pivot;
        if (a[j][j] == 0.0f)
            a[j][j] = kTiny;
        if (j != 3) {
            // Dividing by the pivot here gives the lower factor its unit diagonal, which is why
            // the forward pass in Substitute needs no division. The last column has nothing below
            // the diagonal.
            const float inv = 1.0f / a[j][j];
            for (int i = j + 1; i < 4; ++i)
                a[i][j] *= inv;
        }
    }
}

// Forward and back substitution of one right-hand side through the decomposition.
void Substitute(const float a[4][4], const int index[4], float b[4])
{
    int first = -1;
    for (int i = 0; i < 4; ++i) {
        // Replays the row swap of step i: the value at p is taken out, b[i] moves into its place,
        // and the reduced value is stored in b[i] below.
        const int p = index[i];
        float sum = b[p];
        b[p] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j)
                sum -= a[i][j] * b[j];
        } else if (sum != 0.0f) {
            first = i; // leading zeros need no work
        }
        b[i] = sum;
    }
    // Runs upwards from the last row, since each unknown needs those after it to be solved
    // already.
    for (int i = 3; i >= 0; --i) {
        float sum = b[i];
        for (int j = i + 1; j < 4; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

} // namespace

void d3d_init_math(int n)
{
    // Exactly one bit set, and a positive count: the top bit alone is no table size.
    if (n <= 0 || (static_cast<std::uint32_t>(n) & (static_cast<std::uint32_t>(n) - 1)) != 0)
        fatal_error("nb_table_entries (%d) moet een macht zijn van 2! (256,512,1024,etc)\n", n);
    d3d_table_size = n;
    d3d_table_size_f = static_cast<float>(n);
    d3d_angle_mask = n - 1;

    // The nothrow form reports failure as a null pointer, which leads to the fatal message below.
    // The tables stay local until they are filled, so the globals never point at half-built ones.
    float* sines = new (std::nothrow) float[static_cast<std::size_t>(n)]();
    float* cosines = sines ? new (std::nothrow) float[static_cast<std::size_t>(n)]() : nullptr;
    if (!sines || !cosines) {
        delete[] sines;
        fatal_error(" %s(%d) : error allocating cos/sin table\n", __FILE__, __LINE__);
    }
    for (int k = 0; k < n; ++k) {
        // The fraction of a turn is formed in long double and rounded to float only when stored;
        // entry 1024 of 4096 is 0.25 of kTwoPi.
        const long double angle = static_cast<long double>(k) / n * static_cast<long double>(kTwoPi);
        sines[k] = static_cast<float>(std::sin(angle));
        cosines[k] = static_cast<float>(std::cos(angle));
    }
    // A repeated call replaces the tables, so a pointer copied from the globals earlier must be
    // fetched again. On the first call both are null and the deletes do nothing.
    delete[] sin_table;
    delete[] cos_table;
    sin_table = sines;
    cos_table = cosines;

    d3d_identity_matrix = d3d_identity();
    d3d_zero_matrix = D3DMATRIX{};
}

void d3d_matrix_rotate_x(D3DMATRIX& result, float radians)
{
    SetRotation(result, 0, std::cos(radians), std::sin(radians));
}

void d3d_matrix_rotate_y(D3DMATRIX& result, float radians)
{
    SetRotation(result, 1, std::cos(radians), std::sin(radians));
}

void d3d_matrix_rotate_x_units(D3DMATRIX& result, int units)
{
    RotateUnits(result, 0, units);
}

void d3d_matrix_rotate_y_units(D3DMATRIX& result, int units)
{
    RotateUnits(result, 1, units);
}

void d3d_matrix_rotate_z_units(D3DMATRIX& result, int units)
{
    RotateUnits(result, 2, units);
}

void d3d_projection_matrix(D3DMATRIX& result, float near_plane, float far_plane, float fov)
{
    const float c = std::cos(fov * 0.5f);
    const float s = std::sin(fov * 0.5f);
    // The usual projection multiplied through by s, which avoids dividing by the tangent; w
    // becomes s * z. Depth runs from 0 to 1 after the division: with near 1 and far 101, q is 1.01
    // s, so z = 1 gives 0 and z = 101 gives 101 s over a w of 101 s. The two planes must differ.
    const float q = s * far_plane / (far_plane - near_plane);
    result = D3DMATRIX{};
    result._11 = c;
    result._22 = c;
    result._33 = q;
    result._34 = s;
    result._43 = -q * near_plane;
}

void d3d_look_at_matrix(D3DMATRIX& result, const D3DVECTOR& from, const D3DVECTOR& at, const D3DVECTOR& up, float roll)
{
    if (at.x == from.x && at.y == from.y && at.z == from.z)
        fatal_error("%s[%d] : Divide by zero (at==from)\n", __FILE__, __LINE__);
    const D3DVECTOR view = Normalized({at.x - from.x, at.y - from.y, at.z - from.z});
    // The up vector must not be parallel to the viewing direction, or the cross product has no
    // direction to normalise.
    const D3DVECTOR right = Normalized(Cross(up, view));
    const D3DVECTOR up2 = Normalized(Cross(view, right));

    D3DMATRIX m = d3d_identity();
    // The axes go into columns, because a row vector times a column is the dot product with that
    // axis. The negative dot products in row 3 then bring the eye itself to the origin.
    m._11 = right.x;
    m._21 = right.y;
    m._31 = right.z;
    m._12 = up2.x;
    m._22 = up2.y;
    m._32 = up2.z;
    m._13 = view.x;
    m._23 = view.y;
    m._33 = view.z;
    m._41 = -Dot(right, from);
    m._42 = -Dot(up2, from);
    m._43 = -Dot(view, from);
    if (roll != 0.0f) {
        D3DMATRIX r;
        SetRotation(r, 2, std::cos(-roll), std::sin(-roll));
        // The product is m * r, so a point is first taken into view space and then rolled about
        // the viewing axis.
        d3d_matrix_multiply(m, r, m);
    }
    result = m;
}

void d3d_matrix_multiply(D3DMATRIX& result, const D3DMATRIX& a, const D3DMATRIX& b)
{
    // Everything is read before anything is written: result may be a or b.
    const D3DMATRIX ca = a;
    const D3DMATRIX cb = b;
    // Each element's sum started from 0, then k = 0, 1 and 2 in turn (the start from 0 keeps
    // a product of -0 from giving -0). Written out element by element: as loops the
    // compiler kept them as loops, and the objects' matrices are multiplied every frame.
    const auto sum = [&](int i, int j) {
        // The k = 3 term is left out: it is zero for rows 0 to 2, and for row 3 it is the
        // translation of a, added separately below.
        float s = 0.0f;
        s += cb.m(i, 0) * ca.m(0, j);
        s += cb.m(i, 1) * ca.m(1, j);
        s += cb.m(i, 2) * ca.m(2, j);
        return s;
    };
    D3DMATRIX r;
    r._11 = sum(0, 0);
    r._12 = sum(0, 1);
    r._13 = sum(0, 2);
    r._21 = sum(1, 0);
    r._22 = sum(1, 1);
    r._23 = sum(1, 2);
    r._31 = sum(2, 0);
    r._32 = sum(2, 1);
    r._33 = sum(2, 2);
    // The translation of b passes through a's upper 3x3 before a's own is added. With no rotation,
    // b moving by (1, 0, 0) and a by (0, 2, 0) give (1, 2, 0).
    r._41 = sum(3, 0) + ca._41;
    r._42 = sum(3, 1) + ca._42;
    r._43 = sum(3, 2) + ca._43;
    r._44 = 1.0f;
    result = r;
}

void d3d_matrix_invert(D3DMATRIX& result, const D3DMATRIX& m)
{
    float lu[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            lu[i][j] = m.m(i, j);
    int index[4];
    Decompose(lu, index);
    D3DMATRIX r;
    // Each pass solves for one column of the inverse, with the matching column of the identity as
    // right-hand side; the costly factoring is shared by all four.
    for (int j = 0; j < 4; ++j) {
        float column[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        column[j] = 1.0f;
        Substitute(lu, index, column);
        for (int i = 0; i < 4; ++i)
            r.m(i, j) = column[i];
    }
    result = r;
}

void d3d_matrix_transpose(D3DMATRIX& result, const D3DMATRIX& m)
{
    // The copy lets result be m itself; without it, entries would be overwritten before their
    // mirror entries were read.
    const D3DMATRIX c = m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result.m(i, j) = c.m(j, i);
}

// Row 3 is left alone, so the translation keeps its size. For row vectors this scales along the
// object's own axes, before the matrix turns them.
void d3d_matrix_scale_rows(D3DMATRIX& m, float sx, float sy, float sz)
{
    const float s[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m(i, j) *= s[i];
}

void d3d_transform_point(D3DVECTOR& result, const D3DVECTOR& v, const D3DMATRIX& m)
{
    // Copied because result may be v: writing x would otherwise spoil the sums for y and z.
    const D3DVECTOR c = v;
    result.x = c.x * m._11 + c.y * m._21 + c.z * m._31 + m._41;
    result.y = c.x * m._12 + c.y * m._22 + c.z * m._32 + m._42;
    result.z = c.x * m._13 + c.y * m._23 + c.z * m._33 + m._43;
}

// For directions, which must not pick up the translation in row 3. The length is kept only if the
// matrix has no scale.
void d3d_rotate_vector(D3DVECTOR& result, const D3DVECTOR& v, const D3DMATRIX& m)
{
    const D3DVECTOR c = v;
    result.x = c.x * m._11 + c.y * m._21 + c.z * m._31;
    result.y = c.x * m._12 + c.y * m._22 + c.z * m._32;
    result.z = c.x * m._13 + c.y * m._23 + c.z * m._33;
}

// Row 0 is where the matrix sends the x axis, since (1, 0, 0) times the upper 3x3 is that row;
// rows 1 and 2 do the same for y and z.
void d3d_matrix_get_row0(D3DVECTOR& result, const D3DMATRIX& m)
{
    result = {m._11, m._12, m._13};
}

void d3d_matrix_get_row1(D3DVECTOR& result, const D3DMATRIX& m)
{
    result = {m._21, m._22, m._23};
}

void d3d_matrix_get_row2(D3DVECTOR& result, const D3DMATRIX& m)
{
    result = {m._31, m._32, m._33};
}

// The fourth entry of the row keeps its value, here and in the two functions below, so an affine
// matrix stays affine.
void d3d_matrix_set_row0(D3DMATRIX& m, float x, float y, float z)
{
    m._11 = x;
    m._12 = y;
    m._13 = z;
}

void d3d_matrix_set_row1(D3DMATRIX& m, float x, float y, float z)
{
    m._21 = x;
    m._22 = y;
    m._23 = z;
}

void d3d_matrix_set_row2(D3DMATRIX& m, float x, float y, float z)
{
    m._31 = x;
    m._32 = y;
    m._33 = z;
}
