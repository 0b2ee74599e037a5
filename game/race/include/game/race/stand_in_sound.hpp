#pragma once
// Stand-in for sound, speech and the police radio (the sound engine, CSndVoices,
// CCopRadio): what the race calls of it until it is built. Each function does nothing yet
// or gives a neutral answer; a few keep what tests script or record what they were asked
// while a test has turned recording on (stand_ins.hpp). The code that builds it replaces
// this file and stand_in_sound.cpp. The game's sound library installs the hooks below;
// while a hook is missing its function keeps the stand-in behaviour.
#include <string>

struct RaceSoundHooks {
    void (*play_static_sample)(const char* name) = nullptr;
    void (*say)(int person, int event) = nullptr;
    int (*create_object_sound_source)(int object, const std::string& sound_type) = nullptr;
    int (*create_3d_source_of_type)(int sound_type) = nullptr;
    void (*handle_object_sound)(int object, int value) = nullptr;
    void (*cop_radio_set_location)(int location) = nullptr;
    bool (*sound_3d_running)() = nullptr;
    void (*set_room_type)(int type) = nullptr;
};
void set_race_sound_hooks(const RaceSoundHooks& hooks);

// A static sound sample by name ("sample <name>").
void seam_play_static_sample(const char* name);

// Speech of a person for an event.
void seam_say(int person, int event);

// 3D sound: a source of a sound type for an object (its index); moving and playing it.
int seam_create_object_sound_source(int object, const std::string& sound_type);
void seam_handle_object_sound(int object, int value);
// A 3D source of the sound type at that index of the type list; its index (stand-in: -1).
int seam_create_3d_source_of_type(int sound_type);

// CCopRadio::SetLocation ("cop radio location <code>").
void seam_cop_radio_set_location(int location);

// Whether the sound engine runs with 3D sound (off in the product; tests turn it on).
bool seam_sound_3d_running();

// SoundSystem::SetRoomType ("room type <type>").
void seam_set_room_type(int type);
