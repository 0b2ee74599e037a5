/*
 * Tests the QAD and AVI loaders and the factory that shares them, on small files that each test
 * writes itself. Pictures and videos are painted so that a pixel's colour tells its column, row
 * and frame; the checks compute the same colour again and so prove which part of which file a
 * loader returned. Refusals are checked by the text of the raised assertion. Whatever a test
 * leaves in the finalization list is run after it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "menu/animloader.hpp"
#include "menu/avifile.hpp"
#include "menu/picfiles.hpp"
#include "menu/targa.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
using testsupport::raised_text;
using testsupport::write_text;

// A 24-bit bitmap whose pixel x, y is red x % 256, green x / 256, blue y.
void WriteRamp(const std::string& name, int w, int h)
{
    TDIB d;
    d.SetSize(w, h, 24);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = d.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Pixel bytes lie blue, green, red, so x 299, y 49 is stored as 49, 1, 43. The row
            // number has a single byte and would wrap from y 256 on.
            row[x * 3 + 0] = static_cast<std::uint8_t>(y);
            row[x * 3 + 1] = static_cast<std::uint8_t>(x / 256);
            row[x * 3 + 2] = static_cast<std::uint8_t>(x % 256);
        }
    }
    d.SaveToFile(name);
}

// Must mirror what WriteRamp stores: Ramp(299, 49) is 43 in red, 1 in green and 49 in blue,
// 0x0031012B. Two bytes for x keep columns beyond 255 distinct, which the 300-pixel strips need.
std::uint32_t Ramp(int x, int y) // as PixelColor answers: 0x00BBGGRR
{
    return static_cast<std::uint32_t>(x % 256) | (static_cast<std::uint32_t>(x / 256) << 8) |
           (static_cast<std::uint32_t>(y) << 16);
}

class Loaders : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so finalizers still find the scratch folder
    // in place.
    void TearDown() override { dsk::TFinalizationList::Finalize(); }
    testsupport::ScratchDir dir;
};

TEST_F(Loaders, QadPropertiesAndStripSlots)
{
    write_text("one.qad", "[Frames]\n0=one.bmp\n");
    WriteRamp("one.bmp", 2, 2);
    WriteRamp("s300.bmp", 300, 50);
    WriteRamp("s301.bmp", 301, 50);
    for (const char* strip : {"s300.bmp", "s301.bmp"})
        write_text(std::string(strip) + ".qad", std::string("[Properties]\nFrameCount=4\nFramesPerSecond=10\n"
                                                            "FrameWidth=75\nFrameHeight=50\n[Frames]\n0=") +
                                                    strip + "\n");

    // Without a [Properties] section the defaults apply: a strip of one 1x1 frame at 1 frame per
    // second. The size is not taken from the picture, which is 2x2.
    TQuorQADLoader one("one.qad");
    const TQuorAnimationProperties& p = one.Properties();
    EXPECT_EQ(p.FrameCount, 1u);
    EXPECT_EQ(p.FramesPerSecond, 1);
    EXPECT_EQ(p.FrameWidth, 1);
    EXPECT_EQ(p.FrameHeight, 1);
    EXPECT_FALSE(p.Loop.HasLoop);
    EXPECT_EQ(p.Loop.LoopEndIndex, 0);
    EXPECT_TRUE(one.IsStrip());
    EXPECT_EQ(one.GetFrame(0).Width(), 1);

    // Both strips give 75-pixel slots; frame 3 is x 225 to 299, so the 301st column of
    // the wider strip is never shown.
    for (const char* qad : {"s300.bmp.qad", "s301.bmp.qad"}) {
        SCOPED_TRACE(qad);
        TQuorQADLoader l(qad);
        TDIB& f = l.GetFrame(3);
        ASSERT_EQ(f.Width(), 75);
        ASSERT_EQ(f.Height(), 50);
        EXPECT_EQ(f.BitCount(), 24);
        // Slot 3 starts at strip column 3 * 75 = 225, so its pixel 74 is column 299.
        EXPECT_EQ(f.PixelColor(0, 0), Ramp(225, 0));
        EXPECT_EQ(f.PixelColor(74, 49), Ramp(299, 49));
        // Column 75 + 10 = 85 of the strip.
        EXPECT_EQ(l.GetFrame(1).PixelColor(10, 5), Ramp(85, 5));
        // With FrameCount 4 the last valid index is 3; the spare column of the wider strip does
        // not make a fifth frame.
        EXPECT_NE(raised_text<dsk::EAssertionFailed>([&] { l.GetFrame(4); }).find("QAD Frame index error"),
                  std::string::npos);
    }
}

TEST_F(Loaders, QadRefusals)
{
    WriteRamp("f.bmp", 4, 4);
    // The file has to exist, because a frame file that is absent is already refused on opening and
    // the extension check in GetFrame would not be reached.
    write_text("f.png", "not a picture");
    struct Case {
        const char* qad;
        std::string text;
    };
    // A frame counts as missing both when its key is absent and when its value is empty. The last
    // case leaves out [Properties], so the missing picture is the only thing to refuse.
    const Case cases[] = {
        {"[Properties]\nAnimationType=0\nFrameCount=3\n[Frames]\n0=f.bmp\n2=f.bmp\n", "QAD File: Missing frame 1"},
        {"[Properties]\nAnimationType=0\nFrameCount=2\n[Frames]\n0=f.bmp\n1=\n", "QAD File: Missing frame 1"},
        {"[Properties]\nFrameCount=0\n[Frames]\n0=f.bmp\n", "QAD File: FrameCount must be 1 or more"},
        {"[Properties]\nFrameCount=-3\n[Frames]\n0=f.bmp\n", "QAD File: FrameCount must be 1 or more"},
        {"[Frames]\n0=gone.bmp\n", "gone.bmp\" not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qad);
        write_text("bad.qad", c.qad);
        const std::string text = raised_text<dsk::EAssertionFailed>([] { TQuorQADLoader l("bad.qad"); });
        // A find result of 0 means the text starts with the method's name; the file name or reason
        // may follow anywhere after it.
        EXPECT_EQ(text.rfind("TQuorQADLoader.Open: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
    EXPECT_NE(
        raised_text<dsk::EAssertionFailed>([] { TQuorQADLoader l("none.qad"); }).find(" File \"none.qad\" not found"),
        std::string::npos);
    // An unknown picture extension is refused when the frame is asked for.
    write_text("png.qad", "[Frames]\n0=f.png\n");
    TQuorQADLoader png("png.qad");
    EXPECT_EQ(raised_text<dsk::EAssertionFailed>([&] { png.GetFrame(0); }),
              "TQuorQADLoader.LoadPicture:  Unhandled case-part");
}

TEST_F(Loaders, QadFolderRulesAndSeparateFrames)
{
    namespace fs = std::filesystem;
    fs::create_directories("anim");
    fs::create_directories("pics");
    // Bare names lie beside the QAD file; names with a folder are relative to the current
    // folder. A Targa frame keeps its size, bit count and alpha.
    const std::vector<std::uint8_t> bgra{1, 2, 3, 77, 4, 5, 6, 88};
    testsupport::write_bytes("anim/a.tga", picfiles::targa_file(2, 1, 32, bgra, true, false));
    WriteRamp("pics/b.bmp", 3, 2);
    // The upper-case A.TGA must still find a.tga, and the backslash must work as a folder
    // separator. AnimationType=2 gives each frame its own file instead of a slot in a strip.
    write_text("anim/sep.qad", "[Properties]\nAnimationType=2\nFrameCount=2\n[Frames]\n0=A.TGA\n1=pics\\b.bmp\n");
    TQuorQADLoader l("anim/sep.qad");
    EXPECT_FALSE(l.IsStrip());
    TDIB& a = l.GetFrame(0);
    EXPECT_EQ(a.Width(), 2);
    EXPECT_EQ(a.BitCount(), 32);
    // Alpha is the top byte of a 32-bit pixel; the second pixel's fourth byte above is 88.
    EXPECT_EQ(a.Pixels(1, 0) >> 24, 88u);
    TDIB& b = l.GetFrame(1);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.PixelColor(2, 1), Ramp(2, 1));
    // A frame file that vanished gives an empty picture.
    fs::remove("pics/b.bmp");
    // Frame 1 was already read once above, so the empty answer also shows that GetFrame goes back
    // to the file instead of keeping the picture.
    EXPECT_TRUE(l.GetFrame(1).Empty());
    // The same bare name from another folder is not found.
    write_text("other.qad", "[Frames]\n0=a.tga\n");
    EXPECT_NE(raised_text<dsk::EAssertionFailed>([] { TQuorQADLoader o("other.qad"); }).find("not found"),
              std::string::npos);
}

TEST_F(Loaders, FactorySharesUntilTheFileChanges)
{
    namespace fs = std::filesystem;
    WriteRamp("f.bmp", 4, 4);
    write_text("a.qad", "[Frames]\n0=f.bmp\n");
    auto& factory = TQuorAnimationLoaderFactory::Instance();
    TQuorAnimationLoader* first = factory.GetLoader("a.qad");
    // File names match without regard to case. Each GetLoader call counts as one more user, so
    // after these three calls one loader needs three releases.
    EXPECT_EQ(factory.GetLoader("A.QAD"), first);
    EXPECT_EQ(factory.GetLoader("a.qad"), first);
    EXPECT_EQ(factory.Count(), 1u);
    // The file's time is part of the match. It is moved by whole seconds so that the change shows
    // even where file times are coarse.
    fs::last_write_time("a.qad", fs::last_write_time("a.qad") + std::chrono::seconds(5));
    TQuorAnimationLoader* second = factory.GetLoader("a.qad");
    EXPECT_NE(second, first);
    // The old loader stays beside the new one because its three users still hold it.
    EXPECT_EQ(factory.Count(), 2u);
    // Three users of the first: it goes with the last release.
    factory.ReleaseLoader(first);
    factory.ReleaseLoader(first);
    EXPECT_EQ(factory.Count(), 2u);
    factory.ReleaseLoader(first);
    EXPECT_EQ(factory.Count(), 1u);
    factory.ReleaseLoader(first); // no longer held: ignored
    EXPECT_EQ(factory.Count(), 1u);
    write_text("x.gif", "");
    EXPECT_EQ(raised_text<dsk::EAssertionFailed>([&] { factory.GetLoader("x.gif"); }),
              "TQuorAnimationLoaderFactory.SelectAnimationLoader:  Unhandled case-part");
    // A refused file adds no entry; the one left is the second loader, which still has its user.
    EXPECT_EQ(factory.Count(), 1u);
}

// A video whose frame i has pixel x, y = (blue i*40 + x, green y, red 7) as stored.
avifile::AviWriteFields Video(int bits)
{
    avifile::AviWriteFields f;
    f.width = 6, f.height = 3, f.bitCount = bits, f.scale = 2, f.rate = 25;
    // Only the 8-bit video has a palette. Entry v is blue v, green 255 - v, red 9, so a loader
    // that skipped the lookup would give other colours.
    if (bits == 8)
        for (int i = 0; i < 256; ++i)
            f.colors.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 9});
    const std::size_t pitch = avifile::avi_pitch(f.width, bits);
    for (int i = 0; i < 4; ++i) {
        std::vector<std::uint8_t> rows(pitch * 3);
        for (int y = 0; y < 3; ++y) // stored from the bottom
            for (int x = 0; x < 6; ++x) {
                // Row y goes to stored row 2 - y, so the top row 0 is written last. Rows are
                // stepped by the pitch, which can be longer than the pixels' own bytes.
                std::uint8_t* p = rows.data() + static_cast<std::size_t>(2 - y) * pitch;
                // Frame 2, pixel 4, 1 gives 80 + 12 + 1 = 93. The largest value is 120 + 15 + 2 =
                // 137, so nothing wraps in the byte.
                const auto v = static_cast<std::uint8_t>(i * 40 + x * 3 + y);
                if (bits == 8) {
                    p[x] = v;
                } else {
                    // The step is 3 or 4 bytes a pixel; the fourth byte of a 32-bit pixel stays 0.
                    p[x * (bits / 8) + 0] = v;
                    p[x * (bits / 8) + 1] = static_cast<std::uint8_t>(y);
                    p[x * (bits / 8) + 2] = 7;
                }
            }
        f.frames.push_back(std::move(rows));
    }
    return f;
}

TEST_F(Loaders, AviPropertiesAndFrames)
{
    for (int bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        const std::string name = "v" + std::to_string(bits) + ".avi";
        testsupport::write_bytes(name, avifile::avi_file(Video(bits)));
        TQuorAVILoader l(name);
        const TQuorAnimationProperties& p = l.Properties();
        EXPECT_EQ(p.FrameCount, 4u);
        EXPECT_EQ(p.FramesPerSecond, 12); // 25 / 2 in whole frames
        EXPECT_EQ(p.FrameWidth, 6);
        EXPECT_EQ(p.FrameHeight, 3);
        // The loop end is the index of the last frame, 4 - 1.
        EXPECT_EQ(p.Loop.LoopEndIndex, 3);
        for (std::uint32_t i = 0; i < 4; ++i) {
            TDIB& f = l.GetFrame(i);
            // Each stored depth is handed out as 24-bit, so the same colour check serves all
            // three.
            ASSERT_EQ(f.BitCount(), 24);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 6; ++x) {
                    const auto v = static_cast<std::uint32_t>(i * 40 + x * 3 + y);
                    // For frame 3, pixel 5, 2, v is 137: the 8-bit video gives red 9, green 118,
                    // blue 137 through the palette, the others red 7, green 2, blue 137.
                    const std::uint32_t want =
                        bits == 8 ? (9u | ((255u - v) << 8) | (v << 16)) : (7u | (std::uint32_t(y) << 8) | (v << 16));
                    ASSERT_EQ(f.PixelColor(x, y), want) << i << " " << x << "," << y;
                }
        }
        EXPECT_NE(raised_text<dsk::EAssertionFailed>([&] { l.GetFrame(4); }).find("AVI Frame index error"),
                  std::string::npos);
    }
}

TEST_F(Loaders, AviRefusals)
{
    // Starts like a video but has no valid structure behind it; it must give the same error as a
    // file that is absent.
    write_text("text.avi", "RIFF but not really");
    auto compressed = Video(24);
    // The code is stored little-endian, so the letter M is the lowest byte. Only the header
    // changes; the frame bytes remain those of the plain video.
    compressed.compression = 0x47504A4D; // "MJPG"
    testsupport::write_bytes("mjpg.avi", avifile::avi_file(compressed));
    struct Case {
        const char* file;
        std::string text;
    };
    const Case cases[] = {
        {"text.avi", "TQuorAVILoader.Open: AVIFileOpen Error on text.avi."},
        {"gone.avi", "TQuorAVILoader.Open: AVIFileOpen Error on gone.avi."},
        {"mjpg.avi", "TQuorAVILoader.Open: No decompressor found for AVI file: mjpg.avi."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised_text<dsk::EAssertionFailed>([&] { TQuorAVILoader l(c.file); }), c.text);
}

} // namespace
