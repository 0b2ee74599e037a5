/*
 * Builds small files in memory with avi_file, reads them back and compares each decoded pixel with
 * the value its pattern formula gives. Pattern fills the frames and the first test repeats the
 * formula, so the two must change together. The second test damages one good file at known fields
 * and expects the matching error text, then cuts it at many lengths, where getting through is the
 * check.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "menu/avifile.hpp"

namespace {

using namespace menu::avifile;

// A frame's stored bytes whose every pixel tells its frame, column and row apart.
std::vector<std::uint8_t> Pattern(int w, int h, int bits, int frame)
{
    const std::size_t pitch = avi_pitch(w, bits);
    std::vector<std::uint8_t> rows(pitch * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) // y counts from the bottom as stored
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = rows.data() + static_cast<std::size_t>(y) * pitch;
            if (bits == 8) {
                // The remainder keeps the index within the 16 colours that Sample supplies. Frame
                // 1, column 2, stored row 1 at width 5 gives 7 + 2 + 5 = 14.
                p[x] = static_cast<std::uint8_t>((frame * 7 + x + y * w) % 16);
            } else {
                std::uint8_t* q = p + static_cast<std::size_t>(x) * static_cast<std::size_t>(bits / 8);
                q[0] = static_cast<std::uint8_t>(x * 10), q[1] = static_cast<std::uint8_t>(y * 20),
                q[2] = static_cast<std::uint8_t>(frame * 30);
                // Differs from the 255 that decoding must give, so a decoder copying the stored
                // fourth byte would fail.
                if (bits == 32)
                    q[3] = 7;
            }
        }
    return rows;
}

// The odd width makes rows need padding at 8 bits (5 bytes become 8) and at 24 bits (15 become
// 16), so a reader that ignored the pitch would show up.
AviWriteFields Sample(int bits, bool audio = false, bool index = true)
{
    AviWriteFields f;
    f.width = 5, f.height = 3, f.bitCount = bits, f.rate = 10, f.scale = 1;
    f.audio = audio, f.index = index;
    if (bits == 8)
        for (int i = 0; i < 16; ++i)
            f.colors.push_back({static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i), 9});
    for (int i = 0; i < 4; ++i)
        f.frames.push_back(Pattern(5, 3, bits, i));
    return f;
}

TEST(AviFile, FramesComeBackAsTheGeneratedPatterns)
{
    struct Case {
        int bits;
        bool audio, index;
    };
    for (const Case c : {Case{8, false, true}, Case{24, true, true}, Case{32, false, false}, Case{24, true, false}}) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.audio ? " audio" : "") + (c.index ? " index" : ""));
        const AviWriteFields f = Sample(c.bits, c.audio, c.index);
        const auto file = avi_file(f);
        const AviVideo v = read_avi(file);
        ASSERT_EQ(v.error, AviError::None);
        EXPECT_EQ(v.width, 5);
        EXPECT_EQ(v.height, 3);
        EXPECT_EQ(v.rate / v.scale, 10u);
        EXPECT_EQ(v.length, 4u);
        EXPECT_EQ(v.frame, (std::array<int, 4>{0, 0, 5, 3}));
        ASSERT_EQ(v.frames.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            std::vector<std::uint8_t> px;
            ASSERT_TRUE(decode_frame(v, file, i, px));
            ASSERT_EQ(px.size(), 5u * 3u * 4u);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    const std::uint8_t* p =
                        px.data() + (static_cast<std::size_t>(y) * 5 + static_cast<std::size_t>(x)) * 4;
                    // Pattern counts rows from the bottom, so the top row of the three, y = 0,
                    // must hold the values of stored row 2.
                    const int storedRow = 2 - y; // rows come back from the top
                    std::array<std::uint8_t, 4> want{};
                    if (c.bits == 8) {
                        const auto& col =
                            f.colors[static_cast<std::size_t>((static_cast<int>(i) * 7 + x + storedRow * 5) % 16)];
                        want = {col[0], col[1], col[2], 255};
                    } else {
                        want = {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(storedRow * 20),
                                static_cast<std::uint8_t>(i * 30), 255};
                    }
                    ASSERT_EQ((std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]}), want)
                        << x << "," << y << " frame " << i;
                }
        }
        // Index 4 is one past the last frame; the refusal must leave the caller's buffer
        // untouched.
        std::vector<std::uint8_t> keep{1, 2, 3};
        EXPECT_FALSE(decode_frame(v, file, 4, keep));
        EXPECT_EQ(keep, (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

// Offset of the first occurrence of a four-letter tag.
std::size_t Find(const std::vector<std::uint8_t>& b, const char* tag)
{
    for (std::size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(i)))
            return i;
    // The failure is recorded but does not stop the test, so callers go on with offset 0.
    ADD_FAILURE() << "no " << tag;
    return 0;
}

TEST(AviFile, CutAndDamagedFilesGiveTheirTextNeverACrash)
{
    const auto good = avi_file(Sample(24, true));
    // Returns a copy of the good file with bytes overwritten `off` bytes from the tag's first
    // occurrence. An offset of -4 wraps as unsigned, and the addition wraps it back to the size
    // field just before the tag.
    const auto patched = [&](const char* tag, std::size_t off, std::vector<std::uint8_t> with) {
        auto b = good;
        const std::size_t at = Find(b, tag) + off;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    AviWriteFields rle = Sample(24);
    rle.compression = 1;
    // Only the declared bit count changes; the frames keep their 24-bit bytes, which does not
    // matter because the format is refused before any frame is looked at.
    AviWriteFields sixteen = Sample(24);
    sixteen.bitCount = 16;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // Offset 4 from a chunk's id is its size, and offset 12 from `strf` is the width. The huge
    // width is 0x00FFFFFF = 16777215, which at 3 rows of 4-byte pixels exceeds kMaxFrameBytes. The
    // cut 8 bytes before `movi` removes the whole list header, so the headers still read well and
    // only the frame list is absent.
    const std::vector<Case> cases = {
        {"empty", {}, "AVIFileOpen Error on m.avi."},
        {"a wave", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "AVIFileOpen Error on m.avi."},
        {"cut in the headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 100),
         "AVIFileOpen Error on m.avi."},
        {"no frame list",
         std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(Find(good, "movi") - 8)),
         "AVIFileOpen Error on m.avi."},
        {"a list longer than the file", patched("hdrl", -4, {0xFF, 0xFF, 0xFF, 0x7F}), "AVIFileOpen Error on m.avi."},
        {"a short stream header", patched("strh", 4, {8, 0, 0, 0}), "AVIFileOpen Error on m.avi."},
        {"a huge frame", patched("strf", 12, {0xFF, 0xFF, 0xFF, 0}), "AVIFileOpen Error on m.avi."},
        {"audio only", patched("vids", 0, {'t', 'x', 't', 's'}), "AVIFileGetStream Error in m.avi."},
        {"compressed frames", avi_file(rle), "No decompressor found for AVI file: m.avi."},
        {"16-bit frames", avi_file(sixteen), "No decompressor found for AVI file: m.avi."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AviVideo v = read_avi(c.bytes);
        EXPECT_EQ(error_text(v.error, "m.avi"), c.text);
        std::vector<std::uint8_t> px;
        EXPECT_FALSE(decode_frame(v, c.bytes, 0, px));
    }

    // Every cut of a good file reads or fails cleanly; a frame cut short is not decoded.
    for (std::size_t n = 0; n < good.size(); n += 3) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        const AviVideo v = read_avi(cut);
        std::vector<std::uint8_t> px;
        // The results are ignored on purpose, as some cuts still read: one that leaves fewer than
        // 8 bytes of the index chunk counts as a whole file.
        for (std::size_t i = 0; i < v.frames.size(); ++i)
            decode_frame(v, cut, i, px);
    }
    // The chunk's own size says 8, so the container is consistent and reading succeeds; only
    // decoding compares it with the 16 * 3 bytes needed, and the frame before it still decodes.
    AviWriteFields cutFrame = Sample(24);
    cutFrame.frames[1].resize(8); // 8 bytes of a 48-byte frame
    const auto shortFrame = avi_file(cutFrame);
    const AviVideo v = read_avi(shortFrame);
    ASSERT_EQ(v.error, AviError::None);
    std::vector<std::uint8_t> px;
    EXPECT_TRUE(decode_frame(v, shortFrame, 0, px));
    EXPECT_FALSE(decode_frame(v, shortFrame, 1, px));
}

} // namespace
