#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/path.hpp"
#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/ini.hpp"

namespace {

std::string Arg(int index)
{
    char buf[256];
    get_ini_argument_string(index, buf, sizeof buf);
    return buf;
}

} // namespace

TEST(VezarozIni, FileNameIsWorkingFolderIniFolderAndName)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("Ini");
    set_ini_path("Ini");
    set_ini_filename("GAME.INI");
    EXPECT_EQ(std::string(get_ini_filename()), std::filesystem::current_path().string() + "/Ini/GAME.INI");
    set_ini_path("Ini\\");
    set_ini_filename("123456789012345"); // 15 characters
    EXPECT_EQ(std::string(get_ini_filename()), std::filesystem::current_path().string() + "/Ini/123456789012345");

    const std::filesystem::path root = std::filesystem::current_path();
    testsupport::enter_folder("/");
    set_ini_path("");
    set_ini_filename("X.INI");
    EXPECT_STREQ(get_ini_filename(), "/X.INI"); // no second separator at the root
    testsupport::enter_folder(root);
}

// The file is found in the working folder wherever the drive root lies.
TEST(VezarozIni, TheCurrentFileIsInTheWorkingFolderWhateverTheDriveRoot)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directories("product/Game/Ini");
    testsupport::write_text("product/Game/Ini/RACER.INI", "[PROGRAM]\r\nFOCUS=2\r\n");
    plat::set_drive_root((dir.path() / "elsewhere").string());
    testsupport::enter_folder("product/Game");
    set_ini_path("Ini");
    set_ini_filename("racer.ini");
    EXPECT_EQ(read_ini_value_setting("PROGRAM", "FOCUS"), 2);
    EXPECT_EQ(write_ini_value_setting("PROGRAM", "FOCUS", 1), 1);
    EXPECT_EQ(testsupport::read_text(dir.path() / "product/Game/Ini/RACER.INI"), "[PROGRAM]\r\nFOCUS=1\r\n");
    plat::set_drive_root("/");
}

TEST(VezarozIni, ReadsAndWritesTheCurrentFile)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("Ini");
    testsupport::write_text("Ini/game.ini", "; race\r\n[PLAYER]\r\nname = \"Anna\"\r\nfinished=1\r\n");
    set_ini_path("Ini");
    set_ini_filename("GAME.INI");
    EXPECT_EQ(read_ini_value_setting("player", "FINISHED"), 1);
    EXPECT_EQ(read_ini_value_setting("PLAYER", "missing"), 0);
    char buf[3];
    EXPECT_EQ(read_ini_string_setting("PLAYER", "name", buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "An");
    char big[32];
    EXPECT_EQ(read_ini_string_setting("PLAYER", "missing", big, sizeof big), 0);
    EXPECT_STREQ(big, "");
    EXPECT_EQ(write_ini_value_setting("PLAYER", "finished", -3), 1);
    EXPECT_EQ(write_ini_string_setting("RACERS", "r1", "a,b"), 1);
    EXPECT_EQ(testsupport::read_text("Ini/game.ini"),
              "; race\r\n[PLAYER]\r\nname = \"Anna\"\r\nfinished=-3\r\n\r\n[RACERS]\r\nr1=a,b\r\n");
}

TEST(VezarozIni, TextAndFloatReadsOfTheCurrentFile)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("Ini");
    const std::string long_value(150, 'x');
    testsupport::write_text("Ini/t.ini",
                            "[S]\r\nname=Anna\r\nwidth=2.5cm\r\nlead=  -3e1\r\nbad=abc\r\nempty=\r\nblank=   "
                            "\r\nlong=" +
                                long_value + "\r\n");
    set_ini_path("Ini");
    set_ini_filename("t.ini");
    EXPECT_EQ(ReadIniString("s", "NAME"), "Anna");
    EXPECT_EQ(ReadIniString("S", "absent"), "");
    EXPECT_EQ(ReadIniString("S", "long"), long_value.substr(0, 126));
    struct {
        const char* key;
        float value;
    } floats[] = {{"width", 2.5f}, {"lead", -30.0f}, {"empty", 0.0f}, {"blank", 0.0f}, {"absent", 0.0f}};
    for (const auto& c : floats)
        EXPECT_EQ(ReadIniFloat("S", c.key), c.value) << c.key;
    // A text without a number is thrown as that text, not as a standard exception.
    try {
        ReadIniFloat("S", "bad");
        ADD_FAILURE() << "no error";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "abc - Bad float");
    }

    // Arguments of the last split, cut at 126 characters.
    ASSERT_EQ(get_ini_arguments_online(("a;" + long_value + ";;c").c_str(), ";"), 4);
    EXPECT_EQ(GetIniArgumentString(0), "a");
    EXPECT_EQ(GetIniArgumentString(1), long_value.substr(0, 126));
    EXPECT_EQ(GetIniArgumentString(2), "");
    EXPECT_EQ(GetIniArgumentString(4), "") << "the slot after the last";
}

TEST(VezarozIni, SplitterCutsLinesIntoArguments)
{
    struct {
        const char* line;
        const char* separators;
        std::vector<std::string> args;
    } cases[] = {
        {"3,,7", nullptr, {"3", "", "7"}}, {"a=b:c", nullptr, {"a", "b", "c"}}, {"", nullptr, {""}},
        {",", nullptr, {"", ""}},          {" 1 2", " ", {"", "1", "2"}},       {"x,y", ";", {"x,y"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(get_ini_arguments_online(c.line, c.separators), static_cast<int>(c.args.size())) << c.line;
        for (std::size_t i = 0; i < c.args.size(); ++i)
            EXPECT_EQ(Arg(static_cast<int>(i)), c.args[i]) << c.line << " #" << i;
    }
    get_ini_arguments_online("12,-4,x9", nullptr);
    EXPECT_EQ(get_ini_argument_value(0), 12);
    EXPECT_EQ(get_ini_argument_value(1), -4);
    EXPECT_EQ(get_ini_argument_value(2), 0);
}

// Damaged value lines: numbers past the int range read as its end, never as a wrapped
// value that a range check would take (4294967296 is not 0); floats read what strtof reads;
// arguments at the limits of the table split whole.
TEST(VezarozIni, DamagedValueLines)
{
    struct {
        const char* line;
        std::vector<int> values;
    } ints[] = {
        {"4294967296,-4294967297,2147483648", {INT_MAX, INT_MIN, INT_MAX}},
        {"99999999999999999999,0x10, 3 ,+-1", {INT_MAX, 0, 3, 0}},
        {"\xff\xfe,\t-12", {0, -12}},
    };
    for (const auto& c : ints) {
        ASSERT_EQ(get_ini_arguments_online(c.line, nullptr), static_cast<int>(c.values.size())) << c.line;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(get_ini_argument_value(static_cast<int>(i)), c.values[i]) << c.line << " #" << i;
    }
    ASSERT_EQ(get_ini_arguments_online("1e39,-1e39,nan,1e-50", nullptr), 4);
    float v[4] = {};
    for (int i = 0; i < 4; ++i)
        read_ini_float(i, &v[i]);
    EXPECT_EQ(v[0], HUGE_VALF);
    EXPECT_EQ(v[1], -HUGE_VALF);
    EXPECT_TRUE(std::isnan(v[2]));
    EXPECT_EQ(v[3], 0.0f);
    // The longest argument and the most arguments a line may hold.
    const std::string longest(198, '7');
    ASSERT_EQ(get_ini_arguments_online(longest.c_str(), nullptr), 1);
    EXPECT_EQ(get_ini_argument_value(0), INT_MAX);
    EXPECT_EQ(Arg(0), longest);
    EXPECT_EQ(GetIniArgumentString(0), longest.substr(0, 126));
    ASSERT_EQ(get_ini_arguments_online(std::string(99, ':').c_str(), nullptr), 100);
}

TEST(VezarozIni, SlotAfterTheLastArgumentIsEmptyNotStale)
{
    EXPECT_EQ(get_ini_arguments_online("10,20,30", nullptr), 3);
    EXPECT_EQ(get_ini_arguments_online("5", nullptr), 1);
    // Index equal to the count is allowed and reads empty, not the 20 of the line before.
    EXPECT_EQ(get_ini_argument_value(1), 0);
    EXPECT_EQ(Arg(1), "");

    // A full table: the index after it reads empty instead of past the table.
    std::string line(99, ',');
    EXPECT_EQ(get_ini_arguments_online(line.c_str(), nullptr), 100);
    EXPECT_EQ(Arg(100), "");
}

TEST(VezarozIni, ArgumentCopyIsAlwaysTerminated)
{
    get_ini_arguments_online("abcdef", nullptr);
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    get_ini_argument_string(0, buf, 4);
    EXPECT_STREQ(buf, "abc");
    std::memset(buf, 'x', sizeof buf);
    get_ini_argument_string(0, buf, 8);
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(buf[7], '\0'); // zero-filled
}

TEST(VezarozIni, ReadIniFloatReadsTheSplitArgumentAsADecimal)
{
    // The camera steps of GAME.INI [CAMS]: separators ",=:", surrounding blanks kept.
    ASSERT_EQ(get_ini_arguments_online("0.5, -46.4,1e2:x7,", nullptr), 5);
    const float expected[] = {0.5f, -46.4f, 100.0f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i) {
        float v = -1.0f;
        read_ini_float(i, &v);
        EXPECT_FLOAT_EQ(v, expected[i]) << i;
    }
}

TEST(VezarozIniDeath, MisuseIsFatal)
{
    testsupport::ScratchDir dir;
    EXPECT_EXIT(read_ini_value_setting("S", "K"), ::testing::ExitedWithCode(1),
                "Fout: \\(read_ini_value_setting\\) .*ini.cpp\\([0-9]+\\) : No ini file set, use set_ini_filename \\.");
    EXPECT_EXIT(write_ini_string_setting("S", "K", "v"), ::testing::ExitedWithCode(1),
                "\\(write_ini_string_setting\\) .* : No ini file set, use set_ini_filename \\.");
    EXPECT_EXIT(write_ini_value_setting("S", "K", 1), ::testing::ExitedWithCode(1),
                "\\(write_ini_value_setting\\) .* : No ini file set");
    char buf[4];
    EXPECT_EXIT(read_ini_string_setting("S", "K", buf, 4), ::testing::ExitedWithCode(1),
                "\\(read_ini_string_setting\\) .* : No ini file set");
    EXPECT_EXIT(set_ini_filename("1234567890123456"), ::testing::ExitedWithCode(1),
                "\\(set_ini_filename\\) .*\\([0-9]+\\) : filename 1234567890123456 has incorrect lenght\\.");
    EXPECT_EXIT(set_ini_filename(""), ::testing::ExitedWithCode(1), "filename  has incorrect lenght\\.");
    EXPECT_EXIT(
        {
            set_ini_path(std::string(250, 'f'));
            set_ini_filename("A.INI");
        },
        ::testing::ExitedWithCode(1), "\\(set_ini_filename\\) .* : resulting path \\+ file /.*fff");

    get_ini_arguments_online("1,2,3", nullptr);
    get_ini_arguments_online("1", nullptr);
    EXPECT_EXIT(get_ini_argument_value(2), ::testing::ExitedWithCode(1),
                "\\(get_ini_argument_value\\) .* : index is invalid \\(2\\) \\(max\\.1\\)\\.");
    EXPECT_EXIT(Arg(-1), ::testing::ExitedWithCode(1), "index is invalid \\(-1\\) \\(max\\.1\\)\\.");
    EXPECT_EXIT(get_ini_arguments_online(std::string(199, 'a').c_str(), nullptr), ::testing::ExitedWithCode(1),
                "\\(get_ini_arguments_online\\) .* : the lenght of an argument is to big \\(max\\. 198\\)\\.");
    EXPECT_EXIT(get_ini_arguments_online(std::string(100, ',').c_str(), nullptr), ::testing::ExitedWithCode(1),
                "\\(get_ini_arguments_online\\) .* : to many arguments on a line \\(max\\. 100\\)\\.");
}

// Writes held by a batch leave each file as the same writes one by one would, replacing it
// only at the end; a read of the file in between sees them; refusals answer at once.
TEST(VezarozIni, ABatchOfWritesEndsInTheFileSingleWritesMake)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("Ini");
    const std::string start = "; race\n[PLAYER]\nname=Anna\nfinished=1\n[RACERS]\nr1=1,2,3";
    struct Write {
        const char* section;
        const char* key;
        const char* value; // null: an int write of `number`
        int number;
        int answer;
    };
    const Write writes[] = {
        {"PLAYER", "FINISHED", nullptr, 0, 1}, // replaced in place, spelling of the file kept
        {"player", "LapTime1", nullptr, 61234, 1},
        {"RACERS", "r2", "4,5,6", 0, 1},      // after a last line without an end
        {"BestTimes", "lap0", nullptr, 7, 1}, // a new section at the end
        {"PLAYER", "bad=key", "x", 0, 0},     // refused: would add a line
        {"PLAYER", "[odd", "x", 0, 0},
        {"PLAYER", "note", "two\r\nlines", 0, 1}, // cut at the break
        {"PLAYER", "finished", nullptr, 1, 1},
    };
    const auto apply = [&](const char* name) {
        set_ini_path("Ini");
        set_ini_filename(name);
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(name) + " " + w.key);
            const int answer = w.value ? write_ini_string_setting(w.section, w.key, w.value)
                                       : write_ini_value_setting(w.section, w.key, w.number);
            EXPECT_EQ(answer, w.answer);
        }
    };
    testsupport::write_text("Ini/single.ini", start);
    apply("single.ini");
    const std::string expected = testsupport::read_text("Ini/single.ini");
    ASSERT_NE(expected, start);

    testsupport::write_text("Ini/held.ini", start);
    {
        IniWriteBatch batch;
        apply("held.ini");
        EXPECT_EQ(testsupport::read_text("Ini/held.ini"), start) << "replaced before the batch ends";
        // A second file in the same batch, created at the end.
        set_ini_filename("new.ini");
        EXPECT_EQ(write_ini_value_setting("A", "b", 2), 1);
        EXPECT_FALSE(std::filesystem::exists("Ini/new.ini"));
    }
    EXPECT_EQ(testsupport::read_text("Ini/held.ini"), expected);
    EXPECT_EQ(testsupport::read_text("Ini/new.ini"), "[A]\r\nb=2\r\n");

    // A read through this layer writes the held file first and sees the writes.
    testsupport::write_text("Ini/read.ini", start);
    {
        IniWriteBatch batch;
        set_ini_filename("read.ini");
        EXPECT_EQ(write_ini_value_setting("PLAYER", "finished", 5), 1);
        EXPECT_EQ(read_ini_value_setting("PLAYER", "finished"), 5);
        EXPECT_EQ(write_ini_value_setting("PLAYER", "lap", 9), 1);
        char buf[8];
        EXPECT_EQ(read_ini_string_setting("PLAYER", "lap", buf, sizeof buf), 1);
        EXPECT_STREQ(buf, "9");
        EXPECT_TRUE(batch.Commit());
        EXPECT_EQ(plat::get_private_profile_int("PLAYER", "lap", 0, get_ini_filename()), 9);
    }
}

// A file the profile function may not write refuses each write of a batch as it would alone,
// and a file that cannot be created makes the batch's end report the failure.
TEST(VezarozIni, ABatchRefusesWhatSingleWritesRefuse)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("Ini");
    testsupport::write_text("Ini/ro.ini", "[S]\r\nk=1\r\n");
    std::filesystem::permissions("Ini/ro.ini", std::filesystem::perms::owner_read);
    set_ini_path("Ini");
    const bool root = ::access("Ini/ro.ini", W_OK) == 0; // root may write anyway
    {
        IniWriteBatch batch;
        set_ini_filename("ro.ini");
        EXPECT_EQ(write_ini_value_setting("S", "k", 2), root ? 1 : 0);
    }
    if (!root) {
        EXPECT_EQ(testsupport::read_text("Ini/ro.ini"), "[S]\r\nk=1\r\n");
    }

    set_ini_path("Missing");
    IniWriteBatch batch;
    set_ini_filename("x.ini");
    EXPECT_EQ(write_ini_value_setting("S", "k", 2), 1);
    EXPECT_FALSE(batch.Commit());
    EXPECT_FALSE(std::filesystem::exists("Missing"));
    set_ini_path("Ini");
}
