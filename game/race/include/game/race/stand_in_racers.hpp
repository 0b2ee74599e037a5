#pragma once
// The race's names for the racers' bookkeeping (racer_info.hpp), kept for the callers that
// use them: the opponents' race timers, the end-of-race estimate and the racers' cars.

void seam_init_racer_timers();
void seam_start_racer_timers();
int seam_stop_racer_time(int racer); // racer 0-7: reads its race time and pauses it
void seam_pause_racer_timers();
void seam_resume_racer_timers();
void seam_compute_unfinished_race_times();

// The car of racer r (0 .. get_nr_opponents()-1), -1 for a racer the list does not hold.
int seam_get_racer_car(int racer);
