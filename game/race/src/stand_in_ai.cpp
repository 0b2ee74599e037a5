// The AI: stand-ins; see stand_in_ai.hpp.
#include "game/race/stand_in_ai.hpp"

#include <string>

#include "game/race/racer_info.hpp"
#include "game/race/stand_ins.hpp"

// A racer's own record wins once it holds an object. A racer without a record, or with a negative
// object, falls back to the seam's list, and beyond that list the answer is -1.
int seam_get_racer_object(int racer)
{
    if (racer >= 0 && racer < static_cast<int>(g_RacerInfo.size()) &&
        g_RacerInfo[static_cast<std::size_t>(racer)].object >= 0)
        return g_RacerInfo[static_cast<std::size_t>(racer)].object;
    const auto& objects = bonus_seam_values().racer_objects;
    if (racer < 0 || racer >= static_cast<int>(objects.size()))
        return -1;
    return objects[static_cast<std::size_t>(racer)];
}
