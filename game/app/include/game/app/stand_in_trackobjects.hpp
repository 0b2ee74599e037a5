#pragma once
// The program's name for freeing the connected car parts' types at its end
// (game/cars/connected_parts.hpp).

void seam_free_connected_object_types();
