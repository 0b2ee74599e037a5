#pragma once
// The rigid-body kit: one simulated world of bodies made from shared surfaces, with
// materials, listeners, constraints, per-step controllers and ray casts. Everything is
// in kit units: metres, seconds, kilograms, doubles; the y axis points down (gravity is
// set by the caller). Bullet does the work; its headers stay inside this library.
//
// Frames: a surface has its own frame (the frame its points were given in). An object
// built from a surface is placed and read in that frame; the kit keeps the body at its
// mass centre and converts both ways.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// A rotation in the column-vector convention: world = m * local; m[r][c] is row r,
// column c, so the columns are the object's axes in world terms.
struct Mat3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

struct Pose {
    Mat3 rotation;
    Vec3 position;
};

// A point of a body's surface frame turned into the world, and back.
Vec3 ToWorld(const Pose& pose, const Vec3& local);
Vec3 RotateToWorld(const Pose& pose, const Vec3& local);
Vec3 RotateToLocal(const Pose& pose, const Vec3& world);

// Friction and elasticity. Two touching bodies use the products of their materials'
// values.
class Material {
public:
    Material(double friction, double elasticity) : m_Friction(friction), m_Elasticity(elasticity) {}
    double Friction() const { return m_Friction; }
    double Elasticity() const { return m_Elasticity; }

private:
    double m_Friction;
    double m_Elasticity;
};

// A collision surface, shared by any number of objects; it must outlive them.
class Surface {
public:
    struct Impl;
    explicit Surface(std::unique_ptr<Impl> impl);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The mass centre in the surface's frame (the volume centroid for a hull).
    Vec3 MassCentre() const;
    // The box around the surface, in its frame.
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;
    // True for a surface that collides with nothing (a compile of no usable triangle).
    bool Empty() const;
    Impl& Inner() const { return *m_Impl; }

private:
    std::unique_ptr<Impl> m_Impl;
};

// The convex hull of the points; null for fewer than one point.
std::unique_ptr<Surface> MakeConvexHull(const std::vector<Vec3>& points);
// A box between two corners (any order).
std::unique_ptr<Surface> MakeBox(const Vec3& corner1, const Vec3& corner2);

// Collects flat three-point pieces and compiles them into one static surface; edges
// shared by neighbouring pieces give no bumps.
class TriangleBuilder {
public:
    TriangleBuilder();
    ~TriangleBuilder();
    TriangleBuilder(const TriangleBuilder&) = delete;
    TriangleBuilder& operator=(const TriangleBuilder&) = delete;

    // Adds the piece; a degenerate one (no area) is skipped and gives false.
    bool AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    int Count() const { return static_cast<int>(m_Points.size() / 3); }
    // The surface of every piece added; with none, a surface that collides with nothing.
    std::unique_ptr<Surface> Compile() const;

private:
    std::vector<Vec3> m_Points;
};

// What an object is made with.
struct ObjectTemplate {
    std::string name;
    double mass = 1.0;
    // Null: friction 0.5, elasticity 0.
    const Material* material = nullptr;
    // The object's collision group word in hexadecimal (at most 8 characters are read;
    // anything that is not a hex digit ends it).
    std::string nocollGroup;
    // The mass centre in the surface's frame; without it, the surface's own.
    bool hasMassCentre = false;
    Vec3 massCentre;
    // Never moves (a static body), whatever its mass.
    bool unmovable = false;
    double linearDamping = 0.0;
    double angularDamping = 0.0;
    // Rotational inertia about the body axes: with inertiaScales the surface's own
    // inertia times these values, else these values in kg m^2.
    Vec3 inertia{1, 1, 1};
    bool inertiaScales = true;
};

class Object;

// Told when an object's state changes between two internal steps.
class ObjectListener {
public:
    virtual ~ObjectListener() = default;
    virtual void ObjectWoken(Object& object) = 0;
    virtual void ObjectResting(Object& object) = 0;
};

// Two objects that start touching while they approach each other.
struct Collision {
    Object* a = nullptr;
    Object* b = nullptr;
    // World point of the first contact.
    Vec3 point;
    // Velocity of a relative to b at that point.
    Vec3 speed;
    // Unit normal of b's surface there, pointing from b towards a.
    Vec3 normal;
};

// Contacts are kept per touching pair of objects. Each event goes to one listener: a's
// when a has one, else b's.
class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    virtual void Collided(const Collision& collision) = 0;
    // The pair started touching. plane: b's surface normal (from b towards a) and the
    // fourth value -(normal . point), in world axes.
    virtual void ContactCreated(Object& a, Object& b, const std::array<double, 4>& plane) = 0;
    virtual void ContactRemoved(Object& a, Object& b) = 0;
};

class Environment;
class RaycastCar;

// A rigid body in the environment, placed and read in its surface's frame.
class Object {
public:
    struct Impl;
    Object(Environment& env, std::unique_ptr<Impl> impl);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void SetClient(void* client) { m_Client = client; }
    void* Client() const { return m_Client; }
    const std::string& Name() const;
    const std::string& GroupText() const;
    std::uint32_t Group() const;
    const Material* GetMaterial() const;
    Environment& Env() const { return m_Env; }

    Pose GetPose() const;
    // Puts the object there at once; speeds are kept.
    void Place(const Pose& pose);
    // Velocity of the mass centre, world axes.
    Vec3 CentreVelocity() const;
    void SetCentreVelocity(const Vec3& velocity);
    // Velocity of the body at a world point.
    Vec3 VelocityAt(const Vec3& worldPoint) const;
    // Rotation speed about the object's own axes, rad/s.
    Vec3 RotationSpeed() const;
    void SetRotationSpeed(const Vec3& objectAxes);
    // Mass centre in the surface's frame.
    Vec3 MassCentre() const;
    double Mass() const;
    // Rotational inertia about the body axes, kg m^2 (0 for an object that never moves).
    Vec3 Inertia() const;
    // Radius of the sphere around the mass centre that holds the surface.
    double BoundingRadius() const;

    void Wake();
    void Rest();
    bool IsResting() const;
    // A held object is never simulated (no gravity, contacts or integration, and waking
    // does not change that): only Place moves it, and it keeps the speeds it is given.
    void SetHeld(bool held);
    // Off: the object collides with nothing (ray casts pass through it).
    void SetCollisionDetection(bool on);
    bool CollisionDetection() const;

    // An impulse (N s) at a world point; wakes the object unless told not to.
    void PushImpulse(const Vec3& worldPoint, const Vec3& impulse, bool wake = true);
    // A force (N) at a world point for the coming internal step.
    void PushForce(const Vec3& worldPoint, const Vec3& force);
    // A torque (N m) in world axes for the coming internal step.
    void PushTorque(const Vec3& torque);
    void SetLinearDamping(double damping);
    double LinearDamping() const;
    // Limits applied after every internal step to the rotation speed about each body
    // axis: at most `speed` (rad/s) and a change of at most `change` per step. A value of
    // 0 or less leaves that axis unlimited.
    void SetRotationLimits(const Vec3& speed, const Vec3& change);

    void SetObjectListener(ObjectListener* listener) { m_ObjectListener = listener; }
    ObjectListener* GetObjectListener() const { return m_ObjectListener; }
    void SetCollisionListener(CollisionListener* listener) { m_CollisionListener = listener; }
    CollisionListener* GetCollisionListener() const { return m_CollisionListener; }

    Impl& Inner() const { return *m_Impl; }

private:
    Environment& m_Env;
    std::unique_ptr<Impl> m_Impl;
    void* m_Client = nullptr;
    ObjectListener* m_ObjectListener = nullptr;
    CollisionListener* m_CollisionListener = nullptr;
};

// Decides whether two objects may collide, from their group words.
class CollisionFilter {
public:
    virtual ~CollisionFilter() = default;
    virtual bool MayCollide(std::uint32_t groupA, std::uint32_t groupB) const = 0;
};

// A joint of one object to the world. Axes 0-2 are translations, 3-5 rotations, in the
// joint's frame: its x axis is the given axis.
struct ConstraintTemplate {
    enum Limit { FREE, LOCKED, LIMITED };
    Object* object = nullptr;
    bool hasAnchor = false;
    Vec3 anchor; // world point, or a point of the surface frame with objectFrame
    bool hasAxis = false;
    Vec3 axis; // world direction, or one of the surface frame with objectFrame
    bool objectFrame = false;
    Limit limit[6] = {FREE, FREE, FREE, FREE, FREE, FREE};
    double value[6] = {0, 0, 0, 0, 0, 0};
};

// A hinge of one object about an axis through a point of its own, held by another object
// (null: the world). Its angle is the object's turn about the axis, right-handed, since
// the hinge was made; `low` and `high` bound it (low above high: free). Held by the world
// or a fixed object, the hinge keeps the object's velocities to what it allows before
// every internal step, so its limits hold however hard the object is pushed.
struct HingeTemplate {
    Object* object = nullptr;
    Object* holder = nullptr;
    Vec3 anchor; // a point of the object's surface frame
    Vec3 axis;   // a direction of the object's surface frame
    double low = 1;
    double high = -1;
};

class Constraint {
public:
    struct Impl;
    explicit Constraint(std::unique_ptr<Impl> impl);
    ~Constraint();
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;
    Impl& Inner() const { return *m_Impl; }

    // A hinge's limits, changed at once while it runs (the smaller value is the low one);
    // nothing for another kind of constraint.
    void SetHingeLimits(double a, double b);
    // A hinge's angle (radians); 0 for another kind.
    double HingeAngle() const;

private:
    std::unique_ptr<Impl> m_Impl;
};

// A hook bound to one object, run before every internal step.
class Controller {
public:
    explicit Controller(Object& object) : m_Object(object) {}
    virtual ~Controller() = default;
    virtual void Step(double dt) = 0;
    Object& Bound() const { return m_Object; }

private:
    Object& m_Object;
};

struct Ray {
    Vec3 from;
    Vec3 direction; // unit length
    double length = 0;
};

struct RayHit {
    double distance = 1e20; // 1e20: nothing hit
    Object* object = nullptr;
    Vec3 point;
    Vec3 normal;
};

// One simulated world. Deleting it deletes every object, constraint, controller and
// action in it.
class Environment {
public:
    struct Impl;
    // The filter is owned.
    explicit Environment(std::unique_ptr<CollisionFilter> filter);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    void SetGravity(const Vec3& gravity);
    Vec3 Gravity() const;
    void SetStep(double seconds);
    double Step() const;

    // Runs whole internal steps while the next one ends at or before t (with a tolerance
    // of 1e-6 s). Before each step every controller runs; after it the listeners hear of
    // state changes and of contacts made and lost.
    void SimulateUntil(double t);
    // Time of the last internal step and the number of steps run.
    double Time() const;
    long long StepCount() const;

    // New objects rest until woken or touched by a moving one. The object belongs to the
    // environment; the surface must outlive it.
    Object* CreatePolygonObject(const Surface& surface, const ObjectTemplate& tmpl, const Pose& pose);
    Object* CreateBall(double radius, const ObjectTemplate& tmpl, const Pose& pose);
    Constraint* CreateConstraint(const ConstraintTemplate& tmpl);
    // Null without an object.
    Constraint* CreateHinge(const HingeTemplate& tmpl);
    Controller* AddController(std::unique_ptr<Controller> controller);
    // Run after every internal step, after the listeners.
    void AddPostStepHook(std::function<void()> hook);

    // Casts the rays; each finds the nearest object whose group may collide with `group`
    // (the collision filter's rule), skipping objects with collision detection off and
    // `ignore`.
    void CastRays(const Ray* rays, RayHit* hits, int count, std::uint32_t group, const Object* ignore = nullptr) const;
    // The objects touching `object` now (whose group may collide with `group`), each
    // with b's surface normal and fourth value as in ContactCreated, from the other
    // object towards `object`; `object` itself may have collision detection off. The
    // touches come in the order the other objects were made.
    struct Touch {
        Object* other = nullptr;
        std::array<double, 4> plane{};
    };
    std::vector<Touch> ContactTest(Object& object, std::uint32_t group) const;
    // The contact tests of `count` objects at once, each with its group, into `out` (the
    // same answers as one test each; cheaper for objects close together, a car's wheels).
    void ContactTests(Object* const* objects, const std::uint32_t* groups, int count, std::vector<Touch>* out) const;
    // Test seam: ray casts and contact tests by Bullet's own plain queries, and a step that
    // predicts the motion of every body and runs the narrow phase on every pair its
    // broadphase keeps (a phantom's too), with none of the shortcuts; the shortcuts must
    // answer the same.
    void SetPlainQueries(bool plain);

    // The environment owns the car system and steps it after every internal step.
    RaycastCar* AddCar(std::unique_ptr<RaycastCar> car);

    const CollisionFilter& Filter() const;
    Impl& Inner() const { return *m_Impl; }

private:
    std::unique_ptr<Impl> m_Impl;
};

// What a vehicle drives: suspension, steering and wheel torques of a body on wheels.
// Wheels 0, 1 are the front axle (0), 2, 3 the rear (1).
class CarSystem {
public:
    virtual ~CarSystem() = default;
    virtual void SetSpringConstant(int wheel, double value) = 0;     // N/m
    virtual void SetSpringDamping(int wheel, double value) = 0;      // N s/m, extending
    virtual void SetCompressionDamping(int wheel, double value) = 0; // N s/m
    // Static compression per kilogram of load (m/kg, negative compresses): the spring's
    // rest length is chosen so the loaded car sits at its wheel offsets.
    virtual void SetPreTension(int wheel, double value) = 0;
    virtual void SetStabilizer(int axle, double value) = 0; // N/m of compression gap
    // Torque about the axle, N m; > 0 drives forward.
    virtual void SetTorque(int wheel, double torque) = 0;
    // A fixed wheel does not turn; its tyre slides.
    virtual void FixWheel(int wheel) = 0;
    virtual void ReleaseWheel(int wheel) = 0;
    virtual bool IsFixed(int wheel) const = 0;
    // Rotation speed of the wheel about its axle, rad/s, > 0 rolling forward.
    virtual double WheelSpin(int wheel) const = 0;
    // Velocity of the body along one of its own axes (0 x, 1 y, 2 z), m/s.
    virtual double BodySpeed(int axis) const = 0;
    // Front wheel angle in radians; > 0 turns toward the body's +x.
    virtual void SetSteering(double angle) = 0;
    // Takes the inputs set since the last update; wakes the body when it is to move.
    virtual void Update() = 0;
    // The dynamics step's operations (a car system without them ignores them): the
    // friction of this wheel's own tyre (it multiplies the ground's; used from the next
    // step on), the wheel's spin set (rad/s), and a force straight down on the body (N)
    // for the next `seconds` of simulated time.
    virtual void SetWheelFriction(int, double) {}
    virtual void SetWheelSpin(int, double) {}
    virtual void SetDownForce(double, double) {}
};

struct WheelSetup {
    Object* wheel = nullptr;
    double friction = 1.0; // the wheel material's
    double radius = 0.3;
    Vec3 offset; // wheel centre at rest in the body's surface frame
    double spring = 15000;
    double damping = 8000;
    double compressionDamping = 1600;
    double maxForce = 8000; // the largest suspension force, N
};

struct CarSetup {
    Object* body = nullptr;
    std::vector<WheelSetup> wheels;
    double stabilizer[2] = {0, 0};
    // The largest wheel spin per axle (rad/s); drive stops adding beyond it.
    double maxSpin[2] = {0, 0};
    // Suspension travel each way from the rest position, metres.
    double travel = 0.1;
    // A steady downward force (N) at a point `extraGravityHeight` metres above the mass
    // centre along the body's up axis.
    double extraGravityForce = 0;
    double extraGravityHeight = 0;
};

// What a wheel's ray found.
struct WheelHit {
    bool hit = false;
    RayHit ray;
    float friction = 0; // the ground material's
};

// A car system of suspension rays: each step a ray per wheel finds the ground; springs,
// dampers and stabilizers push the body; tyre forces (grip = wheel friction x ground
// friction x suspension force, one friction circle) drive, brake and steer it. The
// wheel objects take no part: the car places them after each step.
class RaycastCar : public CarSystem {
public:
    RaycastCar(Environment& env, const CarSetup& setup);
    ~RaycastCar() override;

    // The ray casts of the step: one ray per wheel, results to fill.
    virtual void CastRays(int count, const Ray* rays, WheelHit* hits) = 0;
    // Puts the wheel objects where the wheels are, after every step.
    virtual void PlaceWheels() = 0;

    void SetSpringConstant(int wheel, double value) override;
    void SetSpringDamping(int wheel, double value) override;
    void SetCompressionDamping(int wheel, double value) override;
    void SetPreTension(int wheel, double value) override;
    void SetStabilizer(int axle, double value) override;
    void SetTorque(int wheel, double torque) override;
    void FixWheel(int wheel) override;
    void ReleaseWheel(int wheel) override;
    bool IsFixed(int wheel) const override;
    double WheelSpin(int wheel) const override;
    double BodySpeed(int axis) const override;
    void SetSteering(double angle) override;
    void Update() override;
    void SetWheelFriction(int wheel, double friction) override;
    void SetWheelSpin(int wheel, double spin) override;
    void SetDownForce(double force, double seconds) override;
    double WheelFriction(int wheel) const;
    // The down force still to push and for how long.
    double DownForce() const { return m_DownForce; }
    double DownForceTime() const { return m_DownForceTime; }

    // One step of the car (called by the environment after each internal step).
    void Step(double dt);

    const CarSetup& Setup() const { return m_Setup; }
    int WheelCount() const { return static_cast<int>(m_Setup.wheels.size()); }
    // The wheel's ray in the body's surface frame, its current suspension length along
    // it (to the wheel centre), its steering angle and its rolling angle about the axle.
    Vec3 RayStart(int wheel) const;
    Vec3 RayDirection(int wheel) const;
    double SuspensionLength(int wheel) const;
    double SteeringAngle(int wheel) const;
    double RollAngle(int wheel) const;
    const WheelHit& LastHit(int wheel) const;

private:
    struct Wheel {
        double preTension = 0;
        double torque = 0;
        bool fixed = false;
        double spin = 0;
        double roll = 0;
        double length = 0;
        WheelHit hit;
    };
    bool Valid(int wheel) const { return wheel >= 0 && wheel < WheelCount(); }
    Environment& m_Env;
    CarSetup m_Setup;
    std::vector<Wheel> m_Wheels;
    // Scratch of a step: the rays, their hits and the suspension forces (kept to spare
    // allocations).
    std::vector<Ray> m_Rays;
    std::vector<WheelHit> m_Hits;
    std::vector<double> m_Force;
    double m_Steering = 0;
    double m_DownForce = 0;
    double m_DownForceTime = 0;
};

// The group word of a no-collision group text (hex, at most 8 digits).
std::uint32_t ParseGroupText(const std::string& text);

} // namespace kit
