// The kit's quick ways to the answers of ray casts and contact tests answer exactly what
// Bullet's plain queries answer (SetPlainQueries), to the bit, in places where a shortcut
// could go wrong.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kit_fixture.hpp"
#include "physics_kit/ops.hpp"

using kit_fixture::At;
using kit_fixture::Floor;
using kit_fixture::MakeWorld;
using kit_fixture::Tmpl;

namespace {

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const kit::Vec3& a, const kit::Vec3& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// A pose turned by `angle` about z, then placed.
kit::Pose Turned(double x, double y, double z, double angle)
{
    kit::Pose p = At(x, y, z);
    const double c = std::cos(angle), s = std::sin(angle);
    p.rotation.m[0][0] = c;
    p.rotation.m[0][1] = -s;
    p.rotation.m[1][0] = s;
    p.rotation.m[1][1] = c;
    return p;
}

// The place of a point given in the slope's frame on a copy of it turned by 0.3 about z
// and moved 20 along x (the ramp).
kit::Vec3 OnRamp(double x, double y, double z)
{
    const double c = std::cos(0.3), s = std::sin(0.3);
    return {20 + c * x - s * y, s * x + c * y, z};
}

// A world for the queries, built alike with and without the shortcuts: two floors laid
// over each other (equal hits: the broadphase's order picks), a slope of many small
// triangles and a turned and moved copy of it (the ramp), a box, a turned hull and balls in
// groups the filters tell apart, some of them away from every ray so that one ray's box
// holds objects another's misses.
struct Scene {
    explicit Scene(bool plain) : env(MakeWorld())
    {
        env->SetPlainQueries(plain);
        floorA = env->CreatePolygonObject(*floor, Tmpl("2", 0), At(0, 0, 0));
        floorB = env->CreatePolygonObject(*floor, Tmpl("2", 0), At(0, 0, 0));
        kit::TriangleBuilder b;
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 8; ++k) {
                const double x0 = 5 + i * 0.5, z0 = -2 + k * 0.5, x1 = x0 + 0.5, z1 = z0 + 0.5;
                const auto y = [](double x) { return 0.4 - 0.3 * (x - 5); }; // above the floors
                b.AddTriangle({x0, y(x0), z0}, {x1, y(x1), z0}, {x1, y(x1), z1});
                b.AddTriangle({x0, y(x0), z0}, {x1, y(x1), z1}, {x0, y(x0), z1});
            }
        slopeSurface = b.Compile();
        slope = env->CreatePolygonObject(*slopeSurface, Tmpl("2", 0), At(0, 0, 0));
        ramp = env->CreatePolygonObject(*slopeSurface, Tmpl("2", 0), Turned(20, 0, 0, 0.3));
        crate = env->CreatePolygonObject(*box, Tmpl("4", 0), At(-3, 0, 0));
        hull = env->CreatePolygonObject(*wedge, Tmpl("4", 0), Turned(-6, -0.5, 1, 0.4));
        for (int i = 0; i < 3; ++i)
            balls.push_back(env->CreateBall(0.3, Tmpl(i == 1 ? "8" : "1", 0), At(-1 + i * 0.25, 0.2, 2 + i * 0.2)));
    }
    std::string Name(const kit::Object* o) const
    {
        const kit::Object* named[] = {floorA, floorB, slope, ramp, crate, hull};
        const char* names[] = {"floor A", "floor B", "slope", "ramp", "crate", "hull"};
        for (int i = 0; i < 6; ++i)
            if (o == named[i])
                return names[i];
        for (std::size_t i = 0; i < balls.size(); ++i)
            if (o == balls[i])
                return "ball " + std::to_string(i);
        return o ? "?" : "nothing";
    }

    std::unique_ptr<kit::Surface> floor = Floor(0.5);
    std::unique_ptr<kit::Surface> box = kit::MakeBox({-0.5, -1, -0.5}, {0.5, 0.5, 0.5});
    std::unique_ptr<kit::Surface> wedge =
        kit::MakeConvexHull({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, -1.5, 0}, {0.3, -1.2, 0.4}});
    std::unique_ptr<kit::Surface> slopeSurface;
    std::unique_ptr<kit::Environment> env;
    kit::Object* floorA = nullptr;
    kit::Object* floorB = nullptr;
    kit::Object* slope = nullptr;
    kit::Object* ramp = nullptr;
    kit::Object* crate = nullptr;
    kit::Object* hull = nullptr;
    std::vector<kit::Object*> balls;
};

kit::Ray RayFrom(double x, double y, double z, double dx, double dy, double dz, double length)
{
    const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
    return kit::Ray{{x, y, z}, {dx / l, dy / l, dz / l}, length};
}

} // namespace

// Groups of rays cast together meet what each meets cast alone through the world's own ray
// test: the nearest hit, the first of equal ones (two floors on each other), objects only
// some of the rays' boxes reach, slanted and level rays, rays that stop short, and groups
// the filter tells apart.
TEST(KitShortcuts, RaysCastTogetherHitWhatTheWorldsRayTestHits)
{
    Scene fast(false), plain(true);
    const std::vector<kit::Ray> rays = {
        RayFrom(0, -2, 0, 0, 1, 0, 5),         // down onto the two floors
        RayFrom(-1, -2, 2, 0, 1, 0, 5),        // onto ball 0
        RayFrom(-0.75, -2, 2.2, 0.1, 1, 0, 5), // onto ball 1 (another group), slanted
        RayFrom(6.3, -3, 0.1, 0, 1, 0, 5),     // onto the slope's small triangles
        RayFrom(-3, -3, 0, 0.2, 1, -0.1, 5),   // onto the crate, slanted
        RayFrom(-6, -3, 1, 0, 1, 0, 5),        // onto the turned hull
        RayFrom(-10, -0.3, 1, 1, 0, 0, 20),    // level, through the hull, the crate and on
        RayFrom(0, -2, 0, 0, 1, 0, 1.5),       // stops short of the floors
        RayFrom(30, -2, 30, 0, 1, 0, 5),       // beside everything
        RayFrom(12, 2, -5, -1, -0.2, 0.5, 30), // from below the floors, upward and across
    };
    for (std::uint32_t group : {0u, 1u, 4u, 8u}) {
        // Together in groups of every size, and each alone.
        for (std::size_t size : {std::size_t(1), std::size_t(3), rays.size()}) {
            for (std::size_t first = 0; first < rays.size(); first += size) {
                const std::size_t n = std::min(size, rays.size() - first);
                std::vector<kit::RayHit> got(n), want(n);
                fast.env->CastRays(&rays[first], got.data(), int(n), group);
                plain.env->CastRays(&rays[first], want.data(), int(n), group);
                for (std::size_t i = 0; i < n; ++i) {
                    const std::string what = "group " + std::to_string(group) + ", ray " + std::to_string(first + i) +
                                             " in " + std::to_string(n);
                    EXPECT_EQ(fast.Name(got[i].object), plain.Name(want[i].object)) << what;
                    EXPECT_TRUE(SameBits(got[i].distance, want[i].distance)) << what;
                    EXPECT_TRUE(SameBits(got[i].point, want[i].point)) << what;
                    EXPECT_TRUE(SameBits(got[i].normal, want[i].normal)) << what;
                }
            }
        }
    }
    // The rays of the scene do reach what they are meant to (the scene tests what it says).
    kit::RayHit hits[7];
    plain.env->CastRays(rays.data(), hits, 7, 0);
    const char* expected[] = {"floor", "ball 0", "ball 1", "slope", "crate", "hull", "hull"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(plain.Name(hits[i].object).rfind(expected[i], 0), 0u) << i << " " << plain.Name(hits[i].object);
}

// Balls asked together touch what each touches asked alone through Bullet's contact pair
// test, with the same planes: resting in the floors, on the slope's many triangles (the
// walk stops at the first touch), near and on the turned ramp (a mesh whose frame is not
// the world's), at the crate's side, against the hull, within the box of
// another ball but not touching it, and in groups the filter tells apart.
TEST(KitShortcuts, ContactTestsAskedTogetherTouchWhatBulletsContactTestTouches)
{
    Scene fast(false), plain(true);
    struct Probe {
        const char* where;
        kit::Pose pose;
        double radius;
    };
    // A ball of radius 0.3 this far from the slope's face above (7.2, 0.7): a contact keeps
    // points within the radius and the breaking distance (0.02 of the half diagonal of the
    // ball's box: 0.0104), no farther.
    const auto offSlope = [](double gap) {
        const double x = 7.2, y = 0.4 - 0.3 * (x - 5), l = std::sqrt(1.09);
        return At(x - 0.3 / l * (0.3 + gap), y - 1 / l * (0.3 + gap), 0.7);
    };
    const auto offRamp = [](double gap) {
        const double x = 6.3, y = 0.4 - 0.3 * (x - 5), l = std::sqrt(1.09);
        const kit::Vec3 p = OnRamp(x - 0.3 / l * (0.3 + gap), y - 1 / l * (0.3 + gap), -0.6);
        return At(p.x, p.y, p.z);
    };
    const Probe probes[] = {
        {"just off the slope, within the breaking distance", offSlope(0.007), 0.3},
        {"just off the slope, beyond the breaking distance", offSlope(0.014), 0.3},
        {"just off the ramp, within the breaking distance", offRamp(0.007), 0.3},
        {"just off the ramp, beyond the breaking distance", offRamp(0.014), 0.3},
        {"in the ramp", offRamp(-0.05), 0.3},
        {"in the floors", At(2, 0.3, 2), 0.25},
        {"on the slope", At(6.6, -0.36, 0.2), 0.3},
        {"on the slope's edge", At(5.5, -0.03, -1.98), 0.3},
        {"at the crate's side", At(-2.3, 0, 0), 0.25},
        {"at the hull", At(-6, -0.25, 1), 0.3},
        {"beside the balls", At(-1.2, -0.35, 1.6), 0.3},
        {"in the air", At(0, -4, 0), 0.3},
    };
    const auto make = [](Scene& s, const Probe& p) {
        kit::Object* o = s.env->CreateBall(p.radius, Tmpl("1"), p.pose);
        o->SetCollisionDetection(false);
        return o;
    };
    std::vector<kit::Object*> fastProbes, plainProbes;
    for (const Probe& p : probes) {
        fastProbes.push_back(make(fast, p));
        plainProbes.push_back(make(plain, p));
    }
    const int n = int(fastProbes.size());
    for (std::uint32_t group : {1u, 2u, 4u, 8u}) {
        std::vector<std::uint32_t> groups(n, group);
        std::vector<std::vector<kit::Environment::Touch>> got(n), want(n);
        fast.env->ContactTests(fastProbes.data(), groups.data(), n, got.data());
        plain.env->ContactTests(plainProbes.data(), groups.data(), n, want.data());
        for (int i = 0; i < n; ++i) {
            const std::string what = std::string(probes[i].where) + ", group " + std::to_string(group);
            ASSERT_EQ(got[i].size(), want[i].size()) << what;
            for (std::size_t t = 0; t < got[i].size(); ++t) {
                EXPECT_EQ(fast.Name(got[i][t].other), plain.Name(want[i][t].other)) << what;
                for (int k = 0; k < 4; ++k)
                    EXPECT_TRUE(SameBits(got[i][t].plane[k], want[i][t].plane[k])) << what << " " << k;
            }
            // One at a time answers the same as all together.
            const std::vector<kit::Environment::Touch> alone = fast.env->ContactTest(*fastProbes[i], group);
            ASSERT_EQ(alone.size(), got[i].size()) << what;
            for (std::size_t t = 0; t < alone.size(); ++t)
                EXPECT_EQ(alone[t].other, got[i][t].other) << what;
        }
    }
    // The probes touch what they are placed to touch (the scene tests what it says).
    std::vector<std::uint32_t> ones(n, 1);
    std::vector<std::vector<kit::Environment::Touch>> touches(n);
    plain.env->ContactTests(plainProbes.data(), ones.data(), n, touches.data());
    const std::vector<std::vector<std::string>> expected = {
        {"slope"}, {},        {"ramp"},  {},       {"ramp"}, {"floor A", "floor B"},
        {"slope"}, {"slope"}, {"crate"}, {"hull"}, {},       {}};
    for (int i = 0; i < n; ++i) {
        std::vector<std::string> names;
        for (const kit::Environment::Touch& t : touches[i])
            names.push_back(plain.Name(t.other));
        EXPECT_EQ(names, expected[i]) << probes[i].where;
    }
}

// Rays over the slope's and the ramp's many small triangles hit the triangle the world's ray
// test hits, to the bit: down through the triangles' shared edges and corners (equal hits:
// the first in the piece's tree wins), slanted, grazing along the slope, level, upward from
// below, along an axis and stopping just short of the surface.
TEST(KitShortcuts, RaysOverTrianglePiecesHitWhatTheWorldsRayTestHits)
{
    Scene fast(false), plain(true);
    const double slope = std::atan(0.3);
    const std::array<kit::Vec3, 6> directions = {
        {{0, 1, 0}, {0.3, 1, 0.2}, {std::cos(slope), -std::sin(slope), 0.05}, {0, 0, 1}, {-0.2, -1, 0.1}, {1, 0, 0}}};
    // Each ray aims at a point of the slope (and of the ramp) from 1 away.
    std::vector<kit::Ray> rays;
    int k = 0;
    for (double x = 5; x <= 9; x += 0.25)
        for (double z = -2; z <= 2; z += 0.25, ++k) {
            const kit::Vec3& d = directions[k % directions.size()];
            const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const double level = d.y == 0 ? 0.02 : 0;     // level rays just above the surface
            const double y = 0.4 - 0.3 * (x - 5) - level; // the slope's height here (y down)
            const double length = k % 7 == 0 ? 0.999 : 3; // some stop just short of it
            rays.push_back(RayFrom(x - d.x / l, y - d.y / l, z - d.z / l, d.x, d.y, d.z, length));
            const kit::Vec3 p = OnRamp(x - d.x / l, y - d.y / l, z - d.z / l);
            const kit::Vec3 q = OnRamp(x - d.x / l + d.x, y - d.y / l + d.y, z - d.z / l + d.z);
            rays.push_back(RayFrom(p.x, p.y, p.z, q.x - p.x, q.y - p.y, q.z - p.z, length));
        }
    const int n = int(rays.size());
    std::vector<kit::RayHit> got(n), want(n);
    for (int i = 0; i < n; ++i) {
        fast.env->CastRays(&rays[i], &got[i], 1, 0);
        plain.env->CastRays(&rays[i], &want[i], 1, 0);
    }
    int onPieces = 0;
    for (int i = 0; i < n; ++i) {
        const std::string what = "ray " + std::to_string(i);
        ASSERT_EQ(fast.Name(got[i].object), plain.Name(want[i].object)) << what;
        EXPECT_TRUE(SameBits(got[i].distance, want[i].distance)) << what;
        EXPECT_TRUE(SameBits(got[i].point, want[i].point)) << what;
        EXPECT_TRUE(SameBits(got[i].normal, want[i].normal)) << what;
        onPieces += want[i].object == plain.slope || want[i].object == plain.ramp;
    }
    // Most of them meet the pieces (the scene tests what it says).
    EXPECT_GT(onPieces, n / 2);
    EXPECT_LT(onPieces, n);
}

namespace {

// Every contact event of a body, in order, with the plane or the speed it came with.
struct EventLog : public kit::CollisionListener {
    std::vector<std::string> events;
    void Collided(const kit::Collision& c) override
    {
        events.push_back("hit " + std::to_string(c.speed.x) + " " + std::to_string(c.speed.y) + " " +
                         std::to_string(c.speed.z));
    }
    void ContactCreated(kit::Object&, kit::Object&, const std::array<double, 4>& plane) override
    {
        events.push_back("touch " + std::to_string(plane[1]) + " " + std::to_string(plane[3]));
    }
    void ContactRemoved(kit::Object&, kit::Object&) override { events.push_back("gone"); }
};

// Boxes falling onto a floor and into each other while two phantoms, moved and asked every
// step as the computer drivers' are, sweep over them.
struct Sweep {
    // With the phantoms (moved and asked every step), or else with resting bodies the boxes
    // may meet.
    Sweep(bool plain, bool phantoms) : env(MakeWorld())
    {
        env->SetPlainQueries(plain);
        env->CreatePolygonObject(*floor, Tmpl("8", 0), At(0, 0, 0));
        for (int i = 0; i < 4; ++i) {
            kit::Object* b =
                env->CreatePolygonObject(*crate, Tmpl("2", 1 + i), Turned(i * 0.7, -0.5 - i * 0.6, 0, 0.2 * i));
            b->SetCollisionListener(&log);
            b->Wake();
            b->SetCentreVelocity({i == 0 ? 1.5 : -0.4, 0, 0.1 * i});
            boxes.push_back(b);
        }
        if (phantoms) {
            zoneBody = env->CreatePolygonObject(*zone, Tmpl("1"), At(-3, 0, 0));
            wedgeBody = env->CreatePolygonObject(*wedge, Tmpl("1"), At(4, -0.2, 0));
            zonePhantom = kit::MakePhantom(*zoneBody);
            wedgePhantom = kit::MakePhantom(*wedgeBody);
            return;
        }
        // Resting bodies: one in box 0's way (woken when it is hit), a held one given
        // velocities once (its damping slows them while it is held), a held one moved with
        // velocities (as a car's wheel), and one switched out of collisions and back.
        kit::ObjectTemplate damped = Tmpl("2", 2);
        damped.linearDamping = 0.3;
        damped.angularDamping = 0.2;
        resting.push_back(env->CreatePolygonObject(*crate, Tmpl("4", 2), At(1.05, 0.2, 0)));
        resting.push_back(env->CreatePolygonObject(*crate, damped, At(-2, 0.2, 3)));
        resting.back()->SetHeld(true);
        resting.back()->SetCentreVelocity({0.5, 0, 0.25});
        resting.back()->SetRotationSpeed({0, 0.5, 0});
        resting.push_back(env->CreateBall(0.3, Tmpl("4", 1), At(0, -1, -3)));
        resting.back()->SetCollisionDetection(false);
        resting.back()->SetHeld(true);
        resting.push_back(env->CreatePolygonObject(*crate, Tmpl("2", 2), Turned(-4, 0.19, -2, 0.3)));
        resting.back()->SetCollisionDetection(false);
    }
    // Moves the phantoms, asks them, then steps; what they saw, as names.
    std::string Step(int step)
    {
        std::string seen;
        if (!zonePhantom) {
            kit::Object* held = resting[2];
            held->Place(Turned(0.02 * step, -1, -3, 0.05 * step));
            held->SetCentreVelocity({2, 0, 0});
            held->SetRotationSpeed({5, 0, 0});
            if (step == 100)
                resting[3]->SetCollisionDetection(true);
            env->SimulateUntil(0.01 * step);
            return seen;
        }
        zoneBody->Place(At(-3 + 0.05 * step, 0, 0));
        wedgeBody->Place(Turned(4 - 0.04 * step, -0.2, 0.01 * step, 0.01 * step));
        for (const kit::Phantom* p : {zonePhantom.get(), wedgePhantom.get()}) {
            for (const kit::Object* o : p->Overlapping())
                for (std::size_t i = 0; i < boxes.size(); ++i)
                    if (o == boxes[i])
                        seen += std::to_string(i);
            seen += "|";
        }
        env->SimulateUntil(0.01 * step);
        return seen;
    }

    std::unique_ptr<kit::Surface> floor = Floor(0.5);
    std::unique_ptr<kit::Surface> crate = kit::MakeBox({-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3});
    std::unique_ptr<kit::Surface> zone = kit::MakeBox({-1, -1, -1}, {1, 0.6, 1});
    std::unique_ptr<kit::Surface> wedge =
        kit::MakeConvexHull({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, -1.5, 0}, {0.3, -1.2, 0.4}});
    std::unique_ptr<kit::Environment> env;
    EventLog log;
    std::vector<kit::Object*> boxes;
    std::vector<kit::Object*> resting;
    kit::Object* zoneBody = nullptr;
    kit::Object* wedgeBody = nullptr;
    std::unique_ptr<kit::Phantom> zonePhantom;
    std::unique_ptr<kit::Phantom> wedgePhantom;
};

} // namespace

// The world's step predicts the motion of moving bodies only and its narrow phase passes by
// the pairs of phantoms' ghosts: the bodies move, touch and are seen by phantoms exactly as
// when it predicts every body and collides every pair it keeps.
TEST(KitShortcuts, BodiesMoveAsWhenTheWorldPredictsEveryBodyAndCollidesEveryPair)
{
    for (bool phantoms : {true, false}) {
        SCOPED_TRACE(phantoms ? "phantoms sweeping falling boxes" : "resting, held and switched bodies");
        Sweep fast(false, phantoms), plain(true, phantoms);
        int seenSteps = 0;
        const auto same = [](const kit::Object* a, const kit::Object* b) {
            const kit::Pose p = a->GetPose(), q = b->GetPose();
            bool rotation = true;
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k)
                    rotation = rotation && SameBits(p.rotation.m[i][k], q.rotation.m[i][k]);
            return rotation && SameBits(p.position, q.position) && SameBits(a->CentreVelocity(), b->CentreVelocity()) &&
                   SameBits(a->RotationSpeed(), b->RotationSpeed()) && a->IsResting() == b->IsResting();
        };
        bool hitWoken = false;
        for (int step = 1; step <= 200; ++step) {
            const std::string seen = fast.Step(step);
            ASSERT_EQ(seen, plain.Step(step)) << "step " << step;
            seenSteps += seen != "||";
            for (std::size_t i = 0; i < fast.boxes.size(); ++i)
                ASSERT_TRUE(same(fast.boxes[i], plain.boxes[i])) << "box " << i << ", step " << step;
            for (std::size_t i = 0; i < fast.resting.size(); ++i)
                ASSERT_TRUE(same(fast.resting[i], plain.resting[i])) << "resting body " << i << ", step " << step;
            hitWoken = hitWoken || (!phantoms && !plain.resting[0]->IsResting());
        }
        EXPECT_EQ(fast.log.events, plain.log.events);
        EXPECT_GT(plain.log.events.size(), 4u);
        // The scene does what it is for: the phantoms sweep over boxes that land, or one box
        // wakes a resting one and the held one given velocities has been slowed.
        if (phantoms) {
            EXPECT_GT(seenSteps, 20);
        } else {
            EXPECT_TRUE(hitWoken);
            EXPECT_LT(plain.resting[1]->CentreVelocity().x, 0.45);
            EXPECT_GT(plain.resting[1]->CentreVelocity().x, 0.0);
        }
    }
}

// A phantom's ghost gets a new box only when the phantom is asked (the world's step leaves
// it out): standing still after many steps, it still sees what falls into it, what is
// placed into it and what leaves it, as a ghost whose box the world refreshes every step.
TEST(KitShortcuts, APhantomStandingStillSeesWhatComesAndGoesAsOneRefreshedEveryStep)
{
    struct World {
        explicit World(bool plain) : env(MakeWorld())
        {
            env->SetPlainQueries(plain);
            zoneBody = env->CreatePolygonObject(*zone, Tmpl("1"), At(0, 0, 0));
            phantom = kit::MakePhantom(*zoneBody);
            falling = env->CreateBall(0.2, Tmpl("2"), At(0.5, -6, 0));
            placed = env->CreatePolygonObject(*crate, Tmpl("4", 0), At(8, 0, 0));
        }
        std::string Seen() const
        {
            std::string seen;
            for (const kit::Object* o : phantom->Overlapping())
                seen += o == falling ? "falling " : o == placed ? "placed " : "other ";
            return seen;
        }
        std::unique_ptr<kit::Surface> zone = kit::MakeBox({-1, -1, -1}, {1, 1, 1});
        std::unique_ptr<kit::Surface> crate = kit::MakeBox({-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3});
        std::unique_ptr<kit::Environment> env;
        kit::Object* zoneBody = nullptr;
        std::unique_ptr<kit::Phantom> phantom;
        kit::Object* falling = nullptr;
        kit::Object* placed = nullptr;
    } fast(false), plain(true);
    std::vector<std::string> seenFast, seenPlain;
    for (int step = 1; step <= 300; ++step) {
        for (World* w : {&fast, &plain}) {
            if (step == 20)
                w->falling->Wake();
            if (step == 150)
                w->placed->Place(At(0.9, 0.5, 0.3)); // into the zone's corner
            if (step == 250)
                w->placed->Place(At(-8, 0, 0));
            w->env->SimulateUntil(0.01 * step);
            if (step % 10 == 0)
                (w == &fast ? seenFast : seenPlain).push_back(w->Seen());
        }
    }
    EXPECT_EQ(seenFast, seenPlain);
    // It saw each of them come and go.
    const auto saw = [&](const char* what) {
        return std::count_if(seenPlain.begin(), seenPlain.end(),
                             [&](const std::string& s) { return s.find(what) != std::string::npos; });
    };
    EXPECT_GT(saw("falling"), 0);
    EXPECT_LT(saw("falling"), long(seenPlain.size()));
    EXPECT_GT(saw("placed"), 0);
    EXPECT_EQ(seenPlain.back(), "");
}
