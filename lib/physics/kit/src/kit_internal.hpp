#pragma once
// The Bullet side of the kit, shared by the kit's sources only.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "physics_kit/kit.hpp"
#include "physics_kit/ops.hpp"

namespace kit {

inline btVector3 ToBt(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}
inline btMatrix3x3 ToBt(const Mat3& r)
{
    return btMatrix3x3(r.m[0][0], r.m[0][1], r.m[0][2], r.m[1][0], r.m[1][1], r.m[1][2], r.m[2][0], r.m[2][1],
                       r.m[2][2]);
}
inline Mat3 FromBt(const btMatrix3x3& b)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = b[i][j];
    return r;
}

struct Surface::Impl {
    enum Kind { HULL, BOX, MESH, EMPTY } kind = EMPTY;
    std::unique_ptr<btCollisionShape> shape;
    // Where the shape's own frame lies in the surface's frame.
    btTransform shapeFrame = btTransform::getIdentity();
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    btVector3 massCentre{0, 0, 0};
    btVector3 boundsMin{0, 0, 0};
    btVector3 boundsMax{0, 0, 0};
    // The outer points (hull vertices, box corners, mesh corners), surface frame.
    std::vector<btVector3> points;
};

struct Object::Impl {
    std::unique_ptr<btRigidBody> body;
    // The shape of the body when it is not a surface's shape as it stands.
    std::unique_ptr<btCollisionShape> ownShape;
    std::unique_ptr<btCollisionShape> childShape;
    btVector3 massCentre{0, 0, 0};
    std::string name;
    std::string groupText;
    std::uint32_t group = 0;
    const Material* material = nullptr;
    double mass = 1.0;
    double boundingRadius = 0.0;
    bool dynamic = false;
    bool collision = true;
    // A small loose object (SetLoosePart): it collides with fixed bodies only, and the
    // ground holds it from above.
    bool loosePart = false;
    bool wasResting = true;
    long long serial = 0;
    bool limitRotation = false;
    btVector3 rotationSpeedLimit{0, 0, 0};
    btVector3 rotationChangeLimit{0, 0, 0};
    btVector3 lastRotation{0, 0, 0};
    // Velocities before the last internal step (collision events use them).
    btVector3 preLinear{0, 0, 0};
    btVector3 preAngular{0, 0, 0};
    // Bullet's contact breaking threshold relative to the shape (it walks the shape's box),
    // kept with the shape it was taken for.
    const btCollisionShape* breakingShape = nullptr;
    double breaking = 0;
    double Breaking()
    {
        const btCollisionShape* shape = body->getCollisionShape();
        if (shape != breakingShape) {
            breaking = shape->getContactBreakingThreshold(gContactBreakingThreshold);
            breakingShape = shape;
        }
        return breaking;
    }

    // The last contact test of this object, with everything its answer depends on: asked
    // again in the same group, with the body where it was and the same candidates (the
    // objects the broadphase and the filter let through) where they were, the narrow phase
    // would give the same touches (it keeps nothing between tests).
    struct TouchMemo {
        struct Candidate {
            long long serial = 0;
            const btCollisionShape* shape = nullptr;
            btTransform place;
        };
        bool valid = false;
        std::uint32_t group = 0;
        const btCollisionShape* shape = nullptr;
        btTransform place;
        std::vector<Candidate> candidates; // by serial
        bool candidatesListed = false;     // `candidates` holds the test's candidates
        std::vector<Environment::Touch> touches;
    } touchMemo;

    // The last rays cast past this object while it rested (a car's suspension rays), with
    // what their answer depends on: the same rays among the same candidates where they were
    // hit the same (the nearest of equal hits aside, which the broadphase's order picks).
    struct RayMemo {
        bool valid = false;
        std::uint32_t group = 0;
        std::vector<double> rays; // from, direction, length of each
        std::vector<TouchMemo::Candidate> candidates;
        std::vector<RayHit> hits;
    } rayMemo;
};

// Whether two transforms are the same to the bit (a difference of sign in a zero counts).
bool SameBits(const btTransform& a, const btTransform& b);

struct Constraint::Impl {
    std::unique_ptr<btTypedConstraint> joint;
    btHingeConstraint* hinge = nullptr; // the joint, when it is a hinge
    // A hinge's limits as given (low above high: free).
    double low = 1;
    double high = -1;
};

// The broadphase's leaves a group of rays may hit, gathered once for all of them.
struct RayLeaves {
    // The leaves whose boxes reach the rays' common box (with a margin), in the broadphase's
    // order, that the ray filter of `group` and `ignore` lets through.
    void Collect(const Environment::Impl& env, const Ray* rays, int count, std::uint32_t group, const Object* ignore);
    // Casts one ray (within the collected box) among the leaves, as the world's ray test.
    void Cast(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const;

    static constexpr double kMargin = 0.01;
    std::vector<const btDbvtProxy*> leaves;
};

struct Environment::Impl : public btOverlapFilterCallback {
    explicit Impl(std::unique_ptr<CollisionFilter> f);
    ~Impl() override;

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    // Whether an object may touch one of group `group` (collision on, filter says yes).
    bool MayTouch(const Object& other, std::uint32_t group) const;
    // Whether a query of group `group` (a ray, a contact test, a phantom) may meet an object:
    // one it may touch that is no loose part.
    bool MayMeet(const Object& other, std::uint32_t group) const;
    void InternalStep();
    void LimitRotations();
    void ReportStates();
    void ReportContacts();
    Object* AddBody(std::unique_ptr<Object> object);

    std::unique_ptr<CollisionFilter> filter;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    // The narrow phase of a convex body and a triangle of a compiled piece (see
    // LoosePartTriangles in environment.cpp).
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> convexTriangles;
    std::unique_ptr<btConvexPenetrationDepthSolver> loosePartDepths;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> loosePartPoints;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<Object>> objects;
    // The bodies that can move (dynamic), in the order they were made.
    std::vector<Object*> moving;
    std::vector<std::unique_ptr<Constraint>> constraints;
    std::vector<std::unique_ptr<Controller>> controllers;
    std::vector<std::function<void()>> hooks;
    std::vector<std::unique_ptr<RaycastCar>> cars;
    std::vector<std::unique_ptr<btActionInterface>> actions;
    // The live phantoms: detached from the world when it goes first.
    std::vector<Phantom::Impl*> phantoms;
    // Bullet's plain queries only (a test seam).
    bool plain = false;
    double step = 0.01;
    double time = 0.0;
    long long steps = 0;
    long long nextSerial = 1;

    // Scratch of the ray casts and contact tests (kept to spare allocations).
    RayLeaves rayLeaves;
    std::vector<double> rayAsked;
    std::vector<Object::Impl::TouchMemo::Candidate> rayCandidates;
    std::vector<btDbvtVolume> touchBoxes;
    std::vector<const btDbvtProxy*> touchLeaves;
    std::vector<btCollisionObject*> touchCandidates;
    std::vector<Object::Impl::TouchMemo::Candidate> touchNow;

    // A pair touching in the last step: its serials, its objects and its deepest point.
    struct SeenContact {
        std::pair<long long, long long> key;
        Object* a;
        Object* b;
        const btManifoldPoint* point;
    };
    std::vector<SeenContact> seenContacts;

    // Open contacts by the pair's serial numbers: the two objects as first seen.
    std::map<std::pair<long long, long long>, std::pair<Object*, Object*>> contacts;
};

// Takes every phantom's ghost out of the world before the world goes; the phantoms stay
// as empty shells that list nothing.
void DetachPhantoms(Environment::Impl& env);

inline Object* ObjectOf(const btCollisionObject* body)
{
    return body ? static_cast<Object*>(body->getUserPointer()) : nullptr;
}

// A phantom's ghost carries this mark in its second user index and its body's collision
// group in the first.
inline constexpr int kPhantomGhostMark = 0x5048;
inline bool IsPhantomGhost(const btCollisionObject* body)
{
    return body != nullptr && body->getUserPointer() == nullptr && body->getUserIndex2() == kPhantomGhostMark;
}
inline std::uint32_t PhantomGhostGroup(const btCollisionObject* body)
{
    return static_cast<std::uint32_t>(body->getUserIndex());
}

} // namespace kit
