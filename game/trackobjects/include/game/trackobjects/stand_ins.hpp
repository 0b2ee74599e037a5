#pragma once
// The test side of the track objects' stand-ins (stand_in_kinds.hpp): what they were asked,
// recorded only while a test has turned recording on (game/race/stand_ins.hpp).
#include <string>
#include <vector>

std::vector<std::string>& trackobject_seam_calls();
void record_trackobject_call(std::string call);
// Empties the log and turns recording on.
void reset_trackobject_seams_for_tests();
