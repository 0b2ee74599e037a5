#pragma once
// Stand-ins for what the cameras need of parts not built yet or not started in tests: the
// car damage model, the moving sky, and the input binding's actions and mouse (real, unless a test
// scripts them). Each is one function that the owning part replaces. docs/ARCHITECTURE.md lists them under "What ruzi
// still stands in for".
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

// CCarDamageManager::SetDamagedPartsActive; recorded.
void seam_set_damaged_parts_active(int object, int active);
// update_moving_sky_position (value -1 .. 1); recorded.
void seam_update_moving_sky_position(float value);
// CGameInputManager::IsActionActive and CGameMouse::GetMove; scripted in tests.
bool seam_is_action_active(const char* action);
D3DVECTOR seam_mouse_move();
// One pass of the window's message pump while a wait polls the keys (handle_win_messages);
// tests run their own step instead.
void seam_pump_window_messages();

// Tests: scripted answers and what the stand-ins were asked.
struct CameraSeams {
    bool scripted_input = false; // true: actions and mouse come from below
    std::set<std::string> held_actions;
    D3DVECTOR mouse_move{0.0f, 0.0f, 0.0f};
    std::function<void()> pump; // set: runs in place of the window's pump
    std::vector<float> sky_values;
    std::vector<std::string> calls;
};
CameraSeams& camera_seams();
void reset_camera_seams_for_tests();
