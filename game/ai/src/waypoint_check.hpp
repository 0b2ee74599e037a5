#pragma once
// Whether a waypoint number names a waypoint of the loaded driver map.
#include "engine/road_records.hpp"

namespace game_ai_detail {

inline bool valid_waypoint(int w)
{
    return w >= 0 && g_driver_map.status() != 0 && w < g_driver_map.size();
}

} // namespace game_ai_detail
