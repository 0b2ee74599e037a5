#pragma once
// Direct operations on kit objects that the car code needs beyond the glue: switching
// collision and simulation, re-synchronising a moved object, phantoms that report what
// overlaps them, the core's mass and velocity, and a guarded normalise.
#include <memory>
#include <vector>

#include "physics_kit/kit.hpp"

namespace kit {

// Off: the object collides with nothing and is not simulated (it keeps its pose and
// nothing moves it). On: it collides again and is simulated from now on (woken).
void SetCollisionSwitch(Object& object, bool on);

// Makes the object's state follow its current pose: no speeds, no pending forces, the
// interpolation and the broadphase box at the pose (used after Place on an object whose
// collision is off, so it stays exactly where it was put).
void Resynchronise(Object& object);

// The object is simulated from now on and woken (collision detection is not changed).
void PutIntoSimulation(Object& object);

// Simulation switch: off, the object is never simulated, whatever wakes or touches it (it
// still collides as an obstacle); on, it may be simulated again and rests until activated.
void SetSimulation(Object& object, bool on);
bool InSimulation(const Object& object);
// Wakes the object (nothing while its simulation is off).
void Activate(Object& object);
// Puts the object to rest: no speeds.
void Deactivate(Object& object);

// On: the object is a small loose part (a car's broken-off part). It collides with fixed
// bodies only (the ground, walls, fixed obstacles), never with a moving one: a heavy body
// would press it into a thin fixed surface. No query meets it (ray casts, contact tests,
// phantoms): a car's wheels and body pass through it alike. And a ground face (a level or
// sloping triangle of a compiled piece) holds it from above: its narrow phase with such a
// triangle finds up to four points a step, so a thin object meeting the face with an edge is
// held at its corners at once, and the contact pushes it up, also when its centre has got
// below the face, at its point deepest below the face (a thin object tilting or falling onto
// a face of no thickness is otherwise pushed on through it). Pairs the object already has go.
void SetLoosePart(Object& object, bool on);

// A volume following a body that collides with nothing itself and keeps the set of
// objects overlapping it (those the collision filter lets touch the body's group and
// whose collision detection is on). The environment must outlive it.
class Phantom {
public:
    struct Impl;
    explicit Phantom(std::unique_ptr<Impl> impl);
    ~Phantom();
    Phantom(const Phantom&) = delete;
    Phantom& operator=(const Phantom&) = delete;

    Object& Body() const;
    // The objects whose surfaces overlap the body's at its current pose, each once, in
    // the order they were created.
    std::vector<Object*> Overlapping() const;

private:
    std::unique_ptr<Impl> m_Impl;
};

// Turns the object into a phantom: its collision detection is switched off and the
// phantom takes its shape and follows its pose.
std::unique_ptr<Phantom> MakePhantom(Object& object);

// The core's mass (1.0 for a default template).
double CoreMass(const Object& object);

// The core's velocity (x, y, z, world axes, m/s) and its speed as the fourth value.
struct CoreVelocity {
    double v[4] = {0, 0, 0, 0};
};
CoreVelocity ReadCoreVelocity(const Object& object);
// Multiplies the core's velocity x and z by the factors in place; y is kept.
void ScaleCoreVelocity(Object& object, double factorX, double factorZ);

// Normalises v in place and returns its former length; a vector shorter than 1e-10 is set
// to (0, 0, 0) and gives 0.
double Normalise(Vec3& v);

} // namespace kit
