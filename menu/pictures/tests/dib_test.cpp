// The bitmap picture: every kind of file the reader takes gives the same small picture,
// corrupt and truncated files give the reader's errors and keep the old picture, and
// shared images are copied before they change.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "colours.hpp"
#include "menu/dib.hpp"
#include "menu/picfiles.hpp"

namespace {

using menu::TDIB;
using menu::picfiles::bmp_file;
using menu::picfiles::bmp_pitch;
using menu::picfiles::BmpFields;

using namespace picturetest;

// The sample picture: 3 x 2, top row red, green, blue; bottom row white, black, grey.
const std::uint32_t kSample[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kGrey}};
// The bytes of an entry are blue, green, red, the reverse of the low-byte-red constants: {0, 0,
// 255} at index 1 is kRed. Index 0 is black, so a pixel left at zero in an indexed picture reads
// as black.
const std::vector<std::array<std::uint8_t, 3>> kPalette = {{0, 0, 0},   {0, 0, 255},     {0, 255, 0},
                                                           {255, 0, 0}, {255, 255, 255}, {128, 128, 128}};
// The palette index of each sample pixel.
const int kIndex[2][3] = {{1, 2, 3}, {4, 0, 5}};

// Pixel rows as stored (bottom-up unless topDown), each padded to 4 bytes.
std::vector<std::uint8_t> rows(int bitCount, bool topDown, const std::function<void(std::uint8_t*, int, int)>& put)
{
    // For three pixels the pitch is 4 bytes at 4 and 8 bits, 8 at 16 bits and 12 at 24 and 32
    // bits.
    const int pitch = static_cast<int>(bmp_pitch(3, bitCount));
    // The zero fill gives the padding a fixed value and lets the 4-bit writer OR its two nibbles
    // into a byte.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(pitch) * 2, 0);
    for (int y = 0; y < 2; ++y) {
        // `put` gets the picture's own x and y, with y = 0 at the top; only the place of the row
        // changes. Bottom-up, y = 0 goes to stored row 1 and y = 1 to row 0.
        const int stored = topDown ? y : 1 - y;
        for (int x = 0; x < 3; ++x)
            put(data.data() + stored * pitch, x, y);
    }
    return data;
}

// Handles 4 and 8 bits; with another count the rows stay zero. The tests take this file as a base
// and change single fields afterwards, which doesn't rebuild `data`.
BmpFields palette_file(int bitCount)
{
    BmpFields f;
    f.width = 3;
    f.height = 2;
    f.bitCount = bitCount;
    f.colors = kPalette;
    f.colorsUsed = static_cast<std::uint32_t>(kPalette.size());
    f.data = rows(bitCount, false, [&](std::uint8_t* row, int x, int y) {
        const int v = kIndex[y][x];
        // At 4 bits the even x goes into the high nibble, so the top row 1, 2, 3 is stored as
        // 0x12, 0x30.
        if (bitCount == 8)
            row[x] = static_cast<std::uint8_t>(v);
        else if (bitCount == 4)
            row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? v : v << 4);
    });
    return f;
}

// For 24 and 32 bits. A top-down file is marked by its negative height, and the rows must be laid
// out to match, so `topDown` drives both.
BmpFields true_colour_file(int bitCount, bool topDown)
{
    BmpFields f;
    f.width = 3;
    f.height = topDown ? -2 : 2;
    f.bitCount = bitCount;
    f.data = rows(bitCount, topDown, [&](std::uint8_t* row, int x, int y) {
        const std::uint32_t c = kSample[y][x];
        std::uint8_t* p = row + x * (bitCount / 8);
        // The colour has red in its low byte while the file stores blue first, so the bytes come
        // out from high to low: kBlue, 0xFF0000, is stored as FF 00 00.
        p[0] = static_cast<std::uint8_t>(c >> 16);
        p[1] = static_cast<std::uint8_t>(c >> 8);
        p[2] = static_cast<std::uint8_t>(c);
        // The fourth byte is neither 0 nor 0xFF, so a raw pixel value shows whether it was kept,
        // while the colours compared with the sample must not contain it.
        if (bitCount == 32)
            p[3] = 0x7F;
    });
    return f;
}

BmpFields sixteen_bit_file(bool fiveSixFive)
{
    BmpFields f;
    f.width = 3;
    f.height = 2;
    f.bitCount = 16;
    // Without masks the file relies on the reader's 5-5-5 default for 16 bits; 5-6-5 has to be
    // spelled out by compression 3 and the three masks, red first.
    if (fiveSixFive) {
        f.compression = 3;
        f.masks = {0xF800, 0x7E0, 0x1F};
    }
    f.data = rows(16, false, [&](std::uint8_t* row, int x, int y) {
        const std::uint32_t c = kSample[y][x];
        // Each channel loses its low bits before it is packed. Grey, 0x80 in all three, becomes
        // 0x8410 as 5-6-5 and 0x4210 as 5-5-5, and is then stored low byte first.
        const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        const std::uint32_t v =
            fiveSixFive ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3) : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        row[2 * x] = static_cast<std::uint8_t>(v);
        row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
    });
    return f;
}

// The stream ends with this call, so the picture returned has to stand without it. A read error
// passes through to the caller and no picture is returned.
std::unique_ptr<TDIB> load(const std::vector<std::uint8_t>& bytes)
{
    auto dib = std::make_unique<TDIB>();
    menu::TMemoryStream s(bytes);
    dib->LoadFromStream(s);
    return dib;
}

// Reads into a picture the caller already has, so a test can check what remains of its old pixels
// and its OnChange handler after the read.
void load_into(TDIB& dib, const std::vector<std::uint8_t>& bytes)
{
    menu::TMemoryStream s(bytes);
    dib.LoadFromStream(s);
}

// Channels cut to the bits a 5-bit (or 6-bit) channel keeps.
std::uint32_t cut(std::uint32_t c, int rBits, int gBits, int bBits)
{
    // The lost low bits come back as zeros, not as a copy of the high ones: 0xFF gives 0xF8 at 5
    // bits and 0xFC at 6, while 0x80 survives unchanged.
    auto ch = [](std::uint32_t v, int bits) { return (v >> (8 - bits)) << (8 - bits); };
    return ch(c & 0xFF, rBits) | (ch((c >> 8) & 0xFF, gBits) << 8) | (ch((c >> 16) & 0xFF, bBits) << 16);
}

TEST(DibRead, EveryKindOfFileGivesTheSamePicture)
{
    BmpFields core = true_colour_file(24, false);
    core.headerSize = 12;
    BmpFields core8 = palette_file(8);
    // A 12-byte header has no field for the number of colours, so at 8 bits the table must have
    // its full 256 entries or the pixels would be looked for too early. The added entries are
    // black.
    core8.headerSize = 12;
    core8.colors.resize(256);
    BmpFields mono;
    mono.width = 3;
    mono.height = 2;
    mono.bitCount = 1;
    mono.colors = {{0, 0, 0}, {255, 255, 255}};
    // Top row 1 0 1, bottom row 0 1 0.
    mono.data = {0x40, 0, 0, 0, 0xA0, 0, 0, 0};
    // In the codes below, a pair such as 1, 4 is a count and an index. After a 0 comes a command:
    // 0 ends the row, 1 ends the picture, and 3 or more gives that many literal indices, padded to
    // an even number of bytes. The literals 1, 2, 3 therefore have a 0 behind them.
    BmpFields rle8 = palette_file(8);
    rle8.compression = 1;
    // Bottom row: white, black, grey as a run and literals; then the top row.
    rle8.data = {1, 4, 1, 0, 1, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    BmpFields rle4 = palette_file(4);
    rle4.compression = 2;
    // The literal of three pixels takes two bytes, 0x12 and 0x30, which is already even, so no
    // padding follows and the next 0, 0 ends the row.
    rle4.data = {3, 0x40, 0, 0, 0, 3, 0x12, 0x30, 0, 0, 0, 1};
    // The run of three alternates 4, 0, 4: the bottom row is white, black, white.
    struct Case {
        const char* name;
        BmpFields fields;
        int bitCount;
        std::function<std::uint32_t(int, int)> expected;
    };
    const auto sample = [](int x, int y) { return kSample[y][x]; };
    // Two cases can't show the sample. The 1-bit formula is white at x = 0 and 2 in the top row
    // and at x = 1 in the bottom row. In the 4-bit run the last bottom pixel is white where the
    // sample has grey.
    const std::vector<Case> cases = {
        {"core header", core, 24, sample},
        {"core header with 3-byte palette", core8, 8, sample},
        {"1 bit", mono, 1, [](int x, int y) { return ((y == 0) == (x != 1)) ? kWhite : kBlack; }},
        {"4 bits", palette_file(4), 4, sample},
        {"8 bits", palette_file(8), 8, sample},
        {"16 bits 5-5-5", sixteen_bit_file(false), 16, [](int x, int y) { return cut(kSample[y][x], 5, 5, 5); }},
        {"16 bits 5-6-5", sixteen_bit_file(true), 16, [](int x, int y) { return cut(kSample[y][x], 5, 6, 5); }},
        {"24 bits", true_colour_file(24, false), 24, sample},
        {"24 bits top-down", true_colour_file(24, true), 24, sample},
        {"32 bits", true_colour_file(32, false), 32, sample},
        {"32 bits top-down", true_colour_file(32, true), 32, sample},
        {"run-length 8 bits", rle8, 8, sample},
        {"run-length 4 bits", rle4, 4,
         [](int x, int y) { return y == 0 ? kSample[0][x] : (x == 1 ? kBlack : kWhite); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dib_owner = load(bmp_file(c.fields));
        TDIB& dib = *dib_owner;
        // A wrong size ends the whole test here, since the pixel loop below assumes 3 x 2; a wrong
        // colour is reported and the loop goes on.
        ASSERT_EQ(dib.Width(), 3);
        ASSERT_EQ(dib.Height(), 2);
        EXPECT_EQ(dib.BitCount(), c.bitCount);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(dib.PixelColor(x, y), c.expected(x, y)) << x << "," << y;
    }
}

TEST(DibRead, RawPixelValuesByBitCount)
{
    auto p8_owner = load(bmp_file(palette_file(8)));
    TDIB& p8 = *p8_owner;
    // On an indexed picture Pixels gives the palette index, where PixelColor gives the colour
    // looked up through it.
    EXPECT_EQ(p8.Pixels(2, 0), 3u);
    auto p4_owner = load(bmp_file(palette_file(4)));
    TDIB& p4 = *p4_owner;
    EXPECT_EQ(p4.Pixels(0, 1), 4u);
    EXPECT_EQ(p4.Pixels(1, 1), 0u);
    auto p24_owner = load(bmp_file(true_colour_file(24, false)));
    TDIB& p24 = *p24_owner;
    // At 24 bits the value is in the order of the colour constants, red lowest. At 32 bits it is
    // the stored word instead: red is in memory as 00 00 FF 7F, which reads as 0x7FFF0000.
    EXPECT_EQ(p24.Pixels(2, 0), kBlue);
    auto p32_owner = load(bmp_file(true_colour_file(32, false)));
    TDIB& p32 = *p32_owner;
    // Blue, green, red, alpha in memory order.
    EXPECT_EQ(p32.Pixels(0, 0), 0x7FFF0000u);
    // Positions outside the picture read as 0 and raise nothing, unlike ScanLine, which raises for
    // a row out of range.
    for (TDIB* d : {&p8, &p24, &p32}) {
        EXPECT_EQ(d->Pixels(-1, 0), 0u);
        EXPECT_EQ(d->Pixels(0, 2), 0u);
        EXPECT_EQ(d->Pixels(3, 0), 0u);
    }
}

TEST(DibRead, ColourTableEntriesFollowColoursUsedUpTo256)
{
    // A count of 0 stands for the full table of the bit count, and 300 is held to the 256 entries
    // the table has. The odd last entry shows that reading goes right to the end.
    for (const std::uint32_t used : {0u, 300u}) {
        BmpFields f = palette_file(8);
        f.colorsUsed = used;
        f.colors.assign(256, {1, 2, 3});
        f.colors[255] = {9, 8, 7};
        auto dib_owner = load(bmp_file(f));
        TDIB& dib = *dib_owner;
        EXPECT_EQ(dib.PaletteCount(), 256) << used;
        EXPECT_EQ(dib.ColorTable[255], (menu::TRGBQuad{9, 8, 7, 0})) << used;
    }
}

TEST(DibRead, CorruptFilesGiveTheReadersErrorAndKeepThePicture)
{
    // `f` is taken by value, so a change stays within its case and the shared base fields are left
    // as they were.
    const auto with = [](BmpFields f, const std::function<void(BmpFields&)>& change) {
        change(f);
        return bmp_file(f);
    };
    // Edits the finished bytes of a file. The bytes written must lie within it, as nothing is
    // appended.
    auto patched = [](std::vector<std::uint8_t> b, std::size_t at, std::vector<std::uint8_t> v) {
        for (std::size_t i = 0; i < v.size(); ++i)
            b[at + i] = v[i];
        return b;
    };
    // Still holds plain rows in `data`; the cases built on it put their own codes there.
    const BmpFields rle8 = [] {
        BmpFields f = palette_file(8);
        f.compression = 1;
        return f;
    }();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // Among the one-line cases: 0, 4 is a literal of four in a row of three; two row ends leave a
    // two-row picture before the run; 0, 2, 0, 2 moves up two rows and 0, 2, 4, 0 moves right by
    // four. A width of 0x40000000 at 4 bytes a pixel makes a row of 2^32 bytes, which would wrap
    // to 0 in 32 bits.
    const std::vector<Case> cases = {
        {"not BM", patched(bmp_file(palette_file(8)), 0, {'X', 'M'}), "DIB is invalid"},
        {"header size 20", with(palette_file(8), [](BmpFields& f) { f.headerSize = 20; }), "DIB is invalid"},
        {"bit count 2", with(palette_file(8), [](BmpFields& f) { f.bitCount = 2; }), "Bitcount in invalid (2)"},
        {"masks 4-4-4",
         with(sixteen_bit_file(true),
              [](BmpFields& f) {
                  // The masks are contiguous and don't overlap, yet they are refused: being well
                  // formed is not enough for the reader.
                  f.masks = {0xF00, 0xF0, 0xF};
              }),
         "PixelFormat in invalid"},
        {"compression 4", with(palette_file(8), [](BmpFields& f) { f.compression = 4; }), "DIB is invalid"},
        {"run-length 8 on a 24-bit picture", with(true_colour_file(24, false), [](BmpFields& f) { f.compression = 1; }),
         "DIB is invalid"},
        {"pixels cut short", with(palette_file(8), [](BmpFields& f) { f.data.resize(f.data.size() - 1); }),
         "DIB is invalid"},
        {"run past the row",
         with(rle8,
              [](BmpFields& f) {
                  // A run of four in a row three pixels wide; a run doesn't carry over into the
                  // next row.
                  f.data = {4, 1, 0, 1};
              }),
         "DIB is invalid"},
        {"literal past the row", with(rle8, [](BmpFields& f) { f.data = {0, 4, 1, 2, 3, 4, 0, 1}; }), "DIB is invalid"},
        {"rows past the top", with(rle8, [](BmpFields& f) { f.data = {0, 0, 0, 0, 1, 1, 0, 1}; }), "DIB is invalid"},
        {"move past the top", with(rle8, [](BmpFields& f) { f.data = {0, 2, 0, 2, 0, 1}; }), "DIB is invalid"},
        {"move past the right", with(rle8, [](BmpFields& f) { f.data = {0, 2, 4, 0, 0, 1}; }), "DIB is invalid"},
        {"literal cut short",
         with(rle8,
              [](BmpFields& f) {
                  // The literal announces three indices and the data ends after one.
                  f.data = {0, 3, 1};
              }),
         "DIB is invalid"},
        {"move cut short",
         with(rle8,
              [](BmpFields& f) {
                  // A move needs two bytes, right and up, and has one.
                  f.data = {0, 2, 1};
              }),
         "DIB is invalid"},
        {"image size beyond the file",
         with(rle8,
              [](BmpFields& f) {
                  f.data = {0, 1};
                  // The two codes would end the picture properly; the declared size alone makes
                  // the file invalid.
                  f.imageSize = 1000;
              }),
         "DIB is invalid"},
        {"more than 64 MiB of pixels",
         with(palette_file(8),
              [](BmpFields& f) {
                  // 65536 x 1024 is exactly 64 MiB at one byte a pixel, so 1025 rows go over by
                  // one row.
                  f.width = 65536;
                  f.height = 1025;
              }),
         "DIB is invalid"},
        // Two bytes of codes for 64 MiB of pixels: a run-length picture covers at most the
        // screen.
        {"run-length 8 over 64 MiB",
         with(rle8,
              [](BmpFields& f) {
                  // 8192 x 8192 is 67,108,864 pixels against the screen's 800 x 600 = 480,000.
                  f.width = 8192, f.height = 8192, f.data = {0, 1};
              }),
         "DIB is invalid"},
        {"run-length 4 one pixel over the screen",
         with(rle8,
              [](BmpFields& f) {
                  f.bitCount = 4, f.compression = 2;
                  // 480 x 1000 would equal the screen's 480,000 pixels; one more column makes
                  // 481,000. Stored at 4 bits that is only 244,000 bytes, so a limit counted in
                  // bytes would miss it.
                  f.width = 481, f.height = 1000, f.data = {0, 1};
              }),
         "DIB is invalid"},
        {"a row past 32 bits", with(true_colour_file(32, true), [](BmpFields& f) { f.width = 0x40000000; }),
         "DIB is invalid"},
        {"negative width", with(palette_file(8), [](BmpFields& f) { f.width = -3; }), "DIB is invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dib_owner = load(bmp_file(true_colour_file(24, false)));
        TDIB& dib = *dib_owner;
        int changes = 0;
        // Set after the good picture is loaded, so that load isn't counted and a failed read must
        // leave the count at 0.
        dib.OnChange = [&](TDIB*) { ++changes; };
        try {
            load_into(dib, c.bytes);
            // Reached only if the bad file was read without an error. It records the failure and
            // lets the remaining checks and cases run.
            ADD_FAILURE() << "read";
        } catch (const dsk::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(changes, 0);
        // Blue at the top right comes from the 24-bit picture loaded first, so a reader has to
        // finish its checks before it replaces the old image.
        EXPECT_EQ(dib.PixelColor(2, 0), kBlue);
    }
}

// A run-length picture of the screen's size reads (the most it may have).
TEST(DibRead, RunLengthPictureOfTheScreensSizeReads)
{
    BmpFields f = palette_file(8);
    f.compression = 1;
    f.width = menu::picfiles::kScreenWidth;
    f.height = menu::picfiles::kScreenHeight;
    // One run of two pixels of colour 1, then the end of the picture. The codes start at the
    // bottom row, hence y = 599 below, and the pixels they don't reach keep another colour.
    f.data = {2, 1, 0, 1};
    auto dib = load(bmp_file(f));
    EXPECT_EQ(dib->Width(), 800);
    EXPECT_EQ(dib->Height(), 600);
    EXPECT_EQ(dib->PixelColor(1, 599), dib->PixelColor(0, 599)); // the run of colour 1
    EXPECT_NE(dib->PixelColor(2, 599), dib->PixelColor(0, 599));
}

TEST(DibRead, EveryTruncationOfAFileIsInvalid)
{
    for (const BmpFields& f : {palette_file(8), true_colour_file(32, true), sixteen_bit_file(true)}) {
        const std::vector<std::uint8_t> whole = bmp_file(f);
        // Starts at 1 because a stream of no bytes is not an error; it leaves the picture alone.
        // That case and the 14-byte one have a test of their own.
        for (std::size_t n = 1; n < whole.size(); ++n) {
            // A file header alone reads as no bitmap at all.
            if (n == 14)
                continue;
            TDIB dib;
            EXPECT_THROW(load_into(dib, std::vector<std::uint8_t>(whole.begin(), whole.begin() + n)),
                         menu::EInvalidGraphic)
                << n;
            EXPECT_TRUE(dib.Empty());
        }
    }
}

TEST(DibRead, AnEmptyStreamLeavesThePictureAndZeroBytesOfDataEmptyIt)
{
    auto dib_owner = load(bmp_file(palette_file(8)));
    TDIB& dib = *dib_owner;
    // No bytes at all: the read returns without touching the picture.
    load_into(dib, {});
    EXPECT_EQ(dib.Width(), 3);
    const auto whole = bmp_file(palette_file(8));
    // The 14 bytes are the file header. With nothing behind it the picture is emptied, not
    // refused.
    load_into(dib, std::vector<std::uint8_t>(whole.begin(), whole.begin() + 14));
    EXPECT_TRUE(dib.Empty());
    // Loaded again so that ReadData has a picture to empty.
    load_into(dib, whole);
    menu::TMemoryStream none;
    dib.ReadData(none);
    EXPECT_TRUE(dib.Empty());
}

TEST(DibWrite, SavedFilesReadBackAndRunLengthDataIsKeptAsRead)
{
    BmpFields rle = palette_file(8);
    rle.compression = 1;
    rle.data = {1, 4, 1, 0, 1, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    // The top-down file is compared by picture position, so it may be saved in either row order as
    // long as the pixels read back in place.
    for (const BmpFields& f : {palette_file(4), sixteen_bit_file(true), true_colour_file(24, true), rle}) {
        auto dib_owner = load(bmp_file(f));
        const TDIB& dib = *dib_owner;
        menu::TMemoryStream out;
        dib.SaveToStream(out);
        auto again_owner = load(out.Bytes());
        TDIB& again = *again_owner;
        EXPECT_EQ(again.BitCount(), dib.BitCount());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(again.PixelColor(x, y), dib.PixelColor(x, y));
    }
    auto compressed_owner = load(bmp_file(rle));
    const TDIB& compressed = *compressed_owner;
    menu::TMemoryStream out;
    compressed.SaveToStream(out);
    const auto& b = out.Bytes();
    // File size, pixel offset, compression 1 and the codes as read at the end.
    const std::size_t header = 14 + 40 + 256 * 4;
    // The table is written with its full 256 entries though the file read had six: 14 + 40 + 1024
    // = 1078 bytes before the pixels, and 1094 with the 16 bytes of codes.
    EXPECT_EQ(b.size(), header + rle.data.size());
    // The offset is stored low byte first: 1078 is 0x436, so the two bytes are 0x36 and 0x04.
    EXPECT_EQ(b[10] | (b[11] << 8), static_cast<int>(header));
    EXPECT_EQ(b[14 + 16], 1);
    EXPECT_TRUE(std::equal(rle.data.begin(), rle.data.end(), b.end() - static_cast<std::ptrdiff_t>(rle.data.size())));
    // The clipboard carries the same bytes without the file header.
    int format = 0;
    // Saving sets `format`, and the same value has to be handed back when loading; another one,
    // such as 2 below, is refused with EInvalidGraphic.
    const auto clip = compressed.SaveToClipboardFormat(format);
    EXPECT_EQ(format, 8);
    EXPECT_TRUE(std::equal(clip.begin(), clip.end(), b.begin() + 14));
    TDIB pasted;
    pasted.LoadFromClipboardFormat(format, clip);
    EXPECT_EQ(pasted.PixelColor(2, 1), kGrey);
    EXPECT_THROW(pasted.LoadFromClipboardFormat(2, clip), menu::EInvalidGraphic);
}

TEST(DibRows, NegativeHeightGivesTheSameRowsAsBottomUp)
{
    auto up_owner = load(bmp_file(true_colour_file(24, false)));
    TDIB& up = *up_owner;
    auto down_owner = load(bmp_file(true_colour_file(24, true)));
    TDIB& down = *down_owner;
    // ScanLine counts from the top whichever way the file stored its rows. Nine bytes are the
    // three pixels, without the row's padding.
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(0, std::memcmp(up.ScanLine(y), down.ScanLine(y), 9)) << y;
}

TEST(DibRows, ScanLineRangeTopRowAndRowStep)
{
    auto dib_owner = load(bmp_file(true_colour_file(24, false)));
    TDIB& dib = *dib_owner;
    EXPECT_EQ(dib.ScanLine(0), dib.TopRow());
    // RowStep leads from a row to the one below it. As Bits, the start of the pixels, is the
    // bottom row, the step is negative: code that walks down from TopRow must add it and not
    // Pitch.
    EXPECT_EQ(dib.ScanLine(1), dib.TopRow() + dib.RowStep());
    EXPECT_EQ(dib.Bits(), dib.ScanLine(1));
    for (const int y : {2, -1}) {
        try {
            dib.ScanLine(y);
            ADD_FAILURE();
        } catch (const menu::EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Message(), "Index of the scanning line exceeded the range. (" + std::to_string(y) + ")");
        }
    }
}

TEST(DibSize, SetSizeWidthAndHeight)
{
    TDIB dib;
    int changes = 0;
    dib.OnChange = [&](TDIB*) { ++changes; };
    // Giving an empty picture a width has to supply the rest: it becomes one row high at 8 bits.
    dib.SetWidth(10);
    EXPECT_EQ(dib.Width(), 10);
    EXPECT_EQ(dib.Height(), 1);
    EXPECT_EQ(dib.BitCount(), 8);
    dib.SetHeight(4);
    EXPECT_EQ(dib.Height(), 4);
    EXPECT_EQ(dib.Width(), 10);
    // Ten 8-bit pixels are padded to a multiple of 4 bytes.
    EXPECT_EQ(dib.Pitch(), 12);
    const int before = changes;
    dib.SetSize(10, 4, 8);
    // Asking for the size and bit count the picture already has sends no change event.
    EXPECT_EQ(changes, before);
    // The pixel format in force must suit the new bit count, so for 16 bits PixelFormat is set
    // before SetSize, as below; the other order raises.
    EXPECT_THROW(dib.SetSize(10, 4, 16), menu::EInvalidGraphicOperation);
    dib.PixelFormat = menu::MakeDIBPixelFormat(5, 6, 5);
    dib.SetSize(10, 4, 16);
    EXPECT_EQ(dib.NowPixelFormat().GBitMask, 0x7E0);
    // One zero dimension is enough to empty the picture, whatever the height.
    dib.SetSize(0, 4, 16);
    EXPECT_TRUE(dib.Empty());
}

TEST(DibShare, AssignSharesUntilOneChanges)
{
    auto a_owner = load(bmp_file(true_colour_file(24, false)));
    TDIB& a = *a_owner;
    a.SetTransparent(true);
    TDIB b;
    b.Assign(&a);
    EXPECT_TRUE(b.SharesImageWith(a));
    EXPECT_TRUE(b.Transparent());
    // ScanLine hands out a writable row, so the picture must take its own copy before the pointer
    // is returned. The first byte of the row is blue: 0x12 there turns 0x0000FF into 0x1200FF in
    // `b` and leaves `a` red.
    b.ScanLine(0)[0] = 0x12;
    EXPECT_FALSE(b.SharesImageWith(a));
    EXPECT_EQ(a.PixelColor(0, 0), kRed);
    EXPECT_EQ(b.PixelColor(0, 0), 0x120000u | kRed);
    int changes = 0;
    a.OnChange = [&](TDIB*) { ++changes; };
    // Assigning a picture to itself must not release the image first, and it sends no event.
    // Assigning null empties the picture and does send one.
    a.Assign(&a);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(a.PixelColor(0, 0), kRed);
    a.Assign(nullptr);
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(changes, 1);
}

TEST(DibTransparency, AutomaticIsTheBottomLeftPixelFixedIsTheStoredColour)
{
    auto dib_owner = load(bmp_file(palette_file(8)));
    TDIB& dib = *dib_owner;
    EXPECT_EQ(dib.TransparentColor(), kWhite);
    int changes = 0;
    dib.OnChange = [&](TDIB*) { ++changes; };
    dib.SetTransparentColor(0x123456);
    dib.SetTransparentColor(0x123456);
    dib.SetTransparentMode(TDIB::tmFixed);
    dib.SetTransparentMode(TDIB::tmFixed);
    // Four calls, two events: one for the colour and one for the mode. Setting a value that is
    // already there is silent.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(dib.TransparentColor(), 0x123456u);
}

TEST(DibPalette, EqualTablesShareOnePaletteUntilTheLastGoes)
{
    auto& manager = menu::TPaletteManager::Instance();
    // Kept outside the block so that the handle can still be looked up once the pictures are gone.
    menu::HPALETTE shared = 0;
    {
        auto a_owner = load(bmp_file(palette_file(8)));
        TDIB& a = *a_owner;
        auto b_owner = load(bmp_file(palette_file(8)));
        TDIB& b = *b_owner;
        shared = a.GetPalette();
        EXPECT_NE(shared, 0u);
        EXPECT_EQ(b.GetPalette(), shared);
        // The manager hands out one handle for equal tables and counts its users, here `a` and
        // `b`.
        EXPECT_EQ(manager.ReferenceCount(shared), 2);
        auto c_owner = load(bmp_file(palette_file(8)));
        TDIB& c = *c_owner;
        c.ColorTable[0] = {1, 1, 1, 0};
        // Writing into ColorTable alone doesn't change the palette; UpdatePalette makes the
        // picture take one that matches the new entries.
        c.UpdatePalette();
        EXPECT_NE(c.GetPalette(), shared);
        // Taking a palette's entries as the colour table releases that handle.
        menu::HPALETTE taken = manager.CreatePalette(a.ColorTable.data(), 256);
        c.SetPalette(taken);
        EXPECT_EQ(c.ColorTable[0], a.ColorTable[0]);
        // With the entries of `a` in its table, `c` ends up on the shared handle again and not on
        // the one passed in.
        EXPECT_EQ(c.GetPalette(), shared);
        auto true_colour_owner = load(bmp_file(true_colour_file(24, false)));
        TDIB& true_colour = *true_colour_owner;
        EXPECT_EQ(true_colour.GetPalette(), 0u);
    }
    // With the pictures destroyed no reference is left, and asking about the old handle gives 0
    // instead of an error.
    EXPECT_EQ(manager.ReferenceCount(shared), 0);
    menu::HPALETTE none = 0;
    manager.DeletePalette(none);
}

TEST(DibPixelFormat, MasksAndShifts)
{
    const auto f = menu::MakeDIBPixelFormat(5, 6, 5);
    EXPECT_EQ(f.RBitMask, 0xF800);
    EXPECT_EQ(f.GBitMask, 0x7E0);
    EXPECT_EQ(f.BBitMask, 0x1F);
    // The shifts line a masked channel up with the top of a byte: 0xF800 >> 8 is 0xF8, 0x7E0 >> 3
    // is 0xFC, and blue goes the other way, 0x1F << 3 = 0xF8. GShift2 is the two bits that six-bit
    // green falls short of eight.
    EXPECT_EQ(f.RShift, 8);
    EXPECT_EQ(f.GShift, 3);
    EXPECT_EQ(f.BShift, 3);
    EXPECT_EQ(f.GShift2, 2);
    // The comparison covers the whole format, so the shifts worked out from the masks must agree
    // with those worked out from the bit counts.
    EXPECT_EQ(menu::MakeDIBPixelFormatFromMasks(0x7C00, 0x3E0, 0x1F), menu::MakeDIBPixelFormat(5, 5, 5));
}

TEST(DibDraw, AnyBitCountStretchedAndTransparentColourLeftOut)
{
    auto p8_owner = load(bmp_file(palette_file(8)));
    TDIB& p8 = *p8_owner;
    plat::PixelBuffer buffer(8, 6, 4);
    plat::Canvas canvas(buffer.View());
    // A background that no sample pixel has, not even black, so a pixel the drawing left alone can
    // be told from one it painted.
    canvas.BrushColor = 0x010101;
    canvas.FillRect({0, 0, 8, 6});
    // Right and bottom are exclusive, so each source pixel covers a 2 x 2 block: red fills 1 to 2
    // both ways, blue ends at x = 6 and the lower row ends at y = 4.
    p8.Draw(canvas, {1, 1, 7, 5}); // 3 x 2 stretched to 6 x 4
    EXPECT_EQ(buffer.View().ColorAt(1, 1), kRed);
    EXPECT_EQ(buffer.View().ColorAt(2, 2), kRed);
    EXPECT_EQ(buffer.View().ColorAt(6, 1), kBlue);
    EXPECT_EQ(buffer.View().ColorAt(1, 4), kWhite);
    EXPECT_EQ(buffer.View().ColorAt(0, 0), 0x010101u);
    // The automatic transparent colour is the bottom-left white.
    canvas.FillRect({0, 0, 8, 6});
    p8.SetTransparent(true);
    // Drawn at its own size, so canvas and picture positions match: the white at (0, 1) leaves the
    // background, while the grey at (2, 1) is painted.
    p8.Draw(canvas, {0, 0, 3, 2});
    EXPECT_EQ(buffer.View().ColorAt(0, 1), 0x010101u);
    EXPECT_EQ(buffer.View().ColorAt(2, 1), kGrey);
    TDIB empty;
    // Drawing an empty picture is allowed and leaves the canvas as it was.
    empty.Draw(canvas, {0, 0, 8, 6});
    EXPECT_EQ(buffer.View().ColorAt(5, 5), 0x010101u);
}

} // namespace
