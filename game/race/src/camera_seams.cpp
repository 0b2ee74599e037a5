// Stand-ins for the cameras' calls into parts not built yet; see camera_seams.hpp.
#include "game/race/camera_seams.hpp"

#include "game/controls/input.hpp"
#include "vezaroz/gfx.hpp"

CameraSeams& camera_seams()
{
    static CameraSeams seams;
    return seams;
}

void reset_camera_seams_for_tests()
{
    camera_seams() = CameraSeams();
}

void seam_set_damaged_parts_active(int object, int active)
{
    camera_seams().calls.push_back("damaged parts " + std::to_string(object) + " " + std::to_string(active));
}

void seam_update_moving_sky_position(float value)
{
    auto& values = camera_seams().sky_values;
    if (values.size() < 100000)
        values.push_back(value);
}

bool seam_is_action_active(const char* action)
{
    if (camera_seams().scripted_input)
        return camera_seams().held_actions.count(action) != 0;
    return CGameInputManager::Instance()->IsActionActive(action);
}

D3DVECTOR seam_mouse_move()
{
    if (camera_seams().scripted_input)
        return camera_seams().mouse_move;
    return CGameInputManager::Instance()->GetMouse().GetMove();
}

void seam_pump_window_messages()
{
    if (camera_seams().pump) {
        camera_seams().pump();
        return;
    }
    handle_win_messages();
}
