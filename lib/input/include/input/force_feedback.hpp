#pragma once
// Force feedback on joystick0: the manager with its six effect slots (engine rumble,
// centring spring, road surface, slope, collision impulse, collision shake), the effect
// wrapper, the rule that makes room on a full device, and the per-frame updates that turn
// the player's car into forces. Results are the device layer's codes below (0 success);
// errors are written to the debug log, never shown.
#include <array>
#include <cstdint>
#include <memory>

#include "input/force_feedback_settings.hpp"
#include "plat/force_feedback.hpp"
#include "plat/input.hpp"
#include "shared/singleton.hpp"

using FfHresult = std::int32_t;
inline constexpr FfHresult FF_OK = 0;
inline constexpr FfHresult DIERR_DEVICEFULL = static_cast<FfHresult>(0x80040201u);
inline constexpr FfHresult DIERR_INCOMPLETEEFFECT = static_cast<FfHresult>(0x80040206u);
inline constexpr FfHresult DIERR_EFFECTPLAYING = static_cast<FfHresult>(0x80040208u);
inline constexpr FfHresult DIERR_NOTINITIALIZED = static_cast<FfHresult>(0x80070015u);
inline constexpr FfHresult DIERR_INPUTLOST = static_cast<FfHresult>(0x8007001Eu);
inline constexpr FfHresult DIERR_INVALIDPARAM = static_cast<FfHresult>(0x80070057u);
inline constexpr FfHresult FF_E_FAIL = static_cast<FfHresult>(0x80004005u);

inline constexpr int kFfNoPriority = 2147483647;

enum FfSlot {
    kFfSlotEngine,
    kFfSlotSpring,
    kFfSlotSurface,
    kFfSlotSlope,
    kFfSlotCollisionImpulse,
    kFfSlotCollisionShake,
    kFfSlotCount
};

// One effect slot: owns its effect (a new one replaces the old) and a playing flag that
// only Start sets and only Stop clears.
class ForceFeedbackEffect {
public:
    void SetDevice(plat::FfDevice* device) { m_Device = device; }
    // Periods, durations and times in seconds.
    FfHresult CreatePeriodic(int magnitude, double period, int waveform, int attackLevel, double attackTime,
                             int fadeLevel, double fadeTime);
    FfHresult CreateTimedPeriodic(int magnitude, double period, int waveform, int attackLevel, double attackTime,
                                  int fadeLevel, double fadeTime, double duration);
    FfHresult CreateConstantForce(int magnitude, int direction, int attackLevel, double attackTime, int fadeLevel,
                                  double fadeTime);
    FfHresult CreateSpring(int coefficient);
    // Change the effect in place, without restarting it (a slot without effect: 0).
    FfHresult SetPeriodicParameters(int magnitude, double period);
    FfHresult SetSpringCoefficient(int coefficient);
    // A slot without effect reports success.
    FfHresult Download();
    void Unload();
    void Start();
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    bool HasEffect() const { return m_Effect != nullptr; }
    // What was last given to the effect, in the game's units.
    const plat::FfEffectParams& Params() const { return m_Params; }
    // Drops the effect (its device goes away).
    void Release();

private:
    FfHresult Create(const plat::FfEffectParams& params);

    plat::FfDevice* m_Device = nullptr;
    std::unique_ptr<plat::FfEffect> m_Effect;
    plat::FfEffectParams m_Params;
    bool m_Playing = false;
};

class ForceFeedbackManager : public Singleton<ForceFeedbackManager> {
    friend class Singleton<ForceFeedbackManager>;

public:
    ~ForceFeedbackManager() override;

    // Acquires the device and creates the effect of every switched-on slot (engine,
    // spring, surface, slope, collision shake); failed creations leave their slot empty.
    void CreateEffects();
    plat::InputDevice* GetDevice() const { return m_Device; }
    void SetDevice(plat::InputDevice* device) { m_Device = device; }
    ForceFeedbackEffect& GetEffect(int slot) { return m_Slots[static_cast<std::size_t>(slot)]; }
    const ForceFeedbackSettings& GetSettings() const { return m_Settings; }
    // The priority of a slot as the room rule reads it.
    int SlotPriority(int slot) const;
    // The joystick's device is going: the effects and the device are dropped.
    void DeviceGone(const plat::InputDevice* device);

    // The last-sent state of the updates.
    int m_LastEngineValue = -1;
    int m_LastSpringCoefficient = 0;
    int m_CurrentSurfaceWaveform = 0;

private:
    ForceFeedbackManager();

    plat::InputDevice* m_Device = nullptr;
    ForceFeedbackSettings m_Settings;
    std::array<ForceFeedbackEffect, kFfSlotCount> m_Slots{};
};

// Makes the manager for joystick0's device and creates its effects (once, at race start).
void CreateForceFeedbackManager(plat::InputDevice* device);
// Program end and tests: stops nothing, unacquires the device and deletes the manager.
void DestroyForceFeedbackManager();
// Both do nothing without a manager.
void AcquireForceFeedbackDevice();
void StopAllForceFeedbackEffects();
// The lowest priority among the playing slots; kFfNoPriority when none plays.
int GetLowestPlayingPriority();
// Stops and unloads the first playing slot (5 down to 0) with this priority.
void StopEffectWithPriority(int priority);
// The wave of a waveform number of the settings; an unknown number gives sine.
plat::FfWave GetWaveformGuid(int waveform);
// The text of an error code, and its line in the debug log.
const char* ForceFeedbackErrorText(FfHresult hr);
void ReportError(FfHresult hr);

// The updates (the frame calls the first three every 0.2 s, the car's collision the last).
void UpdateEngineEffect(int value, int full, int engineType, bool on);
void UpdateSpringEffect(int s0, int s1, int s2, int s3, bool on);
void UpdateSurfaceEffect(int s0, int s1, int s2, int s3, float speed, float full, bool on);
void PlayCollisionShakeEffect(float impact, int threshold, int full, int spare);
