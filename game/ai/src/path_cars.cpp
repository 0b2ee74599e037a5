// The cars of the stage's paths: police cars that take their path (types 2 and 8), traffic
// cars parked at or merging from a path (9 and 10), and police and civilian cars that stand
// at their path from the load and are driven along it by the traffic AI (13-21).
#include <string>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/cop_agents.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/path_objects.hpp"
#include "game/ai/race_events.hpp"
#include "game/ai/traffic.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/cops.hpp"
#include "game/cars/path_car_vehicles.hpp"
#include "game/cars/player.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/race/config_files.hpp"
#include "game/race/cop_car_types.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/race/vehicle_data.hpp"
#include "gameini/keys.hpp"
#include "physics/objects.hpp"
#include "physics_kit/kit.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

int g_HighPolyPath = -1; // -1 until read

void check_path_car_index(int path)
{
    if (path < 0 || path >= g_path_count)
        fatal_error("%s (%d) Invalid Path Index (%d)", __FILE__, __LINE__, path);
}

void check_path_car_types()
{
    if (g_TrafficTypeCount <= 0)
        fatal_error("%s (%d) No traffic types available", __FILE__, __LINE__);
}

// The chunk holding the point, searched from `from` (outside the road: chunk 0).
int path_car_chunk(int from, const D3DVECTOR& at)
{
    const int chunks = g_road.chunk_count();
    if (chunks <= 0)
        return 0;
    if (from < 0 || from >= chunks)
        from = 0;
    return g_road.find_chunk(from, at.x, at.y, at.z);
}

int path_car_player_chunk()
{
    const int player = player_info.object;
    return player >= 0 && player < main_objects.size() ? main_objects[player].m_chunk : 0;
}

// The car at the point, at rest, with its 3D object there too.
void put_path_car(int car, const D3DVECTOR& at, const D3DVECTOR& angles)
{
    c_obj_main& o = main_objects[car];
    c_3dobject& d = d3d_get_object(o.m_object3d);
    if (o.m_physics != nullptr) {
        o.m_physics->MoveTo(at, angles);
        // It starts its path from rest, whatever it did before (a police car that drove on
        // as traffic after its last run would set off the way it was going).
        if (kit::Object* k = o.m_physics->GetKitObject()) {
            k->SetCentreVelocity(kit::Vec3{});
            k->SetRotationSpeed(kit::Vec3{});
        }
        o.m_velocity = {};
        o.m_angular_speed = {};
        d.world = o.m_physics->GetMatrix();
        d.position = o.m_physics->GetPosition();
    } else {
        d.position = at;
    }
}

void switch_path_car(int car, bool on)
{
    c_obj_main& o = main_objects[car];
    o.m_active = on ? 1 : 0;
    set_physical_object_active(o.m_physics, on);
}

// Whether an agent drives the path's car: it fired before and the car is still on its way.
bool path_car_driven(int path)
{
    const int car = g_paths[path].object;
    if (car < 0 || !CAIManager::Exists())
        return false;
    for (int e = 0; e < AI_NUM_FSM_ENTRIES; ++e)
        if (CAIManager::Instance().GetObject(e)->GetObjectIndex() == car)
            return true;
    return false;
}

// A plain physics body for a car the traffic model drives: like the traffic pool's cars it
// takes no collision bit and slides without friction (the force model gives its grip).
void simple_path_car_body(int car, float vy, float mass)
{
    init_main_object_physics(car, 0.0f, vy, 0.0f, 0.0f, 0.0f, 0.0f, mass, 0.0f, 0.2f, 0, nullptr, 0, kNoCollisionGroup);
}

// The constant force at the centre of the car mesh's bounding box.
void centre_constant_force(int car)
{
    c_obj_main& o = main_objects[car];
    if (o.m_physics == nullptr)
        return;
    c_mesh& mesh = d3d_get_mesh(o.get_mesh());
    mesh.compute_bounds();
    const D3DVECTOR& a = mesh.bounds.corners[0];
    const D3DVECTOR& b = mesh.bounds.corners[6];
    o.m_physics->AddConstantForce({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f});
}

} // namespace

bool is_high_poly_path()
{
    if (g_HighPolyPath < 0) {
        CQuorSettings s(gameini::kHighPolyPath, gameini::kGfxOptions, 0, config_files().GetFileName(kGameSettings));
        g_HighPolyPath = s.GetInt() != 0 ? 1 : 0;
    }
    return g_HighPolyPath == 1;
}

int update_path_car_subobjects(int object)
{
    if (is_high_poly_path())
        update_car_subobjects(object, 0);
    else
        update_car_light_glow(object, 1);
    return 0;
}

void reset_path_objects_for_tests()
{
    g_HighPolyPath = -1;
}

// ---- police cars that take their path (2, 8) ----

void init_cop_path(int path)
{
    const int found = seam_find_anim_name_index("MPOLIZEI");
    const int anim = found < 0 ? 0 : found;
    const int car = add_main_object(0, 0, 0, 0, 0, 0, anim, 0, nullptr, 0, -1);
    c_obj_main& o = main_objects[car];
    o.m_sound_source = seam_create_object_sound_source(car, "POLITIE_SIRENE");
    // The local cop drives the plain body with the simple force model (drive_car_controls),
    // which grips it: like the traffic bodies it slides without friction of its own.
    init_main_object_physics(car, 0, 0, 0, 0, 0, 0, 1200.0f, 0.0f, 0.2f, 0, &mesh_damage_collision_func, 0, 1);
    rceng_register_physics_object(car);
    // The force model pushes through a constant force at the middle of the car, as the
    // path cars' (13-21) is.
    centre_constant_force(car);
    // The sub-objects of a low-detail police car, which the cop's handler updates: the
    // body's own animation in the four wheel slots, the lights of the stage's police car, one
    // more in the window slot, then the flashing cop lights.
    std::string name;
    init_cop_car_types(TOB_LOCAL_COP_CAR, name);
    const CVehicleData& v = g_VehicleDataList.FindVehicle(name);
    for (int i = 0; i < 4; ++i)
        o.add_sub_object(car, anim, 0, 0, 0, 0, 0, 0, 0);
    init_car_lights(v.m_CarType, car);
    o.add_sub_object(car, anim, 0, 0, 0, 0, 0, 0, 0);
    init_cop_lights(v.m_CarType, car);
    o.m_ai_flag = 1;
    o.m_side = g_RaceInfo.driving_flag == 1 ? 0 : 1;
    switch_path_car(car, false);
    if (path < 0 || path >= g_path_count)
        fatal_error("%s (%d) Path does not exist! \nPath: %d, paths available: %d", __FILE__, __LINE__, path,
                    g_path_count);
    // The cop takes the path at its pace, the path's length over its running time.
    if (g_paths[path].time <= 0)
        fatal_error("%s (%d) Time not set for path %d", __FILE__, __LINE__, path);
    g_paths[path].object = car;
}

int start_cop_path(int path)
{
    write_debug_log("Handling init_cop_path_type\n");
    check_path_index(path);
    const int car = g_paths[path].object;
    if (car < 0 || path_car_driven(path))
        return 1;
    const path_info& p = g_paths[path];
    put_path_car(car, p.points[0].position, get_path_start_angles(path));
    c_obj_main& o = main_objects[car];
    o.m_chunk = path_car_chunk(path_car_player_chunk(), p.points[0].position);
    o.m_prev_chunk = o.m_chunk;
    // Listed on the waypoint nearest it (of either side), moved along with it each physics
    // step (flag bit 0), it is seen as any car in its lane is: unlisted, the traffic behind
    // it drove into it and pushed it along its path.
    o.m_both_sides = 1;
    o.m_flags |= 1;
    switch_path_car(car, true);
    set_cop_active(car, true);
    // A free local cop drives it along the path (CAICop's FOLLOW_PATH) with the player as its
    // target; the car's handler runs the agent, its lights and its spin watch.
    if (CAIManager::Exists() && assign_path_cop(car, path) != 0) {
        CAIObject& cop = *CAIManager::Instance().GetObject(CAIManager::GetFSMIndex(car));
        std::string name;
        init_cop_car_types(TOB_LOCAL_COP_CAR, name);
        cop.SetVehicle(g_VehicleDataList.FindVehicleIndex(name));
        main_objects[car].m_handler = &handle_local_cop;
    }
    return 1;
}

// ---- parked and merging traffic cars (9, 10) ----

void init_path_traffic_car(int path)
{
    check_path_car_types();
    const int type = plat::crt_rand() % g_TrafficTypeCount;
    const CVehicleData& v = g_VehicleDataList.FindVehicle(g_TrafficTypes[type].vehicle);
    const int anim = seam_find_anim_name_index(v.m_AnimationName);
    const int car = add_main_object(0, 0, 0, 0, 0, 0, anim < 0 ? 0 : anim, 0, &traffic_car_handler, 0, -1);
    simple_path_car_body(car, -10.0f, 1300.0f);
    rceng_register_physics_object(car);
    // The traffic model drives it through a constant force at the middle of the car, as it
    // does the pool's cars: without one the merging car's gas pushes nothing.
    centre_constant_force(car);
    c_obj_main& o = main_objects[car];
    o.m_sound_source = seam_create_object_sound_source(car, "HOOG4");
    o.m_ai_flag = 1;
    switch_path_car(car, false);
    o.m_flags = 3;
    o.m_chunk = 0;
    init_car_lights(v.m_CarType, car);
    g_paths[check_path_index(path)].object = car;
}

int start_parked_path_car(int path)
{
    const path_info& p = g_paths[check_path_index(path)];
    if (p.object < 0)
        return 1;
    put_path_car(p.object, p.points[0].position, get_path_start_angles(path));
    switch_path_car(p.object, true);
    main_objects[p.object].m_chunk = path_car_chunk(path_car_player_chunk(), p.points[0].position);
    return 1;
}

int start_merging_path_car(int path)
{
    const path_info& p = g_paths[check_path_index(path)];
    const int car = p.object;
    if (car < 0 || main_objects[car].m_active != 0)
        return 0;
    switch_path_car(car, true);
    c_obj_main& o = main_objects[car];
    o.m_side = -1;
    o.m_chunk = path_car_chunk(p.trigger_chunk, p.points[0].position);
    // One traffic entry drives a car: one the car kept from its last run (switched off far
    // from the player, or at the end of an exit) is given up first.
    if (CAIManager::Exists() && CAIManager::Instance().GetTrafficIndex(car) != -1)
        DeleteTrafficObject(car);
    if (AddTrafficObject(car, 3, INVOEGEN, -1, path)) {
        const int e = CAIManager::Instance().GetTrafficIndex(car);
        if (e >= 0)
            CAIManager::Instance().GetObject(e)->m_TrafficFlags = 3;
    }
    return 1;
}

// ---- police and civilian cars driven along their path (13-21) ----

void init_path_traffic(int path)
{
    check_path_car_index(path);
    check_path_car_types();
    path_info& p = g_paths[path];
    const bool police = p.type >= 13 && p.type <= 18;
    const bool high = police && is_high_poly_path();
    D3DVECTOR start = p.point_count > 0 ? p.points[0].position : D3DVECTOR{0, 0, 0};
    start.y += 10.0f;

    std::string name = g_TrafficTypes[plat::crt_rand() % g_TrafficTypeCount].vehicle;
    if (police) {
        init_cop_car_types(TOB_LOCAL_COP_CAR, name);
        if (!is_high_poly_path())
            name = "P" + name;
    }
    const CVehicleData& v = g_VehicleDataList.FindVehicle(name);
    const int anim = seam_find_anim_name_index(v.m_AnimationName);
    if (anim < 0)
        fatal_error("%s (%d) Animation must exist", __FILE__, __LINE__);
    const int source = seam_create_3d_source(v.m_SoundTypeName);
    const D3DVECTOR angles = get_path_start_angles(path);
    const int car =
        add_main_object(start.x, start.y, start.z, angles.x, angles.y, angles.z, anim, 0, nullptr, 0, source);
    c_obj_main& o = main_objects[car];
    o.m_sound_source = source;
    o.m_chunk = path_car_chunk(p.trigger_chunk, start);
    o.m_prev_chunk = o.m_chunk;
    o.m_flags |= 3;
    o.m_always_handle = 1;
    p.object = car;
    compute_path_time_from_length(path);

    if (police) {
        o.m_handler = &update_path_car_subobjects;
        const int vehicle = g_VehicleDataList.FindVehicleIndex(name);
        AI_ASSERT(vehicle != -1, "vehicleIndex != -1",
                  FormatString("%s (%d) Vehicle %s", __FILE__, __LINE__, name.c_str()));
        if (high)
            InitCarPhysics(vehicle, car, 0.0f, 0.0f, 0.0f, 0, 0.05f, 0, CK_TRACK_OBJECT, nullptr, 0, -1);
        else
            simple_path_car_body(car, 0.0f, 800.0f);
        g_PathCarVehicles.Add(car, vehicle);
    } else {
        simple_path_car_body(car, 0.0f, 800.0f);
    }
    attach_car_shadow(car);
    if (high) {
        init_car_subobjects(v.m_CarType, car);
    } else {
        for (int i = 0; i < 4; ++i)
            o.add_sub_object(car, anim, 0, 0, 0, 0, 0, 0, 0);
        init_car_lights(v.m_CarType, car);
        o.add_sub_object(car, anim, 0, 0, 0, 0, 0, 0, 0);
    }
    if (police)
        init_cop_lights(v.m_CarType, car);
    rceng_register_physics_object(car);
    centre_constant_force(car);
    // The body stands as the car was placed, facing along the path's first segment: it
    // sets off towards the path's next point, not away from it.
    put_path_car(car, start, angles);
    // Police cars carry the siren; a civilian car keeps its own engine's source.
    if (police)
        o.m_sound_source = seam_create_object_sound_source(car, "POLITIE_SIRENE");
    if (o.m_physics != nullptr && o.m_physics->GetKitObject() != nullptr)
        o.m_physics->GetKitObject()->SetCollisionDetection(true);
    if (high)
        car_damage_manager().AddCar(car, CK_TRACK_OBJECT, v.m_DamageModelName);
}

int start_path_traffic(int path)
{
    check_path_car_index(path);
    const int car = g_paths[path].object;
    if (car < 0 || path_car_driven(path))
        return 1;
    if (AddTrafficObject(car, 1, DRIVING, 1, path)) {
        main_objects[car].m_handler = &path_traffic_handler;
        const int e = CAIManager::Instance().GetTrafficIndex(car);
        if (e >= 0) {
            CAIManager::Instance().GetObject(e)->m_PathPoint = 1;
            CAIManager::Instance().GetObject(e)->m_PathStandTime = 0;
        }
    }
    return 1;
}

void exit_path_traffic(int path)
{
    check_path_car_index(path);
    path_info& p = g_paths[path];
    if (p.object != -1)
        free_main_object(p.object);
    p.object = -1;
}

void install_path_object_types()
{
    g_PathCarVehicles.Clear();
    const path_type cop{init_cop_path, start_cop_path, nullptr, nullptr, free_path_object};
    set_path_type(2, cop);
    set_path_type(8, cop);
    set_path_type(
        3, {init_rond_path, start_path_mover, handle_silent_path_mover, end_silent_path_mover, free_path_object});
    set_path_type(4, {init_train_path, start_path_mover, handle_path_mover, end_path_mover, free_path_object});
    set_path_type(5, {init_heli_path, start_recycling_path_mover, handle_heli_path, end_path_mover, free_heli_path});
    set_path_type(6, {init_traffic_loop_path, start_recycling_path_mover, handle_traffic_loop_path, end_path_mover,
                      free_path_object});
    set_path_type(7, {init_plane_path, start_path_mover, handle_path_mover, end_path_mover, free_path_object});
    set_path_type(9, {init_path_traffic_car, start_parked_path_car, nullptr, nullptr, free_path_object});
    set_path_type(10, {init_path_traffic_car, start_merging_path_car, nullptr, nullptr, free_path_object});
    for (int t = 13; t <= 21; ++t)
        set_path_type(t, {init_path_traffic, start_path_traffic, nullptr, nullptr, exit_path_traffic});
}
