#pragma once
// Stand-in for the HUD and race overlays (CRaceOverlay): what the program calls of it until
// it is built. Each function does nothing yet or gives a neutral answer; a few keep what
// tests script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_hud.cpp.

void seam_race_overlay_init_and_wait_screen();
void seam_race_overlay_load_race_overlays();
void seam_race_overlay_release();
void seam_toggle_overlay_detail_level();

// CRaceOverlay::Render: shows the pending language text (logs "overlay text %d\n") and
// sets g_PendingOverlayText to -1.
void seam_race_overlay_render();
