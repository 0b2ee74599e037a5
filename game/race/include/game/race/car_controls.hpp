#pragma once
// The input record through which every car is driven: the player's binding and the AI
// write it, the per-car dynamics step reads it once a frame.
#include <cstdint>

class VehicleObject;

class CCarControls {
public:
    CCarControls() { Reset(); }

    void Reset();
    void SetSteer(float value); // -100..100
    void AddSteer(float delta);
    void SetBrake(float value); // 0..100
    void AddBrake(float delta);
    void SetGas(float value); // 0..100
    void AddGas(float delta);
    void SetHandbrake(bool on) { m_Handbrake = on ? 1 : 0; }
    void SetTurbo(bool on) { m_Turbo = on ? 1 : 0; }
    void SetSkidLevel(int level); // 0..10
    // A negative type ends the program through the engine's assertion box.
    void SetDynamicsType(int type);

    // Counts the vehicle's wheels on the ground: none adds the frame time to the airborne
    // time, any sets it to 0.
    void UpdateAirTime(const VehicleObject* vehicle);
    // The same from the number of wheels on the ground and the frame time in seconds.
    void UpdateAirTime(int wheels_on_ground, float frame_time);
    float GetAirTime() const { return m_AirTime; }

    // Read directly by the dynamics step, the player car and the AI; written only
    // through the setters.
    float m_Steer;
    float m_Brake;
    float m_Gas;
    std::int32_t m_SkidLevel;
    std::uint8_t m_Handbrake;
    std::uint8_t m_Turbo;
    std::int32_t m_DynamicsType; // -1 until given

private:
    float m_AirTime;
};
