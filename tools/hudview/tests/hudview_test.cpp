// hudview run headless on a copy of the generated Game folder: the wait screen's overlay
// file drawn with every item visible shows each item's colour where the position rules put
// it; bad arguments, a missing file and a broken overlay file end with exit code 1 and
// their text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "menu/picfiles.hpp"
#include "testsupport/testsupport.hpp"

namespace fs = std::filesystem;

namespace {

// A 24-bit BMP as 0x00RRGGBB pixels.
struct Bmp {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rows; // bottom row first, padded to 4 bytes
    std::uint32_t at(int x, int y) const
    {
        const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        const std::size_t i = static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
        return std::uint32_t{rows[i + 2]} << 16 | std::uint32_t{rows[i + 1]} << 8 | rows[i];
    }
};

// The picture when it is a 24-bit BMP.
bool read_bmp(const fs::path& file, Bmp& out)
{
    const std::vector<unsigned char> bytes = testsupport::read_bytes(file);
    if (bytes.size() <= 14)
        return false;
    const menu::picfiles::DecodedBmp d =
        menu::picfiles::decode_bmp_data(std::span<const std::uint8_t>(bytes.data() + 14, bytes.size() - 14));
    if (!d.error.empty() || d.bitCount != 24)
        return false;
    out = {d.width, d.height, {d.pixels.begin(), d.pixels.end()}};
    return true;
}

// Within 12 of the wanted colour in each channel (the screen has 5 and 6 bits a channel).
bool near(std::uint32_t got, std::uint32_t want)
{
    return testsupport::near_colour(got, want, 12);
}

// The wanted colour at 40% of its brightness or more: glyphs are filtered, so their edges
// fade towards black.
bool tinted(std::uint32_t got, std::uint32_t want)
{
    const auto ch = [](std::uint32_t c, int shift) { return static_cast<float>((c >> shift) & 0xFF); };
    const float top = std::max({ch(want, 0), ch(want, 8), ch(want, 16)});
    const float level = std::max({ch(got, 0), ch(got, 8), ch(got, 16)}) / top;
    if (level < 0.4f)
        return false;
    for (int shift : {0, 8, 16})
        if (std::abs(ch(got, shift) - ch(want, shift) * level) > 16.0f)
            return false;
    return true;
}

int count_if(const Bmp& b, int x0, int y0, int x1, int y1, std::uint32_t want,
             bool (*match)(std::uint32_t, std::uint32_t))
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(b.at(x, y), want);
    return n;
}

class HudView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(testsupport::product_dir() / "Game" / "HUD.IMG"));
        fs::copy(testsupport::product_dir() / "Game", m_dir.path() / "Game", fs::copy_options::recursive);
    }
    // Runs hudview with the arguments; its exit code.
    int Run(const std::string& args)
    {
        const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ") +
                                HUDVIEW_EXE + " " + args + " > hudview.out 2>&1";
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string Game() const { return "'" + (m_dir.path() / "Game").string() + "'"; }
    std::string Output() const { return testsupport::read_text(m_dir.path() / "hudview.out"); }

    testsupport::ScratchDir m_dir;
};

TEST_F(HudView, DrawsEveryItemOfTheWaitScreenInItsColourAtItsPlace)
{
    // The product's text lines are empty until the loading screen fills them: each gets a
    // text of its own here.
    const fs::path wait = m_dir.path() / "Game" / "Ini" / "ovl_wait.ini";
    std::string text = testsupport::read_text(wait);
    for (int i = 0; i < 7; ++i) {
        const std::string section = "[STRING_LINES_" + std::to_string(i) + "]\r\n";
        const std::size_t at = text.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        text.insert(at + section.size(), "Text=LINE " + std::to_string(i) + "\r\n");
    }
    testsupport::write_text(wait, text);
    ASSERT_EQ(
        Run(Game() +
            " ovl_wait.ini wait.bmp --all --picture OVL_WAIT_LOGO=LOGO.TGA --picture OVL_WAIT_PORTAIT=PORTR03.TGA"),
        0)
        << Output();
    EXPECT_NE(Output().find("hudview: 2 pictures, 2 composites, 13 elements, 9 strings"), std::string::npos)
        << Output();
    EXPECT_NE(Output().find("non-black pixels, wrote " + (m_dir.path() / "wait.bmp").string()), std::string::npos)
        << Output();
    Bmp b;
    ASSERT_TRUE(read_bmp(m_dir.path() / "wait.bmp", b));
    ASSERT_EQ(b.width, 640);
    ASSERT_EQ(b.height, 480);

    // Pictures at 0.99 X and 1.32 Y of their reference positions, one pixel a texel: the
    // logo (480;10) from (475, 13), 128 x 64, orange in a white frame; the portrait (20;60)
    // from (19, 79), 96 x 96, its upper half in its speaker's colour left of the face's oval.
    // Elements and strings at 0.99 of their reference positions from their composite's
    // origin: the bar (-120;0 under 320;440) from x 201 to 439, the lamps (-100 + 20 i;0)
    // 12 wide, lamp 5 at the centre; the texts' glyphs rise from their baselines.
    struct Item {
        const char* what;
        int x0, y0, x1, y1;
        std::uint32_t colour;
        int least; // pixels of that colour in the rectangle
        bool (*match)(std::uint32_t, std::uint32_t);
    };
    const Item items[] = {
        {"logo", 500, 30, 580, 60, 0xF08020, 2400, &near},
        {"logo frame", 476, 14, 600, 16, 0xFFFFFF, 240, &near},
        {"portrait", 25, 85, 44, 120, 0xE0E040, 665, &near},
        {"progress bar", 427, 434, 437, 446, 0x2828A0, 120, &near},
        {"lamp 5", 316, 436, 324, 444, 0xFFDC00, 64, &near},
        {"lamp 0", 217, 436, 225, 444, 0xFFDC00, 64, &near},
        {"track name", 260, 82, 370, 101, 0x00FF80, 60, &tinted},
        {"race type", 260, 112, 370, 131, 0xFF4040, 60, &tinted},
        {"line 0", 30, 189, 140, 200, 0xFFFFFF, 30, &tinted},
        {"line 3", 30, 272, 140, 283, 0xFFC8C8, 30, &tinted},
        {"line 6", 30, 355, 140, 366, 0xFFA0FF, 30, &tinted},
    };
    for (const Item& i : items)
        EXPECT_GE(count_if(b, i.x0, i.y0, i.x1, i.y1, i.colour, i.match), i.least) << i.what;
    // Nothing of the texts' colours where no item is, and black around.
    EXPECT_EQ(count_if(b, 380, 200, 640, 400, 0x000000, &near), 260 * 200);
}

TEST_F(HudView, BadArgumentsMissingFilesAndBrokenOverlaysEndWithTheirText)
{
    testsupport::write_text(m_dir.path() / "Game" / "Ini" / "ovl_bad.ini",
                            "[Composites]\r\nCount=1\r\n0=ORPHAN\r\n\r\n[ORPHAN]\r\nPosition=1;2\r\n");
    struct Case {
        std::string args;
        const char* text;
    };
    const Case cases[] = {
        {"", "usage: hudview GAMEDIR FILE OUT.bmp [--all] [--picture NAME=ITEM]..."},
        {Game() + " ovl_wait.ini", "usage:"},
        {Game() + " ovl_wait.ini out.bmp --every", "usage:"},
        {Game() + " ovl_wait.ini out.bmp --picture OVL_WAIT_LOGO", "usage:"},
        {Game() + " ../RACER.INI out.bmp", "is not a file name of the Ini folder"},
        {Game() + " ovl_none.ini out.bmp", "has no Ini/ovl_none.ini"},
        {"'" + (m_dir.path() / "Nowhere").string() + "' ovl_wait.ini out.bmp", "has no Ini/RACER.INI"},
        {Game() + " ovl_bad.ini out.bmp", "(No parent in ini-file for component ORPHAN)"},
        {Game() + " ovl_wait.ini out.bmp --picture NONE=LOGO.TGA", "ovl_wait.ini has no picture NONE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 1) << c.args;
        EXPECT_NE(Output().find(c.text), std::string::npos) << c.args << ": " << Output();
        EXPECT_FALSE(fs::exists(m_dir.path() / "out.bmp")) << c.args;
    }
}

} // namespace
