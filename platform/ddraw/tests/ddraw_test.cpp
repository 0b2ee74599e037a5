/*
 * Checks the DirectDraw object and its surfaces through their public calls, without a visible
 * window. The fixture builds a fresh object on a null-backend window, and its helpers make
 * surfaces, read pixels back through a lock and set up an exclusive flip chain. Tests that draw
 * write raw pixel values into surfaces and compare either those values or the 32-bit ARGB frame
 * the object presents. Injected failures, the 16-bit format and the driver list are shared by the
 * whole process, so they are reset around the tests that could disturb them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plat/ddraw.hpp"
#include "plat/window.hpp"

namespace {

class DDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Chosen before the window is created. With this backend there is no SDL window, so a
        // presented frame stays pending until something reads it.
        plat::set_window_backend(plat::WindowBackend::Null);
        // Must come before direct_draw_create(), which consults the same injected failures and
        // would trip over one left behind.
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
        // The raw pixel values in these tests assume 5-6-5, so a test that changes the 16-bit
        // layout must not pass it on.
        plat::dd_set_16bit_format(plat::dd_format_565());
        plat::destroy_window(window);
        plat::reset_message_queue();
    }
    // Makes a system-memory surface of the given size and format. Set a cooperative level first:
    // without one create_surface() refuses, the EXPECT only records it, and the pointer returned
    // is null.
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
    // Reads one 16-bit pixel through a lock, so the surface must be neither locked nor lost. The
    // low byte comes first: bytes 0x34, 0x12 give 0x1234. The lock also counts as a CPU access for
    // a render hook.
    static std::uint16_t px16(plat::DDSurface& s, int x, int y)
    {
        plat::DDSurfaceDesc d;
        EXPECT_EQ(s.lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
        const auto* row = static_cast<const std::uint8_t*>(d.surface) + y * d.pitch;
        const auto v = static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
        EXPECT_EQ(s.unlock(nullptr), plat::DD_OK);
        return v;
    }
    // The order matters: set_display_mode() needs the exclusive level, and a back buffer is
    // refused without it. A failed ASSERT returns only from this helper, leaving primary null for
    // the test that called it.
    void exclusive_chain(std::shared_ptr<plat::DDSurface>& primary)
    {
        ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE), plat::DD_OK);
        ASSERT_EQ(dd->set_display_mode(320, 200, 16), plat::DD_OK);
        // No size is given, as the primary takes 320 x 200 from the mode.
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
    // A valid size, with the format left to the display's default, so only the missing level can
    // cause the refusal.
    d.width = d.height = 4;
    std::shared_ptr<plat::DDSurface> s;
    EXPECT_EQ(dd->create_surface(d, s), plat::DDERR_NOCOOPERATIVELEVELSET);
}

TEST_F(DDrawTest, PitchIsRoundedAndPixelsAddressedThroughIt)
{
    ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    auto s = plain(5, 3, plat::dd_format_565());
    // Five pixels of 2 bytes take 10 bytes, padded to 12. Row 1 therefore starts at byte 12, and
    // stepping by width * 2 would land 2 bytes early.
    EXPECT_EQ(s->pitch(), 12);
    const plat::DDRect r{1, 1, 3, 2};
    // Right and bottom are exclusive: {1, 1, 3, 2} covers x = 1 and 2 on row 1 only. The pixels
    // left, right and below are then checked for spilling.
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
    // The source becomes 0x1234 on the left and 0x0007 on the right; the right one will match the
    // colour key.
    src->blt(&left, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x1234);
    const plat::DDRect right{1, 0, 2, 1};
    src->blt(&right, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x0007);
    // A background unlike both source pixels, so a skipped pixel can be told from a copied one.
    dst->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0xAAAA);

    // Without a key on the source, a keyed blit is refused.
    EXPECT_EQ(dst->blt(nullptr, src.get(), nullptr, plat::DDBLT_KEYSRC), plat::DDERR_INVALIDPARAMS);
    const plat::DDColorKey key{0x0007, 0x0007};
    ASSERT_EQ(src->set_color_key(plat::DDCKEY_SRCBLT, &key), plat::DD_OK);
    // 2 x 1 stretched over 4 x 2: each source pixel covers 2 x 2; the keyed one is skipped.
    ASSERT_EQ(dst->blt(nullptr, src.get(), nullptr, plat::DDBLT_KEYSRC | plat::DDBLT_WAIT), plat::DD_OK);
    // Columns 0 and 1 come from the left source pixel. Columns 2 and 3 fall on the keyed one and
    // keep the background.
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
    // x runs from 2 to 6 on a surface 4 wide, so the whole blit is refused rather than trimmed to
    // fit.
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
    // Pure green, blue and red in 5-6-5 beside their ARGB form. A channel with all its bits set
    // widens to 0xFF, and alpha reads as 0xFF.
    const Frame frames[] = {{0x07E0, 0xFF00FF00u}, {0x001F, 0xFF0000FFu}, {0xF800, 0xFFFF0000u}};
    // Counts are compared as differences, so the test does not depend on what was presented before
    // this point.
    const int before = dd->present_count();
    for (const Frame& f : frames) {
        // The back buffer is filled whole before each flip, because after a flip it holds the
        // picture that was in front.
        ASSERT_EQ(back->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, f.fill), plat::DD_OK);
        ASSERT_EQ(primary->flip(nullptr, plat::DDFLIP_WAIT), plat::DD_OK);
    }
    // All three flips are counted, although nothing has been read yet and only the last picture
    // will be.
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
    // Dropping this handle alone does not free the back buffer, which the primary also holds; the
    // pair goes with the primary.
    back.reset();
    primary.reset();
    // Green can appear here only if the pending frame was converted while the primary was going
    // away, which DirectDraw::forget() does.
    ASSERT_EQ(dd->last_presented().size(), 320u * 200u);
    EXPECT_EQ(dd->last_presented()[0], frames[0].shows);
}

TEST_F(DDrawTest, FlipChainSwapsAndPresents)
{
    std::shared_ptr<plat::DDSurface> primary;
    exclusive_chain(primary);
    // The width follows the display mode, not the 64-pixel window.
    EXPECT_EQ(primary->width(), 320);
    std::shared_ptr<plat::DDSurface> back;
    ASSERT_EQ(primary->get_attached_surface(plat::DDSCAPS_BACKBUFFER, back), plat::DD_OK);
    back->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x07E0);
    const int before = dd->present_count();
    ASSERT_EQ(primary->flip(nullptr, plat::DDFLIP_WAIT), plat::DD_OK);
    EXPECT_EQ(dd->present_count(), before + 1);
    // The flip exchanges pixels between the two handles: primary now has the green fill, and back
    // has the zeros the primary started with.
    EXPECT_EQ(px16(*primary, 10, 10), 0x07E0);
    EXPECT_EQ(px16(*back, 10, 10), 0);
    EXPECT_EQ(dd->last_presented()[0], 0xFF00FF00u);
    // A second primary is refused; a windowed object cannot make a flip chain.
    plat::DDSurfaceDesc d;
    d.flags = plat::DDSD_CAPS;
    d.caps = plat::DDSCAPS_PRIMARYSURFACE;
    std::shared_ptr<plat::DDSurface> other;
    // The first primary is still held, so this one is refused before its size or format is
    // considered.
    EXPECT_EQ(dd->create_surface(d, other), plat::DDERR_PRIMARYSURFACEALREADYEXISTS);
}

TEST_F(DDrawTest, LostSurfacesFailUntilRestored)
{
    std::shared_ptr<plat::DDSurface> primary;
    exclusive_chain(primary);
    std::shared_ptr<plat::DDSurface> back;
    primary->get_attached_surface(plat::DDSCAPS_BACKBUFFER, back);
    // Loss is simulated by setting a flag on the registered surfaces, the back buffer among them.
    dd->mark_all_lost();
    plat::DDSurfaceDesc d;
    EXPECT_EQ(primary->is_lost(), plat::DDERR_SURFACELOST);
    EXPECT_EQ(primary->lock(nullptr, d, 0), plat::DDERR_SURFACELOST);
    EXPECT_EQ(primary->flip(nullptr, 0), plat::DDERR_SURFACELOST);
    // An attached back buffer is restored with its primary only.
    EXPECT_EQ(back->restore(), plat::DDERR_IMPLICITLYCREATED);
    // Restoring the primary brings its back buffer back too, as the next check shows, and the
    // chain can flip again.
    EXPECT_EQ(primary->restore(), plat::DD_OK);
    EXPECT_EQ(back->is_lost(), plat::DD_OK);
    EXPECT_EQ(primary->flip(nullptr, 0), plat::DD_OK);
}

TEST_F(DDrawTest, InjectedFailuresSkipThenFail)
{
    ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    auto s = plain(4, 4, plat::dd_format_565());
    // Lets one lock through, then fails one. The first lock below succeeds, the second reports the
    // injected error and the third works again.
    plat::dd_inject_failure(plat::DDCall::Lock, plat::DDERR_SURFACEBUSY, 1, 1);
    plat::DDSurfaceDesc d;
    EXPECT_EQ(s->lock(nullptr, d, 0), plat::DD_OK);
    EXPECT_EQ(s->unlock(nullptr), plat::DD_OK);
    EXPECT_EQ(s->lock(nullptr, d, 0), plat::DDERR_SURFACEBUSY);
    // Succeeds only if the failed call left the surface unlocked. This lock stays held, so the
    // next refusal is a genuine one and not an injected one.
    EXPECT_EQ(s->lock(nullptr, d, 0), plat::DD_OK);
    EXPECT_EQ(s->lock(nullptr, d, 0), plat::DDERR_SURFACEBUSY) << "a locked surface cannot be locked again";
    EXPECT_EQ(s->unlock(nullptr), plat::DD_OK);
    // The single held lock has already been released, so there is nothing left to unlock.
    EXPECT_EQ(s->unlock(nullptr), plat::DDERR_NOTLOCKED);
}

TEST_F(DDrawTest, EightBitPixelsShowThroughThePalette)
{
    ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    auto s = plain(2, 1, plat::dd_format_8bit());
    plat::DDPaletteEntry entries[256] = {};
    // Three different channel values, so that a swapped channel order would show in the result.
    entries[3] = {10, 20, 30, 0};
    std::shared_ptr<plat::DDPalette> pal;
    ASSERT_EQ(dd->create_palette(plat::DDPCAPS_8BIT | plat::DDPCAPS_ALLOW256, entries, pal), plat::DD_OK);
    ASSERT_EQ(s->set_palette(pal), plat::DD_OK);
    // On an 8-bit surface the fill value is a palette index, here entry 3.
    s->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 3);
    // 10, 20, 30 are 0x0A, 0x14, 0x1E. The entry's fourth byte is 0, yet alpha comes out as 0xFF.
    EXPECT_EQ(s->to_argb()[1], 0xFF0A141Eu);
    // Palettes attach only to palettised surfaces; entries beyond 256 are refused.
    auto rgb = plain(2, 1, plat::dd_format_565());
    EXPECT_EQ(rgb->set_palette(pal), plat::DDERR_NOT8BITCOLOR);
    // 250 + 7 = 257 runs one past the table, while 250 + 6 = 256 ends exactly at its last entry.
    EXPECT_EQ(pal->set_entries(250, 7, entries), plat::DDERR_INVALIDPARAMS);
    EXPECT_EQ(pal->set_entries(250, 6, entries), plat::DD_OK);
}

// A whole blit between two surfaces in memory (a frame onto the screen) copies the picture
// only when it is wanted. Whatever happens after the blit to either surface, or to a third
// that either is blitted onto, each shows what it would had the blit copied at once.
TEST_F(DDrawTest, AWholeBlitShowsTheSourceAsItWasAtTheBlit)
{
    ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    struct Surfaces {
        std::shared_ptr<plat::DDSurface> frame, screen, third;
    };
    // The rectangle is taken by value so that a braced list can be passed. A failed ASSERT leaves
    // only the lambda, not the test.
    const auto fill = [](plat::DDSurface& s, plat::DDRect r, std::uint32_t colour) {
        ASSERT_EQ(s.blt(&r, nullptr, nullptr, plat::DDBLT_COLORFILL, colour), plat::DD_OK);
    };
    // Changes one pixel through a lock, low byte first, to cover writes that do not go through
    // blt().
    const auto write = [](plat::DDSurface& s, int x, int y, std::uint16_t v) {
        plat::DDSurfaceDesc d;
        ASSERT_EQ(s.lock(nullptr, d, plat::DDLOCK_WAIT), plat::DD_OK);
        auto* p = static_cast<std::uint8_t*>(d.surface) + y * d.pitch + 2 * x;
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        ASSERT_EQ(s.unlock(nullptr), plat::DD_OK);
    };
    // The frame is 0x1111 with 0x2222 at (3, 3); the screen and the third surface start
    // 0x0F0F and 0x0A0A. Probed at (1, 1) and (3, 3).
    struct Probe {
        std::uint16_t at11, at33;
    };
    constexpr Probe kFrame{0x1111, 0x2222};
    struct Case {
        const char* what;
        std::function<void(Surfaces&)> after; // after the frame's whole blit onto the screen
        // Expected pixels once the change has been made. A surface the case has released is
        // skipped, so its {0, 0} is only a filler.
        Probe frame, screen, third;
    };
    // Edges are exclusive: corner holds (1, 1) but not (3, 3), and far_corner the reverse. A
    // partial fill thus changes one probe and must leave the other alone.
    const plat::DDRect corner{0, 0, 2, 2}, far_corner{2, 2, 4, 4};
    // The case that writes through pixels() touches offset pitch + 2, the low byte of pixel (1,
    // 1), so 0x1111 becomes 0x1144. The screen must still show the frame as it was blitted.
    const Case cases[] = {
        {"the frame filled in part",
         [&](Surfaces& s) { fill(*s.frame, corner, 0x3333); },
         {0x3333, 0x2222},
         kFrame,
         {0x0A0A, 0x0A0A}},
        {"the frame filled whole",
         [&](Surfaces& s) { s.frame->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x3333); },
         {0x3333, 0x3333},
         kFrame,
         {0x0A0A, 0x0A0A}},
        {"the frame locked and written",
         [&](Surfaces& s) { write(*s.frame, 1, 1, 0x4444); },
         {0x4444, 0x2222},
         kFrame,
         {0x0A0A, 0x0A0A}},
        {"the frame written through its pixels",
         [&](Surfaces& s) { s.frame->pixels()[s.frame->pitch() + 2] = 0x44; },
         {0x1144, 0x2222},
         kFrame,
         {0x0A0A, 0x0A0A}},
        {"the third blitted onto part of the frame",
         [&](Surfaces& s) { ASSERT_EQ(s.frame->blt(&corner, s.third.get(), &corner, 0), plat::DD_OK); },
         {0x0A0A, 0x2222},
         kFrame,
         {0x0A0A, 0x0A0A}},
        {"the third blitted whole onto the frame",
         [&](Surfaces& s) { ASSERT_EQ(s.frame->blt(nullptr, s.third.get(), nullptr, 0), plat::DD_OK); },
         {0x0A0A, 0x0A0A},
         kFrame,
         {0x0A0A, 0x0A0A}},
        {"the frame changed and blitted whole again",
         [&](Surfaces& s) {
             // The screen must drop the picture from the first blit and take the changed one, not
             // keep the older copy as still good.
             fill(*s.frame, corner, 0x3333);
             ASSERT_EQ(s.screen->blt(nullptr, s.frame.get(), nullptr, 0), plat::DD_OK);
         },
         {0x3333, 0x2222},
         {0x3333, 0x2222},
         {0x0A0A, 0x0A0A}},
        {"the frame gone", [&](Surfaces& s) { s.frame.reset(); }, {0, 0}, kFrame, {0x0A0A, 0x0A0A}},
        {"the screen filled in part",
         [&](Surfaces& s) { fill(*s.screen, far_corner, 0x5555); },
         kFrame,
         {0x1111, 0x5555},
         {0x0A0A, 0x0A0A}},
        {"the screen locked and written",
         [&](Surfaces& s) { write(*s.screen, 3, 3, 0x6666); },
         kFrame,
         {0x1111, 0x6666},
         {0x0A0A, 0x0A0A}},
        {"the screen blitted whole onto the third, then the frame and the screen changed",
         [&](Surfaces& s) {
             // Here the third surface takes its picture from a screen that may itself still depend
             // on the frame. Changing both afterwards must leave the third with the original
             // picture.
             ASSERT_EQ(s.third->blt(nullptr, s.screen.get(), nullptr, 0), plat::DD_OK);
             fill(*s.frame, corner, 0x3333);
             fill(*s.screen, far_corner, 0x5555);
         },
         {0x3333, 0x2222},
         {0x1111, 0x5555},
         kFrame},
        {"the screen blitted whole back onto the frame, then the screen changed",
         [&](Surfaces& s) {
             // A blit back to where the picture came from: if each surface merely pointed at the
             // other, neither would hold the pixels. Filling the screen must not reach the frame.
             ASSERT_EQ(s.frame->blt(nullptr, s.screen.get(), nullptr, 0), plat::DD_OK);
             fill(*s.screen, corner, 0x5555);
         },
         kFrame,
         {0x5555, 0x2222},
         {0x0A0A, 0x0A0A}},
        {"the frame blitted whole onto the third, then the frame changed",
         [&](Surfaces& s) {
             // Two surfaces now show the same frame, so its change has to leave both of them with
             // the earlier picture.
             ASSERT_EQ(s.third->blt(nullptr, s.frame.get(), nullptr, 0), plat::DD_OK);
             fill(*s.frame, far_corner, 0x3333);
         },
         {0x1111, 0x3333},
         kFrame,
         kFrame},
        {"the screen gone, then the frame changed",
         [&](Surfaces& s) {
             // With the screen gone, changing the frame must not try to complete a copy into a
             // surface that no longer exists.
             s.screen.reset();
             fill(*s.frame, corner, 0x3333);
         },
         {0x3333, 0x2222},
         {0, 0},
         {0x0A0A, 0x0A0A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New surfaces for every case, given in the order frame, screen, third, so no picture or
        // pending copy carries over.
        Surfaces s{plain(4, 4, plat::dd_format_565()), plain(4, 4, plat::dd_format_565()),
                   plain(4, 4, plat::dd_format_565())};
        s.frame->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, kFrame.at11);
        // Covers the single pixel (3, 3), since right and bottom are exclusive.
        fill(*s.frame, {3, 3, 4, 4}, kFrame.at33);
        s.screen->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x0F0F);
        s.third->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x0A0A);
        // The whole-surface blit under test; what the case does next must not alter the result of
        // this one.
        ASSERT_EQ(s.screen->blt(nullptr, s.frame.get(), nullptr, plat::DDBLT_WAIT), plat::DD_OK);
        c.after(s);
        const auto expect = [&](const std::shared_ptr<plat::DDSurface>& surface, Probe p, const char* name) {
            // A case may have released this surface, leaving no pixels to compare.
            if (!surface)
                return;
            EXPECT_EQ(px16(*surface, 1, 1), p.at11) << name;
            EXPECT_EQ(px16(*surface, 3, 3), p.at33) << name;
            // Read without a lock too.
            const std::uint8_t* row = std::as_const(*surface).pixels() + 3 * surface->pitch();
            // Byte 6 is pixel 3 of the row at 2 bytes each. The const pixels() is the one called
            // here, so this checks reading apart from the writable access used in a case above.
            EXPECT_EQ(row[6] | (row[7] << 8), p.at33) << name;
        };
        expect(s.frame, c.frame, "frame");
        expect(s.screen, c.screen, "screen");
        expect(s.third, c.third, "third");
    }
}

// The primary of an unseen window shows the frame blitted onto it last, not what the frame
// became afterwards.
TEST_F(DDrawTest, AnUnseenPrimaryShowsTheFrameAsBlitted)
{
    // At the normal level the primary takes its size from the window's client area, and its format
    // is the 16-bit default.
    ASSERT_EQ(dd->set_cooperative_level(window, plat::DDSCL_NORMAL), plat::DD_OK);
    plat::DDSurfaceDesc d;
    d.flags = plat::DDSD_CAPS;
    d.caps = plat::DDSCAPS_PRIMARYSURFACE;
    std::shared_ptr<plat::DDSurface> primary;
    ASSERT_EQ(dd->create_surface(d, primary), plat::DD_OK);
    // Same size and format as the primary, which makes the blits below whole copies without
    // scaling or conversion.
    auto frame = plain(primary->width(), primary->height(), primary->pixel_format());
    const int before = dd->present_count();
    ASSERT_EQ(frame->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x07E0), plat::DD_OK);
    ASSERT_EQ(primary->blt(nullptr, frame.get(), nullptr, plat::DDBLT_WAIT), plat::DD_OK);
    // Blitting onto the primary presents it, with no flip involved.
    EXPECT_EQ(dd->present_count(), before + 1);
    // Blue goes into the frame only after the green blit was presented, so the read below must
    // still give green.
    ASSERT_EQ(frame->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0x001F), plat::DD_OK);
    ASSERT_FALSE(dd->last_presented().empty());
    EXPECT_EQ(dd->last_presented()[0], 0xFF00FF00u);
    ASSERT_EQ(primary->blt(nullptr, frame.get(), nullptr, plat::DDBLT_WAIT), plat::DD_OK);
    // Red replaces blue before anyone has read the primary; the pending presentation must still
    // show blue.
    ASSERT_EQ(frame->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 0xF800), plat::DD_OK);
    EXPECT_EQ(dd->last_presented()[0], 0xFF0000FFu);
    // Presented, then the frame goes before anything reads the primary.
    ASSERT_EQ(primary->blt(nullptr, frame.get(), nullptr, plat::DDBLT_WAIT), plat::DD_OK);
    // The red frame is destroyed while its picture is waiting to be read, so the primary must have
    // its own copy by then.
    frame.reset();
    EXPECT_EQ(dd->last_presented()[0], 0xFFFF0000u);
}

// Logs each hook call as a short word, so a test can compare the exact order of accesses. Blits
// are always accepted, while fills are accepted or declined according to take_fill.
struct RecordingHook : plat::SurfaceRenderHook {
    std::vector<std::string> calls;
    bool take_fill = false;
    void before_cpu_access(plat::DDSurface&) override { calls.push_back("read"); }
    void after_cpu_write(plat::DDSurface&, const plat::DDRect* dirty) override
    {
        // A null rectangle stands for the whole surface.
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
        // False hands the fill back to the surface, which then does it on the CPU.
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
    // Logs "read" on the lock and "write-all" on the unlock, since no rectangle narrows what may
    // have been written.
    target->lock(nullptr, d, 0);
    target->unlock(nullptr);
    // Logs "fill", then "read" and "write-rect" as the CPU does the declined work.
    target->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 1); // hook declines: CPU fill
    hook.take_fill = true;
    // Now the hook accepts, so "fill" stands alone with no CPU access after it.
    target->blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, 1);
    // Taken by the hook as a blit, so the target's pixels are not read by the CPU.
    target->blt(nullptr, src.get(), nullptr, 0);
    // Reading from the render target first reads back.
    src->blt(nullptr, target.get(), nullptr, 0);
    // The last "read" comes from the target being used as a source. src has no hook, so the write
    // into it is not logged.
    EXPECT_EQ(hook.calls,
              (std::vector<std::string>{"read", "write-all", "fill", "read", "write-rect", "fill", "blit", "read"}));
}

TEST(DDrawNames, ResultCodesHaveNames)
{
    EXPECT_STREQ(plat::dd_result_name(plat::DDERR_SURFACELOST), "DDERR_SURFACELOST");
    EXPECT_STREQ(plat::dd_result_name(plat::DDERR_INVALIDPARAMS), "DDERR_INVALIDPARAMS");
    EXPECT_STREQ(plat::dd_result_name(plat::DD_OK), "DD_OK");
    // A code without a name gives an empty string and not null, so the result can be printed
    // directly.
    EXPECT_STREQ(plat::dd_result_name(0x12345678), "");
}

TEST(DDrawCreate, UnknownGuidIsRefused)
{
    plat::DDGuid g;
    g.data1 = 42;
    std::unique_ptr<plat::DirectDraw> dd;
    // Refused before any object is made, so dd stays null and the same pointer serves for the
    // second attempt.
    EXPECT_EQ(plat::direct_draw_create(&g, dd), plat::DDERR_INVALIDDIRECTDRAWGUID);
    plat::DDDriverInfo board;
    board.has_guid = true;
    board.guid = g;
    // Once a driver with the same GUID is listed, the identical call succeeds.
    plat::dd_set_drivers({board});
    EXPECT_EQ(plat::direct_draw_create(&g, dd), plat::DD_OK);
    // The list is shared by the process, so the test driver is removed. The entry left has no
    // GUID, and a GUID lookup again finds nothing.
    plat::dd_set_drivers({{false, {}, "Primary Display Driver", "display"}});
}

} // namespace
