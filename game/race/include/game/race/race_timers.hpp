#pragma once
// The 19 race timers: millisecond clocks on the system tick (plat::tick_count), shared by
// the race rules, the overlays, the AI, the track objects, the opponents and the bonuses.
// Each index has a fixed role (see race_timers.cpp). They do not follow the frame clock,
// keep counting while the window is inactive, and stop only when paused.
//
// Tick arithmetic is unsigned 32-bit, so a timer runs on across the wrap of the tick
// (every 49.7 days). A start tick of -1 means "not started", a pause tick of 0 "not
// paused"; plat::tick_count() never returns either value.

constexpr int kRaceTimerCount = 19;
// The timer of a chase (its time left shows in the statistics overlay).
constexpr int kChaseTimer = 18;
constexpr int kTimerNotStarted = -1;
constexpr int kTimerNotPaused = 0;

struct RaceTimer {
    int duration = 0;    // milliseconds, never negative
    int start_tick = 0;  // tick of the last (re)start; kTimerNotStarted when stopped
    int count_down = 0;  // 0: reads the elapsed time; non-zero: the time left
    int initialised = 0; // 1 from the first clock_init_timer on
    int pause_tick = 0;  // tick at which the running pause began; kTimerNotPaused
};

// Readable by index after clock_check_timer_index (the bonuses extend an effect by
// reading its duration).
extern RaceTimer RaceTimers[kRaceTimerCount];

// The index itself when 0 <= index < 19; fatal otherwise.
int clock_check_timer_index(int index);
// Initialised, stopped and not paused, with the duration and direction. A negative
// duration is fatal (checked before the index).
void clock_init_timer(int index, int duration, int count_down);
// Starts (or restarts) now and ends any pause.
void clock_start_timer(int index);
// Begins a pause unless one is running (also on a timer not started).
void clock_pause_timer(int index);
// Ends a running pause; the paused time is not counted.
void clock_resume_timer(int index);
// Counting up: the elapsed time, at most the duration. Counting down: the time left, at
// least 0. A timer not started has elapsed 0.
int clock_get_timer(int index);
// New duration; restarts the timer when it had been started.
void clock_set_timer(int index, int duration);
// 1 when the timer was started and has run its duration, else 0.
int clock_timer_expired(int index);

// Tests: every timer back to its program-start values.
void reset_race_timers_for_tests();
