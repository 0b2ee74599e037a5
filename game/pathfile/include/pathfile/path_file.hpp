#pragma once
// The stage's path file "etappeNN.pth": a version word (-1), a path count (at most 100),
// then per path six 32-bit words (trigger chunk, end chunk, type, lap, time, point count
// at most 49) followed by its points of 16 bytes each (a spare word and x, y, z as
// floats). Little-endian, no padding.
#include <cstdint>
#include <span>
#include <vector>

namespace pathfile {

inline constexpr std::int32_t kVersion = -1;
inline constexpr int kMaxPaths = 100;
inline constexpr int kMaxPoints = 49;

struct Point {
    std::int32_t spare = 0;
    float x = 0, y = 0, z = 0;
};

struct Path {
    std::int32_t trigger_chunk = 0;
    std::int32_t end_chunk = 0;
    std::int32_t type = 0;
    std::int32_t lap = 0;
    std::int32_t time = 0;
    std::vector<Point> points;
};

enum class Result {
    Ok,
    BadVersion,    // value: the version read
    TooManyPaths,  // value: the count read
    TooManyPoints, // path: its index, value: the point count read
    Damaged,       // path: the path being read; the file ends early or a point count is negative
};

struct PathFile {
    Result result = Result::Ok;
    int path = -1;
    std::int32_t value = 0;
    // The paths read completely, in file order; a negative count reads as none.
    std::vector<Path> paths;
};

PathFile read_path_file(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> write_path_file(const std::vector<Path>& paths);

} // namespace pathfile
