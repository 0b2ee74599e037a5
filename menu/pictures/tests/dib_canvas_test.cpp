// The picture's canvas: drawing reaches the picture's own format at every bit count,
// shared and run-length coded images are copied before the drawing lands, rows written
// directly between drawings are kept, and other graphics are drawn onto a new picture
// when assigned.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "colours.hpp"
#include "menu/dib.hpp"
#include "menu/picfiles.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using menu::TDIB;

using namespace picturetest;

menu::TColorTable table_of(const std::vector<std::uint32_t>& colours)
{
    menu::TColorTable t{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        t[i] = {static_cast<std::uint8_t>(colours[i] >> 16), static_cast<std::uint8_t>(colours[i] >> 8),
                static_cast<std::uint8_t>(colours[i]), 0};
    return t;
}

// A zeroed picture of that format.
void make(TDIB& dib, int width, int height, int bits, const std::vector<std::uint32_t>& colours,
          menu::TDIBPixelFormat format = menu::MakeDIBPixelFormat(8, 8, 8))
{
    dib.ColorTable = table_of(colours);
    dib.PixelFormat = format;
    dib.SetSize(width, height, bits);
    std::fill_n(dib.Bits(), dib.Size(), std::uint8_t{0});
}

std::vector<int> row_bytes(TDIB& dib, int y, int count)
{
    const std::uint8_t* row = dib.ScanLine(y);
    return {row, row + count};
}

void fill_rect(plat::Canvas& c, const plat::PixRect& r, std::uint32_t colour)
{
    c.BrushColor = colour;
    c.FillRect(r);
}

// An 8-bit picture read from a file: 3 x 2, top row red, green, blue; bottom row white,
// black, grey. `compression` 1 stores it run-length coded.
void load_sample(TDIB& dib, int compression = 0)
{
    menu::picfiles::BmpFields f;
    f.width = 3;
    f.height = 2;
    f.bitCount = 8;
    f.colors = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {128, 128, 128}};
    f.colorsUsed = 6;
    if (compression == 1) {
        f.compression = 1;
        f.data = {1, 4, 1, 0, 1, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    } else {
        f.data = {4, 0, 5, 0, 1, 2, 3, 0};
    }
    menu::TMemoryStream s(menu::picfiles::bmp_file(f));
    dib.LoadFromStream(s);
}

TEST(DibCanvas, DrawingReachesThePicturesOwnFormat)
{
    // Pixels 1 and 2 of the top row are filled; the rest stays 0. `shown` is what the
    // canvas reads back once the drawing went into the picture.
    struct Case {
        const char* name;
        int bits;
        menu::TDIBPixelFormat format;
        std::vector<std::uint32_t> colours;
        std::uint32_t drawn;
        std::vector<int> top;
        std::uint32_t shown;
    };
    const auto f888 = menu::MakeDIBPixelFormat(8, 8, 8);
    const std::vector<std::uint32_t> four = {kBlack, kWhite, kRed, 0xC80000};
    const Case cases[] = {
        {"1 bit, nearest entry", 1, f888, {kBlack, kWhite}, 0xE0E0E0, {0x60, 0, 0, 0}, kWhite},
        {"4 bits, high nibble left", 4, f888, four, 0x0A0AFA, {0x02, 0x20, 0, 0}, kRed},
        {"8 bits", 8, f888, four, 0xBE0000, {0, 3, 3, 0}, 0xC80000},
        {"8 bits, first of equal distances", 8, f888, {kBlack, 0x020202, 0x020202}, 0x010101, {0, 0, 0, 0}, kBlack},
        {"16 bits 5-5-5",
         16,
         menu::MakeDIBPixelFormat(5, 5, 5),
         {},
         0x0880FF,
         {0, 0, 0x01, 0x7E, 0x01, 0x7E, 0, 0},
         0x0880F8},
        {"16 bits 5-6-5",
         16,
         menu::MakeDIBPixelFormat(5, 6, 5),
         {},
         0x0880FF,
         {0, 0, 0x01, 0xFC, 0x01, 0xFC, 0, 0},
         0x0880F8},
        {"24 bits", 24, f888, {}, 0x112233, {0, 0, 0, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0, 0, 0}, 0x112233},
        {"32 bits", 32, f888, {}, 0x112233, {0, 0, 0, 0, 0x11, 0x22, 0x33, 0xFF, 0x11, 0x22, 0x33, 0xFF}, 0x112233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDIB dib;
        make(dib, 4, 2, c.bits, c.colours, c.format);
        plat::Canvas& canvas = dib.Canvas();
        fill_rect(canvas, {1, 0, 3, 1}, c.drawn);
        const int bytes = static_cast<int>(c.top.size());
        EXPECT_EQ(row_bytes(dib, 0, bytes), c.top);
        EXPECT_EQ(row_bytes(dib, 1, bytes), std::vector<int>(c.top.size(), 0));
        EXPECT_EQ(&dib.Canvas(), &canvas);
        EXPECT_EQ(canvas.GetPixel(1, 0), c.shown);
        EXPECT_EQ(dib.PixelColor(2, 0), c.shown);
    }
}

TEST(DibCanvas, EveryReaderSeesWhatWasDrawn)
{
    // Through a canvas reference held across the readers.
    TDIB dib;
    make(dib, 2, 1, 8, {kBlack, kWhite, kRed});
    plat::Canvas& c = dib.Canvas();
    c.SetPixel(0, 0, kRed);
    EXPECT_EQ(dib.Pixels(0, 0), 2u);
    c.SetPixel(0, 0, kWhite);
    EXPECT_EQ(dib.TopRow()[0], 1);
    c.SetPixel(0, 0, kRed);
    EXPECT_EQ(dib.TransparentColor(), kRed);
    c.SetPixel(1, 0, kWhite);
    plat::PixelBuffer screen(2, 1, 4);
    plat::Canvas target(screen.View());
    dib.Draw(target, {0, 0, 2, 1});
    EXPECT_EQ(target.GetPixel(1, 0), kWhite);
    c.SetPixel(1, 0, kRed);
    menu::TMemoryStream saved;
    dib.SaveToStream(saved);
    TDIB again;
    menu::TMemoryStream in(saved.Bytes());
    again.LoadFromStream(in);
    EXPECT_EQ(again.Pixels(1, 0), 2u);
    c.SetPixel(0, 0, kWhite);
    int format = 0;
    const auto clip = dib.SaveToClipboardFormat(format);
    TDIB pasted;
    pasted.LoadFromClipboardFormat(format, clip);
    EXPECT_EQ(pasted.Pixels(0, 0), 1u);
}

TEST(DibCanvas, DrawingGivesTheDrawingPictureItsOwnCopy)
{
    for (const int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        TDIB a, b;
        load_sample(a);
        if (bits == 24) {
            // The same picture at 24 bits, where the canvas draws on the pixels.
            TDIB wide;
            wide.SetSize(3, 2, 24);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    wide.Canvas().SetPixel(x, y, a.PixelColor(x, y));
            a.Assign(&wide);
        }
        b.Assign(&a);
        fill_rect(b.Canvas(), {0, 0, 1, 1}, kWhite);
        EXPECT_EQ(b.PixelColor(0, 0), kWhite);
        EXPECT_EQ(a.PixelColor(0, 0), kRed);
        EXPECT_FALSE(b.SharesImageWith(a));
        EXPECT_EQ(b.PixelColor(1, 1), kBlack);
    }
}

TEST(DibCanvas, APictureAssignedFromOneWithACanvasNeverSeesLaterDrawing)
{
    for (const int bits : {8, 32}) {
        SCOPED_TRACE(bits);
        TDIB a;
        make(a, 2, 1, bits, {kBlack, kWhite, kRed});
        plat::Canvas& c = a.Canvas();
        c.SetPixel(0, 0, kWhite);
        TDIB copy;
        copy.Assign(&a);
        EXPECT_EQ(copy.PixelColor(0, 0), kWhite); // drawn before the assignment
        c.SetPixel(1, 0, kRed);
        EXPECT_EQ(a.PixelColor(1, 0), kRed);
        EXPECT_EQ(copy.PixelColor(1, 0), kBlack);
    }
}

TEST(DibCanvas, RunLengthDataIsExpandedBeforeDrawing)
{
    TDIB a, keeps;
    load_sample(a, 1);
    keeps.Assign(&a);
    a.Canvas().SetPixel(1, 0, kWhite);
    menu::TMemoryStream saved;
    a.SaveToStream(saved);
    const auto& bytes = saved.Bytes();
    EXPECT_EQ(bytes[14 + 16], 0); // compression: none
    TDIB again;
    menu::TMemoryStream in(bytes);
    again.LoadFromStream(in);
    const std::uint32_t expected[2][3] = {{kRed, kWhite, 0xFF0000}, {kWhite, kBlack, 0x808080}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(again.PixelColor(x, y), expected[y][x]) << x << "," << y;
    // The picture that shared the coded data still saves it as read.
    menu::TMemoryStream kept;
    keeps.SaveToStream(kept);
    EXPECT_EQ(kept.Bytes()[14 + 16], 1);
    EXPECT_EQ(keeps.PixelColor(1, 0), 0x00FF00u);
}

TEST(DibCanvas, RowsWrittenDirectlyBetweenDrawingsAreKept)
{
    TDIB dib;
    make(dib, 3, 1, 8, {kBlack, kWhite, kRed});
    plat::Canvas& c = dib.Canvas();
    c.SetPixel(0, 0, kRed);
    dib.ScanLine(0)[1] = 1;
    c.SetPixel(2, 0, kRed);
    EXPECT_EQ(row_bytes(dib, 0, 3), (std::vector<int>{2, 1, 2}));
    // Asked for again, the canvas reads the rows as they are.
    EXPECT_EQ(dib.Canvas().GetPixel(1, 0), kWhite);
}

TEST(DibCanvas, TheCanvasFollowsThePicturesImageAndPalette)
{
    TDIB dib;
    make(dib, 2, 1, 8, {kBlack, kWhite, kRed});
    plat::Canvas& c = dib.Canvas();
    c.SetPixel(0, 0, kRed);
    // A new table: what was drawn keeps its entry, which now shows the new colour.
    dib.ColorTable[2] = {0x40, 0x40, 0x40, 0};
    dib.UpdatePalette();
    EXPECT_EQ(dib.Pixels(0, 0), 2u);
    EXPECT_EQ(c.GetPixel(0, 0), 0x404040u);
    // Another bit count: the same canvas draws on the new pixels.
    dib.SetSize(3, 2, 32);
    EXPECT_EQ(c.View().width, 3);
    c.SetPixel(2, 1, 0x123456);
    EXPECT_EQ(dib.Pixels(2, 1), 0xFF563412u);
    dib.Clear();
    c.SetPixel(0, 0, kWhite); // draws nothing
    EXPECT_TRUE(dib.Empty());
}

TEST(DibCanvas, AnEmptyPictureHasNoCanvas)
{
    const std::string text = "DIB does not yet have an image/canvas.\r\nEither assign an image to the DIB or call "
                             "it's SetSize method.";
    TDIB dib;
    EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([&] { dib.Canvas(); }), text);
    dib.SetSize(1, 1, 24);
    dib.Canvas();
    dib.Clear();
    EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([&] { dib.Canvas(); }), text);
}

// A graphic of another kind: a frame of one colour around nothing.
class TFrame : public menu::TGraphic {
public:
    TFrame(int w, int h, bool transparent) : m_w(w), m_h(h), m_transparent(transparent) {}
    bool Empty() const override { return m_w == 0; }
    int Width() const override { return m_w; }
    int Height() const override { return m_h; }
    bool Transparent() const override { return m_transparent; }
    void Draw(plat::Canvas& canvas, const plat::PixRect& rect) const override
    {
        canvas.BrushColor = kRed;
        canvas.FrameRect(rect);
    }

private:
    int m_w, m_h;
    bool m_transparent;
};

TEST(DibAssign, OtherGraphicsAreDrawnOntoAZeroed24BitPicture)
{
    TDIB dib;
    make(dib, 3, 3, 24, {});
    std::fill_n(dib.Bits(), dib.Size(), std::uint8_t{0xFF}); // white everywhere
    dib.PixelFormat = menu::MakeDIBPixelFormat(5, 5, 5);
    int changes = 0;
    dib.OnChange = [&](TDIB*) { ++changes; };
    const TFrame frame(3, 3, true);
    dib.Assign(&frame);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dib.BitCount(), 24);
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.Height(), 3);
    EXPECT_TRUE(dib.Transparent());
    EXPECT_EQ(dib.PixelColor(0, 0), kRed);
    EXPECT_EQ(dib.PixelColor(2, 1), kRed);
    EXPECT_EQ(dib.PixelColor(1, 1), kBlack);
    const TFrame none(0, 0, false);
    dib.Assign(&none);
    EXPECT_TRUE(dib.Empty());
    EXPECT_FALSE(dib.Transparent());
    EXPECT_EQ(changes, 2);
}

} // namespace
