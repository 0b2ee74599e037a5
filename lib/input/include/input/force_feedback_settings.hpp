#pragma once
// The numbers of the force-feedback effects: the strength levels from "game.ini" (section
// InputGeneral), everything else from "ForceFeedback.ini", both read once through settings
// objects (a missing key is written back with its default). Strengths are force units
// (0 .. 10000), times seconds, directions hundredths of a degree; a larger priority is more
// important.
#include <array>
#include <string>

struct ForceFeedbackLevels {
    int level = 0; // 0 minimum, 1 average, 2 maximum
    int minimum = 0, average = 0, maximum = 0;
};

// Non-zero switches an effect on.
struct EnabledEffects {
    int engine = 0, spring = 0, surface = 0, collision_shake = 0, collision_impulse = 0, slope = 0;
};

struct WaveformNumbers {
    int sine = 0, sawtooth_up = 0, sawtooth_down = 0, triangle = 0, square = 0;
};

struct PeriodicEffectSettings {
    int magnitude = 0;
    double min_period = 0.0, max_period = 0.0;
    int waveform = 0;
    int priority = 0;
    int attack_level = 0;
    double attack_time = 0.0;
    int fade_level = 0;
    double fade_time = 0.0;
};

struct SpringEffectSettings {
    int magnitude = 0, priority = 0;
};

struct SlopeEffectSettings {
    int max_magnitude = 0, min_magnitude = 0, angle_to_max = 0, direction = 0, priority = 0, attack_level = 0;
    double attack_time = 0.0;
    int fade_level = 0;
    double fade_time = 0.0;
};

struct CollisionImpulseSettings {
    int min_magnitude = 0, max_magnitude = 0, direction = 0, priority = 0, attack_level = 0;
    double attack_time = 0.0;
    int fade_level = 0;
    double fade_time = 0.0;
};

struct CollisionShakeSettings {
    int min_magnitude = 0, max_magnitude = 0;
    double period = 0.0;
    int waveform = 0;
    double duration = 0.0;
    int priority = 0, attack_level = 0;
    double attack_time = 0.0;
    int fade_level = 0;
    double fade_time = 0.0;
};

// The road surfaces in their fixed order (keys SURFACE_NONE .. SURFACE_SNOW).
enum FfSurface {
    kFfSurfaceNone,
    kFfSurfaceDefault,
    kFfSurfaceAsphalt,
    kFfSurfacePavement,
    kFfSurfaceLightGrass,
    kFfSurfaceDarkGrass,
    kFfSurfaceLightWater,
    kFfSurfaceDarkWater,
    kFfSurfaceSand,
    kFfSurfaceMud,
    kFfSurfaceSnow,
    kFfSurfaceCount
};

class ForceFeedbackSettings {
public:
    static constexpr const char* kGameFile = "game.ini";
    static constexpr const char* kEffectsFile = "ForceFeedback.ini";

    // Reads both files.
    ForceFeedbackSettings();
    void Load();

    const ForceFeedbackLevels& GetLevels() const { return m_Levels; }
    const EnabledEffects& GetEnabledEffects() const { return m_Enabled; }
    const WaveformNumbers& GetWaveformNumbers() const { return m_Waveforms; }
    const PeriodicEffectSettings& GetRegularEngine() const { return m_RegularEngine; }
    const PeriodicEffectSettings& GetHeavyEngine() const { return m_HeavyEngine; }
    const SpringEffectSettings& GetSpring() const { return m_Spring; }
    // The SURFACE_NONE block; its priority is the surface effect's.
    const PeriodicEffectSettings& GetNoSurfaceEffect() const { return m_Surfaces[kFfSurfaceNone]; }
    const SlopeEffectSettings& GetSlope() const { return m_Slope; }
    const CollisionImpulseSettings& GetCollisionImpulse() const { return m_CollisionImpulse; }
    const CollisionShakeSettings& GetCollisionShake() const { return m_CollisionShake; }
    const std::array<int, kFfSurfaceCount>& GetSurfaceNumbers() const { return m_SurfaceNumbers; }
    const std::array<int, kFfSurfaceCount>& GetSurfaceFrictions() const { return m_SurfaceFrictions; }

    // The block and the friction of a reported surface number: SURFACE_NONE's entry, else
    // SURFACE_DEFAULT's, else the first of ASPHALT .. SNOW with that number; a number that
    // matches none takes SURFACE_DEFAULT's.
    const PeriodicEffectSettings& GetSurfaceEffect(int number) const { return m_Surfaces[SurfaceIndex(number)]; }
    int GetSurfaceFriction(int number) const { return m_SurfaceFrictions[SurfaceIndex(number)]; }
    std::size_t SurfaceIndex(int number) const;

    // The strength percentage of the chosen level: 0 minimum, 1 average, 2 maximum; below 0
    // the minimum, above 2 the maximum.
    int LevelPercentage() const;

private:
    ForceFeedbackLevels m_Levels;
    EnabledEffects m_Enabled;
    WaveformNumbers m_Waveforms;
    PeriodicEffectSettings m_RegularEngine, m_HeavyEngine;
    SpringEffectSettings m_Spring;
    std::array<PeriodicEffectSettings, kFfSurfaceCount> m_Surfaces{};
    SlopeEffectSettings m_Slope;
    CollisionImpulseSettings m_CollisionImpulse;
    CollisionShakeSettings m_CollisionShake;
    std::array<int, kFfSurfaceCount> m_SurfaceNumbers{};
    std::array<int, kFfSurfaceCount> m_SurfaceFrictions{};
};
