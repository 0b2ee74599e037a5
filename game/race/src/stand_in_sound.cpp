// Sound: stand-ins; see stand_in_sound.hpp.
#include "game/race/stand_in_sound.hpp"

#include <string>

#include "game/race/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

namespace {
// Each call below tries its own hook first and uses its fallback only when that pointer is null,
// so a partly filled set of hooks is fine.
RaceSoundHooks g_SoundHooks;
}

// Replaces the whole set: a hook left null in the new one goes back to its fallback, even if it
// was installed before.
void set_race_sound_hooks(const RaceSoundHooks& hooks)
{
    g_SoundHooks = hooks;
}

void seam_play_static_sample(const char* name)
{
    if (g_SoundHooks.play_static_sample != nullptr)
        return g_SoundHooks.play_static_sample(name);
    // The name must not be null here, since it is appended to a std::string.
    record_race_call(std::string("sample ") + name);
}

void seam_say(int person, int event)
{
    if (g_SoundHooks.say != nullptr)
        return g_SoundHooks.say(person, event);
    record_bonus_call("say " + std::to_string(person) + " " + std::to_string(event));
}

int seam_create_object_sound_source(int object, const std::string& sound_type)
{
    if (g_SoundHooks.create_object_sound_source != nullptr)
        return g_SoundHooks.create_object_sound_source(object, sound_type);
    record_bonus_call("sound source " + std::to_string(object) + " " + sound_type);
    // Hands out the current number and then advances it, so each fallback source gets its own: if
    // the next is 5, this call returns 5 and the following one 6.
    return bonus_seam_values().next_sound_source++;
}

int seam_create_3d_source_of_type(int sound_type)
{
    if (g_SoundHooks.create_3d_source_of_type != nullptr)
        return g_SoundHooks.create_3d_source_of_type(sound_type);
    // Reports that no source was made, and unlike the object sources it leaves no record.
    return -1;
}

void seam_handle_object_sound(int object, int value)
{
    if (g_SoundHooks.handle_object_sound != nullptr)
        return g_SoundHooks.handle_object_sound(object, value);
    record_bonus_call("object sound " + std::to_string(object) + " " + std::to_string(value));
}

void seam_cop_radio_set_location(int location)
{
    if (g_SoundHooks.cop_radio_set_location != nullptr)
        return g_SoundHooks.cop_radio_set_location(location);
    record_trigger_call(FormatString("cop radio location %d", location));
}

// A pure query: the fallback answers from the seam's stored flag and records nothing.
bool seam_sound_3d_running()
{
    if (g_SoundHooks.sound_3d_running != nullptr)
        return g_SoundHooks.sound_3d_running();
    return trigger_seam_values().sound_3d;
}

void seam_set_room_type(int type)
{
    if (g_SoundHooks.set_room_type != nullptr)
        return g_SoundHooks.set_room_type(type);
    record_trigger_call(FormatString("room type %d", type));
}
