#pragma once
// The keyboard, the mouse and joysticks over the platform's input devices.
#include <array>
#include <cstdint>
#include <memory>

#include "input/input_command.hpp"
#include "plat/input.hpp"

// A device of the platform layer. Every device shares one platform input system, made by
// the first Init and dropped by the last Release.
class CDirectInputDevice : public CInputDevice {
public:
    ~CDirectInputDevice() override;
    void Release() override;

    // The platform device; both throw while there is none.
    plat::InputDevice* GetDevice() const;
    plat::InputDevice* GetDevice2() const;
    plat::InputDevice* GetInterface() const { return GetDevice2(); }
    plat::InputDeviceCaps GetDevCaps() const;

    // Users of the shared input system (tests).
    static int SharedUsers();

protected:
    explicit CDirectInputDevice(plat::InputKind kind) : m_Kind(kind) {}
    // Takes a use of the shared system and opens the ordinal-th device of the kind
    // (force-feedback ones only when asked); false when there is none.
    bool OpenDevice(int ordinal, bool forceFeedbackOnly);
    // Reads the state; lost input reacquires and, when that fails, keeps the last state.
    template <class State>
    void ReadState(State& state, const char* failure);

    plat::InputDeviceCaps m_DevCaps;

private:
    plat::InputKind m_Kind;
    std::unique_ptr<plat::InputDevice> m_Device;
    bool m_UsesSystem = false;
};

// One row of the keyboard map: the key's code in the key-state buffer, its command, its
// character.
struct KeyboardMapEntry {
    std::uint8_t scanCode;
    const char* command;
    char character;
};
inline constexpr int kNrKeyboardCommands = 106;
extern const std::array<KeyboardMapEntry, kNrKeyboardCommands> g_KeyboardMap;

class CKeyboardDevice : public CDirectInputDevice {
public:
    CKeyboardDevice();
    bool Init(void* instance, void* window, int ordinal) override;
    void Update() override;
    // The character of the command at that position of the active list; wasDown gets
    // whether the key was down in the previous frame.
    char GetKeyCode(int position, bool* wasDown = nullptr);

private:
    plat::KeyboardState m_State;
};

class CMouseDevice : public CDirectInputDevice {
public:
    static constexpr std::int32_t kMin = -500;
    static constexpr std::int32_t kMax = 500;
    static constexpr float kSpeedFactor = 0.5f;

    CMouseDevice();
    bool Init(void* instance, void* window, int ordinal) override;
    void Update() override;

private:
    plat::MouseState m_State;
    std::array<std::int32_t, 3> m_Position{};
    std::array<float, 3> m_NormPosition{};
    std::array<float, 3> m_NormMove{};
};

class CJoystickDevice : public CDirectInputDevice {
public:
    CJoystickDevice();
    ~CJoystickDevice() override;
    bool Init(void* instance, void* window, int ordinal) override;
    void Update() override;

private:
    // Gamepads: an axis drives its two direction commands like keys.
    void MapDigital(float axis, const char* negative, const char* positive, const char* axisCommand,
                    bool negativeFirst);

    plat::JoystickState m_State;
    std::array<std::int32_t, 3> m_Min{};
    std::array<std::int32_t, 3> m_Max{};
    std::array<float, 3> m_Norm{};
    bool m_Gamepad = false;
    int m_NrButtons = 0;
};
