#pragma once
// Stand-in for sound, speech and the police radio (the sound engine, CSndVoices,
// CCopRadio): what the cars calls of it until it is built. Each function does nothing yet
// or gives a neutral answer; a few keep what tests script or record what they were asked
// while a test has turned recording on (stand_ins.hpp). The code that builds it replaces
// this file and stand_in_sound.cpp. The game's sound library installs the hooks below;
// while a hook is missing its function keeps the stand-in behaviour.
#include <string>

struct CarSoundHooks {
    int (*create_3d_source)(const std::string& sound_type) = nullptr;
    int (*find_static_sound_source)(const std::string& name) = nullptr;
    bool (*static_sound_playing)(int source) = nullptr;
    void (*handle_object_sound_source)(int source, int object, int play) = nullptr;
    void (*stop_static_sound)(int source) = nullptr;
    void (*set_static_sound_volume)(int source, int volume) = nullptr;
    void (*set_static_sound_pitch)(int source, int pitch) = nullptr;
    void (*voices_say)(int person, int event) = nullptr;
    void (*cop_radio_queue_event)(int event, int car) = nullptr;
    void (*cop_radio_setup_racers)(int player_vehicle) = nullptr;
};
void set_car_sound_hooks(const CarSoundHooks& hooks);

// A 3D sound source of a sound type (-1: none).
int seam_create_3d_source(const std::string& sound_type);

// find_static_sound_source: the source's index (-1: none).
int seam_find_static_sound_source(const std::string& name);

// A static source: playing?, started on an object (handle_object_sound_source with its
// play flag), stopped, its volume and its pitch.
bool seam_static_sound_playing(int source);
void seam_handle_object_sound_source(int source, int object, int play);
void seam_stop_static_sound(int source);
void seam_set_static_sound_volume(int source, int volume);
void seam_set_static_sound_pitch(int source, int pitch);

// CSndVoices::Say (person, event).
void seam_voices_say(int person, int event);

// CCopRadio::QueueEvent (event, car) and CCopRadio::SetupRacers with the player's vehicle.
void seam_cop_radio_queue_event(int event, int car);
void seam_cop_radio_setup_racers(int player_vehicle);
