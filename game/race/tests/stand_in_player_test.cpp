// The stand-in player on the generated stage: where it starts, how the mover takes it along
// lane 0 chunk by chunk, and when the drive seam moves it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/race/player_info.hpp"
#include "game/race/stand_in_player.hpp"
#include "stage_fixture.hpp"

namespace {

// Trigger numbers in the order they fired. The recorders are plain functions with no state of
// their own, so the log has to be a global, and a test clears it before it drives.
std::vector<int> g_fired;

// A handler is passed only an int, not the trigger that fired it, so the number is baked in as a
// template argument: Record<13> pushes 13 whatever it is called with.
template <int Trigger>
void Record(int)
{
    g_fired.push_back(Trigger);
}

float Distance(const D3DVECTOR& a, const D3DVECTOR& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

using StandInPlayer = gametest::Stage;

TEST_F(StandInPlayer, StartsAtTheStartChunksLaneZeroWaypointAsThePlayer)
{
    const int p = add_stand_in_player(127);
    const c_obj_main& o = main_objects[p];
    EXPECT_EQ(o.m_chunk, 127);
    EXPECT_EQ(o.m_prev_chunk, 127);
    EXPECT_EQ(o.m_always_handle, 1);
    EXPECT_EQ(Distance(Position(p), Waypoint(127)), 0.0f);
    EXPECT_EQ(g_player_object, p);
    EXPECT_EQ(player_info.object, p);
    // The mover heads for the chunk after the start, and 127 + 1 wraps to 0 on the loop of 128.
    EXPECT_EQ(stand_in_target_chunk(), 0);
}

TEST_F(StandInPlayer, MoverFollowsTheWaypointsAndCarriesTheRestOfAStepOver)
{
    const int p = add_stand_in_player(10);
    // A step longer than the way to the next waypoint goes on toward the one after.
    const float leg = Distance(Waypoint(10), Waypoint(11));
    // Distance over speed gives the time, so this step covers exactly the leg plus 30 units.
    move_stand_in_player(p, (leg + 30.0f) / kStandInSpeed);
    EXPECT_EQ(stand_in_target_chunk(), 12);
    EXPECT_NEAR(Distance(Position(p), Waypoint(11)), 30.0f, 0.01f);
    // Being 30 from waypoint 11 would also hold off the lane. Only a point on the line between 11
    // and 12 has both distances add up to that leg.
    EXPECT_NEAR(Distance(Position(p), Waypoint(12)), Distance(Waypoint(11), Waypoint(12)) - 30.0f, 0.01f);
    // The last chunk's next waypoint is chunk 0's.
    const int q = add_stand_in_player(127);
    EXPECT_EQ(stand_in_target_chunk(), 0);
    // The extra millisecond carries the step just past waypoint 0, so rounding cannot leave it
    // short with the target still at 0.
    move_stand_in_player(q, Distance(Waypoint(127), Waypoint(0)) / kStandInSpeed + 0.001f);
    EXPECT_EQ(stand_in_target_chunk(), 1);
}

TEST_F(StandInPlayer, ALapOfFramesVisitsEveryChunkInOrderAndFiresItsTriggers)
{
    const std::pair<int, trigger_handler> recorders[] = {{13, Record<13>}, {14, Record<14>}, {15, Record<15>},
                                                         {17, Record<17>}, {48, Record<48>}, {72, Record<72>}};
    for (const auto& [trigger, handler] : recorders)
        rceng_set_trigger_handler(trigger, handler);
    g_fired.clear();
    InstallScript("drive\n");
    g_DrivingEnabled = 1;
    const int p = add_stand_in_player(127);
    std::vector<int> visited = {127};
    // 130 entries are the start chunk 127, the full loop 0 to 127, and chunk 0 again. The frame
    // limit ends the loop if the player stops moving.
    for (int frame = 0; frame < 5000 && visited.size() < 130; ++frame) {
        stand_in_player_handler(p);
        if (main_objects[p].m_chunk != visited.back())
            visited.push_back(main_objects[p].m_chunk);
    }
    ASSERT_EQ(visited.size(), 130u);
    for (std::size_t i = 0; i < visited.size(); ++i)
        ASSERT_EQ(visited[i], static_cast<int>((i + 127) % 128)) << i;
    // 13 and 14 come twice because the drive ends on its second entry into chunk 0; 17 sits on two
    // chunks of the loop.
    EXPECT_EQ(g_fired, (std::vector<int>{13, 14, 17, 48, 15, 17, 72, 13, 14}));
}

TEST_F(StandInPlayer, DriveSeamMovesOnlyWithTheDriveLineWhileDrivingIsEnabled)
{
    const int p = add_stand_in_player(40);
    const D3DVECTOR start = Position(p);
    struct Case {
        const char* script; // null: no script installed
        int driving;
        float moved;
    };
    const Case cases[] = {
        {nullptr, 1, 0.0f},
        {"quit 10\n", 1, 0.0f},
        {"drive\n", 0, 0.0f},
        {"drive\n", 1, 0.02f * kStandInSpeed},
    };
    for (const Case& c : cases) {
        // Back to the start before each case, so the distance measured is that of one call alone.
        d3d_get_object(main_objects[p].m_object3d).position = start;
        // The script of the case before would otherwise still be in force when the row has none.
        plat::remove_run_script();
        if (c.script)
            InstallScript(c.script);
        g_DrivingEnabled = c.driving;
        seam_drive_player(p);
        EXPECT_NEAR(Distance(Position(p), start), c.moved, 0.01f) << (c.script ? c.script : "none") << c.driving;
    }
}

} // namespace
