#pragma once
// Vehicles: a body, four wheels, a car system (suspension, steering, wheel torques) and a
// drive train turning gas, brake and handbrake into gear, RPM and torques.
//
// Wheels 0 and 1 are the front wheels, 2 and 3 the rear; 0 and 2 on the body's -x side.
// The car system is a PhysicalRayController whatever the ray-cast byte says. What it does
// with the template's values:
// - spring constant N/m, spring damping (extending) and compression damping N s/m;
// - the fourth suspension value: the largest force one spring gives, N;
// - stabilizer: anti-roll force per metre of compression gap between an axle's wheels;
// - car-system factor: the suspension travel each way from the rest position, metres;
// - extra gravity: factor x body mass x g, pushed downwards at a point `height` game
//   units above the mass centre; the springs' pre-tension carries it too, so a resting
//   car sits at its wheel offsets;
// - the two further values are kept, not used.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/objects.hpp"

class PhysicalRayController;

struct VehicleObjectTemplate {
    VehicleObjectTemplate();

    PhysicalObjectTemplate body;
    PhysicalObjectTemplate wheels[4];
    D3DVECTOR wheelOffsets[4]; // game units, body axes
    std::uint8_t rayCastWheels = 0;
    float carSystemFactor = 0.1f;
    float extraGravityHeight = 2.0f;
    float extraGravityFactor = 1.5f;
    float springConstant[4] = {15000, 15000, 15000, 15000};
    float springDamping[4] = {8000, 8000, 8000, 8000};
    float compressionDamping[4] = {1600, 1600, 1600, 1600};
    float suspensionMaxForce[4] = {8000, 8000, 8000, 8000};
    float stabilizer[2] = {10000, 10000};
    float further[2] = {0.6108652f, 30.0f};
    float horsepower = 120;
    float maxRPM = 4000;
    float minRPM = 1500;
    float frontDriveShare = 0.75f;
    float frontBrakePower = 0.5f;
    float rearBrakePower = 1.5f;
    float handbrakePower = 10.5f;
    float maxSpeed = 180; // km/h
    float axleRatio = 3.8f;
    std::int32_t numberOfGears = 5;
    float gearRatios[6] = {2.8f, 2.2f, 1.3f, 1.0f, 0.8f, 0.0f};
    // Front ParA..ParD, front factor, rear ParA..ParD, rear factor.
    float tyre[10] = {};
    float rotationClip[6] = {};    // speed xyz, acceleration xyz
    float translationClip[6] = {}; // speed xyz, acceleration xyz
    // Body inertia: with the default-inertia flag the geometry's inertia times these
    // values, else these values in kg m^2.
    float inertia[3] = {1, 1, 1};
    std::uint8_t defaultInertia = 1;
};

class VehicleObject : public RealObject {
public:
    VehicleObject();
    ~VehicleObject() override;
    using RealObject::Init;
    void MoveToMatrix(const D3DVECTOR& a_Position, const D3DMATRIX& a_Matrix) override;
    void MoveTo(const D3DVECTOR& a_Position, const D3DVECTOR& a_Angles) override;
    virtual void Init(const VehicleObjectTemplate& a_Template, const D3DVECTOR& a_Position);

    void SetSpringConstant(int a_Wheel, float a_Value);
    void SetSpringDamping(int a_Wheel, float a_Value);
    void SetSpringCompressionDamping(int a_Wheel, float a_Value);
    void SetStabilizer(int a_Axle, float a_Value);
    void SetFrontBrakePower(float a_Value) { m_FrontBrakePower = a_Value; }
    void SetRearBrakePower(float a_Value) { m_RearBrakePower = a_Value; }
    void SetHandbrakePower(float a_Value) { m_HandbrakePower = a_Value; }
    void SetAxleRatio(float a_Value) { m_AxleRatio = a_Value; }
    void SetFrontDriveShare(float a_Value) { m_FrontDriveShare = a_Value; }
    void SetHorsepower(float a_Value) { m_Horsepower = a_Value; }
    void SetMaxRPM(float a_Value) { m_MaxRPM = a_Value; }
    void SetMinRPM(float a_Value) { m_MinRPM = a_Value; }
    // Max speed (km/h) = the smaller of the value and the absolute max speed.
    void SetMaxSpeed(float a_Value);
    // Stored when at most 6 (and at least 1).
    void SetNumberOfGears(int a_Count);
    // Stored for gears 0..5 and ratios of 0 or more.
    void SetGearRatio(int a_Gear, float a_Ratio);
    void SetFrontWheelParA(float a_Value) { m_Tyre[0] = a_Value; }
    void SetFrontWheelParB(float a_Value) { m_Tyre[1] = a_Value; }
    void SetFrontWheelParC(float a_Value) { m_Tyre[2] = a_Value; }
    void SetFrontWheelParD(float a_Value) { m_Tyre[3] = a_Value; }
    void SetFrontWheelFactor(float a_Value) { m_Tyre[4] = a_Value; }
    void SetRearWheelParA(float a_Value) { m_Tyre[5] = a_Value; }
    void SetRearWheelParB(float a_Value) { m_Tyre[6] = a_Value; }
    void SetRearWheelParC(float a_Value) { m_Tyre[7] = a_Value; }
    void SetRearWheelParD(float a_Value) { m_Tyre[8] = a_Value; }
    void SetRearWheelFactor(float a_Value) { m_Tyre[9] = a_Value; }
    // The wheels' mean height, kept in the float user value.
    void SetMeanWheelHeight(float a_Value) { SetUserValue(a_Value); }
    // Rotation limits of the body per body axis (rad/s and change per internal step);
    // any 0 gives (10, 10, 10) and (0.45, 0.0825, 0.45).
    void SetRotationClip(float a_SX, float a_SY, float a_SZ, float a_AX, float a_AY, float a_AZ);
    // The velocity clip of ClipTranslation; any 0 gives (80, 30, 80) and (12.5, 10, 12.5).
    void SetTranslationClip(float a_SX, float a_SY, float a_SZ, float a_AX, float a_AY, float a_AZ);

    float GetRPM() const { return m_RPM; }
    int GetGear() const { return m_Gear; }
    float GetMaxSpeed() const { return m_MaxSpeed; }
    float GetAbsoluteMaxSpeed() const { return m_AbsoluteMaxSpeed; }
    float GetAverageWheelRadius() const { return m_AverageWheelRadius; }
    int GetNumberOfGears() const { return m_NumberOfGears; }
    float GetGearRatio(int a_Gear) const { return a_Gear >= 0 && a_Gear < 6 ? m_GearRatios[a_Gear] : 0.0f; }
    float GetTyreValue(int a_Index) const { return a_Index >= 0 && a_Index < 10 ? m_Tyre[a_Index] : 0.0f; }
    float GetMeanWheelHeight() const { return GetUserValue(); }
    float GetBodyDamping() const { return m_BodyDamping; }
    bool IsLocked() const { return m_Lock != 0; }
    bool IsRearLocked() const { return m_RearLock != 0; }
    const float* GetRotationClip() const { return m_RotationClip; }
    const float* GetTranslationClip() const { return m_TranslationClip; }
    std::uint8_t& WheelOnGround(int a_Wheel) { return m_OnGround[a_Wheel & 3]; }
    // The wheels whose rays found the ground in the last step (a car system without rays
    // counts the on-ground flags).
    int WheelsOnGround() const;

    // Wheel n's spin about its axle (0 outside 0..3), bounding radius in physics units
    // (1.0 outside), stored offset ((0, 0, 0) outside).
    float GetWheelSpin(int a_Wheel) const;
    float GetWheelRadius(int a_Wheel) const;
    D3DVECTOR GetWheelOffset(int a_Wheel) const;
    RealObject* GetWheel(int a_Wheel) const { return a_Wheel >= 0 && a_Wheel < 4 ? m_Wheels[a_Wheel] : nullptr; }
    kit::CarSystem* GetCarSystem() const { return m_CarSystem; }
    // The skid flag of each wheel (one byte a wheel): written for the player's car by the
    // dynamics step, 0 while the wheel is off the ground or against a wall; the skid marks
    // are drawn only under wheels whose flag is set.
    std::uint8_t wheel_skid_flags[4] = {0, 0, 0, 0};

    // Test seam: the vehicle drives another car system (not owned).
    void UseCarSystem(kit::CarSystem* a_System) { m_CarSystem = a_System; }

    // Steering: front wheel angle in radians, > 0 to the right.
    void SetCarSystemInput(float a_Steering);
    // Gas and brake 0..100; returns true when the gear changed.
    bool UpdateGearbox(float a_Gas, float a_Brake, bool a_Handbrake, bool a_Turbo);
    // The brake at a standstill drives the car backward, as a reverse gear of the first
    // gear's ratio: it pushes only while the car reverses slower than this (m/s), the speed
    // at which the engine's max RPM turns the wheels in first gear (no faster than the max
    // speed).
    float GetReverseTopSpeed() const;
    void UpdateBrakes(float a_Brake, bool a_Handbrake);
    // Limits the body's velocity per world axis to the translation clip, the change per
    // call to 0.4, 0.35 and 0.4 x its acceleration (the full acceleration when the
    // change reverses), and writes it back.
    void ClipTranslation();

private:
    float WheelMass() const;
    void MoveWheels();

    kit::CarSystem* m_CarSystem = nullptr;
    RealObject* m_Wheels[4] = {};
    D3DVECTOR m_WheelOffsets[4];
    float m_AverageWheelRadius = 0;
    float m_Further[2] = {};
    float m_Horsepower = 0, m_MaxRPM = 0, m_MinRPM = 0, m_FrontDriveShare = 0;
    float m_FrontBrakePower = 0, m_RearBrakePower = 0, m_HandbrakePower = 0;
    float m_MaxSpeed = 0;
    float m_AxleRatio = 0;
    float m_GearRatios[6] = {};
    float m_RPM = 0;
    std::uint8_t m_Lock = 0;
    float m_AbsoluteMaxSpeed = 0;
    int m_NumberOfGears = 5;
    float m_Tyre[10] = {};
    int m_Gear = 0;
    std::uint8_t m_RearLock = 0;
    std::uint8_t m_OnGround[4] = {1, 1, 1, 1};
    float m_BodyDamping = 0;
    float m_Old[4] = {}, m_Prev[4] = {};
    float m_RotationClip[6] = {};
    float m_TranslationClip[6] = {};
    // The wheels' contacts of the last step (what the contact feed saw).
    std::vector<kit::Object*> m_Touching[4];
    // Scratch of the contact feed: the wheels' touches and what a wheel touches now.
    std::vector<kit::Environment::Touch> m_Touches[4];
    std::vector<kit::Object*> m_Seen;
    std::shared_ptr<bool> m_Alive;
};

// The ray-cast car system of a vehicle: casts its wheels' rays through the world (the
// body's group filters them) and places the wheel objects after every step.
class PhysicalRayController : public kit::RaycastCar {
public:
    PhysicalRayController(kit::Environment& a_Env, const kit::CarSetup& a_Setup, std::uint32_t a_Group);
    void CastRays(int a_Count, const kit::Ray* a_Rays, kit::WheelHit* a_Hits) override;
    void PlaceWheels() override;

private:
    // The cosine and sine of a wheel's last steering angle: the angle stays the same for
    // many steps (always for wheels that do not steer), so they are kept until its bits
    // change.
    struct SteerTurn {
        std::uint64_t angleBits = 0;
        bool known = false;
        double cosine = 1, sine = 0;
    };
    const SteerTurn& TurnFor(int a_Wheel, double a_Angle);

    std::uint32_t m_Group;
    std::vector<SteerTurn> m_Steer; // one per wheel
};
