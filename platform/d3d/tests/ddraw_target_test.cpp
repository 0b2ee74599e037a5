#include <plat/clock.hpp>
#include <plat/d3d_ddraw.hpp>
#include <plat/d3d_gl.hpp>
#include <plat/run_script.hpp>
#include <plat/window.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class DDTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_window_backend(plat::WindowBackend::Null);
        plat::WindowParams p;
        p.width = 32;
        p.height = 24;
        window = plat::create_window(p);
        ASSERT_EQ(plat::direct_draw_create(nullptr, dd), plat::DD_OK);
        ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
        ASSERT_EQ(plat::create_gl_direct3d(nullptr, d3d), plat::D3D_OK);
    }
    void TearDown() override
    {
        plat::remove_run_script();
        dev.reset();
        d3d.reset();
        dd.reset();
        plat::destroy_window(window);
        plat::reset_message_queue();
    }
    std::shared_ptr<plat::DDSurface> plain(int w, int h)
    {
        plat::DDSurfaceDesc d;
        d.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
        d.width = w;
        d.height = h;
        d.caps = plat::DDSCAPS_SYSTEMMEMORY;
        d.format = plat::dd_format_565();
        std::shared_ptr<plat::DDSurface> s;
        EXPECT_EQ(dd->create_surface(d, s), plat::DD_OK);
        return s;
    }
    // A square texture of 16-bit 565 pixels.
    static plat::D3DTextureDesc texture_565(int size)
    {
        plat::D3DTextureDesc d;
        d.width = d.height = size;
        d.format = plat::d3d_pixel_format(plat::dd_format_565());
        return d;
    }
    static std::uint16_t px(plat::DDSurface& s, int x, int y)
    {
        plat::DDSurfaceDesc d;
        EXPECT_EQ(s.lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
        const auto* row = static_cast<const std::uint8_t*>(d.surface) + y * d.pitch;
        const auto v = static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
        EXPECT_EQ(s.unlock(nullptr), plat::DD_OK);
        return v;
    }
    void start_device(plat::DDSurfaceRenderTarget& target)
    {
        ASSERT_EQ(d3d->create_device(plat::d3d_device_guid(plat::D3DDeviceKind::hal), target, dev), plat::D3D_OK);
        int mat = -1, vp = -1;
        plat::D3DMATERIAL m;
        m.diffuse = {1, 0, 0, 1};
        ASSERT_EQ(dev->create_material(mat), plat::D3D_OK);
        ASSERT_EQ(dev->set_material(mat, m), plat::D3D_OK);
        std::uint32_t h = 0;
        ASSERT_EQ(dev->get_material_handle(mat, h), plat::D3D_OK);
        ASSERT_EQ(dev->create_viewport(vp), plat::D3D_OK);
        ASSERT_EQ(dev->add_viewport(vp), plat::D3D_OK);
        plat::D3DVIEWPORT2 v;
        v.width = 32;
        v.height = 24;
        v.clip_x = -1;
        v.clip_y = 0.75f;
        v.clip_width = 2;
        v.clip_height = 1.5f;
        ASSERT_EQ(dev->set_viewport(vp, v), plat::D3D_OK);
        ASSERT_EQ(dev->set_background(vp, h), plat::D3D_OK);
        ASSERT_EQ(dev->clear(vp, {0, 0, 32, 24}, plat::D3DCLEAR_TARGET), plat::D3D_OK);
        viewport = vp;
    }
    // The device's current viewport, for drawing.
    void use_viewport() { ASSERT_EQ(dev->set_current_viewport(viewport), plat::D3D_OK); }
    plat::Window* window = nullptr;
    std::unique_ptr<plat::DirectDraw> dd;
    std::unique_ptr<plat::Direct3D> d3d;
    std::unique_ptr<plat::D3DDevice> dev;
    int viewport = -1;
};

TEST_F(DDTarget, LockReadsThePictureBackAndCpuWritesAndBlitsReachTheDevice)
{
    auto back = plain(32, 24);
    plat::DDSurfaceRenderTarget target(back);
    start_device(target);
    EXPECT_EQ(back->render_hook(), &target);
    EXPECT_EQ(px(*back, 5, 5), 0xF800); // the device's clear, read back on lock

    // A keyed blit onto the render target is drawn by the device.
    auto sprite = plain(2, 1);
    plat::DDColorKey key{0x0000, 0x0000};
    ASSERT_EQ(sprite->set_color_key(plat::DDCKEY_SRCBLT, &key), plat::DD_OK);
    plat::DDSurfaceDesc d;
    ASSERT_EQ(sprite->lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
    auto* p = static_cast<std::uint16_t*>(d.surface);
    p[0] = 0x07E0;
    p[1] = 0x0000;
    ASSERT_EQ(sprite->unlock(nullptr), plat::DD_OK);
    plat::DDRect dst{10, 10, 12, 11};
    ASSERT_EQ(back->blt(&dst, sprite.get(), nullptr, plat::DDBLT_KEYSRC | plat::DDBLT_WAIT), plat::DD_OK);
    EXPECT_EQ(px(*back, 10, 10), 0x07E0);
    EXPECT_EQ(px(*back, 11, 10), 0xF800); // keyed out

    // A colour fill, then a CPU write through a lock: both survive the next read-back.
    plat::DDRect fill{0, 20, 4, 24};
    ASSERT_EQ(back->blt(&fill, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, 0x001F), plat::DD_OK);
    ASSERT_EQ(back->lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
    static_cast<std::uint16_t*>(d.surface)[0] = 0xFFFF;
    ASSERT_EQ(back->unlock(nullptr), plat::DD_OK);
    dev->read_back();
    EXPECT_EQ(px(*back, 0, 0), 0xFFFF);
    EXPECT_EQ(px(*back, 1, 21), 0x001F);

    dev.reset();
    EXPECT_EQ(back->render_hook(), nullptr);
}

// The device the program asks for renders, unless the run script turned the 3D drawing off:
// then the device answers the same calls and the target keeps what the CPU put there.
TEST_F(DDTarget, TheProgramsDeviceDrawsUnlessTheRunScriptTurnedTheDrawingOff)
{
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "draw_3d off" : "no script");
        plat::RunScript script;
        plat::RunScriptError error;
        ASSERT_TRUE(plat::parse_run_script(off ? "draw_3d off\n" : "", script, error));
        if (off)
            plat::install_run_script(script);
        dev.reset();
        d3d.reset();
        ASSERT_EQ(plat::create_direct3d(d3d), plat::D3D_OK);
        plat::remove_run_script();
        auto back = plain(32, 24);
        plat::DDSurfaceRenderTarget target(back);
        start_device(target); // cleared to red
        EXPECT_EQ(px(*back, 5, 5), off ? 0x0000 : 0xF800);
        dev.reset();
    }
}

// The frame blitted whole onto a plain surface (the screen) is what that surface shows,
// whatever the device draws afterwards and however the pixels are read: through a lock,
// directly, as ARGB, as the source of another blit, or after the device is gone.
TEST_F(DDTarget, AFrameShownOnAPlainSurfaceStaysThatFrameWhileTheDeviceDrawsTheNext)
{
    enum class Read { Lock, Pixels, Argb, BlitSource };
    for (const Read read : {Read::Lock, Read::Pixels, Read::Argb, Read::BlitSource}) {
        SCOPED_TRACE(static_cast<int>(read));
        auto back = plain(32, 24);
        auto screen = plain(32, 24);
        auto copy = plain(32, 24);
        plat::DDSurfaceRenderTarget target(back);
        start_device(target);
        const auto shown = [&](int x, int y) -> std::uint16_t {
            switch (read) {
            case Read::Lock:
                return px(*screen, x, y);
            case Read::Pixels: {
                const std::uint8_t* row = screen->pixels() + y * screen->pitch();
                return static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
            }
            case Read::Argb: {
                const std::uint32_t c = screen->to_argb()[static_cast<std::size_t>(y * 32 + x)];
                return static_cast<std::uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
            }
            case Read::BlitSource:
                EXPECT_EQ(copy->blt(nullptr, screen.get(), nullptr, plat::DDBLT_WAIT), plat::DD_OK);
                return px(*copy, x, y);
            }
            return 0;
        };
        const auto fill_back = [&](std::uint32_t colour) {
            ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, colour),
                      plat::DD_OK);
        };
        const auto show = [&] { ASSERT_EQ(screen->blt(nullptr, back.get(), nullptr, plat::DDBLT_WAIT), plat::DD_OK); };

        show();            // the device's red clear
        fill_back(0x07E0); // the next frame, green
        EXPECT_EQ(shown(5, 5), 0xF800);
        EXPECT_EQ(px(*back, 5, 5), 0x07E0);

        // Read before the device draws again, then kept through the next frame.
        show();
        EXPECT_EQ(shown(5, 5), 0x07E0);
        fill_back(0x001F);
        EXPECT_EQ(shown(5, 5), 0x07E0);

        // A blit onto part of the screen keeps the rest of the shown frame.
        show();
        fill_back(0xF800);
        auto sprite = plain(2, 1);
        plat::DDRect corner{0, 0, 2, 1};
        ASSERT_EQ(sprite->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, 0xFFFF),
                  plat::DD_OK);
        if (read == Read::Lock) {
            ASSERT_EQ(screen->blt(&corner, sprite.get(), nullptr, plat::DDBLT_WAIT), plat::DD_OK);
        }
        EXPECT_EQ(shown(5, 5), 0x001F);
        EXPECT_EQ(shown(1, 0), read == Read::Lock ? 0xFFFF : 0x001F);

        // The device goes, with and without a frame drawn after the one shown.
        show();
        if (read == Read::Pixels || read == Read::Argb) {
            fill_back(0x07E0);
        }
        dev.reset();
        EXPECT_EQ(shown(30, 20), 0xF800);
    }
}

// An 8-bit palettised surface with a palette of 256 distinct colours, rendered into by the
// ramp device: the test palette and how the device shows it.
class DDTarget8 : public DDTarget {
protected:
    static constexpr int kSize = 32;
    static plat::DDPaletteEntry entry(int i)
    {
        return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                static_cast<std::uint8_t>((i * 7) & 255), 0};
    }
    void make_surface(const plat::DDPaletteEntry* entries)
    {
        plat::DDSurfaceDesc d;
        d.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
        d.width = kSize;
        d.height = kSize;
        d.caps = plat::DDSCAPS_SYSTEMMEMORY;
        d.format = plat::dd_format_8bit();
        ASSERT_EQ(dd->create_surface(d, back), plat::DD_OK);
        ASSERT_EQ(dd->create_palette(plat::DDPCAPS_8BIT | plat::DDPCAPS_ALLOW256, entries, palette), plat::DD_OK);
        ASSERT_EQ(back->set_palette(palette), plat::DD_OK);
    }
    void start_ramp(plat::DDSurfaceRenderTarget& target)
    {
        ASSERT_EQ(d3d->create_device(plat::d3d_device_guid(plat::D3DDeviceKind::ramp), target, dev), plat::D3D_OK);
        ASSERT_EQ(dev->create_viewport(viewport), plat::D3D_OK);
        ASSERT_EQ(dev->add_viewport(viewport), plat::D3D_OK);
        plat::D3DVIEWPORT2 v;
        v.width = kSize;
        v.height = kSize;
        v.clip_x = -1;
        v.clip_y = 1;
        v.clip_width = 2;
        v.clip_height = 2;
        ASSERT_EQ(dev->set_viewport(viewport, v), plat::D3D_OK);
        ASSERT_EQ(dev->set_current_viewport(viewport), plat::D3D_OK);
    }
    std::vector<std::uint8_t> read_indices()
    {
        plat::DDSurfaceDesc d;
        EXPECT_EQ(back->lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
        std::vector<std::uint8_t> out(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            std::memcpy(out.data() + y * kSize, static_cast<const std::uint8_t*>(d.surface) + y * d.pitch, kSize);
        EXPECT_EQ(back->unlock(nullptr), plat::DD_OK);
        return out;
    }
    // A quad from pixel (x1, y1) to (x2, y2) of the 32 x 32 target, texture corners 0 and 1.
    void draw_quad(int x1, int y1, int x2, int y2, std::uint32_t argb)
    {
        const auto nx = [](int x) { return 2.0f * static_cast<float>(x) / kSize - 1.0f; };
        const auto ny = [](int y) { return 1.0f - 2.0f * static_cast<float>(y) / kSize; };
        const plat::D3DLVERTEX v[4] = {{nx(x1), ny(y1), 0.5f, 0, argb, 0, 0, 0},
                                       {nx(x2), ny(y1), 0.5f, 0, argb, 0, 1, 0},
                                       {nx(x2), ny(y2), 0.5f, 0, argb, 0, 1, 1},
                                       {nx(x1), ny(y2), 0.5f, 0, argb, 0, 0, 1}};
        ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_CULLMODE, plat::D3DCULL_NONE), plat::D3D_OK);
        ASSERT_EQ(dev->draw_primitive(plat::D3DPT_TRIANGLEFAN, plat::D3DVT_LVERTEX, v, 4, 0), plat::D3D_OK);
    }
    std::shared_ptr<plat::DDSurface> back;
    std::shared_ptr<plat::DDPalette> palette;
};

TEST_F(DDTarget8, PalettisedTextureDrawnWithCopyReadsBackIndexForIndexAndItsKeyLeavesTheBackground)
{
    plat::DDPaletteEntry entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = entry(i);
    make_surface(entries);
    // The CPU fills the target with index 9 before the device draws.
    plat::DDSurfaceDesc d;
    ASSERT_EQ(back->lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
    for (int y = 0; y < kSize; ++y)
        std::memset(static_cast<std::uint8_t*>(d.surface) + y * d.pitch, 9, kSize);
    ASSERT_EQ(back->unlock(nullptr), plat::DD_OK);

    plat::DDSurfaceRenderTarget target(back);
    start_ramp(target);
    ASSERT_EQ(back->render_hook(), &target);

    // A CPU blit before the scene: a 2 x 1 sprite of indices 40 and 41 at (1, 30).
    plat::DDSurfaceDesc sd;
    sd.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
    sd.width = 2;
    sd.height = 1;
    sd.caps = plat::DDSCAPS_SYSTEMMEMORY;
    sd.format = plat::dd_format_8bit();
    std::shared_ptr<plat::DDSurface> sprite;
    ASSERT_EQ(dd->create_surface(sd, sprite), plat::DD_OK);
    ASSERT_EQ(sprite->lock(nullptr, sd, plat::DDLOCK_WAIT), plat::DD_OK);
    static_cast<std::uint8_t*>(sd.surface)[0] = 40;
    static_cast<std::uint8_t*>(sd.surface)[1] = 41;
    ASSERT_EQ(sprite->unlock(nullptr), plat::DD_OK);
    plat::DDRect dst{1, 30, 3, 31};
    ASSERT_EQ(back->blt(&dst, sprite.get(), nullptr, plat::DDBLT_WAIT), plat::DD_OK);

    // A 16 x 16 texture holding every index, keyed at 254, drawn with COPY one texel a pixel.
    plat::D3DTextureDesc td;
    td.width = td.height = 16;
    td.format = plat::pixel_format_pal8();
    int tex = -1;
    ASSERT_EQ(dev->create_texture(td, tex), plat::D3D_OK);
    const plat::PixelView tv = dev->texture_level(tex, 0);
    for (int i = 0; i < 256; ++i)
        tv.at8(i % 16, i / 16) = static_cast<std::uint8_t>(i);
    plat::D3DPalette pal{};
    for (int i = 0; i < 256; ++i)
        pal[static_cast<std::size_t>(i)] =
            0xFF000000u | (entries[i].red << 16) | (entries[i].green << 8) | entries[i].blue;
    ASSERT_EQ(dev->set_texture_palette(tex, pal), plat::D3D_OK);
    ASSERT_EQ(dev->texture_changed(tex), plat::D3D_OK);
    ASSERT_EQ(dev->set_texture_color_key(tex, true, 254), plat::D3D_OK);
    std::uint32_t handle = 0;
    ASSERT_EQ(dev->get_texture_handle(tex, handle), plat::D3D_OK);
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_TEXTUREHANDLE, handle), plat::D3D_OK);
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_TEXTUREMAPBLEND, plat::D3DTBLEND_COPY), plat::D3D_OK);
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_COLORKEYENABLE, 1), plat::D3D_OK);
    ASSERT_EQ(dev->begin_scene(), plat::D3D_OK);
    draw_quad(8, 8, 24, 24, 0xFF808080u);
    ASSERT_EQ(dev->end_scene(), plat::D3D_OK);

    const auto px8 = read_indices();
    for (int i = 0; i < 256; ++i) {
        const int x = 8 + i % 16, y = 8 + i / 16;
        EXPECT_EQ(px8[static_cast<std::size_t>(y * kSize + x)], i == 254 ? 9 : i) << "index " << i;
    }
    EXPECT_EQ(px8[0], 9);               // where the scene draws nothing
    EXPECT_EQ(px8[30 * kSize + 1], 40); // the CPU blit stays
    EXPECT_EQ(px8[30 * kSize + 2], 41);
    dev.reset(); // before its target
}

TEST_F(DDTarget8, ColoursOutsideThePaletteReadBackAsTheirNearestEntry)
{
    // Black, white, red, mid grey; every other entry black again (the lowest equal index wins).
    plat::DDPaletteEntry entries[256] = {};
    entries[1] = {255, 255, 255, 0};
    entries[2] = {255, 0, 0, 0};
    entries[3] = {128, 128, 128, 0};
    make_surface(entries);
    plat::DDSurfaceRenderTarget target(back);
    start_ramp(target);

    // Fog halfway (linear from eye depth 0 to 1, drawn at 0.5) from white to black gives a
    // grey near entry 3; a dark red quad is nearest to red; black reads as entry 0.
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_FOGENABLE, 1), plat::D3D_OK);
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_FOGCOLOR, 0x000000u), plat::D3D_OK);
    ASSERT_EQ(dev->set_light_state(plat::D3DLIGHTSTATE_FOGMODE, plat::D3DFOG_LINEAR), plat::D3D_OK);
    ASSERT_EQ(dev->set_light_state_f(plat::D3DLIGHTSTATE_FOGSTART, 0.0f), plat::D3D_OK);
    ASSERT_EQ(dev->set_light_state_f(plat::D3DLIGHTSTATE_FOGEND, 1.0f), plat::D3D_OK);
    ASSERT_EQ(dev->begin_scene(), plat::D3D_OK);
    draw_quad(0, 0, 16, 16, 0xFFFFFFFFu);
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_FOGENABLE, 0), plat::D3D_OK);
    draw_quad(16, 0, 32, 16, 0xFFC01010u);
    draw_quad(0, 16, 16, 32, 0xFF000000u);
    ASSERT_EQ(dev->end_scene(), plat::D3D_OK);

    const auto px8 = read_indices();
    EXPECT_EQ(px8[4 * kSize + 4], 3);
    EXPECT_EQ(px8[4 * kSize + 20], 2);
    EXPECT_EQ(px8[20 * kSize + 4], 0);

    // A palette change takes effect at the next read: grey now sits at entry 1.
    entries[1] = {120, 120, 120, 0};
    entries[3] = {0, 0, 255, 0};
    ASSERT_EQ(palette->set_entries(0, 256, entries), plat::DD_OK);
    ASSERT_EQ(dev->begin_scene(), plat::D3D_OK);
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_FOGENABLE, 1), plat::D3D_OK);
    draw_quad(0, 0, 16, 16, 0xFFFFFFFFu);
    ASSERT_EQ(dev->end_scene(), plat::D3D_OK);
    EXPECT_EQ(read_indices()[4 * kSize + 4], 1);
    dev.reset(); // before its target
}

TEST_F(DDTarget8, OnlyTheRampDeviceTakesPalettisedTexturesAndPalettesFitOnlyThem)
{
    plat::DDPaletteEntry entries[256] = {};
    make_surface(entries);
    plat::D3DTextureDesc td;
    td.width = td.height = 16;
    td.format = plat::pixel_format_pal8();
    for (auto kind : {plat::D3DDeviceKind::hal, plat::D3DDeviceKind::rgb}) {
        plat::DDSurfaceRenderTarget target(back);
        ASSERT_EQ(d3d->create_device(plat::d3d_device_guid(kind), target, dev), plat::D3D_OK);
        int tex = -1;
        EXPECT_EQ(dev->create_texture(td, tex), plat::D3DERR_TEXTURE_NO_SUPPORT);
        dev.reset();
    }
    plat::DDSurfaceRenderTarget target(back);
    start_ramp(target);
    int tex8 = -1, tex16 = -1;
    ASSERT_EQ(dev->create_texture(td, tex8), plat::D3D_OK);
    td.format = plat::pixel_format_565();
    ASSERT_EQ(dev->create_texture(td, tex16), plat::D3D_OK);
    EXPECT_EQ(dev->set_texture_palette(tex8, plat::D3DPalette{}), plat::D3D_OK);
    EXPECT_EQ(dev->set_texture_palette(tex16, plat::D3DPalette{}), plat::D3DERR_INVALIDPALETTE);
    EXPECT_EQ(dev->texture_level(tex8, 0).pitch, 16);
    dev.reset(); // before its target
}

} // namespace

namespace {

// A rectangle of clip space (x from -1 to 1, y from -0.75 to 0.75 here) as a four-vertex fan.
void DrawRectFan(plat::D3DDevice& dev, float x1, float x2, std::uint32_t argb)
{
    const plat::D3DLVERTEX v[4] = {{x1, -0.75f, 0.5f, 0, argb, 0, 0, 0},
                                   {x1, 0.75f, 0.5f, 0, argb, 0, 0, 0},
                                   {x2, 0.75f, 0.5f, 0, argb, 0, 0, 0},
                                   {x2, -0.75f, 0.5f, 0, argb, 0, 0, 0}};
    ASSERT_EQ(dev.draw_primitive(plat::D3DPT_TRIANGLEFAN, plat::D3DVT_LVERTEX, v, 4, 0), plat::D3D_OK);
}

TEST_F(DDTarget, FansDrawnInARowKeepTheirOwnStatesAndShowOnRead)
{
    auto back = plain(32, 24);
    plat::DDSurfaceRenderTarget target(back);
    start_device(target); // cleared to red
    use_viewport();
    constexpr std::uint32_t kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

    // Two fans in a row under one state: each where it was drawn, seen by a lock in the scene.
    ASSERT_EQ(dev->begin_scene(), plat::D3D_OK);
    DrawRectFan(*dev, -1.0f, 0.0f, kGreen);
    DrawRectFan(*dev, 0.0f, 1.0f, kBlue);
    EXPECT_EQ(px(*back, 4, 12), 0x07E0);
    EXPECT_EQ(px(*back, 28, 12), 0x001F);
    ASSERT_EQ(dev->end_scene(), plat::D3D_OK);

    // A state set between two fans holds for the later one only: the green fan is opaque,
    // the blue one added over everything.
    ASSERT_EQ(dev->clear(viewport, {0, 0, 32, 24}, plat::D3DCLEAR_TARGET), plat::D3D_OK);
    ASSERT_EQ(dev->begin_scene(), plat::D3D_OK);
    DrawRectFan(*dev, -1.0f, 0.0f, kGreen);
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_ALPHABLENDENABLE, 1), plat::D3D_OK);
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_SRCBLEND, plat::D3DBLEND_ONE), plat::D3D_OK);
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_DESTBLEND, plat::D3DBLEND_ONE), plat::D3D_OK);
    DrawRectFan(*dev, -1.0f, 1.0f, kBlue);
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_ALPHABLENDENABLE, 0), plat::D3D_OK);
    ASSERT_EQ(dev->end_scene(), plat::D3D_OK);
    EXPECT_EQ(px(*back, 4, 12), 0x07FF);
    EXPECT_EQ(px(*back, 28, 12), 0xF81F);
    dev.reset(); // before its target
}

} // namespace

namespace {

// A video texture that the texture cache loads with one memory texture after another, as a
// shared texture does: each draw shows the picture loaded last, also when it comes back
// after another, when its pixels change in place, and when its colour key changes.
TEST_F(DDTarget, ATextureLoadedInTurnWithPicturesShowsTheLastOneAtEachDraw)
{
    auto back = plain(32, 24);
    plat::DDSurfaceRenderTarget target(back);
    start_device(target);
    use_viewport();
    const plat::D3DTextureDesc desc = texture_565(8);
    const auto make = [&](bool video, std::uint16_t colour) {
        plat::D3DTextureDesc d = desc;
        d.video_memory = video;
        int id = -1;
        EXPECT_EQ(dev->create_texture(d, id), plat::D3D_OK);
        const plat::PixelView pv = dev->texture_level(id, 0);
        for (int y = 0; y < pv.height; ++y)
            for (int x = 0; x < pv.width; ++x)
                reinterpret_cast<std::uint16_t*>(pv.data + y * pv.pitch)[x] = colour;
        EXPECT_EQ(dev->texture_changed(id), plat::D3D_OK);
        return id;
    };
    const int green = make(false, 0x07E0), blue = make(false, 0x001F), shared = make(true, 0xFFFF);
    std::uint32_t handle = 0;
    ASSERT_EQ(dev->get_texture_handle(shared, handle), plat::D3D_OK);
    // The shared texture over the whole view, its texels as they are.
    const auto draw = [&] {
        const plat::D3DLVERTEX v[4] = {{-1, -0.75f, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 1},
                                       {-1, 0.75f, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 0},
                                       {1, 0.75f, 0.5f, 0, 0xFFFFFFFFu, 0, 1, 0},
                                       {1, -0.75f, 0.5f, 0, 0xFFFFFFFFu, 0, 1, 1}};
        EXPECT_EQ(dev->begin_scene(), plat::D3D_OK);
        EXPECT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_TEXTUREHANDLE, handle), plat::D3D_OK);
        EXPECT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_TEXTUREMAPBLEND, plat::D3DTBLEND_COPY), plat::D3D_OK);
        EXPECT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_COLORKEYENABLE, 1), plat::D3D_OK);
        EXPECT_EQ(dev->draw_primitive(plat::D3DPT_TRIANGLEFAN, plat::D3DVT_LVERTEX, v, 4, 0), plat::D3D_OK);
        EXPECT_EQ(dev->end_scene(), plat::D3D_OK);
        return px(*back, 16, 12);
    };
    const auto clear = [&] { EXPECT_EQ(dev->clear(viewport, {0, 0, 32, 24}, plat::D3DCLEAR_TARGET), plat::D3D_OK); };
    EXPECT_EQ(draw(), 0xFFFF);
    // Loaded in turn, back and forth.
    struct Load {
        int from;
        std::uint16_t shows;
    };
    for (const Load l : {Load{green, 0x07E0}, Load{blue, 0x001F}, Load{green, 0x07E0}, Load{blue, 0x001F}}) {
        ASSERT_EQ(dev->load_texture(shared, l.from), plat::D3D_OK);
        EXPECT_EQ(draw(), l.shows) << "loaded from " << l.from;
    }
    // The blue picture changed in place, then loaded: the new pixels, not the earlier upload.
    const plat::PixelView pv = dev->texture_level(blue, 0);
    for (int y = 0; y < pv.height; ++y)
        for (int x = 0; x < pv.width; ++x)
            reinterpret_cast<std::uint16_t*>(pv.data + y * pv.pitch)[x] = 0xFFE0;
    ASSERT_EQ(dev->texture_changed(blue), plat::D3D_OK);
    ASSERT_EQ(dev->load_texture(shared, blue), plat::D3D_OK);
    EXPECT_EQ(draw(), 0xFFE0);
    // The same pixels with their colour keyed out: the clear's red shows through.
    ASSERT_EQ(dev->set_texture_color_key(shared, true, 0xFFE0), plat::D3D_OK);
    clear();
    EXPECT_EQ(draw(), 0xF800);
    ASSERT_EQ(dev->set_texture_color_key(shared, false, 0xFFE0), plat::D3D_OK);
    EXPECT_EQ(draw(), 0xFFE0);
    // More pictures in turn than the device keeps uploads of: each still shows.
    for (int i = 0; i < 12; ++i) {
        const auto colour = static_cast<std::uint16_t>(0x0841 * (i + 1));
        const int picture = make(false, colour);
        ASSERT_EQ(dev->load_texture(shared, picture), plat::D3D_OK);
        EXPECT_EQ(draw(), colour) << i;
        ASSERT_EQ(dev->load_texture(shared, green), plat::D3D_OK);
        EXPECT_EQ(draw(), 0x07E0) << i;
    }
    dev.reset(); // before its target
}

} // namespace

namespace {

// A scene begun while the run script's clock stands in a stretch of a "draw_3d_off" line
// draws none of its triangles: the frame shows the clear alone, also when the clock leaves the
// stretch during the scene; the scenes before and after the stretch draw theirs, and a
// texture changed while the drawing was off shows its latest picture at the first draw after.
TEST_F(DDTarget, AScenesTrianglesAreLeftOutOverTheRunScriptsStretchWithoutDrawing)
{
    plat::RunScript script;
    plat::RunScriptError error;
    ASSERT_TRUE(plat::parse_run_script("frame_ms 50\ndraw_3d_off 1050 1150\n", script, error));
    plat::install_run_script(script); // the clock at 1000
    auto back = plain(32, 24);
    plat::DDSurfaceRenderTarget target(back);
    start_device(target); // cleared to red
    use_viewport();
    int tex = -1;
    ASSERT_EQ(dev->create_texture(texture_565(8), tex), plat::D3D_OK);
    const auto paint = [&](std::uint16_t colour) {
        const plat::PixelView pv = dev->texture_level(tex, 0);
        for (int y = 0; y < pv.height; ++y)
            for (int x = 0; x < pv.width; ++x)
                reinterpret_cast<std::uint16_t*>(pv.data + y * pv.pitch)[x] = colour;
        EXPECT_EQ(dev->texture_changed(tex), plat::D3D_OK);
    };
    std::uint32_t handle = 0;
    ASSERT_EQ(dev->get_texture_handle(tex, handle), plat::D3D_OK);
    // A frame: the clear, then the texture over the whole view in a scene; `polls` key polls
    // (a millisecond of the clock each) between the scene's beginning and its draw.
    const auto frame = [&](int polls) {
        EXPECT_EQ(dev->clear(viewport, {0, 0, 32, 24}, plat::D3DCLEAR_TARGET), plat::D3D_OK);
        const plat::D3DLVERTEX v[4] = {{-1, -0.75f, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 1},
                                       {-1, 0.75f, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 0},
                                       {1, 0.75f, 0.5f, 0, 0xFFFFFFFFu, 0, 1, 0},
                                       {1, -0.75f, 0.5f, 0, 0xFFFFFFFFu, 0, 1, 1}};
        EXPECT_EQ(dev->begin_scene(), plat::D3D_OK);
        for (int i = 0; i < polls; ++i)
            plat::run_script_key_poll();
        EXPECT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_TEXTUREHANDLE, handle), plat::D3D_OK);
        EXPECT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_TEXTUREMAPBLEND, plat::D3DTBLEND_COPY), plat::D3D_OK);
        EXPECT_EQ(dev->draw_primitive(plat::D3DPT_TRIANGLEFAN, plat::D3DVT_LVERTEX, v, 4, 0), plat::D3D_OK);
        EXPECT_EQ(dev->end_scene(), plat::D3D_OK);
        return px(*back, 16, 12);
    };
    struct Step {
        std::uint16_t paint; // the texture's picture before the frame
        int polls;
        std::uint64_t clock; // when the scene begins
        std::uint16_t shown;
    };
    const Step steps[] = {
        {0x07E0, 0, 1000, 0x07E0},  // before the stretch: drawn
        {0x001F, 0, 1050, 0xF800},  // its first millisecond: the clear alone
        {0xFFE0, 60, 1100, 0xF800}, // begun in it, drawn after its end: the clear alone
        {0xFFFF, 0, 1210, 0xFFFF},  // after it: drawn, with the texture's latest picture
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.clock);
        while (plat::clock().now_ms() < step.clock)
            plat::run_script_main_loop_pump();
        ASSERT_EQ(plat::clock().now_ms(), step.clock);
        paint(step.paint);
        EXPECT_EQ(frame(step.polls), step.shown);
    }
    dev.reset(); // before its target
}

// Draws of different states in one scene, one column of the target each, each under its own
// states whatever was drawn before it: fog, texture blends, a colour key with and without
// texels of its colour, and a state drawn again after others.
TEST_F(DDTarget, EachDrawShowsItsOwnFogTextureAndColourKey)
{
    auto back = plain(32, 24);
    plat::DDSurfaceRenderTarget target(back);
    start_device(target); // cleared to red
    use_viewport();
    // An 8 x 8 texture of one colour whose left half is `left`, with `key` as its colour key.
    const auto texture = [&](std::uint16_t colour, std::uint16_t left, bool keyed, std::uint16_t key) {
        plat::D3DTextureDesc d;
        d.width = d.height = 8;
        d.format = plat::d3d_pixel_format(plat::dd_format_565());
        int id = -1;
        EXPECT_EQ(dev->create_texture(d, id), plat::D3D_OK);
        const plat::PixelView pv = dev->texture_level(id, 0);
        for (int y = 0; y < pv.height; ++y)
            for (int x = 0; x < pv.width; ++x)
                reinterpret_cast<std::uint16_t*>(pv.data + y * pv.pitch)[x] = x < 4 ? left : colour;
        EXPECT_EQ(dev->texture_changed(id), plat::D3D_OK);
        EXPECT_EQ(dev->set_texture_color_key(id, keyed, key), plat::D3D_OK);
        std::uint32_t handle = 0;
        EXPECT_EQ(dev->get_texture_handle(id, handle), plat::D3D_OK);
        return handle;
    };
    const std::uint32_t white = texture(0xFFFF, 0xFFFF, false, 0);
    const std::uint32_t half_keyed = texture(0xFFFF, 0xF81F, true, 0xF81F);
    const std::uint32_t no_key_texel = texture(0xFFE0, 0xFFE0, true, 0xF81F);
    const auto rs = [&](int state, std::uint32_t value) {
        EXPECT_EQ(dev->set_render_state(state, value), plat::D3D_OK);
    };
    // Column `c` (8 pixels wide), the texture across it.
    const auto column = [&](int c, std::uint32_t argb) {
        const float x1 = -1.0f + 0.5f * static_cast<float>(c), x2 = x1 + 0.5f;
        const plat::D3DLVERTEX v[4] = {{x1, -0.75f, 0.5f, 0, argb, 0, 0, 1},
                                       {x1, 0.75f, 0.5f, 0, argb, 0, 0, 0},
                                       {x2, 0.75f, 0.5f, 0, argb, 0, 1, 0},
                                       {x2, -0.75f, 0.5f, 0, argb, 0, 1, 1}};
        const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_EQ(dev->draw_indexed_primitive(plat::D3DPT_TRIANGLELIST, plat::D3DVT_LVERTEX, v, 4, quad, 6, 0),
                  plat::D3D_OK);
    };
    struct Draw {
        const char* what;
        int column;
        std::uint32_t texture; // handle, 0 for none
        std::uint32_t blend;
        bool fog;
        std::uint32_t argb;
    };
    const Draw draws[] = {
        {"untextured green under blue fog", 0, 0, plat::D3DTBLEND_MODULATE, true, 0xFF00FF00u},
        {"white texture modulated by green", 1, white, plat::D3DTBLEND_MODULATE, false, 0xFF00FF00u},
        {"texture keyed on its left half", 2, half_keyed, plat::D3DTBLEND_COPY, false, 0xFFFFFFFFu},
        {"keyed texture without a texel of its key", 3, no_key_texel, plat::D3DTBLEND_COPY, false, 0xFFFFFFFFu},
    };
    ASSERT_EQ(dev->set_light_state(plat::D3DLIGHTSTATE_FOGMODE, plat::D3DFOG_LINEAR), plat::D3D_OK);
    ASSERT_EQ(dev->set_light_state_f(plat::D3DLIGHTSTATE_FOGSTART, 0.0f), plat::D3D_OK);
    ASSERT_EQ(dev->set_light_state_f(plat::D3DLIGHTSTATE_FOGEND, 0.25f), plat::D3D_OK); // all fog at z 0.5
    rs(plat::D3DRENDERSTATE_FOGCOLOR, 0xFF0000FFu);
    rs(plat::D3DRENDERSTATE_COLORKEYENABLE, 1);
    ASSERT_EQ(dev->begin_scene(), plat::D3D_OK);
    for (const Draw& d : draws) {
        rs(plat::D3DRENDERSTATE_TEXTUREHANDLE, d.texture);
        rs(plat::D3DRENDERSTATE_TEXTUREMAPBLEND, d.blend);
        rs(plat::D3DRENDERSTATE_FOGENABLE, d.fog ? 1 : 0);
        column(d.column, d.argb);
    }
    ASSERT_EQ(dev->end_scene(), plat::D3D_OK);
    struct Pixel {
        int x;
        std::uint16_t shows;
    };
    for (const Pixel p : {Pixel{4, 0x001F}, Pixel{12, 0x07E0}, Pixel{17, 0xF800}, Pixel{22, 0xFFFF}, Pixel{28, 0xFFE0}})
        EXPECT_EQ(px(*back, p.x, 12), p.shows) << "x " << p.x;

    // The first column again without fog, after the others' states: its own colour.
    ASSERT_EQ(dev->begin_scene(), plat::D3D_OK);
    rs(plat::D3DRENDERSTATE_TEXTUREHANDLE, 0);
    rs(plat::D3DRENDERSTATE_FOGENABLE, 0);
    column(0, 0xFF00FF00u);
    rs(plat::D3DRENDERSTATE_FOGENABLE, 1);
    column(1, 0xFF00FF00u);
    ASSERT_EQ(dev->end_scene(), plat::D3D_OK);
    EXPECT_EQ(px(*back, 4, 12), 0x07E0);
    EXPECT_EQ(px(*back, 12, 12), 0x001F);
    dev.reset(); // before its target
}

} // namespace

namespace {

// Every pixel of a 16-bit surface, row by row.
std::vector<std::uint16_t> Frame(plat::DDSurface& s)
{
    plat::DDSurfaceDesc d;
    EXPECT_EQ(s.lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
    std::vector<std::uint16_t> out(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height));
    for (int y = 0; y < d.height; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(d.width),
                    static_cast<const std::uint8_t*>(d.surface) + y * d.pitch, static_cast<std::size_t>(d.width) * 2);
    EXPECT_EQ(s.unlock(nullptr), plat::DD_OK);
    return out;
}

// Many small overlapping meshes drawn in a row, each under its own world transform, as
// indexed lists, fans and plain lists (one with a vertex short of a whole last triangle),
// blended over each other, some flat-shaded and some textured: the frame is the same
// whether the device may gather them or each is drawn before the next comes (a triangle
// strip drawing nothing between them).
TEST_F(DDTarget, MeshesDrawnInARowUnderTheirOwnWorldTransformsShowAsEachDrawnAlone)
{
    auto back = plain(32, 24);
    plat::DDSurfaceRenderTarget target(back);
    start_device(target);
    use_viewport();
    const plat::D3DTextureDesc desc = texture_565(8);
    int texture = -1;
    ASSERT_EQ(dev->create_texture(desc, texture), plat::D3D_OK);
    const plat::PixelView pv = dev->texture_level(texture, 0);
    for (int y = 0; y < pv.height; ++y)
        for (int x = 0; x < pv.width; ++x)
            reinterpret_cast<std::uint16_t*>(pv.data + y * pv.pitch)[x] = x < 4 ? 0xFFE0 : 0x07FF;
    ASSERT_EQ(dev->texture_changed(texture), plat::D3D_OK);
    std::uint32_t handle = 0;
    ASSERT_EQ(dev->get_texture_handle(texture, handle), plat::D3D_OK);
    const auto rs = [&](int state, std::uint32_t value) {
        EXPECT_EQ(dev->set_render_state(state, value), plat::D3D_OK);
    };

    constexpr int kMeshes = 45; // more world transforms than one gathered draw holds
    const auto frame = [&](bool each_alone) {
        EXPECT_EQ(dev->clear(viewport, {0, 0, 32, 24}, plat::D3DCLEAR_TARGET), plat::D3D_OK);
        EXPECT_EQ(dev->begin_scene(), plat::D3D_OK);
        rs(plat::D3DRENDERSTATE_CULLMODE, plat::D3DCULL_NONE);
        rs(plat::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        rs(plat::D3DRENDERSTATE_SRCBLEND, plat::D3DBLEND_SRCALPHA);
        rs(plat::D3DRENDERSTATE_DESTBLEND, plat::D3DBLEND_INVSRCALPHA);
        for (int i = 0; i < kMeshes; ++i) {
            // Runs of meshes under one state, broken now and then by a state of their own.
            rs(plat::D3DRENDERSTATE_SHADEMODE, (i / 7) % 2 ? plat::D3DSHADE_FLAT : plat::D3DSHADE_GOURAUD);
            rs(plat::D3DRENDERSTATE_TEXTUREHANDLE, (i / 11) % 2 ? handle : 0);
            D3DMATRIX world = d3d_identity();
            world._41 = -0.8f + 0.37f * static_cast<float>(i % 9);
            world._42 = -0.5f + 0.23f * static_cast<float>(i / 9);
            EXPECT_EQ(dev->set_transform(plat::D3DTRANSFORMSTATE_WORLD, world), plat::D3D_OK);
            // A quad 0.5 wide: each vertex of its own colour, half transparent.
            const auto c = [&](std::uint32_t k) { return 0x80000000u | ((0x3A5F17u * (4u * i + k + 1)) & 0xFFFFFFu); };
            const plat::D3DLVERTEX q[4] = {{-0.25f, -0.2f, 0.5f, 0, c(0), 0, 0, 1},
                                           {-0.25f, 0.2f, 0.5f, 0, c(1), 0, 0, 0},
                                           {0.25f, 0.2f, 0.5f, 0, c(2), 0, 1, 0},
                                           {0.25f, -0.2f, 0.5f, 0, c(3), 0, 1, 1}};
            switch (i % 4) {
            case 0: {
                const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
                EXPECT_EQ(dev->draw_indexed_primitive(plat::D3DPT_TRIANGLELIST, plat::D3DVT_LVERTEX, q, 4, quad, 6, 0),
                          plat::D3D_OK);
                break;
            }
            case 1:
                EXPECT_EQ(dev->draw_primitive(plat::D3DPT_TRIANGLEFAN, plat::D3DVT_LVERTEX, q, 4, 0), plat::D3D_OK);
                break;
            default: {
                // The second triangle from its last vertex, so that flat shading shows another
                // colour; the list of the last kind ends in a vertex short of a triangle.
                const plat::D3DLVERTEX list[7] = {q[0], q[1], q[2], q[3], q[0], q[2], q[1]};
                EXPECT_EQ(
                    dev->draw_primitive(plat::D3DPT_TRIANGLELIST, plat::D3DVT_LVERTEX, list, i % 4 == 2 ? 6 : 7, 0),
                    plat::D3D_OK);
                break;
            }
            }
            if (each_alone) {
                const plat::D3DLVERTEX nothing[3] = {q[0], q[0], q[0]};
                EXPECT_EQ(dev->draw_primitive(plat::D3DPT_TRIANGLESTRIP, plat::D3DVT_LVERTEX, nothing, 3, 0),
                          plat::D3D_OK);
            }
        }
        EXPECT_EQ(dev->end_scene(), plat::D3D_OK);
        return Frame(*back);
    };
    const std::vector<std::uint16_t> alone = frame(true);
    const std::vector<std::uint16_t> gathered = frame(false);
    EXPECT_EQ(gathered, alone);
    // The meshes are where their transforms put them: the first at the lower left, the last
    // at the upper right, the clear's red between them.
    EXPECT_NE(alone[static_cast<std::size_t>(17 * 32 + 4)], 0xF800);
    EXPECT_NE(alone[static_cast<std::size_t>(6 * 32 + 26)], 0xF800);
    EXPECT_EQ(alone[static_cast<std::size_t>(1 * 32 + 1)], 0xF800);
    dev.reset(); // before its target
}

// A texture drawn, then changed (its pixels in place, or loaded from another texture), then
// drawn again before anything else: each draw shows the picture it was drawn with.
TEST_F(DDTarget, ATextureChangedBetweenTwoDrawsShowsItsEarlierPictureInTheFirst)
{
    enum class Change { InPlace, Loaded };
    for (const Change change : {Change::InPlace, Change::Loaded}) {
        SCOPED_TRACE(static_cast<int>(change));
        auto back = plain(32, 24);
        plat::DDSurfaceRenderTarget target(back);
        start_device(target);
        use_viewport();
        const plat::D3DTextureDesc desc = texture_565(8);
        const auto make = [&](std::uint16_t colour) {
            int id = -1;
            EXPECT_EQ(dev->create_texture(desc, id), plat::D3D_OK);
            const plat::PixelView pv = dev->texture_level(id, 0);
            for (int y = 0; y < pv.height; ++y)
                for (int x = 0; x < pv.width; ++x)
                    reinterpret_cast<std::uint16_t*>(pv.data + y * pv.pitch)[x] = colour;
            EXPECT_EQ(dev->texture_changed(id), plat::D3D_OK);
            return id;
        };
        const int shown = make(0x07E0), blue = make(0x001F);
        std::uint32_t handle = 0;
        ASSERT_EQ(dev->get_texture_handle(shown, handle), plat::D3D_OK);
        ASSERT_EQ(dev->begin_scene(), plat::D3D_OK);
        ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_TEXTUREHANDLE, handle), plat::D3D_OK);
        ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_TEXTUREMAPBLEND, plat::D3DTBLEND_COPY), plat::D3D_OK);
        DrawRectFan(*dev, -1.0f, 0.0f, 0xFFFFFFFFu);
        if (change == Change::InPlace) {
            const plat::PixelView pv = dev->texture_level(shown, 0);
            for (int y = 0; y < pv.height; ++y)
                for (int x = 0; x < pv.width; ++x)
                    reinterpret_cast<std::uint16_t*>(pv.data + y * pv.pitch)[x] = 0x001F;
            ASSERT_EQ(dev->texture_changed(shown), plat::D3D_OK);
        } else {
            ASSERT_EQ(dev->load_texture(shown, blue), plat::D3D_OK);
        }
        DrawRectFan(*dev, 0.0f, 1.0f, 0xFFFFFFFFu);
        ASSERT_EQ(dev->end_scene(), plat::D3D_OK);
        EXPECT_EQ(px(*back, 4, 12), 0x07E0);
        EXPECT_EQ(px(*back, 28, 12), 0x001F);
        dev.reset(); // before its target
    }
}

// Draws of very different sizes, each alone in a frame of its own, one after another:
// plain and indexed strips (drawn at once) and triangle lists (gathered, drawn at the end of
// the scene). Each frame shows its own band of rows and nothing of a draw before it, larger
// or smaller.
TEST_F(DDTarget, DrawsOfChangingSizesEachShowTheirOwnVerticesOnly)
{
    auto back = plain(32, 24);
    plat::DDSurfaceRenderTarget target(back);
    start_device(target); // cleared to red
    use_viewport();
    ASSERT_EQ(dev->set_render_state(plat::D3DRENDERSTATE_CULLMODE, plat::D3DCULL_NONE), plat::D3D_OK);
    enum class Kind { Strip, IndexedStrip, List, IndexedList };
    struct Case {
        Kind kind;
        int quads; // the band is made of this many quads side by side
        int row;   // its first of three rows
        std::uint32_t argb;
        std::uint16_t pixel;
    };
    const Case cases[] = {
        {Kind::Strip, 1, 0, 0xFF00FF00u, 0x07E0},         {Kind::IndexedStrip, 300, 3, 0xFF0000FFu, 0x001F},
        {Kind::IndexedStrip, 1, 6, 0xFFFFFFFFu, 0xFFFF},  {Kind::Strip, 700, 9, 0xFFFFFF00u, 0xFFE0},
        {Kind::List, 2, 12, 0xFF00FFFFu, 0x07FF},         {Kind::IndexedList, 500, 15, 0xFFFF00FFu, 0xF81F},
        {Kind::IndexedStrip, 3, 18, 0xFF00FF00u, 0x07E0}, {Kind::List, 900, 21, 0xFF0000FFu, 0x001F},
        {Kind::IndexedList, 1, 0, 0xFFFFFFFFu, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << ", " << c.quads << " quads");
        // The band's corners: across the whole width, rows c.row to c.row + 3.
        const float top = 0.75f - 1.5f * static_cast<float>(c.row) / 24.0f;
        const float bottom = 0.75f - 1.5f * static_cast<float>(c.row + 3) / 24.0f;
        const auto at = [&](int i, bool upper) {
            const float x = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(c.quads);
            return plat::D3DLVERTEX{x, upper ? top : bottom, 0.5f, 0, c.argb, 0, 0, 0};
        };
        std::vector<plat::D3DLVERTEX> verts;
        std::vector<std::uint16_t> indices;
        const bool strip = c.kind == Kind::Strip || c.kind == Kind::IndexedStrip;
        if (c.kind == Kind::Strip) {
            for (int i = 0; i <= c.quads; ++i)
                verts.insert(verts.end(), {at(i, true), at(i, false)});
        } else if (c.kind == Kind::List) {
            for (int i = 0; i < c.quads; ++i)
                verts.insert(verts.end(), {at(i, true), at(i, false), at(i + 1, true), at(i + 1, true), at(i, false),
                                           at(i + 1, false)});
        } else {
            // The corners in reverse order, each once, and the indices that pick them.
            for (int i = c.quads; i >= 0; --i)
                verts.insert(verts.end(), {at(i, false), at(i, true)});
            const auto upper = [&](int i) { return static_cast<std::uint16_t>(2 * (c.quads - i) + 1); };
            const auto lower = [&](int i) { return static_cast<std::uint16_t>(2 * (c.quads - i)); };
            for (int i = 0; i <= c.quads; ++i) {
                if (strip)
                    indices.insert(indices.end(), {upper(i), lower(i)});
                else if (i < c.quads)
                    indices.insert(indices.end(),
                                   {upper(i), lower(i), upper(i + 1), upper(i + 1), lower(i), lower(i + 1)});
            }
        }
        const int prim = strip ? plat::D3DPT_TRIANGLESTRIP : plat::D3DPT_TRIANGLELIST;
        const int count = static_cast<int>(verts.size());
        ASSERT_EQ(dev->clear(viewport, {0, 0, 32, 24}, plat::D3DCLEAR_TARGET), plat::D3D_OK);
        ASSERT_EQ(dev->begin_scene(), plat::D3D_OK);
        if (indices.empty()) {
            ASSERT_EQ(dev->draw_primitive(prim, plat::D3DVT_LVERTEX, verts.data(), count, 0), plat::D3D_OK);
        } else {
            ASSERT_EQ(dev->draw_indexed_primitive(prim, plat::D3DVT_LVERTEX, verts.data(), count, indices.data(),
                                                  static_cast<int>(indices.size()), 0),
                      plat::D3D_OK);
        }
        ASSERT_EQ(dev->end_scene(), plat::D3D_OK);
        const std::vector<std::uint16_t> frame = Frame(*back);
        int wrong = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool in_band = y >= c.row && y < c.row + 3;
                wrong += frame[static_cast<std::size_t>(y * 32 + x)] != (in_band ? c.pixel : 0xF800);
            }
        EXPECT_EQ(wrong, 0);
    }
    dev.reset(); // before its target
}

// The first change of the target after a frame is shown on a plain surface, overwriting the
// whole target or a part of it: the shown surface keeps that frame, and the target keeps
// what of it the change left.
TEST_F(DDTarget, TheFirstChangeAfterAShownFrameLeavesThatFrameShownAndTheRestOfItInTheTarget)
{
    enum class Change { WholeClear, PartClear, WholeFill, PartFill, Draw };
    struct Case {
        Change change;
        bool whole; // every pixel of the target changes
    };
    const Case cases[] = {{Change::WholeClear, true},
                          {Change::PartClear, false},
                          {Change::WholeFill, true},
                          {Change::PartFill, false},
                          {Change::Draw, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.change));
        auto back = plain(32, 24);
        auto screen = plain(32, 24);
        plat::DDSurfaceRenderTarget target(back);
        start_device(target); // cleared to red
        use_viewport();
        // The shown frame: green left of column 10, blue right of column 20, red between.
        plat::DDRect left{0, 0, 10, 24}, right{20, 0, 32, 24};
        ASSERT_EQ(back->blt(&left, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, 0x07E0), plat::DD_OK);
        ASSERT_EQ(back->blt(&right, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, 0x001F), plat::DD_OK);
        const std::vector<std::uint16_t> shown = Frame(*back);
        ASSERT_EQ(screen->blt(nullptr, back.get(), nullptr, plat::DDBLT_WAIT), plat::DD_OK);
        // The change: white over rows 8 to 16 (or everything), columns 5 to 25 for a draw.
        std::vector<std::uint16_t> expected = shown;
        const auto white = [&](int x1, int y1, int x2, int y2) {
            for (int y = y1; y < y2; ++y)
                for (int x = x1; x < x2; ++x)
                    expected[static_cast<std::size_t>(y * 32 + x)] = 0xFFFF;
        };
        switch (c.change) {
        case Change::WholeClear:
        case Change::PartClear: {
            int mat = -1;
            std::uint32_t h = 0;
            plat::D3DMATERIAL m;
            m.diffuse = {1, 1, 1, 1};
            ASSERT_EQ(dev->create_material(mat), plat::D3D_OK);
            ASSERT_EQ(dev->set_material(mat, m), plat::D3D_OK);
            ASSERT_EQ(dev->get_material_handle(mat, h), plat::D3D_OK);
            ASSERT_EQ(dev->set_background(viewport, h), plat::D3D_OK);
            const plat::D3DRECT r = c.whole ? plat::D3DRECT{0, 0, 32, 24} : plat::D3DRECT{0, 8, 32, 16};
            ASSERT_EQ(dev->clear(viewport, r, plat::D3DCLEAR_TARGET), plat::D3D_OK);
            white(r.x1, r.y1, r.x2, r.y2);
            break;
        }
        case Change::WholeFill:
        case Change::PartFill: {
            plat::DDRect band{0, 8, 32, 16};
            ASSERT_EQ(back->blt(c.whole ? nullptr : &band, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT,
                                0xFFFF),
                      plat::DD_OK);
            c.whole ? white(0, 0, 32, 24) : white(0, 8, 32, 16);
            break;
        }
        case Change::Draw: {
            ASSERT_EQ(dev->begin_scene(), plat::D3D_OK);
            // Columns 8 to 24 (x -0.5 to 0.5), every row.
            DrawRectFan(*dev, -0.5f, 0.5f, 0xFFFFFFFFu);
            ASSERT_EQ(dev->end_scene(), plat::D3D_OK);
            white(8, 0, 24, 24);
            break;
        }
        }
        EXPECT_EQ(Frame(*back), expected);
        EXPECT_EQ(Frame(*screen), shown);
        dev.reset(); // before its target
    }
}

} // namespace
