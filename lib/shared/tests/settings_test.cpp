/*
 * Tests CQuorSettings, the parsed INI trees behind it, CQuorSettingsFile and the number parsing,
 * largely by comparing the text of INI files. A settings object looks up its key when constructed,
 * falls back on its default if the key is missing, and writes a pending value when destroyed; that
 * is why objects often sit in their own braces before a file is checked. The parsed trees outlive
 * the objects and are shared by objects of the same file, so a later object can see what an
 * earlier one wrote. Folder, trees and debug switches are process-wide state, which the tests set
 * up or reset where they depend on it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "recorded_asserts.hpp"
#include "shared/ini.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// Each test works in a scratch folder with the INI folder "Ini\" below it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory("Ini");
        CQuorSettings::SetIniFolder("Ini");
    }
    // The folder is class-wide: leave it as the program starts with it.
    void TearDown() override { CQuorSettings::SetIniFolder("Ini"); }
    // As a member it is constructed before SetUp and destroyed after TearDown, so the relative
    // paths used in the tests resolve inside it.
    testsupport::ScratchDir m_dir;
};

// The callback gets nothing but the setting, so it reports through these globals; a test that
// counts calls has to zero the counter first.
int g_callbacks = 0;
std::string g_callbackValue;

void CountCallback(CQuorSettings& s)
{
    ++g_callbacks;
    g_callbackValue = s.GetString();
}

} // namespace

TEST_F(SettingsTest, MissingKeyIsWrittenBackWithItsFormattedDefault)
{
    testsupport::write_text("Ini/RACER.INI", "; racer settings\r\n[Tricks]\r\nOther=1\r\n");
    {
        CQuorSettings interval("Interval", "Tricks", 1.0f, "RACER.INI", nullptr);
        EXPECT_FLOAT_EQ(interval.GetFloat(), 1.0f);
        EXPECT_EQ(interval.GetString(), "1.000000");
        // The default is only pending here: the file keeps its old text until the object is
        // destroyed at the closing brace.
        EXPECT_TRUE(interval.IsDirty());
        EXPECT_EQ(testsupport::read_text("Ini/RACER.INI"), "; racer settings\r\n[Tricks]\r\nOther=1\r\n");
    }
    EXPECT_EQ(testsupport::read_text("Ini/RACER.INI"),
              "; racer settings\r\n[Tricks]\r\nOther=1\r\nInterval=1.000000\r\n");
    {
        // Locals are destroyed in reverse order and each writes as it goes, so the file gets Town,
        // Name and Count, not the order of declaration. The new section is set off by a blank
        // line.
        CQuorSettings count("Count", "New", 12, "RACER.INI");
        CQuorSettings text("Name", "New", "Anna", "RACER.INI");
        CQuorSettings str("Town", "New", std::string("Utrecht"), "RACER.INI");
    }
    EXPECT_EQ(testsupport::read_text("Ini/RACER.INI"),
              "; racer settings\r\n[Tricks]\r\nOther=1\r\nInterval=1.000000\r\n"
              "\r\n[New]\r\nTown=Utrecht\r\nName=Anna\r\nCount=12\r\n");
}

// A default written for a key its parsed file lacks is not written again while the file
// holds it from that write: the file keeps its inode. Another default is still written (the
// parsed file does not learn the key, so each object uses its own default).
TEST_F(SettingsTest, AWrittenDefaultIsNotWrittenAgain)
{
    testsupport::write_text("Ini/BRIDGE.INI", "[Bridge]\r\nSpeed=2\r\n");
    // A write replaces the file with a new one, so a changed inode number reveals even a write
    // that leaves the text the same, which comparing contents would miss.
    const auto inode = [] {
        struct stat st {};
        EXPECT_EQ(::stat("Ini/BRIDGE.INI", &st), 0);
        return st.st_ino;
    };
    struct Read {
        const char* section;
        const char* key;
        int def;
        bool writes;
    };
    // Angle=5 is new and is written; asked again, even in another case, it is recognised. 7 then
    // replaces it in the file, so the next 5 differs from what the file holds and is written once
    // more. Lights/Count does the same for a section the file lacks.
    const Read reads[] = {
        {"Bridge", "Angle", 5, true},  {"BRIDGE", "angle", 5, false}, {"Bridge", "Angle", 5, false},
        {"Bridge", "Angle", 7, true},  {"Bridge", "Angle", 5, true},  {"Lights", "Count", 5, true},
        {"lights", "COUNT", 5, false},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(std::string(r.section) + "/" + r.key + " " + std::to_string(r.def));
        const auto before = inode();
        {
            CQuorSettings s(r.key, r.section, r.def, "BRIDGE.INI");
            EXPECT_EQ(s.GetInt(), r.def);
        }
        EXPECT_EQ(inode() != before, r.writes);
    }
    EXPECT_EQ(testsupport::read_text("Ini/BRIDGE.INI"),
              "[Bridge]\r\nSpeed=2\r\nAngle=5\r\n\r\n[Lights]\r\nCount=5\r\n");
}

// A key whose value reads as missing ("=") takes the default into the tree and the file.
// When its tree is parsed anew (the key reads as missing again) while the file holds that
// default from this process's write, the same default is not written again; another value
// is.
TEST_F(SettingsTest, AValueThisProcessWroteIsNotWrittenAgain)
{
    const std::string text = "[Bridge]\r\nEq==\r\n";
    testsupport::write_text("Ini/EQ.INI", text);
    const auto inode = [] {
        struct stat st {};
        EXPECT_EQ(::stat("Ini/EQ.INI", &st), 0);
        return st.st_ino;
    };
    struct Read {
        const char* def;
        bool writes;
    };
    // The second "d" finds the file already holding d. After "e" has replaced it, "d" is a change
    // again and is written, and its repeat is not.
    const Read reads[] = {{"d", true}, {"d", false}, {"e", true}, {"d", true}, {"d", false}};
    for (const Read& r : reads) {
        SCOPED_TRACE(r.def);
        // Puts the tree back to the original text without touching the file, so the key reads as
        // missing again while the disk still holds the last written value.
        CIniSystem::Instance().GetFile(CQuorSettings::GetIniFolder() + "EQ.INI")->ParseAgain(text);
        const auto before = inode();
        {
            CQuorSettings s("Eq", "Bridge", r.def, "EQ.INI");
            EXPECT_EQ(s.GetString(), r.def);
        }
        EXPECT_EQ(inode() != before, r.writes);
        EXPECT_EQ(testsupport::read_text("Ini/EQ.INI"), "[Bridge]\r\nEq=" + std::string(r.def) + "\r\n");
    }
}

TEST_F(SettingsTest, PresentKeysAreReadAndNeverRewritten)
{
    const std::string text = "[Tricks]\r\ninterval = 2\r\nSame=5\r\nEq==\r\nQuoted=\"q\"\r\nWord=abc\r\n";
    testsupport::write_text("Ini/RACER.INI", text);
    {
        // Section, key and file name all differ in case from what is on disk and are still found,
        // and the blanks around the equals sign are not part of the value.
        CQuorSettings interval("Interval", "TRICKS", 1.0f, "racer.ini");
        EXPECT_FLOAT_EQ(interval.GetFloat(), 2.0f);
        EXPECT_EQ(interval.GetInt(), 2);
        EXPECT_FALSE(interval.IsDirty());
        CQuorSettings same("Same", "Tricks", 5, "RACER.INI");
        EXPECT_FALSE(same.IsDirty());
        CQuorSettings quoted("Quoted", "Tricks", "x", "RACER.INI");
        EXPECT_EQ(quoted.GetString(), "\"q\""); // the tree keeps quotes
        // Text that is no number reads as 0, not as the default 7: a default stands in for a
        // missing key, not for an unreadable value.
        CQuorSettings word("Word", "Tricks", 7, "RACER.INI");
        EXPECT_EQ(word.GetInt(), 0);
        EXPECT_FLOAT_EQ(word.GetFloat(), 0.0f);
        // With three strings the last one is the file, so there is no default: the object has no
        // value, and nothing is written for it when it is destroyed.
        CQuorSettings noDefault("Missing", "Tricks", "RACER.INI");
        EXPECT_FALSE(noDefault.HasValue());
        EXPECT_EQ(noDefault.GetString(), "");
        EXPECT_EQ(noDefault.GetInt(), 0);
    }
    // Read after all objects above are gone, so any write from a destructor would show, down to
    // the spacing of the lines.
    EXPECT_EQ(testsupport::read_text("Ini/RACER.INI"), text);
    {
        // A value of exactly "=" counts as missing.
        CQuorSettings eq("Eq", "Tricks", "d", "RACER.INI");
        EXPECT_EQ(eq.GetString(), "d");
        EXPECT_TRUE(eq.IsDirty());
    }
    EXPECT_NE(testsupport::read_text("Ini/RACER.INI").find("Eq=d\r\n"), std::string::npos);
}

TEST_F(SettingsTest, SetResultsCachesAndCallback)
{
    testsupport::write_text("Ini/CARS.INI", "[Car]\nSpeed=3\n");
    g_callbacks = 0;
    CQuorSettings s("Speed", "Car", 1, "CARS.INI", &CountCallback);
    // The constructor calls back once, after the value is known: it sees the file's 3, not the
    // default 1.
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_EQ(g_callbackValue, "3");
    // Set returns 0 when the text stays the same and 1 when it changes. GetInt has already been
    // called before the change to 4.5, so a number kept from the old text would show up as 3
    // below.
    EXPECT_EQ(s.Set("3"), 0);
    EXPECT_EQ(s.GetInt(), 3);
    EXPECT_EQ(s.Set("4.5"), 1);
    EXPECT_EQ(s.GetInt(), 4);
    EXPECT_FLOAT_EQ(s.GetFloat(), 4.5f);
    // Set does not call back; the count is still the one from construction.
    EXPECT_EQ(g_callbacks, 1);

    // Write updates a setting the tree holds, so a later object of the key sees the new
    // value; a key the tree lacks is not added to it (the file is not read again).
    s.Write();
    // The file was made with bare newlines and keeps them.
    EXPECT_EQ(testsupport::read_text("Ini/CARS.INI"), "[Car]\nSpeed=4.5\n");
    CQuorSettings later("speed", "car", 0, "cars.ini");
    EXPECT_EQ(later.GetString(), "4.5");
    EXPECT_FALSE(later.IsDirty());
    {
        CQuorSettings added("Added", "Car", 8, "CARS.INI");
    }
    // Added=8 is in the file by now but not in the tree, so this object still takes its own
    // default, 9.
    CQuorSettings addedLater("Added", "Car", 9, "CARS.INI");
    EXPECT_EQ(addedLater.GetInt(), 9);
}

TEST_F(SettingsTest, DefaultFileAndIniFolder)
{
    EXPECT_EQ(CQuorSettings::GetIniFolder(), "Ini\\");
    // A folder that already ends in a backslash does not get a second one.
    CQuorSettings::SetIniFolder("Ini\\");
    EXPECT_EQ(CQuorSettings::GetIniFolder(), "Ini\\");
    {
        CQuorSettings s("Key", "General", "v", "");
        EXPECT_EQ(s.GetFile(), "Ini\\.\\QUORVANI.INI");
    }
    // GetFile reports the path with backslashes, yet the file appears under the platform's own
    // separators, so the path is translated before it is opened.
    EXPECT_EQ(testsupport::read_text("Ini/QUORVANI.INI"), "[General]\r\nKey=v\r\n");
    CQuorSettings::SetIniFolder("");
    {
        CQuorSettings s("Key", "General", "v", "App.Ini");
        EXPECT_EQ(s.GetFile(), "App.Ini");
    }
    EXPECT_TRUE(std::filesystem::exists("App.Ini"));
}

TEST_F(SettingsTest, AutoWriteWritesAtOnce)
{
    CQuorSettings s("Now", "Auto", 1, "AUTO.INI");
    EXPECT_FALSE(std::filesystem::exists("Ini/AUTO.INI"));
    // Switching automatic writing on also writes the default that was still pending, so the object
    // is no longer dirty although it is still alive.
    s.SetAutoWrite(true);
    EXPECT_EQ(testsupport::read_text("Ini/AUTO.INI"), "[Auto]\r\nNow=1\r\n");
    EXPECT_FALSE(s.IsDirty());
    EXPECT_EQ(s.Set("2"), 1);
    EXPECT_EQ(testsupport::read_text("Ini/AUTO.INI"), "[Auto]\r\nNow=2\r\n");
}

TEST_F(SettingsTest, DebugSwitchWritesItsMissingKeyAtFirstCall)
{
    testsupport::write_text("Ini/DEBUG.INI", "[Debug]\r\nDebugOverlay=1\r\n");
    // The getter hands out the same object at each call, so the key is looked up, and its default
    // written, at the first call only. This test depends on no earlier call in the process, or the
    // write would have gone to another folder's file.
    CQuorSettings& om = GetDebugObjectManager();
    EXPECT_EQ(&om, &GetDebugObjectManager());
    EXPECT_EQ(om.GetInt(), 0);
    // This key is present, so it is read and its line stays as it is.
    EXPECT_EQ(GetDebugOverlay().GetInt(), 1);
    EXPECT_EQ(testsupport::read_text("Ini/DEBUG.INI"), "[Debug]\r\nDebugOverlay=1\r\nDebugObjectManager=0\r\n");

    // Every switch names its own key in [Debug] and writes it at its first call.
    struct {
        // A function pointer delays the first call until the loop reaches the row, so the file can
        // be checked after each single switch.
        CQuorSettings& (*get)();
        const char* key;
    } switches[] = {
        {&GetDebugAnimationSystem, "DebugAnimationSystem"},
        {&GetDebugPedestrians, "DebugPedestrians"},
        {&GetDebugParticleSystem, "DebugParticleSystem"},
        {&GetDebugAISystem, "DebugAISystem"},
        {&GetDebugAIBonuses, "DebugAIBonuses"},
    };
    // Grows by one line per switch, in table order; a getter called too early would put its line
    // in the wrong place.
    std::string expected = "[Debug]\r\nDebugOverlay=1\r\nDebugObjectManager=0\r\n";
    for (const auto& s : switches) {
        CQuorSettings& setting = s.get();
        EXPECT_EQ(setting.GetName(), s.key);
        EXPECT_EQ(setting.GetSection(), "Debug");
        EXPECT_EQ(setting.GetInt(), 0) << s.key;
        expected += std::string(s.key) + "=0\r\n";
        EXPECT_EQ(testsupport::read_text("Ini/DEBUG.INI"), expected) << s.key;
    }
}

TEST_F(SettingsTest, FailedWritesAreLoggedFiveTimesOnly)
{
    // Failures are counted across the whole process, so those of earlier tests would use up part
    // of the five.
    shared_detail::reset_settings_write_failures_for_tests();
    quor_detail::reset_debug_log_for_tests();
    CQuorSettings::SetIniFolder("NoSuchFolder");
    for (int i = 0; i < 7; ++i) {
        // Each object has a default to write and fails to do so when destroyed at the end of its
        // round. Distinct keys K0 to K6 make seven separate attempts, of which five are logged.
        CQuorSettings s("K" + std::to_string(i), "S", 1, "X.INI");
    }
    const std::string log = testsupport::read_text("debug.txt");
    std::size_t lines = 0;
    // The first search includes the path, to prove that the right file is named; the later ones
    // need only the common start. Searching from at + 1 steps past the current hit.
    for (std::size_t at = log.find("Cannot write to INI file NoSuchFolder\\X.INI"); at != std::string::npos;
         at = log.find("Cannot write to INI file", at + 1))
        ++lines;
    EXPECT_EQ(lines, 5u);
}

TEST(ParseFloat, ReadsALeadingNumberAndFlagsNone)
{
    // Leading blanks are skipped and parsing stops at the first character that does not fit: "
    // -1e2x" gives -100. Being out of range is no failure: 1e39 exceeds the largest float, about
    // 3.4e38, and becomes infinity, and 1e-50 becomes 0. A zero result therefore does not tell
    // whether a number was found; only the flag does.
    struct {
        const char* text;
        float value;
        bool failed;
    } cases[] = {
        {"2.5", 2.5f, false},   {" -1e2x", -100.0f, false}, {"abc", 0.0f, true},
        {"", 0.0f, true},       {"1e39", HUGE_VALF, false}, {"-1e39", -HUGE_VALF, false},
        {"1e-50", 0.0f, false}, {"+.5e+1", 5.0f, false},    {"\3771", 0.0f, true}}; // \377: byte 0xFF, then '1'
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so ParseFloat has to set the flag on
        // success as well as on failure.
        bool failed = !c.failed;
        EXPECT_FLOAT_EQ(ParseFloat(c.text, &failed), c.value) << c.text;
        EXPECT_EQ(failed, c.failed) << c.text;
    }
}

// A number past the int range reads as its end, never wrapped into a value a range check
// would take.
TEST_F(SettingsTest, IntegersPastTheRangeReadAsItsEnd)
{
    // Cut down to 32 bits, 4294967296 (2 to the 32nd) would become 0, -4294967297 would become -1
    // and 2147483648 would become INT_MIN, all plausible values. 0x10 is read as decimal, so it
    // stops at the x and gives 0.
    testsupport::write_text("Ini/BIG.INI", "[S]\nWrap=4294967296\nLow=-4294967297\nHigh=2147483648\nHex=0x10\n");
    EXPECT_EQ(CQuorSettings("Wrap", "S", 0, "BIG.INI").GetInt(), INT_MAX);
    EXPECT_EQ(CQuorSettings("Low", "S", 0, "BIG.INI").GetInt(), INT_MIN);
    EXPECT_EQ(CQuorSettings("High", "S", 0, "BIG.INI").GetInt(), INT_MAX);
    EXPECT_EQ(CQuorSettings("Hex", "S", 0, "BIG.INI").GetInt(), 0);
    EXPECT_EQ(StringToInt("4294967296"), INT_MAX);
    EXPECT_EQ(StringToInt("-4294967297"), INT_MIN);
}

TEST(SettingsDeath, OverlongValueAndEmptyNameAreAssertions)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("Ini");
    testsupport::write_text("Ini/LONG.INI", "[S]\nK=" + std::string(513, 'x') + "\n");
    // The statement runs in a child process, so the handler and folder set there do not affect the
    // parent. The exception must be caught inside it: its text goes to stderr, where the pattern
    // is matched, and abort supplies the death. The pattern escapes the parentheses because the
    // condition is to match literally.
    EXPECT_DEATH(
        {
            SetAssertHandler(&ThrowAssertion);
            CQuorSettings::SetIniFolder("Ini");
            try {
                CQuorSettings s("K", "S", "d", "LONG.INI");
            } catch (const CQuorException& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::abort();
            }
        },
        "strlen\\( a_String \\) <= MAX_LENGTH");
    EXPECT_DEATH(
        {
            SetAssertHandler(&ThrowAssertion);
            try {
                CQuorSettings s("", "S", "d", "E.INI");
            } catch (const CQuorException& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::abort();
            }
        },
        "a_Name.length\\(\\) > 0");
}

// A file object reads each key as a settings object of that file reads it: the same values,
// the same defaults written in the same order, the same tree afterwards.
TEST_F(SettingsTest, AFileObjectReadsAndWritesAsSettingsObjects)
{
    // Both routes start from the same text but use separate files; with a single file, each would
    // see the tree entries and defaults left by the other.
    const std::string initial = "; kept\r\n[Sparks]\r\nSpeed=2.5\r\nMarked==\r\nEmpty=\r\nText=Hello\r\n";
    struct Ask {
        const char* section;
        const char* key;
        const char* def; // null: without a default
    };
    // The order matters. Marked is asked without a default, then with 7, which goes into the tree,
    // and then without one again, so the last ask finds 7. Gravity is absent from the parsed file
    // and is not added to the tree, so 9.8 and later 1 each count as that ask's own default.
    const Ask asks[] = {
        {"Sparks", "Speed", "1.0"},     {"SPARKS", "speed", nullptr},  {"Sparks", "Marked", nullptr},
        {"Sparks", "Marked", "7"},      {"Sparks", "Marked", nullptr}, {"Sparks", "Empty", "x"},
        {"Sparks", "Gravity", "9.8"},   {"Sparks", "gravity", "9.8"},  {"Sparks", "Gravity", "1"},
        {"Smoke", "Size", "3"},         {"Smoke", "Colour", nullptr},  {"Sparks", "Text", nullptr},
        {"Sparks", "Missing", nullptr},
    };
    testsupport::write_text("Ini/OBJECTS.INI", initial);
    testsupport::write_text("Ini/FILE.INI", initial);
    const CQuorSettingsFile file("FILE.INI");
    for (const Ask& a : asks) {
        SCOPED_TRACE(std::string(a.section) + "/" + a.key + " " + (a.def ? a.def : "(none)"));
        std::string expected = "(none)";
        if (a.def) {
            CQuorSettings s(a.key, a.section, a.def, "OBJECTS.INI");
            expected = s.GetString();
            EXPECT_EQ(file.Read(a.section, a.key, a.def), expected);
        } else {
            CQuorSettings s(a.key, a.section, "OBJECTS.INI");
            if (s.HasValue())
                expected = s.GetString();
            // Find returns null for a missing key, so the pointer has to be tested before use.
            const std::string* found = file.Find(a.section, a.key);
            EXPECT_EQ(found ? *found : std::string("(none)"), expected);
        }
    }
    EXPECT_EQ(testsupport::read_text("Ini/FILE.INI"), testsupport::read_text("Ini/OBJECTS.INI"));
    // Two untouched files would be equal too; this makes sure that defaults were really written.
    EXPECT_NE(testsupport::read_text("Ini/FILE.INI"), initial);
    CIniSection* objects = CIniSystem::Instance().GetFile("Ini\\OBJECTS.INI")->GetSection("Sparks");
    CIniSection* fileTree = CIniSystem::Instance().GetFile("Ini\\FILE.INI")->GetSection("Sparks");
    ASSERT_TRUE(objects && fileTree);
    // Stops the test on different sizes, because the loop indexes both lists with the same i.
    ASSERT_EQ(objects->Settings().size(), fileTree->Settings().size());
    for (std::size_t i = 0; i < objects->Settings().size(); ++i)
        EXPECT_EQ(objects->Settings()[i]->GetValue(), fileTree->Settings()[i]->GetValue()) << i;

    // An overlong value is the objects' assertion, and is still handed out.
    testsupport::write_text("Ini/LONG.INI", "[S]\nK=" + std::string(513, 'x') + "\n");
    // The recording handler lets the code continue after the failed condition, which is how the
    // value can still be returned and measured.
    RecordedAsserts asserts;
    const CQuorSettingsFile longFile("LONG.INI");
    // The cast gives both elements the type const char*; a bare nullptr has a type of its own and
    // the list's type could not be deduced.
    for (const char* def : {static_cast<const char*>(nullptr), "d"}) {
        const std::string value = def ? longFile.Read("S", "K", def) : *longFile.Find("S", "K");
        EXPECT_EQ(value.size(), 513u);
        EXPECT_EQ(asserts.Take(), std::vector<std::string>{"strlen( a_String ) <= MAX_LENGTH"});
    }
}
