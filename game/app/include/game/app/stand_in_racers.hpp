#pragma once
// The program's name for freeing the racers' stored positions at its end
// (game/cars/racers.hpp).

void seam_free_racer_positions();
