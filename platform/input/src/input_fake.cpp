#include <deque>
#include <memory>
#include <stdexcept>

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

struct FakeWorld {
    std::deque<std::shared_ptr<FakeDevice>> devices;
    std::array<bool, 10> failing{};
    bool focus = true;
    int polls = 0;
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
        if (i++ == n)
            return d;
    }
    return nullptr;
}

std::shared_ptr<FakeDevice> must_find(InputKind kind, int n)
{
    auto d = find(kind, n);
    if (!d)
        throw std::out_of_range("fake input: no such device");
    return d;
}

class FakeInputDevice final : public InputDevice {
public:
    explicit FakeInputDevice(std::shared_ptr<FakeDevice> d) : m_d(std::move(d)) {}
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
        if (failing(fake_input::Op::AxisRange) || axis < 0 || axis >= 3 || axis >= m_d->caps.axes)
            return false;
        min = m_d->min[static_cast<std::size_t>(axis)];
        max = m_d->max[static_cast<std::size_t>(axis)];
        return true;
    }
    bool acquire() override
    {
        m_d->acquired = world().focus;
        return m_d->acquired;
    }
    void unacquire() override { m_d->acquired = false; }
    void poll() override { ++world().polls; }

    InputResult read(KeyboardState& s) override { return read_into(InputKind::Keyboard, s, m_d->keyboard); }
    InputResult read(MouseState& s) override { return read_into(InputKind::Mouse, s, m_d->mouse); }
    InputResult read(JoystickState& s) override { return read_into(InputKind::Joystick, s, m_d->joystick); }

private:
    template <class State>
    InputResult read_into(InputKind kind, State& out, const State& current)
    {
        if (kind != m_d->kind || failing(fake_input::Op::Read))
            return InputResult::Failed;
        if (!world().focus)
            m_d->acquired = false;
        if (!m_d->acquired)
            return InputResult::InputLost;
        out = current;
        return InputResult::Ok;
    }

    std::shared_ptr<FakeDevice> m_d;
};

class FakeInputSystem final : public InputSystem {
public:
    bool enumerate(InputKind kind, bool force_feedback_only, std::vector<InputDeviceCaps>& out) override
    {
        if (failing(fake_input::Op::Enumerate))
            return false;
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

std::unique_ptr<InputSystem> create_fake_input_system()
{
    if (failing(fake_input::Op::CreateSystem))
        return nullptr;
    return std::make_unique<FakeInputSystem>();
}

namespace fake_input {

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
    int n = 0;
    for (const auto& o : world().devices)
        if (o->kind == kind)
            ++n;
    world().devices.push_back(d);
    return n;
}

void set_key(int n, int key_code, bool down)
{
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

void drop_acquisition(InputKind kind, int n)
{
    must_find(kind, n)->acquired = false;
}

bool acquired(InputKind kind, int n)
{
    return must_find(kind, n)->acquired;
}

bool exclusive(InputKind kind, int n)
{
    return must_find(kind, n)->exclusive;
}

int polls()
{
    return world().polls;
}

} // namespace fake_input

} // namespace plat
