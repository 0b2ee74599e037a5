// The player's record and its accessors; see player_info.hpp.
#include "game/race/player_info.hpp"

#include <algorithm>
#include <cstring>

#include "engine/obj_main.hpp"
#include "engine/timer.hpp"
#include "game/race/config_files.hpp"
#include "game/race/race_timers.hpp"
#include "gameini/keys.hpp"
#include "vezaroz/ini.hpp"

PlayerInfo player_info;
int g_PlayerBrakeLight = 0;

namespace {

constexpr int kTrackTimeTimer = 3;
constexpr int kUnboundedMs = 268435455;

int g_TurboState = 0; // 1 while "FAST1" plays
bool g_TurboBoost = false;

bool has_object(int index)
{
    return main_objects.status() == 1 && index >= 0 && index < main_objects.size();
}

} // namespace

// ---- The record's accessors ----------------------------------------------------------------

int get_player_turbo()
{
    return player_info.turbo_amount;
}

void set_player_turbo(int amount)
{
    player_info.turbo_amount = std::clamp(amount, 0, kMaxPlayerTurbo);
}

int get_player_radarbonus()
{
    return player_info.radar_bonus;
}

void set_player_radarbonus(int bonus)
{
    player_info.radar_bonus = std::clamp(bonus, 0, kMaxPlayerRadarBonus);
}

int get_player_checkpoint_money()
{
    return player_info.checkpoint_money;
}

void set_player_checkpoint_money(int money)
{
    player_info.checkpoint_money = std::clamp(money, 0, kMaxPlayerMoney);
}

int get_player_money()
{
    return player_info.money;
}

void set_player_money(int money)
{
    player_info.money = std::clamp(money, 0, kMaxPlayerMoney);
}

void add_player_money(int amount)
{
    const long long sum = static_cast<long long>(player_info.money) + amount;
    player_info.money = static_cast<int>(std::clamp<long long>(sum, 0, kMaxPlayerMoney));
}

void set_player_turbo_bonus(int flag)
{
    player_info.turbo_bonus = flag != 0 ? 1 : 0;
}

// ---- Race start and track time ---------------------------------------------------------------

void init_player_info()
{
    player_info.turbo_bonus = 0;
    clock_init_timer(kTrackTimeTimer, kUnboundedMs, 0);
    select_config_file(kGameSettings);
    player_info.country = read_ini_value_setting(gameini::kPlayer, gameini::kCountry);
    char name[256] = {};
    read_ini_string_setting(gameini::kPlayer, gameini::kName, name, static_cast<int>(sizeof name));
    // At most 31 characters; the rest is cut.
    std::memset(player_info.name, 0, sizeof player_info.name);
    std::memcpy(player_info.name, name, std::min(std::strlen(name), static_cast<std::size_t>(kMaxPlayerNameLength)));
    player_info.chunk_progress = 0;
    if (has_object(player_info.object))
        main_objects[player_info.object].m_prev_chunk = main_objects[player_info.object].m_chunk;
}

void start_player_track_time()
{
    clock_start_timer(kTrackTimeTimer);
}

int stop_player_track_time()
{
    player_info.track_time = clock_get_timer(kTrackTimeTimer);
    clock_pause_timer(kTrackTimeTimer);
    return player_info.track_time;
}

// ---- Turbo state and boost ---------------------------------------------------------------

void set_player_turbo_state(int state)
{
    g_TurboState = state;
}

int get_player_turbo_state()
{
    return g_TurboState;
}

void start_turbo_boost(float)
{
    g_TurboBoost = true;
}

void stop_turbo_boost()
{
    g_TurboBoost = false;
}

bool is_turbo_boost_active()
{
    return g_TurboBoost;
}

void reset_player_info_for_tests()
{
    player_info = PlayerInfo();
    g_TurboState = 0;
    g_TurboBoost = false;
}
