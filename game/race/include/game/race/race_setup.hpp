#pragma once
// The race set-up loaders: GAME.INI, RACER.INI, INTEL.INI, CARS.INI and the stage's own
// INI file become the program-wide race description that the rest of the game reads.
#include <array>
#include <string>
#include <vector>

#include "gameini/keys.hpp"

inline constexpr int kMaxStages = 30;
inline constexpr int kMaxMusics = 30;
inline constexpr int kStageTokens = 16;

// One record of RACER.INI [MAPS].
struct StageRecord {
    int circuit = 0;
    std::string name;                    // base name of the stage's files
    std::array<std::string, 4> textures; // with ".TGA" or ".PCX"
    std::array<std::string, 2> skies;    // with ".pcx"
    std::string text;
    int byte_value = 0;
    int seconds = 0;
    int ambient_r = 0, ambient_g = 0, ambient_b = 0;
    int driving_flag = 0;
};

struct RaceInfo {
    int game_type = 0;
    int race_mode = 0;
    int etappe = 0;
    int driving_flag = 0;
    int direction = 0;
    int background = 0;
    int resize_texture = 0;
    int start_chunk = 0;
    int visible_chunks = 10;
    int sound_3d = 0;
    int petrol_price = 0;
    int demo = 0;
    int texture_copy = 0;
    int collision_off = 0;
    int fog = 0;
    int wait_vbl = 0;
    int filter = 0;
    int best_lap = gameini::kNoRecordTime;
    int best_race = gameini::kNoRecordTime;
    int best_times_level = 0;
    int nr_laps = 1;
    int difficulty = 0;
    float difficulty_part = 0.0f; // game_info_difficulty_part
    int tweak_mode = 0;
    bool ghost_car = false;
    int force_feedback = 0;
    std::vector<StageRecord> stages;
    std::vector<std::string> wait_pictures;
    std::vector<std::string> musics;
    int music_index = 0;
};
extern RaceInfo g_RaceInfo;

struct GfxOptions {
    int clouds = 0, finish_flag = 0, skidmarks = 0, fade_skmarks = 0, particles = 0, part_rain = 0;
    int disable_overlay = 0, overlay_detail = 0, object_lights = 0, gamma = 0, alpha_blending = 0;
    bool mipmapping = false;
    int radar = 0, custom_texture_memory = 0;
    bool drawwp = false;
};
extern GfxOptions g_GfxOptions;
// The camera value of the player views, set with the graphics options.
extern float g_FovFactor;

// The AI values blended by the difficulty part.
struct AIDifficulty {
    int cops_per_player = 0, cops_per_racer = 0;
    int min_chunk_distance = 0, max_chunk_distance = 0;
    float min_speed_factor = 0, max_speed_factor = 0, catchup_speed_factor = 0;
    float max_speed60 = 0, max_speed80 = 0, max_speed120 = 0, no_max_speed = 0; // metres per second
    float steer_factor = 0;
};
extern AIDifficulty g_AIDifficulty;

// The player's values of the race set-up that the player record (player_info.hpp)
// does not keep: its car, money and turbo go there.
struct PlayerSetup {
    int copland = 0;
    int start_position = 0;
    int reset_wait_time = 0;
    std::array<int, gameini::kDamageRegions> damage_mesh{};
    std::array<float, gameini::kDamageRegions> damage_value{};
};
extern PlayerSetup g_PlayerSetup;

// The accepted opponents of [RACERS] go to the racers' records (racer_info.hpp).

void load_etappe_info();
void load_gfx_options();
void load_input_general();
int get_nr_opponents();
bool opponents_enabled();
bool is_valid_car_type(int car);
float read_difficulty_value(const char* section, const char* name, float easy, float hard);

// The steps of load_etappe_info, callable one by one.
void load_track_info();
void load_player_info();
void load_music_info();
void load_racer_info();
void load_wait_pictures();
void load_difficulty();
void load_ai_settings();

// Game type and race mode checks: assertions for values outside 0-2 and 0-5.
int check_game_type(int value);
int check_race_mode(int value);

// Tests: forgets the cached opponent count and every loaded value.
void reset_race_setup_for_tests();
