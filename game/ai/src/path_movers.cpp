// The scripted movers of the stage's paths: objects that move along a path one step a
// frame without physics or AI (a moving object, the train, the helicopter, the plane and a
// traffic car that drives its path again and again).
#include <cmath>

#include "dx3d/mesh.hpp"
#include "engine/frame_sections.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/ai/path_objects.hpp"
#include "game/ai/traffic.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/race/vehicle_data.hpp"
#include "plat/rand.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr float kMoverPi = 3.14159265358979323846f;
constexpr float kMoverAngleUnits = 4096.0f;
constexpr float kRotorTurn = 512.0f;

// An animation by name; one that is not loaded shows animation 0.
int mover_animation(const char* name)
{
    const int anim = seam_find_anim_name_index(name);
    return anim < 0 ? 0 : anim;
}

int mover_player_chunk()
{
    const int player = player_info.object;
    if (player < 0 || player >= main_objects.size())
        return 0;
    return main_objects[player].m_chunk;
}

// The chunk holding the point, searched from the player's chunk.
int mover_chunk_of(const D3DVECTOR& at)
{
    const int chunks = g_road.chunk_count();
    if (chunks <= 0)
        return 0;
    int from = mover_player_chunk();
    if (from < 0 || from >= chunks)
        from = 0;
    return g_road.find_chunk(from, at.x, at.y, at.z);
}

// A main object of the animation, switched off, with a sound source of the type (none
// for an empty type), stored in the path.
int make_mover(int path, int anim, const char* sound)
{
    const int object = add_main_object(0, 0, 0, 0, 0, 0, anim, 0, nullptr, 0, -1);
    c_obj_main& o = main_objects[object];
    o.m_active = 0;
    if (sound != nullptr)
        o.m_sound_source = seam_create_object_sound_source(object, sound);
    g_paths[check_path_index(path)].object = object;
    return object;
}

void check_traffic_types()
{
    if (g_TrafficTypeCount <= 0)
        fatal_error("%s (%d) No traffic types available", __FILE__, __LINE__);
}

// A random traffic type's vehicle.
const CVehicleData& random_traffic_vehicle()
{
    check_traffic_types();
    const int type = plat::crt_rand() % g_TrafficTypeCount;
    return g_VehicleDataList.FindVehicle(g_TrafficTypes[type].vehicle);
}

int start_mover(int path, int recycle)
{
    const path_info& p = g_paths[check_path_index(path)];
    if (p.object >= 0)
        main_objects[p.object].m_active = 1;
    path_follower f;
    f.running = 1;
    f.tension = 0.5f;
    f.object = p.object;
    f.spare = -1;
    f.path = path;
    f.recycle = recycle;
    f.loop = 0;
    start_path_object(f);
    return 1;
}

// The follower is finished once the player's car is in the path's end chunk (0: never).
int mover_finished(path_follower& f)
{
    const int end = g_paths[f.path].end_chunk;
    if (end != 0 && end == mover_player_chunk()) {
        f.running = 0;
        return 1;
    }
    return 0;
}

int move_facing_path(path_follower& f, bool sound)
{
    check_path_index(f.path);
    const int object = f.object;
    if (object < 0)
        return mover_finished(f);
    if (sound)
        seam_handle_object_sound(object, 1);
    c_obj_main& o = main_objects[object];
    o.m_chunk = mover_player_chunk();
    const int t = f.current_step;
    if (t < f.total_steps - 2) {
        const D3DVECTOR a = get_path_position(f.path, f.total_steps, t, f.tension, f.loop);
        const D3DVECTOR b = get_path_position(f.path, f.total_steps, t + 1, f.tension, f.loop);
        const float yaw = std::atan2(b.z - a.z, b.x - a.x);
        ++f.current_step;
        c_3dobject& d = d3d_get_object(o.m_object3d);
        o.set_orientation(d.angles.x, (yaw - kMoverPi / 2) * kMoverAngleUnits / (2 * kMoverPi), d.angles.z);
        d.position = a;
        d.update_matrix();
    }
    return mover_finished(f);
}

float vector_length(const D3DVECTOR& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The 3D object's rotation rows become R, Up, F for the direction from a to b (F along
// it, R level and at right angles to it, Up = F x R, all of unit length) and its
// translation `at`; false (nothing changed) when a and b coincide or the path is vertical.
bool face_along(c_3dobject& d, const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& at)
{
    D3DVECTOR f{b.x - a.x, b.y - a.y, b.z - a.z};
    const float fl = vector_length(f);
    if (fl < 1e-6f)
        return false;
    f = {f.x / fl, f.y / fl, f.z / fl};
    D3DVECTOR r{f.z, 0.0f, -f.x};
    const float rl = vector_length(r);
    if (rl < 1e-6f)
        return false;
    r = {r.x / rl, 0.0f, r.z / rl};
    const D3DVECTOR up{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    D3DMATRIX& m = d.world;
    m._11 = r.x, m._12 = r.y, m._13 = r.z, m._14 = 0.0f;
    m._21 = up.x, m._22 = up.y, m._23 = up.z, m._24 = 0.0f;
    m._31 = f.x, m._32 = f.y, m._33 = f.z, m._34 = 0.0f;
    m._41 = at.x, m._42 = at.y, m._43 = at.z, m._44 = 1.0f;
    // The matrix is set here, not rebuilt from the angles before drawing.
    d.matrix_mode = 2;
    return true;
}

void turn_sub_object(const c_obj_main& o, int n, float D3DVECTOR::*axis)
{
    if (n >= o.m_sub_count || o.m_sub_objects[n] < 0)
        return;
    c_3dobject& s = d3d_get_object(o.m_sub_objects[n]);
    s.angles.*axis = std::fmod(s.angles.*axis + kRotorTurn, kMoverAngleUnits);
    s.update_matrix();
}

} // namespace

void init_rond_path(int path)
{
    make_mover(path, mover_animation("e00_rond"), nullptr);
}

void init_train_path(int path)
{
    make_mover(path, mover_animation("C_TREIN"), "TRAIN");
}

void init_heli_path(int path)
{
    if (path < 0 || path >= g_path_count)
        fatal_error("%s (%d) Path does not exist! \nPath: %d, paths available: %d", __FILE__, __LINE__, path,
                    g_path_count);
    const int object = make_mover(path, mover_animation("C_HELI"), "HELI");
    c_obj_main& o = main_objects[object];
    o.add_sub_object(object, mover_animation("C_LBLADE"), 0, 0.0f, 0.0f, 0.0f, 0, 0, 0);
    o.add_sub_object(object, mover_animation("C_SBLADE"), 0, 0.026f, 7.06f, -77.584f, 0, 0, 0);
}

void init_traffic_loop_path(int path)
{
    const CVehicleData& v = random_traffic_vehicle();
    const int object = make_mover(path, mover_animation(v.m_AnimationName.c_str()), "HOOG4");
    c_obj_main& o = main_objects[object];
    o.m_flags = 2;
    o.m_side = 0;
    init_car_lights(v.m_CarType, object);
}

void init_plane_path(int path)
{
    make_mover(path, mover_animation("a_VLIEGT"), "PLANE");
}

int start_path_mover(int path)
{
    return start_mover(path, 0);
}

int start_recycling_path_mover(int path)
{
    return start_mover(path, 1);
}

int handle_path_mover(path_follower& follower)
{
    const FrameSectionScope timing(kFrameSectionAi);
    return move_facing_path(follower, true);
}

int handle_silent_path_mover(path_follower& follower)
{
    const FrameSectionScope timing(kFrameSectionAi);
    return move_facing_path(follower, false);
}

int handle_heli_path(path_follower& f)
{
    const FrameSectionScope timing(kFrameSectionAi);
    check_path_index(f.path);
    const int object = f.object;
    if (object < 0)
        return mover_finished(f);
    c_obj_main& o = main_objects[object];
    o.m_chunk = mover_player_chunk();
    const int t = f.current_step;
    if (t < f.total_steps - 2) {
        const D3DVECTOR a = get_path_position(f.path, f.total_steps, t, f.tension, f.loop);
        const D3DVECTOR b = get_path_position(f.path, f.total_steps, t + 1, f.tension, f.loop);
        c_3dobject& d = d3d_get_object(o.m_object3d);
        face_along(d, a, b, a);
        d.position = a;
        d.world._41 = a.x, d.world._42 = a.y, d.world._43 = a.z;
        ++f.current_step;
        turn_sub_object(o, 0, &D3DVECTOR::y);
        turn_sub_object(o, 1, &D3DVECTOR::x);
    }
    seam_handle_object_sound(object, 1);
    return mover_finished(f);
}

int handle_traffic_loop_path(path_follower& f)
{
    const FrameSectionScope timing(kFrameSectionAi);
    check_traffic_types();
    check_path_index(f.path);
    const int object = f.object;
    if (object < 0)
        return mover_finished(f);
    c_obj_main& o = main_objects[object];
    seam_handle_object_sound(object, 1);
    D3DVECTOR a{}, b{};
    if (f.current_step < f.total_steps - 2) {
        a = get_path_position(f.path, f.total_steps, f.current_step, f.tension, f.loop);
        b = get_path_position(f.path, f.total_steps, f.current_step + 1, f.tension, f.loop);
    }
    ++f.current_step;
    c_3dobject& d = d3d_get_object(o.m_object3d);
    if (f.current_step >= f.total_steps - 2) {
        if (f.recycle != 0) {
            // Another car, from the start of the path, for 5 to 9 seconds' worth of frames.
            const CVehicleData& v = random_traffic_vehicle();
            d.animation = mover_animation(v.m_AnimationName.c_str());
            d.frame = 0;
            f.total_steps = static_cast<int>(static_cast<float>(plat::crt_rand() % 5 + 5) / g_timer.get_frame_time());
            round_path_steps(f);
            f.current_step = 0;
        }
    } else {
        // The side axis is of unit length, so the car keeps its shape on a slope.
        face_along(d, a, b, b);
        d.position = b;
        d.world._41 = b.x, d.world._42 = b.y, d.world._43 = b.z;
        o.m_chunk = mover_chunk_of(b);
    }
    return mover_finished(f);
}

void end_path_mover(path_follower& f)
{
    if (f.object < 0)
        return;
    const int source = main_objects[f.object].m_sound_source;
    if (source >= 0)
        seam_stop_static_sound(source);
    main_objects[f.object].m_active = 0;
}

void end_silent_path_mover(path_follower& f)
{
    if (f.object < 0)
        return;
    main_objects[f.object].m_active = 0;
}

void free_path_object(int path)
{
    path_info& p = g_paths[check_path_index(path)];
    if (p.object != -1)
        free_main_object(p.object);
    p.object = -1;
}

void free_heli_path(int path)
{
    if (path < 0 || path >= g_path_count)
        fatal_error("%s (%d) Path does not exist! \nPath: %d, paths available: %d", __FILE__, __LINE__, path,
                    g_path_count);
    path_info& p = g_paths[path];
    if (p.object != -1) {
        main_objects[p.object].free_sub_objects(p.object);
        free_main_object(p.object);
    }
    p.object = -1;
}
