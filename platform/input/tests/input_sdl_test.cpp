// The SDL backend headless: keys through the window layer's key state, virtual joysticks.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "plat/input.hpp"
#include "plat/window.hpp"

namespace {

using plat::InputKind;
using plat::InputResult;

// Runs the SDL input backend against a window of the Null backend. The tests inject keys and
// activation through that window, and push wheel events or attach virtual joysticks through SDL
// itself.
class SdlInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_input_backend(plat::InputBackend::Sdl);
        // The window backend must be chosen before create_window below, and TearDown puts the SDL
        // one back after the window is destroyed.
        plat::set_window_backend(plat::WindowBackend::Null);
        plat::reset_message_queue();
        plat::WindowParams p;
        w = plat::create_window(p);
        // A fatal failure here keeps the test body from running, so the tests use w without
        // checking it again.
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        plat::destroy_window(w);
        plat::reset_message_queue();
        plat::set_window_backend(plat::WindowBackend::Sdl);
    }
    plat::Window* w = nullptr;
};

TEST_F(SdlInput, KeyboardReadsTheWindowKeyStateOnlyWithFocus)
{
    auto sys = plat::create_input_system();
    ASSERT_TRUE(sys);
    std::vector<plat::InputDeviceCaps> list;
    ASSERT_TRUE(sys->enumerate(InputKind::Keyboard, false, list));
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(sys->enumerate(InputKind::Mouse, false, list));
    ASSERT_EQ(list.size(), 1u);
    auto kb = sys->create_device(InputKind::Keyboard, false, 0);
    ASSERT_TRUE(kb);
    // The same device object is acquired again after the window shows, so a refused acquire must
    // leave it usable.
    EXPECT_FALSE(kb->acquire()) << "no window has shown yet";
    plat::show_window(w, plat::SW_SHOW);
    ASSERT_TRUE(kb->acquire());

    struct Case {
        int vk;
        std::vector<int> codes; // key codes that read down
    };
    // Return is one virtual key but must set two codes, so its case expects a count of 2. The sums
    // name keys by offset: VK_NUMPAD0 + 7 is the pad's 7 and VK_F1 + 10 is F11.
    const Case cases[] = {
        {plat::VK_LEFT, {0xCB}},
        {plat::VK_UP, {0xC8}},
        {plat::VK_ESCAPE, {0x01}},
        {plat::VK_RETURN, {0x1C, 0x9C}},
        {plat::VK_LCONTROL, {0x1D}},
        {plat::VK_RMENU, {0xB8}},
        {'A', {0x1E}},
        {'0', {0x0B}},
        {plat::VK_NUMPAD0 + 7, {0x47}},
        {plat::VK_F13, {0x64}},
        {plat::VK_APPS, {0xDD}},
        {plat::VK_F1 + 10, {0x57}},
    };
    for (const Case& c : cases) {
        plat::inject_key(w, c.vk, true);
        plat::KeyboardState s;
        ASSERT_EQ(kb->read(s), InputResult::Ok);
        int down = 0;
        // The whole table is counted, not just the expected codes, so a key that also set a wrong
        // code fails the case. The comparison adds 0 or 1, whatever value marks the key as down.
        for (int k = 0; k < 256; ++k)
            down += s.keys[static_cast<std::size_t>(k)] != 0;
        EXPECT_EQ(down, static_cast<int>(c.codes.size())) << c.vk;
        for (int code : c.codes)
            EXPECT_EQ(s.keys[static_cast<std::size_t>(code)], 0x80) << c.vk;
        // The press has been read by now, so the release leaves nothing that would add to the next
        // case's count.
        plat::inject_key(w, c.vk, false);
    }

    // Losing activation must show as InputLost instead of a table of released keys, and the device
    // cannot be acquired again while the window stays inactive.
    plat::inject_activation(w, false);
    plat::KeyboardState s;
    EXPECT_EQ(kb->read(s), InputResult::InputLost);
    EXPECT_FALSE(kb->acquire());
}

// The keyboard is read once a frame: a key pressed and released between two reads (a quick
// tap, or a normal one during a slow frame) reads as down at the next read, once; a held key
// reads down at every read; a press while the device was not acquired does not count.
TEST_F(SdlInput, AKeyTappedBetweenTwoReadsCountsOnce)
{
    auto sys = plat::create_input_system();
    ASSERT_TRUE(sys);
    auto kb = sys->create_device(InputKind::Keyboard, false, 0);
    ASSERT_TRUE(kb);
    plat::show_window(w, plat::SW_SHOW);
    ASSERT_TRUE(kb->acquire());
    // Every call does a full read and so uses up a pending tap. It checks with EXPECT because a
    // fatal assertion cannot be used in a function that returns a value.
    const auto read = [&](std::uint8_t code) {
        plat::KeyboardState s;
        EXPECT_EQ(kb->read(s), InputResult::Ok);
        return s.keys[code];
    };
    constexpr std::uint8_t kEscape = 0x01, kY = 0x15, kReturn = 0x1C, kPadEnter = 0x9C;
    EXPECT_EQ(read(kEscape), 0);
    struct Case {
        const char* what;
        int vk;
        std::vector<std::uint8_t> codes; // the key codes of the key
        int taps;                        // presses and releases between two reads
    };
    const Case cases[] = {
        {"Escape tapped", plat::VK_ESCAPE, {kEscape}, 1},
        {"Y tapped twice", 'Y', {kY}, 2},
        {"Return (both Enter keys) tapped", plat::VK_RETURN, {kReturn, kPadEnter}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two taps of Y must still give a single down read: the state is a flag, not a counter of
        // presses.
        for (int i = 0; i < c.taps; ++i) {
            plat::inject_key(w, c.vk, true);
            plat::inject_key(w, c.vk, false);
        }
        // One read serves all codes of the case. Calling the helper once per code would spend the
        // Return tap on the first code and find the second one up. The second read reuses s, so it
        // must also overwrite the 0x80 left by the first.
        plat::KeyboardState s;
        ASSERT_EQ(kb->read(s), InputResult::Ok);
        for (std::uint8_t code : c.codes)
            EXPECT_EQ(s.keys[code], 0x80) << "the tap reads as down once";
        ASSERT_EQ(kb->read(s), InputResult::Ok);
        for (std::uint8_t code : c.codes)
            EXPECT_EQ(s.keys[code], 0) << "and up at the next read";
    }
    // Held across reads: down at each, up after the release.
    plat::inject_key(w, 'Y', true);
    EXPECT_EQ(read(kY), 0x80);
    EXPECT_EQ(read(kY), 0x80);
    // The press was already reported by the two reads above, so the release must not bring one
    // more down read as a tap would.
    plat::inject_key(w, 'Y', false);
    EXPECT_EQ(read(kY), 0);
    // A tap while the application was not active is not read after it returns.
    plat::inject_activation(w, false);
    plat::inject_key(w, plat::VK_ESCAPE, true);
    plat::inject_key(w, plat::VK_ESCAPE, false);
    plat::inject_activation(w, true);
    // Acquiring comes after the tap, so a press kept from the inactive time would show up in the
    // next read.
    ASSERT_TRUE(kb->acquire());
    EXPECT_EQ(read(kEscape), 0);
}

// Wheel events go straight into SDL's queue, and the mouse must turn the sum of their notches into
// dz.
TEST_F(SdlInput, MouseWheelCountsNotchesBetweenReads)
{
    auto sys = plat::create_input_system();
    ASSERT_TRUE(sys);
    auto mouse = sys->create_device(InputKind::Mouse, false, 0);
    ASSERT_TRUE(mouse);
    plat::show_window(w, plat::SW_SHOW);
    ASSERT_TRUE(mouse->acquire());
    // In a flipped event the sign of y is reversed, so the reader has to negate it.
    auto wheel = [](int y, bool flipped) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    };
    // 2 notches and a flipped 1 make 2 - 1 = 1 notch, which reads as 120. Ignoring the direction
    // would give 3 notches, or 360.
    wheel(2, false);
    wheel(1, true);
    plat::MouseState s;
    ASSERT_EQ(mouse->read(s), InputResult::Ok);
    EXPECT_EQ(s.dz, 120);
    ASSERT_EQ(mouse->read(s), InputResult::Ok);
    EXPECT_EQ(s.dz, 0) << "each read takes what came since the last";
    // Drops wheel events still queued, so that none reach a later test.
    SDL_FlushEvent(SDL_MOUSEWHEEL);
}

TEST_F(SdlInput, VirtualGamepadAndWheelInSdlOrder)
{
    // Our own subsystem reference keeps the virtual devices alive around the system's.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // The numbers are axes, buttons and hats. The pad is attached first, so it is expected at list
    // position 0 and the wheel at 1.
    const int pad_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    const int wheel_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_WHEEL, 3, 8, 0);
    ASSERT_GE(pad_index, 0) << SDL_GetError();
    ASSERT_GE(wheel_index, 0) << SDL_GetError();
    // SDL sets virtual axes and buttons through an open joystick, so the test holds its own handle
    // beside the device under test.
    SDL_Joystick* wheel = SDL_JoystickOpen(wheel_index);
    ASSERT_NE(wheel, nullptr);
    {
        // This scope destroys the input system and its device before the wheel is closed and
        // detached.
        auto sys = plat::create_input_system();
        ASSERT_TRUE(sys);
        std::vector<plat::InputDeviceCaps> list;
        ASSERT_TRUE(sys->enumerate(InputKind::Joystick, false, list));
        // The count of two holds as long as no other joystick is attached to the machine.
        ASSERT_EQ(list.size(), 2u);
        EXPECT_TRUE(list[0].gamepad);
        EXPECT_FALSE(list[1].gamepad);
        EXPECT_EQ(list[1].axes, 3);
        EXPECT_EQ(list[1].buttons, 8);
        // The list still holds two entries here, so the call has to replace its contents, not
        // append to them.
        ASSERT_TRUE(sys->enumerate(InputKind::Joystick, true, list));
        EXPECT_TRUE(list.empty()) << "virtual devices have no force feedback";
        EXPECT_FALSE(sys->create_device(InputKind::Joystick, true, 0));

        auto d = sys->create_device(InputKind::Joystick, false, 1);
        ASSERT_TRUE(d);
        std::int32_t lo = -1, hi = -1;
        ASSERT_TRUE(d->axis_range(0, lo, hi));
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 65535);
        plat::show_window(w, plat::SW_SHOW);
        ASSERT_TRUE(d->acquire());
        // SDL's signed axis values are expected shifted by 32768: -32768 reads 0, 32767 reads
        // 65535, and the untouched third axis at 0 reads 32768.
        SDL_JoystickSetVirtualAxis(wheel, 0, -32768);
        SDL_JoystickSetVirtualAxis(wheel, 1, 32767);
        SDL_JoystickSetVirtualButton(wheel, 7, 1);
        // Values set on a virtual joystick take effect at SDL's next joystick update, so the poll
        // has to come before the read.
        d->poll();
        plat::JoystickState s;
        ASSERT_EQ(d->read(s), InputResult::Ok);
        EXPECT_EQ(s.x, 0);
        EXPECT_EQ(s.y, 65535);
        EXPECT_EQ(s.z, 32768);
        EXPECT_EQ(s.buttons[7], 0x80);
        EXPECT_EQ(s.buttons[0], 0);
        // Headless there is no haptic device: the wheel offers no effects, and asking
        // again gives the same answer.
        EXPECT_EQ(d->force_feedback(), nullptr);
        EXPECT_EQ(d->force_feedback(), nullptr);
    }
    SDL_JoystickClose(wheel);
    // The higher index goes first. Detaching the pad first would move the wheel down by one and
    // make wheel_index stale.
    SDL_JoystickDetachVirtual(wheel_index);
    SDL_JoystickDetachVirtual(pad_index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

} // namespace
