// Glyph images, their cache and layout, and the kind glyphs.
#include <gtest/gtest.h>

#include "desktop/buttonglyph.hpp"
#include "desktop/buttonkinds.hpp"
#include "desktop/quordraw.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// Pictures side by side, each w x h, picture i filled with colours[i] and a black pixel
// at (2, 2); magenta corner pixels keep the transparent colour at the bottom-left.
dsk::TBitmap Strip(int pictures, int w, int h, std::initializer_list<std::uint32_t> colours)
{
    dsk::TBitmap b(pictures * w, h);
    plat::Canvas c = b.Canvas();
    int i = 0;
    for (const std::uint32_t colour : colours) {
        c.BrushColor = colour;
        c.FillRect({i * w, 0, (i + 1) * w, h});
        b.SetPixel(i * w, h - 1, 0xFF00FF);
        b.SetPixel(i * w + 2, 2, 0x000000);
        ++i;
    }
    b.SetTransparent(true);
    return b;
}

plat::PixelBuffer Paint(dsk::TButtonGlyph& g, dsk::TQuorButtonState state, bool transparent, int w, int h)
{
    plat::PixelBuffer b(w, h, 4);
    plat::Canvas c(b.View());
    c.BrushColor = 0x00AA00;
    c.FillRect({0, 0, w, h});
    g.PaintStateImage(c, 0, 0, state, transparent);
    return b;
}

} // namespace

TEST(ButtonGlyph, NumberOfPicturesFromTheBitmap)
{
    struct Case {
        int width;
        int before, after;
    };
    // 72 x 18: four; 90 x 18: five would exceed four, so one; 40 x 18: no whole number,
    // the previous number stays.
    const Case cases[] = {{72, 1, 4}, {90, 3, 1}, {40, 3, 3}, {36, 1, 2}, {18, 2, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        dsk::TButtonGlyph g;
        g.SetNumGlyphs(k.before);
        g.SetGlyph(dsk::TBitmap(k.width, 18));
        EXPECT_EQ(g.NumGlyphs(), k.after);
    }
    dsk::TButtonGlyph g;
    g.SetNumGlyphs(7);
    EXPECT_EQ(g.NumGlyphs(), 4);
    g.SetNumGlyphs(0);
    EXPECT_EQ(g.NumGlyphs(), 4);
}

TEST(ButtonGlyph, StatePicturesAndTheDisabledLook)
{
    constexpr std::uint32_t up = 0x0000C0, dis = 0x00C000, down = 0xC00000, held = 0xC0C000;
    const std::uint32_t face = plat::ColorToRGB(plat::clBtnFace);
    struct Case {
        int pictures;
        dsk::TQuorButtonState state;
        std::uint32_t shown; // the colour of pixel (5, 5)
    };
    const Case cases[] = {
        {2, dsk::bstDown, up},        // two pictures: down uses the up picture
        {3, dsk::bstDown, down},      // three: its third
        {4, dsk::bstExclusive, held}, // four: the held picture
        {3, dsk::bstExclusive, up},   // no such picture: the up one
        {2, dsk::bstUp, up},
    };
    const std::uint32_t all[4] = {up, dis, down, held};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.pictures << " pictures, state " << k.state);
        dsk::TBitmap strip(k.pictures * 10, 10);
        if (k.pictures == 2)
            strip = Strip(2, 10, 10, {all[0], all[1]});
        else if (k.pictures == 3)
            strip = Strip(3, 10, 10, {all[0], all[1], all[2]});
        else
            strip = Strip(4, 10, 10, {all[0], all[1], all[2], all[3]});
        dsk::TButtonGlyph g;
        g.SetGlyph(strip);
        const plat::PixelBuffer b = Paint(g, k.state, false, 10, 10);
        EXPECT_EQ(b.ColorAt(5, 5), k.shown);
        EXPECT_EQ(b.ColorAt(2, 2), 0u);
        // The magenta corner is masked: the face colour, or the background when drawn
        // transparently (held pictures always are).
        EXPECT_EQ(b.ColorAt(0, 9), k.state == dsk::bstExclusive ? 0x00AA00u : face);
    }

    // One picture disabled: only its black pixels, embossed on the face colour.
    dsk::TButtonGlyph one;
    dsk::TBitmap single = Strip(1, 10, 10, {up});
    single.SetPixel(3, 2, 0x000000);
    one.SetGlyph(single);
    const plat::PixelBuffer b = Paint(one, dsk::bstDisabled, false, 10, 10);
    const std::uint32_t shadow = plat::ColorToRGB(plat::clBtnShadow);
    const std::uint32_t highlight = plat::ColorToRGB(plat::clBtnHighlight);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            std::uint32_t want = face;
            if (y == 2 && (x == 2 || x == 3))
                want = shadow;
            else if (y == 3 && (x == 3 || x == 4))
                want = highlight;
            EXPECT_EQ(b.ColorAt(x, y), want) << x << "," << y;
        }

    // Two pictures disabled: the second picture, white and grey in the button colours.
    dsk::TBitmap pair = Strip(2, 10, 10, {up, 0xFFFFFF});
    pair.SetPixel(15, 5, 0x808080);
    dsk::TButtonGlyph two;
    two.SetGlyph(pair);
    const plat::PixelBuffer d = Paint(two, dsk::bstDisabled, true, 10, 10);
    EXPECT_EQ(d.ColorAt(4, 4), highlight);
    EXPECT_EQ(d.ColorAt(5, 5), shadow);
    EXPECT_EQ(d.ColorAt(0, 9), 0x00AA00u);
}

TEST(ButtonGlyph, LayoutOfGlyphAndText)
{
    const plat::PixRect client{0, 0, 104, 24};
    const plat::PixRect text40{0, 0, 40, 13};
    struct Case {
        const char* what;
        dsk::TQuorButtonLayout layout;
        int margin, spacing;
        plat::PixRect text;
        int glyphX, glyphY, textX, textY;
    };
    const Case cases[] = {
        // (104 - (18 + 4 + 40) + 1) div 2 = 21; text 21 + 18 + 4.
        {"margin -1", dsk::blGlyphLeft, -1, 4, text40, 21, 3, 43, 6},
        // (104 - 58) div 3 = 15 for margin and spacing.
        {"thirds", dsk::blGlyphLeft, -1, -1, text40, 15, 3, 48, 6},
        // No text: spacing 0, the glyph centred: (104 - 18 + 1) div 2 = 43.
        {"no caption", dsk::blGlyphLeft, -1, 4, {0, 0, 0, 0}, 43, 3, 61, 12},
        {"spacing -1", dsk::blGlyphLeft, 4, -1, text40, 4, 3, 43, 6},
        {"right", dsk::blGlyphRight, 4, 4, text40, 82, 3, 38, 6},
        {"top", dsk::blGlyphTop, 1, 2, {0, 0, 40, 3}, 43, 1, 32, 21},
        {"bottom", dsk::blGlyphBottom, 1, 2, {0, 0, 40, 3}, 43, 5, 32, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const dsk::TGlyphLayout l = dsk::LayoutGlyph(client, 0, 0, 18, 18, k.text, k.layout, k.margin, k.spacing);
        EXPECT_EQ(l.GlyphX, k.glyphX);
        EXPECT_EQ(l.GlyphY, k.glyphY);
        EXPECT_EQ(l.TextBounds.left, k.textX);
        EXPECT_EQ(l.TextBounds.top, k.textY);
    }
    // The offset and the client's corner move both.
    const dsk::TGlyphLayout moved = dsk::LayoutGlyph({2, 3, 106, 27}, 1, 1, 18, 18, text40, dsk::blGlyphLeft, -1, 4);
    EXPECT_EQ(moved.GlyphX, 24);
    EXPECT_EQ(moved.TextBounds.left, 46);
    EXPECT_EQ(moved.TextBounds.Width(), 40);

    // A hidden caption lays the glyph out as without one.
    dsk::TButtonGlyph g;
    g.SetGlyph(dsk::TBitmap(18, 18));
    plat::PixelBuffer b(104, 24, 4);
    plat::Canvas c(b.View());
    const dsk::TGlyphLayout hidden = g.Layout(c, client, 0, 0, "Opslaan", dsk::blGlyphLeft, -1, 4, false);
    const dsk::TGlyphLayout empty = g.Layout(c, client, 0, 0, "", dsk::blGlyphLeft, -1, 4, true);
    EXPECT_EQ(hidden.GlyphX, 43);
    EXPECT_EQ(hidden.GlyphX, empty.GlyphX);
}

TEST(ButtonGlyph, ImageListsAreSharedAndFreed)
{
    ASSERT_EQ(dsk::ButtonGlyphCache(), nullptr);
    {
        auto a = std::make_unique<dsk::TButtonGlyph>();
        auto b = std::make_unique<dsk::TButtonGlyph>();
        ASSERT_NE(dsk::ButtonGlyphCache(), nullptr);
        a->SetGlyph(Strip(2, 18, 18, {0x0000C0, 0x00C000}));
        b->SetGlyph(Strip(1, 18, 18, {0xC00000}));
        a->StateImage(dsk::bstUp);
        a->StateImage(dsk::bstDisabled);
        b->StateImage(dsk::bstUp);
        EXPECT_EQ(a->List(), b->List());
        EXPECT_EQ(dsk::ButtonGlyphCache()->ListCount(), 1);
        EXPECT_EQ(a->List()->Count(), 3);
        // A released slot is reused by the next image.
        const int bSlot = b->CachedIndex(dsk::bstUp);
        b->ReleaseImages();
        EXPECT_EQ(a->List()->Count(), 2);
        auto c = std::make_unique<dsk::TButtonGlyph>();
        c->SetGlyph(Strip(1, 18, 18, {0xC0C000}));
        EXPECT_EQ(c->StateImage(dsk::bstUp), bSlot);
        EXPECT_EQ(a->List()->Capacity(), 3);
        // Another size: a list of its own.
        b->SetGlyph(Strip(1, 13, 13, {0xC00000}));
        b->StateImage(dsk::bstUp);
        EXPECT_EQ(dsk::ButtonGlyphCache()->ListCount(), 2);
        // Releasing the last image of a list frees it.
        b->ReleaseImages();
        EXPECT_EQ(dsk::ButtonGlyphCache()->ListCount(), 1);
        a.reset();
        ASSERT_NE(dsk::ButtonGlyphCache(), nullptr); // c's image keeps the list
        EXPECT_EQ(dsk::ButtonGlyphCache()->ListCount(), 1);
        c.reset();
        // A glyph object freed with the cache empty frees it; b makes it again on need.
        EXPECT_EQ(dsk::ButtonGlyphCache(), nullptr);
        EXPECT_GE(b->StateImage(dsk::bstUp), 0);
        ASSERT_NE(dsk::ButtonGlyphCache(), nullptr);
    }
    // The last glyph object freed the empty cache.
    EXPECT_EQ(dsk::ButtonGlyphCache(), nullptr);
}

TEST(ButtonKinds, TableAndGlyphs)
{
    struct Case {
        dsk::TQuorButtonKind kind;
        const char *named, *resource, *caption, *hint;
        int modal;
    };
    const Case cases[] = {
        {dsk::bkCustom, "QK_CUSTOM", "", "", "", 0},
        {dsk::bkOK, "QK_OK", "QB_OK", "OK", "OK", 1},
        {dsk::bkCancel, "QK_CANCEL", "QB_ANNULEREN", "Annuleren", "Annuleren", 2},
        {dsk::bkSelectAll, "QK_SELECTALL", "QB_ALLESMARKEREN", "Alles &Markeren", "Alles Markeren", 0},
        {dsk::bkCalendar, "QK_CALENDAR", "QB_KALENDER", "", "", 0},
        {dsk::bkListDetails, "QK_LISTDETAILS", "QB_LIST_DETAILS", "", "Details", 0},
        {dsk::bkCopy, "QK_COPY", "QB_KOPIEREN", "Kopi\xEBren", "Kopi\xEBren Ctrl+C)", 0},
        {dsk::bkReplaceAll, "QK_REPLACEALL", "QB_ALLES_VERVANGEN", "Vervang alles", "Alles vervangen", 0},
    };
    for (const Case& k : cases) {
        const dsk::TQuorKindInfo& i = dsk::KindInfo(k.kind);
        EXPECT_STREQ(i.Named, k.named);
        EXPECT_STREQ(i.Resource, k.resource);
        EXPECT_STREQ(i.Caption, k.caption);
        EXPECT_STREQ(i.Hint, k.hint);
        EXPECT_EQ(i.ModalResult, k.modal);
    }

    // Every kind but the custom one has its two-picture glyph: 36 x 18, or 26 x 13 for
    // the five small ones; the right picture is the left one's black pixels embossed.
    const std::vector<std::string> names = dsk::GlyphResourceNames();
    ASSERT_EQ(names.size(), 44u);
    const int columns = 4;
    plat::PixelBuffer sheet(columns * 44, 11 * 22, 4);
    plat::Canvas sc(sheet.View());
    sc.BrushColor = plat::clBtnFace;
    sc.FillRect({0, 0, sheet.Width(), sheet.Height()});
    for (int k = 1; k < dsk::kButtonKindCount; ++k) {
        const auto kind = static_cast<dsk::TQuorButtonKind>(k);
        SCOPED_TRACE(dsk::KindInfo(kind).Resource);
        const dsk::TBitmap& g = dsk::GetKindGlyph(kind);
        EXPECT_EQ(&g, &dsk::GetKindGlyph(kind)); // shared
        const bool small = kind >= dsk::bkCalculator && kind <= dsk::bkColor;
        const int n = small ? 13 : 18;
        ASSERT_EQ(g.Width(), 2 * n);
        ASSERT_EQ(g.Height(), n);
        EXPECT_TRUE(g.Transparent());
        EXPECT_EQ(g.TransparentColor(), 0xFF00FFu);
        int black = 0, colours = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const std::uint32_t p = g.Pixel(x, y);
                black += p == 0;
                colours += p != 0 && p != 0xFF00FF;
                EXPECT_EQ(g.Pixel(n + x, y) == 0x808080u, p == 0) << x << "," << y;
            }
        EXPECT_GT(black, 5);
        EXPECT_GT(colours + black, 12);
        const int cx = ((k - 1) % columns) * 44 + 3, cy = ((k - 1) / columns) * 22 + 2;
        const plat::TColor pair[2] = {plat::clBtnShadow, plat::clBtnHighlight};
        dsk::QuorDrawGlyph(sc, cx, cy, &g, false, true, pair);
        dsk::QuorDrawGlyph(sc, cx + 20, cy, &g, true, true, pair);
    }
    // Three times the size, for a person to look at.
    plat::PixelBuffer large(sheet.Width() * 3, sheet.Height() * 3, 4);
    plat::Canvas lc(large.View());
    lc.CopyRect({0, 0, large.Width(), large.Height()}, sheet.View(), {0, 0, sheet.Width(), sheet.Height()});
    EXPECT_TRUE(plat::SavePng(large.View(), "kind_glyphs.png"));
}

TEST(ButtonKinds, MissingResourceRaisesOnceThenGivesAnEmptyGlyph)
{
    dsk::FreeKindGlyphs();
    dsk::SetMissingGlyphResourceForTests("QB_OPSLAAN");
    EXPECT_EQ(testsupport::raised_text<dsk::EResNotFound>([] { dsk::GetKindGlyph(dsk::bkSave); }),
              "Resource QB_OPSLAAN not found");
    EXPECT_TRUE(dsk::GetKindGlyph(dsk::bkSave).Empty());
    EXPECT_FALSE(dsk::GetKindGlyph(dsk::bkOK).Empty());
    dsk::SetMissingGlyphResourceForTests("");
    dsk::FreeKindGlyphs();
    EXPECT_FALSE(dsk::GetKindGlyph(dsk::bkSave).Empty());
}
