// The effects: stand-ins; see stand_in_effects.hpp.
#include "game/cars/stand_in_effects.hpp"

#include <string>

#include "game/cars/stand_ins.hpp"
#include "game/race/particle_systems.hpp"
#include "game/race/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

bool seam_create_particle_system(const std::string& name, int index, const D3DVECTOR& position)
{
    // The record's text is made only while the calls are recorded (a tyre's surface asks
    // every frame).
    if (stand_in_recording())
        record_car_call(FormatString("particles %s %d", name.c_str(), index));
    // Tested after recording, so a creation made to fail still shows in the calls, but no particle
    // system is made.
    if (car_seam_values().particles_fail)
        return false;
    create_managed_particle_system(1, position, index, 0, 2, name);
    return true;
}

namespace {
texture_detail_level_fn g_TextureDetailLevel = nullptr;
} // namespace

void set_texture_detail_level_hook(texture_detail_level_fn fn)
{
    g_TextureDetailLevel = fn;
}

// Passing the char pointer selects the other overload, which asks the hook; passing the string
// itself would make this function call itself without end.
int seam_texture_detail_level(const std::string& texture)
{
    return seam_texture_detail_level(texture.c_str());
}

void seam_add_alpha_object(int object3d)
{
    if (stand_in_recording())
        record_car_call(FormatString("alpha object %d", object3d));
}

// Recording is optional, but the particle system is created either way. The empty name is passed
// where seam_create_particle_system gives its own, along with fixed values of count 1, kind 0 and
// blend 2.
void seam_create_particles(int count, int kind, int blend, int object, const D3DVECTOR& p)
{
    if (stand_in_recording())
        record_player_call(FormatString("particles %d %d %d %d %.2f %.2f %.2f", count, kind, blend, object,
                                        static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)));
    create_managed_particle_system(count, p, object, kind, blend, std::string());
}

// Gives -1 while no hook is set.
int seam_texture_detail_level(const char* name)
{
    return g_TextureDetailLevel ? g_TextureDetailLevel(name) : -1;
}

namespace {
fade_object_lights_fn g_FadeObjectLights = nullptr;
} // namespace

void set_fade_object_lights_hook(fade_object_lights_fn fn)
{
    g_FadeObjectLights = fn;
}

// Gives 255 for every object while no hook is set.
int seam_fade_object_lights(int object)
{
    return g_FadeObjectLights ? g_FadeObjectLights(object) : 255;
}
