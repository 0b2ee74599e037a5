#pragma once
// What the cameras read of the game's input and the window: the input binding's actions and
// mouse movement (installed by the binding when it starts, game/controls/input.hpp; without
// it no action is held and the mouse does not move) and the window's message pump; tests
// script all three. The stand-ins the cameras call are in stand_in_damage.hpp and
// stand_in_effects.hpp.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

// The input binding's answers, installed by the binding.
struct CameraInput {
    bool (*is_action_active)(const char* action) = nullptr;
    D3DVECTOR (*mouse_move)() = nullptr;
};
void set_camera_input(const CameraInput& input);

// CGameInputManager::IsActionActive and CGameMouse::GetMove through the installed binding;
// scripted in tests.
bool seam_is_action_active(const char* action);
D3DVECTOR seam_mouse_move();
// One pass of the window's message pump while a wait polls the keys (handle_win_messages);
// tests run their own step instead.
void seam_pump_window_messages();

// Tests: scripted answers and what the cameras' stand-ins were asked (kept while recording
// is on: stand_ins.hpp; reset_camera_seams_for_tests turns it on).
struct CameraSeams {
    bool scripted_input = false; // true: actions and mouse come from below
    std::set<std::string> held_actions;
    D3DVECTOR mouse_move{0.0f, 0.0f, 0.0f};
    std::function<void()> pump; // set: runs in place of the window's pump
    std::vector<std::string> calls;
};
CameraSeams& camera_seams();
void reset_camera_seams_for_tests();
