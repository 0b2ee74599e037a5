// stageview run headless on a copy of the generated Game folder: the picture it saves
// shows the road under the camera, land at its sides and the sky above the horizon.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/bytes.hpp"
#include "testsupport/testsupport.hpp"

namespace fs = std::filesystem;

namespace {

// An uncompressed 24-bit BMP as 0x00RRGGBB pixels, rows from the top.
struct Bmp {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    // In a picture 640 wide, at(5, 2) is element 2 * 640 + 5 = 1285. The range is not checked, so
    // x and y have to lie inside the picture.
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Accepts only 24 bits a pixel, a positive height (rows stored from the bottom up) and sides of at
// most 4096. The skips bring the reader to the pixel offset at byte 10, the width at 18, the
// height at 22 and the bit count at 28. After a false return out may be partly filled.
bool read_bmp(const fs::path& file, Bmp& out)
{
    const std::vector<unsigned char> bytes = testsupport::read_bytes(file);
    plat::ByteReader r(bytes.data(), bytes.size());
    if (r.u8() != 'B' || r.u8() != 'M')
        return false;
    r.skip(8);
    const std::uint32_t offset = r.u32();
    r.skip(4);
    out.width = r.i32();
    out.height = r.i32();
    r.skip(2);
    if (r.u16() != 24 || !r.ok() || out.width <= 0 || out.height <= 0 || out.width > 4096 || out.height > 4096)
        return false;
    // Stored rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
    const std::size_t row = (static_cast<std::size_t>(out.width) * 3 + 3) / 4 * 4;
    out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    for (int y = out.height - 1; y >= 0; --y) {
        if (!r.seek(offset + row * static_cast<std::size_t>(out.height - 1 - y)))
            return false;
        for (int x = 0; x < out.width; ++x) {
            // The file holds blue first, then green and red, so the three reads must keep this
            // order.
            const std::uint32_t b = r.u8(), g = r.u8(), red = r.u8();
            out.pixels[static_cast<std::size_t>(y * out.width + x)] = (red << 16) | (g << 8) | b;
        }
    }
    return r.ok();
}

// Grey: the road texture; green: the land; blue above the others: the sky.
bool grey(std::uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // The lower limit on red keeps black, whose three parts are equal too, from passing as road.
    return r > 40 && std::abs(r - g) < 12 && std::abs(g - b) < 12;
}
bool green(std::uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > r + 60 && g > b + 60;
}
bool sky(std::uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // stageview sets its background to 0.35, 0.55, 0.9, about 89, 140, 229 in bytes. It passes
    // because 229 is above 180 and above 140 + 40, and 140 is above 89.
    return b > 180 && b > g + 40 && g > r;
}

class StageView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(testsupport::product_dir() / "Game" / "E00.rmp"));
        fs::copy(testsupport::product_dir() / "Game", m_dir.path() / "Game", fs::copy_options::recursive);
    }
    // Runs stageview with the arguments after GAMEDIR; its exit code.
    int Run(const std::string& args)
    {
        // args stays unquoted so that the shell splits it into separate arguments. The output and
        // the picture are named without a folder but looked for in m_dir, so that folder has to be
        // the current one.
        const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ") +
                                STAGEVIEW_EXE + " '" + (m_dir.path() / "Game").string() + "' " + args +
                                " > stageview.out 2>&1";
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    // Gives the text of the latest Run only, since each one overwrites the file.
    std::string Output() const { return testsupport::read_text(m_dir.path() / "stageview.out"); }

    testsupport::ScratchDir m_dir;
};

TEST_F(StageView, DrawsAFewFramesOfTheGeneratedStageAndSavesTheLast)
{
    ASSERT_EQ(Run("10 view.bmp 5"), 0) << Output();
    EXPECT_NE(Output().find("stageview: chunk 10, 5 frame(s), wrote view.bmp"), std::string::npos) << Output();
    Bmp bmp;
    ASSERT_TRUE(read_bmp(m_dir.path() / "view.bmp", bmp));
    ASSERT_EQ(bmp.width, 640);
    ASSERT_EQ(bmp.height, 480);
    EXPECT_TRUE(grey(bmp.at(320, 470))) << std::hex << bmp.at(320, 470) << ": the road at the bottom centre";
    EXPECT_TRUE(sky(bmp.at(320, 10))) << std::hex << bmp.at(320, 10) << ": the sky above the horizon";
    int land = 0;
    // Columns 5 and 634 lie equally far from the two edges. A row counts only when both are green,
    // and one such row is enough.
    for (int y = 200; y < 300; ++y)
        land += green(bmp.at(5, y)) && green(bmp.at(634, y));
    EXPECT_GT(land, 0) << "land at both sides";
}

TEST_F(StageView, BadArgumentsAreRefusedWithTheUsage)
{
    struct Case {
        const char* args;
        const char* text;
    };
    // The first four are refused while the arguments are parsed. Chunk 128 is a well-formed number
    // and is refused only once the stage is loaded and its chunk count known.
    const Case cases[] = {
        {"", "usage: stageview GAMEDIR CHUNK OUT.bmp [FRAMES]"},
        {"x view.bmp", "usage:"},
        {"-1 view.bmp", "usage:"},
        {"3 view.bmp 0", "usage:"},
        {"128 view.bmp", "the stage has chunks 0 to 127"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 2) << c.args;
        EXPECT_NE(Output().find(c.text), std::string::npos) << c.args << ": " << Output();
        EXPECT_FALSE(fs::exists(m_dir.path() / "view.bmp")) << c.args;
    }
}

} // namespace
