// Stand-ins for what the car objects ask of parts built later; see car_seams.hpp.
#include "game/cars/car_seams.hpp"

#include "game/race/anim_main.hpp"
#include "game/race/race_seams.hpp"

#include <strings.h>

#include "quorsupport/debuglog.hpp"

namespace {
// Answers the car objects' calls into other systems with fixed or preset results and keeps a text
// log of many of them. What is returned for collision groups, particle systems and animations can
// be set through car_seam_values, and the calls are read back in order from car_seam_calls. Both
// are shared by the whole program until reset_car_seams_for_tests.
void record(const std::string& call)
{
    car_seam_values(); // keep the values' lifetime ahead of the calls'
    car_seam_calls().push_back(call);
}
} // namespace

void seam_damage_add_car(int index, int kind, const std::string& model)
{
    record(FormatString("damage add car %d %d %s", index, kind, model.c_str()));
}

void seam_ai_set_vehicle(int agent, int vehicle)
{
    record(FormatString("set vehicle %d %d", agent, vehicle));
}

std::uint32_t seam_ai_collision_group(int)
{
    return car_seam_values().agent_group;
}

int seam_create_3d_source(const std::string&)
{
    return -1;
}

bool seam_create_particle_system(const std::string& name, int index, const D3DVECTOR&)
{
    // Logged before the result is chosen, so a call set to fail shows up as well.
    record(FormatString("particles %s %d", name.c_str(), index));
    return !car_seam_values().particles_fail;
}

int seam_find_anim_name_index(const std::string& name)
{
    // Preset animations win over loaded ones and are compared without regard to case. The
    // animation system is asked only once initialised; otherwise the result is -1.
    for (const auto& [n, a] : car_seam_values().animations)
        if (strcasecmp(n.c_str(), name.c_str()) == 0)
            return a;
    return g_AnimSys.initialised() != 0 && g_AnimSys.has_anim(name.c_str())
               ? g_AnimSys.find_anim_name_index(name.c_str())
               : -1;
}

int seam_texture_detail_level(const std::string&)
{
    return -1;
}

int seam_ai_dynamics_type(int)
{
    return -1;
}

int seam_path_car_dynamics_type(int)
{
    return -1;
}

D3DMATRIX seam_camera_matrix()
{
    D3DMATRIX m;
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DVECTOR seam_camera_position()
{
    return {};
}

void seam_add_alpha_object(int object3d)
{
    record(FormatString("alpha object %d", object3d));
}

float seam_car_steering(int)
{
    return 0.0f;
}

void seam_load_connected_object_types()
{
    record("connected object types");
}

void seam_init_traffic_cars()
{
    record("traffic cars");
}

void seam_init_racer_cars()
{
    record("racer cars");
    // The racers' set-up initialises the opponents' race timers.
    seam_init_racer_timers();
}

void seam_init_ai_agents()
{
    record("ai agents");
}

void seam_init_active_cops()
{
    record("active cops");
}

void seam_init_supercop()
{
    record("super cop");
}

// Built on the first call, so it can be used while other static objects are still being set up.
CarSeamValues& car_seam_values()
{
    static CarSeamValues values;
    return values;
}

std::vector<std::string>& car_seam_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void reset_car_seams_for_tests()
{
    // Assigns to the existing object, so references handed out earlier stay valid and see the
    // defaults.
    car_seam_values() = CarSeamValues{};
    car_seam_calls().clear();
}
