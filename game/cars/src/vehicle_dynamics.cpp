/*
 * Loads the numbered dynamics records from the VDYNS files into one global table and hands them
 * out by dynamics type and upgrade level. Loading repairs speeds and RPM limits that can't be
 * divided by, so it has to run before the lookups give file values. An illegal type or level is
 * asserted, then read as 0 if the handler returns.
 */
#include "game/cars/vehicle_dynamics.hpp"

#include <cstdio>
#include <memory>

#include "plat/bytes.hpp"
#include "plat/path.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"

std::array<vehicle_dynamics_data, kVehicleDynamicsCount> g_VehicleDynamics{};

// The dynamics step, the gearbox and the steering divide by these: a level without a
// positive value gets a working one instead of a division by zero every frame.
void correct_levels(vehicle_dynamics_data& d, const std::string& file)
{
    for (int level = 0; level < vdyns::kLevels; ++level) {
        float& speed = d.max_speed[static_cast<std::size_t>(level)];
        // Written as a negation so that NaN, which fails every comparison, gets the fallback too,
        // just like 0 and negative values.
        if (!(speed > 0.0f)) {
            LogDebug("%s: level %d has maximum speed %f; %.0f km/h used", file.c_str(), level,
                     static_cast<double>(speed), static_cast<double>(kFallbackMaxSpeed));
            speed = kFallbackMaxSpeed;
        }
        float& rpm = d.max_rpm[static_cast<std::size_t>(level)];
        if (!(rpm > 0.0f)) {
            LogDebug("%s: level %d has maximum RPM %f; %.0f RPM used", file.c_str(), level, static_cast<double>(rpm),
                     static_cast<double>(kFallbackMaxRpm));
            rpm = kFallbackMaxRpm;
        }
    }
}

void reset_vehicle_dynamics_for_tests()
{
    g_VehicleDynamics.fill(vehicle_dynamics_data{});
}

void LoadVehicleDynamicsData()
{
    for (int n = 0; n < kVehicleDynamicsCount; ++n) {
        const std::string name = FormatString("VDYNS\\VDYNS%d.DAT", n);
        // The pointer closes the file at the end of each pass; a null one skips fclose.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(plat::open_file(name, "rb"), &std::fclose);
        if (!f)
            fatal_error("(%s):%d Could not open file %s", __FILE__, __LINE__, name.c_str());
        std::uint8_t buf[vdyns::kRecordSize];
        const std::size_t got = std::fread(buf, 1, sizeof buf, f.get());
        // The reader gets the count really read, so a short file doesn't expose the uninitialised
        // rest of buf.
        plat::ByteReader r(buf, got);
        vehicle_dynamics_data& d = g_VehicleDynamics[static_cast<std::size_t>(n)];
        vdyns::read_vehicle_dynamics(r, d);
        correct_levels(d, name);
    }
}

// Returns a reference into the table, so a change made through it is seen by later lookups.
vehicle_dynamics_data& get_vehicle_dynamics(int type)
{
    QUOR_ASSERT_MSG(type >= 0 && type < kVehicleDynamicsCount, FormatString("Illegal dynamics type %d", type));
    if (type < 0 || type >= kVehicleDynamicsCount)
        type = 0;
    return g_VehicleDynamics[static_cast<std::size_t>(type)];
}

float level_value(const vdyns::PerLevel& values, int level)
{
    QUOR_ASSERT_MSG(level >= 0 && level < vdyns::kLevels, FormatString("Illegal upgrade level %d", level));
    // After a handler that returns, level -1 reads level 0 instead of an element outside the
    // array.
    if (level < 0 || level >= vdyns::kLevels)
        level = 0;
    return values[static_cast<std::size_t>(level)];
}

float get_vehicle_max_rpm(int type, int level)
{
    return level_value(get_vehicle_dynamics(type).max_rpm, level);
}
