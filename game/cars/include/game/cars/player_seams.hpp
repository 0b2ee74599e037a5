#pragma once
// What the player's car asks of parts built later: the engine sound, the static sound
// sources, speech and the police radio, the damage model's collision handling and impact
// strength, the race positions, the agents' collision handler, the connected car parts,
// particle systems, the force-feedback shake and the upgrade entries. Each is one function
// that the owning part replaces; docs/ARCHITECTURE.md lists them. Tests set the answers and
// read what was asked (player_seam_calls).
#include <map>
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

class CollisionEvent;

// CCarSound::Update of the player's car: gear, RPM and forward speed in km/h.
void seam_car_sound_update(int gear, float rpm, float kmh);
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
// CCarDamageManager::HandleCollision and compute_collision_strength.
void seam_damage_handle_collision(int object, int other, int kind, float strength, const D3DVECTOR& point, bool road);
float seam_compute_collision_strength(int object, int other, const CollisionEvent& event);
// update_race_positions and racer_cop_collision_handler.
void seam_update_race_positions();
void seam_racer_cop_collision_handler(int object, int other, float strength, const D3DVECTOR& point);
// The main object of agent `agent`'s car (-1: none) and the country (0 .. 7) of racer r.
int seam_agent_object(int agent);
int seam_racer_country(int racer);
// CConnectedObjectTypeManager::AddCarParts for a car.
void seam_add_car_parts(int object);
// A particle system of a kind (its two further constructor values) for an object at a
// point of it.
void seam_create_particles(int kind, int a, int b, int object, const D3DVECTOR& position);
// PlayCollisionShakeEffect (strength, 18000, 35000, 1).
void seam_play_collision_shake(float strength);
// has_car_upgrade: whether the car has an upgrade entry (the player's car has one).
bool seam_has_car_upgrade(int car);

struct PlayerSeamValues {
    std::map<std::string, int> sources; // static sound sources by name
    std::map<int, bool> playing;        // static sources playing
    std::map<int, float> strength;      // impact strength by object
    std::map<int, int> agent_objects;   // agent -> main object
    std::map<int, int> racer_countries; // racer -> country
    bool upgrade = true;
};
PlayerSeamValues& player_seam_values();
std::vector<std::string>& player_seam_calls();
void reset_player_seams_for_tests();
