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

// Text.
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
