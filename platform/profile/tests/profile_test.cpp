#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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
    // The temporary file cannot be made: a folder stands where it would go.
    const auto tmp = std::filesystem::current_path() / ("x.ini.tmp" + std::to_string(::getpid()));
    std::filesystem::create_directory(tmp);
    EXPECT_FALSE(plat::write_private_profile_string("S", "K", "new", "x.ini"));
    EXPECT_EQ(testsupport::read_text("x.ini"), old);
    std::filesystem::remove(tmp);
    EXPECT_TRUE(plat::write_private_profile_string("S", "K", "new", "x.ini"));
    EXPECT_EQ(testsupport::read_text("x.ini"), "[S]\r\nK=new\r\n; keep me\r\n");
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
