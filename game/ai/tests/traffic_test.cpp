// Civilian traffic on an in-memory road: the traffic types of TRAFFIC.INI, the type choice
// and cruise speeds, the placement rules, the traffic states (red lights, the end of the
// road, collisions, exits and merges), the player's horn and the path cars' forces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/traffic.hpp"
#include "game/cars/car_dynamics.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/race/paths.hpp"
#include "game/race/race_setup.hpp"
#include "plat/rand.hpp"
#include "road_fixture.hpp"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// ---- TRAFFIC.INI ----

class TrafficSettings : public aitest::AiFolder {
protected:
    void TearDown() override
    {
        reset_traffic_for_tests();
        AiFolder::TearDown();
    }
    // TRAFFIC.INI's section of stage 0 with the given keys and lines.
    static void Write(const std::vector<std::string>& lines, int count = -1)
    {
        std::vector<std::string> all = {"[Traffic Track 0]", "RANDOM=1",
                                        "COUNT=" + std::to_string(count >= 0 ? count : static_cast<int>(lines.size())),
                                        "MAX_TRAFFIC_RIGHT=2", "MAX_TRAFFIC_LEFT=1"};
        for (std::size_t i = 0; i < lines.size(); ++i)
            all.push_back(std::to_string(i) + "=" + lines[i]);
        std::string text;
        for (const auto& l : all)
            text += l + "\r\n";
        write_ini("TRAFFIC.INI", text);
        write_ini("GAME.INI", gametest::ini({"[Options]", "opponents=1", "NrOpponents=3", "[ETAPPE]", "ETAPPE=0"}));
    }
};

TEST_F(TrafficSettings, LinesGiveFlagsVehicleAndShare)
{
    struct Case {
        const char* line;
        int flags;
        const char* vehicle;
        int share;
    };
    const Case cases[] = {
        {"TOO_SLOW,GRANNY,Traffic_Van,30", 37, "Traffic_Van", 30},
        {"Traffic_Sedan,50", 1, "Traffic_Sedan", 50},
        {"TOO_SLOW,TOO_SLOW,Traffic_Van,5", 9, "Traffic_Van", 5},
        {"NOBODY,granny,Traffic_Truck,20", 1, "Traffic_Truck", 20},
        {"RED_LIGHT:BLIND=Traffic_Truck,100", 2049 + 128, "Traffic_Truck", 100},
    };
    for (const Case& c : cases) {
        start_case();
        Write({c.line});
        load_traffic_settings();
        EXPECT_EQ(g_TrafficTypeCount, 1) << c.line;
        EXPECT_EQ(g_TrafficRandom, 1);
        EXPECT_EQ(g_MaxTrafficRight, 2);
        EXPECT_EQ(g_MaxTrafficLeft, 1);
        EXPECT_EQ(g_TrafficTypes[0].flags, c.flags) << c.line;
        EXPECT_STREQ(g_TrafficTypes[0].vehicle, c.vehicle) << c.line;
        EXPECT_EQ(g_TrafficTypes[0].share, c.share) << c.line;
    }
}

TEST_F(TrafficSettings, CharactersAreMatchedExactly)
{
    const std::pair<const char*, int> names[] = {
        {"TOO_SLOW", 4},        {"TOO_FAST", 8}, {"SPEED_FREAK", 16}, {"GRANNY", 32},  {"SLOPPY", 64},
        {"BLIND", 128},         {"LEFT", 256},   {"RIGHT", 512},      {"DRUNK", 1024}, {"RED_LIGHT", 2048},
        {"VLUCHTSTROOK", 4096}, {"Granny", 0},   {"GRANNY ", 0},      {"", 0},
    };
    for (const auto& [name, value] : names)
        EXPECT_EQ(get_traffic_character(name), value) << name;
}

TEST_F(TrafficSettings, BadLinesAreFatalWithTheirTexts)
{
    struct Case {
        std::vector<std::string> lines;
        int count;
        const char* message;
    };
    const std::string long_name(32, 'V');
    const Case cases[] = {
        {{"Traffic_Van"}, -1, "Not enough parameters used to describe traffic type"},
        {{"GRANNY,,30"}, -1, "Incorrect length or argument not found!Argument: 1, length: 0"},
        {{"GRANNY," + long_name + ",30"}, -1, "Incorrect length or argument not found!Argument: 1, length: 32"},
        {{"Traffic_Van,101"}, -1, "share 101 in section Traffic Track 0 line 0 is outside 0..100"},
        {{"Traffic_Van,-1"}, -1, "share -1 in section Traffic Track 0 line 0 is outside 0..100"},
        {{"Traffic_Van,50"}, 21, "count 21 in section Traffic Track 0 is outside 0..20"},
    };
    for (const Case& c : cases) {
        start_case();
        Write(c.lines, c.count);
        EXPECT_EXIT(load_traffic_settings(), ExitedWithCode(1), HasSubstr(c.message)) << c.message;
    }
}

TEST_F(TrafficSettings, CountZeroReadsTheOtherKeys)
{
    Write({}, 0);
    load_traffic_settings();
    EXPECT_EQ(g_TrafficTypeCount, 0);
    EXPECT_EQ(g_MaxTrafficRight, 2);
    EXPECT_EQ(g_MaxTrafficLeft, 1);
}

// ---- type choice and cruise speed ----

// The seed whose first roll mod 100 is `roll`.
std::uint32_t seed_for_roll(int roll)
{
    for (std::uint32_t s = 1;; ++s) {
        plat::crt_srand(s);
        if (plat::crt_rand() % 100 == roll)
            return s;
    }
}

class TrafficChoice : public ::testing::Test {
protected:
    void TearDown() override { reset_traffic_for_tests(); }
    static void Types(std::initializer_list<int> shares, int random)
    {
        reset_traffic_for_tests();
        g_TrafficRandom = random;
        int i = 0;
        for (const int s : shares)
            g_TrafficTypes[i++].share = static_cast<signed char>(s);
        g_TrafficTypeCount = i;
    }
};

TEST_F(TrafficChoice, PercentageModeTakesTheFirstRunningSumAtLeastTheRoll)
{
    Types({60, 40}, 1);
    const std::pair<int, int> rolls[] = {{0, 0}, {60, 0}, {61, 1}, {99, 1}};
    for (const auto& [roll, type] : rolls) {
        plat::crt_srand(seed_for_roll(roll));
        EXPECT_EQ(choose_traffic_type(), type) << roll;
    }
    Types({50, 40}, 1);
    plat::crt_srand(seed_for_roll(95));
    EXPECT_EXIT(choose_traffic_type(), ExitedWithCode(1), HasSubstr("Total traffic types do not sum 100 percent"));
}

TEST_F(TrafficChoice, CountModeHandsOutEachTypesCarsThenFails)
{
    Types({2, 3}, 0);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(choose_traffic_type());
    EXPECT_EQ(got, (std::vector<int>{0, 0, 1, 1, 1}));
    EXPECT_EQ(g_TrafficCarsAdded, 5);
    EXPECT_EXIT(choose_traffic_type(), ExitedWithCode(1), HasSubstr("Total traffic types do not sum total of cars"));
}

TEST_F(TrafficChoice, CruiseSpeedBySignAndCharacter)
{
    const AIDifficulty saved = g_AIDifficulty;
    g_AIDifficulty.max_speed60 = 16;
    g_AIDifficulty.max_speed80 = 22;
    g_AIDifficulty.max_speed120 = 33;
    struct Row {
        int sign;
        float slow, fast, freak, none;
    };
    const Row rows[] = {
        {4, 11, 21, 33, 16}, {5, 12, 32, 53, 22}, {6, 18, 48, 68, 33}, {8, 11, 22, 53, 22}, {0, 11, 22, 53, 22},
    };
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(get_traffic_cruise_speed(r.sign, 1 + TC_TOO_SLOW), r.slow) << r.sign;
        EXPECT_FLOAT_EQ(get_traffic_cruise_speed(r.sign, 1 + TC_TOO_FAST), r.fast) << r.sign;
        EXPECT_FLOAT_EQ(get_traffic_cruise_speed(r.sign, 1 + TC_SPEED_FREAK), r.freak) << r.sign;
        EXPECT_FLOAT_EQ(get_traffic_cruise_speed(r.sign, 1 + TC_GRANNY), r.none) << r.sign;
        // The first matching column from the left wins.
        EXPECT_FLOAT_EQ(get_traffic_cruise_speed(r.sign, 1 + TC_TOO_SLOW + TC_SPEED_FREAK), r.slow) << r.sign;
        EXPECT_FLOAT_EQ(get_traffic_cruise_speed(r.sign, 1 + TC_TOO_FAST + TC_SPEED_FREAK), r.fast) << r.sign;
    }
    g_AIDifficulty = saved;
}

// With the speed limits lowered (INTEL.INI's 120 km/h limit set to 60 km/h, the 60 km/h one to
// 20 km/h) no driver cruises below half the speed of the sign it drives by: the fixed offsets
// left a slow driver in the 120 zone 1.7 m/s (6 km/h) and one in the 60 zone less than nothing,
// and the cars behind it crawled after it along the road. At the limits as they come every
// speed is as in the table above.
TEST_F(TrafficChoice, WithTheLimitsLoweredNoDriverCruisesBelowHalfItsSignsSpeed)
{
    const AIDifficulty saved = g_AIDifficulty;
    g_AIDifficulty.max_speed60 = 20 * 0.2777778f;
    g_AIDifficulty.max_speed80 = 80 * 0.2777778f;
    g_AIDifficulty.max_speed120 = 60 * 0.2777778f;
    struct Sign {
        int sign;
        float limit; // the sign's own speed (m/s)
    };
    for (const Sign s : {Sign{4, g_AIDifficulty.max_speed60}, Sign{5, g_AIDifficulty.max_speed80},
                         Sign{6, g_AIDifficulty.max_speed120}, Sign{8, g_AIDifficulty.max_speed80}})
        for (const int character : {TC_TOO_SLOW, TC_TOO_FAST, TC_SPEED_FREAK, TC_GRANNY}) {
            const float speed = get_traffic_cruise_speed(s.sign, 1 + character);
            std::printf("sign %d, character %d: %.1f km/h\n", s.sign, character, static_cast<double>(speed * 3.6f));
            EXPECT_GE(speed, 0.5f * s.limit - 1e-4f) << "sign " << s.sign << ", character " << character;
        }
    g_AIDifficulty = saved;
}

// ---- the road ----

// A road of 40 chunks with two right lanes; object 0 is the player's car, the traffic
// entries have their machines, and type 0 is a plain car.
class TrafficRoad : public aitest::AiRoad {
public:
    static constexpr int kChunks = 40;
    using AiRoad::Link;
    using AiRoad::Place;
    using AiRoad::Wp;

protected:
    void SetUp() override
    {
        AiRoad::SetUp();
        Build(kChunks, 2, 3, 10);
        reset_traffic_for_tests();
        set_traffic_links({[] { return s_light; }, [] { return s_horn; }});
        s_light = 3;
        s_horn = false;
        g_RaceInfo.visible_chunks = 10;
        g_RaceInfo.direction = 1;
        g_TrafficTypeCount = 1;
        g_TrafficTypes[0].flags = 1;
        g_TrafficTypes[0].share = 100;
        for (int e = AI_FIRST_TRAFFIC; e < AI_NUM_FSM_ENTRIES; ++e) {
            CAIObject* a = CAIManager::Instance().GetObject(e);
            a->CreateFSM(DRIVING);
            a->SetObjectIndex(-1);
            a->m_AgentKind = AI_KIND_TRAFFIC;
        }
        for (int i = 0; i < 10; ++i) {
            D3DMATRIX& m = _d3d_objects[main_objects[i].m_object3d].world;
            m = D3DMATRIX{};
            m._11 = m._22 = m._33 = m._44 = 1;
        }
        player_info.object = 0;
        Place(0, 1, 0);
    }
    void TearDown() override
    {
        reset_traffic_for_tests();
        clear_paths();
        AiRoad::TearDown();
    }

public:
    // Car `object` in traffic at chunk and lane with the type flags; its entry.
    int Car(int object, int chunk, int lane, int flags = 1)
    {
        Place(object, chunk, static_cast<float>(lane));
        EXPECT_TRUE(AddTrafficObject(object, 0, DRIVING, 1, 0));
        const int e = CAIManager::Instance().GetTrafficIndex(object);
        Agent(e).m_TrafficFlags = flags;
        return e;
    }
    static CAIObject& Agent(int e) { return *CAIManager::Instance().GetObject(e); }
    static int State(int e) { return Agent(e).GetFSM()->GetCurrentState(); }
    // Moves a placed car to another chunk and lane.
    void Move(int object, int chunk, int lane)
    {
        g_driver_map[main_objects[object].m_waypoint].remove_obstacle(object);
        Place(object, chunk, static_cast<float>(lane));
    }
    // The car faces -z.
    static void FaceBack(int object)
    {
        D3DMATRIX& m = _d3d_objects[main_objects[object].m_object3d].world;
        m._11 = -1;
        m._33 = -1;
    }

protected:
    static inline int s_light = 3;
    static inline bool s_horn = false;
};

// ---- placement ----

TEST_F(TrafficRoad, PlacementOnAFreeRoadIsTriedOnAboutOneFrameInFive)
{
    const int e = Car(1, 0, 0);
    int tries = 0;
    int placed = 0;
    plat::crt_srand(7);
    for (int round = 0; round < 200; ++round) {
        main_objects[1].m_active = 0;
        int n = 0;
        while (main_objects[1].m_active == 0 && n < 500) {
            place_traffic_car(1, 20);
            ++n;
        }
        tries += n;
        placed += main_objects[1].m_active;
        EXPECT_EQ(main_objects[1].m_chunk, 20);
        EXPECT_EQ(State(e), DRIVING);
    }
    EXPECT_EQ(placed, 200);
    const double per = static_cast<double>(tries) / 200.0;
    EXPECT_GT(per, 4.0);
    EXPECT_LT(per, 6.5);
    // On the chunk's waypoint of its lane, raised by 2 and listed there.
    const int w = main_objects[1].m_waypoint;
    EXPECT_TRUE(w == Wp(20, 0) || w == Wp(20, 1));
    EXPECT_FLOAT_EQ(_d3d_objects[main_objects[1].m_object3d].position.y, 2.0f);
    EXPECT_EQ(g_driver_map[w].m_obstacle_count, 1);
}

TEST_F(TrafficRoad, PlacementRefusesBlockedPlaces)
{
    struct Case {
        const char* what;
        std::function<void(TrafficRoad&)> setup;
        bool placed;
    };
    const Case cases[] = {
        {"free road", [](TrafficRoad&) {}, true},
        {"a single lane", [](TrafficRoad&) { g_road.chunk(20).m_right_count = 1; }, false},
        {"waypoints closed to traffic",
         [](TrafficRoad& t) {
             g_driver_map[t.Wp(20, 0)].m_type = 4;
             g_driver_map[t.Wp(20, 1)].m_type = 4;
         },
         false},
        {"a car on the chunk", [](TrafficRoad& t) { t.Car(2, 20, 1); }, false},
        {"a car on the chunk ahead", [](TrafficRoad& t) { t.Car(2, 21, 0); }, false},
        {"a car on the chunk behind", [](TrafficRoad& t) { t.Car(2, 19, 1); }, false},
        {"an AI car two chunks ahead", [](TrafficRoad& t) { t.Car(2, 22, 0); }, true},
        {"a racer four chunks behind",
         [](TrafficRoad&) {
             Place(2, 16, 0);
             Link(0, 2);
         },
         true},
        {"the player two chunks ahead", [](TrafficRoad& t) { t.Move(0, 22, 0); }, false},
        {"the player four chunks behind", [](TrafficRoad& t) { t.Move(0, 16, 1); }, false},
        {"the player five chunks ahead", [](TrafficRoad& t) { t.Move(0, 25, 1); }, true},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Car(1, 0, 0);
        main_objects[1].m_active = 0;
        c.setup(*this);
        plat::crt_srand(3);
        for (int i = 0; i < 300 && main_objects[1].m_active == 0; ++i)
            place_traffic_car(1, 20);
        EXPECT_EQ(main_objects[1].m_active != 0, c.placed) << c.what;
    }
}

TEST_F(TrafficRoad, OnlySwitchedOffPlainCarsArePlacedAheadOfThePlayer)
{
    Car(1, 0, 0);
    const int merging = Car(2, 0, 1);
    Agent(merging).m_TrafficFlags = 3;
    main_objects[1].m_active = 0;
    main_objects[2].m_active = 0;
    Car(3, 30, 0);
    plat::crt_srand(5);
    for (int i = 0; i < 300; ++i)
        ai_check_cars_outside_handling_range(0);
    // The player on chunk 1 faces along his lane: VISIBLECHUNKS - 1 ahead.
    EXPECT_EQ(main_objects[1].m_active, 1);
    EXPECT_EQ(main_objects[1].m_chunk, 1 + 10 - 1);
    EXPECT_EQ(main_objects[2].m_active, 0);
    EXPECT_EQ(main_objects[3].m_chunk, 30);
    // Facing back: the same distance behind.
    main_objects[1].m_active = 0;
    Move(0, 20, 0);
    FaceBack(0);
    for (int i = 0; i < 300; ++i)
        ai_check_cars_outside_handling_range(0);
    EXPECT_EQ(main_objects[1].m_chunk, 20 - 10 + 1);
}

// ---- states ----

TEST_F(TrafficRoad, RedLightStopsAndReleasesTheCar)
{
    for (int l = 0; l < 2; ++l)
        g_driver_map[Wp(5, l)].m_trigger = 10;
    const int e = Car(1, 5, 0);
    const int through = Car(2, 5, 1, 1 + TC_RED_LIGHT);
    s_light = 0;
    handle_traffic_state(e);
    handle_traffic_state(through);
    EXPECT_EQ(State(e), REDLIGHT);
    EXPECT_EQ(State(through), DRIVING);
    // The stored speed falls at 3 a second while it waits.
    main_objects[1].m_velocity.z = 10;
    Agent(e).HandleStateRedLight();
    EXPECT_NEAR(main_objects[1].m_velocity.z, 10 - 3 * 0.1f * 10, 1e-4);
    handle_traffic_state(e);
    EXPECT_EQ(State(e), REDLIGHT);
    s_light = 2;
    handle_traffic_state(e);
    EXPECT_EQ(State(e), DRIVING);
    // Lights that were never set up (65535) are not red.
    set_traffic_links({});
    handle_traffic_state(e);
    EXPECT_EQ(State(e), DRIVING);
}

TEST_F(TrafficRoad, EndOfRoadAndSpeedSignsComeWithANewChunk)
{
    const AIDifficulty saved = g_AIDifficulty;
    g_AIDifficulty.max_speed60 = 16;
    g_AIDifficulty.max_speed80 = 22;
    const int e = Car(1, 5, 0, 1 + TC_TOO_SLOW);
    g_road.chunk(6).m_triggers[0] = 4;
    g_road.chunk(7).m_triggers[1] = 44;
    Move(1, 6, 0);
    handle_traffic_state(e);
    EXPECT_EQ(State(e), DRIVING);
    EXPECT_FLOAT_EQ(Agent(e).m_CruiseSpeed, 11.0f);
    Move(1, 7, 0);
    handle_traffic_state(e);
    EXPECT_EQ(State(e), END_OF_ROAD);
    Agent(e).HandleStateEndOfRoad();
    handle_traffic_state(e);
    EXPECT_EQ(State(e), END_OF_ROAD);
    EXPECT_EQ(main_objects[1].m_ai_flag, 0);
    g_AIDifficulty = saved;
}

TEST_F(TrafficRoad, CollisionEndsInThePreviousStateOrTheCarsPath)
{
    struct Case {
        int kind;
        int before;
        int after;
    };
    const Case cases[] = {
        {1, REDLIGHT, REDLIGHT},  {1, DRIVING, DRIVING},  {1, AVOID_RACER_LEFT, AVOID_RACER_LEFT},
        {2, DRIVING, PATH_CROSS}, {3, DRIVING, INVOEGEN},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        const int e = Car(1, 5, 0, c.kind);
        Agent(e).ChangeState(c.before);
        Agent(e).ChangeState(COLLISION);
        Agent(e).m_TrafficTime = 0.15f;
        Agent(e).HandleStateCollision();
        handle_traffic_state(e);
        EXPECT_EQ(State(e), COLLISION);
        Agent(e).HandleStateCollision();
        handle_traffic_state(e);
        EXPECT_EQ(State(e), c.after) << c.kind << " " << c.before;
        EXPECT_EQ(main_objects[1].m_ai_flag, 1);
    }
}

TEST_F(TrafficRoad, AnIllegalStateIsFatal)
{
    const int e = Car(1, 5, 0);
    Agent(e).ChangeState(RACING);
    EXPECT_EXIT(handle_traffic_state(e), ExitedWithCode(1), HasSubstr("Traffic object has illegal state 0"));
}

TEST_F(TrafficRoad, ChangeLaneKeepsItsTargetWithinFiveWaypoints)
{
    const int e = Car(1, 10, 0);
    Agent(e).ChangeState(CHANGE_LANE_LEFT);
    Agent(e).m_PathPoint = Wp(6, 0);
    handle_traffic_state(e);
    EXPECT_EQ(State(e), CHANGE_LANE_LEFT);
    Agent(e).m_PathPoint = Wp(5, 0);
    handle_traffic_state(e);
    EXPECT_EQ(State(e), DRIVING);
}

// ---- exits and merges ----

class TrafficPaths : public TrafficRoad {
protected:
    // Path p of the kind starting next to the right lane 1 of the trigger chunk.
    static void Path(int p, int kind, int trigger, int points = 4)
    {
        g_path_count = std::max(g_path_count, p + 1);
        path_info& i = g_paths[p];
        i = path_info{};
        i.type = kind;
        i.trigger_chunk = trigger;
        i.point_count = points;
        for (int k = 0; k < points; ++k)
            i.points[k].position = {65.0f + 40.0f * static_cast<float>(k), 0, 120.0f * static_cast<float>(trigger)};
    }
};

// The exit that half the cars take: a car coming up to it takes it on half its rolls, one car
// at a time, and only with its way clear: of two abreast only the one on the exit's side (lane
// 1) may, the other would cut across it (as it did, and rolled the car beside it over).
TEST_F(TrafficPaths, AnExitOfKind11TakesOneCarAtATimeWithItsWayClear)
{
    Path(0, 11, 6);
    EXPECT_EQ(path_starts_on_right_side(0), 1);
    const int a = Car(1, 5, 0);
    const int b = Car(2, 5, 1);
    // Both cars in DRIVING, the exit free, car a coming up to the exit's chunk and car b at
    // `b_chunk` in the lane beside it.
    const auto come_up = [&](std::uint32_t seed, int b_chunk) {
        for (const int e : {a, b}) {
            Agent(e).ChangeState(DRIVING);
            Agent(e).m_TrafficChunk = 5;
        }
        g_paths[0].started = 0;
        Move(1, 6, 0);
        Move(2, b_chunk, 1);
        plat::crt_srand(seed);
    };
    int taken = 0, inner = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        // Both come up to the exit's chunk together.
        come_up(seed, 6);
        handle_traffic_state(a);
        handle_traffic_state(b);
        const int took = (State(a) == AFSLAG ? 1 : 0) + (State(b) == AFSLAG ? 1 : 0);
        ASSERT_LE(took, 1) << seed;
        EXPECT_EQ(g_paths[0].started, took);
        if (took == 1) {
            const int e = State(a) == AFSLAG ? a : b;
            EXPECT_EQ(Agent(e).m_PathIndex, 0);
            EXPECT_EQ(Agent(e).m_PathPoint, 0);
        }
        taken += took;
        inner += State(a) == AFSLAG ? 1 : 0;
    }
    EXPECT_EQ(inner, 0) << "the inner car cut across the outer one";
    // The outer car takes it on half its rolls.
    EXPECT_GT(taken, 75);
    EXPECT_LT(taken, 125);
    // Alone, the inner car takes it on half its rolls too.
    int alone = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        come_up(seed, 1);
        handle_traffic_state(a);
        alone += State(a) == AFSLAG ? 1 : 0;
    }
    EXPECT_GT(alone, 75);
    EXPECT_LT(alone, 125);
}

// Every car of the exit's side takes it with its way clear; of two abreast, one does (the
// other would cut across it, or go through the exit's opening beside it).
TEST_F(TrafficPaths, AnExitOfKind12TakesEveryCarOnItsSideWithItsWayClear)
{
    Path(0, 12, 6);
    const int a = Car(1, 5, 0);
    const int b = Car(2, 5, 1);
    // Each alone, the other far behind.
    for (const int lane : {0, 1}) {
        const int e = lane == 0 ? a : b;
        for (const int x : {a, b}) {
            Agent(x).ChangeState(DRIVING);
            Agent(x).m_TrafficChunk = 0;
        }
        Move(1, lane == 0 ? 6 : 1, 0);
        Move(2, lane == 1 ? 6 : 1, 1);
        handle_traffic_state(e);
        EXPECT_EQ(State(e), AFSLAG) << "lane " << lane;
    }
    // Abreast.
    for (const int x : {a, b}) {
        Agent(x).ChangeState(DRIVING);
        Agent(x).m_TrafficChunk = 5;
    }
    Move(1, 6, 0);
    Move(2, 6, 1);
    handle_traffic_state(a);
    handle_traffic_state(b);
    EXPECT_EQ((State(a) == AFSLAG ? 1 : 0) + (State(b) == AFSLAG ? 1 : 0), 1);
    // A car of the other side passes it.
    Path(1, 12, 8);
    const int c = Car(3, 7, 0);
    Agent(c).m_TrafficSide = 0;
    Move(3, 8, 0);
    handle_traffic_state(c);
    EXPECT_EQ(State(c), DRIVING);
}

TEST_F(TrafficPaths, AMergingCarWaitsForFreeWaypointsThenTakesItsLanesSide)
{
    Path(0, 10, 6);
    const int e = Car(1, 10, 1, 3);
    Agent(e).ChangeState(INVOEGEN);
    Agent(e).m_PathPoint = 4;
    main_objects[1].m_side = 0;
    Agent(e).m_TrafficSide = 0;
    main_objects[1].m_angular_speed.y = 2;
    // Another car on the waypoint behind.
    Car(2, 9, 1);
    handle_traffic_state(e);
    EXPECT_EQ(State(e), INVOEGEN);
    EXPECT_FLOAT_EQ(main_objects[1].m_angular_speed.y, 0.0f);
    Move(2, 8, 1);
    handle_traffic_state(e);
    EXPECT_EQ(State(e), INVOEGEN);
    Move(2, 20, 1);
    handle_traffic_state(e);
    EXPECT_EQ(State(e), DRIVING);
    EXPECT_EQ(main_objects[1].m_side, 1);
    EXPECT_EQ(Agent(e).m_TrafficSide, 1);
}

TEST_F(TrafficPaths, OnlyMergingCarsAreFreedOutOfRangeOnAMergePath)
{
    Path(0, 10, 6);
    const int plain = Car(1, 30, 0);
    const int merging = Car(2, 30, 1, 3);
    handle_traffic_state(plain);
    handle_traffic_state(merging);
    EXPECT_EQ(Agent(plain).GetObjectIndex(), 1);
    EXPECT_EQ(CAIManager::Instance().GetTrafficIndex(2), -1);
    EXPECT_EQ(main_objects[2].m_active, 0);
    EXPECT_EXIT(DeleteTrafficObject(2), ExitedWithCode(1), HasSubstr("object 2 not found in DeleteTrafficObject"));
}

// ---- the horn ----

TEST_F(TrafficRoad, TheHornReachesAsFarAsTheDriverLooksBack)
{
    struct Case {
        int flags;
        int back; // chunks behind the car
        bool reacts;
    };
    const Case cases[] = {
        {1 + TC_GRANNY, 9, true},
        {1 + TC_GRANNY, 10, false},
        {1 + TC_BLIND, 2, true},
        {1 + TC_BLIND, 3, false},
        {1, 4, true},
        {1, 5, false},
        {1 + TC_GRANNY + TC_BLIND, 9, true},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        const int e = Car(1, 15, 0, c.flags);
        Move(0, 15 - c.back, 0);
        s_horn = true;
        handle_traffic_state(e);
        EXPECT_EQ(State(e), c.reacts ? AVOID_RACER_RIGHT : DRIVING) << c.flags << " " << c.back;
        // Without the horn nobody moves aside.
        TearDown();
        SetUp();
        const int f = Car(1, 15, 0, c.flags);
        Move(0, 15 - c.back, 0);
        handle_traffic_state(f);
        EXPECT_EQ(State(f), DRIVING);
    }
}

TEST_F(TrafficRoad, AHonkedCarLeavesThePlayersLaneWhenItCan)
{
    const int e = Car(1, 15, 0);
    Move(0, 13, 0);
    s_horn = true;
    handle_traffic_state(e);
    ASSERT_EQ(State(e), AVOID_RACER_RIGHT);
    int p1 = -1;
    int p2 = -1;
    ASSERT_TRUE(find_traffic_route(e, &p1, &p2));
    EXPECT_EQ(lane_of_waypoint(16, p1), 1);
    EXPECT_EQ(lane_of_waypoint(17, p2), 1);
    // Still honked: it stays aside; once the horn stops, the state step keeps it.
    handle_traffic_state(e);
    EXPECT_EQ(State(e), AVOID_RACER_RIGHT);

    // With a car beside it the neighbour lane is not free: it stays in its lane.
    const int g = Car(2, 25, 0);
    Car(3, 25, 1);
    Move(0, 23, 0);
    handle_traffic_state(g);
    EXPECT_EQ(State(g), DRIVING);
}

TEST_F(TrafficRoad, OnASingleLaneAHonkedCarKeepsDriving)
{
    TearDown();
    AiRoad::SetUp();
    Build(kChunks, 1, 3, 10);
    set_traffic_links({[] { return 3; }, [] { return true; }});
    for (int e = AI_FIRST_TRAFFIC; e < AI_NUM_FSM_ENTRIES; ++e)
        CAIManager::Instance().GetObject(e)->CreateFSM(DRIVING);
    g_TrafficTypes[0].flags = 1;
    player_info.object = 0;
    Place(0, 13, 0);
    const int e = Car(1, 15, 0);
    handle_traffic_state(e);
    EXPECT_EQ(State(e), DRIVING);
    EXPECT_EQ(choose_lane_change_state(1, 0), DRIVING);
}

TEST_F(TrafficRoad, OneCarAtATimeHonksAtAnOncomingPlayer)
{
    reset_player_seams_for_tests();
    g_HornSource = 7;
    const int a = Car(1, 10, 0);
    const int b = Car(2, 11, 0);
    main_objects[1].m_sound_source = 3;
    main_objects[2].m_sound_source = 4;
    Move(0, 12, 0);
    FaceBack(0);
    EXPECT_TRUE(player_oncoming(1));
    EXPECT_TRUE(player_oncoming(2));
    Agent(a).HandleStateDriving();
    Agent(b).HandleStateDriving();
    EXPECT_EQ(main_objects[1].m_sound_source, 7);
    EXPECT_EQ(main_objects[2].m_sound_source, 4);
    EXPECT_EQ(g_HornSavedSource, 3);

    // The player drives on: the horn stops and the car has its own source again.
    player_seam_calls().clear();
    Move(0, 30, 0);
    Agent(a).HandleStateDriving();
    EXPECT_EQ(main_objects[1].m_sound_source, 3);
    EXPECT_EQ(g_HornSavedSource, -1);
    EXPECT_NE(std::find(player_seam_calls().begin(), player_seam_calls().end(), "sound stop 7"),
              player_seam_calls().end());

    // Now the other car may honk; a player facing the same way is not oncoming.
    Move(0, 13, 0);
    Agent(b).HandleStateDriving();
    EXPECT_EQ(main_objects[2].m_sound_source, 7);
    D3DMATRIX& m = _d3d_objects[main_objects[0].m_object3d].world;
    m._11 = 1;
    m._33 = 1;
    EXPECT_FALSE(player_oncoming(2));
}

// ---- path cars ----

// A box car whose forces and impulses are recorded.
class BoxCar : public SimpleCarBody {
public:
    float up = 1.0f;
    float lateral = 0.0f;
    float forward = 0.0f;
    D3DVECTOR force{-1, -1, -1};
    std::vector<std::pair<D3DVECTOR, D3DVECTOR>> impulses;

    float UpY() const override { return up; }
    float InverseMass() const override { return 1.0f / 1000.0f; }
    float LateralSpeed() const override { return lateral; }
    float ForwardSpeed() const override { return forward; }
    D3DVECTOR BoxCorner(int n) const override { return {(n & 1) != 0 ? 1.0f : -1.0f, 0.0f, n >= 4 ? 2.0f : -2.0f}; }
    D3DVECTOR ToWorld(const D3DVECTOR& v) const override { return v; }
    void SetConstantForce(const D3DVECTOR& f) override { force = f; }
    void ApplyImpulse(const D3DVECTOR& impulse, const D3DVECTOR& point) override
    {
        impulses.emplace_back(impulse, point);
    }
    float yaw_rate = -1;
    void SetYawRate(float rate) override { yaw_rate = rate; }
    D3DVECTOR Velocity() const override { return {0, 0, 0}; }
    bool RestsOnSurface() const override { return false; }
};

TEST(TrafficPathForces, GasBrakeSteerAndGrip)
{
    struct Case {
        float up, lateral, forward;
        float control[3];
        float fx, fz;
        float grip_x, grip_z; // the side grip's point
    };
    const Case cases[] = {
        {1.0f, 2.0f, 10.0f, {0, 50, 0}, 0.0f, 650.0f, -1.0f, 0.0f},
        {1.0f, -2.0f, 10.0f, {0, 50, 30}, 0.0f, -390.0f, 1.0f, 0.0f},
        {0.95f, 0.0f, -4.0f, {30, 0, 0}, -10.0f, 0.0f, -1.0f, 0.0f},
        {1.0f, 0.0f, 0.0f, {-60, 100, 0}, 20.0f, 1300.0f, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        BoxCar car;
        car.up = c.up;
        car.lateral = c.lateral;
        car.forward = c.forward;
        apply_path_traffic_forces(car, c.control);
        EXPECT_NEAR(car.force.x, c.fx, 1e-3) << c.control[0];
        EXPECT_NEAR(car.force.z, c.fz, 1e-3) << c.control[1] << " " << c.control[2];
        ASSERT_EQ(car.impulses.size(), 2u);
        EXPECT_NEAR(car.impulses[0].first.x, -10000.0f * c.lateral, 1e-1);
        EXPECT_NEAR(car.impulses[0].second.x, c.grip_x, 1e-4);
        EXPECT_NEAR(car.impulses[0].second.z, c.grip_z, 1e-4);
        EXPECT_NEAR(car.impulses[1].first.y, -0.12f * 1000.0f * std::fabs(c.forward), 1e-2);
    }
    // A car not upright gets no push and no grip, and the force it was driven by is taken
    // off.
    BoxCar tilted;
    tilted.up = 0.5f;
    const float gas[3] = {0, 100, 0};
    apply_path_traffic_forces(tilted, gas);
    EXPECT_FLOAT_EQ(tilted.force.z, 0.0f);
    EXPECT_FLOAT_EQ(tilted.force.x, 0.0f);
    EXPECT_TRUE(tilted.impulses.empty());
}

TEST(TrafficAngles, DirectionToAngleAndLanes)
{
    const std::pair<D3DVECTOR, int> cases[] = {
        {{0, 0, 1}, 0}, {{1, 0, 0}, 1024}, {{0, 0, -1}, 2048}, {{-1, 0, 0}, 3072}, {{1, 0, 1}, 512},
    };
    for (const auto& [d, angle] : cases)
        EXPECT_EQ(direction_to_angle(d), angle) << d.x << " " << d.z;
}

} // namespace
