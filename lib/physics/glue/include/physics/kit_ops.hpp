#pragma once
// The kit operations the car code applies to the kit object behind a RealObject: the
// collision and simulation switches, re-synchronising after a move, phantoms and the
// core's mass and velocity. Each does nothing for an object without a kit object.
#include <memory>
#include <vector>

#include "physics/objects.hpp"
#include "physics_kit/ops.hpp"

// Off: the object neither collides nor is simulated; on: both again, woken.
void kit_switch_collision(RealObject& a_Object, bool a_On);
// After MoveTo on an object whose collision is off: it keeps exactly that pose.
void kit_resynchronise(RealObject& a_Object);
// The object is simulated from now on (a part breaking off falls and tumbles).
void kit_put_into_simulation(RealObject& a_Object);
// Off: never simulated, an immovable obstacle; on: may be simulated again.
void kit_switch_simulation(RealObject& a_Object, bool a_On);
void kit_activate(RealObject& a_Object);
void kit_deactivate(RealObject& a_Object);
// A small loose object (a car's broken-off part): it collides with fixed bodies only (the
// road, the land, the barriers; no car presses it through the road), no car's wheel rays or
// contact tests meet it, and the road holds it from above (a thin part falling or tilting
// onto it does not pass through).
void kit_make_loose_part(RealObject& a_Object);

// A phantom: the object collides with nothing and reports what overlaps it.
class PhysicsPhantom {
public:
    explicit PhysicsPhantom(std::unique_ptr<kit::Phantom> a_Phantom) : m_Phantom(std::move(a_Phantom)) {}
    // The overlapping bodies' objects in the order they were made; null for a body that
    // is no RealObject (a kit object of its own).
    std::vector<RealObject*> Overlapping() const;

private:
    std::unique_ptr<kit::Phantom> m_Phantom;
};
// Null for an object without a kit object. The world must outlive the phantom.
std::unique_ptr<PhysicsPhantom> kit_make_phantom(RealObject& a_Object);

// The core's mass (1.0 for a default template); 0 without a kit object.
double kit_core_mass(const RealObject& a_Object);
// The core's velocity (physics axes) and speed; zeros without a kit object.
kit::CoreVelocity kit_core_velocity(const RealObject& a_Object);
// Multiplies the core's velocity x and z (the horizontal ones) in place; y is kept.
void kit_scale_core_velocity(RealObject& a_Object, double a_FactorX, double a_FactorZ);
