#include "game/cars/scripted_driver.hpp"

#include <algorithm>
#include <cmath>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/cars/reposition.hpp"
#include "game/race/car_controls.hpp"

namespace {

constexpr float kFullLockAngle = 0.5f; // radians off the nose that give full lock
constexpr float kBrakeMarginKmh = 5.0f;
constexpr float kStandingSpeed = 1.0f; // m/s

float dot_xz(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.z * b.z;
}

} // namespace

void scripted_drive_controls(const ScriptedDriveView& view, CCarControls& controls)
{
    const D3DVECTOR to{view.target.x - view.position.x, 0.0f, view.target.z - view.position.z};
    const float angle = std::atan2(dot_xz(to, view.right), dot_xz(to, view.forward));
    controls.SetSteer(std::clamp(angle / kFullLockAngle, -1.0f, 1.0f) * 100.0f);

    const float kmh = view.speed * 3.6f;
    const float gap = view.target_kmh - kmh;
    controls.SetHandbrake(false);
    controls.SetTurbo(false);
    if (gap >= 0.0f) {
        controls.SetGas(std::clamp(gap * 10.0f, 20.0f, 100.0f));
        controls.SetBrake(0.0f);
    } else if (-gap >= kBrakeMarginKmh) {
        controls.SetGas(0.0f);
        controls.SetBrake(std::clamp(-gap * 5.0f, 0.0f, 100.0f));
    } else {
        controls.SetGas(0.0f);
        controls.SetBrake(0.0f);
    }
}

void scripted_drive(int object, float target_kmh, int lane, int side, CCarControls& controls, float aside)
{
    if (main_objects.status() != 1 || object < 0 || object >= main_objects.size())
        return;
    const c_obj_main& o = main_objects[object];
    if (!o.m_physics || o.m_chunk < 0)
        return;
    const D3DMATRIX m = o.m_physics->GetMatrix();
    ScriptedDriveView view;
    view.position = o.m_physics->GetPosition();
    view.right = D3DVECTOR{m.m(0, 0), m.m(0, 1), m.m(0, 2)};
    view.forward = D3DVECTOR{m.m(2, 0), m.m(2, 1), m.m(2, 2)};
    const D3DVECTOR v = o.m_physics->GetVelocity();
    view.speed = v.x * view.forward.x + v.y * view.forward.y + v.z * view.forward.z;
    rceng_get_waypoint_position(&view.target, rceng_wrap_chunk(o.m_chunk + 2), lane, side);
    if (aside != 0.0f) {
        // Across the road: square to the way from the waypoint a chunk before the target.
        D3DVECTOR before;
        rceng_get_waypoint_position(&before, rceng_wrap_chunk(o.m_chunk + 1), lane, side);
        const float fx = view.target.x - before.x;
        const float fz = view.target.z - before.z;
        const float length = std::sqrt(fx * fx + fz * fz);
        if (length > 0.0f) {
            view.target.x += fz / length * aside;
            view.target.z -= fx / length * aside;
        }
    }
    view.target_kmh = target_kmh;
    scripted_drive_controls(view, controls);
}

bool scripted_drive_unstick(int object, float frame_time, float& stood)
{
    if (main_objects.status() != 1 || object < 0 || object >= main_objects.size())
        return false;
    const c_obj_main& o = main_objects[object];
    if (!o.m_physics || o.m_chunk < 0)
        return false;
    const D3DVECTOR v = o.m_physics->GetVelocity();
    if (std::hypot(v.x, v.z) >= kStandingSpeed) {
        stood = 0.0f;
        return false;
    }
    stood += frame_time;
    if (stood <= kScriptedStuckSeconds || !reposition_on_road(object, o.m_chunk, 1))
        return false;
    stood = 0.0f;
    return true;
}
