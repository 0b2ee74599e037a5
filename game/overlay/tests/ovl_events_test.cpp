// The loading screen's events: reading the two files, their faults, and the filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overlay_rig.hpp"
#include "quorsupport/debuglog.hpp"

using namespace overlay_test;

namespace {

// Writes small event files, lets COvlEvents read them and checks the indices, names and texts that
// come out, or the error that stopped the reading. A test builds the main file with events_file(),
// sometimes edits the string, and passes it to load(), which stores it in a folder of its own and
// makes the singleton anew. The reading happens while Instance() creates the object, so a fault
// comes out of load() itself. The filter test goes on to pass the event it read to IsAllowed()
// with a description of the race.
struct Events : OverlayRig {
    // Numbers the folders within one test, so that a second load() gets a path whose files have
    // not been parsed yet.
    int m_Case = 0;

    // The events read from the given files in a folder of their own (the parsed INI files
    // are kept by path).
    void load(const std::string& events_ini, const std::string& texts_ini = "[Events]\r\n")
    {
        // Without this, Instance() below would return the object that has already read the
        // previous files.
        free_overlay_singletons();
        const fs::path ini = fs::path("case" + std::to_string(++m_Case)) / "Ini";
        fs::create_directories(ini);
        testsupport::write_text(ini / "ovl_events.ini", events_ini);
        testsupport::write_text(ini / "events.ini", texts_ini);
        // Has to come before Instance(), which looks for its two files in this folder.
        CQuorSettings::SetIniFolder(ini.string());
        // Called only for its effect: creating the object reads the files. Assertions and fatal
        // errors pass through load() to the caller.
        COvlEvents::Instance();
    }
    // The folder is a static setting that outlives the fixture, so it is put back for the tests
    // that read the copied Ini folder.
    ~Events() override { CQuorSettings::SetIniFolder("Ini"); }
};

// A complete file: the lists, then what `rest` adds (types' sections and the events).
std::string events_file(const std::string& types, const std::string& rest, int speakers = 11, int pictures = 11,
                        int clubs = 8)
{
    std::string out = "[Types]\r\n" + types + "\r\n[Speakers]\r\nCount=" + std::to_string(speakers) + "\r\n";
    // Writes all 11 lines whatever `speakers` says; the parameter changes only the Count line. The
    // same holds for pictures and clubs, so a test can make a count wrong without touching the
    // entries.
    for (int i = 0; i < 11; ++i)
        out += std::to_string(i) + "=S" + std::to_string(i) + "\r\n";
    out += "[Pictures]\r\nCount=" + std::to_string(pictures) + "\r\n";
    for (int i = 0; i < 11; ++i)
        out += std::to_string(i) + "=PORTR" + std::to_string(i) + ".TGA\r\n";
    out += "[Clubs]\r\nCount=" + std::to_string(clubs) + "\r\n";
    for (int i = 0; i < 8; ++i)
        out += std::to_string(i) + "=C" + std::to_string(i) + "\r\n";
    // With the default counts, and type lists that do not say it themselves, this is the first
    // "Count=3" in the file. Tests that change the number of tracks search for that text.
    return out + "[Tracks]\r\nCount=3\r\n0=T0\r\n1=T1\r\n2=T2\r\n" + rest;
}

} // namespace

TEST_F(Events, TheGeneratedFilesReadWithTheirNamesLookedUpWithoutCase)
{
    // No load() here: the files are those the rig copied into Ini.
    COvlEvents& events = COvlEvents::Instance();
    ASSERT_GE(events.GetEventCount(), 2);
    ASSERT_GE(events.GetTypeCount(), 1);
    // "general, Kesti, anywhere, anyclub, nobody": type 0 by another case, speaker 10.
    const OvlEvent& e = events.GetEvent(1);
    // Type and speaker must be in their lists. The track, club and subject of this line are in
    // none, which gives -1 and no error.
    EXPECT_EQ(e.m_TypeIndex, 0);
    EXPECT_EQ(e.m_SpeakerIndex, 10);
    EXPECT_EQ(e.m_TrackIndex, -1);
    EXPECT_EQ(e.m_ClubIndex, -1);
    EXPECT_EQ(e.m_SubjectIndex, -1);
    EXPECT_FALSE(e.m_Text.empty());
    EXPECT_EQ(events.GetPictureOf(10), "PORTR10.TGA");
    // Index 10 above is the last picture, so 11 is the first illegal index; the event check below
    // takes the other end, -1.
    EXPECT_EQ(assertion_of([&] { events.GetPictureOf(11); }),
              "0 <= a_Speaker && a_Speaker < m_PictureNames.Count()\nGetPictureOf(): illegal picture index 11");
    EXPECT_EQ(assertion_of([&] { events.GetEvent(-1); }),
              "0 <= a_Index && a_Index < GetEventCount()\nGetEvent(): illegal event index -1");
}

TEST_F(Events, CountsTakeTheirIntegerPartAndMissingLinesAreMarked)
{
    // The count 2.7 is read as 2, so Gamma is left out. "BETA" in the event has to find both the
    // list entry "Beta" and, through it, the settings in [Beta].
    load(events_file("Count=2.7\r\n0=Alpha\r\n1=Beta\r\n2=Gamma\r\n",
                     "[Beta]\r\nallowDuel=0\r\nonlyInChaseTrack=7\r\n[Events]\r\nCount=1\r\n0=BETA,S3,T2,C5,S7\r\n"),
         "[Events]\r\n0=The text, with commas.\r\n");
    COvlEvents& events = COvlEvents::Instance();
    ASSERT_EQ(events.GetTypeCount(), 2);
    EXPECT_EQ(events.GetType(1).m_Name, "Beta");
    EXPECT_FALSE(events.GetType(1).m_AllowDuel);
    // The file says 7: a value other than 0 switches a flag on, not just 1.
    EXPECT_TRUE(events.GetType(1).m_OnlyInChaseTrack);
    EXPECT_TRUE(events.GetType(1).m_AllowTimeTrial) << "a missing key keeps its default";
    EXPECT_FALSE(events.GetType(0).m_SpeakerIsYourself);
    // A type without a section of its name keeps every default.
    const OvlEventType& alpha = events.GetType(0);
    EXPECT_EQ((std::vector<bool>{alpha.m_AllowAdventure, alpha.m_AllowChampionship, alpha.m_AllowSingleRace,
                                 alpha.m_AllowTimeTrial, alpha.m_AllowDuel, alpha.m_AllowSuddenDeath,
                                 alpha.m_OnlyInChaseTrack, alpha.m_SpeakerIsYourself}),
              (std::vector<bool>{true, true, true, true, true, true, false, false}));
    ASSERT_EQ(events.GetEventCount(), 1);
    const OvlEvent& e = events.GetEvent(0);
    EXPECT_EQ((std::vector<int>{e.m_TypeIndex, e.m_SpeakerIndex, e.m_TrackIndex, e.m_ClubIndex, e.m_SubjectIndex}),
              (std::vector<int>{1, 3, 2, 5, 7}));
    // Only the event line is split at commas. The text comes from the other file under the same
    // number and is kept whole.
    EXPECT_EQ(e.m_Text, "The text, with commas.");

    // A missing list line is a name that matches nothing; a missing event line is empty.
    load(events_file("Count=2\r\n0=Alpha\r\n", "[Events]\r\nCount=1\r\n0=Alpha,S1,x,x,x\r\n"));
    EXPECT_EQ(COvlEvents::Instance().GetType(1).m_Name, "error: line missing");
    EXPECT_EQ(COvlEvents::Instance().GetEvent(0).m_Text, "");
    // The second event has no line at all. It is reported by its index, 1, as a line without five
    // names, so a count that is too high does not pass unnoticed.
    EXPECT_EQ(assertion_of(
                  [&] { load(events_file("Count=1\r\n0=Alpha\r\n", "[Events]\r\nCount=2\r\n0=Alpha,S1,x,x,x\r\n")); }),
              "tokens.Count() == nrTokens\nevent line 1 has not 5 tokens");
}

TEST_F(Events, FaultyFilesStopTheLoadingWithTheirTexts)
{
    const std::string type = "Count=1\r\n0=Alpha\r\n";
    // Ends just after "0=", so that each case can append its own event line.
    const std::string one_event = "[Events]\r\nCount=1\r\n0=";
    // Each file has a single fault, so the text shows which check stopped the loading. The leading
    // comma is followed by five good names and still fails. In "Alpha S1 T1 C1" the spaces
    // separate too, which makes four names.
    const struct {
        const char* what;
        std::string file;
        const char* text;
    } cases[] = {
        {"ten speakers", events_file(type, "", 10), "count == ES_Count\nCount of speakers does not match"},
        {"twelve pictures", events_file(type, "", 11, 12), "count == ES_Count\nCount of pictures does not match"},
        {"seven clubs", events_file(type, "", 11, 11, 7), "count == EC_Count\nCount of clubs does not match"},
        {"a leading comma", events_file(type, one_event + ",Alpha,S1,T1,C1,S2\r\n"),
         "tokens.Count() == nrTokens\nevent line 0 has not 5 tokens"},
        {"four names", events_file(type, one_event + "Alpha S1 T1 C1\r\n"),
         "tokens.Count() == nrTokens\nevent line 0 has not 5 tokens"},
        {"an unknown type", events_file(type, one_event + "Omega,S1,T1,C1,S2\r\n"), "false\nUnknown Type Omega"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(assertion_of([&] { load(c.file); }), c.text);
    }
    // Runs of separators count as one.
    load(events_file(type, one_event + "Alpha ,, S1 , T1,C1  S2\r\n"));
    ASSERT_EQ(COvlEvents::Instance().GetEventCount(), 1);
    EXPECT_EQ(COvlEvents::Instance().GetEvent(0).m_SubjectIndex, 2);
}

// Long lists asked by many events: each name is found without case, as the first entry of
// that name (a list may name one twice); a track or club in no list is any, a type in none
// stops the loading.
TEST_F(Events, ManyEventsFindTheFirstOfTheirNamesInLongLists)
{
    constexpr int kTypes = 39, kTracks = 29, kEvents = 60;
    std::string types = "Count=" + std::to_string(kTypes + 1) + "\r\n";
    for (int i = 0; i < kTypes; ++i)
        types += std::to_string(i) + "=Type" + std::to_string(i) + "\r\n";
    // A second Type7 in other case, at index 39. Events 7 and 46 ask for that name and must get 7.
    types += std::to_string(kTypes) + "=TYPE7\r\n";
    std::string tracks = "[Tracks]\r\nCount=" + std::to_string(kTracks + 1) + "\r\n";
    for (int i = 0; i < kTracks; ++i)
        tracks += std::to_string(i) + "=Track" + std::to_string(i) + "\r\n";
    // The same for the tracks: event 3 asks for TRACK3 and must get 3, not 29.
    tracks += std::to_string(kTracks) + "=track3\r\n";
    std::string lines = "[Events]\r\nCount=" + std::to_string(kEvents) + "\r\n";
    // The remainders spread the events over the lists. Every fourth event names a track in no
    // list, and n % 9 == 8 asks for C8 although the clubs end at C7; both must come out as -1.
    for (int n = 0; n < kEvents; ++n)
        lines += std::to_string(n) + "=type" + std::to_string(n % kTypes) + ",s" + std::to_string(n % 11) + "," +
                 (n % 4 == 0 ? std::string("nowhere") : "TRACK" + std::to_string(n % kTracks)) + ",C" +
                 std::to_string(n % 9) + ",S" + std::to_string((n + 1) % 11) + "\r\n";
    std::string file = events_file(types, lines);
    const std::string three = "[Tracks]\r\nCount=3\r\n0=T0\r\n1=T1\r\n2=T2\r\n";
    // The text searched for has to match what events_file() writes, character by character; if it
    // is not found, replace() throws std::out_of_range.
    file.replace(file.find(three), three.size(), tracks);
    load(file);
    COvlEvents& events = COvlEvents::Instance();
    ASSERT_EQ(events.GetEventCount(), kEvents);
    for (int n = 0; n < kEvents; ++n) {
        SCOPED_TRACE(n);
        const OvlEvent& e = events.GetEvent(n);
        EXPECT_EQ(e.m_TypeIndex, n % kTypes);
        EXPECT_EQ(e.m_SpeakerIndex, n % 11);
        EXPECT_EQ(e.m_TrackIndex, n % 4 == 0 ? -1 : n % kTracks);
        EXPECT_EQ(e.m_ClubIndex, n % 9 == 8 ? -1 : n % 9);
        EXPECT_EQ(e.m_SubjectIndex, (n + 1) % 11);
    }
    // "59=type" occurs only in the last event line, since the type list is written with a capital
    // T. The line's own number stays behind the new name: 59 % 39 is 20, so the type asked for
    // becomes Omega20.
    const std::string last = std::to_string(kEvents - 1) + "=type";
    file.replace(file.find(last), last.size(), std::to_string(kEvents - 1) + "=Omega");
    EXPECT_EQ(assertion_of([&] { load(file); }), "false\nUnknown Type Omega" + std::to_string((kEvents - 1) % kTypes));
}

// Counts a file cannot mean: one past kMaxOverlayListEntries (also one no int holds, or
// endless) stops the loading naming the file, the section and the key; one that is no
// number, or below 1, counts nothing; the limit itself is read whole.
TEST_F(Events, CountsPastTheLimitStopTheLoadingNamingTheKey)
{
    const std::string type = "Count=1\r\n0=Alpha\r\n";
    // The message repeats the count as the file has it, such as 1e30 or inf. 2000000000 would fit
    // in an int and is still refused, so the limit counts and not just overflow. With 5000 tracks
    // only three lines exist, yet the list gets its full length.
    struct {
        const char* what;
        std::string types, tracks;
        const char* fatal; // the text after the folder, or null
        int typeCount = 0, trackCount = 0;
    } cases[] = {
        {"1e30 types", "Count=1e30\r\n", "Count=3", "ovl_events.ini, [Types] Count=1e30: more than 5000 entries", 0, 0},
        {"endless tracks", type, "Count=inf", "ovl_events.ini, [Tracks] Count=inf: more than 5000 entries", 0, 0},
        {"2e9 tracks", type, "Count=2000000000", "ovl_events.ini, [Tracks] Count=2000000000: more than 5000 entries", 0,
         0},
        {"5001 tracks", type, "Count=5001", "ovl_events.ini, [Tracks] Count=5001: more than 5000 entries", 0, 0},
        {"5000 tracks", type, "Count=5000", nullptr, 1, 5000},
        {"no number of types", "Count=nan\r\n", "Count=3", nullptr, 0, 3},
        {"-1e30 types", "Count=-1e30\r\n", "Count=3", nullptr, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = events_file(c.types, "");
        // Replaces the 7 characters of "Count=3" in [Tracks]; the cases about types put the same
        // text back.
        file.replace(file.find("Count=3"), 7, c.tracks);
        // Makes a fatal error throw for the time of the load, so that its text can be caught; the
        // hook is removed again below.
        throw_on_fatal_error();
        std::string text;
        try {
            load(file);
        } catch (const FatalErrorRaised& e) {
            text = e.text;
        }
        set_fatal_error_hook(nullptr);
        if (c.fatal) {
            // The folder is joined to the file name without a separator, so GetIniFolder() has to
            // end in one.
            EXPECT_EQ(text, CQuorSettings::GetIniFolder() + c.fatal);
            continue;
        }
        ASSERT_EQ(text, "");
        EXPECT_EQ(COvlEvents::Instance().GetTypeCount(), c.typeCount);
        EXPECT_EQ(static_cast<int>(COvlEvents::Instance().GetTrackNames().size()), c.trackCount);
    }
}

using EventsDeathTest = Events;

// Uses the same fixture under a name ending in DeathTest, which makes googletest run it ahead of
// the ordinary tests. No hook is installed here, so the error really ends the process.
TEST_F(EventsDeathTest, ACountPastTheLimitEndsTheGame)
{
    std::string file = events_file("Count=1\r\n0=Alpha\r\n", "");
    file.replace(file.find("Count=3"), 7, "Count=99999");
    ::testing::GTEST_FLAG(death_test_style) = "fast";
    // The load runs in a child process, which has to exit with code 1 and print the message to
    // stderr. In the pattern the bare dots around Ini match either kind of path separator.
    EXPECT_EXIT(load(file), ::testing::ExitedWithCode(1),
                "Fout: case[0-9]+.Ini.ovl_events\\.ini, \\[Tracks\\] Count=99999: more than 5000 entries");
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
}

TEST_F(Events, TheFilterRunsItsTenChecksInOrderAndLogsTheRefusal)
{
    const std::string types = "Count=9\r\n0=Any\r\n1=NoAdv\r\n2=NoChamp\r\n3=NoSingle\r\n4=NoTrial\r\n5=NoDuel\r\n"
                              "6=NoSudden\r\n7=Chase\r\n8=Self\r\n";
    const std::string sections = "[NoAdv]\r\nallowAdventure=0\r\n[NoChamp]\r\nallowChampionship=0\r\n"
                                 "[NoSingle]\r\nallowSingleRace=0\r\n[NoTrial]\r\nallowTimeTrial=0\r\n"
                                 "[NoDuel]\r\nallowDuel=0\r\n[NoSudden]\r\nallowSuddenDeath=0\r\n"
                                 "[Chase]\r\nonlyInChaseTrack=1\r\n[Self]\r\nspeakerIsYourself=1\r\n";
    // The race: the player speaks as 4 in club 2 on track 1; opponents speak as 0 and 5.
    MatchInfo race;
    // One bit for each driver: 0 and 5 give 1 + 32 = 33. The player's own number, 4, is not among
    // them.
    race.m_DriverBits = 1 << 0 | 1 << 5;
    race.m_Player = 4;
    race.m_Club = 2;
    race.m_Mode = 2;
    race.m_Track = 1;
    // "x" is in no list and so puts no condition on track, club or subject. Modes 0 to 5 each have
    // their own permission, and mode 6 passes the sudden death type. Speakers 9 and 10 and subject
    // 8 pass although their bits are not set.
    const struct {
        const char* line; // type, speaker, track, club, subject
        int mode;
        const char* log; // what the debug line says after "Event 0: "
    } cases[] = {
        {"Any,S4,x,x,x", 2, "personal type events are not allowed"},
        {"NoAdv,S0,x,x,x", 0, "adventure mode not allowed"},
        {"NoChamp,S0,x,x,x", 1, "championship not allowed"},
        {"NoSingle,S0,x,x,x", 2, "single race not allowed"},
        {"NoTrial,S0,x,x,x", 3, "time trial not allowed"},
        {"NoTrial,S0,x,x,x", 4, "allowed"},
        {"NoDuel,S0,x,x,x", 4, "duel not allowed"},
        {"NoSudden,S0,x,x,x", 5, "sudden death not allowed"},
        {"NoSudden,S0,x,x,x", 6, "allowed"},
        {"Chase,S0,x,x,x", 2, "this is not a chase track"},
        {"Any,S0,T2,x,x", 2, "track does not match"},
        {"Any,S0,T1,C3,x", 2, "club does not match"},
        {"Self,S0,T1,C2,x", 2, "speaker does not match player"},
        {"Any,S1,x,x,x", 2, "speaker does not participate in race"},
        {"Any,Nobody,x,x,x", 2, "speaker does not participate in race"},
        {"Any,S9,x,x,x", 2, "allowed"},
        {"Any,S0,x,x,S4", 2, "subject matches player"},
        {"Any,S0,x,x,S6", 2, "subject does not participate in race"},
        {"Any,S5,x,x,S8", 2, "allowed"},
        {"Any,S10,T1,C2,S0", 2, "allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " in mode " + std::to_string(c.mode));
        load(events_file(types, sections + "[Events]\r\nCount=1\r\n0=" + c.line + "\r\n"));
        // Switched on only after the load. This also deletes debug.txt, so the file holds just
        // what IsAllowed() writes.
        set_debug_overlay(true);
        // A copy, so that the mode of one case does not carry over into the next.
        MatchInfo match = race;
        match.m_Mode = c.mode;
        COvlEvents& events = COvlEvents::Instance();
        EXPECT_EQ(events.IsAllowed(events.GetEvent(0), match), std::string(c.log) == "allowed");
        // Compares the whole file: one line for each call, and only the first refusal is named.
        EXPECT_EQ(debug_text(), std::string("Event 0: ") + c.log + "\n");
        set_debug_overlay(false);
    }
    // Speaker 9 takes part in every race, and a chase allows the chase type.
    load(events_file(types, sections + "[Events]\r\nCount=1\r\n0=Chase,S9,x,x,x\r\n"));
    // Has no driver bits set, so speaker 9 can pass only through the exception made for that
    // number.
    MatchInfo nobody;
    nobody.m_ChaseTrack = true;
    EXPECT_TRUE(COvlEvents::Instance().IsAllowed(COvlEvents::Instance().GetEvent(0), nobody));
}
