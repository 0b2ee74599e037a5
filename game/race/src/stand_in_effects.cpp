// The effects: stand-ins; see stand_in_effects.hpp.
#include "game/race/stand_in_effects.hpp"

#include <map>
#include <string>

#include "game/race/camera_seams.hpp"
#include "game/race/particle_bursts.hpp"
#include "game/race/particle_systems.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

// Records the request and also creates a real managed system, so the record is an addition here
// and not a replacement.
void seam_create_particle_system(const D3DVECTOR& position, int index, const std::string& name)
{
    record_bonus_call("particles " + name + " " + std::to_string(index) + " at " + stand_in_number(position.x) + " " +
                      stand_in_number(position.y) + " " + stand_in_number(position.z));
    create_managed_particle_system(1, position, index, 0, 2, name);
}

void seam_create_bird_particles(int index, int player)
{
    record_bonus_call("birds " + std::to_string(index) + " " + std::to_string(player));
    call_particle_burst(&ParticleBurstHooks::bird, index, player);
}

void seam_particle_manager_switch(bool on)
{
    record_trigger_call(on ? "particles on" : "particles off");
    show_camera_particles(on);
}

bool seam_particle_manager_particles_on()
{
    return particle_manager_enabled();
}

namespace {
// A weather system asked for and not yet handed to the manager, by its handle.
struct PendingWeatherSystem {
    std::string type;
    int count = 0;
    D3DVECTOR offset{0.0f, 0.0f, 0.0f};
};
// A function-local static, so the map is built on first use and lives until the program ends.
std::map<int, PendingWeatherSystem>& pending_weather_systems()
{
    static std::map<int, PendingWeatherSystem> pending;
    return pending;
}
} // namespace

// Creates nothing yet: the request is parked under a new handle, and only
// seam_particle_manager_add with that handle turns it into a managed system.
int seam_create_weather_system(const std::string& type, int count, const D3DVECTOR& offset)
{
    record_trigger_call(FormatString("particle system %s %d %g %g %g", type.c_str(), count,
                                     static_cast<double>(offset.x), static_cast<double>(offset.y),
                                     static_cast<double>(offset.z)));
    const int handle = ++trigger_seam_values().next_system;
    auto& pending = pending_weather_systems();
    // Keeps at most 16 requests waiting. The map is ordered and handles count upwards, so the
    // first entry is the oldest: with 1 to 16 waiting, request 17 drops number 1.
    if (pending.size() >= 16)
        pending.erase(pending.begin());
    pending[handle] = PendingWeatherSystem{type, count, offset};
    return handle;
}

void seam_particle_manager_add(int system)
{
    record_trigger_call(FormatString("add particle system %d", system));
    auto& pending = pending_weather_systems();
    const auto it = pending.find(system);
    // A handle that is unknown, already added or dropped from the full map is recorded but has no
    // further effect.
    if (it == pending.end())
        return;
    // Copied because the erase below destroys the entry. Erasing it also means that one handle
    // yields at most one system.
    const PendingWeatherSystem made = it->second;
    pending.erase(it);
    // The weather follows the camera over the player's car.
    create_managed_particle_system(made.count, made.offset, player_info.object, 0, 1, made.type);
}
