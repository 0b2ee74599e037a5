// Sound: the program's calls into the game's sound (game/sound); see stand_in_sound.hpp.
#include "game/app/stand_in_sound.hpp"

#include "game/cars/racers.hpp"
#include "game/sound/cop_radio.hpp"
#include "game/sound/game_sound.hpp"
#include "game/sound/sound_hooks.hpp"

void seam_cop_radio_init()
{
    g_VocalSystem.Init();
}

void seam_prepare_sound_fx_engine()
{
    PrepareSndFxEngine();
}

void seam_init_sound_fx_engine()
{
    install_game_sound_hooks();
    InitSndFxEngine();
}

void seam_apply_sound_settings()
{
    apply_sfx_volume();
    apply_room_type();
}

void seam_create_sound_voices_and_store_racer_positions()
{
    // The racers' positions for their speech come with the racer voices.
    create_sound_voices();
    store_racer_positions();
}

void seam_start_music()
{
    start_music();
}

void seam_cop_radio_handle()
{
    g_VocalSystem.Handle();
}

void seam_exit_sound()
{
    exit_sound();
}

void seam_update_sound(float frame_time)
{
    update_sound(frame_time);
}

void seam_update_sound_voices()
{
    update_sound_voices();
}

void seam_handle_racer_voices()
{
    handle_racer_voices();
}
