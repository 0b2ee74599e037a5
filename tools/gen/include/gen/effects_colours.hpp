#pragma once
// The colours of the effects texture (gen/effects_kit.hpp) that the tests look for, in a
// header of their own that needs no container library.
#include <cstdint>

namespace gen::effects_kit {

// The rain streak's colour (the rain's particles are white: the streak gives them their
// colour).
inline constexpr std::uint32_t kRainStreak = 0xA0B0D0;

} // namespace gen::effects_kit
