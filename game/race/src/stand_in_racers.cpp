// The racers' bookkeeping: stand-ins; see stand_in_racers.hpp.
#include "game/race/stand_in_racers.hpp"

#include <iterator>

#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"

namespace {

constexpr int kRacerTimers[] = {8, 9, 10, 12, 13, 14};
constexpr int kUnboundedMs = 268435455;

} // namespace

void seam_init_racer_timers()
{
    if (!opponents_enabled())
        return;
    for (int timer : kRacerTimers)
        clock_init_timer(timer, kUnboundedMs, 0);
}

void seam_start_racer_timers()
{
    if (!opponents_enabled())
        return;
    for (int timer : kRacerTimers)
        clock_start_timer(timer);
}

int seam_stop_racer_time(int racer)
{
    if (!opponents_enabled() || racer < 0 || racer >= static_cast<int>(std::size(kRacerTimers)))
        return 0;
    const int ms = clock_get_timer(kRacerTimers[racer]);
    clock_pause_timer(kRacerTimers[racer]);
    return ms;
}

void seam_pause_racer_timers()
{
    if (!opponents_enabled())
        return;
    for (int timer : kRacerTimers)
        clock_pause_timer(timer);
}

void seam_resume_racer_timers()
{
    if (!opponents_enabled())
        return;
    for (int timer : kRacerTimers)
        clock_resume_timer(timer);
}

void seam_compute_unfinished_race_times()
{
}

int seam_get_racer_car(int racer)
{
    if (racer < 0 || racer >= static_cast<int>(g_RacerSetup.size()))
        return -1;
    return g_RacerSetup[static_cast<std::size_t>(racer)].car_type;
}
