#pragma once
// The game's input binding: reads the input sections of GAME.INI, binds the actions in
// the input manager, polls the devices once a frame and turns the actions into the
// player's car controls (a keyboard-like digital model or an analog one).
#include <string>
#include <vector>

#include "game/race/player_info.hpp" // g_PlayerBrakeLight
#include "plat/d3dtypes.hpp"

// The mouse movement that the cameras read.
class CGameMouse {
public:
    void Init();
    // The frame's movement (x, y, 0).
    D3DVECTOR GetMove() const;

private:
    int m_XMove = -1;
    int m_YMove = -1;
    int m_XPos = -1;
    int m_YPos = -1;
};

class CGameInputManager {
public:
    // Control kinds: the 1-based position of the selected device among the listed ones.
    enum { KIND_KEYBOARD = 1, KIND_DIGITAL = 2, KIND_ANALOG = 3 };

    static CGameInputManager* Instance();

    void Init(void* instance);
    void Exit();
    void Update();
    void HandlePlayerCar(int player);

    // Whether the action is held (an unlisted name gives false).
    bool IsActionActive(const std::string& action);
    bool IsHorn() { return IsActionActive("Horn"); }
    bool IsTurbo() { return IsActionActive("Turbo"); }
    bool IsHandBrake() { return IsActionActive("HandBrake"); }
    // The input manager's id; a missing command is a fatal error.
    int GetCommandId(const std::string& command, const std::string& device);
    CGameMouse& GetMouse() { return m_Mouse; }

    void ReadSettings();
    void SelectDevice(int kind);

    int GetSelectedKind() const { return m_SelectedKind; }
    const std::string& GetSelectedDevice() const { return m_SelectedDevice; }
    int GetSensitivity() const { return m_Sensitivity; }
    // The digital model's steer position (-1 .. 1, left negative).
    float GetSteerPosition() const { return m_Steer; }

private:
    struct KeyBind {
        std::vector<std::string> tokens;
        std::string action;
        bool held = false;
    };

    CGameInputManager() = default;
    int FindAction(const std::string& action) const;
    // The value of a listed action; 0 for an action that is not listed.
    float ActionValue(const std::string& action);
    bool Held(const std::string& action) const;
    void HandleDigital(int player);
    void HandleAnalog();

    static CGameInputManager* s_Instance;

    std::vector<std::string> m_Devices;
    std::vector<std::string> m_Actions;
    std::vector<KeyBind> m_KeyBinds;
    CGameMouse m_Mouse;
    int m_SelectedKind = -1;
    std::string m_SelectedDevice;
    std::string m_InputDevice;
    int m_Sensitivity = 50;
    // Steering of the digital model.
    float m_Steer = 0.0f;
    float m_Magnitude = 0.0f;
    float m_HoldTime = 0.0f;
    float m_ReleaseTime = 0.0f;
};
