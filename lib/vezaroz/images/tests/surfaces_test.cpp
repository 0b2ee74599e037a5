// Memory images in surfaces of a started 2D layer (null window backend), and the generated
// rc.img/rc.ind of the product folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "plat/bytes.hpp"
#include "plat/ddraw.hpp"
#include "plat/window.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/imagefile.hpp"
#include "vezaroz/memimages.hpp"

namespace {

// Checks that sprite records read from an image file and its index arrive unchanged, or correctly
// converted, in the surfaces of the 2D layer. Each test starts the layer in a screen mode, sets a
// colour mode where it needs one, reserves the image table, loads a list of image numbers and then
// compares the surfaces with records obtained without the loader. The layer and its image table
// are global state, so the fixture resets them before and after each test. The last test expects
// the load to end the process.
class SurfaceImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::set_window_backend(plat::WindowBackend::Null);
        xvga_reset_for_tests();
        plat::dd_set_drivers({{false, {}, "Primary Display Driver", "display"}});
        // The only two modes offered are the ones the tests start in, so both depths that pixel()
        // can decode are covered.
        plat::dd_set_display_modes({{640, 480, 8}, {640, 480, 16}});
        plat::dd_set_16bit_format(plat::dd_format_565());
    }
    void TearDown() override { xvga_reset_for_tests(); }
    // Starts the layer full screen in a mode of the table (3: 640x480x8, 9: 640x480x16).
    void start(int mode)
    {
        set_xvga_var(0, mode, 0);
        set_windowed_mode(0);
        // ASSERT_EQ returns from the function it stands in, which must therefore be void; start()
        // cannot hand back a result.
        ASSERT_EQ(init_xvga_lib(nullptr, plat::SW_SHOWNORMAL, "Quorvani Entertainment", "test"), 1);
    }
    // The raw pixel at (x, y) of a surface, in its depth.
    static std::uint32_t pixel(plat::DDSurface& s, int x, int y)
    {
        // Rows are stepped by the pitch in bytes, not by the width, since a surface may pad its
        // rows.
        const std::uint8_t* row = s.pixels() + y * s.pitch();
        if (s.bits_per_pixel() == 8)
            return row[x];
        // Low byte first: the bytes 0x00, 0xF8 give 0xF800, which is full red in the 5-6-5 format
        // chosen in SetUp.
        return static_cast<std::uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
    }
    testsupport::ScratchDir dir;
};

// The record of image n as the files hold it.
memimage::Image read_record(const std::vector<unsigned char>& image, const std::vector<unsigned char>& index, int n)
{
    plat::ByteReader ind(index.data(), index.size());
    plat::ByteReader img(image.data(), image.size());
    // The index file gives the 32-bit offset of the record in the image file; the header stands
    // there and the pixels follow it directly.
    ind.seek(static_cast<std::size_t>(memimage::index_position(n)));
    img.seek(ind.u32());
    memimage::RecordHeader h;
    memimage::read_record_header(img, h);
    memimage::Image im{h.width, h.height, h.x_offset, h.y_offset, {}};
    const auto px = img.take(static_cast<std::size_t>(memimage::file_pixel_bytes(h, 0)));
    im.pixels.assign(px.begin(), px.end());
    // Checked once after all the reads, so a record that runs past the end of the image file is
    // reported with its number.
    EXPECT_TRUE(img.ok()) << n;
    return im;
}

// The sprite set the game loads in its 8-bit mode, and in its 16-bit modes.
const int kSet8[] = {71, 63, 69, 67, 76, 68, 59, 60, 61, 62, 70, 64, 65, 66, 35, 47, 34, 37, 38, 39,
                     40, 41, 42, 43, 44, 45, 46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, -1};
// Both lists end at -1, where the loops below stop. No number is in both lists, so an image of one
// set must stay unallocated while only the other is loaded.
const int kSet16[] = {30, 31, 32, 33, 3,  2,  1,  4,  75, 74, 73, 77, 78, 72, 6,  18, 5,  7,  8,  9,
                      10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, -1};

} // namespace

TEST_F(SurfaceImages, GeneratedSpritesLoadIntoSurfacesWithTheFilesPixels)
{
    const auto game = testsupport::product_dir() / "Game";
    const std::string img_path = (game / "rc.img").string();
    const std::string ind_path = (game / "rc.ind").string();
    const auto image = testsupport::read_bytes(game / "rc.img");
    const auto index = testsupport::read_bytes(game / "rc.ind");

    // 8-bit screen, colour mode 0: the surfaces hold the palette indexes themselves.
    start(3);
    ASSERT_EQ(get_color_mode(), 0);
    ASSERT_EQ(alloc_mem_images(img_path.c_str(), MEM_IMAGE_SURFACE), MEM_IMAGE_OK);
    // Numbers count from 0 and the highest in the two sets is 78, so the table needs at least 79
    // entries.
    ASSERT_GE(max_mem_images(), 79); // every image the game's sprite sets name
    ASSERT_EQ(load_mem_images(img_path.c_str(), ind_path.c_str(), kSet8), MEM_IMAGE_OK);
    for (const int* n = kSet8; *n >= 0; ++n) {
        const MemImage* im = get_mem_image(*n);
        ASSERT_TRUE(im && im->allocated && im->surface) << *n;
        const memimage::Image want = read_record(image, index, *n);
        EXPECT_EQ(im->width, want.width);
        EXPECT_EQ(im->x_offset, want.x_offset);
        EXPECT_EQ(im->y_offset, want.y_offset);
        // The size must match before the pixel loops run, because they index both the surface and
        // the record by the record's width and height.
        ASSERT_EQ(im->surface->width(), want.width);
        ASSERT_EQ(im->surface->height(), want.height);
        EXPECT_EQ(im->surface->caps() & plat::DDSCAPS_SYSTEMMEMORY, plat::DDSCAPS_SYSTEMMEMORY);
        EXPECT_FALSE(im->surface->is_locked());
        // The pixels live in the surface alone, so the memory pointer stays null.
        EXPECT_EQ(im->pixels, nullptr);
        ASSERT_TRUE(im->surface->has_color_key());
        EXPECT_EQ(im->surface->color_key().low, 255u);
        // The record is packed without row padding: with a width of 10, the pixel at (3, 2) is
        // byte 2 * 10 + 3 = 23.
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x)
                ASSERT_EQ(pixel(*im->surface, x, y), want.pixels[static_cast<std::size_t>(y * want.width + x)])
                    << *n << " at " << x << "," << y;
    }
    EXPECT_FALSE(get_mem_image(30)->allocated); // of the other set
    EXPECT_EQ(free_mem_images(kSet8), 0);
    // 71 is the first entry of the freed list, and was seen allocated in the loop above.
    EXPECT_FALSE(get_mem_image(71)->allocated);

    // The other set loads the same way.
    ASSERT_EQ(load_mem_images(img_path.c_str(), ind_path.c_str(), kSet16), MEM_IMAGE_OK);
    for (const int* n = kSet16; *n >= 0; ++n)
        EXPECT_TRUE(get_mem_image(*n)->allocated) << *n;
    EXPECT_EQ(free_all_mem_images(), 0);
    EXPECT_FALSE(get_mem_image(30)->allocated);
}

TEST_F(SurfaceImages, SixteenBitScreenConvertsPaletteIndexesAndTheKey)
{
    {
        const memimage::Files f = fixture::indexed_files(4);
        testsupport::write_bytes("rc.img", std::vector<unsigned char>(f.image.begin(), f.image.end()));
        testsupport::write_bytes("rc.ind", std::vector<unsigned char>(f.index.begin(), f.index.end()));
    }
    start(9);
    // Set between the start and the load, as the conversion takes place while the images are
    // loaded.
    set_color_mode(1);
    ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_SURFACE), MEM_IMAGE_OK);
    const int list[] = {2, 4, -1};
    ASSERT_EQ(load_mem_images("rc.img", "rc.ind", list), MEM_IMAGE_OK);
    for (int n : {2, 4}) {
        const MemImage* im = get_mem_image(n);
        ASSERT_TRUE(im->allocated);
        const memimage::Image want = fixture::indexed_image(n);
        ASSERT_EQ(im->surface->bits_per_pixel(), 16);
        // The key goes through the same conversion as the pixels; otherwise pixels of index 255
        // would no longer equal it and would be drawn.
        EXPECT_EQ(im->surface->color_key().low, convert_color(255, 8));
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x)
                EXPECT_EQ(pixel(*im->surface, x, y),
                          convert_color(want.pixels[static_cast<std::size_t>(y * want.width + x)], 8));
    }
    // The layer's exit frees what is still loaded.
    exit_xvga_lib();
    EXPECT_FALSE(get_mem_image(2)->allocated);
    EXPECT_FALSE(get_mem_image(4)->allocated);
}

using SurfaceImagesDeathTest = SurfaceImages;

// The alias reuses the fixture under a name ending in DeathTest, a suffix GoogleTest uses to run
// such suites before the others.
TEST_F(SurfaceImagesDeathTest, ColourModeWiderThanTheSurfaceIsRefused)
{
    const memimage::Files f = fixture::indexed_files(2);
    testsupport::write_bytes("rc.img", std::vector<unsigned char>(f.image.begin(), f.image.end()));
    testsupport::write_bytes("rc.ind", std::vector<unsigned char>(f.index.begin(), f.index.end()));
    start(3);
    set_color_mode(2); // 3-byte pixels into the 8-bit surfaces of an 8-bit screen
    // Reserving the table still succeeds in this colour mode; the refusal comes from the load.
    ASSERT_EQ(alloc_mem_images("rc.img", MEM_IMAGE_SURFACE), MEM_IMAGE_OK);
    const int list[] = {1, -1};
    // EXPECT_EXIT runs the load in a child process, so its exit with code 1 leaves the test
    // program running, and matches the message against the child's stderr.
    EXPECT_EXIT(load_mem_images("rc.img", "rc.ind", list), ::testing::ExitedWithCode(1),
                "mem image #1 : 8-bit surface cannot hold colour mode 2 pixels");
}
