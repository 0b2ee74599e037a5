/*
 * Checks the 3D math functions against hand-worked numbers or against a second route to the same
 * result. The helpers build matrices from 16 values and compare them element by element, either
 * exactly or within a tolerance. The sine and cosine tables are shared by the whole process, so
 * tests that need them use the fixture that builds them first, and calls that end in a fatal exit
 * run in a child process. Points are row vectors throughout: a transform is v * M, with the
 * translation in _41, _42 and _43.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "dx3d_core/d3dmath.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// Fills row by row: value number i lands in row i / 4, column i % 4, so the seventh value (i = 6)
// becomes m(1, 2). Callers give exactly 16 values; a seventeenth would address row 4.
D3DMATRIX Matrix(std::initializer_list<float> values)
{
    D3DMATRIX m;
    int i = 0;
    for (float v : values) {
        m.m(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

// The full 4x4 product a * b, for checking.
D3DMATRIX Product(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m(i, k) * b.m(k, j);
            r.m(i, j) = sum;
        }
    return r;
}

void ExpectNear(const D3DMATRIX& a, const D3DMATRIX& b, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m(i, j), b.m(i, j), tolerance) << "[" << i << "][" << j << "]";
}

// Compares as floats, not as bits, so the -0 that comes from negating a zero sine still equals the
// 0 of the identity.
void ExpectEqual(const D3DMATRIX& a, const D3DMATRIX& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(a.m(i, j), b.m(i, j)) << "[" << i << "][" << j << "]";
}

void ExpectNear(const D3DVECTOR& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

const D3DMATRIX kIdentity = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

class Math3D : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. With 4096 entries one unit is 1/4096 of a
    // turn, so 1024 units are a quarter turn in the tests below.
    static void SetUpTestSuite() { d3d_init_math(4096); }
};

} // namespace

TEST(Math3DState, ValuesBeforeTheTablesAreBuilt)
{
    // Runs in a fresh child, before any test of this process built the tables.
    auto check = [] {
        const bool ok = d3d_table_size == 1024 && d3d_table_size_f == 1024.0f && d3d_angle_mask == 1023 &&
                        sin_table == nullptr && d3d_identity_matrix._11 == 0.0f;
        // The exit status carries the answer to the parent, because a failed expectation inside
        // the child would not be counted there.
        std::exit(ok ? 0 : 2);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Math3D, Tables)
{
    EXPECT_EQ(d3d_table_size, 4096);
    EXPECT_EQ(d3d_table_size_f, 4096.0f);
    EXPECT_EQ(d3d_angle_mask, 4095);
    EXPECT_EQ(sin_table[0], 0.0f);
    EXPECT_EQ(cos_table[0], 1.0f);
    EXPECT_EQ(sin_table[1024], 1.0f);
    EXPECT_EQ(cos_table[2048], -1.0f);
    // The tables use 2 pi as a float, so a quarter turn is a little more than pi/2.
    EXPECT_EQ(cos_table[1024], -4.37113883e-08f);
    EXPECT_EQ(sin_table[2048], -8.74227766e-08f);
    // 97 shares no factor with 4096, so the 43 samples (0, 97, ... 4074) fall at unrelated places
    // in the four quadrants.
    for (int k = 0; k < 4096; k += 97) {
        EXPECT_NEAR(sin_table[k], std::sin(k * 2 * M_PI / 4096), 1e-6) << k;
        EXPECT_NEAR(cos_table[k], std::cos(k * 2 * M_PI / 4096), 1e-6) << k;
    }
    ExpectEqual(d3d_identity_matrix, kIdentity);
    ExpectEqual(d3d_zero_matrix, D3DMATRIX{});
}

TEST(Math3DDeathTest, TableSizeMustBeAPowerOfTwo)
{
    testsupport::ScratchDir dir;
    // 0 has no bit set and INT_MIN has exactly one, so a bare single-bit test could let them
    // through; 1000 is the ordinary wrong size.
    for (int n : {1000, 0, -4096, INT_MIN})
        EXPECT_EXIT(d3d_init_math(n), ::testing::ExitedWithCode(1),
                    "Fout: nb_table_entries \\(" + std::to_string(n) +
                        "\\) moet een macht zijn van 2! \\(256,512,1024,etc\\)")
            << n;
}

TEST_F(Math3D, RotationsByUnitsAndRadians)
{
    D3DMATRIX m, n;
    // A full turn has to wrap to entry 0. Only then is the result exactly the identity, since the
    // sine of a float 2 pi is not exactly 0.
    d3d_matrix_rotate_z_units(m, 4096);
    ExpectEqual(m, kIdentity);
    d3d_matrix_rotate_z_units(m, 0);
    ExpectEqual(m, kIdentity);
    // Negative angles wrap too: -1024 & 4095 is 3072, so both calls read the same table entries
    // and the results match exactly.
    d3d_matrix_rotate_z_units(m, -1024);
    d3d_matrix_rotate_z_units(n, 3072);
    ExpectEqual(m, n);
    EXPECT_EQ(m._12, 1.0f); // -sin of three quarters of a turn
    EXPECT_EQ(m._21, -1.0f);

    // 512 of 4096 units is an eighth of a turn, pi/4. The comparison with the radian form has a
    // tolerance because the two angles are rounded differently.
    d3d_matrix_rotate_x_units(m, 512);
    d3d_matrix_rotate_x(n, static_cast<float>(M_PI / 4));
    ExpectNear(m, n, 1e-6f);
    EXPECT_LT(m._23, 0.0f);
    EXPECT_GT(m._32, 0.0f);

    // 13312 units are three full turns and a quarter, which wraps to 1024. There the sine entry is
    // exactly 1, hence the exact checks on _13 and _31.
    d3d_matrix_rotate_y_units(m, 1024 + 4096 * 3);
    d3d_matrix_rotate_y(n, static_cast<float>(M_PI / 2));
    ExpectNear(m, n, 1e-6f);
    EXPECT_EQ(m._13, 1.0f);
    EXPECT_EQ(m._31, -1.0f);
}

TEST_F(Math3D, Projection)
{
    D3DMATRIX p;
    d3d_projection_matrix(p, 1.0f, 101.0f, static_cast<float>(M_PI / 2));
    const float c = std::cos(static_cast<float>(M_PI / 4));
    const float q = c * 101.0f / 100.0f;
    // With near 1 and far 101 the depth runs from 0 to 1: z = 1 gives q - q = 0, and z = 101 gives
    // 100q = 101c, which divided by w = 101c is 1.
    ExpectNear(p, Matrix({c, 0, 0, 0, 0, c, 0, 0, 0, 0, q, c, 0, 0, -q, 0}), 1e-6f);
}

TEST_F(Math3D, LookAt)
{
    D3DMATRIX m;
    d3d_look_at_matrix(m, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0);
    ExpectEqual(m, kIdentity);

    // The eye goes to the origin and the target onto the +z axis.
    const D3DVECTOR from{10, 5, -3}, at{13, 5, 1};
    // The direction is (3, 0, 4) with length 5, which is why the target must come out at z = 5.
    d3d_look_at_matrix(m, from, at, {0, 1, 0}, 0);
    D3DVECTOR v;
    d3d_transform_point(v, from, m);
    ExpectNear(v, 0, 0, 0);
    d3d_transform_point(v, at, m);
    ExpectNear(v, 0, 0, 5);
    d3d_transform_point(v, {10, 7, -3}, m); // above the eye stays above
    ExpectNear(v, 0, 2, 0);

    // Roll: the view matrix times the z rotation by -roll.
    const float roll = 0.5f;
    d3d_look_at_matrix(m, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, roll);
    // One unit above the axis at depth 5, the point shows the sign of the roll: x becomes about
    // -0.479 and y about 0.878, while the depth stays.
    d3d_transform_point(v, {0, 1, 5}, m);
    ExpectNear(v, -std::sin(roll), std::cos(roll), 5);
}

TEST(Math3DDeathTest, LookAtWithoutDirectionIsFatal)
{
    testsupport::ScratchDir dir;
    D3DMATRIX m;
    EXPECT_EXIT(d3d_look_at_matrix(m, {1, 2, 3}, {1, 2, 3}, {0, 1, 0}, 0), ::testing::ExitedWithCode(1),
                "Fout: .*d3dmath\\.cpp\\[[0-9]+\\] : Divide by zero \\(at==from\\)");
}

TEST_F(Math3D, MultiplyAppliesBThenAAndMayWriteIntoAnInput)
{
    D3DMATRIX a, b;
    // Rotation, uneven scale and translation together make a and b not commute, so applying them
    // in the wrong order would give a different point.
    d3d_matrix_rotate_y_units(a, 300);
    d3d_matrix_scale_rows(a, 2, 3, 0.5f);
    a._41 = 4;
    a._42 = -2;
    a._43 = 7;
    d3d_matrix_rotate_x_units(b, 1100);
    b._41 = -1;
    b._42 = 9;
    b._43 = 0.25f;
    // If it were read, r._14 would become 5 and r._11 would gain 5 * a._41 = 20.
    b._14 = 5; // the fourth column of an affine matrix is not read

    D3DMATRIX r;
    d3d_matrix_multiply(r, a, b);
    D3DVECTOR p{1.5f, -2, 3}, via_b, via_both, direct;
    d3d_transform_point(via_b, p, b);
    d3d_transform_point(via_both, via_b, a);
    d3d_transform_point(direct, p, r);
    ExpectNear(direct, via_both.x, via_both.y, via_both.z, 1e-4f);
    EXPECT_EQ(r._14, 0.0f);
    EXPECT_EQ(r._44, 1.0f);

    // Writing elements straight into the result would overwrite inputs still needed for later
    // elements. The three calls cover the result being the first input, the second, and both.
    D3DMATRIX into_a = a;
    d3d_matrix_multiply(into_a, into_a, b);
    ExpectEqual(into_a, r);
    D3DMATRIX into_b = b;
    d3d_matrix_multiply(into_b, a, into_b);
    ExpectEqual(into_b, r);
    D3DMATRIX square = a, square_expected;
    d3d_matrix_multiply(square_expected, a, a);
    d3d_matrix_multiply(square, square, square);
    ExpectEqual(square, square_expected);
}

// Each element is summed from 0 over k = 0, 1, 2 in that order, in single precision, and
// the translation row adds a's translation last: the objects' matrices (and so what the
// game does with them) depend on the exact floats.
TEST_F(Math3D, MultiplySumsEachElementFromZeroInRowOrder)
{
    struct Case {
        const char* what;
        int row;           // of b, and of the element checked (column 0)
        float terms[3];    // b's row
        float column[3];   // a's column 0
        float translation; // a._41
        float expected;
    };
    // Floats near 1e8 are 8 apart, so 1e8 + 1 stays 1e8 and the order of adding shows: 1e8, 1,
    // -1e8 sums to 0, but 1e8, -1e8, 1 sums to 1. In the third case each product is -0; only a sum
    // begun at +0 ends as +0. In the last, a translation of 1 added first would be swallowed and
    // give 0.
    const Case cases[] = {
        {"1e8 + 1 is 1e8 in single precision", 0, {1e8f, 1.0f, -1e8f}, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f},
        {"the small term added last", 0, {1e8f, -1e8f, 1.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, 1.0f},
        {"products of -0 summed from +0", 0, {-1.0f, -2.0f, -3.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {"the translation added after the sum", 3, {1e8f, 0.0f, -1e8f}, {1.0f, 0.0f, 1.0f}, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3DMATRIX a{}, b{};
        for (int k = 0; k < 3; ++k) {
            b.m(c.row, k) = c.terms[k];
            a.m(k, 0) = c.column[k];
        }
        a._41 = c.translation;
        D3DMATRIX r;
        d3d_matrix_multiply(r, a, b);
        EXPECT_EQ(r.m(c.row, 0), c.expected);
        // EXPECT_EQ takes -0 and +0 as equal, so the sign needs its own check.
        EXPECT_FALSE(std::signbit(r.m(c.row, 0)));
    }
}

TEST_F(Math3D, InverseTimesMatrixIsTheIdentity)
{
    D3DMATRIX affine;
    d3d_look_at_matrix(affine, {10, 5, -3}, {13, 6, 1}, {0, 1, 0}, 0.3f);
    d3d_matrix_scale_rows(affine, 2, 0.5f, 3);
    D3DMATRIX projection;
    d3d_projection_matrix(projection, 1, 1000, 1.2f);
    // In the last case 0.001 leads a column that also holds 13; eliminating with the tiny value
    // instead of exchanging rows would lose digits.
    const D3DMATRIX cases[] = {
        affine,
        projection,                                               // m[3][3] is 0
        Matrix({0, 2, 0, 0, 0, 0, 3, 0, 4, 0, 0, 0, 0, 0, 0, 1}), // zeros on the diagonal need pivoting
        Matrix({1e-3f, 2, 3, 4, 5, 6e3f, 7, 8, 9, 10, 11e-2f, 12, 13, 14, 15, 17}),
    };
    for (const D3DMATRIX& m : cases) {
        D3DMATRIX inverse;
        d3d_matrix_invert(inverse, m);
        ExpectNear(Product(m, inverse), kIdentity, 1e-4f);
        ExpectNear(Product(inverse, m), kIdentity, 1e-4f);
    }

    D3DMATRIX in_place = affine; // the result may be the input
    d3d_matrix_invert(in_place, in_place);
    ExpectNear(Product(affine, in_place), kIdentity, 1e-4f);

    // The second row is all zeros, so no inverse exists. The loop below accepts infinities, NaN or
    // magnitudes above 1e10 as the sign of that.
    D3DMATRIX singular = Matrix({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 1}), inverse;
    d3d_matrix_invert(inverse, singular); // no error: very large or infinite values
    bool huge = false;
    for (int i = 0; i < 16; ++i)
        huge = huge || !std::isfinite(inverse.m(i / 4, i % 4)) || std::fabs(inverse.m(i / 4, i % 4)) > 1e10f;
    EXPECT_TRUE(huge);
}

TEST_F(Math3D, PointsRowsAndSmallHelpers)
{
    D3DMATRIX m = kIdentity;
    m._41 = 10;
    m._42 = 20;
    m._43 = 30;
    D3DVECTOR v{1, 2, 3};
    d3d_transform_point(v, v, m); // the result may be the input
    ExpectNear(v, 11, 22, 33, 0);
    // Same matrix as above, but the translation is left out, so the vector comes back unchanged.
    d3d_rotate_vector(v, {1, 2, 3}, m);
    ExpectNear(v, 1, 2, 3, 0);

    D3DMATRIX r;
    d3d_matrix_rotate_z_units(r, 1024);
    d3d_rotate_vector(v, {1, 0, 0}, r); // v * M: x goes to -y under this rotation
    ExpectNear(v, 0, -1, 0, 1e-6f);

    D3DMATRIX t = Matrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    d3d_matrix_transpose(t, t);
    ExpectEqual(t, Matrix({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));

    // The factors 2, 3 and 4 apply to the first three elements of rows 0, 1 and 2. The fourth
    // column (13, 14, 15) and the last row stay, and the row setters below leave them alone too.
    d3d_matrix_scale_rows(t, 2, 3, 4);
    ExpectEqual(t, Matrix({2, 10, 18, 13, 6, 18, 30, 14, 12, 28, 44, 15, 4, 8, 12, 16}));

    d3d_matrix_set_row0(t, -1, -2, -3);
    d3d_matrix_set_row1(t, -4, -5, -6);
    d3d_matrix_set_row2(t, -7, -8, -9);
    ExpectEqual(t, Matrix({-1, -2, -3, 13, -4, -5, -6, 14, -7, -8, -9, 15, 4, 8, 12, 16}));
    d3d_matrix_get_row0(v, t);
    ExpectNear(v, -1, -2, -3, 0);
    d3d_matrix_get_row1(v, t);
    ExpectNear(v, -4, -5, -6, 0);
    d3d_matrix_get_row2(v, t);
    ExpectNear(v, -7, -8, -9, 0);
}
