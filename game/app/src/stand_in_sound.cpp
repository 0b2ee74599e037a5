// Sound: stand-ins; see stand_in_sound.hpp.
#include "game/app/stand_in_sound.hpp"

void seam_cop_radio_init()
{
}

void seam_init_sound_fx_engine()
{
}

void seam_apply_sound_settings()
{
}

void seam_create_sound_voices_and_store_racer_positions()
{
}

void seam_start_music()
{
}

void seam_cop_radio_handle()
{
}

void seam_exit_sound()
{
}

void seam_update_sound(float)
{
}

void seam_update_sound_voices()
{
}

void seam_handle_racer_voices()
{
}
