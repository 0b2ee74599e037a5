// What the cameras read of the game's input and the window; see camera_seams.hpp.
#include "game/race/camera_seams.hpp"

#include "game/race/stand_ins.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// Supplies the cameras with input and message pumping, either scripted or real. With
// scripted_input set, the seams object answers; otherwise the installed callbacks do, and a null
// callback reads as not held or no movement.
CameraInput g_Input;

} // namespace

CameraSeams& camera_seams()
{
    static CameraSeams seams;
    return seams;
}

void reset_camera_seams_for_tests()
{
    // Recording is switched on and the seams return to their defaults, but g_Input stays
    // installed.
    set_stand_in_recording(true);
    camera_seams() = CameraSeams();
}

void set_camera_input(const CameraInput& input)
{
    g_Input = input;
}

bool seam_is_action_active(const char* action)
{
    if (camera_seams().scripted_input)
        return camera_seams().held_actions.count(action) != 0;
    return g_Input.is_action_active != nullptr && g_Input.is_action_active(action);
}

D3DVECTOR seam_mouse_move()
{
    if (camera_seams().scripted_input)
        return camera_seams().mouse_move;
    return g_Input.mouse_move != nullptr ? g_Input.mouse_move() : D3DVECTOR{0.0f, 0.0f, 0.0f};
}

void seam_pump_window_messages()
{
    // An installed pump replaces the window's message handling entirely.
    if (camera_seams().pump) {
        camera_seams().pump();
        return;
    }
    handle_win_messages();
}
