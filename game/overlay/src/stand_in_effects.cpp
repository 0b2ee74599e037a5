// What the race overlay asks of subsystems not built yet; see stand_in_effects.hpp.
#include "game/overlay/stand_in_effects.hpp"

#include <cstdlib>

#include "engine/road_records.hpp"

int seam_progress_percent()
{
    return 0;
}

int seam_racer_position(int racer)
{
    return racer;
}

int seam_signed_chunk_difference(int a, int b)
{
    const int n = g_road.chunk_count();
    const int d = a - b;
    const int h = n / 2;
    if (std::abs(d) <= h)
        return d;
    if (a < h && h < b)
        return d + n;
    if (b < h && h < a)
        return d - n;
    return d;
}
