// The SDL2 backend: one keyboard (the window layer's key state), one mouse (SDL's
// relative motion, buttons and wheel) and SDL's joysticks in SDL's order.
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "input_backends.hpp"
#include "plat/window.hpp"

namespace plat {

namespace {

// DirectInput key code -> the window layer's virtual-key code, one row per key the
// keyboard reports. Both Enter keys read as Return: the window layer does not tell them
// apart.
struct KeyRow {
    // The code doubles as the index into KeyboardState::keys, and vk as the index into the press
    // counts. Both are bytes, so neither can run past a 256-entry array.
    std::uint8_t code;
    std::uint8_t vk;
};
// Both acquire() and read() of the keyboard walk this table, so a key without a row never reads as
// down. Virtual keys may repeat (0x1C and 0x9C), but a repeated code would let the later row
// overwrite the earlier one.
constexpr KeyRow kKeys[] = {
    {0x01, VK_ESCAPE},
    {0x02, '1'},
    {0x03, '2'},
    {0x04, '3'},
    {0x05, '4'},
    {0x06, '5'},
    {0x07, '6'},
    {0x08, '7'},
    {0x09, '8'},
    {0x0A, '9'},
    {0x0B, '0'},
    {0x0C, VK_OEM_MINUS},
    {0x0D, VK_OEM_PLUS},
    {0x0E, VK_BACK},
    {0x0F, VK_TAB},
    {0x10, 'Q'},
    {0x11, 'W'},
    {0x12, 'E'},
    {0x13, 'R'},
    {0x14, 'T'},
    {0x15, 'Y'},
    {0x16, 'U'},
    {0x17, 'I'},
    {0x18, 'O'},
    {0x19, 'P'},
    {0x1A, VK_OEM_4},
    {0x1B, VK_OEM_6},
    {0x1C, VK_RETURN},
    {0x1D, VK_LCONTROL},
    {0x1E, 'A'},
    {0x1F, 'S'},
    {0x20, 'D'},
    {0x21, 'F'},
    {0x22, 'G'},
    {0x23, 'H'},
    {0x24, 'J'},
    {0x25, 'K'},
    {0x26, 'L'},
    {0x27, VK_OEM_1},
    {0x28, VK_OEM_7},
    {0x29, VK_OEM_3},
    {0x2A, VK_LSHIFT},
    {0x2B, VK_OEM_5},
    {0x2C, 'Z'},
    {0x2D, 'X'},
    {0x2E, 'C'},
    {0x2F, 'V'},
    {0x30, 'B'},
    {0x31, 'N'},
    {0x32, 'M'},
    {0x33, VK_OEM_COMMA},
    {0x34, VK_OEM_PERIOD},
    {0x35, VK_OEM_2},
    {0x36, VK_RSHIFT},
    {0x37, VK_MULTIPLY},
    {0x38, VK_LMENU},
    {0x39, VK_SPACE},
    {0x3A, VK_CAPITAL},
    {0x3B, VK_F1},
    {0x3C, VK_F1 + 1},
    {0x3D, VK_F1 + 2},
    {0x3E, VK_F1 + 3},
    {0x3F, VK_F1 + 4},
    {0x40, VK_F1 + 5},
    {0x41, VK_F1 + 6},
    {0x42, VK_F1 + 7},
    {0x43, VK_F1 + 8},
    {0x44, VK_F1 + 9},
    {0x45, VK_NUMLOCK},
    {0x46, VK_SCROLL},
    {0x47, VK_NUMPAD0 + 7},
    {0x48, VK_NUMPAD0 + 8},
    {0x49, VK_NUMPAD0 + 9},
    {0x4A, VK_SUBTRACT},
    {0x4B, VK_NUMPAD0 + 4},
    {0x4C, VK_NUMPAD0 + 5},
    {0x4D, VK_NUMPAD0 + 6},
    {0x4E, VK_ADD},
    {0x4F, VK_NUMPAD0 + 1},
    {0x50, VK_NUMPAD0 + 2},
    {0x51, VK_NUMPAD0 + 3},
    {0x52, VK_NUMPAD0},
    {0x53, VK_DECIMAL},
    {0x57, VK_F1 + 10},
    {0x58, VK_F12},
    {0x64, VK_F13},
    {0x65, VK_F14},
    {0x66, VK_F15},
    {0x9C, VK_RETURN},
    {0x9D, VK_RCONTROL},
    {0xB5, VK_DIVIDE},
    {0xB7, VK_SNAPSHOT},
    {0xB8, VK_RMENU},
    {0xC7, VK_HOME},
    {0xC8, VK_UP},
    {0xC9, VK_PRIOR},
    {0xCB, VK_LEFT},
    {0xCD, VK_RIGHT},
    {0xCF, VK_END},
    {0xD0, VK_DOWN},
    {0xD1, VK_NEXT},
    {0xD2, VK_INSERT},
    {0xD3, VK_DELETE},
    {0xDB, VK_LWIN},
    {0xDC, VK_RWIN},
    {0xDD, VK_APPS},
};
// The keyboard's capabilities state the same 106 as a literal, so a new row means changing both
// numbers.
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 106);

// The Windows unit for one wheel step, so two notches up read as 240 and one down as -120.
constexpr std::int32_t kWheelNotch = 120;
constexpr int kMaxButtons = 32;

// The wheel arrives only as events: a watch sums them between two reads.
std::int32_t g_wheel = 0;

// SDL calls this as each event is queued, so the wheel is counted whether or not the program
// handles the event itself.
int SDLCALL wheel_watch(void*, SDL_Event* e)
{
    if (e->type == SDL_MOUSEWHEEL) {
        // A flipped ("natural scrolling") wheel reports the opposite sign. Negating it gives the
        // same physical turn the same sign: y = -1 flipped adds +120.
        const int notches = e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
        g_wheel += notches * kWheelNotch;
    }
    // SDL ignores the result of an event watch; the value matters only for event filters.
    return 1;
}

// DirectInput marks a key or button as down with the high bit, so callers test 0x80 rather than 1.
std::uint8_t pressed(bool down)
{
    return down ? 0x80 : 0;
}

// What every kind shares: acquisition under the foreground rule.
class SdlDevice : public InputDevice {
public:
    explicit SdlDevice(InputKind kind) : m_kind(kind) {}
    InputKind kind() const override { return m_kind; }
    // SDL needs no data format or cooperative level, so these requests succeed without doing
    // anything.
    bool set_data_format() override { return true; }
    bool set_cooperative_level(bool) override { return true; }
    bool set_relative_axes() override { return m_kind == InputKind::Mouse; }
    bool set_autocenter(bool) override { return true; }
    // Only the joystick overrides this; the keyboard and the mouse have no absolute range to give.
    bool axis_range(int, std::int32_t&, std::int32_t&) override { return false; }
    // Without focus this fails and also drops an acquisition held before.
    bool acquire() override
    {
        m_acquired = app_active();
        return m_acquired;
    }
    void unacquire() override { m_acquired = false; }
    void poll() override {}
    // Each kind overrides the one overload that fits it, and the others keep answering Failed. The
    // derived classes need "using SdlDevice::read", since their own override would otherwise hide
    // these overloads.
    InputResult read(KeyboardState&) override { return InputResult::Failed; }
    InputResult read(MouseState&) override { return InputResult::Failed; }
    InputResult read(JoystickState&) override { return InputResult::Failed; }

protected:
    // Whether a read may go on; without focus the acquisition is lost.
    bool readable()
    {
        // The loss sticks: when focus comes back, reads keep returning InputLost until the caller
        // acquires again.
        if (!app_active())
            m_acquired = false;
        return m_acquired;
    }

private:
    InputKind m_kind;
    bool m_acquired = false;
};

// The keyboard is read once a frame: a key pressed since the previous read reads as down,
// also when it went up again before this read (a quick tap, or any tap during a slow frame),
// so that the press counts once.
class SdlKeyboard final : public SdlDevice {
public:
    SdlKeyboard() : SdlDevice(InputKind::Keyboard) {}
    using SdlDevice::read;
    bool capabilities(InputDeviceCaps& caps) override
    {
        caps = InputDeviceCaps{"Keyboard", 0, 106, false, false};
        return true;
    }
    // Presses before the acquisition are not read.
    bool acquire() override
    {
        // Taking the current counts as the baseline keeps keys tapped while unfocused from showing
        // up in the first read. A key still held is reported all the same, through key_down().
        const bool ok = SdlDevice::acquire();
        if (ok)
            for (const KeyRow& r : kKeys)
                m_presses[r.vk] = key_press_count(r.vk);
        return ok;
    }
    // On InputLost the state is left as the caller passed it, and the counts are not advanced.
    InputResult read(KeyboardState& s) override
    {
        if (!readable())
            return InputResult::InputLost;
        // Codes without a row in kKeys therefore read as up.
        s.keys.fill(0);
        // Two codes may read one key (both Enter keys): each sees its presses.
        std::array<std::uint32_t, 256> now = m_presses;
        for (const KeyRow& r : kKeys) {
            now[r.vk] = key_press_count(r.vk);
            // With a count of 5 at the last read and 6 now, the key reads 0x80 even if it is
            // already up; the next read compares 6 with 6 and gives 0. Testing for a difference,
            // not for "greater", also survives a counter that wraps.
            s.keys[r.code] = pressed(key_down(r.vk) || now[r.vk] != m_presses[r.vk]);
        }
        // Stored only after the loop. Updating m_presses row by row would hide a quick Return tap
        // from 0x9C, because 0x1C comes first and would have used it up.
        m_presses = now;
        return InputResult::Ok;
    }

private:
    std::array<std::uint32_t, 256> m_presses{}; // each key's press count at the last read, by virtual key
};

// Motion comes from SDL's relative state and the wheel from g_wheel. Both are shared by the whole
// process and emptied by each successful read, so two mouse objects would split the movement
// between them.
class SdlMouse final : public SdlDevice {
public:
    SdlMouse() : SdlDevice(InputKind::Mouse) {}
    using SdlDevice::read;
    bool capabilities(InputDeviceCaps& caps) override
    {
        caps = InputDeviceCaps{"Mouse", 3, 4, false, false};
        return true;
    }
    bool acquire() override
    {
        const bool ok = SdlDevice::acquire();
        if (ok) {
            // Movement while not acquired is not reported.
            SDL_GetRelativeMouseState(nullptr, nullptr);
            g_wheel = 0;
        }
        return ok;
    }
    InputResult read(MouseState& s) override
    {
        if (!readable())
            return InputResult::InputLost;
        int dx = 0, dy = 0;
        // Returns the motion since the previous call and starts a new sum, so one call must supply
        // both axes. The buttons in the result are the current state, not a sum.
        const std::uint32_t b = SDL_GetRelativeMouseState(&dx, &dy);
        s.dx = dx;
        s.dy = dy;
        s.dz = g_wheel;
        g_wheel = 0;
        // Left, right, middle is DirectInput's order; SDL numbers the middle button second. The
        // fourth entry is the first side button.
        s.buttons = {pressed(b & SDL_BUTTON_LMASK), pressed(b & SDL_BUTTON_RMASK), pressed(b & SDL_BUTTON_MMASK),
                     pressed(b & SDL_BUTTON_X1MASK)};
        return InputResult::Ok;
    }
};

// ---- Force feedback over SDL's haptic API ----------------------------------------------

// The haptic device of a joystick, shared by its effects: closed with the joystick, after
// which the effects do nothing.
struct SdlHapticState {
    // Null once the device is closed; every effect checks this before it calls SDL.
    SDL_Haptic* haptic = nullptr;
    // How many effects hold a slot on the device now; upload() compares it with the device's
    // limit.
    int loaded = 0;
};

// SDL_HapticEffect is a union whose members all begin with the type, so the kind decides which
// member may be filled. Fields not set here, such as delay and trigger button, stay zero.
SDL_HapticEffect to_sdl(const FfHapticEffect& h)
{
    SDL_HapticEffect e{};
    if (h.kind == FfKind::Spring) {
        e.type = SDL_HAPTIC_SPRING;
        e.condition.type = SDL_HAPTIC_SPRING;
        e.condition.length = h.length_ms;
        // The X and Y axes get equal strength on both sides. With centre and dead band left at
        // zero, the pull is towards the middle from either direction.
        for (int axis = 0; axis < 2; ++axis) {
            e.condition.right_sat[axis] = h.saturation;
            e.condition.left_sat[axis] = h.saturation;
            e.condition.right_coeff[axis] = h.level;
            e.condition.left_coeff[axis] = h.level;
        }
        return e;
    }
    if (h.kind == FfKind::ConstantForce) {
        e.type = SDL_HAPTIC_CONSTANT;
        e.constant.type = SDL_HAPTIC_CONSTANT;
        // A polar direction uses dir[0] alone, in hundredths of a degree: 27000 is 270 degrees.
        e.constant.direction.type = SDL_HAPTIC_POLAR;
        e.constant.direction.dir[0] = h.direction;
        e.constant.length = h.length_ms;
        e.constant.level = h.level;
        e.constant.attack_length = h.attack_ms;
        e.constant.attack_level = h.attack_level;
        e.constant.fade_length = h.fade_ms;
        e.constant.fade_level = h.fade_level;
        return e;
    }
    // Every kind other than spring and constant force ends up here as a periodic effect.
    switch (h.wave) {
    case FfWave::Triangle:
        e.type = SDL_HAPTIC_TRIANGLE;
        break;
    case FfWave::SawtoothUp:
        e.type = SDL_HAPTIC_SAWTOOTHUP;
        break;
    case FfWave::SawtoothDown:
        e.type = SDL_HAPTIC_SAWTOOTHDOWN;
        break;
    // Any wave without a case of its own plays as a sine.
    default:
        e.type = SDL_HAPTIC_SINE;
        break;
    }
    e.periodic.type = e.type;
    e.periodic.direction.type = SDL_HAPTIC_POLAR;
    e.periodic.direction.dir[0] = h.direction;
    e.periodic.length = h.length_ms;
    e.periodic.period = h.period_ms;
    e.periodic.magnitude = h.level;
    e.periodic.attack_length = h.attack_ms;
    e.periodic.attack_level = h.attack_level;
    e.periodic.fade_length = h.fade_ms;
    e.periodic.fade_level = h.fade_level;
    return e;
}

// An effect costs no device room until upload() gives it an id, and unload() gives the room back.
// It shares the haptic state with its device, so it may outlive the device and then turns inert.
class SdlFfEffect final : public FfEffect {
public:
    SdlFfEffect(std::shared_ptr<SdlHapticState> state, const FfEffectParams& p) : m_state(std::move(state)), m_params(p)
    {
    }
    ~SdlFfEffect() override { unload(); }
    FfResult upload() override
    {
        // A second upload keeps the id it has and does not take another slot.
        if (m_id >= 0)
            return FfResult::Ok;
        if (m_state->haptic == nullptr)
            return FfResult::Failed;
        // A device that holds as many effects as it can, or refuses one while it holds
        // others, is full.
        if (m_state->loaded >= SDL_HapticNumEffects(m_state->haptic))
            return FfResult::DeviceFull;
        // Conversion waits until now, so parameters changed by update() before the upload are the
        // ones sent.
        SDL_HapticEffect e = to_sdl(ff_convert(m_params));
        m_id = SDL_HapticNewEffect(m_state->haptic, &e);
        // With two effects loaded a refusal reads as DeviceFull, which unloading another effect
        // may cure. On an empty device freeing room cannot help, so it is Failed.
        if (m_id < 0)
            return m_state->loaded > 0 ? FfResult::DeviceFull : FfResult::Failed;
        ++m_state->loaded;
        return FfResult::Ok;
    }
    void unload() override
    {
        if (m_id < 0)
            return;
        // Closing the haptic device already destroys its effects in SDL, so after that only the id
        // is left to forget.
        if (m_state->haptic != nullptr) {
            SDL_HapticDestroyEffect(m_state->haptic, m_id);
            --m_state->loaded;
        }
        m_id = -1;
    }
    bool loaded() const override { return m_id >= 0 && m_state->haptic != nullptr; }
    FfResult start() override
    {
        if (!loaded())
            return FfResult::NotLoaded;
        // The 1 is the number of runs; how long a run lasts comes from the effect's own length.
        return SDL_HapticRunEffect(m_state->haptic, m_id, 1) == 0 ? FfResult::Ok : FfResult::Failed;
    }
    FfResult stop() override
    {
        // An effect that is not on the device cannot be playing, so stopping it succeeds, whereas
        // start() answers NotLoaded.
        if (!loaded())
            return FfResult::Ok;
        return SDL_HapticStopEffect(m_state->haptic, m_id) == 0 ? FfResult::Ok : FfResult::Failed;
    }
    FfResult update(const FfEffectParams& p) override
    {
        // Stored before the loaded check, so an effect that is not loaded picks up the new values
        // at its next upload.
        m_params = p;
        if (!loaded())
            return FfResult::Ok;
        // SDL refuses to change the type of an uploaded effect. New parameters must keep the kind
        // and wave, or the result is Failed.
        SDL_HapticEffect e = to_sdl(ff_convert(m_params));
        return SDL_HapticUpdateEffect(m_state->haptic, m_id, &e) >= 0 ? FfResult::Ok : FfResult::Failed;
    }

private:
    std::shared_ptr<SdlHapticState> m_state;
    FfEffectParams m_params;
    int m_id = -1;
};

class SdlFfDevice final : public FfDevice {
public:
    explicit SdlFfDevice(SDL_Haptic* h) : m_state(std::make_shared<SdlHapticState>()) { m_state->haptic = h; }
    // Setting the shared pointer to null is what tells surviving effects that the device is gone;
    // without it they would call SDL with a closed handle.
    ~SdlFfDevice() override
    {
        SDL_HapticClose(m_state->haptic);
        m_state->haptic = nullptr;
    }
    // SDL answers a negative number on error, which is reported here as no room.
    int capacity() const override { return std::max(0, SDL_HapticNumEffects(m_state->haptic)); }
    void set_autocenter(bool on)
    {
        // SDL takes a percentage, so this is full centring or none. A device without the feature
        // is left alone.
        if ((SDL_HapticQuery(m_state->haptic) & SDL_HAPTIC_AUTOCENTER) != 0)
            SDL_HapticSetAutocenter(m_state->haptic, on ? 100 : 0);
    }
    std::unique_ptr<FfEffect> create(const FfEffectParams& p) override
    {
        const FfHapticEffect h = ff_convert(p);
        const unsigned supported = SDL_HapticQuery(m_state->haptic);
        // SDL's effect types are the same bits that the query returns, so the converted type can
        // be tested directly. An unsupported effect gives null here instead of failing later at
        // upload.
        if ((supported & to_sdl(h).type) == 0)
            return nullptr;
        return std::make_unique<SdlFfEffect>(m_state, p);
    }

private:
    std::shared_ptr<SdlHapticState> m_state;
};

// Opens the haptic device of a joystick; null, with one line saying why, when there is
// none.
std::unique_ptr<SdlFfDevice> open_haptic(SDL_Joystick* j)
{
    // The haptic subsystem starts on first use, so a program that never asks for force feedback
    // does not start it here. SdlInputSystem's destructor shuts it down.
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        std::fprintf(stderr, "No force feedback: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_Haptic* h = SDL_JoystickIsHaptic(j) == 1 ? SDL_HapticOpenFromJoystick(j) : nullptr;
    if (h == nullptr) {
        std::fprintf(stderr, "No force-feedback device on joystick %s\n",
                     SDL_JoystickName(j) ? SDL_JoystickName(j) : "");
        return nullptr;
    }
    return std::make_unique<SdlFfDevice>(h);
}

// Owns the SDL handle it is given and closes it. The haptic device is opened only when force
// feedback or autocentring is first asked for.
class SdlJoystick final : public SdlDevice {
public:
    SdlJoystick(SDL_Joystick* j, InputDeviceCaps caps) : SdlDevice(InputKind::Joystick), m_j(j), m_caps(std::move(caps))
    {
    }
    ~SdlJoystick() override
    {
        // The haptic device was opened from this joystick, so it has to close before the joystick
        // does.
        m_ff.reset();
        SDL_JoystickClose(m_j);
    }
    // The device's own centring, on a joystick with a haptic device that offers it.
    bool set_autocenter(bool on) override
    {
        force_feedback();
        if (m_ff)
            m_ff->set_autocenter(on);
        return true;
    }
    FfDevice* force_feedback() override
    {
        // The attempt is remembered even when it fails, so a joystick without haptics is probed,
        // and its message printed, only once.
        if (!m_ff_tried) {
            m_ff_tried = true;
            m_ff = open_haptic(m_j);
        }
        return m_ff.get();
    }
    using SdlDevice::read;
    bool capabilities(InputDeviceCaps& caps) override
    {
        caps = m_caps;
        return true;
    }
    bool axis_range(int axis, std::int32_t& min, std::int32_t& max) override
    {
        // Only x, y and z exist in the state, and only axes the joystick really has get a range: a
        // two-axis pad returns false for axis 2.
        if (axis < 0 || axis >= 3 || axis >= m_caps.axes)
            return false;
        min = 0;
        max = 65535;
        return true;
    }
    // read() returns values SDL has already stored. This call refreshes them for every open
    // joystick without waiting for the event loop.
    void poll() override { SDL_JoystickUpdate(); }
    InputResult read(JoystickState& s) override
    {
        if (!readable())
            return InputResult::InputLost;
        // An unplugged joystick is Failed, not InputLost, so a caller can tell it from a loss of
        // focus, which acquiring again cures.
        if (!SDL_JoystickGetAttached(m_j))
            return InputResult::Failed;
        s.x = axis(0);
        s.y = axis(1);
        s.z = axis(2);
        // A joystick with 40 buttons reports its first 32; entries past its own count stay 0.
        const int buttons = std::min(kMaxButtons, m_caps.buttons);
        s.buttons.fill(0);
        for (int i = 0; i < buttons; ++i)
            s.buttons[static_cast<std::size_t>(i)] = pressed(SDL_JoystickGetButton(m_j, i) != 0);
        return InputResult::Ok;
    }

private:
    std::int32_t axis(int a) const
    {
        // SDL's signed range is shifted to match axis_range(): -32768 becomes 0, rest becomes
        // 32768 and 32767 becomes 65535. A missing axis reads 0, not the middle.
        return a < m_caps.axes ? static_cast<std::int32_t>(SDL_JoystickGetAxis(m_j, a)) + 32768 : 0;
    }

    SDL_Joystick* m_j;
    InputDeviceCaps m_caps;
    std::unique_ptr<SdlFfDevice> m_ff;
    bool m_ff_tried = false;
};

// Opens SDL joystick index i and fills its capabilities; null when it cannot be opened.
SDL_Joystick* open_joystick(int i, InputDeviceCaps& caps)
{
    SDL_Joystick* j = SDL_JoystickOpen(i);
    if (!j)
        return nullptr;
    const char* name = SDL_JoystickName(j);
    caps.name = name ? name : "Joystick";
    // SDL reports errors as negative counts; clamping them keeps the axis and button loops from
    // seeing one.
    caps.axes = std::max(0, SDL_JoystickNumAxes(j));
    caps.buttons = std::max(0, SDL_JoystickNumButtons(j));
    caps.hats = std::max(0, SDL_JoystickNumHats(j));
    // This check takes SDL's device index, not the opened handle.
    caps.gamepad = SDL_IsGameController(i) == SDL_TRUE;
    caps.force_feedback = SDL_JoystickIsHaptic(j) == 1;
    return j;
}

// The joysticks a listing offers: SDL's index and the capabilities of each.
struct Listed {
    // Can differ from the position in the listing: if only SDL's joystick 1 has force feedback,
    // the filtered listing holds it at position 0.
    int sdl_index;
    InputDeviceCaps caps;
};

// Each joystick is opened just long enough to read its capabilities. SDL counts opens, so the
// close here does not disturb one already in use.
bool list_joysticks(bool force_feedback_only, std::vector<Listed>& out)
{
    out.clear();
    const int n = SDL_NumJoysticks();
    if (n < 0)
        return false;
    for (int i = 0; i < n; ++i) {
        InputDeviceCaps caps;
        SDL_Joystick* j = open_joystick(i, caps);
        // One that will not open is left out, and later ones move up a place in the listing.
        if (!j)
            continue;
        SDL_JoystickClose(j);
        if (!force_feedback_only || caps.force_feedback)
            out.push_back({i, caps});
    }
    return true;
}

class SdlInputSystem final : public InputSystem {
public:
    SdlInputSystem() { SDL_AddEventWatch(&wheel_watch, nullptr); }
    // Devices must be destroyed before the system, because their destructors still call into the
    // subsystems shut down here.
    ~SdlInputSystem() override
    {
        SDL_DelEventWatch(&wheel_watch, nullptr);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        if (SDL_WasInit(SDL_INIT_HAPTIC) != 0)
            SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }

    bool enumerate(InputKind kind, bool force_feedback_only, std::vector<InputDeviceCaps>& out) override
    {
        out.clear();
        // Going through create_device() keeps the force-feedback rule in one place. With the
        // filter on, the list is empty but the call still succeeds.
        if (kind == InputKind::Keyboard || kind == InputKind::Mouse) {
            InputDeviceCaps caps;
            auto d = create_device(kind, force_feedback_only, 0);
            if (d && d->capabilities(caps))
                out.push_back(caps);
            return true;
        }
        std::vector<Listed> listed;
        if (!list_joysticks(force_feedback_only, listed))
            return false;
        for (const Listed& l : listed)
            out.push_back(l.caps);
        return true;
    }

    // The index counts within the filtered listing, so pass the same force_feedback_only as in the
    // enumeration it came from.
    std::unique_ptr<InputDevice> create_device(InputKind kind, bool force_feedback_only, int index) override
    {
        // The keyboard and the mouse have no force feedback.
        if (kind == InputKind::Keyboard)
            return index == 0 && !force_feedback_only ? std::make_unique<SdlKeyboard>() : nullptr;
        if (kind == InputKind::Mouse)
            return index == 0 && !force_feedback_only ? std::make_unique<SdlMouse>() : nullptr;
        std::vector<Listed> listed;
        if (!list_joysticks(force_feedback_only, listed) || index < 0 || index >= static_cast<int>(listed.size()))
            return nullptr;
        InputDeviceCaps caps;
        // Opened afresh, since the listing closed its handle. If the joystick has gone in the
        // meantime, the result is null.
        SDL_Joystick* j = open_joystick(listed[static_cast<std::size_t>(index)].sdl_index, caps);
        return j ? std::make_unique<SdlJoystick>(j, caps) : nullptr;
    }
};

} // namespace

std::unique_ptr<InputSystem> create_sdl_input_system()
{
    // The controller subsystem is needed too, because SDL_IsGameController() relies on its
    // mappings.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
        return nullptr;
    return std::make_unique<SdlInputSystem>();
}

} // namespace plat
