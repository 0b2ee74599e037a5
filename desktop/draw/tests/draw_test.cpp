// The button drawing routines, by pixels on plain buffers.
#include <gtest/gtest.h>

#include "desktop/quorcolors.hpp"
#include "desktop/quordraw.hpp"
#include "desktop/quorobj.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// Five distinct colours: each pixel tells which index drew it.
constexpr plat::TColor kFive[5] = {0x000010, 0x000020, 0x000030, 0x000040, 0x000050};
// Differs from the frame colours and from the colours passed to the glyph and caption calls, so an
// untouched pixel can be recognised.
constexpr std::uint32_t kBack = 0x00AA00;

// A canvas on its own buffer, filled with kBack so that a test can tell drawn pixels from
// untouched ones.
struct Sheet {
    explicit Sheet(int w, int h) : buffer(w, h, 4), canvas(buffer.View())
    {
        canvas.BrushColor = kBack;
        canvas.FillRect({0, 0, w, h});
    }
    // Must stay declared before canvas: members are initialised in this order, and canvas is built
    // on a view of buffer.
    plat::PixelBuffer buffer;
    plat::Canvas canvas;
};

// A transparent glyph on magenta with black pixels at the given points.
dsk::TBitmap GlyphWithBlack(int w, int h, std::initializer_list<std::pair<int, int>> black)
{
    dsk::TBitmap g(w, h);
    plat::Canvas c = g.Canvas();
    c.BrushColor = 0xFF00FF;
    c.FillRect({0, 0, w, h});
    for (auto [x, y] : black)
        g.SetPixel(x, y, 0x000000);
    // No key is set here, so it follows the bottom-left pixel. A black point at (0, h - 1)
    // therefore needs SetTransparentColor afterwards, as the corner case further down does.
    g.SetTransparent(true);
    return g;
}

} // namespace

TEST(QuorDrawFrame, SevenStylesOnSixBySix)
{
    // The numbers are indexes into kFive, not colours. For frRaised, 1, 4, 3, 2, 0 means highlight
    // and dark shadow on the outer ring, light and shadow on the inner ring, and the face inside.
    // Styles with a single ring repeat the face index for the inner one.
    struct Case {
        dsk::TQuorFrameStyle style;
        int outerTL, outerBR, innerTL, innerBR, face;
    };
    const Case cases[] = {
        {dsk::frSunken, 4, 1, 2, 3, 0},     {dsk::frShadowFrame, 2, 2, 0, 0, 0}, {dsk::frShadowFrameLit, 2, 2, 1, 0, 0},
        {dsk::frSunkenDark, 4, 1, 2, 3, 4}, {dsk::frRaised, 1, 4, 3, 2, 0},      {dsk::frThinRaised, 1, 2, 0, 0, 0},
        {dsk::frThinSunken, 4, 1, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.style));
        Sheet s(8, 8);
        // Right and bottom are exclusive, so the frame covers pixels 1 to 6: outer ring at 1 and
        // 6, inner ring at 2 and 5, face at 3 and 4. The sheet leaves a border one pixel wide
        // around it.
        const plat::PixRect r{1, 1, 7, 7};
        dsk::QuorDrawFrame(s.canvas, r, kFive, k.style);
        EXPECT_EQ(r, (plat::PixRect{1, 1, 7, 7}));
        EXPECT_EQ(s.canvas.GetPixel(1, 3), kFive[k.outerTL]); // outer left
        EXPECT_EQ(s.canvas.GetPixel(3, 1), kFive[k.outerTL]); // outer top
        EXPECT_EQ(s.canvas.GetPixel(6, 3), kFive[k.outerBR]); // outer right
        EXPECT_EQ(s.canvas.GetPixel(3, 6), kFive[k.outerBR]); // outer bottom
        // The two corners where a light and a dark side meet belong to the bottom and right
        // colour.
        EXPECT_EQ(s.canvas.GetPixel(1, 6), kFive[k.outerBR]); // bottom-left corner
        EXPECT_EQ(s.canvas.GetPixel(6, 1), kFive[k.outerBR]); // top-right corner
        EXPECT_EQ(s.canvas.GetPixel(2, 3), kFive[k.innerTL]); // inner left
        EXPECT_EQ(s.canvas.GetPixel(3, 2), kFive[k.innerTL]); // inner top
        EXPECT_EQ(s.canvas.GetPixel(5, 3), kFive[k.innerBR]); // inner right
        EXPECT_EQ(s.canvas.GetPixel(3, 5), kFive[k.innerBR]); // inner bottom
        for (int y = 3; y < 5; ++y)
            for (int x = 3; x < 5; ++x)
                EXPECT_EQ(s.canvas.GetPixel(x, y), kFive[k.face]);
        // Pixels just outside the rectangle must keep the background.
        EXPECT_EQ(s.canvas.GetPixel(0, 0), kBack);
        EXPECT_EQ(s.canvas.GetPixel(7, 7), kBack);
        // The bevel frame's styles 0-3 are the same pixels.
        if (k.style <= dsk::frSunkenDark) {
            // Comparing whole buffers also covers the pixels that the samples above do not read.
            Sheet b(8, 8);
            plat::DrawBevelFrame(b.canvas, r, kFive, k.style);
            EXPECT_EQ(b.buffer.Bytes(), s.buffer.Bytes());
        }
    }
    // Raised on 4 x 4: both rings and no face pixel.
    Sheet s(4, 4);
    dsk::QuorDrawFrame(s.canvas, {0, 0, 4, 4}, kFive, dsk::frRaised);
    // Indexed as row, then column. The inner ring is only 2 x 2 here, so just (1,1) has the light
    // colour; the other three pixels belong to its bottom and right sides.
    const std::uint32_t expected[4][4] = {{kFive[1], kFive[1], kFive[1], kFive[4]},
                                          {kFive[1], kFive[3], kFive[2], kFive[4]},
                                          {kFive[1], kFive[2], kFive[2], kFive[4]},
                                          {kFive[4], kFive[4], kFive[4], kFive[4]}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s.canvas.GetPixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(CreateDisabledMask, EmbossesTheBlackPixels)
{
    // Without black pixels: only the transparent colour.
    const dsk::TBitmap plain = GlyphWithBlack(6, 6, {});
    // With no black pixel the mask is empty, so neither stamp changes the key-coloured fill.
    auto none = dsk::CreateDisabledMask(plain);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(none->Pixel(x, y), 0xFF00FFu);
    EXPECT_TRUE(none->Transparent());

    // An L: a grey L, a white L one pixel down and right where the grey does not cover it.
    const dsk::TBitmap l = GlyphWithBlack(6, 6, {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}});
    auto d = dsk::CreateDisabledMask(l);
    // Moving the L by one puts white at (2,2), (2,3), (2,4), (3,4) and (4,4). Grey then covers
    // (2,3), which leaves one w in the third row and three in the fifth.
    const char* expected[6] = {"......", ".g....", ".gw...", ".ggg..", "..www.", "......"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const char e = expected[y][x];
            const std::uint32_t want = e == 'g' ? 0x808080u : e == 'w' ? 0xFFFFFFu : 0xFF00FFu;
            EXPECT_EQ(d->Pixel(x, y), want) << x << "," << y;
        }

    // A new bitmap is not transparent until it is told to be, which is enough to trigger the
    // check.
    dsk::TBitmap opaque(4, 4);
    EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([&] { dsk::CreateDisabledMask(opaque); }),
              "CreateDisabledMask: The source bitmap must be transparent");
}

TEST(QuorDrawGlyph, RefusesWrongGlyphsWithoutDrawing)
{
    const plat::TColor colours[2] = {plat::clBtnShadow, plat::clBtnHighlight};
    struct Case {
        dsk::TBitmap glyph;
        bool twoImages;
        const char* message;
    };
    // Each glyph breaks one rule only. This one has an even width and is used as a single picture,
    // so only the transparency check can refuse it; the other is transparent but 37 wide, which
    // cannot be halved.
    dsk::TBitmap opaque = GlyphWithBlack(36, 18, {{1, 1}});
    opaque.SetTransparent(false);
    const Case cases[] = {
        {GlyphWithBlack(37, 18, {{1, 1}}), true, "QuorDrawGlyph: aGlyph does not have a correct size."},
        {opaque, false, "QuorDrawGlyph: aGlyph must be transparent."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        Sheet s(40, 20);
        const auto before = s.buffer.Bytes();
        EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>(
                      [&] { dsk::QuorDrawGlyph(s.canvas, 0, 0, &k.glyph, false, k.twoImages, colours); }),
                  k.message);
        EXPECT_EQ(s.buffer.Bytes(), before);
    }
    Sheet s(4, 4);
    // Null has to be the first check, because the later ones read from the glyph.
    EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>(
                  [&] { dsk::QuorDrawGlyph(s.canvas, 0, 0, nullptr, false, false, colours); }),
              "QuorDrawGlyph: aGlyph not assigned.");
}

TEST(QuorDrawGlyph, NormalAndDisabledPictures)
{
    // Index 0 replaces grey, the shadow, and index 1 replaces white, the highlight.
    const plat::TColor colours[2] = {0x0000AA, 0x00BB00};
    // Two images: a black pixel left, the right half holds white and grey.
    dsk::TBitmap g = GlyphWithBlack(8, 4, {{1, 1}});
    // Column 5 of the strip is column 1 of the right-hand picture, since 5 - 4 = 1; likewise
    // column 6 below becomes column 2.
    g.SetPixel(5, 1, 0xFFFFFF);
    g.SetPixel(6, 2, 0x808080);
    Sheet normal(4, 4);
    dsk::QuorDrawGlyph(normal.canvas, 0, 0, &g, false, true, colours);
    // The left picture is black at (1,1) and the right one white, so this pixel shows which half
    // was drawn.
    EXPECT_EQ(normal.canvas.GetPixel(1, 1), 0u);
    EXPECT_EQ(normal.canvas.GetPixel(0, 0), kBack); // magenta shows the background
    Sheet disabled(4, 4);
    dsk::QuorDrawGlyph(disabled.canvas, 0, 0, &g, true, true, colours);
    EXPECT_EQ(disabled.canvas.GetPixel(1, 1), 0x00BB00u); // white in colours[1]
    EXPECT_EQ(disabled.canvas.GetPixel(2, 2), 0x0000AAu); // grey in colours[0]
    EXPECT_EQ(disabled.canvas.GetPixel(0, 0), kBack);

    // A picture that reaches the bottom-left corner keeps that pixel when its transparent
    // colour is fixed.
    dsk::TBitmap corner = GlyphWithBlack(4, 4, {{0, 3}, {1, 3}});
    // Without this the black pixel at (0,3) would become the key, and the black pixels would
    // vanish instead of the magenta.
    corner.SetTransparentColor(0xFF00FF);
    Sheet c(4, 4);
    dsk::QuorDrawGlyph(c.canvas, 0, 0, &corner, false, false, colours);
    EXPECT_EQ(c.canvas.GetPixel(0, 3), 0u);
    EXPECT_EQ(c.canvas.GetPixel(1, 3), 0u);
    // The first magenta pixel in the bottom row still lets the background through.
    EXPECT_EQ(c.canvas.GetPixel(2, 3), kBack);
}

TEST(QuorDrawCaption, StatesGlyphAndFontColour)
{
    // The font colour is neither of the two caption colours, so the checks notice if it is not put
    // back. Sheets are passed by pointer because each canvas works on its own sheet's buffer.
    const auto makeSheet = [] {
        auto s = std::make_unique<Sheet>(120, 24);
        s->canvas.Font.name = "MS Sans Serif";
        s->canvas.Font.color = 0x123456;
        return s;
    };
    const plat::TColor colours[2] = {0x0000AA, 0x00BB00};
    const plat::PixRect r{4, 2, 116, 22};
    // What options 0 and vaCenter should lead to: without coMultiLine the text is a single line.
    const unsigned flags = plat::DT_SINGLELINE | plat::DT_VCENTER;

    // Embossed: the highlight one pixel down and right, then the shadow on top.
    auto emb = makeSheet();
    dsk::QuorDrawCaption(emb->canvas, r, "Opslaan", dsk::csEmbossed, dsk::haLeft, dsk::vaCenter, colours, nullptr, 4,
                         0);
    EXPECT_EQ(emb->canvas.Font.color, 0x123456u);
    // Repeats the two passes by hand with the same DrawText and compares all bytes, so the test
    // does not depend on the shapes of the letters.
    auto two = makeSheet();
    plat::PixRect moved = plat::Offset(r, 1, 1), same = r;
    two->canvas.Font.color = colours[1];
    two->canvas.DrawText("Opslaan", moved, flags);
    two->canvas.Font.color = colours[0];
    two->canvas.DrawText("Opslaan", same, flags);
    EXPECT_EQ(emb->buffer.Bytes(), two->buffer.Bytes());

    // Normal in the font colour at the rectangle's left edge; coloured in colours[0].
    struct Case {
        dsk::TQuorCaptionState state;
        plat::TColor colour;
    };
    // The normal state must ignore both caption colours, and the coloured state must use only the
    // first.
    for (const Case k : {Case{dsk::csNormal, 0x123456}, Case{dsk::csColoured, colours[0]}}) {
        auto got = makeSheet();
        dsk::QuorDrawCaption(got->canvas, r, "Opslaan", k.state, dsk::haLeft, dsk::vaCenter, colours, nullptr, 4, 0);
        auto want = makeSheet();
        plat::PixRect rr = r;
        want->canvas.Font.color = k.colour;
        want->canvas.DrawText("Opslaan", rr, flags);
        EXPECT_EQ(got->buffer.Bytes(), want->buffer.Bytes()) << k.state;
        EXPECT_EQ(got->canvas.Font.color, 0x123456u);
    }

    // A 36 x 18 two-image glyph with spacing 4: the glyph at the left edge, the text 22
    // pixels right.
    const dsk::TBitmap glyph = GlyphWithBlack(36, 18, {{0, 9}, {17, 9}});
    auto withGlyph = makeSheet();
    dsk::QuorDrawCaption(withGlyph->canvas, r, "Opslaan", dsk::csNormal, dsk::haLeft, dsk::vaCenter, colours, &glyph, 4,
                         0);
    // The two black points are in columns 0 and 17 of the left picture, so with the rectangle
    // starting at 4 they appear in columns 4 and 21.
    EXPECT_EQ(withGlyph->canvas.GetPixel(4, 3 + 9), 0u);  // glyph top (2 + 22 - 18) / 2 = 3
    EXPECT_EQ(withGlyph->canvas.GetPixel(21, 3 + 9), 0u); // its right column
    auto textOnly = makeSheet();
    // 22 is one picture of 36 / 2 = 18 plus the spacing of 4.
    plat::PixRect shifted{r.left + 22, r.top, r.right, r.bottom};
    textOnly->canvas.Font.color = 0x123456;
    textOnly->canvas.DrawText("Opslaan", shifted, flags);
    // Column 22 is the first one past the glyph, 4 + 18, so the comparison covers the gap and the
    // text but not the glyph.
    for (int y = 0; y < 24; ++y)
        for (int x = 22; x < 120; ++x)
            ASSERT_EQ(withGlyph->canvas.GetPixel(x, y), textOnly->canvas.GetPixel(x, y)) << x << "," << y;
}

namespace {
// Counts the notifications, which is how the test sees that a setter or Assign reported a change.
struct CountingOwner : dsk::IColorsOwner {
    void ColorsChanged() override { ++repaints; }
    int repaints = 0;
};
} // namespace

TEST(QuorColors, DefaultsRepaintsAndAssign)
{
    EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([] { dsk::TQuorColors c(nullptr); }),
              "TQuorColors.Create: aControl must be assigned");
    CountingOwner owner;
    dsk::TQuorColors c(&owner);
    plat::TColor five[5];
    // Reading the colours does not notify, so the count below starts from the first setter call.
    c.FrameColors(five);
    EXPECT_EQ(five[0], plat::clBtnFace);
    EXPECT_EQ(five[1], plat::clBtnHighlight);
    EXPECT_EQ(five[2], plat::clBtnShadow);
    EXPECT_EQ(five[3], plat::cl3DLight);
    EXPECT_EQ(five[4], plat::cl3DDkShadow);
    // The disabled colours are not among the five above and have to be read separately.
    EXPECT_EQ(c.BtnDisabledLight(), plat::cl3DLight);
    EXPECT_EQ(c.BtnDisabledShadow(), plat::clBtnShadow);
    c.SetBtnFace(plat::clBtnFace); // unchanged still repaints
    c.SetBtnFace(0x00FF00);
    // One for each setter call; constructing the object adds none.
    EXPECT_EQ(owner.repaints, 2);
    // A second owner keeps the counts apart: Assign must notify the target's owner, and once
    // rather than once per colour.
    CountingOwner other;
    dsk::TQuorColors d(&other);
    d.Assign(&c);
    EXPECT_EQ(d.BtnFace(), 0x00FF00u);
    EXPECT_EQ(other.repaints, 1);
    EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([&] { d.Assign(nullptr); }),
              "TQuorColors.Assign: aSource not assigned.");
}
