#pragma once
// Stand-in for the racers' bookkeeping: their cars, countries, positions and race times:
// what the race calls of it until it is built. Each function does nothing yet or gives a
// neutral answer; a few keep what tests script or record what they were asked while a test
// has turned recording on (stand_ins.hpp). The code that builds it replaces this file and
// stand_in_racers.cpp.

// The timers of the racers' records: the opponents' race times are timers 8, 9, 10, 12,
// 13 and 14 (only with opponents enabled), all counting up with 268435455 ms (the
// player's track time is race timer 3: player_info.hpp).
void seam_init_racer_timers();
void seam_start_racer_timers();
int seam_stop_racer_time(int racer); // racer 0-5: reads its race time and pauses it
void seam_pause_racer_timers();
void seam_resume_racer_timers();
void seam_compute_unfinished_race_times();

// The car of racer r (0 .. get_nr_opponents()-1); stand-in: the race set-up's racer list.
int seam_get_racer_car(int racer);
