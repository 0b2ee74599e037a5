/*
 * Runs the player's car through a race. It is built on the start grid, and its frame handler turns
 * the physics state into speed, chunk progress and skid level, lets the scripted driver or the
 * registered input handler set the controls, and passes those to the car dynamics. The turbo and
 * effects code works on the same player_info.controls and on g_State. init_player_car has to run
 * first, because it fills in the object index, body type and sound sources the rest uses.
 * Collisions come in through a callback and lead to speech, damage and force feedback.
 */
#include "game/cars/player.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/connected_parts.hpp"
#include "game/cars/reposition.hpp"
#include "game/cars/scripted_driver.hpp"
#include "game/cars/stand_in_car_parts.hpp"
#include "game/cars/stand_in_car_sound.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/cars/stand_in_force_feedback.hpp"
#include "game/cars/stand_in_racers.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/cars/upgrades.hpp"
#include "game/cars/vehicle_dynamics.hpp"
#include "game/race/bonus.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/cameras.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/moving_sky.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/skelet2d.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_in_effects.hpp"
#include "game/race/stand_in_racers.hpp"
#include "game/race/vehicle_data.hpp"
#include "gameini/keys.hpp"
#include "input/input_manager.hpp"
#include "physics/kit_ops.hpp"
#include "physics/objects.hpp"
#include "physics/vehicle.hpp"
#include "physics_kit/kit.hpp"
#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "plat/run_script.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

namespace {

// Seconds the scripted driver's car has stood (scripted_drive_unstick).
float g_ScriptedStood = 0.0f;

constexpr const char* kSource = "player.cpp";
constexpr int kTrackTimeTimer = 3;
constexpr int kUnboundedMs = 268435455;
constexpr std::uint32_t kTurboTickMs = 100;
constexpr std::uint32_t kSmokeMs = 200;
constexpr std::uint32_t kSpeechMs = 300;
constexpr float kTurboFovStep = 0.075f;
constexpr int kSuperCopAgent = 26;
constexpr int kCopRadioPlayerEvent = 9;
constexpr float kScriptedDriveKmh = 100.0f;
// Slower than this (metres a second) the car of a player whose race is over is held still.
constexpr float kHeldSpeed = 0.5f;

// The per-race state of the car's frame handler, turbo and effects.
struct PlayerState {
    // Keeps the turbo sound from starting again while the button stays down; cleared on release.
    bool turbo_sound_started = false;
    // Set by fast_forward_sequence when the bonus starts and used up at the end of
    // handle_player_turbo, so the wide camera step is given once.
    bool fast_forward_started = false;
    std::uint32_t last_turbo_tick = 0;
    std::uint32_t last_smoke = 0;
    std::uint32_t last_speech = 0;
    // These three flags belong to elapsed: until one is set its time stamp is ignored, so the
    // first event always goes through.
    bool spoken = false;
    bool smoked = false;
    bool ticked = false;
    // Seconds without a break that the car has been spinning too fast.
    float spin_time = 0.0f;
    int turbo = -1, fast1 = -1, fast2 = -1, slip = -1; // static sound sources
    int body_type = -1;    // the car type of the player's vehicle (wheel and exhaust places)
    int scripted_lane = 0; // the scripted driver's lane of its side (scripted_pick_lane)
    bool held = false;     // the car of a race that is over, put to rest where it stopped
};
PlayerState g_State;
// While this is null the frame handler leaves the controls to whatever set them last.
PlayerInputHandler g_InputHandler = nullptr;

bool has_object(int index)
{
    // Also covers -1 for no object and calls made before the object list is ready.
    return main_objects.status() == 1 && index >= 0 && index < main_objects.size();
}

// At least `ms` since `last` (a first call always is).
bool elapsed(bool& seen, std::uint32_t& last, std::uint32_t ms)
{
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The stamp moves only on success, so asking every frame does not put off the next event.
    const std::uint32_t now = plat::tick_count();
    if (seen && now - last < ms)
        return false;
    seen = true;
    last = now;
    return true;
}

void exhaust_particles()
{
    // Before the car is built there is no body type, and the particles start at the car's origin.
    const D3DVECTOR p = g_State.body_type >= 0 ? get_exhaust_position(g_State.body_type) : D3DVECTOR{};
    seam_create_particles(4, 10, 1, player_info.object, p);
}

void turbo_on_with_exhaust(float fov0)
{
    player_info.controls.SetTurbo(true);
    exhaust_particles();
    set_camera_fov_target(fov0 + kTurboFovStep);
}

// "FAST1" starts the boost; when it has finished, "FAST2" and the fast-forward bonus.
void fast_forward_sequence()
{
    // State 0 means FAST1 has not been started, 1 that it has. The first call starts it and sets
    // 1; calls while it plays change nothing; the first call after it ends goes back to 0 and
    // starts the bonus. While the bonus runs with state 0 neither branch is taken, so the sequence
    // does not start over.
    const bool fast1 = seam_static_sound_playing(g_State.fast1);
    if (get_player_turbo_state() == 1 && !fast1) {
        set_player_turbo_state(0);
        if (!get_fast_forward_active()) {
            seam_handle_object_sound_source(g_State.fast2, player_info.object, 1);
            set_fast_forward_pending(false);
            start_fast_forward_bonus(10.0f, 4000.0f);
            g_State.fast_forward_started = true;
        }
    } else if (get_player_turbo_state() == 0 && !get_fast_forward_active() && !fast1) {
        seam_handle_object_sound_source(g_State.fast1, player_info.object, 1);
        set_player_turbo_state(1);
    }
}

int main_object_of(const RealObject* o)
{
    // A physics object carries the index of its main object as its user int; -1 stands for no
    // object.
    return o != nullptr ? o->GetUserInt() : -1;
}

bool is_road(const RealObject* o)
{
    // Searching back from position 0 makes this a prefix test: "chunk12" is road, "bigchunk" is
    // not.
    return o != nullptr && get_physical_object_name(o).rfind("chunk", 0) == 0;
}

} // namespace

// The racer country's speaker.
int speaker_of_country(int country)
{
    // Indexed by country, so country 2 speaks with speaker 6.
    static constexpr int kSpeakers[8] = {0, 5, 6, 7, 1, 3, 4, 2};
    if (country < 0 || country > 7) {
        GetAssertHandler()("false", kSource, __LINE__, "Racer of unknown country");
        // Callers have to check for -1; handle_player_collision then stays silent.
        return -1;
    }
    return kSpeakers[country];
}

// ---- Car numbers ------------------------------------------------------------------------

int get_car_number_of_object(int object)
{
    // The check for 0 or more keeps a query for -1 from matching a racer or player that has no
    // object.
    if (object >= 0 && object == player_info.object)
        return player_info.car_type;
    for (int r = 0; r < get_nr_opponents(); ++r)
        if (object >= 0 && seam_get_racer_object(r) == object)
            return seam_get_racer_car(r);
    return -1;
}

// The reverse lookup: when several cars share a number the player's comes first, then the lowest
// racer index.
int get_object_of_car_number(int car)
{
    if (car >= 0 && car == player_info.car_type)
        return player_info.object;
    for (int r = 0; r < get_nr_opponents(); ++r)
        if (car >= 0 && seam_get_racer_car(r) == car)
            return seam_get_racer_object(r);
    return -1;
}

// ---- The car ---------------------------------------------------------------------------------

void init_player_car()
{
    std::string name;
    // In this mode the chosen car gives way to the one named COP, and car_type is overwritten so
    // that later lookups by car number agree with it.
    if (g_PlayerSetup.copland != 0) {
        name = "COP";
        player_info.car_type = g_VehicleDataList.FindVehicleIndex(name);
        if (player_info.car_type == -1)
            fatal_error("%s (%d) Could not find car %s", kSource, __LINE__, name.c_str());
    } else {
        name = racer_name(player_info.car_type);
    }
    const CVehicleData& data = g_VehicleDataList.FindVehicle(name);
    player_info.controls.SetDynamicsType(data.m_DynamicsType);
    seam_cop_radio_setup_racers(g_VehicleDataList.FindVehicleIndex(name));

    const int grid = g_PlayerSetup.start_position;
    // Each grid place is one chunk further back: start chunk 20 and place 5 give chunk 15, in lane
    // 1.
    const int start = g_RaceInfo.start_chunk - grid;
    const bool closed_loop =
        !g_RaceInfo.stages.empty() && g_RaceInfo.stages[static_cast<std::size_t>(g_RaceInfo.etappe)].circuit != 0;
    // Only a closed loop may start below chunk 1; on an open road there is nothing behind the
    // first chunks to stand on.
    if (!closed_loop && start < 1)
        fatal_error("(init_player_car) %s(%d) : Illegal start chunk %d with position %d", kSource, __LINE__, start,
                    grid);
    car_creation_record r;
    r.name = name;
    r.chunk = start;
    // Odd and even places take different lanes, which staggers the grid.
    r.lane = grid % 2;
    const int driving = g_RaceInfo.driving_flag;
    // Side 1 exactly when "direction is not 0" and "driving flag is 1" are both true or both
    // false. Direction 0 with flag 1 therefore gives side 0.
    r.side = (g_RaceInfo.direction != 0 && driving == 1) || (g_RaceInfo.direction == 0 && driving != 1) ? 1 : 0;
    r.direction = 1;
    r.handler = player_car_handler;
    r.callback = mesh_damage_collision_func;
    r.kind = CK_PLAYER;
    // No AI agent drives this car; its handler takes input instead.
    r.agent = -1;
    player_info.object = init_car_object(r);
    const int index = player_info.object;

    seam_set_car_damage(index, 0);
    init_car_subobjects(data.m_CarType, index);
    c_obj_main& o = main_objects[index];
    const int waypoint = o.m_waypoint;
    // The bounds check matters because the car may have no waypoint (-1). The value is only
    // logged.
    const int next = waypoint >= 0 && waypoint < g_driver_map.size() ? g_driver_map[waypoint].m_links[0] : -1;
    write_debug_log("cur: %d, next: %d\n", waypoint, next);
    rceng_set_player_object(index);
    o.m_flags |= 3;
    o.m_player_value = 0;
    connected_objects().AddCarParts(index, name, &connected_part_handler);

    // The car starts with nothing pressed, whatever the controls held before.
    player_info.controls.SetSteer(0.0f);
    player_info.controls.SetGas(0.0f);
    g_State.body_type = data.m_CarType;
    // Looked up by name once here, so the code that runs every frame can use the numbers.
    g_State.turbo = seam_find_static_sound_source("TURBO");
    g_State.fast1 = seam_find_static_sound_source("FAST1");
    g_State.fast2 = seam_find_static_sound_source("FAST2");
    g_State.slip = seam_find_static_sound_source("SLIP");
}

// Tells when the car has spun too fast on any axis for more than a quarter of a second in a row.
// With frames of 0.1 s the third one in a row gives true; a single slower frame starts the count
// again. The time is not cleared on true, so it stays true until the spin drops.
bool update_player_spin(const D3DVECTOR& rotation, float frame_time)
{
    if (std::fabs(rotation.x) > 10.0f || std::fabs(rotation.y) > 10.0f || std::fabs(rotation.z) > 10.0f)
        g_State.spin_time += frame_time;
    else
        g_State.spin_time = 0.0f;
    return g_State.spin_time > 0.25f;
}

int player_skid_level(const D3DVECTOR& v, float rear_spin, float rear_radius, bool rear_on_ground)
{
    // Sliding sideways counts half as much as wheel slip. With v.x = 4, v.z = 20, spin 50 and
    // radius 0.3, side is 2 and slip 5, so the level is the root of 29 cut down to 5.
    const float side = 0.5f * v.x;
    // The wheel's slip: the forward speed less its surface speed (spin forward-positive).
    const float slip = v.z - rear_spin * rear_radius;
    const float m = side * side + slip * slip;
    // Wheels in the air cannot skid, however fast they turn.
    if (m == 0.0f || !rear_on_ground)
        return 0;
    return static_cast<int>(std::sqrt(m));
}

// Whether chunk b lies behind chunk a, taking the shorter way round the ring. With 100 chunks, 10
// is behind 12, and 98 is behind 2 across the start line. Exactly half a lap apart, neither is
// behind the other.
bool chunk_is_behind(int a, int b)
{
    const int half = g_road.chunk_count() / 2;
    return (b < a && a - b < half) || (a < b && b - a > half);
}

// Passing null takes the player's input away again.
void set_player_input_handler(PlayerInputHandler handler)
{
    g_InputHandler = handler;
}

int player_car_handler(int index)
{
    c_obj_main& o = main_objects[index];
    const float ft = g_timer.get_frame_time();
    // Null when the body is missing or is not a vehicle; gear, engine sound and skid are then left
    // out.
    auto* vehicle = dynamic_cast<VehicleObject*>(o.m_physics);

    // A car spinning out of control is put back on the road at its present chunk.
    if (o.m_physics != nullptr && update_player_spin(o.m_physics->GetAngularVelocity(), ft)) {
        write_debug_log("The player has been corrected.\n");
        reposition_on_road(index, o.m_chunk, 0);
    }

    if (o.m_chunk != o.m_prev_chunk) {
        const int d = rceng_chunk_distance(o.m_chunk, o.m_prev_chunk);
        // Forward steps add and backward steps subtract, so driving back and forth over a chunk
        // border gains nothing. The wrap in chunk_is_behind keeps this right across the start
        // line.
        player_info.chunk_progress += chunk_is_behind(o.m_chunk, o.m_prev_chunk) ? d : -d;
    }

    D3DVECTOR v{};
    if (o.m_physics != nullptr) {
        const D3DVECTOR world = o.m_physics->GetVelocity();
        // In the car's axes z is the forward speed and x the sideways slide, which the skid level
        // needs.
        rotate_into_axes(&v, o.m_physics->GetMatrix(), world);
    }
    // Metres a second to km/h, cut toward zero: 27.9 gives 100.
    player_info.speed = static_cast<int>(v.z * 3.6f);
    player_info.chunk = o.m_chunk;

    if (vehicle != nullptr) {
        seam_car_sound_update(vehicle->GetGear(), vehicle->GetRPM(), v.z * 3.6f);
        // One rear wheel on the ground is enough, though the spin and radius come from wheel 2
        // alone.
        const bool ground = vehicle->WheelOnGround(2) != 0 || vehicle->WheelOnGround(3) != 0;
        player_info.controls.SetSkidLevel(
            player_skid_level(v, vehicle->GetWheelSpin(2), vehicle->GetWheelRadius(2), ground));
    } else {
        player_info.controls.SetSkidLevel(0);
    }

    rceng_check_chunk_triggers(index);
    ai_link_update_race_positions();
    update_car_subobjects(index, g_PlayerBrakeLight);

    // Has to come after the skid level is worked out above, or its 0 would be overwritten and a
    // held car would squeal.
    if (g_PlayerControlsEnabled == 0) {
        o.m_velocity = {};
        o.m_angular_speed.x = 0.0f;
        player_info.controls.SetSkidLevel(0);
        player_info.controls.SetHandbrake(true);
    }
    if (g_DrivingEnabled != 0) {
        // An unattended run with the run script's drive line: the scripted driver holds
        // lane 0 of the car's side in place of the player's input and passes a slower car
        // ahead in the side's other lane when that is free.
        if (plat::run_script_drive()) {
            // A negative speed means none was asked for and gives 100 km/h; 0 is kept and tells
            // the car to stand.
            const float asked = plat::run_script_drive_speed();
            const float kmh = asked < 0.0f ? kScriptedDriveKmh : asked;
            // The last choice is passed back in, so the driver decides from the lane it is already
            // heading for.
            g_State.scripted_lane = scripted_pick_lane(index, o.m_side, g_State.scripted_lane, kmh);
            scripted_drive(index, kmh, g_State.scripted_lane, o.m_side, player_info.controls,
                           plat::run_script_drive_aside());
            // Stuck while racing, it resets its car onto the road as a player would (one
            // told to stand is not stuck).
            if (g_GameState == GS_RACING && kmh > 0.0f)
                scripted_drive_unstick(index, ft, g_ScriptedStood);
            else
                g_ScriptedStood = 0.0f;
        } else if (g_InputHandler != nullptr) {
            g_InputHandler(index);
        }
    }

    // The z part of the object's forward axis: for an unscaled object 1 when it faces world +z and
    // -1 when it faces the other way.
    const D3DMATRIX m = d3d_get_object(o.m_object3d).world;
    update_moving_sky_position(m._33);

    // Once the player's race is over the car is held as a finished racer's is: with the
    // handbrake on. (With gas and brake at 0 alone it rolled back down a slope into the
    // cars behind it.) Once it has stopped its wheels stay straight and its body is put to
    // rest where it stands: locked rear wheels alone let it creep down a slope, and a
    // steered car's body never comes to rest. A car that runs into it wakes it.
    const bool over = g_GameState == GS_PLAYER_FINISHED || g_GameState == GS_GAME_OVER || g_GameState == GS_REFUSED;
    // Placed after the input and before update_car_dynamics, so it overrides whatever a driver set
    // this frame.
    if (over) {
        player_info.controls.SetGas(0.0f);
        player_info.controls.SetBrake(0.0f);
        player_info.controls.SetTurbo(false);
        player_info.controls.SetHandbrake(true);
    }
    const D3DVECTOR moving = o.m_physics != nullptr ? o.m_physics->GetVelocity() : D3DVECTOR{};
    // Vertical speed is left out, so a car rocking on its springs still counts as stopped.
    const bool stopped = over && o.m_physics != nullptr && std::hypot(moving.x, moving.z) < kHeldSpeed;
    if (stopped)
        player_info.controls.SetSteer(0.0f);
    else
        g_State.held = false;
    // Everything that writes the controls in this handler has to come before this call, which acts
    // on them.
    update_car_dynamics(index, player_info.controls);
    // Put to rest again whenever it was woken while it stands (a car coming to stand beside
    // it wakes it): awake on its locked rear wheels alone it crept down a slope. Its speed
    // as the others read it goes to 0 with it (a body at rest is not read again): left at
    // the last half metre a second, a traffic car behind followed it at that speed into it.
    const kit::Object* body = stopped ? o.m_physics->GetKitObject() : nullptr;
    // True on the first stopped frame and whenever the body has woken since. Without a kit object
    // only the held flag decides, so it is done once per stop.
    if (stopped && (!g_State.held || (body != nullptr && !body->IsResting()))) {
        kit_deactivate(*o.m_physics);
        o.m_velocity = {0.0f, 0.0f, 0.0f};
        g_State.held = true;
    }
    player_info.cop_timer += ft;

    CInputManager* input = CInputManager::Instance();
    if (input->HasDevice("Keyboard0") && input->IsCommandActive("CM_KEYB_T", "Keyboard0"))
        seam_cop_radio_queue_event(kCopRadioPlayerEvent, player_info.car_type);
    return 1;
}

// ---- Turbo --------------------------------------------------------------------------------

void handle_player_turbo(bool pressed)
{
    if (g_GameState != GS_RACING)
        return;
    const float fov0 = get_player_camera_fov();
    // Either of these lets the turbo work without the upgrade and with nothing left in the tank.
    const bool boosted = get_fast_forward_pending() || is_turbo_boost_active();
    CCarControls& c = player_info.controls;

    if (pressed && (has_car_upgrade(player_info.car_type) || boosted)) {
        // While the button is held a pass runs at most every 100 ms, so the turbo drains at the
        // same pace at any frame rate.
        if (!elapsed(g_State.ticked, g_State.last_turbo_tick, kTurboTickMs))
            return;
        // An empty tank switches the turbo off even with the button still down.
        if (player_info.turbo_amount <= 0 && !boosted) {
            set_camera_fov_target(fov0);
            c.SetTurbo(false);
        } else {
            if (boosted) {
                fast_forward_sequence();
            } else if (!g_State.turbo_sound_started && !seam_static_sound_playing(g_State.turbo)) {
                seam_handle_object_sound_source(g_State.turbo, player_info.object, 1);
                g_State.turbo_sound_started = true;
            }
            // A pass costs one unit about 85 times in 100, so at ten passes a second roughly 8.5
            // units go each second. A running boost or a turbo bonus costs nothing.
            if (!is_turbo_boost_active() && player_info.turbo_bonus == 0 && plat::crt_rand() % 100 < 85)
                set_player_turbo(player_info.turbo_amount - 1);
            // The push waits until FAST1 has finished.
            if (!seam_static_sound_playing(g_State.fast1))
                turbo_on_with_exhaust(fov0);
        }
    } else {
        set_camera_fov_target(fov0);
        seam_stop_static_sound(g_State.turbo);
        g_State.turbo_sound_started = false;
        // Letting go does not break off a fast-forward: while FAST1 plays or the bonus runs, the
        // sequence carries on here, in every call and not just each 100 ms.
        if (!seam_static_sound_playing(g_State.fast1) && !get_fast_forward_active()) {
            c.SetTurbo(false);
        } else {
            fast_forward_sequence();
            if (!seam_static_sound_playing(g_State.fast1))
                turbo_on_with_exhaust(fov0);
        }
    }
    // Must stay last: turbo_on_with_exhaust has just set a target of one step, and this replaces
    // it with thirty, 2.25 above the starting view.
    if (g_State.fast_forward_started) {
        set_camera_fov_target(fov0 + 30.0f * kTurboFovStep);
        g_State.fast_forward_started = false;
    }
}

// ---- Skid sound and smoke -----------------------------------------------------------------

void handle_player_car_effects()
{
    const int level = player_info.controls.m_SkidLevel;
    if (get_sound_on()) {
        if (level < 1) {
            seam_stop_static_sound(g_State.slip);
        } else {
            // Level 1 gives 65, and from level 8 on the volume stays at 100.
            seam_set_static_sound_volume(g_State.slip, std::min(100, 60 + 5 * level));
            // Started only when silent; starting it each frame would keep cutting it back to its
            // beginning.
            if (!seam_static_sound_playing(g_State.slip))
                seam_handle_object_sound_source(g_State.slip, player_info.object, 1);
            // Level 1 plays at pitch 0 and level 5 at 16.
            seam_set_static_sound_pitch(g_State.slip, 4 * level - 4);
        }
    }
    // The level is tested first, so frames without a skid leave the smoke timer alone.
    if (level >= 1 && elapsed(g_State.smoked, g_State.last_smoke, kSmokeMs)) {
        const D3DVECTOR rear = g_State.body_type >= 0 ? get_rear_wheel_position(g_State.body_type) : D3DVECTOR{};
        seam_create_particles(2, 2, 1, player_info.object, rear);
        // The other rear wheel is the same place mirrored across the car's length.
        seam_create_particles(2, 2, 1, player_info.object, {-rear.x, rear.y, rear.z});
    }
}

// ---- Collisions -------------------------------------------------------------------------------

void mesh_damage_collision_func(CollisionEvent& event, RealObject*)
{
    // This is called back from the collision handling, so no exception is let out: known ones are
    // reported through the assert handler, others end in a fatal error.
    try {
        RealObject* pa = event.GetObjectA();
        RealObject* pb = event.GetObjectB();
        const int a = main_object_of(pa);
        const int b = main_object_of(pb);
        const D3DVECTOR speed = event.GetContactSpeed();
        const D3DVECTOR normal = event.GetSurfaceNormal();
        // Worked out once from each side with the objects swapped, since each car gets its own
        // strength.
        const float sa = compute_collision_strength(a, b, speed, normal);
        const float sb = compute_collision_strength(b, a, speed, normal);
        const D3DVECTOR point = event.GetContactPoint();
        // An index of -1 means no agent to tell. When both cars have one, both are told, each with
        // its own strength and the other as its opponent.
        if (a >= 0 && seam_ai_fsm_index(a) != -1)
            ai_link_agent_collision(a, b, sa, point);
        if (b >= 0 && seam_ai_fsm_index(b) != -1)
            ai_link_agent_collision(b, a, sb, point);
        const int player = player_info.object;
        // Hits between other cars end here, after their agents have heard of them.
        if (a != player && b != player)
            return;
        const bool road = is_road(pa) || is_road(pb);
        // The player is always handed on as the first object, with the strength worked out from
        // the player's side.
        if (a == player)
            handle_player_collision(a, b, sa, point, road);
        else
            handle_player_collision(b, a, sb, point, road);
    } catch (const CQuorException& e) {
        GetAssertHandler()("false", kSource, __LINE__,
                           std::string("Unhandled Exception in mesh_damage_collision_func: '") + e.what() + "'.");
    } catch (...) {
        fatal_error("Unhandled Exception in mesh_damage_collision_func");
    }
}

void handle_player_collision(int player, int other, float strength, const D3DVECTOR& point, bool road)
{
    // Testing for an object first keeps hits on scenery from using up the 300 ms. A hit on a car
    // that has no voice does use it up.
    if (other != -1 && elapsed(g_State.spoken, g_State.last_speech, kSpeechMs)) {
        if (other == seam_agent_object(kSuperCopAgent)) {
            seam_voices_say(9, 0);
        } else {
            for (int r = 0; r < get_nr_opponents(); ++r)
                if (seam_get_racer_object(r) == other) {
                    const int speaker = speaker_of_country(seam_racer_country(r));
                    if (speaker >= 0)
                        seam_voices_say(speaker, 0);
                }
        }
    }
    // Outside the speech limit, so every hit is counted for damage, scenery included.
    car_damage_manager().HandleCollision(player, other, DCK_PLAYER, strength, point, road);
    if (CInputManager::Instance()->HasForceFeedback())
        seam_play_collision_shake(strength);
}

// ---- Speeds for the input binding ------------------------------------------------------

float player_forward_speed(int object)
{
    // 0 for an index without an object, so callers need no check of their own.
    return has_object(object) ? main_objects[object].m_velocity.z : 0.0f;
}

float player_max_speed_kmh()
{
    const int type = player_info.controls.m_DynamicsType;
    if (type < 0 || type >= kVehicleDynamicsCount)
        return 0.0f;
    // Levels outside 0 to 4 are pulled to the nearest end before indexing, so level 7 reads entry
    // 4.
    const int level = std::clamp(get_car_upgrade_level(player_info.car_type), 0, 4);
    return get_vehicle_dynamics(type).max_speed[static_cast<std::size_t>(level)];
}

void reset_player_for_tests()
{
    reset_player_info_for_tests();
    // The input handler and the scripted driver's standing time lie outside PlayerState and keep
    // their values.
    g_State = PlayerState();
}
