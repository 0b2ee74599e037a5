// Sound: stand-ins; see stand_in_sound.hpp.
#include "game/cars/stand_in_sound.hpp"

#include <string>

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

namespace {
// Each hook is tested on its own at the call, so a partly filled set is fine: functions with a
// hook forward to it, and the rest use the recorded calls and set answers.
CarSoundHooks g_CarSoundHooks;
}

// Copies the whole set, so any hook left null in the new one is switched off, even if it was set
// before.
void set_car_sound_hooks(const CarSoundHooks& hooks)
{
    g_CarSoundHooks = hooks;
}

// Without a hook this gives -1 and, unlike the functions that start or stop sounds, leaves no
// record.
int seam_create_3d_source(const std::string& sound_type)
{
    if (g_CarSoundHooks.create_3d_source != nullptr)
        return g_CarSoundHooks.create_3d_source(sound_type);
    return -1;
}

int seam_find_static_sound_source(const std::string& name)
{
    if (g_CarSoundHooks.find_static_sound_source != nullptr)
        return g_CarSoundHooks.find_static_sound_source(name);
    return stand_in_value_or(player_seam_values().sources, name, -1);
}

// Without a hook the answer is what the start and stop functions below last stored for the source,
// or what a test put in the map; an unknown source counts as not playing.
bool seam_static_sound_playing(int source)
{
    if (g_CarSoundHooks.static_sound_playing != nullptr)
        return g_CarSoundHooks.static_sound_playing(source);
    return stand_in_value_or(player_seam_values().playing, source, false);
}

// With a hook set, the playing map is not updated, so the start, stop and playing hooks should be
// supplied together. Otherwise seam_static_sound_playing would answer from a map that missed the
// start.
void seam_handle_object_sound_source(int source, int object, int play)
{
    if (g_CarSoundHooks.handle_object_sound_source != nullptr)
        return g_CarSoundHooks.handle_object_sound_source(source, object, play);
    record_player_call(FormatString("sound start %d %d %d", source, object, play));
    if (source >= 0)
        player_seam_values().playing[source] = true;
}

void seam_stop_static_sound(int source)
{
    if (g_CarSoundHooks.stop_static_sound != nullptr)
        return g_CarSoundHooks.stop_static_sound(source);
    record_player_call(FormatString("sound stop %d", source));
    // A negative source is recorded but not stored, so the -1 of a failed lookup does not become a
    // key.
    if (source >= 0)
        player_seam_values().playing[source] = false;
}

void seam_set_static_sound_volume(int source, int volume)
{
    if (g_CarSoundHooks.set_static_sound_volume != nullptr)
        return g_CarSoundHooks.set_static_sound_volume(source, volume);
    record_player_call(FormatString("sound volume %d %d", source, volume));
}

void seam_set_static_sound_pitch(int source, int pitch)
{
    if (g_CarSoundHooks.set_static_sound_pitch != nullptr)
        return g_CarSoundHooks.set_static_sound_pitch(source, pitch);
    record_player_call(FormatString("sound pitch %d %d", source, pitch));
}

// Person and event are passed on unchanged; handle_racer_voices reaches this with a speaker number
// of 0 or more.
void seam_voices_say(int person, int event)
{
    if (g_CarSoundHooks.voices_say != nullptr)
        return g_CarSoundHooks.voices_say(person, event);
    record_player_call(FormatString("say %d %d", person, event));
}

void seam_cop_radio_queue_event(int event, int car)
{
    if (g_CarSoundHooks.cop_radio_queue_event != nullptr)
        return g_CarSoundHooks.cop_radio_queue_event(event, car);
    record_player_call(FormatString("radio event %d %d", event, car));
}

void seam_cop_radio_setup_racers(int player_vehicle)
{
    if (g_CarSoundHooks.cop_radio_setup_racers != nullptr)
        return g_CarSoundHooks.cop_radio_setup_racers(player_vehicle);
    record_player_call(FormatString("radio racers %d", player_vehicle));
}
