/*
 * Packs small item lists in memory and takes the results apart with a plain byte reader and zlib,
 * so a mistake in the layout cannot be hidden by a matching one in a container reader. Further
 * cases cover an empty list, refused names and the way from a folder to written files. Expected
 * sizes and bytes are spelled out, so a change of format has to be made here too.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "plat/bytes.hpp"
#include "respack/respack.hpp"
#include "testsupport/testsupport.hpp"

using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Unpacks one stream and expects exactly `size` bytes. `got` goes in as the capacity and comes
// back as the length: a longer stream fails the Z_OK check, a shorter one the comparison after it.
Bytes inflate_all(std::span<const std::uint8_t> stream, std::size_t size)
{
    Bytes out(size);
    uLongf got = static_cast<uLongf>(size);
    // An empty vector's data() may be null, so zlib is given a spare byte to point at instead.
    Bytes dummy(1);
    EXPECT_EQ(
        uncompress(out.empty() ? dummy.data() : out.data(), &got, stream.data(), static_cast<uLong>(stream.size())),
        Z_OK);
    EXPECT_EQ(got, size);
    return out;
}

} // namespace

// The three files field by field, read independently of the container reader.
TEST(Respack, WritesTheLayoutTheReaderExpects)
{
    // The second name fills its field and leaves no padding; the third item has no data but must
    // still get a size and a stream.
    const std::vector<respack::Item> items = {
        {"First.TXT", text("hello, container")}, {"exactly_twenty_chars", text("20")}, {"empty", {}}};
    const respack::Container c = respack::pack(items);

    plat::ByteReader ind(c.ind.data(), c.ind.size());
    EXPECT_EQ(ind.u16(), 0);
    std::vector<std::uint32_t> offsets;
    for (const auto& item : items) {
        const auto name = ind.take(20);
        // Stops here on a short index, before the name's bytes are used.
        ASSERT_TRUE(ind.ok());
        EXPECT_EQ(std::string(name.begin(), name.begin() + static_cast<long>(item.name.size())), item.name);
        for (std::size_t i = item.name.size(); i < 20; ++i)
            EXPECT_EQ(name[i], 0);
        offsets.push_back(ind.u32());
    }
    EXPECT_TRUE(ind.ok() && ind.at_end());
    EXPECT_EQ(offsets.front(), 0u);

    plat::ByteReader chk(c.chk.data(), c.chk.size());
    EXPECT_EQ(chk.u16(), respack::kCheckVersion);
    EXPECT_EQ(chk.i32(), 3);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].name);
        // The index stores no lengths, so an item ends where the next begins, and the last at the
        // end of the data. The reader below is given only the bytes up to that end, so it cannot
        // run into the next item.
        const std::size_t end = i + 1 < items.size() ? offsets[i + 1] : c.img.size();
        ASSERT_LT(offsets[i], end); // sorted by offset
        plat::ByteReader img(c.img.data(), end);
        ASSERT_TRUE(img.seek(offsets[i]));
        EXPECT_EQ(img.u32(), items[i].data.size());
        const auto stream = img.take(end - offsets[i] - 4);
        ASSERT_GE(stream.size(), 2u);
        EXPECT_EQ(stream[0] & 0x0F, 8);                   // zlib header: deflate ...
        // The first two bytes, high byte first, must divide by 31: 78 DA is 30938 = 31 * 998.
        EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0); // ... with a valid check
        EXPECT_EQ(inflate_all(stream, items[i].data.size()), items[i].data);

        // Starting from 0 equals the seed pack() gets from zlib with a null buffer.
        const auto crc = crc32(0L, items[i].data.data(), static_cast<uInt>(items[i].data.size()));
        EXPECT_EQ(chk.u32(), static_cast<std::uint32_t>(crc));
        EXPECT_EQ(chk.u32(), items[i].data.size());
    }
    EXPECT_TRUE(chk.ok() && chk.at_end());
    EXPECT_EQ(respack::pack(items).img, c.img); // the same bytes every time
}

TEST(Respack, EmptyListGivesHeadersOnly)
{
    const respack::Container c = respack::pack({});
    EXPECT_EQ(c.ind, Bytes({0, 0}));
    EXPECT_TRUE(c.img.empty());
    // Version 2 in two bytes, low byte first, then the count 0 in four.
    EXPECT_EQ(c.chk, Bytes({2, 0, 0, 0, 0, 0}));
}

TEST(Respack, RefusesNamesTheReaderCannotServe)
{
    // The zero-byte name is built with its length, 3; without it the string would end at "a" and
    // be accepted.
    const struct {
        const char* what;
        std::vector<respack::Item> items;
    } cases[] = {
        {"empty name", {{"", text("x")}}},
        {"21 characters", {{"twenty_one_characters", text("x")}}},
        {"zero byte", {{std::string("a\0b", 3), text("x")}}},
        {"same name in another case", {{"Twin", text("1")}, {"tWIN", text("2")}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        EXPECT_THROW(respack::pack(tc.items), std::invalid_argument);
    }
}

TEST(Respack, PacksAFolderByNameAndReplacesTheExtension)
{
    testsupport::ScratchDir dir;
    // The files are made out of order, and "C" (67) must come before "a" (97), which a sort blind
    // to case would put last.
    std::filesystem::create_directories("in/sub");
    testsupport::write_text("in/b.txt", "bee");
    testsupport::write_text("in/a.txt", "ay");
    testsupport::write_text("in/C.txt", "sea");
    testsupport::write_text("in/sub/skipped.txt", "folders are not packed");

    const auto items = respack::items_from_folder("in");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "C.txt");
    EXPECT_EQ(items[1].name, "a.txt");
    EXPECT_EQ(items[2].name, "b.txt");
    EXPECT_EQ(items[2].data, text("bee"));

    std::filesystem::create_directories("out");
    respack::write_container("out/game.dat", respack::pack(items));
    for (const char* f : {"out/game.IMG", "out/game.IND", "out/game.CHK"})
        EXPECT_TRUE(std::filesystem::is_regular_file(f)) << f;
    // Each record takes 20 bytes of name and 4 of offset, so three give 2 + 72 = 74.
    EXPECT_EQ(testsupport::read_bytes("out/game.IND").size(), 2u + 3 * 24);

    EXPECT_THROW(respack::items_from_files({"in/missing.txt"}), std::runtime_error);
}
