/*
 * Tests the resource-file functions from packing to reading: containers are built with the packer,
 * registered, and their items opened and read through handles. The table of registered containers
 * belongs to the whole process, so the fixture empties it around each test. Handles point into
 * that table and must not be used after xvga_exit_fileio. A handle stands for a container and not
 * for an item, so several tests check what one open does to handles taken earlier.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "respack/respack.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

using testsupport::ScratchDir;
using Bytes = std::vector<std::uint8_t>;

namespace {

// TResResult values, as the callers of these functions see them.
constexpr int kOk = 0, kCouldNotRead = 3, kImgNotOpened = 9, kEndOfItem = 10, kFileNotFound = 16;

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Bytes that deflate cannot shrink much, so the packed item is large too.
Bytes noise(std::size_t n, std::uint32_t seed)
{
    // A xorshift generator: the same seed gives the same bytes, so a test can build the expected
    // data again instead of keeping it. The seed must not be 0, which would give only zeros. Seed
    // 1 turns x into 0x42021, so the first byte is 0x21.
    Bytes out(n);
    std::uint32_t x = seed;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return out;
}

// The base is a path without extension; the container's files get theirs in upper case, as in
// nochk.CHK and d.IMG below.
void pack_to(const std::string& base, const std::vector<respack::Item>& items)
{
    respack::write_container(base, respack::pack(items));
}

// Reads the whole item as one element, so the position must be at the start, as it is just after
// opening. The length of -1 for a null handle becomes 0, which gives an empty result.
Bytes read_all(XvgaHandle h)
{
    Bytes out(static_cast<std::size_t>(std::max(xvga_src_filelength(h), 0)));
    // An element size of 0 is refused, so an empty item is not read.
    if (!out.empty()) {
        EXPECT_EQ(xvga_src_fread(h, out.data(), static_cast<int>(out.size()), 1), kOk);
    }
    return out;
}

// Emptying the table before a test as well keeps it independent of whatever ran earlier in the
// process. TearDown runs before the members are destroyed, so the containers go before the scratch
// folder does.
class FileIo : public ::testing::Test {
protected:
    void SetUp() override { xvga_exit_fileio(); }
    void TearDown() override { xvga_exit_fileio(); }
    ScratchDir dir;
};

} // namespace

TEST_F(FileIo, PackOpenReadGivesEveryItemBackByteForByte)
{
    const std::vector<respack::Item> items = {
        {"readme.txt", text("A small text item.\r\n")},
        {"empty.bin", {}},
        {"one_mebibyte.raw", noise(1u << 20, 12345)},
        {"Exactly_20_chars.tga", noise(300, 7)},
        {"zeros.bin", Bytes(70000, 0)},
    };
    // Guards the fixed text: if someone edits the name, the test would no longer cover one of
    // exactly 20 characters.
    ASSERT_EQ(items[3].name.size(), 20u);
    // Packed as Res/PACK but registered as res/pack, so the case of folder and file names must not
    // matter.
    pack_to("Res/PACK", items);
    ASSERT_TRUE(xvga_init_fileio("res/pack.ind", "res/pack.img"));

    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        std::string shouted = item.name;
        for (auto& c : shouted)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(xvga_file_exist(shouted.c_str()), 1);
        XvgaHandle h = xvga_src_fopen(shouted.c_str());
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(xvga_src_filelength(h), static_cast<int>(item.data.size()));
        Bytes out(item.data.size());
        // Reads elements of one byte, so the empty item asks for 0 elements and still gives kOk;
        // read_all's single element of size 0 would be refused.
        EXPECT_EQ(xvga_src_fread(h, out.data(), 1, static_cast<int>(out.size())), kOk);
        EXPECT_TRUE(out == item.data);
        std::uint8_t extra = 0;
        EXPECT_EQ(xvga_src_fread(h, &extra, 1, 1), kEndOfItem);
        xvga_src_fclose(h);
    }
    // One character short of a stored name: a matching beginning is not enough.
    EXPECT_EQ(xvga_file_exist("Exactly_20_chars.tg"), 0);
    EXPECT_EQ(xvga_file_exist("missing"), 0);
    EXPECT_EQ(xvga_src_fopen("missing"), nullptr);
}

TEST_F(FileIo, HandlesOfOneContainerShareItsCurrentItem)
{
    pack_to("a", {{"first", text("AAAAAAAA")}, {"second", text("BBBB")}});
    pack_to("b", {{"third", text("CC")}});
    ASSERT_TRUE(xvga_init_fileio("a.ind", "a.img"));
    ASSERT_TRUE(xvga_init_fileio("b.ind", "b.img"));

    XvgaHandle h1 = xvga_src_fopen("first");
    ASSERT_NE(h1, nullptr);
    char c = 0;
    // Moves the position to 1, so that the full read of the second item below proves that opening
    // resets it.
    EXPECT_EQ(xvga_src_fread(h1, &c, 1, 1), kOk);
    XvgaHandle h2 = xvga_src_fopen("SECOND");
    XvgaHandle h3 = xvga_src_fopen("third");
    EXPECT_EQ(h1, h2); // the handle is the container
    EXPECT_NE(h1, h3);
    // The second item replaced the first under both handles, from its start.
    EXPECT_EQ(xvga_src_filelength(h1), 4);
    EXPECT_EQ(read_all(h1), text("BBBB"));
    EXPECT_EQ(read_all(h3), text("CC"));

    // Closing through one handle closes it for all of them.
    xvga_src_fclose(h2);
    // Uses h1 although h2 was closed, since both are the same container.
    EXPECT_EQ(xvga_src_fread(h1, &c, 1, 1), kImgNotOpened);
    EXPECT_EQ(xvga_src_fseek(h1, 0, 0), kImgNotOpened);
    EXPECT_EQ(xvga_src_filelength(h1), 0);
    EXPECT_EQ(xvga_src_fgetc(h1), 255);
    xvga_src_fclose(h1); // closing again does nothing
}

TEST_F(FileIo, NullHandleResults)
{
    char c = 0;
    EXPECT_EQ(xvga_src_fread(nullptr, &c, 1, 1), kFileNotFound);
    EXPECT_EQ(xvga_src_fseek(nullptr, 0, 0), kFileNotFound);
    EXPECT_EQ(xvga_src_filelength(nullptr), -1);
    EXPECT_EQ(xvga_src_fgetc(nullptr), 255);
    xvga_src_fclose(nullptr);
    EXPECT_EQ(xvga_file_exist(nullptr), 0);
    EXPECT_EQ(xvga_src_fopen(nullptr), nullptr);
    // Refused before a slot is taken, so nothing is registered.
    EXPECT_FALSE(xvga_init_fileio("x.ind", nullptr));
}

TEST_F(FileIo, ReadSeekAndGetcThroughAHandle)
{
    Bytes data = text("0123456789");
    data.push_back(255);
    data.push_back(7);
    pack_to("p", {{"item", data}, {"sixty", noise(60, 3)}});
    ASSERT_TRUE(xvga_init_fileio("p.ind", "p.img"));

    XvgaHandle h = xvga_src_fopen("item");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(xvga_src_fgetc(h), '0');
    EXPECT_EQ(xvga_src_fgetc(h), '1');
    // The item has 12 bytes, so 2 before the end is position 10, the byte of 255.
    EXPECT_EQ(xvga_src_fseek(h, -2, 2), kOk);
    EXPECT_EQ(xvga_src_fgetc(h), 255); // a data byte of 255 ...
    EXPECT_EQ(xvga_src_fgetc(h), 7);
    EXPECT_EQ(xvga_src_fgetc(h), 255); // ... and the end look the same
    // Seeking to the end reports kEndOfItem, and a seek back from there works as usual.
    EXPECT_EQ(xvga_src_fseek(h, 0, 2), kEndOfItem);
    EXPECT_EQ(xvga_src_fseek(h, 3, 0), kOk);
    char buf[4] = {};
    EXPECT_EQ(xvga_src_fread(h, buf, 2, 2), kOk);
    EXPECT_EQ(std::string(buf, 4), "3456");
    // An element size of 0 is an error, even though there are bytes left to read.
    EXPECT_EQ(xvga_src_fread(h, buf, 0, 1), kCouldNotRead);

    // 100 bytes asked with 60 left: nothing copied.
    XvgaHandle s = xvga_src_fopen("sixty");
    // Both items lie in one container, so h now reads "sixty" as well.
    ASSERT_EQ(s, h);
    Bytes big(100, 0xAA);
    EXPECT_EQ(xvga_src_fread(s, big.data(), 100, 1), kEndOfItem);
    EXPECT_EQ(big, Bytes(100, 0xAA));
    // Succeeds only because the refused read before it left the position at 0.
    EXPECT_EQ(xvga_src_fread(s, big.data(), 60, 1), kOk);
    EXPECT_TRUE(std::equal(big.begin(), big.begin() + 60, noise(60, 3).begin()));
}

TEST_F(FileIo, RegistrationOrderAndResults)
{
    // The two names differ only in case, so they count as the same name and the order of
    // registration decides.
    pack_to("one", {{"shared", text("from one")}, {"only_one", text("1")}});
    pack_to("two", {{"SHARED", text("from two")}, {"only_two", text("2")}});
    pack_to("nochk", {{"loose", text("no check file")}});
    std::filesystem::remove("nochk.CHK");

    ASSERT_TRUE(xvga_init_fileio("one.ind", "one.img"));
    ASSERT_TRUE(xvga_init_fileio("two.ind", "two.img"));
    EXPECT_EQ(read_all(xvga_src_fopen("shared")), text("from one")); // the earlier slot wins
    EXPECT_EQ(read_all(xvga_src_fopen("only_two")), text("2"));

    // Without a check file the result is false, but the container is registered.
    EXPECT_FALSE(xvga_init_fileio("nochk.ind", "nochk.img"));
    EXPECT_EQ(xvga_file_exist("LOOSE"), 1);
    EXPECT_EQ(read_all(xvga_src_fopen("loose")), text("no check file"));

    // Not even an index: false, and nothing to find.
    EXPECT_FALSE(xvga_init_fileio("none.ind", "none.img"));

    // The same container twice takes two slots; its names come from the first.
    XvgaHandle first = xvga_src_fopen("only_one");
    // The empty index name shows that only the data name matters.
    ASSERT_TRUE(xvga_init_fileio("", "one.img"));
    // The search stops at the first slot that holds the name, so the second copy is never reached.
    EXPECT_EQ(xvga_src_fopen("only_one"), first);

    xvga_exit_fileio();
    EXPECT_EQ(xvga_file_exist("shared"), 0);
    EXPECT_EQ(xvga_src_fopen("shared"), nullptr);
    // With the table emptied, "two" takes the first slot and its item is no longer hidden by the
    // one from "one".
    ASSERT_TRUE(xvga_init_fileio("two.ind", "two.img"));
    EXPECT_EQ(read_all(xvga_src_fopen("shared")), text("from two"));
}

TEST_F(FileIo, TheTableHolds1024Containers)
{
    pack_to("small", {{"s", text("s")}});
    pack_to("extra", {{"e", text("e")}});
    // The same container each time is enough, since the limit counts slots and not different
    // containers.
    for (int i = 0; i < kXvgaMaxContainers; ++i)
        ASSERT_TRUE(xvga_init_fileio("small.ind", "small.img")) << i;
    EXPECT_FALSE(xvga_init_fileio("extra.ind", "extra.img"));
    EXPECT_EQ(xvga_file_exist("e"), 0);
    xvga_exit_fileio();
    // The same call as the refused one now works, so it was the full table that refused it and not
    // the container.
    EXPECT_TRUE(xvga_init_fileio("extra.ind", "extra.img"));
    EXPECT_EQ(xvga_file_exist("e"), 1);
}

TEST_F(FileIo, ItemThatCannotBeUnpackedGivesAHandleWithoutItem)
{
    pack_to("d", {{"good", text("good item")}, {"bad", text("this one is damaged")}});
    auto img = testsupport::read_bytes("d.IMG");
    // "bad" is packed last, so cutting 3 bytes from the end leaves "good" whole.
    img.resize(img.size() - 3); // the last item's stream loses its end
    testsupport::write_bytes("d.IMG", img);
    // Registering succeeds all the same; the damage shows only when the item is opened.
    ASSERT_TRUE(xvga_init_fileio("d.ind", "d.img"));

    XvgaHandle h = xvga_src_fopen("bad");
    // The handle is not null because the name was found, even though unpacking failed; callers
    // learn of it from the length of 0 or from the reads.
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(xvga_src_filelength(h), 0);
    char c = 0;
    EXPECT_EQ(xvga_src_fread(h, &c, 1, 1), kImgNotOpened);
    EXPECT_EQ(read_all(xvga_src_fopen("good")), text("good item"));

    // A data file that has gone: the same, a handle whose reads find no item.
    xvga_src_fclose(h);
    // The name is still found without the data file, so opening gives a handle again.
    std::filesystem::remove("d.IMG");
    h = xvga_src_fopen("good");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(xvga_src_fread(h, &c, 1, 1), kImgNotOpened);
}

TEST_F(FileIo, SampleContainerOfTheProductFolder)
{
    const auto product = testsupport::product_dir();
    ASSERT_FALSE(product.empty());
    const std::string res = (product / "Game").string();
    ASSERT_TRUE(xvga_init_fileio((res + "/SAMPLE.IND").c_str(), (res + "/SAMPLE.IMG").c_str()));
    for (const char* name : {"readme.txt", "empty.bin", "sample_twenty_ch.txt", "pattern.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(xvga_file_exist(name), 1);
    }
    // Another case than in the list above, to check opening as well as the search.
    XvgaHandle h = xvga_src_fopen("README.TXT");
    ASSERT_NE(h, nullptr);
    const Bytes text_item = read_all(h);
    EXPECT_GT(text_item.size(), 10u);
    // Opening this item replaces the one behind h if both are in the same container, so the text
    // was read before.
    EXPECT_EQ(xvga_src_filelength(xvga_src_fopen("empty.bin")), 0);
}
