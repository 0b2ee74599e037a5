/*
 * Steps a shared linear congruential state and returns its bits 16 to 30, 0 to 32767.
 */
#include "plat/rand.hpp"

namespace plat {
namespace {
std::uint32_t g_state = 1;
}

int crt_rand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7fffu);
}

void crt_srand(std::uint32_t seed)
{
    g_state = seed;
}

} // namespace plat
