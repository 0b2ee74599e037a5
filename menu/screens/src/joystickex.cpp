/*
 * Polls the first joystick on a timer and turns its state into button, axis and Z events.
 * StartCapture opens the device and fetches the axis ranges that Poll scales by; StopCapture halts
 * the timer and drops the device. A handler may stop the capture in the middle of a poll, so
 * m_device is tested again after the button and axis events.
 */
#include "menu/joystickex.hpp"

#include <cmath>
#include <vector>

namespace menu {

TJoystickex::TJoystickex(plat::gui::TComponent* owner) : plat::gui::TComponent(owner)
{
    m_timer = new TQuorTimer(this);
    m_timer->SetEnabled(false);
    m_timer->SetInterval(kPollPeriod);
    m_timer->SetOnTimer([this](dsk::TObject*) { Poll(); });
    // The capabilities of the first joystick, when there is one.
    m_system = plat::create_input_system();
    std::vector<plat::InputDeviceCaps> list;
    if (m_system && m_system->enumerate(plat::InputKind::Joystick, false, list) && !list.empty())
        NumButtons = std::min(list[0].buttons, 32);
}

TJoystickex::~TJoystickex()
{
    StopCapture();
}

// A second call closes the old device and starts afresh. The new device stays in a local until it
// is set up, so a failure leaves m_device empty and the timer off.
bool TJoystickex::StartCapture()
{
    StopCapture();
    if (!m_system)
        return false;
    std::vector<plat::InputDeviceCaps> list;
    if (!m_system->enumerate(plat::InputKind::Joystick, false, list) || list.empty())
        return false;
    auto device = m_system->create_device(plat::InputKind::Joystick, false, 0);
    if (!device || !device->set_data_format() || !device->set_cooperative_level(false))
        return false;
    device->axis_range(0, XMin, XMax);
    device->axis_range(1, YMin, YMax);
    device->axis_range(2, ZMin, ZMax);
    device->acquire(); // a read without it acquires again
    m_device = std::move(device);
    m_timer->SetEnabled(true);
    return true;
}

void TJoystickex::StopCapture()
{
    m_timer->SetEnabled(false);
    if (m_device)
        m_device->unacquire();
    m_device.reset();
}

// Maps the range to -100..100 and flattens results below 10 to 0, so a stick near its centre reads
// as still. With a range of 0..1000, raw 545 gives 9 and so 0, while raw 550 gives 10. An empty
// range returns 0 and avoids a division by zero.
int TJoystickex::ScaleAxis(std::int32_t raw, std::int32_t min, std::int32_t max)
{
    if (max <= min)
        return 0;
    const double scaled = (static_cast<double>(raw) - min) * 200.0 / (static_cast<double>(max) - min) - 100.0;
    const int v = static_cast<int>(std::lround(scaled));
    return std::abs(v) < 10 ? 0 : v;
}

void TJoystickex::ReportButtons(std::uint32_t mask)
{
    // The exclusive or leaves just the buttons that differ: from 0101 to 0110 it is 0011, so bit 0
    // is reported as released and bit 1 as pressed.
    const std::uint32_t changed = mask ^ m_buttons;
    m_buttons = mask;
    for (int bit = 0; bit < 32; ++bit)
        if ((changed >> bit) & 1u) {
            if (OnButton)
                OnButton(this, bit, ((mask >> bit) & 1u) != 0);
            if (!m_device)
                return; // the handler ended the capture
        }
}

void TJoystickex::Poll()
{
    if (!m_device)
        return;
    m_device->poll();
    plat::JoystickState state;
    const plat::InputResult r = m_device->read(state);
    // A lost device is only acquired again here; the next tick does the reading.
    if (r == plat::InputResult::InputLost) {
        m_device->acquire();
        return;
    }
    if (r != plat::InputResult::Ok)
        return;
    std::uint32_t mask = 0;
    for (int i = 0; i < 32; ++i)
        if (state.buttons[static_cast<std::size_t>(i)] & 0x80)
            mask |= 1u << i;
    ReportButtons(mask);
    if (!m_device)
        return;
    const int x = ScaleAxis(state.x, XMin, XMax), y = ScaleAxis(state.y, YMin, YMax);
    if (x != m_x || y != m_y) {
        m_x = x;
        m_y = y;
        if (OnAxis)
            OnAxis(this, x, y);
        if (!m_device)
            return;
    }
    // Unlike OnAxis, this fires on each successful poll, moved or not, and passes the raw value.
    if (OnZMove)
        OnZMove(this, state.z, mask);
}

} // namespace menu
