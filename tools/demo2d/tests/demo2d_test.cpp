// Runs the demo under a virtual X server and checks the picture it took of its window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "png.hpp"
#include "testsupport/testsupport.hpp"

namespace {

TEST(Demo2d, FilledFlippedScreenReachesTheWindow)
{
    // The picture stays in the test's folder for a look.
    const std::filesystem::path dir = std::filesystem::current_path();
    const std::string png = (dir / "demo2d.png").string();
    const std::string cmd = std::string("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 800x600x24 -noreset' ") +
                            DEMO2D_EXE + " '" + png + "' > demo2d.out 2>&1";
    const int rc = std::system(cmd.c_str());
    ASSERT_EQ(rc, 0) << testsupport::read_text(dir / "demo2d.out");

    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(demo2d::read_png(png, w, h, px));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; };
    // 16-bit pixels widened back to 8 bits per channel.
    EXPECT_EQ(at(10, 10), 0x0000FFu);
    EXPECT_EQ(at(639, 479), 0x0000FFu);
    EXPECT_EQ(at(150, 150), 0xFF0000u);
    EXPECT_EQ(at(299, 199), 0xFF0000u);
    EXPECT_EQ(at(300, 200), 0x0000FFu);
    EXPECT_EQ(at(500, 400), 0x00FF00u);
}

TEST(Demo2dPng, RoundTrip)
{
    testsupport::ScratchDir dir;
    const std::vector<std::uint32_t> px = {0x123456, 0xABCDEF, 0x000000, 0xFFFFFF, 0x7F007F, 0x010203};
    ASSERT_TRUE(demo2d::write_png("t.png", 3, 2, px));
    int w = 0, h = 0;
    std::vector<std::uint32_t> back;
    ASSERT_TRUE(demo2d::read_png("t.png", w, h, back));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, px);
}

} // namespace
