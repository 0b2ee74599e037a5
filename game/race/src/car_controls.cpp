/*
 * Holds one car's driving inputs and keeps them in range: steering in -100 to 100, brake and gas
 * in 0 to 100, skid level in 0 to 10.
 */
#include "game/race/car_controls.hpp"

#include <algorithm>

#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "physics/vehicle.hpp"
#include "shared/utils.hpp"

void CCarControls::Reset()
{
    m_Steer = 0.0f;
    m_Brake = 0.0f;
    m_Gas = 0.0f;
    m_SkidLevel = 0;
    m_Handbrake = 0;
    m_Turbo = 0;
    m_DynamicsType = -1;
    m_AirTime = 0.0f;
}

void CCarControls::SetSteer(float value)
{
    m_Steer = Clamp(value, -100.0f, 100.0f);
}

void CCarControls::AddSteer(float delta)
{
    // Going through SetSteer keeps the sum clamped: 90 plus 20 stores 100, and the excess is
    // dropped.
    SetSteer(m_Steer + delta);
}

void CCarControls::SetBrake(float value)
{
    m_Brake = Clamp(value, 0.0f, 100.0f);
}

void CCarControls::AddBrake(float delta)
{
    SetBrake(m_Brake + delta);
}

void CCarControls::SetGas(float value)
{
    m_Gas = Clamp(value, 0.0f, 100.0f);
}

void CCarControls::AddGas(float delta)
{
    SetGas(m_Gas + delta);
}

void CCarControls::SetSkidLevel(int level)
{
    m_SkidLevel = std::clamp(level, 0, 10);
}

void CCarControls::SetDynamicsType(int type)
{
    assertion_failure(type >= 0, "(%s):%d Illegal dynamics type given: %d\n", __FILE__, __LINE__, type);
    // A negative type is not stored here, so the -1 from Reset stays until a valid type arrives.
    if (type >= 0)
        m_DynamicsType = type;
}

void CCarControls::UpdateAirTime(const VehicleObject* vehicle)
{
    // Without a vehicle, 4 wheels count as grounded, which resets the air time.
    UpdateAirTime(vehicle != nullptr ? vehicle->WheelsOnGround() : 4, g_timer.get_frame_time());
}

void CCarControls::UpdateAirTime(int wheels_on_ground, float frame_time)
{
    if (wheels_on_ground == 0)
        m_AirTime += frame_time;
    else
        m_AirTime = 0.0f;
}
