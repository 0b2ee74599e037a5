// The path table's spline, the follower pool and its per-frame dispatch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "engine/obj_main.hpp"
#include "engine/timer.hpp"
#include "game/race/paths.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_ins.hpp"
#include "pathfile/path_file.hpp"
#include "testsupport/testsupport.hpp"

namespace {

class Paths : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear_paths();
        reset_race_seams_for_tests();
        g_timer.m_frame_time = 0.0f; // the time step 0.1 until a test sets another
    }
    void TearDown() override
    {
        clear_paths();
        reset_path_types_for_tests();
        reset_race_seams_for_tests();
        g_timer.m_frame_time = 0.0f; // the time step 0.1 until a test sets another
        free_main_objects();
        player_info.object = -1;
        g_PlayerLapCount = 0;
    }
    static path_info& add_path(int type, int time, std::initializer_list<D3DVECTOR> points)
    {
        path_info& p = g_paths[g_path_count++];
        p.type = type;
        p.time = time;
        p.point_count = 0;
        for (const D3DVECTOR& v : points)
            p.points[p.point_count++].position = v;
        return p;
    }
    static void expect_near(const D3DVECTOR& v, const D3DVECTOR& e, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(v.x, e.x, tolerance);
        EXPECT_NEAR(v.y, e.y, tolerance);
        EXPECT_NEAR(v.z, e.z, tolerance);
    }
};
using PathsDeathTest = Paths;

// A square: the curve passes through every point at the start of its segment and is a
// Catmull-Rom curve in between (tension 0.5).
TEST_F(Paths, TheCurvePassesThroughThePointsAndBendsLikeCatmullRom)
{
    const D3DVECTOR a{0, 0, 0}, b{100, 0, 0}, c{100, 0, 100}, d{0, 0, 100};
    add_path(3, 1000, {a, b, c, d});
    // Open: 3 segments of 10 steps.
    expect_near(get_path_position(0, 30, 0, 0.5f, 0), a);
    expect_near(get_path_position(0, 30, 10, 0.5f, 0), b);
    expect_near(get_path_position(0, 30, 20, 0.5f, 0), c);
    // Half way along b-c: (b + c) / 2 + (T0 - T1) / 8 with T0 = (c - a) / 2, T1 = (d - b) / 2.
    expect_near(get_path_position(0, 30, 15, 0.5f, 0), {112.5f, 0.0f, 50.0f});
    // The first segment's missing neighbour is the first point itself.
    expect_near(get_path_position(0, 30, 5, 0.5f, 0), {50.0f, 0.0f, -6.25f});
    // The last step stays on the segment into the last point.
    const D3DVECTOR end = get_path_position(0, 30, 29, 0.5f, 0);
    EXPECT_GT(end.z, 99.0f);
    EXPECT_LT(end.x, 10.0f);
    // Closed: 4 segments, the last one runs from d back to a.
    expect_near(get_path_position(0, 40, 30, 0.5f, 1), d);
    expect_near(get_path_position(0, 40, 35, 0.5f, 1), {-12.5f, 0.0f, 50.0f});
    // Tension 0: straight lines between the points.
    expect_near(get_path_position(0, 30, 15, 0.0f, 0), {100.0f, 0.0f, 50.0f});
}

TEST_F(Paths, APathOfOnePointStaysOnIt)
{
    add_path(3, 1000, {{5, 6, 7}});
    for (int step : {0, 3, 99})
        expect_near(get_path_position(0, 100, step, 0.5f, 0), {5, 6, 7}, 0.0f);
}

TEST_F(Paths, AFollowerGetsWholeSegmentsOfStepsFromThePathsTime)
{
    struct Case {
        float frame_time;
        int time_ms;
        int points;
        int loop;
        int total;
    };
    const Case cases[] = {
        {0.02f, 10000, 5, 0, 500}, // 125 a segment
        {0.1f, 1000, 4, 0, 9},     // 10 cut to 3 segments of 3
        {0.1f, 1000, 4, 1, 8},     // closed: 4 segments of 2
        {0.1f, 2000, 3, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        clear_paths();
        g_timer.m_frame_time = c.frame_time;
        path_info& p = add_path(3, c.time_ms, {});
        p.point_count = c.points;
        path_follower f;
        f.running = 1;
        f.current_step = 7;
        f.loop = c.loop;
        const int slot = start_path_object(f);
        ASSERT_EQ(slot, 0);
        EXPECT_EQ(active_path_follower(slot)->total_steps, c.total);
        EXPECT_EQ(active_path_follower(slot)->current_step, 0);
    }
}

TEST_F(Paths, TheHundredSlotsFillAndFinishedFollowersGiveTheirsBack)
{
    add_path(0, 1000, {{0, 0, 0}, {1, 0, 0}}); // type 0 ends at once
    path_follower f;
    f.running = 1;
    for (int i = 0; i < kPathFollowerSlots; ++i)
        ASSERT_EQ(start_path_object(f), i);
    EXPECT_EQ(start_path_object(f), -1);
    // A follower that is not running is left for later.
    active_path_follower(42)->running = 0;
    handle_active_paths();
    EXPECT_EQ(active_path_follower(0), nullptr);
    EXPECT_NE(active_path_follower(42), nullptr);
    EXPECT_EQ(start_path_object(f), 0);
}

TEST_F(PathsDeathTest, FollowersOfBrokenPathsAreFatal)
{
    struct Case {
        int type;
        const char* message;
    };
    const Case cases[] = {
        {2, "NULL pointer for path handling function! \nPath: 0, path type: 2"},
        {22, "Unknown path type! \nPath: 0, path type: 22"},
        {-1, "Unknown path type! \nPath: 0, path type: -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        clear_paths();
        add_path(c.type, 1000, {{0, 0, 0}, {1, 0, 0}});
        path_follower f;
        f.running = 1;
        start_path_object(f);
        EXPECT_EXIT(handle_active_paths(), ::testing::ExitedWithCode(1), c.message);
    }
    EXPECT_EQ(find_start_camera_path(), -1);
}

// The stage's path file is read from the current folder by the stage number.
TEST_F(Paths, TheStagesPathFileFillsThePathTable)
{
    testsupport::ScratchDir dir;
    g_RaceInfo.etappe = 3;
    init_3d_paths(); // no file: no paths
    EXPECT_EQ(g_path_count, 0);

    pathfile::Path heli;
    heli.trigger_chunk = 12;
    heli.type = 5;
    heli.time = 8000;
    heli.points = {{0, 1.0f, 2.0f, 3.0f}, {0, 4.0f, 5.0f, 6.0f}};
    pathfile::Path camera;
    camera.type = 1;
    camera.time = 3000;
    camera.points = {{0, 0.0f, 30.0f, 0.0f}};
    const auto bytes = pathfile::write_path_file({heli, camera});
    testsupport::write_text("etappe03.pth", std::string(bytes.begin(), bytes.end()));
    g_paths[0].started = 5;
    init_3d_paths();
    ASSERT_EQ(g_path_count, 2);
    EXPECT_EQ(g_paths[0].trigger_chunk, 12);
    EXPECT_EQ(g_paths[0].point_count, 2);
    expect_near(g_paths[0].points[1].position, {4.0f, 5.0f, 6.0f}, 0.0f);
    EXPECT_EQ(g_paths[0].started, 0);
    EXPECT_EQ(g_paths[0].object, -1);
    EXPECT_EQ(find_start_camera_path(), 1);
    g_RaceInfo = RaceInfo();
}

TEST_F(Paths, TheGeneratedStageHasAStartCameraPath)
{
    testsupport::ScratchDir dir;
    std::filesystem::copy_file(testsupport::product_dir() / "Game" / "etappe00.pth", "etappe00.pth");
    g_RaceInfo.etappe = 0;
    init_3d_paths();
    ASSERT_EQ(find_start_camera_path(), 0);
    EXPECT_GT(g_paths[0].time, 0);
    EXPECT_GE(g_paths[0].point_count, 2);
}

TEST_F(PathsDeathTest, AFaultyPathFileIsFatal)
{
    pathfile::Path p;
    p.type = 4;
    p.time = 1000;
    p.points.resize(2);
    const auto good = pathfile::write_path_file({p});
    auto with = [&](std::size_t at, std::int32_t v) {
        auto b = good;
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"version", with(0, 2), "Incorrect version path file.\nversion: 2 track: 7 "},
        {"count", with(4, 101), "Too many paths in use \\(101\\), max is 100"},
        {"points", with(28, 50),
         "Not enough memory allocated for path points!n.*Path nr: 0 Path type: 4, Nr path points: 50"},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 3),
         "Damaged path file etappe07.pth.\nPath nr: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        testsupport::write_text("etappe07.pth", std::string(c.bytes.begin(), c.bytes.end()));
        g_RaceInfo.etappe = 7;
        EXPECT_EXIT(init_3d_paths(), ::testing::ExitedWithCode(1), c.message);
    }
    g_RaceInfo = RaceInfo();
}

// Paths fire from a test type whose start counts its calls and answers as scripted.
class PathFiring : public Paths {
protected:
    static inline std::vector<int> started;
    static inline int answer = 1;
    void SetUp() override
    {
        Paths::SetUp();
        started.clear();
        answer = 1;
        path_type t;
        t.start = [](int path) {
            started.push_back(path);
            return answer;
        };
        set_path_type(3, t);
        init_main_objects(4);
        player_info.object = main_objects.get_new();
        g_PlayerLapCount = 0;
    }
    static void enter(int chunk)
    {
        main_objects[player_info.object].m_chunk = chunk;
        trigger_paths();
    }
    static path_info& add_fired(int trigger, int lap)
    {
        path_info& p = add_path(3, 1000, {{0, 0, 0}, {10, 0, 0}});
        p.trigger_chunk = trigger;
        p.lap = lap;
        return p;
    }
};

TEST_F(PathFiring, APathFiresOncePerLapOnEnteringItsChunk)
{
    add_fired(5, 0); // any lap
    add_fired(5, 1); // only before the first crossing
    add_fired(0, 0); // never by the player
    add_fired(6, 2); // only in the second lap
    enter(0);        // chunk 0 fires nothing, not even a trigger chunk 0
    EXPECT_TRUE(started.empty());
    enter(5);
    EXPECT_EQ(started, (std::vector<int>{0, 1}));
    enter(5); // staying in the chunk
    enter(4);
    enter(5); // back in the same lap: both started already
    EXPECT_EQ(started, (std::vector<int>{0, 1}));
    EXPECT_EQ(g_paths[0].started, 1);

    started.clear();
    g_PlayerLapCount = 1;
    enter(4); // the new lap clears the started counters
    EXPECT_EQ(g_paths[0].started, 0);
    enter(5);
    enter(6);
    EXPECT_EQ(started, (std::vector<int>{0, 3}));
}

TEST_F(PathFiring, ADeclinedStartFiresAgainAtTheNextEntry)
{
    add_fired(7, 0);
    answer = 0;
    enter(7);
    enter(7);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(g_paths[0].started, 0);
    enter(8);
    answer = 1;
    enter(7);
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(g_paths[0].started, 1);
    // A path whose type has no start never counts as started.
    set_path_type(3, path_type{});
    enter(8);
    g_PlayerLapCount = 1;
    enter(7);
    EXPECT_EQ(g_paths[0].started, 0);
}

TEST_F(PathFiring, AFollowerWithEndChunkZeroRunsOnAtItsEnd)
{
    // A type whose handler finishes only when the player is in the path's end chunk.
    static int ends = 0;
    ends = 0;
    path_type t;
    t.handler = [](path_follower& f) {
        const int end = g_paths[f.path].end_chunk;
        return end != 0 && end == main_objects[player_info.object].m_chunk ? 1 : 0;
    };
    t.end = [](path_follower&) { ++ends; };
    set_path_type(4, t);
    add_path(4, 1000, {{0, 0, 0}, {1, 0, 0}}).end_chunk = 0;
    add_path(4, 1000, {{0, 0, 0}, {1, 0, 0}}).end_chunk = 9;
    path_follower f;
    f.running = 1;
    ASSERT_EQ(start_path_object(f), 0);
    f.path = 1;
    ASSERT_EQ(start_path_object(f), 1);
    for (int chunk : {0, 3, 9}) {
        enter(chunk);
        handle_active_paths();
    }
    EXPECT_NE(active_path_follower(0), nullptr);
    EXPECT_EQ(active_path_follower(1), nullptr);
    EXPECT_EQ(ends, 1);
}

TEST_F(Paths, InitAndExitRunOncePerPathInIndexOrder)
{
    static std::vector<int> calls;
    calls.clear();
    path_type t;
    t.init = [](int path) { calls.push_back(path); };
    t.exit = [](int path) { calls.push_back(100 + path); };
    set_path_type(4, t);
    testsupport::ScratchDir dir;
    pathfile::Path train;
    train.type = 4;
    train.time = 1000;
    train.points = {{0, 0, 0, 0}, {0, 1, 0, 0}};
    pathfile::Path nothing = train;
    nothing.type = 11;
    const auto bytes = pathfile::write_path_file({train, nothing, train});
    testsupport::write_text("etappe02.pth", std::string(bytes.begin(), bytes.end()));
    g_RaceInfo.etappe = 2;
    init_3d_paths();
    exit_paths();
    EXPECT_EQ(calls, (std::vector<int>{0, 2, 100, 102}));
    // A race started again loads the paths afresh.
    calls.clear();
    g_paths[0].started = 3;
    init_3d_paths();
    EXPECT_EQ(calls, (std::vector<int>{0, 2}));
    EXPECT_EQ(g_paths[0].started, 0);
    g_RaceInfo = RaceInfo();
}

TEST_F(Paths, TimeFromLengthAndStartAnglesAndWholeSegments)
{
    // Three points 100 apart at speed word 20: 200 / 0.02 x 0.1.
    add_path(13, 20, {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
    compute_path_time_from_length(0);
    EXPECT_EQ(g_paths[0].time, 1000);

    struct Case {
        D3DVECTOR to;
        float angle;
    };
    // Heading of the first segment, negated: +z 0, +x 1024, -z 2048, -x 3072 (4096 a turn).
    const Case cases[] = {
        {{0, 0, 10}, 0.0f},     {{10, 0, 0}, -1024.0f},    {{0, 0, -10}, -2048.0f},  {{-10, 0, 0}, -3072.0f},
        {{10, 0, 10}, -512.0f}, {{-10, 0, -10}, -2560.0f}, {{10, 0, -10}, -1536.0f}, {{-10, 0, 10}, -3584.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        clear_paths();
        add_path(13, 20, {{5, 0, 5}, {5 + c.to.x, 0, 5 + c.to.z}});
        const D3DVECTOR a = get_path_start_angles(0);
        EXPECT_EQ(a.x, 0.0f);
        EXPECT_EQ(a.z, 0.0f);
        // dx = 0 counts as a tiny positive dx: +z and -z stay within a hair of their angle.
        EXPECT_NEAR(a.y, c.angle, 0.5f);
    }

    clear_paths();
    add_path(6, 1000, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    path_follower f;
    for (const auto& [loop, total, rounded] : {std::tuple{0, 17, 15}, {1, 17, 16}, {0, 2, 0}, {0, 9, 9}}) {
        f.loop = loop;
        f.total_steps = total;
        round_path_steps(f);
        EXPECT_EQ(f.total_steps, rounded);
    }
}

TEST_F(PathsDeathTest, BadIndexesTypesAndTimesAreFatal)
{
    add_path(13, 0, {{0, 0, 0}, {100, 0, 0}});
    EXPECT_EXIT(compute_path_time_from_length(0), ::testing::ExitedWithCode(1), "Time not set for path 0");
    EXPECT_EXIT(compute_path_time_from_length(1), ::testing::ExitedWithCode(1), "Path does not exist! \nIndex: 1");
    EXPECT_EXIT(get_path_start_angles(-1), ::testing::ExitedWithCode(1), "Path does not exist! \nIndex: -1");
    EXPECT_EXIT(set_path_type(22, path_type{}), ::testing::ExitedWithCode(1), "Incorrect path type: 22");
    g_paths[0].type = 30;
    g_paths[0].trigger_chunk = 2;
    init_main_objects(2);
    player_info.object = main_objects.get_new();
    main_objects[player_info.object].m_chunk = 2;
    EXPECT_EXIT(trigger_paths(), ::testing::ExitedWithCode(1), "Incorrect path type: 30");
    EXPECT_EXIT(exit_paths(), ::testing::ExitedWithCode(1), "Incorrect path type: 30");
}

} // namespace
