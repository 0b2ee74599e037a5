// The cars' engine sound: stand-ins; see stand_in_car_sound.hpp.
#include "game/app/stand_in_car_sound.hpp"

void seam_init_player_car_sound()
{
}

void seam_stop_player_engine_sound()
{
}
