/*
 * Small helpers for vectors, angles, random draws, number conversion and strings. Headings and
 * turns are measured in the xz plane, and the segment functions build on them to pick the nearest
 * point. Angles come in radians or in units of 4096 to a turn, each with its own wrap function.
 * Apart from the random draws, which advance a shared generator, the functions work on their
 * arguments and fixed constants.
 */
#include "shared/utils.hpp"

#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "plat/crt.hpp"
#include "plat/rand.hpp"

namespace {

constexpr float kPi = 3.1415927f; // bits 0x40490FDB
// 1/32767 and 1/180 as fixed float bit patterns, so every build rounds them the same way.
const float kInvRandMax = std::bit_cast<float>(std::uint32_t{0x38000100});
const float kInv180 = std::bit_cast<float>(std::uint32_t{0x3BB60B61});

// Computed once when the program starts (float arithmetic: 4096 / 2pi rounded to float).
const float g_RadToUnits = 4096.0f / (kPi + kPi);

// Cuts off one token at a time and skips the whole run of separators after it. With "," as
// separator, "a,,b," gives "a" and "b", but ",a" gives an empty token first, because leading
// separators are not skipped.
template <typename List>
void TokenizeInto(const std::string& text, const std::string& separators, List& list)
{
    list.clear();
    std::string copy = text;
    auto n = copy.find_first_of(separators);
    while (n != std::string::npos) {
        list.push_back(copy.substr(0, n));
        auto after = copy.find_first_not_of(separators, n);
        copy = after == std::string::npos ? std::string() : copy.substr(after);
        n = copy.find_first_of(separators);
    }
    if (!copy.empty())
        list.push_back(copy);
}

} // namespace

D3DVECTOR vec3_set(float x, float y, float z)
{
    return D3DVECTOR{x, y, z};
}

D3DVECTOR vec3_add(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return D3DVECTOR{a.x + b.x, a.y + b.y, a.z + b.z};
}

D3DVECTOR vec3_subtract(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return D3DVECTOR{a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DVECTOR vec3_divide(const D3DVECTOR& v, float s)
{
    return D3DVECTOR{v.x / s, v.y / s, v.z / s};
}

float vec3_length_squared(const D3DVECTOR& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float heading_xz(const D3DVECTOR& v)
{
    // Both parts are negated, so this is the heading opposite to v. The half turn cancels out when
    // two headings are subtracted.
    return std::atan2(-v.z, -v.x);
}

float angle_between_xz(const D3DVECTOR& a, const D3DVECTOR& b)
{
    // The raw difference can span almost two turns: headings of 3 and -3 differ by -6, which wraps
    // to about 0.283.
    return WrapAnglePi(heading_xz(b) - heading_xz(a));
}

D3DVECTOR point_times_ten(const D3DVECTOR& v)
{
    return vec3_set(10.0f * v.x, 10.0f * v.y, 10.0f * v.z);
}

void point_scale(const D3DVECTOR& v, float s, D3DVECTOR& result)
{
    // The new vector is complete before it is assigned, so v and result may be the same object, as
    // in point_scale_in_place.
    result = vec3_set(s * v.x, s * v.y, s * v.z);
}

void point_scale_in_place(D3DVECTOR& v, float s)
{
    point_scale(v, s, v);
}

bool nearly_equal(float a, float b, float c)
{
    // The comparison is strict, so a tolerance of 0 rejects even equal values. The sign of c does
    // not matter.
    return std::fabs(c) > std::fabs(b - a);
}

float point_length_xz(const D3DVECTOR& v)
{
    return std::sqrt(point_length_sq_xz(v));
}

float point_length_sq_xz(const D3DVECTOR& v)
{
    return v.x * v.x + v.z * v.z;
}

bool point_equals(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The ends are chosen by angle in the xz plane, but the projection uses all three axes. For a
// segment from (0,0,0) to (10,0,0), the point (-3,0,4) lies more than a right angle off at a and
// gives a, while (4,0,3) passes both tests and gives t = 4, so (4,0,0).
D3DVECTOR closest_point_on_line(const Segment& segment, const D3DVECTOR& p)
{
    const D3DVECTOR& a = segment.a;
    const D3DVECTOR& b = segment.b;
    const float half_turn = kPi / 2.0f;
    if (std::fabs(angle_between_xz(vec3_subtract(p, a), vec3_subtract(b, a))) > half_turn)
        return a;
    if (std::fabs(angle_between_xz(vec3_subtract(p, b), vec3_subtract(a, b))) > half_turn)
        return b;
    const D3DVECTOR ab = vec3_subtract(b, a);
    const float length = std::sqrt(vec3_length_squared(ab));
    // Written as a negation so that a NaN length also ends here, not just a segment whose ends
    // coincide.
    if (!(length > 0.0f))
        return a; // no direction to project on
    const D3DVECTOR n = vec3_divide(ab, length);
    const D3DVECTOR ap = vec3_subtract(p, a);
    const float t = ap.x * n.x + ap.y * n.y + ap.z * n.z;
    return vec3_set(a.x + t * n.x, a.y + t * n.y, a.z + t * n.z);
}

float distance_to_segment_xz(const Segment& segment, const D3DVECTOR& p)
{
    // Height counts in finding the closest point but is dropped from the distance.
    return point_length_xz(vec3_subtract(closest_point_on_line(segment, p), p));
}

void segment_offset(Segment& segment, const D3DVECTOR& v)
{
    segment.a = vec3_add(segment.a, v);
    segment.b = vec3_add(segment.b, v);
}

float Clamp(float value, float low, float high)
{
    // A NaN fails both comparisons and is returned unchanged.
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

float Lerp(float t, float a, float b)
{
    // t is not limited to 0..1; values outside it extrapolate past a or b.
    return (1.0f - t) * a + t * b;
}

float RandomRange(float a, float b)
{
    return a + static_cast<float>(plat::crt_rand()) * kInvRandMax * (b - a);
}

bool RandomChance(float p)
{
    // With p = 0.5 the draws below 16384 succeed.
    return p * 32768.0f > static_cast<float>(plat::crt_rand());
}

bool IsWithinCube(D3DVECTOR a, D3DVECTOR b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

float DegToRad(float degrees)
{
    return kPi * degrees * kInv180;
}

// Brings an angle into the range above -pi up to and including pi, so -pi itself becomes pi and
// 3.5 becomes about -2.783. The fmod comes first because adding or subtracting one turn at a time
// would be slow for large values, and for huge ones would not change the float at all.
float WrapAnglePi(float x)
{
    const float two_pi = kPi + kPi;
    if (std::fabs(x) > kPi)
        x = std::fmod(x, two_pi);
    while (x <= -kPi)
        x += two_pi;
    while (x > kPi)
        x -= two_pi;
    return x;
}

float AngleUnitsPerTurn()
{
    return 4096.0f;
}

float RadToAngleUnitsFactor()
{
    return g_RadToUnits;
}

int RadToAngleUnits(float radians)
{
    // The product is kept at double precision before the truncation, so the angle tables
    // keep their values: the float of pi/2 gives 1023, not 1024. NaN gives 0; a product
    // no int holds is first reduced to one turn (its remainder of 4096, same sign), so the
    // conversion is always defined.
    double units = static_cast<double>(radians) * static_cast<double>(g_RadToUnits);
    if (std::isnan(units))
        return 0;
    // The limits are open and one wider below, because truncation drops the fraction:
    // -2147483648.5 still fits an int.
    if (!(units > -2147483649.0 && units < 2147483648.0)) {
        units = std::fmod(units, 4096.0);
        if (std::isnan(units)) // an infinite angle has no remainder
            return 0;
    }
    return static_cast<int>(units);
}

// Same scheme as WrapAnglePi, with a result above -2048 up to and including 2048: 3000 becomes
// -1096.
float WrapAngleUnits(float x)
{
    if (std::fabs(x) > 2048.0f)
        x = std::fmod(x, 4096.0f);
    while (x <= -2048.0f)
        x += 4096.0f;
    while (x > 2048.0f)
        x -= 4096.0f;
    return x;
}

D3DVECTOR RotateAroundY(const D3DVECTOR& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Height is discarded, not carried over. A positive angle turns +x towards +z: (1,5,0) by a
    // quarter turn gives about (0,0,1).
    return D3DVECTOR{c * v.x - s * v.z, 0.0f, s * v.x + c * v.z};
}

int TruncateToInt(double value)
{
    // NaN must be caught first, since it would pass both range tests and reach a cast that is
    // undefined for it. Values out of range stick at the nearest int limit, unlike in
    // RadToAngleUnits, which wraps them.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

int StringToInt(const std::string& text)
{
    return plat::atoi(text);
}

std::string IntToString(int value)
{
    char text[127];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string FloatToString(float value)
{
    char text[127];
    // The largest float prints 39 digits before the point, so the buffer has ample room.
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

float StringToFloat(const std::string& text)
{
    // Text that does not start with a number gives 0, which cannot be told from a real zero.
    return static_cast<float>(std::atof(text.c_str()));
}

void CString::ToLower(std::string& text)
{
    // The cast to unsigned char matters: a negative char other than EOF is undefined input for
    // tolower.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string CString::ToUpper(const std::string& text)
{
    std::string r = text;
    for (auto& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

void CString::Tokenize(const std::string& text, const std::string& separators, std::vector<std::string>& list)
{
    TokenizeInto(text, separators, list);
}

void CString::Tokenize(const std::string& text, const std::string& separators, std::list<std::string>& list)
{
    TokenizeInto(text, separators, list);
}

// An empty string counts as blank, since the loop finds nothing to reject.
bool CString::EmptyOrSpacesOnly(const std::string& text)
{
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}
