/*
 * Turns the input sections of GAME.INI into bindings in the input manager, and the polled actions
 * into the player's steering, gas, brake, handbrake, turbo and horn. Init opens the devices, reads
 * the settings, binds the commands and installs hooks through which the car and camera code call
 * back into the single instance. Update polls the devices, and HandlePlayerCar works on the values
 * of the latest poll, so the poll belongs before it in a frame. The digital model keeps its
 * steering position between calls, while the analog one computes everything anew from the current
 * values.
 */
#include "game/controls/input.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/timer.hpp"
#include "game/cars/player.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/player_info.hpp"
#include "game/race/stand_in_sound.hpp"
#include "gameini/keys.hpp"
#include "input/input_manager.hpp"
#include "plat/crt.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "vezaroz/gfx.hpp"

CGameInputManager* CGameInputManager::s_Instance = nullptr;

namespace {

constexpr const char* kDefaultDevice = "Keyboard";
// The defaults stand in for keys that GAME.INI does not have.
constexpr int kDefaultNumberOfDevices = 3;
constexpr int kDefaultSensitivity = 50;
constexpr int kDefaultNumberOfActions = 7;
constexpr const char* kDefaultAction = "TurnLeft";
constexpr const char* kDefaultKeyBind = "KeyboardLeft,JoystickLeft";
constexpr const char* kDefaultCommand = "CM_KEYB_LEFT";

// Steering of the digital model: the slowest rate, the speed factor standing still, the
// centring share, and the steps a second at rate 1.
constexpr float kMinRate = 0.1f;
// Steering speed grows with the car's speed: 0.6 of the full rate at rest, 0.8 at half the top
// speed and 1.0 at the top speed.
constexpr float kStandingFactor = 0.6f;
// The wheel returns to the centre at 0.8 of the rate at which a held key turns it.
constexpr float kCentring = 0.8f;
constexpr float kStepsPerSecond = 12.0f;

std::string read_string(const char* key, const char* section, const char* def)
{
    CQuorSettings s(key, section, def, gameini::kFileName);
    return s.GetString();
}

int read_int(const char* key, const char* section, int def)
{
    CQuorSettings s(key, section, def, gameini::kFileName);
    return s.GetInt();
}

CInputManager* input()
{
    return CInputManager::Instance();
}

} // namespace

// Creates the manager on first use. The non-throwing new returns null on failure, which lets the
// error be reported as a fatal error with its place.
CGameInputManager* CGameInputManager::Instance()
{
    if (!s_Instance) {
        s_Instance = new (std::nothrow) CGameInputManager;
        if (!s_Instance)
            fatal_error("%s (%d) Could not allocate Inputmanager!", __FILE__, __LINE__);
    }
    return s_Instance;
}

void CGameInputManager::Init(void* instance)
{
    try {
        input()->Init(instance, xvga_window);
        // The keyboard is required even when a joystick is selected, because keyboard commands are
        // bound for every kind of device.
        if (!input()->HasDevice("keyboard0"))
            fatal_error("%s (%d) Could not find the keyboard device!", __FILE__, __LINE__);
        // Sets m_SelectedDevice, which the next check needs, and binds the commands.
        ReadSettings();
        if (!input()->HasDevice(m_SelectedDevice))
            fatal_error("Device %s is not attached!", m_SelectedDevice.c_str());
    } catch (const CInputException& e) {
        fatal_error("%s", e.what());
    }
    // Looks up command ids, so the input manager has to be initialised by now.
    m_Mouse.Init();
    // The player's car and the cameras read the binding through the hooks it installs.
    set_player_input_handler([](int player) { Instance()->HandlePlayerCar(player); });
    // The hooks go through Instance() at each call and hold no pointer to this object, so Exit
    // must remove them.
    CameraInput camera;
    camera.is_action_active = [](const char* action) { return Instance()->IsActionActive(action); };
    camera.mouse_move = [] { return Instance()->GetMouse().GetMove(); };
    set_camera_input(camera);
}

void CGameInputManager::Exit()
{
    // The hooks go first: one called later would make Instance() create a new manager without
    // settings.
    set_player_input_handler(nullptr);
    set_camera_input(CameraInput());
    m_Devices.clear();
    m_Actions.clear();
    m_KeyBinds.clear();
    input()->Exit();
    // Cleared before the delete, so that a later Instance() builds a new object instead of
    // returning the freed one. Pointers that callers kept are invalid after Exit.
    if (s_Instance == this)
        s_Instance = nullptr;
    delete this;
}

void CGameInputManager::Update()
{
    try {
        input()->Update();
    } catch (const CInputException& e) {
        fatal_error("%s", e.what());
    }
}

void CGameInputManager::ReadSettings()
{
    using namespace gameini;
    // A negative count is treated as none. The numbered keys start at 1, so the position in the
    // list plus one is the device kind.
    const int devices = std::max(0, read_int(kNumberOfDevices, kInputDevices, kDefaultNumberOfDevices));
    m_Devices.clear();
    for (int i = 1; i <= devices; ++i)
        m_Devices.push_back(read_string(FormatString(kDeviceFormat, i).c_str(), kInputDevices, kDefaultDevice));

    m_InputDevice = read_string(kInputDevice, kInputGeneral, kDefaultDevice);
    m_Sensitivity = read_int(kSensitivity, kInputGeneral, kDefaultSensitivity);

    const int actions = std::max(0, read_int(kNumberOfActions, kInputActions, kDefaultNumberOfActions));
    m_Actions.clear();
    for (int i = 1; i <= actions; ++i)
        m_Actions.push_back(read_string(FormatString(kActionFormat, i).c_str(), kInputActions, kDefaultAction));

    m_KeyBinds.clear();
    // Each action name is itself a key whose value lists its bindings: "KeyboardLeft,JoystickLeft"
    // gives two tokens. One entry is added per action in the same order, and Held depends on
    // m_KeyBinds and m_Actions sharing their indexes.
    for (const std::string& action : m_Actions) {
        KeyBind bind;
        CString::Tokenize(read_string(action.c_str(), kInputKeyBinds, kDefaultKeyBind), ",;", bind.tokens);
        if (bind.tokens.empty())
            GetAssertHandler()("tokens.Count() > 0", __FILE__, __LINE__, std::string());
        bind.action = action;
        m_KeyBinds.push_back(std::move(bind));
    }

    // Stays 1, the keyboard, when no listed device has the configured name. The first match wins,
    // ignoring case; the second entry gives 2, the digital joystick.
    int kind = 1;
    for (std::size_t i = 0; i < m_Devices.size(); ++i)
        if (plat::iequals(m_Devices[i], m_InputDevice)) {
            kind = static_cast<int>(i) + 1;
            break;
        }
    SelectDevice(kind);
}

void CGameInputManager::SelectDevice(int kind)
{
    if (kind < 1 || kind > 4)
        fatal_error("%s (%d) Illegal device selected: %d", __FILE__, __LINE__, kind);
    m_SelectedKind = kind;
    // Both joystick kinds use the same device and differ just in how HandlePlayerCar interprets
    // its values.
    m_SelectedDevice = FormatString("%s0", kind == KIND_KEYBOARD ? "Keyboard" : "Joystick");
    try {
        for (const KeyBind& bind : m_KeyBinds)
            for (const std::string& token : bind.tokens) {
                // A token is not a command yet: it is the key under which the settings give the
                // command's name.
                const std::string command = read_string(token.c_str(), gameini::kInputCommandStrings, kDefaultCommand);
                // CM_KEYB_ names are keyboard commands, CM_JOY_ names joystick commands.
                if (command.find_first_of("KEYB") == 3)
                    input()->BindCommand(bind.action, command, "keyboard0");
                else if (command.find_first_of("JOY") == 3) {
                    // Joystick commands are skipped for the keyboard kind, so the default
                    // bindings, which name both devices, also work without a joystick.
                    if (kind != KIND_KEYBOARD)
                        input()->BindCommand(bind.action, command, m_SelectedDevice);
                }
            }
    } catch (const CInputException& e) {
        fatal_error("%s", e.what());
    }
}

// Ignores case and returns the first match, or -1. The index is valid for m_KeyBinds too.
int CGameInputManager::FindAction(const std::string& action) const
{
    for (std::size_t i = 0; i < m_Actions.size(); ++i)
        if (plat::iequals(m_Actions[i], action))
            return static_cast<int>(i);
    return -1;
}

// The list is checked first, so the input manager is not asked about an action that the settings
// do not name.
bool CGameInputManager::IsActionActive(const std::string& action)
{
    if (FindAction(action) < 0)
        return false;
    return input()->GetActionValue(action) > 0.0f;
}

float CGameInputManager::ActionValue(const std::string& action)
{
    return FindAction(action) < 0 ? 0.0f : input()->GetActionValue(action);
}

// Reads the state that HandleDigital latches, not the current value, so it is up to date only
// after the loop there has run.
bool CGameInputManager::Held(const std::string& action) const
{
    const int i = FindAction(action);
    return i >= 0 && m_KeyBinds[static_cast<std::size_t>(i)].held;
}

int CGameInputManager::GetCommandId(const std::string& command, const std::string& device)
{
    const int id = input()->GetCommandId(command, device);
    if (id == -1)
        fatal_error("%s (%d) Could not find ID %s from device %s\n(Is the selected input device properly installed?)",
                    __FILE__, __LINE__, command.c_str(), device.c_str());
    return id;
}

void CGameInputManager::HandlePlayerCar(int player)
{
    try {
        if (m_SelectedKind == KIND_KEYBOARD || m_SelectedKind == KIND_DIGITAL)
            HandleDigital(player);
        else if (m_SelectedKind == KIND_ANALOG)
            HandleAnalog();
        else
            fatal_error("%s (%d) Illegal device selected!", __FILE__, __LINE__);
        // Handbrake, turbo and horn work the same way in both models. The horn sample is requested
        // on every call while the action is held.
        player_info.controls.SetHandbrake(IsHandBrake());
        handle_player_turbo(IsTurbo());
        if (IsHorn())
            seam_play_static_sample("HORN2");
    } catch (const CInputException& e) {
        fatal_error("%s", e.what());
    }
}

void CGameInputManager::HandleDigital(int player)
{
    const float ft = g_timer.get_frame_time();
    CCarControls& c = player_info.controls;

    // The steering commands ramp up and down in half a second from the next poll on.
    for (const char* turn : {"TurnLeft", "TurnRight"})
        if (FindAction(turn) >= 0)
            input()->SetActionRates(turn, 2 * ft, 2 * ft, true);

    // The pedals rise by 300 (gas) and 320 (brake) a second, unrounded, so short frames
    // move them too.
    if (ActionValue("MoveForward") > 0.5f)
        c.SetGas(std::min(100.0f, ft * 300 + c.m_Gas));
    else
        c.SetGas(0.0f);
    // The pedal builds up from its last value: at 0.0625 s a frame the brake gains 20 a call and
    // is full after five. Letting go drops it to 0 at once.
    if (ActionValue("MoveBack") > 0.5f) {
        c.SetBrake(std::min(100.0f, ft * 320 + c.m_Brake));
        g_PlayerBrakeLight = 1;
    } else {
        c.SetBrake(0.0f);
        g_PlayerBrakeLight = 0;
    }

    // Converts km/h to m/s to match the forward speed. A top speed of 0 would divide by zero, so
    // the ratio is then 0; the absolute value makes reversing count as well.
    const float vmax = player_max_speed_kmh() / 3.6f;
    const float a = vmax > 0.0f ? std::fabs(player_forward_speed(player) / vmax) : 0.0f;

    // While an action is neither active nor inactive, as it can be during the ramp, it keeps its
    // last state, so the steering does not flicker between held and released.
    for (KeyBind& bind : m_KeyBinds) {
        if (input()->IsActionActive(bind.action))
            bind.held = true;
        if (input()->IsActionInactive(bind.action))
            bind.held = false;
    }

    const float d = std::min(1.0f, kStandingFactor + (1.0f - kStandingFactor) * a);
    const bool left = Held("TurnLeft");
    const bool right = Held("TurnRight");
    // The rate rises with the fourth power of the magnitude, so steering starts gently and speeds
    // up. At magnitude 0.5, share 1 and standing still it is (0.1 + 0.0625 * 0.9) * 0.6 = 0.09375,
    // which in a frame of 0.0625 s gives a step of about 0.07.
    auto step_of = [&](float share) {
        const float rate = (kMinRate + std::pow(m_Magnitude, 4.0f) * (1.0f - kMinRate)) * share * d;
        return ft * rate * kStepsPerSecond;
    };
    // Opposite keys hold the wheel where it is. Clearing both times makes the next hold or release
    // start afresh.
    if (left && right) {
        m_HoldTime = 0.0f;
        m_ReleaseTime = 0.0f;
    } else if (left || right) {
        // A hold time of 0 marks the first frame of a hold; the magnitude then restarts from the
        // present deflection and not from what an earlier move left.
        if (m_HoldTime == 0.0f)
            m_Magnitude = std::fabs(m_Steer);
        m_HoldTime += ft;
        m_ReleaseTime = 0.0f;
        const float step = step_of(1.0f);
        m_Magnitude += step;
        m_Steer += left ? -step : step;
    } else {
        m_HoldTime = 0.0f;
        if (m_Steer != 0.0f) {
            // Release works the same way: the magnitude starts at the deflection and grows while
            // the wheel returns, so centring speeds up too.
            if (m_ReleaseTime == 0.0f)
                m_Magnitude = std::fabs(m_Steer);
            m_ReleaseTime += ft;
            const float step = step_of(kCentring);
            m_Magnitude += step;
            // Stopping at 0 keeps a long step from carrying the wheel past the centre and making
            // it swing from side to side.
            m_Steer = m_Steer > 0.0f ? std::max(0.0f, m_Steer - step) : std::min(0.0f, m_Steer + step);
        }
    }
    // The last step can overshoot, and the magnitude feeds the fourth power of the next call, so
    // both are limited before use.
    m_Steer = std::clamp(m_Steer, -1.0f, 1.0f);
    m_Magnitude = std::clamp(m_Magnitude, 0.0f, 1.0f);
    c.SetSteer(m_Steer * 100.0f);
}

void CGameInputManager::HandleAnalog()
{
    CCarControls& c = player_info.controls;
    const float l = ActionValue("TurnLeft");
    const float r = ActionValue("TurnRight");
    const float f = ActionValue("MoveForward");
    const float b = ActionValue("MoveBack");
    // With both directions pressed, left wins; likewise the brake wins over the gas below.
    const float steer = l > 0.0f ? -l : r;
    const float pedal = b > 0.0f ? -b : f;
    // Whole percents, cut towards zero: -0.25 becomes -25 and sets the brake to 25, while a pedal
    // below one percent leaves both at 0.
    const int p = static_cast<int>(pedal * 100.0f);
    if (p > 0) {
        c.SetGas(static_cast<float>(p));
        c.SetBrake(0.0f);
    } else {
        c.SetGas(0.0f);
        c.SetBrake(static_cast<float>(-p));
    }
    // A higher sensitivity makes a smaller divisor: 50 gives 75 * 0.04 = 3, so full deflection
    // steers about 33, and 100 gives 1 and the full 100. A setting of 125 would give 0, hence the
    // replacement by 5.
    float divisor = static_cast<float>(100 - m_Sensitivity + 25) * 0.04f;
    if (divisor == 0.0f)
        divisor = 5.0f;
    c.SetSteer(steer * 100.0f / divisor);
}

void CGameMouse::Init()
{
    try {
        if (!CInputManager::Instance()->HasDevice("mouse0"))
            fatal_error("%s (%d) Could not find the mouse device!", __FILE__, __LINE__);
        // Called from the manager's own Init, when s_Instance is already set, so this returns the
        // same object and does not create another.
        CGameInputManager* g = CGameInputManager::Instance();
        m_XMove = g->GetCommandId("CM_MOUSE_X_MOVE", "mouse0");
        m_YMove = g->GetCommandId("CM_MOUSE_Y_MOVE", "mouse0");
        m_XPos = g->GetCommandId("CM_MOUSE_X_POS", "mouse0");
        m_YPos = g->GetCommandId("CM_MOUSE_Y_POS", "mouse0");
    } catch (const CInputException& e) {
        fatal_error("%s", e.what());
    }
}

// Uses the ids stored by Init, which has to run first because they start at -1.
D3DVECTOR CGameMouse::GetMove() const
{
    try {
        return D3DVECTOR{CInputManager::Instance()->GetCommandValueById(m_XMove),
                         CInputManager::Instance()->GetCommandValueById(m_YMove), 0.0f};
    } catch (const CInputException& e) {
        fatal_error("%s", e.what());
    }
}
