#pragma once
// The player's car: its creation at its start chunk, its per-frame handler, which fills the
// player's record (game/race/player_info.hpp), the turbo and the fast-forward boost, the
// skid sound and smoke, and its collisions.
//
// The player's control flag and input-enabled flag are the game states' (game_state.hpp:
// g_PlayerControlsEnabled and g_DrivingEnabled), the finished flag is g_PlayerFinished; the
// police-car flag, the grid position and the reset wait time stay in the race set-up
// (g_PlayerSetup).
#include <cstdint>

#include "game/race/player_info.hpp"
#include "plat/d3dtypes.hpp"

class CollisionEvent;
class RealObject;

// The speaker of a racer country (0-7); another country fails "Racer of unknown country"
// and gives -1.
int speaker_of_country(int country);
// The player's car type for the player's object, a racer's car for its object, else -1;
// and the reverse (-1 when none).
int get_car_number_of_object(int object);
int get_object_of_car_number(int car);

// Creates the player's car at STARTCHUNK minus its grid position (fatal when that is
// below 1 on a stage that is no closed loop).
void init_player_car();
// The player's input: while driving is enabled and no run script drives, the car's handler
// hands its index to this handler, which fills player_info.controls. The game's input
// binding installs it when it starts and takes it back when it ends (nullptr: none).
using PlayerInputHandler = void (*)(int index);
void set_player_input_handler(PlayerInputHandler handler);
// The car's handler in its main object; returns 1.
int player_car_handler(int index);
// The car's collision callback.
void mesh_damage_collision_func(CollisionEvent& event, RealObject* object);
void handle_player_collision(int player, int other, float strength, const D3DVECTOR& point, bool road);
// The handler's parts: the spin watch (true while the car has spun faster than 10 rad/s
// about any axis for more than 0.25 s) and the skid level from the velocity in the car's
// axes and the rear wheel's spin and radius.
bool update_player_spin(const D3DVECTOR& rotation, float frame_time);
int player_skid_level(const D3DVECTOR& v, float rear_spin, float rear_radius, bool rear_on_ground);
// Chunk a lies ahead of chunk b on the closed loop of the stage's chunks.
bool chunk_is_behind(int a, int b);
// Per frame: the skid sound and smoke.
void handle_player_car_effects();
// Per frame from the input binding, with whether the turbo is asked for.
void handle_player_turbo(bool pressed);

// The forward speed of the car of a main object (m/s, z of the velocity in the car's axes
// that the physics copy-back stores every frame; 0 without the object) and the top speed
// of the player's dynamics record at its upgrade level (km/h; 0 without a record).
float player_forward_speed(int object);
float player_max_speed_kmh();

// Tests: the record and every per-race value back to program start.
void reset_player_for_tests();
