// The conversion of an effect from the game's units into haptic units.
#include <algorithm>

#include "plat/force_feedback.hpp"

namespace plat {

namespace {

constexpr std::int64_t kFfFullScale = 10000; // the game's full strength and full gain
constexpr std::int64_t kFfHapticMax = 32767;

// A strength with the gain folded in, on the haptic scale.
std::int64_t ff_strength(std::int32_t value, std::int32_t gain)
{
    const std::int64_t v = static_cast<std::int64_t>(value) * gain * kFfHapticMax / (kFfFullScale * kFfFullScale);
    return std::clamp<std::int64_t>(v, -kFfHapticMax, kFfHapticMax);
}

std::uint16_t ff_level(std::int32_t value, std::int32_t gain)
{
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(ff_strength(value, gain), 0, kFfHapticMax));
}

std::uint16_t ff_short_ms(std::uint32_t us)
{
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(us / 1000u, 65535u));
}

} // namespace

FfHapticEffect ff_convert(const FfEffectParams& p)
{
    FfHapticEffect h;
    h.kind = p.kind;
    // The haptic layer has no square wave: it plays as a sine.
    h.wave = p.wave == FfWave::Square ? FfWave::Sine : p.wave;
    h.level = static_cast<std::int16_t>(ff_strength(p.magnitude, p.gain));
    h.period_ms = p.kind == FfKind::Periodic ? ff_short_ms(p.period_us) : 0;
    h.length_ms = p.duration_us == kFfInfinite ? kFfHapticInfinity : p.duration_us / 1000u;
    h.direction = p.direction;
    if (p.kind != FfKind::Spring) {
        h.attack_level = ff_level(p.attack_level, p.gain);
        h.attack_ms = ff_short_ms(p.attack_us);
        h.fade_level = ff_level(p.fade_level, p.gain);
        h.fade_ms = ff_short_ms(p.fade_us);
    } else {
        h.saturation = 65535;
    }
    return h;
}

} // namespace plat
