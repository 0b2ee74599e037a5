#pragma once
// Stand-in for the AI drivers, police and traffic (CAIManager and its agents, the path
// objects): what the program calls of it until it is built. Each function does nothing yet
// or gives a neutral answer; a few keep what tests script or record what they were asked
// while a test has turned recording on (stand_ins.hpp). The code that builds it replaces this file and stand_in_ai.cpp.

// init_main
void seam_exit_paths();

// ---- handle_game ----
void seam_trigger_paths();
