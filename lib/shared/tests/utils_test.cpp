#include <gtest/gtest.h>

#include <bit>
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
    EXPECT_EQ(Lerp(0.25f, 0, 4), 1);
    D3DVECTOR v = vec3_subtract(vec3_add(vec3_set(1, 2, 3), vec3_set(1, 1, 1)), vec3_set(0, 1, 2));
    EXPECT_EQ(v.x, 2);
    EXPECT_EQ(v.y, 2);
    EXPECT_EQ(v.z, 2);
    EXPECT_EQ(vec3_length_squared(vec3_divide(v, 2)), 3);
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
    EXPECT_EQ(std::bit_cast<std::uint32_t>(RadToAngleUnitsFactor()), 0x4422F983u);
    EXPECT_EQ(AngleUnitsPerTurn(), 4096.0f);
    const float pi = 3.1415927f;
    EXPECT_EQ(RadToAngleUnits(pi / 2), 1023); // truncated toward zero, not 1024
    EXPECT_EQ(RadToAngleUnits(pi), 2047);
    EXPECT_EQ(RadToAngleUnits(-pi / 2), -1023);
    EXPECT_FLOAT_EQ(DegToRad(180), pi);

    EXPECT_EQ(WrapAnglePi(pi), pi);
    EXPECT_EQ(WrapAnglePi(-pi), pi);
    EXPECT_NEAR(WrapAnglePi(3 * pi), pi, 1e-5);
    EXPECT_NEAR(WrapAnglePi(-0.5f - 4 * pi), -0.5f, 1e-5);
    EXPECT_EQ(WrapAngleUnits(2048), 2048);
    EXPECT_EQ(WrapAngleUnits(-2048), 2048);
    EXPECT_EQ(WrapAngleUnits(10000), 1808);
    EXPECT_EQ(WrapAngleUnits(-3000), 1096);

    D3DVECTOR r = RotateAroundY(vec3_set(1, 5, 0), pi / 2);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_EQ(r.y, 0);
    EXPECT_NEAR(r.z, 1, 1e-6);
}

TEST(SharedMath, RandomFunctionsUseTheProgramGenerator)
{
    plat::crt_srand(1); // first values 41, 18467
    EXPECT_FLOAT_EQ(RandomRange(0, 32767), 41 * std::bit_cast<float>(std::uint32_t{0x38000100}) * 32767);
    EXPECT_TRUE(RandomChance(18467.0f / 32768.0f + 0.0001f));
    for (int i = 0; i < 1000; ++i) {
        float f = RandomRange(-2, 3);
        ASSERT_GE(f, -2);
        ASSERT_LE(f, 3);
        ASSERT_TRUE(RandomChance(1));
        ASSERT_FALSE(RandomChance(0));
    }
}

TEST(SharedText, TokenizeBlankAndCase)
{
    struct {
        const char *text, *seps;
        std::vector<std::string> pieces;
    } cases[] = {
        {",a,,b,", ",", {"", "a", "b"}},    {"", ",", {}},      {"a b", "", {"a b"}},
        {"1, 2 ,3", ", ", {"1", "2", "3"}}, {",,,", ",", {""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out{"stale"};
        CString::Tokenize(c.text, c.seps, out);
        EXPECT_EQ(out, c.pieces) << c.text;
    }
    EXPECT_TRUE(CString::EmptyOrSpacesOnly("   "));
    EXPECT_TRUE(CString::EmptyOrSpacesOnly(""));
    EXPECT_FALSE(CString::EmptyOrSpacesOnly(" a "));
    std::string s = "MiXeD";
    CString::ToLower(s);
    EXPECT_EQ(s, "mixed");
    EXPECT_EQ(CString::ToUpper("abc1"), "ABC1");
    EXPECT_EQ(StringToInt("  -12abc"), -12);
    EXPECT_EQ(StringToInt("x"), 0);
    EXPECT_FLOAT_EQ(StringToFloat("2.5e1"), 25.0f);
}

TEST(SharedText, NumbersAsTexts)
{
    struct {
        int value;
        const char* text;
    } ints[] = {{-17, "-17"}, {0, "0"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : ints)
        EXPECT_EQ(IntToString(c.value), c.text);
    struct {
        float value;
        const char* text;
    } floats[] = {{1.5f, "1.500000"}, {-0.25f, "-0.250000"}, {0.0f, "0.000000"}, {1e-7f, "0.000000"}};
    for (const auto& c : floats)
        EXPECT_EQ(FloatToString(c.value), c.text);
    // At most 126 characters, even for the largest float.
    EXPECT_LE(FloatToString(3.4e38f).size(), 126u);
    EXPECT_EQ(FloatToString(3.4e38f).substr(0, 4), "3399");
}
