#pragma once
// Car objects: a main object with an animated 3D object and a physics body (a physics
// vehicle for the player's car, the racers and the police cars), the list of vehicle
// names, the scale of the car meshes, the respawn of cars on a respawn surface and the
// surface particles under the player's rear wheels.
#include <cstdint>
#include <string>
#include <vector>

#include "physics/objects.hpp"
#include "plat/d3dtypes.hpp"

class VehicleObject;

// Car kinds.
enum CarKind : int {
    CK_PLAYER = 1,
    CK_TRAFFIC = 2,
    CK_RACER = 3,
    CK_TRACK_OBJECT = 4,
    CK_SUPER_COP = 5,
};

using car_handler = int (*)(int index);

struct car_creation_record {
    std::string name;
    int chunk = 0;
    int lane = 0;
    int side = 0; // 0 left, 1 right
    int direction = 0;
    car_handler handler = nullptr;
    CollisionCallback callback = nullptr;
    int kind = CK_TRAFFIC;
    int argument = 0; // handed on to the physics vehicle's wheels
    int agent = -1;   // racers
};

// The collision group that every car's wheels share; taken from the world at race start.
extern std::uint32_t g_WheelCollisionGroup;
void take_wheel_collision_group();

// All vehicle names of section "cars" of the car configuration file, by vehicle number;
// filled on first use of racer_name.
extern std::vector<std::string> racerNames;
void get_racer_names(std::vector<std::string>& names);
// racerNames[car], filling the list first when empty; a number outside it fails an assertion.
const std::string& racer_name(int car);

void init_game_cars();
int init_car_object(car_creation_record r);
void InitCarPhysics(int vehicle, int index, float rx, float ry, float rz, int centre_of_mass, float restitution,
                    int shared_group, int kind, CollisionCallback callback, int argument, int agent);
void copy_vehicle_dynamics_to_physics(int index, int type);

// The shared car shadow: a 3D object of the animation "S_SHADOW".
extern int g_CarShadowObject;
void init_car_shadow_object();
void attach_car_shadow(int index);
void free_car_shadow_object();

void load_racer_car_animations();

// The scaled-car list: each entry's 3D object gets the car's scale again whenever its
// matrix was rewritten since the last refresh.
void add_scaled_car(int index);
void refresh_car_scales();
void respawn_cars();
int get_respawn_chunk(int chunk);

void update_car_surface_particles(int index);
void spawn_surface_particles(int kind, int index, const D3DVECTOR& position);

// Sub-object n's position relative to the car, as its 3D object holds it.
D3DVECTOR get_subobject_position(int index, int n);
int car_on_forward_side(int index);
// The trailer record kept for the object (trailers.hpp), -1 when it is no trailer.
int find_trailer(int index);

// Tests: the program-run state (name counters, lists, shared group, respawn distance).
void reset_car_objects_for_tests();
