#pragma once
// Vehicles: a body, four wheels, a car system and a drive train.
#include "physics/objects.hpp"

class VehicleObject : public RealObject {
public:
    using RealObject::Init;
};
