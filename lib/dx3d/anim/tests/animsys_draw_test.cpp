// The animation system over the real 3D layer: meshes and textures from the generated
// D3DTEST container, drawn by 3D objects of kind 2 on the recording device.
#include <gtest/gtest.h>

#include <plat/d3d_recording.hpp>
#include <plat/window.hpp>

#include <memory>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "dx3d/texture.hpp"
#include "dx3d_anim/animsys.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// The 2D layer at 640 x 480 x 16 (null window), the 3D library on the recording device and
// the D3DTEST container.
class AnimSysDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_animsys_loaders();
        ASSERT_EQ(xvga_start_test_screen(), 1);
        d3d_set_screen(d3d_screen_info{});
        plat::set_direct3d_factory(plat::recording_direct3d_factory(rec));
        init_d3dlib(1, 10, 10, 4096);
        const auto res = testsupport::product_dir() / "Game" / "D3DTEST.IMG";
        ASSERT_TRUE(xvga_init_fileio(nullptr, res.string().c_str()));
        d3d_init_meshes(20);
        d3d_init_textures(20);
        d3d_init_objects(20);
        d3d_set_texture_source(1);
    }
    void TearDown() override
    {
        d3d_exit_objects();
        exit_d3dlib();
        xvga_exit_fileio();
        exit_xvga_lib();
        xvga_reset_for_tests();
        plat::set_direct3d_factory(nullptr);
        d3d_set_screen(d3d_screen_info{});
    }
    std::vector<std::string> draws() const { return rec->calls_starting("DrawIndexedPrimitive"); }

    testsupport::ScratchDir dir;
    std::shared_ptr<plat::D3DRecorder> rec = std::make_shared<plat::D3DRecorder>();
};

} // namespace

TEST_F(AnimSysDraw, FramesShareLoadedMeshesAndAFrameChangeChangesTheMeshDrawn)
{
    c_animsys sys;
    sys.init(10, 10, 10, 10);
    const int spin = sys.add_anim("spin", 2);
    sys.add_frame(spin, "cube.d3d", "tex64.tga", -1);
    sys.add_frame(spin, "quad.d3d", "TEX64.TGA", -1);
    const int box = sys.add_anim("BOX", 1);
    sys.add_frame(box, "CUBE.D3D", "Tex64.Tga", -1);

    // One mesh per file, one texture per picture, shared by name without regard to case.
    EXPECT_EQ(sys.mesh_list()[0].use_count, 2);
    EXPECT_EQ(sys.mesh_list()[1].use_count, 1);
    EXPECT_EQ(sys.texture_list()[0].use_count, 3);
    const int cube = sys.mesh_list()[0].mesh;
    const int quad = sys.mesh_list()[1].mesh;
    EXPECT_NE(cube, quad);
    EXPECT_EQ(d3d_get_mesh(cube).vertex_count(), 24);
    EXPECT_EQ(d3d_get_mesh(quad).vertex_count(), 4);
    EXPECT_EQ(find_anim_frame(box, 0)->mesh, cube);
    const int tex = sys.find_texture_index("tex64.TGA");
    EXPECT_EQ(find_anim_frame(spin, 1)->texture, tex);
    EXPECT_NE(d3d_texture_handle(tex), 0u);

    // A 3D object of kind 2 draws the mesh of its frame; changing the frame number changes
    // what is drawn, with no new object.
    const int o = d3d_add_object_anim(sys.find_anim_name_index("Spin"), 0);
    c_3dobject& obj = d3d_get_object(o);
    rec->clear();
    ASSERT_EQ(d3d_device.begin_scene(), plat::D3D_OK);
    obj.draw();
    obj.frame = 1;
    obj.draw();
    obj.frame = 0;
    obj.draw();
    ASSERT_EQ(d3d_device.end_scene(), plat::D3D_OK);
    EXPECT_EQ(draws(), (std::vector<std::string>{"DrawIndexedPrimitive 4 2 24 36", "DrawIndexedPrimitive 4 2 4 6",
                                                 "DrawIndexedPrimitive 4 2 24 36"}));
    sys.exit();
}
