// The cars' engine sound: stand-ins; see stand_in_car_sound.hpp.
#include "game/race/stand_in_car_sound.hpp"

#include "game/race/stand_ins.hpp"

void seam_start_player_engine_sound()
{
    record_race_call("engine sound start");
}
