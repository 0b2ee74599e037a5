/*
 * Drives the image loader from files written by the fixture, with fake colour functions in place
 * of the screen's, so the stored bytes can be worked out by hand. A typical test writes an image
 * file and its index, sizes the table with alloc_mem_images, loads a list and looks at the entries
 * through get_mem_image. The table is global and outlives a test, so a successful alloc replaces
 * what an earlier test left. Fatal cases run in child processes, which leaves the parent's table
 * as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/memimages.hpp"

using testsupport::ScratchDir;

namespace {

// The default names are the ones most tests pass to the loader. Calling it again overwrites the
// pair, which lets a test swap the files between alloc and load.
void write_files(const memimage::Files& f, const char* img = "rc.img", const char* ind = "rc.ind")
{
    testsupport::write_bytes(img, std::vector<unsigned char>(f.image.begin(), f.image.end()));
    testsupport::write_bytes(ind, std::vector<unsigned char>(f.index.begin(), f.index.end()));
}

// A fake 16-bit conversion: palette index i becomes 0x1000 + i, RGB colours pack to 5:6:5;
// store_pixel of an index writes blue, green, red = i, i + 1, i + 2.
int g_mode = 0;
// Tests set g_mode before they load, since both the file's pixel size and the stored size are
// taken from it at that point.
int fake_mode()
{
    return g_mode;
}
std::uint32_t fake_convert(std::uint32_t v, int kind)
{
    if (kind == 8)
        return 0x1000 + v;
    // Red is in the low byte of v: 0x00FF00 is pure green and gives 0xFC << 3 = 0x07E0.
    return ((v & 0xf8) << 8) | (((v >> 8) & 0xfc) << 3) | (((v >> 16) & 0xf8) >> 3);
}
void fake_store(std::uint32_t v, int, void* address)
{
    auto* p = static_cast<std::uint8_t*>(address);
    // Three different values show whether a pixel's bytes all landed in place: index 16 gives 16,
    // 17, 18.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v + 1);
    p[2] = static_cast<std::uint8_t>(v + 2);
}

class MemImages : public ::testing::Test {
protected:
    // The colour functions and the image list are global, so they are set anew for each test; the
    // image table is left alone.
    void SetUp() override
    {
        g_mode = 0;
        set_mem_image_colour_ops({&fake_mode, &fake_convert, &fake_store});
        reset_image_list();
    }
    void TearDown() override { set_mem_image_colour_ops({}); }
    ScratchDir dir;
};

// Any negative number ends a load or free list, but an animation list ends only at -1.
const int kEnd = -1;

} // namespace

TEST_F(MemImages, LoadsTheListedImagesThroughTheIndexIntoMemory)
{
    write_files(fixture::indexed_files(9));
    ASSERT_EQ(alloc_mem_images("RC.IMG", MEM_IMAGE_MEMORY), MEM_IMAGE_OK); // names resolve without case
    EXPECT_EQ(max_mem_images(), 10);
    EXPECT_TRUE(mem_images_ready());
    // Out of order, to show that each image is found by its own index entry.
    const int list[] = {7, 3, 9, kEnd};
    ASSERT_EQ(load_mem_images("rc.img", "rc.ind", list), MEM_IMAGE_OK);
    for (int n = 0; n < 10; ++n) {
        const MemImage* im = get_mem_image(n);
        ASSERT_NE(im, nullptr);
        const bool listed = n == 7 || n == 3 || n == 9;
        EXPECT_EQ(im->allocated, listed) << n;
        if (!listed)
            continue;
        // Image 7, for example, is 3 x 2 with pixels 112 to 117.
        const memimage::Image want = fixture::indexed_image(n);
        EXPECT_EQ(im->width, want.width);
        EXPECT_EQ(im->height, want.height);
        EXPECT_EQ(im->x_offset, n);
        EXPECT_EQ(im->y_offset, -n);
        // Mode 0 stores one byte a pixel without padding, so the pitch is the width and the rows
        // can be compared as one run.
        EXPECT_EQ(im->pitch, want.width);
        EXPECT_EQ(std::vector<std::uint8_t>(im->pixels, im->pixels + want.pixels.size()), want.pixels) << n;
    }
    EXPECT_EQ(get_mem_image(10), nullptr);

    EXPECT_EQ(free_mem_images(list), 0);
    EXPECT_FALSE(get_mem_image(7)->allocated);
    EXPECT_EQ(free_all_mem_images(), 0);
}

TEST_F(MemImages, WiderColourModesGetRowsOfWidthTimesBytesPerPixel)
{
    // Image 1 of the fixture: 3 x 2 palette indexes 16..21.
    write_files(fixture::indexed_files(2));
    const int list[] = {1, kEnd};
    // The second round also makes a table over a loaded one: alloc_mem_images frees the mode 1
    // image before the mode 2 one is loaded.
    for (int mode : {1, 2}) {
        g_mode = mode;
        ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY), MEM_IMAGE_OK);
        ASSERT_EQ(load_mem_images("rc.img", "rc.ind", list), MEM_IMAGE_OK);
        const MemImage* im = get_mem_image(1);
        const int bpp = mode == 1 ? 2 : 3;
        ASSERT_EQ(im->memory.size(), 3u * 2u * static_cast<unsigned>(bpp)) << mode;
        EXPECT_EQ(im->pitch, 3 * bpp);
        for (int i = 0; i < 6; ++i) {
            // Rows are tightly packed, so pixel i sits at i * bpp across the row break: i = 3
            // starts the second row, at byte 6 in mode 1.
            const std::uint8_t* px = im->pixels + i * bpp;
            if (mode == 1) {
                EXPECT_EQ(px[0] | (px[1] << 8), 0x1000 + 16 + i);
            } else {
                EXPECT_EQ(px[0], 16 + i);
                EXPECT_EQ(px[2], 18 + i);
            }
        }
    }
    // Colour mode 4: three bytes (red, green, blue) a pixel in the file, 16-bit pixels stored.
    memimage::Image rgb{2, 1, 0, 0, {0xff, 0x00, 0x00, 0x00, 0x00, 0xff}};
    // Written twice because the list asks for image 1; image 0 has no index entry.
    write_files(memimage::write_image_files({rgb, rgb}));
    g_mode = 4;
    ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY), MEM_IMAGE_OK);
    ASSERT_EQ(load_mem_images("rc.img", "rc.ind", list), MEM_IMAGE_OK);
    const MemImage* im = get_mem_image(1);
    ASSERT_EQ(im->memory.size(), 4u);
    EXPECT_EQ(im->pixels[0] | (im->pixels[1] << 8), 0xF800); // red
    EXPECT_EQ(im->pixels[2] | (im->pixels[3] << 8), 0x001F); // blue
    // Colour mode 3 reads and stores nothing.
    g_mode = 3;
    // The file still holds pixel bytes, but the list load seeks straight to its record, so they
    // can stay unread. One zero byte a pixel is allocated.
    ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY), MEM_IMAGE_OK);
    ASSERT_EQ(load_mem_images("rc.img", "rc.ind", list), MEM_IMAGE_OK);
    EXPECT_TRUE(get_mem_image(1)->allocated);
}

TEST_F(MemImages, LoadAllReadsEveryImageInOrder)
{
    // Load-all walks the records in sequence, so the index file is written but not read.
    write_files(fixture::indexed_files(4));
    set_debug_output(0, 1);
    ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY | MEM_IMAGE_LOAD_ALL), MEM_IMAGE_OK);
    set_debug_output(0, 0);
    for (int n = 0; n <= 4; ++n) {
        const MemImage* im = get_mem_image(n);
        ASSERT_TRUE(im->allocated) << n;
        EXPECT_EQ(im->pixels[0], fixture::indexed_image(n).pixels[0]);
    }
    const std::string log = testsupport::read_text("debug.txt");
    // A last number of 4 gives a count of 5; the "pf none" line after each image comes from the
    // mode 0 copy.
    EXPECT_NE(log.find("rc.img maxmemimages = 5\nrc.img allocating images\nrc.img allocating image 0\npf none\n"),
              std::string::npos);
    EXPECT_NE(log.find("rc.img allocating image 4\npf none\nrc.img allocating images done\n"), std::string::npos);
}

TEST_F(MemImages, TableSizeComesFromTheHeader)
{
    // Two-byte files are enough, because without load-all only the header is read. 4D 00 is 77, so
    // 78 images; 00 80 is -32768, so a count of -32767.
    const struct {
        std::vector<unsigned char> file;
        int result;
        int max;
    } cases[] = {
        {{0x00, 0x00}, MEM_IMAGE_OK, 1},
        {{0x4d, 0x00}, MEM_IMAGE_OK, 78},
        {{0xff, 0xff}, MEM_IMAGE_NO_MEMORY, 0},
        {{0x00, 0x80}, MEM_IMAGE_NO_MEMORY, -32767},
    };
    for (const auto& c : cases) {
        testsupport::write_bytes("x.img", c.file);
        EXPECT_EQ(alloc_mem_images("x.img", MEM_IMAGE_SURFACE), c.result);
        // For a refused header max is not compared: the table from the case before is still in
        // place.
        if (c.result == MEM_IMAGE_OK) {
            EXPECT_EQ(max_mem_images(), c.max);
            EXPECT_FALSE(get_mem_image(0)->allocated);
            EXPECT_EQ(get_mem_image(0)->kind, MEM_IMAGE_SURFACE);
        }
    }
}

// In colour mode 3 the file holds no pixels, so nothing in it bounds the sizes: images
// that together ask for more than the table's budget (64 MiB) get 2000, as on a machine
// out of memory, and what was loaded before stays.
TEST_F(MemImages, SizesBeyondTheBudgetAreRefusedAsNoMemory)
{
    g_mode = 3;
    // Each takes 32767 x 1100 = 36043700 bytes of a 67108864-byte budget: one fits, two do not.
    const memimage::Image big{32767, 1100, 0, 0, {}}; // 34 MiB of one-byte pixels
    write_files(memimage::write_image_files({big, big, big}));
    EXPECT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY | MEM_IMAGE_LOAD_ALL), MEM_IMAGE_NO_MEMORY);

    // Making the table anew sets the charge to 0, so what the failed load-all held no longer
    // counts.
    ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY), MEM_IMAGE_OK);
    const int list[] = {1, kEnd};
    EXPECT_EQ(load_mem_images("rc.img", "rc.ind", list), MEM_IMAGE_OK);
    const int too_many[] = {2, kEnd};
    EXPECT_EQ(load_mem_images("rc.img", "rc.ind", too_many), MEM_IMAGE_NO_MEMORY);
    EXPECT_TRUE(get_mem_image(1)->allocated);
    EXPECT_FALSE(get_mem_image(2)->allocated);
    // Freeing gives the budget back.
    free_mem_image(1);
    // Image 2 fits now that the release took image 1's charge off the total.
    EXPECT_EQ(load_mem_images("rc.img", "rc.ind", too_many), MEM_IMAGE_OK);
    free_all_mem_images();
}

// Truncated and corrupt files: every one is refused with a result code, nothing is left
// half loaded and nothing is read outside the files.
TEST_F(MemImages, CorruptFilesAreRefused)
{
    const memimage::Files good = fixture::indexed_files(5);
    auto cut = [](std::vector<std::uint8_t> v, std::size_t n) {
        v.resize(n);
        return v;
    };
    auto patch16 = [](std::vector<std::uint8_t> v, std::size_t at, int value) {
        v[at] = static_cast<std::uint8_t>(value & 0xff);
        v[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xff);
        return v;
    };
    // Record 4 starts at byte 50: two bytes of header, then records of 10, 14, 12 and 12 bytes.
    plat::ByteReader ind(good.index);
    ind.seek(static_cast<std::size_t>(memimage::index_position(4)));
    const std::size_t rec4 = ind.u32();
    // Entry 4 fills bytes 14 to 17 of the index, so cuts to 15 and 16 leave one and two bytes of
    // it. Record 4 is eight header bytes and three pixels, so a cut at rec4 + 8 + 2 leaves it one
    // pixel short.
    const struct {
        const char* what;
        std::vector<std::uint8_t> image, index;
        int result;
    } cases[] = {
        {"index file ends before the entry", good.image, cut(good.index, 15), MEM_IMAGE_READ_ERROR},
        {"index entry cut in half", good.image, cut(good.index, 16), MEM_IMAGE_READ_ERROR},
        {"offset past the image file", cut(good.image, rec4), good.index, MEM_IMAGE_READ_ERROR},
        {"record header cut", cut(good.image, rec4 + 5), good.index, MEM_IMAGE_READ_ERROR},
        {"pixels cut", cut(good.image, rec4 + 8 + 2), good.index, MEM_IMAGE_READ_ERROR},
        {"huge size, little data", patch16(patch16(good.image, rec4, 32767), rec4 + 2, 32767), good.index,
         MEM_IMAGE_READ_ERROR},
        {"empty index file", good.image, {}, MEM_IMAGE_READ_ERROR},
    };
    const int list[] = {4, kEnd};
    for (const auto& c : cases) {
        write_files({good.image, good.index}); // the header read by alloc is always whole
        ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY), MEM_IMAGE_OK);
        // Swapped in once the table exists, so what fails is the list load.
        write_files({c.image, c.index});
        EXPECT_EQ(load_mem_images("rc.img", "rc.ind", list), c.result) << c.what;
        EXPECT_FALSE(get_mem_image(4)->allocated) << c.what;
    }

    // Missing files.
    write_files(good);
    ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY), MEM_IMAGE_OK);
    EXPECT_EQ(load_mem_images("rc.img", "missing.ind", list), MEM_IMAGE_OPEN_ERROR);
    EXPECT_EQ(load_mem_images("missing.img", "rc.ind", list), MEM_IMAGE_OPEN_ERROR);
    EXPECT_EQ(alloc_mem_images("missing.img", MEM_IMAGE_MEMORY), MEM_IMAGE_OPEN_ERROR);

    // A header of one byte, and a load-all file that ends inside an image.
    testsupport::write_bytes("short.img", {0x05});
    EXPECT_EQ(alloc_mem_images("short.img", MEM_IMAGE_MEMORY), MEM_IMAGE_READ_ERROR);
    write_files({cut(good.image, rec4 + 9), good.index});
    // Images 0 to 3 load, then image 4 finds only one of its three pixel bytes.
    EXPECT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY | MEM_IMAGE_LOAD_ALL), MEM_IMAGE_READ_ERROR);
    EXPECT_FALSE(mem_images_ready());
    EXPECT_EQ(load_mem_images("rc.img", "rc.ind", list), MEM_IMAGE_OK); // not ready: nothing done
}

TEST_F(MemImages, NeededImageListHoldsEachImageOnceInOrderOfFirstAppearance)
{
    const sprite_frame_t a0[] = {{2, 30}};
    const sprite_frame_t a1[] = {{2, 5}, {2, 6}, {2, 5}};
    const sprite_frame_t a2[] = {{2, 6}, {2, 7}, {2, 30}};
    const sprite_anim_t defs[] = {{1, 1, a0}, {3, 1, a1}, {3, 1, a2}, {-1, -1, nullptr}};
    EXPECT_EQ(image_list()[0], -1);
    // Animation 1 adds 5 and 6, animation 2 adds 7 and 30; animation 0 and the second 2 bring
    // nothing new.
    const int anims[] = {1, 2, 0, 2, kEnd};
    add_animation_images(defs, anims);
    ASSERT_EQ(image_list_count(), 4);
    const int* l = image_list();
    // Five values for a count of four, to take in the end mark.
    EXPECT_EQ(std::vector<int>(l, l + 5), (std::vector<int>{5, 6, 7, 30, -1}));
    reset_image_list();
    EXPECT_EQ(image_list_count(), 0);
    EXPECT_EQ(image_list()[0], -1);

    // A full list still ends with -1.
    std::vector<sprite_frame_t> many;
    for (int i = 0; i < kImageListSize; ++i)
        many.push_back({2, i});
    const sprite_anim_t big[] = {{kImageListSize, 1, many.data()}, {-1, -1, nullptr}};
    const int first[] = {0, kEnd};
    add_animation_images(big, first);
    EXPECT_EQ(image_list_count(), kImageListSize);
    EXPECT_EQ(image_list()[kImageListSize], -1);
}

TEST_F(MemImages, AnimationTableCopiesTheLeadingDefinitions)
{
    const sprite_frame_t f[] = {{2, 1}, {2, 2}};
    // The second and third cases put -1 in one field only. Either is enough to stop the copy, and
    // the valid entry after it in the second case is left out.
    const struct {
        std::vector<sprite_anim_t> defs;
        std::size_t count;
    } cases[] = {
        {{{2, 1, f}, {1, 1, f}, {-1, -1, nullptr}}, 2},
        {{{2, 1, f}, {-1, 1, f}, {1, 1, f}, {-1, -1, nullptr}}, 1},
        {{{2, 1, f}, {1, -1, f}, {-1, -1, nullptr}}, 1},
        {{{-1, -1, nullptr}}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(init_animation_table(c.defs.data()), 0);
        EXPECT_TRUE(animation_table_made());
        ASSERT_EQ(animation_table().size(), c.count);
        if (c.count) {
            EXPECT_EQ(animation_table()[0].frame_count, 2);
            // The same pointer: the frame arrays are shared with the caller, not copied.
            EXPECT_EQ(animation_table()[0].frames, f);
        }
    }
}

using MemImagesDeathTest = MemImages;

// Needs a process where no table was ever made. GoogleTest runs suites whose names end in
// DeathTest before the others, and this test comes first in its suite, so the child still sees
// max_mem_images() at -1.
TEST_F(MemImagesDeathTest, LoadingBeforeTheTableExistsDoesNothing)
{
    write_files(fixture::indexed_files(3));
    const int list[] = {1, kEnd};
    EXPECT_EXIT(
        {
            const int r = load_mem_images("rc.img", "rc.ind", list);
            std::exit(r == 0 && max_mem_images() == -1 && get_mem_image(1) == nullptr && free_mem_images(list) == 0 &&
                              free_all_mem_images() == 0
                          ? 0
                          : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MemImagesDeathTest, BadNumbersAndSizesAreFatal)
{
    write_files(fixture::indexed_files(3));
    ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY), MEM_IMAGE_OK);
    // The file holds images 0 to 3, and the number is checked before the index is consulted.
    const int beyond[] = {4, kEnd};
    EXPECT_EXIT(load_mem_images("rc.img", "rc.ind", beyond), ::testing::ExitedWithCode(1),
                "Fout:  .*\\([0-9]+\\) : index out of mem_image array failure 4");
    // Image 0 is inside the table but has no index entry: its position works out as 2 + 4 * -1 =
    // -2.
    const int zero[] = {0, kEnd};
    EXPECT_EXIT(load_mem_images("rc.img", "rc.ind", zero), ::testing::ExitedWithCode(1),
                "index file seek error \\(probably wrong index 0\\)");
    EXPECT_EXIT(free_mem_image(-1), ::testing::ExitedWithCode(1), "index out of mem_image array failure -1");
    EXPECT_EXIT(alloc_mem_image(4), ::testing::ExitedWithCode(1), "index out of mem_image array failure 4");
    EXPECT_EXIT(alloc_mem_images("rc.img", 6), ::testing::ExitedWithCode(1), "alloc_mem_images : unkown alloc type 6");

    std::vector<memimage::Image> images = {fixture::indexed_image(0), fixture::indexed_image(1),
                                           fixture::indexed_image(2)};
    // For a size below 1 the loader expects no pixel bytes, so the length check passes and
    // alloc_mem_image is what stops it.
    images[1].width = 0;
    images[1].pixels.clear();
    images[2].height = -2;
    images[2].pixels.clear();
    write_files(memimage::write_image_files(images));
    ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_MEMORY), MEM_IMAGE_OK);
    const int one[] = {1, kEnd};
    EXPECT_EXIT(load_mem_images("rc.img", "rc.ind", one), ::testing::ExitedWithCode(1),
                "illegal mem_xsize \\( 1 \\) = 0");
    const int two[] = {2, kEnd};
    EXPECT_EXIT(load_mem_images("rc.img", "rc.ind", two), ::testing::ExitedWithCode(1),
                "illegal mem_ysize \\( 2 \\) = -2");
    // Never loaded into this table, so its width is still the 0 it was made with.
    EXPECT_EXIT(alloc_mem_image(0), ::testing::ExitedWithCode(1), "illegal mem_xsize \\( 0 \\) = 0");

    const sprite_frame_t f[] = {{2, 1}};
    const sprite_anim_t defs[] = {{1, 1, f}, {-1, -1, nullptr}};
    // One definition leaves 0 as the only valid animation number.
    const int anims[] = {1, kEnd};
    EXPECT_EXIT(add_animation_images(defs, anims), ::testing::ExitedWithCode(1),
                "add_animation_images : no animation 1 \\(1 defined\\)");
}

TEST_F(MemImagesDeathTest, AFullImageListRefusesAnotherImage)
{
    std::vector<sprite_frame_t> many;
    // The <= gives 10001 different images, one more than the list takes; repeats would not use up
    // slots.
    for (int i = 0; i <= kImageListSize; ++i)
        many.push_back({2, i});
    const sprite_anim_t big[] = {{kImageListSize + 1, 1, many.data()}, {-1, -1, nullptr}};
    const int first[] = {0, kEnd};
    EXPECT_EXIT(add_animation_images(big, first), ::testing::ExitedWithCode(1), "image list full \\(10000 images\\)");
}
