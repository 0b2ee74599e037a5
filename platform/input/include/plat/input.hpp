// Input devices in the shape the input library asks for: per kind (keyboard, mouse,
// joystick) the attached devices in a stable order with their capabilities, set-up calls
// that may fail, acquisition under the foreground rule and polled states.
//
// Backends: SDL2 (keys from the window layer's key state, the mouse from SDL's relative
// motion and wheel events, joysticks from SDL's joystick list) and a fake whose devices
// and states tests declare (plat/input_fake.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/force_feedback.hpp"

namespace plat {

enum class InputKind { Keyboard, Mouse, Joystick };

enum class InputResult {
    Ok,
    InputLost, // the device is no longer acquired (focus lost): acquire again, then read
    Failed,
};

struct InputDeviceCaps {
    std::string name;
    int axes = 0;    // joystick: X, Y, Z ... in this order; mouse: 3 (x, y, wheel)
    int buttons = 0; // at most 32 are read
    bool gamepad = false;
    bool force_feedback = false;
    int hats = 0; // joystick: points of view
};

// 256 key bytes indexed by DirectInput key code; bit 7 set while the key is down.
struct KeyboardState {
    std::array<std::uint8_t, 256> keys{};
};

// Movement since the previous read in counts (the wheel 120 a notch, away from the user
// positive); buttons left, right, middle, X1 with bit 7 set while down.
struct MouseState {
    std::int32_t dx = 0, dy = 0, dz = 0;
    std::array<std::uint8_t, 4> buttons{};
};

// Axes X, Y, Z over their ranges (0 .. 65535 on both backends; 0 for an axis the device
// lacks); 32 buttons with bit 7 set while down.
struct JoystickState {
    std::int32_t x = 0, y = 0, z = 0;
    std::array<std::uint8_t, 32> buttons{};
};

class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual InputKind kind() const = 0;
    virtual bool capabilities(InputDeviceCaps& caps) = 0;
    // The state layout of the kind.
    virtual bool set_data_format() = 0;
    // Foreground always; exclusive or shared.
    virtual bool set_cooperative_level(bool exclusive) = 0;
    // Mouse: relative axes.
    virtual bool set_relative_axes() = 0;
    // Joystick with force feedback: the device's own centring spring.
    virtual bool set_autocenter(bool on) = 0;
    // Range of axis 0 (X), 1 (Y) or 2 (Z); false for an axis the device lacks.
    virtual bool axis_range(int axis, std::int32_t& min, std::int32_t& max) = 0;
    // Succeeds only while the application is active.
    virtual bool acquire() = 0;
    virtual void unacquire() = 0;
    // Joystick: fetch new values before the read.
    virtual void poll() = 0;
    // A read without focus or acquisition gives InputLost and leaves the state alone; a
    // read of another kind's state fails.
    virtual InputResult read(KeyboardState& state) = 0;
    virtual InputResult read(MouseState& state) = 0;
    virtual InputResult read(JoystickState& state) = 0;
    // A joystick's force-feedback effects (plat/force_feedback.hpp), owned by the device;
    // null when it has none.
    virtual FfDevice* force_feedback() { return nullptr; }
};

class InputSystem {
public:
    virtual ~InputSystem() = default;
    // The attached devices of a kind in a stable order; with force_feedback_only only
    // those with force feedback. False when the listing fails.
    virtual bool enumerate(InputKind kind, bool force_feedback_only, std::vector<InputDeviceCaps>& out) = 0;
    // The index-th device of that listing; null when it cannot be opened.
    virtual std::unique_ptr<InputDevice> create_device(InputKind kind, bool force_feedback_only, int index) = 0;
};

enum class InputBackend { Sdl, Fake };
// Which backend create_input_system uses (default Sdl).
void set_input_backend(InputBackend b);
InputBackend input_backend();
// Null when the backend cannot start.
std::unique_ptr<InputSystem> create_input_system();

} // namespace plat
