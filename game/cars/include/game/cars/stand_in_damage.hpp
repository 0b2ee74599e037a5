#pragma once
// Stand-in for the car damage model (CCarDamageManager): what the cars calls of it until it
// is built. Each function does nothing yet or gives a neutral answer; a few keep what tests
// script or record what they were asked while a test has turned recording on
// (stand_ins.hpp). The code that builds it replaces this file and stand_in_damage.cpp.
#include <string>

#include "plat/d3dtypes.hpp"

class CollisionEvent;

// CCarDamageManager::AddCar.
void seam_damage_add_car(int index, int kind, const std::string& model);

// CCarDamageManager::HandleCollision and compute_collision_strength.
void seam_damage_handle_collision(int object, int other, int kind, float strength, const D3DVECTOR& point, bool road);
float seam_compute_collision_strength(int object, int other, const CollisionEvent& event);
