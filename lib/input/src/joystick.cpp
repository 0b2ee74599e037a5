/*
 * Reads a joystick or gamepad and turns its state into named commands for the manager. The
 * constructor registers the names, Init opens the device and reads its axis ranges, and Update
 * sets the buttons and then the axes from a fresh state. A gamepad's X and Y act as digital
 * directions that can ramp, while another stick's axes pass through as they are. Each command is
 * set once per update, which is just what the active list has room for.
 */
#include <cstdio>

#include "input/directinput_device.hpp"
#include "input/input_exception.hpp"
#include "input/input_manager.hpp"

namespace {

const char* const kAxes[7] = {"CM_JOY_X_AXIS", "CM_JOY_Y_AXIS", "CM_JOY_Z_AXIS", "CM_JOY_LEFT",
                              "CM_JOY_RIGHT",  "CM_JOY_UP",     "CM_JOY_DOWN"};
constexpr int kNrButtons = 32;

std::string button_name(int n)
{
    return "CM_JOY_BUTTON" + std::to_string(n);
}

} // namespace

CJoystickDevice::CJoystickDevice() : CDirectInputDevice(plat::InputKind::Joystick)
{
    for (const char* name : kAxes)
        AddCommand(name);
    for (int n = 1; n <= kNrButtons; ++n)
        AddCommand(button_name(n));
}

CJoystickDevice::~CJoystickDevice()
{
    // The manager also calls Release before it drops a device, so Release has to bear a repeated
    // call.
    Release();
}

bool CJoystickDevice::Init(void*, void*, int ordinal)
{
    // The flag is read when the device is opened, so it has to be set on the manager before
    // CInputManager::Init.
    const bool forceFeedback = CInputManager::Instance()->HasForceFeedback();
    if (!OpenDevice(ordinal, forceFeedback))
        return false;
    plat::InputDevice* d = GetDevice2();
    if (!d->set_cooperative_level(forceFeedback))
        INPUT_THROW("DIError : Failed to set joystick cooperative level");
    if (!d->set_data_format())
        INPUT_THROW("DIError : Failed to set joystick data format");
    // A failure here is reported but not thrown, so the stick stays usable.
    if (forceFeedback && !d->set_autocenter(false))
        std::fputs("Failed to change device property.\n", stderr);
    // The ranges of the axes the device reports; an axis it lacks keeps 0 .. 0 and reads 0.
    for (int a = 0; a < 3 && a < m_DevCaps.axes; ++a) {
        const auto i = static_cast<std::size_t>(a);
        if (!d->axis_range(a, m_Min[i], m_Max[i]))
            INPUT_THROW("DIError : Failed to get joystick properties");
    }
    m_NrButtons = m_DevCaps.buttons;
    m_Gamepad = m_DevCaps.gamepad;
    // DirectInput needs the data format and cooperative level set before a device is acquired, so
    // this comes last.
    d->acquire();
    return true;
}

// Treats an axis as two keys with a threshold of 0.5. At -0.8 with an up rate of 0.25 on an analog
// negative command, that command reads 0.25 in the first frame and the axis -0.25. The opposite
// direction drops to 0 at once, without a ramp.
void CJoystickDevice::MapDigital(float axis, const char* negative, const char* positive, const char* axisCommand,
                                 bool negativeFirst)
{
    float value = 0.0f;
    if (axis < -0.5f) {
        value = -SetCommandState(negative, true);
        SetCommandValue(positive, 0.0f);
    } else if (axis > 0.5f) {
        SetCommandValue(negative, 0.0f);
        value = SetCommandState(positive, true);
    } else {
        // Released: a ramped direction falls back to 0 and the axis keeps its sign.
        const float first = SetCommandState(negativeFirst ? negative : positive, false);
        // The flag sets which direction is handled first and which one wins if both are still
        // above 0.
        const float second = SetCommandState(negativeFirst ? positive : negative, false);
        const float neg = negativeFirst ? first : second;
        const float pos = negativeFirst ? second : first;
        if (negativeFirst)
            value = neg > 0.0f ? -neg : (pos > 0.0f ? pos : 0.0f);
        else
            value = pos > 0.0f ? pos : (neg > 0.0f ? -neg : 0.0f);
    }
    SetCommandValue(axisCommand, value);
}

void CJoystickDevice::Update()
{
    BeginUpdate();
    GetDevice2()->poll();
    ReadState(m_State, "DIError : Failed to get joystick data");
    // Button names count from 1 and the state array from 0; the high bit marks a button that is
    // down.
    for (int n = 1; n <= kNrButtons; ++n)
        SetCommandState(button_name(n), (m_State.buttons[static_cast<std::size_t>(n - 1)] & 0x80) != 0);

    const std::int32_t raw[3] = {m_State.x, m_State.y, m_State.z};
    for (std::size_t a = 0; a < 3; ++a) {
        const std::int32_t half = (m_Max[a] - m_Min[a]) / 2;
        // An axis without a range would divide by zero below.
        if (half == 0) {
            m_Norm[a] = 0.0f;
            continue;
        }
        const float ratio = static_cast<float>(raw[a]) / static_cast<float>(half);
        // With a range of 0 .. 1000, half is 500, so a raw 750 gives 0.5 on X or Z and -0.5 on Y.
        m_Norm[a] = a == 1 ? 1.0f - ratio : ratio - 1.0f; // Y positive upwards
    }
    const float x = m_Norm[0], y = m_Norm[1], z = m_Norm[2];
    if (m_Gamepad) {
        MapDigital(x, "CM_JOY_LEFT", "CM_JOY_RIGHT", "CM_JOY_X_AXIS", true);
        MapDigital(y, "CM_JOY_DOWN", "CM_JOY_UP", "CM_JOY_Y_AXIS", false);
        SetCommandValue("CM_JOY_Z_AXIS", z);
        return;
    }
    // A signed axis is split into two values that are not negative: x = -0.4 gives LEFT 0.4 and
    // RIGHT 0. Actions can then be bound to either side, since a combination counts just values
    // above 0.
    SetCommandValue("CM_JOY_LEFT", x >= 0.0f ? 0.0f : -x);
    SetCommandValue("CM_JOY_RIGHT", x >= 0.0f ? x : 0.0f);
    SetCommandValue("CM_JOY_DOWN", y >= 0.0f ? 0.0f : -y);
    SetCommandValue("CM_JOY_UP", y >= 0.0f ? y : 0.0f);
    SetCommandValue("CM_JOY_X_AXIS", x);
    SetCommandValue("CM_JOY_Y_AXIS", y);
    SetCommandValue("CM_JOY_Z_AXIS", z);
}
