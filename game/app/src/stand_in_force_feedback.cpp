// The program's force feedback; see stand_in_force_feedback.hpp.
#include "game/app/stand_in_force_feedback.hpp"

#include <algorithm>
#include <cmath>

#include "engine/obj_main.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/player.hpp"
#include "game/cars/upgrades.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/player_info.hpp"
#include "input/force_feedback.hpp"
#include "input/input_manager.hpp"
#include "physics/vehicle.hpp"

namespace {

// Seconds gathered since the effects were last updated; it lives across frames.
float g_ForceFeedbackTime = 0.0f;
constexpr float kForceFeedbackStep = 0.2f;
// Serves both as the cap on the speed and as the full scale sent with it, so their ratio stays
// between 0 and 1.
constexpr int kFullScaleSpeed = 50;

} // namespace

void seam_force_feedback_reacquire()
{
    // The effects are stopped before the device is acquired again; my_handle_win_msg asks for this
    // after the window was inactive.
    StopAllForceFeedbackEffects();
    AcquireForceFeedbackDevice();
}

void seam_stop_force_feedback()
{
    StopAllForceFeedbackEffects();
}

bool seam_force_feedback_on()
{
    return CInputManager::Instance()->HasForceFeedback();
}

void seam_force_feedback_frame(float frame_time)
{
    g_ForceFeedbackTime += frame_time;
    // Ten 20 ms frames reach 0.2 s although their float sum falls a rounding short.
    if (g_ForceFeedbackTime + 1e-5f < kForceFeedbackStep)
        return;
    // Set to zero rather than reduced by the step: a frame of 0.35 s gives one update and drops
    // the other 0.15 s. As this comes before the checks below, a failed check also waits a full
    // step.
    g_ForceFeedbackTime = 0.0f;
    const int index = player_info.object;
    if (main_objects.status() != 1 || index < 0 || index >= main_objects.size())
        return;
    // The cast gives null both for an object without physics and for one whose physics is not a
    // vehicle.
    auto* vehicle = dynamic_cast<VehicleObject*>(main_objects[index].m_physics);
    if (vehicle == nullptr)
        return;
    const int type = player_info.controls.m_DynamicsType;
    const int level = std::clamp(get_car_upgrade_level(player_info.car_type), 0, 4);
    // A type outside the dynamics table gives a full scale of 0 instead of a lookup.
    const int full = type >= 0 && type < kVehicleDynamicsCount ? static_cast<int>(get_vehicle_max_rpm(type, level)) : 0;
    int s[4];
    for (int w = 0; w < 4; ++w)
        s[w] = get_wheel_surface(w, index, vehicle);
    // Reversing counts like driving forward, and fractions are cut: -12.7 gives 12, and -63.8
    // gives 63, capped to 50.
    const int speed = std::min(static_cast<int>(std::fabs(player_forward_speed(index))), kFullScaleSpeed);
    UpdateEngineEffect(static_cast<int>(vehicle->GetRPM()), full, 1, true);
    UpdateSurfaceEffect(s[0], s[1], s[2], s[3], static_cast<float>(speed), static_cast<float>(kFullScaleSpeed), true);
    UpdateSpringEffect(s[0], s[1], s[2], s[3], true);
}

void reset_force_feedback_frame_for_tests()
{
    g_ForceFeedbackTime = 0.0f;
}
