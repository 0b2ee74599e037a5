#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ddraw.hpp"
#include "plat/window.hpp"

namespace {

class DDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_window_backend(plat::WindowBackend::Null);
        plat::dd_clear_failures();
        plat::WindowParams p;
        p.width = 64;
        p.height = 32;
        window = plat::create_window(p);
        ASSERT_EQ(plat::direct_draw_create(nullptr, dd), plat::DD_OK);
    }
    void TearDown() override
    {
        plat::dd_clear_failures();
        plat::dd_set_16bit_format(plat::dd_format_565());
        plat::destroy_window(window);
        plat::reset_message_queue();
    }
    std::shared_ptr<plat::DDSurface> plain(int w, int h, const plat::DDPixelFormat& f)
    {
        plat::DDSurfaceDesc d;
        d.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
        d.width = w;
        d.height = h;
        d.caps = plat::DDSCAPS_SYSTEMMEMORY;
        d.format = f;
        std::shared_ptr<plat::DDSurface> s;
        EXPECT_EQ(dd->create_surface(d, s), plat::DD_OK);
        return s;
    }
    static std::uint16_t px16(plat::DDSurface& s, int x, int y)
    {
        plat::DDSurfaceDesc d;
        EXPECT_EQ(s.lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
        const auto* row = static_cast<const std::uint8_t*>(d.surface) + y * d.pitch;
        const auto v = static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
        EXPECT_EQ(s.unlock(nullptr), plat::DD_OK);
        return v;
    }
    void exclusive_chain(std::shared_ptr<plat::DDSurface>& primary)
    {
        ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE), plat::DD_OK);
        ASSERT_EQ(dd->set_display_mode(320, 200, 16), plat::DD_OK);
        plat::DDSurfaceDesc d;
        d.flags = plat::DDSD_CAPS | plat::DDSD_BACKBUFFERCOUNT;
        d.back_buffer_count = 1;
        d.caps = 0x2218;
        ASSERT_EQ(dd->create_surface(d, primary), plat::DD_OK);
    }
    plat::Window* window = nullptr;
    std::unique_ptr<plat::DirectDraw> dd;
};

TEST_F(DDrawTest, CreatingNeedsACooperativeLevel)
{
    plat::DDSurfaceDesc d;
    d.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
    d.width = d.height = 4;
    std::shared_ptr<plat::DDSurface> s;
    EXPECT_EQ(dd->create_surface(d, s), plat::DDERR_NOCOOPERATIVELEVELSET);
}

TEST_F(DDrawTest, PitchIsRoundedAndPixelsAddressedThroughIt)
{
    ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    auto s = plain(5, 3, plat::dd_format_565());
    EXPECT_EQ(s->pitch(), 12);
    const plat::DDRect r{1, 1, 3, 2};
    ASSERT_EQ(s->blt(&r, nullptr, nullptr, plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, 0xF800), plat::DD_OK);
    EXPECT_EQ(px16(*s, 0, 1), 0);
    EXPECT_EQ(px16(*s, 1, 1), 0xF800);
    EXPECT_EQ(px16(*s, 2, 1), 0xF800);
    EXPECT_EQ(px16(*s, 3, 1), 0);
    EXPECT_EQ(px16(*s, 1, 2), 0);
}

TEST_F(DDrawTest, KeyedAndStretchedBlits)
{
    ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    auto src = plain(2, 1, plat::dd_format_565());
    auto dst = plain(4, 2, plat::dd_format_565());
    const plat::DDRect left{0, 0, 1, 1};
    src->blt(&left, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x1234);
    const plat::DDRect right{1, 0, 2, 1};
    src->blt(&right, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x0007);
    dst->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0xAAAA);

    // Without a key on the source, a keyed blit is refused.
    EXPECT_EQ(dst->blt(nullptr, src.get(), nullptr, plat::DDBLT_KEYSRC), plat::DDERR_INVALIDPARAMS);
    const plat::DDColorKey key{0x0007, 0x0007};
    ASSERT_EQ(src->set_color_key(plat::DDCKEY_SRCBLT, &key), plat::DD_OK);
    // 2 x 1 stretched over 4 x 2: each source pixel covers 2 x 2; the keyed one is skipped.
    ASSERT_EQ(dst->blt(nullptr, src.get(), nullptr, plat::DDBLT_KEYSRC | plat::DDBLT_WAIT), plat::DD_OK);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(px16(*dst, 0, y), 0x1234);
        EXPECT_EQ(px16(*dst, 1, y), 0x1234);
        EXPECT_EQ(px16(*dst, 2, y), 0xAAAA);
        EXPECT_EQ(px16(*dst, 3, y), 0xAAAA);
    }
    // Unkeyed, the key colour is copied like any other.
    ASSERT_EQ(dst->blt(nullptr, src.get(), nullptr, plat::DDBLT_WAIT), plat::DD_OK);
    EXPECT_EQ(px16(*dst, 3, 1), 0x0007);
    // Rectangles outside a surface without a clipper are refused.
    const plat::DDRect outside{2, 0, 6, 1};
    EXPECT_EQ(dst->blt(&outside, src.get(), nullptr, 0), plat::DDERR_INVALIDRECT);
    // Depths must match.
    auto eight = plain(2, 1, plat::dd_format_8bit());
    EXPECT_EQ(dst->blt(nullptr, eight.get(), nullptr, 0), plat::DDERR_INVALIDPIXELFORMAT);
}

// A window nobody sees (no SDL window here) gets its frame when it is read: several frames
// presented in a row read as the last of them, and a primary that goes leaves its last frame.
TEST_F(DDrawTest, AnUnseenWindowShowsTheLastFramePresentedWhenRead)
{
    std::shared_ptr<plat::DDSurface> primary;
    exclusive_chain(primary);
    std::shared_ptr<plat::DDSurface> back;
    ASSERT_EQ(primary->get_attached_surface(plat::DDSCAPS_BACKBUFFER, back), plat::DD_OK);
    struct Frame {
        std::uint32_t fill, shows;
    };
    const Frame frames[] = {{0x07E0, 0xFF00FF00u}, {0x001F, 0xFF0000FFu}, {0xF800, 0xFFFF0000u}};
    const int before = dd->present_count();
    for (const Frame& f : frames) {
        ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, f.fill), plat::DD_OK);
        ASSERT_EQ(primary->flip(nullptr, plat::DDFLIP_WAIT), plat::DD_OK);
    }
    EXPECT_EQ(dd->present_count(), before + 3);
    ASSERT_EQ(dd->last_presented().size(), 320u * 200u);
    EXPECT_EQ(dd->last_presented()[0], frames[2].shows);
    // Read frame by frame.
    for (const Frame& f : frames) {
        ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, f.fill), plat::DD_OK);
        ASSERT_EQ(primary->flip(nullptr, plat::DDFLIP_WAIT), plat::DD_OK);
        EXPECT_EQ(dd->last_presented()[100], f.shows);
    }
    // Green presented, then the primary and its back buffer go before anything reads it.
    ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, frames[0].fill), plat::DD_OK);
    ASSERT_EQ(primary->flip(nullptr, plat::DDFLIP_WAIT), plat::DD_OK);
    back.reset();
    primary.reset();
    ASSERT_EQ(dd->last_presented().size(), 320u * 200u);
    EXPECT_EQ(dd->last_presented()[0], frames[0].shows);
}

TEST_F(DDrawTest, FlipChainSwapsAndPresents)
{
    std::shared_ptr<plat::DDSurface> primary;
    exclusive_chain(primary);
    EXPECT_EQ(primary->width(), 320);
    std::shared_ptr<plat::DDSurface> back;
    ASSERT_EQ(primary->get_attached_surface(plat::DDSCAPS_BACKBUFFER, back), plat::DD_OK);
    back->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x07E0);
    const int before = dd->present_count();
    ASSERT_EQ(primary->flip(nullptr, plat::DDFLIP_WAIT), plat::DD_OK);
    EXPECT_EQ(dd->present_count(), before + 1);
    EXPECT_EQ(px16(*primary, 10, 10), 0x07E0);
    EXPECT_EQ(px16(*back, 10, 10), 0);
    EXPECT_EQ(dd->last_presented()[0], 0xFF00FF00u);
    // A second primary is refused; a windowed object cannot make a flip chain.
    plat::DDSurfaceDesc d;
    d.flags = plat::DDSD_CAPS;
    d.caps = plat::DDSCAPS_PRIMARYSURFACE;
    std::shared_ptr<plat::DDSurface> other;
    EXPECT_EQ(dd->create_surface(d, other), plat::DDERR_PRIMARYSURFACEALREADYEXISTS);
}

TEST_F(DDrawTest, LostSurfacesFailUntilRestored)
{
    std::shared_ptr<plat::DDSurface> primary;
    exclusive_chain(primary);
    std::shared_ptr<plat::DDSurface> back;
    primary->get_attached_surface(plat::DDSCAPS_BACKBUFFER, back);
    dd->mark_all_lost();
    plat::DDSurfaceDesc d;
    EXPECT_EQ(primary->is_lost(), plat::DDERR_SURFACELOST);
    EXPECT_EQ(primary->lock(nullptr, d, 0), plat::DDERR_SURFACELOST);
    EXPECT_EQ(primary->flip(nullptr, 0), plat::DDERR_SURFACELOST);
    // An attached back buffer is restored with its primary only.
    EXPECT_EQ(back->restore(), plat::DDERR_IMPLICITLYCREATED);
    EXPECT_EQ(primary->restore(), plat::DD_OK);
    EXPECT_EQ(back->is_lost(), plat::DD_OK);
    EXPECT_EQ(primary->flip(nullptr, 0), plat::DD_OK);
}

TEST_F(DDrawTest, InjectedFailuresSkipThenFail)
{
    ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    auto s = plain(4, 4, plat::dd_format_565());
    plat::dd_inject_failure(plat::DDCall::Lock, plat::DDERR_SURFACEBUSY, 1, 1);
    plat::DDSurfaceDesc d;
    EXPECT_EQ(s->lock(nullptr, d, 0), plat::DD_OK);
    EXPECT_EQ(s->unlock(nullptr), plat::DD_OK);
    EXPECT_EQ(s->lock(nullptr, d, 0), plat::DDERR_SURFACEBUSY);
    EXPECT_EQ(s->lock(nullptr, d, 0), plat::DD_OK);
    EXPECT_EQ(s->lock(nullptr, d, 0), plat::DDERR_SURFACEBUSY) << "a locked surface cannot be locked again";
    EXPECT_EQ(s->unlock(nullptr), plat::DD_OK);
    EXPECT_EQ(s->unlock(nullptr), plat::DDERR_NOTLOCKED);
}

TEST_F(DDrawTest, EightBitPixelsShowThroughThePalette)
{
    ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    auto s = plain(2, 1, plat::dd_format_8bit());
    plat::DDPaletteEntry entries[256] = {};
    entries[3] = {10, 20, 30, 0};
    std::shared_ptr<plat::DDPalette> pal;
    ASSERT_EQ(dd->create_palette(plat::DDPCAPS_8BIT | plat::DDPCAPS_ALLOW256, entries, pal), plat::DD_OK);
    ASSERT_EQ(s->set_palette(pal), plat::DD_OK);
    s->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 3);
    EXPECT_EQ(s->to_argb()[1], 0xFF0A141Eu);
    // Palettes attach only to palettised surfaces; entries beyond 256 are refused.
    auto rgb = plain(2, 1, plat::dd_format_565());
    EXPECT_EQ(rgb->set_palette(pal), plat::DDERR_NOT8BITCOLOR);
    EXPECT_EQ(pal->set_entries(250, 7, entries), plat::DDERR_INVALIDPARAMS);
    EXPECT_EQ(pal->set_entries(250, 6, entries), plat::DD_OK);
}

struct RecordingHook : plat::SurfaceRenderHook {
    std::vector<std::string> calls;
    bool take_fill = false;
    void before_cpu_access(plat::DDSurface&) override { calls.push_back("read"); }
    void after_cpu_write(plat::DDSurface&, const plat::DDRect* dirty) override
    {
        calls.push_back(dirty ? "write-rect" : "write-all");
    }
    bool blit_onto(plat::DDSurface&, const plat::DDRect&, plat::DDSurface&, const plat::DDRect&, bool key) override
    {
        calls.push_back(key ? "blit-keyed" : "blit");
        return true;
    }
    bool fill(plat::DDSurface&, const plat::DDRect*, std::uint32_t) override
    {
        calls.push_back("fill");
        return take_fill;
    }
};

TEST_F(DDrawTest, RenderHookSeesEveryCpuAccess)
{
    ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    auto target = plain(4, 4, plat::dd_format_565());
    auto src = plain(4, 4, plat::dd_format_565());
    RecordingHook hook;
    target->set_render_hook(&hook);
    plat::DDSurfaceDesc d;
    target->lock(nullptr, d, 0);
    target->unlock(nullptr);
    target->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 1); // hook declines: CPU fill
    hook.take_fill = true;
    target->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 1);
    target->blt(nullptr, src.get(), nullptr, 0);
    // Reading from the render target first reads back.
    src->blt(nullptr, target.get(), nullptr, 0);
    EXPECT_EQ(hook.calls,
              (std::vector<std::string>{"read", "write-all", "fill", "read", "write-rect", "fill", "blit", "read"}));
}

TEST(DDrawNames, ResultCodesHaveNames)
{
    EXPECT_STREQ(plat::dd_result_name(plat::DDERR_SURFACELOST), "DDERR_SURFACELOST");
    EXPECT_STREQ(plat::dd_result_name(plat::DDERR_INVALIDPARAMS), "DDERR_INVALIDPARAMS");
    EXPECT_STREQ(plat::dd_result_name(plat::DD_OK), "DD_OK");
    EXPECT_STREQ(plat::dd_result_name(0x12345678), "");
}

TEST(DDrawCreate, UnknownGuidIsRefused)
{
    plat::DDGuid g;
    g.data1 = 42;
    std::unique_ptr<plat::DirectDraw> dd;
    EXPECT_EQ(plat::direct_draw_create(&g, dd), plat::DDERR_INVALIDDIRECTDRAWGUID);
    plat::DDDriverInfo board;
    board.has_guid = true;
    board.guid = g;
    plat::dd_set_drivers({board});
    EXPECT_EQ(plat::direct_draw_create(&g, dd), plat::DD_OK);
    plat::dd_set_drivers({{false, {}, "Primary Display Driver", "display"}});
}

} // namespace
