// The player's car driven through the game's input binding.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/controls/input.hpp"
#include "plat/input.hpp"
#include "plat/window.hpp"
#include "player_fixture.hpp"

namespace {

using gametest::PlayerCar;

// The whole path from the window's keys to the car on the generated stage: the SDL input
// backend reads the window layer's keys through the generated GAME.INI's bindings, the
// car's handler hands them to the binding, and the car drives.
TEST_F(PlayerCar, WindowKeysDriveTheCarUpPast50AndUpWithLeftTurnsLeft)
{
    plat::set_input_backend(plat::InputBackend::Sdl);
    plat::set_window_backend(plat::WindowBackend::Null);
    plat::reset_message_queue();
    plat::Window* w = plat::create_window(plat::WindowParams());
    plat::show_window(w, plat::SW_SHOW);
    CGameInputManager::Instance()->Init(nullptr);
    init_player_car();
    for (int frame = 0; frame < 50; ++frame) // held until the race starts
        Frame();
    g_GameState = GS_RACING;
    g_PlayerControlsEnabled = 1;
    g_DrivingEnabled = 1;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            CGameInputManager::Instance()->Update();
            Frame();
        }
    };

    plat::inject_key(w, plat::VK_UP, true);
    int top = 0;
    for (int i = 0; i < 300 && top <= 50; ++i) {
        frames(1);
        top = std::max(top, player_info.speed);
    }
    EXPECT_GT(top, 50) << "km/h";
    EXPECT_EQ(player_info.controls.m_Gas, 100.0f);

    // Up and Left: the nose swings to the left of where it pointed (the car's +x is its right).
    const D3DMATRIX before = Car().m_physics->GetMatrix();
    plat::inject_key(w, plat::VK_LEFT, true);
    frames(25);
    EXPECT_LT(player_info.controls.m_Steer, 0.0f);
    const D3DMATRIX after = Car().m_physics->GetMatrix();
    const float to_right = after._31 * before._11 + after._33 * before._13;
    EXPECT_LT(to_right, -0.05f) << "turned left";

    plat::inject_key(w, plat::VK_LEFT, false);
    plat::inject_key(w, plat::VK_UP, false);
    frames(1);
    EXPECT_EQ(player_info.controls.m_Gas, 0.0f);
    CGameInputManager::Instance()->Exit();
    plat::destroy_window(w);
    plat::reset_message_queue();
    plat::set_input_backend(plat::InputBackend::Sdl);
}

} // namespace
