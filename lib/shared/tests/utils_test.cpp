/*
 * Checks the shared helpers for angles, vectors, segments, random numbers and text against fixed
 * expected values. Many tests run a table of inputs and results through one function and stream
 * the input into the failure message, so a failing row can be told from the others. Results that
 * rounding may disturb are compared with a tolerance, the rest exactly. The random test depends on
 * the program's generator, so it seeds it first and then relies on the order in which its calls
 * draw values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "plat/rand.hpp"
#include "shared/utils.hpp"

TEST(SharedMath, ClampLerpAndVectors)
{
    EXPECT_EQ(Clamp(5, 0, 1), 1);
    EXPECT_EQ(Clamp(-1, 0, 1), 0);
    EXPECT_EQ(Clamp(0.5f, 0, 1), 0.5f);
    // The fraction comes first: a quarter of the way from 0 to 4 is 1.
    EXPECT_EQ(Lerp(0.25f, 0, 4), 1);
    // (1,2,3) + (1,1,1) = (2,3,4), and minus (0,1,2) this gives (2,2,2).
    D3DVECTOR v = vec3_subtract(vec3_add(vec3_set(1, 2, 3), vec3_set(1, 1, 1)), vec3_set(0, 1, 2));
    EXPECT_EQ(v.x, 2);
    EXPECT_EQ(v.y, 2);
    EXPECT_EQ(v.z, 2);
    EXPECT_EQ(vec3_length_squared(vec3_divide(v, 2)), 3);
    // The limit holds per axis and includes the border, so the corner (1,-1,1) is inside although
    // its straight distance is about 1.73.
    EXPECT_TRUE(IsWithinCube(vec3_set(0, 0, 0), vec3_set(1, -1, 1), 1));
    EXPECT_FALSE(IsWithinCube(vec3_set(0, 0, 0), vec3_set(0, 0, 1.01f), 1));
}

// Every float converts to a defined angle: NaN to 0, a product that no int holds first
// reduced to one turn (keeping its sign), an infinite angle to 0. A product that fits is
// truncated as it is, however many turns it holds.
TEST(SharedMath, RadToAngleUnitsOfAnyFloatIsDefined)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct {
        float radians;
        int units;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::quiet_NaN(), 0},
        {3e6f, 1955695861}, // 1955695861.82 units: fits
        {4e6f, 3058},       // 2607594482.42 units: 3058.42 after whole turns
        {-4e6f, -3058},
        {3.3e6f, 1191},        // 2151265447.99 units, just past the int range
        {1099511627776.0f, 0}, // 2^40 radians: a whole number of turns
        {inf, 0},
        {-inf, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RadToAngleUnits(c.radians), c.units) << c.radians;
}

TEST(SharedMath, AngleConstantsAndConversions)
{
    // Compared bit for bit, so even a difference in the last place of the factor fails.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(RadToAngleUnitsFactor()), 0x4422F983u);
    EXPECT_EQ(AngleUnitsPerTurn(), 4096.0f);
    const float pi = 3.1415927f;
    EXPECT_EQ(RadToAngleUnits(pi / 2), 1023); // truncated toward zero, not 1024
    EXPECT_EQ(RadToAngleUnits(pi), 2047);
    // Truncation toward zero works the same way on the negative side: -1023, not -1024.
    EXPECT_EQ(RadToAngleUnits(-pi / 2), -1023);
    EXPECT_FLOAT_EQ(DegToRad(180), pi);

    EXPECT_EQ(WrapAnglePi(pi), pi);
    // Of the two ends of the range only +pi is used, so -pi comes back as pi.
    EXPECT_EQ(WrapAnglePi(-pi), pi);
    EXPECT_NEAR(WrapAnglePi(3 * pi), pi, 1e-5);
    EXPECT_NEAR(WrapAnglePi(-0.5f - 4 * pi), -0.5f, 1e-5);
    EXPECT_EQ(WrapAngleUnits(2048), 2048);
    EXPECT_EQ(WrapAngleUnits(-2048), 2048);
    // Two whole turns come off: 10000 - 2 * 4096 = 1808. Below, one turn is added: -3000 + 4096 =
    // 1096.
    EXPECT_EQ(WrapAngleUnits(10000), 1808);
    EXPECT_EQ(WrapAngleUnits(-3000), 1096);

    // A positive quarter turn takes +x to +z. The height is not carried over: y is 5 going in and
    // 0 coming out.
    D3DVECTOR r = RotateAroundY(vec3_set(1, 5, 0), pi / 2);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_EQ(r.y, 0);
    EXPECT_NEAR(r.z, 1, 1e-6);
}

TEST(SharedMath, RandomFunctionsUseTheProgramGenerator)
{
    // The order of the next two calls matters: RandomRange draws 41 and RandomChance draws 18467.
    plat::crt_srand(1); // first values 41, 18467
    EXPECT_FLOAT_EQ(RandomRange(0, 32767), 41 * std::bit_cast<float>(std::uint32_t{0x38000100}) * 32767);
    // The chance lies just above the drawn value's share of 32768, so the draw succeeds.
    EXPECT_TRUE(RandomChance(18467.0f / 32768.0f + 0.0001f));
    for (int i = 0; i < 1000; ++i) {
        float f = RandomRange(-2, 3);
        ASSERT_GE(f, -2);
        ASSERT_LE(f, 3);
        // A chance of 1 must succeed and a chance of 0 must fail whatever value is drawn.
        ASSERT_TRUE(RandomChance(1));
        ASSERT_FALSE(RandomChance(0));
    }
}

TEST(SharedText, TokenizeBlankAndCase)
{
    // A leading separator gives an empty first piece, a run of separators counts as one, and a
    // trailing one adds nothing: ",a,,b," gives "", "a", "b". Each character of seps separates on
    // its own, and without any the text stays whole.
    struct {
        const char *text, *seps;
        std::vector<std::string> pieces;
    } cases[] = {
        {",a,,b,", ",", {"", "a", "b"}},    {"", ",", {}},      {"a b", "", {"a b"}},
        {"1, 2 ,3", ", ", {"1", "2", "3"}}, {",,,", ",", {""}},
    };
    for (const auto& c : cases) {
        // Starts with an old entry to show that Tokenize replaces the content instead of
        // appending.
        std::vector<std::string> out{"stale"};
        CString::Tokenize(c.text, c.seps, out);
        EXPECT_EQ(out, c.pieces) << c.text;
    }
    EXPECT_TRUE(CString::EmptyOrSpacesOnly("   "));
    EXPECT_TRUE(CString::EmptyOrSpacesOnly(""));
    EXPECT_FALSE(CString::EmptyOrSpacesOnly(" a "));
    std::string s = "MiXeD";
    // Changes the string in place, whereas ToUpper below returns its result.
    CString::ToLower(s);
    EXPECT_EQ(s, "mixed");
    EXPECT_EQ(CString::ToUpper("abc1"), "ABC1");
    // Leading spaces are skipped and reading stops at the first character that is no digit. Text
    // without a number gives 0.
    EXPECT_EQ(StringToInt("  -12abc"), -12);
    EXPECT_EQ(StringToInt("x"), 0);
    EXPECT_FLOAT_EQ(StringToFloat("2.5e1"), 25.0f);
}

TEST(SharedText, NumbersAsTexts)
{
    // The smallest int is written as a subtraction because 2147483648 alone does not fit an int.
    struct {
        int value;
        const char* text;
    } ints[] = {{-17, "-17"}, {0, "0"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : ints)
        EXPECT_EQ(IntToString(c.value), c.text);
    // Six digits follow the point, so 1e-7 shows as zero.
    struct {
        float value;
        const char* text;
    } floats[] = {{1.5f, "1.500000"}, {-0.25f, "-0.250000"}, {0.0f, "0.000000"}, {1e-7f, "0.000000"}};
    for (const auto& c : floats)
        EXPECT_EQ(FloatToString(c.value), c.text);
    // At most 126 characters, even for the largest float.
    EXPECT_LE(FloatToString(3.4e38f).size(), 126u);
    // The nearest float lies slightly below 3.4e38, so the digits begin with 3399 and not 34.
    EXPECT_EQ(FloatToString(3.4e38f).substr(0, 4), "3399");
}

// Numbers of a file cut to int: a cast where one is defined, the range's end past it, 0
// for NaN.
TEST(SharedMath, TruncateToIntIsDefinedForEveryValue)
{
    struct {
        double value;
        int expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {2147483646.5, 2147483646},
        {2147483647.0, INT_MAX},
        {1e30, INT_MAX},
        {HUGE_VAL, INT_MAX},
        {-2147483647.5, -2147483647},
        {-2147483648.0, INT_MIN},
        {-1e30, INT_MIN},
        {-HUGE_VAL, INT_MIN},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
}

// Headings look at x and z only; opposite headings are half a turn apart, never -pi.
TEST(SharedMath, HorizontalHeadingsAndLengths)
{
    const float pi = 3.1415927f;
    struct Case {
        D3DVECTOR a, b;
        float angle;
    };
    // The sign gives the direction of the turn from a to b: from +x to +z is pi / 2, from +x to -z
    // is -pi / 2.
    const Case cases[] = {
        {{1, 0, 0}, {1, 5, 0}, 0.0f},   {{1, 0, 0}, {-1, 0, 0}, pi}, {{-1, 0, 0}, {1, 0, 0}, pi},
        {{0, 0, 1}, {0, 0, -1}, pi},    {{0, 0, -1}, {0, 0, 1}, pi}, {{1, 0, 0}, {0, 0, -1}, -pi / 2},
        {{1, 0, 0}, {0, 0, 1}, pi / 2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(angle_between_xz(c.a, c.b), c.angle) << c.a.x << "," << c.a.z << " " << c.b.x << "," << c.b.z;
    // Heading 0 points along -x, not +x.
    EXPECT_FLOAT_EQ(heading_xz({-1, 0, 0}), 0.0f);
    // The height of 100 is ignored: the root of 3 * 3 + 4 * 4 is 5.
    EXPECT_FLOAT_EQ(point_length_xz({3, 100, 4}), 5.0f);
    EXPECT_FLOAT_EQ(point_length_sq_xz({3, 100, 4}), 25.0f);
    EXPECT_TRUE(point_equals(point_times_ten({1, 2, 3}), {10, 20, 30}));
    D3DVECTOR v{1, 2, 3};
    point_scale_in_place(v, -2);
    EXPECT_TRUE(point_equals(v, {-2, -4, -6}));
    EXPECT_TRUE(nearly_equal(1.0f, 1.05f, 0.1f));
    EXPECT_FALSE(nearly_equal(1.0f, 1.1f, -0.1f));
    EXPECT_FALSE(point_equals({1, 2, 3}, {1, 2, 3.0001f}));
}

// The nearest point of a segment: an end point beyond either end, the foot of the
// perpendicular beside it, the start of a segment of length 0.
TEST(SharedMath, ClosestPointOnASegment)
{
    const Segment s{{0, 0, 0}, {10, 0, 0}};
    struct Case {
        Segment segment;
        D3DVECTOR p, expected;
    };
    const Case cases[] = {
        {s, {-5, 0, 3}, {0, 0, 0}},
        {s, {15, 0, -3}, {10, 0, 0}},
        {s, {4, 0, 3}, {4, 0, 0}},
        {s, {4, 7, -3}, {4, 0, 0}},
        {s, {10, 0, 2}, {10, 0, 0}},
        {{{2, 1, 2}, {2, 1, 2}}, {9, 9, 9}, {2, 1, 2}},
        {{{2, 1, 2}, {2, 1, 2}}, {2, 1, 2}, {2, 1, 2}},
    };
    for (const Case& c : cases) {
        const D3DVECTOR r = closest_point_on_line(c.segment, c.p);
        // A segment of length 0 has no direction, and dividing zero by its squared length would
        // give NaN.
        EXPECT_FALSE(std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.z));
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-5f);
    }
    // Measured in x and z only: the nearest point is (4,0,0), so the height of 50 adds nothing and
    // 3 remains.
    EXPECT_FLOAT_EQ(distance_to_segment_xz(s, {4, 50, 3}), 3.0f);
    // A copy, because segment_offset moves both end points in place.
    Segment moved = s;
    segment_offset(moved, {1, 2, 3});
    EXPECT_TRUE(point_equals(moved.a, {1, 2, 3}));
    EXPECT_TRUE(point_equals(moved.b, {11, 2, 3}));
}
