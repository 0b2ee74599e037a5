#pragma once
// Small math and text helpers used all over the game.
#include <list>
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

// Vectors.
D3DVECTOR vec3_set(float x, float y, float z);
D3DVECTOR vec3_add(const D3DVECTOR& a, const D3DVECTOR& b);
D3DVECTOR vec3_subtract(const D3DVECTOR& a, const D3DVECTOR& b);
D3DVECTOR vec3_divide(const D3DVECTOR& v, float s);
float vec3_length_squared(const D3DVECTOR& v);

// Horizontal vector functions (y is up; an _xz function looks at x and z only).
// atan2(-z, -x) in radians.
float heading_xz(const D3DVECTOR& v);
// heading_xz(b) - heading_xz(a) wrapped into (-pi, pi]: opposite headings give pi.
float angle_between_xz(const D3DVECTOR& a, const D3DVECTOR& b);
D3DVECTOR point_times_ten(const D3DVECTOR& v);
void point_scale(const D3DVECTOR& v, float s, D3DVECTOR& result);
void point_scale_in_place(D3DVECTOR& v, float s);
// |c| > |b - a|.
bool nearly_equal(float a, float b, float c);
float point_length_xz(const D3DVECTOR& v);
float point_length_sq_xz(const D3DVECTOR& v);
bool point_equals(const D3DVECTOR& a, const D3DVECTOR& b);
// A segment between two end points.
struct Segment {
    D3DVECTOR a;
    D3DVECTOR b;
};
// The point of the segment nearest to p: an end point when p lies beyond that end (seen
// from above), else the foot of the perpendicular (in three dimensions). A segment of
// length 0 gives its start point.
D3DVECTOR closest_point_on_line(const Segment& segment, const D3DVECTOR& p);
float distance_to_segment_xz(const Segment& segment, const D3DVECTOR& p);
// Moves both end points by v.
void segment_offset(Segment& segment, const D3DVECTOR& v);

// Floats.
float Clamp(float value, float low, float high);
float Lerp(float t, float a, float b);
// a + rand() * (1/32767) * (b - a): a value in [a, b] from the program-wide generator.
float RandomRange(float a, float b);
// True with probability p (p * 32768 > rand()).
bool RandomChance(float p);
bool IsWithinCube(D3DVECTOR a, D3DVECTOR b, float tolerance);

// Angles: radians, or units of which a full turn has 4096.
float DegToRad(float degrees);
float WrapAnglePi(float radians);
float AngleUnitsPerTurn();
// The radians-to-units factor computed at start-up: 4096 / (pi + pi) as a float.
float RadToAngleUnitsFactor();
int RadToAngleUnits(float radians);
float WrapAngleUnits(float units);
D3DVECTOR RotateAroundY(const D3DVECTOR& v, float angle);

// The value cut toward zero, as a cast to int cuts it, where a cast is defined; a value
// past the int range gives its end and NaN gives 0 (a cast of those is undefined).
int TruncateToInt(double value);

// Text.
// As atoi reads it; a number past the int range reads as its end (plat::atoi).
int StringToInt(const std::string& text);
// "%d" and "%f" (six decimals) of the number, at most 126 characters.
std::string IntToString(int value);
std::string FloatToString(float value);
float StringToFloat(const std::string& text);

class CString {
public:
    static void ToLower(std::string& text);
    static std::string ToUpper(const std::string& text);
    // Splits at runs of separator characters: a leading separator gives an empty first
    // piece, trailing separators give no empty last piece.
    static void Tokenize(const std::string& text, const std::string& separators, std::vector<std::string>& list);
    static void Tokenize(const std::string& text, const std::string& separators, std::list<std::string>& list);
    static bool EmptyOrSpacesOnly(const std::string& text);
};
