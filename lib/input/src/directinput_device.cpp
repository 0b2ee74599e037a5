#include "input/directinput_device.hpp"

#include "input/force_feedback.hpp"
#include "input/input_exception.hpp"

namespace {

// The platform input system that every device shares, and its number of users.
std::unique_ptr<plat::InputSystem> g_System;
int g_Users = 0;

} // namespace

CDirectInputDevice::~CDirectInputDevice()
{
    // A device that has released already has nothing left to free.
    CDirectInputDevice::Release();
}

void CDirectInputDevice::Release()
{
    if (m_Device) {
        // The force-feedback effects on this device go with it.
        if (ForceFeedbackManager::Exists())
            ForceFeedbackManager::Instance().DeviceGone(m_Device.get());
        m_Device->unacquire();
        m_Device.reset();
    }
    if (m_UsesSystem) {
        m_UsesSystem = false;
        if (--g_Users == 0)
            g_System.reset();
    }
}

int CDirectInputDevice::SharedUsers()
{
    return g_Users;
}

plat::InputDevice* CDirectInputDevice::GetDevice() const
{
    if (!m_Device)
        INPUT_THROW("DirectInput device not created yet!");
    return m_Device.get();
}

plat::InputDevice* CDirectInputDevice::GetDevice2() const
{
    if (!m_Device)
        INPUT_THROW("DirectInput device2 not created yet!");
    return m_Device.get();
}

plat::InputDeviceCaps CDirectInputDevice::GetDevCaps() const
{
    if (!m_Device)
        INPUT_THROW("Trying to get DevCaps while DiObject not yet created!");
    return m_DevCaps;
}

bool CDirectInputDevice::OpenDevice(int ordinal, bool forceFeedbackOnly)
{
    if (!g_System) {
        g_System = plat::create_input_system();
        if (!g_System)
            INPUT_THROW("DIError : Failed to create DI-object");
    }
    if (!m_UsesSystem) {
        m_UsesSystem = true;
        ++g_Users;
    }
    // The attached devices of the kind; the ordinal-th is opened.
    std::vector<plat::InputDeviceCaps> attached;
    if (!g_System->enumerate(m_Kind, forceFeedbackOnly, attached))
        INPUT_THROW("DIError : Failed to enumerate DI-devices");
    if (ordinal < 0 || ordinal >= static_cast<int>(attached.size()))
        return false;
    if (m_Device)
        INPUT_THROW("DirectInput device already initted!");
    m_Device = g_System->create_device(m_Kind, forceFeedbackOnly, ordinal);
    if (!m_Device)
        INPUT_THROW("DInput: Could not create device!");
    if (!m_Device->capabilities(m_DevCaps))
        INPUT_THROW("DInput: Could not get device capabilities!");
    return true;
}

template <class State>
void CDirectInputDevice::ReadState(State& state, const char* failure)
{
    State fresh = state;
    plat::InputResult r = GetDevice()->read(fresh);
    if (r == plat::InputResult::InputLost) {
        // Without the device the frame goes on with the last state read.
        if (!m_Device->acquire())
            return;
        r = m_Device->read(fresh);
    }
    if (r != plat::InputResult::Ok)
        INPUT_THROW("%s", failure);
    state = fresh;
}

template void CDirectInputDevice::ReadState(plat::KeyboardState&, const char*);
template void CDirectInputDevice::ReadState(plat::MouseState&, const char*);
template void CDirectInputDevice::ReadState(plat::JoystickState&, const char*);
