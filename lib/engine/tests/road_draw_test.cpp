// The road drawn through the recording backend: one indexed call per list and range, the
// counters, and the texture set only in textured mode and only when it changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dx3d_core/d3dmath.hpp"
#include "engine/models.hpp"
#include "engine/obj_main.hpp"
#include "engine/object_loop.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/texture_cache.hpp"
#include "engine_files/stage_files.hpp"
#include "engine_fixture.hpp"
#include "physics/world.hpp"
#include "plat/file_access.hpp"
#include "stage.hpp"

using namespace engine_files;

namespace {

// A straight road of n chunks: per chunk a road quad, two land quads, a rail quad.
void PutRoad(plat::MemoryFiles& files, int n)
{
    // Four corners at height 0 and two triangles, so each quad adds 4 vertices and 6 indices; the
    // counts expected of the draw calls are built from these two numbers.
    const auto quad = [](float x0, float x1, float z0, float z1) {
        Plane p;
        p.vertices = {PlaneVertex{x0, 0, z0, 0, 0, 0}, PlaneVertex{x1, 0, z0, 0.5f, 0, 0},
                      PlaneVertex{x1, 0, z1, 0.5f, 0.5f, 0}, PlaneVertex{x0, 0, z1, 0, 0.5f, 0}};
        p.indices = {0, 2, 1, 0, 3, 2};
        return p;
    };
    std::vector<DataChunk> data;
    DrawFile draw;
    // The chunk data and the draw lists go into separate files but describe the same chunks, so
    // each pass adds one entry to both.
    for (int i = 0; i < n; ++i) {
        const float z0 = 10.0f * static_cast<float>(i);
        DataChunk c;
        c.z = z0;
        data.push_back(c);
        DrawChunk d;
        d.lists[kRoadPlanes] = {quad(-5, 5, z0, z0 + 10)};
        d.lists[kLandPlanes] = {quad(-20, -5, z0, z0 + 10), quad(5, 20, z0, z0 + 10)};
        d.lists[kRailPlanes] = {quad(5, 6, z0, z0 + 10)};
        draw.chunks.push_back(d);
    }
    // The five files share the stem R, the name Load passes to rceng_load_etappe. Rails, driver
    // map and track objects are there but empty.
    files.put("R.cmp", encode_rails({}));
    files.put("R.dmp", encode_driver_map({}));
    files.put("R.pmp", encode_data_chunks(data));
    files.put("R.rmp", encode_draw_chunks(draw));
    files.put("R.omp", encode_track_objects({}));
}

class RoadDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        d3d_init_math(4096);
        PhysicalWorld::ResetUniqueCollisionIDs();
        g_alpha_objects.count = 0;
    }
    // Starts the engine, loads the road and opens a scene, in that order. Each test calls it
    // first, because TearDown closes the scene and ends the engine. The recorder is cleared last,
    // so that counts hold only what the test itself draws.
    void Load(int textured, const int (&textures)[4])
    {
        rceng_init_engine(8, textures[0], textures[1], textures[2], textures[3]);
        PutRoad(m_files, 20);
        // The memory files stand in for the disk only until Load returns, which covers the stage
        // being read.
        plat::ScopedFileAccess access(m_files);
        rceng_set_textured_objects(textured);
        rceng_load_etappe("R");
        ASSERT_EQ(d3d_device.begin_scene(), plat::D3D_OK);
        m_stage.rec->clear();
    }
    void TearDown() override
    {
        d3d_device.end_scene();
        rceng_exit_engine();
        engine_test::forget_physics_world();
    }
    std::size_t Draws() const { return m_stage.rec->count("DrawIndexedPrimitive"); }
    // The space after the 1 keeps other states that begin with the same digit, such as 14, out of
    // the count.
    std::size_t TextureSets() const { return m_stage.rec->count("SetRenderState 1 "); }

    dx3d_test::Stage m_stage;
    plat::MemoryFiles m_files;
};

TEST_F(RoadDraw, OneCallPerListAndRange)
{
    Load(1, {0, 1, 2, 3});
    g_road.draw(10, 5); // chunks 10 to 15
    EXPECT_EQ(Draws(), 3u) << "road, land and rail; no extra planes";
    // Six chunks of 6 road, 12 land and 6 rail indices make 144 indices, or 48 triangles.
    EXPECT_EQ(g_road.m_drawn_indices, 6 * (6 + 12 + 6));
    EXPECT_EQ(g_road.m_drawn_triangles, g_road.m_drawn_indices / 3);
    const auto draws = m_stage.rec->calls_starting("DrawIndexedPrimitive");
    // The vertex count is that of the whole list, 20 chunks of 4 = 80, while the index count
    // covers only the range, 6 chunks of 6 = 36.
    EXPECT_EQ(draws[0], "DrawIndexedPrimitive 4 2 80 36") << "the road list's vertices, six chunks' indices";
    // The world transform is set before the road, once a range.
    EXPECT_EQ(m_stage.rec->count("SetTransform 1"), 1u);

    // At chunk N-2 with 5: chunks 18-19 and 0-3, two calls per list.
    m_stage.rec->clear();
    // 18 + 5 = 23 runs past the last chunk and wraps to 3. A range of indices must be contiguous,
    // so it is split at the end of the table.
    g_road.draw(18, 5);
    EXPECT_EQ(Draws(), 6u);
    EXPECT_EQ(g_road.m_drawn_indices, 6 * (6 + 12 + 6));
    // A count larger than the road draws each chunk once, never past the table.
    m_stage.rec->clear();
    g_road.draw(3, 500);
    EXPECT_LE(Draws(), 8u);
    // 20 chunks of 24 indices make 480, so no chunk is drawn twice although 500 were asked for.
    EXPECT_EQ(g_road.m_drawn_indices, 20 * (6 + 12 + 6));
}

TEST_F(RoadDraw, TexturesOnlyInTexturedModeAndOnlyOnChange)
{
    Load(1, {4, 4, 4, 4}); // one texture for every list: set once
    g_road.draw(0, 3);
    EXPECT_EQ(TextureSets(), 1u);
    g_road.draw(5, 3);
    // The recorder was not cleared between the two draws, so a total of 1 means the second one
    // found its texture already set.
    EXPECT_EQ(TextureSets(), 1u);
    rceng_set_textured_objects(0); // outside textured mode the caller's texture stays
    m_stage.rec->clear();
    g_road.draw(5, 3);
    EXPECT_EQ(TextureSets(), 0u);
    EXPECT_EQ(Draws(), 3u);
}

int g_shadows = 0;

using ModelTableDeathTest = RoadDraw;

TEST_F(ModelTableDeathTest, ModelsAreLoadedOnceAndTheTableIsBounded)
{
    Load(1, {0, 1, 2, 3});
    // The tests below count table entries, so the table has to start empty.
    reset_model_table_for_tests();
    const int tex = d3d_add_texture("tex64.tga", 64);
    ASSERT_GE(tex, 0);
    EXPECT_EQ(find_texture_by_name("TEX64.PCX"), tex) << "the name less its extension, any case";
    // Only the characters given are compared, so a short name also finds a texture whose name
    // merely begins with it.
    EXPECT_EQ(find_texture_by_name("tex"), tex) << "a short name is compared whole";
    EXPECT_EQ(find_texture_by_name("road.tga"), -1);
    EXPECT_EQ(get_texture_by_name("Tex64.bmp", 1, 1, 64), tex);

    int mesh = -1, texture = -1;
    EXPECT_EQ(get_mesh_and_texture("Cone", "tex64.tga", "cube.d3d", &mesh, &texture, 1, 1, 64), 1);
    EXPECT_GE(mesh, 0);
    EXPECT_EQ(texture, tex);
    int again = -1, again_texture = -1;
    // The model name alone decides, in any case of letters; the texture and mesh files named here
    // are ignored.
    get_mesh_and_texture("CONE", "other.tga", "quad.d3d", &again, &again_texture, 1, 1, 64);
    EXPECT_EQ(again, mesh) << "the first call decides the model";
    EXPECT_EQ(again_texture, tex);
    EXPECT_EQ(d3d_find_mesh("quad.d3d"), -1) << "nothing else was loaded";

    // 127 characters is the longest name accepted. This model takes the second entry of the table,
    // after "Cone".
    const std::string longest(127, 'm');
    get_mesh_and_texture(longest.c_str(), "tex64.tga", "cube.d3d", &again, &again_texture, 1, 1, 64);
    EXPECT_EQ(again, mesh) << "a model of the same mesh file shares the mesh";
    EXPECT_EXIT(
        get_mesh_and_texture(std::string(128, 'm').c_str(), "tex64.tga", "cube.d3d", &again, &again_texture, 1, 1, 64),
        ::testing::ExitedWithCode(1), "Model name longer than 127 characters");
    // Entries 0 and 1 are taken, so counting from 2 fills the table exactly.
    for (int i = 2; i < kMaxModels; ++i)
        get_mesh_and_texture(("model" + std::to_string(i)).c_str(), "tex64.tga", "cube.d3d", &again, &again_texture, 1,
                             1, 64);
    // The search comes before the check for room, so a known name still works when the table is
    // full.
    get_mesh_and_texture("cone", "x.tga", "x.d3d", &again, &again_texture, 1, 1, 64); // found, not added
    EXPECT_EXIT(get_mesh_and_texture("one more", "tex64.tga", "cube.d3d", &again, &again_texture, 1, 1, 64),
                ::testing::ExitedWithCode(1), "Error during object loading\\. \\(obj_mstx\\):");
    reset_model_table_for_tests();
}

TEST_F(RoadDraw, ObjectsDrawnInTheirChunksAlphaOnesLast)
{
    Load(0, {0, 1, 2, 3});
    const int cube = d3d_load_mesh(MESH_TYPE_LVERTEX, "cube.d3d");
    const int quad = d3d_load_mesh(MESH_TYPE_LVERTEX, "quad.d3d");
    const auto at = [](int mesh, int chunk) {
        const int i = add_main_object_mesh(0, 0, 10.0f * static_cast<float>(chunk), 0, 0, 0, mesh, -1, nullptr, 0, 0);
        main_objects[i].m_chunk = chunk;
        return i;
    };
    // Placed first in the table, so drawing it after the solid cubes cannot be a result of table
    // order.
    const int glass = at(quad, 11);
    d3d_get_object(main_objects[glass].m_object3d).alpha = 1;
    const int solid = at(cube, 12);
    const int hidden = at(cube, 13);
    main_objects[hidden].m_drawn = 0;
    at(cube, 17); // outside chunks 10 to 15
    const int shadowed = at(cube, 14);
    // Still drawn, but without the draw callback. That leaves the solid cube as the only one to
    // raise the count, as the two alpha quads do not raise it either.
    main_objects[shadowed].m_shadow = 0;
    const int glass3 = at(quad, 15);
    d3d_get_object(main_objects[glass3].m_object3d).alpha = 3;
    rceng_set_draw_callback([](int) { ++g_shadows; });
    g_shadows = 0;

    // A sub-object placed 5 above its owner.
    main_objects[solid].add_sub_object_mesh(solid, cube, -1, 0, 5, 0, 0, 0, 0);
    c_3dobject& sub = d3d_get_object(main_objects[solid].get_sub_object(0));
    // The sub-object's own placement has to be in its matrix before the draw combines it with the
    // owner's.
    sub.update_matrix();

    draw_main_objects(10, 5);
    const auto& calls = m_stage.rec->calls;
    std::vector<std::string> order;
    for (const std::string& c : calls)
        if (c.rfind("DrawIndexedPrimitive", 0) == 0 || c.rfind("SetRenderState 14 ", 0) == 0)
            order.push_back(c);
    const std::string cube_draw = "DrawIndexedPrimitive 4 2 24 36", quad_draw = "DrawIndexedPrimitive 4 2 4 6";
    // The three cubes are the solid one, its sub-object and the one without a shadow. State 14 is
    // Direct3D's depth-write switch: off for the mode 1 quad, on for the mode 3 quad, and on at
    // the end so that later drawing writes depth.
    EXPECT_EQ(order, (std::vector<std::string>{cube_draw, cube_draw, cube_draw, "SetRenderState 14 0", quad_draw,
                                               "SetRenderState 14 1", quad_draw, "SetRenderState 14 1"}));
    EXPECT_EQ(g_shadows, 1);
    EXPECT_EQ(get_drawn_triangle_count(), 3 * 12 + 2 * 2);
    // The vertex counter adds indices, 36 for a cube that has only 24 vertices, so the total is
    // 108 + 12 = 120.
    EXPECT_EQ(get_drawn_vertex_count(), 3 * 36 + 2 * 6);
    // The list is emptied once drawn; otherwise the next frame would draw these quads again.
    EXPECT_EQ(g_alpha_objects.count, 0);
    // The sub-object's matrix is its placement times its owner's.
    EXPECT_FLOAT_EQ(sub.world._42, 5.0f);
    // The owner stands in chunk 12 at z = 120 and height 0, so the sub-object's offset of 5 shows
    // in y and the owner's place in z.
    EXPECT_FLOAT_EQ(sub.world._43, 120.0f);
    EXPECT_TRUE(m_stage.log().find("drawing normal\n") != std::string::npos);
}

} // namespace

namespace {

TEST_F(RoadDraw, ObjectsCopyTheirCachedPictureInBeforeTheyAreDrawn)
{
    Load(1, {0, 1, 2, 3});
    reset_texture_cache_for_tests();
    const int cube = d3d_load_mesh(MESH_TYPE_LVERTEX, "cube.d3d");
    const int base = d3d_add_texture("tex64", -1);
    const int member = d3d_add_texture_mode4("keyed", -1);
    // Both textures share the video texture of the base, so only one of the two pictures can be in
    // it at a time.
    texture_cache_fill_pipeline(0, base);
    ASSERT_TRUE(texture_cache_add_to_pipeline(0, member));
    const auto at = [&](int texture, int chunk) {
        const int i =
            add_main_object_mesh(0, 0, 10.0f * static_cast<float>(chunk), 0, 0, 0, cube, texture, nullptr, 0, 0);
        main_objects[i].m_chunk = chunk;
        return i;
    };
    at(member, 11);
    at(member, 12);
    at(base, 13);
    // A damaged copy draws without asking the cache.
    const int damaged = at(member, 14);
    // It names the member texture while the base picture is in, so asking the cache would show as
    // one more copy before the last draw.
    main_objects[damaged].m_damaged_copy = cube;
    main_objects[damaged].m_damage_mesh = cube;

    m_stage.rec->clear();
    draw_main_objects(10, 5);
    // A copy from the member's memory texture into the base's video texture is noted as "member
    // in", any other copy as "base in". The second member object needs no copy because its picture
    // is still in, and the base object has to bring its own back.
    std::vector<std::string> order;
    for (const std::string& c : m_stage.rec->calls)
        if (c.rfind("DrawIndexedPrimitive", 0) == 0)
            order.push_back("draw");
        else if (c.rfind("LoadTexture", 0) == 0)
            order.push_back(c == "LoadTexture " + std::to_string(d3d_get_texture(base)->video_texture) + " " +
                                        std::to_string(d3d_get_texture(member)->memory_texture)
                                ? "member in"
                                : "base in");
    EXPECT_EQ(order, (std::vector<std::string>{"member in", "draw", "draw", "base in", "draw", "draw"}));
    reset_texture_cache_for_tests();
}

} // namespace
