// Force-feedback effects of a joystick (plat/input.hpp: InputDevice::force_feedback()).
//
// Effects are described in the game's units (strengths -10000 .. 10000 with a gain
// 0 .. 10000, times in microseconds, directions in hundredths of a degree) and converted
// once, by ff_convert, into the haptic units both backends use: the SDL backend fills
// SDL's haptic effects with them, the fake records them.
//
// An effect is created without taking room on the device; upload() loads it (DeviceFull
// when the device holds as many effects as it can), unload() frees the room, start() plays
// it once (an endless effect until stop()), update() changes its parameters without
// restarting it.
#pragma once

#include <cstdint>
#include <memory>

namespace plat {

enum class FfKind { Periodic, ConstantForce, Spring };
enum class FfWave { Sine, Triangle, SawtoothUp, SawtoothDown, Square };
enum class FfResult { Ok, DeviceFull, NotLoaded, Failed };

// The game's "endless" duration.
inline constexpr std::uint32_t kFfInfinite = 0xFFFFFFFFu;

struct FfEffectParams {
    FfKind kind = FfKind::Periodic;
    FfWave wave = FfWave::Sine; // periodic
    std::int32_t magnitude = 0; // periodic and constant: -10000 .. 10000; spring: coefficient
    std::int32_t gain = 10000;  // 0 .. 10000, scales every strength of the effect
    std::uint32_t duration_us = kFfInfinite;
    std::uint32_t period_us = 0;   // periodic
    std::int32_t direction = 9000; // polar, hundredths of a degree
    std::int32_t attack_level = 0; // envelope, 0 .. 10000
    std::uint32_t attack_us = 0;
    std::int32_t fade_level = 0;
    std::uint32_t fade_us = 0;
};

// SDL's haptic infinity.
inline constexpr std::uint32_t kFfHapticInfinity = 4294967295u;

// An effect in haptic units: strengths 0 .. 32767 (signed for the constant force and the
// spring coefficient), times in milliseconds (periods and envelope times at most 65535),
// polar directions unchanged, square waves as sine.
struct FfHapticEffect {
    FfKind kind = FfKind::Periodic;
    FfWave wave = FfWave::Sine;
    std::int16_t level = 0; // periodic magnitude, constant level, spring coefficient
    std::uint16_t period_ms = 0;
    std::uint32_t length_ms = kFfHapticInfinity;
    std::int32_t direction = 9000;
    std::uint16_t attack_level = 0, attack_ms = 0, fade_level = 0, fade_ms = 0;
    std::uint16_t saturation = 0; // spring: full (65535), so the spring centres
    bool operator==(const FfHapticEffect&) const = default;
};

FfHapticEffect ff_convert(const FfEffectParams& p);

class FfEffect {
public:
    virtual ~FfEffect() = default;
    virtual FfResult upload() = 0;
    virtual void unload() = 0;
    virtual bool loaded() const = 0;
    // Plays once; needs a loaded effect.
    virtual FfResult start() = 0;
    virtual FfResult stop() = 0;
    // New parameters; a loaded effect changes in place and keeps playing.
    virtual FfResult update(const FfEffectParams& p) = 0;
};

class FfDevice {
public:
    virtual ~FfDevice() = default;
    // How many effects the device holds at once.
    virtual int capacity() const = 0;
    // Null when the device cannot make an effect of that kind.
    virtual std::unique_ptr<FfEffect> create(const FfEffectParams& p) = 0;
};

} // namespace plat
