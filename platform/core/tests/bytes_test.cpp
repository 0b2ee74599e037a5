#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "plat/bytes.hpp"
#include "plat/file_copy.hpp"
#include "testsupport/testsupport.hpp"

TEST(ByteReader, ReadsLittleEndianFieldsAndFailsForGood)
{
    const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0xff, 0xff, 0x00, 0x00, 0x80, 0x3f, 'a', 'b', 0, 'z'};
    plat::ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u8(), 0x03);
    EXPECT_EQ(r.u8(), 0x04);
    EXPECT_EQ(r.i16(), -1);
    EXPECT_EQ(r.f32(), 1.0f);
    EXPECT_EQ(r.fixed_string(4), "ab");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(r.u32(), 0u); // past the end: zero and failed
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.seek(0)); // a failed reader stays failed
}

TEST(ByteReader, NeverTrustsSizesOrCounts)
{
    const std::uint8_t data[16] = {};
    struct {
        std::size_t seek, skip, take;
        bool ok;
    } cases[] = {
        {0, 16, 0, true}, {16, 0, 0, true}, {17, 0, 0, false},       {8, 9, 0, false},
        {8, 0, 8, true},  {8, 0, 9, false}, {0, SIZE_MAX, 0, false}, {1, 0, SIZE_MAX, false},
    };
    for (const auto& c : cases) {
        plat::ByteReader r(data, sizeof data);
        r.seek(c.seek);
        r.skip(c.skip);
        auto s = r.take(c.take);
        EXPECT_EQ(r.ok(), c.ok) << c.seek << " " << c.skip << " " << c.take;
        if (!c.ok) {
            EXPECT_TRUE(s.empty());
        }
    }
    plat::ByteReader r(data, sizeof data);
    EXPECT_TRUE(r.check_count(4, 4));
    EXPECT_FALSE(r.check_count(0xffffffffu, 4));
    EXPECT_FALSE(r.ok());
}

TEST(ByteWriter, RoundTripsThroughReader)
{
    plat::ByteWriter w;
    w.u8(7);
    w.i16(-2);
    w.u32(0xdeadbeef);
    w.i32(-5);
    w.f32(2.5f);
    w.fixed_string("name", 6);
    w.u32(0);
    w.patch_u32(w.size() - 4, 99);
    plat::ByteReader r(w.data().data(), w.size());
    EXPECT_EQ(r.u8(), 7);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0xdeadbeefu);
    EXPECT_EQ(r.i32(), -5);
    EXPECT_EQ(r.f32(), 2.5f);
    EXPECT_EQ(r.fixed_string(6), "name");
    EXPECT_EQ(r.u32(), 99u);
    EXPECT_TRUE(r.ok() && r.at_end());
}

TEST(Files, AtomicWriteReplacesOrLeavesTheOldFileWhole)
{
    testsupport::ScratchDir dir;
    ASSERT_TRUE(plat::write_file_atomic("Out.bin", std::string_view("first")));
    ASSERT_TRUE(plat::write_file_atomic("out.BIN", std::string_view("second"))); // same file, other spelling
    EXPECT_EQ(testsupport::read_text(dir.path() / "Out.bin"), "second");
    auto bytes = plat::read_file("OUT.bin");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 6u);
    EXPECT_FALSE(plat::read_file("out.bin", 3).has_value()); // larger than allowed
    EXPECT_FALSE(plat::read_file("missing").has_value());
    // A folder that cannot take the temporary file: the write fails, nothing else changes.
    EXPECT_FALSE(plat::write_file_atomic("no-such-dir/x.bin", std::string_view("x")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A copy is the file byte for byte, whatever its size (here past a read's chunk, with
// every byte value); a file that cannot be read leaves the copy's place as it was.
TEST(Files, AtomicCopyIsTheFileByteForByte)
{
    testsupport::ScratchDir dir;
    std::string bytes(200'003, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    ASSERT_TRUE(plat::write_file_atomic("big.bin", std::string_view(bytes)));
    ASSERT_TRUE(plat::write_file_atomic("empty.bin", std::string_view()));
    ASSERT_TRUE(plat::write_file_atomic("kept.bin", std::string_view("kept")));
    ASSERT_TRUE(plat::copy_file_atomic("BIG.bin", "big.bin.damaged"));
    EXPECT_EQ(testsupport::read_text(dir.path() / "big.bin.damaged"), bytes);
    ASSERT_TRUE(plat::copy_file_atomic("empty.bin", "kept.bin"));
    EXPECT_EQ(testsupport::read_text(dir.path() / "kept.bin"), "");
    ASSERT_TRUE(plat::write_file_atomic("kept.bin", std::string_view("kept")));
    EXPECT_FALSE(plat::copy_file_atomic("missing.bin", "kept.bin"));
    EXPECT_EQ(testsupport::read_text(dir.path() / "kept.bin"), "kept");
}

// A file is read whole whatever its size, against the limit exactly; a folder is no file.
TEST(Files, ReadFileGivesEveryByteUpToTheLimit)
{
    testsupport::ScratchDir dir;
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t limit;
        bool read;
    };
    const Case cases[] = {
        {"empty.bin", 0, 10, true},           {"one.bin", 1, 1, true},
        {"at_limit.bin", 65536, 65536, true}, {"over_limit.bin", 65537, 65536, false},
        {"large.bin", 200003, 1 << 20, true}, {"large_over.bin", 200003, 200002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes(c.size, '\0');
        for (std::size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        ASSERT_TRUE(plat::write_file_atomic(c.name, std::string_view(bytes)));
        const auto got = plat::read_file(c.name, c.limit);
        ASSERT_EQ(got.has_value(), c.read);
        if (c.read) {
            EXPECT_TRUE(std::string(got->begin(), got->end()) == bytes);
        }
    }
    std::filesystem::create_directory(dir.path() / "folder");
    EXPECT_FALSE(plat::read_file("folder").has_value());
}

// The replacement is what the old file was: its permission bits, and for a symbolic link
// the link itself, now pointing at new content.
TEST(Files, AtomicWriteKeepsPermissionsAndSymbolicLinks)
{
    namespace fs = std::filesystem;
    testsupport::ScratchDir dir;
    const mode_t old_mask = ::umask(022);
    struct Case {
        const char* name;
        fs::perms perms;
    } cases[] = {
        {"private.ini", fs::perms::owner_read | fs::perms::owner_write},
        {"group.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
        {"script.sh", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec},
    };
    for (const auto& c : cases) {
        testsupport::write_text(dir.path() / c.name, "old");
        fs::permissions(dir.path() / c.name, c.perms);
        ASSERT_TRUE(plat::write_file_atomic(c.name, std::string_view("new"))) << c.name;
        EXPECT_EQ(fs::status(dir.path() / c.name).permissions(), c.perms) << c.name;
        EXPECT_EQ(testsupport::read_text(dir.path() / c.name), "new") << c.name;
    }
    // A new file gets what the umask leaves of 0666.
    ASSERT_TRUE(plat::write_file_atomic("fresh.ini", std::string_view("x")));
    EXPECT_EQ(fs::status(dir.path() / "fresh.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    ::umask(old_mask);

    // Through a relative link into another folder, and through a link to a link.
    fs::create_directory(dir.path() / "real");
    testsupport::write_text(dir.path() / "real" / "GAME.INI", "old");
    fs::permissions(dir.path() / "real" / "GAME.INI", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real/GAME.INI", dir.path() / "link.ini");
    fs::create_symlink("link.ini", dir.path() / "link2.ini");
    ASSERT_TRUE(plat::write_file_atomic("LINK.INI", std::string_view("one")));
    ASSERT_TRUE(plat::write_file_atomic("link2.ini", std::string_view("two")));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link2.ini"));
    EXPECT_EQ(fs::read_symlink(dir.path() / "link.ini"), "real/GAME.INI");
    EXPECT_EQ(testsupport::read_text(dir.path() / "real" / "GAME.INI"), "two");
    EXPECT_EQ(fs::status(dir.path() / "real" / "GAME.INI").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // A dangling link: the file is made where the link points.
    fs::create_symlink("real/NEW.INI", dir.path() / "dangling.ini");
    ASSERT_TRUE(plat::write_file_atomic("dangling.ini", std::string_view("made")));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.ini"));
    EXPECT_EQ(testsupport::read_text(dir.path() / "real" / "NEW.INI"), "made");
    // No temporary file is left anywhere.
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        names.insert(e.path().lexically_relative(dir.path()).string());
    EXPECT_EQ(names, (std::set<std::string>{"private.ini", "group.ini", "script.sh", "fresh.ini", "real",
                                            "real/GAME.INI", "real/NEW.INI", "link.ini", "link2.ini", "dangling.ini"}));
}

// The umask belongs to the whole process: a file another thread creates while new files
// are written atomically gets what the umask leaves of its mode, every time. The writes go
// to memory when /dev/shm is there (a write's sync then costs nothing), so a second holds
// thousands of them.
TEST(Files, AtomicWritesLeaveTheModeOfOtherThreadsFilesAlone)
{
    namespace fs = std::filesystem;
    testsupport::ScratchDir dir;
    std::string folder = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : dir.path()) / "atomicXXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const mode_t old_mask = ::umask(022);
    std::atomic<bool> stop{false};
    int written = 0;
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            const std::string name = folder + "/atomic" + std::to_string(i % 8) + ".ini";
            fs::remove(name); // a new file each time
            if (plat::write_file_atomic(name, std::string_view("x")))
                ++written;
        }
    });
    int made = 0, wrong = 0;
    const std::string other = (dir.path() / "other.bin").string();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
        const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            break;
        struct stat st {};
        ::fstat(fd, &st);
        ::close(fd);
        ::unlink(other.c_str());
        ++made;
        if ((st.st_mode & 0777) != 0644)
            ++wrong;
    }
    stop = true;
    writer.join();
    ::umask(old_mask);
    fs::remove_all(folder);
    EXPECT_GT(written, 0);
    EXPECT_GT(made, 0);
    EXPECT_EQ(wrong, 0) << "of " << made << " files made beside " << written << " atomic writes";
}
