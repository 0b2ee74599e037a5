// The connected car parts' types freed; see stand_in_trackobjects.hpp.
#include "game/app/stand_in_trackobjects.hpp"

#include "game/cars/connected_parts.hpp"

void seam_free_connected_object_types()
{
    free_connected_object_manager();
}
