/*
 * Turns car creation records into main objects with physics bodies and keeps those cars up to date
 * during a race. init_car_object places a car on the road and gives it either a full wheeled
 * vehicle through InitCarPhysics or one simple body. The tuning comes from the vehicle dynamics
 * tables at the car's upgrade level, and copy_vehicle_dynamics_to_physics can push it into a live
 * vehicle again. The shadow object and the wheel collision group are read while a car is being
 * built, so both have to be set up before the first car. During the race, respawn_cars reapplies
 * the car scales and puts cars back on the road.
 */
#include "game/cars/car_objects.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/connected_parts.hpp"
#include "game/cars/cops.hpp"
#include "game/cars/player.hpp"
#include "game/cars/racers.hpp"
#include "game/cars/reposition.hpp"
#include "game/cars/stand_in_car_parts.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/cars/stand_in_racers.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/cars/upgrades.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/config_files.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_effects.hpp"
#include "game/race/stand_in_racers.hpp"
#include "game/race/vehicle_data.hpp"
#include "physics/vehicle.hpp"
#include "physics/world.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

// Stays 0 until take_wheel_collision_group runs; it is ORed into the group of each wheel, so 0
// adds nothing.
std::uint32_t g_WheelCollisionGroup = 0;
// Filled by the first racer_name call; the position in the list is the car number.
std::vector<std::string> racerNames;
int g_CarShadowObject = -1;

namespace {

constexpr const char* kSource = "car_objects.cpp";

int g_VehicleCounter = 0;         // "Veh%d" and "wheel%d"
std::uint32_t g_NoAgentGroup = 0; // kinds 3-5 without an agent
int g_RespawnChunks = -1;         // NrOfChunksBackOnRespawn, read on first use

// A main object whose world matrix needs scaling, with the matrix as it was left by the last
// scaling.
struct scaled_car {
    int index = -1;
    D3DMATRIX stored;
};
std::vector<scaled_car> g_ScaledCars;

// Reports a failed condition to the installed handler. If that handler returns, execution carries
// on after the check, so callers that cannot go on need their own exit.
void check(bool condition, const char* text, int line, const std::string& message = std::string())
{
    if (!condition)
        GetAssertHandler()(text, kSource, line, message);
}

const CVehicleData& vehicle_at(int v)
{
    check(v >= 0 && v < g_VehicleDataList.Count(), "a_VehicleIndex >= 0 && a_VehicleIndex < m_VehicleList.Count()",
          __LINE__);
    return g_VehicleDataList.GetVehicle(v);
}

// Only notes the scale and registers the object. The matrix itself is scaled later, in
// refresh_car_scales.
void set_object_scale(int index, float scale)
{
    d3d_get_object(main_objects[index].m_object3d).scale = {scale, scale, scale};
    add_scaled_car(index);
}

// The upgrade level of a car kind: racers their car's, the player's car its own, others 0.
int upgrade_level_of(int kind, int agent)
{
    // A racer's agent number is not its car number, so it is translated first.
    if (kind == CK_RACER)
        return get_car_upgrade_level(seam_get_racer_car(agent));
    if (kind == CK_PLAYER)
        return get_car_upgrade_level(player_info.car_type);
    return 0;
}

} // namespace

// Must run before InitCarPhysics builds any car, because wheels take the group when they are
// created and are not updated afterwards.
void take_wheel_collision_group()
{
    g_WheelCollisionGroup = PhysicalWorld::GetUniqueCollisionID();
}

// Reads the count first, then one line for each key from "0" up to count - 1; a count of 2 reads
// "0" and "1". Names are appended, and the last check compares the whole list with the count, so
// the caller has to pass an empty list.
void get_racer_names(std::vector<std::string>& names)
{
    const std::string file = config_files().GetFileName(kCarConfigurations);
    CQuorSettings count("COUNT", "cars", 0, file);
    const int n = count.GetInt();
    for (int i = 0; i < n; ++i) {
        CQuorSettings line(std::to_string(i), "cars", file);
        std::vector<std::string> tokens;
        // Commas and semicolons both separate tokens; only the first token, the name, is used
        // here.
        CString::Tokenize(line.GetString(), ",;", tokens);
        check(0 < tokens.size(), "0 < tokens.Count()", __LINE__);
        if (tokens.empty())
            continue;
        names.push_back(tokens[0]);
        check(tokens[0].compare(names[names.size() - 1]) == 0, "tokens[0].compare( a_RacerNames[i] ) == 0", __LINE__);
    }
    check(static_cast<int>(names.size()) == n, "a_RacerNames.Count() == carCount", __LINE__);
}

// Loads the list on first use. The returned reference points into racerNames and dies when that
// list is cleared. If the assert handler returns on a bad index, at() still throws instead of
// reading outside the list.
const std::string& racer_name(int car)
{
    if (racerNames.empty())
        get_racer_names(racerNames);
    check(0 <= car && car < static_cast<int>(racerNames.size()),
          "( 0 <= a_CarIndex ) && ( a_CarIndex < racerNames.Count() )", __LINE__);
    return racerNames.at(static_cast<std::size_t>(car));
}

void init_game_cars()
{
    write_debug_log("init_game_cars ( )\n");
    connected_objects().ReadTypes();
    install_ghost_car_parts();
    // The player's car, once the engine runs with a road.
    if (g_engine_initialised && g_road.chunk_count() > 0)
        init_player_car();
    ai_link_init_traffic_cars();
    init_racer_cars();
    ai_link_init_agents();
    init_active_cops();
    ai_link_init_supercop();
}

// Returns the index of the new main object. The object has to exist before its physics, since both
// physics paths take that index and InitCarPhysics reads the start position back from its 3D
// object.
int init_car_object(car_creation_record r)
{
    const int v = g_VehicleDataList.FindVehicleIndex(r.name);
    check(v != -1, "vehicleIndex != -1", __LINE__, r.name);
    const CVehicleData& data = vehicle_at(v);

    const int chunk = rceng_wrap_chunk(r.chunk);
    D3DVECTOR p;
    rceng_get_waypoint_position(&p, chunk, r.lane, r.side);
    // The car starts 5 units above its waypoint.
    p.y += 5.0f;
    const float heading = rceng_get_chunk_heading(chunk, r.direction);

    const int sound = seam_create_3d_source(data.m_SoundTypeName);
    const int anim = seam_find_anim_name_index(data.m_AnimationName);
    const int index = add_main_object(p.x, p.y, p.z, 0.0f, heading, 0.0f, anim, 0, r.handler, 0, sound);
    if (r.kind == CK_PLAYER)
        rceng_set_player_object(index);

    // The player and the racers get a vehicle with four wheels and an engine; the other kinds get
    // a single body with the mass from the vehicle data. The player is passed agent -1, which
    // keeps InitCarPhysics from registering its vehicle with the AI.
    if (r.kind == CK_PLAYER || r.kind == CK_RACER) {
        InitCarPhysics(v, index, 0.0f, heading, 0.0f, 0, 0.05f, 0, r.kind, r.callback, r.argument,
                       r.kind == CK_PLAYER ? -1 : r.agent);
    } else {
        // Traffic cars take no collision bit each: the pool's cars would exhaust them. Their
        // bodies slide without friction: the simple force model gives them their grip, and
        // the body's friction on the road would hold them against its drive force.
        init_main_object_physics(index, 0.0f, -10.0f, 0.0f, 0.0f, 0.0f, 0.0f, static_cast<float>(data.m_Mass),
                                 r.kind == CK_TRAFFIC ? 0.0f : 0.9f, 0.2f, 0, r.callback, 0,
                                 r.kind == CK_TRAFFIC ? kNoCollisionGroup : 0);
        // InitCarPhysics does this itself as its last step, so only the simple body needs it here.
        set_object_scale(index, data.m_Scale);
    }

    c_obj_main& o = main_objects[index];
    o.m_chunk = chunk;
    o.m_prev_chunk = chunk;
    o.m_side = r.side;
    if (r.kind == CK_PLAYER || r.kind == CK_RACER || r.kind == CK_TRACK_OBJECT)
        o.m_both_sides = 1;
    // Uses the same chunk, lane and side as the start position, so the stored waypoint matches the
    // place where the car stands.
    o.m_waypoint = rceng_get_waypoint_index(chunk, r.lane, r.side);
    rceng_add_object_to_waypoint(index, 1);
    rceng_register_physics_object(index);
    // Copies the index as it is now. A car made before init_car_shadow_object gets -1 and needs
    // attach_car_shadow later.
    o.m_shadow = g_CarShadowObject;
    car_damage_manager().AddCar(index, r.kind, data.m_DamageModelName);
    return index;
}

// Fills a template from the dynamics table, creates the vehicle from it and then sets the object's
// own mass, inertia and restitution values. A negative agent means none. The body carries the main
// object index as its user value, while the wheels carry the argument.
void InitCarPhysics(int vehicle, int index, float rx, float ry, float rz, int centre_of_mass, float restitution,
                    int shared_group, int kind, CollisionCallback callback, int argument, int agent)
{
    const CVehicleData& data = vehicle_at(vehicle);
    if (agent >= 0)
        seam_ai_set_vehicle(agent, vehicle);
    // Used below as a direct index into the per-level tables, so it has to be a valid level.
    const int level = upgrade_level_of(kind, agent);

    c_obj_main& o = main_objects[index];
    const std::string name = FormatString("Veh%d", g_VehicleCounter++);
    o.m_has_physics = 1;
    // Looked up by name first, so all these bodies share one material.
    PhysicalMaterial* body_material = g_PhysicalWorld.FindMaterial("ObjectMaterial");
    if (body_material == nullptr)
        body_material = g_PhysicalWorld.CreateMaterial("ObjectMaterial", 0.6f, 0.1f);

    const vehicle_dynamics_data& d = get_vehicle_dynamics(data.m_DynamicsType);
    VehicleObjectTemplate t;
    t.body.name = name;
    t.body.kit.name = name;
    t.body.kit.mass = d.mass;
    t.body.SetMaterial(body_material);
    // A nonzero centre_of_mass shrinks the offset to 40 percent on each axis: -0.5 becomes -0.2.
    const float com = centre_of_mass != 0 ? 0.4f : 1.0f;
    t.body.massCentreOffset = {d.center_of_mass[0] * com, d.center_of_mass[1] * com, d.center_of_mass[2] * com};
    t.body.angles = {rx, ry, rz};
    t.body.collisionDetection = 1;
    t.body.collisionCallback = callback;
    t.body.userValue = index;
    t.body.wake = 1;
    t.extraGravityFactor = d.body_extra_gravity;
    // The table holds the offset with the opposite sign: 0.3 there becomes a height of -0.3.
    t.extraGravityHeight = -d.down_force_offset;
    t.frontBrakePower = level_value(d.front_brake_power, level);
    t.rearBrakePower = level_value(d.rear_brake_power, level);
    t.handbrakePower = d.handbrake_power;
    t.maxSpeed = level_value(d.max_speed, level);
    t.horsepower = level_value(d.engine_hp, level);
    t.maxRPM = level_value(d.max_rpm, level);
    t.minRPM = level_value(d.min_rpm, level);
    t.frontDriveShare = level_value(d.front_drive_share, level);
    t.axleRatio = level_value(d.axle_ratio, level);
    t.numberOfGears = d.number_of_gears[static_cast<std::size_t>(level)];
    std::copy(d.gear_ratio[static_cast<std::size_t>(level)].begin(),
              d.gear_ratio[static_cast<std::size_t>(level)].end(), t.gearRatios);
    // Wheels 0 and 1 are the front axle, 2 and 3 the rear. The wheel offsets below and the axle
    // loop in copy_vehicle_dynamics_to_physics depend on the same order. Compression damping is a
    // fifth of the spring damping, so 3000 gives 600; that factor is repeated in the copy function
    // and the two must stay equal.
    for (int w = 0; w < 4; ++w) {
        const bool front = w < 2;
        t.springConstant[w] = level_value(front ? d.front_spring : d.rear_spring, level);
        t.springDamping[w] = level_value(front ? d.front_dampening : d.rear_dampening, level);
        t.compressionDamping[w] = 0.2f * t.springDamping[w];
        // The largest force one spring gives.
        t.suspensionMaxForce[w] = 80000.0f;
    }
    t.stabilizer[0] = level_value(d.front_stabilizer, level);
    t.stabilizer[1] = level_value(d.rear_stabilizer, level);
    // The order is fixed by position: a, b, c, d and factor for the front, then the same five for
    // the rear.
    const float tyre[10] = {level_value(d.front_par_a, level),  level_value(d.front_par_b, level),
                            level_value(d.front_par_c, level),  level_value(d.front_par_d, level),
                            level_value(d.front_factor, level), level_value(d.rear_par_a, level),
                            level_value(d.rear_par_b, level),   level_value(d.rear_par_c, level),
                            level_value(d.rear_par_d, level),   level_value(d.rear_factor, level)};
    std::copy(std::begin(tyre), std::end(tyre), t.tyre);
    const auto& rc = d.rotation_clip[static_cast<std::size_t>(level)];
    const auto& tc = d.translation_clip[static_cast<std::size_t>(level)];
    // Slots 0 to 2 hold the speed limits and slots 3 to 5 the acceleration limits of the same
    // axes.
    for (int i = 0; i < 3; ++i) {
        t.rotationClip[i] = rc.speed[static_cast<std::size_t>(i)];
        t.rotationClip[i + 3] = rc.accel[static_cast<std::size_t>(i)];
        t.translationClip[i] = tc.speed[static_cast<std::size_t>(i)];
        t.translationClip[i + 3] = tc.accel[static_cast<std::size_t>(i)];
    }
    // Taken from the first entry whatever the upgrade level. One zero component is enough to drop
    // the whole set: {1, 0, 2} selects the default values and sets defaultInertia.
    const auto& inertia = d.rotational_inertia[0];
    if (inertia[0] != 0.0f && inertia[1] != 0.0f && inertia[2] != 0.0f) {
        std::copy(inertia.begin(), inertia.end(), t.inertia);
        t.defaultInertia = 0;
    } else {
        t.inertia[0] = 1.0f;
        t.inertia[1] = 1.7f;
        t.inertia[2] = 1.8f;
        t.defaultInertia = 1;
    }
    // The fixed body values: suspension travel 0.05 m each way from the rest position;
    // 1.2 and 1.0 are kept by the vehicle unused; 1.05 has no counterpart here.
    t.carSystemFactor = 0.05f;
    t.further[0] = 1.2f;
    t.further[1] = 1.0f;

    const wheel_positions wp = get_wheel_positions(data.m_CarType);
    // The table gives one wheel per axle and the other is mirrored in x: a front x of 0.8 puts
    // wheel 0 at -0.8 and wheel 1 at 0.8.
    t.wheelOffsets[0] = {-wp.front.x, wp.front.y, wp.front.z};
    t.wheelOffsets[1] = {wp.front.x, wp.front.y, wp.front.z};
    t.wheelOffsets[2] = {-wp.rear.x, wp.rear.y, wp.rear.z};
    t.wheelOffsets[3] = {wp.rear.x, wp.rear.y, wp.rear.z};

    std::uint32_t group = 0;
    // A nonzero shared_group wins over the kind, even for the player. Otherwise the player takes a
    // new group, and the kinds from racer to super cop use their agent's group.
    if (shared_group != 0) {
        group = g_shared_collision_group;
    } else if (kind == CK_PLAYER) {
        group = PhysicalWorld::GetUniqueCollisionID();
    } else if (kind >= CK_RACER && kind <= CK_SUPER_COP) {
        if (agent < 0) {
            // 0 means not taken yet. The group is taken once and then shared by all cars without
            // an agent, so they use up a single collision ID.
            if (g_NoAgentGroup == 0)
                g_NoAgentGroup = PhysicalWorld::GetUniqueCollisionID();
            group = g_NoAgentGroup;
        } else {
            group = seam_ai_collision_group(agent);
        }
    } else {
        check(false, "false", __LINE__, "racer type should be debris in InitCarPhysics");
    }
    t.body.SetCollisionGroup(static_cast<std::int32_t>(group));

    c_mesh& mesh = d3d_get_mesh(o.get_mesh());
    const char* mesh_name = mesh.name.get();
    // Geometry is stored under the mesh name, so cars with the same mesh share it and the points
    // are built only for the first one.
    t.body.geometry = g_PhysicalWorld.FindPhysicalObject(mesh_name);
    if (t.body.geometry == nullptr) {
        std::vector<float> points;
        for (int i = 0; i < mesh.vertex_count(); ++i) {
            const D3DVECTOR p = mesh.type == MESH_TYPE_LVERTEX
                                    ? D3DVECTOR{mesh.lvertex(i).x, mesh.lvertex(i).y, mesh.lvertex(i).z}
                                    : D3DVECTOR{mesh.vertex(i).x, mesh.vertex(i).y, mesh.vertex(i).z};
            // Each vertex takes eight floats, the position and five zeros. A mesh of 100 vertices
            // gives 800 floats, while the count passed below stays 100.
            points.insert(points.end(), {p.x, p.y, p.z, 0, 0, 0, 0, 0});
        }
        t.body.geometry = g_PhysicalWorld.CreatePhysicalObject(mesh_name, mesh.vertex_count(), points.data());
    }

    // The counter has already moved on since the body was named, so the first car has body "Veh0"
    // and wheels "wheel1". All four wheels share that name.
    const std::string wheel_name = FormatString("wheel%d", g_VehicleCounter);
    for (int w = 0; w < 4; ++w) {
        // One material for each vehicle name and wheel number, reused by later cars of the same
        // vehicle.
        const std::string material_name = FormatString("%s_%d_WheelMaterial", data.m_Name.c_str(), w);
        PhysicalMaterial* material = g_PhysicalWorld.FindMaterial(material_name);
        if (material == nullptr)
            material = g_PhysicalWorld.CreateMaterial(material_name, 0.7f, 0.5f);
        PhysicalObjectTemplate& wheel = t.wheels[w];
        wheel.name = wheel_name;
        wheel.kit.name = wheel_name;
        wheel.kind = 1;
        wheel.radius = d.wheel_radius;
        wheel.SetMaterial(material);
        // The wheel keeps the bits of its car's group and adds the common wheel bits: 4 and 8 give
        // 12.
        wheel.SetCollisionGroup(static_cast<std::int32_t>(group | g_WheelCollisionGroup));
        wheel.userValue = argument;
    }

    // The cast also gives null when the created object is of another type. The lines below use v
    // without a further test, so they rely on fatal_error not returning.
    auto* v = dynamic_cast<VehicleObject*>(g_PhysicalWorld.CreateObject("VehicleObject"));
    if (v == nullptr)
        fatal_error("%s[%d] : Could not create the vehicle %s\n", kSource, __LINE__, name.c_str());
    v->Init(t, d3d_get_object(o.m_object3d).position);
    o.m_physics = v;
    v->AddConstantForce({0.0f, -1.0f, 1.0f});

    // This is the mass from the vehicle data, not the dynamics mass given to the body above. Below
    // 0.1 both inverses become 0, which acts as an infinite mass and avoids dividing by almost
    // nothing.
    const float m = static_cast<float>(data.m_Mass);
    if (m < 0.1f) {
        o.m_inv_mass = 0.0f;
        o.m_inv_inertia = 0.0f;
    } else {
        mesh.compute_bounds();
        // Treats the car as a flat box with a tenth of the mesh's x and z extents, and 0.0833333
        // is 1/12. Extents of 20 and 40 give a = 2 and b = 4; with a mass of 1000 the inertia is
        // 20 * 1000 / 12, about 1667, and its inverse is about 0.0006.
        const float a = 0.1f * (mesh.bounds.corners[6].x - mesh.bounds.corners[0].x);
        const float b = 0.1f * (mesh.bounds.corners[6].z - mesh.bounds.corners[0].z);
        o.m_inv_mass = 1.0f / m;
        o.m_inv_inertia = 1.0f / ((a * a + b * b) * m * 0.0833333f);
    }
    if (restitution < 0.0f || restitution > 1.0f)
        fatal_error("%s[%d] : Invalid coef. of restitution [%f]\n", kSource, __LINE__,
                    static_cast<double>(restitution));
    o.m_restitution = restitution;
    set_object_scale(index, data.m_Scale);
}

// Applies a dynamics table to a car that already exists, at that car's own upgrade level. Objects
// without a car number or without a wheeled vehicle are left alone. Mass, mass centre, extra
// gravity, inertia and wheel size are not copied; they take effect only when InitCarPhysics builds
// a car.
void copy_vehicle_dynamics_to_physics(int index, int type)
{
    const int car = get_car_number_of_object(index);
    if (car < 0)
        return;
    check(0 <= type && type < kVehicleDynamicsCount, "( 0 <= a_RacerIndex ) && ( a_RacerIndex < 100 )", __LINE__);
    auto* v = dynamic_cast<VehicleObject*>(main_objects[index].m_physics);
    if (v == nullptr)
        return;
    const int L = get_car_upgrade_level(car);
    vehicle_dynamics_data& d = get_vehicle_dynamics(type);
    v->SetFrontBrakePower(level_value(d.front_brake_power, L));
    v->SetRearBrakePower(level_value(d.rear_brake_power, L));
    v->SetHandbrakePower(d.handbrake_power);
    v->SetHorsepower(level_value(d.engine_hp, L));
    v->SetAxleRatio(level_value(d.axle_ratio, L));
    v->SetFrontDriveShare(level_value(d.front_drive_share, L));
    v->SetMaxRPM(level_value(d.max_rpm, L));
    v->SetMinRPM(level_value(d.min_rpm, L));
    v->SetMaxSpeed(level_value(d.max_speed, L));
    // Writes back the speed the vehicle reports after the set, so the table matches it. The table
    // is shared, so cars built later with this type and level start from that value.
    d.max_speed[static_cast<std::size_t>(L)] = v->GetMaxSpeed();
    v->SetNumberOfGears(d.number_of_gears[static_cast<std::size_t>(L)]);
    // All six ratios are set, whatever the number of gears.
    for (int g = 0; g < 6; ++g)
        v->SetGearRatio(g, d.gear_ratio[static_cast<std::size_t>(L)][static_cast<std::size_t>(g)]);
    v->SetFrontWheelParA(level_value(d.front_par_a, L));
    v->SetFrontWheelParB(level_value(d.front_par_b, L));
    v->SetFrontWheelParC(level_value(d.front_par_c, L));
    v->SetFrontWheelParD(level_value(d.front_par_d, L));
    v->SetFrontWheelFactor(level_value(d.front_factor, L));
    v->SetRearWheelParA(level_value(d.rear_par_a, L));
    v->SetRearWheelParB(level_value(d.rear_par_b, L));
    v->SetRearWheelParC(level_value(d.rear_par_c, L));
    v->SetRearWheelParD(level_value(d.rear_par_d, L));
    v->SetRearWheelFactor(level_value(d.rear_factor, L));
    for (int axle = 0; axle < 2; ++axle) {
        const bool front = axle == 0;
        const float spring = level_value(front ? d.front_spring : d.rear_spring, L);
        const float damping = level_value(front ? d.front_dampening : d.rear_dampening, L);
        // Axle 0 covers wheels 0 and 1, axle 1 covers wheels 2 and 3.
        for (int w = axle * 2; w < axle * 2 + 2; ++w)
            v->SetSpringConstant(w, spring);
        for (int w = axle * 2; w < axle * 2 + 2; ++w)
            v->SetSpringDamping(w, damping);
        for (int w = axle * 2; w < axle * 2 + 2; ++w)
            v->SetSpringCompressionDamping(w, 0.2f * damping);
        v->SetStabilizer(axle, level_value(front ? d.front_stabilizer : d.rear_stabilizer, L));
    }
    const auto& tc = d.translation_clip[static_cast<std::size_t>(L)];
    v->SetTranslationClip(tc.speed[0], tc.speed[1], tc.speed[2], tc.accel[0], tc.accel[1], tc.accel[2]);
    const auto& rc = d.rotation_clip[static_cast<std::size_t>(L)];
    v->SetRotationClip(rc.speed[0], rc.speed[1], rc.speed[2], rc.accel[0], rc.accel[1], rc.accel[2]);
}

// One shadow object serves all cars; each car stores only its index.
void init_car_shadow_object()
{
    g_CarShadowObject = d3d_add_object_anim(seam_find_anim_name_index("S_SHADOW"), 0);
}

void attach_car_shadow(int index)
{
    main_objects[index].m_shadow = g_CarShadowObject;
}

// Resetting to -1 makes a second call do nothing. Cars that copied the index into m_shadow keep
// the old number.
void free_car_shadow_object()
{
    if (g_CarShadowObject >= 0)
        d3d_free_object(g_CarShadowObject);
    g_CarShadowObject = -1;
}

// The vehicle data is looked up by racer name, so the names in the car configuration have to match
// those in the vehicle list.
void load_racer_car_animations()
{
    for (const int n : g_RaceVehicleNumbers) {
        const CVehicleData& data = g_VehicleDataList.FindVehicle(racer_name(n));
        load_animation("CARS.INI", data.m_AnimationName);
        if (data.m_Kind <= 2)
            load_object_animation_set("CARS.INI", racer_name(n));
    }
}

void add_scaled_car(int index)
{
    // An object may be listed only once. A second entry would hold a different stored matrix, so
    // one refresh would scale the same object twice.
    for (const scaled_car& c : g_ScaledCars)
        if (c.index == index)
            return;
    scaled_car c;
    c.index = index;
    // Differs from every matrix, so the first refresh scales.
    c.stored._11 = NAN;
    g_ScaledCars.push_back(c);
}

// A matrix that differs from the stored copy is taken as newly built and unscaled. With scale 2, a
// row of length 1 becomes 2 and is stored; if nothing rebuilds the matrix, the next call finds it
// equal and skips it, where scaling again would give 4.
void refresh_car_scales()
{
    for (scaled_car& c : g_ScaledCars) {
        if (c.index < 0)
            continue;
        c_3dobject& o = d3d_get_object(main_objects[c.index].m_object3d);
        if (std::memcmp(&o.world, &c.stored, sizeof(D3DMATRIX)) == 0)
            continue;
        d3d_matrix_scale_rows(o.world, o.scale.x, o.scale.y, o.scale.z);
        // The copy is the scaled matrix, so an unchanged matrix is not scaled again.
        c.stored = o.world;
    }
}

// Steps back by the configured number of chunks. With a setting of 6, chunk 40 gives 34, while
// chunk 2 gives -4 and needs the wrap to become a valid chunk.
int get_respawn_chunk(int chunk)
{
    if (g_RespawnChunks < 0) {
        // The setting comes from the current stage's own file and is kept after the first read, so
        // the race info has to be filled before the first call.
        const std::string file = g_RaceInfo.stages.empty()
                                     ? std::string()
                                     : g_RaceInfo.stages[static_cast<std::size_t>(g_RaceInfo.etappe)].name + ".ini";
        CQuorSettings back("NrOfChunksBackOnRespawn", "Surfaces", 6, file);
        g_RespawnChunks = back.GetInt();
    }
    return rceng_wrap_chunk(chunk - g_RespawnChunks);
}

// The scale refresh covers all registered cars; the respawn test covers only the player and the
// opponents.
void respawn_cars()
{
    refresh_car_scales();
    const auto check_car = [](int index) {
        if (index < 0)
            return;
        const c_obj_main& o = main_objects[index];
        for (int w = 0; w < 4; ++w) {
            // One wheel with this value is enough. Returning at once keeps a car with several such
            // wheels from being moved more than once.
            if (o.m_sub_values[w] == 10) {
                reposition_on_road(index, get_respawn_chunk(o.m_chunk), 0);
                return;
            }
        }
    };
    check_car(g_player_object);
    for (int r = 0; r < get_nr_opponents(); ++r)
        check_car(seam_get_racer_object(r));
}

void update_car_surface_particles(int index)
{
    // The test for a negative index is needed as well: if there is no player object and both
    // values are -1, the comparison alone would let the call through.
    if (index < 0 || index != g_player_object)
        return;
    const c_obj_main& o = main_objects[index];
    // The absolute value lets a car in reverse throw up particles too.
    if (std::fabs(o.m_velocity.z) < 3.0f)
        return;
    // A name that is not found gives -1, which max turns into vehicle 0, so the wheel position
    // then comes from the first vehicle.
    const CVehicleData& data =
        g_VehicleDataList.GetVehicle(std::max(0, g_VehicleDataList.FindVehicleIndex(racer_name(player_info.car_type))));
    const D3DVECTOR rear = get_rear_wheel_position(data.m_CarType);
    // Wheel 2 sits on the negative x side and wheel 3 on the positive, as in InitCarPhysics. Each
    // wheel uses its own surface value, so one can throw grass while the other throws nothing.
    spawn_surface_particles(o.m_sub_values[2], index, {-rear.x, rear.y, rear.z});
    spawn_surface_particles(o.m_sub_values[3], index, rear);
}

// Maps a surface value to particle systems attached to the object at the given position. Kinds 3
// and 4 start two systems, 5 to 7 start one, and any other value starts none.
void spawn_surface_particles(int kind, int index, const D3DVECTOR& position)
{
    std::vector<const char*> names;
    switch (kind) {
    case 3:
        names = {"Grass3", "Grass4"};
        break;
    case 4:
        names = {"Grass1", "Grass2"};
        break;
    case 5:
        names = {"Water1"};
        break;
    case 6:
        names = {"Water2"};
        break;
    case 7:
        names = {"Sand"};
        break;
    default:
        return;
    }
    for (const char* name : names) {
        const bool made = seam_create_particle_system(name, index, position);
        check(made, "newSystem", __LINE__);
    }
}

D3DVECTOR get_subobject_position(int index, int n)
{
    return d3d_get_object(main_objects[index].get_sub_object(n)).position;
}

// The answer depends on which way the car points, not on where it stands across the road. The road
// direction runs from the lane 0 waypoint of the car's chunk to its first valid successor.
int car_on_forward_side(int index)
{
    const c_obj_main& o = main_objects[index];
    const int driving = g_RaceInfo.driving_flag;
    // Side 1 is chosen when direction and driving flag agree: direction 1 with flag 1, or
    // direction 0 with flag 0. Direction 1 with flag 0 gives side 0.
    const int side = (g_RaceInfo.direction != 0 && driving == 1) || (g_RaceInfo.direction == 0 && driving != 1) ? 1 : 0;
    const int w = rceng_get_waypoint_index(o.m_chunk, 0, side);
    const c_waypoint& wp = g_driver_map[w];
    int next = -1;
    for (int k = 0; k < 3 && next < 0; ++k)
        if (wp.m_links[k] >= 0)
            next = wp.m_links[k];
    if (next < 0)
        fatal_error("(%s):%d Waypoint %d on chunk %d has no successor", kSource, __LINE__, w, o.m_chunk);
    const D3DVECTOR& a = wp.m_position;
    const D3DVECTOR& b = g_driver_map[next].m_position;
    const D3DMATRIX& m = d3d_get_object(o.m_object3d).world;
    // Dot product in the ground plane of the road direction and the third matrix row, the car's
    // forward axis. For a road step of (0, 10) and a car with _33 = -1 it is -10, so the result is
    // 0. A car exactly across the road gives 0 and counts as forward.
    const float dot = (b.x - a.x) * m._31 + (b.z - a.z) * m._33;
    return dot >= 0.0f ? 1 : 0;
}

// Returns the state kept here to its starting values, so names begin at "Veh0" again and the lists
// and settings are read anew. The shadow object is only forgotten, not freed;
// free_car_shadow_object has to come first if one exists.
void reset_car_objects_for_tests()
{
    g_VehicleCounter = 0;
    g_NoAgentGroup = 0;
    g_RespawnChunks = -1;
    g_ScaledCars.clear();
    racerNames.clear();
    g_CarShadowObject = -1;
    g_WheelCollisionGroup = 0;
}
