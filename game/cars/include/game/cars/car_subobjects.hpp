#pragma once
// A car's sub-objects: wheels 0-3, light glows 4-7, window 8 and police lights 9-10
// (cars with lights only: glows 0-3), placed from the per-car-type positions of CARS.INI
// and updated every frame.
#include <cstdint>

#include "plat/d3dtypes.hpp"

class VehicleObject;

struct wheel_positions {
    D3DVECTOR front;
    D3DVECTOR rear;
};

// The start sequence's step (0 to 4), set as the countdown advances.
extern int g_StartSequenceStep;

// Read once per car type from a well-formed line (a broken line is read and reported again
// at every call); reset_car_subobjects_for_tests forgets them.
wheel_positions get_wheel_positions(int car_type);
D3DVECTOR get_rear_wheel_position(int car_type);
wheel_positions get_light_positions(int car_type);
// The two police lights: (-|x|, y, z) and (|x|, y, z).
wheel_positions get_cop_light_positions(int car_type);
// Read on the first call, for that call's car type, and kept.
D3DVECTOR get_exhaust_position(int car_type);

void init_car_subobjects(int car_type, int index);
void init_car_wheels(int car_type, int index);
void init_car_lights(int car_type, int index);
void init_car_window(int car_type, int index);
int init_cop_lights(int car_type, int index);

void update_car_subobjects(int index, int queue);
void update_car_wheels(int index);
void update_car_light_glow(int index, int queue);
void update_traffic_light_glow(int index, int queue);
void update_cop_lights(int index, int visible);
void update_window_reflection(int index);
void update_wheel_rotation(int index);
int get_wheel_surface(int wheel, int index, VehicleObject* vehicle);

// The pieces of the frame updates.
// Glow size for a camera forward axis c and the car's (or, for a rear glow, the negated) forward axis f.
float light_glow_size(const D3DVECTOR& c, const D3DVECTOR& f);
// A wheel's drawn height: clamp(y - b, lo, hi) + b + o.
float clamp_wheel_height(float y, float stable, float offset, float lo, float hi);
// (u, v) at point p of a triangle with vertices q[0..2] and their coordinates uv[0..2],
// each weighted by p's distance from the line through the other two vertices relative to
// the vertex's own distance from it (in x and z): barycentric weights.
void interpolate_surface_uv(const D3DVECTOR& p, const D3DVECTOR q[3], const float uv[3][2], float& u, float& v);
// Divides u and v of every vertex of the mesh by their largest values (0 counts as 1).
void normalise_texture_coords(int mesh);

// Tests: the kept exhaust position.
void reset_car_subobjects_for_tests();
