// Sound: stand-ins; see stand_in_sound.hpp.
#include "game/cars/stand_in_sound.hpp"

#include <string>

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

int seam_create_3d_source(const std::string&)
{
    return -1;
}

int seam_find_static_sound_source(const std::string& name)
{
    return stand_in_value_or(player_seam_values().sources, name, -1);
}

bool seam_static_sound_playing(int source)
{
    return stand_in_value_or(player_seam_values().playing, source, false);
}

void seam_handle_object_sound_source(int source, int object, int play)
{
    record_player_call(FormatString("sound start %d %d %d", source, object, play));
    if (source >= 0)
        player_seam_values().playing[source] = true;
}

void seam_stop_static_sound(int source)
{
    record_player_call(FormatString("sound stop %d", source));
    if (source >= 0)
        player_seam_values().playing[source] = false;
}

void seam_set_static_sound_volume(int source, int volume)
{
    record_player_call(FormatString("sound volume %d %d", source, volume));
}

void seam_set_static_sound_pitch(int source, int pitch)
{
    record_player_call(FormatString("sound pitch %d %d", source, pitch));
}

void seam_voices_say(int person, int event)
{
    record_player_call(FormatString("say %d %d", person, event));
}

void seam_cop_radio_queue_event(int event, int car)
{
    record_player_call(FormatString("radio event %d %d", event, car));
}

void seam_cop_radio_setup_racers(int player_vehicle)
{
    record_player_call(FormatString("radio racers %d", player_vehicle));
}
