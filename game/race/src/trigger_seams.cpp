// Stand-ins for the track triggers' and the weather's calls; see trigger_seams.hpp.
#include "game/race/trigger_seams.hpp"

#include "game/race/race_setup.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// The number last given out. It is raised before use, so the first weather system is 1.
int g_next_system = 0;

void record(const std::string& call)
{
    // Entries stay in call order, so a test can check the sequence as well as the calls
    // themselves.
    trigger_seam_calls().push_back(call);
}

} // namespace

std::vector<std::string>& trigger_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

TriggerSeamValues& trigger_seam_values()
{
    static TriggerSeamValues values;
    return values;
}

void reset_trigger_seams_for_tests()
{
    trigger_seam_calls().clear();
    trigger_seam_values() = TriggerSeamValues();
    // Restarting the numbers keeps the texts of "add particle system" the same whichever tests ran
    // before.
    g_next_system = 0;
}

void seam_cop_radio_set_location(int location)
{
    record(FormatString("cop radio location %d", location));
}

void seam_race_overlay_send_message(int message)
{
    record(FormatString("arrow message %d", message));
}

void seam_particle_manager_switch(bool on)
{
    record(on ? "particles on" : "particles off");
}

bool seam_particle_manager_particles_on()
{
    // Answers from the graphics options rather than the test values, and leaves no entry in the
    // log.
    return g_GfxOptions.particles != 0;
}

int seam_create_weather_system(const std::string& type, int count, const D3DVECTOR& offset)
{
    // For rain, set_weather's call is logged as "particle system Rain 150 0 40 100" when the type
    // is Rain. The floats are widened because %g takes a double.
    record(FormatString("particle system %s %d %g %g %g", type.c_str(), count, static_cast<double>(offset.x),
                        static_cast<double>(offset.y), static_cast<double>(offset.z)));
    return ++g_next_system;
}

void seam_particle_manager_add(int system)
{
    record(FormatString("add particle system %d", system));
}

void seam_bridge_trigger(int index)
{
    record(FormatString("bridge %d", index));
}

bool seam_sound_3d_running()
{
    // Tests choose this answer through trigger_seam_values; it decides whether reverb zones reach
    // seam_set_room_type.
    return trigger_seam_values().sound_3d;
}

void seam_set_room_type(int type)
{
    record(FormatString("room type %d", type));
}
