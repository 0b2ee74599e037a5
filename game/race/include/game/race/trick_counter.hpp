#pragma once
// The trick counter: money, an overlay message and a speech line for spinning the player's
// car about its vertical axis. Half a turn, a full turn and one and a half turns within
// the interval pay when the spin ends (the yaw turns the other way); two full turns pay at
// once.
#include "shared/object.hpp"

// What one frame of the counter reads of the player's car.
struct TrickInput {
    float yaw_rate = 0.0f;   // rad/s about the vertical axis
    float frame_time = 0.0f; // s
};
// Fills the input; false when the player's car has no physics object (nothing counts).
using TrickInputSource = bool (*)(TrickInput& input);
// Puts a source in place of the player's object and the frame clock; null puts those back.
void set_trick_input_source(TrickInputSource source);

inline constexpr int kTrickLevels = 4;
inline constexpr int kTrickMoney[kTrickLevels] = {500, 1000, 2500, 5000};
inline constexpr int kTrickMessage[kTrickLevels] = {32, 33, 34, 35};

// The interval each window collects (s): 1.0 until a counter's DoOnInit reads RACER.INI
// [Tricks] Interval, which must be above 0.
extern float g_TrickInterval;

class CTrickCounter : public CObject {
public:
    CTrickCounter();
    void DoOnInit() override;
    void DoOnFrameCall() override;

    struct Window {
        float time = 0.0f;
        float angle = 0.0f;
    };
    const Window& GetWindow(int i) const { return m_Windows[i]; }
    bool LevelReached(int i) const { return m_Levels[i]; }

private:
    void Clear();
    void Reward(int level);

    Window m_Windows[kTrickLevels];
    bool m_Levels[kTrickLevels] = {};
};

// Makes the counter (registered with the object manager, which owns it).
CTrickCounter* create_trick_counter();
