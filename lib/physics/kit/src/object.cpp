// Rigid bodies: placed and read in their surface's frame, kept by Bullet at the mass
// centre.
#include <algorithm>
#include <cmath>

#include "kit_internal.hpp"

namespace kit {

namespace {

// Bullet's body origin is the mass centre, so the centre is turned by the pose before it is added.
// With position (10, 0, 0), a quarter turn taking x to y and a centre at (1, 0, 0), the origin is
// (10, 1, 0); GetPose subtracts the same turned centre to get the position back.
btTransform BodyTransform(const Pose& pose, const btVector3& massCentre)
{
    btMatrix3x3 basis = ToBt(pose.rotation);
    return btTransform(basis, ToBt(pose.position) + basis * massCentre);
}

} // namespace

Object::Object(Environment& env, std::unique_ptr<Impl> impl) : m_Env(env), m_Impl(std::move(impl))
{
}
Object::~Object() = default;

const std::string& Object::Name() const
{
    return m_Impl->name;
}
const std::string& Object::GroupText() const
{
    return m_Impl->groupText;
}
std::uint32_t Object::Group() const
{
    return m_Impl->group;
}
const Material* Object::GetMaterial() const
{
    return m_Impl->material;
}

Pose Object::GetPose() const
{
    const btTransform& t = m_Impl->body->getWorldTransform();
    Pose pose;
    pose.rotation = FromBt(t.getBasis());
    pose.position = FromBt(t.getOrigin() - t.getBasis() * m_Impl->massCentre);
    return pose;
}

void Object::Place(const Pose& pose)
{
    btRigidBody& body = *m_Impl->body;
    btTransform t = BodyTransform(pose, m_Impl->massCentre);
    body.setWorldTransform(t);
    // Bullet holds a separate transform for interpolation that setWorldTransform leaves at the old
    // place, so both are moved together.
    body.setInterpolationWorldTransform(t);
    // A body without collision keeps its box until collision comes back on (which sets it):
    // nothing pairs with it, and its ray casts and contact tests take the box from its place.
    if (body.getBroadphaseHandle() && m_Impl->collision)
        m_Env.Inner().world->updateSingleAabb(&body);
}

Vec3 Object::CentreVelocity() const
{
    return FromBt(m_Impl->body->getLinearVelocity());
}

void Object::SetCentreVelocity(const Vec3& velocity)
{
    if (m_Impl->dynamic)
        m_Impl->body->setLinearVelocity(ToBt(velocity));
}

Vec3 Object::VelocityAt(const Vec3& worldPoint) const
{
    const btRigidBody& body = *m_Impl->body;
    return FromBt(body.getVelocityInLocalPoint(ToBt(worldPoint) - body.getCenterOfMassPosition()));
}

Vec3 Object::RotationSpeed() const
{
    const btRigidBody& body = *m_Impl->body;
    // Bullet's angular velocity is in world axes. A rotation's transpose is its inverse, so this
    // turns it into the object's axes; SetRotationSpeed goes the other way with the plain basis.
    return FromBt(body.getWorldTransform().getBasis().transpose() * body.getAngularVelocity());
}

void Object::SetRotationSpeed(const Vec3& objectAxes)
{
    if (m_Impl->dynamic)
        m_Impl->body->setAngularVelocity(m_Impl->body->getWorldTransform().getBasis() * ToBt(objectAxes));
}

Vec3 Object::MassCentre() const
{
    return FromBt(m_Impl->massCentre);
}
double Object::Mass() const
{
    return m_Impl->mass;
}
Vec3 Object::Inertia() const
{
    btVector3 inv = m_Impl->body->getInvInertiaDiagLocal();
    // Bullet stores inverses: 0.25 reads back as 4, while the zero of a fixed body stays 0 instead
    // of becoming infinite.
    auto invert = [](double v) { return v != 0 ? 1.0 / v : 0.0; };
    return Vec3{invert(inv.x()), invert(inv.y()), invert(inv.z())};
}

double Object::BoundingRadius() const
{
    return m_Impl->boundingRadius;
}

void Object::Wake()
{
    // activate cannot lift DISABLE_SIMULATION, so a held object stays held through this call.
    if (m_Impl->dynamic)
        m_Impl->body->activate(true);
}

void Object::Rest()
{
    if (!m_Impl->dynamic)
        return;
    btRigidBody& body = *m_Impl->body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    // Forcing overrides even DISABLE_SIMULATION, so a held object becomes one that merely sleeps
    // and can be woken.
    body.forceActivationState(ISLAND_SLEEPING);
}

void Object::SetHeld(bool held)
{
    // Letting go leaves the object asleep rather than moving; Wake or an active neighbour has to
    // rouse it.
    if (m_Impl->dynamic)
        m_Impl->body->forceActivationState(held ? DISABLE_SIMULATION : ISLAND_SLEEPING);
}

bool Object::IsResting() const
{
    if (!m_Impl->dynamic)
        return true;
    int state = m_Impl->body->getActivationState();
    // A held object counts as resting, but one that only wants to sleep (WANTS_DEACTIVATION) does
    // not. CastRays reuses its remembered hits only while this holds.
    return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

void Object::SetCollisionDetection(bool on)
{
    if (m_Impl->collision == on)
        return;
    // Set before the box is refreshed below, because pairs that start then are filtered by whether
    // collision is on.
    m_Impl->collision = on;
    btBroadphaseProxy* proxy = m_Impl->body->getBroadphaseHandle();
    Environment::Impl& env = m_Env.Inner();
    // The pairs the body already has go with their contacts: the broadphase keeps a pair
    // while the two boxes overlap and asks the filter only when a new one starts.
    if (proxy && !on)
        env.broadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, env.dispatcher.get());
    // Place leaves the box alone while collision is off, so it may lie where the object used to
    // be.
    if (proxy && on)
        env.world->updateSingleAabb(m_Impl->body.get());
}

bool Object::CollisionDetection() const
{
    return m_Impl->collision;
}

void Object::PushImpulse(const Vec3& worldPoint, const Vec3& impulse, bool wake)
{
    if (!m_Impl->dynamic)
        return;
    btRigidBody& body = *m_Impl->body;
    if (wake)
        body.activate(true);
    // Bullet wants the offset from the mass centre, in world axes. An impulse of 10 on a mass of 2
    // changes the centre's velocity by 5 wherever it lands; off the centre it adds spin too.
    body.applyImpulse(ToBt(impulse), ToBt(worldPoint) - body.getCenterOfMassPosition());
}

void Object::PushForce(const Vec3& worldPoint, const Vec3& force)
{
    if (!m_Impl->dynamic)
        return;
    btRigidBody& body = *m_Impl->body;
    body.applyForce(ToBt(force), ToBt(worldPoint) - body.getCenterOfMassPosition());
}

void Object::PushTorque(const Vec3& torque)
{
    if (m_Impl->dynamic)
        m_Impl->body->applyTorque(ToBt(torque));
}

void Object::SetLinearDamping(double damping)
{
    btRigidBody& body = *m_Impl->body;
    // Bullet sets both dampings in one call, so the angular one is passed back unchanged. It
    // clamps them to 0..1: 1.5 reads back as 1.
    body.setDamping(damping, body.getAngularDamping());
}

double Object::LinearDamping() const
{
    return m_Impl->body->getLinearDamping();
}

void Object::SetRotationLimits(const Vec3& speed, const Vec3& change)
{
    m_Impl->limitRotation = true;
    m_Impl->rotationSpeedLimit = ToBt(speed);
    m_Impl->rotationChangeLimit = ToBt(change);
    m_Impl->lastRotation = ToBt(RotationSpeed());
}

namespace {

// The object's body from a shape placed at `shapeFrame` in the surface's frame.
std::unique_ptr<Object::Impl> MakeBody(const btCollisionShape* shape, const btTransform& shapeFrame,
                                       const btVector3& ownCentre, bool canMove, const ObjectTemplate& tmpl,
                                       const Pose& pose, std::unique_ptr<btCollisionShape> childShape)
{
    auto impl = std::make_unique<Object::Impl>();
    impl->name = tmpl.name;
    impl->groupText = tmpl.nocollGroup.substr(0, 8);
    impl->group = ParseGroupText(impl->groupText);
    impl->material = tmpl.material;
    impl->mass = tmpl.mass;
    impl->massCentre = tmpl.hasMassCentre ? ToBt(tmpl.massCentre) : ownCentre;
    // An object failing any of these becomes a body of mass 0, which Bullet treats as fixed,
    // though Mass() still returns the template's figure.
    impl->dynamic = canMove && !tmpl.unmovable && tmpl.mass > 0;
    // The body refers to its shape by plain pointer. A ball hands its sphere over to be kept here;
    // a polygon object passes null and borrows the surface's shape, so the surface must outlive
    // it.
    impl->childShape = std::move(childShape);

    // The shape in the body's frame (origin at the mass centre).
    btTransform child = btTransform(btMatrix3x3::getIdentity(), -impl->massCentre) * shapeFrame;
    btCollisionShape* bodyShape = const_cast<btCollisionShape*>(shape);
    // A shape already centred and unturned is used directly. Otherwise a one-child compound shifts
    // it: an identity shape frame and a mass centre at (0, 1, 0) put the child at (0, -1, 0). A
    // compound is not convex to Bullet, so ContactTests then leaves its first-touch walk on meshes
    // and uses the full pair test.
    if (!(child.getOrigin().fuzzyZero() && child.getBasis() == btMatrix3x3::getIdentity())) {
        auto compound = std::make_unique<btCompoundShape>(false, 1);
        compound->addChildShape(child, bodyShape);
        bodyShape = compound.get();
        impl->ownShape = std::move(compound);
    }
    double mass = impl->dynamic ? tmpl.mass : 0.0;
    btVector3 inertia(0, 0, 0);
    if (impl->dynamic) {
        shape->calculateLocalInertia(mass, inertia);
        // The template either scales the shape's own inertia or replaces it. For a computed (4, 4,
        // 4) and a template value of (1, 0.5, 1), scaling gives (4, 2, 4) and replacing gives (1,
        // 0.5, 1).
        if (tmpl.inertiaScales)
            inertia *= ToBt(tmpl.inertia);
        else
            inertia = ToBt(tmpl.inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, bodyShape, inertia);
    info.m_startWorldTransform = BodyTransform(pose, impl->massCentre);
    info.m_friction = tmpl.material ? tmpl.material->Friction() : 0.5;
    info.m_restitution = tmpl.material ? tmpl.material->Elasticity() : 0.0;
    info.m_linearDamping = tmpl.linearDamping;
    info.m_angularDamping = tmpl.angularDamping;
    impl->body = std::make_unique<btRigidBody>(info);
    return impl;
}

} // namespace

Object* Environment::CreatePolygonObject(const Surface& surface, const ObjectTemplate& tmpl, const Pose& pose)
{
    const Surface::Impl& s = surface.Inner();
    // Meshes and empty surfaces stay fixed whatever the template says; Bullet's triangle mesh
    // shape is meant for bodies that do not move.
    bool canMove = s.kind == Surface::Impl::HULL || s.kind == Surface::Impl::BOX;
    auto impl = MakeBody(s.shape.get(), s.shapeFrame, s.massCentre, canMove, tmpl, pose, nullptr);
    double radius = 0;
    // The radius is measured from the mass centre, not the surface's origin: points at x = -1 and
    // 1 with a centre at 0.5 give 1.5. No points give 0.
    for (const btVector3& p : s.points)
        radius = std::max(radius, (p - impl->massCentre).length());
    impl->boundingRadius = radius;
    if (s.kind == Surface::Impl::MESH)
        impl->body->setCollisionFlags(impl->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    return m_Impl->AddBody(std::make_unique<Object>(*this, std::move(impl)));
}

Object* Environment::CreateBall(double radius, const ObjectTemplate& tmpl, const Pose& pose)
{
    auto sphere = std::make_unique<btSphereShape>(radius);
    // Taken before the call below, since arguments may be evaluated in any order and the sphere
    // could already have been moved from.
    const btCollisionShape* shape = sphere.get();
    auto impl = MakeBody(shape, btTransform::getIdentity(), btVector3(0, 0, 0), true, tmpl, pose, std::move(sphere));
    // The sphere sits at the object's origin, so a centre 0.25 away stretches a radius of 1 to
    // 1.25.
    impl->boundingRadius = radius + impl->massCentre.length();
    return m_Impl->AddBody(std::make_unique<Object>(*this, std::move(impl)));
}

} // namespace kit
