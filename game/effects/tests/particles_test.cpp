// The mesh particle bursts on the recording 3D device over the generated stage and car kit:
// the emitter list and its limits, the kinds' sizes, their rules on the seeded rand, what
// their drawing hands the device, the bird bonus and a failing draw.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dx3d_core/d3dmath.hpp"
#include "effects_fixture.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "game/cars/trailers.hpp"
#include "game/effects/particle_kinds.hpp"
#include "game/race/bonus.hpp"
#include "game/race/particle_bursts.hpp"
#include "game/race/stand_ins.hpp"

namespace {

using gametest::EffectsCalls;

// The translation sits in the fourth row, so a point is a row vector multiplied from the left.
// Tests read an emitter's place back from the same three fields of its world matrix.
D3DMATRIX At(float x, float y, float z)
{
    D3DMATRIX m = d3d_identity();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

const D3DVECTOR kZero{0.0f, 0.0f, 0.0f};

// Reads the whole log from the current folder anew at each call, so text written since the last
// call is seen. A file that can't be opened gives an empty string, and a search in it then fails
// the check instead of crashing.
std::string DebugLog()
{
    std::ifstream in("debug.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A snapshot in list order, which the position checks rely on. The pointers don't own the emitters
// and dangle once these are deleted, so the tests call this again after each change to the list.
std::vector<CEmitter*> Emitters()
{
    std::vector<CEmitter*> out;
    for (const auto& e : particle_emitters())
        out.push_back(e.get());
    return out;
}

class Particles : public EffectsCalls {
protected:
    // A 3D object with a main object at the point, facing along z.
    static int Thing(float x, float y, float z)
    {
        const int index = add_main_object_mesh(x, y, z, 0, 0, 0, -1, -1, nullptr, 0, 0);
        d3d_get_object(main_objects[index].m_object3d).update_matrix();
        return index;
    }
    // Walks the sixteen floats from _11 on as one array, so it relies on the matrix fields lying
    // one after another. The tolerance is absolute and doesn't grow with large translations.
    static bool Near(const D3DMATRIX& a, const D3DMATRIX& b)
    {
        for (int i = 0; i < 16; ++i)
            if (std::fabs((&a._11)[i] - (&b._11)[i]) > 1e-3f)
                return false;
        return true;
    }
};

TEST_F(Particles, TheOptionTheCapAndUnknownKindsRefuseABurst)
{
    const int car = Car();
    // particles = 0: nothing, the single-kind entry points answer 0, the wheel ones 1.
    g_GfxOptions.particles = 0;
    EXPECT_FALSE(CreateParticleSystem(PK_EMITTER, At(0, 0, 0), kZero, kZero, kZero));
    EXPECT_EQ(create_leaf_particles_at_object(car, car), 0);
    EXPECT_EQ(create_bird_particles_at_object(car, car), 0);
    EXPECT_EQ(create_carpart_particles_at_object(car, car), 0);
    EXPECT_EQ(create_dirt_particles_at_object(car, car), 1);
    EXPECT_EQ(create_water_particles_at_object(car, car), 1);
    EXPECT_TRUE(particle_emitters().empty());

    g_GfxOptions.particles = 1;
    for (int kind : {13, -1, 100})
        EXPECT_FALSE(CreateParticleSystem(kind, At(0, 0, 0), kZero, kZero, kZero)) << kind;
    EXPECT_TRUE(particle_emitters().empty());
    // Fills the list exactly to its limit. The ASSERT stops at the first refusal, since the checks
    // after the loop mean nothing on a list that isn't full.
    for (int i = 0; i < kMaxEmitters; ++i)
        ASSERT_TRUE(CreateParticleSystem(PK_TRASH, At(0, 0, 0), kZero, kZero, kZero)) << i;
    EXPECT_FALSE(CreateParticleSystem(PK_BIRD, At(0, 0, 0), kZero, kZero, kZero)) << "the 101st";
    // The limit holds for the plain emitter as well as for the mesh kinds, and the size check
    // below shows that neither refusal dropped an older emitter.
    EXPECT_FALSE(CreateParticleSystem(PK_EMITTER, At(0, 0, 0), kZero, kZero, kZero));
    EXPECT_EQ(particle_emitters().size(), 100u);
    DeleteParticleSystems();
    EXPECT_TRUE(particle_emitters().empty());
}

TEST_F(Particles, TheHeadStaysAndNewEmittersGoDirectlyAfterIt)
{
    // The first plain emitter gets ten particles and a later one gets a single particle, so the
    // counts tell the head from the emitter behind it.
    ASSERT_TRUE(CreateParticleSystem(PK_EMITTER, At(0, 0, 0), kZero, kZero, kZero));
    CEmitter* head = Emitters().at(0);
    EXPECT_EQ(head->particles.size(), 10u);
    ASSERT_TRUE(CreateParticleSystem(PK_EMITTER, At(0, 0, 0), kZero, kZero, kZero));
    EXPECT_EQ(Emitters().at(0), head);
    EXPECT_EQ(Emitters().at(1)->particles.size(), 1u);
    for (int kind = PK_SPARK; kind <= PK_WATERDROP_B; ++kind) {
        ASSERT_TRUE(CreateParticleSystem(kind, At(0, 0, 0), {0, 0, 10}, kZero, kZero)) << kind;
        EXPECT_EQ(Emitters().at(0), head) << kind;
        // Two plain emitters exist before the loop and PK_SPARK is 1, so the first pass must leave
        // 1 + 2 = 3 emitters and each later pass one more.
        EXPECT_EQ(Emitters().size(), static_cast<std::size_t>(kind + 2)) << kind;
    }
    // Insertion directly after the head puts the newest first: index 1 is the last kind the loop
    // made and index 2 the one before it. The second plain emitter, made before the loop, has been
    // pushed to the very end.
    EXPECT_STREQ(Emitters().at(1)->Name(), "CWaterdropEmitter");
    EXPECT_STREQ(Emitters().at(2)->Name(), "CWaterdropEmitter");
    EXPECT_STREQ(Emitters().at(3)->Name(), "CWaterEmitter");
    EXPECT_STREQ(Emitters().back()->Name(), "CEmitter");
}

TEST_F(Particles, AFactoryMakingNoneIsLoggedAndChangesNothing)
{
    // This switch outlives the call, so it has to be turned off again below. Only EXPECTs stand in
    // between: an ASSERT would return early and leave it on for the tests that follow.
    set_particle_factories_failing_for_tests(true);
    const struct {
        int kind;
        const char* text;
    } cases[] = {{PK_SPARK, "CreateSparkSystem failed"},
                 {PK_BIRD, "CreateBirdSystem failed"},
                 {PK_CARPART, "CreateCarPartSystem failed"},
                 {PK_DIRTPIECE, "CreateDirtpieceSystem failed"},
                 {PK_WATERDROP_B, "CreateWaterwaveSystem failed"}};
    for (const auto& c : cases) {
        EXPECT_FALSE(CreateParticleSystem(c.kind, At(0, 0, 0), kZero, kZero, kZero));
        EXPECT_NE(DebugLog().find(c.text), std::string::npos) << c.text;
    }
    set_particle_factories_failing_for_tests(false);
    EXPECT_TRUE(particle_emitters().empty());
}

// The burst sizes fall with the frame time.
TEST_F(Particles, BurstSizesAtTwoFrameTimes)
{
    // Each row holds the count for a frame of 0.02 s and one of 0.1 s: birds go from 28 down to 4,
    // while a car part stays at 1 and sparks stay at 10 whatever the frame time.
    const struct {
        int kind;
        std::size_t at_002, at_01; // 0: at least one
    } cases[] = {{PK_BIRD, 28, 4},  {PK_LEAF, 33, 9},     {PK_MAIL, 33, 9},      {PK_TRASH, 28, 4},
                 {PK_PAPER, 28, 4}, {PK_CARPART, 1, 1},   {PK_SPARK, 10, 10},    {PK_DIRT, 0, 0},
                 {PK_WATER, 0, 0},  {PK_DIRTPIECE, 0, 0}, {PK_WATERDROP_A, 0, 0}};
    for (const auto& c : cases)
        for (float dt : {0.02f, 0.1f}) {
            // The burst takes the frame time from this global timer and not from an argument, so
            // it must be set before the emitter is made.
            g_timer.m_frame_time = dt;
            ASSERT_TRUE(CreateParticleSystem(c.kind, At(0, 0, 0), kZero, kZero, kZero));
            const std::size_t n = Emitters().at(0)->particles.size();
            // A threshold between the two frame times picks the column, which avoids comparing
            // floats for equality.
            const std::size_t want = dt < 0.05f ? c.at_002 : c.at_01;
            if (want == 0)
                EXPECT_GE(n, 1u) << c.kind << " at " << dt;
            else
                EXPECT_EQ(n, want) << c.kind << " at " << dt;
            // The list must be empty before the next burst. With a head still there the new
            // emitter would land at index 1, and index 0 would be the old one.
            DeleteParticleSystems();
        }
}

TEST_F(Particles, TrashReboundsFastAndRestsSlow)
{
    // The constructor takes the lifetime first, and the velocity comes before the position. This
    // particle falls at 10 from 0.05 above the height 2 given to the rule.
    CParticle p(5.0f, 1.0f, {0, -10.0f, 0}, {0, 2.05f, 0});
    ASSERT_TRUE(particle_bouncing_rule(p, 0.01f, 2.0f, 150.0f, 0.5f, 0.9f));
    EXPECT_FLOAT_EQ(p.position.y, 2.12f);
    // The rebound is drawn at random, so only its range can be checked: 0.5 to 0.9 of the incoming
    // speed 10 gives 5 to 9.
    EXPECT_GE(p.velocity.y, 5.0f);
    EXPECT_LE(p.velocity.y, 9.0f);
    // At 2.9 downwards the particle is slow enough to rest instead of bouncing. It is placed 0.1
    // above the ground height, stops, and loses its spin about x and z, while the spin about y
    // keeps its value.
    CParticle slow(5.0f, 1.0f, {4.0f, -2.9f, 1.0f}, {0, 2.1f, 0});
    slow.spin = {1, 1, 1};
    ASSERT_TRUE(particle_bouncing_rule(slow, 0.01f, 2.0f, 150.0f, 0.5f, 0.9f));
    EXPECT_FLOAT_EQ(slow.position.y, 2.1f);
    EXPECT_EQ(slow.velocity.x, 0.0f);
    EXPECT_EQ(slow.velocity.y, 0.0f);
    EXPECT_EQ(slow.spin.x, 0.0f);
    EXPECT_EQ(slow.spin.y, 1.0f);
    EXPECT_EQ(slow.spin.z, 0.0f);
}

TEST_F(Particles, ALeafJustAboveTheGroundSettlesAndStays)
{
    // The resting height is 7.0 + 0.1 = 7.1, so the start at 7.11 is 0.01 above it, and falling at
    // 1 the first step of 0.05 s already reaches it.
    CParticle p(5.0f, 1.0f, {3.0f, -1.0f, 2.0f}, {1.0f, 7.11f, 1.0f});
    p.spin = {0.3f, 0.4f, 0.5f};
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(particle_settling_rule(p, 0.05f, 7.0f, 9.81f, -0.1f, 0.5f));
    EXPECT_FLOAT_EQ(p.position.y, 7.1f);
    // The step that settles the leaf must not carry it sideways either: at speed 3, a single step
    // of 0.05 s would have moved x from 1.0 to 1.15.
    EXPECT_EQ(p.position.x, 1.0f);
    EXPECT_EQ(p.position.z, 1.0f);
    EXPECT_EQ(p.spin.x, 0.0f);
    EXPECT_EQ(p.spin.y, 0.4f);
    EXPECT_EQ(p.spin.z, 0.0f);
    // The loop used 20 x 0.05 = 1 s of the 5 s life, so a step of 5 s runs past the 4 s left and
    // the rule answers false.
    EXPECT_FALSE(particle_settling_rule(p, 5.0f, 7.0f, 9.81f, -0.1f, 0.5f)) << "its life ends";
}

TEST_F(Particles, BirdsBeatTheirWingsOneFrameAnUpdate)
{
    ASSERT_TRUE(CreateParticleSystem(PK_BIRD, At(0, 0, 0), kZero, kZero, kZero));
    // The casts here and below are unchecked. They hold because the only emitter in the list is
    // the bird one, whose particles are mesh particles.
    auto& e = static_cast<CMeshEmitter&>(*Emitters().at(0));
    ASSERT_EQ(e.frames(), 2);
    auto& bird = static_cast<CMeshParticle&>(*e.particles.front());
    bird.frame = 1; // the last frame, counting up
    bird.frame_direction = 0;
    bird.frame_timer = 0.03f;
    // The updates below add up to about 1.53 s. The long life keeps the emitter from deleting this
    // bird, which would leave the reference dangling.
    bird.lifetime = 100.0f;
    std::vector<int> frames;
    // A step depends on the time gathered by earlier updates, not on the length of the current
    // one. The third update lasts just 0.001 s yet steps, with 0.5 s behind it; the fourth
    // doesn't, with only 0.001 s behind it; the fifth steps again.
    for (float dt : {0.5f, 0.5f, 0.001f, 0.03f, 0.5f}) {
        e.Update(dt, 0.0f);
        frames.push_back(bird.frame);
    }
    // Down at the last frame, up again at frame 0, and no step while the timer is short.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 0, 0, 1}));
}

TEST_F(Particles, WaterDropsMadeDrivingBackwardsEndAtOnce)
{
    const int car = Car();
    main_objects[car].m_velocity = {0, 0, -30.0f};
    ASSERT_TRUE(CreateParticleSystem(PK_WATERDROP_A, At(0, 0, 0), {0, 0, -30.0f}, kZero, kZero));
    // Updating the emitter directly empties it but leaves it in the list, which is why the next
    // line can still read it. UpdateParticleSystems is what takes the finished emitter out.
    EXPECT_TRUE(Emitters().at(0)->Update(0.02f, 0.0f));
    EXPECT_TRUE(Emitters().at(0)->particles.empty());
    UpdateParticleSystems(0.02f, d3d_identity());
    EXPECT_TRUE(particle_emitters().empty());
}

TEST_F(Particles, AGenericParticleBouncesAndFadesAfterHalfItsLife)
{
    // Traced with gravity 9.81: after 0.1 s the speed is -4 - 0.981 = -4.981, which carries the
    // particle below 0. It is put back at 0 and sent up with three quarters of that speed, about
    // 3.736.
    CParticle p(2.0f, 1.0f, {0, -4.0f, 0}, {0, 0.01f, 0});
    ASSERT_TRUE(p.Update(0.1f));
    EXPECT_EQ(p.position.y, 0.0f);
    EXPECT_NEAR(p.velocity.y, 0.75f * (4.0f + 0.981f), 1e-4f);
    EXPECT_EQ(p.colour[3], 1.0f);
    ASSERT_TRUE(p.Update(1.4f));
    // The age is now 1.5 s of 2 s. The opacity stays 1 for the first second and then falls evenly
    // to 0, so half of it is left; the next 0.6 s takes the age past the end.
    EXPECT_NEAR(p.colour[3], 0.5f, 1e-5f);
    EXPECT_FALSE(p.Update(0.6f));
}

TEST_F(Particles, SparkPairsShareTheirLifeAndAZeroLifeEndsInOneUpdate)
{
    ASSERT_TRUE(CreateParticleSystem(PK_SPARK, At(0, 0, 0), {0, 0, 20}, kZero, kZero));
    CEmitter& e = *Emitters().at(0);
    ASSERT_EQ(e.particles.size(), 10u);
    std::vector<CParticle*> ps;
    for (auto& p : e.particles)
        ps.push_back(p.get());
    // Sparks lie in the list two by two, the rear one at the even index and the front one after
    // it. The front one starts a quarter second further along the velocity in x, with 2.5 less
    // upward speed.
    for (std::size_t i = 0; i < ps.size(); i += 2) {
        EXPECT_EQ(ps[i]->lifetime, ps[i + 1]->lifetime);
        EXPECT_NEAR(ps[i + 1]->position.x, ps[i]->position.x + 0.25f * ps[i]->velocity.x, 1e-5f);
        EXPECT_NEAR(ps[i + 1]->velocity.y, ps[i]->velocity.y - 2.5f, 1e-5f);
    }
    // Both sparks of the pair get a zero life so that they leave together, 10 - 2 = 8. The update
    // deletes them, so ps[0] and ps[1] must not be read after it.
    ps[0]->lifetime = ps[1]->lifetime = 0.0f;
    e.Update(0.001f, 0.0f);
    EXPECT_EQ(e.particles.size(), 8u);
    EXPECT_LT(e.velocity.z, 0.0f) << "thrown against the direction of travel";
}

TEST_F(Particles, SpinMatrixAndAffineProduct)
{
    D3DMATRIX m = At(3, 4, 5);
    m._11 = 2.0f;
    // A zero spin gives back the matrix as it was, including the scale in _11 and the translation.
    EXPECT_TRUE(Near(particle_spin_matrix(m, kZero), m));
    // The affine product equals the full 4 x 4 product for affine matrices.
    D3DMATRIX a, b;
    d3d_matrix_rotate_y(a, 0.7f);
    a._41 = 1;
    a._42 = -2;
    a._43 = 3;
    d3d_matrix_rotate_x(b, -0.4f);
    b._41 = 5;
    b._43 = 7;
    D3DMATRIX full;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            // The reference product is b times a. With row vectors that applies b first and a
            // second, which is the argument order particle_affine_product must match.
            for (int k = 0; k < 4; ++k)
                s += b.m(r, k) * a.m(k, c);
            full.m(r, c) = s;
        }
    EXPECT_TRUE(Near(particle_affine_product(b, a), full));
    // A quarter turn about z alone takes x to y.
    const D3DMATRIX z = particle_spin_matrix(d3d_identity(), {0, 0, 1.5707964f});
    D3DVECTOR out;
    d3d_transform_point(out, {1, 0, 0}, z);
    EXPECT_NEAR(out.y, 1.0f, 1e-5f);
    EXPECT_NEAR(out.x, 0.0f, 1e-5f);
}

// What the drawing hands the device: each particle's world transform and, for sparks, the
// strip's vertices.
TEST_F(Particles, DrawnWorldTransformsAndSparkStrips)
{
    const int car = Car();
    Camera(Beside(car, 0, 20, -60), Beside(car, 0, 0, 0));
    D3DMATRIX m;
    d3d_matrix_rotate_y(m, 0.5f);
    m._41 = 10;
    m._42 = 20;
    m._43 = 30;
    ASSERT_TRUE(CreateParticleSystem(PK_BIRD, m, kZero, kZero, kZero));
    ASSERT_TRUE(CreateParticleSystem(PK_LEAF, m, kZero, kZero, kZero));
    ASSERT_TRUE(CreateParticleSystem(PK_DIRT, m, kZero, kZero, kZero));
    ASSERT_TRUE(CreateParticleSystem(PK_SPARK, m, {0, 0, 10}, kZero, kZero));
    // A few updates move the particles off their starting values, so a drawing that ignored
    // position or spin would not match.
    for (int i = 0; i < 3; ++i)
        UpdateParticleSystems(0.02f, d3d_identity());
    // The expected transforms are worked out after the last update and before the frame is drawn;
    // another update in between would move the particles away from them.
    std::vector<D3DMATRIX> want;
    for (CEmitter* e : Emitters()) {
        if (std::string(e->Name()) == "CSparkEmitter")
            continue;
        for (const auto& q : e->particles) {
            const auto& p = static_cast<const CMeshParticle&>(*q);
            D3DMATRIX w = e->world;
            w._41 += p.position.x;
            // The height is assigned and not added: a particle's x and z are offsets from its
            // emitter, but its y is a world height. With the emitter at 20, a particle at y 19 is
            // drawn at 19, not at 39.
            w._42 = p.position.y;
            w._43 += p.position.z;
            // Only dirt is scaled, and the scaling comes before the spin; the other order would
            // give a different matrix when the three scales differ. Birds are left out of the spin
            // below.
            if (std::string(e->Name()) == "CDirtEmitter")
                d3d_matrix_scale_rows(w, p.scale.x, p.scale.y, p.scale.z);
            if (std::string(e->Name()) != "CBirdEmitter")
                w = particle_spin_matrix(w, p.spin);
            want.push_back(w);
        }
    }
    Frame();
    std::vector<D3DMATRIX> mesh_worlds;
    std::vector<plat::RecordedDraw> strips;
    bool blended = true;
    for (const plat::RecordedDraw& d : m_Recorder->draws) {
        for (const D3DMATRIX& w : want)
            if (Near(d.world, w)) {
                mesh_worlds.push_back(d.world);
                blended = blended && d.alpha_blend && d.src_blend == plat::D3DBLEND_SRCALPHA &&
                          d.dest_blend == plat::D3DBLEND_INVSRCALPHA;
                // Stops at the first match, so one draw counts once even when two particles have
                // nearly the same transform.
                break;
            }
        if (d.prim == plat::D3DPT_TRIANGLESTRIP && d.vertices.size() == 4)
            strips.push_back(d);
    }
    EXPECT_EQ(mesh_worlds.size(), want.size()) << "every particle drawn at its own transform";
    EXPECT_TRUE(blended);
    const auto& e = *Emitters().at(1); // made last: directly after the head
    ASSERT_STREQ(e.Name(), "CSparkEmitter");
    ASSERT_EQ(strips.size(), e.particles.size() / 2) << "one strip a pair";
    ASSERT_FALSE(strips.empty());
    auto it = e.particles.begin();
    const CParticle& rear = **it;
    const CParticle& front = **std::next(it);
    const plat::RecordedDraw& s = strips[0];
    EXPECT_TRUE(Near(s.world, e.world));
    EXPECT_EQ(s.vertices[0].color, 0xFFFF0000u);
    EXPECT_EQ(s.vertices[1].color, 0xFFFFFF00u);
    // The rear vertex is black and carries the rear spark's opacity in the top byte, cut to a
    // whole number: 0.5 gives 127, so 0x7F000000. The other three vertices are fully opaque.
    EXPECT_EQ(s.vertices[2].color, static_cast<std::uint32_t>(static_cast<int>(rear.colour[3] * 255.0f)) << 24);
    EXPECT_EQ(s.vertices[3].color, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(s.vertices[0].x, front.position.x);
    // Vertices 0 and 1 are the strip's front edge, 0.5 apart in x, and vertex 2 lies at the rear
    // spark.
    EXPECT_FLOAT_EQ(s.vertices[1].x, front.position.x + 0.5f);
    EXPECT_FLOAT_EQ(s.vertices[2].y, rear.position.y);
    EXPECT_FLOAT_EQ(s.vertices[2].tu, 0.98828125f);
}

TEST_F(Particles, TheWheelBurstsSitBelowTheWheelPointsOrATrailersTyres)
{
    const int car = Car();
    main_objects[car].m_velocity = {0, 0, 20};
    ASSERT_EQ(create_dirt_particles_at_object(car, car), 1);
    ASSERT_EQ(Emitters().size(), 4u);
    const D3DMATRIX& cm = d3d_get_object(main_objects[car].m_object3d).world;
    D3DVECTOR w2, w3;
    d3d_transform_point(w2, get_subobject_position(car, 2), cm);
    d3d_transform_point(w3, get_subobject_position(car, 3), cm);
    std::vector<D3DVECTOR> origins;
    for (CEmitter* e : Emitters())
        origins.push_back({e->world._41, e->world._42, e->world._43});
    int near2 = 0, near3 = 0;
    for (const D3DVECTOR& o : origins) {
        // Each wheel point must have two of the four emitters, 1.5 below it. Only x and y are
        // compared, so a shift along z passes.
        near2 += std::fabs(o.x - w2.x) < 1e-3f && std::fabs(o.y - (w2.y - 1.5f)) < 1e-3f ? 1 : 0;
        near3 += std::fabs(o.x - w3.x) < 1e-3f && std::fabs(o.y - (w3.y - 1.5f)) < 1e-3f ? 1 : 0;
    }
    EXPECT_EQ(near2, 2);
    EXPECT_EQ(near3, 2);
    DeleteParticleSystems();

    // A towed trailer: its tyres' world positions, 0.1 lower for water.
    const int trailer = Thing(50, 5, 50);
    // The link from the car and the initialised record for the linked object together make the
    // burst use the tyres instead of the car's wheel points.
    main_objects[car].m_next_part = trailer;
    TrailerRecord r;
    r.object = trailer;
    r.initialised = true;
    r.tyres[0] = {40, 3, 45};
    r.tyres[1] = {60, 3, 45};
    trailer_records().push_back(r);
    ASSERT_EQ(create_water_particles_at_object(car, car), 1);
    int at_tyres = 0;
    for (CEmitter* e : Emitters())
        at_tyres += (e->world._41 == 40.0f || e->world._41 == 60.0f) && std::fabs(e->world._42 - 2.9f) < 1e-4f ? 1 : 0;
    EXPECT_EQ(at_tyres, 4);
    // The records and the link are undone by hand, since the record list is not a member of this
    // fixture.
    trailer_records().clear();
    main_objects[car].m_next_part = -1;
}

TEST_F(Particles, TheBirdBonusReleasesOneFlockPerTouch)
{
    const int car = Car();
    install_particle_burst_hooks();
    const int birds = Thing(0, 0, 0);
    reset_bonus_seams_for_tests();
    bool touching = false;
    // The seam keeps references to the locals touching and car, so it has to be reset before this
    // function returns.
    bonus_seam_values().touches = [&](int, int player) { return touching && player == car; };
    // Three calls in turn: no touch releases nothing, the first touch releases a flock, and the
    // touch that goes on releases no second one.
    for (bool t : {false, true, true}) {
        touching = t;
        tob_handle_birds(birds);
    }
    ASSERT_EQ(Emitters().size(), 1u);
    EXPECT_STREQ(Emitters().at(0)->Name(), "CBirdEmitter");
    set_particle_burst_hooks(ParticleBurstHooks{});
    reset_bonus_seams_for_tests();
}

TEST_F(Particles, AnExceptionInAnEmittersDrawIsLoggedAndTheFrameGoesOn)
{
    const int car = Car();
    Camera(Beside(car, 0, 20, -60), Beside(car, 0, 0, 0));
    ASSERT_TRUE(CreateParticleSystem(PK_LEAF, At(0, 0, 0), kZero, kZero, kZero));
    ASSERT_TRUE(CreateParticleSystem(PK_TRASH, At(0, 0, 0), kZero, kZero, kZero));
    // The leaves, drawn first, have a particle on a frame their animation lacks.
    static_cast<CMeshParticle&>(*Emitters().at(0)->particles.front()).frame = 99;
    Frame();
    EXPECT_NE(DebugLog().find("Particle exception in CLeafEmitter::Draw"), std::string::npos);
    std::size_t drawn = 0;
    for (const plat::RecordedDraw& d : m_Recorder->draws)
        drawn += d.alpha_blend ? 1 : 0;
    // The count takes in every blended draw of the frame, so it can only be a lower bound: at
    // least one for each piece of trash.
    EXPECT_GE(drawn, Emitters().at(1)->particles.size()) << "the trash after it is drawn";
    // The scene must still be closed after the exception.
    EXPECT_GT(m_Recorder->count("EndScene"), 0u);
}

} // namespace
