// The simulated world: fixed internal steps, the collision filter, listeners, contacts,
// controllers and cars. Ray casts and contact tests are in queries.cpp, joints and hinges in
// constraints.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit_internal.hpp"

namespace kit {

namespace {

// The contact takes the normal n, from the triangle towards the other body.
void UseFaceNormal(btManifoldPoint& cp, const btCollisionObjectWrapper* b, const btVector3& n, bool triangle_is_b)
{
    cp.m_normalWorldOnB = triangle_is_b ? n : -n;
    cp.m_positionWorldOnB = cp.m_positionWorldOnA - cp.m_normalWorldOnB * cp.m_distance1;
    cp.m_localPointB = b->getWorldTransform().invXform(cp.m_positionWorldOnB);
}

// Whether the point lies over the triangle (world corners a, b, c), along the face's normal.
bool OverTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& n)
{
    // Inside when on the inner side of each edge, within a millimetre.
    constexpr double kEdge = 1e-3;
    const btVector3 corners[3] = {a, b, c};
    const double turn = (b - a).cross(c - a).dot(n) >= 0 ? 1.0 : -1.0;
    for (int i = 0; i < 3; ++i) {
        const btVector3& from = corners[i];
        const btVector3 edge = corners[(i + 1) % 3] - from;
        const double length = edge.length();
        if (length < 1e-9)
            return false;
        if (turn * edge.cross(p - from).dot(n) / length < -kEdge)
            return false;
    }
    return true;
}

// A loose part's contact on a ground triangle that the narrow phase found pushing the part
// through the face (its centre had got below it): the part's point deepest below the face's
// plane (up: the face's normal towards the sky), at its depth along that normal, when it lies
// over the triangle. The narrow phase's contact between a thin part and a face of no
// thickness is the shortest way apart: once the part lies more below the face than above it,
// that way is down through the face, from the part's highest point, and shallow; turned up,
// it held the part at the wrong point and by too little, and the part (a bonnet that met the
// road with its front edge and tipped over it) turned on through the road.
void HoldLoosePartFromAbove(btManifoldPoint& cp, const btCollisionObjectWrapper* triangle,
                            const btCollisionObjectWrapper* part, bool triangle_is_b, const btVector3& up)
{
    if (!part->getCollisionShape()->isConvex())
        return;
    const auto* shape = static_cast<const btConvexShape*>(part->getCollisionShape());
    const btTransform& place = part->getWorldTransform();
    const btVector3 lowest = place(shape->localGetSupportingVertex(place.getBasis().transpose() * -up));
    const auto* t = static_cast<const btTriangleShape*>(triangle->getCollisionShape());
    const btTransform& ground = triangle->getWorldTransform();
    const btVector3 a = ground(t->m_vertices1[0]), b = ground(t->m_vertices1[1]), c = ground(t->m_vertices1[2]);
    const double depth = up.dot(lowest - a); // below the face: negative
    if (depth >= 0)
        return;
    const btVector3 onFace = lowest - up * depth;
    if (!OverTriangle(onFace, a, b, c, up))
        return;
    const btTransform& partBody = part->getCollisionObject()->getWorldTransform();
    const btTransform& groundBody = triangle->getCollisionObject()->getWorldTransform();
    cp.m_distance1 = depth;
    if (triangle_is_b) {
        cp.m_normalWorldOnB = up;
        cp.m_positionWorldOnA = lowest;
        cp.m_positionWorldOnB = onFace;
        cp.m_localPointA = partBody.invXform(lowest);
        cp.m_localPointB = groundBody.invXform(onFace);
    } else {
        cp.m_normalWorldOnB = -up;
        cp.m_positionWorldOnA = onFace;
        cp.m_positionWorldOnB = lowest;
        cp.m_localPointA = groundBody.invXform(onFace);
        cp.m_localPointB = partBody.invXform(lowest);
    }
}

// A contact on a ground triangle (its face within about 45 degrees of level) takes the
// face's normal. Between two compiled pieces (the road's chunks) the edge information of
// one piece does not know the other, and a body sliding onto the next piece would meet
// its edge with a normal that throws it back.
void UseGroundFaceNormal(btManifoldPoint& cp, const btCollisionObjectWrapper* triangle,
                         const btCollisionObjectWrapper* b, const btCollisionObjectWrapper* body, bool triangle_is_b)
{
    const auto* t = static_cast<const btTriangleShape*>(triangle->getCollisionShape());
    btVector3 n = (t->m_vertices1[1] - t->m_vertices1[0]).cross(t->m_vertices1[2] - t->m_vertices1[0]);
    if (n.length2() < 1e-12)
        return;
    n = (triangle->getWorldTransform().getBasis() * n).normalized();
    if (std::fabs(n.y()) < 0.7)
        return;
    // The normal from the triangle towards the other body.
    const btVector3 from_triangle = triangle_is_b ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    const Object* other = ObjectOf(body->getCollisionObject());
    // A loose part: the ground holds it from above (the kit's y points down), also when its
    // centre has got below the face, at its point deepest below the face.
    const bool loose = other != nullptr && other->Inner().loosePart;
    if (loose ? n.y() > 0 : n.dot(from_triangle) < 0)
        n = -n;
    UseFaceNormal(cp, b, n, triangle_is_b);
    if (loose && n.dot(from_triangle) <= 0)
        HoldLoosePartFromAbove(cp, triangle, body, triangle_is_b, n);
}

// The narrow phase of a convex body and a triangle of a compiled piece. For a loose part it
// finds up to four points in a step (Bullet's convex narrow phase turned a little about the
// contact, as many times), so the part meeting the road flat or on an edge is held at its
// corners at once; for every other body it is Bullet's own of one point a step. A thin part
// held at one point a step turned about it, the next corner sinking into the road before the
// next step found it.
class LoosePartTriangles : public btCollisionAlgorithmCreateFunc {
public:
    LoosePartTriangles(btCollisionAlgorithmCreateFunc* plain, btCollisionAlgorithmCreateFunc* loose)
        : m_Plain(plain), m_Loose(loose)
    {
    }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override
    {
        const Object* a = ObjectOf(body0->getCollisionObject());
        const Object* b = ObjectOf(body1->getCollisionObject());
        const bool loose = (a != nullptr && a->Inner().loosePart) || (b != nullptr && b->Inner().loosePart);
        return (loose ? m_Loose : m_Plain)->CreateCollisionAlgorithm(info, body0, body1);
    }

private:
    btCollisionAlgorithmCreateFunc* m_Plain;
    btCollisionAlgorithmCreateFunc* m_Loose;
};

// Contacts against compiled triangle pieces take the piece's face normal near shared
// edges, so bodies slide over seams without bumps.
bool AdjustInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int partId0, int index0,
                         const btCollisionObjectWrapper* wrap1, int partId1, int index1)
{
    if (wrap1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        btAdjustInternalEdgeContacts(cp, wrap1, wrap0, partId1, index1);
        UseGroundFaceNormal(cp, wrap1, wrap1, wrap0, true);
    } else if (wrap0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        btAdjustInternalEdgeContacts(cp, wrap0, wrap1, partId0, index0);
        UseGroundFaceNormal(cp, wrap0, wrap1, wrap1, false);
    }
    return true;
}

// The world's narrow phase for every pair but those with a phantom's ghost: a ghost has no
// contact response and its overlaps are asked for by its phantom with a contact test of its
// own, so the points the world would find between it and what it overlaps would go unused.
void NearPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    if (IsPhantomGhost(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)) ||
        IsPhantomGhost(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's world with these changes:
// - The motion a step predicts before the collisions (the damping and the place a body heads
//   for) is predicted for moving bodies only. Bullet predicts it for every body that can
//   move, resting or not. For a resting body whose velocities the damping leaves as they are
//   (zero, or undamped: a car's wheel, held and moved by its car) nothing a step uses
//   changes: a resting body gets no new box and is not moved, and one woken is predicted
//   again by the next step before its box is refreshed.
// - Without a body that asks for continuous collision (the kit asks for it for none), the
//   predictive contacts of a step are none and Bullet's prediction of each moving body's
//   place for them goes unused: each body only gets its full step back (its hit fraction).
// - The kinematic state saved before a step is looked for among the bodies that can move
//   only: a kinematic body is one of them (the kit makes none), the pieces and obstacles that
//   never move are not.
class KitWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    bool plain = false;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override
    {
        if (plain) {
            btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
            return;
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || (!body->isActive() && Unchanged(*body)))
                continue;
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }

    void createPredictiveContacts(btScalar timeStep) override
    {
        bool continuous = plain;
        for (int i = 0; i < m_nonStaticRigidBodies.size() && !continuous; ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            continuous = body->getCcdSquareMotionThreshold() != 0;
            body->setHitFraction(1);
        }
        if (continuous) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
        releasePredictiveContacts();
    }

    void saveKinematicState(btScalar timeStep) override
    {
        if (plain) {
            btDiscreteDynamicsWorld::saveKinematicState(timeStep);
            return;
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(timeStep);
        }
    }

private:
    // Whether the damping leaves a body's velocities as they are (the kit never asks for
    // Bullet's additional damping).
    static bool Unchanged(const btRigidBody& body)
    {
        return (body.getLinearDamping() == 0 || body.getLinearVelocity().isZero()) &&
               (body.getAngularDamping() == 0 || body.getAngularVelocity().isZero());
    }
};

std::pair<long long, long long> PairKey(const Object& a, const Object& b)
{
    long long sa = a.Inner().serial, sb = b.Inner().serial;
    return sa < sb ? std::make_pair(sa, sb) : std::make_pair(sb, sa);
}

// The plane of b's surface at a manifold point, seen from a (body 0).
std::array<double, 4> PlaneOf(const btManifoldPoint& p)
{
    const btVector3& n = p.m_normalWorldOnB;
    return {n.x(), n.y(), n.z(), -n.dot(p.getPositionWorldOnB())};
}

} // namespace

Environment::Impl::Impl(std::unique_ptr<CollisionFilter> f) : filter(std::move(f))
{
    // Bullet's pools are cleared and threaded through whole when made, so their size is paid
    // at start-up page by page. A race keeps a few dozen contact manifolds and collision
    // algorithms alive (44 and 96 at most in a three-lap race); beyond the pools Bullet
    // allocates each one on its own.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    dispatcher->setNearCallback(NearPairs);
    {
        loosePartDepths = std::make_unique<btGjkEpaPenetrationDepthSolver>();
        auto points = std::make_unique<btConvexConvexAlgorithm::CreateFunc>(loosePartDepths.get());
        points->m_numPerturbationIterations = 3;
        points->m_minimumPointsPerturbationThreshold = 4;
        loosePartPoints = std::move(points);
        for (int shape : {CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE}) {
            btCollisionAlgorithmCreateFunc* own =
                config->getCollisionAlgorithmCreateFunc(shape, TRIANGLE_SHAPE_PROXYTYPE);
            convexTriangles.push_back(std::make_unique<LoosePartTriangles>(own, loosePartPoints.get()));
            dispatcher->registerCollisionCreateFunc(shape, TRIANGLE_SHAPE_PROXYTYPE, convexTriangles.back().get());
        }
    }
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<KitWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->getPairCache()->setOverlapFilterCallback(this);
    world->setGravity(btVector3(0, 0, 0));
    // Only moving bodies get new boxes each step; a body placed by hand gets its box where it
    // is placed. Refreshing every resting body's box each step moved each one out of the
    // broadphase's settled tree and back, and collided it again, on every step.
    world->setForceUpdateAllAabbs(false);
    gContactAddedCallback = AdjustInternalEdges;
}

Environment::Impl::~Impl()
{
    for (auto& a : actions)
        world->removeAction(a.get());
    actions.clear();
    cars.clear();
    for (auto& c : constraints)
        world->removeConstraint(c->Inner().joint.get());
    constraints.clear();
    controllers.clear();
    DetachPhantoms(*this);
    for (auto& o : objects)
        world->removeRigidBody(o->Inner().body.get());
    world.reset();
    objects.clear();
}

bool Environment::Impl::MayTouch(const Object& other, std::uint32_t group) const
{
    return other.Inner().collision && filter->MayCollide(group, other.Group());
}

// A loose part is met by no query: it touches the fixed bodies only, so a car's wheels roll
// on the road through a part lying on it, as the car's body does, and where a part lies
// changes nothing for the cars.
bool Environment::Impl::MayMeet(const Object& other, std::uint32_t group) const
{
    return !other.Inner().loosePart && MayTouch(other, group);
}

bool Environment::Impl::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    bool masks = (proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) != 0 &&
                 (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) != 0;
    if (!masks)
        return false;
    const auto* c0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* c1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const Object* a = ObjectOf(c0);
    const Object* b = ObjectOf(c1);
    // A phantom's ghost pairs only with what its body's group may touch, so the world never
    // runs the narrow phase against the objects the phantom ignores (the road's meshes).
    if (IsPhantomGhost(c0))
        return !b || MayMeet(*b, PhantomGhostGroup(c0));
    if (IsPhantomGhost(c1))
        return !a || MayMeet(*a, PhantomGhostGroup(c1));
    if (!a || !b)
        return true;
    if ((a->Inner().loosePart && b->Inner().dynamic) || (b->Inner().loosePart && a->Inner().dynamic))
        return false;
    return a->Inner().collision && MayTouch(*b, a->Group());
}

Object* Environment::Impl::AddBody(std::unique_ptr<Object> object)
{
    Object::Impl& impl = object->Inner();
    impl.serial = nextSerial++;
    impl.body->setUserPointer(object.get());
    world->addRigidBody(impl.body.get());
    if (impl.dynamic) {
        impl.body->setSleepingThresholds(0.2, 0.3);
        impl.body->forceActivationState(ISLAND_SLEEPING);
        moving.push_back(object.get());
    }
    impl.wasResting = true;
    objects.push_back(std::move(object));
    return objects.back().get();
}

void Environment::Impl::InternalStep()
{
    for (auto& c : controllers)
        c->Step(step);
    // Fixed bodies never move: their speeds before the step stay zero.
    for (Object* o : moving) {
        Object::Impl& impl = o->Inner();
        impl.preLinear = impl.body->getLinearVelocity();
        impl.preAngular = impl.body->getAngularVelocity();
    }
    world->stepSimulation(step, 0);
    time += step;
    ++steps;
    LimitRotations();
    ReportStates();
    ReportContacts();
    for (auto& hook : hooks)
        hook();
}

void Environment::Impl::LimitRotations()
{
    for (Object* o : moving) {
        Object::Impl& impl = o->Inner();
        if (!impl.limitRotation || o->IsResting())
            continue;
        btVector3 w = ToBt(o->RotationSpeed());
        for (int axis = 0; axis < 3; ++axis) {
            double change = impl.rotationChangeLimit[axis];
            double speed = impl.rotationSpeedLimit[axis];
            if (change > 0)
                w[axis] = std::clamp(w[axis], impl.lastRotation[axis] - change, impl.lastRotation[axis] + change);
            if (speed > 0)
                w[axis] = std::clamp(w[axis], -speed, speed);
        }
        o->SetRotationSpeed(FromBt(w));
        impl.lastRotation = w;
    }
}

void Environment::Impl::ReportStates()
{
    for (Object* o : moving) {
        Object::Impl& impl = o->Inner();
        bool resting = o->IsResting();
        if (resting == impl.wasResting)
            continue;
        impl.wasResting = resting;
        if (ObjectListener* l = o->GetObjectListener()) {
            if (resting)
                l->ObjectResting(*o);
            else
                l->ObjectWoken(*o);
        }
    }
}

void Environment::Impl::ReportContacts()
{
    // The touching pairs of this step by their serials (the first manifold of a pair counts),
    // in a list kept between steps.
    std::vector<SeenContact>& now = seenContacts;
    now.clear();
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0)
            continue;
        Object* a = ObjectOf(m->getBody0());
        Object* b = ObjectOf(m->getBody1());
        if (!a || !b)
            continue;
        const btManifoldPoint* deepest = &m->getContactPoint(0);
        for (int p = 1; p < m->getNumContacts(); ++p)
            if (m->getContactPoint(p).getDistance() < deepest->getDistance())
                deepest = &m->getContactPoint(p);
        now.push_back(SeenContact{PairKey(*a, *b), a, b, deepest});
    }
    std::stable_sort(now.begin(), now.end(), [](const SeenContact& x, const SeenContact& y) { return x.key < y.key; });
    now.erase(
        std::unique(now.begin(), now.end(), [](const SeenContact& x, const SeenContact& y) { return x.key == y.key; }),
        now.end());
    const auto touching = [&now](const std::pair<long long, long long>& key) {
        auto it =
            std::lower_bound(now.begin(), now.end(), key,
                             [](const SeenContact& x, const std::pair<long long, long long>& k) { return x.key < k; });
        return it != now.end() && it->key == key;
    };

    // Lost contacts first, then new ones, each in the order of the pairs' serials.
    for (auto it = contacts.begin(); it != contacts.end();) {
        if (touching(it->first)) {
            ++it;
            continue;
        }
        Object* a = it->second.first;
        Object* b = it->second.second;
        it = contacts.erase(it);
        CollisionListener* l = a->GetCollisionListener() ? a->GetCollisionListener() : b->GetCollisionListener();
        if (l)
            l->ContactRemoved(*a, *b);
    }
    for (const SeenContact& seen : now) {
        const std::pair<long long, long long>& key = seen.key;
        if (contacts.count(key))
            continue;
        contacts.emplace(key, std::make_pair(seen.a, seen.b));
        CollisionListener* l =
            seen.a->GetCollisionListener() ? seen.a->GetCollisionListener() : seen.b->GetCollisionListener();
        if (!l)
            continue;
        std::array<double, 4> plane = PlaneOf(*seen.point);
        Collision c;
        c.a = seen.a;
        c.b = seen.b;
        c.point = FromBt(seen.point->getPositionWorldOnB());
        // The speeds the two had when the step began, before the contact stopped them.
        btVector3 at = seen.point->getPositionWorldOnB();
        auto before = [&](const Object& o) {
            const Object::Impl& i = o.Inner();
            return i.preLinear + i.preAngular.cross(at - i.body->getCenterOfMassPosition());
        };
        c.speed = FromBt(before(*seen.a) - before(*seen.b));
        c.normal = Vec3{plane[0], plane[1], plane[2]};
        double approach = c.speed.x * c.normal.x + c.speed.y * c.normal.y + c.speed.z * c.normal.z;
        l->ContactCreated(*seen.a, *seen.b, plane);
        if (approach < 0)
            l->Collided(c);
    }
}

Environment::Environment(std::unique_ptr<CollisionFilter> filter) : m_Impl(std::make_unique<Impl>(std::move(filter)))
{
}

Environment::~Environment() = default;

void Environment::SetGravity(const Vec3& gravity)
{
    m_Impl->world->setGravity(ToBt(gravity));
}
Vec3 Environment::Gravity() const
{
    return FromBt(m_Impl->world->getGravity());
}
void Environment::SetStep(double seconds)
{
    m_Impl->step = seconds;
}
double Environment::Step() const
{
    return m_Impl->step;
}
double Environment::Time() const
{
    return m_Impl->time;
}
long long Environment::StepCount() const
{
    return m_Impl->steps;
}
const CollisionFilter& Environment::Filter() const
{
    return *m_Impl->filter;
}

void Environment::SimulateUntil(double t)
{
    if (m_Impl->step <= 0)
        return;
    while (m_Impl->time + m_Impl->step <= t + 1e-6)
        m_Impl->InternalStep();
}

void Environment::SetPlainQueries(bool plain)
{
    m_Impl->plain = plain;
    m_Impl->dispatcher->setNearCallback(plain ? btCollisionDispatcher::defaultNearCallback : NearPairs);
    static_cast<KitWorld*>(m_Impl->world.get())->plain = plain;
}

Controller* Environment::AddController(std::unique_ptr<Controller> controller)
{
    m_Impl->controllers.push_back(std::move(controller));
    return m_Impl->controllers.back().get();
}

namespace {

// Steps a car inside Bullet's step, after the bodies moved.
class CarAction : public btActionInterface {
public:
    explicit CarAction(RaycastCar& car) : m_Car(car) {}
    void updateAction(btCollisionWorld*, btScalar dt) override { m_Car.Step(dt); }
    void debugDraw(btIDebugDraw*) override {}

private:
    RaycastCar& m_Car;
};

} // namespace

RaycastCar* Environment::AddCar(std::unique_ptr<RaycastCar> car)
{
    m_Impl->actions.push_back(std::make_unique<CarAction>(*car));
    m_Impl->world->addAction(m_Impl->actions.back().get());
    m_Impl->cars.push_back(std::move(car));
    return m_Impl->cars.back().get();
}

void Environment::AddPostStepHook(std::function<void()> hook)
{
    m_Impl->hooks.push_back(std::move(hook));
}

} // namespace kit
