// Collision and simulation switches, re-synchronising, phantoms, the core's mass and
// velocity, and normalise.
#include "physics_kit/ops.hpp"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <algorithm>
#include <cmath>

#include "kit_internal.hpp"

namespace kit {

namespace {

void StopMotion(btRigidBody& body)
{
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    // Forces gathered since the last step would otherwise set the body moving again.
    body.clearForces();
}

void Unpin(btRigidBody& body)
{
    body.setLinearFactor(btVector3(1, 1, 1));
    body.setAngularFactor(1.0);
}

// Simulated from now on, woken.
void Release(btRigidBody& body)
{
    // Undoes the zero factors SetSimulation may have left; without this the body would be awake
    // yet unable to move. The state is then forced, as activate alone cannot leave
    // DISABLE_SIMULATION, and activate restarts the sleep timer.
    Unpin(body);
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
}

} // namespace

void SetCollisionSwitch(Object& object, bool on)
{
    object.SetCollisionDetection(on);
    btRigidBody& body = *object.Inner().body;
    if (!object.Inner().dynamic)
        return;
    if (on) {
        Release(body);
    } else {
        // With its pairs gone nothing would hold the body up, so it is frozen where it is. Its
        // motion factors stay as they are, unlike in SetSimulation, because without pairs no
        // contact can push it.
        StopMotion(body);
        body.forceActivationState(DISABLE_SIMULATION);
    }
}

void Resynchronise(Object& object)
{
    btRigidBody& body = *object.Inner().body;
    StopMotion(body);
    // Bullet's interpolation state is brought to the present place and to rest, so no earlier
    // motion is blended in.
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    if (body.getBroadphaseHandle())
        object.Env().Inner().world->updateSingleAabb(&body);
}

void PutIntoSimulation(Object& object)
{
    if (!object.Inner().dynamic)
        return;
    Release(*object.Inner().body);
}

void SetSimulation(Object& object, bool on)
{
    if (!object.Inner().dynamic)
        return;
    btRigidBody& body = *object.Inner().body;
    // Bullet's solver still pushes a dynamic body whose simulation is disabled when
    // something touches it; with its motion factors at zero it is an immovable obstacle.
    if (on) {
        // Only a disabled body is changed; one already awake or asleep keeps its state. It comes
        // back asleep, whereas PutIntoSimulation wakes it.
        if (body.getActivationState() == DISABLE_SIMULATION) {
            Unpin(body);
            body.forceActivationState(ISLAND_SLEEPING);
        }
    } else {
        StopMotion(body);
        body.setLinearFactor(btVector3(0, 0, 0));
        body.setAngularFactor(0.0);
        body.forceActivationState(DISABLE_SIMULATION);
    }
}

bool InSimulation(const Object& object)
{
    // A sleeping body is still in the simulation; a fixed or held one is not.
    return object.Inner().dynamic && object.Inner().body->getActivationState() != DISABLE_SIMULATION;
}

void Activate(Object& object)
{
    object.Wake();
}

void Deactivate(Object& object)
{
    if (!object.Inner().dynamic)
        return;
    btRigidBody& body = *object.Inner().body;
    StopMotion(body);
    // Not forced, so Bullet keeps DISABLE_SIMULATION if it is set: an object taken out of the
    // simulation is not brought back as a sleeper, as Object::Rest would do.
    body.setActivationState(ISLAND_SLEEPING);
}

void SetLoosePart(Object& object, bool on)
{
    Object::Impl& impl = object.Inner();
    if (impl.loosePart == on)
        return;
    // Changed before the pairs are dropped, so that the filter judges new ones by the new value.
    impl.loosePart = on;
    // The broadphase asks the filter only when a pair starts: the object's pairs go and come
    // back through the filter.
    btRigidBody& body = *impl.body;
    Environment::Impl& env = object.Env().Inner();
    if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) {
        env.broadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, env.dispatcher.get());
        env.world->updateSingleAabb(&body);
    }
}

struct Phantom::Impl {
    // Not owned. Null means DetachPhantoms has run, and then the destructor and Overlapping leave
    // the world alone.
    Object* body = nullptr;
    std::unique_ptr<btPairCachingGhostObject> ghost;
};

Phantom::Phantom(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl))
{
}

Phantom::~Phantom()
{
    if (m_Impl->body == nullptr)
        return; // the world went first
    Environment::Impl& env = m_Impl->body->Env().Inner();
    // The world holds a plain pointer to the ghost, so it must let go before the ghost is freed.
    env.world->removeCollisionObject(m_Impl->ghost.get());
    env.phantoms.erase(std::remove(env.phantoms.begin(), env.phantoms.end(), m_Impl.get()), env.phantoms.end());
}

void DetachPhantoms(Environment::Impl& env)
{
    for (Phantom::Impl* p : env.phantoms) {
        env.world->removeCollisionObject(p->ghost.get());
        p->body = nullptr;
    }
    env.phantoms.clear();
}

Object& Phantom::Body() const
{
    // To be called only while the world exists, since detaching clears the pointer.
    return *m_Impl->body;
}

namespace {

// Any point of the two surfaces touching or inside each other.
struct OverlapCallback : public btCollisionWorld::ContactResultCallback {
    bool overlap = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        // Bullet also reports points across a small gap. A distance of 0.01 is not an overlap; 0
        // and -0.002 are.
        if (cp.getDistance() <= 0)
            overlap = true;
        return 0;
    }
};

} // namespace

std::vector<Object*> Phantom::Overlapping() const
{
    if (m_Impl->body == nullptr)
        return {};
    Object& body = *m_Impl->body;
    Environment::Impl& env = body.Env().Inner();
    btPairCachingGhostObject& ghost = *m_Impl->ghost;
    // The ghost does not follow the body by itself. It is placed, then its box is updated, then
    // the pairs are searched; in another order the list would describe an earlier place.
    ghost.setWorldTransform(body.Inner().body->getWorldTransform());
    env.world->updateSingleAabb(&ghost);
    env.broadphase->calculateOverlappingPairs(env.dispatcher.get());

    std::vector<Object*> found;
    for (int i = 0; i < ghost.getNumOverlappingObjects(); ++i) {
        btCollisionObject* other = ghost.getOverlappingObject(i);
        Object* o = ObjectOf(other);
        if (!o || o == &body || !env.MayMeet(*o, body.Group()))
            continue;
        if (std::find(found.begin(), found.end(), o) != found.end())
            continue;
        OverlapCallback cb;
        // A pair only says that the boxes overlap; this tests the shapes themselves.
        env.world->contactPairTest(&ghost, other, cb);
        if (cb.overlap)
            found.push_back(o);
    }
    // Serial order keeps the answer independent of the order in which the broadphase found the
    // pairs.
    std::sort(found.begin(), found.end(),
              [](const Object* a, const Object* b) { return a->Inner().serial < b->Inner().serial; });
    return found;
}

std::unique_ptr<Phantom> MakePhantom(Object& object)
{
    // Bullet fills a ghost's overlap list only through this callback. The pair cache keeps its
    // address, so it is static and shared by every world.
    static btGhostPairCallback s_GhostPairs;
    Environment::Impl& env = object.Env().Inner();
    env.world->getPairCache()->setInternalGhostPairCallback(&s_GhostPairs);

    object.SetCollisionDetection(false);
    auto impl = std::make_unique<Phantom::Impl>();
    impl->body = &object;
    impl->ghost = std::make_unique<btPairCachingGhostObject>();
    btRigidBody& body = *object.Inner().body;
    impl->ghost->setCollisionShape(body.getCollisionShape());
    impl->ghost->setWorldTransform(body.getWorldTransform());
    impl->ghost->setCollisionFlags(impl->ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // With no user pointer ObjectOf gives null, so ray casts and contact tests pass the ghost by.
    // The mark tells it from other bodies without an object, and the group is cast back by
    // PhantomGhostGroup.
    impl->ghost->setUserPointer(nullptr);
    impl->ghost->setUserIndex(static_cast<int>(object.Group()));
    impl->ghost->setUserIndex2(kPhantomGhostMark);
    env.world->addCollisionObject(impl->ghost.get(), btBroadphaseProxy::SensorTrigger,
                                  btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
    // Its box moves only when it is asked (Overlapping places it first): the world's step
    // leaves it out of the boxes it refreshes (but with Bullet's plain queries).
    if (!env.plain)
        impl->ghost->forceActivationState(DISABLE_SIMULATION);
    // The pointer stays good after the move below, as only ownership changes hands.
    env.phantoms.push_back(impl.get());
    return std::make_unique<Phantom>(std::move(impl));
}

double CoreMass(const Object& object)
{
    return object.Mass();
}

CoreVelocity ReadCoreVelocity(const Object& object)
{
    Vec3 v = object.CentreVelocity();
    CoreVelocity c;
    c.v[0] = v.x;
    c.v[1] = v.y;
    c.v[2] = v.z;
    c.v[3] = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return c;
}

void ScaleCoreVelocity(Object& object, double factorX, double factorZ)
{
    Vec3 v = object.CentreVelocity();
    v.x *= factorX;
    v.z *= factorZ;
    object.SetCentreVelocity(v);
}

double Normalise(Vec3& v)
{
    double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negation so that a NaN length also lands here and yields a zero vector and 0.
    // Otherwise (3, 0, 4) becomes (0.6, 0, 0.8) and 5 is returned.
    if (!(length >= 1e-10)) {
        v = Vec3{};
        return 0.0;
    }
    v.x /= length;
    v.y /= length;
    v.z /= length;
    return length;
}

} // namespace kit
