#pragma once
// The objects of the stage's paths: the scripted movers (types 3-7: a moving object, the
// train, the helicopter with its rotors, the traffic car that drives its path again and
// again, the plane) and the cars put on paths (police cars 2 and 8, parked and merging
// traffic cars 9 and 10, police and civilian cars driven along their paths 13-21).
// install_path_object_types fills the path type table (game/race/paths.hpp) with them.
#include <utility>
#include <vector>

struct path_follower;

// Installs the functions of types 2-10 and 13-21 in the path type table.
void install_path_object_types();

// ---- scripted movers ----
void init_rond_path(int path);
void init_train_path(int path);
void init_heli_path(int path);
void init_traffic_loop_path(int path);
void init_plane_path(int path);
// Switch the path's object on and start a follower (recycle 0 or 1); 1 also when every
// follower slot is busy (the object then stands switched on).
int start_path_mover(int path);
int start_recycling_path_mover(int path);
// One step along the path facing its direction (the plane, the train; the silent mover
// plays no sound); finished when the player's car is in the path's end chunk.
int handle_path_mover(path_follower& follower);
int handle_silent_path_mover(path_follower& follower);
// As the heading mover with a full attitude (nose along the path) and turning rotors.
int handle_heli_path(path_follower& follower);
// Drives the path again and again, each time as another traffic car for 5 to 9 seconds.
int handle_traffic_loop_path(path_follower& follower);
// Stop the object's sound (not the silent one) and switch it off.
void end_path_mover(path_follower& follower);
void end_silent_path_mover(path_follower& follower);
// Free the path's object (and the helicopter's rotors).
void free_path_object(int path);
void free_heli_path(int path);

// ---- cars on paths ----
// A police car (types 2 and 8): made off at load (a path without its running time is
// fatal); when fired it stands at point 0, switched on and an active cop, and the first
// free local cop drives it along the path (none free: it stands without a driver). A new
// firing while a cop still drives it does nothing.
void init_cop_path(int path);
int start_cop_path(int path);
void init_path_traffic_car(int path);
int start_parked_path_car(int path);
int start_merging_path_car(int path);
void init_path_traffic(int path);
int start_path_traffic(int path);
void exit_path_traffic(int path);

// GAME.INI [GFX OPTIONS] high_poly_path (0 written back when missing), read once.
bool is_high_poly_path();
// Per-object handler of the path police cars: their sub-objects (full) or light glow.
int update_path_car_subobjects(int object);

// Tests: high_poly_path read again at its next use.
void reset_path_objects_for_tests();
