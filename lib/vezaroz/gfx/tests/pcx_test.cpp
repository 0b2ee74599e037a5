/*
 * Takes PCX pictures through both directions: picfile encodes, decodes and fixes palettes on byte
 * vectors in memory, and load_pcx then turns container entries into surfaces. The sample pixel and
 * palette helpers feed both halves, so an expected colour in a loader test can be worked out from
 * sample_palette by hand. PcxLoadTest packs one good picture and several damaged ones, and its
 * tests start a screen mode before they load. What a loaded pixel looks like depends on the colour
 * mode: the raw index in mode 0, a converted 16-bit value in mode 1, three bytes in mode 2. Fatal
 * errors are checked with EXPECT_EXIT, which runs the call in a child process, so the test itself
 * carries on afterwards.
 */
#include <cstdio>

#include "gfx_fixture.hpp"
#include "respack/respack.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/picfile.hpp"

namespace {

using gfxtest::GfxTest;

// Gives the bytes of one encoded line alone; pcx_encode_line appends to its output, so the vector
// starts empty.
std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& line)
{
    std::vector<std::uint8_t> out;
    picfile::pcx_encode_line(line.data(), static_cast<int>(line.size()), out);
    return out;
}

TEST(PcxEncoder, LineCases)
{
    // A byte with its top two bits set is a count (0xC0 + n) for the value after it. The three
    // 200s come out as a run of two (194) and a run of one (193), while 10 is written bare.
    EXPECT_EQ(encode({200, 200, 200, 10}), (std::vector<std::uint8_t>{194, 200, 193, 200, 10}));
    EXPECT_EQ(encode({10, 10, 10}), (std::vector<std::uint8_t>{10, 10, 10}));
    // A count holds at most 63, so 100 values need several runs: 255 is 63, 228 is 36 and 193 is
    // 1, which add up to 100.
    EXPECT_EQ(encode(std::vector<std::uint8_t>(100, 255)), (std::vector<std::uint8_t>{255, 255, 228, 255, 193, 255}));
    // 192 would itself read as a count byte, so even a single one needs the prefix 193.
    EXPECT_EQ(encode({192}), (std::vector<std::uint8_t>{193, 192}));
    EXPECT_EQ(encode({}), (std::vector<std::uint8_t>{}));
}

// A small picture of every value, with runs, in an odd width.
std::vector<std::uint8_t> sample_pixels(int w, int h)
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h));
    // The left part is flat 250, which must be written with counts; the right part steps by 37 a
    // pixel, so neighbours differ. At width 37 the flat part is columns 0 to 17, and pixel (18, 0)
    // is 666 & 255 = 154.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(x < w / 2 ? 250 : (x * 37 + y) & 255);
    return px;
}

// Entry i is (i, 255 - i, i / 2), so index 5 is (5, 250, 2). The exceptions are indexes 0, 3 and
// 100, which are black, and the palette rules and loader tests rely on them.
std::vector<std::uint8_t> sample_palette()
{
    std::vector<std::uint8_t> pal(768);
    for (int i = 0; i < 256; ++i) {
        pal[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(i);
        pal[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(255 - i);
        pal[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(i / 2);
    }
    // Several blacks, and index 254 not black.
    for (int i : {0, 3, 100})
        pal[static_cast<std::size_t>(3 * i)] = pal[static_cast<std::size_t>(3 * i + 1)] =
            pal[static_cast<std::size_t>(3 * i + 2)] = 0;
    return pal;
}

TEST(PcxFile, EncoderRoundTrip)
{
    const int w = 37, h = 9;
    const auto px = sample_pixels(w, h);
    const auto file = picfile::write_pcx(w, h, px.data(), w, sample_palette().data());
    picfile::PcxHeader hd;
    std::vector<std::uint8_t> back;
    ASSERT_EQ(picfile::pcx_decode(file, hd, back), picfile::PcxStatus::Ok);
    EXPECT_EQ(hd.width, w);
    EXPECT_EQ(hd.height, h);
    EXPECT_EQ(back, px);
    std::uint8_t pal[768];
    ASSERT_TRUE(picfile::pcx_read_palette(file, pal));
    EXPECT_EQ(std::vector<std::uint8_t>(pal, pal + 768), sample_palette());
    // The palette is the last 768 bytes of the file, and the byte just before it must be the
    // marker 12.
    EXPECT_EQ(file[file.size() - 769], 12);
}

// A picture 641 wide with 642 bytes a line: the padding byte is decoded and dropped.
std::vector<std::uint8_t> padded_641()
{
    std::vector<std::uint8_t> file = picfile::pcx_header(641, 2);
    // Bytes 66 and 67 hold the bytes per line, low byte first: 642 is 0x0282, so they become 0x82
    // and 0x02.
    file[66] = 642 & 0xFF;
    file[67] = 642 >> 8;
    for (int y = 0; y < 2; ++y) {
        std::vector<std::uint8_t> line(642);
        // Picture values stay below 180 and are never 99 at the places the test reads, so a
        // padding byte that slipped into the picture would show.
        for (int x = 0; x < 642; ++x)
            line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x == 641 ? 99 : (x + y) % 180);
        picfile::pcx_encode_line(line.data(), 642, file);
    }
    // The palette marker and 768 zero bytes make the file complete for loaders that go on to read
    // a palette.
    file.push_back(12);
    file.resize(file.size() + 768, 0);
    return file;
}

TEST(PcxFile, OddWidthDropsThePadding)
{
    picfile::PcxHeader h;
    std::vector<std::uint8_t> px;
    ASSERT_EQ(picfile::pcx_decode(padded_641(), h, px), picfile::PcxStatus::Ok);
    EXPECT_EQ(h.width, 641);
    EXPECT_EQ(h.bytes_per_line, 642);
    ASSERT_EQ(px.size(), 641u * 2u);
    // Pixel 640 is the last of the first line, 640 % 180 = 100. With the padding kept, pixel 641
    // would be 99 instead of 1.
    EXPECT_EQ(px[640], 640 % 180);
    EXPECT_EQ(px[641], 1) << "the second line starts right after the first's padding";
}

TEST(PcxFile, CorruptFiles)
{
    // Each damaged case below starts from a new copy of this 4 by 3 picture, so it differs from an
    // accepted file only in the bytes named.
    const auto good = picfile::write_pcx(4, 3, sample_pixels(4, 3).data(), 4, sample_palette().data());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        picfile::PcxStatus status;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, picfile::PcxStatus::ShortHeader});
    cases.push_back(
        {"half a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 64), picfile::PcxStatus::ShortHeader});
    auto bad = good;
    bad[0] = 11;
    cases.push_back({"manufacturer 11", bad, picfile::PcxStatus::NotPcx});
    bad = good;
    bad[1] = 3;
    cases.push_back({"version 3", bad, picfile::PcxStatus::NotPcx});
    bad = good;
    // Sizes come from inclusive corners, so the width is xmax - xmin + 1: an xmax of 0xFFFE read
    // as signed is -2, and -2 - 0 + 1 = -1.
    bad[8] = 0xFE; // xmax -2: width -1
    bad[9] = 0xFF;
    cases.push_back({"negative width", bad, picfile::PcxStatus::BadSize});
    bad = good;
    bad[10] = 0xFF; // ymax 32767
    bad[11] = 0x7F;
    cases.push_back({"huge height", bad, picfile::PcxStatus::BadSize});
    bad = good;
    bad[66] = 3; // bytes per line 3 for a width of 4
    cases.push_back({"line shorter than the width", bad, picfile::PcxStatus::BadSize});
    bad = good;
    // The ymax of 0x1FFF asks for 8192 lines. With nothing to read per line the decoder could
    // never run short of data, so the header check has to refuse it.
    bad[66] = 0; // no bytes a line: any height would decode from no data
    bad[10] = 0xFF;
    bad[11] = 0x1F;
    cases.push_back({"empty lines", bad, picfile::PcxStatus::BadSize});
    // The header takes 128 bytes, so this leaves two bytes of picture data for three lines.
    cases.push_back({"data cut after the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 130),
                     picfile::PcxStatus::ShortData});
    auto run_cut = picfile::pcx_header(4, 1);
    // 0xC4 announces four copies of a value that never comes; the decoder must stop at the end of
    // the data instead of reading on.
    run_cut.push_back(0xC4); // a count byte as the last byte
    cases.push_back({"count byte without its value", run_cut, picfile::PcxStatus::ShortData});
    for (const Case& c : cases) {
        picfile::PcxHeader h;
        std::vector<std::uint8_t> px;
        EXPECT_EQ(picfile::pcx_decode(c.file, h, px), c.status) << c.what;
    }
    // A run past the end of the line stays inside the line: its extra values are padding.
    auto run_past = picfile::pcx_header(4, 2);
    // 0xC6, 7 is a run of six for a line of four. The two spare sevens are dropped and do not
    // carry over, otherwise the second line would begin 7, 7, 1, 2.
    run_past.insert(run_past.end(), {0xC6, 7, 1, 2, 3, 4});
    picfile::PcxHeader h;
    std::vector<std::uint8_t> px;
    ASSERT_EQ(picfile::pcx_decode(run_past, h, px), picfile::PcxStatus::Ok);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{7, 7, 7, 7, 1, 2, 3, 4}));
    // A file too small for a palette has none.
    std::uint8_t pal[768];
    EXPECT_FALSE(picfile::pcx_read_palette(run_past, pal));
}

// Index 254 is the transparent one and is forced to black, here from (254, 1, 127). Every other
// black gets red 1, so that after the fix black means transparent and nothing else.
TEST(PcxFile, PaletteRules)
{
    auto pal = sample_palette();
    picfile::pcx_fix_palette(pal.data());
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* e = &pal[static_cast<std::size_t>(3 * i)];
        if (i == 254) {
            EXPECT_EQ(e[0] + e[1] + e[2], 0);
        } else {
            EXPECT_FALSE(e[0] == 0 && e[1] == 0 && e[2] == 0) << i;
        }
    }
    EXPECT_EQ(pal[0], 1);
    // Entry 300 is the red of index 100 (3 * 100), one of the sample's blacks; its green stays 0.
    EXPECT_EQ(pal[300], 1);
    EXPECT_EQ(pal[301], 0);
    EXPECT_EQ(pal[3], 1) << "index 1 (1, 254, 0) keeps its colour";
}

// Packs pictures into a container in the scratch folder and registers it.
class PcxLoadTest : public GfxTest {
protected:
    // The base set-up resets the layer first, and only then is the container registered. TearDown
    // goes the other way round, closing the resource files before the base resets the layer.
    void SetUp() override
    {
        GfxTest::SetUp();
        w = 5;
        h = 3;
        // Three rows of five: the first has the red index 10 and the transparent 254, the second
        // is one run of 200, and the third is 1 to 5.
        pixels = {10, 11, 254, 254, 12, 200, 200, 200, 200, 200, 1, 2, 3, 4, 5};
        palette = sample_palette();
        palette[3 * 10] = 255; // index 10 red
        palette[3 * 10 + 1] = 0;
        palette[3 * 10 + 2] = 0;
        const auto file = picfile::write_pcx(w, h, pixels.data(), w, palette.data());
        auto bad = file;
        bad[1] = 4;
        // The header survives whole and three data bytes follow, so this one fails in the picture
        // data and not in the header check.
        const auto cut = std::vector<std::uint8_t>(file.begin(), file.begin() + 131);
        auto no_lines = file;
        no_lines[66] = 0; // no bytes a line
        no_lines[67] = 0;
        respack::write_container("PICS", respack::pack({{"pic.pcx", file},
                                                        {"odd.pcx", padded_641()},
                                                        {"bad.pcx", bad},
                                                        {"cut.pcx", cut},
                                                        {"nolines.pcx", no_lines},
                                                        {"tiny.pcx", {10, 5}}}));
        ASSERT_TRUE(xvga_init_fileio("PICS.IND", "PICS.IMG"));
    }
    void TearDown() override
    {
        xvga_exit_fileio();
        GfxTest::TearDown();
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels, palette;
};

TEST_F(PcxLoadTest, ColourMode0KeepsTheIndexes)
{
    // The file's index 10 has red 255, so the zero found in the palette table at the end shows
    // that the palette was left unread.
    plat::dd_set_display_modes({{640, 480, 8}});
    start(3, false);
    int gw = 0, gh = 0;
    // The container holds "pic.pcx"; the upper-case name must find it too.
    auto s = load_pcx("PIC.PCX", &gw, &gh);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gw, 5);
    EXPECT_EQ(gh, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(s->pixels()[y * s->pitch() + x], pixels[static_cast<std::size_t>(y * 5 + x)]);
    // Colour mode 0 does not read the palette.
    EXPECT_EQ(xvga_palette_table()[10].red, 0);
}

TEST_F(PcxLoadTest, ColourMode1ConvertsThroughThePalette)
{
    start(9, false);
    set_color_mode(1);
    auto s = load_pcx("pic.pcx", nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(px16(*s, 0, 0), 0xF800) << "index 10 is red";
    EXPECT_EQ(px16(*s, 2, 0), 0) << "index 254 is transparent";
    // Red 1 >> 3 is 0 and green 254 >> 2 is 63, so only the green bits are set: 63 << 5 = 0x07E0.
    EXPECT_EQ(px16(*s, 0, 2), 0x07E0) << "index 1 (1, 254, 0)";
    // The palette table took the file's palette with the black rules.
    EXPECT_EQ(xvga_palette_table()[0].red, 1);
    EXPECT_EQ(xvga_palette_table()[254].red, 0);
    EXPECT_EQ(xvga_palette_table()[254].green, 0);
    // Black is nudged twice. The table holds red 1 for index 100, but 1 >> 3 is 0 in a 5-bit
    // channel, so the conversion sets the lowest red bit itself and gives 0x0800.
    EXPECT_EQ(convert_color(100, 8), 0x0800u);
}

TEST_F(PcxLoadTest, ColourMode2StoresThreeBytePixels)
{
    plat::dd_set_display_modes({{640, 480, 24}});
    start(17, false);
    set_color_mode(2);
    auto s = load_pcx("pic.pcx", nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    const std::uint8_t* p = s->pixels();
    // Index 10 (255, 0, 0) as 0xRRGGBB, low 16 bits first.
    EXPECT_EQ(p[0], 0x00);
    EXPECT_EQ(p[1], 0x00);
    EXPECT_EQ(p[2], 0xFF);
    // Row 2, column 4, at three bytes a pixel. The bytes run blue, green, red.
    const std::uint8_t* q = s->pixels() + 2 * s->pitch() + 3 * 4; // index 5 (5, 250, 2)
    EXPECT_EQ(q[0], 2);
    EXPECT_EQ(q[1], 250);
    EXPECT_EQ(q[2], 5);
}

TEST_F(PcxLoadTest, OddWidthPicture)
{
    plat::dd_set_display_modes({{640, 480, 8}});
    start(3, false);
    int gw = 0;
    auto s = load_pcx("odd.pcx", &gw, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gw, 641);
    EXPECT_EQ(s->width(), 641);
    // The first pixel of the second row is (0 + 1) % 180 = 1; leftover padding would put 99 here.
    EXPECT_EQ(s->pixels()[s->pitch() + 0], 1);
}

TEST_F(PcxLoadTest, MissingAndCorruptPicturesGiveNone)
{
    start(9, false);
    // A value no picture could have, to show whether a failed load writes the size.
    int gw = -7;
    EXPECT_EQ(load_pcx("nothere.pcx", &gw, nullptr), nullptr);
    EXPECT_EQ(load_pcx("bad.pcx", &gw, nullptr), nullptr);
    EXPECT_EQ(load_pcx("tiny.pcx", &gw, nullptr), nullptr);
    EXPECT_EQ(load_pcx("nolines.pcx", &gw, nullptr), nullptr);
    EXPECT_EQ(gw, -7) << "sizes are set only for an accepted header";
    // This has to come after the check of gw, because its header is accepted and only its data is
    // short.
    EXPECT_EQ(load_pcx("cut.pcx", &gw, nullptr), nullptr);
    // In colour modes that read the palette, a file too short for one is fatal.
    set_color_mode(1);
    EXPECT_EXIT(load_pcx("cut.pcx", nullptr, nullptr), ::testing::ExitedWithCode(1), "error reading");
}

TEST_F(PcxLoadTest, TextureFormatIsUsedAndGivenBack)
{
    start(9, false);
    set_color_mode(1);
    plat::DDPixelFormat argb4444;
    argb4444.flags = plat::DDPF_RGB | plat::DDPF_ALPHAPIXELS;
    argb4444.bit_count = 16;
    argb4444.r_mask = 0x0F00;
    argb4444.g_mask = 0x00F0;
    argb4444.b_mask = 0x000F;
    argb4444.a_mask = 0xF000;
    auto s = load_pcx_texture("pic.pcx", nullptr, nullptr, plat::DDSCAPS_TEXTURE, argb4444);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixel_format(), argb4444);
    // Red 255 fills the four red bits, and the alpha bits stay 0 for a palette colour.
    EXPECT_EQ(px16(*s, 0, 0), 0x0F00);
    EXPECT_EQ(xvga_conversion().red.position, 11) << "back to the screen's format";
    // The screen's format must also be put back when the load fails, or later conversions would
    // still build 4:4:4:4 pixels.
    EXPECT_EQ(load_pcx_texture("nothere.pcx", nullptr, nullptr, 0, argb4444), nullptr);
    EXPECT_EQ(xvga_conversion().red.mask, 0xF800u);
}

TEST_F(GfxTest, WritePcxLinesIntoAFile)
{
    // Two rows of four pixels with a pitch of six; the last two zeros of each row are filler and
    // must not reach the file.
    const std::uint8_t pixels[] = {200, 200, 200, 10, 0, 0, 1, 2, 3, 4, 0, 0};
    std::FILE* f = std::fopen("lines.bin", "wb");
    ASSERT_NE(f, nullptr);
    // The result is the 4 pixels taken, not the 5 bytes written. The next call writes both rows
    // and starts again at row 0, so the first row appears twice in the file.
    EXPECT_EQ(write_pcx_line(f, pixels, 0, 4, 6), 4);
    EXPECT_EQ(write_pcx_lines(f, pixels, 4, 2, 6), 0);
    std::fclose(f);
    EXPECT_EQ(testsupport::read_bytes("lines.bin"),
              (std::vector<unsigned char>{194, 200, 193, 200, 10, 194, 200, 193, 200, 10, 1, 2, 3, 4}));
    const auto lines = log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "y = 0 , xsize = 4 , pitch = 6");
}

TEST_F(GfxTest, PaletteEntriesIn8BitModes)
{
    plat::dd_set_display_modes({{640, 480, 8}});
    start(3, false);
    plat::DDPaletteEntry e[7] = {};
    // 250 + 6 = 256 just fits the table. With 7 the sum is 257, and that is the number the message
    // shows.
    EXPECT_EQ(set_palette_entries(e, 250, 6), 0);
    EXPECT_EXIT(set_palette_entries(e, 250, 7), ::testing::ExitedWithCode(1),
                "trying to reference an illegal palette entry \\(257\\)");
    EXPECT_EXIT(set_palette_entries(e, -1, 1), ::testing::ExitedWithCode(1), "illegal palette base entry \\(-1\\)");
    EXPECT_EXIT(attach_palette(3), ::testing::ExitedWithCode(1), "unknown focus defined");
    EXPECT_NE(xvga_screen->palette(), nullptr);
    EXPECT_EQ(xvga_screen->palette(), xvga_buffer_screen->palette());
}

TEST_F(GfxTest, PaletteIsIgnoredInDeeperModes)
{
    start(9, false);
    EXPECT_TRUE(xvga_palette_ignored());
    plat::DDPaletteEntry e[1] = {};
    // Both the range and the unknown focus below would be fatal in an 8-bit mode; here the calls
    // return before those checks.
    EXPECT_EQ(set_palette_entries(e, 300, 7), 0);
    attach_palette(9);
    EXPECT_EQ(xvga_screen->palette(), nullptr);
}

} // namespace

namespace {

using GeneratedPictures = gfxtest::GfxTest;

// The generator's pictures load through the resource files, with the palette rules.
TEST_F(GeneratedPictures, LoadWithThePaletteRules)
{
    const std::filesystem::path res = testsupport::product_dir() / "Game";
    ASSERT_TRUE(xvga_init_fileio((res / "PICTURES.IND").c_str(), (res / "PICTURES.IMG").c_str()));
    start(9, false);
    set_color_mode(1);
    int w = 0, h = 0;
    for (const char* name : {"e00_pal.pcx", "e02_pl16.pcx"}) {
        auto s = load_pcx(name, &w, &h);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(w, 64);
        EXPECT_EQ(xvga_palette_table()[254].red, 0) << "254 is black after reading";
        // Red 1 in the table is still 0 after >> 3, so the pixel value 0x0800 checked below comes
        // from the nudge in the conversion.
        EXPECT_EQ(xvga_palette_table()[16].red, 1) << "other blacks are nudged";
        // Swatch 254 (row 15, column 14) is transparent; swatch 16 is not.
        EXPECT_EQ(px16(*s, 14 * 4, 15 * 4), 0);
        EXPECT_EQ(px16(*s, 0, 4), 0x0800);
    }
    auto card = load_pcx("testcard.pcx", &w, &h);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(w, 101);
    EXPECT_EQ(h, 61);
    EXPECT_EQ(px16(*card, 100, 30), 0) << "the frame is transparent";
    // The plain fixture does not close resource files in its TearDown, so the test does it here.
    xvga_exit_fileio();
}

} // namespace
