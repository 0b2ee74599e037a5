#pragma once
// The table of the 100 vehicle dynamics records, read from "VDYNS\VDYNS<n>.DAT" at the
// start of every race.
#include <array>
#include <string>

#include "vdyns/vehicle_dynamics_file.hpp"

using vdyns::vehicle_dynamics_data;

inline constexpr int kVehicleDynamicsCount = 100;
// What a level whose maximum speed or maximum RPM is not above 0 gets at load.
inline constexpr float kFallbackMaxSpeed = 180.0f;
inline constexpr float kFallbackMaxRpm = 4000.0f;

// Zero-filled at program start.
extern std::array<vehicle_dynamics_data, kVehicleDynamicsCount> g_VehicleDynamics;

// Reads records 0..99 in order; a file that cannot be opened is fatal. A short file fills
// what it holds and leaves the rest of its record as it was. A level whose maximum speed
// or maximum RPM is not above 0 (or not a number) is set to 180 km/h or 4000 RPM and logged.
void LoadVehicleDynamicsData();
// Gives every level of the record whose maximum speed or maximum RPM is not above 0 the
// fallback above, with a log line naming the file (loading, and edits in the tweak menus).
void correct_levels(vehicle_dynamics_data& d, const std::string& file);

// The record of a dynamics type; a type outside 0..99 fails an assertion.
vehicle_dynamics_data& get_vehicle_dynamics(int type);
// The value of an upgrade level; a level outside 0..4 fails an assertion.
float level_value(const vdyns::PerLevel& values, int level);
// The engine's maximum RPM of a dynamics type at an upgrade level.
float get_vehicle_max_rpm(int type, int level);

// Tests: zero-fills the table again.
void reset_vehicle_dynamics_for_tests();
