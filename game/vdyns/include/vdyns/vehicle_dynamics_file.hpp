#pragma once
// One vehicle dynamics record: the tuning of a physics car, 1032 bytes in its file
// "VDYNS\VDYNS<n>.DAT". Every field is a little-endian 32-bit float or integer at a fixed
// offset; "[kLevels]" fields hold one value per upgrade level 0..4, level after level.
#include <array>
#include <cstddef>
#include <cstdint>

#include "plat/bytes.hpp"

namespace vdyns {

inline constexpr int kLevels = 5;
inline constexpr int kGearsPerLevel = 6;
inline constexpr std::size_t kRecordSize = 1032;

// Speed and acceleration limits (x, y, z each) of the rotation or translation clip.
struct ClipLimits {
    std::array<float, 3> speed{};
    std::array<float, 3> accel{};
};

using PerLevel = std::array<float, kLevels>;

struct vehicle_dynamics_data {
    float mass = 0;                                                      // 0
    std::array<float, 3> center_of_mass{};                               // 4, car axes
    float max_steer_angle_low = 0;                                       // 16
    float max_steer_angle_high = 0;                                      // 20
    float body_extra_gravity = 0;                                        // 24
    std::array<ClipLimits, kLevels> rotation_clip{};                     // 28
    std::array<ClipLimits, kLevels> translation_clip{};                  // 148
    PerLevel front_brake_power{};                                        // 268
    PerLevel rear_brake_power{};                                         // 288
    float handbrake_power = 0;                                           // 308, all levels
    std::array<std::int32_t, kLevels> number_of_gears{};                 // 312
    PerLevel engine_hp{};                                                // 332
    PerLevel max_rpm{};                                                  // 352
    PerLevel min_rpm{};                                                  // 372
    PerLevel max_speed{};                                                // 392, km/h
    PerLevel front_drive_share{};                                        // 412
    PerLevel axle_ratio{};                                               // 432
    std::array<std::array<float, kGearsPerLevel>, kLevels> gear_ratio{}; // 452
    PerLevel front_par_a{};                                              // 572, grip curve: linear term
    PerLevel front_par_b{};                                              // 592, sine amplitude
    PerLevel front_par_c{};                                              // 612, sine frequency
    PerLevel front_factor{};                                             // 632, overall factor
    PerLevel rear_par_a{};                                               // 652
    PerLevel rear_par_b{};                                               // 672
    PerLevel rear_par_c{};                                               // 692
    PerLevel rear_factor{};                                              // 712
    PerLevel front_spring{};                                             // 732
    PerLevel front_dampening{};                                          // 752
    PerLevel front_stabilizer{};                                         // 772
    PerLevel rear_spring{};                                              // 792
    PerLevel rear_dampening{};                                           // 812
    PerLevel rear_stabilizer{};                                          // 832
    float wheel_radius = 0;                                              // 852, game units
    float down_force_alpha = 0;                                          // 856
    float down_force_beta = 0;                                           // 860
    float drive_low_speed_ratio = 0;                                     // 864
    float drive_high_speed_ratio = 0;                                    // 868
    float speed_start_change_ratio = 0;                                  // 872
    float speed_end_change_ratio = 0;                                    // 876
    PerLevel front_par_d{};                                              // 880, grip curve: constant term
    PerLevel rear_par_d{};                                               // 900
    float down_force_offset = 0;                                         // 920
    PerLevel min_wheel_deviation{};                                      // 924
    PerLevel max_wheel_deviation{};                                      // 944
    float graphical_wheel_offset = 0;                                    // 964
    std::array<std::array<float, 3>, kLevels> rotational_inertia{};      // 968, level 0 used
    float stable_wheel_position = 0;                                     // 1028
};

// Calls f(float&) or f(std::int32_t&) for every field in file order.
template <class Record, class F>
void for_each_field(Record& d, F&& f)
{
    auto all = [&](auto& array) {
        for (auto& v : array)
            f(v);
    };
    f(d.mass);
    all(d.center_of_mass);
    f(d.max_steer_angle_low);
    f(d.max_steer_angle_high);
    f(d.body_extra_gravity);
    for (auto& c : d.rotation_clip) {
        all(c.speed);
        all(c.accel);
    }
    for (auto& c : d.translation_clip) {
        all(c.speed);
        all(c.accel);
    }
    all(d.front_brake_power);
    all(d.rear_brake_power);
    f(d.handbrake_power);
    all(d.number_of_gears);
    all(d.engine_hp);
    all(d.max_rpm);
    all(d.min_rpm);
    all(d.max_speed);
    all(d.front_drive_share);
    all(d.axle_ratio);
    for (auto& level : d.gear_ratio)
        all(level);
    for (auto* curve : {&d.front_par_a, &d.front_par_b, &d.front_par_c, &d.front_factor, &d.rear_par_a, &d.rear_par_b,
                        &d.rear_par_c, &d.rear_factor, &d.front_spring, &d.front_dampening, &d.front_stabilizer,
                        &d.rear_spring, &d.rear_dampening, &d.rear_stabilizer})
        all(*curve);
    f(d.wheel_radius);
    f(d.down_force_alpha);
    f(d.down_force_beta);
    f(d.drive_low_speed_ratio);
    f(d.drive_high_speed_ratio);
    f(d.speed_start_change_ratio);
    f(d.speed_end_change_ratio);
    all(d.front_par_d);
    all(d.rear_par_d);
    f(d.down_force_offset);
    all(d.min_wheel_deviation);
    all(d.max_wheel_deviation);
    f(d.graphical_wheel_offset);
    for (auto& level : d.rotational_inertia)
        all(level);
    f(d.stable_wheel_position);
}

// Reads the fields the data holds whole, in file order, and leaves every later field as
// it was (a short file fills only its beginning). True when the whole record was there.
bool read_vehicle_dynamics(plat::ByteReader& r, vehicle_dynamics_data& d);

// Writes the record, kRecordSize bytes.
void write_vehicle_dynamics(plat::ByteWriter& w, const vehicle_dynamics_data& d);

} // namespace vdyns
