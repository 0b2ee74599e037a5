/*
 * Holds one record per opponent and ties it to a clock timer that measures that racer's time. The
 * timers are set up, started, paused and resumed as a group, while finishing a racer stores its
 * timer value and pauses that timer alone. At the end, racers still driving get an extrapolated
 * time, and the list is ranked around the player. Turbo, nitro and invulnerability go out through
 * a settable link of function pointers; where a pointer is null, the call is recorded as text
 * instead.
 */
#include "game/race/racer_info.hpp"

#include <algorithm>
#include <iterator>

#include "engine/road_records.hpp"
#include "game/race/config_files.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_ins.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

std::vector<racer_info> g_RacerInfo;

namespace {

constexpr const char* kRacerInfoSource = "racer_info.cpp";
// Racers 0-5 use the opponent timers; racers 6 and 7 the two timers no other role uses.
constexpr int kRacerTimerOf[] = {8, 9, 10, 12, 13, 14, 11, 2};
constexpr int kRacerTimerMs = 268435455;
constexpr int kTimedRacers = 6;

RacerAgentLink g_RacerAgentLink;

int racer_count()
{
    return static_cast<int>(g_RacerInfo.size());
}

// The six opponent timers run whenever there are opponents; racers 6 and 7 add theirs.
template <typename F>
void for_each_racer_timer(F f)
{
    if (!opponents_enabled() || get_nr_opponents() <= 0)
        return;
    // The loop covers at least racers 0 to 5, even when the list is still empty or shorter. A list
    // longer than the timer table does no harm, because racer_timer gives -1 for the surplus.
    for (int r = 0; r < std::max(kTimedRacers, racer_count()); ++r)
        if (racer_timer(r) >= 0)
            f(racer_timer(r));
}

int travelled_chunks(int racer)
{
    return g_RacerAgentLink.travelled_chunks != nullptr ? g_RacerAgentLink.travelled_chunks(racer) : 0;
}

} // namespace

void build_racer_info(int count)
{
    g_RacerInfo.clear();
    // The settings file must be selected before the country reads below, which use whichever file
    // is current.
    select_config_file(kGameSettings);
    for (int i = 0; i < count; ++i) {
        racer_info r;
        r.car = 3;
        r.position = i + 1;
        r.country = read_ini_value_setting(gameini::kRacers, FormatString(gameini::kRacerCountryFormat, i).c_str());
        g_RacerInfo.push_back(r);
    }
}

racer_info& get_racer_info(int racer)
{
    // A stored count that differs from the opponent count rebuilds the whole list. That drops
    // objects, times and finish marks, and references handed out earlier become invalid.
    if (racer_count() != get_nr_opponents())
        build_racer_info(get_nr_opponents());
    if (racer < 0 || racer >= racer_count()) {
        GetAssertHandler()("( 0 <= a_Racer ) && ( a_Racer < g_RacerInfo.Count() )", kRacerInfoSource, __LINE__, "");
        // Reached only when the assertion handler returns: a spare record keeps the caller safe.
        static racer_info spare;
        // Reset on each bad call, so values written through an earlier one do not show up again.
        // All such calls share this one record.
        spare = racer_info();
        return spare;
    }
    return g_RacerInfo[static_cast<std::size_t>(racer)];
}

int racer_timer(int racer)
{
    if (racer < 0 || racer >= static_cast<int>(std::size(kRacerTimerOf)))
        return -1;
    return kRacerTimerOf[racer];
}

void init_racer_timers()
{
    for_each_racer_timer([](int timer) { clock_init_timer(timer, kRacerTimerMs, 0); });
}

void start_racer_timers()
{
    for_each_racer_timer([](int timer) { clock_start_timer(timer); });
}

void pause_racer_timers()
{
    for_each_racer_timer([](int timer) { clock_pause_timer(timer); });
}

void resume_racer_timers()
{
    for_each_racer_timer([](int timer) { clock_resume_timer(timer); });
}

// Looks the racer up by its main object, not by its list index. A negative object matches nobody,
// so records without an object are not finished by accident, and an unknown object changes
// nothing.
void set_racer_finished(int object)
{
    for (int r = 0; r < racer_count(); ++r) {
        racer_info& info = g_RacerInfo[static_cast<std::size_t>(r)];
        if (object < 0 || info.object != object)
            continue;
        const int timer = racer_timer(r);
        if (timer >= 0) {
            info.time = clock_get_timer(timer);
            clock_pause_timer(timer);
        }
        info.finished = 1;
        return;
    }
}

void set_racer_agent_link(const RacerAgentLink& link)
{
    g_RacerAgentLink = link;
}

void ai_racer_add_turbo(int object, int amount)
{
    if (g_RacerAgentLink.add_turbo != nullptr)
        g_RacerAgentLink.add_turbo(object, amount);
    else
        record_bonus_call("ai turbo " + std::to_string(object) + " " + std::to_string(amount));
}

void ai_racer_give_nitro(int object, int value)
{
    if (g_RacerAgentLink.give_nitro != nullptr)
        g_RacerAgentLink.give_nitro(object, value);
    else
        record_bonus_call("ai nitro " + std::to_string(object) + " " + std::to_string(value));
}

void ai_racer_make_invulnerable(int object, unsigned tick, float seconds)
{
    if (g_RacerAgentLink.make_invulnerable != nullptr)
        g_RacerAgentLink.make_invulnerable(object, tick, seconds);
    else
        record_bonus_call("ai invulnerable " + std::to_string(object) + " " + stand_in_number(seconds));
}

void compute_unfinished_race_times()
{
    const int total = g_road.chunk_count() * g_RaceInfo.nr_laps;
    for (int r = 0; r < racer_count(); ++r) {
        racer_info& info = g_RacerInfo[static_cast<std::size_t>(r)];
        if (info.finished != 0)
            continue;
        write_debug_log("Racer %d not yet finished\n", r);
        // Stores the timer's value as the time to extrapolate from and pauses the timer. A record
        // with a negative object is skipped there and keeps the time it already had.
        set_racer_finished(info.object);
        const int covered = travelled_chunks(r);
        const int player = player_info.chunk_progress;
        const int to_go = player - covered;
        write_debug_log("Total travelled distance: %d\n", covered);
        write_debug_log("Total chunks:%d Player:%d\n", total, player);
        write_debug_log("Chunks to go:%d\n", to_go);
        // With a total of 300 chunks, the player at 300 and the racer at 240, to_go is 60 and done
        // is 240. A timer value of 120000 then gives 500 per chunk, 30000 extra and a final time
        // of 150000. The division is on integers, so a fraction of the pace is dropped.
        const int done = total - to_go;
        // A racer that has covered nothing in the player's terms has no pace to go by: it
        // keeps its timer's value.
        const int per_chunk = done > 0 ? info.time / done : 0;
        const int extra = per_chunk * to_go;
        info.time += extra;
        write_debug_log("Timer per chunk:%d\n", per_chunk);
        write_debug_log("Extra time to finish track:%d\n", extra);
        write_debug_log("Final time:%d\n", info.time);
    }
    // Ranks by counting strictly faster opponents, starting from zero, so equal times share a
    // place: 1000, 2000 and 2000 give 0, 1 and 1.
    for (racer_info& a : g_RacerInfo) {
        int faster = 0;
        for (const racer_info& b : g_RacerInfo)
            if (&a != &b && b.time < a.time)
                ++faster;
        a.position = faster;
    }
    // Opens a gap for the player: with race_position 1, the places 0, 1 and 1 become 0, 2 and 2.
    for (racer_info& a : g_RacerInfo)
        if (a.position >= player_info.race_position)
            ++a.position;
}

void reset_racer_info_for_tests()
{
    g_RacerInfo.clear();
    g_RacerAgentLink = RacerAgentLink();
}
