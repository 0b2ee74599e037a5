#pragma once
// The scan-code module: the table linking the menu's input commands to virtual-key codes
// (300..311 for the joystick commands) and key names, one row per command in value
// order.
#include <array>
#include <string>
#include <string_view>

#include "menu/basemanager.hpp"

namespace menu {

enum TInputCommand : int {
    JS_LEFT,
    JS_RIGHT,
    JS_UP,
    JS_DOWN,
    JS_BUTTON1,
    JS_BUTTON2,
    JS_BUTTON3,
    JS_BUTTON4,
    JS_BUTTON5,
    JS_BUTTON6,
    JS_BUTTON7,
    JS_BUTTON8,
    KB_ESCAPE,
    KB_1,
    KB_2,
    KB_3,
    KB_4,
    KB_5,
    KB_6,
    KB_7,
    KB_8,
    KB_9,
    KB_0,
    KB_MINUS,
    KB_EQUALS,
    KB_BACKSPACE,
    KB_TAB,
    KB_LEFTBRACKET,
    KB_RIGHTBRACKET,
    KB_ENTER,
    KB_LEFTCONTROL,
    KB_RIGHTCONTROL,
    KB_SEMICOLON,
    KB_APOSTROPHE,
    KB_TILDE,
    KB_BACKSLASH,
    KB_LEFTSHIFT,
    KB_RIGHTSHIFT,
    KB_COMMA,
    KB_PERIOD,
    KB_SLASH,
    KB_LEFTALT,
    KB_RIGHTALT,
    KB_SPACE,
    KB_CAPITAL,
    KB_F1,
    KB_F2,
    KB_F3,
    KB_F4,
    KB_F5,
    KB_F6,
    KB_F7,
    KB_F8,
    KB_F9,
    KB_F10,
    KB_F11,
    KB_F12,
    KB_F13,
    KB_F14,
    KB_F15,
    KB_NUMPAD1,
    KB_NUMPAD2,
    KB_NUMPAD3,
    KB_NUMPAD4,
    KB_NUMPAD5,
    KB_NUMPAD6,
    KB_NUMPAD7,
    KB_NUMPAD8,
    KB_NUMPAD9,
    KB_NUMPAD0,
    KB_NUMPADENTER,
    KB_ADD,
    KB_SUBTRACT,
    KB_MULTIPLY,
    KB_DIVIDE,
    KB_DECIMAL,
    KB_LEFT,
    KB_RIGHT,
    KB_UP,
    KB_DOWN,
    KB_INSERT,
    KB_DELETE,
    KB_HOME,
    KB_END,
    KB_PAGEUP,
    KB_PAGEDOWN,
    KB_A,
    KB_B,
    KB_C,
    KB_D,
    KB_E,
    KB_F,
    KB_G,
    KB_H,
    KB_I,
    KB_J,
    KB_K,
    KB_L,
    KB_M,
    KB_N,
    KB_O,
    KB_P,
    KB_Q,
    KB_R,
    KB_S,
    KB_T,
    KB_U,
    KB_V,
    KB_W,
    KB_X,
    KB_Y,
    KB_Z,
    KB_NOVALID
};

inline constexpr int kInputCommandCount = 113;

// The command names in value order (the tokens of the race interface file).
extern const std::array<std::string_view, kInputCommandCount> kInputCommandNames;

struct TInputCommandInfo {
    int ScanCode = 0;
    std::string_view KeyName;
    int Picture = 0; // 1..4 for the arrow keys, shown as pictures
};

class TScanCodesModule : public TModule {
public:
    const char* ClassName() const override { return "TScanCodesModule"; }
    // The text of the key name when it names a text id, else the name without its
    // "LT_KEY_" prefix.
    void GetKeyName(TInputCommand command, std::string& text) const;
    // The first command with that code; KB_NOVALID when none has it.
    TInputCommand CommandByScanCode(int code) const;
    void GetCommandInfo(TInputCommand command, TInputCommandInfo& row) const;
};

} // namespace menu
