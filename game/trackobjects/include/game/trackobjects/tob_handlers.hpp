#pragma once
// The simple track objects' set-ups and per-frame handlers: cones, signs, lamps, lamp posts
// and blockades that react to hits, the shared blink and traffic-light states, animated
// props and looping sound boxes. Every handler returns 1.

// Set-ups: physics with the hit callback, the hit sound's source, state 0.
void tob_add_pilon(int object);
void tob_add_werkbord(int object);
void tob_add_werklamp(int object);
void tob_add_werkpijlbord(int object);
// The lamp post: its body on a ball joint to the world at its foot.
void tob_add_lantaarnpaal(int object);

int tob_handle_pilon(int object);
int tob_handle_werkbord(int object);
int tob_handle_werklamp(int object);
int tob_handle_werkpijlbord(int object);
int tob_handle_lit_object(int object);
int tob_handle_traffic_light(int object);
int tob_handle_animated(int object);
int tob_handle_start_animation(int object);
int tob_handle_play_sample(int object);

// The shared states and the race timers they run on (5, 7 and 1).
void init_werklamp_blink();
void init_werkpijlbord_blink();
void init_traffic_lights();
// The traffic light's shared state (0 green, 3 red, 2 yellow; 65535 before set-up), for
// the traffic that stops at the lights.
int traffic_light_state();
int werklamp_blink_state();
int werkpijlbord_blink_state();

void reset_track_object_handlers_for_tests();
