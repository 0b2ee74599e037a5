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
    // Radius of the sphere around the mass centre that holds the surface.
    double BoundingRadius() const;

    void Wake();
    void Rest();
    bool IsResting() const;
    // Off: the object collides with nothing (ray casts pass through it).
    void SetCollisionDetection(bool on);
    bool CollisionDetection() const;

    // An impulse (N s) at a world point; wakes the object.
    void PushImpulse(const Vec3& worldPoint, const Vec3& impulse);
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

class Constraint {
public:
    struct Impl;
    explicit Constraint(std::unique_ptr<Impl> impl);
    ~Constraint();
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;
    Impl& Inner() const { return *m_Impl; }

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
    Controller* AddController(std::unique_ptr<Controller> controller);
    // Run after every internal step, after the listeners.
    void AddPostStepHook(std::function<void()> hook);

    // Casts the rays; each finds the nearest object whose group may collide with `group`
    // (the collision filter's rule), skipping objects with collision detection off and
    // `ignore`.
    void CastRays(const Ray* rays, RayHit* hits, int count, std::uint32_t group, const Object* ignore = nullptr) const;
    // The objects touching `object` now (whose group may collide with `group`), each
    // with b's surface normal and fourth value as in ContactCreated, from the other
    // object towards `object`; `object` itself may have collision detection off.
    struct Touch {
        Object* other = nullptr;
        std::array<double, 4> plane{};
    };
    std::vector<Touch> ContactTest(Object& object, std::uint32_t group) const;

    const CollisionFilter& Filter() const;
    Impl& Inner() const { return *m_Impl; }

private:
    std::unique_ptr<Impl> m_Impl;
};

// The group word of a no-collision group text (hex, at most 8 digits).
std::uint32_t ParseGroupText(const std::string& text);

} // namespace kit
