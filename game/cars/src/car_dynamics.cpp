#include "game/cars/car_dynamics.hpp"

#include <algorithm>
#include <cmath>

#include "dx3d/mesh.hpp"
#include "engine/frame_sections.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/physics_dynamics_vehicle.hpp"
#include "game/cars/physics_simple_car.hpp"
#include "game/cars/player.hpp"
#include "game/cars/tweak_menus.hpp"
#include "game/cars/upgrades.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/car_controls.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_racers.hpp"
#include "game/race/texture_dump.hpp"
#include "physics/kit_ops.hpp"
#include "physics/units.hpp"
#include "physics/vehicle.hpp"
#include "physics_kit/ops.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

constexpr float kKmhToMs = 0.2777778f;
constexpr int kVkControl = 0x11;
constexpr int kVkSpace = 0x20;

// The upgrade level of a car (step 7); -1 when it has no agent and is not the player's.
int car_level(const DynamicsCar& car)
{
    if (car.player)
        return get_car_upgrade_level(player_info.car_type);
    const int agent = seam_ai_fsm_index(car.object);
    if (agent < 0)
        return -1;
    if (agent < 8)
        return get_car_upgrade_level(seam_get_racer_car(agent));
    return 0;
}

// Grip flag and wall contact of one wheel of the player's car from its contacts.
struct WheelGround {
    bool airborne = false;
    bool wall = false;
    std::uint8_t flag = 1;
};

WheelGround wheel_ground(const DynamicsVehicle& vehicle, int wheel)
{
    WheelGround g;
    if (!vehicle.WheelInContact(wheel)) {
        g.airborne = true;
        g.flag = 0;
        return g;
    }
    if (vehicle.WheelContactCount(wheel) >= 2)
        return g;
    const D3DVECTOR n = vehicle.WheelContactNormal(wheel);
    kit::Vec3 h{n.x, 0.0, n.z};
    kit::Normalise(h);
    const double d = h.x * n.x + h.y * n.y + h.z * n.z;
    if (d > 0.95 || d < -0.95) {
        g.wall = true;
        g.flag = 0;
    }
    return g;
}

} // namespace

float get_wheel_slip_angle(const DynamicsVehicle& vehicle, int wheel)
{
    const D3DVECTOR v = vehicle.WheelVelocity(wheel);
    const D3DVECTOR d = vehicle.WheelAxle(wheel);
    const float c = v.z * d.x - v.x * d.z;
    if (c == 0.0f || std::fabs(c) < 0.01f)
        return 0.0f;
    return std::atan(v.x / c);
}

float compute_wheel_grip(const DynamicsVehicle& vehicle, float slip_angle, int wheel)
{
    const int base = wheel < 2 ? 0 : 5;
    const float a = vehicle.TyreValue(base), b = vehicle.TyreValue(base + 1), c = vehicle.TyreValue(base + 2),
                d = vehicle.TyreValue(base + 3), factor = vehicle.TyreValue(base + 4);
    const float x = std::fabs(slip_angle);
    return (b * std::sin(c * x) + a * x + d) * factor;
}

void apply_car_down_force(DynamicsVehicle& vehicle, int dynamics_type, int level, float v, int airborne)
{
    const vehicle_dynamics_data& record = get_vehicle_dynamics(dynamics_type);
    const float r = std::fabs(v / (level_value(record.max_speed, level) * kKmhToMs)) * record.down_force_alpha - 1.0f;
    float beta = record.down_force_beta;
    if (airborne > 3)
        beta *= 0.025f;
    const float mass = 1.0f / vehicle.InverseMass();
    vehicle.ApplyDownForce(mass * (1.0f - r * r) * beta);
}

void update_front_drive_share(DynamicsVehicle& vehicle, int dynamics_type, int level, float v)
{
    vehicle_dynamics_data& record = get_vehicle_dynamics(dynamics_type);
    const float s = v / (level_value(record.max_speed, level) * kKmhToMs);
    const float low = record.drive_low_speed_ratio, high = record.drive_high_speed_ratio;
    const float start = record.speed_start_change_ratio, end = record.speed_end_change_ratio;
    float share;
    if (s < start) {
        share = low;
    } else if (s > end) {
        share = high;
    } else {
        const float span = end == start ? 1.0f : std::fabs(end - start);
        share = low - std::fabs(low - high) * (s - start) / span;
    }
    record.front_drive_share[static_cast<std::size_t>(level)] = share;
    vehicle.SetFrontDriveShare(share);
}

void run_dynamics_controller(const DynamicsCar& car, CCarControls& controls)
{
    assertion_failure(car.vehicle != nullptr, "(%s):%d vehicle != 0", __FILE__, __LINE__);
    if (!car.vehicle)
        return;
    if (controls.m_DynamicsType < 0)
        fatal_error("(%s):%d No dynamics type specified for this controller", __FILE__, __LINE__);
    DynamicsVehicle& vehicle = *car.vehicle;
    const float v = vehicle.ForwardSpeed();

    // Grip of the front and the rear axle.
    const float grip_front = std::fabs(compute_wheel_grip(vehicle, get_wheel_slip_angle(vehicle, 0), 0));
    const float grip_rear = std::fabs(compute_wheel_grip(vehicle, get_wheel_slip_angle(vehicle, 2), 2));

    // Friction per wheel; the player's car also finds its airborne and wall wheels.
    int airborne = 0;
    int walls = 0;
    for (int i = 0; i < 4; ++i) {
        double friction;
        if (v < -5.0f) {
            friction = (i < 2 ? 0.7 : 1.0) * 0.8;
        } else {
            friction = (i < 2 ? grip_front : grip_rear) + 0.8f;
            if (controls.m_Handbrake && friction > 1.6)
                friction = 1.6;
            if (car.player) {
                const WheelGround g = wheel_ground(vehicle, i);
                airborne += g.airborne ? 1 : 0;
                if (g.wall) {
                    ++walls;
                    friction = 0.0;
                }
                vehicle.SetWheelSkidFlag(i, g.flag);
            }
        }
        vehicle.SetWheelFriction(i, friction);
    }

    if (car.player && walls >= 1)
        vehicle.ScaleHorizontalVelocity(walls > 3 ? 0.85 : 1.0 - 0.025 * walls);

    vehicle.UpdateGearbox(controls.m_Gas, controls.m_Brake, controls.m_Handbrake != 0, controls.m_Turbo != 0);
    vehicle.SetCarSystemInput(controls.m_Steer * 0.006666667f);

    const int level = car_level(car);
    if (level >= 0) {
        apply_car_down_force(vehicle, controls.m_DynamicsType, level, v, airborne);
        vehicle.ClipTranslation();
        update_front_drive_share(vehicle, controls.m_DynamicsType, level, v);
    }

    for (int i = 0; i < 4; ++i)
        if (vehicle.WheelSpin(i) < -65.0)
            vehicle.SetWheelSpin(i, 1.0);

    const float frame_time = g_timer.get_frame_time();
    controls.UpdateAirTime(vehicle.WheelsOnGround(), frame_time);

    // The turbo push below a third of the maximum speed (both in m/s); every other frame
    // clears the force, so no push outlasts its frame.
    D3DVECTOR push{0.0f, 0.0f, 0.0f};
    if (controls.m_Turbo && 0.33f * vehicle.AcceptedMaxSpeed() * kKmhToMs > v && airborne < 3) {
        const float m = 1.0f / vehicle.InverseMass();
        const float f = (0.025f * std::fabs(v) + 0.5f) * m;
        push.z = 25.0f * frame_time * f;
    }
    vehicle.SetConstantForce(push);
}

void update_car_dynamics(const DynamicsCar& car, CCarControls& controls)
{
    if (controls.m_Turbo)
        controls.SetGas(100.0f);
    const bool tweak = g_RaceInfo.tweak_mode == 1;
    if (tweak && get_key_state('F') != 0)
        debug_dump_textures();
    run_dynamics_controller(car, controls);
    if (tweak && get_key_state(kVkControl) != 0 && get_key_state(kVkSpace) != 0 && get_key_state('C') != 0)
        open_tweak_main_menu();
}

namespace {

// The main object of an index, or null outside the table.
c_obj_main* main_object(int object)
{
    if (main_objects.status() != 1 || object < 0 || object >= main_objects.size())
        return nullptr;
    return &main_objects[object];
}

// Runs one dynamics step on the object's car, timed as dynamics: with the vehicle's physics
// calls when the object's physics is a vehicle, else without.
template <typename Step>
void on_dynamics_car(int object, Step step)
{
    const FrameSectionScope timing(kFrameSectionDynamics);
    c_obj_main* o = main_object(object);
    auto* vehicle = o ? dynamic_cast<VehicleObject*>(o->m_physics) : nullptr;
    if (!vehicle) {
        step(DynamicsCar{object, nullptr, false});
        return;
    }
    PhysicsDynamicsVehicle calls(*vehicle);
    step(DynamicsCar{object, &calls, object == g_player_object});
}

} // namespace

void update_car_dynamics(int object, CCarControls& controls)
{
    on_dynamics_car(object, [&](const DynamicsCar& car) { update_car_dynamics(car, controls); });
}

bool hold_standing_car(int object, float at_rest)
{
    if (object < 0 || main_objects.status() == 0 || object >= main_objects.size() ||
        main_objects[object].m_physics == nullptr)
        return false;
    c_obj_main& o = main_objects[object];
    const D3DVECTOR v = o.m_physics->GetVelocity();
    if (!(std::hypot(v.x, v.z) < at_rest))
        return false;
    const kit::Object* body = o.m_physics->GetKitObject();
    if (body == nullptr || !body->IsResting())
        kit_deactivate(*o.m_physics);
    o.m_velocity = {0.0f, 0.0f, 0.0f};
    return true;
}

void run_car_controller(int object, CCarControls& controls)
{
    on_dynamics_car(object, [&](const DynamicsCar& car) { run_dynamics_controller(car, controls); });
}

void apply_simple_car_forces(SimpleCarBody& car, const float control[3], float gas_push, float brake_push)
{
    const FrameSectionScope timing(kFrameSectionDynamics);
    const float m = 1.0f / car.InverseMass();
    // A car on its side or roof takes no drive: the force set while it was upright stops
    // too, or it would go on pushing the car over the ground. Its body, which has no
    // friction of its own, scrapes over the surface it lies on: its speed along the surface
    // falls by the friction's deceleration (friction x g) each second, down to a stop.
    if (!(car.UpY() >= 0.9f)) {
        car.SetConstantForce(D3DVECTOR{0.0f, 0.0f, 0.0f});
        if (!car.RestsOnSurface())
            return;
        const D3DVECTOR v = car.Velocity();
        const float speed = std::sqrt(v.x * v.x + v.z * v.z);
        if (speed <= 0.0f)
            return;
        constexpr float kGravity = 9.81f;
        const float slow = std::min(speed, kScrapeFriction * kGravity * g_timer.get_frame_time());
        const float k = -m * slow / speed / kInputUnitsScale;
        car.ApplyImpulse(D3DVECTOR{k * v.x, 0.0f, k * v.z}, D3DVECTOR{0.0f, 0.0f, 0.0f});
        return;
    }
    D3DVECTOR force{-(m * 0.0033333334f * control[0]) * 0.1f, 0.0f, 0.0f};
    if (control[1] > 0.0f)
        force.z = gas_push * m;
    if (control[2] > 0.0f)
        force.z = -brake_push * m;
    car.SetConstantForce(force);

    // The speed is in metres per second, an impulse in game units (ten to the metre): the
    // impulse that cancels the lateral speed is ten times m x the speed.
    const float lateral = car.LateralSpeed();
    const int first = lateral >= 0.0f ? 0 : 1;
    const D3DVECTOR a = car.BoxCorner(first), b = car.BoxCorner(first + 4);
    const D3DVECTOR mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    car.ApplyImpulse(car.ToWorld(D3DVECTOR{-m * lateral / kInputUnitsScale, 0.0f, 0.0f}), mid);

    const float forward = car.ForwardSpeed();
    car.ApplyImpulse(D3DVECTOR{0.0f, -0.12f * m * std::fabs(forward), 0.0f}, D3DVECTOR{0.0f, 0.0f, 0.0f});

    // A side force on a body held by its side grip does not turn it: the steering sets the
    // turn rate a car with that wheel angle has at its forward speed.
    const float wheelbase = 1.5f * kInputUnitsScale * (car.BoxCorner(4).z - car.BoxCorner(0).z);
    if (wheelbase > 0.0f) {
        constexpr float kMaxWheelAngle = 0.6f;
        const float angle = std::clamp(control[0] * (2.0f * 3.14159265f / 4096.0f), -kMaxWheelAngle, kMaxWheelAngle);
        car.SetYawRate(forward * std::tan(angle) / wheelbase);
    }
}

void apply_simple_car_forces(SimpleCarBody& car, const float control[3])
{
    apply_simple_car_forces(car, control, 1.2f, 0.4f);
}

void apply_simple_car_forces(int object, const float control[3])
{
    const FrameSectionScope timing(kFrameSectionDynamics);
    c_obj_main* o = main_object(object);
    if (!o || !o->m_physics)
        return;
    const int mesh = o->get_mesh();
    if (mesh < 0 || mesh >= _d3d_mesh_ptr.size())
        return;
    c_mesh& m = _d3d_mesh_ptr[mesh];
    if (!m.bounds.computed)
        m.compute_bounds();
    PhysicsSimpleCar car(*o->m_physics, o->m_inv_mass, m.bounds.corners);
    apply_simple_car_forces(car, control);
}

void damp_object_motion(float motion[3], float frame_time)
{
    for (int i = 0; i < 3; ++i)
        motion[i] = motion[i] - frame_time * motion[i] * 10.0f;
}

void damp_object_motion(int object)
{
    c_obj_main* o = main_object(object);
    if (!o)
        return;
    // The stored velocity x and z (object axes) and the yaw rate.
    float motion[3] = {o->m_velocity.x, o->m_velocity.z, o->m_angular_speed.y};
    damp_object_motion(motion, g_timer.get_frame_time());
    o->m_velocity.x = motion[0];
    o->m_velocity.z = motion[1];
    o->m_angular_speed.y = motion[2];
}
