#pragma once
// Stand-ins for what the track triggers and the stage's weather need of parts not built
// yet: the police radio, the race overlay's arrow messages, the particle manager and its
// systems, the opening bridge and the sound system's reverb rooms. Each records what it was
// asked (trigger_seam_calls) so tests follow the triggers; the owning part replaces the
// body. docs/ARCHITECTURE.md lists them under "What ruzi still stands in for".
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

// CCopRadio::SetLocation ("cop radio location <code>").
void seam_cop_radio_set_location(int location);
// CRaceOverlay::SendMessage ("arrow message <n>").
void seam_race_overlay_send_message(int message);
// The particle manager switches its systems on or off at its next update
// ("particles on" / "particles off").
void seam_particle_manager_switch(bool on);
// Whether the particle manager has particles switched on: the graphics option.
bool seam_particle_manager_particles_on();
// A particle system of a named type with an emitter offset from the camera and a particle
// count ("particle system <type> <count> <x> <y> <z>"); returns its handle (never 0).
int seam_create_weather_system(const std::string& type, int count, const D3DVECTOR& offset);
// Hands a system to the particle manager ("add particle system <handle>").
void seam_particle_manager_add(int system);
// tob_bridge_trigger: the opening bridge for the car ("bridge <index>").
void seam_bridge_trigger(int index);
// Whether the sound engine runs with 3D sound (off in the product; tests turn it on).
bool seam_sound_3d_running();
// SoundSystem::SetRoomType ("room type <type>").
void seam_set_room_type(int type);

// Tests: what the stand-ins were asked, and their answers.
std::vector<std::string>& trigger_seam_calls();
struct TriggerSeamValues {
    bool sound_3d = false;
};
TriggerSeamValues& trigger_seam_values();
void reset_trigger_seams_for_tests();
