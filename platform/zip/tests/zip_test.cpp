// Packing a folder into a zip archive and reading archives back: entries stored by file
// name alone, failures that leave no half archive, and damaged archives refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plat/zip.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

// The names come back in the archive's own order, so a comparison with a list checks the order as
// well as the set.
std::vector<std::string> Names(const std::vector<plat::zip::Entry>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

// A round trip: pack a folder of three files and a subfolder, read the archive back and compare
// names and bytes with the files on disk.
TEST(ZipPack, StoresEveryFileOfTheFolderByItsNameAlone)
{
    testsupport::ScratchDir dir;
    const fs::path report = dir.path() / "Reports" / "Report01";
    fs::create_directories(report / "sub");
    testsupport::write_text(report / "CASE.INI", "[Case]\r\nDate=1\r\n");
    testsupport::write_text(report / "CASE.RTF", std::string(50000, 'r'));
    // The length 5 is needed because the literal holds a zero byte; without it the string would
    // end after "BM" and no binary content would be tested.
    testsupport::write_text(report / "photo.bmp", std::string("BM\0\x01\x02", 5));
    // Must be missing from the names below: only files directly in the folder are packed,
    // subfolders are not entered.
    testsupport::write_text(report / "sub" / "hidden.txt", "not packed");
    const std::string archive = (dir.path() / "CASE.ZIP").string();

    ASSERT_EQ(plat::zip::pack_folder(archive, report.string()), plat::zip::kPackOk);
    std::vector<plat::zip::Entry> entries;
    ASSERT_TRUE(plat::zip::read_archive_file(archive, entries));
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"CASE.INI", "CASE.RTF", "photo.bmp"}));
    for (const auto& e : entries)
        EXPECT_EQ(e.data, testsupport::read_text(report / e.name)) << e.name;
    // Nothing but the archive is left beside it.
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(dir.path()))
        beside.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"CASE.ZIP", "Reports"}));
}

TEST(ZipPack, ReplacesAnEarlierArchiveAndPacksAnEmptyFolder)
{
    testsupport::ScratchDir dir;
    const fs::path empty = dir.path() / "empty";
    fs::create_directories(empty);
    const std::string archive = (dir.path() / "CASE.ZIP").string();
    testsupport::write_text(archive, "an older file");
    ASSERT_EQ(plat::zip::pack_folder(archive, empty.string()), plat::zip::kPackOk);
    // Filled beforehand so that the emptiness check shows the reader clears the vector instead of
    // adding to it.
    std::vector<plat::zip::Entry> entries{{"x", "y"}};
    ASSERT_TRUE(plat::zip::read_archive_file(archive, entries));
    EXPECT_TRUE(entries.empty());
}

TEST(ZipPack, AFailureLeavesNoHalfArchive)
{
    testsupport::ScratchDir dir;
    const fs::path report = dir.path() / "report";
    fs::create_directories(report);
    testsupport::write_text(report / "CASE.RTF", "text");
    // Mode 0500 lets the folder be listed but no file be created, renamed or deleted in it. Write
    // permission is given back after the loop.
    const fs::path locked = dir.path() / "locked";
    fs::create_directories(locked);
    testsupport::write_text(locked / "CASE.ZIP", "kept");
    ::chmod(locked.c_str(), 0500);
    // Permission bits do not hold root back, so the read-only case cannot be expected to fail
    // there and is skipped.
    const bool root = ::geteuid() == 0;

    struct {
        const char* what;
        std::string archive, folder;
        bool failsAsRoot;
    } cases[] = {
        {"missing folder", (dir.path() / "a.zip").string(), (dir.path() / "none").string(), true},
        {"target folder missing", (dir.path() / "none" / "a.zip").string(), report.string(), true},
        {"target folder read-only", (locked / "CASE.ZIP").string(), report.string(), false},
    };
    for (const auto& c : cases) {
        if (root && !c.failsAsRoot)
            continue;
        EXPECT_NE(plat::zip::pack_folder(c.archive, c.folder), plat::zip::kPackOk) << c.what;
    }
    ::chmod(locked.c_str(), 0700);
    EXPECT_FALSE(fs::exists(dir.path() / "a.zip"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(locked))
        left.push_back(e.path().filename().string());
    // A temporary file left by the failed pack would show here as a second name.
    EXPECT_EQ(left, std::vector<std::string>{"CASE.ZIP"});
    EXPECT_EQ(testsupport::read_text(locked / "CASE.ZIP"), "kept");
}

TEST(ZipRead, TruncatedAndCorruptArchivesAreRefused)
{
    testsupport::ScratchDir dir;
    const fs::path report = dir.path() / "report";
    fs::create_directories(report);
    testsupport::write_text(report / "CASE.INI", "[Case]\r\n");
    testsupport::write_text(report / "CASE.RTF", std::string(3000, 'x') + "{\\rtf1}");
    const std::string archive = (dir.path() / "CASE.ZIP").string();
    ASSERT_EQ(plat::zip::pack_folder(archive, report.string()), plat::zip::kPackOk);
    const std::string good = testsupport::read_text(archive);
    std::vector<plat::zip::Entry> entries;
    // The undamaged archive has to read well first, or the refusals below would prove nothing.
    ASSERT_TRUE(plat::zip::read_archive(good, entries));
    ASSERT_EQ(entries.size(), 2u);

    // XOR with a nonzero value always changes the byte, so each copy differs from the good archive
    // in exactly one place.
    auto flipped = [&](std::size_t at) {
        std::string s = good;
        s[at] = static_cast<char>(s[at] ^ 0x5A);
        return s;
    };
    // Each entry has its own central directory header. With two entries, the search from the back
    // finds the second one's.
    const std::size_t central = good.rfind(std::string("PK\1\2", 4));
    // Counted from this signature, byte 10 is the low byte of the total entry count (2 becomes 88)
    // and byte 17 the second byte of the central directory's offset.
    const std::size_t end = good.rfind(std::string("PK\5\6", 4));
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a zip", "hello, world, this is not an archive at all"},
        {"end record only half", good.substr(0, good.size() - 10)},
        {"cut before the central directory", good.substr(0, central)},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"entry data damaged", flipped(40)},
        {"central directory signature damaged", flipped(central)},
        {"entry count in end record damaged", flipped(end + 10)},
        {"central directory offset damaged", flipped(end + 17)},
    };
    for (const auto& c : cases) {
        // A stale entry goes in before every case, so a refusal must also empty the vector and not
        // just return false.
        entries = {{"left", "over"}};
        EXPECT_FALSE(plat::zip::read_archive(c.bytes, entries)) << c.what;
        EXPECT_TRUE(entries.empty()) << c.what;
    }
    EXPECT_FALSE(plat::zip::read_archive_file((dir.path() / "missing.zip").string(), entries));
}

} // namespace
