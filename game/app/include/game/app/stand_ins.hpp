#pragma once
// The test side of the program's stand-ins (stand_in_*.hpp of this folder): the answers
// tests script and what the stand-ins were asked, kept only while recording is on
// (game/race/stand_ins.hpp; reset_frame_seams_for_tests turns it on).
#include <string>
#include <vector>

#include "game/race/stand_ins.hpp"

// The race frame, its drawing and its keys.
struct FrameSeams {
    std::vector<int> watch_objects; // per AI entry; missing entries give -1
    std::vector<std::string> calls;
};
FrameSeams& frame_seams();
void record_frame_call(std::string call);
void reset_frame_seams_for_tests();
