/*
 * Attaches a car's wheels, lights, window and cop lights to its main object as sub-objects, then
 * updates their matrices, glow and reflection. The init functions read positions from the car file
 * by car type and append sub-objects. The update functions find them by fixed number: 0 to 3 are
 * wheels, 4 to 7 lights, 8 the window, 9 and 10 the cop lights, so the init calls must run in that
 * order. Wheel and exhaust positions are cached between calls, and g_StartSequenceStep decides
 * when the resting wheel height is learned.
 */
#include "game/cars/car_subobjects.hpp"
#include "game/cars/path_car_vehicles.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dx3d/mesh.hpp"
#include "dx3d_anim/frames.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/camera.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/player.hpp"
#include "game/cars/stand_in_car_parts.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/cars/upgrades.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/cameras.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_display.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_racers.hpp"
#include "game/race/vehicle_data.hpp"
#include "physics/vehicle.hpp"
#include "plat/rand.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

// Read by update_car_wheels: at step 3 it stores the mean wheel height on the vehicle, at step 4
// it may take that mean as the stable height.
int g_StartSequenceStep = 0;

namespace {

constexpr const char* kSource = "car_subobjects.cpp";
// Angle units in a full turn, so 2048 is a half turn and 1024 a quarter.
constexpr int kAngleUnits = 4096;
// A wheel near a chunk's edge stands on the next or the previous chunk's triangles.
constexpr int kSurfaceSearchRadius = 1;
// Empty until the first get_exhaust_position call, then kept until reset_car_subobjects_for_tests
// clears it.
std::optional<D3DVECTOR> g_Exhaust;
// The wheel positions of each car type, read once (the surface particles ask every frame).
std::map<int, wheel_positions> g_WheelPositions;

// Reports a failed condition and goes on if the handler returns, so callers still have to deal
// with the bad value themselves.
void check(bool condition, const char* text, int line, const std::string& message = std::string())
{
    if (!condition)
        GetAssertHandler()(text, kSource, line, message);
}

// The vectors of a CARS.INI position line: numbers split at "," and ";", three at a time.
std::vector<D3DVECTOR> read_vectors(const char* section, int car_type, const char* def)
{
    CQuorSettings s(std::to_string(car_type), section, def, config_files().GetFileName(kCarConfigurations));
    std::vector<std::string> tokens;
    CString::Tokenize(s.GetString(), ",;", tokens);
    std::vector<D3DVECTOR> vectors;
    // A trailing group of fewer than three numbers is dropped: seven tokens give i = 0 and 3, so
    // two vectors.
    for (std::size_t i = 0; i + 2 < tokens.size(); i += 3)
        vectors.push_back({StringToFloat(tokens[i]), StringToFloat(tokens[i + 1]), StringToFloat(tokens[i + 2])});
    return vectors;
}

wheel_positions read_pair(const char* section, int car_type, const char* def)
{
    const std::vector<D3DVECTOR> v = read_vectors(section, car_type, def);
    check(v.size() == 2, "vectors.Count() == 2", __LINE__);
    // Too few vectors give an empty pair; with more than two, the first two are used.
    if (v.size() < 2)
        return {};
    return {v[0], v[1]};
}

bool alpha_blending()
{
    return g_GfxOptions.alpha_blending != 0;
}

// Drawn only with alpha blending on and the display-mode flag set.
unsigned char glow_visible()
{
    return alpha_blending() && g_HiColourMode ? 1 : 0;
}

c_3dobject& sub(int index, int n)
{
    return d3d_get_object(main_objects[index].get_sub_object(n));
}

// Counts upward from frame 0 until find_anim_frame returns null, so a gap in the numbering would
// end the count there.
int frame_count_of(int anim)
{
    int n = 0;
    while (find_anim_frame(anim, n) != nullptr)
        ++n;
    return n;
}

// Gives the animation of the car's own 3D object, whose frames also supply the wheels (1), the
// window (2) and the lights (3 and 4). The car type is only checked for being negative.
int car_animation(int car_type, int index)
{
    if (car_type < 0)
        fatal_error("%s[%d] : Illegal car type (%d) \n", kSource, __LINE__, car_type);
    return d3d_get_object(main_objects[index].m_object3d).animation;
}

D3DVECTOR row2(const D3DMATRIX& m)
{
    return {m._31, m._32, m._33};
}

float dot(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Dynamics type and upgrade level of a car's wheels; false when its wheels are not clamped.
bool wheel_dynamics(int index, int& type, int& level)
{
    // Three sources are tried in turn: the player's car by racer name, an AI agent, then a path
    // car.
    if (index == g_player_object) {
        const int car = player_info.car_type;
        const int v = g_VehicleDataList.FindVehicleIndex(racer_name(car));
        if (v < 0)
            return false;
        type = g_VehicleDataList.GetVehicle(v).m_DynamicsType;
        level = get_car_upgrade_level(car);
        return true;
    }
    const int agent = seam_ai_fsm_index(index);
    if (agent >= 0) {
        type = seam_ai_dynamics_type(agent);
        // Only agents 0 to 7 are looked up as racers for an upgrade level; higher agents run at
        // level 0.
        level = agent < 8 ? get_car_upgrade_level(seam_get_racer_car(agent)) : 0;
        return type >= 0;
    }
    // Path cars run at level 0, and their vehicle number has to lie inside the vehicle list before
    // it is used as an index.
    const int vehicle = g_PathCarVehicles.FindVehicle(index);
    level = 0;
    if (vehicle < 0 || vehicle >= g_VehicleDataList.Count())
        return false;
    type = g_VehicleDataList.GetVehicle(vehicle).m_DynamicsType;
    return type >= 0;
}

// Decides which cars get a surface lookup per wheel in update_car_wheels.
bool is_player_or_racer(int index)
{
    if (index == g_player_object)
        return true;
    for (int r = 0; r < get_nr_opponents(); ++r)
        if (seam_get_racer_object(r) == index)
            return true;
    return false;
}

} // namespace

wheel_positions get_wheel_positions(int car_type)
{
    if (const auto kept = g_WheelPositions.find(car_type); kept != g_WheelPositions.end())
        return kept->second;
    const std::vector<D3DVECTOR> v = read_vectors("WHEEL_POSITIONS", car_type, "7.5,0.0,13.13,7.5,0.0,-15.82");
    check(v.size() == 2, "vectors.Count() == 2", __LINE__);
    if (v.size() < 2)
        return {}; // a broken line is read (and reported) again at every call
    const wheel_positions p{v[0], v[1]};
    // A line with more than two vectors is still used but not kept, so it is read and reported
    // again at the next call.
    if (v.size() == 2)
        g_WheelPositions.emplace(car_type, p);
    return p;
}

D3DVECTOR get_rear_wheel_position(int car_type)
{
    return get_wheel_positions(car_type).rear;
}

// The file gives one front and one rear light; init_car_lights negates x to place the other side.
wheel_positions get_light_positions(int car_type)
{
    return read_pair("LIGHT_POSITIONS", car_type, "0.0,0.0,0.0,0.0,0.0,0.0");
}

wheel_positions get_cop_light_positions(int car_type)
{
    const std::vector<D3DVECTOR> v = read_vectors("COP_LIGHTS_POSITIONS", car_type, "3.2,15.0,-2.8");
    check(v.size() == 1, "( vectors.Count() == 1 )", __LINE__,
          "Number of parameters for coplight " + std::to_string(car_type) + " is incorrect (CARS.INI)");
    if (v.empty())
        return {};
    // One vector gives both lights, mirrored in x: 3.2,15.0,-2.8 becomes front (-3.2, 15.0, -2.8)
    // and rear (3.2, 15.0, -2.8). The absolute value keeps the negative side first whatever sign
    // the file uses.
    const float x = std::fabs(v[0].x);
    return {{-x, v[0].y, v[0].z}, {x, v[0].y, v[0].z}};
}

D3DVECTOR get_exhaust_position(int car_type)
{
    if (!g_Exhaust) {
        const std::vector<D3DVECTOR> v = read_vectors("EXHAUST_POSITION", car_type, "4.0,4.0,-20.0");
        check(v.size() == 1, "vectors.Count() == 1", __LINE__);
        g_Exhaust = v.empty() ? D3DVECTOR{} : v[0];
    }
    return *g_Exhaust;
}

// The order of these calls fixes the sub-object numbers the update functions rely on, which holds
// only if the car has no sub-objects yet.
void init_car_subobjects(int car_type, int index)
{
    init_car_wheels(car_type, index);
    init_car_lights(car_type, index);
    init_car_window(car_type, index);
}

void init_car_wheels(int car_type, int index)
{
    const int anim = car_animation(car_type, index);
    // Frame 1 is the wheel, so the animation needs at least two frames.
    if (frame_count_of(anim) <= 1)
        fatal_error("%s[%d] : car type (%d) doesn't have wheels \n", kSource, __LINE__, car_type);
    const wheel_positions p = get_wheel_positions(car_type);
    c_obj_main& o = main_objects[index];
    // Added as front -x, front +x, rear -x, rear +x. update_car_wheels copies physics wheel w to
    // sub-object w and update_wheel_rotation steers 0 and 1, so this order must match both.
    o.add_sub_object(index, anim, 1, -p.front.x, p.front.y, p.front.z, 0, 0, 0);
    o.add_sub_object(index, anim, 1, p.front.x, p.front.y, p.front.z, 0, 0, 0);
    o.add_sub_object(index, anim, 1, -p.rear.x, p.rear.y, p.rear.z, 0, 0, 0);
    o.add_sub_object(index, anim, 1, p.rear.x, p.rear.y, p.rear.z, 0, 0, 0);
    // These values later hold the surface under each wheel; 0 is also what get_wheel_surface
    // returns when it finds none.
    for (int w = 0; w < 4; ++w)
        o.m_sub_values[w] = 0;
}

void init_car_lights(int car_type, int index)
{
    const int anim = car_animation(car_type, index);
    const int frames = frame_count_of(anim);
    // Frame 3 is the front light and frame 4 the rear one, so five frames are needed in all.
    if (frames <= 3)
        fatal_error("%s[%d] : car type (%d) doesn't have front lights \n", kSource, __LINE__, car_type);
    if (frames == 4)
        fatal_error("%s[%d] : car type (%d) doesn't have rear lights \n", kSource, __LINE__, car_type);
    const wheel_positions p = get_light_positions(car_type);
    c_obj_main& o = main_objects[index];
    const float half = kAngleUnits / 2;
    // Taken before the lights are added, so the alpha loop below touches just the four new ones.
    const int first = o.m_sub_count;
    // The front lights are turned by 2048 units about y, half a turn, so they face opposite to the
    // rear ones.
    o.add_sub_object(index, anim, 3, -p.front.x, p.front.y, p.front.z, 0, half, 0);
    o.add_sub_object(index, anim, 3, p.front.x, p.front.y, p.front.z, 0, half, 0);
    o.add_sub_object(index, anim, 4, -p.rear.x, p.rear.y, p.rear.z, 0, 0, 0);
    o.add_sub_object(index, anim, 4, p.rear.x, p.rear.y, p.rear.z, 0, 0, 0);
    if (alpha_blending())
        for (int n = first; n < first + 4; ++n)
            sub(index, n).alpha = 2;
}

void init_car_window(int car_type, int index)
{
    const int anim = car_animation(car_type, index);
    if (frame_count_of(anim) < 3)
        fatal_error("%s[%d] : car type (%d) doesn't have a window \n", kSource, __LINE__, car_type);
    const int mesh = find_anim_frame(anim, 2)->mesh;
    const int reflect = seam_find_anim_name_index("CAR_REFLECT");
    const frame3d_t* rf = reflect >= 0 ? find_anim_frame(reflect, 0) : nullptr;
    c_obj_main& o = main_objects[index];
    // Added by mesh number because it pairs the car's window mesh with the texture of another
    // animation; -1 is passed when CAR_REFLECT or its first frame is absent.
    o.add_sub_object_mesh(index, mesh, rf != nullptr ? rf->texture : -1, 0, 0, 0, 0, 0, 0);
    if (alpha_blending())
        sub(index, o.m_sub_count - 1).alpha = 1;
    normalise_texture_coords(mesh);
}

// Has to run after init_car_subobjects, since update_cop_lights expects the pair at 9 and 10.
// Returns the 3D object number of the second light.
int init_cop_lights(int car_type, int index)
{
    const wheel_positions p = get_cop_light_positions(car_type);
    const int anim = seam_find_anim_name_index("COPLIGHTS");
    // A random start angle from 1024 to 2047 units keeps cars from all spinning in step; the two
    // lights of one car stay half a turn apart.
    const float phase = static_cast<float>(1024 + plat::crt_rand() % 1024);
    c_obj_main& o = main_objects[index];
    o.add_sub_object(index, anim, 0, p.front.x, p.front.y, p.front.z, 0, kAngleUnits / 2 + phase, 0);
    o.add_sub_object(index, anim, 1, p.rear.x, p.rear.y, p.rear.z, 0, phase, 0);
    if (alpha_blending()) {
        sub(index, o.m_sub_count - 2).alpha = 2;
        sub(index, o.m_sub_count - 1).alpha = 2;
    }
    return o.get_sub_object(o.m_sub_count - 1);
}

void update_car_subobjects(int index, int queue)
{
    update_car_wheels(index);
    update_car_light_glow(index, queue);
    update_window_reflection(index);
}

// Limits how far a wheel strays from its stable height, then adds the drawing offset, which the
// limits do not cover. With y 5, stable 3, offset 0.5 and limits -1 to 1, the deviation 2 becomes
// 1 and the result is 4.5. Raising hi to at least lo keeps std::clamp defined.
float clamp_wheel_height(float y, float stable, float offset, float lo, float hi)
{
    return std::clamp(y - stable, lo, std::max(lo, hi)) + stable + offset;
}

// Brings the physics wheels into the car's local space, limits their height and looks up the
// surface below them. Objects whose physics is not a VehicleObject are left as they are.
void update_car_wheels(int index)
{
    c_obj_main& o = main_objects[index];
    auto* v = dynamic_cast<VehicleObject*>(o.m_physics);
    if (v == nullptr)
        return;
    const c_3dobject& body = d3d_get_object(o.m_object3d);
    D3DMATRIX rot = body.world;
    // The translation is removed because the car's position is subtracted from each wheel instead;
    // for a pure rotation the transpose is then the inverse.
    rot._41 = rot._42 = rot._43 = 0.0f;
    D3DMATRIX map;
    d3d_matrix_transpose(map, rot);
    // A zero scale counts as 1, which keeps the divisions below defined.
    const float sx = body.scale.x != 0 ? body.scale.x : 1, sy = body.scale.y != 0 ? body.scale.y : 1,
                sz = body.scale.z != 0 ? body.scale.z : 1;
    d3d_matrix_scale_rows(map, 1.0f / sx, 1.0f / sy, 1.0f / sz);
    const D3DVECTOR car = v->GetPosition();

    int type = -1, level = 0;
    const bool clamp = wheel_dynamics(index, type, level);
    float mean = 0.0f;
    D3DMATRIX poses[4];
    for (int w = 0; w < 4; ++w) {
        const D3DMATRIX wm = v->GetWheel(w)->GetMatrix();
        D3DMATRIX rel = wm;
        rel._41 -= car.x;
        rel._42 -= car.y;
        rel._43 -= car.z;
        d3d_matrix_multiply(poses[w], map, rel); // rel x map
        // The mean uses the height relative to the car along the world's y axis, not the local
        // pose.
        mean += wm._42 - car.y;
    }
    if (clamp) {
        vehicle_dynamics_data& d = get_vehicle_dynamics(type);
        // Step 3 stores the mean on the vehicle at each update; step 4 copies it into the dynamics
        // data only while that still holds 0, which stands for not yet set.
        if (g_StartSequenceStep == 3)
            v->SetMeanWheelHeight(mean * 0.25f);
        else if (g_StartSequenceStep == 4 && d.stable_wheel_position == 0.0f)
            d.stable_wheel_position = v->GetMeanWheelHeight();
        for (D3DMATRIX& l : poses)
            l._42 = clamp_wheel_height(l._42, d.stable_wheel_position, d.graphical_wheel_offset,
                                       level_value(d.min_wheel_deviation, level),
                                       level_value(d.max_wheel_deviation, level));
    }
    const bool surfaces = is_player_or_racer(index);
    for (int w = 0; w < 4; ++w) {
        // The matrix is written directly; a later update_matrix() on the wheel would rebuild it
        // from the angles.
        sub(index, w).world = poses[w];
        o.m_sub_values[w] = surfaces ? get_wheel_surface(w, index, v) : 0;
    }
}

// Finds u and v at p from barycentric weights in the x-z plane; heights are ignored. For corners
// (0,0), (4,0), (0,4) and p (1,1) the weights are 8/16, 4/16 and 4/16.
void interpolate_surface_uv(const D3DVECTOR& p, const D3DVECTOR q[3], const float uv[3][2], float& u, float& v)
{
    float weight[3];
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const D3DVECTOR& a = q[(i + 1) % 3];
        const D3DVECTOR& b = q[(i + 2) % 3];
        const float lx = b.x - a.x, lz = b.z - a.z;
        const float len = std::sqrt(lx * lx + lz * lz);
        // The distance from the line through the other two, over the vertex's own
        // distance from it: the vertex's barycentric weight.
        const float own = std::fabs((q[i].x - a.x) * lz - (q[i].z - a.z) * lx);
        // A triangle with no area in this plane gives weight 0 instead of a division by zero.
        weight[i] = len > 0.0f && own > 0.0f ? std::fabs((p.x - a.x) * lz - (p.z - a.z) * lx) / own : 0.0f;
        sum += weight[i];
    }
    u = v = 0.0f;
    if (sum <= 0.0f)
        return;
    for (int i = 0; i < 3; ++i) {
        // Absolute distances make the sum exceed 1 when p lies outside the triangle; dividing by
        // it keeps u and v within the range of the corners' values.
        u += uv[i][0] * weight[i] / sum;
        v += uv[i][1] * weight[i] / sum;
    }
}

// Returns the road grid's value under a wheel. 0 also stands for a null vehicle, a chunk out of
// range or no usable triangle, so a caller cannot tell these from a grid value of 0.
int get_wheel_surface(int wheel, int index, VehicleObject* vehicle)
{
    check(vehicle != nullptr, "a_pVehicle != 0", __LINE__);
    if (vehicle == nullptr)
        return 0;
    const int chunk = main_objects[index].m_chunk;
    if (chunk < 0 || chunk >= g_road.chunk_count())
        return 0;
    const D3DVECTOR p = vehicle->GetWheel(wheel)->GetPosition();
    // The search gets a copy of the chunk number, so the car's own m_chunk stays unchanged when a
    // neighbour matches.
    int found = chunk;
    CTriangle t;
    const int kind = find_triangle_near_chunk(&found, kSurfaceSearchRadius, p, &t);
    if (kind < 0 || kind > 3)
        return 0;
    D3DVECTOR q[3];
    float uv[3][2];
    for (int k = 0; k < 3; ++k) {
        q[k] = {t.m_Vertices[k].x, t.m_Vertices[k].y, t.m_Vertices[k].z};
        uv[k][0] = t.m_Vertices[k].tu;
        uv[k][1] = t.m_Vertices[k].tv;
    }
    float u = 0.0f, v = 0.0f;
    interpolate_surface_uv(p, q, uv, u, v);
    check(u >= 0.0f && u <= 1.0f, "(up >= 0.0f) && (up <= 1.0f)", __LINE__);
    check(v >= 0.0f && v <= 1.0f, "(vp >= 0.0f) && (vp <= 1.0f)", __LINE__);
    // The road keeps its grids in texture order road, land, rail, extra.
    static constexpr int kGrid[4] = {0, 1, 3, 2};
    // Kinds 0 and 1 equal their grid number, while kind 2 reads grid 3 and kind 3 reads grid 2.
    return g_road.m_grids[kGrid[kind]].GetValue(u, v);
}

// c is the camera's viewing direction and f the way the light faces, so the light shows when the
// two oppose each other by more than 0.6. For unit vectors, d = -1 gives (1 - 0.6) * 3.5 = 1.4,
// while d = -0.5 gives 0.
float light_glow_size(const D3DVECTOR& c, const D3DVECTOR& f)
{
    const float d = dot(c, f);
    const float g = ((d > 0.0f ? 0.0f : std::fabs(d)) - 0.6f) * 3.5f;
    return g < 0.0f ? 0.0f : g;
}

namespace {

// The active game camera's orientation (row 2 the direction it looks in) and eye; before
// the race has made its cameras, the identity and the origin.
D3DMATRIX camera_orientation()
{
    if (game_cameras_made())
        return active_camera().m_orientation;
    D3DMATRIX m;
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DVECTOR camera_position()
{
    return game_cameras_made() ? active_camera().m_position : D3DVECTOR{};
}

// Sizes and spins four lights from first on, two front ones and then two rear ones. needed is the
// number of sub-objects the object must have, so one without lights stops here instead of being
// indexed past its count.
void update_glows(int index, int first, int needed, int queue)
{
    c_obj_main& o = main_objects[index];
    if (o.m_sub_count < needed)
        fatal_error("%s[%d] : object (%d) doesn't have lights subobjects\n", kSource, __LINE__, index);
    const D3DVECTOR c = row2(camera_orientation());
    const D3DVECTOR f = row2(d3d_get_object(o.m_object3d).world);
    for (int n = first; n < first + 4; ++n) {
        const bool rear = n >= first + 2;
        // Rear lights face backwards, so the car's direction is negated for them.
        const float g = light_glow_size(c, rear ? D3DVECTOR{-f.x, -f.y, -f.z} : f);
        c_3dobject& s = sub(index, n);
        // The glow turns as it grows: at size 1.4 the angle is 2100 units, a little over half a
        // turn.
        s.angles.z = g * 1500.0f;
        s.scale = {g, g, g};
        s.update_matrix();
        // Front lights are never queued here; rear ones are when the caller asks for it.
        if (queue != 0 && rear)
            seam_add_alpha_object(o.get_sub_object(n));
        s.visible = glow_visible();
    }
}

} // namespace

void update_car_light_glow(int index, int queue)
{
    update_glows(index, 4, 8, queue);
}

// Here the lights are the object's first four sub-objects, with no wheels before them.
void update_traffic_light_glow(int index, int queue)
{
    update_glows(index, 0, 4, queue);
}

// Spins the two cop lights and sizes their glow by how closely they point along the view, toward
// the camera or away from it.
void update_cop_lights(int index, int visible)
{
    c_obj_main& o = main_objects[index];
    if (o.m_sub_count < 11)
        fatal_error("%s[%d] : object (%d) doesn't have lights subobjects\n", kSource, __LINE__, index);
    const D3DVECTOR c = row2(camera_orientation());
    const D3DMATRIX& car = d3d_get_object(o.m_object3d).world;
    for (int n = 9; n <= 10; ++n) {
        c_3dobject& s = sub(index, n);
        // The step is cut to whole units: a frame of 1/64 second gives 93.75, so 93 units.
        s.angles.y += static_cast<float>(static_cast<int>(g_timer.get_frame_time() * 6000.0f));
        // The glow scale of the last call, which may be 0, has to leave the matrix first, or it
        // would distort the direction measured below.
        s.scale = {1, 1, 1};
        s.update_matrix();
        D3DMATRIX world;
        d3d_matrix_multiply(world, car, s.world); // the light's own matrix, then the car's
        // For unit vectors, a light exactly along the view gets (1 - 0.6) * 12 = 4.8.
        const float g = std::max(0.0f, (std::fabs(dot(row2(world), c)) - 0.6f) * 12.0f);
        s.scale = {g, g, g};
        s.update_matrix();
        s.visible = visible != 0 && glow_visible() != 0 ? 1 : 0;
    }
}

// Divides the texture coordinates so that the largest u and v become 1, with one divisor for both
// vertex lists: tu values 0.5 and 2 become 0.25 and 1. The maxima start at 0, so a mesh without
// positive coordinates is divided by 1 and stays as it was.
void normalise_texture_coords(int mesh)
{
    c_mesh& m = d3d_get_mesh(mesh);
    float mu = 0.0f, mv = 0.0f;
    for (const plat::D3DLVERTEX& v : m.lvertices) {
        mu = std::max(mu, v.tu);
        mv = std::max(mv, v.tv);
    }
    for (const plat::D3DVERTEX& v : m.vertices) {
        mu = std::max(mu, v.tu);
        mv = std::max(mv, v.tv);
    }
    if (mu == 0.0f)
        mu = 1.0f;
    if (mv == 0.0f)
        mv = 1.0f;
    for (plat::D3DLVERTEX& v : m.lvertices) {
        v.tu /= mu;
        v.tv /= mv;
    }
    for (plat::D3DVERTEX& v : m.vertices) {
        v.tu /= mu;
        v.tv /= mv;
    }
}

// Recomputes the reflection for the player's car only; for other cars just the matrix and
// visibility are refreshed.
void update_window_reflection(int index)
{
    c_obj_main& o = main_objects[index];
    if (o.m_sub_count < 9)
        fatal_error("%s[%d] : object (%d) doesn't have window subobject\n", kSource, __LINE__, index);
    c_3dobject& window = sub(index, 8);
    if (index == g_player_object) {
        // A sub-object of kind 1 carries its mesh number itself; otherwise the mesh comes from
        // frame 2, the window.
        const int mesh_number = window.kind == 1 ? window.mesh : find_anim_frame(window.animation, 2)->mesh;
        c_mesh& mesh = d3d_get_mesh(mesh_number);
        // The loop below reads one normal per vertex, so they are computed when the mesh has too
        // few.
        if (mesh.normals.size() < static_cast<std::size_t>(mesh.vertex_count()))
            mesh.compute_normals();
        const D3DMATRIX& car = d3d_get_object(o.m_object3d).world;
        const D3DVECTOR e = camera_position();
        for (int i = 0; i < mesh.vertex_count(); ++i) {
            plat::D3DLVERTEX& vx = mesh.lvertex(i);
            D3DVECTOR p, n;
            d3d_transform_point(p, {vx.x, vx.y, vx.z}, car);
            d3d_rotate_vector(n, mesh.normals[static_cast<std::size_t>(i)], car);
            D3DVECTOR d{p.x - e.x, p.y - e.y, p.z - e.z};
            const float len = std::sqrt(dot(d, d));
            if (len > 0.0f)
                d = {d.x / len, d.y / len, d.z / len};
            // Mirrors the view ray at the normal, r = d - 2(d.n)n. With d (0,0,1) and n (0,0,-1),
            // k is -2 and r is (0,0,-1), so tu is 0.5 and tv is 0. For unit vectors the halving
            // and shift map -1..1 to 0..1.
            const float k = 2.0f * dot(d, n);
            vx.tu = (d.x - k * n.x) * 0.5f + 0.5f;
            vx.tv = (d.z - k * n.z) * 0.5f + 0.5f;
        }
    }
    window.update_matrix();
    window.visible = glow_visible();
}

// Turns the wheels through their angles, from the car's velocity and steering, where
// update_car_wheels sets their matrices from the physics. Both write the same four sub-objects, so
// the later call decides the matrix.
void update_wheel_rotation(int index)
{
    c_obj_main& o = main_objects[index];
    if (o.m_sub_count < 4)
        fatal_error("%s[%d] : object (%d) doesn't have wheel subobjects\n", kSource, __LINE__, index);
    const c_3dobject& w0 = sub(index, 0);
    const int mesh_number = w0.kind == 1 ? w0.mesh : find_anim_frame(w0.animation, w0.frame)->mesh;
    c_mesh& mesh = d3d_get_mesh(mesh_number);
    mesh.compute_bounds();
    const float r = std::fabs(mesh.bounds.corners[0].y);
    const float t = g_timer.get_frame_time();
    // A mesh whose first corner has height 0 gives no turn instead of a division by zero.
    const float turn = r > 0.0f ? t * (kAngleUnits / (2.0f * r)) * o.m_velocity.z : 0.0f;
    for (int w = 0; w < 4; ++w) {
        c_3dobject& s = sub(index, w);
        s.angles.x -= turn;
        // Sub-objects 0 and 1 are the front wheels. A steering value of 1 gives 400 units, about
        // 35 degrees; the limit of 500 is about 44.
        if (w < 2)
            s.angles.y = std::clamp(seam_car_steering(index) * 400.0f, -500.0f, 500.0f);
        s.update_matrix();
    }
}

// Empties both caches, so the next position lookups read the car file again.
void reset_car_subobjects_for_tests()
{
    g_Exhaust.reset();
    g_WheelPositions.clear();
    g_StartSequenceStep = 0;
}
