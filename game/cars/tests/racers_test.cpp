// The racers' cars on the generated stage: their grid, their agents, their parts; the
// racers' speech when the player overtakes them or is overtaken.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "game/cars/ai_link.hpp"
#include "game/cars/connected_parts.hpp"
#include "game/cars/racers.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_racers.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// The grid runs backwards from here: racer i is expected on chunk 1 - i, so the three stand on 1,
// 0 and -1, and the last of these takes the wrap.
constexpr int kStartChunk = 1; // racer 2 stands on the last chunk of the road (wrapped)

// What the racers' cars told their agents.
struct AgentCalls {
    std::map<int, int> object_of;      // agent -> object
    std::map<int, D3DVECTOR> start_of; // agent -> start position
    std::map<int, int> dynamics_of;    // agent -> dynamics type
    std::vector<int> distance_reset;   // objects
};
// Global because the link's lambdas capture nothing and can record their calls only here. SetUp
// assigns an empty value, so calls from an earlier test don't count in the next.
AgentCalls g_Agents;

// Used for its address: the grid test compares each racer object's m_handler with it. No check
// here looks at the 1 it returns.
int racer_test_handler(int)
{
    return 1;
}

class RacerCars : public gametest::CarStage {
protected:
    // The order matters: the global lists are emptied first, then the racers, their vehicles and
    // the animations are loaded, and the link is installed last, so a test can call
    // init_racer_cars straight away.
    void SetUp() override
    {
        CarStage::SetUp();
        reset_racer_info_for_tests();
        reset_race_timers_for_tests();
        free_connected_object_manager();
        g_Agents = AgentCalls();
        // The generated GAME.INI: three opponents, cars 1, 2 and 3; the race loads their cars.
        load_racer_info();
        const std::string file = config_files().GetFileName(kCarConfigurations);
        for (int car = 1; car <= 3; ++car) {
            g_VehicleDataList.LoadVehicle(file, "cars", car);
            // Count() - 1 picks the entry just loaded, which relies on LoadVehicle appending it.
            // The reference is used up within this pass, before the next load changes the list.
            const CVehicleData& v = g_VehicleDataList.GetVehicle(g_VehicleDataList.Count() - 1);
            car_seam_values().animations.push_back({v.m_AnimationName, LoadSection(v.m_AnimationName)});
            LoadRecord(v.m_DynamicsType);
        }
        LoadPartAnimations();
        car_damage_manager().ReadSettings();
        g_RaceInfo.start_chunk = kStartChunk;
        g_RaceInfo.direction = 0;
        g_RaceInfo.driving_flag = 0;

        CarAiLink link;
        link.set_object_index = [](int agent, int object) { g_Agents.object_of[agent] = object; };
        link.set_start_position = [](int agent, const D3DVECTOR& p) { g_Agents.start_of[agent] = p; };
        link.set_dynamics_type = [](int agent, int type) { g_Agents.dynamics_of[agent] = type; };
        link.reset_racer_distance = [](int object) { g_Agents.distance_reset.push_back(object); };
        // The reverse of object_of, found by walking the map: with {0: 12, 1: 15}, object 15 gives
        // agent 1. An object handed to no agent gives -1.
        link.fsm_index = [](int object) {
            for (const auto& [agent, o] : g_Agents.object_of)
                if (o == object)
                    return agent;
            return -1;
        };
        link.racer_car_handler = &racer_test_handler;
        set_car_ai_link(link);
    }
    void TearDown() override
    {
        // An empty link replaces the test's one, so code run after this test doesn't go on calling
        // its recording lambdas.
        set_car_ai_link(CarAiLink());
        // The grid test switches the output off itself; this covers a test that ends before it
        // gets there.
        set_debug_output(0, 0);
        free_connected_object_manager();
        reset_racer_info_for_tests();
        reset_race_timers_for_tests();
        CarStage::TearDown();
    }
    // The parts' animations of ANIMGEN.INI, as the race's animation system holds them.
    void LoadPartAnimations()
    {
        for (const char* part : {"PART_ROOFBOX", "PART_SPOILER"}) {
            CQuorSettings line("0", part, "", "ANIMGEN.INI");
            std::vector<std::string> t;
            CString::Tokenize(line.GetString(), ",;", t);
            // Both tokens go to add_frame below, so a line of any other shape ends the helper
            // here. ASSERT leaves this function alone; SetUp carries on after it.
            ASSERT_EQ(t.size(), 2u) << part;
            const int a = m_anims.add_anim(part, 1);
            m_anims.add_frame(a, t.at(0).c_str(), t.at(1).c_str(), -1);
            car_seam_values().animations.push_back({part, a});
        }
    }
    // The engine objects that are parts of `car`.
    static std::vector<int> PartsOf(int car)
    {
        // Scans every object slot and returns the matches in ascending index order. The tests run
        // from left to right: the slot must be in use, then be a connected part, and only then is
        // its parent read, since Part gives null for an object that is no part.
        std::vector<int> out;
        for (int i = 0; i < main_objects.size(); ++i)
            if (main_objects.get_used(i) && connected_objects().Part(i) != nullptr &&
                connected_objects().Part(i)->parent == car)
                out.push_back(i);
        return out;
    }
};

TEST_F(RacerCars, ThreeRacersStandInFrontOfThePlayerAndAreHandedToTheirAgents)
{
    ASSERT_EQ(g_RacerInfo.size(), 3u);
    // The part types are read before init_racer_cars, because the spoiler looked for at the end of
    // this test has to exist once that call returns.
    ASSERT_TRUE(connected_objects().ReadTypes());
    std::error_code ec;
    quor_detail::reset_debug_log_for_tests(); // the next line opens the name afresh
    // An old debug.txt could satisfy the search for the log lines below. With the error code
    // argument a failed removal doesn't throw.
    std::filesystem::remove("debug.txt", ec);
    set_debug_output(0, 1);
    init_racer_cars();
    set_debug_output(0, 0);

    // Expected lanes by racer: they alternate, so two neighbours on the grid don't share one.
    const int lanes[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const racer_info& r = g_RacerInfo[static_cast<std::size_t>(i)];
        // The object number is the index into main_objects on the next line, so a racer without a
        // car has to stop the test here.
        ASSERT_GE(r.object, 0);
        const c_obj_main& o = main_objects[r.object];
        const int chunk = rceng_wrap_chunk(kStartChunk - i);
        EXPECT_EQ(r.position, i);
        EXPECT_EQ(r.finished, 0);
        EXPECT_EQ(o.m_chunk, chunk);
        EXPECT_EQ(o.m_side, 1);
        EXPECT_EQ(o.m_waypoint, rceng_get_waypoint_index(chunk, lanes[i], 1));
        EXPECT_EQ(o.m_handler, &racer_test_handler);
        // Both low bits have to be set; the mask leaves the other flags free to be anything.
        EXPECT_EQ(o.m_flags & 3, 3);
        EXPECT_EQ(o.m_always_handle, 1);
        EXPECT_NE(dynamic_cast<VehicleObject*>(o.m_physics), nullptr);
        EXPECT_EQ(car_damage_manager().GetDamageEntry(r.object).m_Key, r.object);
        EXPECT_EQ(g_Agents.object_of[i], r.object);
        D3DVECTOR start;
        rceng_get_waypoint_position(&start, chunk, lanes[i], 1);
        EXPECT_FLOAT_EQ(g_Agents.start_of[i].x, start.x);
        EXPECT_FLOAT_EQ(g_Agents.start_of[i].z, start.z);
        // The expected type is reached by name: the racer's car number gives the name, and the
        // name finds the vehicle's data.
        EXPECT_EQ(g_Agents.dynamics_of[i], g_VehicleDataList.FindVehicle(racer_name(r.car)).m_DynamicsType);
        EXPECT_EQ(seam_get_racer_object(i), r.object);
        EXPECT_EQ(seam_get_racer_car(i), r.car);
    }
    // Comparing whole vectors checks three things at once: one reset per racer, no further resets,
    // and grid order.
    EXPECT_EQ(g_Agents.distance_reset,
              (std::vector<int>{g_RacerInfo[0].object, g_RacerInfo[1].object, g_RacerInfo[2].object}));

    // Their timers are set up but wait for the race start.
    for (int t : {8, 9, 10}) {
        EXPECT_EQ(RaceTimers[t].initialised, 1) << t;
        EXPECT_EQ(clock_get_timer(t), 0) << t;
    }

    const std::string log = testsupport::read_text("debug.txt");
    for (const racer_info& r : g_RacerInfo)
        EXPECT_NE(log.find(FormatString("racer car added, object nr. = %d.\n", r.object)), std::string::npos) << log;

    // Racer 0 drives the sample car that carries the spoiler; the others carry nothing.
    ASSERT_EQ(racer_name(g_RacerInfo[0].car), "Badger");
    const std::vector<int> spoiler = PartsOf(g_RacerInfo[0].object);
    ASSERT_EQ(spoiler.size(), 1u);
    EXPECT_EQ(main_objects[spoiler[0]].m_chunk, main_objects[g_RacerInfo[0].object].m_chunk);
    EXPECT_TRUE(PartsOf(g_RacerInfo[1].object).empty());
    EXPECT_TRUE(PartsOf(g_RacerInfo[2].object).empty());
}

TEST_F(RacerCars, WithoutOpponentsNoRacerCarAndNoTimer)
{
    // Two ways to have no opponents: switched off with a count of 3, and switched on with a count
    // of 0.
    for (const auto& [enabled, count] : {std::pair<const char*, const char*>{"0", "3"}, {"1", "0"}}) {
        SCOPED_TRACE(std::string(enabled) + "/" + count);
        reset_race_timers_for_tests();
        Opponents(enabled, count);
        // SetUp has already loaded three racers, so the empty list expected below also shows that
        // loading again replaces the old entries.
        load_racer_info();
        // Used slots are counted before and after instead of being compared with 0, so objects the
        // stage already holds don't matter.
        int before = 0;
        for (int i = 0; i < main_objects.size(); ++i)
            before += main_objects.get_used(i) ? 1 : 0;
        init_racer_cars();
        int after = 0;
        for (int i = 0; i < main_objects.size(); ++i)
            after += main_objects.get_used(i) ? 1 : 0;
        EXPECT_TRUE(g_RacerInfo.empty());
        EXPECT_EQ(after, before);
        EXPECT_TRUE(g_Agents.object_of.empty());
        // Without racers these three calls must have no effect; the loop after them goes over the
        // whole timer table, not just the racers' timers.
        start_racer_timers();
        pause_racer_timers();
        resume_racer_timers();
        for (int t = 0; t < kRaceTimerCount; ++t)
            EXPECT_EQ(RaceTimers[t].initialised, 0) << t;
    }
}

// ---- Speech ----------------------------------------------------------------------------

class RacerVoices : public ::testing::Test {
protected:
    // These tests need no stage: the voices are driven by country and position alone.
    // ThrowAssertion turns a failed assertion into an exception that EXPECT_THROW can catch.
    void SetUp() override
    {
        SetAssertHandler(ThrowAssertion);
        reset_racer_info_for_tests();
        reset_racers_for_tests();
        reset_car_seams_for_tests();
        player_seam_calls().clear();
        // American, German and Dutch racers: speakers 0, 7 and 2.
        for (int country : {0, 3, 7}) {
            racer_info r;
            r.country = country;
            g_RacerInfo.push_back(r);
        }
    }
    void TearDown() override
    {
        reset_racer_info_for_tests();
        reset_racers_for_tests();
        // The player's record is global and Positions writes to it, so it goes back to its default
        // values.
        player_info = PlayerInfo();
    }
    static void Positions(int player, std::vector<int> racers)
    {
        // Sets the places by hand, without running a race. The racers' list may hold at most the
        // three entries SetUp made, because it indexes g_RacerInfo unchecked.
        player_info.race_position = player;
        for (std::size_t r = 0; r < racers.size(); ++r)
            g_RacerInfo[r].position = racers[r];
    }
};

TEST_F(RacerVoices, RacersSpeakWhenThePlayerPassesThemOrTheyPassThePlayer)
{
    Positions(3, {0, 1, 2});
    // Gives the first step its baseline: the player on 3, the racers on 0, 1 and 2.
    store_racer_positions();
    // The steps build on each other and can't be reordered. In "say 7 3" the 7 is the speaker; the
    // second number is 3 when the player gets past a racer and 2 when a racer gets past the
    // player. In the fifth step, measured from the third step's places {0, 3, 1}, racer 1 alone
    // shrinks (3 to 2); measured from the swap in between, {1, 3, 0}, racer 0 would have shrunk as
    // well.
    const struct {
        const char* what;
        int player;
        std::vector<int> racers;
        std::vector<std::string> said;
    } steps[] = {
        {"no change: nothing", 3, {0, 1, 2}, {}},
        {"the player moves up past racers 1 and 2", 1, {0, 2, 3}, {"say 7 3", "say 2 3"}},
        {"racer 2 passes the player", 2, {0, 3, 1}, {"say 2 2"}},
        {"racers swap while the player keeps its place: nothing", 2, {1, 3, 0}, {}},
        {"the player falls back: only those whose number shrank", 3, {0, 2, 1}, {"say 7 2"}},
        {"the player moves up and no racer fell back: nothing, but stored", 2, {0, 2, 1}, {}},
        {"from the stored places on", 1, {0, 3, 2}, {"say 7 3", "say 2 3"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        player_seam_calls().clear();
        Positions(s.player, s.racers);
        handle_racer_voices();
        EXPECT_EQ(player_seam_calls(), s.said);
    }
}

TEST_F(RacerVoices, ARacerOfAnUnknownCountryIsAnAssertion)
{
    Positions(2, {0, 1, 3});
    store_racer_positions();
    // With unchanged places this call passes quietly, so the exception below comes from the
    // overtaking.
    handle_racer_voices();
    // Racer 1 gets the bad country because it is the one overtaken next: the player goes from 2 to
    // 1 and racer 1 from 1 to 2, while the other two keep their places.
    g_RacerInfo[1].country = 8;
    Positions(1, {0, 2, 3});
    EXPECT_THROW(handle_racer_voices(), CQuorException);
}

} // namespace
