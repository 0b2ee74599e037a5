#pragma once
// Stand-in for what the race calls of the race overlay's direction arrow until it is
// built: it records what it was asked while a test has turned recording on
// (stand_ins.hpp). The code that builds the arrow replaces this file and stand_in_hud.cpp.

// CRaceOverlay::SendMessage ("arrow message <n>").
void seam_race_overlay_send_message(int message);
