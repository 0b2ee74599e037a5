// The program's stand-ins' records and test answers; see stand_ins.hpp.
#include "game/app/stand_ins.hpp"
#include "game/race/stand_ins.hpp"

FrameSeams& frame_seams()
{
    static FrameSeams seams;
    return seams;
}

void record_frame_call(std::string call)
{
    record_stand_in_call(frame_seams().calls, std::move(call));
}

void reset_frame_seams_for_tests()
{
    set_stand_in_recording(true);
    frame_seams() = FrameSeams();
}
