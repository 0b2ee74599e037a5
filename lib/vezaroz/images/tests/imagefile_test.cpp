/*
 * Checks the file writer, the header reader and the size functions in memory, without touching the
 * disk. The fixture builds six images whose sizes and offsets follow from their numbers, and the
 * index is then used to find them again, so a wrong offset shows up as a wrong header or first
 * pixel.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "plat/bytes.hpp"
#include "vezaroz/imagefile.hpp"

TEST(ImageFile, WriterPutsEveryImageWhereTheIndexSays)
{
    const memimage::Files f = fixture::indexed_files(5);
    plat::ByteReader img(f.image);
    plat::ByteReader ind(f.index);
    EXPECT_EQ(img.i16(), 5);
    EXPECT_EQ(ind.i16(), 5);
    // Two bytes of header plus four for each of images 1 to 5: 22.
    EXPECT_EQ(f.index.size(), 2u + 4u * 5u);
    EXPECT_EQ(memimage::index_position(0), -2);
    EXPECT_EQ(memimage::index_position(1), 2);
    // Image 0 follows the header; the others are found through the index.
    memimage::RecordHeader h;
    ASSERT_TRUE(memimage::read_record_header(img, h));
    EXPECT_EQ(h.width, 2);
    for (int n = 1; n <= 5; ++n) {
        ASSERT_TRUE(ind.seek(static_cast<std::size_t>(memimage::index_position(n))));
        ASSERT_TRUE(img.seek(ind.u32()));
        ASSERT_TRUE(memimage::read_record_header(img, h));
        const memimage::Image want = fixture::indexed_image(n);
        EXPECT_EQ(h.width, want.width);
        EXPECT_EQ(h.height, want.height);
        EXPECT_EQ(h.x_offset, n);
        EXPECT_EQ(h.y_offset, -n);
        // The first pixel follows the eight header bytes directly: 16 for image 1.
        EXPECT_EQ(img.u8(), want.pixels[0]);
    }
}

TEST(ImageFile, PixelBytesFollowTheColourMode)
{
    const memimage::RecordHeader h{3, 2, 0, 0};
    const struct {
        int mode;
        std::uint64_t file_bytes;
        int stored;
    } cases[] = {{0, 6, 1}, {1, 6, 2}, {2, 6, 3}, {3, 0, 1}, {4, 18, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(memimage::file_pixel_bytes(h, c.mode), c.file_bytes) << c.mode;
        EXPECT_EQ(memimage::stored_bytes_per_pixel(c.mode), c.stored) << c.mode;
    }
    // Sizes below 1 count as no pixels instead of wrapping to a huge unsigned value.
    EXPECT_EQ(memimage::file_pixel_bytes({0, 5, 0, 0}, 0), 0u);
    EXPECT_EQ(memimage::file_pixel_bytes({-3, 5, 0, 0}, 4), 0u);
    EXPECT_EQ(memimage::file_pixel_bytes({32767, 32767, 0, 0}, 4), 32767ull * 32767ull * 3ull);
}
