// The simulated world: fixed internal steps, the collision filter, listeners,
// constraints, controllers and ray casts.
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

// The distance from a point to a triangle (to its nearest point, inside or on an edge or a
// corner).
double DistanceToTriangle(const btVector3& p, const btVector3* t)
{
    const btVector3 &a = t[0], &b = t[1], &c = t[2];
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return ap.length();
    const btVector3 bp = p - b;
    const double d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return bp.length();
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return (p - (a + ab * (d1 / (d1 - d3)))).length();
    const btVector3 cp = p - c;
    const double d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return cp.length();
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return (p - (a + ac * (d2 / (d2 - d6)))).length();
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return (p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).length();
    const double sum = va + vb + vc;
    if (!(std::fabs(sum) > 0))
        return 0; // a degenerate triangle: never passed by
    return (p - (a + ab * (vb / sum) + ac * (vc / sum))).length();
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

namespace {

class RayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    RayCallback(const btVector3& from, const btVector3& to, const Environment::Impl& env, std::uint32_t group,
                const Object* ignore)
        : ClosestRayResultCallback(from, to), m_Env(env), m_Group(group), m_Ignore(ignore)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const Object* o = ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return o && o != m_Ignore && m_Env.MayMeet(*o, m_Group);
    }

private:
    const Environment::Impl& m_Env;
    std::uint32_t m_Group;
    const Object* m_Ignore;
};

class TouchCallback : public btCollisionWorld::ContactResultCallback {
public:
    TouchCallback(const Environment::Impl& env, const btCollisionObject* self, std::uint32_t group)
        : m_Env(env), m_Self(self), m_Group(group)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const Object* o = ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return o && o != ObjectOf(m_Self) && m_Env.MayMeet(*o, m_Group);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override
    {
        Add(wrap0->getCollisionObject(), wrap1->getCollisionObject(), cp.m_normalWorldOnB, cp.getPositionWorldOnA(),
            cp.getPositionWorldOnB());
        return 0;
    }
    // A point between a and b (b's normal, the points on each): the first touch of the
    // object other than the one asked about.
    void Add(const btCollisionObject* a, const btCollisionObject* b, const btVector3& normalOnB, const btVector3& onA,
             const btVector3& onB)
    {
        bool selfIsA = a == m_Self;
        const btCollisionObject* other = selfIsA ? b : a;
        btVector3 n = selfIsA ? normalOnB : -normalOnB;
        const btVector3& onOther = selfIsA ? onB : onA;
        Object* o = ObjectOf(other);
        for (const Environment::Touch& t : touches)
            if (t.other == o)
                return;
        touches.push_back(Environment::Touch{o, {n.x(), n.y(), n.z(), -n.dot(onOther)}});
    }
    std::vector<Environment::Touch> touches;

private:
    const Environment::Impl& m_Env;
    const btCollisionObject* m_Self;
    std::uint32_t m_Group;
};

} // namespace

namespace {

bool SameCandidates(const std::vector<Object::Impl::TouchMemo::Candidate>& a,
                    const std::vector<Object::Impl::TouchMemo::Candidate>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].serial != b[i].serial || a[i].shape != b[i].shape || !SameBits(a[i].place, b[i].place))
            return false;
    return true;
}

// The box around every ray's start and end.
void RaysBox(const Ray* rays, int count, btVector3& lo, btVector3& hi)
{
    lo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    hi = -lo;
    for (int i = 0; i < count; ++i) {
        const btVector3 from = ToBt(rays[i].from);
        const btVector3 to = from + ToBt(rays[i].direction) * rays[i].length;
        lo.setMin(from);
        lo.setMin(to);
        hi.setMax(from);
        hi.setMax(to);
    }
}

} // namespace

void RayLeaves::Collect(const Environment::Impl& env, const Ray* rays, int count, std::uint32_t group,
                        const Object* ignore)
{
    leaves.clear();
    if (count <= 0)
        return;
    btVector3 lo, hi;
    RaysBox(rays, count, lo, hi);
    // A leaf a ray reaches lies within the rays' box but for rounding; the margin keeps it in.
    const btVector3 margin(kMargin, kMargin, kMargin);
    struct Collector : btBroadphaseAabbCallback {
        Collector(std::vector<const btDbvtProxy*>& out, const Environment::Impl& e, std::uint32_t g, const Object* i)
            : found(out), env(e), group(g), ignore(i)
        {
        }
        bool process(const btBroadphaseProxy* proxy) override
        {
            const Object* o = ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (o && o != ignore && env.MayMeet(*o, group))
                found.push_back(static_cast<const btDbvtProxy*>(proxy));
            return true;
        }
        std::vector<const btDbvtProxy*>& found;
        const Environment::Impl& env;
        std::uint32_t group;
        const Object* ignore;
    } collector(leaves, env, group, ignore);
    env.broadphase->aabbTest(lo - margin, hi + margin, collector);
}

namespace {

// A quantized tree's walk settings, which Bullet keeps to itself.
struct TreeAccess : btQuantizedBvh {
    static int End(const btQuantizedBvh& tree) { return tree.*(&TreeAccess::m_curNodeIndex); }
    static bool Stackless(const btQuantizedBvh& tree)
    {
        return tree.*(&TreeAccess::m_traversalMode) == btQuantizedBvh::TRAVERSAL_STACKLESS;
    }
};

// A ray's hit on a mesh's triangle handed to the world's ray callback, as Bullet's ray test
// hands it over (the normal turned into world axes).
class MeshRayHits : public btTriangleRaycastCallback {
public:
    MeshRayHits(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb,
                const btCollisionObject* object)
        : btTriangleRaycastCallback(from, to, cb.m_flags), m_Callback(cb), m_Object(object)
    {
    }
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override
    {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = part;
        info.m_triangleIndex = triangle;
        btCollisionWorld::LocalRayResult result(m_Object, &info, m_Object->getWorldTransform().getBasis() * normal,
                                                fraction);
        return m_Callback.addSingleResult(result, true);
    }

private:
    btCollisionWorld::RayResultCallback& m_Callback;
    const btCollisionObject* m_Object;
};

// Bullet's ray test of a compiled triangle piece (from and to in world axes): its tree's
// ray walk meets the leaves whose quantized boxes reach the ray's and whose boxes the ray's
// slab test passes, in the tree's order. A node's box holds its children's, so a leaf the
// slab test passes has every node above it passed too: the walk here goes down by the
// quantized boxes alone and makes the slab test at the leaves only, meeting the same
// triangles in the same order (read and scaled as Bullet reads them). False when the tree is
// not one this walk knows (the caller asks Bullet).
bool CastOnMesh(const btVector3& from, const btVector3& to, btCollisionObject* object,
                btCollisionWorld::RayResultCallback& cb)
{
    if (object->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return false;
    auto* shape = static_cast<btBvhTriangleMeshShape*>(object->getCollisionShape());
    btOptimizedBvh* tree = shape->getOptimizedBvh();
    if (tree == nullptr || !tree->isQuantized() || !TreeAccess::Stackless(*tree))
        return false;
    const btTransform toLocal = object->getWorldTransform().inverse();
    const btVector3 source = toLocal * from;
    const btVector3 target = toLocal * to;
    MeshRayHits hits(source, target, cb, object);
    hits.m_hitFraction = cb.m_closestHitFraction;

    btVector3 dir = target - source;
    dir.normalize();
    const btScalar lambdaMax = dir.dot(target - source);
    for (int a = 0; a < 3; ++a)
        dir[a] = dir[a] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[a];
    const unsigned int signs[3] = {dir[0] < 0.0, dir[1] < 0.0, dir[2] < 0.0};
    const btVector3 zero(0, 0, 0);
    btVector3 rayLo = source, rayHi = source;
    rayLo.setMin(target);
    rayHi.setMax(target);
    rayLo += zero;
    rayHi += zero;
    unsigned short lo[3], hi[3];
    tree->quantizeWithClamp(lo, rayLo, 0);
    tree->quantizeWithClamp(hi, rayHi, 1);

    const btStridingMeshInterface& mesh = *shape->getMeshInterface();
    const btVector3& scaling = mesh.getScaling();
    const btQuantizedBvhNode* node = &tree->getQuantizedNodeArray()[0];
    const int end = TreeAccess::End(*tree);
    btVector3 triangle[3];
    for (int index = 0; index < end;) {
        const bool overlap =
            testQuantizedAabbAgainstQuantizedAabb(lo, hi, node->m_quantizedAabbMin, node->m_quantizedAabbMax) != 0;
        const bool leaf = node->isLeafNode();
        if (leaf && overlap) {
            btVector3 bounds[2] = {tree->unQuantize(node->m_quantizedAabbMin) - zero,
                                   tree->unQuantize(node->m_quantizedAabbMax) - zero};
            btScalar param = 1.0;
            if (btRayAabb2(source, dir, signs, bounds, param, 0.0f, lambdaMax)) {
                const int part = node->getPartId();
                const unsigned char* vertices;
                int vertexCount, stride, indexStride, faceCount;
                PHY_ScalarType type, indexType;
                const unsigned char* indices;
                mesh.getLockedReadOnlyVertexIndexBase(&vertices, vertexCount, type, stride, &indices, indexStride,
                                                      faceCount, indexType, part);
                const unsigned char* face = indices + node->getTriangleIndex() * indexStride;
                for (int j = 2; j >= 0; --j) {
                    const int vertex = indexType == PHY_SHORT     ? reinterpret_cast<const unsigned short*>(face)[j]
                                       : indexType == PHY_INTEGER ? int(reinterpret_cast<const unsigned int*>(face)[j])
                                                                  : face[j];
                    if (type == PHY_FLOAT) {
                        const auto* v = reinterpret_cast<const float*>(vertices + vertex * stride);
                        triangle[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
                    } else {
                        const auto* v = reinterpret_cast<const double*>(vertices + vertex * stride);
                        triangle[j] = btVector3(btScalar(v[0]) * scaling.getX(), btScalar(v[1]) * scaling.getY(),
                                                btScalar(v[2]) * scaling.getZ());
                    }
                }
                hits.processTriangle(triangle, part, node->getTriangleIndex());
                mesh.unLockReadOnlyVertexBase(part);
            }
        }
        if (overlap || leaf) {
            ++node;
            ++index;
        } else {
            const int escape = node->getEscapeIndex();
            node += escape;
            index += escape;
        }
    }
    return true;
}

} // namespace

void RayLeaves::Cast(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const
{
    // The ray's slab test as the broadphase's ray walk makes it on each box.
    btTransform fromTrans = btTransform::getIdentity(), toTrans = btTransform::getIdentity();
    fromTrans.setOrigin(from);
    toTrans.setOrigin(to);
    btVector3 dir = to - from;
    dir.normalize();
    btVector3 inverse;
    unsigned int signs[3];
    for (int a = 0; a < 3; ++a) {
        inverse[a] = dir[a] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[a];
        signs[a] = inverse[a] < 0.0;
    }
    const btScalar lambdaMax = dir.dot(to - from);
    const btVector3 zero(0, 0, 0);
    for (const btDbvtProxy* proxy : leaves) {
        if (cb.m_closestHitFraction == btScalar(0))
            return;
        btVector3 bounds[2] = {proxy->leaf->volume.Mins() - zero, proxy->leaf->volume.Maxs() - zero};
        btScalar tmin = 1, lambdaMin = 0;
        if (!btRayAabb2(from, inverse, signs, bounds, tmin, lambdaMin, lambdaMax))
            continue;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!CastOnMesh(from, to, object, cb))
            btCollisionWorld::rayTestSingle(fromTrans, toTrans, object, object->getCollisionShape(),
                                            object->getWorldTransform(), cb);
    }
}

void Environment::CastRays(const Ray* rays, RayHit* hits, int count, std::uint32_t group, const Object* ignore) const
{
    // One pass over the broadphase for all the rays: the leaves whose boxes reach the box
    // around every ray, in the broadphase's order, less those the filter keeps out. Each ray
    // then meets them as the world's ray test would: a leaf's box the ray misses is passed
    // by, the others get the exact test in that order (the first of equal hits wins).
    RayLeaves& leaves = m_Impl->rayLeaves;
    if (!m_Impl->plain)
        leaves.Collect(*m_Impl, rays, count, group, ignore);
    // Rays cast past a resting object (a parked car's suspension) are often the same rays
    // among the same objects as the step before: then the leaves, every object a ray could
    // hit, are the same objects where they were.
    Object::Impl::RayMemo* memo = nullptr;
    std::vector<double>& asked = m_Impl->rayAsked;
    std::vector<Object::Impl::TouchMemo::Candidate>& candidates = m_Impl->rayCandidates;
    asked.clear();
    candidates.clear();
    if (ignore != nullptr && !m_Impl->plain) {
        Object::Impl::RayMemo& m = const_cast<Object&>(*ignore).Inner().rayMemo;
        m.valid = m.valid && ignore->IsResting();
        if (ignore->IsResting() && count > 0) {
            memo = &m;
            for (int i = 0; i < count; ++i)
                for (double v : {rays[i].from.x, rays[i].from.y, rays[i].from.z, rays[i].direction.x,
                                 rays[i].direction.y, rays[i].direction.z, rays[i].length})
                    asked.push_back(v);
            for (const btDbvtProxy* proxy : leaves.leaves) {
                const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                candidates.push_back(Object::Impl::TouchMemo::Candidate{
                    ObjectOf(other)->Inner().serial, other->getCollisionShape(), other->getWorldTransform()});
            }
            std::sort(candidates.begin(), candidates.end(),
                      [](const auto& a, const auto& b) { return a.serial < b.serial; });
            if (m.valid && m.group == group && m.rays.size() == asked.size() &&
                std::memcmp(m.rays.data(), asked.data(), asked.size() * sizeof(double)) == 0 &&
                SameCandidates(m.candidates, candidates)) {
                std::copy(m.hits.begin(), m.hits.end(), hits);
                return;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        btVector3 from = ToBt(rays[i].from);
        btVector3 to = from + ToBt(rays[i].direction) * rays[i].length;
        RayCallback cb(from, to, *m_Impl, group, ignore);
        if (m_Impl->plain)
            m_Impl->world->rayTest(from, to, cb);
        else
            leaves.Cast(from, to, cb);
        RayHit& hit = hits[i];
        hit = RayHit{};
        if (!cb.hasHit())
            continue;
        hit.distance = cb.m_closestHitFraction * rays[i].length;
        hit.object = ObjectOf(cb.m_collisionObject);
        hit.point = FromBt(cb.m_hitPointWorld);
        hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
    }
    if (memo != nullptr) {
        memo->valid = true;
        memo->group = group;
        // The memo takes the scratch's lists; the scratch keeps the memo's old ones.
        memo->rays.swap(asked);
        memo->candidates.swap(candidates);
        memo->hits.assign(hits, hits + count);
    }
}

bool SameBits(const btTransform& a, const btTransform& b)
{
    const auto same = [](const btVector3& x, const btVector3& y) {
        return std::memcmp(x.m_floats, y.m_floats, 3 * sizeof(btScalar)) == 0;
    };
    return same(a.getOrigin(), b.getOrigin()) && same(a.getBasis()[0], b.getBasis()[0]) &&
           same(a.getBasis()[1], b.getBasis()[1]) && same(a.getBasis()[2], b.getBasis()[2]);
}

namespace {

// A narrow phase's point handed to a contact test's callback as Bullet's contact pair test
// hands it over (b's normal and the points on a and on b), without the contact point Bullet
// makes of it (the callback takes those three only).
class TouchResult : public btManifoldResult {
public:
    TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, TouchCallback& cb)
        : btManifoldResult(a, b), m_Callback(cb)
    {
    }
    void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override
    {
        // Without a manifold (a ball's test against a mesh), body 0 is the first wrapper's.
        // The touch takes the normal and the world points only: no contact point is made.
        const bool swapped = m_manifoldPtr != nullptr && m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
        const btVector3 pointOnA = pointOnB + normalOnB * depth;
        const btCollisionObjectWrapper* first = swapped ? m_body1Wrap : m_body0Wrap;
        const btCollisionObjectWrapper* second = swapped ? m_body0Wrap : m_body1Wrap;
        m_Callback.Add(first->getCollisionObject(), second->getCollisionObject(), normalOnB, pointOnA, pointOnB);
    }

private:
    TouchCallback& m_Callback;
};

// The triangles of a mesh against a convex body, as Bullet's convex-against-mesh test walks
// them, until the body touches one: a contact test keeps only an object's first touch, so
// the rest of the walk could add nothing.
class FirstTouchTriangles : public btConvexTriangleCallback {
public:
    FirstTouchTriangles(btDispatcher* dispatcher, const btCollisionObjectWrapper* convex,
                        const btCollisionObjectWrapper* mesh, const std::vector<Environment::Touch>& touches)
        : btConvexTriangleCallback(dispatcher, convex, mesh, false), m_Touches(touches), m_Before(touches.size())
    {
    }
    void processTriangle(btVector3* triangle, int part, int index) override
    {
        if (m_Touches.size() == m_Before)
            btConvexTriangleCallback::processTriangle(triangle, part, index);
    }

private:
    const std::vector<Environment::Touch>& m_Touches;
    std::size_t m_Before;
};

// The same walk for a ball, without the persistent manifold and the algorithm per triangle
// Bullet makes: a ball touches a triangle in Bullet's narrow phase only where its centre lies
// within the radius and the breaking distance of it, so one farther is passed by; a nearer
// one gets Bullet's own ball-against-triangle detector (the test its dispatcher picks), with
// the same inputs and the breaking distance its dispatcher gives the pair.
class BallTriangles : public btTriangleCallback {
public:
    BallTriangles(const btCollisionObjectWrapper* ball, const btCollisionObjectWrapper* mesh, btManifoldResult& result,
                  double breaking, double triangleMargin, const std::vector<Environment::Touch>& touches)
        : m_BallWrap(ball), m_MeshWrap(mesh), m_Result(result), m_Breaking(breaking), m_TriangleMargin(triangleMargin),
          m_Touches(touches), m_Before(touches.size())
    {
        m_Ball = static_cast<btSphereShape*>(const_cast<btCollisionShape*>(ball->getCollisionShape()));
        m_Centre = mesh->getWorldTransform().invXform(ball->getWorldTransform().getOrigin());
        m_Reach = m_Ball->getRadius() + m_Breaking + kSlack;
    }
    void processTriangle(btVector3* triangle, int, int) override
    {
        if (m_Touches.size() != m_Before || DistanceToTriangle(m_Centre, triangle) > m_Reach)
            return;
        btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
        shape.setMargin(m_TriangleMargin);
        SphereTriangleDetector detector(m_Ball, &shape, m_Breaking + m_Result.m_closestPointDistanceThreshold);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_maximumDistanceSquared = btScalar(BT_LARGE_FLOAT);
        input.m_transformA = m_BallWrap->getWorldTransform();
        input.m_transformB = m_MeshWrap->getWorldTransform();
        detector.getClosestPoints(input, m_Result, nullptr, false);
    }
    // Room for rounding in the narrow phase's distances.
    static constexpr double kSlack = 1e-6;

private:
    const btCollisionObjectWrapper* m_BallWrap;
    const btCollisionObjectWrapper* m_MeshWrap;
    btManifoldResult& m_Result;
    double m_Breaking;
    double m_TriangleMargin;
    const std::vector<Environment::Touch>& m_Touches;
    std::size_t m_Before;
    btSphereShape* m_Ball = nullptr;
    btVector3 m_Centre{0, 0, 0};
    double m_Reach = 0;
};

// The contact pair test of a convex body against a mesh, stopped at the first touch.
void FirstTouchOnMesh(Environment::Impl& env, btCollisionObject* body, btCollisionObject* mesh, TouchCallback& cb)
{
    btCollisionObjectWrapper a(nullptr, body->getCollisionShape(), body, body->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper b(nullptr, mesh->getCollisionShape(), mesh, mesh->getWorldTransform(), -1, -1);
    TouchResult result(&a, &b, cb);
    result.m_closestPointDistanceThreshold = cb.m_closestDistanceThreshold;
    const auto* shape = static_cast<const btConcaveShape*>(mesh->getCollisionShape());
    if (body->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        // The breaking distance and the box of the walk as Bullet's dispatcher and its
        // convex-against-mesh test make them.
        const double breaking =
            (env.dispatcher->getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
                ? btMin(ObjectOf(body)->Inner().Breaking(), ObjectOf(mesh)->Inner().Breaking())
                : gContactBreakingThreshold;
        btTransform ballInMesh;
        ballInMesh = mesh->getWorldTransform().inverse() * body->getWorldTransform();
        btVector3 lo, hi;
        body->getCollisionShape()->getAabb(ballInMesh, lo, hi);
        const btScalar extraMargin = shape->getMargin() + result.m_closestPointDistanceThreshold;
        const btVector3 extra(extraMargin, extraMargin, extraMargin);
        hi += extra;
        lo -= extra;
        BallTriangles triangles(&a, &b, result, breaking, shape->getMargin(), cb.touches);
        shape->processAllTriangles(&triangles, lo, hi);
        return;
    }
    FirstTouchTriangles triangles(env.dispatcher.get(), &a, &b, cb.touches);
    result.setPersistentManifold(triangles.m_manifoldPtr);
    triangles.setTimeStepAndCounters(shape->getMargin(), env.world->getDispatchInfo(), &a, &b, &result);
    triangles.m_manifoldPtr->setBodies(body, mesh);
    shape->processAllTriangles(&triangles, triangles.getAabbMin(), triangles.getAabbMax());
    result.refreshContactPoints();
    triangles.clearWrapperData();
}

// Every leaf of the broadphase whose box reaches a box, in the broadphase's order.
class LeafCallback : public btBroadphaseAabbCallback {
public:
    explicit LeafCallback(std::vector<const btDbvtProxy*>& found) : m_Found(found) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        m_Found.push_back(static_cast<const btDbvtProxy*>(proxy));
        return true;
    }

private:
    std::vector<const btDbvtProxy*>& m_Found;
};

} // namespace

std::vector<Environment::Touch> Environment::ContactTest(Object& object, std::uint32_t group) const
{
    std::vector<Touch> touches;
    Object* one = &object;
    ContactTests(&one, &group, 1, &touches);
    return touches;
}

void Environment::ContactTests(Object* const* objects, const std::uint32_t* groups, int count,
                               std::vector<Touch>* out) const
{
    if (count <= 0)
        return;
    // As the world's contact test of each: the candidates are the broadphase's leaves whose
    // boxes reach the body's box, less the body itself and what the touch filter keeps out;
    // then each one's narrow phase without a distance threshold (the world's test leaves it
    // at zero). The leaves are gathered once, within the box around all the bodies.
    std::vector<btDbvtVolume>& boxes = m_Impl->touchBoxes;
    boxes.resize(static_cast<std::size_t>(count));
    btVector3 allLo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), allHi = -allLo;
    for (int i = 0; i < count; ++i) {
        const btRigidBody* body = objects[i]->Inner().body.get();
        btVector3 lo, hi;
        body->getCollisionShape()->getAabb(body->getWorldTransform(), lo, hi);
        boxes[i] = btDbvtVolume::FromMM(lo, hi);
        allLo.setMin(lo);
        allHi.setMax(hi);
    }
    std::vector<const btDbvtProxy*>& leaves = m_Impl->touchLeaves;
    leaves.clear();
    LeafCallback all(leaves);
    if (!m_Impl->plain)
        m_Impl->broadphase->aabbTest(allLo, allHi, all);

    using Candidate = Object::Impl::TouchMemo::Candidate;
    std::vector<btCollisionObject*>& candidates = m_Impl->touchCandidates;
    std::vector<Candidate>& now = m_Impl->touchNow;
    for (int i = 0; i < count; ++i) {
        Object::Impl& impl = objects[i]->Inner();
        btRigidBody* body = impl.body.get();
        const std::uint32_t group = groups[i];
        TouchCallback cb(*m_Impl, body, group);
        candidates.clear();
        if (m_Impl->plain) {
            leaves.clear();
            m_Impl->broadphase->aabbTest(boxes[i].Mins(), boxes[i].Maxs(), all);
        }
        for (const btDbvtProxy* leaf : leaves) {
            auto* other = static_cast<btCollisionObject*>(leaf->m_clientObject);
            if (Intersect(leaf->leaf->volume, boxes[i]) && other != body &&
                cb.needsCollision(other->getBroadphaseHandle()))
                candidates.push_back(other);
        }

        // A wheel standing still among objects standing still asks the same question every
        // step. The candidates are listed for the memo only while the body stands where it
        // stood the step before: a moving wheel skips the list, and the first step it stands
        // still asks the narrow phase once more.
        Object::Impl::TouchMemo& memo = impl.touchMemo;
        const bool stood = !m_Impl->plain && memo.valid && memo.group == group &&
                           memo.shape == body->getCollisionShape() && SameBits(memo.place, body->getWorldTransform());
        now.clear();
        if (stood) {
            for (const btCollisionObject* c : candidates)
                now.push_back(Candidate{ObjectOf(c)->Inner().serial, c->getCollisionShape(), c->getWorldTransform()});
            std::sort(now.begin(), now.end(),
                      [](const Candidate& a, const Candidate& b) { return a.serial < b.serial; });
            if (memo.candidatesListed && SameCandidates(memo.candidates, now)) {
                out[i] = memo.touches;
                continue;
            }
        }

        cb.m_closestDistanceThreshold = 0;
        for (btCollisionObject* other : candidates) {
            if (!m_Impl->plain && body->getCollisionShape()->isConvex() &&
                other->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
                FirstTouchOnMesh(*m_Impl, body, other, cb);
            else
                m_Impl->world->contactPairTest(body, other, cb);
        }
        // The broadphase hands the candidates over in the order of its trees, which shifts as
        // bodies move and settle; the objects' own order keeps the answer the same.
        std::sort(cb.touches.begin(), cb.touches.end(), [](const Environment::Touch& a, const Environment::Touch& b) {
            return a.other->Inner().serial < b.other->Inner().serial;
        });
        memo.valid = true;
        memo.group = group;
        memo.shape = body->getCollisionShape();
        memo.place = body->getWorldTransform();
        memo.candidatesListed = stood;
        memo.candidates.swap(now);
        memo.touches = cb.touches;
        out[i] = std::move(cb.touches);
    }
}

Constraint::Constraint(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl))
{
}
Constraint::~Constraint() = default;

Constraint* Environment::CreateConstraint(const ConstraintTemplate& tmpl)
{
    if (!tmpl.object)
        return nullptr;
    Object& object = *tmpl.object;
    btRigidBody& body = *object.Inner().body;
    const btVector3& centre = object.Inner().massCentre;
    const btTransform& t = body.getWorldTransform();

    // Anchor and axis in the body's frame (origin at the mass centre).
    btVector3 anchor = tmpl.hasAnchor ? ToBt(tmpl.anchor) : btVector3(0, 0, 0);
    btVector3 axis = tmpl.hasAxis ? ToBt(tmpl.axis) : btVector3(1, 0, 0);
    if (tmpl.objectFrame || !tmpl.hasAnchor)
        anchor -= centre;
    else
        anchor = t.invXform(anchor);
    if (!tmpl.objectFrame && tmpl.hasAxis)
        axis = t.getBasis().transpose() * axis;
    if (axis.length2() < 1e-20)
        axis = btVector3(1, 0, 0);
    axis.normalize();
    btVector3 y, z;
    btPlaneSpace1(axis, y, z);
    btMatrix3x3 basis(axis.x(), y.x(), z.x(), axis.y(), y.y(), z.y(), axis.z(), y.z(), z.z());
    btTransform frame(basis, anchor);

    auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(body, frame, RO_XYZ);
    btVector3 lo, hi;
    for (int a = 0; a < 6; ++a) {
        double l = 1, h = -1; // free
        if (tmpl.limit[a] == ConstraintTemplate::LOCKED)
            l = h = 0;
        else if (tmpl.limit[a] == ConstraintTemplate::LIMITED) {
            l = -std::fabs(tmpl.value[a]);
            h = std::fabs(tmpl.value[a]);
        }
        lo[a % 3] = l;
        hi[a % 3] = h;
        if (a == 2) {
            joint->setLinearLowerLimit(lo);
            joint->setLinearUpperLimit(hi);
        } else if (a == 5) {
            joint->setAngularLowerLimit(lo);
            joint->setAngularUpperLimit(hi);
        }
    }
    m_Impl->world->addConstraint(joint.get(), true);
    auto impl = std::make_unique<Constraint::Impl>();
    impl->joint = std::move(joint);
    m_Impl->constraints.push_back(std::make_unique<Constraint>(std::move(impl)));
    return m_Impl->constraints.back().get();
}

namespace {

// Before every internal step, keeps the velocities of a body hinged to the world or to a
// fixed body to what the hinge allows: a turn about the axis only, the pivot standing
// still, and no more turn in the step than takes it to a limit (one beyond a limit is
// turned back). So the limits hold whatever pushes the body, and the joint's own solve
// only corrects drift.
class HingeGuard : public Controller {
public:
    HingeGuard(Object& object, const Constraint::Impl& hinge) : Controller(object), m_Hinge(hinge) {}
    void Step(double dt) override
    {
        btRigidBody& body = *Bound().Inner().body;
        if (!body.isActive() || dt <= 0)
            return;
        btHingeConstraint& h = *m_Hinge.hinge;
        const btTransform& t = body.getWorldTransform();
        const btVector3 axis = (t.getBasis() * h.getAFrame().getBasis().getColumn(2)).normalized();
        const btVector3 pivot = t * h.getAFrame().getOrigin();
        // The turn about the axis that keeps the body's momentum about it (a push through
        // the mass centre turns it too); the hinge's angle grows with that turn.
        const btVector3 arm = body.getCenterOfMassPosition() - pivot;
        const btVector3 sweep = axis.cross(arm); // the centre's velocity per unit of turn
        const btVector3 local = t.getBasis().transpose() * axis;
        const btVector3& inv = body.getInvInertiaDiagLocal();
        double inertia = 0;
        for (int i = 0; i < 3; ++i)
            inertia += inv[i] != 0 ? local[i] * local[i] / inv[i] : 0;
        const double mass = body.getInvMass() != 0 ? 1.0 / body.getInvMass() : 0;
        const double weight = mass * sweep.length2() + inertia;
        if (weight <= 0)
            return;
        double spin =
            (mass * body.getLinearVelocity().dot(sweep) + inertia * body.getAngularVelocity().dot(axis)) / weight;
        if (m_Hinge.low <= m_Hinge.high) {
            const double angle = h.getHingeAngle();
            if (angle + spin * dt > m_Hinge.high)
                spin = (m_Hinge.high - angle) / dt;
            else if (angle + spin * dt < m_Hinge.low)
                spin = (m_Hinge.low - angle) / dt;
        }
        const btVector3 w = axis * spin;
        body.setAngularVelocity(w);
        body.setLinearVelocity(w.cross(body.getCenterOfMassPosition() - pivot));
    }

private:
    const Constraint::Impl& m_Hinge;
};

} // namespace

Constraint* Environment::CreateHinge(const HingeTemplate& tmpl)
{
    if (!tmpl.object)
        return nullptr;
    btRigidBody& body = *tmpl.object->Inner().body;
    // The pivot and axis in the body's frame (origin at the mass centre).
    const btVector3 pivot = ToBt(tmpl.anchor) - tmpl.object->Inner().massCentre;
    btVector3 axis = ToBt(tmpl.axis);
    if (axis.length2() < 1e-20)
        axis = btVector3(0, 0, 1);
    axis.normalize();
    std::unique_ptr<btHingeConstraint> hinge;
    bool fixed_holder = true;
    if (tmpl.holder) {
        btRigidBody& holder = *tmpl.holder->Inner().body;
        fixed_holder = holder.getInvMass() == 0;
        // The same point and direction in the holder's frame, as they are now.
        const btTransform& a = body.getWorldTransform();
        const btTransform& b = holder.getWorldTransform();
        const btVector3 pivotInHolder = b.invXform(a * pivot);
        const btVector3 axisInHolder = b.getBasis().transpose() * (a.getBasis() * axis);
        hinge = std::make_unique<btHingeConstraint>(body, holder, pivot, pivotInHolder, axis, axisInHolder);
    } else {
        hinge = std::make_unique<btHingeConstraint>(body, pivot, axis);
    }
    hinge->setLimit(tmpl.low, tmpl.high);
    m_Impl->world->addConstraint(hinge.get(), true);
    auto impl = std::make_unique<Constraint::Impl>();
    impl->hinge = hinge.get();
    impl->low = tmpl.low;
    impl->high = tmpl.high;
    impl->joint = std::move(hinge);
    m_Impl->constraints.push_back(std::make_unique<Constraint>(std::move(impl)));
    Constraint* made = m_Impl->constraints.back().get();
    if (fixed_holder && tmpl.object->Inner().dynamic)
        AddController(std::make_unique<HingeGuard>(*tmpl.object, made->Inner()));
    return made;
}

void Constraint::SetHingeLimits(double a, double b)
{
    if (!m_Impl->hinge)
        return;
    m_Impl->low = std::min(a, b);
    m_Impl->high = std::max(a, b);
    m_Impl->hinge->setLimit(m_Impl->low, m_Impl->high);
    m_Impl->hinge->getRigidBodyA().activate(true);
}

double Constraint::HingeAngle() const
{
    return m_Impl->hinge ? m_Impl->hinge->getHingeAngle() : 0.0;
}

} // namespace kit
