#pragma once
// The centre line of the sample stage E00's road: a closed loop of 128 chunks of about 120
// units (two straights, two half turns left and an S-bend), with two hills and two dips of
// 30; the stage and the stage's paths are laid out along it. Across it (the driver's right
// positive): two 40-unit lanes each side, a paved hard shoulder from the lanes' edge at 80
// to the barrier at 110, land beyond it to 200.
#include <cmath>
#include <cstddef>
#include <vector>

namespace gen::stage_road {

inline constexpr int kChunks = 128;
inline constexpr double kChunkLength = 120.0;
inline constexpr double kPi = 3.14159265358979323846;

inline constexpr float kLane = 40.0f;
inline constexpr float kLaneEdge = 2 * kLane; // the driving lanes: two each side
// The hard shoulder: road, not a lane (no waypoints), wide enough for a parked car clear of
// lane 1 between the lanes' edge and the barrier.
inline constexpr float kRail = 110.0f;
inline constexpr float kLandEdge = 200.0f;

struct P {
    double x = 0, y = 0, z = 0;
};

// Turn of the road at chunk i in degrees: straights, a half turn left, an S-bend (right,
// then left), another half turn left; 360 degrees in all.
inline double turn(int i)
{
    if (i >= 16 && i < 40)
        return 7.5;
    if (i >= 48 && i < 56)
        return -7.5;
    if (i >= 56 && i < 64)
        return 7.5;
    if (i >= 80 && i < 104)
        return 7.5;
    return 0.0;
}

// The entry points: walked by the turns, the small closing gap spread over the loop, and
// two hills and two dips of 30.
inline std::vector<P> centre_line()
{
    std::vector<P> pts(kChunks + 1);
    double heading = 0; // radians from +z towards +x
    for (int i = 0; i < kChunks; ++i) {
        heading -= turn(i) * kPi / 180.0; // a left turn in the x/z plane seen from above
        pts[static_cast<std::size_t>(i + 1)] = {pts[static_cast<std::size_t>(i)].x + std::sin(heading) * kChunkLength,
                                                0,
                                                pts[static_cast<std::size_t>(i)].z + std::cos(heading) * kChunkLength};
    }
    const P gap = pts[kChunks];
    for (int i = 0; i <= kChunks; ++i) {
        P& p = pts[static_cast<std::size_t>(i)];
        const double f = static_cast<double>(i) / kChunks;
        p.x = std::round((p.x - gap.x * f) * 16) / 16;
        p.z = std::round((p.z - gap.z * f) * 16) / 16;
        p.y = std::round(30.0 * std::sin(2 * kPi * 2 * f) * 16) / 16;
    }
    return pts;
}

// The unit vector across the road at i (to the driver's right), from the neighbours.
inline P lateral(const std::vector<P>& pts, int i)
{
    const P& prev = pts[static_cast<std::size_t>((i + kChunks - 1) % kChunks)];
    const P& next = pts[static_cast<std::size_t>((i + 1) % kChunks)];
    const double lx = next.z - prev.z, lz = prev.x - next.x;
    const double l = std::sqrt(lx * lx + lz * lz);
    return {lx / l, 0, lz / l};
}

// Whether the right side's barrier (and the wall along its rail) has an opening in chunk i:
// where the stage's path cars drive onto the road and traffic leaves it, all on straights.
inline bool right_rail_open(int i)
{
    return i == 44 || i == 71 || i == 77 || i == 105 || i == 114 || i == 121;
}

} // namespace gen::stage_road
