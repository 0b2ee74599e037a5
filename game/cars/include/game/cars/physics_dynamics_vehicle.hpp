#pragma once
// The dynamics step's calls on a physics vehicle: its body stands for the main object
// (forward speed, inverse mass, constant force), its wheels' contacts for the ground, its
// car system for friction, spin and down force.
#include "game/cars/car_dynamics.hpp"

class VehicleObject;

class PhysicsDynamicsVehicle : public DynamicsVehicle {
public:
    explicit PhysicsDynamicsVehicle(VehicleObject& vehicle) : m_Vehicle(vehicle) {}

    float ForwardSpeed() const override;
    float InverseMass() const override;
    D3DVECTOR WheelVelocity(int wheel) const override;
    D3DVECTOR WheelAxle(int wheel) const override;
    float TyreValue(int index) const override;
    int WheelContactCount(int wheel) const override;
    bool WheelInContact(int wheel) const override;
    D3DVECTOR WheelContactNormal(int wheel) const override;
    void SetWheelSkidFlag(int wheel, std::uint8_t flag) override;
    void SetWheelFriction(int wheel, double friction) override;
    void ScaleHorizontalVelocity(double factor) override;
    void UpdateGearbox(float gas, float brake, bool handbrake, bool turbo) override;
    void SetCarSystemInput(float steering) override;
    // For the coming frame: the frame clock's time step.
    void ApplyDownForce(float force) override;
    void ClipTranslation() override;
    void SetFrontDriveShare(float share) override;
    double WheelSpin(int wheel) const override;
    void SetWheelSpin(int wheel, double spin) override;
    // Wheels whose contact flag is set.
    int WheelsOnGround() const override;
    float AcceptedMaxSpeed() const override;
    void SetConstantForce(const D3DVECTOR& force) override;

    VehicleObject& Vehicle() const { return m_Vehicle; }

private:
    // A world vector (game axes) in the body's axes.
    D3DVECTOR ToCarAxes(const D3DVECTOR& world) const;

    VehicleObject& m_Vehicle;
};
