/*
 * Loads two sample videos from the product folder and checks their size, speed and frame count,
 * and that no two frames decode to the same picture. The files must have been generated
 * beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "menu/avifile.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu::avifile;

// A file that cannot be opened is recorded as a failure and yields no bytes, which read_avi then
// reports as an error.
std::vector<std::uint8_t> Load(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    EXPECT_TRUE(in) << "missing " << p;
    return {std::istreambuf_iterator<char>(in), {}};
}

// The generated sample videos read as the player reads them, each frame its own picture.
TEST(AviSamples, GeneratedVideosReadWithDistinctFrames)
{
    for (const char* name : {"paletted8.avi", "true32.avi"}) {
        SCOPED_TRACE(name);
        const auto bytes = Load(testsupport::product_dir() / "Menu" / "Samples" / "Anim" / name);
        const AviVideo v = read_avi(bytes);
        ASSERT_EQ(error_text(v.error, name), "");
        EXPECT_EQ(v.width, 32);
        EXPECT_EQ(v.height, 18);
        EXPECT_EQ(v.rate / v.scale, 10u);
        ASSERT_EQ(v.frames.size(), 6u);
        std::vector<std::vector<std::uint8_t>> seen;
        for (std::size_t i = 0; i < v.frames.size(); ++i) {
            std::vector<std::uint8_t> px;
            ASSERT_TRUE(decode_frame(v, bytes, i, px));
            // Compared with all earlier frames, not just the previous one, so a repeating cycle of
            // pictures fails too.
            for (const auto& before : seen)
                EXPECT_NE(px, before) << "frame " << i;
            seen.push_back(std::move(px));
        }
    }
}

} // namespace
