// The stage loader and the road queries: the generated stage E00, small stages in memory,
// the windows and the surface grids.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_seams.hpp"
#include "engine_files/stage_files.hpp"
#include "engine_fixture.hpp"
#include "plat/file_access.hpp"
#include "stage_samples.hpp"

using engine_test::Engine;
using namespace engine_files;
namespace fs = std::filesystem;

namespace {

using Stage = Engine;
using StageDeathTest = Engine;

// A straight level road of n chunks along +z, 100 long: a road quad from x -10 to 10, a
// land quad each side to +-30, a rail along each road edge, a waypoint each side.
struct MiniStage {
    // The tables refer to each other by index: a data chunk's rails count into rails, its left and
    // right into waypoints. A test may change them before put, but the loader refuses indices
    // outside the tables.
    std::vector<Rail> rails;
    std::vector<Waypoint> waypoints;
    std::vector<DataChunk> data;
    DrawFile draw;

    explicit MiniStage(int n)
    {
        // The vertices at z0 and those at z1 carry different colours, so a colour read back tells
        // which end it came from. Both triangles face up, which the search under a point needs.
        const auto quad = [](float x0, float x1, float z0, float z1, float y) {
            Plane p;
            p.vertices = {PlaneVertex{x0, y, z0, 0, 0, 0x00102030}, PlaneVertex{x1, y, z0, 0.5f, 0, 0x00102030},
                          PlaneVertex{x1, y, z1, 0.5f, 0.5f, 0x00405060}, PlaneVertex{x0, y, z1, 0, 0.5f, 0x00405060}};
            p.indices = {0, 2, 1, 0, 3, 2};
            return p;
        };
        draw.format = -1;
        for (int i = 0; i < n; ++i) {
            const float z0 = 100.0f * static_cast<float>(i), z1 = z0 + 100.0f;
            // A rail is a start point and an extent from it, not two end points: chunk 2's left
            // rail starts at z 200 and its 100 takes it to 300.
            rails.push_back({-10, 0, z0, 0, 0, 100});
            rails.push_back({10, 0, z0, 0, 0, 100});
            // Chunk i owns waypoints 2i and 2i + 1. The first link leads to the same side of the
            // next chunk and the last to the chunk before, so waypoint 3 links to 5 and 1. The
            // links do not wrap: chunk 0 gets -2 and -1 as its last links.
            waypoints.push_back({0, 0, -5, 0, z0, {2 * i + 2, -1, -1, 2 * i - 2}});
            waypoints.push_back({0, 0, 5, 0, z0, {2 * i + 3, -1, -1, 2 * i - 1}});
            DataChunk c;
            c.z = z0;
            c.triggers = {i, 0};
            c.rails = {2 * i, 2 * i + 1};
            c.left = {2 * i};
            c.right = {2 * i + 1};
            data.push_back(c);
            DrawChunk d;
            // The road lies at height 0 and the land at 1, so a height tells which of the two was
            // hit.
            d.lists[kRoadPlanes].push_back(quad(-10, 10, z0, z1, 0));
            d.lists[kLandPlanes].push_back(quad(-30, -10, z0, z1, 1));
            d.lists[kLandPlanes].push_back(quad(10, 30, z0, z1, 1));
            draw.chunks.push_back(d);
        }
    }
    // Into memory files S.cmp ... S.omp.
    void put(plat::MemoryFiles& files) const
    {
        files.put("S.cmp", encode_rails(rails));
        files.put("S.dmp", encode_driver_map(waypoints));
        files.put("S.pmp", encode_data_chunks(data));
        files.put("S.rmp", encode_draw_chunks(draw));
        files.put("S.omp", encode_track_objects({TrackObject{3, 7, 1, 2, 3, 0, 90, 0, "cone", 4}}));
    }
};

class InMemory : public Stage {
protected:
    // A second Load writes its files over the same names and so replaces the stage. The memory
    // files are needed during the load; afterwards the tests look at the engine's global state.
    void Load(const MiniStage& s)
    {
        s.put(m_files);
        plat::ScopedFileAccess access(m_files);
        rceng_set_textured_objects(1);
        rceng_load_etappe("S");
    }
    plat::MemoryFiles m_files;
};
using InMemoryDeathTest = InMemory;

TEST_F(Stage, TheGeneratedStageLoadsWithoutA3DDevice)
{
    // The recorded calls are compared as a whole list below, so calls left from earlier must go
    // first.
    engine_seam_calls().clear();
    rceng_set_textured_objects(1);
    rceng_load_etappe((testsupport::product_dir() / "Game" / "E00").string().c_str());
    EXPECT_EQ(g_road.chunk_count(), 128);
    EXPECT_EQ(g_rails.size(), 256);
    EXPECT_EQ(g_driver_map.size(), 512);
    EXPECT_TRUE(Logged("loading chunk: 127\n"));
    EXPECT_TRUE(Logged(" loading etappe: "));
    // A progress step after each of the first four files, then every track-object record
    // handed on in file order.
    std::vector<std::string> expected = {"progress", "progress", "progress", "progress"};
    std::vector<engine_files::TrackObject> objects;
    ASSERT_FALSE(engine_files::decode_track_objects(
                     testsupport::read_bytes(testsupport::product_dir() / "Game" / "E00.omp"), "E00.omp", objects)
                     .has_value());
    for (const engine_files::TrackObject& o : objects)
        expected.push_back("track object " + std::to_string(o.type) + " " + o.model + " chunk " +
                           std::to_string(o.chunk));
    EXPECT_EQ(engine_seam_calls(), expected);
    for (int i = 0; i < 128; ++i) {
        const c_chunk& c = g_road.chunk(i);
        ASSERT_NE(c.m_map_object, nullptr) << i;
        EXPECT_EQ(get_physical_object_name(c.m_map_object), c.m_name);
        EXPECT_EQ(static_cast<std::uint32_t>(c.m_map_object->GetCollisionGroup()), g_road_collision_group);
    }
    EXPECT_EQ(g_road.chunk(0).m_triggers[0], 13);
    EXPECT_EQ(g_road.chunk(0).m_triggers[1], 14);
    EXPECT_EQ(g_road.chunk(64).m_triggers[0], 15);
    EXPECT_EQ(g_road.m_lists[kTriRoad].indices.size(), 128u * 6 * 6) << "four lanes and two shoulders a chunk";
    EXPECT_EQ(g_road.m_lists[kTriExtra].indices.size(), 6u);

    // Along the middle of every chunk, each lane and each shoulder: the chunk is found from
    // the one before, the road lies under the point facing up, and its height is the road's.
    for (int i = 0; i < 128; ++i) {
        const c_chunk& c = g_road.chunk(i);
        // The road is a ring: after chunk 127 comes chunk 0, so the last midpoint lies between
        // those two. For the same reason the search for chunk 0 starts from the wrapped index of
        // -1.
        const c_chunk& next = g_road.chunk((i + 1) % 128);
        for (float off : {-105.0f, -60.0f, -20.0f, 20.0f, 60.0f, 105.0f}) {
            const float x = (c.m_point.x + next.m_point.x) / 2 + c.m_lateral.x * off;
            const float z = (c.m_point.z + next.m_point.z) / 2 + c.m_lateral.z * off;
            ASSERT_EQ(g_road.find_chunk(rceng_wrap_chunk(i - 1), x, 0, z), i) << i << " " << off;
            int index = 0, kind = 0, triangle = 0;
            c.find_plane_under(x, 0, z, &index, &kind, &triangle);
            ASSERT_EQ(kind, 1) << i << " " << off;
            const float y = c.get_plane_height(x, 0, z, kind, triangle);
            EXPECT_NEAR(y, (c.m_point.y + next.m_point.y) / 2, 3.0f) << i;
        }
    }
}

TEST_F(InMemory, ChunksListsFramesAndRailWalls)
{
    MiniStage s(6);
    // This rail crosses the road along x instead of running beside it. Chunk 0 is left with rail 1
    // alone, so no other wall of that chunk can stop the balls thrown below.
    s.rails[1] = {0, 7, 0, 10, 2, 0}; // the second rail of chunk 0
    s.data[0].y = 50.0f;
    s.data[0].rails = {1};
    Load(s);
    ASSERT_EQ(g_road.chunk_count(), 6);
    const c_chunk& c = g_road.chunk(2);
    // Indices run on through all chunks, six to a plane. Before chunk 2 lie two chunks with one
    // road plane each, 2 * 6 = 12, and with two land planes each, 2 * 12 = 24. The end is one past
    // the last index, so 24 to 36 makes 4 triangles.
    EXPECT_EQ(c.m_road_first, 12);
    EXPECT_EQ(c.m_road_end, 18);
    EXPECT_EQ(c.m_land_first, 24);
    EXPECT_EQ(c.m_land_end, 36);
    EXPECT_EQ(c.get_triangle_count(kTriLand), 4);
    EXPECT_EQ(c.get_triangle_count(4), 0);
    EXPECT_NEAR(c.m_lateral.x, 1.0f, 1e-6f);
    EXPECT_NEAR(c.m_direction.z, 1.0f, 1e-6f);
    EXPECT_NEAR(c.m_up.y, 1.0f, 1e-6f);
    // The last chunk continues the one before it.
    EXPECT_EQ(g_road.chunk(5).m_direction.z, g_road.chunk(4).m_direction.z);
    EXPECT_EQ(g_driver_map[3].m_links[1], -1);
    EXPECT_EQ(g_driver_map[3].m_links[0], 5);
    EXPECT_EQ(g_driver_map[3].m_links[3], 1);
    EXPECT_TRUE(Logged("Currently loaded objects: 0 of 1\n"));
    EXPECT_EQ(engine_seam_calls().back(), "track object 7 cone chunk 3");
    // The rail wall of chunk 0 stands from x 0 to 10 along z 0, from 25 below to 100
    // above the chunk's entry height (50): a ball thrown along +z at x 5 stops at it, one
    // at x 15 flies on.
    const auto thrown = [](float x) {
        PhysicalObjectTemplate t;
        t.kit.name = "ball";
        t.kind = 1;
        t.wake = 1;
        t.collisionDetection = 1;
        t.SetCollisionGroup(static_cast<std::int32_t>(PhysicalWorld::GetUniqueCollisionID()));
        // Height 140 is inside the wall's span of 25 to 150, and z -5 is just in front of it. The
        // 25 steps of 0.02 make half a second, in which the free ball must cover more than 25
        // units.
        RealObject* ball = g_PhysicalWorld.CreateAndInitObject("RealObject", t, {x, 140.0f, -5.0f});
        ball->ApplyImpulse({x, 140.0f, -5.0f}, {0, 0, 100});
        for (int i = 0; i < 25; ++i)
            g_PhysicalWorld.Simulate(0.02f);
        return ball->GetPosition().z;
    };
    EXPECT_LT(thrown(5.0f), 0.0f);
    EXPECT_GT(thrown(15.0f), 20.0f);
    int index = 0, kind = 0, triangle = 0;
    g_road.chunk(1).find_plane_under(-20, 0, 150, &index, &kind, &triangle);
    EXPECT_EQ(kind, 0) << "land comes first";
    // The point sits on the diagonal that both triangles share, and the first one, 0,2,1, is
    // found. Its third index is vertex 1 at z0, coloured 0x00102030; the other triangle would give
    // vertex 2 and 0x00405060.
    EXPECT_EQ(g_road.chunk(1).get_triangle_color(kind, index), 0x00102030u) << "the third index's vertex";
    EXPECT_FLOAT_EQ(g_road.chunk(1).get_plane_height(-20, 0, 150, kind, triangle), 1.0f);
    EXPECT_FLOAT_EQ(g_road.chunk(1).get_plane_height(-20, 0, 150, 7, 0), 0.0f) << "the base plane";
    EXPECT_EQ(g_road.chunk(1).get_triangle_color(5, 0), 0x00FFFFFFu);
}

TEST_F(InMemory, SearchesOverNeighbouringChunks)
{
    MiniStage s(10);
    // Chunks 3 and 4 lose their planes (no triangle under their points).
    for (int i : {3, 4})
        for (auto& l : s.draw.chunks[static_cast<std::size_t>(i)].lists)
            l.clear();
    Load(s);
    // The chunk goes in as the start of the search and comes out as the one found or, on failure,
    // the last one tried. It has to be set again before each search.
    int chunk = 3, index = 0, kind = 0, triangle = 0;
    // A point on chunk 3's road: none there, none on 4; radius 1 tries 3, 4, 2.
    EXPECT_EQ(find_plane_near_chunk(&chunk, 1, 0, 0, 350, &index, &kind, &triangle), -1);
    EXPECT_EQ(chunk, 2);
    EXPECT_EQ(kind, -1);
    chunk = 3;
    EXPECT_EQ(find_plane_near_chunk(&chunk, 0, 0, 0, 350, &index, &kind, &triangle), -1);
    EXPECT_EQ(chunk, 3);
    // On chunk 5's road, searched from 4: found on 5.
    chunk = 4;
    EXPECT_GE(find_plane_near_chunk(&chunk, 1, 0, 0, 550, &index, &kind, &triangle), 0);
    EXPECT_EQ(chunk, 5);
    EXPECT_EQ(kind, 1);

    // The triangle search takes the smallest vertical distance, first found on ties.
    CTriangle t;
    chunk = 0;
    // The return value is the list that was hit, not an index. The point lies on the road quad's
    // diagonal, so both triangles are equally near.
    EXPECT_EQ(find_triangle_near_chunk(&chunk, 2, D3DVECTOR{0, 5, 50}, &t), kTriRoad);
    EXPECT_EQ(chunk, 0);
    EXPECT_FLOAT_EQ(t.m_Normal.y, 1.0f);
    chunk = 3;
    EXPECT_EQ(find_triangle_near_chunk(&chunk, 0, D3DVECTOR{0, 5, 350}, &t), -1);
    EXPECT_EQ(chunk, 3);
    chunk = 0;
    // Chunk 9 covers z 900 to 1000. From chunk 0 the search reaches it by going back across the
    // start of the ring.
    EXPECT_EQ(find_triangle_near_chunk(&chunk, 2, D3DVECTOR{-20, 5, 950}, &t), kTriLand) << "chunk N-1 is searched";
    EXPECT_EQ(chunk, 9);
    // One road quad makes triangles 0 and 1, so 2 is the first past the end. The lists are
    // numbered 0 to 3, so 4 names none.
    EXPECT_TRUE(g_road.chunk(0).get_triangle(1, kTriRoad, &t));
    EXPECT_FALSE(g_road.chunk(0).get_triangle(2, kTriRoad, &t));
    EXPECT_FALSE(g_road.chunk(0).get_triangle(0, 4, &t));
}

// The search under a point answers for the stage loaded last, also when a stage of the same
// list sizes replaces one with other corners.
TEST_F(InMemory, TheSearchUnderAPointFollowsTheStageLoadedLast)
{
    MiniStage narrow(4);
    Load(narrow);
    CTriangle t;
    int chunk = 0;
    EXPECT_EQ(find_triangle_near_chunk(&chunk, 1, D3DVECTOR{-20, 5, 50}, &t), kTriLand);

    // The road now spans the land's place; the land lies beyond it. Same counts of every list.
    MiniStage wide(4);
    // The road's -10..10 becomes -30..30, and the land moves from 10..30 to 50..70 on each side.
    // At x -20 the answer must change from land to road, while a search structure kept from the
    // first load would still say land.
    for (DrawChunk& d : wide.draw.chunks) {
        for (PlaneVertex& v : d.lists[kRoadPlanes][0].vertices)
            v.x *= 3.0f;
        for (Plane& p : d.lists[kLandPlanes])
            for (PlaneVertex& v : p.vertices)
                v.x += v.x < 0 ? -40.0f : 40.0f;
    }
    Load(wide);
    chunk = 0;
    EXPECT_EQ(find_triangle_near_chunk(&chunk, 1, D3DVECTOR{-20, 5, 50}, &t), kTriRoad);
    int index = 0, kind = 0, triangle = 0;
    g_road.chunk(0).find_plane_under(-20, 0, 50, &index, &kind, &triangle);
    EXPECT_EQ(kind, 1) << "the road";
    g_road.chunk(0).find_plane_under(-60, 0, 50, &index, &kind, &triangle);
    EXPECT_EQ(kind, 0) << "the land";
}

TEST(RoadGeometry, PointInTriangleNeedsAnUpwardTriangle)
{
    // The order a, b, c turns from +z to +x and gives a normal along +y; swapping b and c turns it
    // down. The last point fails because the edge from b to c is where x + z is 1, and 0.8 + 0.8
    // is past it.
    const D3DVECTOR a{0, 0, 0}, b{0, 0, 1}, c{1, 0, 0};
    EXPECT_TRUE(point_in_triangle_xz({0.2f, 0, 0.2f}, a, b, c));
    EXPECT_FALSE(point_in_triangle_xz({0.2f, 0, 0.2f}, a, c, b));
    EXPECT_TRUE(point_in_triangle_xz({0.0f, 0, 0.5f}, a, b, c)) << "an edge is inside";
    EXPECT_FALSE(point_in_triangle_xz({0.8f, 0, 0.8f}, a, b, c));
}

TEST_F(Stage, WindowsStayInsideTheRoad)
{
    // The windows need just a chunk count, so no stage is loaded.
    alloc_road_for_tests(100);
    struct Case {
        bool start_and_end;
        int chunk, count;
        bool two;
        int f1, l1, f2, l2;
    };
    // A window across the road's end splits into f1..l1 and f2..l2, both inclusive. The first
    // function looks ahead: 98 and 5 give 98..99 and, from 98 + 5 - 100, 0..3. The second looks
    // both ways: 1 and 3 span -2..4, which gives 98..99 and 0..4. A count of 70 is cut to 49 on
    // each side, so 50 gives 1..99.
    for (const Case& c : {
             Case{true, 98, 5, true, 98, 99, 0, 3}, Case{true, 10, 5, false, 10, 15, 0, 101},
             Case{true, 100, 0, true, 99, 99, 0, 0},
             Case{true, 10, 500, true, 10, 99, 0, 9}, // never past the road: 99 chunks ahead
             Case{false, 1, 3, true, 98, 99, 0, 4}, Case{false, 98, 3, true, 95, 99, 0, 1},
             Case{false, 50, 3, false, 47, 53, 0, 0}, Case{false, 50, 70, false, 1, 99, 0, 0}, // at most the whole road
         }) {
        SCOPED_TRACE(std::to_string(c.chunk) + " " + std::to_string(c.count));
        int f1 = 0, l1 = 0, f2 = 0, l2 = 0;
        const bool two = c.start_and_end ? calc_start_and_end_chunk(c.chunk, c.count, &f1, &l1, &f2, &l2)
                                         : calc_chunk_window(c.chunk, c.count, &f1, &l1, &f2, &l2);
        EXPECT_EQ(two, c.two);
        EXPECT_EQ(f1, c.f1);
        EXPECT_EQ(l1, c.l1);
        // For calc_chunk_window the second range is not checked when the window is in one piece,
        // so a caller has to look at the return value before using f2 and l2.
        if (c.two || c.start_and_end) {
            EXPECT_EQ(f2, c.f2);
            EXPECT_EQ(l2, c.l2);
        }
    }
}

TEST_F(InMemoryDeathTest, CorruptStagesEndInATextNamingTheFile)
{
    struct Case {
        const char* what;
        // A case either changes the stage before it is encoded or puts a raw file that takes the
        // place of the encoded one.
        std::function<void(MiniStage&, plat::MemoryFiles&)> spoil;
        // Used as part of a regular expression, so brackets and dots are escaped.
        std::string text;
    };
    // Six chunks have 12 rails and 12 waypoints, numbered 0 to 11, so rail 12 is the first past
    // the table. Raw counts are little-endian: 0, 0, 0, 0x40 is 0x40000000, or 1073741824.
    const std::vector<Case> cases = {
        {"negative rail count",
         [](MiniStage&, plat::MemoryFiles& f) {
             f.put("S.cmp", {0xFF, 0xFF, 0xFF, 0xFF});
         },
         "Illegal record count \\(-1\\) in file S\\.cmp"},
        {"huge waypoint count",
         [](MiniStage&, plat::MemoryFiles& f) {
             f.put("S.dmp", {0, 0, 0, 0x40});
         },
         "Illegal record count \\(1073741824\\) in file S\\.dmp"},
        {"13 rails", [](MiniStage& s, plat::MemoryFiles&) { s.data[1].rails.assign(13, 0); },
         "Too many rails \\(13\\) of max \\(12\\) in file S\\.pmp"},
        {"index 4", [](MiniStage& s, plat::MemoryFiles&) { s.draw.chunks[2].lists[kLandPlanes][1].indices[0] = 4; },
         "Plane index 4 outside 0\\.\\.3 in file S\\.rmp"},
        {"rail past the table", [](MiniStage& s, plat::MemoryFiles&) { s.data[1].rails = {12}; },
         "Rail 12 of chunk 1 outside the 12 rails in file S\\.pmp"},
        {"waypoint past the table", [](MiniStage& s, plat::MemoryFiles&) { s.data[4].right = {-1}; },
         "Waypoint -1 of chunk 4 outside the 12 waypoints in file S\\.pmp"},
        {"counts differ", [](MiniStage& s, plat::MemoryFiles&) { s.draw.chunks.pop_back(); },
         "Data-chunk count does not match draw-chunk count 5 \\(draw\\) !=6 \\(data\\)"},
        {"1 MiB draw file",
         [](MiniStage&, plat::MemoryFiles& f) { f.put("S.rmp", stage_samples::megabyte_draw_file()); },
         "Illegal record count \\(262141\\) in file S\\.rmp"},
        {"1 MiB draw file cut inside a chunk",
         [](MiniStage&, plat::MemoryFiles& f) { f.put("S.rmp", stage_samples::megabyte_cut_draw_file()); },
         "Record 137 of 65000 is cut off by the end of file S\\.rmp"},
        {"missing file", [](MiniStage&, plat::MemoryFiles& f) { f.remove("S.omp"); },
         "File open failed for file S\\.omp"},
    };
    for (const Case& c : cases) {
        MiniStage s(6);
        // This set starts empty and holds replacements alone, so the missing file is dropped by
        // name from the full set inside the child.
        plat::MemoryFiles files;
        c.spoil(s, files);
        // The loader ends the process on a corrupt stage, so each case runs in a child process
        // whose exit code and error output are checked. The engine state of the test process stays
        // untouched.
        EXPECT_EXIT(
            {
                plat::MemoryFiles all;
                s.put(all);
                for (const char* ext : {"cmp", "dmp", "pmp", "rmp", "omp"}) {
                    const std::string name = std::string("S.") + ext;
                    if (const auto* spoilt = files.find(name))
                        all.put(name, *spoilt);
                }
                if (std::string(c.what) == "missing file")
                    all.remove("S.omp");
                plat::ScopedFileAccess access(all);
                rceng_set_textured_objects(1);
                rceng_load_etappe("S");
            },
            ::testing::ExitedWithCode(1), "Fout: .*" + c.text)
            << c.what;
    }
}

TEST_F(Stage, SurfaceGridsDefaultsRowsAndClampedLookups)
{
    fs::create_directories("Ini");
    testsupport::write_text("Ini/empty.ini", "");
    CSurfaceGrid g;
    // An empty file gives the defaults, a size of 16 and rows of zeros, and Load writes them back
    // to the file. The name is passed without its folder, Ini.
    EXPECT_EQ(g.Load("empty.ini"), 16);
    EXPECT_EQ(g.GetValue(0.5f, 0.5f), 0);
    const std::string written = testsupport::read_text("Ini/empty.ini");
    EXPECT_NE(written.find("GridSize=16"), std::string::npos) << written;
    EXPECT_NE(written.find("Row15=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"), std::string::npos) << written;

    // Row00 mixes both separators and has an empty place between two commas, which is skipped, so
    // it yields 1, 2, 3, 4. The 300 in Row01 keeps its low 8 bits: 300 - 256 = 44.
    testsupport::write_text("Ini/four.ini", "[Properties]\nGridSize=4\n[SurfaceGrid]\nRow00=1;2,,3;4\n"
                                            "Row01=300,5,6,7\nRow02=0,0,0,0\nRow03=8,9,10,11\n");
    CSurfaceGrid f;
    EXPECT_EQ(f.Load("four.ini"), 4);
    struct Case {
        float u, v;
        int value;
    };
    // u picks the column and v the row, each multiplied by the grid size and cut to a whole
    // number: 0.999 * 4 = 3.996 gives 3. Results outside 0..3 are held at the edge, so 1.0 also
    // gives 3 and -0.5 gives 0.
    for (const Case& c : {Case{0, 0, 1}, Case{0.25f, 0, 2}, Case{0.5f, 0, 3}, Case{0.999f, 0, 4}, Case{1.0f, 0, 4},
                          Case{0, 0.25f, 44}, Case{1.0f, 1.0f, 11}, Case{-0.5f, 0.8f, 8}})
        EXPECT_EQ(f.GetValue(c.u, c.v), c.value) << c.u << " " << c.v;

    // Rows 1 to 3 are left out and take the default row of 16 zeros. That does not match a size of
    // 4, so Load has to throw.
    testsupport::write_text("Ini/short.ini", "[Properties]\nGridSize=4\n[SurfaceGrid]\nRow00=1,2,3,4\n");
    CSurfaceGrid s;
    try {
        s.Load("short.ini");
        ADD_FAILURE() << "a missing row of 16 default values passed";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("tokens.Count() == m_GridSize"), std::string::npos) << e.what();
    }

    // The engine loads the generated stage's grids by their texture names.
    for (int t = 1; t <= 4; ++t) {
        const std::string name = "E00_RD" + std::to_string(t) + ".ini";
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / name, fs::path("Ini") / name);
    }
    // The names are those of textures, and the grids come from .ini files of the same name.
    // E00_RD4 is given third and shows up in m_grids[2], so the slot follows the argument and not
    // the number in the name.
    rceng_init_surface("E00_RD1.TGA", "E00_RD2.TGA", "E00_RD4.TGA", "E00_RD3.TGA");
    EXPECT_EQ(g_road.m_grids[0].GetValue(1.0f, 0.0f), 1);
    EXPECT_EQ(g_road.m_grids[2].GetValue(0.5f, 0.5f), 4);
}

TEST(Rails, HeadingsAndLengths)
{
    plat::MemoryFiles files;
    files.put("r.cmp", encode_rails({{0, 0, 0, 0, 5, 10}, {0, 0, 0, 10, 0, 0}, {0, 0, 0, 0, 9, 0}}));
    plat::ScopedFileAccess access(files);
    load_rails("r.cmp");
    ASSERT_EQ(g_rails.size(), 3);
    // Length and heading use x and z alone: the extent 0, 5, 10 has length 10, not 11.18. Heading
    // 0 points along +z, and +x gives -1024, so a quarter turn is 1024 units.
    EXPECT_FLOAT_EQ(g_rails[0].m_length, 10.0f);
    EXPECT_NEAR(g_rails[0].m_heading, 0.0f, 1e-3f);
    EXPECT_NEAR(g_rails[1].m_heading, -1024.0f, 1e-3f);
    EXPECT_EQ(g_rails[2].m_length, 0.0f);
    EXPECT_EQ(g_rails[2].m_heading, 0.0f) << "no x/z extent: heading 0";
    EXPECT_EQ(g_rails[2].m_matrix._11, 1.0f);
}

} // namespace
