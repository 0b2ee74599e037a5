// The input manager over the SDL backend with SDL's virtual joysticks, headless.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "input/input_manager.hpp"
#include "plat/input.hpp"
#include "plat/window.hpp"

namespace {

// Gives each test a gamepad and a wheel made from SDL virtual joysticks and an active window
// without a screen. The tests move raw axes through pad and wheel, then let the input manager read
// them through its normal path.
class SdlJoysticks : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_input_backend(plat::InputBackend::Sdl);
        plat::set_window_backend(plat::WindowBackend::Null);
        plat::reset_message_queue();
        w = plat::create_window(plat::WindowParams());
        plat::show_window(w, plat::SW_SHOW); // the application is active from here on
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // Six axes, 15 buttons and no hats. The pad is attached before the wheel, and the tests
        // rely on that order for joystick0 and joystick1.
        pad_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        wheel_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_WHEEL, 3, 8, 0);
        ASSERT_GE(pad_index, 0) << SDL_GetError();
        ASSERT_GE(wheel_index, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(pad_index);
        wheel = SDL_JoystickOpen(wheel_index);
    }
    void TearDown() override
    {
        SDL_JoystickClose(wheel);
        SDL_JoystickClose(pad);
        // The wheel has the higher device index and goes first; detaching the pad before it would
        // shift wheel_index.
        SDL_JoystickDetachVirtual(wheel_index);
        SDL_JoystickDetachVirtual(pad_index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        plat::destroy_window(w);
        plat::reset_message_queue();
        plat::set_window_backend(plat::WindowBackend::Sdl);
    }

    plat::Window* w = nullptr;
    int pad_index = -1, wheel_index = -1;
    SDL_Joystick* pad = nullptr;
    SDL_Joystick* wheel = nullptr;
};

TEST_F(SdlJoysticks, PadAndWheelInSdlOrderPadDigitalWheelAnalog)
{
    CInputManager* m = CInputManager::Instance();
    m->Init(nullptr, nullptr);
    ASSERT_TRUE(m->HasDevice("joystick0"));
    ASSERT_TRUE(m->HasDevice("joystick1"));
    EXPECT_FALSE(m->HasDevice("joystick2"));

    // Both pushed to -32768 read -1; halfway the pad's digital mapping reads nothing
    // while the wheel passes the axis through.
    const struct {
        Sint16 raw;
        float pad_axis, pad_left, wheel_axis, wheel_left;
    } cases[] = {{-32768, -1.0f, 1.0f, -1.0f, 1.0f}, {-16384, 0.0f, 0.0f, -0.5f, 0.5f}, {0, 0.0f, 0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualAxis(pad, 0, c.raw);
        SDL_JoystickSetVirtualAxis(wheel, 0, c.raw);
        m->Update();
        EXPECT_NEAR(m->GetCommandValue("CM_JOY_X_AXIS", "joystick0"), c.pad_axis, 1e-3f) << c.raw;
        EXPECT_NEAR(m->GetCommandValue("CM_JOY_LEFT", "joystick0"), c.pad_left, 1e-3f) << c.raw;
        EXPECT_NEAR(m->GetCommandValue("CM_JOY_X_AXIS", "joystick1"), c.wheel_axis, 1e-3f) << c.raw;
        EXPECT_NEAR(m->GetCommandValue("CM_JOY_LEFT", "joystick1"), c.wheel_left, 1e-3f) << c.raw;
    }
    // SDL counts buttons from 0 and the commands from 1, so index 2 is CM_JOY_BUTTON3.
    SDL_JoystickSetVirtualButton(wheel, 2, 1);
    m->Update();
    EXPECT_EQ(m->GetCommandValue("CM_JOY_BUTTON3", "joystick1"), 1.0f);
    // Exit comes before TearDown closes and detaches the joysticks the manager has been reading.
    m->Exit();
}

TEST_F(SdlJoysticks, WithForceFeedbackNeitherIsListed)
{
    CInputManager* m = CInputManager::Instance();
    // Has to be set before Init, where the list of devices is made. The virtual joysticks offer no
    // force feedback, so they are left out while keyboard and mouse stay.
    m->SetForceFeedback(true);
    m->Init(nullptr, nullptr);
    EXPECT_FALSE(m->HasDevice("joystick0"));
    EXPECT_TRUE(m->HasDevice("keyboard0"));
    EXPECT_TRUE(m->HasDevice("mouse0"));
    m->Exit();
}

} // namespace
