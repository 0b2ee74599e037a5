// The super cop on a road in memory: the switch from CHASE to its behaviour, the player-far
// test, the corner speed limit, the behaviour choice, breaking free, bashing a target that
// stands still, its preparation and the generated state table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/agents.hpp"
#include "game/ai/ai_debug.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/behavior.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/curve_data.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/supercop.hpp"
#include "game/ai/waypoints.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/vehicle_data.hpp"
#include "physics/vehicle.hpp"
#include "plat/rand.hpp"
#include "road_fixture.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using aitest::AiRoad;

constexpr int kPlayer = 0;
constexpr int kCopCar = 1;
constexpr int kCopChunk = 20;

class SuperCop : public AiRoad {
protected:
    // A road of 60 chunks (or `chunks`) and 2 lanes, the player's car 0 and the super cop's car 1.
    void Road(const std::function<void()>& files = {}, int chunks = 60)
    {
        Build(chunks, 2, 3, 4, files);
        std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "CARS.INI", "Ini/CARS.INI",
                                   std::filesystem::copy_options::overwrite_existing);
        config_files().Register("CARS.INI", kCarConfigurations);
        g_VehicleDataList.LoadVehicle(config_files().GetFileName(kCarConfigurations), "cars", 0);
        init_ai_waypoints();
        CAICarClassForces::Instance().Init();
        CAICurveData::Instance().Init();
        for (int i = 0; i < main_objects.size(); ++i) {
            D3DMATRIX& m = _d3d_objects[main_objects[i].m_object3d].world;
            m._11 = m._22 = m._33 = m._44 = 1;
        }
        // Bodies without a kit object: the dynamics step runs on them and moves nothing.
        m_Bodies.clear();
        for (int i = 0; i < main_objects.size(); ++i) {
            m_Bodies.push_back(std::make_unique<VehicleObject>());
            main_objects[i].m_physics = m_Bodies.back().get();
        }
        player_info.object = kPlayer;
        g_DrivingEnabled = 1;
        g_MainLoopRunning = 1;
        CAIManager::Instance().ReadBehaviorSettings();
        Place(kPlayer, kCopChunk + 5, 0, 20);
        Place(kCopCar, kCopChunk, 1, 20);
        Link(AI_SUPERCOP, kCopCar);
    }
    void TearDown() override
    {
        g_VehicleDataList.Clear();
        AiRoad::TearDown();
        m_Bodies.clear();
    }
    // The prepared super cop in `state` (its on-entry operation still to run).
    static CAISuperCop& Cop(int state)
    {
        // As the race load: the agents' preparation (the state machine), then the super cop's.
        auto& s = supercop_agent(AI_SUPERCOP);
        if (s.GetFSM() == nullptr)
            s.CreateFSM(state);
        s.ChangeState(state);
        s.m_AgentKind = AI_KIND_SUPERCOP;
        init_supercop();
        s.SetVehicle(0);
        s.m_Controls.SetDynamicsType(0);
        return s;
    }
    static int State(const CAIObject& a) { return a.GetFSM()->GetCurrentState(); }
    static void Frame(CAIObject& a) { a.GetFSM()->Handle(); }
    static void Speed(int car, float v) { main_objects[car].m_velocity = {0, 0, v}; }
    std::vector<std::unique_ptr<VehicleObject>> m_Bodies;
};

TEST_F(SuperCop, ChaseSwitchesToItsChosenBehaviourOnceTheTargetIsTwoChunksAhead)
{
    Road();
    struct Case {
        int gap;
        bool switches;
    } cases[] = {{3, false}, {2, true}, {1, true}, {8, false}};
    for (const Case& c : cases) {
        Place(kPlayer, kCopChunk + c.gap, 0, 20);
        CAISuperCop& s = Cop(CHASE);
        Frame(s);
        EXPECT_EQ(s.m_SuperCopTargetGap, c.gap);
        ASSERT_GE(s.m_ChosenBehaviour, BEHAVIOR_01) << c.gap;
        ASSERT_LE(s.m_ChosenBehaviour, BEHAVIOR_03) << c.gap;
        EXPECT_EQ(State(s), c.switches ? s.m_ChosenBehaviour : CHASE) << "gap " << c.gap;
    }
}

TEST_F(SuperCop, ThePlayerIsFarBeyondEightChunksAheadOrFourBehind)
{
    Road();
    Cop(PATROL);
    struct Case {
        int gap;
        bool far;
    } cases[] = {{8, false}, {9, true}, {-4, false}, {-5, true}, {0, false}};
    for (const Case& c : cases) {
        main_objects[kPlayer].m_chunk = kCopChunk + c.gap;
        EXPECT_EQ(is_player_far(AI_SUPERCOP), c.far) << c.gap;
    }
}

TEST_F(SuperCop, TheCornerLimitFallsFromMaxCornerSpeedToThirtyKmhAndBrakesTheExcessBeyondRisk)
{
    const float none = std::numeric_limits<float>::max();
    EXPECT_EQ(supercop_corner_limit(0, 30), none);
    EXPECT_EQ(supercop_corner_limit(20, 30), none);
    const float just = supercop_corner_limit(21, 30);
    EXPECT_LT(just, 30.0f);
    EXPECT_GT(just, 29.0f);
    EXPECT_FLOAT_EQ(supercop_corner_limit(500, 30), 8.333334f);
    EXPECT_FLOAT_EQ(supercop_corner_limit(250, 30), 0.5f * (30 - 8.333334f) + 8.333334f);

    Road();
    CAISuperCop& s = Cop(PATROL);
    const float risk = supercop_behaviour(AI_SUPERCOP).risk;
    struct Case {
        float speed, limit, gas, brake;
    } cases[] = {
        {20, 25, 60, 0},                     // below the limit: untouched
        {20, none, 60, 0},                   // no limit
        {30, 20, 0, (30 - 20) * (1 - risk)}, // the excess beyond what Risk allows
        {200, 20, 0, 100},                   // at most full brake
    };
    for (const Case& c : cases) {
        Speed(kCopCar, c.speed);
        s.m_CornerLimit = c.limit;
        s.m_Gas = 60;
        s.m_Brake = 0;
        limit_corner_speed(AI_SUPERCOP);
        EXPECT_FLOAT_EQ(s.m_Gas, c.gas) << c.speed << " " << c.limit;
        EXPECT_NEAR(s.m_Brake, c.brake, 1e-4) << c.speed << " " << c.limit;
    }
}

TEST_F(SuperCop, TheBehaviourIsTheOneTheBiasesGiveTheRoll)
{
    Road();
    CAISuperCop& s = Cop(PATROL);
    s.m_BehaviorIndex = 0; // Default: biases 40, 30, 30
    const CAIBehavior& b = supercop_behaviour(AI_SUPERCOP);
    ASSERT_FLOAT_EQ(b.behaviorBiases[0], 40);
    ASSERT_FLOAT_EQ(b.behaviorBiases[1], 30);
    ASSERT_FLOAT_EQ(b.behaviorBiases[2], 30);
    int seen[3] = {};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        plat::crt_srand(seed);
        const int roll = plat::crt_rand() % 100;
        const int expected = roll < 40 ? BEHAVIOR_01 : roll < 70 ? BEHAVIOR_02 : BEHAVIOR_03;
        plat::crt_srand(seed);
        const int chosen = choose_behaviour(AI_SUPERCOP);
        EXPECT_EQ(chosen, expected) << "roll " << roll;
        ++seen[chosen - BEHAVIOR_01];
    }
    for (int n : seen)
        EXPECT_GT(n, 0);
}

TEST_F(SuperCop, BreakingFreeStopsInItsFirstFrameThenReversesAndFinishes)
{
    Road();
    Speed(kCopCar, 0);
    CAISuperCop& s = Cop(SUPERCOP_BREAK_FREE);
    Frame(s);
    EXPECT_EQ(s.m_Stage, AI_STAGE_BREAKFREE_STOP) << "the countdown starts at 0";
    EXPECT_EQ(s.m_NextStage, AI_STAGE_BREAKFREE_REVERSE);
    EXPECT_GE(s.m_Countdown, 3 - 0.1f - 1e-4f);
    EXPECT_LE(s.m_Countdown, 5.0f);
    Frame(s); // standing: the stop is over, the repeat counter drops to 0
    EXPECT_EQ(s.m_Stage, AI_STAGE_BREAKFREE_REVERSE);
    Frame(s);
    EXPECT_EQ(s.m_Gas, 0);
    EXPECT_GT(s.m_Brake, 0) << "reversing";
    Speed(kCopCar, -3);
    for (int i = 0; i < 200 && s.m_Stage == AI_STAGE_BREAKFREE_REVERSE; ++i)
        Frame(s);
    EXPECT_EQ(s.m_Stage, AI_STAGE_BREAKFREE_STOP);
    Speed(kCopCar, 0);
    Frame(s);
    EXPECT_EQ(s.m_SuperCopLastStageFinished, 1);
    EXPECT_EQ(s.Supercop_IsLastStageFinished(), 1);
    EXPECT_EQ(State(s), SUPERCOP_BREAK_FREE) << "the state table leaves it";
}

TEST_F(SuperCop, BreakingFreeFarFromThePlayerPutsTheCarBackAndPatrols)
{
    Road();
    Place(kPlayer, kCopChunk + 12, 0, 20);
    CAISuperCop& s = Cop(SUPERCOP_BREAK_FREE);
    Frame(s);
    EXPECT_EQ(State(s), PATROL);
}

TEST_F(SuperCop, BashingAStandingTargetDrivesAtItBrakesReversesAndComesBack)
{
    Road();
    Place(kPlayer, kCopChunk + 1, 1, 0); // 120 ahead
    Speed(kCopCar, 10);
    CAISuperCop& s = Cop(BASH_INACTIVE_TARGET);
    Frame(s);
    EXPECT_EQ(s.m_Stage, AI_STAGE_FORWARD);
    EXPECT_GT(s.m_Gas, 0);
    EXPECT_EQ(s.m_Brake, 0);
    // Within 40 of the target: brake towards the reverse.
    Place(kPlayer, kCopChunk, 1, 0, 30);
    Frame(s);
    EXPECT_EQ(s.m_Stage, AI_STAGE_BRAKE);
    EXPECT_EQ(s.m_NextStage, AI_STAGE_REVERSE);
    Frame(s);
    EXPECT_EQ(s.m_Gas, 0);
    EXPECT_EQ(s.m_Brake, 100) << "moving forward";
    Speed(kCopCar, 0);
    Frame(s);
    EXPECT_EQ(s.m_Stage, AI_STAGE_REVERSE);
    EXPECT_GE(s.m_Countdown, 2 - 0.1f - 1e-4f);
    float brake = -1;
    for (int i = 0; i < 3; ++i) {
        Frame(s);
        EXPECT_EQ(s.m_Gas, 0);
        EXPECT_GT(s.m_Brake, brake) << "the reverse grows";
        brake = s.m_Brake;
    }
    for (int i = 0; i < 100 && s.m_Stage == AI_STAGE_REVERSE; ++i)
        Frame(s);
    EXPECT_EQ(s.m_Stage, AI_STAGE_BRAKE);
    EXPECT_EQ(s.m_NextStage, AI_STAGE_FORWARD);
    Frame(s);
    EXPECT_EQ(s.m_Stage, AI_STAGE_FORWARD) << "standing: forward again";
    EXPECT_GE(s.m_Countdown, 11 - 0.1f - 1e-4f);
}

// The rear manoeuvre holds the super cop a little behind its target. Once it is in front of
// the target (the target slowed or stood) the manoeuvre is over and it patrols on, driving
// away in front of it: it used to keep holding its line from there, which only lifts the
// gas, and stood in the lane against the front of the player's car for good.
TEST_F(SuperCop, TheRearManoeuvreEndsOnceTheSuperCopIsInFrontOfItsStandingTarget)
{
    Road();
    struct Case {
        const char* where;
        float cop_ahead; // how far the cop's car stands ahead of the player's (game units)
        bool ends;
    } cases[] = {{"against the front of the player's car", 45, true},
                 {"a few metres in front", 90, true},
                 {"behind the player's car", -60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Place(kPlayer, kCopChunk, 0, 0, 20);
        Place(kCopCar, kCopChunk, 0, 0, 20 + c.cop_ahead);
        CAISuperCop& s = Cop(BEHAVIOR_03);
        for (int frame = 0; frame < 5; ++frame) {
            s.GetFSM()->Transition();
            Frame(s);
        }
        EXPECT_EQ(State(s), c.ends ? PATROL : BEHAVIOR_03);
        if (c.ends) {
            EXPECT_GT(s.m_Controls.m_Gas, 0.0f) << "it drives away";
            EXPECT_EQ(s.m_Controls.m_Brake, 0.0f);
        }
    }
}

// In the rear manoeuvre the super cop comes up a little behind the middle of its target
// beside it; in the target's own lane it keeps a car's length and some room behind it: it
// used to hold that same line there, inside the target, and pressed against the player's
// tail at full gas for as long as the manoeuvre went on.
TEST_F(SuperCop, TheRearManoeuvreKeepsBehindATargetInItsOwnLaneAndComesUpBesideOne)
{
    Road();
    struct Case {
        const char* where;
        float lane;   // the cop's lane (the player's is 0)
        float behind; // how far behind the player's car (game units)
        bool gas;
    } cases[] = {{"against its tail in its lane", 0, 45, false},
                 {"a few metres behind it in its lane", 0, 60, false},
                 {"far behind it in its lane", 0, 200, true},
                 {"half a car behind it in the lane beside", 1, 25, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Place(kPlayer, kCopChunk, 0, 20, 60);
        Place(kCopCar, kCopChunk, c.lane, 20, 60 - c.behind);
        CAISuperCop& s = Cop(BEHAVIOR_03);
        Frame(s);
        Frame(s);
        EXPECT_EQ(s.m_Stage, AI_STAGE_REAR_STAYINLANE);
        EXPECT_EQ(s.m_Controls.m_Gas > 0.0f, c.gas) << "gas " << s.m_Controls.m_Gas;
    }
}

// The player's finish ends the super cop's chase, from whichever state it is in: it goes out
// of its chase (SUPERCOP_INACTIVE) and drives on along the road as a cop that gave up does,
// handbrake off, gas on from a stand and braking above a traffic car's 16 m/s. It used to
// stop where it was, in its lane, with a racer still racing held behind it.
TEST_F(SuperCop, AtThePlayersFinishTheSuperCopLeavesItsChaseAndDrivesOnAlongTheRoad)
{
    Road();
    struct Finish {
        ~Finish() { g_PlayerFinished = 0; }
    } finish;
    for (int state : {PATROL, CHASE, BEHAVIOR_01, BEHAVIOR_03}) {
        SCOPED_TRACE(ai_state_name(state));
        Speed(kCopCar, 20);
        CAISuperCop& s = Cop(state);
        g_PlayerFinished = 0;
        s.GetFSM()->Transition();
        Frame(s);
        g_PlayerFinished = 1;
        s.GetFSM()->Transition();
        EXPECT_EQ(State(s), SUPERCOP_INACTIVE);
        Speed(kCopCar, 0);
        Frame(s);
        Frame(s);
        EXPECT_FALSE(s.m_Controls.m_Handbrake);
        EXPECT_GT(s.m_Controls.m_Gas, 0.0f) << "it drives on from a stand";
        EXPECT_EQ(s.m_Controls.m_Brake, 0.0f);
        Speed(kCopCar, 20);
        Frame(s);
        EXPECT_FALSE(s.m_Controls.m_Handbrake);
        EXPECT_EQ(s.m_Controls.m_Gas, 0.0f) << "above a traffic car's speed";
        EXPECT_GT(s.m_Controls.m_Brake, 0.0f);
    }
}

// Out of its chase, once the player is out of its view (more than 30 chunks apart), the super
// cop leaves play as a cop that gave up does: its car is switched off, so that no car takes
// it for one standing in its lane; up to 30 chunks apart it drives on. It used to stand there
// out of the simulation, in its lane, and the traffic behind it waited for it.
TEST_F(SuperCop, OutOfItsChaseAndOutOfThePlayersViewTheSuperCopLeavesPlay)
{
    Road({}, 100);
    struct Finish {
        ~Finish() { g_PlayerFinished = 0; }
    } finish;
    struct Case {
        int player_chunk;
        bool leaves;
    };
    for (const Case c : {Case{kCopChunk + 30, false}, Case{kCopChunk + 31, true}, Case{kCopChunk - 31, true}}) {
        SCOPED_TRACE(c.player_chunk);
        main_objects[kCopCar].m_active = 1;
        main_objects[kPlayer].m_chunk = c.player_chunk;
        Speed(kCopCar, 10);
        CAISuperCop& s = Cop(PATROL);
        g_PlayerFinished = 1;
        s.GetFSM()->Transition();
        ASSERT_EQ(State(s), SUPERCOP_INACTIVE);
        for (int frame = 0; frame < 3; ++frame)
            if (main_objects[kCopCar].m_active != 0)
                Frame(s);
        EXPECT_EQ(main_objects[kCopCar].m_active, c.leaves ? 0 : 1);
        if (!c.leaves) {
            EXPECT_GT(s.m_Controls.m_Gas, 0.0f) << "it drives on";
        }
    }
}

// Out of its chase, held standing (in a queue it cannot pass) for more than 5 s where the
// player does not see it (more than 2 chunks behind his car), the super cop leaves play;
// where he sees it (ahead of him, or right behind him), or while it drives, it stays. It
// stood in the queue to the end of the finish's wait, the cars behind it held there too.
TEST_F(SuperCop, OutOfItsChaseTheSuperCopHeldStandingLeavesPlayWhereThePlayerDoesNotSeeIt)
{
    Road({}, 100);
    struct Restore {
        ~Restore()
        {
            g_PlayerFinished = 0;
            g_RaceInfo.visible_chunks = 0;
        }
    } restore;
    g_RaceInfo.visible_chunks = 30;
    struct Case {
        const char* name;
        int player_chunk;
        float speed;
        bool leaves;
    };
    for (const Case c : {Case{"standing 5 chunks behind him", kCopChunk + 5, 0.0f, true},
                         Case{"standing 5 chunks ahead of him", kCopChunk - 5, 0.0f, false},
                         Case{"standing a chunk behind him", kCopChunk + 1, 0.0f, false},
                         Case{"driving 5 chunks behind him", kCopChunk + 5, 10.0f, false}}) {
        SCOPED_TRACE(c.name);
        main_objects[kCopCar].m_active = 1;
        main_objects[kPlayer].m_chunk = c.player_chunk;
        CAISuperCop& s = Cop(PATROL);
        g_PlayerFinished = 1;
        s.GetFSM()->Transition();
        ASSERT_EQ(State(s), SUPERCOP_INACTIVE);
        float left = -1.0f;
        for (int frame = 1; frame <= 70 && left < 0.0f; ++frame) {
            Speed(kCopCar, c.speed);
            Frame(s);
            if (main_objects[kCopCar].m_active == 0)
                left = static_cast<float>(frame) * aitest::kDt;
        }
        if (c.leaves) {
            EXPECT_GT(left, 5.0f) << "not before it stood 5 s";
            EXPECT_LT(left, 5.5f) << "left play (-1: stayed)";
        } else {
            EXPECT_EQ(left, -1.0f) << "left play in the player's sight";
        }
    }
}

TEST_F(SuperCop, ThePreparationTakesTheBehaviourOfSupercop0AndThePlayerAsTarget)
{
    Road();
    CAISuperCop& s = Cop(PATROL);
    const int pursuer = 1; // the generated "Track 0 Behaviors": Supercop0=Pursuer
    EXPECT_EQ(CAIManager::Instance().GetBehavior(pursuer).name, "Pursuer");
    EXPECT_EQ(s.m_BehaviorIndex, pursuer);
    EXPECT_EQ(s.m_TargetObject, kPlayer);
    EXPECT_EQ(s.m_SuperCopStageTarget, kPlayer);
    EXPECT_EQ(s.m_GoalDistance, std::numeric_limits<float>::max());
}

using SuperCopDeathTest = SuperCop;

TEST_F(SuperCopDeathTest, WithoutTheAgentTypeSupercop0ThePreparationIsFatal)
{
    Road([] {
        const std::string text = testsupport::read_text("Ini/BEHAVIOR.INI");
        std::string changed = text;
        const std::size_t at = changed.find("=Supercop0");
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, 10, "=Nobody");
        write_ini("BEHAVIOR.INI", changed);
    });
    EXPECT_EXIT(init_supercop(), ::testing::ExitedWithCode(1), "Agent type 'Supercop0' not found");
}

TEST_F(SuperCop, EveryStateOfTheGeneratedSuperCopTableHasItsOwnHandler)
{
    Road();
    const std::string text = testsupport::read_text(testsupport::product_dir() / "Game" / "Ini" / "statetable.ini");
    const std::size_t at = text.find("[AI_SuperCop]");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find('[', at + 1);
    std::vector<std::string> targets;
    std::size_t line = text.find('\n', at);
    while (line != std::string::npos && line < end) {
        const std::size_t next = text.find('\n', line + 1);
        const std::string l = text.substr(line + 1, next - line - 1);
        const std::size_t eq = l.find('=');
        if (eq != std::string::npos && l.rfind("COUNT", 0) != 0) {
            const std::size_t a = l.find(',', eq);
            const std::size_t b = l.find(',', a + 1);
            std::string to = l.substr(a + 1, b - a - 1);
            to.erase(0, to.find_first_not_of(' '));
            targets.push_back(to);
        }
        line = next;
    }
    ASSERT_GE(targets.size(), 10u);
    for (const std::string& to : targets) {
        const int state = ai_state_by_name(to);
        ASSERT_NE(state, NO_STATE) << to;
        const AIStateRecord* r = ai_state_record(state);
        ASSERT_NE(r, nullptr);
        CAISuperCop& s = Cop(state);
        // The base's operations report a state as not handled: every one is the class's own.
        try {
            Frame(s);
        } catch (const CQuorException& e) {
            ADD_FAILURE() << to << ": " << e.what();
        }
    }
}

using aitest::g_Printed;

TEST_F(SuperCop, TheOverlaysBehaviourPageShowsWhatTheSuperCopDrivesWith)
{
    Road();
    Place(kPlayer, kCopChunk + 1, 1, 0);
    Speed(kCopCar, 10);
    CAISuperCop& s = Cop(BASH_INACTIVE_TARGET);
    Frame(s);
    ai_debug_switches().master = true;
    ai_debug_switches().info_page = 6;
    g_Printed.clear();
    set_ai_debug_printer(&aitest::record_printed);
    ai_debug_draw_info();
    set_ai_debug_printer(nullptr);
    ai_debug_switches() = AiDebugSwitches();
    const auto shows = [](const std::string& line) {
        return std::find(g_Printed.begin(), g_Printed.end(), line) != g_Printed.end();
    };
    EXPECT_TRUE(shows("10,40 State : BASH_INACTIVE_TARGET")) << ::testing::PrintToString(g_Printed);
    EXPECT_TRUE(shows("10,56 Stage : AI_STAGE_FORWARD")) << ::testing::PrintToString(g_Printed);
    EXPECT_TRUE(shows("10,184 position w.r.t. target : BEHIND")) << ::testing::PrintToString(g_Printed);
    EXPECT_TRUE(shows("10,200 target chunk distance : 1")) << ::testing::PrintToString(g_Printed);
    EXPECT_TRUE(shows("10,328 Gas : " + std::to_string(static_cast<int>(s.m_Gas))))
        << ::testing::PrintToString(g_Printed);
    EXPECT_GT(s.m_Gas, 0);
}

} // namespace
