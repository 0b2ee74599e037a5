#pragma once
// Stand-in for the parts of the cars the race asks for: the ghost car's model and parts,
// the wheels on the ground of a physics car, the player car's turbo-boost force: what the
// race calls of it until it is built. Each function does nothing yet or gives a neutral
// answer; a few keep what tests script or record what they were asked while a test has
// turned recording on (stand_ins.hpp). The code that builds it replaces this file and
// stand_in_cars.cpp.
#include "plat/d3dtypes.hpp"

class VehicleObject;

// The player car's turbo boost: force clamped to 0..50000 ("turbo boost <force>", and
// the dynamics step's boost flag on; "turbo boost stop", the flag off).
void seam_start_turbo_boost(float force);
void seam_stop_turbo_boost();

// The ghost car's main object at a position: its car type's model with its car parts,
// sub-objects, wheels and damage entry; stand-in: a main object with the player object's
// model, or -1 without one. The parts follow the ghost's matrix each frame.
int seam_add_ghost_car(int car_type, const D3DVECTOR& position);
void seam_update_ghost_car_parts(int object);

// The ghost car's connected parts, which the cars library gives it: installed when a race
// makes its cars. Without the hook the ghost car has none.
struct GhostCarHooks {
    void (*add_parts)(int object, int car_type) = nullptr;
};
void set_ghost_car_hooks(const GhostCarHooks& hooks);
