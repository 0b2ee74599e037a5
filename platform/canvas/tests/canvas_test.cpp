// The canvas on small buffers: fills, frames and copies stay inside the clip, stretching
// takes the nearest pixel, keys skip their colour, and text lays out as DrawText does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "plat/canvas.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace plat;

// The columns and rows that hold a pixel other than the background.
PixRect ink(const PixelView& v, std::uint32_t background)
{
    // Starts inside out, so the first differing pixel sets all four edges; with none the result is
    // {width, height, 0, 0}. Right and bottom are exclusive, hence the + 1.
    PixRect r{v.width, v.height, 0, 0};
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            if (v.ColorAt(x, y) != background) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

// Runs on 3 and 4 bytes per pixel. Each step draws over the result of the last one, so their order
// matters: the grey ground is what the later checks expect where nothing was painted.
TEST(Canvas, FillsFramesAndClipping)
{
    for (const int bpp : {3, 4}) {
        PixelBuffer b(8, 6, bpp);
        Canvas c(b.View());
        c.BrushColor = clBtnFace;
        c.FillRect({-5, -5, 50, 50});
        EXPECT_EQ(c.GetPixel(7, 5), 0xC0C0C0u);
        if (bpp == 4) {
            EXPECT_EQ(b.View().At(7, 5)[3], 255);
        }
        c.SetClip({2, 1, 5, 4});
        c.BrushColor = clRed;
        c.FillRect({0, 0, 8, 6});
        EXPECT_EQ(ink(b.View(), 0xC0C0C0), (PixRect{2, 1, 5, 4}));
        c.ResetClip();
        c.BrushColor = clBlue;
        c.FrameRect({0, 0, 8, 6});
        EXPECT_EQ(c.GetPixel(0, 3), 0xFF0000u);
        EXPECT_EQ(c.GetPixel(7, 0), 0xFF0000u);
        EXPECT_EQ(c.GetPixel(1, 1), 0xC0C0C0u);
        // A clear brush makes FillRect leave the pixels; it has to be switched off again before
        // Rectangle, whose inside the brush fills.
        c.BrushClear = true;
        c.FillRect({0, 0, 8, 6});
        EXPECT_EQ(c.GetPixel(1, 1), 0xC0C0C0u);
        c.PenColor = clBlack;
        c.BrushClear = false;
        c.BrushColor = clWhite;
        c.Rectangle({1, 1, 4, 4});
        EXPECT_EQ(c.GetPixel(1, 1), 0u);
        EXPECT_EQ(c.GetPixel(2, 2), 0xFFFFFFu);
    }
}

// Each lambda makes one drawing call. The check is only that the count rises, so a call that draws
// through another may count more than once.
TEST(Canvas, EveryDrawingCallCountsAndAnotherViewResetsTheClip)
{
    PixelBuffer a(4, 4, 4), b(2, 2, 3);
    PixelBuffer src(1, 1, 4);
    Canvas c(a.View());
    std::uint64_t before = c.DrawCount();
    const std::function<void()> draws[] = {
        [&] { c.SetPixel(0, 0, clRed); },
        [&] {
            c.FillRect({0, 0, 1, 1});
        },
        [&] {
            c.FrameRect({0, 0, 2, 2});
        },
        [&] {
            c.Rectangle({0, 0, 2, 2});
        },
        [&] {
            c.CopyRect({0, 0, 1, 1}, src.View(), {0, 0, 1, 1});
        },
        [&] { c.DrawKeyed(0, 0, src.View(), clBlack); },
        [&] { c.DrawKeyedAuto(0, 0, src.View()); },
        [&] {
            PixRect r{0, 0, 4, 4};
            c.DrawText("x", r, 0);
        },
    };
    for (std::size_t i = 0; i < std::size(draws); ++i) {
        draws[i]();
        EXPECT_GT(c.DrawCount(), before) << i;
        before = c.DrawCount();
    }
    PixRect r{0, 0, 4, 4};
    // Measuring and reading aren't drawing: before still holds the count after the last lambda.
    c.DrawText("x", r, DT_CALCRECT);
    c.GetPixel(0, 0);
    EXPECT_EQ(c.DrawCount(), before);

    c.SetClip({1, 1, 2, 2});
    // The clip {1, 1, 2, 2} belonged to the first view; on the new one it becomes the whole 2 x 2
    // area. The oversized fill then reaches b and leaves a without lime.
    c.SetView(b.View());
    EXPECT_EQ(c.Clip(), (PixRect{0, 0, 2, 2}));
    c.BrushColor = clLime;
    c.FillRect({0, 0, 9, 9});
    EXPECT_EQ(b.View().ColorAt(1, 1), 0x00FF00u);
    EXPECT_NE(a.View().ColorAt(3, 3), 0x00FF00u);
}

// clInfoBk shows the byte order: red and green 0xFF, blue 0xE1. The last line shows that the top
// byte is dropped from a plain colour.
TEST(Canvas, SystemColoursOfTheClassicScheme)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0u);
    EXPECT_EQ(ColorToRGB(clBtnShadow), 0x808080u);
    EXPECT_EQ(ColorToRGB(clBtnHighlight), 0xFFFFFFu);
    EXPECT_EQ(ColorToRGB(cl3DDkShadow), 0u);
    EXPECT_EQ(ColorToRGB(clInfoBk), 0xE1FFFFu);
    EXPECT_EQ(ColorToRGB(0x01123456), 0x123456u);
}

TEST(Canvas, CopiesStretchToTheNearestPixelAndKeysSkipTheirColour)
{
    // A 2 x 2 source: red, green / blue, white (bottom-left blue is the automatic key).
    PixelBuffer src(2, 2, 3);
    Canvas s(src.View());
    s.SetPixel(0, 0, clRed);
    s.SetPixel(1, 0, clLime);
    s.SetPixel(0, 1, clBlue);
    s.SetPixel(1, 1, clWhite);
    PixelBuffer dst(6, 4, 4);
    Canvas d(dst.View());
    // Twice the size, so each source pixel fills a 2 x 2 block: (2, 1) reads source (1, 0) and (3,
    // 3) reads (1, 1). Column 4 lies outside the target and keeps the buffer's initial black.
    d.CopyRect({0, 0, 4, 4}, src.View(), {0, 0, 2, 2});
    struct Case {
        int x, y;
        std::uint32_t colour;
    };
    for (const Case& k : {Case{0, 0, clRed}, Case{1, 1, clRed}, Case{2, 1, clLime}, Case{3, 3, clWhite},
                          Case{1, 2, clBlue}, Case{4, 0, clBlack}})
        EXPECT_EQ(d.GetPixel(k.x, k.y), k.colour) << k.x << "," << k.y;
    EXPECT_EQ(dst.View().At(3, 3)[3], 255); // a 24-bit source is opaque
    // A part of the source, shrunk.
    d.CopyRect({5, 0, 6, 1}, src.View(), {1, 0, 2, 2});
    // The source part is one column of two rows, lime over white; the upper one is taken.
    EXPECT_EQ(d.GetPixel(5, 0), clLime);

    PixelBuffer keyed(6, 4, 4);
    Canvas k(keyed.View());
    k.BrushColor = clBtnFace;
    k.FillRect({0, 0, 6, 4});
    k.DrawKeyedAuto(4, 2, src.View()); // partly outside
    EXPECT_EQ(k.GetPixel(4, 2), clRed);
    EXPECT_EQ(k.GetPixel(5, 2), clLime);
    EXPECT_EQ(k.GetPixel(4, 3), 0xC0C0C0u); // the key colour
    // With red as the explicit key, (0, 0) keeps the ground, and blue, skipped as the automatic
    // key above, is drawn.
    k.DrawKeyed(0, 0, src.View(), clRed);
    EXPECT_EQ(k.GetPixel(0, 0), 0xC0C0C0u);
    EXPECT_EQ(k.GetPixel(0, 1), clBlue);
}

TEST(Canvas, BottomUpRowsThroughANegativeStep)
{
    // Two rows of 3 pixels at 4 bytes, 12 bytes each. The view starts at byte 12 and steps by -12,
    // so y = 1 lands on byte 0.
    std::vector<std::uint8_t> bytes(4 * 3 * 2, 0);
    // Rows in memory bottom first: the top row is the last.
    PixelView v{bytes.data() + 4 * 3, -4 * 3, 3, 2, 4};
    Canvas c(v);
    c.BrushColor = clRed;
    // Only y = 0 is filled: its first red byte is 12 + 2 = 14, and byte 2 belongs to the untouched
    // bottom row.
    c.FillRect({0, 0, 3, 1});
    EXPECT_EQ(bytes[4 * 3 + 2], 255); // the top row's red lies in the second block
    EXPECT_EQ(bytes[2], 0);
}

// A white 200 x 80 canvas with a fixed font. Tests call SetUp again between drawings to get a
// clean ground, so it has to reset every Font field that a test changes.
class Text : public ::testing::Test {
protected:
    PixelBuffer buffer{200, 80, 4};
    // Holds a view of buffer, so buffer must be declared first.
    Canvas canvas{buffer.View()};
    void SetUp() override
    {
        canvas.BrushColor = clWhite;
        canvas.FillRect({0, 0, 200, 80});
        canvas.Font.name = "Arial";
        canvas.Font.height = 14;
        canvas.Font.color = clBlack;
        canvas.Font.style = 0;
        canvas.Font.quality = fqDefault;
    }
    std::set<std::uint32_t> colours()
    {
        std::set<std::uint32_t> out;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 200; ++x)
                out.insert(buffer.View().ColorAt(x, y));
        return out;
    }
};

// The names are matched without regard to case, and an unknown one such as Courier falls back to
// DejaVu Sans. The loop opens the files, so it needs both font families installed.
TEST_F(Text, FontsBySubstitutionAreTrueType)
{
    EXPECT_EQ(FontFile("Arial", 0), "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    EXPECT_EQ(FontFile("MS Sans Serif", fsBold | fsItalic),
              "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf");
    EXPECT_EQ(FontFile("TANDREL", fsBold), "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf");
    EXPECT_EQ(FontFile("Courier", fsItalic), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf");
    for (const char* name : {"Arial", "MS Sans Serif", "Tandrel", "Other"})
        for (const unsigned style : {0u, unsigned(fsBold), unsigned(fsItalic), unsigned(fsBold | fsItalic)})
            EXPECT_TRUE(IsTrueTypeFont({name, 12, style, fqDefault, clBlack})) << name << style;
}

TEST_F(Text, CalcRectWordBreakAndLines)
{
    const int w = canvas.TextWidth("Hello");
    EXPECT_GT(w, 20);
    EXPECT_EQ(canvas.TextWidth("Hello world"), w + canvas.TextWidth(" world"));
    const int line = canvas.TextHeight("Hg");
    // Two pixels wider than one Hello, so a second word can't fit beside it.
    PixRect r{10, 10, 10 + w + 2, 10};
    // Breaks at blanks within the width; a longer word stands alone.
    EXPECT_EQ(canvas.DrawText("Hello Hello Helloworldwide", r, DT_CALCRECT | DT_WORDBREAK), 3 * line);
    EXPECT_EQ(r.bottom, 10 + 3 * line);
    // Measuring moves the right edge to the widest line, here the long word that overran the
    // width.
    EXPECT_EQ(r.right, 10 + canvas.TextWidth("Helloworldwide"));
    PixRect lines{0, 0, 200, 0};
    EXPECT_EQ(canvas.DrawText("a\r\nb\nc", lines, DT_CALCRECT), 3 * line);
    // In single-line mode the line ends stay in the text as characters, so only one line is
    // counted.
    PixRect single{0, 0, 200, 0};
    EXPECT_EQ(canvas.DrawText("a\r\nb\nc", single, DT_CALCRECT | DT_SINGLELINE), line);
    // "&&" is one ampersand, "&x" an underlined x; without prefixes both stay.
    PixRect amp{0, 0, 200, 0};
    canvas.DrawText("&&", amp, DT_CALCRECT);
    EXPECT_EQ(amp.Width(), canvas.TextWidth("&"));
    PixRect prefixed{0, 0, 200, 0};
    canvas.DrawText("&Quit", prefixed, DT_CALCRECT);
    EXPECT_EQ(prefixed.Width(), canvas.TextWidth("Quit"));
}

// Each case draws "Mid" into the 160 x 60 box and compares the ink with the place where the text
// should lie. These are bounds rather than equalities because the ink needn't fill the advance or
// the line height; one pixel of overhang on the right is allowed.
TEST_F(Text, PlacementAndClipping)
{
    const PixRect box{20, 10, 180, 70};
    const int w = canvas.TextWidth("Mid");
    const int line = canvas.TextHeight("Mid");
    struct Case {
        unsigned flags;
        int left; // expected start of the text's box
        int top;
    };
    for (const Case& k : {Case{DT_LEFT | DT_SINGLELINE, 20, 10}, Case{DT_RIGHT | DT_SINGLELINE, 180 - w, 10},
                          Case{DT_CENTER | DT_VCENTER | DT_SINGLELINE, 20 + (160 - w) / 2, 10 + (60 - line) / 2},
                          Case{DT_BOTTOM | DT_SINGLELINE, 20, 70 - line}}) {
        SetUp();
        PixRect r = box;
        canvas.DrawText("Mid", r, k.flags);
        const PixRect got = ink(buffer.View(), 0xFFFFFF);
        EXPECT_GE(got.left, k.left) << k.flags;
        EXPECT_LE(got.right, k.left + w + 1) << k.flags;
        EXPECT_GE(got.top, k.top) << k.flags;
        EXPECT_LE(got.bottom, k.top + line) << k.flags;
    }
    // Clipped to the rectangle unless DT_NOCLIP.
    SetUp();
    // Four W are wider than 8 pixels, so the first drawing ends at the edge. The second goes over
    // it without a reset, as only the right end is compared.
    PixRect narrow{0, 0, 8, 40};
    canvas.DrawText("WWWW", narrow, DT_SINGLELINE);
    EXPECT_LE(ink(buffer.View(), 0xFFFFFF).right, 8);
    canvas.DrawText("WWWW", narrow, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(ink(buffer.View(), 0xFFFFFF).right, 8);
}

// Monochrome cover is only 0 or 255, so black on white gives exactly two colours; anti-aliased
// cover blends greys in between.
TEST_F(Text, DefaultQualityIsMonochromeAntiAliasedHasGreys)
{
    PixRect r{0, 0, 200, 80};
    canvas.DrawText("Anti-aliased text", r, DT_SINGLELINE);
    EXPECT_EQ(colours(), (std::set<std::uint32_t>{0x000000, 0xFFFFFF}));
    SetUp();
    canvas.Font.quality = fqAntialiased;
    canvas.DrawText("Anti-aliased text", r, DT_SINGLELINE);
    EXPECT_GT(colours().size(), 4u);
}

TEST_F(Text, UnderlineFromStyleAndPrefixAndTheGlyphCache)
{
    PixRect r{0, 0, 200, 80};
    canvas.DrawText("__", r, DT_SINGLELINE | DT_CALCRECT);
    SetUp();
    canvas.Font.style = fsUnderline;
    PixRect a{0, 0, 200, 80};
    canvas.DrawText("o", a, DT_SINGLELINE);
    const PixRect under = ink(buffer.View(), 0xFFFFFF);
    SetUp();
    PixRect b{0, 0, 200, 80};
    canvas.DrawText("&o", b, DT_SINGLELINE);
    // The prefix and the font style set the same underline, so both drawings cover the same box.
    EXPECT_EQ(ink(buffer.View(), 0xFFFFFF), under);
    SetUp();
    PixRect c{0, 0, 200, 80};
    canvas.DrawText("o", c, DT_SINGLELINE);
    // Without an underline the ink of the o ends higher, which shows that the equal boxes above
    // did include the line.
    EXPECT_LT(ink(buffer.View(), 0xFFFFFF).bottom, under.bottom);

    ClearGlyphCache();
    EXPECT_EQ(GlyphCacheSize(), 0u);
    PixRect d{0, 0, 200, 80};
    // Six characters but three different bytes in one face and quality, so three entries.
    canvas.DrawText("abcabc", d, DT_SINGLELINE);
    EXPECT_EQ(GlyphCacheSize(), 3u);
    // Windows-1252 bytes: the euro sign is a glyph of its own.
    canvas.DrawText("\x80", d, DT_SINGLELINE);
    EXPECT_EQ(GlyphCacheSize(), 4u);
}

TEST(Png, SavedPixelsReadBack)
{
    testsupport::ScratchDir dir;
    PixelBuffer b(5, 3, 4);
    Canvas c(b.View());
    c.BrushColor = 0x123456;
    c.FillRect({1, 1, 4, 3});
    // An alpha other than 0 or 255 on an unfilled pixel, so the byte comparison below also covers
    // alpha.
    b.View().At(0, 0)[3] = 77;
    const std::string path = (dir.path() / "out.png").string();
    ASSERT_TRUE(SavePng(b.View(), path));
    PixelBuffer back;
    ASSERT_TRUE(LoadPng(path, back));
    EXPECT_EQ(back.Bytes(), b.Bytes());
    EXPECT_FALSE(SavePng(b.View(), (dir.path() / "no" / "such.png").string()));
    EXPECT_FALSE(LoadPng((dir.path() / "missing.png").string(), back));
}

} // namespace

namespace {

// Five distinct colours, so each pixel tells which frame drew it.
constexpr plat::TColor kFive[5] = {0x000010, 0x000020, 0x000030, 0x000040, 0x000050};

} // namespace

TEST(Canvas, BevelFrameDrawsFramesInTheStylesOrder)
{
    // A 10 x 10 rectangle: the outer edge right/bottom stays with e0, the outer left/top
    // is e1, the next right/bottom e2, the next left/top e3, the inside e4.
    struct Case {
        int style;
        int e[5];
    };
    // A second copy of the first four rows of the style table; a change there has to be made here
    // too.
    const Case cases[] = {{0, {1, 4, 3, 2, 0}}, {1, {2, 2, 0, 0, 0}}, {2, {2, 2, 0, 1, 0}}, {3, {1, 4, 3, 2, 4}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        plat::PixelBuffer b(12, 12, 4);
        plat::Canvas c(b.View());
        c.BrushColor = plat::clWhite;
        c.FillRect({0, 0, 12, 12});
        // A clear brush would leave the pixels alone, so this checks both that the frames draw
        // anyway and that the flag comes back.
        c.BrushClear = true;
        plat::DrawBevelFrame(c, {1, 1, 11, 11}, kFive, k.style);
        EXPECT_TRUE(c.BrushClear); // the caller's brush is kept
        EXPECT_EQ(c.GetPixel(10, 10), kFive[k.e[0]]);
        EXPECT_EQ(c.GetPixel(10, 1), kFive[k.e[0]]);
        EXPECT_EQ(c.GetPixel(1, 1), kFive[k.e[1]]);
        EXPECT_EQ(c.GetPixel(9, 9), kFive[k.e[2]]);
        EXPECT_EQ(c.GetPixel(2, 2), kFive[k.e[3]]);
        EXPECT_EQ(c.GetPixel(5, 6), kFive[k.e[4]]);
        EXPECT_EQ(c.GetPixel(0, 0), 0xFFFFFFu); // nothing outside
        EXPECT_EQ(c.GetPixel(11, 11), 0xFFFFFFu);
    }
}

TEST(Canvas, CheckAndRadioMarksShowTheirState)
{
    for (const plat::TFrameControl kind : {plat::dfcCheckBox, plat::dfcRadioButton}) {
        SCOPED_TRACE(kind);
        int dark[2] = {0, 0};
        for (const bool checked : {false, true}) {
            plat::PixelBuffer b(21, 21, 4);
            plat::Canvas c(b.View());
            c.BrushColor = plat::clLime;
            c.FillRect({0, 0, 21, 21});
            plat::DrawFrameControl(c, {0, 0, 21, 21}, kind, checked);
            // Centred 13 pixels: the corners of the buffer keep their colour, the centre
            // area is white or marked.
            EXPECT_EQ(c.GetPixel(0, 0), 0x00FF00u);
            EXPECT_EQ(c.GetPixel(20, 20), 0x00FF00u);
            // The 13 pixel mark sits at 4 to 16 with its centre at 10. This 5 x 5 block stays
            // inside the black dark shadow edge, so an unchecked mark counts 0; the tick puts 14
            // black pixels here and the radio dot 13.
            for (int y = 8; y < 13; ++y)
                for (int x = 8; x < 13; ++x)
                    dark[checked] += c.GetPixel(x, y) == 0 ? 1 : 0;
        }
        EXPECT_EQ(dark[0], 0);
        EXPECT_GT(dark[1], 5);
    }
}

TEST(Canvas, BevelFrameStylesFourToSixAndTheCallersPattern)
{
    // Raised, thin raised and thin sunken: outer left/top, outer right/bottom, inner
    // left/top, inner right/bottom, face by colour index.
    struct Case {
        int style;
        // The style table lists bottom right before top left: its row {4, 1, 2, 3, 0} reads here
        // as 1, 4, 3, 2, 0.
        int outerTL, outerBR, innerTL, innerBR, face;
    };
    const Case cases[] = {
        {plat::bfRaised, 1, 4, 3, 2, 0}, {plat::bfThinRaised, 1, 2, 0, 0, 0}, {plat::bfThinSunken, 4, 1, 0, 0, 0}};
    plat::PixelBuffer pattern(2, 2, 4);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        plat::PixelBuffer b(8, 8, 4);
        plat::Canvas c(b.View());
        c.BrushPattern = &pattern;
        // Outer edges lie at 1 and 6, inner ones at 2 and 5, and the face fills 3 to 4.
        plat::DrawBevelFrame(c, {1, 1, 7, 7}, kFive, k.style);
        EXPECT_EQ(c.BrushPattern, &pattern);
        EXPECT_EQ(c.GetPixel(1, 3), kFive[k.outerTL]);
        EXPECT_EQ(c.GetPixel(3, 1), kFive[k.outerTL]);
        EXPECT_EQ(c.GetPixel(6, 3), kFive[k.outerBR]);
        EXPECT_EQ(c.GetPixel(1, 6), kFive[k.outerBR]); // the bottom-left corner
        EXPECT_EQ(c.GetPixel(2, 3), kFive[k.innerTL]);
        EXPECT_EQ(c.GetPixel(5, 3), kFive[k.innerBR]);
        EXPECT_EQ(c.GetPixel(3, 3), kFive[k.face]);
    }
}

TEST(Canvas, LinesLeaveTheirEndPointAndFocusFramesInvert)
{
    plat::PixelBuffer b(10, 10, 4);
    plat::Canvas c(b.View());
    c.BrushColor = plat::clWhite;
    c.FillRect({0, 0, 10, 10});
    c.PenColor = plat::clBlack;
    c.MoveTo(2, 1);
    c.LineTo(2, 5);
    for (int y = 1; y < 5; ++y)
        EXPECT_EQ(c.GetPixel(2, y), 0u) << y;
    EXPECT_EQ(c.GetPixel(2, 5), 0xFFFFFFu); // the end point stays
    // Starts where the last line stopped, so the shared corner (2, 5) is drawn now.
    c.LineTo(6, 5);
    EXPECT_EQ(c.GetPixel(2, 5), 0u);
    EXPECT_EQ(c.GetPixel(6, 5), 0xFFFFFFu);

    // The focus frame: every other outline pixel inverted, the inside untouched; drawn
    // twice it is gone.
    plat::PixelBuffer f(8, 6, 4);
    plat::Canvas fc(f.View());
    fc.BrushColor = plat::clWhite;
    fc.FillRect({0, 0, 8, 6});
    const auto before = f.Bytes();
    // The outline pixels checked here turn black where x + y is even, as at (1, 1), (3, 1) and (1,
    // 3); (2, 1) and (1, 2) are odd and stay white.
    fc.DrawFocusRect({1, 1, 7, 5});
    EXPECT_EQ(fc.GetPixel(1, 1), 0u);
    EXPECT_EQ(fc.GetPixel(2, 1), 0xFFFFFFu);
    EXPECT_EQ(fc.GetPixel(3, 1), 0u);
    EXPECT_EQ(fc.GetPixel(1, 3), 0u);
    EXPECT_EQ(fc.GetPixel(1, 2), 0xFFFFFFu);
    EXPECT_EQ(fc.GetPixel(3, 3), 0xFFFFFFu); // inside
    EXPECT_EQ(fc.GetPixel(0, 0), 0xFFFFFFu); // outside
    // Inverting the same pixels a second time gives back the first values, so no saved copy of the
    // background is needed.
    fc.DrawFocusRect({1, 1, 7, 5});
    EXPECT_EQ(f.Bytes(), before);
}

TEST(Canvas, PatternBrushTilesFromTheOrigin)
{
    plat::PixelBuffer pattern(2, 2, 4);
    plat::Canvas pc(pattern.View());
    // A 2 x 2 checkerboard: red where x + y is even, blue where it is odd, and the checks below
    // expect the same on the canvas.
    pc.SetPixel(0, 0, plat::clRed);
    pc.SetPixel(1, 1, plat::clRed);
    pc.SetPixel(1, 0, plat::clBlue);
    pc.SetPixel(0, 1, plat::clBlue);
    plat::PixelBuffer b(6, 6, 4);
    plat::Canvas c(b.View());
    c.BrushPattern = &pattern;
    c.FillRect({1, 1, 5, 5});
    EXPECT_EQ(c.GetPixel(1, 1), 0x0000FFu); // (1 + 1) even: the pattern's (1, 1)
    EXPECT_EQ(c.GetPixel(2, 1), 0xFF0000u);
    EXPECT_EQ(c.GetPixel(4, 4), 0x0000FFu);
    EXPECT_EQ(c.GetPixel(0, 0), 0u); // outside: untouched
}

TEST(Canvas, EllipsesShortenWhatDoesNotFit)
{
    // Each flagged draw gives exactly the pixels of the shortened text drawn plainly.
    const auto pixels = [](const std::string& text, unsigned flags, int width) {
        // Wider than the text rectangle, and DT_NOCLIP is set below, so text drawn past the width
        // shows up in the comparison.
        plat::PixelBuffer b(300, 20, 4);
        plat::Canvas c(b.View());
        c.Font.name = "Arial";
        c.Font.color = plat::clBlack;
        c.BrushColor = plat::clWhite;
        c.FillRect({0, 0, 300, 20});
        plat::PixRect r{0, 0, width, 20};
        c.DrawText(text, r, plat::DT_SINGLELINE | plat::DT_NOPREFIX | plat::DT_NOCLIP | flags);
        return b.Bytes();
    };
    // Measuring needs no room, so one pixel will do. Font.height is left at its default here and
    // in the lambda; setting it in only one would make the widths disagree.
    plat::PixelBuffer mb(1, 1, 4);
    plat::Canvas measure(mb.View());
    measure.Font.name = "Arial";
    const std::string path = "C:\\Programma\\Onderdelen\\Gegevens\\rapport.txt";
    const int width = 150;
    std::string endCut = path;
    // Repeats by hand what fit_ellipsis does: characters go from the end until the dots fit as
    // well.
    while (measure.TextWidth(endCut + "...") > width)
        endCut.pop_back();
    // The last separator belongs to the kept tail, so the head ends without one.
    std::string pathCut = "C:\\Programma\\Onderdelen\\Gegevens";
    while (measure.TextWidth(pathCut + "...\\rapport.txt") > width)
        pathCut.pop_back();
    struct Case {
        unsigned flags;
        std::string shown;
    };
    const Case cases[] = {
        {plat::DT_END_ELLIPSIS, endCut + "..."},
        {plat::DT_PATH_ELLIPSIS, pathCut + "...\\rapport.txt"},
        {0, path}, // no flag: drawn whole, past the rectangle
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        EXPECT_EQ(pixels(path, k.flags, width), pixels(k.shown, 0, width));
    }
    // An empty cut would mean that only the dots and tail were compared.
    EXPECT_FALSE(endCut.empty());
    EXPECT_FALSE(pathCut.empty());
    // A text that fits is left alone.
    EXPECT_EQ(pixels("kort", plat::DT_END_ELLIPSIS | plat::DT_PATH_ELLIPSIS, width), pixels("kort", 0, width));
}
