/*
 * Puts a simulated vehicle behind the reads and writes that car dynamics needs. Velocities come
 * back in the car's own axes, while wheel, gearbox and force settings are passed on to the vehicle
 * or its car system. A wheel or car system that is not there gives a neutral answer on reads and
 * turns writes into no-ops.
 */
#include "game/cars/physics_dynamics_vehicle.hpp"

#include <cmath>

#include "engine/timer.hpp"
#include "physics/kit_ops.hpp"
#include "physics/vehicle.hpp"

D3DVECTOR PhysicsDynamicsVehicle::ToCarAxes(const D3DVECTOR& world) const
{
    // Row r of the matrix is the body's axis r in world terms.
    const D3DMATRIX m = m_Vehicle.GetMatrix();
    // The dot product with a unit row is the share of the vector along that axis. With the car's
    // forward axis along world x, row 2 is (1, 0, 0), and a world velocity of (10, 0, 0) comes out
    // as z = 10.
    auto along = [&](int r) { return world.x * m.m(r, 0) + world.y * m.m(r, 1) + world.z * m.m(r, 2); };
    return D3DVECTOR{along(0), along(1), along(2)};
}

float PhysicsDynamicsVehicle::ForwardSpeed() const
{
    // Negative while the car rolls backwards.
    return ToCarAxes(m_Vehicle.GetVelocity()).z;
}

float PhysicsDynamicsVehicle::InverseMass() const
{
    const double mass = kit_core_mass(m_Vehicle);
    // A mass of 0 or less gives 0 instead of a division by zero.
    return mass > 0.0 ? static_cast<float>(1.0 / mass) : 0.0f;
}

D3DVECTOR PhysicsDynamicsVehicle::WheelVelocity(int wheel) const
{
    const RealObject* w = m_Vehicle.GetWheel(wheel);
    return w ? ToCarAxes(w->GetVelocity()) : D3DVECTOR{};
}

D3DVECTOR PhysicsDynamicsVehicle::WheelAxle(int wheel) const
{
    // The axle turns with the wheel's steering angle (> 0 toward +x).
    double steer = 0.0;
    // The cast is null for another kind of car system or for none; steer then stays 0 and the axle
    // is (1, 0, 0).
    if (const auto* rays = dynamic_cast<const kit::RaycastCar*>(m_Vehicle.GetCarSystem()))
        steer = rays->SteeringAngle(wheel);
    // At right angles to the wheel's heading (sin, 0, cos): 0.5 radians gives about (0.88, 0,
    // -0.48).
    return D3DVECTOR{static_cast<float>(std::cos(steer)), 0.0f, static_cast<float>(-std::sin(steer))};
}

float PhysicsDynamicsVehicle::TyreValue(int index) const
{
    return m_Vehicle.GetTyreValue(index);
}

int PhysicsDynamicsVehicle::WheelContactCount(int wheel) const
{
    const RealObject* w = m_Vehicle.GetWheel(wheel);
    return w ? w->GetContactCount() : 0;
}

bool PhysicsDynamicsVehicle::WheelInContact(int wheel) const
{
    const RealObject* w = m_Vehicle.GetWheel(wheel);
    return w && w->InContact();
}

D3DVECTOR PhysicsDynamicsVehicle::WheelContactNormal(int wheel) const
{
    const RealObject* w = m_Vehicle.GetWheel(wheel);
    // Without a wheel the ground counts as level, with its normal straight up.
    if (!w)
        return D3DVECTOR{0.0f, 1.0f, 0.0f};
    const float* plane = w->GetContactPlane();
    // Only y changes sign, from a plane whose y points down: (0, -1, 0) becomes (0, 1, 0), the
    // same up as the fallback above.
    return D3DVECTOR{plane[0], -plane[1], plane[2]};
}

void PhysicsDynamicsVehicle::SetWheelSkidFlag(int wheel, std::uint8_t flag)
{
    // Any other index is dropped, so it cannot write outside the four wheels' flags.
    if (wheel >= 0 && wheel < 4)
        m_Vehicle.wheel_skid_flags[wheel] = flag;
}

void PhysicsDynamicsVehicle::SetWheelFriction(int wheel, double friction)
{
    if (kit::CarSystem* car = m_Vehicle.GetCarSystem())
        car->SetWheelFriction(wheel, friction);
}

void PhysicsDynamicsVehicle::ScaleHorizontalVelocity(double factor)
{
    kit_scale_core_velocity(m_Vehicle, factor, factor);
}

void PhysicsDynamicsVehicle::UpdateGearbox(float gas, float brake, bool handbrake, bool turbo)
{
    m_Vehicle.UpdateGearbox(gas, brake, handbrake, turbo);
}

void PhysicsDynamicsVehicle::SetCarSystemInput(float steering)
{
    m_Vehicle.SetCarSystemInput(steering);
}

void PhysicsDynamicsVehicle::ApplyDownForce(float force)
{
    if (kit::CarSystem* car = m_Vehicle.GetCarSystem())
        car->SetDownForce(force, g_timer.get_frame_time());
}

void PhysicsDynamicsVehicle::ClipTranslation()
{
    m_Vehicle.ClipTranslation();
}

void PhysicsDynamicsVehicle::SetFrontDriveShare(float share)
{
    m_Vehicle.SetFrontDriveShare(share);
}

double PhysicsDynamicsVehicle::WheelSpin(int wheel) const
{
    const kit::CarSystem* car = m_Vehicle.GetCarSystem();
    return car ? car->WheelSpin(wheel) : 0.0;
}

void PhysicsDynamicsVehicle::SetWheelSpin(int wheel, double spin)
{
    if (kit::CarSystem* car = m_Vehicle.GetCarSystem())
        car->SetWheelSpin(wheel, spin);
}

int PhysicsDynamicsVehicle::WheelsOnGround() const
{
    int n = 0;
    // A missing wheel counts as off the ground, since WheelInContact is false for it.
    for (int i = 0; i < 4; ++i)
        n += WheelInContact(i) ? 1 : 0;
    return n;
}

float PhysicsDynamicsVehicle::AcceptedMaxSpeed() const
{
    return m_Vehicle.GetMaxSpeed();
}

void PhysicsDynamicsVehicle::SetConstantForce(const D3DVECTOR& force)
{
    m_Vehicle.SetConstantForce(force);
}
