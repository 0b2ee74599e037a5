#include "game/race/race_result.hpp"

#include <string>

#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/stand_in_damage.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

RaceResult g_RaceResult;

namespace {

using namespace gameini;

std::string join_ints(const std::array<int, gameini::kDamageRegions>& v)
{
    return FormatString("%d,%d,%d,%d,%d,%d,%d,%d", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

std::string join_floats(const std::array<float, gameini::kDamageRegions>& v)
{
    return FormatString("%f,%f,%f,%f,%f,%f,%f,%f", static_cast<double>(v[0]), static_cast<double>(v[1]),
                        static_cast<double>(v[2]), static_cast<double>(v[3]), static_cast<double>(v[4]),
                        static_cast<double>(v[5]), static_cast<double>(v[6]), static_cast<double>(v[7]));
}

} // namespace

int damage_percent(int damage_points)
{
    return static_cast<int>(static_cast<float>(damage_points) * 0.0909091f);
}

void init_race_result_from_setup()
{
    RaceResult& r = g_RaceResult;
    r = RaceResult();
    r.money = player_info.money;
    r.turbo_amount = player_info.turbo_amount;
    r.radar_bonus = player_info.radar_bonus;
    r.checkpoint_money = player_info.checkpoint_money;
    r.damage_mesh = g_PlayerSetup.damage_mesh;
    r.damage_value = g_PlayerSetup.damage_value;
    r.opponents_enabled = opponents_enabled();
    r.etappe = g_RaceInfo.etappe;
    r.best_times_level = g_RaceInfo.best_times_level;
    r.lap_record = g_RaceInfo.best_lap;
    r.race_record = g_RaceInfo.best_race;
    for (const racer_info& s : g_RacerInfo) {
        RacerResult rr;
        rr.racer_number = s.racer_key;
        rr.car_type = s.car;
        rr.place = s.position;
        rr.race_time = s.time;
        rr.damage_mesh = s.damage_mesh;
        rr.damage_value = s.damage_value;
        r.racers.push_back(rr);
    }
}

void write_player_info()
{
    const RaceResult& r = g_RaceResult;
    write_debug_log("Entry write_player_info\n");
    select_config_file(kGameSettings);
    write_ini_value_setting(kPlayer, kFinished, r.finished ? 1 : 0);
    const int laps = static_cast<int>(r.lap_times.size());
    for (int n = 1; n <= laps; ++n)
        write_ini_value_setting(kPlayer, FormatString(kLapTimeFormat, n).c_str(),
                                r.lap_times[static_cast<std::size_t>(n - 1)]);
    write_ini_value_setting(kPlayer, kLapCount, laps);
    write_ini_value_setting(kPlayer, kTotalLoss, r.damage_points >= kTotalLossPoints ? 1 : 0);
    if (!r.finished)
        return;
    write_ini_value_setting(kPlayer, kMoney, r.money);
    write_ini_value_setting(kPlayer, kTurboAmount, r.turbo_amount);
    write_ini_value_setting(kPlayer, kRadarBonus, r.radar_bonus);
    write_ini_value_setting(kPlayer, kCheckpointMoney, r.checkpoint_money);
    write_ini_value_setting(kPlayer, kDamage, damage_percent(r.damage_points));
    write_ini_value_setting(kPlayer, kTrackTime, r.track_time);
    write_ini_value_setting(kPlayer, kPosition, r.position);
    write_ini_string_setting(kPlayer, kDamageMesh, join_ints(r.damage_mesh).c_str());
    write_ini_string_setting(kPlayer, kDamageValue, join_floats(r.damage_value).c_str());
}

void take_racer_results()
{
    for (const racer_info& s : g_RacerInfo)
        for (RacerResult& rr : g_RaceResult.racers)
            if (rr.racer_number == s.racer_key) {
                rr.car_type = s.car;
                rr.place = s.position;
                rr.race_time = s.time;
            }
}

void write_racer_info()
{
    const RaceResult& r = g_RaceResult;
    if (!r.opponents_enabled || !r.finished)
        return;
    compute_unfinished_race_times();
    take_racer_results();
    select_config_file(kGameSettings);
    for (const RacerResult& racer : r.racers) {
        const int k = racer.racer_number;
        write_ini_string_setting(kRacers, FormatString(kRacerKeyFormat, k).c_str(),
                                 FormatString("%d,%d,%d", racer.car_type, racer.place, racer.race_time).c_str());
        write_ini_string_setting(kRacers, FormatString(kRacerDamageFormat, k).c_str(),
                                 join_ints(racer.damage_mesh).c_str());
        write_ini_string_setting(kRacers, FormatString(kRacerValueFormat, k).c_str(),
                                 join_floats(racer.damage_value).c_str());
    }
}

void take_player_finished()
{
    RaceResult& r = g_RaceResult;
    r.finished = g_PlayerFinished != 0;
    r.money = player_info.money;
    r.turbo_amount = player_info.turbo_amount;
    r.radar_bonus = player_info.radar_bonus;
    r.checkpoint_money = player_info.checkpoint_money;
    r.track_time = player_info.track_time;
    r.damage_points = seam_get_car_damage(player_info.object);
}

void write_game_result()
{
    const RaceResult& r = g_RaceResult;
    // The result's keys replace GAME.INI once, not once a key.
    IniWriteBatch batch;
    write_player_info();
    write_racer_info();
    select_config_file(kGameSettings);
    if (r.finished) {
        write_ini_value_setting(kBestTimes, FormatString(kLapRecordFormat, r.etappe, r.best_times_level).c_str(),
                                r.lap_record);
        write_ini_value_setting(kBestTimes, FormatString(kRaceRecordFormat, r.etappe, r.best_times_level).c_str(),
                                r.race_record);
    }
    write_ini_value_setting(kGfxOptions, kAvailableTextureMemory, r.available_texture_memory);
}
