/*
 * Keeps one in-memory mixer device whose single volume value becomes a master gain from 0 to 1. A
 * caller opens a handle, finds the line and its control, then reads or writes the value by control
 * id. All state sits in one shared object behind one mutex, except the hook pointer, which is
 * atomic. Changes to the gain are made under the lock and announced to the hook after its release.
 * The test seams can hide the device or plant a failure that the next matching call consumes.
 */
#include "plat/mixer.hpp"

#include <atomic>
#include <mutex>
#include <set>

namespace plat {

namespace {

constexpr std::uint32_t kSpeakersLineId = 0;
constexpr std::uint32_t kVolumeControlId = 1;
// Must stay 0, because the callers of take_failure treat a nonzero result as a planted failure.
constexpr int kNoFailure = MIXER_NOERROR;

struct MixerState {
    std::mutex mutex;
    bool no_mixer = false;
    std::int32_t speakers = kMixerVolumeMax;
    MixerHandle next_handle = 1;
    std::set<MixerHandle> open;
    // One slot for each MixerOp, indexed by the enum's value, so a new operation needs a longer
    // array.
    int fail[5] = {kNoFailure, kNoFailure, kNoFailure, kNoFailure, kNoFailure};
    std::atomic<MixerChangeHook> hook{nullptr};
};

MixerState& state()
{
    static MixerState s;
    return s;
}

// A pending injected failure of the operation, consumed by this call.
int take_failure(MixerState& s, MixerOp op)
{
    int& f = s.fail[static_cast<int>(op)];
    const int r = f;
    f = kNoFailure;
    return r;
}

// Tells the hook that the master gain may have changed; called without the lock held, so
// the hook may read mixer_master_gain().
void notify_change(MixerState& s)
{
    // The pointer is loaded once, so the null test and the call use the same hook even if another
    // thread swaps it in between.
    if (const MixerChangeHook h = s.hook.load())
        h();
}

// The caller must hold the mutex. While the switch is on, open handles are refused but stay in the
// set, so they work again once it is off.
bool valid_handle(const MixerState& s, MixerHandle h)
{
    return !s.no_mixer && s.open.count(h) != 0;
}

} // namespace

int mixer_device_count()
{
    MixerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.no_mixer ? 0 : 1;
}

int mixer_open(int device_id, MixerHandle* handle)
{
    MixerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The output is zeroed before the device check, so a refused open leaves the never-valid
    // handle 0 behind.
    if (!handle)
        return MIXER_INVALPARAM;
    *handle = 0;
    if (s.no_mixer || device_id != 0)
        return MIXER_BADDEVICEID;
    // Taken after the argument checks, so a call they refuse leaves the planted failure pending.
    if (const int r = take_failure(s, MixerOp::open))
        return r;
    const MixerHandle h = s.next_handle++;
    // After handle 4294967295 the counter wraps to 0, which is never valid, and so restarts at 1.
    if (s.next_handle == 0)
        s.next_handle = 1;
    s.open.insert(h);
    *handle = h;
    return MIXER_NOERROR;
}

int mixer_close(MixerHandle handle)
{
    MixerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Asks the set directly instead of valid_handle, so a handle can be closed while the switch is
    // on.
    if (s.open.erase(handle) == 0)
        return MIXER_INVALHANDLE;
    return MIXER_NOERROR;
}

int mixer_line_by_component(MixerHandle handle, std::uint32_t component_type, MixerLine* line)
{
    MixerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!valid_handle(s, handle))
        return MIXER_INVALHANDLE;
    if (!line)
        return MIXER_INVALPARAM;
    if (const int r = take_failure(s, MixerOp::line))
        return r;
    if (component_type != MIXER_DST_SPEAKERS)
        return MIXER_INVALLINE;
    *line = MixerLine{kSpeakersLineId, MIXER_DST_SPEAKERS, 1};
    return MIXER_NOERROR;
}

int mixer_line_control(MixerHandle handle, std::uint32_t line_id, std::uint32_t control_type, MixerControl* control)
{
    MixerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!valid_handle(s, handle))
        return MIXER_INVALHANDLE;
    if (!control)
        return MIXER_INVALPARAM;
    if (const int r = take_failure(s, MixerOp::control))
        return r;
    if (line_id != kSpeakersLineId)
        return MIXER_INVALLINE;
    if (control_type != MIXER_CONTROL_VOLUME)
        return MIXER_INVALCONTROL;
    *control = MixerControl{kVolumeControlId, MIXER_CONTROL_VOLUME, 0, kMixerVolumeMax};
    return MIXER_NOERROR;
}

int mixer_get_value(MixerHandle handle, std::uint32_t control_id, std::int32_t* value)
{
    MixerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!valid_handle(s, handle))
        return MIXER_INVALHANDLE;
    if (!value)
        return MIXER_INVALPARAM;
    if (const int r = take_failure(s, MixerOp::get))
        return r;
    if (control_id != kVolumeControlId)
        return MIXER_INVALCONTROL;
    *value = s.speakers;
    return MIXER_NOERROR;
}

namespace {

// Separate from mixer_set_value so that the lock is released on return, before the hook runs.
int set_value_locked(MixerHandle handle, std::uint32_t control_id, std::int32_t value)
{
    MixerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!valid_handle(s, handle))
        return MIXER_INVALHANDLE;
    if (const int r = take_failure(s, MixerOp::set))
        return r;
    if (control_id != kVolumeControlId)
        return MIXER_INVALCONTROL;
    if (value < 0 || value > kMixerVolumeMax)
        return MIXER_INVALPARAM;
    s.speakers = value;
    return MIXER_NOERROR;
}

} // namespace

int mixer_set_value(MixerHandle handle, std::uint32_t control_id, std::int32_t value)
{
    const int r = set_value_locked(handle, control_id, value);
    // Storing the value already held notifies too; a refused write does not.
    if (r == MIXER_NOERROR)
        notify_change(state());
    return r;
}

void set_mixer_change_hook(MixerChangeHook hook)
{
    state().hook.store(hook);
}

float mixer_master_gain()
{
    MixerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.no_mixer)
        return 1.0f;
    // For example, 32768 / 65535 gives about 0.500008.
    return static_cast<float>(s.speakers) / static_cast<float>(kMixerVolumeMax);
}

void set_no_mixer(bool no_mixer)
{
    MixerState& s = state();
    {
        // The scope ends the lock before the hook runs. The hook may call mixer_master_gain, which
        // locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.no_mixer = no_mixer;
    }
    notify_change(s);
}

void mixer_fail_next(MixerOp op, int result)
{
    MixerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fail[static_cast<int>(op)] = result;
}

int mixer_open_handle_count()
{
    MixerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.open.size());
}

void mixer_reset()
{
    MixerState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.no_mixer = false;
        s.speakers = kMixerVolumeMax;
        // Old handles become invalid, and next_handle is not rewound, so a handle from before the
        // reset does not match the next one opened. The hook also stays installed.
        s.open.clear();
        for (int& f : s.fail)
            f = kNoFailure;
    }
    notify_change(s);
}

} // namespace plat
