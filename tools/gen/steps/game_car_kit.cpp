// The sample cars: CARS.INI with one line per car of the shared vehicle table, and the
// 100 vehicle dynamics records VDYNS\VDYNS0.DAT .. VDYNS99.DAT.
#include <string>

#include "gen/gen.hpp"
#include "plat/bytes.hpp"
#include "vdyns/vehicle_dynamics_file.hpp"
#include "vehicletable/sample_vehicles.hpp"

namespace {

std::string ini_lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// A plain road car: the physics vehicle's own defaults for engine, gearbox, brakes and
// suspension, the first grip preset on both axles, a front drive share moving from 0.6 to
// 0.3 between 20% and 80% of the top speed. The wheel radius is in game units (3.3 =
// 0.33 m); the top speed the wheels allow then lies just above the 180 km/h of the record.
vdyns::vehicle_dynamics_data sample_record()
{
    vdyns::vehicle_dynamics_data d;
    d.mass = 1200.0f;
    d.max_steer_angle_low = 0.6108652f;
    d.max_steer_angle_high = 30.0f;
    d.body_extra_gravity = 1.5f;
    d.handbrake_power = 10.5f;
    for (int level = 0; level < vdyns::kLevels; ++level) {
        const auto l = static_cast<std::size_t>(level);
        d.front_brake_power[l] = 0.5f;
        d.rear_brake_power[l] = 1.5f;
        d.number_of_gears[l] = 5;
        d.engine_hp[l] = 120.0f;
        d.max_rpm[l] = 4000.0f;
        d.min_rpm[l] = 1500.0f;
        d.max_speed[l] = 180.0f;
        d.front_drive_share[l] = 0.6f;
        d.axle_ratio[l] = 3.8f;
        d.gear_ratio[l] = {2.8f, 2.2f, 1.3f, 1.0f, 0.8f, 0.0f};
        d.front_par_a[l] = d.rear_par_a[l] = 0.01f;
        d.front_par_b[l] = d.rear_par_b[l] = 0.18f;
        d.front_par_c[l] = d.rear_par_c[l] = 0.8f;
        d.front_par_d[l] = d.rear_par_d[l] = 0.5f;
        d.front_factor[l] = d.rear_factor[l] = 1.0f;
        d.front_spring[l] = d.rear_spring[l] = 15000.0f;
        d.front_dampening[l] = d.rear_dampening[l] = 8000.0f;
        d.front_stabilizer[l] = d.rear_stabilizer[l] = 10000.0f;
    }
    d.wheel_radius = 3.3f;
    d.drive_low_speed_ratio = 0.6f;
    d.drive_high_speed_ratio = 0.3f;
    d.speed_start_change_ratio = 0.2f;
    d.speed_end_change_ratio = 0.8f;
    return d;
}

} // namespace

RUZI_GEN_STEP(game_car_kit)
{
    const std::vector<vehicletable::Vehicle> cars = vehicletable::sample_vehicles();
    std::vector<std::string> lines = {"[cars]", "COUNT=" + std::to_string(cars.size())};
    for (std::size_t i = 0; i < cars.size(); ++i)
        lines.push_back(std::to_string(i) + "=" + cars[i].cars_ini_line());
    ctx.write_text("Game/Ini/CARS.INI", ini_lines(lines));

    plat::ByteWriter w;
    vdyns::write_vehicle_dynamics(w, sample_record());
    for (int n = 0; n < 100; ++n)
        ctx.write_bytes("Game/VDYNS/VDYNS" + std::to_string(n) + ".DAT", w.data());
}
