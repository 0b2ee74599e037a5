// Targa pictures: both row orders and run-length coding give the same pixels (and rows'
// padding zero), 32 bits keep alpha, the file's identification survives a save, and every
// bad or cut file is the reader's assertion with an empty picture.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "menu/picfiles.hpp"
#include "menu/targa.hpp"

namespace {

using menu::TTarga;
using menu::picfiles::targa_file;

// A 5 x 3 picture with runs and single pixels, rows from the top.
std::vector<std::uint8_t> sample_pixels(int depth)
{
    // Pixels are packed without row padding, 15 bytes per row at 24 bits. There the first three
    // pixels of a row are equal and the last two differ: row 1 is 10, 20, 31 three times, then 43,
    // 61, 87 and 44, 61, 86. At 32 bits the alpha changes with every x, so no neighbours are
    // equal. The largest alpha, 4 * 50 + 2 = 202, still fits a byte.
    const int ps = depth / 8;
    std::vector<std::uint8_t> p(static_cast<std::size_t>(5 * 3 * ps));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            std::uint8_t* q = p.data() + (y * 5 + x) * ps;
            const bool run = x < 3;
            q[0] = static_cast<std::uint8_t>(run ? 10 * y : 40 + x);
            q[1] = static_cast<std::uint8_t>(run ? 20 : 60 + y);
            q[2] = static_cast<std::uint8_t>(run ? 30 + y : 90 - x);
            if (ps == 4)
                q[3] = static_cast<std::uint8_t>(x * 50 + y);
        }
    return p;
}

void load_targa(TTarga& t, const std::vector<std::uint8_t>& bytes)
{
    menu::TMemoryStream s(bytes);
    t.LoadFromStream(s);
}

// Copies only the pixel bytes of each row and leaves out the padding up to Pitch, so the result
// can be compared directly with the packed sample_pixels.
std::vector<std::uint8_t> rows_of(TTarga& t)
{
    std::vector<std::uint8_t> out;
    const int rowSize = t.BitCount() / 8 * t.Width();
    for (int y = 0; y < t.Height(); ++y)
        out.insert(out.end(), t.ScanLine(y), t.ScanLine(y) + rowSize);
    return out;
}

// Returns the assertion's message, or "read" when loading succeeds, which matches no expected
// message. Other exception types pass through and fail the test.
std::string failure_of(const std::vector<std::uint8_t>& bytes)
{
    TTarga t;
    // The picture starts with a size, so finding it empty afterwards proves that the failed load
    // cleared it.
    t.SetSize(2, 2, 24);
    try {
        load_targa(t, bytes);
    } catch (const dsk::EAssertionFailed& e) {
        EXPECT_TRUE(t.Empty());
        return e.Message();
    }
    return "read";
}

TEST(TargaRead, EveryStorageOfOnePictureGivesTheSamePixels)
{
    for (const int depth : {24, 32}) {
        const std::vector<std::uint8_t> pixels = sample_pixels(depth);
        for (const bool fromTop : {true, false})
            for (const bool rle : {false, true}) {
                SCOPED_TRACE(std::to_string(depth) + (fromTop ? " top" : " bottom") + (rle ? " rle" : ""));
                const auto file = targa_file(5, 3, depth, pixels, fromTop, rle);
                // Type 10 is run-length coded true colour and type 2 is the same uncompressed;
                // this makes sure the two variants really differ in storage.
                EXPECT_EQ(file[2], rle ? 10 : 2);
                // Memory of the picture's size freed dirty just before, so bytes the
                // reader leaves unwritten show (a 24-bit row of 5 pixels has a byte of
                // padding, which must read 0).
                for (int i = 0; i < 4; ++i) {
                    // 16 is the 15 bytes of a 24-bit row rounded up to a multiple of four, times
                    // three rows. Whether the picture gets this block back is up to the allocator,
                    // so the check can catch unwritten bytes but is not certain to.
                    auto dirty = std::make_unique<std::uint8_t[]>(16 * 3);
                    std::memset(dirty.get(), 0xEE, 16 * 3);
                }
                TTarga t;
                load_targa(t, file);
                EXPECT_EQ(t.BitCount(), depth);
                // The expected pixels run from the top in every variant, so a bottom-up file must
                // be turned over while loading.
                EXPECT_EQ(rows_of(t), pixels);
                for (int y = 0; y < t.Height(); ++y)
                    for (int b = depth / 8 * 5; b < t.Pitch(); ++b)
                        EXPECT_EQ(t.ScanLine(y)[b], 0) << "padding of row " << y;
            }
    }
}

// The reader must consume exactly its own bytes, even with run-length data whose length the header
// does not give. The second load also replaces a 24-bit picture with a 32-bit one in the same
// object.
TEST(TargaRead, TheStreamStandsAfterThePictureSoTwoReadInARow)
{
    const auto a = targa_file(5, 3, 24, sample_pixels(24), true, true);
    const auto b = targa_file(5, 3, 32, sample_pixels(32), false, false);
    std::vector<std::uint8_t> both = a;
    both.insert(both.end(), b.begin(), b.end());
    both.push_back(0xEE); // a footer the reader leaves alone
    menu::TMemoryStream s(both);
    TTarga t;
    t.LoadFromStream(s);
    EXPECT_EQ(s.Position(), static_cast<std::int32_t>(a.size()));
    t.LoadFromStream(s);
    EXPECT_EQ(t.BitCount(), 32);
    // One short of the stream's end, as the trailing byte stays unread.
    EXPECT_EQ(s.Position(), static_cast<std::int32_t>(a.size() + b.size()));
}

// The source is bottom-up and run-length coded, while the saved file is expected top-down and
// uncompressed, so the save is not a copy of the loaded bytes.
TEST(TargaWrite, AlphaAndIdentificationSurviveAndRowsGoFromTheTop)
{
    TTarga t;
    load_targa(t, targa_file(5, 3, 32, sample_pixels(32), false, true, "ident"));
    EXPECT_EQ(t.ImageID, "ident");
    EXPECT_EQ(t.Pixels(4, 2) >> 24, 4u * 50 + 2);
    menu::TMemoryStream out;
    t.SaveToStream(out);
    const auto& b = out.Bytes();
    // 18 header bytes, 5 of identification and 60 of pixels make 83. It must stop the test on
    // failure, because the indexing and the comparison below rely on this length.
    ASSERT_EQ(b.size(), 18u + 5 + 5 * 3 * 4);
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(b[16], 32);
    // Descriptor value 32 is bit 5, which marks the first stored row as the top one.
    EXPECT_EQ(b[17], 32);
    EXPECT_EQ(std::string(b.begin() + 18, b.begin() + 23), "ident");
    EXPECT_TRUE(std::equal(b.begin() + 23, b.end(), sample_pixels(32).begin()));
}

// An empty picture is skipped silently, while an unsupported depth is an assertion raised before
// any header byte is written, so the stream stays at size 0 in both cases.
TEST(TargaWrite, OtherBitCountsAndEmptyPicturesWriteNothing)
{
    TTarga t;
    menu::TMemoryStream out;
    t.SaveToStream(out);
    EXPECT_EQ(out.Size(), 0);
    t.SetSize(4, 4, 8);
    try {
        t.SaveToStream(out);
        ADD_FAILURE();
    } catch (const dsk::EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TTarga.SaveToStream: Only 24 or 32 bit Targa files can be saved");
    }
    EXPECT_EQ(out.Size(), 0);
}

TEST(TargaRead, BadAndCutFilesAreAssertionsWithAnEmptyPicture)
{
    const auto good = targa_file(5, 3, 24, sample_pixels(24), true, false);
    const auto goodRle = targa_file(5, 3, 24, sample_pixels(24), true, true);
    // Takes the bytes by value and returns the changed copy, so the good file stays intact and
    // patches can be nested.
    auto patched = [](std::vector<std::uint8_t> b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    const std::string prefix = "TTarga.LoadFromStream: ";
    // A run of 4 pixels in a row of 3.
    std::vector<std::uint8_t> crossing = targa_file(3, 2, 24, std::vector<std::uint8_t>(18, 7), true, true);
    // Keeps just the header and appends two packets: 0x83 repeats a pixel 3 + 1 = 4 times and 0x81
    // repeats one twice. Together they give the 6 pixels of a 3 x 2 picture, so the total is right
    // and only the row crossing is wrong.
    crossing.resize(18);
    for (const std::uint8_t v : {0x83, 1, 2, 3, 0x81, 4, 5, 6})
        crossing.push_back(v);
    // Bytes 12 to 15 hold width and height, low byte first, so both become 65535. At 3 bytes a
    // pixel that is about 12.9 billion bytes, more than 32 bits can count.
    std::vector<std::uint8_t> huge = patched(patched(good, 12, 0xFF), 13, 0xFF);
    huge = patched(patched(huge, 14, 0xFF), 15, 0xFF);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // Some entries break two rules, and the expected message fixes which check comes first: the
    // colour map before the image type, and the size limit before the missing data. The row count
    // of 4 has data for only 3, and the last entry is a bare header announcing 9 identification
    // bytes.
    const std::vector<Case> cases = {
        {"colour-mapped", patched(patched(good, 1, 1), 2, 1), "Targa can not be color mapped"},
        {"grey", patched(good, 2, 3), "Only TrueColor Targa's are supported"},
        {"16 bits", patched(good, 16, 16), "Not a 24 or 32 bit Targa file"},
        {"packet across a row", crossing, "Run-length packet crosses the end of a row"},
        {"more than 64 MiB", huge, "Targa image is too large"},
        {"rows beyond the data", patched(good, 14, 4), "Targa data is incomplete"},
        {"ID beyond the data", patched(std::vector<std::uint8_t>(good.begin(), good.begin() + 18), 0, 9),
         "Targa data is incomplete"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure_of(c.bytes), prefix + c.message) << c.name;
    // Tries each shorter length from 0 up to one byte less than the whole, so cuts fall in the
    // header, the pixels and, for the run-length file, inside packets. An empty stream gives the
    // same message as the others.
    for (const auto* file : {&good, &goodRle})
        for (std::size_t n = 0; n < file->size(); ++n)
            EXPECT_EQ(failure_of(std::vector<std::uint8_t>(file->begin(), file->begin() + n)),
                      prefix + "Targa data is incomplete")
                << n;
}

// A width of 0 is not an error even with a height of 3, and the identification is still read and
// kept although there are no pixels.
TEST(TargaRead, ZeroSizeGivesAnEmptyPicture)
{
    TTarga t;
    load_targa(t, targa_file(0, 3, 24, {}, true, false, "id"));
    EXPECT_TRUE(t.Empty());
    EXPECT_EQ(t.ImageID, "id");
}

} // namespace
