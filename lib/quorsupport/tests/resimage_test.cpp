/*
 * Checks CResourceImage on containers made by build(): an .IMG file of packed items, an .IND index
 * of names and offsets and a .CHK file of check data. A test may damage the bytes of a
 * RawContainer, then writes them to a scratch folder or hands them over in MemoryFiles, opens the
 * container and reads items back through OpenItem and Read. File names are relative, so the
 * ScratchDir has to exist before the container is written. Result codes, error texts, name search
 * and read positions are all pinned here.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plat/bytes.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/resimage.hpp"
#include "testsupport/testsupport.hpp"

using testsupport::ScratchDir;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A container built by hand, field by field, so that each test can damage exactly the
// field it is about.
struct RawItem {
    // Written to a field of 20 bytes in the index, so a longer name would not fit.
    std::string name;
    Bytes data;
};

// The three files as plain bytes, plus the places a test needs to hit one field. The data of item
// i starts at offsets[i] with its unpacked size in 4 bytes, and its zlib stream follows at
// offsets[i] + 4.
struct RawContainer {
    Bytes ind, img, chk;
    std::vector<std::size_t> offsets; // of each item in img
    // The zlib stream alone; the packed size that CResourceImage reports is 4 more, because it
    // counts the size field too.
    std::vector<std::size_t> stream_sizes;
};

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes zlib_stream(const Bytes& data)
{
    // Goes in as the room in the buffer, here zlib's worst case, and comes back from compress2 as
    // the length really used; the resize below cuts the rest away.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    // Above 1 MiB the fast level is used, which keeps the 48 MiB item of the memory test quick to
    // pack; it is all zeros and becomes small anyway.
    const int level = data.size() > (1u << 20) ? Z_BEST_SPEED : Z_BEST_COMPRESSION;
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level), Z_OK);
    out.resize(size);
    return out;
}

// Lays the files out side by side, one pass per item. The index is a 2-byte header and 24 bytes
// per item (name 20, offset 4); the check file is a 2-byte version, a 4-byte count and 8 bytes per
// item; the data file is a 4-byte size and a stream per item. Three items thus give an index of 2
// + 3 * 24 = 74 bytes and a check file of 6 + 3 * 8 = 30. The damage in the tests below relies on
// these numbers.
RawContainer build(const std::vector<RawItem>& items, std::uint16_t chk_version = 2)
{
    RawContainer c;
    plat::ByteWriter ind, img, chk;
    ind.u16(0);
    chk.u16(chk_version);
    chk.i32(static_cast<std::int32_t>(items.size()));
    for (const auto& item : items) {
        // Taken before anything of this item is written, so it points at the size field: 0 for the
        // first item, 4 plus the first stream's length for the second.
        c.offsets.push_back(img.size());
        const Bytes stream = zlib_stream(item.data);
        c.stream_sizes.push_back(stream.size());
        img.u32(static_cast<std::uint32_t>(item.data.size()));
        img.bytes(stream.data(), stream.size());
        ind.fixed_string(item.name, 20);
        ind.u32(static_cast<std::uint32_t>(c.offsets.back()));
        // Stored low byte first, which is why the tests find 0x78 in check[0].
        chk.u32(0x12345678);
        chk.u32(static_cast<std::uint32_t>(item.data.size()));
    }
    c.ind = ind.data();
    c.img = img.data();
    c.chk = chk.data();
    return c;
}

// Overwrites one field in place, low byte first as the files store it: 258 becomes 2, 1, 0, 0.
// Because of at(), an offset beyond the end throws and does not write outside the vector.
void put_u32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

// The base name has no extension. Without with_chk no check file is written, but one already in
// the folder stays there.
void write_container(const RawContainer& c, const std::string& base = "pack", bool with_chk = true)
{
    testsupport::write_bytes(base + ".IMG", c.img);
    testsupport::write_bytes(base + ".IND", c.ind);
    if (with_chk)
        testsupport::write_bytes(base + ".CHK", c.chk);
}

// Opens an item and reads it whole in elements of one byte. It returns a value, so it can only use
// the EXPECT macros; the ASSERT ones need a void function. The item stays open afterwards with the
// position at its end, and some tests count on that.
Bytes read_item(CResourceImage& img, int index)
{
    EXPECT_EQ(img.OpenItem(index), RES_OK) << img.GetLastError();
    Bytes out(static_cast<std::size_t>(img.GetCurrentItemSize()));
    // Starts at a count no read can give, so a Read that leaves it unset is noticed.
    int read = -1;
    EXPECT_EQ(img.Read(out.data(), 1, static_cast<int>(out.size()), &read), RES_OK);
    EXPECT_EQ(read, static_cast<int>(out.size()));
    return out;
}

// A name in mixed case, a name that fills its 20-byte field with no room for a closing zero, and
// an item without data. Tests refer to these by number, so the order matters: item 0 has 10 bytes
// and item 2 is the empty one.
const std::vector<RawItem> kThreeItems = {
    {"Alpha.TXT", text("first item")},
    {"exactly_twenty_chars", text("twenty characters in the name")},
    {"empty", {}},
};

// Death-test child: caps the address space a little above what is in use, then opens an
// item far larger than that. Exits 0 when the result is RES_NO_MEM and no item is open.
[[noreturn]] void open_big_item_with_little_memory()
{
    CResourceImage img;
    // The container is opened before the limit is set, so that only the item's own memory is
    // short. Codes 100 to 102 mean the preparation failed, which the parent can tell from code 1
    // for a wrong result.
    if (img.Open("pack") != RES_OK)
        std::_Exit(100);
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f || std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        std::_Exit(101);
    std::fclose(f);
    // The first number in statm is the whole address space in pages, counted here as 4 KiB each.
    // The 16 MiB on top leave room for small allocations but not for the 48 MiB item.
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (16u << 20);
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0)
        std::_Exit(102);
    const TResResult r = img.OpenItem(0);
    std::_Exit(r == RES_NO_MEM && !img.HasOpenItem() && img.GetCurrentItemSize() == 0 ? 0 : 1);
}

} // namespace

TEST(ResourceImage, OpensFindsAndReadsEveryItem)
{
    ScratchDir dir;
    write_container(build(kThreeItems));
    CResourceImage img;
    // The extension given is replaced: the three paths below all come from the stem "pack".
    ASSERT_EQ(img.Open("pack.img"), RES_OK) << img.GetLastError();
    EXPECT_EQ(img.GetImgPath(), "pack.IMG");
    EXPECT_EQ(img.GetIndPath(), "pack.IND");
    EXPECT_EQ(img.GetChkPath(), "pack.CHK");
    ASSERT_EQ(img.GetCount(), 3);

    // Names are kept in small letters; a 20-character name is taken whole.
    EXPECT_EQ(img.GetItem(0).name, "alpha.txt");
    EXPECT_EQ(img.GetItem(1).name, "exactly_twenty_chars");
    EXPECT_EQ(img.Find("ALPHA.txt"), 0);
    EXPECT_EQ(img.Find("Exactly_Twenty_Chars"), 1);
    // One character short of a stored name, so a search that compared only the beginning would
    // wrongly find item 1.
    EXPECT_EQ(img.Find("exactly_twenty_char"), -1);
    EXPECT_EQ(img.Find("missing"), -1);

    EXPECT_EQ(read_item(img, 0), text("first item"));
    EXPECT_EQ(read_item(img, 1), text("twenty characters in the name"));
    EXPECT_EQ(read_item(img, 2), Bytes{});
    EXPECT_EQ(img.GetItem(1).check[0], 0x78); // check data kept as stored
    EXPECT_EQ(img.GetItem(0).unpacked_size, 10u);

    // The data file is open exactly while an item is open.
    EXPECT_TRUE(img.HasOpenItem());
    img.CloseItem();
    EXPECT_FALSE(img.HasOpenItem());
    EXPECT_EQ(img.GetCurrentItemSize(), 0);
}

TEST(ResourceImage, NameIndexBucketsByFirstLetterAndFirstOfTwinsWins)
{
    ScratchDir dir;
    // Only A to Z are lowered: 0xC4 and 0xE4 stay different letters.
    const std::string upper_umlaut = "\xC4pfel", lower_umlaut = "\xE4pfel";
    write_container(build({{"Twin", text("one")},
                           {"bb", text("b")},
                           {"twin", text("two")},
                           {upper_umlaut, text("u")},
                           {"", text("nameless")}}));
    CResourceImage img;
    ASSERT_EQ(img.Open("pack"), RES_OK);
    // "Twin" and "twin" are the same name once lowered; item 0 comes before item 2 in the index
    // and wins.
    EXPECT_EQ(img.Find("TWIN"), 0);
    EXPECT_EQ(img.Find(upper_umlaut), 3);
    EXPECT_EQ(img.Find(lower_umlaut), -1);
    // An empty name has no first letter to choose a bucket by, yet it must still be found.
    EXPECT_EQ(img.Find(""), 4);

    CResourceNameIndex index;
    std::vector<TResItem> items(2);
    items[0].name = "zeta";
    items[1].name = "ZETA";
    // Added in the order 1, 0 with names that differ only in case, so an answer of 0 would show
    // that the item number decides.
    index.Add(1, items[1].name);
    index.Add(0, items[0].name);
    EXPECT_EQ(index.Find("Zeta", items), 1); // insertion order, not item order
    index.Clear();
    // The items still hold the name, so -1 shows that the answer comes from the index and not from
    // a search through the list.
    EXPECT_EQ(index.Find("zeta", items), -1);
}

// Every result the container produces, each from a fixture that causes it.
TEST(ResourceImage, EveryResultFromItsFixture)
{
    struct Case {
        const char* what;
        // Gets a new image and a folder holding a good container of kThreeItems; it spoils what it
        // needs to and returns the result of its last call.
        std::function<TResResult(CResourceImage&)> run;
        TResResult expected;
        std::string error; // the last error text afterwards ("" = not checked)
    };
    const Case cases[] = {
        {"good container", [](CResourceImage& c) { return c.Open("pack"); }, RES_OK, ""},
        {"no check file",
         [](CResourceImage& c) {
             std::filesystem::remove("pack.CHK");
             return c.Open("pack");
         },
         RES_CHKFILE_MISSING, "Could not open pack.CHK."},
        {"no index file",
         [](CResourceImage& c) {
             std::filesystem::remove("pack.IND");
             return c.Open("pack");
         },
         RES_COULD_NOT_OPEN, "Could not open pack.IND"},
        {"index shorter than its header",
         [](CResourceImage& c) {
             // One byte, where the header alone takes two.
             testsupport::write_bytes("pack.IND", {0});
             return c.Open("pack");
         },
         RES_COULD_NOT_READ, "Could not read pack.IND"},
        {"element size 0",
         [](CResourceImage& c) {
             c.Open("pack");
             c.OpenItem(0);
             char b = 0;
             return c.Read(&b, 0, 1, nullptr);
         },
         RES_COULD_NOT_READ, "Could not read from pack.IMG!"},
        {"data file gone after Open",
         [](CResourceImage& c) {
             c.Open("pack");
             // Open succeeded while the file was there; OpenItem opens it again and is the one to
             // fail.
             std::filesystem::remove("pack.IMG");
             return c.OpenItem(0);
         },
         RES_COULD_NOT_OPEN_IMG, "Could not open pack.IMG"},
        {"read without item",
         [](CResourceImage& c) {
             c.Open("pack");
             char b = 0;
             return c.Read(&b, 1, 1, nullptr);
         },
         RES_IMG_NOT_OPENED, "Image file not opened with OpenFile"},
        {"seek without item",
         [](CResourceImage& c) {
             c.Open("pack");
             return c.Seek(0, 0);
         },
         RES_IMG_NOT_OPENED, ""},
        {"read past the end",
         [](CResourceImage& c) {
             c.Open("pack");
             // Item 2 is empty, so its start is already its end and the first byte asked for is
             // too many.
             c.OpenItem(2);
             char b = 0;
             return c.Read(&b, 1, 1, nullptr);
         },
         RES_END_OF_ITEM, "End of item reached"},
        {"item of a container never opened", [](CResourceImage& c) { return c.OpenItem(0); }, RES_NOT_CREATED,
         "The resource has not been opened or created yet!"},
        {"item of a container whose index is missing",
         [](CResourceImage& c) {
             // An Open that fails on the index leaves the image as if never opened, hence the same
             // result as in the row before.
             std::filesystem::remove("pack.IND");
             c.Open("pack");
             return c.OpenItem(0);
         },
         RES_NOT_CREATED, ""},
        {"check file of version 3",
         [](CResourceImage& c) {
             testsupport::write_bytes("pack.CHK", build(kThreeItems, 3).chk);
             return c.Open("pack");
         },
         RES_INCORRECT_VERSION, "Incorrect Chk version number. Current version:2, version read:3"},
        {"index of two bytes, item 0",
         [](CResourceImage& c) {
             // A header without records is a valid index of no items: Open takes it, and item 0 is
             // then out of range, not "not created".
             testsupport::write_bytes("pack.IND", {0, 0});
             c.Open("pack");
             return c.OpenItem(0);
         },
         RES_ILLEGAL_INDEX, "Illegal index: 0 MaxItems: 0!"},
        {"item number past the end",
         [](CResourceImage& c) {
             c.Open("pack");
             return c.OpenItem(3);
         },
         RES_ILLEGAL_INDEX, "Illegal index: 3 MaxItems: 3!"},
        {"negative item number",
         [](CResourceImage& c) {
             c.Open("pack");
             return c.OpenItem(-1);
         },
         RES_ILLEGAL_INDEX, "Illegal index: -1 MaxItems: 3!"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // New for each row, because rows delete and overwrite files. Declared before the image, it
        // also outlives it.
        ScratchDir dir;
        write_container(build(kThreeItems));
        CResourceImage img;
        EXPECT_EQ(tc.run(img), tc.expected);
        if (!tc.error.empty()) {
            EXPECT_EQ(img.GetLastError(), tc.error);
        }
    }
}

TEST(ResourceImage, UsableResultsStillServeTheItems)
{
    for (const bool with_chk : {false, true}) {
        SCOPED_TRACE(with_chk ? "check file of version 3" : "no check file");
        ScratchDir dir;
        RawContainer c = build(kThreeItems, 3);
        write_container(c, "pack", with_chk);
        CResourceImage img;
        // Neither result is RES_OK, yet the index is loaded and the items can be read. A caller
        // that took each result other than RES_OK for a failure would turn away a usable
        // container.
        EXPECT_EQ(img.Open("pack"), with_chk ? RES_INCORRECT_VERSION : RES_CHKFILE_MISSING);
        EXPECT_EQ(img.Find("alpha.txt"), 0);
        EXPECT_EQ(read_item(img, 1), text("twenty characters in the name"));
    }
}

// The memory of an item comes from the unpacked size its data file gives; when that
// much cannot be had the result is RES_NO_MEM, not a crash. The child caps its address
// space, which the sanitizers' shadow memory does not allow.
TEST(ResourceImage, ItemTooLargeForMemoryGivesNoMem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
#endif
#endif
    ScratchDir dir;
    // Three times the 16 MiB the child has left, while the file itself stays small because zeros
    // pack well.
    const Bytes big(48u << 20, 0); // packs to some 200 KB
    write_container(build({{"big", big}}));
    // The limit is set in the child process, so the other tests keep their address space.
    EXPECT_EXIT(open_big_item_with_little_memory(), ::testing::ExitedWithCode(0), "");
}

// An item of 10 bytes read and sought step by step: each row acts on the position the
// row before left.
TEST(ResourceImage, ReadAndSeekTable)
{
    ScratchDir dir;
    write_container(build({{"ten", text("0123456789")}}));
    CResourceImage img;
    ASSERT_EQ(img.Open("pack"), RES_OK);
    ASSERT_EQ(img.OpenItem(0), RES_OK);
    ASSERT_EQ(img.GetCurrentItemSize(), 10);

    struct Step {
        const char* what;
        bool is_seek;
        int a, b; // read: element size, count; seek: offset, origin
        TResResult result;
        int position_after;
        std::string bytes; // read: what was copied
    };
    // A read moves by whole elements only: 10 bytes hold three elements of 3, so the first row
    // stops at 9 and leaves the last byte. Seek counts from the start (0), the current position
    // (1) or the end (2) and keeps the result within 0 to 10. Going below 0 is still RES_OK, as in
    // 2 - 5, but landing on 10 gives RES_END_OF_ITEM even when asked for exactly. The two extreme
    // offsets check that range again; 10 + 2147483647 does not fit an int.
    const Step steps[] = {
        {"4 elements of 3 bytes: 3 fit", false, 3, 4, RES_END_OF_ITEM, 9, "012345678"},
        {"seek to 9 from the start", true, 9, 0, RES_OK, 9, ""},
        {"the last byte", false, 1, 1, RES_OK, 10, "9"},
        {"at the end nothing more", false, 1, 1, RES_END_OF_ITEM, 10, ""},
        {"count 0 is fine at the end", false, 1, 0, RES_OK, 10, ""},
        {"seek to 10 from the start", true, 10, 0, RES_END_OF_ITEM, 10, ""},
        {"seek to 2", true, 2, 0, RES_OK, 2, ""},
        {"back 5 from 2 stops at the start", true, -5, 1, RES_OK, 0, ""},
        {"read the whole item up to its end", false, 10, 1, RES_OK, 10, "0123456789"},
        {"origin 2, offset -3", true, -3, 2, RES_OK, 7, ""},
        {"unknown origin changes nothing", true, 1, 7, RES_OK, 7, ""},
        {"origin 1 forward", true, 2, 1, RES_OK, 9, ""},
        {"origin 2, offset 0 is the end", true, 0, 2, RES_END_OF_ITEM, 10, ""},
        {"far before the start", true, -2147483647 - 1, 1, RES_OK, 0, ""},
        {"far after the end", true, 2147483647, 2, RES_END_OF_ITEM, 10, ""},
        {"back again", true, 4, 0, RES_OK, 4, ""},
        {"an element larger than what is left", false, 7, 1, RES_END_OF_ITEM, 4, ""},
        {"a negative element size", false, -1, 1, RES_COULD_NOT_READ, 4, ""},
        {"a negative count", false, 1, -1, RES_OK, 4, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.is_seek) {
            EXPECT_EQ(img.Seek(s.a, s.b), s.result);
        } else {
            // Larger than any row can fill and all zero, so a byte copied beyond the whole
            // elements shows up.
            std::string buf(32, '\0');
            int read = -1;
            EXPECT_EQ(img.Read(buf.data(), s.a, s.b, &read), s.result);
            // Read reports elements, not bytes: 9 bytes in elements of 3 make 3. Sizes of 0 or
            // less are kept out of the division and expect 0.
            const int expected_elements = s.a > 0 ? static_cast<int>(s.bytes.size()) / s.a : 0;
            EXPECT_EQ(read, expected_elements);
            EXPECT_EQ(buf.substr(0, s.bytes.size()), s.bytes);
            EXPECT_EQ(buf[s.bytes.size()], '\0'); // nothing beyond the whole elements
        }
        // Checked after failed steps as well, since the next row starts from here.
        EXPECT_EQ(img.GetPosition(), s.position_after);
    }
}

// Truncated and corrupt containers: each is refused cleanly and hands out no item with
// made-up or uninitialised contents; the other items stay readable.
TEST(ResourceImage, CorruptContainerTable)
{
    const std::vector<RawItem> items = {{"one", text("the first item, long enough to pack")},
                                        {"two", text("second")},
                                        {"three", text("third and last")}};
    struct Case {
        const char* what;
        // Changes the bytes before they are written. In the data file offsets[i] is the size
        // field, offsets[i] + 4 the first byte of the zlib stream, and offsets[1] - 1 the last
        // byte of item 0's stream, part of its checksum. The text "second" has 6 bytes, so a size
        // field of 7 and one of 5 both disagree with the stream.
        std::function<void(RawContainer&)> damage;
        TResResult open;
        int count;
        // One entry for each item the index yields, so as many as count.
        std::vector<TResResult> item_results; // OpenItem of each item
    };
    // Damage to the check file costs no item; at worst, when not even its 2-byte version can be
    // read, Open says RES_INCORRECT_VERSION.
    const auto ok3 = std::vector<TResResult>{RES_OK, RES_OK, RES_OK};
    // In the index the offset of item i is at 2 + 24 * i + 20, so 46 for item 1 and 70 for item 2.
    // An item's packed size runs from its offset to the next one, so a wrong offset also changes
    // the item before: with item 2 placed past the end of the data file, items 1 and 2 both fail.
    // Item 1 moved to offsets[2] + 1 has a size of -1, and at offsets[2] - 2 only 2 bytes, less
    // than its size field. Item 0 merely grows and still opens.
    const Case cases[] = {
        {"index cut inside the header", [](RawContainer& c) { c.ind.resize(1); }, RES_COULD_NOT_READ, 0, {}},
        {"index empty", [](RawContainer& c) { c.ind.clear(); }, RES_COULD_NOT_READ, 0, {}},
        {"last index record cut short",
         [](RawContainer& c) { c.ind.resize(c.ind.size() - 1); },
         RES_OK,
         2,
         {RES_OK, RES_OK}},
        {"offsets out of order (negative packed size)",
         [](RawContainer& c) { put_u32(c.ind, 2 + 24 + 20, static_cast<std::uint32_t>(c.offsets[2] + 1)); },
         RES_OK,
         3,
         {RES_OK, RES_COULD_NOT_READ, RES_OK}},
        {"packed size below 4 bytes",
         [](RawContainer& c) { put_u32(c.ind, 2 + 24 + 20, static_cast<std::uint32_t>(c.offsets[2] - 2)); },
         RES_OK,
         3,
         {RES_OK, RES_COULD_NOT_READ, RES_OK}},
        {"offset past the end of the data file",
         [](RawContainer& c) { put_u32(c.ind, 2 + 48 + 20, static_cast<std::uint32_t>(c.img.size() + 100)); },
         RES_OK,
         3,
         {RES_OK, RES_COULD_NOT_READ, RES_COULD_NOT_READ}},
        {"offset near 4 GiB",
         [](RawContainer& c) { put_u32(c.ind, 2 + 48 + 20, 0xFFFFFFF0u); },
         RES_OK,
         3,
         {RES_OK, RES_COULD_NOT_READ, RES_COULD_NOT_READ}},
        {"data file cut inside the last stream",
         [](RawContainer& c) { c.img.resize(c.img.size() - 5); },
         RES_OK,
         3,
         {RES_OK, RES_OK, RES_COULD_NOT_READ}},
        {"data file cut inside the last size field",
         [](RawContainer& c) { c.img.resize(c.offsets[2] + 2); },
         RES_OK,
         3,
         {RES_OK, RES_OK, RES_COULD_NOT_READ}},
        {"data file empty",
         [](RawContainer& c) { c.img.clear(); },
         RES_OK,
         3,
         {RES_COULD_NOT_READ, RES_COULD_NOT_READ, RES_COULD_NOT_READ}},
        {"deflate data damaged",
         [](RawContainer& c) { c.img[c.offsets[0] + 4 + 3] ^= 0xFF; },
         RES_OK,
         3,
         {RES_COULD_NOT_READ, RES_OK, RES_OK}},
        {"zlib header damaged",
         [](RawContainer& c) { c.img[c.offsets[1] + 4] = 0x00; },
         RES_OK,
         3,
         {RES_OK, RES_COULD_NOT_READ, RES_OK}},
        {"check value damaged",
         [](RawContainer& c) { c.img[c.offsets[1] - 1] ^= 0x01; },
         RES_OK,
         3,
         {RES_COULD_NOT_READ, RES_OK, RES_OK}},
        {"unpacked size larger than the stream gives",
         [](RawContainer& c) { put_u32(c.img, c.offsets[1], 7); },
         RES_OK,
         3,
         {RES_OK, RES_COULD_NOT_READ, RES_OK}},
        {"unpacked size smaller than the stream gives",
         [](RawContainer& c) { put_u32(c.img, c.offsets[1], 5); },
         RES_OK,
         3,
         {RES_OK, RES_COULD_NOT_READ, RES_OK}},
        {"unpacked size of 4 GiB",
         [](RawContainer& c) { put_u32(c.img, c.offsets[2], 0xFFFFFFFFu); },
         RES_OK,
         3,
         {RES_OK, RES_OK, RES_COULD_NOT_READ}},
        {"padding after a stream is accepted",
         [](RawContainer& c) {
             // The last item's packed size grows by four, but its stream ends where it did and
             // still gives the size stated, so it is accepted.
             c.img.insert(c.img.end(), {1, 2, 3, 4});
         },
         RES_OK, 3, ok3},
        {"check file with a negative count", [](RawContainer& c) { put_u32(c.chk, 2, 0xFFFFFFFFu); }, RES_OK, 3, ok3},
        {"check file with a huge count", [](RawContainer& c) { put_u32(c.chk, 2, 0x7FFFFFFFu); }, RES_OK, 3, ok3},
        {"check file cut inside its records", [](RawContainer& c) { c.chk.resize(c.chk.size() - 3); }, RES_OK, 3, ok3},
        {"check file of its version only", [](RawContainer& c) { c.chk.resize(2); }, RES_OK, 3, ok3},
        {"check file of one byte", [](RawContainer& c) { c.chk.resize(1); }, RES_INCORRECT_VERSION, 3, ok3},
        {"check file empty", [](RawContainer& c) { c.chk.clear(); }, RES_INCORRECT_VERSION, 3, ok3},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        ScratchDir dir;
        RawContainer c = build(items);
        tc.damage(c);
        write_container(c);
        CResourceImage img;
        EXPECT_EQ(img.Open("pack"), tc.open);
        EXPECT_EQ(img.GetCount(), tc.count);
        // Stops the test here if a row is filled in wrongly, because the loop uses the item number
        // to look into item_results.
        ASSERT_EQ(tc.item_results.size(), static_cast<std::size_t>(tc.count));
        for (int i = 0; i < tc.count; ++i) {
            SCOPED_TRACE(i);
            // All items go through the same image, so a refused item must not spoil the ones after
            // it.
            const TResResult r = img.OpenItem(i);
            EXPECT_EQ(r, tc.item_results[static_cast<std::size_t>(i)]) << img.GetLastError();
            if (r == RES_OK) {
                Bytes out(static_cast<std::size_t>(img.GetCurrentItemSize()));
                EXPECT_EQ(img.Read(out.data(), 1, static_cast<int>(out.size()), nullptr), RES_OK);
                EXPECT_EQ(out, items[static_cast<std::size_t>(i)].data);
            } else {
                // When an earlier item was open, the failed call has closed it: nothing of the old
                // item may be read under the new number.
                EXPECT_FALSE(img.HasOpenItem());
                EXPECT_EQ(img.GetCurrentItemSize(), 0);
                char b = 0;
                EXPECT_EQ(img.Read(&b, 1, 1, nullptr), RES_IMG_NOT_OPENED);
            }
        }
    }
}

TEST(ResourceImage, FailedItemLeavesNoItemAndOthersStillOpen)
{
    ScratchDir dir;
    RawContainer c = build(kThreeItems);
    put_u32(c.img, c.offsets[0], 3); // item 0 claims 3 bytes, its stream gives 10
    write_container(c);
    CResourceImage img;
    ASSERT_EQ(img.Open("pack"), RES_OK);
    // Opened first so that the failure on item 0 has a current item to drop.
    ASSERT_EQ(img.OpenItem(1), RES_OK);
    EXPECT_EQ(img.OpenItem(0), RES_COULD_NOT_READ);
    EXPECT_EQ(img.GetLastError(), "Damaged item 0 in pack.IMG");
    EXPECT_FALSE(img.HasOpenItem());
    EXPECT_EQ(img.Seek(0, 0), RES_IMG_NOT_OPENED);
    EXPECT_EQ(read_item(img, 1), text("twenty characters in the name"));
    // A bad item number leaves the current item as it was.
    EXPECT_EQ(img.OpenItem(9), RES_ILLEGAL_INDEX);
    EXPECT_TRUE(img.HasOpenItem());
}

TEST(ResourceImage, DataFileMissingAtOpenLeavesSizesZero)
{
    ScratchDir dir;
    write_container(build(kThreeItems));
    std::filesystem::rename("pack.IMG", "later.IMG");
    CResourceImage img;
    // A missing data file does not change the result; only the last error tells of it until an
    // item is opened.
    EXPECT_EQ(img.Open("pack"), RES_OK);
    EXPECT_EQ(img.GetLastError(), "Could not open pack.IMG");
    // Sizes are worked out during Open with the help of the data file, so without it they stay 0.
    EXPECT_EQ(img.GetItem(0).packed_size, 0);
    EXPECT_EQ(img.GetItem(0).unpacked_size, 0u);
    // The data file turning up later does not make the sizes right: items are refused.
    std::filesystem::rename("later.IMG", "pack.IMG");
    // The file can be opened by now, hence not RES_COULD_NOT_OPEN_IMG; the sizes of 0 kept from
    // Open are what refuses the item. Opening the container again would be needed to get them.
    EXPECT_EQ(img.OpenItem(0), RES_COULD_NOT_READ);
}

TEST(ResourceImage, ReopeningClosesTheOpenItemAndReadsTheNewIndex)
{
    ScratchDir dir;
    write_container(build(kThreeItems), "first");
    write_container(build({{"other", text("other data")}}), "second");
    CResourceImage img;
    ASSERT_EQ(img.Open("FIRST.img"), RES_OK); // names go through the case-insensitive resolver
    // Leaves an item open on purpose, so that the second Open has something to close.
    ASSERT_EQ(img.OpenItem(0), RES_OK);
    ASSERT_EQ(img.Open("second.x"), RES_OK);
    EXPECT_FALSE(img.HasOpenItem());
    EXPECT_EQ(img.GetCount(), 1);
    // A name of the first container must not be found in the second.
    EXPECT_EQ(img.Find("alpha.txt"), -1);
    EXPECT_EQ(read_item(img, 0), text("other data"));
}

// A container handed over in memory: the same answers as from the disk, and the disk is
// never looked at (the scratch folder holds no container).
TEST(ResourceImage, ContainerInMemoryReadsAsOnDisk)
{
    ScratchDir dir;
    const RawContainer c = build(kThreeItems);
    plat::MemoryFiles files;
    files.put("pack.IMG", c.img);
    files.put("pack.IND", c.ind);
    files.put("pack.CHK", c.chk);
    // Declared after files, so it ends first and does not outlast the files it serves from.
    const plat::ScopedFileAccess in_memory(files);
    {
        CResourceImage img;
        ASSERT_EQ(img.Open("pack.img"), RES_OK) << img.GetLastError();
        ASSERT_EQ(img.GetCount(), 3);
        EXPECT_EQ(img.Find("ALPHA.txt"), 0);
        // The size field of 4 bytes plus the stream, which ends where item 1 starts.
        EXPECT_EQ(img.GetItem(0).packed_size, static_cast<std::int64_t>(4 + c.stream_sizes[0]));
        EXPECT_EQ(img.GetItem(1).check[0], 0x78);
        EXPECT_EQ(read_item(img, 0), text("first item"));
        EXPECT_EQ(read_item(img, 1), text("twenty characters in the name"));
        EXPECT_EQ(read_item(img, 2), Bytes{});
    }
    // The files go one at a time, and each block makes a new image that sees what is left.
    files.remove("pack.CHK");
    {
        CResourceImage img;
        EXPECT_EQ(img.Open("pack"), RES_CHKFILE_MISSING);
        EXPECT_EQ(read_item(img, 1), text("twenty characters in the name"));
    }
    files.remove("pack.IMG");
    {
        CResourceImage img;
        // With both files gone the result names the check file and the last error the data file,
        // so it takes both to learn of the two.
        EXPECT_EQ(img.Open("pack"), RES_CHKFILE_MISSING);
        EXPECT_EQ(img.GetLastError(), "Could not open pack.IMG");
        EXPECT_EQ(img.OpenItem(0), RES_COULD_NOT_OPEN_IMG);
    }
    files.remove("pack.IND");
    CResourceImage img;
    // The index decides before the others: all three files are missing now, and the result is no
    // longer RES_CHKFILE_MISSING.
    EXPECT_EQ(img.Open("pack"), RES_COULD_NOT_OPEN);
}

TEST(ResourceImage, ResultNames)
{
    EXPECT_STREQ(ResResultName(RES_OK), "RES_OK");
    EXPECT_STREQ(ResResultName(RES_COULD_NOT_READ), "RES_COULD_NOT_READ");
    EXPECT_STREQ(ResResultName(RES_NO_MEM), "RES_NO_MEM");
    // A number without a name, negative ones included, gives a fixed text, so the result can be
    // printed without a check.
    EXPECT_STREQ(ResResultName(19), "RES_UNKNOWN");
    EXPECT_STREQ(ResResultName(-1), "RES_UNKNOWN");
}
