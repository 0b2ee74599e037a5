#include "game/cars/cops.hpp"

#include <algorithm>
#include <cstdint>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/player.hpp"
#include "game/cars/racers.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/race/vehicle_data.hpp"
#include "plat/clock.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr std::uint32_t kBlinkMs = 200;

std::array<int, kMaxActiveCops> g_ActiveCops = [] {
    std::array<int, kMaxActiveCops> a{};
    a.fill(-1);
    return a;
}();
bool g_ActiveCopsInitialised = false;
int g_ActiveCopCount = 0;
bool g_AnyCopActive = false;
int g_BlinkPhase = 0;
std::uint32_t g_BlinkTick = 0;

// The heading the track object was placed with: the car's body takes it, so a police car
// parked along the road faces the way the road goes and sets off along it.
D3DVECTOR placed_angles(const c_obj_main& o)
{
    return o.m_object3d >= 0 ? d3d_get_object(o.m_object3d).angles : D3DVECTOR{};
}

} // namespace

// Once per race: the count and the flag belong to the race as the array does, so a race
// starts with no cop active whatever an earlier race in the same run left.
void init_active_cops()
{
    g_ActiveCops.fill(-1);
    g_ActiveCopsInitialised = true;
    g_ActiveCopCount = 0;
    g_AnyCopActive = false;
}

void set_cop_active(int object, bool active)
{
    g_ActiveCopCount = std::max(g_ActiveCopCount + (active ? 1 : -1), 0);
    if (!g_ActiveCopsInitialised)
        fatal_error("\n%s (%d) Array of active cops not initted yet!", "cops.cpp", __LINE__);
    if (active && std::find(g_ActiveCops.begin(), g_ActiveCops.end(), object) == g_ActiveCops.end()) {
        const auto free_slot = std::find(g_ActiveCops.begin(), g_ActiveCops.end(), -1);
        if (free_slot != g_ActiveCops.end())
            *free_slot = object;
    }
    g_AnyCopActive = g_ActiveCopCount > 0;
}

void update_cop_blink()
{
    const std::uint32_t now = plat::tick_count();
    if (g_AnyCopActive && now - g_BlinkTick >= kBlinkMs) {
        g_BlinkPhase = g_BlinkPhase != 0 ? 0 : 1;
        g_BlinkTick = now;
    }
}

void remove_active_cop(int object)
{
    for (int& slot : g_ActiveCops)
        if (object >= 0 && slot == object)
            slot = -1;
}

int active_cop_count()
{
    return g_ActiveCopCount;
}

bool any_cop_active()
{
    return g_AnyCopActive;
}

int cop_blink_phase()
{
    return g_BlinkPhase;
}

const std::array<int, kMaxActiveCops>& active_cops()
{
    return g_ActiveCops;
}

bool init_cop_car(int object, int vehicle, int agent)
{
    c_obj_main& o = main_objects[object];
    o.m_prev_chunk = o.m_chunk;
    // The car stands on the driving side of the road: its waypoint is that side's, and so is
    // the side the parked cop looks back along for the speed limit of its stretch.
    o.m_side = racer_side_flag();
    o.m_waypoint = get_nearest_waypoint(object, o.m_side);
    o.m_handler = seam_local_cop_handler();
    const D3DVECTOR a = placed_angles(o);
    InitCarPhysics(vehicle, object, a.x, a.y, a.z, 0, 0.05f, 0, CK_TRACK_OBJECT, mesh_damage_collision_func, 0, agent);
    seam_ai_set_own_object(agent, object);
    attach_car_shadow(object);
    const CVehicleData& data = g_VehicleDataList.GetVehicle(vehicle);
    init_car_subobjects(data.m_CarType, object);
    init_cop_lights(data.m_CarType, object);
    rceng_register_physics_object(object);
    main_objects[object].m_always_handle = 1;
    seam_create_object_sound_source(object, "POLITIE_SIRENE");
    return car_damage_manager().AddCar(object, CK_TRACK_OBJECT, data.m_DamageModelName);
}

bool init_supercop_car(int object, int vehicle, int agent)
{
    c_obj_main& o = main_objects[object];
    o.m_prev_chunk = o.m_chunk;
    // It drives on the driving side: the lanes its lane choice follows and the waypoints it
    // stands on are that side's.
    o.m_side = racer_side_flag();
    o.m_waypoint = get_nearest_waypoint(object, o.m_side);
    o.m_handler = seam_supercop_handler();
    const D3DVECTOR a = placed_angles(o);
    InitCarPhysics(vehicle, object, a.x, a.y, a.z, 0, 0.2f, 0, CK_SUPER_COP, mesh_damage_collision_func, 0, agent);
    rceng_register_physics_object(object);
    // An obstacle on its waypoint, which the other agents' lane choice sees. Flag bit 0 has
    // the object pass move the entry along with the car each physics step: without it the
    // entry stays on the waypoint the car was placed on and blocks that lane for good.
    if (o.m_waypoint >= 0 && g_driver_map.status() != 0 && o.m_waypoint < g_driver_map.size()) {
        g_driver_map[o.m_waypoint].add_obstacle(object);
        o.m_flags |= 1;
    }
    const CVehicleData& data = g_VehicleDataList.GetVehicle(vehicle);
    init_car_subobjects(data.m_CarType, object);
    attach_car_shadow(object);
    main_objects[object].m_always_handle = 1;
    seam_create_object_sound_source(object, "POLITIE_SIRENE");
    const bool added = car_damage_manager().AddCar(object, CK_TRACK_OBJECT, data.m_DamageModelName);
    seam_ai_set_object_index(agent, object);
    seam_ai_set_own_object(agent, object);
    return added;
}

void reset_cops_for_tests()
{
    g_ActiveCops.fill(-1);
    g_ActiveCopsInitialised = false;
    g_ActiveCopCount = 0;
    g_AnyCopActive = false;
    g_BlinkPhase = 0;
    g_BlinkTick = 0;
}
