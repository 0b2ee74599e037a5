#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plat/file_access.hpp"
#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

namespace {

const char* kSample = "; settings\r\n"
                      "[General]\r\n"
                      "  Name = \"Quoted value\"  \r\n"
                      "Single='one'\r\n"
                      "Half=\"open\r\n"
                      "Spaces =   inner  text   \r\n"
                      "Number= 42abc\r\n"
                      "Negative=-17\r\n"
                      "Plus=+5\r\n"
                      "Word=abc\r\n"
                      "Empty=\r\n"
                      "; a comment = not a key\r\n"
                      "Dup=first\r\n"
                      "dup=second\r\n"
                      "\r\n"
                      "[ Padded ]\r\n"
                      "Key=padded\r\n"
                      "[Other]\r\n"
                      "Name=other\r\n"
                      "[General]\r\n"
                      "Late=in the second General\r\n";

// Lowers the file size limit for a block; a write past it fails with EFBIG instead of
// ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

std::string read_string(const char* section, const char* key, const char* file = "test.ini")
{
    return plat::get_private_profile_string(section, key, "<default>", file);
}

} // namespace

TEST(ProfileRead, StringsAreTrimmedUnquotedAndLookedUpWithoutCase)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("test.ini", kSample);
    struct {
        const char *section, *key, *expected;
    } cases[] = {
        {"General", "Name", "Quoted value"},
        {"GENERAL", "name", "Quoted value"},
        {"general", "Single", "one"},
        {"General", "Half", "\"open"},
        {"General", "Spaces", "inner  text"},
        {"General", "Empty", ""},
        {"General", "Dup", "first"},
        {"General", "; a comment", "<default>"},
        {"General", "Missing", "<default>"},
        {"General", "Late", "<default>"}, // only the first section of a name counts
        {"Padded", "Key", "<default>"},   // "[ Padded ]" keeps its leading blank
        {" Padded", "Key", "padded"},
        {"Other", "Name", "other"},
        {"Nowhere", "Name", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_string(c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(read_string("General", "Name", "TEST.INI"), "Quoted value"); // file name without case
    EXPECT_EQ(read_string("General", "Name", "missing.ini"), "<default>");
    EXPECT_EQ(plat::get_private_profile_string("General", "Missing", nullptr, "test.ini"), "");
}

TEST(ProfileRead, KeyListOfASection)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("test.ini", kSample + std::string("[Empty]\r\n; only a comment\r\n[Last]\r\nx=1"));
    using V = std::vector<std::string>;
    EXPECT_EQ(plat::get_private_profile_keys("general", "test.ini"),
              (V{"Name", "Single", "Half", "Spaces", "Number", "Negative", "Plus", "Word", "Empty", "Dup"}));
    EXPECT_EQ(plat::get_private_profile_keys("Empty", "test.ini"), V{});
    EXPECT_EQ(plat::get_private_profile_keys("Last", "test.ini"), V{"x"});
    EXPECT_EQ(plat::get_private_profile_keys("Nowhere", "test.ini"), V{});
    EXPECT_EQ(plat::get_private_profile_keys("General", "missing.ini"), V{});
    // The section list: each name once, where it first stands.
    EXPECT_EQ(plat::get_private_profile_sections("test.ini"), (V{"General", " Padded", "Other", "Empty", "Last"}));
    EXPECT_EQ(plat::get_private_profile_sections("missing.ini"), V{});
}

TEST(ProfileRead, EveryReadSeesTheFileAsItIsNowThoughItWasReadJustBefore)
{
    // Changes made between two reads at once, by another writer than these functions:
    // same size, same bytes in another order, another file under the same name, gone.
    testsupport::ScratchDir dir;
    struct {
        const char* text; // the file's new bytes; null removes it
        const char* name;
        const char* number;
        std::vector<std::string> keys;
    } steps[] = {
        {"[A]\nName=abc\nNumber=1\n", "abc", "1", {"Name", "Number"}},
        {"[A]\nName=abd\nNumber=2\n", "abd", "2", {"Name", "Number"}},
        {"[A]\nNumber=2\nName=abd\n", "abd", "2", {"Number", "Name"}},
        {"[B]\nName=abd\nNumber=2\n", "<default>", "-1", {}},
        {"[A]\nName=abc\nNumber=1\n", "abc", "1", {"Name", "Number"}}, // bytes read before
        {nullptr, "<default>", "-1", {}},
        {"[a]\nname=x\n", "x", "-1", {"name"}},
    };
    for (const auto& step : steps) {
        if (step.text)
            testsupport::write_text("test.ini", step.text);
        else
            std::filesystem::remove("test.ini");
        SCOPED_TRACE(step.text ? step.text : "(removed)");
        EXPECT_EQ(read_string("A", "Name"), step.name);
        EXPECT_EQ(plat::get_private_profile_int("A", "Number", -1, "test.ini"), std::stoi(step.number));
        EXPECT_EQ(plat::get_private_profile_keys("A", "test.ini"), step.keys);
    }

    // Two files read in turn each give their own answers; a write through these
    // functions is seen by the next read.
    testsupport::write_text("one.ini", "[S]\nK=one\n");
    testsupport::write_text("two.ini", "[S]\nK=two\n");
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(read_string("S", "K", "one.ini"), "one");
        EXPECT_EQ(read_string("S", "K", "two.ini"), "two");
    }
    ASSERT_TRUE(plat::write_private_profile_string("S", "K", "ONE", "one.ini"));
    EXPECT_EQ(read_string("S", "K", "one.ini"), "ONE");
    EXPECT_EQ(read_string("S", "K", "two.ini"), "two");
}

// A file is read again whenever it may have changed: one changed just now may change
// again within the same tick of the file system's clock, keeping its size and with its old
// modification time put back, and is still read anew.
TEST(ProfileRead, AFileChangedInPlaceWithItsSizeAndTimeKeptIsReadAnew)
{
    testsupport::ScratchDir dir;
    for (const char* value : {"1", "2", "3"}) {
        testsupport::write_text("same.ini", std::string("[A]\nk=") + value + "\n");
        const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, "same.ini", times, 0), 0);
        EXPECT_EQ(read_string("A", "k", "same.ini"), value);
        EXPECT_EQ(plat::get_private_profile_int("A", "k", 0, "same.ini"), std::stoi(value));
    }
}

// A file whose stamp stays is read once however often it is asked; a new content (a new
// stamp) is read at the next request.
TEST(ProfileRead, AFileIsReadAgainOnlyWhenItsStampChanged)
{
    plat::MemoryFiles memory;
    plat::RecordingFiles files(memory);
    const plat::ScopedFileAccess scoped(files);
    const auto put = [&](const std::string& text) {
        memory.put("mem.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    put("[A]\nk=1\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read_string("A", "k", "mem.ini"), "1");
    EXPECT_EQ(plat::get_private_profile_keys("A", "mem.ini"), std::vector<std::string>{"k"});
    EXPECT_EQ(files.count("read", "mem.ini"), 1u);
    put("[A]\nk=2\n");
    EXPECT_EQ(read_string("A", "k", "mem.ini"), "2");
    EXPECT_TRUE(plat::write_private_profile_string("A", "k", "3", "mem.ini"));
    EXPECT_EQ(plat::get_private_profile_int("A", "k", 0, "mem.ini"), 3);
    EXPECT_EQ(files.count("read", "mem.ini"), 4u); // the write reads the file too
}

// Files in memory: one set after another (each at the same place on the stack) hands over
// its own bytes for the same name and size.
TEST(ProfileRead, EachSetOfFilesInMemoryAnswersWithItsOwnBytes)
{
    for (const char* value : {"1", "2", "3"}) {
        plat::MemoryFiles memory;
        const std::string text = std::string("[A]\nk=") + value + "\n";
        memory.put("mem.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
        const plat::ScopedFileAccess in_memory(memory);
        EXPECT_EQ(read_string("A", "k", "mem.ini"), value);
        EXPECT_EQ(read_string("A", "k", "mem.ini"), value);
    }
}

TEST(ProfileRead, StringIsCutToTheBufferAndAlwaysTerminated)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("test.ini", kSample);
    char buf[6];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(plat::get_private_profile_string("General", "Name", "", buf, sizeof buf, "test.ini"), 5u);
    EXPECT_STREQ(buf, "Quote");
    EXPECT_EQ(plat::get_private_profile_string("General", "Missing", "def", buf, sizeof buf, "test.ini"), 3u);
    EXPECT_STREQ(buf, "def");
    char one[1] = {'x'};
    EXPECT_EQ(plat::get_private_profile_string("General", "Name", "", one, 1, "test.ini"), 0u);
    EXPECT_EQ(one[0], '\0');
}

TEST(ProfileRead, IntegersTakeSignAndLeadingDigits)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("test.ini", kSample);
    struct {
        const char* key;
        int expected;
    } cases[] = {
        {"Number", 42}, {"Negative", -17}, {"Plus", 5}, {"Word", 0}, {"Empty", 99}, {"Missing", 99}, {"Name", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::get_private_profile_int("General", c.key, 99, "test.ini"), c.expected) << c.key;
    EXPECT_EQ(plat::get_private_profile_int("General", "Number", 99, "nofile.ini"), 99);
}

TEST(ProfileWrite, ReplacesInPlaceAddsKeysAndSectionsAndKeepsEverythingElse)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("w.ini", "; head comment\r\n"
                                     "[A]\r\n"
                                     "One = 1 ; not a comment\r\n"
                                     "; inside A\r\n"
                                     "Two=2\r\n"
                                     "\r\n"
                                     "; heads B\r\n"
                                     "[B]\r\n"
                                     "Three=3");
    ASSERT_TRUE(plat::write_private_profile_string("a", "ONE", "uno", "w.ini"));
    ASSERT_TRUE(plat::write_private_profile_string("A", "Four", "4", "w.ini"));
    ASSERT_TRUE(plat::write_private_profile_string("B", "Five", "5", "w.ini"));
    ASSERT_TRUE(plat::write_private_profile_string("C", "Six", "\"six\"", "w.ini"));
    EXPECT_EQ(testsupport::read_text("w.ini"), "; head comment\r\n"
                                               "[A]\r\n"
                                               "One=uno\r\n"
                                               "; inside A\r\n"
                                               "Two=2\r\n"
                                               "Four=4\r\n"
                                               "\r\n"
                                               "; heads B\r\n"
                                               "[B]\r\n"
                                               "Three=3\r\n"
                                               "Five=5\r\n"
                                               "\r\n"
                                               "[C]\r\n"
                                               "Six=\"six\"\r\n");
    EXPECT_EQ(read_string("C", "Six", "w.ini"), "six");
    EXPECT_EQ(plat::get_private_profile_int("a", "four", 0, "w.ini"), 4);
}

TEST(ProfileWrite, ANullKeyRemovesTheSectionWithItsLines)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("d.ini", "[Keep]\r\n"
                                     "A=1\r\n"
                                     "[Lines]\r\n"
                                     "Line0=x\r\n"
                                     "Line1=y\r\n"
                                     "\r\n"
                                     "; heads Other\r\n"
                                     "[Other]\r\n"
                                     "B=2\r\n"
                                     "[lines]\r\n"
                                     "Line2=z\r\n");
    ASSERT_TRUE(plat::write_private_profile_string("LINES", nullptr, nullptr, "d.ini"));
    EXPECT_EQ(testsupport::read_text("d.ini"), "[Keep]\r\nA=1\r\n\r\n; heads Other\r\n[Other]\r\nB=2\r\n");
    EXPECT_TRUE(plat::get_private_profile_keys("Lines", "d.ini").empty());
    // Nothing to remove, or no file at all: done, and no file is made.
    EXPECT_TRUE(plat::write_private_profile_string("Lines", nullptr, nullptr, "d.ini"));
    EXPECT_TRUE(plat::write_private_profile_string("Lines", nullptr, nullptr, "none.ini"));
    EXPECT_FALSE(std::filesystem::exists("none.ini"));
}

TEST(ProfileWrite, CreatesTheFileWithCrlfAndKeepsLfFilesLf)
{
    testsupport::ScratchDir dir;
    ASSERT_TRUE(plat::write_private_profile_string("General", "ExitCode", "255", "new.ini"));
    ASSERT_TRUE(plat::write_private_profile_string("General", "ExitCode", "40", "NEW.INI"));
    EXPECT_EQ(testsupport::read_text("new.ini"), "[General]\r\nExitCode=40\r\n");

    testsupport::write_text("lf.ini", "[S]\nK=v\n");
    ASSERT_TRUE(plat::write_private_profile_string("S", "L", "w", "lf.ini"));
    EXPECT_EQ(testsupport::read_text("lf.ini"), "[S]\nK=v\nL=w\n");

    // A value cannot add lines to the file.
    ASSERT_TRUE(plat::write_private_profile_string("S", "K", "x\r\n[Evil]\r\nY=1", "lf.ini"));
    EXPECT_EQ(testsupport::read_text("lf.ini"), "[S]\nK=x\nL=w\n");
}

TEST(ProfileWrite, FailureLeavesTheOldFileWhole)
{
    testsupport::ScratchDir dir;
    EXPECT_FALSE(plat::write_private_profile_string("S", "K", "v", "nofolder/x.ini"));
    EXPECT_FALSE(std::filesystem::exists("nofolder"));

    const std::string old = "[S]\r\nK=old\r\n; keep me\r\n";
    testsupport::write_text("x.ini", old);
    // The new file cannot be written whole: a file size limit below its size.
    {
        FileSizeLimit limit(64);
        EXPECT_FALSE(plat::write_private_profile_string("S", "K", std::string(200, 'v').c_str(), "x.ini"));
    }
    EXPECT_EQ(testsupport::read_text("x.ini"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1); // no temporary left
    EXPECT_TRUE(plat::write_private_profile_string("S", "K", "new", "x.ini"));
    EXPECT_EQ(testsupport::read_text("x.ini"), "[S]\r\nK=new\r\n; keep me\r\n");
}

// The same reads and writes, once on a disk file and once on a file in memory: the answers
// and the bytes left behind agree, so fuzzing from memory runs the product's code.
TEST(ProfileFiles, AFileInMemoryGivesTheSameAnswersAndBytesAsOnDisk)
{
    const auto run = [](const char* file) {
        std::vector<std::string> seen;
        seen.push_back(read_string("general", "NAME", file));
        seen.push_back(std::to_string(plat::get_private_profile_int("General", "Number", -1, file)));
        seen.push_back(read_string("Padded", "Key", file));
        seen.push_back(std::to_string(plat::write_private_profile_string("GENERAL", "dup", "third", file)));
        seen.push_back(std::to_string(plat::write_private_profile_string("Other", "New", "v", file)));
        seen.push_back(std::to_string(plat::write_private_profile_string("Added", "K", "x\r\ny", file)));
        seen.push_back(read_string("General", "Dup", file));
        seen.push_back(read_string("added", "k", file));
        return seen;
    };
    testsupport::ScratchDir dir;
    testsupport::write_text("disk.ini", kSample);
    const std::vector<std::string> on_disk = run("disk.ini");
    EXPECT_EQ(on_disk[1], "42");
    EXPECT_EQ(on_disk[6], "third");

    plat::MemoryFiles memory;
    memory.put("mem.ini", std::vector<std::uint8_t>(kSample, kSample + std::strlen(kSample)));
    {
        const plat::ScopedFileAccess in_memory(memory);
        EXPECT_EQ(run("mem.ini"), on_disk);
        // A file missing from memory: the default, and a write creates it.
        EXPECT_EQ(read_string("S", "K", "new.ini"), "<default>");
        EXPECT_TRUE(plat::write_private_profile_string("S", "K", "v", "new.ini"));
    }
    EXPECT_FALSE(std::filesystem::exists("mem.ini")) << "the disk was not touched";
    EXPECT_FALSE(std::filesystem::exists("new.ini"));
    const std::string disk_bytes = testsupport::read_text("disk.ini");
    ASSERT_NE(memory.find("mem.ini"), nullptr);
    EXPECT_EQ(std::string(memory.find("mem.ini")->begin(), memory.find("mem.ini")->end()), disk_bytes);
    ASSERT_NE(memory.find("new.ini"), nullptr);
    EXPECT_EQ(std::string(memory.find("new.ini")->begin(), memory.find("new.ini")->end()), "[S]\r\nK=v\r\n");
}

// Section and key names cannot add lines either: a write that would is refused and the
// file stays byte for byte what it was.
TEST(ProfileWrite, NamesThatWouldAddLinesAreRefused)
{
    testsupport::ScratchDir dir;
    const std::string old = "[S]\nK=v\n";
    testsupport::write_text("x.ini", old);
    struct {
        const char *section, *key;
    } refused[] = {
        {"S", "New\r\n[Injected]\r\nEvil"},
        {"S", "New\n[Injected]"},
        {"S", "K\rX"},
        {"S", "[Injected]"},
        {"S", "  [Injected]"},
        {"S", ";hidden"},
        {"S", "A=B"},
        {"S]\n[Injected", "K"},
        {"S\r\nEvil=1", "K"},
        {"Injected]", "K"},
        {"New\nSection", "K"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(plat::write_private_profile_string(c.section, c.key, "1", "x.ini")) << c.section << "/" << c.key;
        EXPECT_EQ(testsupport::read_text("x.ini"), old) << c.section << "/" << c.key;
    }
    EXPECT_FALSE(plat::write_private_profile_string("S", "K\n", "1", "created.ini"));
    EXPECT_FALSE(std::filesystem::exists("created.ini"));

    // Names that only look odd still write and read back as themselves.
    struct {
        const char *section, *key;
    } accepted[] = {{"[S", "K"}, {"S", "K[1]"}, {"S", "K;x"}, {"Sec=tion", "K"}, {"S", "#K"}};
    for (const auto& c : accepted) {
        EXPECT_TRUE(plat::write_private_profile_string(c.section, c.key, "ok", "x.ini")) << c.section << "/" << c.key;
        EXPECT_EQ(read_string(c.section, c.key, "x.ini"), "ok") << c.section << "/" << c.key;
    }
}

// The reader trims a key name and the end of a section name: a write takes the names as
// the reader will, so a name with blanks is read back by the names it was written with,
// and writing it again replaces its line instead of adding another section or key.
TEST(ProfileWrite, NamesWithBlanksAreWrittenAsTheReaderTakesThem)
{
    testsupport::ScratchDir dir;
    struct {
        const char *section, *key, *file;
    } cases[] = {
        {"S ", "K", "[S]\r\nK=2\r\n"},   {"S\t", "K", "[S]\r\nK=2\r\n"},      {"S", " K", "[S]\r\nK=2\r\n"},
        {"S", "K \t", "[S]\r\nK=2\r\n"}, {" S ", "  K  ", "[ S]\r\nK=2\r\n"}, // a header keeps the blanks after its '['
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.section + "] '" + c.key + "'");
        std::filesystem::remove("b.ini");
        ASSERT_TRUE(plat::write_private_profile_string(c.section, c.key, "1", "b.ini"));
        ASSERT_TRUE(plat::write_private_profile_string(c.section, c.key, "2", "b.ini"));
        EXPECT_EQ(testsupport::read_text("b.ini"), c.file);
        EXPECT_EQ(read_string(c.section, c.key, "b.ini"), "2");
    }
    // In an existing section the key's line is found and replaced.
    testsupport::write_text("c.ini", "[S]\r\nK=old\r\n");
    ASSERT_TRUE(plat::write_private_profile_string("S ", " k ", "new", "c.ini"));
    EXPECT_EQ(testsupport::read_text("c.ini"), "[S]\r\nK=new\r\n");
}

// A settings file written through the profile functions keeps what the file was.
TEST(ProfileWrite, KeepsPermissionsAndWritesThroughSymbolicLinks)
{
    namespace fs = std::filesystem;
    testsupport::ScratchDir dir;
    testsupport::write_text("secret.ini", "[S]\r\nK=v\r\n");
    fs::permissions("secret.ini", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(plat::write_private_profile_string("S", "K", "w", "secret.ini"));
    EXPECT_EQ(fs::status("secret.ini").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(testsupport::read_text("secret.ini"), "[S]\r\nK=w\r\n");

    fs::create_directory("shared");
    testsupport::write_text("shared/GAME.INI", "[PLAYER]\r\nfinished=1\r\n");
    fs::create_symlink("shared/GAME.INI", "game.ini");
    ASSERT_TRUE(plat::write_private_profile_string("PLAYER", "finished", "0", "GAME.INI"));
    EXPECT_TRUE(fs::is_symlink("game.ini"));
    EXPECT_EQ(fs::read_symlink("game.ini"), "shared/GAME.INI");
    EXPECT_EQ(testsupport::read_text("shared/GAME.INI"), "[PLAYER]\r\nfinished=0\r\n");
    EXPECT_EQ(plat::get_private_profile_int("PLAYER", "finished", -1, "game.ini"), 0);
}

TEST(ProfileRead, GeneratedSettingsFilesReadAsWritten)
{
    const auto ini = testsupport::product_dir() / "Game" / "Ini";
    const std::string debug = (ini / "DEBUG.INI").string();
    for (const char* key : {"DebugAnimationSystem", "DebugObjectManager", "DebugPedestrians", "DebugParticleSystem",
                            "DebugAISystem", "DebugOverlay", "DebugAIBonuses"})
        EXPECT_EQ(plat::get_private_profile_int("debug", key, -1, debug.c_str()), 0) << key;
    const std::string quorvani = (ini / "quorvani.ini").string();
    EXPECT_EQ(plat::get_private_profile_string("General", "Title", "", quorvani.c_str()), "Sample product; settings");
}

// A parsed file answers as the functions do, a copy keeps answering after its source
// is edited or gone, and its edits give the bytes the write function gives.
TEST(ProfileText, AnswersAsTheFunctionsAndCopiesStandAlone)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("test.ini", kSample);
    auto source = std::make_unique<plat::ProfileText>(*plat::ProfileText::load("test.ini"));
    for (const char* key : {"Name", "single", "HALF", "Spaces", "Number", "Empty", "Dup", "Late", "none"}) {
        EXPECT_EQ(source->get_string("general", key, "<default>"), read_string("General", key)) << key;
        EXPECT_EQ(source->get_int("GENERAL", key, -9), plat::get_private_profile_int("General", key, -9, "test.ini"))
            << key;
    }
    EXPECT_EQ(source->keys("General"), plat::get_private_profile_keys("General", "test.ini"));
    EXPECT_TRUE(source->has_keys("other"));
    EXPECT_FALSE(source->has_key("Other", ""));

    plat::ProfileText copy = *source;
    source->set("General", "Name", "changed");
    source.reset();
    EXPECT_EQ(copy.get_string("General", "Name", ""), "Quoted value");
    ASSERT_TRUE(copy.set("Other", "Added", "1"));
    EXPECT_FALSE(copy.set("Other", "Bad=Key", "1"));
    ASSERT_TRUE(plat::write_private_profile_string("Other", "Added", "1", "test.ini"));
    EXPECT_EQ(copy.text(), testsupport::read_text("test.ini"));
    EXPECT_EQ(copy.get_string("other", "added", ""), "1");
}

// A file read for some of its sections keeps those alone, each with its lines, and reads
// them as the whole file does (the first section of a name answers, so a later one is not
// kept); read for some keys too, it keeps only the first line of each of those.
TEST(ProfileText, LoadingSomeSectionsKeepsThoseAlone)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("test.ini", "Before=1\r\n[Wanted]\r\nA=1\r\n; note\r\nX=0\r\na=2\r\n[Other]\r\nB=2\r\n"
                                        "[wanted ]\r\nA=3\r\nC=4\r\n[Also]\nD=5");
    const auto whole = plat::ProfileText::load("test.ini");
    const auto some = plat::ProfileText::load_sections("test.ini", {"WANTED", "also", "missing"});
    ASSERT_TRUE(whole && some);
    EXPECT_EQ(some->text(), "[Wanted]\r\nA=1\r\n; note\r\nX=0\r\na=2\r\n[Also]\nD=5");
    const auto keyed = plat::ProfileText::load_sections("test.ini", {"WANTED", "also", "Other"}, {"a", "D", "C"});
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->text(), "[Wanted]\r\nA=1\r\n[Other]\r\n[Also]\nD=5");
    for (const char* key : {"A", "C", "D"})
        for (const char* section : {"Wanted", "Also"})
            EXPECT_EQ(keyed->get_string(section, key, "-"), whole->get_string(section, key, "-")) << section << key;
    EXPECT_FALSE(keyed->has_keys("Other"));
    for (const char* section : {"Wanted", "Also", "Other", "missing"})
        EXPECT_EQ(some->keys(section),
                  section == std::string("Other") ? std::vector<std::string>{} : whole->keys(section))
            << section;
    EXPECT_EQ(some->get_string("wanted", "A", ""), "1");
    EXPECT_EQ(some->get_string("also", "D", ""), "5");
    EXPECT_FALSE(plat::ProfileText::load_sections("absent.ini", {"Wanted"}));
}

// A file that is saved again and again by removing its line sections and writing them
// afresh (a stored report's case file) must not change from save to save.
TEST(ProfileText, RemovingASectionAndAddingItAgainKeepsTheFileFromGrowing)
{
    struct Case {
        const char* name;
        const char* text;
        const char* without;  // the text with [Lines] removed
        bool same_after_save; // adding [Lines] back gives the text itself
    };
    const Case cases[] = {
        {"last section, set apart", "[Keep]\r\nA=1\r\n\r\n[Lines]\r\nLine0=x\r\n", "[Keep]\r\nA=1\r\n", true},
        {"middle section, set apart", "[Keep]\r\nA=1\r\n\r\n[Lines]\r\nLine0=x\r\n\r\n[More]\r\nM=1\r\n",
         "[Keep]\r\nA=1\r\n\r\n[More]\r\nM=1\r\n", false},
        {"comment heading the next section", "[Keep]\r\nA=1\r\n\r\n[Lines]\r\nLine0=x\r\n\r\n; next\r\n[B]\r\nB=2\r\n",
         "[Keep]\r\nA=1\r\n\r\n; next\r\n[B]\r\nB=2\r\n", false},
        {"not set apart", "[Keep]\r\nA=1\r\n[Lines]\r\nLine0=x\r\n", "[Keep]\r\nA=1\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ProfileText without(c.text);
        ASSERT_TRUE(without.remove_section("Lines"));
        EXPECT_EQ(without.text(), c.without);

        std::string saved = c.text, first;
        for (int save = 0; save < 3; ++save) {
            plat::ProfileText ini(saved);
            ini.remove_section("Lines");
            ASSERT_TRUE(ini.set("Lines", "Line0", "x"));
            saved = ini.text();
            if (save == 0) {
                first = saved;
            } else {
                EXPECT_EQ(saved, first) << "save " << save;
            }
        }
        if (c.same_after_save) {
            EXPECT_EQ(first, c.text);
        }
    }
}
