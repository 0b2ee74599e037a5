/*
 * Runs the same checks on the disk access that plat::file_access() returns and on a MemoryFiles,
 * so that either can stand in for the other in reads, sizes, stamps and error codes. Disk checks
 * need a ScratchDir made first, since they use bare relative names. Other tests swap the current
 * access for a scope, and wrap an access in a recorder that counts calls and forces read failures.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "plat/file_access.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// What read_at gives at each offset of a 10-byte file, the same from memory and from disk.
void expect_reads_like_a_file(plat::FileAccess& files, const std::string& name)
{
    ASSERT_EQ(files.size(name), 10);
    const auto f = files.open_read(name);
    ASSERT_TRUE(f);
    // Reads stop at the end of the file: four bytes wanted at offset 8 give two, and at 10 or
    // beyond none. At the largest offset, adding 4 wraps to 3, so a bounds check made by that
    // addition would wrongly pass.
    const struct {
        std::uint64_t offset;
        std::size_t want;
        std::string got;
    } cases[] = {
        {0, 4, "0123"}, {6, 4, "6789"}, {8, 4, "89"}, {10, 4, ""}, {11, 4, ""}, {~std::uint64_t{0}, 4, ""},
    };
    for (const auto& c : cases) {
        char buf[8] = {};
        const std::size_t n = f->read_at(c.offset, buf, c.want);
        EXPECT_EQ(std::string(buf, n), c.got) << name << " at " << c.offset;
    }
    // The limit is inclusive: 10 bytes fit a limit of 10, while a limit of 9 gives no value rather
    // than the first nine bytes.
    EXPECT_EQ(files.read_all(name, 10), bytes("0123456789"));
    EXPECT_EQ(files.read_all(name, 9), std::nullopt) << "larger than allowed";
    EXPECT_FALSE(files.open_read(name + ".missing"));
    EXPECT_EQ(files.size(name + ".missing"), -1);
    EXPECT_FALSE(files.exists(name + ".missing"));
}

TEST(FileAccess, MemoryFilesReadLikeDiskFiles)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("ten.bin", "0123456789");
    expect_reads_like_a_file(plat::file_access(), "ten.bin");

    plat::MemoryFiles memory;
    memory.put("ten.bin", bytes("0123456789"));
    expect_reads_like_a_file(memory, "ten.bin");
}

TEST(FileAccess, ReplacingAMemoryFileLeavesOpenReadersTheirContent)
{
    plat::MemoryFiles memory;
    memory.put("a", bytes("old"));
    const auto reader = memory.open_read("a");
    ASSERT_TRUE(memory.replace("a", bytes("newer")));
    char buf[8] = {};
    // Both arguments are evaluated before the string is built, so buf is already filled when it is
    // copied. The reader opened before the replacement yields three bytes, not five.
    EXPECT_EQ(std::string(buf, reader->read_at(0, buf, sizeof buf)), "old");
    EXPECT_EQ(*memory.find("a"), bytes("newer"));
    memory.remove("a");
    EXPECT_FALSE(memory.exists("a"));
    EXPECT_FALSE(memory.writable("a"));
}

TEST(FileAccess, ScopedAccessPutsThePreviousOneBack)
{
    plat::FileAccess& disk = plat::file_access();
    // Declared outside the scopes so that both outlive the guards that install them.
    plat::MemoryFiles outer, inner;
    {
        const plat::ScopedFileAccess a(outer);
        EXPECT_EQ(&plat::file_access(), &outer);
        {
            const plat::ScopedFileAccess b(inner);
            EXPECT_EQ(&plat::file_access(), &inner);
        }
        EXPECT_EQ(&plat::file_access(), &outer);
    }
    EXPECT_EQ(&plat::file_access(), &disk);
}

} // namespace

// A stamp tells one content from the next: a replacement, or a write of the same size,
// gives a new stamp, on disk and in memory; an unchanged file keeps its stamp.
TEST(FileAccess, StampsChangeWithEveryNewContent)
{
    testsupport::ScratchDir dir;
    plat::MemoryFiles memory;
    for (plat::FileAccess* files : {&plat::file_access(), static_cast<plat::FileAccess*>(&memory)}) {
        const std::string name = "stamped.ini";
        EXPECT_FALSE(files->stamp(name));
        ASSERT_TRUE(files->replace(name, bytes("first")));
        const auto first = files->stamp(name);
        ASSERT_TRUE(first);
        EXPECT_EQ(files->stamp(name), first);
        // Five bytes, like the first content, so a stamp made from the size alone would fail here.
        ASSERT_TRUE(files->replace(name, bytes("secnd")));
        EXPECT_NE(files->stamp(name), first);
    }
}

// The reason a read fails: ENOENT only when there is no file; too large is EFBIG; a
// recorded access passes the calls on, counts them and fails the reads it is told to.
TEST(FileAccess, ReadFailuresGiveTheirReasonAndRecordingCountsCalls)
{
    testsupport::ScratchDir dir;
    plat::MemoryFiles memory;
    memory.put("ten.bin", bytes("0123456789"));
    for (plat::FileAccess* files : {&plat::file_access(), static_cast<plat::FileAccess*>(&memory)}) {
        if (files != &memory) {
            ASSERT_TRUE(files->replace("ten.bin", bytes("0123456789")));
        }
        // Starts at a value that no check expects, so the 0 below must have been written by the
        // successful read.
        int error = -1;
        EXPECT_TRUE(files->read_all_checked("ten.bin", 10, error));
        EXPECT_EQ(error, 0);
        EXPECT_FALSE(files->read_all_checked("ten.bin", 9, error));
        EXPECT_EQ(error, EFBIG);
        EXPECT_FALSE(files->read_all_checked("none.bin", 10, error));
        EXPECT_EQ(error, ENOENT);

        plat::RecordingFiles recording(*files);
        recording.fail_reads("ten.bin", EACCES);
        EXPECT_FALSE(recording.read_all_checked("ten.bin", 100, error));
        EXPECT_EQ(error, EACCES);
        EXPECT_FALSE(recording.open_read("ten.bin"));
        EXPECT_TRUE(recording.exists("ten.bin"));
        EXPECT_EQ(files->read_all("ten.bin", 100), bytes("0123456789")) << "the file itself is untouched";
        // An error of 0 lifts the forced failure, and reads reach the wrapped access again.
        recording.fail_reads("ten.bin", 0);
        EXPECT_EQ(recording.read_all("ten.bin", 100), bytes("0123456789"));
        EXPECT_EQ(recording.count("read", "ten.bin"), 2u);
        EXPECT_EQ(recording.count("open", "ten.bin"), 1u);
        // The four are two reads, one open and one exists. Refused calls count too, while the read
        // made directly on files does not.
        EXPECT_EQ(recording.calls().size(), 4u);
    }
}
