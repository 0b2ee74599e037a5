// Meshes from the generated container and from our own, and 3D objects.
#include <plat/bytes.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "dx3d/picture_files.hpp"
#include "dx3d_anim/frames.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "stage.hpp"

using dx3d_test::Stage;
using namespace plat;

namespace {

// Index 3 is one past the end of the three vertices it is used with. The array stands outside the
// death test because the commas of a brace list inside EXPECT_EXIT would be read as separators
// between macro arguments.
const std::uint16_t kBadIndices[3] = {0, 1, 3};

// Encodes a mesh file in memory; vertex fields other than the position keep the defaults of
// MeshVertex. Empty lists are passed on as they are, which is how zero.d3d comes by its count of
// 0.
std::vector<std::uint8_t> mesh_bytes(int version, std::vector<std::array<float, 3>> pos,
                                     std::vector<std::array<std::uint16_t, 3>> tris)
{
    dx3d_files::MeshFile m;
    m.version = version;
    for (const auto& p : pos) {
        dx3d_files::MeshVertex v;
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
        m.vertices.push_back(v);
    }
    m.triangles = std::move(tris);
    return dx3d_files::encode_mesh(m);
}

TEST(Dx3dMeshes, BothVersionsLoadFromTheContainer)
{
    Stage s;
    const int v1 = d3d_load_mesh(2, "cube.d3d");
    const int v0 = d3d_load_mesh(2, "cube0.d3d");
    for (int n : {v0, v1}) {
        c_mesh& m = d3d_get_mesh(n);
        EXPECT_EQ(m.vertex_count(), 24);
        EXPECT_EQ(m.index_count(), 36);
        EXPECT_EQ(m.bounds.computed, 1);
        EXPECT_FLOAT_EQ(m.bounds.corners[0].x, -1.0f);
        EXPECT_FLOAT_EQ(m.bounds.corners[6].z, 1.0f);
        EXPECT_FLOAT_EQ(m.bounds.corners[3].y, 1.0f);
        EXPECT_FLOAT_EQ(m.bounds.radius, std::sqrt(2.0f));
        EXPECT_EQ(m.normals.size(), 24u);
    }
    EXPECT_EQ(d3d_get_mesh(v1).lvertex(0).color, 0xFFFFFFFFu); // version -1 carries its colour
    EXPECT_EQ(d3d_get_mesh(v0).lvertex(0).color, 0x00FFFFFFu); // version 0: white, alpha 0
    const int quad = d3d_load_mesh(2, "quad.d3d");
    EXPECT_EQ(d3d_get_mesh(quad).lvertex(0).color, 0xFFFF0000u);
    // Halves are cut, not rounded: 0.5 * 255 = 127.5 becomes 0x7F in both alpha and green, while
    // red 1 becomes 0xFF.
    EXPECT_EQ(d3d_get_mesh(quad).lvertex(3).color, 0x7FFF7F00u); // (1, 0.5, 0, 0.5)
    // The front face's normal (the face's own two-edge rule).
    const D3DVECTOR nrm = d3d_get_mesh(v1).normals[0];
    // A type 2 mesh has its normals worked out from the triangles, so z is +1 here although the
    // file stores -1 for the same vertex, as the type 1 load below shows. They are kept in a list
    // beside the vertices, since D3DLVERTEX has no normal field.
    EXPECT_NEAR(nrm.z, 1.0f, 1e-5);
    EXPECT_NE(s.log().find("**** LOADING MESH ****\nmesh      : [cube.d3d]\nvertices  : 24\ntriangles : 12\n"),
              std::string::npos);
    // The lookup ignores case. It is checked before cube.d3d is loaded a second time below, while
    // a single mesh bears the name.
    EXPECT_EQ(d3d_find_mesh("CUBE.D3D"), v1);
    EXPECT_EQ(d3d_find_mesh("nothing.d3d"), -1);

    // A VERTEX mesh keeps the file's normals.
    const int plain = d3d_load_mesh(1, "cube.d3d");
    EXPECT_FLOAT_EQ(d3d_get_mesh(plain).vertex(0).nz, -1.0f);

    const int copy = d3d_copy_mesh(quad);
    EXPECT_STREQ(d3d_get_mesh(copy).name.get(), "copy mesh");
    EXPECT_EQ(d3d_get_mesh(copy).lvertex(3).color, 0x7FFF7F00u);
    EXPECT_EQ(d3d_get_mesh(copy).indices, d3d_get_mesh(quad).indices);
}

TEST(Dx3dMeshes, DegenerateTriangleContributesUp)
{
    Stage s;
    Stage::add_container("own",
                         {{"degen.d3d", mesh_bytes(0, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {5, 5, 5}}, {{0, 1, 2}})},
                          {"line.d3d", mesh_bytes(-1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}})}});
    // Vertices 0 and 1 coincide, so one edge of the triangle is zero and the cross product has no
    // length to divide by. The normal then falls back to (0, 1, 0) for the three corners.
    const c_mesh& m = d3d_get_mesh(d3d_load_mesh(2, "degen.d3d"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(m.normals[static_cast<std::size_t>(i)].y, 1.0f);
        EXPECT_FLOAT_EQ(m.normals[static_cast<std::size_t>(i)].x, 0.0f);
    }
    EXPECT_FLOAT_EQ(m.normals[3].y, 0.0f); // used by no triangle
    const c_mesh& line = d3d_get_mesh(d3d_load_mesh(2, "line.d3d"));
    EXPECT_FLOAT_EQ(line.normals[0].y, 1.0f); // three points on a line: no NaN
}

TEST(Dx3dMeshesDeathTest, LoaderRefusesBadFiles)
{
    // The message is matched as a regular expression, so literal brackets and parentheses in it
    // must be escaped.
    struct Case {
        const char* item;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    auto bad_index = mesh_bytes(-1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // A version -1 file has 12 bytes of header and 49 bytes a vertex, so the indices start at 12 +
    // 3 * 49 = 159. Two bytes on, at 161, is the low byte of the second 16-bit index, which
    // changes from 1 to 3 with three vertices present.
    bad_index[12 + 3 * 49 + 2] = 3;
    auto short_file = mesh_bytes(0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The counts in the header are left alone, so the file still announces a triangle whose last
    // bytes are gone.
    short_file.resize(short_file.size() - 4);
    auto v2 = mesh_bytes(-1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The version is stored low byte first: -1 is FF FF FF FF, and FE in front makes it -2.
    v2[0] = 0xFE; // -2
    // Counts the file cannot hold are refused before anything is allocated for them.
    auto header = [](std::int32_t a, std::int32_t b, std::int32_t c) {
        plat::ByteWriter w;
        w.i32(a);
        w.i32(b);
        w.i32(c);
        return w.data();
    };
    const Case cases[] = {
        {"zero.d3d", mesh_bytes(0, {}, {}), "trying to allocate negative or zero vertices 0"},
        {"hugev2.d3d", header(-2, 0x7FFFFFFF, 0x7FFFFFFF), "unsupported version number \\(-2\\) in <hugev2.d3d>"},
        {"hugetri.d3d", header(1, 0x7FFFFFFF, 0), "error reading <hugetri.d3d>"},
        {"badidx.d3d", bad_index, "index 3 is out of LVERTEX bounds \\[0..2\\]"},
        {"short.d3d", short_file, "error reading <short.d3d>"},
        {"v2.d3d", v2, "unsupported version number \\(-2\\) in <v2.d3d>"},
    };
    // Each statement runs in a child process, so the loader's exit(1) does not end the test run.
    // The Stage is built inside the statement because the child needs its own library and
    // container.
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                Stage s;
                Stage::add_container("own", {{c.item, c.bytes}});
                d3d_load_mesh(2, c.item);
            },
            ::testing::ExitedWithCode(1), std::string("Fout: .*") + c.message)
            << c.item;
    EXPECT_EXIT(
        {
            Stage s;
            d3d_load_mesh(2, "none.d3d");
        },
        ::testing::ExitedWithCode(1), "Fout: .*Unable to load object, can't open file none.d3d");
    // The quad has four vertices, so 4 is the first index past the end.
    EXPECT_EXIT(
        {
            Stage s;
            d3d_get_mesh(d3d_load_mesh(2, "quad.d3d")).lvertex(4);
        },
        ::testing::ExitedWithCode(1), "Fout: .*index 4 is out of LVERTEX bounds \\[0..3\\]");
    // Index 0 is in range, which leaves the vertex type as the reason for the refusal: the mesh
    // was loaded as type 2, LVERTEX.
    EXPECT_EXIT(
        {
            Stage s;
            d3d_get_mesh(d3d_load_mesh(2, "quad.d3d")).vertex(0);
        },
        ::testing::ExitedWithCode(1), "Fout: .*mesh is not of requested VERTEX type");
    EXPECT_EXIT(
        {
            Stage s;
            const std::vector<D3DLVERTEX> v(3);
            d3d_create_mesh(v.data(), 3, kBadIndices, 3);
        },
        ::testing::ExitedWithCode(1), "Fout: .*error 3 out of mesh LVERTEX array bounds \\[0..2\\]");
}

TEST(Dx3dObjects, MatrixFromScalePositionAndRotationsInTheModesOrder)
{
    Stage s;
    const int o = d3d_add_object_mesh_at(1, 2, 3, 0, 0, 0, -1, -1);
    c_3dobject& obj = d3d_get_object(o);
    obj.scale = {2, 3, 4};
    obj.update_matrix();
    EXPECT_FLOAT_EQ(obj.world._11, 2.0f);
    EXPECT_FLOAT_EQ(obj.world._22, 3.0f);
    EXPECT_FLOAT_EQ(obj.world._33, 4.0f);
    EXPECT_FLOAT_EQ(obj.world._12, 0.0f);
    // The position is not multiplied by the scale: y stays 2 although the y scale is 3.
    EXPECT_FLOAT_EQ(obj.world._42, 2.0f);
    EXPECT_FLOAT_EQ(obj.world._44, 1.0f);

    d3d_set_object_mode(0);
    obj.scale = {1, 1, 1};
    // A whole turn is 4096 units, so 1024 is a quarter. Keeping the 0.7 would leave about 0.001 in
    // _11, far outside the 1e-5 allowed below.
    obj.angles = {0, 1024.7f, 0}; // a quarter turn about y (the fraction is dropped)
    obj.update_matrix();
    // The x axis turns into the z axis (one way or the other); y stays.
    EXPECT_NEAR(std::fabs(obj.world._13), 1.0f, 1e-5);
    EXPECT_NEAR(obj.world._11, 0.0f, 1e-5);
    EXPECT_NEAR(obj.world._22, 1.0f, 1e-5);

    // x then y differs from y then x: modes 0 (z, x, y) and 2 (x, y, z) agree here, mode 1
    // (z, y, x) does not.
    obj.angles = {1024, 1024, 0};
    d3d_set_object_mode(0);
    obj.update_matrix();
    // Copied by value, because the next update_matrix overwrites obj.world.
    const D3DMATRIX zxy = obj.world;
    d3d_set_object_mode(2);
    obj.update_matrix();
    const D3DMATRIX xyz = obj.world;
    d3d_set_object_mode(1);
    obj.update_matrix();
    const D3DMATRIX zyx = obj.world;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&zxy._11)[i], (&xyz._11)[i], 1e-5) << i;
    float diff = 0;
    for (int i = 0; i < 16; ++i)
        diff += std::fabs((&zxy._11)[i] - (&zyx._11)[i]);
    // With quarter turns the two orders put their ones in different places, so the sum comes to
    // about 6; 0.5 is well clear of rounding.
    EXPECT_GT(diff, 0.5f);

    // A freed slot comes back with its old angles and scale.
    obj.scale = {5, 5, 5};
    // The reference obj stays usable after the free: the slot remains in place and is handed out
    // again by the next add.
    d3d_free_object(o);
    EXPECT_EQ(obj.mesh, -1);
    const int again = d3d_add_object_anim(0, 0);
    EXPECT_EQ(again, o);
    EXPECT_FLOAT_EQ(d3d_get_object(again).scale.x, 5.0f);
    EXPECT_FLOAT_EQ(d3d_get_object(again).angles.y, 1024.0f);
    EXPECT_EQ(d3d_get_object(again).kind, 2);

    const int scaled = d3d_add_object_anim_at(0, 0, 0, 0, 0, 0, 1, 2, 0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(d3d_get_object(scaled).scale.z, 0.5f);
}

// The object's matrix is the identity times each turn in the mode's order (then placed and
// scaled), to the bit: a turn by a whole table (its sine +0, so one entry -0) included.
TEST(Dx3dObjects, MatrixIsTheProductOfItsTurnsToTheBit)
{
    Stage s;
    const int o = d3d_add_object_mesh_at(0, 0, 0, 0, 0, 0, -1, -1);
    c_3dobject& obj = d3d_get_object(o);
    const int full = d3d_table_size;
    const D3DVECTOR cases[] = {{0, 700, 0},     {0, float(full), 0}, {float(full), 0, 0},   {0, 0, float(full)},
                               {300, 0, 0},     {0, 0, -450},        {300, float(full), 0}, {float(full), 1024, 77},
                               {-5, 2000, 3333}};
    const char* orders[] = {"zxy", "zyx", "xyz"};
    for (int mode = 0; mode < 3; ++mode) {
        d3d_set_object_mode(mode);
        for (const D3DVECTOR& a : cases) {
            obj.angles = a;
            obj.position = {1.5f, -2.0f, 3.25f};
            obj.scale = {1.0f, 2.0f, 0.5f};
            obj.update_matrix();

            D3DMATRIX want = d3d_identity();
            for (const char* p = orders[mode]; *p; ++p) {
                const int units = static_cast<int>(*p == 'x' ? a.x : *p == 'y' ? a.y : a.z);
                // A turn of zero units is left out of the product altogether, so its signed zeros
                // cannot reach the result. A whole table is not zero units and is multiplied in.
                if (units == 0)
                    continue;
                D3DMATRIX r;
                if (*p == 'x')
                    d3d_matrix_rotate_x_units(r, units);
                else if (*p == 'y')
                    d3d_matrix_rotate_y_units(r, units);
                else
                    d3d_matrix_rotate_z_units(r, units);
                // The matrix want is both an operand and the result, so the multiplication must
                // cope with its output being one of its inputs.
                d3d_matrix_multiply(want, r, want);
            }
            want._41 = 1.5f;
            want._42 = -2.0f;
            want._43 = 3.25f;
            const float scale[3] = {1.0f, 2.0f, 0.5f};
            // Rows 0 to 2 are scaled and the position in row 3 is not, so _42 stays -2 with a y
            // scale of 2. The scales are powers of two and add no rounding of their own to the
            // bits compared.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    want.m(row, col) *= scale[row];
            // Comparing bits tells -0 from +0, which a float comparison would treat as equal.
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(std::bit_cast<std::uint32_t>((&obj.world._11)[i]),
                          std::bit_cast<std::uint32_t>((&want._11)[i]))
                    << "mode " << mode << " angles " << a.x << ' ' << a.y << ' ' << a.z << " entry " << i;
        }
    }
    // The mode belongs to the library, not to an object, and the loop leaves it at 2.
    d3d_set_object_mode(1); // the library's own mode
}

TEST(Dx3dObjects, AnimationObjectDrawsTheMeshAndTextureOfItsFrame)
{
    Stage s;
    const int cube = d3d_load_mesh(2, "cube.d3d");
    const int quad = d3d_load_mesh(2, "quad.d3d");
    const int tex = d3d_add_texture("tex64", -1);
    // The frame and animation tables are filled by hand, with no animation file. A frame names its
    // mesh and texture by number, and the animation lists frame numbers.
    frame3d_ptr.alloc(4);
    anims3d_ptr.alloc(2);
    const int f0 = frame3d_ptr.get_new(), f1 = frame3d_ptr.get_new();
    frame3d_ptr[f0].mesh = cube;
    frame3d_ptr[f0].texture = tex;
    frame3d_ptr[f1].mesh = quad;
    frame3d_ptr[f1].texture = -1;
    const int a = anims3d_ptr.get_new();
    anims3d_ptr[a].frame_count = 2;
    anims3d_ptr[a].frames = {f0, f1};
    const int o = d3d_add_object_anim(a, 0);
    c_3dobject& obj = d3d_get_object(o);
    obj.alpha = 1;
    // Drops the calls made while loading, so the list compared below starts at BeginScene.
    s.rec->clear();
    ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
    obj.draw();
    obj.frame = 1;
    obj.alpha = 0;
    obj.draw();
    ASSERT_EQ(d3d_device.end_scene(), D3D_OK);
    // The draw entries end in vertex and index counts: 24 and 36 for the cube of frame 0, 4 and 6
    // for the quad of frame 1. Texture -1 is sent as handle 0, which takes the first frame's
    // texture off again.
    EXPECT_EQ(s.rec->calls, (std::vector<std::string>{"BeginScene", "SetTransform 1", "SetRenderState 27 1",
                                                      "SetMaterial 0", // the current material takes the texture
                                                      "SetRenderState 1 " + std::to_string(d3d_texture_handle(tex)),
                                                      "DrawIndexedPrimitive 4 2 24 36", "SetTransform 1",
                                                      "SetRenderState 27 0", "SetMaterial 0", "SetRenderState 1 0",
                                                      "DrawIndexedPrimitive 4 2 4 6", "EndScene"}));
    // Both tables are global and would otherwise outlive this test.
    frame3d_ptr.destroy();
    anims3d_ptr.destroy();
}

TEST(Dx3dObjectsDeathTest, RefusedDrawNamesTheMesh)
{
    // The mesh loads normally and the recorder then refuses the draw. The message says
    // DrawPrimitive although the refused call is DrawIndexedPrimitive.
    EXPECT_EXIT(
        {
            Stage s;
            const int quad = d3d_load_mesh(2, "quad.d3d");
            s.rec->fail("DrawIndexedPrimitive", D3DERR_INVALIDVERTEXTYPE);
            d3d_draw_mesh(quad);
        },
        ::testing::ExitedWithCode(1), "Fout: .*D3DError DrawPrimitive \\(mesh:quad.d3d\\): D3DERR_INVALIDVERTEXTYPE");
}

} // namespace
