/*
 * Checks the engine's interface functions: handler tables, physics registration, chunk triggers,
 * headings and wraps, waypoints and obstacles, surface grid names, and starting and ending the
 * engine. Most tests lay a ten-chunk road and compare calls with small tables of cases whose
 * answers can be worked out by hand. Illegal arguments end the process with code 1, so they are
 * tried in EXPECT_EXIT, whose statement runs in a child process and leaves the tables of the
 * running test as they were.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.hpp"

using engine_test::Engine;
using engine_test::Fatal;

namespace {

using Interface = Engine;
using InterfaceDeathTest = Engine;

// The wrap, distance and trigger cases below are worked out for a ring of ten chunks, so changing
// this number means working them out again.
constexpr int kChunks = 10;

// A straight level road along +z: chunk i enters at z = 10 i; chunk i carries the
// triggers 100 + i and 200 + i.
void StraightRoad(int n = kChunks)
{
    alloc_road_for_tests(n);
    for (int i = 0; i < n; ++i) {
        c_chunk& c = g_road.chunk(i);
        c.m_point = {0.0f, 0.0f, 10.0f * static_cast<float>(i)};
        c.m_lateral = {1.0f, 0.0f, 0.0f};
        c.m_direction = {0.0f, 0.0f, 1.0f};
        c.m_up = {0.0f, 1.0f, 0.0f};
        c.m_triggers[0] = 100 + i;
        c.m_triggers[1] = 200 + i;
    }
}

// Trigger handlers are plain functions without state of their own, so they report here; each case
// clears the list before its move.
std::vector<std::string> g_fired;

// The legal range is tried at both ends, 0 and 255, and one step beyond each, 256 and -1.
TEST_F(InterfaceDeathTest, HandlerTablesTakeKindsAndTriggersFrom0To255)
{
    const static_handler h = [](int) { return 1; };
    const trigger_handler t = [](int) {};
    for (int k : {0, 255}) {
        rceng_set_static_handler(k, h);
        EXPECT_EQ(rceng_get_static_handler(k), h);
        rceng_set_trigger_handler(k, t);
    }
    // A kind nobody has set reads as null, which callers have to expect.
    EXPECT_EQ(rceng_get_static_handler(1), nullptr);
    struct Case {
        std::function<void()> call;
        std::string text;
    };
    for (int k : {256, -1}) {
        const std::string n = std::to_string(k);
        // The text is matched as a regular expression, which is why the literal parentheses of the
        // prefix are escaped.
        for (const Case& c : {
                 Case{[&] { rceng_set_static_handler(k, h); }, "Trying to set an illegal static handler: " + n},
                 Case{[&] { rceng_get_static_handler(k); }, "Trying to get an illegal static object handler: " + n},
                 Case{[&] { rceng_set_trigger_handler(k, t); }, "Trying to set an illegal trigger handler: " + n},
             })
            EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(1), "Fout: \\(Ifc_main\\):[0-9]+ " + c.text);
    }
    // The engine start clears the tables.
    rceng_exit_engine();
    ForgetPhysicsWorld();
    rceng_init_engine(kObjects, 0, 1, 2, 3);
    // 255 was given a handler above, so null here shows that the start emptied the table rather
    // than that the entry was never used.
    EXPECT_EQ(rceng_get_static_handler(255), nullptr);
}

TEST_F(InterfaceDeathTest, The1201stRegistrationIsFatal)
{
    EXPECT_EQ(rceng_register_physics_object(5), 5);
    EXPECT_EQ(rceng_register_physics_object(5), 5);
    EXPECT_EQ(g_physics_objects[1].used, 1) << "the same index twice takes two entries";
    EXPECT_EQ(g_physics_objects[1].index, 5);
    // Two entries are already taken by index 5, so counting from 2 fills exactly the rest, and the
    // registration after the loop finds none free.
    for (int i = 2; i < kPhysicsObjectSlots; ++i)
        rceng_register_physics_object(i);
    EXPECT_EXIT(rceng_register_physics_object(0), ::testing::ExitedWithCode(1),
                Fatal("(Ifc_main):") + "[0-9]+ No more free entry's");
}

// A handler is told only the object, so slot and chunk are template arguments: each pair makes a
// separate function that knows which table entry it was put in. Fired<1, 6>(3) records "second 6
// by 3".
template <int Slot, int Chunk>
void Fired(int object)
{
    g_fired.push_back((Slot == 0 ? "first " : "second ") + std::to_string(Chunk) + " by " + std::to_string(object));
}
// Expands the sequence 0 to N-1 into an array whose element i is Fired<Slot, i>, so a loop can
// register at run time functions that were made at compile time.
template <int Slot, int... Chunks>
constexpr std::array<trigger_handler, sizeof...(Chunks)> Recorders(std::integer_sequence<int, Chunks...>)
{
    return {Fired<Slot, Chunks>...};
}

TEST_F(InterfaceDeathTest, AChunkBoundaryFiresTheTriggersOfItsChunk)
{
    StraightRoad();
    const auto first = Recorders<0>(std::make_integer_sequence<int, kChunks>());
    const auto second = Recorders<1>(std::make_integer_sequence<int, kChunks>());
    for (int i = 0; i < kChunks; ++i) {
        // 100 + i and 200 + i are the trigger numbers StraightRoad gave chunk i, so a record names
        // the chunk whose trigger fired.
        rceng_set_trigger_handler(100 + i, first[static_cast<std::size_t>(i)]);
        if (i != 8) // an entry left empty is skipped
            rceng_set_trigger_handler(200 + i, second[static_cast<std::size_t>(i)]);
    }
    const int o = Cube();
    const std::string by = " by " + std::to_string(o);
    struct Move {
        int from, to;
        std::vector<std::string> fired;
    };
    // A boundary belongs to the chunk that starts there. Between 5 and 6 it is chunk 6's in both
    // directions, and between 9 and 0, where the road closes, it is chunk 0's. A jump from 5 to 8
    // fires chunk 8 alone, not 6 and 7, and only its first trigger because 208 has no handler.
    // Staying in a chunk fires nothing.
    for (const Move& m : {
             Move{5, 6, {"first 6" + by, "second 6" + by}},
             Move{6, 5, {"first 6" + by, "second 6" + by}},
             Move{9, 0, {"first 0" + by, "second 0" + by}},
             Move{0, 9, {"first 0" + by, "second 0" + by}},
             Move{5, 8, {"first 8" + by}},
             Move{4, 4, {}},
         }) {
        SCOPED_TRACE(std::to_string(m.from) + " to " + std::to_string(m.to));
        g_fired.clear();
        // The check compares the previous chunk with the present one, so both are set by hand in
        // place of a real move.
        main_objects[o].m_prev_chunk = m.from;
        main_objects[o].m_chunk = m.to;
        rceng_check_chunk_triggers(o);
        EXPECT_EQ(g_fired, m.fired);
    }
    main_objects[o].m_chunk = -1;
    EXPECT_EXIT(rceng_check_chunk_triggers(o), ::testing::ExitedWithCode(1), "Object has illegal chunk index");
}

TEST_F(InterfaceDeathTest, HeadingsWrapsAndDistances)
{
    StraightRoad();
    g_road.chunk(1).m_direction = {1.0f, 0.0f, 0.0f};
    g_road.chunk(2).m_direction = {0.0f, 1.0f, 0.0f};
    g_road.chunk(3).m_direction = {0.0f, 0.0f, -1.0f};
    struct Heading {
        int chunk, direction;
        float value;
    };
    // A full turn is 4096: +z is 0, +x is -1024 and -z is -2048. Direction 0 looks back along the
    // road and adds half a turn, so chunk 1 gives -1024 + 2048 = 1024. Chunk 2 points straight up
    // and has no heading in the plane; it counts as 0.
    for (const Heading& h :
         {Heading{0, 1, 0.0f}, Heading{0, 0, 2048.0f}, Heading{1, 1, -1024.0f}, Heading{1, 0, 1024.0f},
          Heading{2, 1, 0.0f}, Heading{2, 0, 2048.0f}, Heading{3, 1, -2048.0f}})
        EXPECT_NEAR(rceng_get_chunk_heading(h.chunk, h.direction), h.value, 1e-3f) << h.chunk << " " << h.direction;
    EXPECT_EXIT(rceng_get_chunk_heading(kChunks, 1), ::testing::ExitedWithCode(1), "Illegal chunk: 10");
    EXPECT_EXIT(rceng_get_chunk_heading(0, 2), ::testing::ExitedWithCode(1), "Illegal direction: 2");

    struct Wrap {
        int chunk, wrapped;
    };
    // Indices more than a lap away wrap too: -21 + 30 = 9 and 35 - 30 = 5. The remainder operator
    // alone would give -1 for -21, so negative input needs its own care.
    for (const Wrap& w : {Wrap{-1, 9}, Wrap{10, 0}, Wrap{0, 0}, Wrap{9, 9}, Wrap{-21, 9}, Wrap{35, 5}})
        EXPECT_EQ(rceng_wrap_chunk(w.chunk), w.wrapped) << w.chunk;
    struct Distance {
        int a, b, d;
    };
    // The distance is the shorter way round: 2 to 8 is 6 forwards but 4 backwards through 0. On
    // ten chunks it cannot exceed 5.
    for (const Distance& d :
         {Distance{0, 9, 1}, Distance{9, 0, 1}, Distance{0, 5, 5}, Distance{2, 8, 4}, Distance{3, 3, 0}})
        EXPECT_EQ(rceng_chunk_distance(d.a, d.b), d.d) << d.a << " " << d.b;

    // With no chunks there is no length to wrap by, so even the index 3, legal until now, is
    // fatal. This comes last because the road is gone afterwards.
    g_road.m_chunks.destroy();
    EXPECT_EXIT(rceng_wrap_chunk(3), ::testing::ExitedWithCode(1), "No chunks to wrap chunk 3 into");
}

TEST_F(Interface, FindChunkAndTheObjectsChunk)
{
    StraightRoad();
    // The search starts at a chunk and may go either way: from 5, z = 12 is found back in chunk 1.
    // A point exactly on an entry line, z = 30, belongs to the chunk that starts there.
    struct Case {
        int start;
        float z;
        int chunk;
    };
    // A point before chunk 0's entry line is in the last chunk; one past every entry line
    // (off this open test road) finds no chunk and keeps the start.
    for (const Case& c : {Case{3, 35.0f, 3}, Case{3, 45.0f, 4}, Case{3, 30.0f, 3}, Case{5, 12.0f, 1}, Case{3, -5.0f, 9},
                          Case{0, 95.0f, 0}, Case{7, 95.0f, 7}})
        EXPECT_EQ(g_road.find_chunk(c.start, 0.0f, 0.0f, c.z), c.chunk) << c.start << " " << c.z;

    const int o = Cube({0, 0, 52});
    main_objects[o].m_chunk = 2;
    EXPECT_EQ(rceng_update_object_chunk(o), 5);
    // The old chunk is kept beside the new one, since rceng_check_chunk_triggers needs the pair to
    // tell which boundary was crossed.
    EXPECT_EQ(main_objects[o].m_prev_chunk, 2);
    EXPECT_EQ(main_objects[o].m_chunk, 5);
}

TEST_F(InterfaceDeathTest, WaypointsOfAChunkAndObstacles)
{
    StraightRoad();
    alloc_driver_map(6);
    for (int w = 0; w < 6; ++w)
        g_driver_map[w].m_position = {static_cast<float>(w) * 10.0f - 25.0f, 0.0f, 30.0f};
    // Waypoint w lies at x = 10 w - 25, so the left lanes are waypoints 2 at -5 and 1 at -15, and
    // the right lane is waypoint 3 at 5.
    c_chunk& c = g_road.chunk(3);
    c.m_left_count = 2;
    c.m_left_waypoints[0] = 2;
    c.m_left_waypoints[1] = 1;
    c.m_right_count = 1;
    c.m_right_waypoints[0] = 3;
    // The arguments are chunk, lane and side, with side 0 for the left list and 1 for the right.
    EXPECT_EQ(rceng_get_waypoint_index(3, 1, 0), 1);
    EXPECT_EQ(rceng_get_waypoint_index(3, 0, 1), 3);
    EXPECT_EQ(rceng_get_waypoint_index(3, 1, 1), 0) << "a lane past the list is waypoint 0";
    D3DVECTOR p;
    EXPECT_EQ(rceng_get_waypoint_position(&p, 3, 0, 0), &p);
    EXPECT_FLOAT_EQ(p.x, -5.0f);
    EXPECT_EXIT(rceng_get_waypoint_index(3, 0, 2), ::testing::ExitedWithCode(1), "Illegal side: 2");
    EXPECT_EXIT(rceng_get_waypoint_index(3, -1, 0), ::testing::ExitedWithCode(1), "Illegal lane: -1");
    EXPECT_EXIT(rceng_get_waypoint_index(-1, 0, 0), ::testing::ExitedWithCode(1), "Illegal chunk: -1");

    // Objects near x = 0 on chunk 3: the nearest waypoint of their side takes them.
    std::vector<int> objects;
    for (int k = 0; k < 11; ++k) {
        // At x = 4 the object is 9 from waypoint 2 and 1 from waypoint 3, so the result shows
        // whether only its own side or both sides were searched.
        const int o = add_main_object_mesh(4.0f, 0.0f, 30.0f, 0, 0, 0, m_cube, -1, nullptr, 0, 0);
        main_objects[o].m_chunk = main_objects[o].m_prev_chunk = 3;
        main_objects[o].m_side = 0;
        objects.push_back(o);
        if (k == 7)
            break; // the table holds eight elements
    }
    EXPECT_EQ(rceng_add_object_to_waypoint(objects[0], 0), 1);
    EXPECT_EQ(main_objects[objects[0]].m_waypoint, 2);
    main_objects[objects[1]].m_both_sides = 1; // the right list's waypoint 3 is nearer
    EXPECT_EQ(rceng_add_object_to_waypoint(objects[1], 0), 1);
    EXPECT_EQ(main_objects[objects[1]].m_waypoint, 3);
    // With the first object already there, these nine fill waypoint 2 to its limit of ten.
    for (int k = 1; k < 10; ++k)
        g_driver_map[2].add_obstacle(100 + k);
    EXPECT_EQ(rceng_add_object_to_waypoint(objects[2], 0), 0) << "the eleventh is not recorded";
    EXPECT_EQ(main_objects[objects[2]].m_waypoint, 2) << "while the object keeps its waypoint";
    rceng_remove_object_from_waypoint(objects[0]);
    EXPECT_EQ(g_driver_map[2].m_obstacle_count, 9);
    // Removing the first entry moves the others down, so 101 leads the list and the freed last
    // place reads -1.
    EXPECT_EQ(g_driver_map[2].get_obstacle(0), 101);
    EXPECT_EQ(g_driver_map[2].get_obstacle(9), -1);
    main_objects[objects[3]].m_prev_chunk = -1;
    EXPECT_EXIT(rceng_add_object_to_waypoint(objects[3], 0), ::testing::ExitedWithCode(1),
                "Object not placed in a chunk");
    // The map has six waypoints, 0 to 5, so 6 is the first index outside it.
    main_objects[objects[3]].m_waypoint = 6;
    EXPECT_EXIT(rceng_remove_object_from_waypoint(objects[3]), ::testing::ExitedWithCode(1),
                "Illegal waypoint \\(6\\) for object\\(" + std::to_string(objects[3]) + "\\)");
}

TEST_F(Interface, SurfaceGridNames)
{
    struct Case {
        const char* name;
        const char* ini;
    };
    // The last three characters are replaced whatever they are, without looking for a dot: "abc"
    // becomes "ini" and "twelve_chars" becomes "twelve_chini". Twelve characters is the longest
    // name allowed.
    for (const Case& c : {Case{"road.tga", "road.ini"}, Case{"E00_RD1.TGA", "E00_RD1.ini"}, Case{"abc", "ini"},
                          Case{"twelve_chars", "twelve_chini"}}) {
        char ini[16] = {};
        make_surface_ini_name(c.name, ini);
        EXPECT_STREQ(ini, c.ini);
    }
    char ini[16] = {};
    // This check throws instead of ending the process, so it is caught here and not tried with
    // EXPECT_EXIT.
    try {
        make_surface_ini_name("thirteen_char", ini);
        ADD_FAILURE() << "a 13-character name passed";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("ini_len < 13"), std::string::npos) << e.what();
    }
}

TEST_F(InterfaceDeathTest, StartAndEnd)
{
    EXPECT_TRUE(Logged(" Initializing Physical World\n Done initializing Physical World\n"
                       " settings textures: 0, 2, 1\n"));
    // The logged line names only three of the four textures, so the fourth is read from the road
    // itself.
    EXPECT_EQ(g_road.m_textures[3], 3);
    EXPECT_EQ(g_road_collision_group, 1u);
    EXPECT_EQ(g_shared_collision_group, 2u);
    EXPECT_EQ(main_objects.size(), kObjects);
    rceng_exit_engine();
    EXPECT_EQ(main_objects.status(), 0);
    EXPECT_EQ(g_PhysicalWorld.GetEnvironment(), nullptr);
    ForgetPhysicsWorld();
    EXPECT_EXIT(rceng_load_etappe("E00"), ::testing::ExitedWithCode(1),
                "Fout: \\(rceng_load_etappe\\) engine not initialised");

    // An engine never started frees and destroys nothing, and still logs.
    init_main_objects(3);
    g_PhysicalWorld.Init(0.01f);
    set_debug_output(0, 0);
    quor_detail::reset_debug_log_for_tests();
    LogDebug("again");
    set_debug_output(0, 1);
    rceng_exit_engine();
    EXPECT_EQ(main_objects.size(), 3);
    EXPECT_NE(g_PhysicalWorld.GetEnvironment(), nullptr);
    EXPECT_TRUE(Logged(" Destroying Physical World\n Done destroying Physical World\n"));
    // The exit left both in place, so they are released here before a regular start, and the test
    // ends with the engine running as it began.
    g_PhysicalWorld.Destroy();
    ForgetPhysicsWorld();
    free_main_objects();
    rceng_init_engine(kObjects, 0, 1, 2, 3);
}

TEST_F(InterfaceDeathTest, AFailedAssertionEndsWithItsTextAndExitCode1)
{
    // A condition that is not zero returns at once; this call would otherwise end the test
    // program.
    assertion_failure(1, "never %d", 1);
    EXPECT_EXIT(assertion_failure(0, "(%s):%d Illegal dynamics type given: %d", "car", 12, -3),
                ::testing::ExitedWithCode(1), "Assertion failure: \\(car\\):12 Illegal dynamics type given: -3");
    // The child process wrote this line, and the parent still finds it, because the log is kept
    // outside the memory of either.
    EXPECT_TRUE(Logged("(car):12 Illegal dynamics type given: -3\n"));
}

} // namespace
