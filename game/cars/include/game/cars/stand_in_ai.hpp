#pragma once
// Stand-in for the AI drivers, police and traffic (CAIManager and its agents, the AI's debug keys and drawing): what
// the cars calls of it until it is built. Each function does nothing yet or gives a neutral answer; a few keep what
// tests script or record what they were asked while a test has turned recording on (stand_ins.hpp). The code that
// builds it replaces this file and stand_in_ai.cpp.
#include <cstdint>

#include "plat/d3dtypes.hpp"

#include "game/cars/ai_link.hpp"

void seam_init_supercop();
