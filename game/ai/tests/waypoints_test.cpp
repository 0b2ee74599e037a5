// The driver map as the agents read it: successors by kind, curve values, the lane choice
// and the waypoints ahead of a car.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/waypoints.hpp"
#include "road_fixture.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using aitest::AiRoad;
using ::testing::HasSubstr;

constexpr double kTestPi = 3.14159265358979323846;

class WaypointTest : public AiRoad {};

TEST_F(WaypointTest, SuccessorKindsWithTheirFallbacks)
{
    Build(6, 3);
    // Lane 1 of chunk 3: its neighbours lie in chunk 4 (side links) and chunk 2 (previous).
    const int w = Wp(3, 1);
    struct Case {
        int waypoint, kind, expected;
        const char* what;
    } cases[] = {
        {w, 0, Wp(4, 2), "first side link: outer lane ahead"},
        {w, 1, Wp(4, 1), "next"},
        {w, 2, Wp(4, 0), "second side link: inner lane ahead"},
        {w, 3, Wp(2, 1), "previous"},
        {w, 4, Wp(2, 2), "first side of the waypoint two back"},
        {w, 5, Wp(2, 0), "second side of the waypoint two back"},
        {w, 6, Wp(3, 2), "level with w on the first side: the first side link's previous"},
        {w, 7, Wp(3, 0), "level on the second side"},
        {w, 8, -1, "no such kind"},
        {Wp(3, 2), 0, -1, "outermost lane: no first side link"},
        {Wp(1, 1), 4, -1, "two back leaves the road"},
        {Wp(5, 1), 1, -1, "end of the road"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get_waypoint_successor(c.waypoint, c.kind), c.expected) << c.what;

    // Kind 6 without a first side link falls back to the previous waypoint's first side link.
    g_driver_map[w].m_links[WPL_FIRST_SIDE] = -1;
    EXPECT_EQ(get_waypoint_successor(w, 6), Wp(3, 2));
    g_driver_map[Wp(2, 1)].m_links[WPL_FIRST_SIDE] = -1;
    EXPECT_EQ(get_waypoint_successor(w, 6), -1);
    EXPECT_EXIT(get_waypoint_successor(-1, 1), ::testing::ExitedWithCode(1),
                HasSubstr("Illegal current waypoint given (-1)"));
}

TEST_F(WaypointTest, CurveValuesOfTurnsAndOfLooseEnds)
{
    Build(6, 2);
    // Lane 0 bends: chunk 3's successor moved 20 to the right.
    g_driver_map[Wp(4, 0)].m_position.x += 20;
    CAIWayPointManager& m = CAIWayPointManager::Instance();
    ASSERT_EQ(m.Init(), 12);
    m.CalcCurveAngle();
    const auto value = [&](int w) { return m.GetPoint(w)->m_CurveValue; };
    EXPECT_FLOAT_EQ(value(Wp(2, 0)), 0.0f) << "straight";
    const float turn = static_cast<float>(std::atan2(120.0, 20.0) - kTestPi / 2) * 3.14f;
    EXPECT_NEAR(value(Wp(3, 0)), turn, 1e-5f) << "turned one way";
    EXPECT_LT(value(Wp(3, 0)), 0.0f);
    EXPECT_GT(value(Wp(4, 0)), 0.0f) << "and back the other";
    const float loose = static_cast<float>(kTestPi * 3.14);
    EXPECT_FLOAT_EQ(value(Wp(0, 0)), loose) << "no previous";
    EXPECT_FLOAT_EQ(value(Wp(5, 0)), loose) << "no next and no side link";
    // Without a next link the turn goes towards the side link.
    g_driver_map[Wp(2, 0)].m_links[WPL_NEXT] = -1;
    m.CalcCurveAngle();
    EXPECT_NEAR(value(Wp(2, 0)), static_cast<float>(std::atan2(120.0, 40.0) - kTestPi / 2) * 3.14f, 1e-5f);
    EXPECT_EQ(m.GetPoint(12), nullptr);
    EXPECT_EQ(m.GetPoint(-1), nullptr);
}

class LaneChoiceTest : public AiRoad {
protected:
    // Five lanes; the agent (racer 0, car 0) in the middle lane of chunk 2 at 20.
    void SetUp() override
    {
        AiRoad::SetUp();
        Build(8, 5);
        Place(0, 2, 2, 20);
        m_agent = &Link(0, 0);
    }
    // Car `object` parked (at `speed`) in a lane of a chunk.
    void Car(int object, int chunk, int lane, float speed = 0)
    {
        Place(object, chunk, static_cast<float>(lane), speed);
    }

    CAIObject* m_agent = nullptr;
};

TEST_F(LaneChoiceTest, AnOpenRoadTakesTheRowsFirstExistingWay)
{
    struct Case {
        int relation, expected;
    } cases[] = {{0, 2}, {1, 1}, {2, 3}};
    for (const Case& c : cases) {
        m_agent->m_TargetRelation = c.relation;
        EXPECT_EQ(choose_agent_lane(0), c.expected) << "row " << c.relation;
    }
    EXPECT_EQ(g_LaneChoices[2].waypoint, Wp(4, 2)) << "straight on: two steps";
    EXPECT_EQ(g_LaneChoices[1].waypoint, Wp(4, 3)) << "one lane over on the first side";
    EXPECT_EQ(g_LaneChoices[0].waypoint, Wp(4, 4)) << "two lanes over";
    EXPECT_EQ(g_LaneChoices[3].waypoint, Wp(4, 1));
    EXPECT_EQ(g_LaneChoices[4].waypoint, Wp(4, 0));

    // In the inner lane the row's ways over the second side do not exist.
    main_objects[0].m_waypoint = -1;
    g_driver_map[Wp(2, 2)].remove_obstacle(0);
    Place(0, 2, 0, 20);
    m_agent->m_TargetRelation = 2;
    EXPECT_EQ(choose_agent_lane(0), 2);
    EXPECT_EQ(g_LaneChoices[3].free, 0);
    EXPECT_EQ(g_LaneChoices[4].free, 0);
}

TEST_F(LaneChoiceTest, SlowerCarsAheadTurnTheChoiceToTheLeastSlowWay)
{
    Car(1, 4, 2, 5);  // straight on
    Car(2, 3, 3, 8);  // one lane over on the first side
    Car(3, 4, 4, 9);  // two lanes over on the first side
    Car(4, 3, 1, 12); // the second side
    Car(5, 4, 0, 3);
    EXPECT_EQ(choose_agent_lane(0), 3) << "the least slow free way";
    EXPECT_EQ(g_LaneChoices[2].speed, 5.0f);
    EXPECT_EQ(g_LaneChoices[3].speed, 12.0f);
    EXPECT_EQ(g_LaneChoices[4].speed, 3.0f);

    // A car beside on the own waypoint closes the first side; a slower one ahead on it the
    // way straight on.
    Car(6, 2, 2, 0);
    _d3d_objects[main_objects[6].m_object3d].position.x += 40; // beside, to the right
    main_objects[5].m_velocity.z = 30;
    main_objects[4].m_velocity.z = 30;
    EXPECT_EQ(choose_agent_lane(0), 3);
    EXPECT_EQ(g_LaneChoices[0].free, 0);
    EXPECT_EQ(g_LaneChoices[1].free, 1) << "opened again past the car beside";
    EXPECT_EQ(g_LaneChoices[1].speed, 8.0f);
    EXPECT_EQ(g_LaneChoices[3].speed, FLT_MAX) << "faster than the agent: open";
}

TEST_F(WaypointTest, WithNoWayFreeTheLaneChoiceGoesStraightOn)
{
    // One lane: no side ways, and a slower car ahead on the agent's own waypoint.
    Build(8, 1);
    Place(0, 2, 0, 20);
    Link(0, 0);
    Place(1, 2, 0, 5, 40);
    EXPECT_EQ(choose_agent_lane(0), 0);
    EXPECT_EQ(g_LaneChoices[0].free, 1);
    EXPECT_EQ(g_LaneChoices[0].waypoint, Wp(4, 0)) << "refilled as the way straight on";
    EXPECT_EQ(g_LaneChoices[0].speed, FLT_MAX);
    EXPECT_EQ(g_LaneChoices[2].free, 0);
}

TEST_F(LaneChoiceTest, AWayToAWaypointToAvoidLosesToAnEqualFreeWay)
{
    g_driver_map[Wp(4, 2)].m_type = 4;
    EXPECT_EQ(choose_agent_lane(0), 1) << "row 0: straight on would come first";
    EXPECT_EQ(g_LaneChoices[2].speed, FLT_MAX / 2);
    g_driver_map[Wp(4, 3)].m_type = 4;
    g_driver_map[Wp(4, 4)].m_type = 4;
    g_driver_map[Wp(4, 1)].m_type = 4;
    g_driver_map[Wp(4, 0)].m_type = 4;
    EXPECT_EQ(choose_agent_lane(0), 2) << "all alike: the row's order";
}

TEST_F(WaypointTest, WaypointsAheadOfACarAndTheirEnd)
{
    Build(6, 2);
    Place(0, 1, 0, 0);
    EXPECT_EQ(waypoint_ahead(0, 0), Wp(1, 0));
    EXPECT_EQ(waypoint_ahead(0, 3), Wp(4, 0));
    // A closed waypoint (trigger 2) is replaced by the first open lane of the chunk.
    g_driver_map[Wp(1, 0)].m_trigger = 2;
    EXPECT_EQ(waypoint_ahead(0, 0), Wp(1, 1));
    EXPECT_EXIT(waypoint_ahead(0, 5), ::testing::ExitedWithCode(1),
                HasSubstr("Waypoint 11 near chunk 1 has no successor"));
}

TEST_F(WaypointTest, TargetLaneComparison)
{
    Build(6, 3);
    Place(0, 1, 1, 0);
    CAIObject& a = Link(8, 0);
    for (const auto& [lane, expected] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{0, 2}}) {
        main_objects[1].m_chunk = 3;
        main_objects[1].m_waypoint = Wp(3, lane);
        a.m_TargetObject = 1;
        EXPECT_EQ(compare_target_lane(8), expected) << "target in lane " << lane;
    }
}

} // namespace
