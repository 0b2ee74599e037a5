/*
 * Checks the library's string type, the device description and the list of enumerated devices. The
 * description tests build hardware and software parts by hand, pass both to set and compare the
 * answers, while the enumeration test runs against a recording Direct3D object. Fatal errors are
 * checked with EXPECT_EXIT, whose statement runs in a child process, so the objects of the test
 * itself are unaffected.
 */
#include <gtest/gtest.h>

#include "dx3d/c_str.hpp"
#include "dx3d/device_desc.hpp"
#include "rig.hpp"

using namespace plat;

namespace {

TEST(Dx3dStr, AssignFreeAndRead)
{
    c_str s;
    EXPECT_EQ(s.status, 0);
    s.assign("");
    // The size includes the closing null: 1 for an empty string and 8 + 1 = 9 for "mesh.d3d". An
    // assigned empty string is therefore distinct from one that was never assigned.
    EXPECT_EQ(s.size, 1);
    EXPECT_STREQ(s.get(), "");
    s.assign("mesh.d3d");
    EXPECT_EQ(s.size, 9);
    EXPECT_STREQ(s.get(), "mesh.d3d");
    s.free();
    EXPECT_EQ(s.status, 0);
    EXPECT_EXIT(s.get(), ::testing::ExitedWithCode(1), "Fout: .*string is not initialised");
}

TEST(Dx3dDesc, SoftwareOnlyDescriptionAnswersFromTheSoftwarePart)
{
    dx3d_test::Rig rig; // for the log
    c_d3d_device_desc d;
    D3DDEVICEDESC sw;
    // The flags tell which fields are filled in. Render depths are left out here, which is why
    // render_depth answers -1 below.
    sw.flags = D3DDD_COLORMODEL | D3DDD_DEVCAPS | D3DDD_BCLIPPING;
    sw.color_model = D3DCOLOR_RGB;
    sw.dev_caps = D3DDEVCAPS_TEXTURESYSTEMMEMORY;
    sw.clipping = 1;
    sw.max_texture_width = 256;
    sw.min_texture_height = 8;
    d.set(D3DDEVICEDESC{}, sw);
    EXPECT_FALSE(d.is_hardware());
    EXPECT_EQ(d.max_texture_width(), 256);
    EXPECT_EQ(d.min_texture_height(), 8);
    EXPECT_EQ(d.texture_video_memory(), 0);
    EXPECT_EQ(d.clipping(), 1);
    // No render depths: -1 for every depth, and the dump shows all four.
    for (int depth : {8, 16, 24, 32, 256, 2048})
        EXPECT_EQ(d.render_depth(depth), -1);
    d.dump();
    const std::string log = rig.log();
    EXPECT_NE(log.find("Type             : SOFTWARE RGB driver\n"), std::string::npos);
    EXPECT_NE(log.find("Render bitdepths : 8 bpp 16 bpp 24 bpp 32 bpp\n"), std::string::npos);
    EXPECT_NE(log.find("Texture memory   : SYSTEM\n"), std::string::npos);
    EXPECT_NE(log.find("Allowed types    : spot, point, parallel, directional lights\n"), std::string::npos);
    EXPECT_NE(log.find("Clipping         : yes\n"), std::string::npos);
}

TEST(Dx3dDesc, RenderDepthBitsAndTheirAliases)
{
    c_d3d_device_desc d;
    D3DDEVICEDESC hw;
    hw.flags = D3DDD_DEVICERENDERBITDEPTH;
    hw.render_bit_depth = DDBD_16 | DDBD_32;
    d.set(hw, D3DDEVICEDESC{});
    EXPECT_TRUE(d.is_hardware());
    EXPECT_EQ(d.render_depth(32), static_cast<int>(DDBD_32));
    EXPECT_EQ(d.render_depth(256), d.render_depth(32));
    // 0 means that depths are described but this one is missing. The -1 for texture memory below
    // means that the capabilities are not described at all, since hw.flags lacks D3DDD_DEVCAPS.
    EXPECT_EQ(d.render_depth(8), 0);
    EXPECT_EQ(d.texture_video_memory(), -1);
    EXPECT_EXIT(d.render_depth(15), ::testing::ExitedWithCode(1), "Fout: .*unknown render bitdepth value 15 bpp");
    c_d3d_device_desc never_set;
    EXPECT_EXIT(never_set.max_texture_width(), ::testing::ExitedWithCode(1),
                "Fout: .*error description is not available");
}

TEST(Dx3dDesc, EnumerationListsEveryDeviceAndAFullListIsFatal)
{
    dx3d_test::Rig rig;
    std::unique_ptr<Direct3D> d3d;
    ASSERT_EQ(create_recording_direct3d(rig.rec, d3d), D3D_OK);
    c_d3d_drv_list list;
    list.enumerate(*d3d, 100);
    // The hardware device is the third entry, so a list with room for two, as at the end of this
    // test, overflows before reaching it.
    ASSERT_TRUE(list.m_d3d_drv_info.get_used(2));
    EXPECT_STREQ(list.m_d3d_drv_info[2].name.get(), "Direct3D HAL");
    EXPECT_TRUE(list.m_d3d_drv_info[2].desc.is_hardware());
    EXPECT_NE(rig.log().find("D3DDevice Name : <RGB Emulation>\n"), std::string::npos);
    EXPECT_EXIT(
        {
            c_d3d_drv_list small;
            small.enumerate(*d3d, 2);
        },
        ::testing::ExitedWithCode(1), "Fout: .*not enough elements");
}

} // namespace
