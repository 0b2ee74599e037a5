// The race's names for the racers' bookkeeping; see stand_in_racers.hpp.
#include "game/race/stand_in_racers.hpp"

#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/racer_info.hpp"

void seam_init_racer_timers()
{
    init_racer_timers();
}

void seam_start_racer_timers()
{
    start_racer_timers();
}

// Returns the timer value read just before the pause, or 0 without opponents or for a racer with
// no timer. Unlike set_racer_finished, it leaves the racer's record untouched.
int seam_stop_racer_time(int racer)
{
    const int timer = racer_timer(racer);
    if (!opponents_enabled() || timer < 0)
        return 0;
    const int ms = clock_get_timer(timer);
    clock_pause_timer(timer);
    return ms;
}

void seam_pause_racer_timers()
{
    pause_racer_timers();
}

void seam_resume_racer_timers()
{
    resume_racer_timers();
}

void seam_compute_unfinished_race_times()
{
    compute_unfinished_race_times();
}

// Reads the list as it stands and does not build it, so before the list exists the answer is -1.
int seam_get_racer_car(int racer)
{
    if (racer < 0 || racer >= static_cast<int>(g_RacerInfo.size()))
        return -1;
    return g_RacerInfo[static_cast<std::size_t>(racer)].car;
}
