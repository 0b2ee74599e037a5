// The stand-ins' records and test answers; see stand_ins.hpp.
#include "game/race/stand_ins.hpp"

#include <cstdio>

namespace {

// Shared by the race, bonus and trigger logs alike; it stays off until set_stand_in_recording or
// one of the reset functions turns it on, and calls made before that leave no trace.
bool g_Recording = false;

} // namespace

void set_stand_in_recording(bool on)
{
    g_Recording = on;
}

bool stand_in_recording()
{
    return g_Recording;
}

void record_stand_in_call(std::vector<std::string>& log, std::string call)
{
    // The cap bounds the log's memory: once 100000 entries are held, later calls are dropped
    // silently and the earlier ones stay.
    if (g_Recording && log.size() < 100000)
        log.push_back(std::move(call));
}

std::string stand_in_number(double value)
{
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros, so 40.0 gives "40" and 1234567.0
    // gives "1.23457e+06"; texts that short fit the buffer.
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

std::vector<std::string>& race_seam_calls()
{
    // Built on the first call, so the log can be used from another file's static set-up; the
    // reference stays valid from then on.
    static std::vector<std::string> calls;
    return calls;
}

void record_race_call(std::string call)
{
    record_stand_in_call(race_seam_calls(), std::move(call));
}

std::vector<D3DVECTOR>& race_seam_offsets()
{
    static std::vector<D3DVECTOR> offsets;
    return offsets;
}

RaceSeamValues& race_seam_values()
{
    static RaceSeamValues values;
    return values;
}

void reset_race_seams_for_tests()
{
    // The switch is common to the three logs, so resetting one kind of seam turns recording on for
    // the others too, without clearing them.
    set_stand_in_recording(true);
    race_seam_calls().clear();
    race_seam_offsets().clear();
    race_seam_values() = RaceSeamValues();
}

std::vector<std::string>& bonus_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void record_bonus_call(std::string call)
{
    record_stand_in_call(bonus_seam_calls(), std::move(call));
}

BonusSeamValues& bonus_seam_values()
{
    static BonusSeamValues values;
    return values;
}

void reset_bonus_seams_for_tests()
{
    set_stand_in_recording(true);
    bonus_seam_calls().clear();
    bonus_seam_values() = BonusSeamValues{};
}

std::vector<std::string>& trigger_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void record_trigger_call(std::string call)
{
    record_stand_in_call(trigger_seam_calls(), std::move(call));
}

TriggerSeamValues& trigger_seam_values()
{
    static TriggerSeamValues values;
    return values;
}

void reset_trigger_seams_for_tests()
{
    set_stand_in_recording(true);
    trigger_seam_calls().clear();
    trigger_seam_values() = TriggerSeamValues();
}
