// The agent base: the per-frame step, stuck detection, relative positions, hits, driving
// to a point and the slow-down by distance to the player.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai_fixture.hpp"
#include "game/ai/ai_seams.hpp"
#include "game/race/race_setup.hpp"

namespace {

// Tests the agent base class through a small subclass that logs which decision and state handlers
// a frame calls. No manager is created: an agent gets its table entry by hand, and that number
// makes it count as racer, cop or traffic. The entry must be set before SetObjectIndex, which
// passes it on to the main object, where hits find out who struck. Cases then set chunks, speeds
// and positions in the global object arrays, call one step and read back the agent's controls,
// timers or counts.
class Agent : public CAIObject {
public:
    explicit Agent(int entry, const char* type = "AI_AmericanRacer") : CAIObject(type, false) { m_FSMIndex = entry; }
    int PlayerOutOfView() override
    {
        m_Log.push_back("decision");
        return 1;
    }
    void HandleStateRacing() override
    {
        m_Log.push_back("racing");
        // Leaves a trace in the timer too, so the test before the race can tell from a 0 that the
        // handler did not run.
        m_StateTimer += 1;
    }
    void HandleStateKillCop() override { m_Log.push_back("kill cop"); }
    void HandleStateGiveUp() override { m_Log.push_back("give up"); }
    std::vector<std::string> m_Log;
};

class AgentTest : public aitest::AiFolder {
protected:
    // The base set-up comes first: it copies the generated statetable.ini and frees the main
    // objects, which would undo the two steps below. The short table gives RACING one decision,
    // PlayerOutOfView, and AI_LocalCop none, so a cop's log holds only state handlers.
    void SetUp() override
    {
        AiFolder::SetUp();
        write_ini("statetable.ini", "[AI_AmericanRacer]\r\nCOUNT=1\r\n0=RACING, GIVE_UP, 0, PlayerOutOfView\r\n"
                                    "[AI_LocalCop]\r\nCOUNT=0\r\n");
        make_objects(4);
        set_ai_seam_recording(true);
    }
    void TearDown() override
    {
        set_ai_seam_recording(false);
        AiFolder::TearDown();
    }
    // An agent acts only with both flags on, so they are switched together here.
    static void racing(bool on)
    {
        g_DrivingEnabled = on ? 1 : 0;
        g_MainLoopRunning = on ? 1 : 0;
    }
};

TEST_F(AgentTest, BeforeTheRaceRunsOnlyTheHandbrakeIsSet)
{
    Agent a(9);
    a.SetObjectIndex(1);
    a.CreateFSM(RACING);
    // The three pairs that are not both on; either flag alone must still hold the car.
    for (const auto& flags : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        g_DrivingEnabled = flags.first;
        g_MainLoopRunning = flags.second;
        // Clears the handbrake left by the round before, so that each round has to set it anew.
        a.m_Controls.Reset();
        a.HandleFrame();
        EXPECT_EQ(a.m_Controls.m_Handbrake, 1);
        EXPECT_EQ(a.m_Controls.m_Gas, 0.0f);
    }
    EXPECT_TRUE(a.m_Log.empty());
    EXPECT_EQ(a.GetFSM()->GetTimeInState(), 0.0f);
    EXPECT_EQ(a.m_StateTimer, 0.0f);
    EXPECT_TRUE(ai_seam_log().empty());

    EXPECT_EQ(a.m_PathState.chunk, 0) << "no chunk step";

    racing(true);
    main_objects[1].m_chunk = 5;
    a.HandleFrame();
    // The state's decision is taken before its handler, within the same frame.
    EXPECT_EQ(a.m_Log, std::vector<std::string>({"decision", "racing"}));
    EXPECT_EQ(a.m_PathState.chunk, 5) << "the chunk step ran";
    EXPECT_EQ(a.m_PathState.previousChunk, 0);
}

TEST_F(AgentTest, KillCopSkipsTheChunkStepAndRoadEvents)
{
    racing(true);
    Agent cop(9, "AI_LocalCop");
    cop.SetObjectIndex(1);
    cop.CreateFSM(KILL_COP);
    main_objects[1].m_chunk = 5;
    cop.HandleFrame();
    EXPECT_EQ(cop.m_Log, std::vector<std::string>({"kill cop"}));
    EXPECT_EQ(cop.m_PathState.chunk, 0) << "no chunk step";

    // Has the cop's type name but entry 40 and the state GIVE_UP, so the name alone does not stop
    // the chunk step.
    Agent traffic(40, "AI_LocalCop");
    traffic.SetObjectIndex(2);
    main_objects[2].m_chunk = 7;
    traffic.CreateFSM(GIVE_UP);
    traffic.HandleFrame();
    EXPECT_EQ(traffic.m_PathState.chunk, 7) << "traffic has the chunk step";
}

TEST_F(AgentTest, StuckBands)
{
    Agent a(1);
    a.SetObjectIndex(2);
    // Half a second is exact in binary, so the sums land precisely on the limits of 4.5 and 6.0.
    set_ai_frame_time_for_tests(0.5f);
    struct Frame {
        float move; // added to x before the test
        int result;
        int stuck, really;
        float time_after;
    };
    // Nine frames without moving reach exactly 4.5 s; 6.0 s is still the same band; the
    // first frame above it is really stuck and starts the timer again. The really-stuck flag
    // stays set for the racer's reposition to take (moving does not clear it).
    const Frame frames[] = {
        {0, 0, 0, 0, 0.5f}, {0, 0, 0, 0, 1.0f}, {0, 0, 0, 0, 1.5f}, {0, 0, 0, 0, 2.0f},    {0, 0, 0, 0, 2.5f},
        {0, 0, 0, 0, 3.0f}, {0, 0, 0, 0, 3.5f}, {0, 0, 0, 0, 4.0f}, {0, 1, 1, 0, 4.5f},    {0, 1, 1, 0, 5.0f},
        {0, 1, 1, 0, 5.5f}, {0, 1, 1, 0, 6.0f}, {0, 1, 0, 1, 0.0f}, {3.9f, 0, 0, 1, 0.5f}, {4.0f, 0, 0, 1, 0.0f},
    };
    int n = 0;
    for (const auto& f : frames) {
        // The moves add up in the object's position. The step of 3.9 still counts as standing and
        // the timer runs on to 0.5; the step of 4.0 counts as moving and sets it to 0.
        _d3d_objects[2].position.x += f.move;
        EXPECT_EQ(a.ObjectStuck(), f.result) << "frame " << n;
        EXPECT_EQ(a.m_Stuck, f.stuck) << "frame " << n;
        EXPECT_EQ(a.m_ReallyStuck, f.really) << "frame " << n;
        EXPECT_FLOAT_EQ(a.m_StuckTime, f.time_after) << "frame " << n;
        ++n;
    }
    // In the stuck band the break-free time grows; moving clears it.
    a.m_StuckTime = 4.4f;
    // Set by hand: ObjectStuck does not count attempts, it only clears them once the object moves.
    // 4.4 + 0.5 is 4.9, inside the stuck band.
    a.m_BreakFreeAttempts = 2;
    EXPECT_EQ(a.ObjectStuck(), 1);
    EXPECT_FLOAT_EQ(a.m_BreakFreeTime, 0.5f);
    EXPECT_EQ(a.m_BreakFreeAttempts, 2);
    // A move along z, and in the negative direction, frees the agent as well.
    _d3d_objects[2].position.z -= 4.0f;
    EXPECT_EQ(a.ObjectStuck(), 0);
    EXPECT_EQ(a.m_BreakFreeTime, 0.0f);
    EXPECT_EQ(a.m_BreakFreeAttempts, 0);
}

TEST(RelativePositions, FindFreeWrapsAndReportsFull)
{
    CAIRelativePositions p;
    for (int i : {5, 6, 7})
        p.Occupy(i);
    // The search starts at the wanted place and goes upwards: 5, 6 and 7 are taken, so it wraps
    // round to 0. A free wanted place is returned as it is.
    EXPECT_EQ(p.FindFree(5), 0);
    EXPECT_EQ(p.FindFree(3), 3);
    for (int i = 0; i < 8; ++i)
        p.Occupy(i);
    EXPECT_EQ(p.FindFree(5), -1);
    p.SetReached(2);
    EXPECT_TRUE(p.IsReached(2));
    // Releasing clears both marks, so the next holder does not appear to have arrived already.
    p.Release(2);
    EXPECT_FALSE(p.IsReached(2));
    EXPECT_FALSE(p.IsTaken(2));
    EXPECT_EQ(p.FindFree(5), 2);
    p.Occupy(2);
    EXPECT_FALSE(p.IsReached(2)) << "occupying clears reached";
}

TEST_F(AgentTest, HitsCountOnlyFromRacersAndThePlayer)
{
    // Replaces the four objects of the set-up, as objects 4 and 5 are used below.
    make_objects(6);
    Agent me(0), racer(3), cop(9), traffic(35);
    me.SetObjectIndex(0);
    racer.SetObjectIndex(1);
    cop.SetObjectIndex(2);
    traffic.SetObjectIndex(3);
    // The player has no agent, so its hits are recognised by the object number in player_info.
    player_info.object = 4;
    me.RegisterHit(2);
    me.RegisterHit(3);
    me.RegisterHit(5); // no agent, not the player
    // Starts at -1 so that the 0 below must have been written by the call, even when no hitter is
    // found.
    int count = -1;
    EXPECT_EQ(me.GetMostHittingObject(count), -1);
    EXPECT_EQ(count, 0);
    me.RegisterHit(1);
    me.RegisterHit(4);
    me.RegisterHit(4);
    EXPECT_EQ(me.GetMostHittingObject(count), 4);
    EXPECT_EQ(count, 2);
}

TEST_F(AgentTest, RevengeTargetBacksOffWhenItHitsAgain)
{
    make_objects(3);
    racing(true);
    Agent me(0), other(1);
    me.SetObjectIndex(0);
    other.SetObjectIndex(1);
    me.GetPersonality().MoneyHungry = 0;
    // The three hits registered below exceed this threshold of 2, which turns the hitter into a
    // target for revenge.
    me.GetPersonality().IrritationTreshHold = 2;
    me.m_TurboUnits = 100;
    for (int i = 0; i < 3; ++i)
        me.RegisterHit(1);
    // Equal speeds of 15, the hitter one chunk ahead: a bash opportunity.
    main_objects[0].m_velocity.z = 15;
    main_objects[1].m_velocity.z = 15;
    main_objects[0].m_chunk = 10;
    main_objects[1].m_chunk = 11;
    set_ai_frame_time_for_tests(0.25f);
    me.GetGoalManager()->Update();
    ASSERT_EQ(me.GetGoalManager()->GetSubGoal(), TSG_BASHCAR);
    EXPECT_EQ(me.m_TargetObject, 1);
    int count = 0;
    me.RegisterHit(1);
    EXPECT_EQ(me.GetMostHittingObject(count), 1);
    // Four hits came from object 1 in total, yet the count ends at 2: once it is the target,
    // another hit lowers its count.
    EXPECT_EQ(count, 2) << "the target's hit is taken back";
}

TEST_F(AgentTest, DriveToPoint)
{
    Agent a(9);
    a.SetObjectIndex(1);
    // This reference holds only while the objects are not allocated again, so make_objects must
    // not be called later in this test.
    c_3dobject& car = _d3d_objects[1];
    struct Case {
        const char* what;
        float forward_z; // the car faces +z (1) or -z (-1)
        float speed;
        D3DVECTOR goal;
        float a, b;
        float gas, brake, steer;
    };
    const Case cases[] = {
        {"ahead, far", 1, 0, {0, 0, 50}, 0, 10, 100, 0, 0},
        {"ahead and to the side", 1, 0, {25, 0, 50}, 0, 10, 100, 0, 50},
        {"reached in time at the goal speed", 1, 10, {0, 0, 15}, 0, 10, 0, 0, 0},
        {"behind: brake and turn", -1, 5, {0, 0, 50}, 0, 10, 0, 100, 100},
        {"reversing mirrors the steering", 1, -5, {25, 0, 50}, 0, 0, 100, 0, 50},
        {"D = 0 uses the distance", 1, 10, {0, 0, 20}, 0, -10, 0, 100, 0},
    };
    for (const auto& c : cases) {
        // Starts from an empty matrix and fills in only the z part of the forward row, so the
        // facing of the previous case cannot carry over.
        car.world = D3DMATRIX();
        car.world._33 = c.forward_z;
        main_objects[1].m_velocity.z = c.speed;
        a.m_Controls.Reset();
        // Set beforehand so that the 0 checked below shows that DriveToPoint itself releases the
        // handbrake.
        a.m_Controls.SetHandbrake(true);
        a.DriveToPoint(c.goal, D3DVECTOR{0, 0, 1}, c.a, c.b);
        EXPECT_NEAR(a.m_Controls.m_Gas, c.gas, 1e-3) << c.what;
        EXPECT_NEAR(a.m_Controls.m_Brake, c.brake, 1e-3) << c.what;
        EXPECT_NEAR(a.m_Controls.m_Steer, c.steer, 1e-3) << c.what;
        EXPECT_EQ(a.m_Controls.m_Handbrake, 0) << c.what;
    }
}

TEST_F(AgentTest, SlowdownFactorByChunkDistance)
{
    Agent a(0);
    a.SetObjectIndex(1);
    struct Case {
        int min, max;
        int agent_chunk, player_chunk;
        float expected;
    };
    // With limits 5 and 15, an agent 10 ahead has x = (15 - 10) / 10 = 0.5. The factor is 0.8 + x
    // * x * 0.4 = 0.9; a straight line would give 1.0. Catching up starts when the agent is behind
    // by the larger limit.
    const Case cases[] = {
        {5, 15, 20, 35, 1.5f},  // 15 behind: catch up
        {5, 15, 21, 35, 1.2f},  // 14 behind: full speed
        {5, 15, 50, 35, 0.8f},  // 15 ahead: slowest
        {5, 15, 45, 35, 0.9f},  // half way: x = 0.5
        {5, 15, 100, 35, 0.8f}, // far ahead: x clamps at 0
        {10, 10, 44, 35, 1.2f}, // equal distances, below: x = 1
        {10, 10, 45, 35, 0.8f}, // equal distances, at it: x = 0
        {10, 10, 25, 35, 1.5f}, // equal distances, far behind: catch up
    };
    for (const auto& c : cases) {
        g_AIDifficulty = AIDifficulty();
        g_AIDifficulty.min_chunk_distance = c.min;
        g_AIDifficulty.max_chunk_distance = c.max;
        g_AIDifficulty.min_speed_factor = 0.8f;
        g_AIDifficulty.max_speed_factor = 1.2f;
        g_AIDifficulty.catchup_speed_factor = 1.5f;
        main_objects[1].m_chunk = c.agent_chunk;
        player_info.chunk = c.player_chunk;
        const float f = a.GetSlowdownFactor();
        // Equal limits make the divisor of x zero, and 0 / 0 would give NaN, so that case must be
        // handled apart.
        EXPECT_FALSE(std::isnan(f));
        EXPECT_NEAR(f, c.expected, 1e-5) << c.min << " " << c.max << " " << c.agent_chunk;
    }
    // The difficulty is a global that the fixture's clean() does not assign, so the defaults are
    // put back here for later tests.
    g_AIDifficulty = AIDifficulty();
}

} // namespace
