#pragma once
// What the car objects ask of parts built later: the damage model's car list, the AI
// agents (vehicle, collision group), the sound
// source, particle systems and the steps of init_game_cars. Each is one function that the
// owning part replaces; docs/ARCHITECTURE.md lists them. Tests read what was asked.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plat/d3dtypes.hpp"

// CCarDamageManager::AddCar.
void seam_damage_add_car(int index, int kind, const std::string& model);
// CAIObject::SetVehicle of agent `agent`.
void seam_ai_set_vehicle(int agent, int vehicle);
// The collision group of agent `agent`'s group (0: none yet).
std::uint32_t seam_ai_collision_group(int agent);
// A 3D sound source of a sound type (-1: none).
int seam_create_3d_source(const std::string& sound_type);
// Creates a particle system for the car at the position; false when it cannot be made.
bool seam_create_particle_system(const std::string& name, int index, const D3DVECTOR& position);
// The animation of that name: the tests' table first, then the race's animation system
// (-1: none).
int seam_find_anim_name_index(const std::string& name);
// The detail level of a texture (CTextureDetailManager; -1: the full texture).
int seam_texture_detail_level(const std::string& texture);
// The dynamics type of agent `agent`'s car, and the one the path cars registered for a
// main object (-1: none).
int seam_ai_dynamics_type(int agent);
int seam_path_car_dynamics_type(int index);
// The active game camera's matrix and position.
D3DMATRIX seam_camera_matrix();
D3DVECTOR seam_camera_position();
// add_alpha_object: the 3D object joins the transparent objects drawn last.
void seam_add_alpha_object(int object3d);
// The steering value of a car without physics wheels (the ghost car).
float seam_car_steering(int index);
// The steps of init_game_cars other than the car objects themselves.
void seam_load_connected_object_types();
void seam_init_traffic_cars();
void seam_init_racer_cars();
void seam_init_ai_agents();
void seam_init_active_cops();
void seam_init_supercop();

struct CarSeamValues {
    std::uint32_t agent_group = 0;
    bool particles_fail = false;
    std::vector<std::pair<std::string, int>> animations;
};
CarSeamValues& car_seam_values();
std::vector<std::string>& car_seam_calls();
void reset_car_seams_for_tests();
