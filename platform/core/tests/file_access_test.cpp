#include <gtest/gtest.h>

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
    EXPECT_EQ(std::string(buf, reader->read_at(0, buf, sizeof buf)), "old");
    EXPECT_EQ(*memory.find("a"), bytes("newer"));
    memory.remove("a");
    EXPECT_FALSE(memory.exists("a"));
    EXPECT_FALSE(memory.writable("a"));
}

TEST(FileAccess, ScopedAccessPutsThePreviousOneBack)
{
    plat::FileAccess& disk = plat::file_access();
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
