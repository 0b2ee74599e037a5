// The game's input binding on copies of the generated GAME.INI, over the fake input
// backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/obj_main.hpp"
#include "engine/timer.hpp"
#include "fixture.hpp"
#include "game/cars/player.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/controls/input.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/stand_ins.hpp"
#include "gameini/keys.hpp"
#include "input/directinput_device.hpp"
#include "input/input_manager.hpp"
#include "plat/input_fake.hpp"
#include "plat/profile.hpp"
#include "plat/window.hpp"

namespace {

namespace fs = std::filesystem;
namespace fake = plat::fake_input;
using plat::InputKind;

// DirectInput scan codes, the numbers fake::set_key takes. An extended key is its base code with
// 0x80 added: right alt is 0xB8, left alt 0x38.
constexpr int kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD, kSpace = 0x39, kRightAlt = 0xB8;

// SetUp attaches a keyboard and a mouse but no joystick, so a test that needs Joystick0 adds this
// device itself, before Start.
plat::InputDeviceCaps wheel()
{
    return {"wheel", 3, 8, false, false};
}

// Each test runs on its own copy of GAME.INI with a freshly reset fake backend. The order in a
// test is: add devices and write settings, Start, then feed input and call Frame. Table tests call
// TearDown and SetUp between rows, so both must work in the middle of a test.
class GameInput : public gametest::GameFolder {
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        new_case();
        // The paths are relative, so this needs the case folder to be the current directory. Tests
        // edit this copy and leave the generated file as it is.
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", fs::path("Ini") / "GAME.INI",
                      fs::copy_options::overwrite_existing);
        plat::set_input_backend(plat::InputBackend::Fake);
        fake::reset();
        fake::add_device(InputKind::Keyboard, {"kb", 0, 106, false, false});
        fake::add_device(InputKind::Mouse, {"mouse", 3, 4, false, false});
        reset_race_seams_for_tests();
        reset_player_for_tests();
        reset_player_seams_for_tests();
        // The expected steps below are worked out for this frame time. A held gas pedal, for
        // example, gains 300 units a second, which is 6 a frame at 0.02.
        g_timer.m_frame_time = 0.02f;
        g_PlayerBrakeLight = 0;
    }
    void TearDown() override
    {
        // A test that never called Start, such as one whose Init runs in a death test's child
        // process, has no binding to shut down here.
        if (m_Started)
            CGameInputManager::Instance()->Exit();
        m_Started = false;
        fake::reset();
        plat::set_input_backend(plat::InputBackend::Sdl);
        g_timer.m_frame_time = 0.0f;
    }
    // Static, so the captureless prepare lambdas in the tables can call it. The ASSERT leaves this
    // helper only; the calling test goes on after a failed write.
    static void set(const char* section, const char* key, const char* value)
    {
        ASSERT_TRUE(plat::write_private_profile_string(section, key, value, "Ini/GAME.INI"));
    }
    CGameInputManager* Start()
    {
        // Raised before Init, so TearDown still calls Exit if Init throws.
        m_Started = true;
        CGameInputManager* g = CGameInputManager::Instance();
        g->Init(nullptr);
        return g;
    }
    // One frame of the game: poll, then the player car's handler.
    void Frame()
    {
        // The poll comes first so that the handler works on this frame's keys. Tests that look
        // only at actions or the mouse call Update alone, which leaves the car's controls as they
        // were.
        CGameInputManager::Instance()->Update();
        CGameInputManager::Instance()->HandlePlayerCar(0);
    }
    static const CCarControls& controls() { return player_info.controls; }
    // Axes run from 0 to 65535 with 32767 as the centre: x 0 is full left and y 0 is full up. z is
    // kept centred.
    static void set_joystick(std::int32_t x, std::int32_t y)
    {
        plat::JoystickState s;
        s.x = x;
        s.y = y;
        s.z = 32767;
        fake::set_joystick(0, s);
    }

    bool m_Started = false;
};
using GameInputDeathTest = GameInput;

TEST_F(GameInput, TheGeneratedFileBindsEveryActionToCommandsThatExist)
{
    // Every name of the command table is a keyboard map row or a joystick command.
    for (const auto& c : gameini::kCommandStrings) {
        const std::string command = c.command;
        // rfind with position 0 can match only at the start, so this is a prefix test. Joystick
        // commands pass on the prefix alone, while any other must equal a row of the keyboard map.
        bool known = command.rfind("CM_JOY_", 0) == 0;
        for (const auto& row : g_KeyboardMap)
            known = known || command == row.command;
        EXPECT_TRUE(known) << c.token << " -> " << command;
    }
    fake::add_device(InputKind::Joystick, wheel());
    set("InputGeneral", "InputDevice", "DigitalController");
    CGameInputManager* g = Start();
    // The kind is the device's place in the list of GAME.INI: 1 keyboard, 2 digital controller, 3
    // analog controller.
    EXPECT_EQ(g->GetSelectedKind(), 2);
    CInputManager* im = CInputManager::Instance();
    for (const auto& bind : gameini::kKeyboardKeyBinds)
        EXPECT_GE(im->GetActionIndex(bind.action), 0) << bind.action;
    // Both keys of a pair work: right alt pulls the handbrake, the keypad Enter resets.
    fake::set_key(0, kRightAlt, true);
    fake::set_key(0, 0x9C, true);
    fake::set_key(0, 0x01, true);
    Frame();
    EXPECT_EQ(controls().m_Handbrake, 1);
    EXPECT_TRUE(g->IsActionActive("Reset"));
    // Action names are matched without regard to case; the window test asks for the same action as
    // "Escape".
    EXPECT_TRUE(g->IsActionActive("escape"));
    // An action missing from the list is simply not active. One that is listed but has no binding
    // throws instead, as the LookBack test shows.
    EXPECT_FALSE(g->IsActionActive("Camera9")) << "not listed";
}

TEST_F(GameInput, DeviceSelectionAndBinding)
{
    struct Case {
        const char* name;
        // Runs after SetUp and before Start, so its devices and settings are in place when Init
        // runs.
        std::function<void()> prepare;
        int kind;
        const char* device;
        int key;            // pressed key, or -1
        bool joystick_left; // joystick pushed left
        bool turn_left;     // TurnLeft held
    };
    // The first two rows share the same tokens and the same joystick push. Only the selected
    // device differs, so the second shows that JS_LEFT is dropped when the keyboard is selected.
    const Case cases[] = {
        {"analog controller, third of the list",
         [] {
             fake::add_device(InputKind::Joystick, wheel());
             set("InputGeneral", "InputDevice", "AnalogController");
             set("InputKeyBinds", "TurnLeft", "KB_LEFT,JS_LEFT");
         },
         3, "Joystick0", -1, true, true},
        {"an unknown name selects the keyboard and leaves joystick tokens unbound",
         [] {
             fake::add_device(InputKind::Joystick, wheel());
             set("InputGeneral", "InputDevice", "Steeringwheel");
             set("InputKeyBinds", "TurnLeft", "KB_LEFT,JS_LEFT");
         },
         1, "Keyboard0", -1, true, false},
        {"the keyboard binds its keys", [] { set("InputKeyBinds", "TurnLeft", "KB_LEFT;;JS_LEFT"); }, 1, "Keyboard0",
         kLeft, false, true},
        {"a token without a command string binds the left arrow",
         [] { set("InputKeyBinds", "TurnLeft", "KB_NOSUCHKEY"); }, 1, "Keyboard0", kLeft, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.prepare();
        CGameInputManager* g = Start();
        EXPECT_EQ(g->GetSelectedKind(), c.kind);
        EXPECT_EQ(g->GetSelectedDevice(), c.device);
        if (c.key >= 0)
            fake::set_key(0, c.key, true);
        if (c.joystick_left)
            set_joystick(0, 32767);
        g->Update();
        EXPECT_EQ(g->IsActionActive("TurnLeft"), c.turn_left);
    }
}

TEST_F(GameInputDeathTest, StartFailuresEndTheGame)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        // A regular expression matched against the child's error output, which is why the full
        // stop and question mark in the last row are escaped.
        const char* text;
    };
    // In the last row Horn gets six keys. Indices 0 to 4 are filled by the first five, and the
    // sixth asks for index 5, which the message reports against the maximum of 5.
    const Case cases[] = {
        {"no keyboard",
         [] {
             fake::reset();
             fake::add_device(InputKind::Mouse, {"mouse", 3, 4, false, false});
         },
         "Could not find the keyboard device!"},
        {"no mouse",
         [] {
             fake::reset();
             fake::add_device(InputKind::Keyboard, {"kb", 0, 106, false, false});
         },
         "Could not find the mouse device!"},
        {"no Joystick0", [] { set("InputGeneral", "InputDevice", "DigitalController"); },
         "Device Joystick0 is not attached!"},
        {"kind 5",
         [] {
             set("InputDevices", "NumberOfDevices", "5");
             set("InputDevices", "Device5", "Pedals");
             set("InputGeneral", "InputDevice", "pedals");
         },
         "Illegal device selected: 5"},
        {"a sixth command for one action", [] { set("InputKeyBinds", "Horn", "KB_A,KB_B,KB_C,KB_D,KB_E,KB_F"); },
         "Illegal index m_NrCmdCombinations\\. Buffer overflow\\?m_NrCmdCombinations: 5, max: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and file for each row, so that settings written by one row do not reach the
        // next.
        new_case();
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", fs::path("Ini") / "GAME.INI",
                      fs::copy_options::overwrite_existing);
        c.prepare();
        // Init runs in a child process that must exit with code 1. The parent's binding is never
        // started, so m_Started stays false.
        EXPECT_EXIT(CGameInputManager::Instance()->Init(nullptr), ::testing::ExitedWithCode(1), c.text);
    }
}

TEST_F(GameInputDeathTest, AFourthListedDeviceIsRefusedAtTheFirstFrame)
{
    fake::add_device(InputKind::Joystick, wheel());
    set("InputDevices", "NumberOfDevices", "4");
    set("InputDevices", "Device4", "Pedals");
    set("InputGeneral", "InputDevice", "Pedals");
    // Kind 4 gets through Init and is given Joystick0, unlike kind 5, which Init itself refuses.
    // The refusal comes only once a frame is run.
    CGameInputManager* g = Start();
    EXPECT_EQ(g->GetSelectedKind(), 4);
    EXPECT_EQ(g->GetSelectedDevice(), "Joystick0");
    EXPECT_EXIT(Frame(), ::testing::ExitedWithCode(1), "Illegal device selected!");
}

TEST_F(GameInput, DigitalSteeringRampsWithSpeedAndCentres)
{
    Start();
    // Standing still (D = 0.6): 0.02 x 0.1 x 0.6 x 12 a frame at first.
    fake::set_key(0, kLeft, true);
    Frame();
    // The product is 0.0144 of full lock and the controls hold percent, hence 1.44; left is
    // negative.
    EXPECT_NEAR(controls().m_Steer, -1.44f, 1e-4f);
    Frame();
    // At so small a magnitude the fourth-power term adds next to nothing, so the second step
    // equals the first within the tolerance.
    EXPECT_NEAR(controls().m_Steer, -2.88f, 1e-3f);
    // The ramp grows with the fourth power of the magnitude to full lock.
    float last_step = 1.44f, steer = controls().m_Steer;
    int frames = 2;
    // The frame limit ends the loop if the ramp stalls; the check for full lock after it then
    // fails.
    while (controls().m_Steer > -100.0f && frames < 200) {
        Frame();
        ++frames;
        const float step = steer - controls().m_Steer;
        if (controls().m_Steer > -100.0f) { // the last step stops at full lock
            EXPECT_GE(step, last_step - 1e-4f) << frames;
        }
        last_step = step;
        steer = controls().m_Steer;
    }
    EXPECT_EQ(controls().m_Steer, -100.0f);
    // At a constant 1.44 a frame full lock would take 70 frames, and the growing ramp needs fewer.
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 90);
    Frame();
    EXPECT_EQ(controls().m_Steer, -100.0f);

    // Release from full lock: the first centring step is 0.02 x 0.8 x D x 12.
    fake::set_key(0, kLeft, false);
    Frame();
    // This step is 11.52, eight times the first steering step (0.8 against 0.1), so the wheel
    // stands at -88.48.
    EXPECT_NEAR(controls().m_Steer, -100.0f + 100.0f * 0.02f * 0.8f * 0.6f * 12.0f, 1e-3f);
    // The count carries on from the ramp, so 400 limits both phases together.
    while (controls().m_Steer < 0.0f && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(controls().m_Steer, 0.0f) << "centring stops at 0";

    // Both keys freeze the wheel where it stands.
    fake::set_key(0, kRight, true);
    for (int i = 0; i < 5; ++i)
        Frame();
    const float held = controls().m_Steer;
    EXPECT_GT(held, 0.0f);
    fake::set_key(0, kLeft, true);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(controls().m_Steer, held);
}

TEST_F(GameInput, DigitalSteeringIsQuickerAtSpeed)
{
    Start();
    // The player's car as object 0, its dynamics record's top speed 180 km/h.
    reset_vehicle_dynamics_for_tests();
    player_info.controls.SetDynamicsType(0);
    get_vehicle_dynamics(0).max_speed[0] = 180.0f;
    init_main_objects(1);
    // The expected steps follow D = 0.6 + 0.4 x speed / top speed, with the speed's size capped at
    // the top speed. 25 m/s is 90 km/h, half of 180, so D is 0.8 and the step 1.92. 50 m/s gives
    // 1.0 and 2.4, and -80 m/s (288 km/h backwards) gives the same.
    const struct {
        float speed; // m/s
        float first_steer;
    } cases[] = {{0.0f, -1.44f}, {25.0f, -1.92f}, {50.0f, -2.4f}, {-80.0f, -2.4f}};
    for (const auto& c : cases) {
        main_objects[0].m_velocity.z = c.speed;
        fake::set_key(0, kLeft, false);
        // Each row must start from a centred wheel, since the first step is what is measured. The
        // exact comparison works because centring stops at 0.
        while (controls().m_Steer != 0.0f)
            Frame();
        Frame();
        fake::set_key(0, kLeft, true);
        Frame();
        EXPECT_NEAR(controls().m_Steer, c.first_steer, 1e-3f) << c.speed;
    }
    // The objects and dynamics records are global, so they are put back for the tests that follow.
    free_main_objects();
    reset_vehicle_dynamics_for_tests();
}

TEST_F(GameInput, DigitalPedalsHornTurboAndHandbrake)
{
    Start();
    fake::set_key(0, kUp, true);
    // 16 frames give 96 and the 17th would give 102, so it stops at 100; the 18th shows that it
    // stays there.
    for (int i = 1; i <= 18; ++i) {
        Frame();
        EXPECT_NEAR(controls().m_Gas, std::min(100.0f, 6.0f * static_cast<float>(i)), 1e-3f) << i;
    }
    fake::set_key(0, kUp, false);
    Frame();
    // Unlike the steering, a released pedal drops to 0 in a single frame.
    EXPECT_EQ(controls().m_Gas, 0.0f);

    fake::set_key(0, kDown, true);
    Frame();
    EXPECT_NEAR(controls().m_Brake, 6.4f, 1e-4f);
    EXPECT_EQ(g_PlayerBrakeLight, 1);
    fake::set_key(0, kDown, false);
    Frame();
    EXPECT_EQ(controls().m_Brake, 0.0f);
    EXPECT_EQ(g_PlayerBrakeLight, 0);

    // Very short frames still move the pedal.
    g_timer.m_frame_time = 0.002f;
    fake::set_key(0, kUp, true);
    Frame();
    Frame();
    // A tenth of the usual frame time gives a tenth of the step: 0.6 a frame, 1.2 after two.
    EXPECT_NEAR(controls().m_Gas, 1.2f, 1e-4f);

    fake::set_key(0, kSpace, true); // Horn
    fake::set_key(0, 0x1D, true);   // Turbo (left control)
    fake::set_key(0, 0x38, true);   // HandBrake (left alt)
    // Cleared so that the comparison below sees just the calls of the next two frames.
    race_seam_calls().clear();
    g_GameState = GS_RACING;
    set_player_turbo(10);
    Frame();
    Frame();
    g_GameState = GS_START;
    // A held horn asks for its sample on every frame, so two frames leave two entries.
    EXPECT_EQ(race_seam_calls(), (std::vector<std::string>{"sample HORN2", "sample HORN2"}));
    EXPECT_EQ(controls().m_Turbo, 1);
    EXPECT_EQ(controls().m_Handbrake, 1);
}

TEST_F(GameInput, AnalogModelScalesBySensitivity)
{
    // The steering divisors fit 5 - sensitivity / 25: 50 gives 3, 100 gives 1 and 0 gives 5. 125
    // would give 0, and 5 is used instead. The pedals are not scaled: half up at sensitivity 0
    // still gives 50 gas.
    const struct {
        const char* sensitivity;
        std::int32_t x, y;
        float steer, gas, brake;
    } cases[] = {
        {"50", 0, 0, -100.0f / 3.0f, 100.0f, 0.0f},       // full left, full up
        {"125", 65534, 32767, 100.0f / 5.0f, 0.0f, 0.0f}, // divides by 5, not by 0
        {"100", 49150, 65535, 50.0f, 0.0f, 100.0f},       // 1:1; full down brakes
        {"0", 16383, 16383, -0.5f * 100.0f / 5.0f, 50.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        TearDown();
        SetUp();
        fake::add_device(InputKind::Joystick, wheel());
        set("InputGeneral", "InputDevice", "AnalogController");
        set("InputGeneral", "Sensitivity", c.sensitivity);
        set("InputKeyBinds", "TurnLeft", "JS_LEFT");
        set("InputKeyBinds", "TurnRight", "JS_RIGHT");
        set("InputKeyBinds", "MoveForward", "JS_UP");
        set("InputKeyBinds", "MoveBack", "JS_DOWN");
        CGameInputManager* g = Start();
        // An ASSERT, because the numbers below mean nothing under another control model.
        ASSERT_EQ(g->GetSelectedKind(), 3);
        set_joystick(c.x, c.y);
        Frame();
        EXPECT_NEAR(controls().m_Steer, c.steer, 0.01f);
        EXPECT_NEAR(controls().m_Gas, c.gas, 1.0f);
        EXPECT_NEAR(controls().m_Brake, c.brake, 1.0f);
    }
}

TEST_F(GameInput, MouseMoveAndUnboundActions)
{
    CGameInputManager* g = Start();
    plat::MouseState s;
    s.dx = 200;
    s.dy = 20;
    fake::set_mouse(0, s);
    g->Update();
    const D3DVECTOR move = g->GetMouse().GetMove();
    // 20 counts give 0.18 with the sign turned, or 0.009 a count. At that rate 200 counts would be
    // 1.8, so x shows the limit of 1.
    EXPECT_EQ(move.x, 1.0f);
    EXPECT_FLOAT_EQ(move.y, -0.18f);
    EXPECT_EQ(move.z, 0.0f);
    fake::set_mouse(0, plat::MouseState());
    g->Update();
    // The move belongs to one poll and does not add up: a poll without motion brings it back to 0.
    EXPECT_EQ(g->GetMouse().GetMove().x, 0.0f);
    EXPECT_GE(g->GetCommandId("CM_MOUSE_Y_POS", "mouse0"), 0);
    EXPECT_FALSE(g->IsActionActive("Camera10"));
}

TEST_F(GameInput, AListedActionThatWasNeverBoundThrowsToTheCaller)
{
    set("InputActions", "NumberOfActions", "15");
    set("InputActions", "Action15", "LookBack");
    set("InputKeyBinds", "LookBack", "JS_BUTTON4"); // a joystick button: unbound on the keyboard
    CGameInputManager* g = Start();
    EXPECT_THROW(g->IsActionActive("LookBack"), CInputException);
}

} // namespace

// The whole path from the window's keys to the player's controls: the SDL backend reads
// the window layer's key state, on a copy of the generated GAME.INI.
TEST_F(GameInput, WindowKeysDriveTheControlsThroughTheSdlBackend)
{
    // Replaces the fake backend that SetUp chose, and must come before Start.
    plat::set_input_backend(plat::InputBackend::Sdl);
    plat::set_window_backend(plat::WindowBackend::Null);
    plat::reset_message_queue();
    plat::Window* w = plat::create_window(plat::WindowParams());
    plat::show_window(w, plat::SW_SHOW);
    CGameInputManager* g = Start();
    EXPECT_EQ(g->GetSelectedKind(), 1);

    plat::inject_key(w, plat::VK_UP, true);
    plat::inject_key(w, plat::VK_LEFT, true);
    Frame();
    Frame();
    // Two frames of 6, the same figures as with the fake backend.
    EXPECT_NEAR(controls().m_Gas, 12.0f, 1e-4f);
    EXPECT_NEAR(controls().m_Steer, -2.88f, 1e-3f);
    plat::inject_key(w, plat::VK_RCONTROL, true);
    plat::inject_key(w, plat::VK_RETURN, true); // also the keypad's Enter
    g_GameState = GS_RACING;
    set_player_turbo(10);
    Frame();
    g_GameState = GS_START;
    EXPECT_EQ(controls().m_Turbo, 1);
    EXPECT_TRUE(g->IsActionActive("Reset"));
    EXPECT_FALSE(g->IsActionActive("Escape"));
    plat::inject_key(w, plat::VK_ESCAPE, true);
    // Polls without handling the car, so the gas does not move here; the count at the focus check
    // depends on that.
    g->Update();
    EXPECT_TRUE(g->IsActionActive("Escape"));

    // Without focus the keys stay as last read; with focus back they are read again.
    plat::inject_activation(w, false);
    plat::inject_key(w, plat::VK_UP, false);
    Frame();
    // Four handled frames of 6 make 24: the release sent while the window was inactive has not
    // been seen yet.
    EXPECT_NEAR(controls().m_Gas, 24.0f, 1e-4f);
    plat::inject_activation(w, true);
    Frame();
    // The first poll with focus finds the up key released, and the pedal drops at once.
    EXPECT_EQ(controls().m_Gas, 0.0f);

    plat::destroy_window(w);
    plat::reset_message_queue();
    plat::set_window_backend(plat::WindowBackend::Sdl);
}
