// The damage a car shows, on the generated stage and car kit: the car object lines, the
// parts of the sample body that shift, break off and fall, groups, the body frames, the
// repair with its fade-in, armour parts, bent wheels, window and lights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "engine/object_loop.hpp"
#include "engine/timer.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/cars/upgrades.hpp"
#include "game/race/game_state.hpp"
#include "game/race/stand_in_damage.hpp"
#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "stage_ground.hpp"

namespace gametest {
namespace {

class CarObjectsDamage : public CarStage {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        plat::set_clock(&m_clock);
        plat::crt_srand(7);
        m_state = g_GameState;
        g_GameState = GS_RACING;
        g_timer.m_frame_time = 0.05f;
        reset_player_seams_for_tests();
        LoadDamageParts();
    }
    void TearDown() override
    {
        car_damage_manager().Reset();
        g_GameState = m_state;
        g_timer.m_frame_time = 0.0f;
        plat::set_clock(nullptr);
        reset_player_seams_for_tests();
        CarStage::TearDown();
    }
    // The player's car 0 with its wheels, lights and window, and its damage entry from the
    // damage settings in Ini\ (the generated ones unless the test wrote its own).
    int MakeCar(const std::string& damage = "")
    {
        if (!damage.empty())
            write_ini("DAMAGE.INI", damage);
        car_damage_manager().ReadSettings();
        const int index = init_car_object(Record(CK_PLAYER, 5));
        init_car_subobjects(0, index);
        player_info.object = index;
        player_info.controls.SetDynamicsType(0); // as the player's car set-up gives it
        return index;
    }
    static CCarObjectHandler& Handler(int car) { return car_damage_manager().GetCarObjectHandler(car); }
    static int Frame(int car) { return d3d_get_object(main_objects[car].m_object3d).frame; }
    // A damaging hit late enough to count, applying `points` more.
    void HitTo(int car, int points)
    {
        m_clock.advance_ms(100);
        car_damage_manager().SetDamagePoints(car, points);
        car_damage_manager().HandleCollision(car, -1, DCK_PLAYER, 0.0f, {}, false);
    }
    static std::string SampleDamage(const std::vector<std::string>& objects,
                                    const std::vector<std::string>& armour = {},
                                    const std::string& bodies = "DENTED1,WRECKED2")
    {
        std::vector<std::string> lines = {
            "[Damage Limits]",   "Min=10",      "Max=300",
            "[Damage Levels]",   "clouds=1100", "wheels=500",
            "[Damage Models]",   "count=1",     "0=Arrow,4000,400000,2000,400000,SAMPLEBODY,1,1.0",
            "[Damageable Cars]", "count=1",     "0=SAMPLEBODY,600,800," + bodies};
        lines.push_back("[Damageable Car Objects]");
        lines.push_back("count=" + std::to_string(objects.size()));
        for (std::size_t k = 0; k < objects.size(); ++k)
            lines.push_back(std::to_string(k) + "=" + objects[k]);
        lines.push_back("[Upgradeable Car Objects]");
        lines.push_back("count=" + std::to_string(armour.size()));
        for (std::size_t k = 0; k < armour.size(); ++k)
            lines.push_back(std::to_string(k) + "=" + armour[k]);
        std::string out;
        for (const std::string& l : lines)
            out += l + "\r\n";
        return out;
    }

    plat::ManualClock m_clock{100000};
    int m_state = 0;
};

TEST_F(CarObjectsDamage, ACarMadeInTheRaceHasItsModelsEntryByItsKind)
{
    const int player = MakeCar();
    const int traffic = init_car_object(Record(CK_TRAFFIC, 9));
    EXPECT_EQ(car_damage_manager().GetDamageEntry(player).m_Key, player);
    EXPECT_EQ(car_damage_manager().GetDamageEntry(player).m_MinImpulse, 2000.0f) << "the player's pair";
    EXPECT_EQ(car_damage_manager().GetDamageEntry(traffic).m_MinImpulse, 4000.0f) << "every other car's";
    EXPECT_EQ(car_damage_manager().GetCarObjectHandler(traffic).GetCar(), traffic);
    EXPECT_EQ(seam_get_car_damage(player), 0);
    seam_set_car_damage(player, 33);
    EXPECT_EQ(car_damage_manager().GetDamagePoints(player), 33) << "the race's points are the model's";
}

TEST_F(CarObjectsDamage, TheStrengthOfAHitByWhatWasHit)
{
    const int car = MakeCar();
    const int other = init_car_object(Record(CK_TRAFFIC, 9));
    main_objects[car].m_inv_mass = 1.0f / 1000.0f;
    D3DMATRIX& m = d3d_get_object(main_objects[car].m_object3d).world;
    m._21 = 0.0f, m._22 = 2.0f, m._23 = 0.0f;   // upright (not normalised)
    const D3DVECTOR speed = {3.0f, 0.0f, 4.0f}; // 5 long
    const float diagonal = std::sqrt(0.5f);
    const struct {
        int other;
        float other_inverse;
        D3DVECTOR normal;
        float strength;
    } cases[] = {
        {other, 0.01f, {0, 1, 0}, 500.0f},           // 5 / 0.01
        {other, 0.0001f, {0, 1, 0}, 5.0f / 0.0006f}, // the other's at least 0.0006
        {other, 0.0f, {0, 1, 0}, 2500.0f},           // immovable: 5 / (2 x 0.001)
        {-1, 0.0f, {10, 0, 0}, 2500.0f},             // the stage, a wall: full
        {-1, 0.0f, {0, 10, 0}, 0.0f},                // the stage, the ground under it
        {-1, 0.0f, {diagonal, diagonal, 0}, 2500.0f * (1.0f - diagonal)},
    };
    for (const auto& c : cases) {
        main_objects[other].m_inv_mass = c.other_inverse;
        EXPECT_NEAR(compute_collision_strength(car, c.other, speed, c.normal), c.strength, c.strength * 1e-4f + 1e-3f)
            << c.other << " " << c.other_inverse << " " << c.normal.x;
    }
    EXPECT_EQ(compute_collision_strength(-1, car, speed, {0, 1, 0}), 0.0f);
    main_objects[car].m_inv_mass = 0.0f;
    EXPECT_EQ(compute_collision_strength(car, -1, speed, {1, 0, 0}), 0.0f) << "an immovable object of its own";
}

TEST_F(CarObjectsDamage, TheFourLineFormsParseAndBadLinesAreReported)
{
    const struct {
        std::string line;
        bool upgradeable;
        bool ok;
        int model_known; // 1: a mesh, 0: none
        int group;
        int damaged;
        int detached;
        int vanishes;
    } cases[] = {
        {"B,DMG_BONNET,0,10,10,0,11,10,-20,0,0,10,48,0", false, true, 1, -1, 10, 48, 0},
        {"B,DMG_BONNET,0,10,10,0,11,10,-20,0,0,10,48,1,3", false, true, 1, 2, 10, 48, 1},
        {"B,11,42", false, true, 0, -1, 11, 42, 1},
        {"B,11,42,10", false, true, 0, 9, 11, 42, 1},
        {"X,11,42", false, false, 0, 0, 0, 0, 0},      // another body
        {"Bz,11,42,2", true, true, 0, -1, 11, 42, 1},  // armour: the body name less its last character
        {"Bz,11,42,1,2", true, true, 0, 0, 11, 42, 1}, // armour with a group: groups do not hold it
    };
    for (const auto& c : cases) {
        std::vector<std::string> tokens;
        CString::Tokenize(c.line, ",;", tokens);
        CDamageableCarObject plain;
        CUpgradeableCarObject armour;
        CDamageableCarObject& o = c.upgradeable ? armour : plain;
        ASSERT_EQ(o.ParseTokens(0, tokens, 5, c.upgradeable ? "Bz" + std::string("1") : "B"), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(o.m_Model >= 0, c.model_known == 1) << c.line;
        EXPECT_EQ(o.GetGroup(), c.group) << c.line;
        EXPECT_EQ(o.GetDamageStateChange(), c.damaged) << c.line;
        EXPECT_EQ(o.GetDetachedStateChange(), c.detached) << c.line;
        EXPECT_EQ(o.m_Vanishes, c.vanishes) << c.line;
    }
    CDamageableCarObject bonnet;
    std::vector<std::string> tokens;
    CString::Tokenize("B,DMG_BONNET,0,10,10,0,11,10,-20,0,90,10,48,0", ",", tokens);
    ASSERT_TRUE(bonnet.ParseTokens(0, tokens, 5, "B"));
    EXPECT_FLOAT_EQ(bonnet.m_DamagedRotation.x, -20.0f * 4096.0f / 360.0f) << "degrees to angle units";
    EXPECT_FLOAT_EQ(bonnet.m_DamagedRotation.z, 1024.0f);

    const struct {
        std::string line;
        const char* text;
    } bad[] = {
        {"B,11", "Car object description has invalid number of parameters."},
        {"B,1,2,3,4,5", "Car object description has invalid number of parameters."},
        {"B,11,42,11", "Car object description has invalid number of parameters."}, // group 10
        {"B,11,42,-1", "Car object description has invalid number of parameters."}, // group -2
        {"B,50,42", "Damaged state level (50) is greater than detached state level (42)."},
    };
    for (const auto& b : bad) {
        std::vector<std::string> t;
        CString::Tokenize(b.line, ",", t);
        CDamageableCarObject o;
        try {
            o.ParseTokens(0, t, 5, "B");
            ADD_FAILURE() << b.line;
        } catch (const CQuorException& e) {
            EXPECT_NE(std::string(e.what()).find(b.text), std::string::npos) << e.what();
        }
    }
}

TEST_F(CarObjectsDamage, TheSampleBodysPartsShiftBreakOffAfter4sAndFallAndTheBodyDents)
{
    const int car = MakeCar();
    CCarObjectHandler& h = Handler(car);
    ASSERT_EQ(h.GetCarObjectCount(), 5) << "bumpers, bonnet, mirror and the armour plate";
    EXPECT_EQ(Frame(car), 5);
    EXPECT_EQ(h.GetCurrentFrame(), 5);
    // The parts with a mesh hang in the car's chain and are shown; the armour (package 1)
    // is not.
    std::vector<int> parts;
    for (int k = 0; k < h.GetCarObjectCount(); ++k)
        if (h.GetCarObject(k).m_Object >= 0)
            parts.push_back(k);
    ASSERT_EQ(parts.size(), 4u);
    int chain = 0;
    for (int p = main_objects[car].m_next_part; p != -1; p = main_objects[p].m_next_part, ++chain)
        EXPECT_EQ(main_objects[p].m_owner, car);
    EXPECT_EQ(chain, 4);
    for (int k : parts) {
        const CDamageableCarObject& o = h.GetCarObject(k);
        EXPECT_EQ(main_objects[o.m_Object].m_active, dynamic_cast<const CUpgradeableCarObject*>(&o) ? 0 : 1) << k;
    }

    // 20 points: every frame-5 part is damaged (one bumper of the group, the other in a
    // later hit) and moved to its damaged pose on the car.
    HitTo(car, 20);
    HitTo(car, 20);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(h.GetCarObject(k).m_State, 1) << k;
    const CDamageableCarObject& bonnet = h.GetCarObject(2);
    const D3DMATRIX pose = main_objects[bonnet.m_Object].m_physics->GetMatrix();
    EXPECT_NEAR(pose._42, 11.0f, 0.01f) << "the damaged position, relative to the car";

    // 100 points within 4 s: nothing breaks; after 4 s everything does.
    HitTo(car, 100);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(h.GetCarObject(k).m_State, 1) << k;
    m_clock.advance_ms(4000);
    HitTo(car, 100);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(h.GetCarObject(k).m_State, 2) << k;
    const int armour = h.GetCarObject(4).m_Object;
    EXPECT_EQ(main_objects[car].m_next_part, armour) << "the chain keeps only the armour plate";
    EXPECT_EQ(main_objects[armour].m_next_part, -1);
    EXPECT_EQ(Frame(car), 6) << "all of frame 5's parts are off: the body dents further";
    EXPECT_EQ(h.GetCurrentFrame(), 6);
    EXPECT_EQ(main_objects[h.GetCarObject(3).m_Object < 0 ? car : -1].m_active, 1) << "the mirror had no mesh";

    // A part that fell is simulated and drops to the road.
    const int fallen = h.GetCarObject(0).m_Object;
    EXPECT_EQ(main_objects[fallen].m_owner, -1);
    const float y0 = main_objects[fallen].m_physics->GetPosition().y;
    for (int step = 0; step < 50; ++step)
        g_PhysicalWorld.Simulate(0.02f);
    EXPECT_LT(main_objects[fallen].m_physics->GetPosition().y, y0 - 0.5f);

    // Repair to 0: the body steps back to frame 5, the parts come back to the car and fade
    // in over about 0.8 s.
    car_damage_manager().SetDamagePoints(car, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(h.GetCarObject(k).m_State, 0) << k;
    EXPECT_EQ(main_objects[fallen].m_owner, car);
    EXPECT_EQ(main_objects[fallen].get_light_color() >> 24, 0u);
    int frames = 0;
    while ((main_objects[fallen].get_light_color() >> 24) != 255u && frames < 100) {
        car_object_handler(fallen);
        ++frames;
    }
    EXPECT_EQ(frames, 16) << "16 steps of 50 ms: 0.8 s";
    EXPECT_EQ(Frame(car), 5);
}

TEST_F(CarObjectsDamage, AGroupBreaksAtItsLowestLevelWithARandomMember)
{
    std::set<int> picked;
    for (unsigned seed = 1; seed < 12 && picked.size() < 3; ++seed) {
        car_damage_manager().Reset();
        plat::crt_srand(seed);
        const int car = MakeCar(SampleDamage({"DENTED1,200,500,1", "DENTED1,300,600,1", "DENTED1,400,700,1"}));
        CCarObjectHandler& h = Handler(car);
        HitTo(car, 200);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(h.GetCarObject(k).m_State, 0) << "200 is not above 200";
        HitTo(car, 201);
        int damaged = -1;
        for (int k = 0; k < 3; ++k)
            if (h.GetCarObject(k).m_State == 1) {
                EXPECT_EQ(damaged, -1) << "one only";
                damaged = k;
            }
        ASSERT_GE(damaged, 0);
        picked.insert(damaged);
        const CDamageableCarObject& d = h.GetCarObject(damaged);
        EXPECT_EQ(d.GetGroup(), -1) << "it left its group";
        EXPECT_EQ(d.GetDamageStateChange(), 200);
        EXPECT_EQ(d.GetDetachedStateChange(), 500);
        std::multiset<int> rest;
        for (int k = 0; k < 3; ++k)
            if (k != damaged) {
                EXPECT_EQ(h.GetCarObject(k).GetGroup(), 0);
                rest.insert(h.GetCarObject(k).GetDamageStateChange() * 1000 +
                            h.GetCarObject(k).GetDetachedStateChange());
            }
        EXPECT_EQ(rest, (std::multiset<int>{300600, 400700})) << "the others keep the remaining levels";
    }
    EXPECT_EQ(picked.size(), 3u) << "each member can be the one";
}

TEST_F(CarObjectsDamage, ACarWithoutObjectsDentsOneFramePerHitAndWheelsBendOnce)
{
    const int car = MakeCar(SampleDamage({}));
    EXPECT_EQ(Frame(car), 5);
    HitTo(car, 1);
    EXPECT_EQ(Frame(car), 6);
    HitTo(car, 2);
    EXPECT_EQ(Frame(car), 6) << "the car's last frame";

    // Above the wheels' level the four wheels roll 60 units, once.
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(d3d_get_object(main_objects[car].m_sub_objects[w]).angles.z, 0.0f) << w;
    HitTo(car, 501);
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(d3d_get_object(main_objects[car].m_sub_objects[w]).angles.z, 60.0f) << w;
        d3d_get_object(main_objects[car].m_sub_objects[w]).angles.z = 0.0f;
    }
    HitTo(car, 502);
    car_damage_manager().SetDamagePoints(car, 0);
    HitTo(car, 600);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(d3d_get_object(main_objects[car].m_sub_objects[w]).angles.z, 0.0f) << w;
    EXPECT_TRUE(car_damage_manager().WheelsBent(car));

    // The window goes above 600, the lights above 800; a repair brings them back.
    ASSERT_GT(main_objects[car].m_sub_count, 8);
    const auto drawn = [&](int n) { return d3d_get_object(main_objects[car].m_sub_objects[n]).visible != 0; };
    HitTo(car, 601);
    EXPECT_FALSE(drawn(8));
    EXPECT_TRUE(drawn(4));
    HitTo(car, 801);
    for (int n = 4; n <= 8; ++n)
        EXPECT_FALSE(drawn(n)) << n;
    car_damage_manager().SetDamagePoints(car, 700);
    for (int n = 4; n <= 7; ++n)
        EXPECT_TRUE(drawn(n)) << n;
    EXPECT_FALSE(drawn(8));
    car_damage_manager().SetDamagePoints(car, 600);
    EXPECT_TRUE(drawn(8));
}

TEST_F(CarObjectsDamage, AnArmourPartThatBreaksLowersThePackageOnceAndTakesItsLevelWithIt)
{
    set_upgrade_levels_for_tests(1, 4);
    const int car = MakeCar(SampleDamage({"DENTED1,900,1000"}, {"DENTED,10,30,1", "DENTED,50,60,1", "DENTED,10,30,2"}));
    CCarObjectHandler& h = Handler(car);
    ASSERT_EQ(h.GetCarObjectCount(), 4);
    dynamics_seam_calls().clear();
    HitTo(car, 11);
    EXPECT_EQ(h.GetCarObject(1).m_State, 2) << "armour breaks off at once";
    EXPECT_EQ(h.GetCarObject(2).m_State, 2) << "and takes the other plate of its level";
    EXPECT_EQ(h.GetCarObject(3).m_State, 0) << "a level-2 plate was never shown (package 1)";
    EXPECT_EQ(get_car_upgrade_level(0), 0) << "lowered once, from 1";
    EXPECT_EQ(h.GetCarObject(0).m_State, 0);
    EXPECT_EQ(Frame(car), 5) << "armour does not count for the body's frame";
}

} // namespace
// Two grouped plates of level 1 on a car bought at 1: a hit breaks them off and lowers the
// package once; the repair brings both back and raises it once, to the bought level.
TEST_F(CarObjectsDamage, ARepairRaisesThePackageBackToTheBoughtLevelOnly)
{
    set_upgrade_levels_for_tests(1, 1);
    const int car = MakeCar(SampleDamage({"DENTED1,900,1000"}, {"DENTED,10,30,1,1", "DENTED,10,30,1,1"}));
    CCarObjectHandler& h = Handler(car);
    ASSERT_EQ(h.GetCarObjectCount(), 3);
    HitTo(car, 11);
    EXPECT_EQ(h.GetCarObject(1).m_State, 2);
    EXPECT_EQ(h.GetCarObject(2).m_State, 2);
    EXPECT_EQ(get_car_upgrade_level(0), 0);
    car_damage_manager().SetDamagePoints(car, 0);
    EXPECT_EQ(h.GetCarObject(1).m_State, 0);
    EXPECT_EQ(h.GetCarObject(2).m_State, 0);
    EXPECT_EQ(get_car_upgrade_level(0), 1) << "back to the bought level, no higher";
}

// A car's pose when its parts break off: turned from where it rests on its wheels, nose
// down (degrees, negative: up) or right side down, and lowered (game units), as a car is in a
// crash. Pitched, one bumper's place on the car lies in the road.
struct BreakOffPose {
    const char* name;
    float pitch;
    float roll;
    float drop;
};

class PartsBreakingOff : public CarObjectsDamage, public ::testing::WithParamInterface<BreakOffPose> {};

// Every part of the sample body breaks off the car at once, where it sat on the car turned as
// the car is, falls onto the stage's road and lies there. Watched at every internal physics
// step (10 ms) for two seconds from the break-off, the reference point of each part (its
// mesh's origin: the middle of a bumper's lower edge, the bonnet's rear edge) is never more
// than 10 cm (1 unit) below the road under it, and after two seconds each lies on the road.
// The thin bonnet, falling from the car's top with its front edge first, used to tip over
// that edge and pass through the road's face (nearly 80 cm below it) before the road pushed
// it back up; a bumper whose place on the pitched car lies in the road started there.
TEST_P(PartsBreakingOff, EveryPartFallsOntoTheRoadAndNeverSinksIntoIt)
{
    const BreakOffPose& pose = GetParam();
    const int car = MakeCar();
    Settle(car);
    // The car's pose: v' = v x pitch x roll x its resting pose.
    const float a = pose.pitch * 3.14159265f / 180.0f, b = pose.roll * 3.14159265f / 180.0f;
    D3DMATRIX turn = d3d_identity();
    turn._22 = std::cos(a);
    turn._23 = std::sin(a);
    turn._32 = -std::sin(a);
    turn._33 = std::cos(a);
    D3DMATRIX roll = d3d_identity();
    roll._11 = std::cos(b);
    roll._12 = -std::sin(b);
    roll._21 = std::sin(b);
    roll._22 = std::cos(b);
    D3DMATRIX& world = d3d_get_object(main_objects[car].m_object3d).world;
    d3d_matrix_multiply(turn, roll, turn);
    d3d_matrix_multiply(world, world, turn);
    world._42 -= pose.drop;

    CCarObjectHandler& h = Handler(car);
    HitTo(car, 20);
    HitTo(car, 20);
    m_clock.advance_ms(4000);
    HitTo(car, 100);
    std::vector<int> parts;
    for (int k = 0; k < h.GetCarObjectCount(); ++k) {
        const CDamageableCarObject& o = h.GetCarObject(k);
        if (o.m_State == 2 && o.m_Object >= 0 && main_objects[o.m_Object].m_active != 0)
            parts.push_back(o.m_Object);
    }
    ASSERT_EQ(parts.size(), 3u) << "the bumpers and the bonnet fell off";

    const int chunk = main_objects[car].m_chunk;
    float deepest = -1e9f, highest = -1e9f;
    int deepest_part = -1, deepest_step = -1;
    for (int step = 0; step <= 200; ++step) {
        for (int part : parts) {
            const D3DVECTOR p = main_objects[part].m_physics->GetPosition();
            float ground = 0.0f;
            ASSERT_TRUE(engine_test::ground_height(p, chunk, ground)) << "part " << part << " at step " << step;
            if (ground - p.y > deepest) {
                deepest = ground - p.y;
                deepest_part = part;
                deepest_step = step;
            }
            if (step == 200)
                highest = std::max(highest, p.y - ground);
        }
        g_PhysicalWorld.Simulate(0.01f);
    }
    std::printf("%s: the deepest a part got below the road: %.2f (part %d, %d ms after the break-off); after 2 s "
                "the highest %.2f above it\n",
                pose.name, static_cast<double>(deepest), deepest_part, deepest_step * 10, static_cast<double>(highest));
    EXPECT_LE(deepest, 1.0f) << "part " << deepest_part << " at " << deepest_step * 10 << " ms";
    EXPECT_LT(highest, 2.0f) << "after two seconds every part lies on the road";
}

INSTANTIATE_TEST_SUITE_P(Poses, PartsBreakingOff,
                         ::testing::Values(BreakOffPose{"OnItsWheels", 0.0f, 0.0f, 0.0f},
                                           BreakOffPose{"NoseDown", 12.0f, 0.0f, 1.5f},
                                           BreakOffPose{"NoseUp", -8.0f, 0.0f, 0.0f},
                                           BreakOffPose{"OnItsSide", 0.0f, 25.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<BreakOffPose>& p) { return std::string(p.param.name); });

} // namespace gametest
