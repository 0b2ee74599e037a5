/*
 * Reads and sets the volume of a mixer line through the plat mixer calls. Both volume functions
 * check the component code, let find_mixer_control walk the devices, and then work on the handle
 * and control it left in g_found. That shared state lasts only until the next search or volume
 * call, each of which closes the handle. An absent line or control comes back as a return code,
 * while bad arguments and failures to open or read a device go to fatal_error.
 */
#include "vezaroz/mixer.hpp"

#include <cstdint>

#include "plat/mixer.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// Indexed by control_index, so the order is part of the interface, and the bounds check in
// find_mixer_control must follow the array's length.
constexpr std::uint32_t kControlTypes[3] = {plat::MIXER_CONTROL_VOLUME, plat::MIXER_CONTROL_TREBLE,
                                            plat::MIXER_CONTROL_BASS};

// The control found last; the device stays open from a successful find_mixer_control
// until the calling operation is done with it.
struct FoundControl {
    plat::MixerHandle handle = 0;
    plat::MixerLine line;
    plat::MixerControl control;
    std::int32_t value = 0;
    // Decides whether there is a handle to close, so no handle value has to mean "none".
    bool open = false;
};
FoundControl g_found;

// find_mixer_control does not make this check itself; the volume functions run it before their
// search.
bool known_component(int component)
{
    switch (component) {
    case 4:
    case 7:
    case 8:
    case 4098:
    case 4099:
    case 4100:
    case 4101:
    case 4104:
        return true;
    default:
        return false;
    }
}

// Harmless when nothing is open. The line, control and value keep their old contents, so they mean
// something only while open is set.
void close_found()
{
    if (g_found.open)
        plat::mixer_close(g_found.handle);
    g_found.open = false;
    g_found.handle = 0;
}

} // namespace

// MIXER_NOERROR has no case and gets the default text. The tests compare these texts letter for
// letter.
const char* mixer_error_string(int result)
{
    switch (result) {
    case plat::MIXER_BADDEVICEID:
        return "invalid mixer devive id (mixerobj)";
    case plat::MIXER_INVALHANDLE:
        return "invalid mixer object handle";
    case plat::MIXER_NODRIVER:
        return "no driver available for this mixer device";
    case plat::MIXER_INVALFLAG:
        return "one or more flags are invalid";
    case plat::MIXER_INVALPARAM:
        return "one or more parameters are invalid";
    case plat::MIXER_INVALLINE:
        return "invalid audio line";
    case plat::MIXER_INVALCONTROL:
        return "the control reference is invalid";
    default:
        return "unknown error or warning by Win95";
    }
}

int find_mixer_control(int component, int control_index)
{
    if (control_index < 0 || control_index > 2)
        fatal_error(" %s(%d) : control type out of bounds error (%d)\n", __FILE__, __LINE__, control_index);
    // A device a caller left open is closed before another is opened.
    close_found();

    const int devices = plat::mixer_device_count();
    for (int id = 0; id < devices; ++id) {
        plat::MixerHandle h = 0;
        int r = plat::mixer_open(id, &h);
        if (r != plat::MIXER_NOERROR)
            fatal_error(" %s(%d) : error opening mixer device (%s)\n", __FILE__, __LINE__, mixer_error_string(r));

        plat::MixerLine line;
        r = plat::mixer_line_by_component(h, static_cast<std::uint32_t>(component), &line);
        // A device without the line is logged and skipped; one that has the line but not the
        // control is skipped silently.
        if (r != plat::MIXER_NOERROR) {
            write_debug_log(" %s(%d) : error geting line info (%s)\n", __FILE__, __LINE__, mixer_error_string(r));
            plat::mixer_close(h);
            continue;
        }
        plat::MixerControl control;
        r = plat::mixer_line_control(h, line.line_id, kControlTypes[control_index], &control);
        if (r != plat::MIXER_NOERROR) {
            plat::mixer_close(h);
            continue;
        }
        std::int32_t value = 0;
        r = plat::mixer_get_value(h, control.control_id, &value);
        if (r != plat::MIXER_NOERROR)
            fatal_error(" %s(%d) : error get mixer control details (%s)\n", __FILE__, __LINE__, mixer_error_string(r));
        // Stored only after every step succeeded, so a search that finds nothing leaves open
        // false. From here g_found owns the handle.
        g_found.handle = h;
        g_found.line = line;
        g_found.control = control;
        g_found.value = value;
        g_found.open = true;
        return 1;
    }
    return 0;
}

int set_mixer_volume(int component, int value)
{
    if (!known_component(component))
        fatal_error(" %s(%d) : unknown device selected %d", __FILE__, __LINE__, component);
    if (find_mixer_control(component, 0) == 0)
        return 10000;
    // The limits belong to the control found, so this check has to follow the search. Both ends
    // are allowed: with 0..65535, 65535 passes and 70000 is fatal.
    if (value < g_found.control.minimum || value > g_found.control.maximum)
        fatal_error(" %s(%d) : error setting volume value out of bounds %d [%d..%d]\n", __FILE__, __LINE__, value,
                    g_found.control.minimum, g_found.control.maximum);
    const int r = plat::mixer_set_value(g_found.handle, g_found.control.control_id, value);
    // Closed before the result is examined, so both outcomes release the device.
    close_found();
    if (r != plat::MIXER_NOERROR) {
        // Not reported as done: the volume was left as it was.
        write_debug_log(" %s(%d) : error set mixer control details (%s)\n", __FILE__, __LINE__, mixer_error_string(r));
        return 10000;
    }
    return 0;
}

int get_mixer_volume(int component)
{
    if (!known_component(component))
        fatal_error(" %s(%d) : unknown device selected %d", __FILE__, __LINE__, component);
    if (find_mixer_control(component, 0) == 0)
        return -1;
    std::int32_t value = 0;
    const int r = plat::mixer_get_value(g_found.handle, g_found.control.control_id, &value);
    if (r != plat::MIXER_NOERROR) {
        close_found();
        fatal_error(" %s(%d) : error get mixer control details (%s)\n", __FILE__, __LINE__, mixer_error_string(r));
    }
    close_found();
    return value;
}
