#pragma once
// The player's record: the one record the HUD, the AI, the race rules and the result read
// (player_info), with its clamped accessors, the track time on race timer 3, the turbo
// state and the turbo-boost flag. The race rules, the bonuses and the cameras read and
// write it; the player's car (game/cars/player.hpp) fills it every frame.
#include <cstdint>

#include "game/race/car_controls.hpp"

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

// 1 while the player brakes with the digital model (the input binding sets it); the rear
// lights follow it.
extern int g_PlayerBrakeLight;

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

// 0 none, 1 the fast-forward sound is playing.
void set_player_turbo_state(int state);
int get_player_turbo_state();

// The turbo-boost flag (off at start) that the bonuses set and the dynamics step reads; the
// strength is not used.
void start_turbo_boost(float strength);
void stop_turbo_boost();
bool is_turbo_boost_active();

// Tests: the record, the turbo state and the boost flag back to program start.
void reset_player_info_for_tests();
