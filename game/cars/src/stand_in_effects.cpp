// The effects: stand-ins; see stand_in_effects.hpp.
#include "game/cars/stand_in_effects.hpp"

#include <string>

#include "game/cars/stand_ins.hpp"
#include "quorsupport/debuglog.hpp"

bool seam_create_particle_system(const std::string& name, int index, const D3DVECTOR&)
{
    record_car_call(FormatString("particles %s %d", name.c_str(), index));
    return !car_seam_values().particles_fail;
}

int seam_texture_detail_level(const std::string&)
{
    return -1;
}

void seam_add_alpha_object(int object3d)
{
    record_car_call(FormatString("alpha object %d", object3d));
}

void seam_create_particles(int kind, int a, int b, int object, const D3DVECTOR& p)
{
    record_player_call(FormatString("particles %d %d %d %d %.2f %.2f %.2f", kind, a, b, object,
                                    static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)));
}

int seam_texture_detail_level(const char*)
{
    return -1;
}

int seam_fade_object_lights(int)
{
    return 255;
}
