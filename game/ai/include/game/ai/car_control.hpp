#pragma once
// AI car control: from an agent's wish (reach this point, hold that speed) to the car's
// input record, the curve look-ahead along the waypoints, repositioning a loose or stuck
// racer, the turbo units and the per-frame application of the controls.
#include "game/race/car_controls.hpp"
#include "shared/singleton.hpp"

// Brake and gas strength per AI car class (curvedata.ini).
class CAICarClassForces : public Singleton<CAICarClassForces, true> {
public:
    void Init();
    float GetBrakeForce(int carClass) const { return m_BrakeForce[carClass]; }
    float GetGasForce(int carClass) const { return m_GasForce[carClass]; }

private:
    friend class Singleton<CAICarClassForces, true>;
    CAICarClassForces();
    float m_BrakeForce[5];
    float m_GasForce[5];
};

// The race load's step: the forces read.
void init_ai_car_class_forces();

// Angle units (4096 a turn) from the car's heading to the point, turned into the front half
// when the point lies behind; sets m_TargetBehind of the car's agent. Positive: right.
int GetSteeringAngle(int object, float x, float y, float z);
void SteerToPosition(int agent, float x, float y, float z);
void SetCarSpeed(int agent, float targetSpeed);
// The look-ahead target speed over `waypointCount` waypoints (m/s).
float GetTargetSpeed(int agent, int waypointCount);
void SetRacerSpeed(int agent);
// `waypoint` is not read.
void DriveToPosition(int agent, int waypoint, float x, float y, float z);
// A racer whose really-stuck flag is set is put back on the road (reposition_on_road,
// throttled); the flag, its turned-round and stuck times go and its stuck check starts from
// where it now stands. Whether it was moved (not for another agent, a clear flag, or the
// throttle's second).
bool reposition_really_stuck_racer(CAIObject& agent);
// The short-term correction, the turbo, the controls put on the car (drive_car_controls),
// and no backing up outside BREAK_FREE (the super cop may).
void UpdateCarControls(int agent);
// The controls put on a car: a physics vehicle runs the vehicle dynamics; a plain body (a
// police car taking its path) is moved by the path cars' simple force model, its steering
// the controls' share of full lock.
void drive_car_controls(int object, CCarControls& controls);
void UpdateTurbo(int agent);
bool IsRacerBraking(int racer);
// Direction of a point relative to the car's yaw, 0..4095 (0 ahead, 1024 left, 3072 right).
int GetAngleToPosition(int object, float x, float y, float z);
void DrawCarControls(const CCarControls& controls, int object);

// Tests: the shared turbo tick and the brake-force factor read again.
void reset_car_control_for_tests();
