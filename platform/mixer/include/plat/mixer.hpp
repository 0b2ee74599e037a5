#pragma once
// The audio mixer as the product sees it: one virtual mixer device of our own.
//
// The device has one line, the speakers, with one volume control of range 0..65535
// (65535 at start). Its value scales the product's own master volume: the sound layer
// multiplies everything it plays by mixer_master_gain(). The machine's own mixer is never
// read or changed, so silencing the speakers in a pause silences this program only.
//
// The calls follow the shape of the classic multimedia mixer functions: open a device,
// ask for a line by its component type, ask for a control of that line by its control
// type, read or write the control's value (one channel), close the device. Each returns
// a result code (MIXER_NOERROR or one of the error codes below).
#include <cstdint>

namespace plat {

// Result codes.
inline constexpr int MIXER_NOERROR = 0;
inline constexpr int MIXER_BADDEVICEID = 2;
inline constexpr int MIXER_INVALHANDLE = 5;
inline constexpr int MIXER_NODRIVER = 6;
inline constexpr int MIXER_INVALFLAG = 10;
inline constexpr int MIXER_INVALPARAM = 11;
inline constexpr int MIXER_INVALLINE = 1024;
inline constexpr int MIXER_INVALCONTROL = 1025;

// Component types of lines.
inline constexpr std::uint32_t MIXER_DST_SPEAKERS = 4;
inline constexpr std::uint32_t MIXER_DST_WAVEIN = 7;
inline constexpr std::uint32_t MIXER_DST_VOICEIN = 8;
inline constexpr std::uint32_t MIXER_SRC_LINE = 4098;
inline constexpr std::uint32_t MIXER_SRC_MICROPHONE = 4099;
inline constexpr std::uint32_t MIXER_SRC_SYNTHESIZER = 4100;
inline constexpr std::uint32_t MIXER_SRC_COMPACTDISC = 4101;
inline constexpr std::uint32_t MIXER_SRC_WAVEOUT = 4104;

// Control types.
inline constexpr std::uint32_t MIXER_CONTROL_VOLUME = 0x50030001;
inline constexpr std::uint32_t MIXER_CONTROL_BASS = 0x50030002;
inline constexpr std::uint32_t MIXER_CONTROL_TREBLE = 0x50030003;

// Range of the speakers volume control.
inline constexpr std::int32_t kMixerVolumeMax = 65535;

using MixerHandle = std::uint32_t; // 0 is never a valid handle

struct MixerLine {
    std::uint32_t line_id = 0;
    std::uint32_t component_type = 0;
    std::uint32_t channels = 0;
};

struct MixerControl {
    std::uint32_t control_id = 0;
    std::uint32_t control_type = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};

// Number of mixer devices: 1, or 0 while the "no mixer" switch is on.
int mixer_device_count();
int mixer_open(int device_id, MixerHandle* handle);
int mixer_close(MixerHandle handle);
// The line of a component type; MIXER_INVALLINE when the device has no such line.
int mixer_line_by_component(MixerHandle handle, std::uint32_t component_type, MixerLine* line);
// The control of a type on a line; MIXER_INVALCONTROL when the line has none.
int mixer_line_control(MixerHandle handle, std::uint32_t line_id, std::uint32_t control_type, MixerControl* control);
// Read or write a control's value (one channel). A value outside the control's range is
// refused with MIXER_INVALPARAM.
int mixer_get_value(MixerHandle handle, std::uint32_t control_id, std::int32_t* value);
int mixer_set_value(MixerHandle handle, std::uint32_t control_id, std::int32_t value);

// The factor the product's master volume is scaled by: speakers value / 65535, or 1 when
// there is no mixer. Safe to call from any thread.
float mixer_master_gain();

// One function called after every change that may move mixer_master_gain() (a value set,
// the "no mixer" switch, a reset), on the thread that made it and without the mixer's lock
// held. The sound layer installs it to apply the new gain at once; nullptr removes it.
using MixerChangeHook = void (*)();
void set_mixer_change_hook(MixerChangeHook hook);

// --- Test seams ---
// The "no mixer" switch: with it on the machine has no mixer device at all.
void set_no_mixer(bool no_mixer);
// The next call of the operation fails with the result code given (once).
enum class MixerOp { open, line, control, get, set };
void mixer_fail_next(MixerOp op, int result);
// Number of handles opened and not yet closed.
int mixer_open_handle_count();
// Back to the starting state: one device, speakers at 65535, nothing open, no failure pending.
void mixer_reset();

} // namespace plat
