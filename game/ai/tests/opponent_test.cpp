// The computer racers on a road in memory: their settings from OPPONENT.INI, their tactics
// in RACING (revenge, bonuses, the turbo), breaking free, the pushing offset, a path to
// follow, the AI's bonus set and the generated state table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/ai/agents.hpp"
#include "game/ai/bonus_set.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/goals.hpp"
#include "game/ai/racer_agents.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/race/player_info.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/vehicle_data.hpp"
#include "road_fixture.hpp"
#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using aitest::AiRoad;
using ::testing::HasSubstr;

using aitest::assertion_text;
using aitest::kDt;

class OpponentTest : public AiRoad {
protected:
    // A road of 20 chunks and 3 lanes, racer 0 on car 0, its target on car 1, the player's
    // car 2; the AI bonus set made before the racers and its objects collected.
    void Road(int opponents = 3, const std::function<void()>& files = {})
    {
        Build(20, 3, opponents, 8, files);
        set_stand_in_recording(true);
        reset_racer_agents_for_tests();
        std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "CARS.INI", "Ini/CARS.INI",
                                   std::filesystem::copy_options::overwrite_existing);
        config_files().Register("CARS.INI", kCarConfigurations);
        g_VehicleDataList.LoadVehicle(config_files().GetFileName(kCarConfigurations), "cars", 0);
        CAIBonusSet::Instance().Reset();
        init_ai_waypoints();
        CAICarClassForces::Instance().Init();
        CAICurveData::Instance().Init();
        player_info.object = 2;
        m_racer = static_cast<CAIOpponent*>(&Link(0, 0));
        m_racer->CreateFSM(RACING);
        m_racer->SetVehicle(0);
        player_seam_calls().clear();
    }
    void TearDown() override
    {
        set_stand_in_recording(false);
        g_VehicleDataList.Clear();
        AiRoad::TearDown();
    }
    // Racer at chunk `own`, target (car 1) at chunk `target`, the player (car 2) far off.
    void Cars(int own, int target, int player = 19)
    {
        Place(0, own, 0, 20);
        Place(1, target, 1, 20);
        Place(2, player, 2, 20);
        m_racer->m_TargetObject = 1;
        m_racer->m_StateTimer = 0;
    }
    CAIOpponent* m_racer = nullptr;
};

// ---- OPPONENT.INI ----

TEST_F(OpponentTest, SettingsLinesGiveTheirFlagsAndTargetsOrTheirFatalText)
{
    const std::string distances = "[Level 0]\r\nDistance01=10\r\nDistance12=10\r\nDistance23=10\r\n";
    struct Case {
        const char* what;
        std::string racer0; // the value of racer 0's line ("" none)
        int flags;
        int first_target, last_target;
        const char* fatal; // the fatal text, or null
        std::string level = "";
        int opponents = 1;
    };
    const std::string ten = "TARGETPOS,1,2,3,4,5,6,7,8,9,10";
    const std::vector<Case> cases = {
        {"targets and a character", ten + ",AGGRESSIVE", 16, 0, 9, nullptr},
        {"colon between two characters", "PUSHING:IRRITATING", 40, -1, -1, nullptr},
        {"equals sign, and the recorded skills", "NOVICE=SKILLED", 5, -1, -1, nullptr},
        {"two commas make an empty token", "NOVICE,,NORMAL", 0, 0, 0, "Unknown racer parameter "},
        {"a missing line", "", 0, 0, 0, "Unknown racer parameter "},
        {"a lower-case name", "normal", 0, 0, 0, "Unknown racer parameter normal"},
        {"three numbers after TARGETPOS", "TARGETPOS,1,2,3", 0, 0, 0, "index is invalid"},
        {"Distance12 missing with two opponents", "NORMAL", 0, 0, 0,
         "Could not find maximum distance for positions 1-2", "[Level 0]\r\nDistance01=10\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto files = [&] {
            std::string ini;
            if (!c.racer0.empty())
                ini += "[Racer 0 Level 0]\r\n0=" + c.racer0 + "\r\n";
            ini += "[Racer 1 Level 0]\r\n0=NORMAL\r\n";
            ini += c.level.empty() ? distances : c.level;
            write_ini("OPPONENT.INI", ini);
        };
        Road(c.opponents, files);
        if (c.fatal != nullptr) {
            EXPECT_EXIT(load_racer_settings(), ::testing::ExitedWithCode(1), HasSubstr(c.fatal));
            continue;
        }
        load_racer_settings();
        EXPECT_EQ(m_racer->m_CharacterFlags, c.flags);
        EXPECT_EQ(m_racer->m_TargetPositions[0], c.first_target);
        EXPECT_EQ(m_racer->m_TargetPositions[9], c.last_target);
        EXPECT_EQ(racer_max_distance(0), 10);
    }
    Road(1);
    EXPECT_EXIT(set_racer_parameter(1, "NORMAL"), ::testing::ExitedWithCode(1),
                HasSubstr("Given index is not a racer index"));
}

// ---- tactics ----

TEST_F(OpponentTest, RevengeTacticsActOnlyInTheirRangeElseTheRacerKeepsItsLane)
{
    struct Case {
        const char* what;
        void (*tactic)(CAIOpponent&);
        int own, target;
        bool acts;
        int turbo; // -1: not checked
    };
    const Case cases[] = {
        {"bash 3 chunks ahead", [](CAIOpponent& r) { r.BashCar(); }, 5, 8, true, -1},
        {"bash 3 chunks behind", [](CAIOpponent& r) { r.BashCar(); }, 8, 5, true, -1},
        {"bash 4 chunks ahead", [](CAIOpponent& r) { r.BashCar(); }, 5, 9, false, -1},
        {"hinder the target level", [](CAIOpponent& r) { r.HinderCar(); }, 5, 5, true, 0},
        {"hinder 3 behind", [](CAIOpponent& r) { r.HinderCar(); }, 8, 5, true, 0},
        {"hinder 4 behind", [](CAIOpponent& r) { r.HinderCar(); }, 9, 5, false, -1},
        {"hinder one ahead", [](CAIOpponent& r) { r.HinderCar(); }, 5, 6, false, -1},
        {"cut off in the same chunk", [](CAIOpponent& r) { r.CutOff(); }, 5, 5, true, 0},
        {"cut off one ahead", [](CAIOpponent& r) { r.CutOff(); }, 5, 6, true, 1},
        {"cut off one behind", [](CAIOpponent& r) { r.CutOff(); }, 6, 5, false, -1},
        {"cut off two ahead", [](CAIOpponent& r) { r.CutOff(); }, 5, 7, false, -1},
    };
    Road();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cars(c.own, c.target, c.own + 1);
        m_racer->m_Controls.SetTurbo(c.turbo != 1);
        player_seam_calls().clear();
        c.tactic(*m_racer);
        // The lane drive counts the racer's time on its lane; the tactics aim at the target.
        EXPECT_FLOAT_EQ(m_racer->m_StateTimer, c.acts ? 0.0f : kDt);
        // The racer speaks while the player is near: American, person 0.
        EXPECT_EQ(player_seam_calls(), c.acts ? std::vector<std::string>{"say 0 1"} : std::vector<std::string>{});
        if (c.turbo >= 0) {
            EXPECT_EQ(m_racer->m_Controls.m_Turbo, c.turbo);
        }
    }
}

TEST_F(OpponentTest, SpeechPersonsByCountry)
{
    Road();
    const int persons[8] = {0, 5, 6, 7, 1, 3, 4, 2};
    for (int country = 0; country < 8; ++country) {
        player_seam_values().racer_countries[0] = country;
        player_seam_calls().clear();
        m_racer->Speak();
        EXPECT_EQ(player_seam_calls(), std::vector<std::string>{"say " + std::to_string(persons[country]) + " 1"});
    }
}

TEST_F(OpponentTest, ThePushOffsetGrowsTowardsTheNeighbouringLane)
{
    Road();
    Cars(5, 12);
    const int w = Wp(5, 1);
    m_racer->m_ArrestTimer = 0.5f;
    // Pushing left aims at the lane level with the waypoint on the first side (the outer
    // lane, 40 further across), pushing right at the second side (the inner lane).
    m_racer->ChangeState(PUSHING_LEFT);
    D3DVECTOR o = get_push_offset(0, w);
    EXPECT_FLOAT_EQ(o.x, 0.4f * 0.5f * 40.0f);
    EXPECT_FLOAT_EQ(o.z, 0.0f);
    m_racer->m_ArrestTimer = 1.0f;
    m_racer->ChangeState(PUSHING_RIGHT);
    o = get_push_offset(0, w);
    EXPECT_FLOAT_EQ(o.x, -0.4f * 40.0f);
    o = get_push_offset(0, Wp(5, 0));
    EXPECT_FLOAT_EQ(o.x, 0.0f) << "no lane inside the first";
}

// ---- bonuses ----

TEST_F(OpponentTest, TheBonusCursorWalksAheadAndWraps)
{
    Road();
    CAIBonus turbo("TurboBonus", {"pw_turbs_ANIM"});
    EXPECT_EQ(CAIBonusSet::Instance().GetLookAhead(), 20) << "the defaults";
    EXPECT_EQ(CAIBonusSet::Instance().GetPickupRange(), 5);
    EXPECT_FLOAT_EQ(CAIBonusSet::Instance().GetMaxDistance(), 100.0f);
    // Objects 3, 4, 5 at chunks 10, 40 (the road has 20: the chunk value is what counts), 70.
    for (int i = 0; i < 3; ++i) {
        main_objects[3 + i].m_name = "pw_turbs_ANIM";
        Place(3 + i, 2 + i, 0, 0, 0);
    }
    turbo.GetBonusesFromTrack(100.0f);
    ASSERT_EQ(turbo.GetObjects(), (std::vector<int>{3, 4, 5}));
    const int chunks[] = {10, 40, 70};
    for (int i = 0; i < 3; ++i)
        main_objects[3 + i].m_chunk = chunks[i];
    CAIBonusCursor cursor(&turbo);
    EXPECT_EQ(cursor.NextBonus(5), 3);
    EXPECT_EQ(cursor.NextBonus(10), 4);
    EXPECT_EQ(cursor.NextBonus(75), 3);
    for (int i = 0; i < 3; ++i)
        main_objects[3 + i].m_chunk = 2 + i;

    // Distance from the nearest waypoint, and the inactive object.
    struct Case {
        float off; // across from the lane's waypoint
        int active;
        bool offered;
    };
    const Case cases[] = {{99.9f, 1, true}, {100.0f, 1, false}, {0.0f, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off);
        Place(3, 2, 0, 0, 0);
        _d3d_objects[main_objects[3].m_object3d].position.y = c.off; // above the waypoint
        main_objects[3].m_active = c.active;
        main_objects[3].m_chunk = 2;
        turbo.GetBonusesFromTrack(100.0f);
        EXPECT_EQ(!turbo.GetObjects().empty() && turbo.GetObjects()[0] == 3, c.offered);
        main_objects[3].m_active = 1;
    }
    CAIBonus none("MoneyBonus");
    CAIBonusCursor empty(&none);
    EXPECT_THAT(assertion_text([&] { empty.NextBonus(0); }), HasSubstr("m_Bonus->GotBonusesFromTrack"));

    // An empty entry (a name key missing from BONUS.INI) names no object: not the unnamed
    // ones, which need not even have a 3D object.
    main_objects[3].m_name.clear();
    const int kept = main_objects[3].m_object3d;
    main_objects[3].m_object3d = -1;
    CAIBonus gap("TurboBonus", {"", "pw_turbs_ANIM"});
    gap.GetBonusesFromTrack(100.0f);
    EXPECT_EQ(gap.GetObjects(), (std::vector<int>{4, 5}));
    main_objects[3].m_object3d = kept;
}

TEST_F(OpponentTest, ARacerRoutesToABonusAheadInRangeAndIgnoresOneTooFar)
{
    Road();
    Cars(5, 12);
    struct Case {
        const char* what;
        int chunk;
        float lane;
        bool completed;
        int preference;
        bool aims_at_bonus;
        bool handled; // the item's handler ran once more for the pick-up
    };
    const Case cases[] = {
        {"in the racer's lane within range", 8, 0, true, 0, true, true},
        {"in the outer lane", 8, 2, true, 1, false, true},
        {"in the own chunk", 5, 0, true, 0, false, true},
        {"21 chunks ahead", 26, 0, false, 7, false, false},
        {"behind", 3, 0, false, 7, false, false},
        {"in the lane beyond the pick-up range", 11, 0, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(4, std::min(c.chunk, 19), c.lane, 0, 0);
        main_objects[4].m_chunk = c.chunk;
        // A taken item that comes back at once when its handler runs.
        main_objects[4].m_bonus_state = 3;
        main_objects[4].m_inv_mass = 0.0f;
        int lane = 7;
        D3DVECTOR point{1, 2, 3};
        EXPECT_EQ(m_racer->RouteToBonus(lane, point, 4), c.completed);
        EXPECT_EQ(main_objects[4].m_bonus_state == 0, c.handled);
        EXPECT_EQ(lane, c.preference);
        const D3DVECTOR b = _d3d_objects[main_objects[4].m_object3d].position;
        EXPECT_EQ(point.x == b.x && point.z == b.z, c.aims_at_bonus);
    }
}

// ---- the state table ----

TEST_F(OpponentTest, EveryRacerTransitionLeadsToAStateTheRacersHandle)
{
    Road();
    const std::set<int> handled = {FOLLOW_PATH, RACING,       IRRITATING,    AGGRESSIVE, PUSHING_LEFT, PUSHING_RIGHT,
                                   TOTAL_LOSS,  UNDER_ARREST, PENALTY_BONUS, FINISHED,   BREAK_FREE,   STATE_LAST};
    const char* racers[] = {"AI_AmericanRacer", "AI_JapaneseRacer", "AI_RussianRacer", "AI_GermanRacer",
                            "AI_EnglishRacer",  "AI_FrenchRacer",   "AI_ItalianRacer", "AI_DutchRacer"};
    for (const char* racer : racers) {
        SCOPED_TRACE(racer);
        CAIOpponent agent(racer);
        agent.CreateFSM(RACING);
        const auto& t = agent.GetFSM()->GetTransitions();
        ASSERT_GE(t.size(), 13u);
        EXPECT_EQ(t.front()->decision, ADF_ObjectStuck) << "the stuck test first";
        for (const auto& line : t) {
            EXPECT_TRUE(handled.count(line->to)) << ai_state_name(line->to);
            EXPECT_NE(line->from, STATE_ANY);
        }
    }
}

} // namespace
