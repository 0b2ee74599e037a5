// The ghost car: recording the player's object on race timer 3, playback between records,
// and which file the stage keeps when the player finishes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.hpp"
#include "game/race/ghost_car.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "ghostfile/ghost_file.hpp"
#include "plat/clock.hpp"
#include "shared/settings.hpp"
#include "vezaroz/ini.hpp"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// The fields differ so that a test can tell them apart: z is twice x, which shows that both are
// carried along, and yaw_cos fills the first and last diagonal elements, which shows whose
// rotation is in use.
ghostfile::Record rec(int time, float x, int chunk, float yaw_cos = 1.0f)
{
    ghostfile::Record r;
    r.time = time;
    r.rotation = {yaw_cos, 0, 0, 0, 1, 0, 0, 0, yaw_cos};
    r.position = {x, 1.0f, 2.0f * x};
    r.chunk = chunk;
    return r;
}

// A ghost file of `stage` for `car`, records every 55 ms up to `last_ms`.
Bytes ghost_bytes(const char* stage, int car, int last_ms)
{
    ghostfile::Header h;
    // The stage name goes into the header, and a file whose name is not that of the current stage
    // does not play.
    h.set_name(stage);
    h.car_type = car;
    h.start_chunk = 2;
    std::vector<ghostfile::Record> rs;
    for (int t = 0; t < last_ms; t += 55)
        rs.push_back(rec(t, static_cast<float>(t), 2 + t / 1000));
    // The closing record falls exactly on last_ms whatever the 55 ms steps give. For 1000 the loop
    // writes 19 records, up to 990, and this one makes 20.
    rs.push_back(rec(last_ms, static_cast<float>(last_ms), 9));
    const auto b = ghostfile::write_ghost_file(h, rs);
    return Bytes(b.begin(), b.end());
}

// A cube stands in for the player's car, and race timer 3 runs on a manual clock. In a test
// init_ghost_car opens the stage's ghost and starts a recording, Drive moves the player and
// updates both, and ghost_car_finish decides whether the recording replaces the stage's file.
class Ghost : public engine_test::Engine {
protected:
    void SetUp() override
    {
        plat::set_clock(&m_clock);
        Engine::SetUp();
        set_ini_path("Ini");
        CQuorSettings::SetIniFolder("Ini");
        fs::create_directories("Ini");
        // Three cars make 0 to 2 the valid types, so a ghost with car 3 or -1 is refused.
        testsupport::write_text("Ini/CARS.INI", "[cars]\r\nCOUNT=3\r\n");
        reset_race_setup_for_tests();
        reset_race_timers_for_tests();
        reset_ghost_car_for_tests();
        StageRecord stage;
        stage.name = "E00";
        g_RaceInfo.stages = {stage};
        g_RaceInfo.etappe = 0;
        g_RaceInfo.ghost_car = true;
        player_info.car_type = 1;
        m_player = Cube({0, 0, 0});
        rceng_set_player_object(m_player);
        main_objects[m_player].m_chunk = 4;
        // The recorder and the playback both take their time from this timer, so it must be
        // running before the first update.
        clock_init_timer(3, 268435455, 0);
        clock_start_timer(3);
    }
    void TearDown() override
    {
        reset_ghost_car_for_tests();
        rceng_set_player_object(-1);
        Engine::TearDown();
        // The clock is a member of this fixture and must not stay installed after it is gone.
        plat::set_clock(nullptr);
    }
    // `ms` of race at 10 ms a frame: the player moves 1 unit in x a frame and its chunk
    // goes up each second.
    void Drive(int ms)
    {
        for (int i = 0; i < ms / 10; ++i) {
            // Time moves before the update, so the first update of a run sees 10 ms and not 0.
            m_clock.advance_ms(10);
            c_3dobject& o = d3d_get_object(main_objects[m_player].m_object3d);
            // The x translation of the world matrix; with 1 unit a frame, x also counts the frames
            // driven.
            o.world._41 += 1.0f;
            main_objects[m_player].m_chunk = 4 + clock_get_timer(3) / 1000;
            ghost_car_update();
        }
    }
    plat::ManualClock m_clock{5000};
    int m_player = -1;
};

} // namespace

TEST_F(Ghost, TheRecorderWritesThePlayersMatrixAndChunkEvery55MsOrMore)
{
    d3d_get_object(main_objects[m_player].m_object3d).world._43 = -7.0f;
    init_ghost_car();
    EXPECT_FALSE(ghost_car_playing());
    Drive(1000);
    ghost_car_finish();

    // There was no ghost for this stage, so the finish turned the recording into E00.gho and
    // nothing is left under its working name.
    ASSERT_FALSE(fs::exists("record.gho"));
    const Bytes bytes = testsupport::read_bytes("E00.gho");
    // A header of 22 bytes and then 56 bytes a record, with no part of a record left over.
    ASSERT_EQ((bytes.size() - 22) % 56, 0u);
    const ghostfile::GhostFile f = ghostfile::read_ghost_file(bytes);
    EXPECT_EQ(f.header.name_text(), "E00");
    EXPECT_EQ(f.header.car_type, 1);
    EXPECT_EQ(f.header.start_chunk, 4);
    // At 100 frames a second: every sixth frame, from the first update on.
    ASSERT_EQ(f.records.size(), 17u);
    for (std::size_t i = 0; i < f.records.size(); ++i) {
        // Times count from the first update: record 1 is frame 7, so its time is 60 and its x is
        // 7.
        EXPECT_EQ(f.records[i].time, static_cast<int>(60 * i)) << i;
        EXPECT_EQ(f.records[i].position[0], static_cast<float>(1 + 6 * i)) << i;
        EXPECT_EQ(f.records[i].position[2], -7.0f) << i;
        EXPECT_EQ(f.records[i].rotation[0], 1.0f) << i;
    }
    // The last record is written at 970 ms on the timer, just before the chunk goes up at 1000.
    EXPECT_EQ(f.records.back().chunk, 4);
}

TEST_F(Ghost, PlaybackMovesBetweenRecordsAndStopsAtTheLast)
{
    ghostfile::Header h;
    h.set_name("e00"); // the name compares without case
    h.car_type = 2;
    h.start_chunk = 3;
    const auto b = ghostfile::write_ghost_file(h, {rec(0, 0.0f, 3), rec(100, 10.0f, 4, 0.5f), rec(200, 30.0f, 5)});
    testsupport::write_bytes("E00.gho", Bytes(b.begin(), b.end()));
    init_ghost_car();
    ASSERT_TRUE(ghost_car_playing());
    CGhostCar* g = get_ghost_car_play();
    EXPECT_EQ(g->GetCarType(), 2);
    EXPECT_EQ(get_ghost_car_type(), 2);
    EXPECT_EQ(g->GetInterval(), 100);
    EXPECT_EQ(g->GetTotalTime(), 200);

    struct Step {
        int drive_ms;
        float x;
        float rot;
        int chunk;
    };
    // The first update is the time base; then 50, 150, 190 ms, then past the last record.
    const Step steps[] = {{10, 0.0f, 1.0f, 3},  {50, 5.0f, 1.0f, 3},   {100, 20.0f, 0.5f, 4},
                          {40, 28.0f, 0.5f, 4}, {100, 28.0f, 0.5f, 4}, {500, 28.0f, 0.5f, 4}};
    for (const Step& s : steps) {
        Drive(s.drive_ms);
        EXPECT_FLOAT_EQ(g->GetPosition().x, s.x) << clock_get_timer(3);
        EXPECT_FLOAT_EQ(g->GetPosition().z, 2.0f * s.x) << clock_get_timer(3);
        EXPECT_FLOAT_EQ(g->GetMatrix()._11, s.rot) << clock_get_timer(3);
        EXPECT_EQ(g->GetChunk(), s.chunk) << clock_get_timer(3);
    }
}

// Chunk numbers of a damaged file are wrapped into the stage's eight chunks while the
// ghost plays, as the start chunk is.
TEST_F(Ghost, RecordedChunksOutsideTheStageAreWrappedIntoIt)
{
    struct Case {
        int chunk;
        int played;
    };
    // A negative number wraps upwards: -3 becomes 5, where a plain remainder would stay -3. The
    // lowest int is a multiple of 8 and gives 0, and the highest gives 7.
    const Case cases[] = {{1000000, 1000000 % 8}, {8, 0}, {-3, 5}, {-2147483647 - 1, 0}, {2147483647, 7}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        reset_ghost_car_for_tests();
        g_road.m_chunks.destroy(); // no road while the ghost car is placed
        ghostfile::Header h;
        h.set_name("E00");
        h.start_chunk = 1000000;
        const auto b = ghostfile::write_ghost_file(h, {rec(0, 0.0f, c.chunk), rec(100, 10.0f, c.chunk)});
        testsupport::write_bytes("E00.gho", Bytes(b.begin(), b.end()));
        init_ghost_car();
        ASSERT_TRUE(ghost_car_playing());
        // The road gets its eight chunks after the ghost is placed and before the first update,
        // which wraps the record's chunk by that count.
        alloc_road_for_tests(8);
        Drive(50);
        EXPECT_EQ(get_ghost_car_play()->GetChunk(), c.played);
    }
    g_road.m_chunks.destroy();
}

TEST_F(Ghost, TheStageKeepsAPlayableFasterGhostAndReplacesAnyOther)
{
    const Bytes other_stage = ghost_bytes("E01", 0, 600000);
    Bytes truncated = ghost_bytes("E00", 0, 1000);
    // One byte less than a header; the next two files end right after the header and after the
    // first record, which leaves no second record to move towards.
    truncated.resize(21);
    Bytes header_only = ghost_bytes("E00", 0, 1000);
    header_only.resize(22);
    Bytes one_record = ghost_bytes("E00", 0, 1000);
    one_record.resize(22 + 56);
    struct Case {
        const char* what;
        bool exists;
        Bytes stored;
        bool plays;
        bool kept;
    };
    const Case cases[] = {
        {"no ghost file", false, {}, false, false},
        {"a 10-minute ghost", true, ghost_bytes("E00", 2, 600000), true, false},
        {"a 1 s ghost", true, ghost_bytes("E00", 2, 1000), true, true},
        {"another stage's", true, other_stage, false, false},
        {"a 22-byte file", true, header_only, false, false},
        {"one record", true, one_record, false, false},
        {"a car past the car list", true, ghost_bytes("E00", 3, 1000), false, false},
        {"a negative car", true, ghost_bytes("E00", -1, 1000), false, false},
        {"a header cut short", true, truncated, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_ghost_car_for_tests();
        // The race time decides which ghost is kept, so the timer starts again from zero for each
        // case.
        reset_race_timers_for_tests();
        clock_init_timer(3, 268435455, 0);
        clock_start_timer(3);
        fs::remove("E00.gho");
        fs::remove("record.gho");
        if (c.exists)
            testsupport::write_bytes("E00.gho", c.stored);

        // Asked before init_ghost_car. Without a playable ghost the answer is the player's own car
        // type, 1.
        EXPECT_EQ(get_ghost_car_type(), c.plays ? 2 : 1);
        init_ghost_car();
        EXPECT_EQ(ghost_car_playing(), c.plays);
        // A reader's reference to the ghost lives while it plays and expires at the finish.
        const std::weak_ptr<const CGhostCar> ref = ghost_car_play_ref();
        EXPECT_EQ(!ref.expired(), c.plays);
        // Two seconds lie between the stored times: faster than the ten-minute ghost, which is
        // replaced, and slower than the 1 s ghost, which stays.
        Drive(2000);
        ghost_car_finish();
        EXPECT_FALSE(ghost_car_playing());
        EXPECT_TRUE(ref.expired());

        const Bytes now = testsupport::read_bytes("E00.gho");
        if (c.kept) {
            EXPECT_EQ(now, c.stored);
            // A slower recording is not deleted; it stays under its working name.
            EXPECT_TRUE(fs::exists("record.gho"));
        } else {
            EXPECT_FALSE(fs::exists("record.gho"));
            const ghostfile::GhostFile f = ghostfile::read_ghost_file(now);
            EXPECT_EQ(f.header.name_text(), "E00");
            EXPECT_EQ(f.header.car_type, 1);
            // 200 frames with a record at 1, 7 and so on to 199 make 34.
            EXPECT_EQ(f.records.size(), 34u);
        }
    }
}

TEST_F(Ghost, ANewRecordingThatCannotBeCreatedLeavesTheStagesGhostAlone)
{
    // Ten minutes is far slower than the half second driven below, so a working recording would
    // have replaced this file.
    const Bytes stored = ghost_bytes("E00", 2, 600000);
    testsupport::write_bytes("E00.gho", stored);
    fs::create_directory("record.gho"); // the recording file cannot be created
    init_ghost_car();
    Drive(500);
    ghost_car_finish();
    EXPECT_EQ(testsupport::read_bytes("E00.gho"), stored);
    EXPECT_TRUE(fs::is_directory("record.gho"));
}

TEST_F(Ghost, WithoutAPlayingGhostItsQueryIsTheAssertion)
{
    // The folder holds no E00.gho, so nothing plays.
    init_ghost_car();
    try {
        get_ghost_car_play();
        ADD_FAILURE() << "no assertion";
    } catch (const CQuorException& e) {
        // The exception carries the text of the asserted expression, which shows that this check
        // failed and not another one.
        EXPECT_NE(std::string(e.what()).find("g_GhostCarPlay != 0"), std::string::npos) << e.what();
    }
}
