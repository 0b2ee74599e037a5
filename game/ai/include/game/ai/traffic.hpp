#pragma once
// Civilian traffic: the traffic types of TRAFFIC.INI, the pool of parked cars driven by the
// traffic entries 27-51, their placement at the edge of the visible range, the per-object
// handler, and the traffic driving: lane following with the simple force model, red lights,
// exit and merge paths, the player's horn, and the path cars handed to traffic.
#include "plat/d3dtypes.hpp"

class CAIObject;
class SimpleCarBody;

inline constexpr int kMaxTrafficTypes = 20;

// Driver characters (flag values of a traffic type).
enum TrafficCharacter : int {
    TC_TOO_SLOW = 4,
    TC_TOO_FAST = 8,
    TC_SPEED_FREAK = 16,
    TC_GRANNY = 32,
    TC_SLOPPY = 64,
    TC_BLIND = 128,
    TC_LEFT = 256,
    TC_RIGHT = 512,
    TC_DRUNK = 1024,
    TC_RED_LIGHT = 2048,
    TC_VLUCHTSTROOK = 4096,
    TC_COP_WATCH = 8192,
};

struct traffic_type {
    int flags = 1;
    char vehicle[32] = {};
    signed char share = 0;
};

extern int g_TrafficRandom;
extern int g_TrafficTypeCount;
extern int g_MaxTrafficRight;
extern int g_MaxTrafficLeft;
extern traffic_type g_TrafficTypes[kMaxTrafficTypes];
extern int g_TrafficCarsAdded;
// The horn's 3D source ("TOETER", -1 until made) and the own source of the car that honks
// (-1 while none does).
extern int g_HornSource;
extern int g_HornSavedSource;

// TRAFFIC.INI section "Traffic Track N" of the current stage.
void load_traffic_settings();
int get_traffic_character(const char* name);
int choose_traffic_type();
float get_traffic_cruise_speed(int sign, int flags);
void init_traffic_cars();
void create_traffic_car(int left, int n);
bool AddTrafficObject(int object, int type, int state, int side, int path);
bool DeleteTrafficObject(int object);
void ai_check_cars_outside_handling_range(int player);
void place_traffic_car(int object, int chunk);
int traffic_car_handler(int object);
int waypoint_has_car_on_side(int chunk, int object);
int waypoint_has_foreign_object_on_side(int chunk, int object);

// Driving and states.
void handle_traffic_state(int entry);
void traffic_driving_step(int entry);
int choose_lane_change_state(int object, int avoid);
bool check_traffic_path_exits(int entry);
int path_starts_on_right_side(int path);
void traffic_merge_step(int entry);
void drive_traffic_car(int entry);
// p1, p2: the waypoints of the route; false when there is none.
bool find_traffic_route(int entry, int* p1, int* p2);
// kind 0 left, 1 straight, 2 right.
int find_lane_waypoint(int object, int waypoint, int kind, int ahead);
bool lane_ahead_free(int object, int waypoint, int ahead);
bool straight_ahead_free(int object, int waypoint);
bool player_horn_near(int object, int n);
bool player_oncoming(int object);
bool player_in_front_on_waypoint(int object);
void follow_traffic_path(int entry);
// When the car honks: the horn stops and the car has its own source back.
void release_traffic_horn(int object);
// The car leaves play: its horn and sound stop, it is switched off and its entry freed.
void take_traffic_car_out_of_play(int object);
// A car that joins the traffic on a lane (a merging car, a path car at the end of its path)
// takes the side whose lanes hold the waypoint w of its chunk (the right side's or else the
// left side's) as its side and w as its waypoint: the traffic routes it along that side's
// lanes.
void take_waypoint_side(CAIObject& agent, int w);
// The body of a traffic car (which slides without friction) loses `rate` x dt of its speed
// and turn rate, as a car that brakes: the left-behind car comes to rest, the car at a red
// light stops.
void slow_traffic_body(int object, float rate, float dt);
// The forward speed (metres a second) of a traffic car's body set: its motion along its
// forward axis becomes `speed`, the rest of its motion stays. The traffic states that set a
// car's speed set it here: the physics takes the speed of a car's record from its body
// each step, so a speed written to the record alone is lost.
void set_traffic_forward_speed(int object, float speed);
// A traffic car's forward speed as its body has it (0 without a body).
float traffic_body_forward_speed(int object);
// How fast (metres a second, each second) a traffic car brakes: on an exit to the exit's
// speed, and in its lane for a slower or standing car ahead. A car braking firmly on a dry
// road.
inline constexpr float kTrafficBraking = 8.0f;
int path_traffic_handler(int object);
// As apply_simple_car_forces with the path car's forward force (0.013 x mass x gas or
// -0.013 x mass x brake, brake winning).
void apply_path_traffic_forces(int object, const float control[3]);
// The simple force model on a car's plain body (steering angle, gas, brake): the path
// cars' pushes or the pool cars'; a body at rest that is given gas is woken first.
void drive_simple_car_body(int car, const float control[3], bool path_car);
void apply_path_traffic_forces(SimpleCarBody& car, const float control[3]);
int lane_of_waypoint(int chunk, int waypoint);
int direction_to_angle(const D3DVECTOR& direction);

// Where the traffic reads the shared traffic-light state and the player's horn. Until the
// game installs them: 65535 (the lights not set up) and no horn.
struct TrafficLinks {
    int (*light_state)() = nullptr;
    bool (*horn_held)() = nullptr;
};
void set_traffic_links(const TrafficLinks& links);

// Tests: the settings, the horn state and the links back to their start values.
void reset_traffic_for_tests();
