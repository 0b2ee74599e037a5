/*
 * Plays input devices from one in-memory world that the test functions write and the device
 * objects read. An open device shares its record with the world, so a state set after opening
 * shows in the next successful read. Reads check the failure switches first, then focus and
 * acquisition, and only then copy the state out. Force-feedback effects live in the world by
 * number; their handles change those entries and log calls with converted values and results.
 */
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "input_backends.hpp"
#include "plat/input_fake.hpp"

namespace plat {

namespace {

struct FakeDevice {
    InputKind kind = InputKind::Keyboard;
    InputDeviceCaps caps;
    KeyboardState keyboard;
    MouseState mouse;
    JoystickState joystick;
    std::array<std::int32_t, 3> min{0, 0, 0};
    std::array<std::int32_t, 3> max{65535, 65535, 65535};
    bool acquired = false;
    bool exclusive = false;
};

struct FakeFfEffect {
    int loaded_on = -1; // joystick number while loaded
    bool playing = false;
};

struct FakeWorld {
    std::deque<std::shared_ptr<FakeDevice>> devices;
    // One flag per Op, indexed by the enumerator's value; a new Op needs a larger array.
    // ff_failing below is tied to FfOp in the same way.
    std::array<bool, 10> failing{};
    bool focus = true;
    int polls = 0;
    // Force feedback.
    std::vector<fake_input::FfCall> ff_calls;
    std::deque<FakeFfEffect> ff_effects;
    std::array<bool, 7> ff_failing{};
    int ff_capacity = 4;
};

FakeWorld& world()
{
    static FakeWorld w;
    return w;
}

bool failing(fake_input::Op op)
{
    return world().failing[static_cast<std::size_t>(op)];
}

// Device n of the kind, in the order of adding; with force_feedback_only, counting only
// the devices with force feedback.
std::shared_ptr<FakeDevice> find(InputKind kind, int n, bool force_feedback_only = false)
{
    int i = 0;
    for (const auto& d : world().devices) {
        if (d->kind != kind || (force_feedback_only && !d->caps.force_feedback))
            continue;
        // The counter moves only on matching devices. With joystick 0 lacking force feedback and
        // joystick 1 having it, n = 0 finds joystick 1 when force_feedback_only is set.
        if (i++ == n)
            return d;
    }
    return nullptr;
}

// For the test functions: a wrong device number throws instead of being ignored.
std::shared_ptr<FakeDevice> must_find(InputKind kind, int n)
{
    auto d = find(kind, n);
    if (!d)
        throw std::out_of_range("fake input: no such device");
    return d;
}

bool ff_failing(fake_input::FfOp op)
{
    return world().ff_failing[static_cast<std::size_t>(op)];
}

int ff_loaded_on(int joystick)
{
    int n = 0;
    for (const FakeFfEffect& e : world().ff_effects)
        n += e.loaded_on == joystick ? 1 : 0;
    return n;
}

// Converts the parameters at the time of the call, so a later update leaves earlier entries
// unchanged. Hands r back so that callers can record and return in one statement.
FfResult ff_record(fake_input::FfOp op, int effect, const FfEffectParams& p, FfResult r)
{
    world().ff_calls.push_back({op, effect, ff_convert(p), r});
    return r;
}

class FakeFfEffectHandle final : public FfEffect {
public:
    FakeFfEffectHandle(int joystick, int number, const FfEffectParams& p)
        : m_joystick(joystick), m_number(number), m_params(p)
    {
    }
    ~FakeFfEffectHandle() override
    {
        state().loaded_on = -1;
        state().playing = false;
        ff_record(fake_input::FfOp::Destroy, m_number, m_params, FfResult::Ok);
    }
    // The order of the checks matters: an effect already loaded succeeds even on a full device or
    // with the failure switch on, and takes no second place. With a capacity of 4 and four other
    // effects loaded, the fifth gets DeviceFull.
    FfResult upload() override
    {
        using fake_input::FfOp;
        if (loaded())
            return ff_record(FfOp::Upload, m_number, m_params, FfResult::Ok);
        if (ff_failing(FfOp::Upload))
            return ff_record(FfOp::Upload, m_number, m_params, FfResult::Failed);
        if (ff_loaded_on(m_joystick) >= world().ff_capacity)
            return ff_record(FfOp::Upload, m_number, m_params, FfResult::DeviceFull);
        state().loaded_on = m_joystick;
        return ff_record(FfOp::Upload, m_number, m_params, FfResult::Ok);
    }
    void unload() override
    {
        state().loaded_on = -1;
        state().playing = false;
        ff_record(fake_input::FfOp::Unload, m_number, m_params, FfResult::Ok);
    }
    bool loaded() const override { return state().loaded_on >= 0; }
    FfResult start() override
    {
        using fake_input::FfOp;
        if (!loaded())
            return ff_record(FfOp::Start, m_number, m_params, FfResult::NotLoaded);
        if (ff_failing(FfOp::Start))
            return ff_record(FfOp::Start, m_number, m_params, FfResult::Failed);
        // No time passes in the fake: the effect counts as playing, whatever its duration, until
        // it is stopped, unloaded or destroyed.
        state().playing = true;
        return ff_record(FfOp::Start, m_number, m_params, FfResult::Ok);
    }
    // Needs no loaded effect, unlike start().
    FfResult stop() override
    {
        using fake_input::FfOp;
        if (ff_failing(FfOp::Stop))
            return ff_record(FfOp::Stop, m_number, m_params, FfResult::Failed);
        state().playing = false;
        return ff_record(FfOp::Stop, m_number, m_params, FfResult::Ok);
    }
    FfResult update(const FfEffectParams& p) override
    {
        using fake_input::FfOp;
        // A refused update records the parameters it was given but keeps the old ones, which later
        // calls then record.
        if (ff_failing(FfOp::Update))
            return ff_record(FfOp::Update, m_number, p, FfResult::Failed);
        m_params = p;
        return ff_record(FfOp::Update, m_number, m_params, FfResult::Ok);
    }

private:
    // An effect that outlives a reset of the fake plays on a detached record.
    FakeFfEffect& state() const
    {
        static FakeFfEffect detached;
        auto& all = world().ff_effects;
        if (m_number < static_cast<int>(all.size()))
            return all[static_cast<std::size_t>(m_number)];
        // Cleared at every access, so nothing written to the detached record lasts and loaded()
        // reads false from it.
        detached = FakeFfEffect{};
        return detached;
    }

    int m_joystick;
    int m_number;
    FfEffectParams m_params;
};

class FakeFfDevice final : public FfDevice {
public:
    explicit FakeFfDevice(int joystick) : m_joystick(joystick) {}
    int capacity() const override { return world().ff_capacity; }
    std::unique_ptr<FfEffect> create(const FfEffectParams& p) override
    {
        // Numbers run across all joysticks. The size is read before the new entry is added, so the
        // first effect is 0; a failed create is recorded as -1 and uses up no number.
        const int number = static_cast<int>(world().ff_effects.size());
        if (ff_failing(fake_input::FfOp::Create)) {
            ff_record(fake_input::FfOp::Create, -1, p, FfResult::Failed);
            return nullptr;
        }
        world().ff_effects.emplace_back();
        ff_record(fake_input::FfOp::Create, number, p, FfResult::Ok);
        return std::make_unique<FakeFfEffectHandle>(m_joystick, number, p);
    }

private:
    int m_joystick;
};

// The joystick number of a device (its place among the joysticks), -1 for other kinds.
int joystick_number(const std::shared_ptr<FakeDevice>& d)
{
    // Counts every joystick, with or without force feedback, so the result matches the number
    // add_device returned and the one ff_loaded takes.
    int n = 0;
    for (const auto& o : world().devices) {
        if (o == d)
            return d->kind == InputKind::Joystick ? n : -1;
        if (o->kind == InputKind::Joystick)
            ++n;
    }
    return -1;
}

class FakeInputDevice final : public InputDevice {
public:
    explicit FakeInputDevice(std::shared_ptr<FakeDevice> d) : m_d(std::move(d))
    {
        if (m_d->kind == InputKind::Joystick && m_d->caps.force_feedback)
            m_ff = std::make_unique<FakeFfDevice>(joystick_number(m_d));
    }
    // The acquisition flag sits in the shared record, so closing the device also shows in
    // fake_input::acquired().
    ~FakeInputDevice() override { m_d->acquired = false; }

    InputKind kind() const override { return m_d->kind; }
    bool capabilities(InputDeviceCaps& caps) override
    {
        if (failing(fake_input::Op::Capabilities))
            return false;
        caps = m_d->caps;
        return true;
    }
    bool set_data_format() override { return !failing(fake_input::Op::DataFormat); }
    bool set_cooperative_level(bool exclusive) override
    {
        if (failing(fake_input::Op::CooperativeLevel))
            return false;
        m_d->exclusive = exclusive;
        return true;
    }
    bool set_relative_axes() override { return !failing(fake_input::Op::SetRelativeAxes); }
    bool set_autocenter(bool) override { return !failing(fake_input::Op::SetAutocenter); }
    bool axis_range(int axis, std::int32_t& min, std::int32_t& max) override
    {
        // An axis must be both within the three stored ranges and among the axes the device
        // declares: with caps.axes = 2, axis 2 (Z) is refused.
        if (failing(fake_input::Op::AxisRange) || axis < 0 || axis >= 3 || axis >= m_d->caps.axes)
            return false;
        min = m_d->min[static_cast<std::size_t>(axis)];
        max = m_d->max[static_cast<std::size_t>(axis)];
        return true;
    }
    bool acquire() override
    {
        // Without focus this also clears an acquisition still held from before.
        m_d->acquired = world().focus;
        return m_d->acquired;
    }
    void unacquire() override { m_d->acquired = false; }
    void poll() override { ++world().polls; }

    InputResult read(KeyboardState& s) override { return read_into(InputKind::Keyboard, s, m_d->keyboard); }
    InputResult read(MouseState& s) override { return read_into(InputKind::Mouse, s, m_d->mouse); }
    InputResult read(JoystickState& s) override { return read_into(InputKind::Joystick, s, m_d->joystick); }
    FfDevice* force_feedback() override { return m_ff.get(); }

private:
    template <class State>
    InputResult read_into(InputKind kind, State& out, const State& current)
    {
        // Failed comes before the focus check and leaves the acquisition as it was.
        if (kind != m_d->kind || failing(fake_input::Op::Read))
            return InputResult::Failed;
        // Losing focus costs the acquisition here, at the read, so after focus returns the device
        // gives InputLost until it is acquired again.
        if (!world().focus)
            m_d->acquired = false;
        if (!m_d->acquired)
            return InputResult::InputLost;
        // The state is copied, not used up: mouse movement comes back the same at each read until
        // set_mouse changes it.
        out = current;
        return InputResult::Ok;
    }

    std::shared_ptr<FakeDevice> m_d;
    std::unique_ptr<FakeFfDevice> m_ff;
};

class FakeInputSystem final : public InputSystem {
public:
    bool enumerate(InputKind kind, bool force_feedback_only, std::vector<InputDeviceCaps>& out) override
    {
        if (failing(fake_input::Op::Enumerate))
            return false;
        // Cleared only after the failure check, so a failed listing leaves the caller's vector
        // alone. The filter below matches the one in find, which makes a position in this list a
        // valid index for create_device.
        out.clear();
        for (const auto& d : world().devices)
            if (d->kind == kind && (!force_feedback_only || d->caps.force_feedback))
                out.push_back(d->caps);
        return true;
    }
    std::unique_ptr<InputDevice> create_device(InputKind kind, bool force_feedback_only, int index) override
    {
        if (failing(fake_input::Op::CreateDevice))
            return nullptr;
        auto d = find(kind, index, force_feedback_only);
        if (!d)
            return nullptr;
        return std::make_unique<FakeInputDevice>(d);
    }
};

} // namespace

// The system object holds no state of its own; all systems created here see the same world.
std::unique_ptr<InputSystem> create_fake_input_system()
{
    if (failing(fake_input::Op::CreateSystem))
        return nullptr;
    return std::make_unique<FakeInputSystem>();
}

namespace fake_input {

// Devices still open keep their old records alive through their shared pointers, but the test
// functions no longer reach those records.
void reset()
{
    world() = FakeWorld{};
}

int add_device(InputKind kind, const InputDeviceCaps& caps)
{
    auto d = std::make_shared<FakeDevice>();
    d->kind = kind;
    d->caps = caps;
    // A joystick rests at the centre of its range.
    d->joystick.x = caps.axes > 0 ? 32767 : 0;
    d->joystick.y = caps.axes > 1 ? 32767 : 0;
    d->joystick.z = caps.axes > 2 ? 32767 : 0;
    // Counts the devices of this kind before the new one joins them: a mouse added after two
    // keyboards gets number 0.
    int n = 0;
    for (const auto& o : world().devices)
        if (o->kind == kind)
            ++n;
    world().devices.push_back(d);
    return n;
}

void set_key(int n, int key_code, bool down)
{
    // A key code outside 0 .. 255 is dropped before the device is looked up, so it does not throw
    // even for an unknown keyboard.
    if (key_code >= 0 && key_code < 256)
        must_find(InputKind::Keyboard, n)->keyboard.keys[static_cast<std::size_t>(key_code)] = down ? 0x80 : 0;
}

void set_keyboard(int n, const KeyboardState& s)
{
    must_find(InputKind::Keyboard, n)->keyboard = s;
}

void set_mouse(int n, const MouseState& s)
{
    must_find(InputKind::Mouse, n)->mouse = s;
}

void set_joystick(int n, const JoystickState& s)
{
    must_find(InputKind::Joystick, n)->joystick = s;
}

// Changes only the reported range; the stick's current position stays where it was.
void set_axis_range(int n, int axis, std::int32_t min, std::int32_t max)
{
    auto d = must_find(InputKind::Joystick, n);
    if (axis >= 0 && axis < 3) {
        d->min[static_cast<std::size_t>(axis)] = min;
        d->max[static_cast<std::size_t>(axis)] = max;
    }
}

void fail(Op op, bool on)
{
    world().failing[static_cast<std::size_t>(op)] = on;
}

void set_focus(bool on)
{
    world().focus = on;
}

// Leaves the focus alone, so the next read gives InputLost while acquire() can succeed at once.
void drop_acquisition(InputKind kind, int n)
{
    must_find(kind, n)->acquired = false;
}

bool acquired(InputKind kind, int n)
{
    return must_find(kind, n)->acquired;
}

// A refused set_cooperative_level leaves the earlier value, and unacquiring does not clear it.
bool exclusive(InputKind kind, int n)
{
    return must_find(kind, n)->exclusive;
}

// Summed over all devices, and counted even without focus or acquisition.
int polls()
{
    return world().polls;
}

// Refers to the live record, which grows with further effect calls; copy it to compare before and
// after.
const std::vector<FfCall>& ff_calls()
{
    return world().ff_calls;
}

// Effects and their numbering stay: after creating effects 0 and 1 and clearing, the next create
// is recorded as 2.
void clear_ff_calls()
{
    world().ff_calls.clear();
}

std::string ff_call_text(const FfCall& c)
{
    // The tables are indexed by enumerator value and must keep the order of the enums. A create
    // with magnitude 5000, gain 10000 and a period of 100000 us reads "create 0 periodic sine
    // 16383 100ms".
    static const char* const ops[] = {"create", "upload", "unload", "start", "stop", "update", "destroy"};
    static const char* const kinds[] = {"periodic", "constant", "spring"};
    static const char* const waves[] = {"sine", "triangle", "sawtoothup", "sawtoothdown", "square"};
    static const char* const results[] = {"", " full", " notloaded", " failed"};
    std::string t = std::string(ops[static_cast<int>(c.op)]) + " " + std::to_string(c.effect);
    if (c.op == FfOp::Create || c.op == FfOp::Update) {
        t += std::string(" ") + kinds[static_cast<int>(c.values.kind)];
        if (c.values.kind == FfKind::Periodic)
            t += std::string(" ") + waves[static_cast<int>(c.values.wave)] + " " + std::to_string(c.values.level) +
                 " " + std::to_string(c.values.period_ms) + "ms";
        else
            t += " " + std::to_string(c.values.level);
    }
    return t + results[static_cast<int>(c.result)];
}

// Checked only when an effect is uploaded: lowering it unloads nothing, and 0 makes every upload
// of an unloaded effect return DeviceFull, unless that step is set to fail.
void set_ff_capacity(int n)
{
    world().ff_capacity = n;
}

void fail_ff(FfOp op, bool on)
{
    world().ff_failing[static_cast<std::size_t>(op)] = on;
}

int ff_loaded(int n)
{
    return ff_loaded_on(n);
}

// A number no effect has, negative ones included, gives false instead of throwing.
bool ff_playing(int effect)
{
    const auto& e = world().ff_effects;
    return effect >= 0 && effect < static_cast<int>(e.size()) && e[static_cast<std::size_t>(effect)].playing;
}

} // namespace fake_input

} // namespace plat
