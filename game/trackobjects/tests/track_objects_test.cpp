// The placement of the generated stage's track objects and its failures, the type names,
// the model-name list, the texture-cache pipelines and the pick-up range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gen/track_objects.hpp"
#include "track_stage.hpp"

namespace {

using tobtest::TrackFolder;
using tobtest::TrackStage;
namespace gto = gen::track_objects;

int count(const std::vector<std::string>& calls, const std::string& prefix)
{
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test that never scans the rest of the string.
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search resumes one character after the last hit, so overlapping matches count as well:
    // "aa" is found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Counts the slots in use. Several tests take the result as the index the next object will get,
// which holds only while the used slots are packed from 0 without gaps.
int used_objects()
{
    int n = 0;
    for (int i = 0; i < main_objects.size(); ++i)
        n += main_objects.get_used(i) ? 1 : 0;
    return n;
}

TEST(TrackObjectTypes, NamesAndCachePipelines)
{
    // Types 0 to 36 have a name of their own, and 37, 255 and -1 stand for values outside that
    // range, which must give "Unknown (n)" and no pipeline. Pipeline 0 means the type uses no
    // texture cache; 1 and 2 follow the digit in the name, with or without collision.
    const struct {
        int type;
        const char* name;
        int pipeline;
    } cases[] = {
        {0, "Static", 0},
        {1, "PlaySample", 0},
        {2, "Pilon", 0},
        {3, "RoadWork Sign", 0},
        {4, "TrafficLight", 0},
        {5, "CollisionPhysics", 0},
        {6, "Roadworks Lamp", 0},
        {7, "RadarTrap", 0},
        {8, "RoadworkArrowSign", 0},
        {9, "Police Car", 0},
        {10, "Police Blockade", 0},
        {11, "Cached 1", 1},
        {12, "animated object", 0},
        {13, "start animation", 0},
        {14, "Cached 1 + collision", 1},
        {15, "animation + collision", 0},
        {16, "Cached 2", 2},
        {17, "Cached 2 + collision", 2},
        {18, "Lantaarnpaal", 0},
        {19, "Particle trashcan", 0},
        {20, "Particle mailbox", 0},
        {21, "Light obstacle", 0},
        {22, "Particle Paper", 0},
        {23, "Particle Birds", 0},
        {24, "Particle Leafs", 0},
        {25, "Bonus item", 0},
        {26, "Water particle", 0},
        {27, "Mud particle", 0},
        {28, "Supercop", 0},
        {29, "Scripted", 0},
        {30, "Simple Animation", 0},
        {31, "Pedestrian Area", 0},
        {32, "Pedestrian", 0},
        {33, "Particle System", 0},
        {34, "Destroyable", 0},
        {35, "bridge", 0},
        {36, "Eurocop", 0},
        {37, "Unknown (37)", 0},
        {255, "Unknown (255)", 0},
        {-1, "Unknown (-1)", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tob_type_name(c.type), c.name) << c.type;
        EXPECT_EQ(tob_cache_pipeline_of_type(c.type), c.pipeline) << c.type;
    }
}

TEST(TrackObjectModelNames, TheListGrowsWithEmptyEntriesAndAnswersEmptyOutside)
{
    // This test has no fixture to clear the list, so it resets it before and after its own
    // entries.
    reset_track_objects_for_tests();
    // Index 3 comes first so that the list has to grow past the untouched entries 0 to 2; index 1
    // is then set inside the existing list. The last four characters are cut off: "PILON.D3D" is
    // stored as "PILON".
    set_object_model_name(3, "PILON.D3D");
    set_object_model_name(1, "X");
    EXPECT_EQ(get_string_list_entry(3), "PILON");
    EXPECT_EQ(get_string_list_entry(1), ""); // shorter than an extension
    EXPECT_EQ(get_string_list_entry(2), "");
    EXPECT_EQ(get_string_list_entry(4), "");
    EXPECT_EQ(get_string_list_entry(1000), "");
    EXPECT_EQ(get_string_list_entry(-1), "");
    reset_track_objects_for_tests();
}

// Every record of E00.omp is a main object in file order (each followed by its parts),
// with its type's handler, its chunk, and the model name of its stage-INI line when it is
// drawn from a mesh.
TEST_F(TrackStage, EveryRecordBecomesAMainObjectWithItsHandlerAndModelName)
{
    // The walk below computes slot numbers from the records, so a wrong total would make it
    // compare unrelated objects; the assertion stops the test first.
    ASSERT_EQ(used_objects(), tobtest::placed_objects());
    // k is the slot of the current record's main object. Police records are skipped without
    // advancing it, because the fixture switches those cars off and they take no slot.
    int k = 0;
    for (const gto::Record& r : gto::kRecords) {
        if (tobtest::is_police_record(r))
            continue;
        const c_obj_main& o = main_objects[k];
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.type));
        EXPECT_EQ(o.m_handler, rceng_get_static_handler(r.type));
        EXPECT_EQ(o.m_chunk, r.chunk);
        // A name with an animation is drawn from it, whatever its stage-INI line says.
        const bool animated = std::any_of(gto::anims().begin(), gto::anims().end(),
                                          [&](const gto::Anim& a) { return std::string(a.name) == r.name; });
        // Object kind 1 is expected only for a name that has a stage-INI line and no animation;
        // everything else must be kind 2.
        const bool mesh_based =
            !animated && std::any_of(std::begin(gto::kLooks), std::end(gto::kLooks),
                                     [&](const gto::Look& l) { return std::string(l.name) == r.name; });
        // The expected name stays empty when no line matches, and the last matching line wins. It
        // is worked out for animated records too, so an animation changes the expected kind but
        // not the name.
        std::string model;
        for (const gto::Look& l : gto::kLooks)
            if (std::string(l.name) == r.name)
                model = gto::line_mesh(l).substr(0, gto::line_mesh(l).size() - 4);
        EXPECT_EQ(get_string_list_entry(k), model);
        EXPECT_EQ(d3d_get_object(o.m_object3d).kind, mesh_based ? 1 : 2);
        // The parts sit in the slots right behind their object: a destroyable whose animation has
        // four pictures has three parts, so the next record starts four slots further on.
        k += 1 + tobtest::parts_of(r);
    }
    EXPECT_EQ(get_string_list_entry(2), "PILON");
    EXPECT_EQ(main_objects[2].m_handler, &tob_handle_pilon);
    // The handled kinds with physics got their bodies; a start animation set the flag.
    EXPECT_NE(main_objects[2].m_physics, nullptr);
    EXPECT_EQ(get_start_animation_flag(), 0);
    EXPECT_EQ(seam_get_start_animation_flag(), 0); // the race asks the track objects now
}

// A full turn is 4096 units, so 90 degrees become 1024 and 180 become 2048. Only y changes sign:
// -45 degrees, or -512 units, end up as 512.
TEST_F(TrackStage, RotationsTurnIntoTableUnitsWithYNegated)
{
    // The fixture's stage load has already released the stage's object lines, so they are loaded
    // again for placing objects by hand and released at the end.
    load_etappe_animations("E00");
    const struct {
        D3DVECTOR degrees;
        D3DVECTOR units;
    } cases[] = {
        {{0, 90, 0}, {0, -1024, 0}},
        {{90, 0, 0}, {1024, 0, 0}},
        {{0, 0, 180}, {0, 0, 2048}},
        {{0, -45, 0}, {0, 512, 0}},
    };
    for (const auto& c : cases) {
        tob_add_track_object(TOB_STATIC, "PROP", "E00.omp", c.degrees.x, c.degrees.y, c.degrees.z, 0, 0, 0, 0, 1, 1);
        // The highest used slot is taken as the object just added, which is right as long as no
        // lower slot has been freed.
        int last = -1;
        for (int i = 0; i < main_objects.size(); ++i)
            if (main_objects.get_used(i))
                last = i;
        const D3DVECTOR& a = d3d_get_object(main_objects[last].m_object3d).angles;
        EXPECT_FLOAT_EQ(a.x, c.units.x);
        EXPECT_FLOAT_EQ(a.y, c.units.y);
        EXPECT_FLOAT_EQ(a.z, c.units.z);
    }
    free_etappe_animations();
}

TEST_F(TrackStage, PoliceCarsAreSkippedCountedAndLimited)
{
    const int anim = g_AnimSys.find_anim_name_index("ANIMPROP");
    ASSERT_GE(anim, 0);
    // The fixture does not load the cars' animations, so the police car's animation name is
    // pointed at one the stage does have.
    car_seam_values().animations.push_back({"Police_Dutch_Anim", anim});
    ASSERT_NE(g_VehicleDataList.FindVehicleIndex("Police_Dutch"), -1);

    // LocalCops 0: nothing is created and the counter stays.
    g_RaceOptions.local_cops = 0;
    const int before = used_objects();
    tob_add_track_object(TOB_POLICE_CAR, "cop", "E00.omp", 0, 0, 0, 0, 0, 0, 0, 12, 1);
    EXPECT_EQ(used_objects(), before);
    EXPECT_EQ(local_cop_count(), 0);

    g_RaceOptions.local_cops = 1;
    // Fills the limit exactly. The checks that follow expect AI_NUM_LOCALCOPS to be 14.
    for (int n = 0; n < AI_NUM_LOCALCOPS; ++n)
        tob_add_track_object(TOB_POLICE_CAR, "cop", "E00.omp", 0, 0, 0, 0, 0, 0, 0, 12, 1);
    EXPECT_EQ(local_cop_count(), 14);
    const auto& calls = trackobject_seam_calls();
    ASSERT_EQ(count(calls, "cop car "), 14);
    const std::string vehicle = std::to_string(g_VehicleDataList.FindVehicleIndex("Police_Dutch"));
    // Slots 8 to 21 of the AI table, the car of the stage's model.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cop car " + std::to_string(before) + " " + vehicle + " 8"),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cop car " + std::to_string(before + 13) + " " + vehicle + " 21"),
              calls.end());
    // The exception is caught by hand because its text is checked: the outer line must come first,
    // and the inner message and the failed condition must follow somewhere after it.
    try {
        tob_add_track_object(TOB_POLICE_CAR, "cop", "E00.omp", 0, 0, 0, 0, 0, 0, 0, 30, 1);
        FAIL() << "a 15th police car was placed";
    } catch (const CQuorException& e) {
        const std::string text = e.what();
        // The text names the animation, not the "cop" passed in, and the chunk is the 30 of this
        // call.
        EXPECT_EQ(text.rfind("Error initing track object Police_Dutch_Anim with type Police Car in chunk 30\n", 0), 0u)
            << text;
        EXPECT_NE(text.find(": Maximum number of Cops reached (14)"), std::string::npos) << text;
        EXPECT_NE(text.find("( nrLocalCops < AI_NUM_LOCALCOPS )"), std::string::npos) << text;
    }
    EXPECT_EQ(count(calls, "cop car "), 14);
}

TEST_F(TrackStage, AKindThatNeedsAnAnimationWithoutOneIsAWrappedException)
{
    try {
        tob_add_track_object(TOB_DESTROYABLE, "NOANIM", "E00.omp", 0, 0, 0, 0, 0, 0, 0, 7, 1);
        FAIL() << "no exception";
    } catch (const CQuorException& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Error initing track object NOANIM with type Destroyable in chunk 7\n", 0), 0u) << text;
        EXPECT_NE(text.find("track_objects.cpp ("), std::string::npos) << text;
        EXPECT_NE(text.find(")\nTrack object needs a corresponding animation!"), std::string::npos) << text;
    }
}

using TrackStageDeathTest = TrackStage;

// Googletest runs suites whose name ends in DeathTest before the others, which is why the same
// fixture is used here under a second name.
TEST_F(TrackStageDeathTest, ASecondSupercopAndAnUnknownNameAreFatal)
{
    car_seam_values().animations.push_back({"Police_SuperCop_Anim", g_AnimSys.find_anim_name_index("ANIMPROP")});
    // The fixture sets this to 0, which would keep the super cop from being placed.
    g_RaceOptions.super_cops = 1;
    const int object = used_objects();
    tob_add_track_object(TOB_SUPERCOP, "x", "E00.omp", 0, 0, 0, 0, 0, 0, 0, 50, 1);
    EXPECT_EQ(supercop_count(), 1);
    // The stage's super cop car in the AI table's super cop slot.
    const std::vector<std::string>& calls = trackobject_seam_calls();
    const std::string expected = "supercop " + std::to_string(object) + " " +
                                 std::to_string(g_VehicleDataList.FindVehicleIndex("Police_SuperCop")) + " 26";
    EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << ::testing::PrintToString(calls);
    // EXPECT_EXIT runs the statement in a child process, so the exit leaves this test running and
    // its objects and counters unchanged. The pattern accepts any line number in the message.
    EXPECT_EXIT(tob_add_track_object(TOB_SUPERCOP, "x", "E00.omp", 0, 0, 0, 0, 0, 0, 0, 51, 1),
                ::testing::ExitedWithCode(1),
                "track_objects.cpp\\([0-9]+\\) : Maximum number of Supercops reached \\(1\\)");
    // No stage-INI line of that name (the lines are held only while the stage loads).
    load_etappe_animations("E00");
    EXPECT_EXIT(tob_add_track_object(TOB_PARTICLE_SYSTEM, "SMOKE", "E00.omp", 0, 0, 0, 0, 0, 0, 0, 5, 1),
                ::testing::ExitedWithCode(1), "Could not find anim SMOKE in etappe INI file");
    free_etappe_animations();
}

// The first object of a pipeline fills it, later ones only add to it; the two pipelines
// keep apart; textured objects off takes the plain way for every type.
class CachedStage : public TrackStage {
protected:
    // SetUp asks this before loading the stage. Answering false leaves the load to each test,
    // which can change engine settings first.
    bool load_stage_now() const override { return false; }
};

TEST_F(CachedStage, TheFirstCachedObjectFillsItsPipelineAndLaterOnesAdd)
{
    LoadStage();
    const std::string log = Log();
    for (const char* p : {"CACHE_PIPELINE_1", "CACHE_PIPELINE_2"}) {
        // Each pipeline has two cached objects in the stage: one fills the cache and the other is
        // added, so every later message is expected exactly once.
        EXPECT_EQ(occurrences(log, std::string("Cached object ") + p + " found"), 2) << p;
        EXPECT_EQ(occurrences(log, std::string("First time, filling the cache ") + p), 1) << p;
        EXPECT_EQ(occurrences(log, std::string("Texture cache ") + p + " filled"), 1) << p;
        EXPECT_EQ(occurrences(log, std::string("Cache ") + p + " allready filled, loading only to sysmem"), 1) << p;
        EXPECT_EQ(occurrences(log, std::string("Added texture to cache ") + p), 1) << p;
    }
    // -1 marks a texture not found yet, and the assertions after the loop catch it. The chunk
    // number together with kind 1 picks out the mesh object that should have filled each cache.
    int first1 = -1, first2 = -1;
    for (int i = 0; i < main_objects.size(); ++i) {
        if (!main_objects.get_used(i))
            continue;
        const c_3dobject& o = d3d_get_object(main_objects[i].m_object3d);
        if (main_objects[i].m_chunk == 9 && o.kind == 1)
            first1 = o.texture;
        if (main_objects[i].m_chunk == 11 && o.kind == 1)
            first2 = o.texture;
    }
    ASSERT_GE(first1, 0);
    ASSERT_GE(first2, 0);
    EXPECT_EQ(g_texture_cache[0].m_filled, 1);
    EXPECT_EQ(g_texture_cache[1].m_filled, 1);
    // The cache's base must be the texture of the object that filled it, not of the one added
    // later.
    EXPECT_EQ(g_texture_cache[0].m_base, first1);
    EXPECT_EQ(g_texture_cache[1].m_base, first2);
    EXPECT_NE(g_texture_cache[0].m_base, g_texture_cache[1].m_base);
}

TEST_F(CachedStage, TexturedObjectsOffTakesThePlainWay)
{
    // This has to come before LoadStage, because the choice between cached and plain textures is
    // made while the objects are placed. SetUp has switched it on.
    rceng_set_textured_objects(0);
    LoadStage();
    EXPECT_FALSE(Logged("Cached object"));
    EXPECT_EQ(g_texture_cache[0].m_filled, 0);
    EXPECT_EQ(g_texture_cache[1].m_filled, 0);
    EXPECT_EQ(used_objects(), tobtest::placed_objects());
}

TEST_F(TrackStage, PickUpRangeIsBelowTheScaledSumOfTheMeshRadii)
{
    static const plat::D3DLVERTEX v[3] = {};
    static const std::uint16_t idx[3] = {0, 1, 2};
    const int m1 = d3d_create_mesh(v, 3, idx, 3);
    const int m3 = d3d_create_mesh(v, 3, idx, 3);
    // The vertices are all zero and give the meshes no size, so the radii are set by hand after
    // creation.
    d3d_get_mesh(m1).bounds.radius = 1.0f;
    d3d_get_mesh(m3).bounds.radius = 3.0f;
    const struct {
        float distance;
        // The radii add up to 4. With 3.29 inside and 3.3 outside, the limit is about 0.825 times
        // that sum, and a distance equal to it is already out of range.
        bool in_range;
    } cases[] = {{0.0f, true}, {3.29f, true}, {3.3f, false}, {10.0f, false}};
    for (const auto& c : cases) {
        const int a = add_main_object_mesh(0, 0, 0, 0, 0, 0, m1, -1, nullptr, 0, 0);
        const int b = add_main_object_mesh(0, c.distance, 0, 0, 0, 0, m3, -1, nullptr, 0, 0);
        EXPECT_EQ(objects_within_pickup_range(a, b), c.in_range) << c.distance;
        EXPECT_EQ(seam_objects_within_pickup_range(a, b), c.in_range) << c.distance;
        // Both objects are freed in each round so that the next distance starts without leftovers
        // from this one.
        free_main_object(a);
        free_main_object(b);
    }
}

} // namespace
