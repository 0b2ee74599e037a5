// Putting a car back on the road on the generated stage: the lane and chunk it is placed
// on, its height and heading, the driver map's obstacle lists, and the one-a-second
// throttle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "car_stage_fixture.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/reposition.hpp"
#include "game/race/race_setup.hpp"
#include "plat/clock.hpp"

namespace {

using gametest::kStageChunks;
constexpr int kOtherCar = 99; // an object index no car of the test has

class Reposition : public gametest::CarStage {
protected:
    void SetUp() override
    {
        CarStage::SetUp();
        plat::set_clock(&m_clock);
        reset_reposition_for_tests();
        g_RaceInfo.direction = 0;
    }
    void TearDown() override
    {
        g_RaceInfo.direction = 0;
        reset_reposition_for_tests();
        plat::set_clock(nullptr);
        CarStage::TearDown();
    }

    // A car of the side made on a chunk, then moved off the road onto the land and tipped
    // on its roof.
    int OffRoadCar(int chunk, int side)
    {
        const int index = init_car_object(Record(CK_PLAYER, chunk, side));
        const c_chunk& c = g_road.chunk(chunk);
        const D3DVECTOR off{c.m_point.x + c.m_lateral.x * 150.0f, c.m_point.y + 30.0f,
                            c.m_point.z + c.m_lateral.z * 150.0f};
        main_objects[index].m_physics->MoveTo(off, {0.0f, 0.0f, 2048.0f});
        return index;
    }
    static D3DVECTOR Position(int index) { return main_objects[index].m_physics->GetPosition(); }
    static bool Moved(int index, const D3DVECTOR& from)
    {
        const D3DVECTOR p = Position(index);
        return std::fabs(p.x - from.x) + std::fabs(p.y - from.y) + std::fabs(p.z - from.z) > 1e-3f;
    }
    // The car stands 10 above the lane's waypoint of the chunk, upright, facing the road's
    // direction there, and holds that chunk and waypoint.
    static void ExpectOnLane(int index, int chunk, int lane)
    {
        const c_obj_main& o = main_objects[index];
        const int w = rceng_get_waypoint_index(chunk, lane, o.m_side);
        const D3DVECTOR at = g_driver_map[w].m_position;
        const D3DVECTOR p = Position(index);
        EXPECT_NEAR(p.x, at.x, 1e-2f);
        EXPECT_NEAR(p.y, at.y + 10.0f, 1e-2f);
        EXPECT_NEAR(p.z, at.z, 1e-2f);
        const D3DMATRIX m = o.m_physics->GetMatrix();
        const D3DVECTOR& along = g_road.chunk(chunk).m_direction;
        const float flat = std::sqrt(along.x * along.x + along.z * along.z);
        EXPECT_GT((m._31 * along.x + m._33 * along.z) / flat, 0.999f) << "facing the road";
        EXPECT_NEAR(m._22, 1.0f, 1e-4f) << "upright";
        EXPECT_EQ(o.m_chunk, chunk);
        EXPECT_EQ(o.m_waypoint, w);
    }
    static int Listed(int waypoint, int object)
    {
        int n = 0;
        const c_waypoint& w = g_driver_map[waypoint];
        for (int i = 0; i < w.m_obstacle_count; ++i)
            n += w.m_obstacles[i] == object ? 1 : 0;
        return n;
    }

    plat::ManualClock m_clock{50000};
};

TEST_F(Reposition, ACarOffTheRoadStandsOnLaneZerosWaypointOfTheChunkFacingTheRoad)
{
    const struct {
        int made_on; // the chunk the car was made on
        int side;
        int chunk; // the chunk asked for
    } cases[] = {{10, 1, 10}, {10, 0, 10}, {40, 1, 44}, {90, 0, 85}, {kStageChunks - 1, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " chunk " << c.chunk);
        const int index = OffRoadCar(c.made_on, c.side);
        const int before = main_objects[index].m_waypoint;
        ASSERT_EQ(Listed(before, index), 1);

        EXPECT_TRUE(reposition_on_road(index, c.chunk, 0));
        ExpectOnLane(index, c.chunk, 0);
        // Its obstacle entry moved with it (the car's own entry never blocks a lane).
        const int now = main_objects[index].m_waypoint;
        EXPECT_EQ(Listed(now, index), 1);
        if (now != before) {
            EXPECT_EQ(Listed(before, index), 0);
        }
        free_main_object(index);
    }
}

TEST_F(Reposition, LanesWithOtherCarsArePassedOverInTheStagesDirection)
{
    const struct {
        const char* what;
        int direction;
        std::vector<int> blocked; // lanes of chunk 20 and 21 / 19 holding another car
        int chunk;
        int lane;
    } cases[] = {
        {"lane 0 taken", 0, {0}, 20, 1},
        {"both lanes taken: the next chunk", 0, {0, 1}, 21, 0},
        {"driving the other way: the chunk before", 1, {0, 1}, 19, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_RaceInfo.direction = c.direction;
        const int index = OffRoadCar(20, 1);
        for (int lane : c.blocked)
            g_driver_map[rceng_get_waypoint_index(20, lane, 1)].add_obstacle(kOtherCar);
        EXPECT_TRUE(reposition_on_road(index, 20, 0));
        ExpectOnLane(index, c.chunk, c.lane);
        for (int lane : c.blocked)
            g_driver_map[rceng_get_waypoint_index(20, lane, 1)].remove_obstacle(kOtherCar);
        free_main_object(index);
    }
}

TEST_F(Reposition, TheSearchEndsAtTheStagesFirstAndLastChunk)
{
    // Every lane of the right side taken but lane 0 of the chunk across the stage's end:
    // the search does not wrap onto it, and the car stays where it is.
    for (int c = 0; c < kStageChunks; ++c)
        for (int lane = 0; lane < 2; ++lane)
            g_driver_map[rceng_get_waypoint_index(c, lane, 1)].add_obstacle(kOtherCar);
    const int index = OffRoadCar(5, 1);
    const D3DVECTOR before = Position(index);
    const struct {
        int direction;
        int start;
        int free_chunk;
    } cases[] = {{0, kStageChunks - 1, 0}, {1, 0, kStageChunks - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        g_RaceInfo.direction = c.direction;
        c_waypoint& free_lane = g_driver_map[rceng_get_waypoint_index(c.free_chunk, 0, 1)];
        free_lane.remove_obstacle(kOtherCar);
        EXPECT_FALSE(reposition_on_road(index, c.start, 0));
        EXPECT_FALSE(Moved(index, before));
        free_lane.add_obstacle(kOtherCar);
    }
    // The last chunk's lane 0 free: found from 19 chunks before it, not from 20.
    g_RaceInfo.direction = 0;
    g_driver_map[rceng_get_waypoint_index(kStageChunks - 1, 0, 1)].remove_obstacle(kOtherCar);
    EXPECT_FALSE(reposition_on_road(index, kStageChunks - 21, 0)) << "20 chunks end before it";
    EXPECT_FALSE(Moved(index, before));
    EXPECT_TRUE(reposition_on_road(index, kStageChunks - 20, 0));
    ExpectOnLane(index, kStageChunks - 1, 0);
}

TEST_F(Reposition, AThrottledPlacementWaitsASecondAfterTheLastOne)
{
    const int index = OffRoadCar(30, 1);
    const auto away = [&] { main_objects[index].m_physics->MoveTo({0.0f, 500.0f, 0.0f}, {}); };
    const struct {
        int wait_ms; // after the step before
        int throttle;
        bool placed;
    } steps[] = {
        {0, 1, true},    // the first one
        {500, 1, false}, // within the second
        {0, 0, true},    // without the throttle: at once, and the wait is not renewed
        {500, 1, false}, // 1000 ms after the first placement
        {1, 1, true},    // 1001 ms after it
        {1000, 1, false},
    };
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        m_clock.advance_ms(static_cast<std::uint64_t>(s.wait_ms));
        away();
        const D3DVECTOR before = Position(index);
        EXPECT_EQ(reposition_on_road(index, 30, s.throttle), s.placed);
        EXPECT_EQ(Moved(index, before), s.placed);
    }
}

} // namespace
