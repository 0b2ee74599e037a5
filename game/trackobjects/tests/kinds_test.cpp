// The particle track objects, the destroyables and the scripted objects on the generated
// stage, 0.02 s frames on a manual clock: the emitters' hit cycle and their bursts, the
// touch objects' bursts at the player's car, the particle-system object in the manager, the
// crates' parts and their states, the scripted objects' events counted by a script.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/object_loop.hpp"
#include "game/cars/anim_main.hpp"
#include "game/effects/particle_systems.hpp"
#include "game/effects/particles.hpp"
#include "game/scripting/script_binding.hpp"
#include "game/trackobjects/tob_kinds.hpp"
#include "physics/objects.hpp"
#include "plat/bytes.hpp"
#include "qsobuild/builder.hpp"
#include "track_stage.hpp"

namespace {

using tobtest::TrackStage;

class Kinds : public TrackStage {
protected:
    void SetUp() override
    {
        TrackStage::SetUp();
        g_GfxOptions.particles = 1;
        DeleteParticleSystems();
    }
    void TearDown() override
    {
        DeleteParticleSystems();
        g_GfxOptions = GfxOptions{};
        TrackStage::TearDown();
    }
    static int& State(int object) { return main_objects[object].m_user_value; }
    static void Hit(int object, CollisionCallback callback = &tob_mark_hit)
    {
        const kit::Collision contact{};
        CollisionEvent event(contact);
        callback(event, main_objects[object].m_physics);
    }
    static int Bursts() { return static_cast<int>(particle_emitters().size()); }
    static int Count(const std::vector<std::string>& calls, const std::string& call)
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
    static const D3DVECTOR& Position(int object) { return d3d_get_object(main_objects[object].m_object3d).position; }
    // A stand-in for the player's car (and another for what it tows) far from everything,
    // drawn with the cone's mesh.
    int AddCar()
    {
        const int cone = RecordObject(TOB_PILON);
        const int mesh = main_objects[cone].get_mesh();
        const int texture = d3d_get_object(main_objects[cone].m_object3d).texture;
        const int car = add_main_object_mesh(0, -5000, 0, 0, 0, 0, mesh, texture, nullptr, 0, 0);
        // Four wheels; the sprays start at the rear two (sub-objects 2 and 3).
        const float wheels[4][2] = {{-8, 12}, {8, 12}, {-8, -12}, {8, -12}};
        for (const auto& w : wheels)
            main_objects[car].add_sub_object_mesh(car, mesh, texture, w[0], 0, w[1], 0, 0, 0);
        d3d_get_object(main_objects[car].m_object3d).update_matrix();
        return car;
    }
    static void MoveTo(int car, const D3DVECTOR& at)
    {
        c_3dobject& o = d3d_get_object(main_objects[car].m_object3d);
        o.position = at;
        o.update_matrix();
    }
};
using KindsDeathTest = Kinds;

// A hit spills once: hits while it moves change nothing; once it came to rest (3, then 0)
// the next hit spills again. The paper box also plays its hit sound once per hit.
TEST_F(Kinds, EmittersSpillOncePerHitAndAgainAfterComingToRest)
{
    struct Case {
        int type;
        float mass;
        bool sound;
    } cases[] = {{TOB_TRASHCAN, 2000.0f, false}, {TOB_MAILBOX, 500.0f, false}, {TOB_PAPER, 10.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DeleteParticleSystems();
        reset_bonus_seams_for_tests();
        const int box = RecordObject(c.type);
        ASSERT_GE(box, 0);
        ASSERT_NE(main_objects[box].m_physics, nullptr);
        EXPECT_NEAR(main_objects[box].m_inv_mass, 1.0f / c.mass, 1e-7f);
        EXPECT_EQ(State(box), 0);
        main_objects[box].m_physics->SetActive(true);
        std::vector<int> states;
        Hit(box);
        for (int f = 0; f < 4; ++f) {
            Frame();
            Hit(box); // still moving: no new hit
            states.push_back(State(box));
        }
        EXPECT_EQ(Bursts(), 1);
        main_objects[box].m_physics->SetActive(false);
        for (int f = 0; f < 3; ++f) {
            Frame();
            states.push_back(State(box));
        }
        EXPECT_EQ(states, (std::vector<int>{2, 2, 2, 2, 3, 0, 0}));
        Hit(box);
        Frame();
        EXPECT_EQ(Bursts(), 2);
        // The burst starts at the box.
        const D3DMATRIX& at = particle_emitters().front()->world;
        EXPECT_NEAR(at._41, Position(box).x, 1e-3f);
        EXPECT_NEAR(at._43, Position(box).z, 1e-3f);
        const std::string sound = "object sound " + std::to_string(box) + " 0";
        EXPECT_EQ(Count(bonus_seam_calls(), sound), c.sound ? 2 : 0);
    }
}

// Leaves burst once per contact; water and mud on every frame of contact; every burst at
// the player's car, also when only what the car tows (its next part) touches the object.
TEST_F(Kinds, TouchObjectsBurstAtThePlayersCar)
{
    const int car = AddCar();
    const int towed = AddCar();
    g_player_object = car;
    // What one burst of a kind adds to the emitter list.
    const auto one = [&](int (*burst)(int, int)) {
        DeleteParticleSystems();
        burst(car, car);
        const int n = Bursts();
        DeleteParticleSystems();
        return n;
    };
    struct Case {
        int type;
        const char* touches; // per frame: 'c' the car, 't' the towed object, '.' nothing
        int bursts;
        int (*burst)(int, int);
    } cases[] = {
        {TOB_LEAVES, "ccc..cc", 2, &create_leaf_particles_at_object},
        {TOB_LEAVES, "cccccccccccccccccccc", 1, &create_leaf_particles_at_object},
        {TOB_LEAVES, ".tt.", 1, &create_leaf_particles_at_object},
        {TOB_MUD, "cccccccccc", 10, &create_dirt_particles_at_object},
        {TOB_MUD, "c.t.", 2, &create_dirt_particles_at_object},
        {TOB_WATER, "ccc..cc", 5, &create_water_particles_at_object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.touches);
        const int per_burst = one(c.burst);
        ASSERT_GT(per_burst, 0);
        const int patch = RecordObject(c.type);
        ASSERT_GE(patch, 0);
        State(patch) = 0;
        const D3DVECTOR on = Position(patch);
        const D3DVECTOR away{on.x, on.y - 5000.0f, on.z + 5000.0f};
        const D3DVECTOR beside{on.x + 100.0f, on.y, on.z}; // the car, while only what it tows touches
        int bursts = 0;
        for (const char* t = c.touches; *t != 0; ++t) {
            MoveTo(car, *t == 'c' ? on : *t == 't' ? beside : away);
            MoveTo(towed, *t == 't' ? on : away);
            main_objects[car].m_next_part = *t == 't' ? towed : -1;
            main_objects[patch].m_handler(patch);
            EXPECT_EQ(State(patch), 0 + (c.type == TOB_LEAVES && *t != '.' ? 1 : 0));
            // This frame's bursts are at the car's wheels, wherever the towed object is.
            const D3DMATRIX& at = d3d_get_object(main_objects[car].m_object3d).world;
            for (const auto& e : particle_emitters()) {
                EXPECT_NEAR(e->world._41, at._41, 15.0f);
                EXPECT_NEAR(e->world._43, at._43, 15.0f);
            }
            bursts += Bursts();
            DeleteParticleSystems();
        }
        EXPECT_EQ(bursts, c.bursts * per_burst);
    }
}

// The stage's particle-system object runs the system its stage-INI line names, in the
// manager; with the manager off the system it made is not kept (and not leaked: the
// sanitizer build runs this).
TEST_F(Kinds, AParticleSystemObjectHandsItsSystemToTheManagerOnlyWhenItIsOn)
{
    const int object = RecordObject(TOB_PARTICLE_SYSTEM);
    ASSERT_GE(object, 0);
    ParticleManager& manager = ParticleManager::Instance();
    ASSERT_EQ(manager.Systems().size(), 1u);
    const ParticleSystem& s = *manager.Systems().front();
    EXPECT_EQ(s.object, object);
    EXPECT_EQ(s.particle_count, 50); // the section names no count of its own
    EXPECT_NEAR(s.position.x, Position(object).x, 1e-3f);
    EXPECT_EQ(State(object), 0);
    EXPECT_EQ(tob_handle_particle_system(object), 1);

    manager.SetEnabled(false);
    tob_add_particle_system(object, "Fountain");
    EXPECT_EQ(manager.Systems().size(), 1u);
    manager.SetEnabled(true);
    tob_add_particle_system(object, "Fountain");
    EXPECT_EQ(manager.Systems().size(), 2u);
}

TEST_F(KindsDeathTest, IllegalStatesAreFatal)
{
    struct Case {
        int type;
        int (*handler)(int);
        int state;
        const char* text;
    } cases[] = {
        {TOB_TRASHCAN, &tob_handle_trash_emitter, 4, "The trash emitter object has illegal state \\(4\\)"},
        {TOB_MAILBOX, &tob_handle_letter_emitter, -1, "The letter emitter object has illegal state \\(-1\\)"},
        {TOB_PAPER, &tob_handle_paper_box, 7, "Paper box has illegal state \\(7\\)"},
        {TOB_LEAVES, &tob_handle_leaves, 2, "The leaves object has illegal state \\(2\\)"},
        {TOB_PARTICLE_SYSTEM, &tob_handle_particle_system, 1, "The particle system object has illegal state \\(1\\)"},
        {TOB_DESTROYABLE, &tob_handle_destroyable, 5, "The destroyable object has illegal state \\(5\\)"},
        {TOB_SCRIPTED, &tob_handle_scripted_object, 9, "The scripted object has illegal state \\(9\\)"},
    };
    for (const Case& c : cases) {
        const int object = RecordObject(c.type);
        State(object) = c.state;
        EXPECT_EXIT(c.handler(object), ::testing::ExitedWithCode(1), c.text);
        State(object) = 0;
    }
}

// The stack of crates: the object and one part per further frame of its animation, all
// with the crates' name, chunk and physics; a hit part moves through its states alone.
TEST_F(Kinds, TheCratesFallApartIntoPartsThatMoveOnTheirOwn)
{
    const int crates = RecordObject(TOB_DESTROYABLE);
    ASSERT_GE(crates, 0);
    const int chunk = main_objects[crates].m_chunk;
    std::vector<int> pieces{crates};
    for (int p = 1; p <= 4; ++p)
        pieces.push_back(crates + p);
    for (int p : pieces) {
        SCOPED_TRACE(p);
        const c_obj_main& o = main_objects[p];
        EXPECT_EQ(o.m_name, "CRATES");
        EXPECT_EQ(o.m_chunk, chunk);
        EXPECT_EQ(o.m_handler, &tob_handle_destroyable);
        ASSERT_NE(o.m_physics, nullptr);
        EXPECT_NEAR(o.m_inv_mass, 1.0f / 60.0f, 1e-6f); // ObjectPhysics.ini [CRATES]
        EXPECT_EQ(o.m_physics->GetCollisionCallback(), &destroyable_collision_callback);
        EXPECT_EQ(Position(p).x, Position(crates).x);
    }
    // Each part is drawn from its frame's mesh (the frame's colour).
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(get_string_list_entry(crates + p), "CRATE" + std::to_string(p));
        EXPECT_EQ(d3d_get_object(main_objects[crates + p].m_object3d).kind, 1);
    }
    EXPECT_NE(main_objects[crates + 5].m_name, "CRATES"); // four parts, not more

    // Part 2 is knocked away: it moves and fades; part 3 is hit but stays at rest and can
    // be hit again; the others keep their state.
    const int moving = crates + 2;
    const int resting = crates + 3;
    main_objects[moving].apply_impulse(0, 0, 3000, Position(moving).x, Position(moving).y + 4, Position(moving).z);
    Hit(moving, &destroyable_collision_callback);
    Hit(resting, &destroyable_collision_callback);
    main_objects[resting].m_physics->SetActive(false);
    const D3DVECTOR start = Position(moving);
    std::vector<int> moving_states, resting_states;
    for (int f = 0; f < 6; ++f) {
        update_physics_objects();
        Frame();
        moving_states.push_back(State(moving));
        resting_states.push_back(State(resting));
    }
    EXPECT_EQ(moving_states, (std::vector<int>{2, 4, 4, 4, 4, 4}));
    EXPECT_EQ(resting_states, (std::vector<int>{2, 3, 0, 0, 0, 0}));
    EXPECT_GT(Count(trackobject_seam_calls(), "fade " + std::to_string(moving)), 0);
    EXPECT_EQ(Count(trackobject_seam_calls(), "fade " + std::to_string(resting)), 0);
    for (int p : {crates, crates + 1, crates + 4})
        EXPECT_EQ(State(p), 0) << p;
    // What a player sees: the knocked part slides away, its neighbour stays.
    EXPECT_GT(std::fabs(Position(moving).z - start.z), 0.5f);
    EXPECT_EQ(Position(crates + 1).z, Position(crates).z);
}

// The stage loaded by the test, after it wrote its INI files.
class KindsLoadedLater : public Kinds {
protected:
    bool load_stage_now() const override { return false; }
};

// ObjectPhysics.ini's section by the object's name; missing keys give the defaults.
TEST_F(KindsLoadedLater, DestroyablesTakeTheirSectionOrTheDefaults)
{
    ASSERT_TRUE(
        plat::write_file_atomic("Ini/ObjectPhysics.ini", std::string("[Crate]\r\nMass=40.0\r\n\r\n[Plain]\r\n\r\n"
                                                                     "[Fixed]\r\nUnmovable=1\r\nMass=80\r\n")));
    LoadStage();
    const int anim = seam_find_anim_name_index("CRATES");
    ASSERT_GE(anim, 0);
    struct Case {
        const char* name;
        float mass;
        bool unmovable;
    } cases[] = {{"Plain", 250.0f, false}, {"Nowhere", 250.0f, false}, {"Fixed", 80.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int object = add_main_object(0, 0, 0, 0, 0, 0, anim, 0, &tob_handle_destroyable, 0, 0);
        main_objects[object].m_chunk = 3;
        tob_add_destroyable(object, c.name);
        for (int p = object; p <= object + 4; ++p) {
            const c_obj_main& o = main_objects[p];
            ASSERT_NE(o.m_physics, nullptr);
            EXPECT_EQ(o.m_name, c.name);
            EXPECT_EQ(o.m_chunk, 3);
            EXPECT_NEAR(o.m_inv_mass, 1.0f / c.mass, 1e-7f);
            const kit::Material* m = o.m_physics->GetKitObject()->GetMaterial();
            ASSERT_NE(m, nullptr);
            EXPECT_NEAR(m->Friction(), 1.0, 1e-6);
            EXPECT_NEAR(m->Elasticity(), 0.2, 1e-6);
            // A push moves a movable part at once and an unmovable one not at all.
            o.m_physics->ApplyImpulse(Position(p), {0, 0, 100});
            EXPECT_EQ(o.m_physics->GetVelocity().z == 0.0f, c.unmovable);
        }
    }
}

// A script whose CScriptedObject events for "Probe" count their calls in globals (read
// back from the module's stack) and whose OnSimulation sets the object's state through a
// test native.
class Scripted : public Kinds {
protected:
    enum Counter { Init, Framecall, FirstHit, Revive, Simulation, Freeze, Collision, kCounters };

    void SetUp() override
    {
        Kinds::SetUp();
        using namespace qs;
        using namespace qsobuild;
        Builder b;
        ScriptClass* cls = b.Class("CScriptedObject");
        NativeMethod* set_state = b.Method(cls, "SetStateForTest", ST_VOID, {{"state", ST_INT}});
        std::vector<ScriptVariable*> counters;
        for (const char* n : {"init", "framecall", "firsthit", "revive", "simulation", "freeze", "collision"})
            counters.push_back(b.Global(n, ST_INT));
        const Param self{"@self", ST_OBJECT, cls};
        const char* events[kCounters] = {"OnInit_",       "OnFramecall_", "OnFirstHit_", "OnRevive_",
                                         "OnSimulation_", "OnFreeze_",    "OnCollision_"};
        for (int e = 0; e < kCounters; ++e) {
            ScriptEvent* ev = b.Event(cls, std::string(events[e]) + "Probe", {self});
            Code c(ev);
            c.Update(Var(counters[static_cast<std::size_t>(e)]), Int(1), OP_ADD);
            if (e == Simulation) {
                c.Push(Int(1), ST_INT);
                c.Push(Var(Builder::Arg(ev, "@self")), ST_OBJECT);
                c.Move(Call(set_state), Sink());
            }
            c.Return();
            c.Finish();
        }
        ASSERT_TRUE(plat::write_file_atomic("probe.qso", b.Write(0)));
        exit_script_engine();
        register_script_natives(script_link_table());
        script_link_table().AddMethod("CScriptedObject", "SetStateForTest", [](std::uint32_t, const qs::ScriptArgs& a) {
            if (g_SetStateTarget >= 0)
                main_objects[g_SetStateTarget].m_user_value = a.at(0).AsInt();
            return qs::ScriptValue();
        });
        load_script("probe.qso");
    }
    void TearDown() override
    {
        g_SetStateTarget = -1;
        Kinds::TearDown();
    }
    static std::vector<int> Counters()
    {
        std::vector<int> v;
        for (int c = 0; c < kCounters; ++c)
            v.push_back(static_cast<int>(script_module().Unit()->stack.ReadInt(4 * c)));
        return v;
    }
    // A probe from the crate's animation; with a body as the physics natives make it.
    static int Probe(bool body)
    {
        const int object = add_main_object(0, 0, 0, 0, 0, 0, seam_find_anim_name_index("SampleCrate"), 0,
                                           &tob_handle_scripted_object, 0, 0);
        tob_add_scripted_object(object, "Probe");
        if (body) {
            init_main_object_physics(object, 0, 0, 0, 0, 0, 0, 40.0f, 1.0f, 0.2f, 0, &ScriptedObjectCollisionFunc, 0,
                                     1);
            rceng_register_physics_object(object);
        }
        return object;
    }
    static inline int g_SetStateTarget = -1;
};

// Init, framecall, first hit, revive, simulation, freeze, collision after each pass of a
// probe at rest that is hit twice: the first hit fires OnFirstHit, the second does not.
TEST_F(Scripted, AHitFiresItsEventsInOrderAndOnlyTheFirstFiresOnFirstHit)
{
    const int probe = Probe(true);
    EXPECT_EQ(Counters(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    main_objects[probe].m_physics->SetActive(false);
    const std::vector<std::vector<int>> hits[2] = {
        {{1, 0, 1, 1, 0, 0, 1}, {1, 0, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}},
        {{1, 1, 1, 2, 1, 1, 2}, {1, 1, 1, 2, 2, 1, 2}, {1, 1, 1, 2, 2, 2, 2}, {1, 2, 1, 2, 2, 2, 2}},
    };
    for (const auto& passes : hits) {
        Hit(probe, &ScriptedObjectCollisionFunc);
        EXPECT_EQ(State(probe), 1);
        std::vector<std::vector<int>> seen;
        for (std::size_t f = 0; f < passes.size(); ++f) {
            EXPECT_EQ(tob_handle_scripted_object(probe), 1);
            seen.push_back(Counters());
        }
        EXPECT_EQ(seen, passes);
        EXPECT_EQ(State(probe), 0);
    }
    EXPECT_EQ(main_objects[probe].m_script_mark, 0);
    // A contact while it moves fires OnCollision and leaves the state alone.
    State(probe) = 4;
    Hit(probe, &ScriptedObjectCollisionFunc);
    EXPECT_EQ(State(probe), 4);
    EXPECT_EQ(Counters()[Collision], 3);
}

TEST_F(Scripted, WithoutABodyItIsNeverHitAndFiresOnFramecallEveryPass)
{
    const int probe = Probe(false);
    EXPECT_EQ(main_objects[probe].m_physics, nullptr);
    for (int f = 0; f < 5; ++f)
        tob_handle_scripted_object(probe);
    EXPECT_EQ(Counters(), (std::vector<int>{1, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(State(probe), 0);
}

// OnSimulation sets the state to 1: rest overrules it, a moving body keeps it.
TEST_F(Scripted, AStateTheScriptSetsInOnSimulationIsOverruledByRest)
{
    for (bool moving : {false, true}) {
        const int probe = Probe(true);
        g_SetStateTarget = probe;
        main_objects[probe].m_physics->SetActive(moving);
        State(probe) = 2;
        tob_handle_scripted_object(probe);
        EXPECT_EQ(State(probe), moving ? 1 : 3) << moving;
    }
}

// The sample crate splits itself through the bonus script's physics native: its parts
// are made here, each with the crate's name, and share its body values.
TEST_F(Kinds, TheSampleCratesPartsComeFromItsScript)
{
    const int crate = RecordObject(TOB_SCRIPTED);
    ASSERT_GE(crate, 0);
    EXPECT_EQ(main_objects[crate].m_name, "SampleCrate");
    for (int p = crate; p <= crate + 2; ++p) {
        SCOPED_TRACE(p);
        const c_obj_main& o = main_objects[p];
        EXPECT_EQ(o.m_name, "SampleCrate");
        EXPECT_EQ(o.m_handler, &tob_handle_scripted_object);
        EXPECT_EQ(o.m_chunk, main_objects[crate].m_chunk);
        ASSERT_NE(o.m_physics, nullptr);
        EXPECT_NEAR(o.m_inv_mass, 1.0f / 40.0f, 1e-6f); // ObjectPhysics.ini [Crate]
        EXPECT_EQ(o.m_physics->GetCollisionCallback(), &seam_scripted_object_collision);
    }
    EXPECT_EQ(get_string_list_entry(crate + 1), "SCRATE1");
    // A hit reaches the crate's state through the race's collision seam.
    Hit(crate + 1, &seam_scripted_object_collision);
    EXPECT_EQ(State(crate + 1), 1);
    EXPECT_EQ(State(crate), 0);
    EXPECT_EQ(Count(bonus_seam_calls(), "scripted collision"), 0);
}

} // namespace
