#pragma once
// The race's animation system: its capacities, the general and the stage's 3D animation
// files named in the system settings, and the two loaders of animation sections (also
// used on CARS.INI for the racers' cars).
#include <string>

#include "game/race/anim_system.hpp"

void load_anim_config();
void release_anim_config();
// The general file, the racers' cars, the stage's file.
void load_general_animations();
void load_3d_anims(const std::string& key, const std::string& description);
void load_animation_file(const std::string& description);
// One named animation of a file: COUNT frames, each a mesh and a texture.
void load_animation(const std::string& file, const std::string& header);
// Every line of the header is an animation of one frame: name, mesh, texture.
void load_object_animation_set(const std::string& file, const std::string& header);
// The animation of that name: the tests' table first (car_seam_values().animations in
// stand_ins.hpp), then the race's animation system (-1: none).
int seam_find_anim_name_index(const std::string& name);
