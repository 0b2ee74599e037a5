// The composition of the windowless controls: each row operation of DrawDIB at chosen
// pixels, and the per-pixel test of the hit test.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "menu/gdiutils.hpp"

namespace {

using menu::TDIB;

using Px = std::array<int, 4>; // blue, green, red, alpha

// Channels follow Px order, blue first. At 24 bits the loop stops after three of them and the
// alpha entry of p is dropped, so one colour constant serves both depths. Depths above 32 would
// index past Px.
void fill(TDIB& d, int w, int h, int bits, const Px& p)
{
    d.SetSize(w, h, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bits / 8; ++c)
                d.ScanLine(y)[x * (bits / 8) + c] = static_cast<std::uint8_t>(p[static_cast<std::size_t>(c)]);
}

void set(TDIB& d, int x, int y, const Px& p)
{
    for (int c = 0; c < d.BitCount() / 8; ++c)
        d.ScanLine(y)[x * (d.BitCount() / 8) + c] = static_cast<std::uint8_t>(p[static_cast<std::size_t>(c)]);
}

// Steps four bytes per pixel whatever the picture's depth, so it is meant for 32-bit pictures
// only; on a 24-bit one it would mix neighbouring pixels.
Px get(TDIB& d, int x, int y)
{
    const std::uint8_t* p = d.ScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Rounds toward minus infinity, where plain division rounds toward zero: -1 gives -1, not 0. The
// difference shows when the source is darker than the destination: blue 10 over 200 at factor 77
// is -14630 / 256, which must become -58 and leave 142.
int floor_div256(int v)
{
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}

TEST(DrawDIB, EachRowOperationAtAChosenPixel)
{
    const Px dest = {200, 100, 10, 33};
    const Px src = {10, 100, 250, 128};
    // Alpha 255 makes the key pixel fully opaque, so when it is not skipped even the blend by
    // alpha visibly changes the destination.
    const Px key = {1, 2, 3, 255};
    // The expected destination channel for source s, destination d.
    struct Case {
        const char* name;
        int bits;
        bool translucent;
        bool transparent;
        int factor;
        std::function<int(int s, int d, int a)> channel;
        int alpha; // expected destination alpha (-1: unchanged)
        bool keySkipped;
    };
    // Source alpha is 128, so blue at factor 255 goes from 200 to 200 - 95 = 105. At factor 100
    // the weight is 128 * 100 / 256 = 50 and blue is (500 + 41200) / 256 = 162. That second row
    // also asks for transparency yet expects the key pixel to be drawn: blending 32 bits goes by
    // alpha and ignores the key. Blending keeps the destination's alpha, while copying takes the
    // source's, or 255 from a 24-bit source.
    const std::vector<Case> cases = {
        {"32 translucent f=255", 32, true, false, 255,
         [](int s, int d, int a) { return d + floor_div256((s - d) * a); }, -1, false},
        {"32 translucent f=100", 32, true, true, 100,
         [](int s, int d, int a) {
             const int b = a * 100 / 256;
             return (b * s + (256 - b) * d) / 256;
         },
         -1, false},
        {"24 translucent", 24, true, false, 77, [](int s, int d, int) { return d + floor_div256((s - d) * 77); }, -1,
         false},
        {"24 translucent keyed", 24, true, true, 77, [](int s, int d, int) { return d + floor_div256((s - d) * 77); },
         -1, true},
        {"32 copy", 32, false, false, 0, [](int s, int, int) { return s; }, 128, false},
        {"32 copy keyed", 32, false, true, 0, [](int s, int, int) { return s; }, 128, true},
        {"24 copy", 24, false, false, 0, [](int s, int, int) { return s; }, 255, false},
        {"24 copy keyed", 24, false, true, 0, [](int s, int, int) { return s; }, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDIB d, s;
        // The destination is larger than the 2 x 2 source in both directions, which leaves a
        // column and a row to show that drawing stays inside the source's area.
        fill(d, 4, 3, 32, dest);
        fill(s, 2, 2, c.bits, src);
        // The bottom-left pixel carries the key colour (the automatic transparent colour).
        set(s, 0, 1, key);
        s.SetTransparent(c.transparent);
        ASSERT_TRUE(menu::DrawDIB(d, s, c.translucent, c.factor));
        // This pixel is covered by the source but is not the key pixel, so it shows the row
        // operation alone.
        const Px got = get(d, 1, 0);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(got[static_cast<std::size_t>(ch)],
                      c.channel(src[static_cast<std::size_t>(ch)], dest[static_cast<std::size_t>(ch)], src[3]))
                << ch;
        EXPECT_EQ(got[3], c.alpha < 0 ? dest[3] : c.alpha);
        // The key pixel: skipped leaves the destination, else it is composed like any.
        const Px atKey = get(d, 0, 1);
        if (c.keySkipped)
            EXPECT_EQ(atKey, dest);
        else
            EXPECT_NE(atKey, dest);
        // Outside the source nothing changes.
        EXPECT_EQ(get(d, 2, 0), dest);
        // Row 2 lies just below the source, as column 2 above lies just right of it.
        EXPECT_EQ(get(d, 0, 2), dest);
    }
}

// With alpha 0 nothing is added. With alpha 255 over black the step is 255 * 255 / 256 = 254, one
// short of the source, because the divisor is 256. The destination's alpha of 9 stays in both
// draws.
TEST(DrawDIB, FullFactorBlendsByAlphaAndNeverReachesTheSource)
{
    TDIB d, s;
    fill(d, 1, 1, 32, {0, 0, 0, 9});
    fill(s, 1, 1, 32, {255, 255, 255, 0});
    ASSERT_TRUE(menu::DrawDIB(d, s, true, 255));
    EXPECT_EQ(get(d, 0, 0), (Px{0, 0, 0, 9}));
    fill(s, 1, 1, 32, {255, 255, 255, 255});
    ASSERT_TRUE(menu::DrawDIB(d, s, true, 255));
    EXPECT_EQ(get(d, 0, 0), (Px{254, 254, 254, 9}));
}

// Two kinds of refusal are kept apart: a depth that cannot be drawn returns false, while a source
// larger than the destination is an assertion.
TEST(DrawDIB, UnsupportedBitCountsAndOversizedSources)
{
    TDIB d, s16, s24, d24;
    fill(d, 4, 4, 32, {1, 2, 3, 4});
    s16.PixelFormat = menu::MakeDIBPixelFormat(5, 6, 5);
    s16.SetSize(2, 2, 16);
    EXPECT_FALSE(menu::DrawDIB(d, s16, false, 0));
    fill(d24, 4, 4, 24, {1, 2, 3, 4});
    fill(s24, 2, 2, 24, {9, 9, 9, 9});
    EXPECT_FALSE(menu::DrawDIB(d24, s24, false, 0));
    EXPECT_EQ(d24.ScanLine(0)[0], 1);
    // Only the width is too large, 5 against 4; the height fits, so one direction is enough to
    // raise the assertion.
    fill(s24, 5, 2, 24, {9, 9, 9, 9});
    EXPECT_THROW(menu::DrawDIB(d, s24, false, 0), dsk::EAssertionFailed);
    // A shared destination is copied before it is drawn on.
    TDIB shared;
    shared.Assign(&d);
    fill(s24, 2, 2, 24, {9, 9, 9, 9});
    ASSERT_TRUE(menu::DrawDIB(d, s24, false, 0));
    // The value 1 is the blue of the first fill. A 9 here would mean the drawing reached the
    // pixels held by the other picture; it also shows that the refused draws before left this byte
    // alone.
    EXPECT_EQ(shared.ScanLine(0)[0], 1);
}

// A pixel counts as transparent when either test applies: alpha 0 with useAlpha set, or the key
// colour with the picture's transparency on. Positions outside the picture and 8-bit pictures give
// false.
TEST(IsTransparentPixel, AlphaKeyAndBounds)
{
    TDIB p32, p24, p8;
    fill(p32, 3, 2, 32, {5, 5, 5, 255});
    set(p32, 1, 0, {5, 5, 5, 0});
    set(p32, 0, 1, {7, 7, 7, 200}); // the key colour (bottom-left)
    fill(p24, 3, 2, 24, {5, 5, 5, 0});
    set(p24, 0, 1, {7, 7, 7, 0});
    p8.SetSize(3, 2, 8);
    struct Case {
        TDIB* picture;
        bool transparent;
        bool useAlpha;
        int x, y;
        bool expected;
    };
    // The key pixel of p32 has alpha 200, so its true results come from the colour alone, and
    // pixel 1, 0 has alpha 0 without the key colour, so its true results come from alpha alone.
    // The 24-bit picture has no alpha, so useAlpha changes nothing there. The bounds cases use x =
    // 3, x = -1 and y = 2, each just outside 3 x 2.
    const std::vector<Case> cases = {
        {&p32, false, true, 1, 0, true},  {&p32, false, true, 0, 0, false}, {&p32, false, true, 2, 1, false},
        {&p32, true, true, 0, 1, true},   {&p32, true, true, 1, 0, true},   {&p32, false, false, 1, 0, false},
        {&p32, true, false, 1, 0, false}, {&p32, true, false, 0, 1, true},  {&p24, false, true, 0, 1, false},
        {&p24, true, true, 0, 1, true},   {&p24, true, true, 1, 1, false},  {&p32, true, true, 3, 0, false},
        {&p32, true, true, -1, 0, false}, {&p32, true, true, 0, 2, false},  {&p8, true, true, 0, 0, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Cases share the pictures through pointers, so the flag is set anew for each one and the
        // order of the table does not matter.
        c.picture->SetTransparent(c.transparent);
        EXPECT_EQ(menu::IsTransparentPixel(*c.picture, c.x, c.y, c.useAlpha), c.expected) << "case " << i;
    }
}

} // namespace
