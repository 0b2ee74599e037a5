/*
 * Runs the input manager on a fake backend whose keys, mouse, joysticks, focus and failures the
 * tests set by hand. A test adds its devices, calls Start, changes the fake's state and runs
 * Frame, then compares command and action values with the expected ones. Edges and ramps depend on
 * the frame before, so the order of the frames in a test is part of what it checks. The manager is
 * reached through Instance and the fake keeps global state, which is why both are cleared after
 * each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "input/directinput_device.hpp"
#include "input/input_manager.hpp"
#include "plat/input_fake.hpp"

namespace {

using plat::InputKind;
namespace fake = plat::fake_input;

// Bytes in the key-state buffer, the same as the codes in the keyboard map.
constexpr int kLeft = 0xCB, kRight = 0xCD, kReturn = 0x1C;

// The reason of an input exception: the text after the "file (line)\n" header.
std::string reason(const CInputException& e)
{
    // The header names a place in the source and would change with it, so it is checked by its
    // start and cut off.
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("Input exception in: ", 0), 0u) << text;
    const auto nl = text.find('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

std::string thrown(const std::function<void()>& f)
{
    // Other exception types are not caught and fail the test. When nothing is thrown, the text
    // returned matches no expected message.
    try {
        f();
    } catch (const CInputException& e) {
        return reason(e);
    }
    return "(nothing thrown)";
}

plat::InputDeviceCaps keyboard()
{
    // The fields are name, axes, buttons, gamepad flag and force-feedback flag.
    return {"kb", 0, 106, false, false};
}
plat::InputDeviceCaps mouse()
{
    return {"mouse", 3, 4, false, false};
}
plat::InputDeviceCaps gamepad()
{
    return {"pad", 2, 10, true, false};
}
plat::InputDeviceCaps wheel(bool force_feedback = false)
{
    return {"wheel", 3, 8, false, force_feedback};
}

// One keyboard and one mouse by default; tests add joysticks before Start.
class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_input_backend(plat::InputBackend::Fake);
        fake::reset();
        fake::add_device(InputKind::Keyboard, keyboard());
        fake::add_device(InputKind::Mouse, mouse());
    }
    void TearDown() override
    {
        // m is null until a test starts the manager, and again once a test has shut it down
        // itself.
        if (m)
            m->Exit();
        fake::reset();
        plat::set_input_backend(plat::InputBackend::Sdl);
    }
    CInputManager* Start(bool force_feedback = false)
    {
        m = CInputManager::Instance();
        // Set before Init, which uses it when it looks for joysticks.
        m->SetForceFeedback(force_feedback);
        m->Init(nullptr, nullptr);
        return m;
    }
    void Frame() { m->Update(); }
    void SetJoystickX(int n, std::int32_t x)
    {
        plat::JoystickState s;
        s.x = x;
        // 32767 is the centre of the 0 to 65535 range, so only X is off centre.
        s.y = 32767;
        s.z = 32767;
        fake::set_joystick(n, s);
    }

    CInputManager* m = nullptr;
};

TEST_F(InputManagerTest, DevicesByNameAndCommandIds)
{
    Start();
    ASSERT_EQ(m->GetNumDevices(), 2);
    EXPECT_TRUE(m->HasDevice("keyboard0"));
    EXPECT_TRUE(m->HasDevice("Keyboard0"));
    EXPECT_TRUE(m->HasDevice("MOUSE0"));
    EXPECT_FALSE(m->HasDevice("joystick0"));
    // The joystick that was tried and not found gave its use of the shared system back.
    EXPECT_EQ(CDirectInputDevice::SharedUsers(), 2);

    // Ids run on across devices: the keyboard's 106 commands take 0 to 105 and the mouse's ten
    // take 106 to 115. An unknown command or device gives -1 here and not an exception.
    EXPECT_EQ(m->GetCommandId("CM_KEYB_ESC", "keyboard0"), 0);
    EXPECT_EQ(m->GetCommandId("cm_keyb_apps", "keyboard0"), 105);
    EXPECT_EQ(m->GetCommandId("CM_MOUSE_X_POS", "mouse0"), 106);
    EXPECT_EQ(m->GetCommandId("CM_MOUSE_BUTTON4", "mouse0"), 115);
    EXPECT_EQ(m->GetCommandId("CM_MOUSE_X_POS", "keyboard0"), -1);
    EXPECT_EQ(m->GetCommandId("CM_KEYB_ESC", "joystick0"), -1);
    // 116 is one past the last id. The starting 7 shows that previous is left alone on failure.
    float previous = 7.0f;
    EXPECT_EQ(m->GetCommandValueById(116, &previous), -1.0f);
    EXPECT_EQ(previous, 7.0f);
    // Lookups ignore case, but the device keeps the spelling it was added with.
    EXPECT_EQ(m->GetDevice("mouse0")->GetName(), "Mouse0");
}

TEST_F(InputManagerTest, KeyEdgesHeldAndReleased)
{
    Start();
    m->BindCommand("TurnLeft", "CM_KEYB_LEFT", "keyboard0");
    // An edge lasts one frame: active on the first frame down, inactive on the first frame up, and
    // neither while the key is held or rests.
    const struct {
        bool down;
        float value;
        bool active, inactive;
    } frames[] = {{true, 1, true, false},
                  {true, 1, false, false},
                  {true, 1, false, false},
                  {false, 0, false, true},
                  {false, 0, false, false}};
    int i = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(i++);
        fake::set_key(0, kLeft, f.down);
        Frame();
        EXPECT_EQ(m->GetActionValue("TurnLeft"), f.value);
        EXPECT_EQ(m->IsActionActive("TurnLeft"), f.active);
        EXPECT_EQ(m->IsActionInactive("TurnLeft"), f.inactive);
        EXPECT_EQ(m->IsCommandActive("CM_KEYB_LEFT", "keyboard0"), f.active);
        EXPECT_EQ(m->GetDevice("keyboard0")->m_NrCommands, f.down ? 1 : 0);
    }
}

TEST_F(InputManagerTest, AnalogRampRisesFallsAndClamps)
{
    Start();
    m->BindCommand("Gas", "CM_KEYB_UP", "keyboard0");
    struct Case {
        float up, down;
        std::vector<bool> pressed;
        std::vector<float> values;
    };
    // With 0.4 up the value runs 0.4, 0.8 and then 1.0 instead of 1.2; with 0.5 down it goes 1.0,
    // 0.5, 0.0. The first case ends at 0 so that the second starts from rest.
    const Case cases[] = {
        {0.1f, 0.1f, {true, true, true, false, false, false, false}, {0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.0f, 0.0f}},
        {0.4f, 0.5f, {true, true, true, true, false, false, false}, {0.4f, 0.8f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        m->SetActionRates("Gas", c.up, c.down, true);
        for (std::size_t f = 0; f < c.pressed.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "up " << c.up << " frame " << f);
            fake::set_key(0, 0xC8, c.pressed[f]);
            Frame();
            float previous = 0.0f;
            const float v = m->GetActionValue("Gas", &previous);
            EXPECT_NEAR(v, c.values[f], 1e-5f);
            // On a ramp an edge means a change of value, so the action is active on each rising
            // frame and no longer once it rests at 1.
            EXPECT_EQ(m->IsActionActive("Gas"), v > previous);
            EXPECT_EQ(m->IsActionInactive("Gas"), v < previous);
        }
    }
}

TEST_F(InputManagerTest, FortyHeldKeysAndTheKeyCodesOfTheActiveList)
{
    Start();
    auto* kb = static_cast<CKeyboardDevice*>(m->GetDevice("keyboard0"));
    // Five keys given out of map order come back in map order with their characters.
    for (int code : {0x1E /*a*/, kReturn, 0x02 /*1*/, 0x39 /*space*/, kLeft})
        fake::set_key(0, code, true);
    Frame();
    ASSERT_EQ(kb->m_NrCommands, 5);
    // Return gives 12 and the left arrow, which has no character, 0.
    const char expected[] = {'1', 12, 'a', ' ', 0};
    for (int p = 0; p < 5; ++p) {
        bool was_down = true;
        EXPECT_EQ(kb->GetKeyCode(p, &was_down), expected[p]) << p;
        EXPECT_FALSE(was_down);
    }
    Frame();
    bool was_down = false;
    // The keys are held for a second frame, so their previous value is now above 0.
    kb->GetKeyCode(0, &was_down);
    EXPECT_TRUE(was_down);
    EXPECT_EQ(thrown([&] { kb->GetKeyCode(5); }), "Key position 5 outside the 5 active keys!");

    // Rows 0 to 39 already include 1, Return and A, so the five keys from before add just two.
    for (int i = 0; i < 40; ++i)
        fake::set_key(0, g_KeyboardMap[static_cast<std::size_t>(i)].scanCode, true);
    EXPECT_NO_THROW(Frame());
    EXPECT_EQ(kb->m_NrCommands, 40 + 2); // space and left lie further down the map
}

// Each key of the map, held alone, sets its own row's command and no other, and gives
// its row's character.
TEST_F(InputManagerTest, EveryKeyOfTheMapSetsItsOwnCommand)
{
    Start();
    auto* kb = static_cast<CKeyboardDevice*>(m->GetDevice("keyboard0"));
    for (const KeyboardMapEntry& row : g_KeyboardMap) {
        SCOPED_TRACE(row.command);
        fake::set_key(0, row.scanCode, true);
        Frame();
        ASSERT_EQ(kb->m_NrCommands, 1);
        // m_ActiveCommands holds command indices; the single active one is looked up to compare
        // its name with the row.
        EXPECT_EQ(kb->GetCommands()[static_cast<std::size_t>(kb->m_ActiveCommands[0])].GetName(), row.command);
        EXPECT_EQ(m->GetCommandValue(row.command, "keyboard0"), 1.0f);
        EXPECT_EQ(kb->GetKeyCode(0), row.character);
        fake::set_key(0, row.scanCode, false);
        Frame();
        EXPECT_EQ(kb->m_NrCommands, 0);
        EXPECT_EQ(m->GetCommandValue(row.command, "keyboard0"), 0.0f);
    }
}

TEST_F(InputManagerTest, CombinationsOfAnAction)
{
    Start();
    // Each BindCommand adds an alternative and returns its number; the second spelling, reset,
    // reaches the same action.
    EXPECT_EQ(m->BindCommand("Reset", "CM_KEYB_RETURN", "keyboard0"), 0);
    EXPECT_EQ(m->BindCommand("reset", "CM_KEYB_NUMPADENTER", "keyboard0"), 1);
    m->SetActionRates("Reset", 0.25f, 0.25f, true);
    fake::set_key(0, 0x9C, true);
    Frame();
    EXPECT_FLOAT_EQ(m->GetActionValue("Reset"), 0.25f) << "only the second is held";
    fake::set_key(0, kReturn, true);
    Frame();
    EXPECT_FLOAT_EQ(m->GetActionValue("Reset"), 0.25f) << "both held: the first's value";
    // The two commands ramp separately: numpad enter has been held for two frames and stands at 2
    // * 0.25 = 0.5, Return at 0.25.
    const int pad = m->GetCommandId("CM_KEYB_NUMPADENTER", "keyboard0");
    EXPECT_FLOAT_EQ(m->GetCommandValueById(pad), 0.5f);
    // A combination of several commands is their mean when every one is above 0.
    const int ret = m->GetCommandId("CM_KEYB_RETURN", "keyboard0");
    const int esc = m->GetCommandId("CM_KEYB_ESC", "keyboard0");
    float previous = -1.0f;
    // (0.25 + 0.5) / 2 = 0.375. The previous result is 0 because Return was still at 0, and one
    // command at 0 brings the whole combination to 0.
    EXPECT_FLOAT_EQ(m->GetCombinationValue({ret, pad}, &previous), 0.375f);
    EXPECT_EQ(previous, 0.0f) << "the return key was not down in the previous frame";
    EXPECT_EQ(m->GetCombinationValue({ret, esc}), 0.0f);
}

TEST_F(InputManagerTest, FailureTexts)
{
    m = CInputManager::Instance();
    const std::string not_initted = "InputManager not initted yet! Call CInputManager::Init first!";
    EXPECT_EQ(thrown([&] { m->Update(); }), not_initted);
    EXPECT_EQ(thrown([&] { m->GetCommandValue("CM_KEYB_ESC", "keyboard0"); }), not_initted);
    EXPECT_EQ(thrown([&] { m->GetActionValue("Horn"); }), not_initted);
    EXPECT_EQ(thrown([&] { m->BindCommand("A", "CM_KEYB_ESC", "keyboard0"); }), not_initted);
    m->Init(nullptr, nullptr);
    // A second Init fails at registering the device creators again. The message wraps another
    // exception, so its start and its later part are checked separately.
    const std::string second = thrown([&] { m->Init(nullptr, nullptr); });
    EXPECT_EQ(second.rfind("Could not register creator:\nFacMan exception in: ", 0), 0u) << second;
    EXPECT_NE(second.find("\nTrying to add creator that already exists!"), std::string::npos) << second;

    // Rows 1 to 5 fill the five places of the action, so the bind in the first case below is the
    // sixth.
    for (int i = 1; i <= 5; ++i)
        m->BindCommand("Turbo", g_KeyboardMap[static_cast<std::size_t>(i)].command, "keyboard0");
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { m->BindCommand("Turbo", "CM_KEYB_Q", "keyboard0"); },
         "Illegal index m_NrCmdCombinations. Buffer overflow?m_NrCmdCombinations: 5, max: 5"},
        {[&] { m->GetActionValue("Horn"); }, "Action Horn does not exist!"},
        {[&] { m->IsActionActive("Horn"); }, "Action Horn does not exist!"},
        {[&] { m->SetActionRates("Horn", 1, 1, true); }, "Action Horn does not exist!"},
        {[&] { m->GetDevice("joystick0"); }, "Device joystick0 does not exist!"},
        {[&] { m->BindCommand("A", "CM_JOY_LEFT", "joystick0"); }, "Device joystick0 does not exist!"},
        {[&] { m->GetCommandValue("CM_JOY_LEFT", "keyboard0"); },
         "Command CM_JOY_LEFT of device keyboard0 does not exist!"},
        {[&] { m->BindCommand("A", "CM_JOY_LEFT", "keyboard0"); },
         "Command CM_JOY_LEFT of device keyboard0 does not exist!"},
        {[&] { m->AddDevice("Keyboard", 0, "KEYBOARD0"); }, "Device KEYBOARD0 already exists!"},
        {[&] { m->AddDevice("Trackball", 0, "Trackball0"); },
         "Could not create device using creator Trackball!\nFacMan exception in: "},
        {[&] { m->GetDevice("keyboard0")->SetCommandState("CM_JOY_LEFT", true); },
         "Trying to add a command that does not exist in this device!\nCommand: CM_JOY_LEFT"},
        {[&] { CInputCommand("x").GetId(); }, "Trying to get an uninitted command ID!"},
        {[&] { CInputCommandRef(0, nullptr).GetCommand(); }, "m_InputCommand == NULL"},
        {[&] { CBindedAction("a", 0).GetCombination(1); },
         "Input group does not exist!\na_Combination: 1, m_NrCmdCombinations: 1"},
        {[&] { CKeyboardDevice().GetDevice(); }, "DirectInput device not created yet!"},
        {[&] { CJoystickDevice().GetDevice2(); }, "DirectInput device2 not created yet!"},
        {[&] { CMouseDevice().GetDevCaps(); }, "Trying to get DevCaps while DiObject not yet created!"},
    };
    for (const auto& c : cases) {
        const std::string text = thrown(c.call);
        // Compared only over the length of the expected text, since some messages go on with
        // varying details.
        EXPECT_EQ(text.substr(0, std::string(c.text).size()), c.text);
    }
    // A failed AddDevice must not leave an entry behind.
    EXPECT_FALSE(m->HasDevice("Trackball0"));
    // The five combinations stay bound.
    fake::set_key(0, g_KeyboardMap[5].scanCode, true);
    Frame();
    // Row 5 is the fifth and last combination, so the refused sixth has not overwritten it.
    EXPECT_EQ(m->GetActionValue("Turbo"), 1.0f);
}

TEST_F(InputManagerTest, DeviceSetUpAndReadFailures)
{
    // The wheel is needed for the AxisRange case, which is reached only when a joystick is set up.
    fake::add_device(InputKind::Joystick, wheel());
    const struct {
        fake::Op op;
        const char* text;
    } cases[] = {
        {fake::Op::CreateSystem, "DIError : Failed to create DI-object"},
        {fake::Op::Enumerate, "DIError : Failed to enumerate DI-devices"},
        {fake::Op::CreateDevice, "DInput: Could not create device!"},
        {fake::Op::Capabilities, "DInput: Could not get device capabilities!"},
        {fake::Op::DataFormat, "DIError : Failed to set keyboard data format"},
        {fake::Op::CooperativeLevel, "DIError : Failed to set keyboard cooperative level"},
        {fake::Op::SetRelativeAxes, "DIError : Failed to set mouse properties"},
        {fake::Op::AxisRange, "DIError : Failed to get joystick properties"},
    };
    for (const auto& c : cases) {
        // Devices are set up keyboard first, so a failure common to several shows the keyboard's
        // message.
        fake::fail(c.op, true);
        CInputManager* mgr = CInputManager::Instance();
        EXPECT_EQ(thrown([&] { mgr->Init(nullptr, nullptr); }), c.text);
        // Exit has to work after an Init that stopped half way, and must give back each use of the
        // shared system; otherwise the next round would not start afresh.
        mgr->Exit();
        EXPECT_EQ(CDirectInputDevice::SharedUsers(), 0) << c.text;
        fake::fail(c.op, false);
    }
    Start();
    // The frame stops at the keyboard's exception, so joystick and mouse are updated directly to
    // see their own texts.
    fake::fail(fake::Op::Read, true);
    EXPECT_EQ(thrown([&] { Frame(); }), "DIError : Failed to get keyboard data");
    EXPECT_EQ(thrown([&] { m->GetDevice("joystick0")->Update(); }), "DIError : Failed to get joystick data");
    EXPECT_EQ(thrown([&] { m->GetDevice("mouse0")->Update(); }), "DIError : Failed to get Mouse data");
}

TEST_F(InputManagerTest, LostInputWithAFailedReacquireKeepsTheLastState)
{
    Start();
    m->BindCommand("TurnLeft", "CM_KEYB_LEFT", "keyboard0");
    fake::set_key(0, kLeft, true);
    Frame();
    fake::set_focus(false);
    // The keys change while the focus is away. Stale values afterwards prove that the last state
    // was kept and not read again.
    fake::set_key(0, kLeft, false);
    fake::set_key(0, kRight, true);
    EXPECT_NO_THROW(Frame());
    EXPECT_EQ(m->GetActionValue("TurnLeft"), 1.0f);
    EXPECT_EQ(m->GetCommandValue("CM_KEYB_RIGHT", "keyboard0"), 0.0f);
    // With focus back the device is acquired again and reads the keys as they are.
    fake::set_focus(true);
    Frame();
    EXPECT_EQ(m->GetActionValue("TurnLeft"), 0.0f);
    EXPECT_EQ(m->GetCommandValue("CM_KEYB_RIGHT", "keyboard0"), 1.0f);
    // Lost while focused: the reacquire succeeds and the frame reads afresh.
    fake::drop_acquisition(InputKind::Keyboard, 0);
    fake::set_key(0, kRight, false);
    Frame();
    EXPECT_EQ(m->GetCommandValue("CM_KEYB_RIGHT", "keyboard0"), 0.0f);
    EXPECT_TRUE(fake::acquired(InputKind::Keyboard, 0));
}

TEST_F(InputManagerTest, LostMouseKeepsItsButtonsAndStandsStill)
{
    Start();
    plat::MouseState s;
    s.dx = 10;
    s.buttons[0] = 0x80;
    fake::set_mouse(0, s);
    Frame();
    fake::set_focus(false);
    Frame();
    EXPECT_EQ(m->GetCommandValue("CM_MOUSE_BUTTON1", "mouse0"), 1.0f);
    EXPECT_EQ(m->GetCommandValue("CM_MOUSE_X_MOVE", "mouse0"), 0.0f);
    // 10 * 4.5 / 500 = 0.09. Adding the old movement again in the lost frame would have given
    // 0.18.
    EXPECT_FLOAT_EQ(m->GetCommandValue("CM_MOUSE_X_POS", "mouse0"), 0.09f);
}

TEST_F(InputManagerTest, MousePositionAndMovement)
{
    Start();
    // A count is worth 4.5 and the range is -500 to 500. Third row: 500 - 20 * 4.5 = 410 gives
    // 0.82, and the move of -90 gives -0.18.
    const struct {
        std::int32_t dx, dy;
        float xpos, xmove, ypos, ymove;
    } frames[] = {
        {200, 0, 1.0f, 1.0f, 0.0f, 0.0f},        // 900 counts clamp to 500, both ways
        {0, 0, 1.0f, 0.0f, 0.0f, 0.0f},          // no move: off the active list
        {-20, -10, 0.82f, -0.18f, 0.09f, 0.09f}, // up is positive y
        {0, 3, 0.82f, 0.0f, 0.062f, -0.027f},    // -45 + 13.5 truncates to -31
    };
    int i = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(i++);
        plat::MouseState s;
        s.dx = f.dx;
        s.dy = f.dy;
        fake::set_mouse(0, s);
        Frame();
        EXPECT_NEAR(m->GetCommandValue("CM_MOUSE_X_POS", "mouse0"), f.xpos, 1e-5f);
        EXPECT_NEAR(m->GetCommandValue("CM_MOUSE_X_MOVE", "mouse0"), f.xmove, 1e-5f);
        EXPECT_NEAR(m->GetCommandValue("CM_MOUSE_Y_POS", "mouse0"), f.ypos, 1e-5f);
        EXPECT_NEAR(m->GetCommandValue("CM_MOUSE_Y_MOVE", "mouse0"), f.ymove, 1e-5f);
    }
    plat::MouseState s;
    s.buttons[3] = 0x80;
    fake::set_mouse(0, s);
    Frame();
    EXPECT_EQ(m->GetCommandValue("CM_MOUSE_BUTTON4", "mouse0"), 1.0f);
}

TEST_F(InputManagerTest, GamepadMapsDigitallyWithTheDirectionsRamp)
{
    fake::add_device(InputKind::Joystick, gamepad());
    Start();
    ASSERT_TRUE(m->HasDevice("joystick0"));
    EXPECT_FALSE(m->HasDevice("joystick1"));
    auto value = [&](const char* c) { return m->GetCommandValue(c, "joystick0"); };
    // Not analog: the axis jumps with its direction command.
    SetJoystickX(0, 65535);
    Frame();
    EXPECT_EQ(value("CM_JOY_RIGHT"), 1.0f);
    EXPECT_EQ(value("CM_JOY_X_AXIS"), 1.0f);
    EXPECT_EQ(value("CM_JOY_Y_AXIS"), 0.0f);
    SetJoystickX(0, 32767);
    Frame();
    EXPECT_EQ(value("CM_JOY_RIGHT"), 0.0f);
    EXPECT_EQ(value("CM_JOY_X_AXIS"), 0.0f);

    // Analog directions: the axis follows the ramp up and back, never turning negative.
    m->BindCommand("TurnRight", "CM_JOY_RIGHT", "joystick0");
    // The ramp belongs to CM_JOY_RIGHT; the axis of a gamepad is built from the directions, so it
    // inherits the steps of 0.4.
    m->SetActionRates("TurnRight", 0.4f, 0.4f, true);
    const float expected[] = {0.4f, 0.8f, 0.4f, 0.0f, 0.0f};
    const std::int32_t x[] = {65535, 65535, 32767, 32767, 32767};
    for (int f = 0; f < 5; ++f) {
        SetJoystickX(0, x[f]);
        Frame();
        EXPECT_NEAR(value("CM_JOY_X_AXIS"), expected[f], 1e-5f) << f;
        EXPECT_NEAR(value("CM_JOY_RIGHT"), expected[f], 1e-5f) << f;
        EXPECT_EQ(value("CM_JOY_LEFT"), 0.0f) << f;
    }
    // Left: the axis is minus the left command; Y up from a raw 0.
    plat::JoystickState s;
    s.x = 0;
    s.y = 0;
    // Byte 31 is read as button 32, although this pad reports ten buttons.
    s.buttons[31] = 0x80;
    fake::set_joystick(0, s);
    Frame();
    EXPECT_EQ(value("CM_JOY_LEFT"), 1.0f);
    EXPECT_EQ(value("CM_JOY_X_AXIS"), -1.0f);
    EXPECT_EQ(value("CM_JOY_UP"), 1.0f);
    EXPECT_EQ(value("CM_JOY_Y_AXIS"), 1.0f);
    EXPECT_EQ(value("CM_JOY_BUTTON32"), 1.0f);
    EXPECT_EQ(value("CM_JOY_Z_AXIS"), 0.0f) << "a pad without a Z axis reads 0";
}

TEST_F(InputManagerTest, WheelMapsAnalog)
{
    fake::add_device(InputKind::Joystick, gamepad());
    fake::add_device(InputKind::Joystick, wheel());
    Start();
    ASSERT_TRUE(m->HasDevice("joystick1"));
    plat::JoystickState s;
    s.x = 22937; // 22937 / 32767 - 1 = -0.3
    // Full down: 65535 / 32767 - 1 is about 1. The Y axis has the opposite sign, with up positive.
    s.y = 65535;
    s.z = 0;
    // Number 1 is the wheel, the second joystick added.
    fake::set_joystick(1, s);
    Frame();
    auto value = [&](const char* c) { return m->GetCommandValue(c, "joystick1"); };
    EXPECT_NEAR(value("CM_JOY_LEFT"), 0.3f, 1e-4f);
    EXPECT_EQ(value("CM_JOY_RIGHT"), 0.0f);
    EXPECT_NEAR(value("CM_JOY_X_AXIS"), -0.3f, 1e-4f);
    EXPECT_NEAR(value("CM_JOY_DOWN"), 1.0f, 1e-4f);
    EXPECT_NEAR(value("CM_JOY_Y_AXIS"), -1.0f, 1e-4f);
    EXPECT_NEAR(value("CM_JOY_Z_AXIS"), -1.0f, 1e-4f);
    EXPECT_EQ(fake::polls(), 2) << "both joysticks polled once";
}

TEST_F(InputManagerTest, ForceFeedbackListsOnlyForceFeedbackJoysticks)
{
    fake::add_device(InputKind::Joystick, gamepad());
    fake::add_device(InputKind::Joystick, wheel(true));
    Start(true);
    ASSERT_TRUE(m->HasDevice("joystick0"));
    EXPECT_FALSE(m->HasDevice("joystick1"));
    auto* js = static_cast<CDirectInputDevice*>(m->GetDevice("joystick0"));
    EXPECT_EQ(js->GetDevCaps().name, "wheel");
    // The fake counts all its joysticks, so the wheel is number 1 there but joystick0 in the
    // manager, which numbers only those it accepts.
    EXPECT_TRUE(fake::exclusive(InputKind::Joystick, 1));
    EXPECT_EQ(js->GetInterface(), js->GetDevice());
}

TEST_F(InputManagerTest, ForceFeedbackWithoutAForceFeedbackJoystickAddsNone)
{
    fake::add_device(InputKind::Joystick, wheel(false));
    Start(true);
    EXPECT_FALSE(m->HasDevice("joystick0"));
    // The two users are keyboard and mouse; the refused joystick no longer counts.
    EXPECT_EQ(CDirectInputDevice::SharedUsers(), 2);
    m->Exit();
    // Keeps TearDown from calling Exit a second time.
    m = nullptr;
    EXPECT_EQ(CDirectInputDevice::SharedUsers(), 0);
}

} // namespace

TEST_F(InputManagerTest, ReleasingAnyCombinationOfAnActionIsAFallingEdge)
{
    Start();
    m->BindCommand("Close", "CM_KEYB_ESC", "keyboard0");
    m->BindCommand("Close", "CM_KEYB_TILDE", "keyboard0");
    // Both ends of the list are tried, since a falling edge seen through just the first
    // combination would miss the tilde key. Each round ends with both keys up, so the next starts
    // from rest.
    for (int code : {0x01 /*Esc, the first*/, 0x29 /*tilde, the last*/}) {
        SCOPED_TRACE(code);
        fake::set_key(0, code, true);
        Frame();
        EXPECT_TRUE(m->IsActionActive("Close"));
        EXPECT_FALSE(m->IsActionInactive("Close"));
        fake::set_key(0, code, false);
        Frame();
        EXPECT_FALSE(m->IsActionActive("Close"));
        EXPECT_TRUE(m->IsActionInactive("Close"));
        // A further frame at rest: the falling edge must not repeat.
        Frame();
        EXPECT_FALSE(m->IsActionInactive("Close"));
    }
}
