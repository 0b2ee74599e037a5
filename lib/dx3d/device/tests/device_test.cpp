/*
 * Runs the 3D library against a recording device and checks what it logs, which calls it makes and
 * how it fails. A typical test creates a Rig, starts the library, clears the recorded calls, acts,
 * and compares the new calls as text. Refusals are planted with fail, which takes the beginning of
 * a call's text. The library keeps its state in globals such as d3d_device, so the order of start,
 * change and comparison matters. Fatal paths build their own Rig inside EXPECT_EXIT, in a child
 * process.
 */
#include <gtest/gtest.h>

#include "dx3d/d3d_error.hpp"
#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "dx3d/texture_format.hpp"
#include "rig.hpp"
#include "vezaroz/gfx.hpp"

using dx3d_test::Rig;
using namespace plat;

namespace {

// The position of each text in the log, in order; fails on the first one missing.
void expect_in_order(const std::string& log, const std::vector<std::string>& lines)
{
    std::size_t at = 0;
    for (const auto& l : lines) {
        // Searching from the end of the previous match makes the order count, and a text listed
        // twice must occur twice. Other log lines may stand in between.
        const auto p = log.find(l, at);
        // A failed ASSERT leaves this helper, not the test that called it, so that test carries on
        // with its remaining checks.
        ASSERT_NE(p, std::string::npos) << "missing in order: " << l << "\n---\n" << log;
        at = p + l.size();
    }
}

TEST(Dx3dStart, InitLogsItsStepsInOrderAndLeavesAWorkingLibrary)
{
    Rig rig;
    rig.start();
    expect_in_order(rig.log(),
                    {"init 3d library: version Apr 11 2001\n", "init z-buffer\n", "z-buffer initialized : 1\n",
                     "init d3d device\n", "***** Enumerating Devices START *****\n", "Creating d3d_device with GUID:",
                     "setting palette\n", "enum texture formats\n", "TXFORMAT : STARTING ENUM TEXTURE FORMATS\n",
                     "TXF_16BPP_RGB selected = 0\n", "init lights\n", "init materials\n", "init viewport\n",
                     "add a viewport\n", "init viewport ok\n", "clear z-buffer\n", "clear z-buffer ok\n"});
    EXPECT_EQ(d3d_device.device_type, D3D_DEVICE_HAL);
    EXPECT_EQ(rig.rec->count("CreateDevice"), 1u);
    EXPECT_EQ(rig.rec->calls.back(), "Clear 0 0,0,640,480 3");
    // The z-buffer of the back screen lives in video memory; focus 2 asks for system memory.
    EXPECT_EQ(rig.rec->calls_starting("CreateZBuffer"), std::vector<std::string>{"CreateZBuffer 16 640x480 video"});

    exit_d3dlib();
    expect_in_order(rig.log(), {"releasing lights\n", "exit lights\n", "releasing materials\n", "releasing viewport\n",
                                "releasing zbuffer\n", "releasing d3d device\n", "releasing d3dlib done\n"});
    EXPECT_EQ(d3d_interface(), nullptr);
}

TEST(Dx3dStart, BufferScreenZBufferLivesInSystemMemory)
{
    Rig rig;
    // Start-up is called directly here because its first argument, the focus, is what the test
    // varies: 2 puts the z-buffer in system memory.
    init_d3dlib(2, 10, 10, 4096);
    EXPECT_EQ(rig.rec->calls_starting("CreateZBuffer"), std::vector<std::string>{"CreateZBuffer 16 640x480 system"});
}

TEST(Dx3dStart, RefusedHalDeviceLogsAndFallsBackToRgb)
{
    Rig rig;
    // The rule names the HAL device, so the later request for an RGB device does not match it and
    // succeeds. The fatal test below plants the shorter "CreateDevice", which refuses both.
    rig.rec->fail("CreateDevice HAL", D3DERR_INVALID_DEVICE);
    rig.start();
    EXPECT_NE(rig.log().find("Could not create HAL device: D3DERR_INVALID_DEVICE,"), std::string::npos);
    EXPECT_EQ(d3d_device.device_type, D3D_DEVICE_RGB);
    EXPECT_FALSE(d3d_device.description.is_hardware());
    EXPECT_NE(rig.log().find("Type             : SOFTWARE RGB driver\n"), std::string::npos);
}

TEST(Dx3dStart, AlternateDeviceAsksForRgbDirectly)
{
    Rig rig;
    // The choice has to be made before start-up, which reads it when creating the device. It is
    // put back to 0 afterwards so that it does not carry over into later starts.
    d3d_use_alternate_device(1);
    rig.start();
    d3d_use_alternate_device(0);
    EXPECT_EQ(rig.rec->calls_starting("CreateDevice"), std::vector<std::string>{"CreateDevice RGB"});
    // Asking for RGB directly skips the device enumeration that an ordinary start logs.
    EXPECT_EQ(rig.rec->count("EnumDevices"), 0u);
}

TEST(Dx3dStartDeathTest, NoDeviceAtAllIsFatalWithAClearText)
{
    EXPECT_EXIT(
        {
            Rig rig;
            rig.rec->fail("CreateDevice", D3DERR_INVALID_DEVICE);
            rig.start();
        },
        ::testing::ExitedWithCode(1), "Fout: .*could not create a 3D device");
}

TEST(Dx3dStartDeathTest, RefusedZBufferAttachmentNamesTheSurface)
{
    EXPECT_EXIT(
        {
            Rig rig;
            rig.rec->fail("AttachZBuffer", D3DERR_GENERIC);
            rig.start();
        },
        ::testing::ExitedWithCode(1), "Fout: .*D3DError Z-buffer attachment to backscreen");
    // The focus is rejected without the library having been started, so this case needs no call to
    // start.
    EXPECT_EXIT(
        {
            Rig rig;
            d3d_create_zbuffer(3, 16, 640, 480);
        },
        ::testing::ExitedWithCode(1), "Fout: .*Illegal focus for z-buffer");
}

TEST(Dx3dDevice, TextureMemoryProbeStopsAtTheBudgetAndAtTheListSize)
{
    {
        Rig rig;
        // The z-buffer takes 614400 bytes and each probe 131072. After five probes 1000 bytes
        // remain, too few for a sixth, so that one is refused and is not counted in
        // texture_memory.
        rig.rec->texture_budget = 640 * 480 * 2 + 5 * 131072 + 1000; // the z-buffer, then five probes
        rig.start();
        EXPECT_EQ(d3d_device.texture_memory, 5 * 131072);
        EXPECT_EQ(rig.rec->count("CreateVideoSurface"), 6u); // the sixth is refused
    }
    {
        Rig rig;
        // A budget of 2^40 bytes never runs out here, so the length of the probe list ends the
        // loop instead.
        rig.rec->texture_budget = std::size_t(1) << 40;
        rig.start();
        EXPECT_EQ(d3d_device.texture_memory, kTextureProbeListSize * 131072);
        EXPECT_EQ(rig.rec->count("CreateVideoSurface"), static_cast<std::size_t>(kTextureProbeListSize));
    }
    {
        Rig rig; // the default budget: 16 MB less the z-buffer
        rig.start();
        // The integer division rounds down to whole probes: 16777216 - 614400 = 16162816 bytes
        // hold 123 of them, giving 16121856.
        EXPECT_EQ(d3d_device.texture_memory, (16 * 1024 * 1024 - 640 * 480 * 2) / 131072 * 131072);
    }
}

TEST(Dx3dDevice, UnchangedStateMakesNoDeviceCall)
{
    Rig rig;
    rig.start();
    // Drops the calls made by start-up. The values set next are those start-up left behind, so
    // each setter finds nothing to change.
    rig.rec->clear();
    d3d_device.set_zbuffer_enable(1);
    d3d_device.set_shade_mode(D3DSHADE_GOURAUD);
    d3d_device.set_fill_mode(D3DFILL_SOLID);
    d3d_device.set_texture_blend(D3DTBLEND_DECAL);
    d3d_device.set_alpha_blending(0);
    d3d_device.set_material(0);
    d3d_device.set_texture(-1);
    d3d_device.set_zwrite_enable(1);
    d3d_device.set_zbias(0);
    d3d_device.set_blend(D3DBLEND_ONE, D3DBLEND_ZERO);
    EXPECT_EQ(rig.rec->calls, std::vector<std::string>{});

    // The repeated calls here and for the blend below must add nothing to the record. set_blend
    // covers two render states, 19 and 20, so its first call gives two entries.
    d3d_device.set_zbuffer_enable(0);
    d3d_device.set_zbuffer_enable(0);
    d3d_device.set_texture_blend(D3DTBLEND_MODULATE);
    d3d_device.set_alpha_blending(1);
    d3d_device.set_zbias(1);
    d3d_device.set_blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    d3d_device.set_blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(rig.rec->calls,
              (std::vector<std::string>{"SetRenderState 7 0", "SetRenderState 21 2", "SetRenderState 27 1",
                                        "SetRenderState 47 1", "SetRenderState 19 5", "SetRenderState 20 6"}));
    // A blend state set directly (as the engine's alpha objects do) is what the device holds:
    // setting the HUD's blend again afterwards reaches the device.
    rig.rec->clear();
    d3d_device.set_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    d3d_device.set_render_state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    d3d_device.set_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    // This reaches the device because the direct call just before changed the remembered value to
    // 0. Had that call gone past the memory, the setter would still see 1 from earlier, send
    // nothing, and leave blending off.
    d3d_device.set_alpha_blending(1);
    d3d_device.set_blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(rig.rec->calls,
              (std::vector<std::string>{"SetRenderState 19 2", "SetRenderState 20 1", "SetRenderState 27 0",
                                        "SetRenderState 27 1", "SetRenderState 19 5", "SetRenderState 20 6"}));
    // Fog values are always sent, so apply_state resends the latest.
    rig.rec->clear();
    d3d_device.set_fog_start(3.25f);
    d3d_device.set_fog_start(3.25f);
    EXPECT_EQ(rig.rec->count("SetLightState 5 3.25"), 2u);
}

TEST(Dx3dDeviceDeathTest, RefusedStatesEndTheProgramWithTheirMessage)
{
    struct Case {
        const char* rule;
        // A plain function pointer is enough because the lambdas capture nothing and work on the
        // global d3d_device.
        void (*call)();
        const char* message;
    };
    // The values differ from those start-up leaves. An unchanged value, such as Gouraud shading,
    // would make no device call, so the planted refusal would never be met.
    const Case cases[] = {
        {"SetRenderState 7", [] { d3d_device.set_zbuffer_enable(0); },
         "\\*ZBUFFER\\* error setting render state <D3DERR_INBEGIN>"},
        {"SetTransform 1", [] { d3d_device.set_world_transform(D3DMATRIX{}); },
         "\\*FOG\\* error setting transform state <D3DERR_INBEGIN>"},
        {"SetRenderState 28", [] { d3d_device.set_fog_enable(1); }, "\\*FOG\\* error setting render state"},
        {"SetRenderState 9", [] { d3d_device.set_shade_mode(D3DSHADE_FLAT); }, "\\*SHADE MODE\\* error setting light"},
        {"SetRenderState 8", [] { d3d_device.set_fill_mode(D3DFILL_WIREFRAME); }, "\\*FILL MODE\\* error setting"},
        {"SetRenderState 21", [] { d3d_device.set_texture_blend(D3DTBLEND_COPY); }, "\\*BLENDING\\* error setting"},
        {"SetLightState 1", [] { d3d_device.set_material(1); }, "\\*MATERIAL\\* error setting light state"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                Rig rig;
                rig.start();
                rig.rec->fail(c.rule, D3DERR_INBEGIN);
                c.call();
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.rule;
    // A refused alpha-blending change is ignored.
    Rig rig;
    rig.start();
    rig.rec->fail("SetRenderState 27", D3DERR_INBEGIN);
    d3d_device.set_alpha_blending(1);
    // The member holds the requested value even though the device refused it.
    EXPECT_EQ(d3d_device.alpha_blending, 1);
}

TEST(Dx3dDevice, FilterModeTableAndItsFallback)
{
    Rig rig;
    rig.start();
    struct Case {
        int on, mip;
        const char* expect;
    };
    const Case cases[] = {
        {1, 1, "SetRenderState 17 6|SetRenderState 18 6|"},
        {1, 0, "SetRenderState 17 2|SetRenderState 18 2|"},
        {0, 1, "SetRenderState 17 3|SetRenderState 18 3|"},
        {0, 0, "SetRenderState 17 1|SetRenderState 18 1|"},
    };
    for (const auto& c : cases) {
        rig.rec->clear();
        // d3d_set_filter_mode reads this member, so it has to be set before the call. Together
        // with the argument it picks one of the four rows.
        d3d_device.mipmapping = static_cast<unsigned char>(c.mip);
        d3d_set_filter_mode(c.on);
        // Joining the calls into one text makes a missing, extra or swapped call fail the
        // comparison.
        std::string got;
        for (const auto& call : rig.rec->calls)
            got += call + "|";
        EXPECT_EQ(got, c.expect);
        EXPECT_EQ(d3d_device.filtering, c.on);
    }
    // A device that refuses trilinear magnification takes MIPLINEAR for both filters.
    rig.rec->clear();
    // Value 6 alone is refused for state 17. The refused attempt stays in the record, and the
    // fallback then writes 4 to both states without trying 6 on state 18.
    rig.rec->fail("SetRenderState 17 6", D3DERR_INVALIDPARAMS);
    d3d_device.mipmapping = 1;
    d3d_set_filter_mode(1);
    EXPECT_EQ(rig.rec->calls, (std::vector<std::string>{"SetRenderState 17 6 -> refused", "SetRenderState 17 4",
                                                        "SetRenderState 18 4"}));
}

TEST(Dx3dDeviceDeathTest, FilterModeRefusalsNameTheMode)
{
    // The rule leaves out the value, so the fallback on state 17 is refused as well and no mode
    // remains to try.
    EXPECT_EXIT(
        {
            Rig rig;
            rig.start();
            rig.rec->fail("SetRenderState 17", D3DERR_INVALIDPARAMS);
            d3d_set_filter_mode(1);
        },
        ::testing::ExitedWithCode(1), "Fout: .*Could not set filter mode to bilinear filtering and mipmaps");
    // Here state 17 accepts 6 and the refusal comes from state 18. The case relies on mipmapping
    // being on after start-up, since 6 is used with mipmaps only.
    EXPECT_EXIT(
        {
            Rig rig;
            rig.start();
            rig.rec->fail("SetRenderState 18 6", D3DERR_INVALIDPARAMS);
            d3d_set_filter_mode(1);
        },
        ::testing::ExitedWithCode(1), "Fout: .*Could not set filter mode to bilinear filtering");
    EXPECT_EXIT(
        {
            Rig rig;
            rig.start();
            d3d_device.mipmapping = 0;
            rig.rec->fail("SetRenderState 18 1", D3DERR_INVALIDPARAMS);
            d3d_set_filter_mode(0);
        },
        ::testing::ExitedWithCode(1), "Fout: .*Could not set filter mode to point filtering");
}

TEST(Dx3dDevice, ViewportClearAddsTheZBufferOnlyWhileZBufferingIsOn)
{
    Rig rig;
    rig.start();
    rig.rec->clear();
    // Passing 0 still records flag 2, because z-buffering is on after start-up.
    d3d_clear_viewport(0);
    d3d_device.set_zbuffer_enable(0);
    d3d_clear_viewport(D3DCLEAR_TARGET);
    EXPECT_EQ(rig.rec->calls,
              (std::vector<std::string>{"Clear 0 0,0,640,480 2", "SetRenderState 7 0", "Clear 0 0,0,640,480 0"}));
}

TEST(Dx3dDevice, ApplyStateWithFogMakesTheFogColourTheBackground)
{
    Rig rig;
    rig.start();
    // The fields are written directly, which makes no device call, so what is recorded below comes
    // from apply_state.
    d3d_device.fog_enable = 1;
    d3d_device.fog_color = 0x00FF8000;
    rig.rec->clear();
    d3d_device.apply_state();
    c_material* bg = d3d_background_material();
    ASSERT_NE(bg, nullptr);
    // The colour 0x00FF8000 has red 255, which becomes 1.0, and green 128, which becomes 128 /
    // 255. The ramp size falls to 1 from the 16 set at start-up.
    EXPECT_FLOAT_EQ(bg->material.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(bg->material.ambient.g, 128.0f / 255.0f);
    EXPECT_EQ(bg->material.ramp_size, 1u);
    EXPECT_EQ(rig.rec->calls.back(), "SetBackground 0 2");
    EXPECT_EQ(rig.rec->calls.front(), "SetTransform 3");
}

TEST(Dx3dDevice, LostZBufferIsRestored)
{
    Rig rig;
    rig.start();
    rig.rec->clear();
    d3d_restore_zbuffer();
    EXPECT_EQ(rig.rec->count("RestoreZBuffer"), 0u);
    rig.rec->lose_surfaces();
    d3d_restore_zbuffer();
    // The second call finds the z-buffer restored already, so the count stays at 1.
    d3d_restore_zbuffer();
    EXPECT_EQ(rig.rec->count("RestoreZBuffer"), 1u);
}

TEST(Dx3dMaterials, TablesAfterStartUp)
{
    Rig rig;
    rig.start();
    EXPECT_EQ(d3d_current_material_number, 0);
    EXPECT_EQ(d3d_background_material_number, 1);
    for (c_material* m : {d3d_current_material(), d3d_background_material()}) {
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->material.diffuse.g, 1.0f);
        EXPECT_FLOAT_EQ(m->material.ambient.b, 1.0f);
        EXPECT_EQ(m->material.ramp_size, 16u);
    }
    EXPECT_EQ(d3d_device.current_material, 0);
    c_material* m = d3d_current_material();
    // With auto_commit off, a change marks the material and waits. The device hears of it at
    // Commit, which also clears the mark.
    m->auto_commit = 0;
    rig.rec->clear();
    m->SetDiffuse(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(m->changed, 1);
    EXPECT_EQ(rig.rec->count("SetMaterial"), 0u);
    m->Commit();
    EXPECT_EQ(m->changed, 0);
    EXPECT_EQ(rig.rec->count("SetMaterial"), 1u);

    c_viewport* vp = d3d_get_viewport(d3d_current_viewport);
    ASSERT_NE(vp, nullptr);
    // The clip volume follows the screen's shape: 480 / 640 = 0.75 at the top and twice that, 1.5,
    // in height, against a width of 2 starting at -1.
    EXPECT_FLOAT_EQ(vp->viewport.clip_y, 0.75f);
    EXPECT_FLOAT_EQ(vp->viewport.clip_height, 1.5f);
    EXPECT_FLOAT_EQ(vp->viewport.clip_x, -1.0f);
    EXPECT_FLOAT_EQ(vp->viewport.clip_width, 2.0f);
    // A second init keeps the first table.
    T_ARRAY<c_viewport*>* table = _d3d_viewport_ptr;
    d3d_init_viewports(10);
    // The pointer is compared because a replaced table would lose the viewports added so far.
    EXPECT_EQ(_d3d_viewport_ptr, table);
}

TEST(Dx3dMaterialsDeathTest, ViewportBeforeItsTableIsFatal)
{
    // No Rig is started here, so the table has not been set up when the viewport is added.
    EXPECT_EXIT(d3d_add_viewport(), ::testing::ExitedWithCode(1), "Fout: .*viewport array not initialised");
}

TEST(Dx3dErrors, NamesOfTheTableAndOfTheSurfaceLayer)
{
    EXPECT_STREQ(D3DErrorToString(static_cast<HRESULT>(0x887602E2u)), "D3DERR_TEXTURE_BADSIZE");
    EXPECT_STREQ(D3DErrorToString(make_d3d_result(700)), "Bad major version");
    EXPECT_STREQ(D3DErrorToString(make_d3d_result(774)), "D3DERR_VIEWPORTHASNODEVICE");
    EXPECT_STREQ(D3DErrorToString(make_d3d_result(762)), "Scene begin failed");
    // The namer is asked for codes the library's own table lacks, such as 708. It is shared by
    // later tests, so it is set back to null below, after which the surface layer's own texts
    // return.
    d3d_set_dd_error_namer([](HRESULT) { return "a surface-layer name"; });
    EXPECT_STREQ(D3DErrorToString(D3DERR_SURFACELOST), "a surface-layer name");
    EXPECT_STREQ(D3DErrorToString(make_d3d_result(708)), "a surface-layer name"); // not in the table
    d3d_set_dd_error_namer(nullptr);
    EXPECT_STREQ(D3DErrorToString(DDERR_SURFACELOST), dd_error_string(plat::DDERR_SURFACELOST));
}

TEST(Dx3dTextureFormats, SelectionRules)
{
    struct Case {
        std::vector<D3DPixelFormat> offer;
        int rgb, alpha;
    };
    D3DPixelFormat bgr565 = pixel_format_565();
    // Swapping the masks keeps the total of 16 bits but moves red and blue, so this format is as
    // wide as the screen's yet fails the position test and cannot displace 5:5:5.
    std::swap(bgr565.r_mask, bgr565.b_mask);
    // The masks give 3, 3 and 2 colour bits and 8 alpha bits, so this format wins on alpha width
    // over 1555 with 1 bit and 4444 with 4.
    D3DPixelFormat alpha8 = {D3DPF_RGB | D3DPF_ALPHAPIXELS, 16, 0x00E0, 0x001C, 0x0003, 0xFF00};
    const Case cases[] = {
        {{pixel_format_565(), pixel_format_555()}, 0, -1},
        {{pixel_format_555(), bgr565}, 0, -1},
        {{pixel_format_565(), pixel_format_565()}, 1, -1},
        {{pixel_format_1555(), pixel_format_4444(), alpha8, pixel_format_565()}, 3, 2},
        {{pixel_format_4444(), pixel_format_4444(), pixel_format_565()}, 2, 0}, // a tie keeps the earlier
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.rec->texture_formats = c.offer;
        rig.start();
        // Start-up has enumerated once already. The second run must give indices counted from 0
        // again, not ones that follow on from the first.
        d3d_enum_texture_formats();
        EXPECT_EQ(d3d_txf_rgb, c.rgb);
        EXPECT_EQ(d3d_txf_alpha, c.alpha);
        // Shuts the library down before the next case starts it with other formats.
        exit_d3dlib();
    }
}

} // namespace
