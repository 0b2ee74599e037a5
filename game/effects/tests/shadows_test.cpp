// The shadows on the recording 3D device: the player's car's projected shadow covers its
// outline once, in one chunk or across a chunk border, at half-alpha black with the shadow
// texture between z bias 1 and 0; the quad shadow of another object lies on the road in
// the grey of its light within 5 chunks of the player; a shadow mesh that is not a quad
// ends the game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dx3d/texture.hpp"
#include "effects_fixture.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/cars/trailers.hpp"
#include "game/effects/shadows.hpp"

namespace {

using gametest::EffectsCalls;

// Fixture that puts shadows on the stage of EffectsCalls and reads them back from the recorder. A
// test gives an object a shadow from ShadowObject(), draws either a whole Frame() or one call
// between begin_scene and end_scene, then inspects m_Recorder->draws. Pieces() picks out the
// projected shadow by its colour, Area() measures a piece and Outline() gives the ground corners
// to compare with. Tests that call a drawing function directly clear the recorder first and switch
// keep_draws on for that call alone, so earlier draws are not counted.
class ShadowCalls : public EffectsCalls {
protected:
    void SetUp() override
    {
        EffectsCalls::SetUp();
        m_ShadowAnim = LoadAnimation("ANIMGEN.INI", "S_SHADOW");
        init_shadow_handler();
    }
    // The trailer list outlives a test, so it is emptied here; a record left behind could make an
    // object of the next test count as a trailer. Both resets come before the base class takes its
    // own stage down.
    void TearDown() override
    {
        rceng_set_draw_callback(nullptr);
        trailer_records().clear();
        EffectsCalls::TearDown();
    }
    // Adds a new 3D object on each call, so every main object given a shadow owns a separate one.
    int ShadowObject() { return d3d_add_object_anim(m_ShadowAnim, 0); }

    // The projected shadow's pieces of the last frame.
    std::vector<plat::RecordedDraw> Pieces() const
    {
        // A draw counts as a piece when its first vertex has kShadowColour. A quad shadow takes
        // the grey of its object's light instead, which is how the tests tell the two kinds apart.
        std::vector<plat::RecordedDraw> out;
        for (const plat::RecordedDraw& d : m_Recorder->draws)
            if (!d.vertices.empty() && d.vertices[0].color == kShadowColour)
                out.push_back(d);
        return out;
    }
    // The area of a piece seen from above.
    static double Area(const plat::RecordedDraw& d)
    {
        // Shoelace sum over x and z; height is ignored. The modulo joins the last vertex to the
        // first, and fabs makes the winding irrelevant. For the corners (0,0), (4,0), (4,2), (0,2)
        // the terms are 0, 8, 8, 0, so the area is 16 / 2 = 8. The vertices must run around the
        // edge, as those of a fan do.
        double a = 0;
        for (std::size_t i = 0; i < d.vertices.size(); ++i) {
            const plat::D3DLVERTEX& p = d.vertices[i];
            const plat::D3DLVERTEX& q = d.vertices[(i + 1) % d.vertices.size()];
            a += static_cast<double>(p.x) * q.z - static_cast<double>(q.x) * p.z;
        }
        return std::fabs(a) / 2;
    }
    // The car's bottom outline: its mesh's corners 0, 1, 5 and 4 in the world.
    std::vector<D3DVECTOR> Outline(int car) const
    {
        // The corners are read from the bounds, so these are computed first.
        c_mesh& m = d3d_get_mesh(main_objects[car].get_mesh());
        m.compute_bounds();
        std::vector<D3DVECTOR> out;
        for (int k : {0, 1, 5, 4}) {
            D3DVECTOR p;
            d3d_transform_point(p, m.bounds.corners[k], d3d_get_object(main_objects[car].m_object3d).world);
            out.push_back(p);
        }
        return out;
    }
    // Moves the car along its chunk's direction by `t`.
    static void Move(int car, float t)
    {
        // Changes the matrix and the position together. The step equals `t` units of length as
        // long as m_direction has length 1, which the distances from to_line rely on as well.
        c_3dobject& o = d3d_get_object(main_objects[car].m_object3d);
        const c_chunk& c = g_road.chunk(main_objects[car].m_chunk);
        o.world._41 += t * c.m_direction.x;
        o.world._42 += t * c.m_direction.y;
        o.world._43 += t * c.m_direction.z;
        // The object's own place too, from which its drawing rebuilds the matrix.
        o.position.x = o.world._41;
        o.position.y = o.world._42;
        o.position.z = o.world._43;
    }
    std::uint32_t TextureHandle(const char* name)
    {
        return d3d_texture_handle(particle_animations().find_texture_index(name));
    }

    int m_ShadowAnim = -1;
};

// Compares the summed area of the pieces with the area of the car's outline: a chunk left out
// would make the sum too small, a chunk drawn twice too large. The car is placed first inside one
// chunk, then astride the border to the next.
TEST_F(ShadowCalls, TheCarsShadowCoversItsOutlineOnceInOneChunkAndAcrossABorder)
{
    const int car = Car();
    main_objects[car].m_shadow = ShadowObject();
    Camera(Beside(car, 0.0f, 30.0f, -60.0f), Beside(car, 0.0f, 0.0f, 0.0f));
    const c_mesh& mesh = d3d_get_mesh(main_objects[car].get_mesh());
    // Width times depth in the mesh's own axes: corners 0 and 1 differ in x, corners 0 and 4 in z.
    // It can stand for the area on the ground because the car is neither scaled nor noticeably
    // tilted; the 3% tolerance below takes up the rest.
    const double outline = (mesh.bounds.corners[1].x - mesh.bounds.corners[0].x) *
                           static_cast<double>(mesh.bounds.corners[4].z - mesh.bounds.corners[0].z);
    const int chunk = main_objects[car].m_chunk;
    const c_chunk& here = g_road.chunk(chunk);
    const c_chunk& next = g_road.chunk(chunk + 1);
    // The car's middle halfway along its chunk, then on the next chunk's entry line.
    const auto to_line = [&](const D3DVECTOR& p) {
        // Signed distance from the car's origin to `p` along this chunk's direction. The matrix is
        // read at each call, so the second Move starts from where the first one left the car.
        const D3DMATRIX& w = d3d_get_object(main_objects[car].m_object3d).world;
        return (p.x - w._41) * here.m_direction.x + (p.y - w._42) * here.m_direction.y +
               (p.z - w._43) * here.m_direction.z;
    };
    Move(car, to_line(here.m_point) + 60.0f);

    for (const bool across : {false, true}) {
        if (across)
            Move(car, to_line(next.m_point));
        std::vector<int> chunks;
        for (const D3DVECTOR& p : Outline(car))
            chunks.push_back(g_road.find_chunk(chunk, p.x, p.y, p.z));
        // unique drops only neighbouring duplicates, hence the sort: corners in chunks 8, 7, 8, 7
        // become 7, 7, 8, 8 and then 7, 8. The count proves that the car really stands where the
        // case needs it before anything is drawn.
        std::sort(chunks.begin(), chunks.end());
        chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());
        ASSERT_EQ(chunks.size(), across ? 2u : 1u) << "the corners' chunks";

        Frame();
        const std::vector<plat::RecordedDraw> pieces = Pieces();
        ASSERT_FALSE(pieces.empty()) << across;
        double area = 0;
        int before = 0, after = 0;
        for (const plat::RecordedDraw& d : pieces) {
            area += Area(d);
            EXPECT_EQ(d.prim, plat::D3DPT_TRIANGLEFAN);
            EXPECT_EQ(d.texture, TextureHandle("S_SHADOW.PCX"));
            EXPECT_TRUE(d.alpha_blend);
            EXPECT_EQ(d.src_blend, plat::D3DBLEND_SRCALPHA);
            EXPECT_EQ(d.dest_blend, plat::D3DBLEND_INVSRCALPHA);
            // The car's matrix carries its place on the road, so a zero translation here means the
            // vertices already hold world coordinates. Area() and the side test below depend on
            // that.
            EXPECT_EQ(d.world._41, 0.0f) << "drawn in world axes";
            float cx = 0, cz = 0;
            for (const plat::D3DLVERTEX& v : d.vertices) {
                cx += v.x / static_cast<float>(d.vertices.size());
                cz += v.z / static_cast<float>(d.vertices.size());
                EXPECT_EQ(v.specular, 0xFF000000u);
            }
            // Signed distance of the piece's mean point from the next chunk's entry line: -12 is
            // 12 units before the line, on the car's own chunk, and 0 or more is on the next one.
            const float side = (cx - next.m_point.x) * here.m_direction.x + (cz - next.m_point.z) * here.m_direction.z;
            (side < 0 ? before : after) += 1;
        }
        // Every chunk under the car drawn, none twice: the pieces cover the outline once.
        EXPECT_NEAR(area, outline, outline * 0.03) << (across ? "across a border" : "in one chunk");
        // The area alone could match with all pieces on one side, so across the border both sides
        // must have some.
        if (across) {
            EXPECT_GT(before, 0);
            EXPECT_GT(after, 0);
        }
        // Z bias 1 around the pieces, 0 after them.
        const std::vector<std::string>& calls = m_Recorder->calls;
        // State 47 is Direct3D's z bias and primitive 6 a triangle fan. Each search finds the
        // first match, so the order checked is bias on, first fan, bias off. Without any fan the
        // search gives end(), and the last comparison fails.
        const auto on = std::find(calls.begin(), calls.end(), "SetRenderState 47 1");
        const auto off = std::find(calls.begin(), calls.end(), "SetRenderState 47 0");
        ASSERT_NE(on, calls.end());
        ASSERT_NE(off, calls.end());
        EXPECT_LT(on, off);
        const auto fan = std::find_if(calls.begin(), calls.end(),
                                      [](const std::string& s) { return s.rfind("DrawPrimitive 6 ", 0) == 0; });
        EXPECT_LT(on, fan);
        EXPECT_LT(fan, off);
    }
}

// DrawShadowPolygon remembers which chunks it has drawn, so the calls below build on each other
// and their order matters.
TEST_F(ShadowCalls, AChunkIsDrawnOnceAFrameAndItsNeighboursFollowTheDrawnRange)
{
    const int car = Car();
    Camera(Beside(car, 0.0f, 30.0f, -60.0f), Beside(car, 0.0f, 0.0f, 0.0f));
    // A beam over the whole stage.
    CClipPolygon top;
    // The corners run in the same order as the clipping tests' beam, which makes the inside
    // negative. The beam is far wider than the chunks, so no triangle is cut and each one gives
    // exactly one draw.
    top.Allocate(8);
    for (const D3DVECTOR& p : {D3DVECTOR{-1e5f, 1e4f, -1e5f}, D3DVECTOR{1e5f, 1e4f, -1e5f}, D3DVECTOR{1e5f, 1e4f, 1e5f},
                               D3DVECTOR{-1e5f, 1e4f, 1e5f}})
        top.AddPoint(p.x, p.y, p.z);
    CClipVolume volume;
    volume.Allocate(6);
    ASSERT_EQ(volume.CreateVolume(kShadowApex, top), 0);
    const int c = main_objects[car].m_chunk;
    // Returns the number of draws, or -1 when the call reports that it drew nothing, so a refused
    // chunk differs from one with no triangles. `first` starts a new list of drawn chunks.
    const auto draws = [&](int kind, int chunk, bool first) {
        m_Recorder->clear();
        m_Recorder->keep_draws = true;
        d3d_device.begin_scene();
        const bool drawn = DrawShadowPolygon(kind, chunk, volume, kShadowColour, first);
        d3d_device.end_scene();
        m_Recorder->keep_draws = false;
        return drawn ? static_cast<int>(m_Recorder->draws.size()) : -1;
    };
    const c_chunk& rec = g_road.chunk(c);
    const int triangles = rec.get_triangle_count(0) + rec.get_triangle_count(1) + rec.get_triangle_count(2);
    EXPECT_EQ(draws(2, c, true), triangles) << "every triangle of the chunk, whole";
    EXPECT_EQ(draws(2, c, false), -1) << "already drawn";
    EXPECT_GT(draws(2, c + 2, false), 0);
    EXPECT_EQ(draws(2, c, true), triangles) << "a new frame's list";
    // Kinds 0 and 1: the chunk past the highest and before the lowest drawn.
    ASSERT_GT(draws(2, c + 1, false), 0);
    // The list restarted with c and then gained c + 1, so the highest drawn is c + 1 and the
    // lowest c. Kind 0 must therefore take c + 2 and kind 1 c - 1; the chunk argument of -1 names
    // no chunk.
    const c_chunk& after = g_road.chunk(c + 2);
    const c_chunk& before = g_road.chunk(c - 1);
    EXPECT_EQ(draws(0, -1, false),
              after.get_triangle_count(0) + after.get_triangle_count(1) + after.get_triangle_count(2));
    EXPECT_EQ(draws(1, -1, false),
              before.get_triangle_count(0) + before.get_triangle_count(1) + before.get_triangle_count(2));
}

TEST_F(ShadowCalls, AQuadShadowLiesOnTheRoadInTheGreyOfItsLightNearThePlayer)
{
    const int car = Car();
    Camera(Beside(car, 0.0f, 30.0f, -60.0f), Beside(car, 0.0f, 0.0f, 0.0f));
    const int box = add_main_object_mesh(0, 0, 0, 0, 0, 0, main_objects[car].get_mesh(), -1, nullptr, 0, 0);
    main_objects[box].m_shadow = ShadowObject();
    const int player_chunk = main_objects[car].m_chunk;
    // Distances 5 and -5 are the last that draw, 6 the first that does not. The grey is the mean
    // of red, green and blue repeated in all four bytes: 0x30, 0x60 and 0x90 give 0x60, hence
    // 0x60606060. The light's own alpha does not enter, as 0x00102030 giving 0x20202020 shows.
    const struct {
        int chunks_ahead;
        std::uint32_t light;
        int alpha_blending;
        bool drawn;
        std::uint32_t grey;
    } cases[] = {
        {3, 0xFF306090u, 1, true, 0x60606060u},  {5, 0xFFFFFFFFu, 1, true, 0xFFFFFFFFu},
        {-5, 0x00102030u, 0, true, 0x20202020u}, {6, 0xFF306090u, 1, false, 0},
        {-8, 0xFF306090u, 1, false, 0},
    };
    for (const auto& c : cases) {
        g_GfxOptions.alpha_blending = c.alpha_blending;
        // The player may stand near the start or end of the road, so the sum is wrapped to a valid
        // chunk number.
        const c_chunk& at = g_road.chunk(rceng_wrap_chunk(player_chunk + c.chunks_ahead));
        c_3dobject& o = d3d_get_object(main_objects[box].m_object3d);
        o.world = d3d_identity();
        o.world._41 = at.m_point.x + 20.0f * at.m_direction.x;
        o.world._42 = at.m_point.y + 30.0f;
        o.world._43 = at.m_point.z + 20.0f * at.m_direction.z;
        // Kept in step with the position, since the distance to the player is counted in chunks.
        main_objects[box].m_chunk = rceng_wrap_chunk(player_chunk + c.chunks_ahead);
        main_objects[box].set_light_color(c.light);
        m_Recorder->clear();
        m_Recorder->keep_draws = true;
        d3d_device.begin_scene();
        draw_object_quad_shadow(box);
        d3d_device.end_scene();
        m_Recorder->keep_draws = false;
        if (!c.drawn) {
            EXPECT_TRUE(m_Recorder->draws.empty()) << c.chunks_ahead;
            continue;
        }
        ASSERT_EQ(m_Recorder->draws.size(), 1u) << c.chunks_ahead;
        const plat::RecordedDraw& d = m_Recorder->draws[0];
        ASSERT_EQ(d.vertices.size(), 4u);
        EXPECT_EQ(d.alpha_blend, c.alpha_blending != 0) << c.chunks_ahead;
        if (c.alpha_blending != 0) {
            EXPECT_EQ(d.src_blend, plat::D3DBLEND_SRCALPHA);
            EXPECT_EQ(d.dest_blend, plat::D3DBLEND_INVSRCALPHA);
        }
        for (const plat::D3DLVERTEX& v : d.vertices) {
            EXPECT_EQ(v.color, c.grey) << c.chunks_ahead;
            // One unit over the road under it, 30 below the object.
            int chunk = main_objects[box].m_chunk, index = -1, kind = -1, tri = -1;
            // The search starts at the object's chunk and may move `chunk` to the one that holds
            // the vertex, so the height is read from the updated number. An index still at -1
            // means no plane was found.
            find_plane_near_chunk(&chunk, 2, v.x, v.y, v.z, &index, &kind, &tri);
            ASSERT_GE(index, 0);
            EXPECT_NEAR(v.y, g_road.chunk(chunk).get_plane_height(v.x, v.y, v.z, kind, tri) + 1.0f, 1e-3f);
        }
        EXPECT_EQ(m_Recorder->count("SetRenderState 47 1"), 1u);
        EXPECT_EQ(m_Recorder->count("SetRenderState 47 0"), 1u);
    }
}

TEST_F(ShadowCalls, AShadowMeshThatIsNotAQuadEndsTheGame)
{
    const int car = Car();
    Camera(Beside(car, 0.0f, 30.0f, -60.0f), Beside(car, 0.0f, 0.0f, 0.0f));
    // One vertex fewer and one more than a quad's four. The same single triangle is indexed both
    // times, so the vertex count is what differs.
    for (const int n : {3, 5}) {
        std::vector<plat::D3DLVERTEX> v(static_cast<std::size_t>(n), plat::D3DLVERTEX{});
        for (int i = 0; i < n; ++i)
            v[static_cast<std::size_t>(i)].x = static_cast<float>(i);
        const std::uint16_t idx[3] = {0, 1, 2};
        const int mesh = d3d_create_mesh(v.data(), n, idx, 3);
        const int other = add_main_object_mesh(0, 0, 0, 0, 0, 0, main_objects[car].get_mesh(), -1, nullptr, 0, 0);
        main_objects[other].m_chunk = main_objects[car].m_chunk;
        main_objects[other].m_shadow = d3d_add_object_mesh(mesh, -1);
        const std::string text =
            "Object (" + std::to_string(other) + ") has a shadow mesh (" + std::to_string(mesh) + ") that's not square";
        d3d_device.begin_scene();
        // EXPECT_EXIT runs the call in a child process, so the loop goes on after the exit. The
        // message must name both the object and the mesh.
        EXPECT_EXIT(draw_object_quad_shadow(other), ::testing::ExitedWithCode(1), ::testing::HasSubstr(text)) << n;
    }
}

} // namespace

namespace {

// Which shadow an object gets: projected for the player's car and a trailer it tows in the
// textured modes, the quad shadow for anything else and for everything in the untextured
// modes.
TEST_F(ShadowCalls, TheHandlerProjectsThePlayersCarAndItsTrailerAndLaysQuadsForTheRest)
{
    const int car = Car();
    Camera(Beside(car, 0.0f, 30.0f, -60.0f), Beside(car, 0.0f, 0.0f, 0.0f));
    // Places a box behind the car but assigns it the car's chunk, which keeps it within the quad
    // shadow's range. The matrix is updated by hand because the handler is called without a frame
    // before it.
    const auto box = [&](float behind) {
        const D3DVECTOR at = Beside(car, 0.0f, 0.0f, -behind);
        const int o = add_main_object_mesh(at.x, at.y, at.z, 0, 0, 0, main_objects[car].get_mesh(), -1, nullptr, 0, 0);
        d3d_get_object(main_objects[o].m_object3d).update_matrix();
        main_objects[o].m_chunk = main_objects[car].m_chunk;
        main_objects[o].m_shadow = ShadowObject();
        return o;
    };
    const int trailer = box(45.0f), towed_other = box(90.0f), other = box(135.0f);
    main_objects[car].m_shadow = ShadowObject();
    // Only `trailer` gets a record; `towed_other` can be linked to the car yet is no trailer.
    trailer_records().push_back(TrailerRecord{trailer, false, {}});
    // An object other than the car needs both a trailer record and the link from the car's
    // m_next_part to be projected. Each failing row takes away one condition: the link, the
    // record, both, or the textured mode.
    const struct {
        const char* what;
        int object;
        int textured;
        int linked;
        bool projected;
    } cases[] = {
        {"the player's car", car, 1, trailer, true},
        {"its trailer", trailer, 1, trailer, true},
        {"a trailer it does not tow", trailer, 1, towed_other, false},
        {"towed, but no trailer", towed_other, 1, towed_other, false},
        {"another object", other, 1, trailer, false},
        {"the player's car, untextured", car, 0, trailer, false},
    };
    for (const auto& c : cases) {
        rceng_set_textured_objects(c.textured);
        main_objects[car].m_next_part = c.linked;
        m_Recorder->clear();
        m_Recorder->keep_draws = true;
        d3d_device.begin_scene();
        object_shadow_handler(c.object);
        d3d_device.end_scene();
        m_Recorder->keep_draws = false;
        ASSERT_FALSE(m_Recorder->draws.empty()) << c.what;
        EXPECT_EQ(!Pieces().empty(), c.projected) << c.what;
        // For a quad there are no pieces but at least one draw, so the counts differ; for a
        // projected shadow every draw must be a piece.
        EXPECT_EQ(Pieces().size() == m_Recorder->draws.size(), c.projected) << c.what << ": one quad otherwise";
    }
    // The mode is global and the last case left it at 0, so it is set back for the tests that
    // follow.
    rceng_set_textured_objects(1);
}

} // namespace
