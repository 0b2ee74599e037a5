// The program's calls into the engine sound (game/sound/car_sound.hpp); see
// stand_in_car_sound.hpp.
#include "game/app/stand_in_car_sound.hpp"

#include "game/race/config_files.hpp"
#include "game/sound/car_sound.hpp"

void seam_init_player_car_sound()
{
    install_car_sound_hooks();
    init_player_car_sound(kCarSoundSettings);
}

void seam_stop_player_engine_sound()
{
    stop_player_engine_sound();
}
