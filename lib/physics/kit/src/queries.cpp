// Ray casts and contact tests: the broadphase looked into once for a group of rays or objects,
// a compiled piece's triangles met as Bullet's own tests meet them, and the last answer kept
// for an object asked again where it was.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit_internal.hpp"

namespace kit {

namespace {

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

} // namespace kit
