/*
 * Turns relative mouse counts and button bytes into named commands. Each Update scales the counts,
 * adds them to a clamped running position per axis, and publishes position and movement as values
 * from -1 to 1. The position lives on between calls, so Init must have switched the device to
 * relative axes before the first Update.
 */
#include <algorithm>
#include <cmath>

#include "input/directinput_device.hpp"
#include "input/input_exception.hpp"

namespace {

const char* const kPos[3] = {"CM_MOUSE_X_POS", "CM_MOUSE_Y_POS", "CM_MOUSE_Z_POS"};
const char* const kMove[3] = {"CM_MOUSE_X_MOVE", "CM_MOUSE_Y_MOVE", "CM_MOUSE_Z_MOVE"};
const char* const kButtons[4] = {"CM_MOUSE_BUTTON1", "CM_MOUSE_BUTTON2", "CM_MOUSE_BUTTON3", "CM_MOUSE_BUTTON4"};

} // namespace

CMouseDevice::CMouseDevice() : CDirectInputDevice(plat::InputKind::Mouse)
{
    // Added in the order positions, moves, buttons, which fixes their command indices at 0-2, 3-5
    // and 6-9.
    for (const char* name : kPos)
        AddCommand(name);
    for (const char* name : kMove)
        AddCommand(name);
    for (const char* name : kButtons)
        AddCommand(name);
}

bool CMouseDevice::Init(void*, void*, int ordinal)
{
    if (!OpenDevice(ordinal, false))
        return false;
    plat::InputDevice* d = GetDevice();
    if (!d->set_data_format())
        INPUT_THROW("DIError : Failed to set mouse data format");
    if (!d->set_cooperative_level(false))
        INPUT_THROW("DIError : Failed to set mouse cooperative level");
    if (!d->set_relative_axes())
        INPUT_THROW("DIError : Failed to set mouse properties");
    d->acquire();
    return true;
}

void CMouseDevice::Update()
{
    BeginUpdate();
    // While the mouse is lost its buttons keep their state but it does not move.
    m_State.dx = m_State.dy = m_State.dz = 0;
    ReadState(m_State, "DIError : Failed to get Mouse data");
    for (int b = 0; b < 4; ++b)
        SetCommandState(kButtons[b], (m_State.buttons[static_cast<std::size_t>(b)] & 0x80) != 0);

    const float k = (8 - 1) * kSpeedFactor + 1;
    const std::int32_t raw[3] = {m_State.dx, m_State.dy, m_State.dz};
    const std::int32_t half = (kMax - kMin) / 2;
    const float sign[3] = {1.0f, -1.0f, 1.0f}; // up is positive y
    for (std::size_t a = 0; a < 3; ++a) {
        const float sum = static_cast<float>(m_Position[a]) + k * static_cast<float>(raw[a]);
        // Fractions are cut toward zero: -45 + 13.5 = -31.5 is stored as -31, while the movement
        // below keeps its 13.5.
        m_Position[a] = std::clamp(static_cast<std::int32_t>(std::trunc(sum)), kMin, kMax);
        m_NormPosition[a] =
            std::clamp(sign[a] * static_cast<float>(m_Position[a]) / static_cast<float>(half), -1.0f, 1.0f);
        // Clamped apart from the position, so pushing against the edge still reports movement
        // though the position stays put.
        const float move =
            std::clamp(k * static_cast<float>(raw[a]), static_cast<float>(kMin), static_cast<float>(kMax));
        m_NormMove[a] = std::clamp(sign[a] * move / static_cast<float>(half), -1.0f, 1.0f);
    }
    for (std::size_t a = 0; a < 3; ++a)
        SetCommandValue(kPos[a], m_NormPosition[a]);
    // A zero move is not sent, which leaves the command off this frame's active list.
    for (std::size_t a = 0; a < 3; ++a)
        if (m_NormMove[a] != 0.0f)
            SetCommandValue(kMove[a], m_NormMove[a]);
}
