// The effects: stand-ins; see stand_in_effects.hpp.
#include "game/race/stand_in_effects.hpp"

#include <string>

#include "game/race/camera_seams.hpp"
#include "game/race/particle_bursts.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

void seam_create_particle_system(const D3DVECTOR& position, int index, const std::string& name)
{
    record_bonus_call("particles " + name + " " + std::to_string(index) + " at " + stand_in_number(position.x) + " " +
                      stand_in_number(position.y) + " " + stand_in_number(position.z));
}

void seam_create_bird_particles(int index, int player)
{
    record_bonus_call("birds " + std::to_string(index) + " " + std::to_string(player));
    call_particle_burst(&ParticleBurstHooks::bird, index, player);
}

void seam_particle_manager_switch(bool on)
{
    record_trigger_call(on ? "particles on" : "particles off");
}

bool seam_particle_manager_particles_on()
{
    return g_GfxOptions.particles != 0;
}

int seam_create_weather_system(const std::string& type, int count, const D3DVECTOR& offset)
{
    record_trigger_call(FormatString("particle system %s %d %g %g %g", type.c_str(), count,
                                     static_cast<double>(offset.x), static_cast<double>(offset.y),
                                     static_cast<double>(offset.z)));
    return ++trigger_seam_values().next_system;
}

void seam_particle_manager_add(int system)
{
    record_trigger_call(FormatString("add particle system %d", system));
}

void seam_update_moving_sky_position(float value)
{
    auto& values = camera_seams().sky_values;
    if (stand_in_recording() && values.size() < 100000)
        values.push_back(value);
}
