#pragma once
// Stand-in for the HUD and race overlays (CRaceOverlay): what the race calls of it until it
// is built. Each function does nothing yet or gives a neutral answer; a few keep what tests
// script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_hud.cpp.

// The race overlay: keeps the state set; in place of the wait screen's fade and the
// start sequence, a state of OS_FADE_OUT reads as OS_GAME_PLAYING. A change is recorded
// as "overlay <state>".
void seam_race_overlay_set_state(int state);
int seam_race_overlay_get_state();

// CRaceOverlay::SendMessage ("arrow message <n>").
void seam_race_overlay_send_message(int message);
