#include <plat/d3d_ddraw.hpp>
#include <plat/d3d_gl.hpp>
#include <plat/window.hpp>

#include <gtest/gtest.h>

#include <cstring>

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

TEST_F(DDTarget, EightBitSurfaceKeepsItsBytes)
{
    // The device exchanges pixels with 16-bit surfaces only: an 8-bit (palettised) screen
    // is neither read as 16-bit pixels nor overwritten with them.
    plat::DDSurfaceDesc d;
    d.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
    d.width = 32;
    d.height = 24;
    d.caps = plat::DDSCAPS_SYSTEMMEMORY;
    d.format = plat::dd_format_8bit();
    std::shared_ptr<plat::DDSurface> back;
    ASSERT_EQ(dd->create_surface(d, back), plat::DD_OK);
    ASSERT_EQ(back->lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
    const int pitch = d.pitch;
    for (int y = 0; y < 24; ++y)
        std::memset(static_cast<std::uint8_t*>(d.surface) + y * pitch, 7, 32);
    ASSERT_EQ(back->unlock(nullptr), plat::DD_OK);

    plat::DDSurfaceRenderTarget target(back);
    start_device(target); // its clear is red
    dev->read_back();
    ASSERT_EQ(back->lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
    int changed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            changed += static_cast<const std::uint8_t*>(d.surface)[y * pitch + x] != 7;
    ASSERT_EQ(back->unlock(nullptr), plat::DD_OK);
    EXPECT_EQ(changed, 0);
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
    plat::D3DTextureDesc desc;
    desc.width = desc.height = 8;
    desc.format = plat::d3d_pixel_format(plat::dd_format_565());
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
