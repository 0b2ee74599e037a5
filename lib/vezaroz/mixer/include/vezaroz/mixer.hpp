#pragma once
// Volume of a mixer line, by the line's component type (4 speakers, 7 wave in, 8 voice in,
// 4098 line, 4099 microphone, 4100 synthesizer, 4101 compact disc, 4104 wave out). The
// game silences the speakers while its pause screen shows and restores them afterwards.
// An unknown component type or a value outside the control's range is a fatal error.

// Sets the line's volume: 0, or 10000 when no mixer device has such a line with a volume
// control (or the mixer refused the new value; nothing changed then).
int set_mixer_volume(int component, int value);

// The line's current volume, or -1 when no mixer device has such a line with a volume
// control.
int get_mixer_volume(int component);

// Looks for the control (index 0 volume, 1 treble, 2 bass) of the line on every mixer
// device; 1 when found, with the device left open for the caller, else 0.
int find_mixer_control(int component, int control_index);

// The text of a mixer result code.
const char* mixer_error_string(int result);
