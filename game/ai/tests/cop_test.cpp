// The cops on a road in memory: their tactic sets of COPS.INI, the slots they take around
// their target, the ten stages, their state handlers and the generated state table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/agents.hpp"
#include "game/ai/car_control.hpp"
#include "game/ai/car_view.hpp"
#include "game/ai/cop_agents.hpp"
#include "game/ai/cop_tactics.hpp"
#include "game/ai/curve_data.hpp"
#include "game/ai/fsm.hpp"
#include "game/ai/race_events.hpp"
#include "game/ai/waypoints.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/race/game_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/vehicle_data.hpp"
#include "physics/vehicle.hpp"
#include "road_fixture.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using aitest::AiRoad;
using ::testing::HasSubstr;

using aitest::assertion_text;
using aitest::kDt;
constexpr int kTarget = 0; // the player's car, the cops' target

std::string cops_ini(const std::string& localTactics, const std::string& euroTactics = "COUNT=1\r\n0=INTO,2\r\n")
{
    return "[LocalCop Offsets]\r\ninFront=60\r\nbehind=60\r\nside=35\r\n[EuroCop Offsets]\r\ninFront=50\r\n"
           "behind=50\r\nside=30\r\n[Cop AI]\r\ngiveUpChunkDistance=20\r\n[LocalCop Tactics]\r\n" +
           localTactics + "[EuroCop Tactics]\r\n" + euroTactics;
}

class CopAgents : public AiRoad {
protected:
    // A road of 40 chunks and 2 lanes; the player's car 0 is the target; cars 4-15 are the
    // cops' cars. `localTactics`: the [LocalCop Tactics] section's lines.
    void Road(const std::string& localTactics = "COUNT=1\r\n0=BESIDE,5\r\n")
    {
        Build(40, 2, 3, 16, [&] { write_ini("COPS.INI", cops_ini(localTactics)); });
        std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "CARS.INI", "Ini/CARS.INI",
                                   std::filesystem::copy_options::overwrite_existing);
        config_files().Register("CARS.INI", kCarConfigurations);
        g_VehicleDataList.LoadVehicle(config_files().GetFileName(kCarConfigurations), "cars", 0);
        init_ai_waypoints();
        CAICarClassForces::Instance().Init();
        CAICurveData::Instance().Init();
        local_cop_tactics().Load("LocalCop Tactics");
        euro_cop_tactics().Load("EuroCop Tactics");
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
        player_info.object = kTarget;
        g_DrivingEnabled = 1;
        g_MainLoopRunning = 1;
        Place(kTarget, 20, 0, 20);
    }
    void TearDown() override
    {
        g_VehicleDataList.Clear();
        AiRoad::TearDown();
        m_Bodies.clear();
    }
    std::vector<std::unique_ptr<VehicleObject>> m_Bodies;

    // Local cop `entry` (8-21) on car 4 + entry - 8, chasing the target in `state` with
    // tactic `tactic`.
    CAICop& Cop(int entry, int tactic = 0, int state = FOLLOW_TACTIC)
    {
        auto& c = static_cast<CAICop&>(Link(entry, 4 + entry - AI_FIRST_LOCALCOP));
        c.m_AgentKind = AI_KIND_LOCALCOP;
        c.m_OwnObject = c.GetObjectIndex();
        c.m_TargetObject = kTarget;
        c.m_TacticIndex = tactic;
        c.m_TacticStage = 0;
        c.m_StageTimer = 0;
        if (c.GetFSM() == nullptr)
            c.CreateFSM(state);
        c.ChangeState(state);
        c.SetVehicle(0);
        c.m_Controls.SetDynamicsType(0);
        c.m_TargetObject = kTarget;
        return c;
    }
    // Puts the cop's car at (x, z) in the target's axes (the target faces +z), on its chunk.
    static void At(const CAICop& cop, float x, float z, float speed = 20)
    {
        const D3DVECTOR t = ai_car_position(kTarget);
        c_obj_main& o = main_objects[cop.GetObjectIndex()];
        _d3d_objects[o.m_object3d].position = {t.x + x, 0, t.z + z};
        o.m_chunk = static_cast<int>(std::floor((t.z + z) / 120.0f));
        o.m_prev_chunk = o.m_chunk;
        o.m_velocity = {0, 0, speed};
        o.m_waypoint = get_nearest_waypoint(cop.GetObjectIndex(), 1);
    }
    static CAIRelativePositions& Slots() { return CAICop::GetOccupation(kTarget); }
};

// ---- tactic sets ----

TEST_F(CopAgents, TacticLinesGiveTheirStagesAndBadLinesAssertWithTheirTexts)
{
    Road("COUNT=4\r\n0=BESIDE,3,MEGAPHONE,4,BOXING,10,BOXINGPUSH,5\r\n1=\r\n2=FRONT,0\r\n3=INTO,2,PUSHING,1\r\n");
    const CAICopTactics& set = local_cop_tactics();
    ASSERT_EQ(set.GetNrTactics(), 4);
    const std::vector<std::pair<int, int>> first = {
        {TS_BESIDE, 3}, {TS_MEGAPHONE, 4}, {TS_BOXING, 10}, {TS_BOXINGPUSH, 5}};
    for (std::size_t s = 0; s < first.size(); ++s) {
        EXPECT_EQ(set.GetEntry(0, static_cast<int>(s)).stage, first[s].first) << s;
        EXPECT_EQ(set.GetEntry(0, static_cast<int>(s)).seconds, first[s].second) << s;
    }
    EXPECT_EQ(set.GetEntry(0, 4).stage, TS_NO_STAGE);
    EXPECT_EQ(set.GetEntry(1, 0).stage, TS_NO_STAGE) << "an empty line: a tactic without stages";
    EXPECT_EQ(euro_cop_tactics().GetEntry(0, 0).stage, TS_INTO) << "the European set is its own";
    EXPECT_EQ(euro_cop_tactics().GetEntry(2, 0).stage, TS_NO_STAGE);
    EXPECT_STREQ(get_tactic_stage_name(TS_BOXINGPUSH), "BOXINGPUSH");

    std::string twenty = "0=";
    for (int i = 0; i < 20; ++i)
        twenty += std::string(i ? "," : "") + "INTO,1";
    std::string nineteen = "0=";
    for (int i = 0; i < 19; ++i)
        nineteen += std::string(i ? "," : "") + "INTO,1";
    std::string thirtyOne = "COUNT=31\r\n";
    for (int i = 0; i < 31; ++i)
        thirtyOne += std::to_string(i) + "=FRONT,1\r\n";
    struct Case {
        std::string section, text;
    };
    for (const Case& c : {
             Case{"COUNT=1\r\n0=beside,3\r\n", "Unrecognized tactic stage beside"},
             Case{"COUNT=0\r\n", "section 'LocalCop Tactics' not found, or section has no tactics"},
             Case{"", "section 'LocalCop Tactics' not found, or section has no tactics"},
             Case{"COUNT=1\r\n" + twenty + "\r\n", "section 'LocalCop Tactics' key 0: too many tactics or stages"},
             Case{thirtyOne, "section 'LocalCop Tactics' key 30: too many tactics or stages"},
             Case{"COUNT=1\r\n" + nineteen + "\r\n", "no assertion"},
         }) {
        write_ini("COPS.INI", cops_ini(c.section));
        EXPECT_THAT(assertion_text([] { local_cop_tactics().Load("LocalCop Tactics"); }), HasSubstr(c.text))
            << c.section;
    }
    EXPECT_EQ(local_cop_tactics().GetEntry(0, 18).stage, TS_INTO) << "19 stages fit";
    EXPECT_EQ(local_cop_tactics().GetEntry(0, 19).stage, TS_NO_STAGE);
}

TEST_F(CopAgents, ATacticWalksItsStagesAndFreesTheSlotInTheFrameOfItsLastStage)
{
    Road("COUNT=3\r\n0=BESIDE,0\r\n1=\r\n2=FRONT,1,BESIDE,5\r\n");
    CAICop& cop = Cop(8, 0);
    At(cop, 40, 0);
    cop.HandleStateFollowTactic();
    EXPECT_EQ(cop.m_TacticStage, 1) << "BESIDE of 0 s lasts one frame";
    EXPECT_EQ(cop.m_Slot, -1) << "the last stage gives the slot back at once";
    EXPECT_FALSE(Slots().IsTaken(2));
    EXPECT_EQ(cop.TacticNoLongerValid(), 1);
    const float timer = cop.m_StateTimer;
    cop.HandleStateFollowTactic();
    EXPECT_EQ(cop.m_StateTimer, timer) << "a used-up tactic does nothing";

    CAICop& empty = Cop(9, 1);
    At(empty, -40, 0);
    empty.m_StateTimer = 0;
    empty.HandleStateFollowTactic();
    EXPECT_EQ(empty.m_StateTimer, 0.0f);
    EXPECT_EQ(empty.m_Slot, -1);

    // A new stage chooses its slot again: FRONT holds slot 0, BESIDE then takes a side.
    CAICop& next = Cop(10, 2);
    At(next, 40, -10);
    next.HandleStateFollowTactic();
    EXPECT_EQ(next.m_Slot, 0);
    for (int f = 0; f < 10 && next.m_TacticStage == 0; ++f)
        next.HandleStateFollowTactic();
    ASSERT_EQ(next.m_TacticStage, 1);
    next.HandleStateFollowTactic();
    EXPECT_EQ(next.m_Slot, 2);
    EXPECT_FALSE(Slots().IsTaken(0));
}

// ---- slots ----

TEST_F(CopAgents, BesideCopsOnOneSideTakeTheNextSlotsAndReachThemWithinTheOffset)
{
    Road();
    CAICop& a = Cop(8);
    CAICop& b = Cop(9);
    At(a, 40, 5);
    At(b, 45, -20);
    a.HandleStateFollowTactic();
    b.HandleStateFollowTactic();
    EXPECT_EQ(a.m_Slot, 2);
    EXPECT_EQ(b.m_Slot, 3) << "the next free slot clockwise";
    EXPECT_EQ(a.m_SlotTarget, kTarget);
    EXPECT_EQ(a.m_SlotStage, TS_BESIDE);
    EXPECT_TRUE(Slots().IsReached(2)) << "(5, 0, 5) from (35, 0, 0)";
    // Slot 3 lies at (35, 0, -60): reached within 69.5 of it, not beyond.
    struct Case {
        float x, z;
        bool reached;
    };
    for (const Case c : {Case{35, -60 + 69, true}, Case{35, -60 + 70, false}, Case{35 - 60, -60 - 30, true},
                         Case{35 + 70, -60, false}}) {
        At(b, c.x, c.z);
        b.HandleStateFollowTactic();
        EXPECT_EQ(Slots().IsReached(3), c.reached) << c.x << " " << c.z;
    }
    a.ReleaseSlot();
    EXPECT_FALSE(Slots().IsTaken(2));
    EXPECT_EQ(a.m_Slot, -1);
    EXPECT_EQ(a.m_SlotTarget, -1);
    EXPECT_EQ(a.m_SlotStage, -1);
    EXPECT_TRUE(Slots().IsTaken(3));
}

TEST_F(CopAgents, FrontDrivesToItsSlotUpToTwoChunksAheadAndCoastsBeyond)
{
    Road("COUNT=1\r\n0=FRONT,50\r\n");
    CAICop& cop = Cop(8);
    At(cop, 0, 2 * 120);
    cop.m_Controls.SetGas(50);
    cop.HandleStateFollowTactic();
    EXPECT_EQ(cop.m_Slot, 0);
    EXPECT_GT(cop.m_Controls.m_Brake + std::fabs(cop.m_Controls.m_Steer), 0.0f) << "two ahead: it brakes for the slot";
    At(cop, 0, 3 * 120);
    cop.m_Controls.SetGas(50);
    cop.m_Controls.SetSteer(30);
    cop.HandleStateFollowTactic();
    EXPECT_EQ(cop.m_Controls.m_Gas, 0.0f);
    EXPECT_EQ(cop.m_Controls.m_Brake, 0.0f);
    EXPECT_EQ(cop.m_Controls.m_Steer, 0.0f);
    EXPECT_FALSE(cop.m_Controls.m_Handbrake);
}

TEST_F(CopAgents, IntoAimsAtTheTargetItselfWhereBesideAimsAtTheSide)
{
    // A cop straight behind the target at its speed: INTO steers straight on, BESIDE to the
    // right side slot (the cop stands right of the line, so slot 2).
    struct Case {
        const char* tactic;
        float minSteer, maxSteer;
    };
    for (const Case c :
         {Case{"COUNT=1\r\n0=INTO,50\r\n", -1.0f, 1.0f}, Case{"COUNT=1\r\n0=BESIDE,50\r\n", 1.0f, 101.0f}}) {
        Road(c.tactic);
        CAICop& cop = Cop(8);
        At(cop, 0.5f, -60);
        cop.HandleStateFollowTactic();
        EXPECT_GE(cop.m_Controls.m_Steer, c.minSteer) << c.tactic;
        EXPECT_LE(cop.m_Controls.m_Steer, c.maxSteer) << c.tactic;
        TearDown();
    }
}

TEST_F(CopAgents, BoxingEndsWhenThreeCopsAreInPlaceAndIsHeldWhileNoneIs)
{
    Road("COUNT=1\r\n0=BOXING,20,FRONT,5\r\n");
    std::vector<CAICop*> cops;
    for (int e = 8; e < 11; ++e)
        cops.push_back(&Cop(e));
    // Far from every slot: the stage's clock stands at 10 s.
    for (CAICop* c : cops)
        At(*c, 300, -500);
    cops[0]->HandleStateFollowTactic();
    EXPECT_EQ(cops[0]->m_Slot, 0) << "front first";
    EXPECT_FLOAT_EQ(cops[0]->m_StageTimer, 10.0f + kDt);
    cops[1]->HandleStateFollowTactic();
    EXPECT_EQ(cops[1]->m_Slot, 4) << "then behind";
    At(*cops[2], -50, 0);
    cops[2]->HandleStateFollowTactic();
    EXPECT_EQ(cops[2]->m_Slot, 6) << "then the side the cop is on";
    At(*cops[2], -200, 0);
    cops[2]->HandleStateFollowTactic();
    EXPECT_FALSE(Slots().IsReached(6));
    // Two in place: no change; the third closes the box and its stage ends that frame.
    At(*cops[0], 0, 60);
    At(*cops[1], 0, -60);
    cops[0]->m_StageTimer = 3;
    cops[0]->HandleStateFollowTactic();
    cops[1]->HandleStateFollowTactic();
    EXPECT_FLOAT_EQ(cops[0]->m_StageTimer, 3 + kDt);
    EXPECT_EQ(cops[1]->m_TacticStage, 0);
    At(*cops[2], -35, 0);
    cops[2]->HandleStateFollowTactic();
    EXPECT_EQ(cops[2]->m_TacticStage, 1) << "the box is closed";
}

// BOXINGPUSH closes in from the slot the cop held in the box: the goal lies at the slot's
// offset scaled by the slot (front 0.7 at 0.7 of the target's speed, the sides 0.5, behind
// 0.8, any other slot 1.0). A cop standing at its goal, level with the target's speed and
// heading, gets no input at all; at the unscaled slot it brakes, accelerates or steers.
TEST_F(CopAgents, BoxingPushDrivesToTheHeldSlotScaledBySlot)
{
    struct Case {
        int slot;
        float scale;
    };
    for (const Case c : {Case{0, 0.7f}, Case{2, 0.5f}, Case{4, 0.8f}, Case{6, 0.5f}, Case{3, 1.0f}}) {
        SCOPED_TRACE(c.slot);
        Road("COUNT=1\r\n0=BOXINGPUSH,50\r\n");
        const D3DVECTOR O = Cop(8).GetRelativePosition(c.slot);
        const auto drive_from = [&](float x, float z) {
            CAICop& cop = Cop(8);
            // Held through a BOXING stage.
            cop.m_Slot = c.slot;
            cop.m_SlotTarget = kTarget;
            cop.m_SlotStage = TS_BOXING;
            Slots().Occupy(c.slot);
            At(cop, x, z);
            cop.m_Controls.SetGas(50);
            cop.m_Controls.SetBrake(50);
            cop.m_Controls.SetSteer(50);
            cop.HandleStateFollowTactic();
            EXPECT_EQ(cop.m_Slot, c.slot) << "the held slot";
            EXPECT_EQ(cop.m_SlotStage, TS_BOXINGPUSH);
            const float inputs =
                std::fabs(cop.m_Controls.m_Gas) + std::fabs(cop.m_Controls.m_Brake) + std::fabs(cop.m_Controls.m_Steer);
            cop.ReleaseSlot();
            return inputs;
        };
        EXPECT_LT(drive_from(O.x * c.scale, O.z * c.scale), 1.0f) << "at the scaled slot";
        if (c.scale != 1.0f) {
            EXPECT_GT(drive_from(O.x, O.z), 20.0f) << "at the unscaled slot";
        }
        TearDown();
    }
}

// MEGAPHONE drives beside the target as BESIDE does and, only when the target is the
// player, asks for the cop's megaphone speech (person 8, event 7).
TEST_F(CopAgents, TheMegaphoneSpeaksToThePlayerOnly)
{
    Road("COUNT=1\r\n0=MEGAPHONE,5\r\n");
    const auto countries = player_seam_values().racer_countries;
    reset_player_seams_for_tests(); // the stand-ins' calls recorded
    player_seam_values().racer_countries = countries;
    CAICop& cop = Cop(8);
    At(cop, 40, 0);
    player_seam_calls().clear();
    cop.HandleStateFollowTactic();
    EXPECT_EQ(cop.m_Slot, 2) << "beside, on the cop's side";
    EXPECT_THAT(player_seam_calls(), ::testing::Contains("say 8 7"));

    CAIObject& racer = Link(1, 3);
    racer.m_AgentKind = AI_KIND_RACER;
    Place(3, 20, 1, 20);
    CAICop& other = Cop(9);
    other.m_TargetObject = 3;
    At(other, 40, 0);
    player_seam_calls().clear();
    other.HandleStateFollowTactic();
    EXPECT_GE(other.m_Slot, 0);
    EXPECT_THAT(player_seam_calls(), ::testing::Not(::testing::Contains(::testing::HasSubstr("say"))));
}

TEST_F(CopAgents, NineCopsOnOneTargetLeaveTheNinthWithoutASlotDrivingOnTheRoad)
{
    Road();
    std::vector<CAICop*> cops;
    for (int e = 8; e < 17; ++e) {
        cops.push_back(&Cop(e));
        At(*cops.back(), 40, -30.0f * static_cast<float>(e - 8));
        cops.back()->HandleStateFollowTactic();
    }
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(Slots().IsTaken(s)) << s;
    CAICop& ninth = *cops.back();
    EXPECT_EQ(ninth.m_Slot, -1);
    At(ninth, 40, -3 * 120);
    ninth.m_Controls.SetGas(0);
    ninth.HandleStateFollowTactic();
    EXPECT_GT(ninth.m_Controls.m_Gas, 0.0f) << "behind the window it drives along the road";
    EXPECT_EQ(ninth.m_Slot, -1);
    cops[0]->ReleaseSlot();
    ninth.ReleaseSlot();
    EXPECT_FALSE(Slots().IsTaken(2)) << "only a held slot is given back";
    EXPECT_TRUE(Slots().IsTaken(3));
}

TEST_F(CopAgents, OccupationOfANegativeObjectAssertsAndOfACarWithoutAgentIsFatal)
{
    Road();
    EXPECT_THAT(assertion_text([] { CAICop::GetOccupation(-1); }),
                HasSubstr("Can not get occupation of invalid object index"));
    EXPECT_THAT(assertion_text([] { CAICop::GetOccupation(3); }), HasSubstr("Invalid object index (-1)"));
    CAIObject& racer = Link(1, 3);
    EXPECT_EQ(&CAICop::GetOccupation(3), &racer.m_RelativePositions);
}

// ---- stage handlers ----

TEST_F(CopAgents, HandbrakeStartsInFrontOfTheTargetAtItsSpeedAndLetsGoAtAHundred)
{
    Road("COUNT=1\r\n0=HANDBRAKE,50\r\n");
    CAICop& cop = Cop(8);
    struct Case {
        float z, speed;
        bool starts;
    };
    for (const Case c : {Case{70 - 19, 20, true}, Case{70 + 21, 20, false}, Case{70, 29, true}, Case{70, 31, false}}) {
        At(cop, 0, c.z, c.speed);
        cop.m_Controls.SetHandbrake(false);
        cop.m_Controls.SetSteer(0);
        cop.HandleStateFollowTactic();
        EXPECT_EQ(cop.m_Controls.m_Handbrake != 0, c.starts) << c.z << " " << c.speed;
        if (c.starts) {
            EXPECT_EQ(cop.m_Controls.m_Steer, -40.0f);
            EXPECT_EQ(cop.m_Controls.m_Gas, 100.0f);
        }
    }
    At(cop, 0, 99);
    cop.m_Controls.SetHandbrake(true);
    cop.m_Controls.SetGas(100);
    cop.m_Controls.SetSteer(-40);
    cop.HandleStateFollowTactic();
    EXPECT_TRUE(cop.m_Controls.m_Handbrake);
    EXPECT_FLOAT_EQ(cop.m_Controls.m_Gas, 100 - 400 * kDt);
    EXPECT_FLOAT_EQ(cop.m_Controls.m_Steer, -40 + 200 * kDt);
    At(cop, 0, 100);
    cop.HandleStateFollowTactic();
    EXPECT_FALSE(cop.m_Controls.m_Handbrake);
    // Out of place for the turn, far behind the target, the cop does not keep its last
    // inputs (full lock would take it off the road): it drives on towards the place in
    // front of the target.
    At(cop, 0, -300, 20);
    cop.m_Controls.SetHandbrake(false);
    cop.m_Controls.SetSteer(100);
    cop.m_Controls.SetGas(0);
    cop.HandleStateFollowTactic();
    EXPECT_FALSE(cop.m_Controls.m_Handbrake);
    EXPECT_LT(std::fabs(cop.m_Controls.m_Steer), 50.0f);
    EXPECT_GT(cop.m_Controls.m_Gas, 0.0f);
}

TEST_F(CopAgents, BreakFreePicksItsSteeringOnceAndThenReverses)
{
    Road();
    CAICop& cop = Cop(8, 0, BREAK_FREE);
    At(cop, 0, -200, 0);
    cop.m_StateTimer = 2.0f;
    cop.m_SlowTime = 1.5f;
    cop.m_Controls.SetGas(80);
    cop.HandleStateBreakFree();
    const float steer = cop.m_Controls.m_Steer;
    EXPECT_GE(steer, -19.0f);
    EXPECT_LE(steer, 20.0f);
    EXPECT_EQ(cop.m_Controls.m_Gas, 0.0f);
    EXPECT_EQ(cop.m_SlowTime, 0.0f);
    EXPECT_EQ(cop.m_StateTimer, -3.0f);
    for (int f = 0; f < 5; ++f) {
        cop.m_Controls.SetBrake(0);
        cop.HandleStateBreakFree();
        EXPECT_GT(cop.m_Controls.m_Brake, 0.0f) << "reversing";
        EXPECT_EQ(cop.m_Controls.m_Steer, steer);
    }
    EXPECT_FLOAT_EQ(cop.m_SlowTime, 5 * kDt) << "standing still counts towards the break's end";
    EXPECT_EQ(cop.m_StateTimer, -3.0f);
}

TEST_F(CopAgents, RoadblockReleasesTheCopOnceThePlayerIsPastTheVisibleChunks)
{
    Road();
    g_RaceInfo.visible_chunks = 5;
    CAICop& cop = Cop(8, 0, ROADBLOCK);
    const int car = cop.GetObjectIndex();
    At(cop, 40, -5 * 120);
    main_objects[car].m_velocity = {10, 0, 20};
    cop.HandleStateRoadblock();
    EXPECT_EQ(cop.GetObjectIndex(), car) << "exactly the visible chunks behind";
    EXPECT_FLOAT_EQ(main_objects[car].m_velocity.z, 20 - 20 * 5 * kDt);
    At(cop, 40, -6 * 120);
    cop.HandleStateRoadblock();
    EXPECT_EQ(cop.GetObjectIndex(), -1);
    EXPECT_EQ(main_objects[car].m_active, 0);
}

TEST_F(CopAgents, KillCopRenewsTheTargetsChanceAndReleasesTheCop)
{
    Road();
    // The player as target.
    CAICop& cop = Cop(8, 0, KILL_COP);
    const int car = cop.GetObjectIndex();
    At(cop, 40, 0);
    cop.HandleStateFollowTactic();
    EXPECT_TRUE(Slots().IsTaken(2));
    player_info.cop_timer = 7;
    cop.HandleStateKillCop();
    EXPECT_EQ(player_info.cop_timer, 1.0f);
    EXPECT_EQ(cop.GetObjectIndex(), -1);
    EXPECT_EQ(main_objects[car].m_active, 0);
    EXPECT_FALSE(Slots().IsTaken(2)) << "its slot is free";
    EXPECT_EQ(cop.GetFSM()->GetCurrentState(), NO_STATE);
    // A racer as target.
    CAIObject& racer = Link(1, 3);
    racer.m_CopChanceTime = 9;
    CAICop& other = Cop(9, 0, KILL_COP);
    other.m_TargetObject = 3;
    other.HandleStateKillCop();
    EXPECT_EQ(racer.m_CopChanceTime, 1.0f);
    // A target no agent drives.
    CAICop& third = Cop(10, 0, KILL_COP);
    third.m_TargetObject = 2;
    EXPECT_EXIT(third.HandleStateKillCop(), ::testing::ExitedWithCode(1), HasSubstr("Target object is not a racer"));
}

// ---- the end of the player's race ----

// Once the player has finished, every local or European cop that chases, waits, breaks free
// or blocks the road drives on as traffic (lights and siren off) at its next transition step,
// with its siren stopped in that step. Before the finish their sirens sound.
TEST_F(CopAgents, ThePlayersFinishEndsEveryChaseAndSiren)
{
    Road();
    static std::vector<int> stopped;
    stopped.clear();
    CarSoundHooks hooks;
    hooks.stop_static_sound = [](int source) { stopped.push_back(source); };
    set_car_sound_hooks(hooks);
    struct Finish {
        ~Finish()
        {
            g_PlayerFinished = 0;
            set_car_sound_hooks({});
        }
    } finish;
    const std::vector<int> chasing = {COP_WAIT, SPEED_UP, FOLLOW_TACTIC, BREAK_FREE, HANDBRAKE_TURN, ROADBLOCK};
    for (std::size_t i = 0; i < chasing.size(); ++i) {
        CAICop& cop = Cop(AI_FIRST_LOCALCOP + static_cast<int>(i), 0, chasing[i]);
        At(cop, 40, -200);
        main_objects[cop.GetObjectIndex()].m_sound_source = 100 + static_cast<int>(i);
    }
    // A European cop on car 12.
    auto& euro = static_cast<CAICop&>(Link(AI_FIRST_EUROCOP, 12));
    euro.m_AgentKind = AI_KIND_EUROCOP;
    euro.m_TargetObject = kTarget;
    if (euro.GetFSM() == nullptr)
        euro.CreateFSM(FOLLOW_TACTIC);
    euro.ChangeState(FOLLOW_TACTIC);
    At(euro, -40, -200);
    main_objects[euro.GetObjectIndex()].m_sound_source = 150;
    const auto step = [&] {
        for (std::size_t i = 0; i < chasing.size(); ++i)
            CAIManager::Instance().GetObject(AI_FIRST_LOCALCOP + static_cast<int>(i))->GetFSM()->Transition();
        euro.GetFSM()->Transition();
    };
    step();
    EXPECT_TRUE(stopped.empty()) << "the sirens sound while the player races";
    g_PlayerFinished = 1;
    step();
    for (std::size_t i = 0; i < chasing.size(); ++i) {
        SCOPED_TRACE(ai_state_name(chasing[i]));
        const CAIObject& cop = *CAIManager::Instance().GetObject(AI_FIRST_LOCALCOP + static_cast<int>(i));
        EXPECT_EQ(cop.GetFSM()->GetCurrentState(), ACT_LIKE_TRAFFIC);
        EXPECT_EQ(std::count(stopped.begin(), stopped.end(), 100 + static_cast<int>(i)), 1) << "its siren stopped";
    }
    EXPECT_EQ(euro.GetFSM()->GetCurrentState(), ACT_LIKE_TRAFFIC);
    EXPECT_EQ(std::count(stopped.begin(), stopped.end(), 150), 1);
}

// Out of its chase a police car drives on as traffic and, as a traffic car does, keeps its
// room to the car ahead in its lane: right behind the player's car standing past the line it
// gives no gas (it drove on into it and pushed it along the road), while with room ahead, or
// behind a car that drives away, it drives on.
TEST_F(CopAgents, DrivingOnAsTrafficACopGivesNoGasRightBehindTheStandingPlayersCar)
{
    Road();
    struct Case {
        const char* name;
        float behind;       // the cop's centre behind the player's car's (game units)
        float player_speed; // m/s
        bool gas;
    };
    const Case cases[] = {
        {"nose to tail with the standing car", 45.0f, 0.0f, false},
        {"a metre from the standing car", 60.0f, 0.0f, false},
        {"40 m behind the standing car", 400.0f, 0.0f, true},
        {"nose to tail with a car driving away", 45.0f, 20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main_objects[kTarget].m_velocity = {0, 0, c.player_speed};
        CAICop& cop = Cop(AI_FIRST_LOCALCOP, 0, ACT_LIKE_TRAFFIC);
        At(cop, 0, -c.behind, 0);
        cop.HandleStateActLikeTraffic();
        EXPECT_EQ(cop.m_Controls.m_Gas > 0.0f, c.gas) << "gas " << cop.m_Controls.m_Gas;
    }
}

// ---- the generated state table ----

// Every state the cop sections leave or enter (a local cop also leaves FOLLOW_PATH, the
// state a police path car's cop drives in) runs a handler of the cop classes.
TEST_F(CopAgents, EveryStateTheCopTablesNameHasACopHandler)
{
    Road();
    const std::string text = testsupport::read_text(testsupport::product_dir() / "Game" / "Ini" / "statetable.ini");
    std::vector<std::string> targets;
    for (const char* section : {"[AI_LocalCop]", "[AI_EuroCop]"}) {
        std::size_t at = text.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        const std::size_t end = text.find('[', at + 1);
        std::size_t line = text.find('\n', at);
        int count = 0;
        while (line != std::string::npos && line < end) {
            const std::size_t next = text.find('\n', line + 1);
            const std::string l = text.substr(line + 1, next - line - 1);
            const std::size_t eq = l.find('=');
            if (eq != std::string::npos && l.rfind("COUNT", 0) != 0) {
                const std::size_t a = l.find(',', eq);
                const std::size_t b = l.find(',', a + 1);
                std::string from = l.substr(eq + 1, a - eq - 1);
                from.erase(0, from.find_first_not_of(' '));
                if (from != "ANY")
                    targets.push_back(from);
                std::string to = l.substr(a + 1, b - a - 1);
                to.erase(0, to.find_first_not_of(' '));
                targets.push_back(to);
                ++count;
            }
            line = next;
        }
        EXPECT_GE(count, 10) << section;
    }
    EXPECT_NE(std::find(targets.begin(), targets.end(), "FOLLOW_PATH"), targets.end());
    // The path a police car's cop follows in FOLLOW_PATH.
    g_path_count = 1;
    g_paths[0] = path_info{};
    g_paths[0].type = 2;
    g_paths[0].time = 1000;
    g_paths[0].point_count = 2;
    g_paths[0].points[0].position = {0, 0, 4800};
    g_paths[0].points[1].position = {0, 0, 5000};
    for (const std::string& to : targets) {
        const int state = ai_state_by_name(to);
        ASSERT_NE(state, NO_STATE) << to;
        CAICop& cop = Cop(8, 0, state);
        cop.m_PathIndex = 0;
        At(cop, 40, 0);
        // A state the class leaves to the base is an assertion naming it.
        EXPECT_EQ(assertion_text([&] { cop.GetFSM()->Handle(); }), "no assertion") << to;
        if (cop.GetObjectIndex() < 0)
            main_objects[4].m_active = 1;
    }
    clear_paths();
}

} // namespace
