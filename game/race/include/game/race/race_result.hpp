#pragma once
// The race result written back into GAME.INI at the orderly end of a race.
#include <array>
#include <vector>

#include "gameini/keys.hpp"

struct RacerResult {
    int racer_number = 0; // the [RACERS] key the racer was loaded from
    int car_type = 0;
    int place = 0;
    int race_time = 0;
    std::array<int, gameini::kDamageRegions> damage_mesh{};
    std::array<float, gameini::kDamageRegions> damage_value{};
};

// Everything the result holds, in one record: the finish rule, the damage model, the
// player and racer records fill it as the race runs.
struct RaceResult {
    bool finished = false;
    std::vector<int> lap_times; // ms, in lap order
    int damage_points = 0;      // 0-1100
    int money = 0;
    int turbo_amount = 0;
    int radar_bonus = 0;
    int checkpoint_money = 0;
    int track_time = 0;
    int position = 0;
    std::array<int, gameini::kDamageRegions> damage_mesh{};
    std::array<float, gameini::kDamageRegions> damage_value{};
    bool opponents_enabled = false;
    std::vector<RacerResult> racers; // the opponents of this race, in racer-index order
    int etappe = 0;
    int best_times_level = gameini::kBestTimesLevel;
    int lap_record = gameini::kNoRecordTime;
    int race_record = gameini::kNoRecordTime;
    int available_texture_memory = 0;
};
extern RaceResult g_RaceResult;

// Fills the record from the loaded race set-up (player and racer damage, records, stage).
void init_race_result_from_setup();

// Writes the whole result into the file registered as "Game Settings".
void write_game_result();
// The race's one finished flag (g_PlayerFinished, set by the finish rule, the chase rule
// and the finish action) becomes the result's before it is written, and so do the player
// record's money, turbo, radar bonus, checkpoint money and track time.
void take_player_finished();
void write_player_info();
// The racers' estimated times and their ranking (racer_info.hpp), then their lines.
void write_racer_info();
// The racers' cars, places and times as the race left them go to their result lines.
void take_racer_results();

// Damage points -> the percentage the front end shows (1100 points give 100).
int damage_percent(int damage_points);
