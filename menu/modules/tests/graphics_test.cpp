// The graphics module in a copy of the generated Menu folder: loose pictures win over the
// containers' items, button sets fill their states, and picture names stay below the
// program's folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menu/gamemenuutils.hpp"
#include "menu/menumanager.hpp"
#include "menu/picfiles.hpp"
#include "menu/picstream.hpp"
#include "menu/targa.hpp"
#include "menufolder.hpp"
#include "plat/file_access.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace fs = std::filesystem;

// Records what the module gives a definition: the first pixel's red of each state.
class RecordingDefinition : public IButtonPictures {
public:
    int Width() const override { return w; }
    int Height() const override { return h; }
    void SetSize(int width, int height) override
    {
        w = width;
        h = height;
    }
    void AssignState(TGDIButtonState state, const TDIB& picture) override
    {
        states[state] = static_cast<int>(picture.PixelColor(0, 0) & 0xFF);
    }
    void SetCaptionRect(const plat::gui::TRect& rect) override { caption = rect; }
    int w = 100, h = 50;
    std::map<TGDIButtonState, int> states;
    plat::gui::TRect caption;
};

class Graphics : public ::testing::Test {
protected:
    void SetUp() override
    {
        menutest::copy_menu_data(dir.path());
        fs::copy(testsupport::product_dir() / "Menu" / "Bitmaps", dir.path() / "Bitmaps", fs::copy_options::recursive);
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
        menutest::start_manager(manager);
    }
    void TearDown() override { menutest::stop_manager(manager); }
    // A 4 x 2 Targa whose pixels have this red.
    void write_picture(const std::string& name, int red)
    {
        std::vector<std::uint8_t> px(4 * 2 * 3, 0);
        for (std::size_t i = 2; i < px.size(); i += 3)
            px[i] = static_cast<std::uint8_t>(red);
        testsupport::write_bytes(dir.path() / "Bitmaps" / (name + ".tga"),
                                 picfiles::targa_file(4, 2, 24, px, true, false));
    }
    TGraphicsModule& graphics() { return *manager->GraphicsModule(); }

    testsupport::ScratchDir dir;
    std::unique_ptr<TMenuManager> manager;
};

TEST_F(Graphics, ALoosePictureWinsAndAContainerOnlyOneLoads)
{
    TTarga t;
    ASSERT_TRUE(graphics().GetTargaFromFile("Logo", &t));
    EXPECT_EQ(t.PixelColor(3, 3), 0x0000FFu); // the picture folder's red one
    EXPECT_EQ(t.ImageID, "loose");
    fs::remove(dir.path() / "Bitmaps" / "Logo.tga");
    ASSERT_TRUE(graphics().GetTargaFromFile("logo", &t));
    EXPECT_EQ(t.PixelColor(3, 3), 0xFF0000u); // the first container's blue one
    ASSERT_TRUE(graphics().GetTargaFromFile("Inside", &t));
    EXPECT_EQ(t.Width(), 8);
    EXPECT_EQ(t.BitCount(), 32);
    EXPECT_EQ(t.Pixels(7, 0) >> 24, 7u * 32);
    // Neither place: false, and the target keeps its picture.
    EXPECT_FALSE(graphics().GetTargaFromFile("Nowhere", &t));
    EXPECT_EQ(t.Width(), 8);
    EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([&] { graphics().GetTargaFromFile("Logo", nullptr); }),
              "TGraphicsModule.GetTargaFromFile Targa = nil");
}

// A loose picture that is there but cannot be read is an error naming it, not a reason to
// take the containers' item of that name.
TEST_F(Graphics, AnUnreadableLoosePictureIsAnErrorNotTheContainersItem)
{
    const std::string file = graphics().PictureFile("Logo");
    for (const int error : {EACCES, EIO}) {
        SCOPED_TRACE(error);
        plat::RecordingFiles files(plat::file_access());
        const plat::ScopedFileAccess scoped(files);
        files.fail_reads(file, error);
        TTarga t;
        EXPECT_EQ(testsupport::raised_text<dsk::Exception>([&] { graphics().GetTargaFromFile("Logo", &t); }),
                  "Cannot open file \"" + file + "\".");
        EXPECT_TRUE(t.Empty());
    }
}

// Every loose picture file gives what the Targa reader gives for its bytes: the same
// pixels, or the same error with the target left empty. Uncompressed files of either row
// order and bit count, padded rows, an identification text, bytes after the pixels,
// run-length data, short and unsupported files and one too large to read whole.
TEST_F(Graphics, ALoosePictureReadsAsItsBytesDecode)
{
    const auto pixels = [](int width, int height, int depth) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(width * height * depth / 8));
        for (std::size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<std::uint8_t>(i * 7 + 3);
        return px;
    };
    const auto tga = [&](int width, int height, int depth, bool fromTop, bool rle, const std::string& id = "") {
        return picfiles::targa_file(width, height, depth, pixels(width, height, depth), fromTop, rle, id);
    };
    const auto cut = [](std::vector<std::uint8_t> bytes, std::size_t n) {
        bytes.resize(bytes.size() - n);
        return bytes;
    };
    auto trailing = tga(3, 2, 32, true, false);
    trailing.insert(trailing.end(), {1, 2, 3});
    auto depth16 = tga(2, 2, 24, true, false);
    depth16[16] = 16;
    auto mapped = tga(2, 2, 24, true, false);
    mapped[1] = 1;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"24 bits from the top, padded rows", tga(5, 3, 24, true, false)},
        {"24 bits from the bottom", tga(4, 3, 24, false, false)},
        {"32 bits from the bottom", tga(3, 4, 32, false, false)},
        {"32 bits with an identification", tga(6, 2, 32, true, false, "picture id")},
        {"bytes after the pixels", trailing},
        {"run-length coded", tga(9, 3, 24, true, true)},
        {"one byte short", cut(tga(5, 3, 24, true, false), 1)},
        {"header only", cut(tga(5, 3, 32, true, false), 60)},
        {"short header", std::vector<std::uint8_t>(10, 0)},
        {"16 bits", depth16},
        {"colour mapped", mapped},
        {"empty file", {}},
    };
    const fs::path file = dir.path() / "Bitmaps" / "Case.tga";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::write_bytes(file, c.bytes);
        TTarga expected;
        const std::string expectedError = testsupport::raised_text<dsk::Exception>([&] {
            TMemoryStream stream(c.bytes);
            expected.LoadFromStream(stream);
        });
        TTarga t;
        t.SetSize(2, 2, 24);
        bool found = false;
        const std::string error =
            testsupport::raised_text<dsk::Exception>([&] { found = graphics().GetTargaFromFile("Case", &t); });
        EXPECT_EQ(error, expectedError);
        if (expectedError != "<nothing raised>") {
            EXPECT_TRUE(t.Empty());
            continue;
        }
        ASSERT_TRUE(found);
        ASSERT_EQ(t.Width(), expected.Width());
        ASSERT_EQ(t.Height(), expected.Height());
        EXPECT_EQ(t.BitCount(), expected.BitCount());
        EXPECT_EQ(t.ImageID, expected.ImageID);
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x)
                ASSERT_EQ(t.Pixels(x, y), expected.Pixels(x, y)) << x << "," << y;
    }
    // A file larger than the largest picture read whole cannot be read, whatever its
    // header says.
    testsupport::write_bytes(file, tga(4, 2, 24, true, false));
    fs::resize_file(file, picfiles::kMaxPictureBytes + (1u << 20) + 1);
    TTarga t;
    EXPECT_EQ(testsupport::raised_text<dsk::Exception>([&] { graphics().GetTargaFromFile("Case", &t); }),
              "Cannot open file \"" + graphics().PictureFile("Case") + "\".");
}

TEST_F(Graphics, GeneratedBackgroundsAndRunLengthButtonsLoad)
{
    TTarga t;
    for (const char* name : {"MainBack", "OptionsBack"}) {
        ASSERT_TRUE(graphics().GetTargaFromFile(name, &t)) << name;
        EXPECT_EQ(t.Width(), 800);
        EXPECT_EQ(t.Height(), 600);
    }
    // MainBack: blue grows to the right, green downwards.
    ASSERT_TRUE(graphics().GetTargaFromFile("MainBack", &t));
    EXPECT_EQ(t.PixelColor(799, 599), 0xFFFF80u);
    ASSERT_TRUE(graphics().GetTargaFromFile("RBut0", &t));
    EXPECT_EQ(t.Width(), 100);
}

TEST_F(Graphics, FiveStateSetsFillTheirStates)
{
    for (int i = 0; i < 5; ++i)
        write_picture("Five" + std::to_string(i), 10 + i);
    RecordingDefinition full;
    graphics().LoadButtonDefinition(full, "Five");
    EXPECT_EQ(full.w, 4);
    EXPECT_EQ(full.h, 2);
    const std::map<TGDIButtonState, int> expected = {
        {gbsUp, 10}, {gbsDown, 11}, {gbsHovered, 12}, {gbsDisabled, 13}, {gbsFocused, 14}};
    EXPECT_EQ(full.states, expected);

    write_picture("Some0", 20);
    write_picture("Some4", 24);
    RecordingDefinition some;
    graphics().LoadButtonDefinition(some, "Some");
    EXPECT_EQ(some.states, (std::map<TGDIButtonState, int>{{gbsUp, 20}, {gbsFocused, 24}}));

    // Without "0" the definition keeps its size.
    write_picture("NoUp1", 31);
    RecordingDefinition noUp;
    graphics().LoadButtonDefinition(noUp, "NoUp");
    EXPECT_EQ(noUp.w, 100);
    EXPECT_EQ(noUp.states, (std::map<TGDIButtonState, int>{{gbsDown, 31}}));
}

// Definitions that share a picture set, filled in one scope: each file is read once and
// both get the same pictures; a picture neither place has is looked for once. Outside a
// scope every request reads the file again.
TEST_F(Graphics, OneScopeReadsEachPictureOnce)
{
    for (int i = 0; i < 5; ++i)
        write_picture("Twin" + std::to_string(i), 60 + i);
    const std::string first = graphics().PictureFile("Twin0");
    const std::string missing = graphics().PictureFile("Twin9");
    plat::RecordingFiles files(plat::file_access());
    const plat::ScopedFileAccess scoped(files);
    RecordingDefinition a, b, two;
    {
        const TGraphicsModule::TSharedPictures shared(graphics());
        graphics().LoadButtonDefinition(a, "Twin");
        graphics().LoadButtonDefinition(b, "Twin");
        graphics().LoadTwoStateDefinition(two, "Twin");
        TTarga t;
        EXPECT_FALSE(graphics().GetTargaFromFile("Twin9", &t));
        EXPECT_FALSE(graphics().GetTargaFromFile("Twin9", &t));
        EXPECT_TRUE(t.Empty());
    }
    const std::map<TGDIButtonState, int> expected = {
        {gbsUp, 60}, {gbsDown, 61}, {gbsHovered, 62}, {gbsDisabled, 63}, {gbsFocused, 64}};
    EXPECT_EQ(a.states, expected);
    EXPECT_EQ(b.states, expected);
    EXPECT_EQ(b.w, 4);
    EXPECT_EQ(two.states, (std::map<TGDIButtonState, int>{
                              {gbsUp, 60}, {gbsDisabled, 60}, {gbsHovered, 61}, {gbsDown, 61}, {gbsFocused, 61}}));
    // The picture is opened once and read from there; the missing one is looked for once
    // (its opening fails and the whole-file read says why).
    EXPECT_EQ(files.count("open", first), 1u);
    EXPECT_EQ(files.count("read", first), 0u);
    EXPECT_EQ(files.count("open", missing), 1u);
    EXPECT_EQ(files.count("read", missing), 1u);

    files.clear_calls();
    RecordingDefinition c;
    graphics().LoadButtonDefinition(c, "Twin");
    graphics().LoadButtonDefinition(c, "Twin");
    EXPECT_EQ(files.count("open", first), 2u);
    EXPECT_EQ(c.states, expected);
}

TEST_F(Graphics, TwoStateSets)
{
    write_picture("Two0", 40);
    write_picture("Two1", 41);
    RecordingDefinition both;
    graphics().LoadTwoStateDefinition(both, "Two");
    EXPECT_EQ(both.states, (std::map<TGDIButtonState, int>{
                               {gbsUp, 40}, {gbsDisabled, 40}, {gbsHovered, 41}, {gbsDown, 41}, {gbsFocused, 41}}));
    write_picture("Half0", 50);
    RecordingDefinition half;
    graphics().LoadTwoStateDefinition(half, "Half");
    EXPECT_EQ(half.states, (std::map<TGDIButtonState, int>{{gbsUp, 50}, {gbsDisabled, 50}}));
    // The generated control-key sets.
    RecordingDefinition key;
    graphics().LoadTwoStateDefinition(key, "CoKeN");
    EXPECT_EQ(key.w, 80);
    EXPECT_EQ(key.states.size(), 5u);
}

TEST_F(Graphics, CaptionMarginsAndPictureNamesBelowTheProgram)
{
    RecordingDefinition d;
    d.w = 100;
    d.h = 40;
    TGraphicsModule::SetCaptionMargins(d, 10, 5, 10, 5);
    EXPECT_EQ(d.caption.left, 10);
    EXPECT_EQ(d.caption.top, 5);
    EXPECT_EQ(d.caption.right, 90);
    EXPECT_EQ(d.caption.bottom, 35);

    const std::string folder = fs::weakly_canonical(dir.path()).string();
    EXPECT_EQ(graphics().PictureFolder(), "Bitmaps\\");
    EXPECT_EQ(graphics().PictureFile("EXT0"), folder + "/Bitmaps/EXT0.tga");
    EXPECT_EQ(graphics().PictureFile("..\\..\\..\\etc\\x"), folder + "/etc/x.tga");
}

} // namespace
