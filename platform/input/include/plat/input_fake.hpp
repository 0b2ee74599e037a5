// The fake input backend: tests declare the attached devices and set the state that each
// following read returns. Devices are numbered per kind in the order they were added.
#pragma once

#include <string>
#include <vector>

#include "plat/input.hpp"

namespace plat::fake_input {

// Steps that can be made to fail.
enum class Op {
    CreateSystem,
    Enumerate,
    CreateDevice,
    Capabilities,
    DataFormat,
    CooperativeLevel,
    SetRelativeAxes,
    SetAutocenter,
    AxisRange,
    Read,
};

// No devices, no failures, focus on, ranges 0 .. 65535.
void reset();
// Adds an attached device of the kind; returns its number within the kind.
int add_device(InputKind kind, const InputDeviceCaps& caps);
// The states that reads of device n of the kind return from now on.
void set_key(int n, int key_code, bool down);
void set_keyboard(int n, const KeyboardState& s);
void set_mouse(int n, const MouseState& s);
void set_joystick(int n, const JoystickState& s);
void set_axis_range(int n, int axis, std::int32_t min, std::int32_t max);
// Makes the step fail (for every device) until cleared.
void fail(Op op, bool on);
// The application's focus: without it reads give InputLost and acquisition fails.
void set_focus(bool on);
// Device n of the kind loses its acquisition (as when another program takes it); with
// focus a new acquire succeeds.
void drop_acquisition(InputKind kind, int n);
// Whether device n of the kind is acquired now, and the last cooperative level set.
bool acquired(InputKind kind, int n);
bool exclusive(InputKind kind, int n);
// Number of joystick polls so far.
int polls();

// Force feedback of the joysticks added with caps.force_feedback: every call on their
// effects is recorded with the effect's number (in creation order, from 0), its values in
// haptic units at that moment and its result.
enum class FfOp { Create, Upload, Unload, Start, Stop, Update, Destroy };
struct FfCall {
    FfOp op;
    int effect;
    FfHapticEffect values;
    FfResult result;
};
const std::vector<FfCall>& ff_calls();
void clear_ff_calls();
// "create 0 periodic sine", "upload 0 full", ...: one line per call, for reading a record.
std::string ff_call_text(const FfCall& c);
// How many effects a device holds at once (4 unless set); applies to every device.
void set_ff_capacity(int n);
// Makes the step fail on every effect until cleared (an upload fails with Failed).
void fail_ff(FfOp op, bool on);
// Effects loaded on joystick n now, and whether effect e plays (started, not stopped).
int ff_loaded(int n);
bool ff_playing(int effect);

} // namespace plat::fake_input
