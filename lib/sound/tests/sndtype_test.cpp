// The sound settings reader: type lines and group lines as the file holds them, their
// checks, the lookups by name, and the generated SOUND.INI read back whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../shared/tests/recorded_asserts.hpp"
#include "gen/sounds.hpp"
#include "quorsupport/debuglog.hpp"
#include "sound/sndgroup.hpp"
#include "sound/sndtype.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/ini.hpp"

namespace {

// The sound container is opened because a type line is accepted only if its wave file exists. The
// INI path is emptied so that the tests can load their files by bare name.
class SndSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto sound = testsupport::product_dir() / "Game" / "SOUND.IMG";
        ASSERT_TRUE(std::filesystem::exists(sound)) << sound;
        ASSERT_TRUE(xvga_init_fileio(nullptr, sound.string().c_str()));
        set_ini_path("");
    }
    void TearDown() override { xvga_exit_fileio(); }

    // An INI file of the lines in the scratch folder.
    void Write(const std::string& a_Text) { testsupport::write_text(m_dir.path() / "T.INI", a_Text); }

    testsupport::ScratchDir m_dir;
};

} // namespace

// Each case writes a file with one type line, loads it into a new list and compares the
// assertions, their messages and the fields read. A line that raises an assertion must leave no
// type behind.
TEST_F(SndSettingsTest, TypeLinesAreReadOrRefusedWithTheirChecks)
{
    // These are the conditions as spelled in the reader's source, so rewording a condition there
    // means changing the text here too.
    const std::string volume = "a_Volume >= SNDENG_MIN_VOLUME && a_Volume <= SNDENG_MAX_VOLUME";
    const std::string reverb = "a_ReverbLevel >= SNDENG_MIN_REVERB && a_ReverbLevel <= SNDENG_MAX_REVERB";
    const std::string args = "nrArgs == SNDTYPE_NR_INI_ARGS";
    // The nine fields of a line are name, file, preload, volume, reverb, maximum range, minimum
    // range, groups and priority. The maximum comes before the minimum: 3000,50 is valid, while
    // 50,3000 is refused. Accepted cases fill the members in this same order; refused ones stop
    // after the messages.
    const struct {
        const char* line; // nullptr: the key is missing
        // An empty list means that the line is accepted and gives one type.
        std::vector<std::string> asserts;
        // One entry for each assertion, in the same order; it is empty where the assertion carries
        // no text.
        std::vector<std::string> messages;
        // Read back when it was added.
        const char* name = "";
        const char* file = "";
        // A value other than 0 or 1 counts as set: the 7 in the Mixed line reads as true. That
        // line also shows '=' and ':' separating fields just as ',' does. An empty field still
        // counts as one, and reads as false here.
        bool preload = false;
        int volume = 0, reverb = 0;
        // Equal ranges pass, as in the Even case with 50 and 50.
        float max = 0, min = 0;
        // Several group names stay joined by '|' in one string; the type does not split them.
        const char* groups = "";
        int priority = 0;
    } cases[] = {
        {"Horn,horn.wav,0,80,0,0,0,GENERAL,1", {}, {}, "Horn", "horn.wav", false, 80, 0, 0, 0, "GENERAL", 1},
        {"Engine,engine.wav,1,100,20,3000,50,ZORER,3",
         {},
         {},
         "Engine",
         "engine.wav",
         true,
         100,
         20,
         3000,
         50,
         "ZORER",
         3},
        {"Even,engine.wav,0,100,20,50,50,ZORER|COPS,-2",
         {},
         {},
         "Even",
         "engine.wav",
         false,
         100,
         20,
         50,
         50,
         "ZORER|COPS",
         -2},
        {"Mixed=horn.wav:7,0=100:0,0,GENERAL,1", {}, {}, "Mixed", "horn.wav", true, 0, 100, 0, 0, "GENERAL", 1},
        {"Gap,horn.wav,,80,0,0,0,,1", {}, {}, "Gap", "horn.wav", false, 80, 0, 0, 0, "", 1},
        {"Swapped,engine.wav,1,100,20,50,3000,ZORER,3", {"a_MinRange <= a_MaxRange"}, {""}},
        {"Gaps,horn.wav,,,80,0,0,0,GENERAL,1",
         {args},
         {"Incorrect number of arguments found for sample type 0\nArgs=10, Correct nr. of args:9"}},
        {"Short,horn.wav,0,80",
         {args},
         {"Incorrect number of arguments found for sample type 0\nArgs=4, Correct nr. of args:9"}},
        {"Loud,horn.wav,0,101,0,0,0,GENERAL,1", {volume}, {""}},
        {"Dry,horn.wav,0,80,-1,0,0,GENERAL,1", {reverb}, {""}},
        {"Lost,lost.wav,0,80,0,0,0,GENERAL,1",
         {"fileExists"},
         {"Can't find filename lost.wav while trying to add sound type!"}},
        {nullptr, {"strlen(buf) != 0"}, {"Can't find sound type 0 settings"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(missing)");
        // The missing case still announces Count=1 but has no key 0, so the reader looks for a
        // line that is not there.
        Write(std::string("[SndTypes]\r\nCount=1\r\n") + (c.line ? std::string("0=") + c.line + "\r\n" : ""));
        RecordedAsserts asserts;
        SndTypeList types;
        types.Load("T.INI");
        EXPECT_EQ(asserts.Take(), c.asserts);
        EXPECT_EQ(asserts.TakeMessages(), c.messages);
        // ASSERT, since the checks below read type 0 and must not run on an empty list.
        ASSERT_EQ(types.Count(), c.asserts.empty() ? 1 : 0);
        if (types.Count() == 0)
            continue;
        const SndType& t = types.GetType(0);
        EXPECT_EQ(t.GetName(), c.name);
        EXPECT_EQ(t.GetFileName(), c.file);
        EXPECT_EQ(t.GetPreload(), c.preload);
        EXPECT_EQ(t.GetVolume(), c.volume);
        EXPECT_EQ(t.GetReverbLevel(), c.reverb);
        EXPECT_EQ(t.GetMaxRange(), c.max);
        EXPECT_EQ(t.GetMinRange(), c.min);
        // Nothing in the line says 2D or 3D outright; a maximum range other than 0 makes the type
        // 3D. Engine with 3000 is 3D, Horn with 0 is not.
        EXPECT_EQ(t.Is3d(), c.max != 0);
        EXPECT_EQ(t.GetGroups(), c.groups);
        EXPECT_EQ(t.GetPriority(), c.priority);
    }
}

TEST_F(SndSettingsTest, TypesAreFoundByNameIgnoringCaseFirstOneFirst)
{
    Write("[SndTypes]\r\nCount=3\r\n0=Engine,engine.wav,1,100,20,3000,50,ZORER,3\r\n"
          "1=Horn,horn.wav,0,80,0,0,0,GENERAL,1\r\n2=ENGINE,HIT.WAV,0,50,0,0,0,BONUS,1\r\n");
    SndTypeList types;
    types.Load("T.INI");
    ASSERT_EQ(types.Count(), 3);
    EXPECT_EQ(types.Find("engine").GetFileName(), "engine.wav");
    EXPECT_EQ(types.IndexOf("HORN"), 1);
    // The whole name has to match; a leading part of it is not enough.
    EXPECT_EQ(types.IndexOf("Hor"), -1);

    RecordedAsserts asserts;
    // A failed Find asserts but still returns a type that can be read, one with an empty name.
    EXPECT_EQ(types.Find("Siren").GetName(), "");
    // With three types the valid indexes are 0 to 2, so 3 is the first one past the end.
    types.GetType(3);
    EXPECT_EQ(asserts.Take(), (std::vector<std::string>{"pSndType != NULL", "a_Index >= 0 && a_Index < Count()"}));
    EXPECT_EQ(asserts.TakeMessages(), (std::vector<std::string>{"Sound type Siren not found!", ""}));

    // No section, or a count below 1: no types.
    for (const char* text :
         {"", "[SndTypes]\r\nCount=0\r\n0=Horn,horn.wav,0,80,0,0,0,GENERAL,1\r\n", "[SndTypes]\r\nCount=-3\r\n"}) {
        Write(text);
        SndTypeList none;
        none.Load("T.INI");
        EXPECT_EQ(none.Count(), 0) << text;
    }
    // Take above emptied the record, so this covers the three loads of the loop: having no types
    // is not an error.
    EXPECT_TRUE(asserts.Take().empty());
}

TEST_F(SndSettingsTest, GroupLinesGiveOneGroupPerNameInNameOrder)
{
    Write("[SndGroups]\r\nCount=5\r\n0=ZORER\r\n1=COPS\r\n2=ZORER\r\n3=cops\r\n4=BONUS\r\n");
    SndGroupList groups;
    groups.Load("T.INI");
    // Five lines give four groups: the second ZORER adds nothing, while cops is kept apart from
    // COPS. The order is by character code, not by line, so lower-case cops comes after ZORER.
    ASSERT_EQ(groups.Count(), 4);
    EXPECT_EQ(groups.Get(0)->GetName(), "BONUS");
    EXPECT_EQ(groups.Get(1)->GetName(), "COPS");
    EXPECT_EQ(groups.Get(2)->GetName(), "ZORER");
    EXPECT_EQ(groups.Get(3)->GetName(), "cops") << "names are case-sensitive";

    RecordedAsserts asserts;
    Write("[SndGroups]\r\nCount=2\r\n0=COPS\r\n");
    SndGroupList gap;
    gap.Load("T.INI");
    EXPECT_EQ(asserts.Take(), std::vector<std::string>{"strlen(buf) != 0"});
    EXPECT_EQ(asserts.TakeMessages(), std::vector<std::string>{"Can't find sound group 1 settings"});
    EXPECT_EQ(gap.Count(), 1);
    groups.DeleteAll();
    EXPECT_EQ(groups.Count(), 0);
}

// Damaged settings files, read with an assertion handler that lets the reader go on (the
// game's ends it at the first): what is read, what is asserted, and a count never makes
// the reader ask for more keys than the section holds. A line past the splitter's limits
// is the splitter's fatal error.
TEST_F(SndSettingsTest, DamagedSettingsFiles)
{
    const std::string horn = "Horn,horn.wav,0,80,0,0,0,GENERAL,1";
    const std::string missing = "strlen(buf) != 0";
    struct {
        const char* name;
        std::string text;
        int types, groups;
        std::vector<std::string> asserts; // of the types, then of the groups
        // A null pointer means that the case must raise no fatal error.
        const char* fatal = nullptr;      // the start of fatal_error's text
    } cases[] = {
        {"a count of 2^31-1 over two lines",
         "[SndGroups]\r\nCount=2147483647\r\n0=A\r\n1=B\r\n[SndTypes]\r\nCount=2147483647\r\n0=" + horn +
             "\r\n1=" + horn + "\r\n",
         2,
         2,
         {missing, missing}},
        {"cut in the count", "[SndTypes]\r\nCount=", 0, 0, {}},
        {"cut in the header", "[SndTy", 0, 0, {}},
        {"cut in a line", "[SndTypes]\r\nCount=1\r\n0=Horn,horn.w", 0, 0, {"nrArgs == SNDTYPE_NR_INI_ARGS"}},
        {"a count that is no number", "[SndTypes]\r\nCount=x3\r\n0=" + horn + "\r\n", 0, 0, {}},
        {"a count past the int range", "[SndTypes]\r\nCount=4294967297\r\n0=" + horn + "\r\n", 1, 0, {missing}},
        {"101 arguments",
         "[SndTypes]\r\nCount=1\r\n0=" + std::string(100, ',') + "\r\n",
         0,
         0,
         {},
         "(get_ini_arguments_online)"},
        {"an argument of 199 characters",
         "[SndTypes]\r\nCount=1\r\n0=" + std::string(199, 'h') + ",x\r\n",
         0,
         0,
         {},
         "(get_ini_arguments_online)"},
        {"a NUL in a line",
         "[SndTypes]\r\nCount=1\r\n0=Horn,horn.wav" + std::string(1, '\0') + ",0,80\r\n",
         0,
         0,
         {"nrArgs == SNDTYPE_NR_INI_ARGS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        RecordedAsserts asserts;
        // From here a fatal error arrives as an exception, so a case that raises one can be
        // checked and the loop can go on.
        throw_on_fatal_error();
        SndTypeList types;
        SndGroupList groups;
        std::string fatal;
        try {
            // If this load raises a fatal error, the groups are never loaded, which is why those
            // cases expect 0 groups.
            types.Load("T.INI");
            groups.Load("T.INI");
        } catch (const FatalErrorRaised& e) {
            fatal = e.text;
        }
        // Reached whether or not an error was caught, so the hook does not outlast its case.
        set_fatal_error_hook(nullptr);
        EXPECT_EQ(types.Count(), c.types);
        EXPECT_EQ(groups.Count(), c.groups);
        // The huge counts give one missing line per list, not one for each number up to the count.
        // 4294967297 is 2^32 + 1: cut to 32 bits it would be 1 and raise no assertion, so the one
        // expected here shows that it is taken as a large count.
        EXPECT_EQ(asserts.Take(), c.asserts);
        // rfind with position 0 tests whether the text starts with the expected words. Whether an
        // error was raised at all is settled by the next check.
        EXPECT_EQ(fatal.rfind(c.fatal ? c.fatal : "", 0), 0u) << fatal;
        EXPECT_EQ(fatal.empty(), c.fatal == nullptr) << fatal;
        groups.DeleteAll();
    }
}

TEST_F(SndSettingsTest, TheGeneratedSettingsFileReadsWhole)
{
    std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "SOUND.INI", m_dir.path() / "SOUND.INI");
    RecordedAsserts asserts;
    SndGroupList groups;
    groups.Load("SOUND.INI");
    SndTypeList types;
    types.Load("SOUND.INI");
    EXPECT_TRUE(asserts.Take().empty());
    for (const char* name : {"COPS", "ENVIRONMENT", "ZORER", "GENERAL", "BONUS", "MUSIC"})
        EXPECT_TRUE(groups.Exists(name)) << name;
    // ASSERT, because the loop below uses the same index for the generated tables and must not run
    // past their end.
    ASSERT_EQ(types.Count(), static_cast<int>(std::size(gen::kSoundTypes)));
    int kinds[3] = {0, 0, 0}; // 2D, 3D, music
    bool preloaded3d = false;
    for (int i = 0; i < types.Count(); ++i) {
        const SndType& t = types.GetType(i);
        SCOPED_TRACE(t.GetName());
        EXPECT_EQ(t.GetName(), gen::kSoundTypes[i].name);
        // The two generated tables run in parallel: type i plays the file of tone i.
        EXPECT_EQ(t.GetFileName(), gen::kSoundTones[i].name);
        const bool music = t.GetGroups().find("MUSIC") != std::string::npos;
        // The range is looked at first, so a 3D type in the MUSIC group counts as 3D and not as
        // music.
        ++kinds[t.Is3d() ? 1 : music ? 2 : 0];
        preloaded3d = preloaded3d || (t.Is3d() && t.GetPreload());
        // Splits the groups at '|' and looks up each part. For ZORER|COPS, 10 characters long,
        // start 0 finds the bar at 5 and gives ZORER; start 6 finds none, so the end is 10 and
        // gives COPS; start 11 ends the loop. An empty string still gets one pass, so a type
        // without a group fails here.
        for (std::size_t start = 0; start <= t.GetGroups().size();) {
            const std::size_t bar = std::min(t.GetGroups().find('|', start), t.GetGroups().size());
            EXPECT_TRUE(groups.Exists(t.GetGroups().substr(start, bar - start))) << t.GetGroups();
            start = bar + 1;
        }
    }
    EXPECT_GE(kinds[0], 2);
    EXPECT_GE(kinds[1], 2);
    EXPECT_GE(kinds[2], 2);
    EXPECT_TRUE(preloaded3d);
}
