#pragma once
// The one pseudo-random generator of the whole program: the 15-bit linear congruential
// generator of the classic Windows C runtime (seed * 214013 + 2531011, bits 16..30).
#include <cstdint>

namespace plat {

constexpr int kRandMax = 32767;

// Next value in 0..32767.
int crt_rand();
// Seeds the generator (the runtime starts as if seeded with 1).
void crt_srand(std::uint32_t seed);

} // namespace plat
