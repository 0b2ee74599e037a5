#pragma once
// Stand-in for the alternative data root's drive: what the race calls of it until it is
// built. Each function does nothing yet or gives a neutral answer; a few keep what tests
// script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_data_root.cpp.
#include <string>

// The drive of the alternative data root
std::string seam_alternative_data_drive();
