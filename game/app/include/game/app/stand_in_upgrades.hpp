#pragma once
// Stand-in for the car upgrades: what the program calls of it until it is built. Each
// function does nothing yet or gives a neutral answer; a few keep what tests script or
// record what they were asked while a test has turned recording on (stand_ins.hpp). The
// code that builds it replaces this file and stand_in_upgrades.cpp.

void seam_upgrade_manager_init();

// The player's upgrade pack (tweak-mode text); stand-in 0.
int seam_player_upgrade_pack();
