#pragma once
// The race rules that the race frame checks once per frame.

// The player's lap counter: 0 from the race load on, counted by the finish rule.
extern int g_PlayerLapCount;

// The damage points at which the player's car is a total loss (1100 minus 1).
inline constexpr int kWreckDamagePoints = 1099;

// In state 0 only: a car at kWreckDamagePoints or more ends the race (game over mode 0).
void check_player_wreck(int damage_points);
// A chase (race mode 5) in state 0: when race timer 18 has expired, state 3 with the
// player finished after at least one lap, else game over mode 1; otherwise "TIME_TICK"
// plays once for each whole second below 6 left.
void check_chase_timer();
// In state 0: below 10 frames a second VISIBLECHUNKS (g_RaceInfo.visible_chunks) drops
// by one, never below 25 in
// hi-colour mode or 15 in palette mode; it never rises during the race.
void adapt_view_distance(float frame_time);
// The first road chunk to draw, by where the active camera looks relative to the road at
// its chunk c: ahead (cosine above 0.5736) c - lead; back (below -0.5736)
// c + lead - VISIBLECHUNKS; sideways c - VISIBLECHUNKS / 2; wrapped onto the road.
int get_draw_start_chunk(int lead);
// What the frame does after drawing: 0 nothing, 1 the pause, 2 the quit question.
extern int g_PauseRequest;
// Escape (until the input commands exist: the key) opens the quit question and P the
// pause, both only in a state other than 3 and 6: the overlay shows it and the request
// waits for the end of the frame.
void check_pause_keys();
// The pause or the quit question: the product's volume (mixer line 4) and race timers 0,
// 3 and 18 and the opponents' timers stand still meanwhile; a pause waits for P to be
// released and then for any key pressed and released; the quit question is
// confirm_quit_race. Then the race plays on and the frame clock drops the paused time.
void handle_pause_request();
// Waits for Escape to be released, then for the language's confirm key or Y (the race
// stops: state 4; true) or Escape or N (false), then for Escape to be released.
bool confirm_quit_race();

// Tests: the counters back to their start.
void reset_race_frame_for_tests();
