// The connected car parts' types: stand-in; see stand_in_trackobjects.hpp.
#include "game/app/stand_in_trackobjects.hpp"

void seam_free_connected_object_types()
{
}
