/*
 * Keeps one process-wide list of call descriptions, which record_trackobject_call hands to
 * record_stand_in_call and the tests' reset empties before switching recording on.
 */
#include "game/trackobjects/stand_ins.hpp"

#include "game/race/stand_ins.hpp"

std::vector<std::string>& trackobject_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void record_trackobject_call(std::string call)
{
    record_stand_in_call(trackobject_seam_calls(), std::move(call));
}

void reset_trackobject_seams_for_tests()
{
    trackobject_seam_calls().clear();
    set_stand_in_recording(true);
}
