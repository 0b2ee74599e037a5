#pragma once
// Stand-in for the vehicle tweak menus: what the cars calls of it until it is built. Each
// function does nothing yet or gives a neutral answer; a few keep what tests script or
// record what they were asked while a test has turned recording on (stand_ins.hpp). The
// code that builds it replaces this file and stand_in_tweak_menus.cpp.

// The tweak main menu ("tweak main menu").
void seam_open_tweak_main_menu();
