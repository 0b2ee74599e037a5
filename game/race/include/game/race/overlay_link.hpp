#pragma once
// The race's way to the race overlay, which sits above the race (game/overlay): the
// overlay installs its state functions at start-up. Until one is installed (the race's own
// tests) the state is kept here as set, and a change is recorded as "overlay <state>" while
// recording is on (stand_ins.hpp); nothing then moves the state on by itself. The track
// triggers' direction events go to the overlay's arrow; without a link they are recorded as
// "arrow message <n>".
struct RaceOverlayLink {
    void (*set_state)(int state) = nullptr;
    int (*get_state)() = nullptr;
    void (*send_message)(int event) = nullptr;
};

// Installs the overlay's functions; an empty link goes back to the kept state.
void set_race_overlay_link(const RaceOverlayLink& link);

void race_overlay_set_state(int state);
int race_overlay_get_state();
void race_overlay_send_message(int event);
