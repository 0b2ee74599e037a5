#pragma once
// The player's car: the one record the HUD, the AI, the race rules and the result read
// (player_info), the car's creation at its start chunk, its per-frame handler, the turbo
// and the fast-forward boost, the skid sound and smoke, and its collisions.
//
// The player's control flag and input-enabled flag are the game states' (game_state.hpp:
// g_PlayerControlsEnabled and g_DrivingEnabled), the finished flag is g_PlayerFinished; the
// police-car flag, the grid position and the reset wait time stay in the race set-up
// (g_PlayerSetup).
#include <cstdint>

#include "game/cars/car_controls.hpp"
#include "plat/d3dtypes.hpp"

class CollisionEvent;
class RealObject;

inline constexpr int kMaxPlayerMoney = 999999;
inline constexpr int kMaxPlayerTurbo = 100;
inline constexpr int kMaxPlayerRadarBonus = 30;
inline constexpr int kMaxPlayerNameLength = 31;

struct PlayerInfo {
    PlayerInfo() { controls.Reset(); }

    int object = 0;   // main-object index of the car
    int car_type = 0; // vehicle number
    int speed = 0;    // km/h, truncated, every frame
    int money = 0;
    int radar_bonus = 0;
    int checkpoint_money = 0;
    int turbo_amount = 0;
    std::uint8_t turbo_bonus = 0; // while set the turbo is not used up
    int chunk = 0;
    int track_time = 0; // ms of race timer 3 when the player finished
    int race_position = 0;
    int chunk_progress = 0; // signed count of chunks driven
    float cop_timer = 0.0f; // seconds
    CCarControls controls;
    int country = 0;
    char name[kMaxPlayerNameLength + 1] = {};
};
extern PlayerInfo player_info;

// The player's object and forward speed as the rest of the game names them.
inline int& g_PlayerObject = player_info.object;
inline int& g_PlayerSpeed = player_info.speed;

// Accessors; every store clamps.
int get_player_turbo();
void set_player_turbo(int amount); // 0 .. 100
int get_player_radarbonus();
void set_player_radarbonus(int bonus); // 0 .. 30
int get_player_checkpoint_money();
void set_player_checkpoint_money(int money); // 0 .. 999999
int get_player_money();
void set_player_money(int money);  // 0 .. 999999
void add_player_money(int amount); // the sum clamped to 0 .. 999999
void set_player_turbo_bonus(int flag);

// Race start: turbo bonus off, race timer 3 set up counting up, country and name from
// GAME.INI [PLAYER] (the name cut to 31 characters), chunk progress 0, the car's previous
// chunk its chunk.
void init_player_info();
void start_player_track_time();
// Stores race timer 3 as the track time and pauses it; returns the time.
int stop_player_track_time();

// The player's car type for the player's object, a racer's car for its object, else -1;
// and the reverse (-1 when none).
int get_car_number_of_object(int object);
int get_object_of_car_number(int car);

// Creates the player's car at STARTCHUNK minus its grid position (fatal when that is
// below 1 on a stage that is no closed loop).
void init_player_car();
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
// 0 none, 1 the fast-forward sound is playing.
void set_player_turbo_state(int state);
int get_player_turbo_state();

// The forward speed of the car of a main object (m/s, z of the velocity in the car's axes
// that the physics copy-back stores every frame; 0 without the object) and the top speed
// of the player's dynamics record at its upgrade level (km/h; 0 without a record).
float player_forward_speed(int object);
float player_max_speed_kmh();

// Tests: the record and every per-race value back to program start.
void reset_player_for_tests();
