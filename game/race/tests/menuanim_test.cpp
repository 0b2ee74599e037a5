// The sprite-animation sets over the generated rc.img/rc.ind, loaded into plain memory
// through a fake colour conversion, so no 2D layer has to run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "game/race/menuanim.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/memimages.hpp"

namespace fs = std::filesystem;

namespace {

int fake_mode()
{
    return 0;
}
// Hands the colour back unchanged and ignores the mode, so loading does not depend on a real
// screen format.
std::uint32_t fake_convert(std::uint32_t v, int)
{
    return v;
}
// Stores one byte per pixel, the low 8 bits of the value: 0x1FF is stored as 0xFF.
void fake_store(std::uint32_t v, int, void* address)
{
    *static_cast<std::uint8_t*>(address) = static_cast<std::uint8_t>(v);
}

// The order is part of the expectation: it is the order in which the image list must name them,
// not the numeric one. No number occurs in both this list and kImages16.
const std::vector<int> kImages8 = {71, 63, 69, 67, 76, 68, 59, 60, 61, 62, 70, 64, 65, 66, 35, 47, 34, 37, 38,
                                   39, 40, 41, 42, 43, 44, 45, 46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58};
const std::vector<int> kImages16 = {30, 31, 32, 33, 3,  2,  1,  4,  75, 74, 73, 77, 78, 72, 6,  18, 5,  7,  8, 9,
                                    10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

// The image list ends at its first negative entry, so a list that starts with one gives an empty
// vector.
std::vector<int> listed_images()
{
    std::vector<int> out;
    for (const int* p = image_list(); *p >= 0; ++p)
        out.push_back(*p);
    return out;
}

// Walks the slots upwards, so the result is in ascending order whatever the loading order was;
// expected lists go through sorted() before they are compared with it.
std::vector<int> allocated_images()
{
    std::vector<int> out;
    for (int n = 0; n < max_mem_images(); ++n)
        if (get_mem_image(n) && get_mem_image(n)->allocated)
            out.push_back(n);
    return out;
}

std::vector<int> sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

class AnimSets : public ::testing::Test {
protected:
    // The image files are copied into the scratch folder so that a test can cut or delete them
    // without touching the product's own.
    void SetUp() override
    {
        set_mem_image_colour_ops({&fake_mode, &fake_convert, &fake_store});
        reset_anims_for_tests();
        fs::copy_file(testsupport::product_dir() / "Game" / "rc.img", dir.path() / "rc.img",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(testsupport::product_dir() / "Game" / "rc.ind", dir.path() / "rc.ind",
                      fs::copy_options::overwrite_existing);
    }
    // The images, the image list, the animation tables and the colour functions outlive the
    // fixture object; anything left here would show up in the next test.
    void TearDown() override
    {
        free_all_mem_images();
        reset_image_list();
        reset_anims_for_tests();
        set_mem_image_colour_ops({});
    }
    testsupport::ScratchDir dir;
};

} // namespace

TEST_F(AnimSets, EachModeLoadsItsOwnImagesInFirstAppearanceOrder)
{
    ASSERT_EQ(init_anims(MEM_IMAGE_MEMORY), 0);
    ASSERT_EQ(animation_table().size(), static_cast<std::size_t>(kSpriteAnimationCount));
    // Eleven frames make index 10 the last one. Its image 58 is also the last entry of kImages8.
    EXPECT_EQ(animation_table()[20].frame_count, 11);
    EXPECT_EQ(animation_table()[20].frames[10].image, 58);
    EXPECT_EQ(listed_images(), std::vector<int>{});

    ASSERT_EQ(load_anims_8bit(), 0);
    EXPECT_EQ(listed_images(), kImages8);
    EXPECT_EQ(allocated_images(), sorted(kImages8));

    // Loading the other set drops the first one's images.
    ASSERT_EQ(load_anims_16bit(), 0);
    EXPECT_EQ(listed_images(), kImages16);
    EXPECT_EQ(allocated_images(), sorted(kImages16));
}

TEST_F(AnimSets, FreeingASetFreesOnlyItsOwnImages)
{
    init_anims(MEM_IMAGE_MEMORY);
    ASSERT_EQ(load_anims_8bit(), 0);
    // The 16-bit set was never loaded here, yet freeing it succeeds and leaves the 8-bit images in
    // place.
    EXPECT_EQ(free_anims_16bit(), 0); // the two sets share no image
    EXPECT_EQ(allocated_images(), sorted(kImages8));
    EXPECT_EQ(free_anims_8bit(), 0);
    EXPECT_EQ(allocated_images(), std::vector<int>{});
}

TEST_F(AnimSets, AnImageFileCutInsideThePixelsLeavesNothingLoaded)
{
    // Cut inside the pixels of image 77: the 16-bit set has loaded eleven images by then.
    std::vector<unsigned char> image = testsupport::read_bytes(dir.path() / "rc.img");
    std::vector<unsigned char> index = testsupport::read_bytes(dir.path() / "rc.ind");
    // The index holds the offset as four bytes, lowest first; 4 x 77 - 2 = 306 is where image 77's
    // begin.
    const std::size_t at = static_cast<std::size_t>(index[306] | (index[307] << 8) | (index[308] << 16) |
                                                    (index[309] << 24)); // image 77's entry: 4 x 77 - 2
    // Only 11 bytes remain from image 77's start, while everything stored before that offset stays
    // whole.
    image.resize(at + 8 + 3);
    testsupport::write_bytes(dir.path() / "rc.img", image);

    init_anims(MEM_IMAGE_MEMORY);
    // Image 77 is the twelfth entry of kImages16. The failed load must also release the eleven
    // images before it, and a short file is reported with the same code as a lack of memory.
    EXPECT_EQ(load_anims_16bit(), MEM_IMAGE_NO_MEMORY);
    EXPECT_EQ(allocated_images(), std::vector<int>{});
}

TEST_F(AnimSets, MissingFilesAndAnEarlyLoadAreFatal)
{
    fs::remove(dir.path() / "rc.ind");
    EXPECT_EXIT(init_anims(MEM_IMAGE_MEMORY), ::testing::ExitedWithCode(1), "Could not open [^\n]*rc\\.ind");
    // The init_anims call above ended in a child process, so in this process the tables are still
    // not set up, and both loading and freeing are refused.
    EXPECT_EXIT(load_anims_8bit(), ::testing::ExitedWithCode(1), "Menuanim\\([0-9]+\\) : please call init_anims");
    EXPECT_EXIT(free_anims_16bit(), ::testing::ExitedWithCode(1), "please call init_anims \\(\\) first");
    // Now both files are gone and the message names rc.img, so that one is looked for before
    // rc.ind.
    fs::remove(dir.path() / "rc.img");
    EXPECT_EXIT(init_anims(MEM_IMAGE_MEMORY), ::testing::ExitedWithCode(1), "Could not open [^\n]*rc\\.img");
}
