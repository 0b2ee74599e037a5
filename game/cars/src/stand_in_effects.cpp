// The effects: stand-ins; see stand_in_effects.hpp.
#include "game/cars/stand_in_effects.hpp"

#include <string>

#include "game/cars/stand_ins.hpp"
#include "game/race/particle_systems.hpp"
#include "quorsupport/debuglog.hpp"

bool seam_create_particle_system(const std::string& name, int index, const D3DVECTOR& position)
{
    record_car_call(FormatString("particles %s %d", name.c_str(), index));
    if (car_seam_values().particles_fail)
        return false;
    create_managed_particle_system(1, position, index, 0, 2, name);
    return true;
}

int seam_texture_detail_level(const std::string&)
{
    return -1;
}

void seam_add_alpha_object(int object3d)
{
    record_car_call(FormatString("alpha object %d", object3d));
}

void seam_create_particles(int count, int kind, int blend, int object, const D3DVECTOR& p)
{
    record_player_call(FormatString("particles %d %d %d %d %.2f %.2f %.2f", count, kind, blend, object,
                                    static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z)));
    create_managed_particle_system(count, p, object, kind, blend, std::string());
}

int seam_texture_detail_level(const char*)
{
    return -1;
}

int seam_fade_object_lights(int)
{
    return 255;
}
