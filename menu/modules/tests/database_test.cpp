// The player database and high-score modules in the menu's manager, on a copy of the
// generated Menu folder as the current folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "menu/gamemenuutils.hpp"
#include "menu/inifiles.hpp"
#include "menu/menumanager.hpp"
#include "menu/quormessages.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "plat/file_access.hpp"
#include "plat/gui.hpp"
#include "plat/profile.hpp"
#include "raised.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

using menutest::raised_error;

Bytes sample(const char* name)
{
    const fs::path p = testsupport::product_dir() / "Menu" / "Samples" / name;
    EXPECT_TRUE(fs::exists(p)) << p;
    return testsupport::read_bytes(p);
}

void put_i32(Bytes& b, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

class Database : public ::testing::Test {
protected:
    void SetUp() override
    {
        menutest::copy_menu_data(dir.path());
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
        SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned) {
            messages.push_back(text);
            return 1; // IDOK
        });
    }
    void TearDown() override
    {
        stop();
        SetQuorMessageShower(nullptr);
        plat::set_clock(nullptr);
        // The display module records into the application's display: start clean.
        plat::gui::FreeApplication();
    }
    void start() { menutest::start_manager(manager); }
    // The orderly end: the modules save.
    void stop() { menutest::stop_manager(manager); }
    TDatabaseModule& db() { return *manager->DatabaseModule(); }
    TScoresModule& scores() { return *manager->ScoresModule(); }
    Bytes file(const char* name) const { return testsupport::read_bytes(dir.path() / name); }
    // The lines that end a repair message: where the file as it was is kept.
    std::string kept(const char* name) const
    {
        return "The file as it was is kept as:\n" + (fs::canonical(dir.path()) / name).string() + ".damaged";
    }

    testsupport::ScratchDir dir;
    std::unique_ptr<TMenuManager> manager;
    std::vector<std::string> messages;
};

TEST_F(Database, FirstStartGivesResetValuesAndWritesBothFilesWhole)
{
    start();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(db().IsPlayerListEmpty());
    const TDatabaseBlock& b = db().Block();
    for (const TPlayerRecord& p : b.Players) {
        EXPECT_EQ(p.Free, 1);
        EXPECT_EQ(p.Name.Length, 0);
        EXPECT_EQ(p.MusicVolume, 50);
        EXPECT_EQ(p.EffectsVolume, 50);
        EXPECT_EQ(p.PoliceVolume, 50);
        EXPECT_EQ(p.ShowControls, 1);
        EXPECT_EQ(p.Reserved2808, 10);
        EXPECT_EQ(p.QuickRace.Difficulty, 1);
        EXPECT_EQ(p.QuickRace.Upgrade, US_NONE);
        EXPECT_EQ(p.Championships[2].Difficulty, 1);
        EXPECT_EQ(p.Championships[2].NewSeries, 1);
        EXPECT_EQ(p.Championships[3].Standings[7].Turbo, 100);
        EXPECT_EQ(p.Adventure.NewSeries, 1);
        EXPECT_EQ(p.Adventure.Standings[0].Turbo, 100);
        EXPECT_GT(p.CreationDate, 36526.0); // today, a day after 2000
    }
    EXPECT_EQ(b.Globals.CurrentPlayer, 0);
    EXPECT_EQ(b.Globals.Gamma, 0);
    EXPECT_EQ(b.Globals.Filtering, 1);
    EXPECT_EQ(b.Globals.AlphaBlending, 1);
    EXPECT_EQ(b.Globals.SoundOn, 1);
    EXPECT_EQ(b.Globals.Reserved14192, 1);
    EXPECT_EQ(b.Globals.FlowMode, 0);

    // The defaults of the menu INI.
    EXPECT_EQ(scores().GetAdventureScore(0).Name.Get(), "Vanessa");
    EXPECT_EQ(scores().GetSportScore(4).Points, 50);
    EXPECT_EQ(scores().GetStandardScore(3).Place, 3);
    EXPECT_EQ(scores().GetATVScore(1).Time, 86399000);
    EXPECT_LE(scores().GetATVScore(1).Club, 6);
    for (int region = 0; region < 4; ++region) {
        const TRecordGroup& lap = scores().GetLapRecords(region);
        // Two lines per region; the downloaded region has one track.
        const int count = region < 3 ? 2 : 1;
        EXPECT_EQ(lap.Count, count) << region;
        EXPECT_EQ(lap.Entries[0].Time, 3599990);
        EXPECT_EQ(lap.Entries[1].Time, count == 2 ? 3599990 : -1);
        EXPECT_EQ(lap.Entries[2].Time, -1);
        EXPECT_LE(lap.Entries[1].CarType, 2);
        EXPECT_EQ(scores().GetTrackRecords(region).Count, count);
    }
    const TScoresBlock loaded = scores().Block();

    stop();
    const Bytes vel = file("menu.VEL");
    ASSERT_EQ(vel.size(), 14241u);
    EXPECT_EQ(std::string(vel.begin(), vel.begin() + 9), std::string("\x08VNDBv0.0"));
    const Bytes hs = file("menu.HS");
    ASSERT_EQ(hs.size(), 4273u);
    EXPECT_EQ(std::string(hs.begin(), hs.begin() + 9), std::string("\x08VNHSv0.3"));
    EXPECT_EQ(hs, EncodeScoresFile(loaded));

    // The next start takes both files as they are.
    start();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(EncodeScoresFile(scores().Block()), hs);
    EXPECT_EQ(EncodeDatabaseFile(db().Block()), vel);
}

TEST_F(Database, SampleFilesReadAndWriteBackByteForByte)
{
    const Bytes vel = sample("menu.VEL");
    const Bytes hs = sample("menu.HS");
    testsupport::write_bytes(dir.path() / "menu.VEL", vel);
    testsupport::write_bytes(dir.path() / "menu.HS", hs);
    start();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(db().IsPlayerListEmpty());
    EXPECT_EQ(db().GetCurrentPlayerName(), "Sample");
    EXPECT_EQ(db().GetShowControls(), 0);
    EXPECT_EQ(db().GetGameType(), 1);
    stop();
    EXPECT_EQ(file("menu.VEL"), vel);
    EXPECT_EQ(file("menu.HS"), hs);
}

// The sample database with its player copied into slot 2 as well, so a spoilt slot 0
// shows that the other player survives.
Bytes two_players()
{
    Bytes b = sample("menu.VEL");
    std::copy_n(b.begin() + 9, 2832, b.begin() + 9 + 2 * 2832);
    return b;
}

// A bad field costs only its part, and the one message names the player and the part
// reset, each part on a line of its own.
TEST_F(Database, DamagedDatabaseLoadsShowsTheMessageOnceAndKeepsTheGoodRecords)
{
    const std::size_t p0 = 9, globals = 14169;
    // The part of player 0's record (offsets in the record) that a bad field costs.
    struct Part {
        std::size_t from, to;
    };
    const Part name{1, 10}, currentChampionship{1996, 2000}, adventure{2000, 2500}, quickRace{2500, 2548},
        controlType{2548, 2552}, gameType{2828, 2832};
    const auto championship = [](std::size_t t) { return Part{28 + 492 * t, 28 + 492 * (t + 1)}; };
    const auto controlSet = [](std::size_t t) { return Part{2552 + 64 * t, 2552 + 64 * (t + 1)}; };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        Part part;
        const char* reset; // what the message says starts again (player 0's part)
    };
    auto i32 = [](std::size_t at, std::int32_t v) { return [at, v](Bytes& b) { put_i32(b, at, v); }; };
    const std::vector<Case> cases = {
        {"name length 9", [=](Bytes& b) { b[p0 + 1] = 9; }, name, "the name is cut to its readable letters"},
        {"current championship 4", i32(p0 + 1996, 4), currentChampionship,
         "the championship class chosen is the standard cars again"},
        {"championship club 8", i32(p0 + 28 + 468, 8), championship(0),
         "the championship of the standard cars starts again"},
        {"championship rival -1", i32(p0 + 28 + 492 + 448, -1), championship(1),
         "the championship of the ATVs starts again"},
        {"championship difficulty 3", i32(p0 + 28 + 472, 3), championship(0),
         "the championship of the standard cars starts again"},
        {"championship upgrade 4", i32(p0 + 28 + 56 * 2 + 4, 4), championship(0),
         "the championship of the standard cars starts again"},
        {"adventure club 9", i32(p0 + 2000 + 468, 9), adventure, "the adventure starts again"},
        {"adventure car type 4", i32(p0 + 2000 + 472, 4), adventure, "the adventure starts again"},
        {"adventure difficulty 5", i32(p0 + 2000 + 476, 5), adventure, "the adventure starts again"},
        {"championship stage 2147483647", i32(p0 + 28 + 484, 2147483647), championship(0),
         "the championship of the standard cars starts again"},
        {"championship stage -1", i32(p0 + 28 + 492 * 2 + 484, -1), championship(2),
         "the championship of the sports cars starts again"},
        {"championship track 999", i32(p0 + 28 + 480, 999), championship(0),
         "the championship of the standard cars starts again"},
        {"adventure stage 2147483647", i32(p0 + 2000 + 488, 2147483647), adventure, "the adventure starts again"},
        {"adventure track -1", i32(p0 + 2000 + 484, -1), adventure, "the adventure starts again"},
        {"quick-race club 8", i32(p0 + 2500, 8), quickRace, "the quick-race settings are back to their first values"},
        {"quick-race car type -1", i32(p0 + 2504, -1), quickRace,
         "the quick-race settings are back to their first values"},
        {"quick-race car index 999", i32(p0 + 2508, 999), quickRace,
         "the quick-race settings are back to their first values"},
        {"quick-race track index 999", i32(p0 + 2512, 999), quickRace,
         "the quick-race settings are back to their first values"},
        {"quick-race opponent 8", i32(p0 + 2516, 8), quickRace,
         "the quick-race settings are back to their first values"},
        {"quick-race opponent type 2", i32(p0 + 2520, 2), quickRace,
         "the quick-race settings are back to their first values"},
        {"quick-race race type 6", i32(p0 + 2524, 6), quickRace,
         "the quick-race settings are back to their first values"},
        {"quick-race difficulty 3", i32(p0 + 2528, 3), quickRace,
         "the quick-race settings are back to their first values"},
        {"quick-race region 4", i32(p0 + 2532, 4), quickRace, "the quick-race settings are back to their first values"},
        {"quick-race track 999", i32(p0 + 2536, 999), quickRace,
         "the quick-race settings are back to their first values"},
        {"quick-race upgrade 4", i32(p0 + 2544, 4), quickRace,
         "the quick-race settings are back to their first values"},
        {"control type 4", i32(p0 + 2548, 4), controlType, "the controls are the keyboard again"},
        {"key binding 113", i32(p0 + 2552 + 64 + 8, 113), controlSet(1),
         "the gamepad buttons are back to their first settings"},
        {"force feedback 4", i32(p0 + 2552 + 3 * 64 + 56, 4), controlSet(3),
         "the steering wheel buttons are back to their first settings"},
        {"game type 3", i32(p0 + 2828, 3), gameType, "the game chosen is the quick race again"},
    };
    TDatabaseLimits limits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes good = two_players();
        Bytes b = good;
        c.spoil(b);
        testsupport::write_bytes(dir.path() / "menu.VEL", b);
        messages.clear();
        start();
        ASSERT_EQ(messages, std::vector<std::string>{"The saved data of player \"Sample\" was damaged:\n- " +
                                                     std::string(c.reset) + "\n" + kept("menu.VEL")});
        const TDatabaseBlock& block = db().Block();
        // The current player is always one in use, whenever there is one.
        const std::int32_t current = db().GetCurrentPlayerIndex();
        ASSERT_TRUE(current >= 0 && current < 5);
        {
            // The player keeps everything but the damaged part: the name, the other series,
            // the controls and the volumes; the damaged part takes valid values again.
            EXPECT_EQ(block.Players[static_cast<std::size_t>(current)].Free, 0);
            EXPECT_EQ(db().GetCurrentPlayerName(), "Sample");
            EXPECT_EQ(block.Players[0].Free, 0);
            const Bytes now = EncodeDatabaseFile(block);
            for (std::size_t at = 0; at < kPlayerRecordSize; ++at) {
                if (at < c.part.from || at >= c.part.to) {
                    ASSERT_EQ(now[p0 + at], good[p0 + at]) << "record byte " << at << " outside the damaged part";
                }
            }
            EXPECT_NE(std::vector<std::uint8_t>(now.begin() + p0 + c.part.from, now.begin() + p0 + c.part.to),
                      std::vector<std::uint8_t>(b.begin() + p0 + c.part.from, b.begin() + p0 + c.part.to));
            // The other player and the machine's settings as they were.
            EXPECT_TRUE(std::equal(now.begin() + p0 + 2 * 2832, now.end(), good.begin() + p0 + 2 * 2832));
        }
        for (int t = 0; t < 4; ++t) {
            limits.CarCount[static_cast<std::size_t>(t)] = manager->CarInfoModule()->GetCarCount(t);
            limits.QuickRaceCount[static_cast<std::size_t>(t)] = manager->TrackInfoModule()->GetQuickRaceCount(t);
        }
        limits.TrackCount = manager->TrackInfoModule()->GetTrackCount();
        for (int t = 0; t < 4; ++t)
            limits.ChampionshipStages[static_cast<std::size_t>(t)] =
                manager->TrackInfoModule()->GetChampionshipCount(t);
        limits.AdventureStages = manager->TrackInfoModule()->GetAdventureCount();
        stop();
        // Written whole at the orderly end, with nothing left for the next start to mend.
        TDatabaseBlock saved;
        ASSERT_TRUE(DecodeDatabaseFile(file("menu.VEL"), saved));
        for (const TPlayerRecord& p : saved.Players)
            EXPECT_TRUE(CheckPlayer(p, limits));
        EXPECT_TRUE(CheckGlobals(saved.Globals, limits));
    }

    // A player in use is never left behind for a free slot: a current player on a free
    // slot, or one out of range, becomes the first player in use.
    for (const auto& [what, value] :
         {std::pair{"current player on a free slot", 1}, std::pair{"current player 5", 5}}) {
        SCOPED_TRACE(what);
        Bytes b = two_players();
        std::fill(b.begin() + 9, b.begin() + 9 + 2832, std::uint8_t{0});
        b[9] = 1; // slot 0 free
        put_i32(b, globals + 0, value);
        testsupport::write_bytes(dir.path() / "menu.VEL", b);
        messages.clear();
        start();
        EXPECT_EQ(db().GetCurrentPlayerIndex(), 2);
        EXPECT_EQ(db().GetCurrentPlayerName(), "Sample");
        stop();
    }

    // A bad global setting takes its reset value; the players stay; the message says
    // which setting starts again.
    for (const auto& [what, at, value, reset] :
         {std::tuple{"current player 5", globals + 0, 5, "the player who plays now is chosen again"},
          std::tuple{"resolution 3", globals + 8, 3, "the resolution is 640 x 480 again"},
          std::tuple{"flow mode 7", globals + 64, 7, "the menu starts at the list of players"}}) {
        SCOPED_TRACE(what);
        Bytes b = two_players();
        put_i32(b, globals + 0, 2);
        put_i32(b, globals + 8, 2);
        put_i32(b, globals + 64, 2);
        put_i32(b, at, value);
        testsupport::write_bytes(dir.path() / "menu.VEL", b);
        messages.clear();
        start();
        EXPECT_EQ(messages, std::vector<std::string>{"The saved settings of this computer were damaged:\n- " +
                                                     std::string(reset) + "\n" + kept("menu.VEL")});
        const TGlobalSettings& g = db().Block().Globals;
        EXPECT_EQ(g.CurrentPlayer, at == globals ? 0 : 2);
        EXPECT_EQ(g.Resolution, at == globals + 8 ? 0 : 2);
        EXPECT_EQ(g.FlowMode, at == globals + 64 ? 0 : 2);
        EXPECT_EQ(db().Block().Players[0].Name.Get(), "Sample");
        EXPECT_EQ(db().Block().Players[2].Name.Get(), "Sample");
        stop();
    }

    // Several repairs in one box: a line per damaged player, naming each part, and one for
    // the machine's settings; a damaged free slot holds nobody's data and goes unmentioned.
    {
        SCOPED_TRACE("two players, a free slot and a setting");
        Bytes b = two_players();
        const std::size_t p2 = p0 + 2 * 2832, p1 = p0 + 2832;
        b[p2 + 1] = 5;
        std::copy_n("Other", 5, b.begin() + static_cast<std::ptrdiff_t>(p2 + 2));
        put_i32(b, p0 + 28 + 468, 8);       // player 0: the standard cars' championship
        put_i32(b, p0 + 2528, 3);           // player 0: the quick race
        put_i32(b, p2 + 2000 + 468, 9);     // player 2: the adventure
        put_i32(b, p2 + 2828, 3);           // player 2: the game type
        put_i32(b, p2 + 2552 + 64 + 8, -5); // player 2: a gamepad binding
        b[p1] = 1;                          // slot 1 free ...
        put_i32(b, p1 + 2828, 7);           // ... with a bad game type
        put_i32(b, globals + 8, 9);
        testsupport::write_bytes(dir.path() / "menu.VEL", b);
        messages.clear();
        start();
        EXPECT_EQ(messages, std::vector<std::string>{"The saved data of player \"Sample\" was damaged:\n"
                                                     "- the championship of the standard cars starts again\n"
                                                     "- the quick-race settings are back to their first values\n"
                                                     "The saved data of player \"Other\" was damaged:\n"
                                                     "- the adventure starts again\n"
                                                     "- the game chosen is the quick race again\n"
                                                     "- the gamepad buttons are back to their first settings\n"
                                                     "The saved settings of this computer were damaged:\n"
                                                     "- the resolution is 640 x 480 again\n" +
                                                     kept("menu.VEL")});
        EXPECT_EQ(db().Block().Players[1].GameType, 0);
        stop();
    }
}

// Player files cut inside and between records, with one bad field, longer than any player
// file, or with another header: every record (and every part of a record) that lies whole
// in the file's first bytes is kept, the player still in the list with their results; the
// message names what was lost and where the file as it was is kept, byte for byte; the
// message for another version's header says so in words, with no error line before it.
TEST_F(Database, DamagedPlayerFilesKeepEveryWholeRecord)
{
    const std::size_t p0 = 9, p2 = 9 + 2 * 2832;
    Bytes good = two_players();
    good[p2 + 1] = 5;
    std::copy_n("Other", 5, good.begin() + static_cast<std::ptrdiff_t>(p2 + 2));
    const std::string settingsCut = "The saved settings of this computer were cut off: the display, sound and detail "
                                    "settings are back to their first values.\n";
    const std::string othersGone = "The player file ends early: any further players saved in it are gone.\n";
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        std::vector<std::string> players; // the names in the list, slot by slot ("" a free slot)
        std::vector<std::size_t> wholeIn; // the slots whose records stay byte for byte
        std::size_t keptUpTo;             // player 2's record bytes kept as they were (0: none)
        std::string message;              // without the lines naming the copy
    };
    auto cut = [](std::size_t n) { return [n](Bytes& b) { b.resize(n); }; };
    const std::vector<Case> cases = {
        {"cut to 5000 bytes, inside a free record",
         cut(5000),
         {"Sample", "", "", "", ""},
         {0},
         0,
         othersGone + settingsCut},
        {"cut between records",
         cut(p2 + 2832),
         {"Sample", "", "Other", "", ""},
         {0, 1, 2},
         0,
         othersGone + settingsCut},
        {"cut inside a record's adventure",
         cut(p2 + 2100),
         {"Sample", "", "Other", "", ""},
         {0, 1},
         2000,
         "The saved data of player \"Other\" was damaged:\n"
         "- the adventure starts again\n"
         "- the quick-race settings are back to their first values\n"
         "- the game chosen is the quick race again\n"
         "- the controls are the keyboard again\n"
         "- the keyboard keys are back to their first settings\n"
         "- the gamepad buttons are back to their first settings\n"
         "- the joystick buttons are back to their first settings\n"
         "- the steering wheel buttons are back to their first settings\n"
         "- the volumes and the showing of the controls are back to their first settings\n" +
             othersGone + settingsCut},
        {"cut inside a name", cut(p2 + 5), {"Sample", "", "", "", ""}, {0, 1}, 0, othersGone + settingsCut},
        {"cut inside the first player's name",
         cut(p0 + 5),
         {"", "", "", "", ""},
         {},
         0,
         "The player file ends early: no player saved in it is kept.\n" + settingsCut},
        {"past the size limit: 1.1 MB of zeros after it",
         [](Bytes& b) { b.resize(b.size() + 1100 * 1024); },
         {"Sample", "", "Other", "", ""},
         {0, 1, 2, 3, 4},
         0,
         "The player file is longer than any player file: what follows its players and settings is left out.\n"},
        {"cut one byte short", cut(14240), {"Sample", "", "Other", "", ""}, {0, 1, 2, 3, 4}, 0, settingsCut},
        // A free mark neither 1 (free) nor 0 (in use): the player whose name reads is kept.
        {"player 0 marked neither free nor in use",
         [=](Bytes& b) { b[p0] = 2; },
         {"Sample", "", "Other", "", ""},
         {1, 2, 3, 4},
         0,
         "The saved data of player \"Sample\" was damaged:\n- it was marked neither in use nor free, and is kept in "
         "use\n"},
        {"player 0 marked 255 and nameless",
         [=](Bytes& b) {
             b[p0] = 255;
             b[p0 + 1] = 0;
         },
         {"", "", "Other", "", ""},
         {1, 2, 3, 4},
         0,
         "One place in the player file was damaged and holds no name: any player saved there is gone.\n"},
        {"one bad field",
         [=](Bytes& b) { put_i32(b, p2 + 2000 + 468, 9); },
         {"Sample", "", "Other", "", ""},
         {0, 1, 3, 4},
         2000,
         "The saved data of player \"Other\" was damaged:\n- the adventure starts again\n"},
        {"another version's header",
         [](Bytes& b) { b[8] = '1'; },
         {"", "", "", "", ""},
         {},
         0,
         "The player file is of another version: none of its players and settings can be read, so every player "
         "and setting starts again.\n"},
        {"the high scores' header",
         [](Bytes& b) {
             b[3] = 'H';
             b[4] = 'S';
         },
         {"", "", "", "", ""},
         {},
         0,
         "The player file cannot be read: every player and setting starts again.\n"},
        {"cut inside the header",
         cut(4),
         {"", "", "", "", ""},
         {},
         0,
         "The player file cannot be read: every player and setting starts again.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.spoil(b);
        testsupport::write_bytes(dir.path() / "menu.VEL", b);
        fs::remove(dir.path() / "menu.VEL.damaged");
        messages.clear();
        start();
        EXPECT_EQ(messages, std::vector<std::string>{c.message + kept("menu.VEL")});
        std::vector<std::string> players;
        for (const TPlayerRecord& p : db().Block().Players)
            players.push_back(p.Free == 0 ? p.Name.Get() : "");
        EXPECT_EQ(players, c.players);
        const Bytes now = EncodeDatabaseFile(db().Block());
        for (std::size_t slot : c.wholeIn) {
            const auto at = static_cast<std::ptrdiff_t>(p0 + slot * 2832);
            EXPECT_TRUE(std::equal(now.begin() + at, now.begin() + at + 2832, good.begin() + at)) << "slot " << slot;
        }
        const auto at2 = static_cast<std::ptrdiff_t>(p2);
        EXPECT_TRUE(std::equal(now.begin() + at2, now.begin() + at2 + static_cast<std::ptrdiff_t>(c.keptUpTo),
                               good.begin() + at2));
        // The current player is one in use whenever there is one.
        EXPECT_EQ(db().Block().Players[static_cast<std::size_t>(db().GetCurrentPlayerIndex())].Free,
                  db().IsPlayerListEmpty() ? 1 : 0);
        EXPECT_EQ(file("menu.VEL.damaged"), b);
        stop();
        // The orderly end writes the file whole; the next start takes it without a word.
        TDatabaseBlock saved;
        ASSERT_TRUE(DecodeDatabaseFile(file("menu.VEL"), saved));
        messages.clear();
        start();
        EXPECT_EQ(messages, std::vector<std::string>{});
        EXPECT_EQ(EncodeDatabaseFile(db().Block()), EncodeDatabaseFile(saved));
        stop();
    }
}

// High-score files cut inside and between tables and record groups, with one bad entry, a
// record group counting more entries than it holds, longer than any high-score file, or
// with another header: every entry and record group that lies whole in the file's first
// bytes is kept; what starts again takes a first start's values (never an empty table of
// nameless first places), the message names it, and the file as it was is kept byte for
// byte.
TEST_F(Database, DamagedScoreFilesKeepEveryWholeEntry)
{
    const Bytes good = sample("menu.HS");
    const std::size_t lap = 9 + 1000, track = 9 + 2632, sport = 9 + 600;
    // What a first start gives (the tables from the menu INI).
    start();
    const TScoresBlock fresh = scores().Block();
    stop();
    TScoresBlock whole;
    ASSERT_TRUE(DecodeScoresFile(good, whole));

    // The regions by the names the high-score screen's tabs and the track screen give them.
    const std::vector<std::string> westToDownloaded = {"Western Europe", "Central Europe", "Southern Europe",
                                                       "Downloaded tracks"};
    const auto groups = [&](const char* what) {
        std::string lines;
        for (const std::string& r : westToDownloaded)
            lines += std::string("- the ") + what + " of \"" + r + "\" start again\n";
        return lines;
    };
    enum Keep { kWhole, kFresh, kCut };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        std::string message;                // without the lines naming the copy
        Keep tables;                        // kCut: the adventure's and ATVs' tables whole, the sports cars' ...
        std::vector<std::size_t> sportKept; // ... entries kept (the standard cars' table whole when 4 are)
        std::array<Keep, 4> lap, race;
    };
    // An entry as text: name, points, place, time, then club and date when `all`.
    const auto entry = [](const TGameScore& e, bool all) {
        std::string t = e.Name.Get() + " " + std::to_string(e.Points) + " " + std::to_string(e.Place) + " " +
                        std::to_string(e.Time);
        if (all)
            t += " " + std::to_string(e.Club) + " " + std::to_string(e.Date);
        return t;
    };
    const auto all = [](Keep k) { return std::array<Keep, 4>{k, k, k, k}; };
    auto cut = [](std::size_t n) { return [n](Bytes& b) { b.resize(n); }; };
    const std::string heading = "The saved high scores were damaged:\n";
    const std::vector<Case> cases = {
        {"cut to 3000 bytes, inside the race records",
         cut(3000),
         heading + groups("race records"),
         kWhole,
         {},
         all(kWhole),
         all(kFresh)},
        {"cut between the tables and the records",
         cut(lap),
         heading + groups("lap records") + groups("race records"),
         kWhole,
         {},
         all(kFresh),
         all(kFresh)},
        {"cut inside an entry of the sports cars' table",
         cut(sport + 2 * 40 + 10),
         heading + "- 3 entries of the sports cars' championship table start again\n" +
             "- 5 entries of the standard cars' championship table start again\n" + groups("lap records") +
             groups("race records"),
         kCut,
         {0, 1},
         all(kFresh),
         all(kFresh)},
        {"one bad score entry (club 8)",
         [=](Bytes& b) { put_i32(b, sport + 40 * 2 + 20, 8); },
         heading + "- one entry of the sports cars' championship table starts again\n",
         kCut,
         {0, 1, 3, 4},
         all(kWhole),
         all(kWhole)},
        {"one bad lap record group (count 10)",
         [=](Bytes& b) { b[lap + 408] = 10; },
         heading + "- the lap records of \"Central Europe\" start again\n",
         kWhole,
         {},
         {kWhole, kFresh, kWhole, kWhole},
         all(kWhole)},
        {"one bad race record (car type 4)",
         [=](Bytes& b) { put_i32(b, track + 8 + 16, 4); },
         heading + "- the race records of \"Western Europe\" start again\n",
         kWhole,
         {},
         all(kWhole),
         {kFresh, kWhole, kWhole, kWhole}},
        {"an over-long lap record Count (5 for 2 entries)",
         [=](Bytes& b) { b[lap + 408] = 5; },
         heading + "- the lap records of \"Central Europe\" start again\n",
         kWhole,
         {},
         {kWhole, kFresh, kWhole, kWhole},
         all(kWhole)},
        {"past the size limit: 1.1 MB of zeros after it",
         [](Bytes& b) { b.resize(b.size() + 1100 * 1024); },
         heading + "- what follows the tables and records is left out, as the file is longer than any high-score "
                   "file\n",
         kWhole,
         {},
         all(kWhole),
         all(kWhole)},
        {"another version's header",
         [](Bytes& b) { b[8] = '4'; },
         "The high-score file is of another version: none of its scores and records can be read, so every table "
         "starts again.\n",
         kFresh,
         {},
         all(kFresh),
         all(kFresh)},
        {"length byte 7",
         [](Bytes& b) { b[0] = 7; },
         "The high-score file cannot be read: every table starts again.\n",
         kFresh,
         {},
         all(kFresh),
         all(kFresh)},
    };
    const auto records = [](const TRecordGroup& g) {
        std::vector<std::string> n{std::to_string(g.Count)};
        for (std::size_t i = 0; i < g.Count && i < g.Entries.size(); ++i)
            n.push_back(std::to_string(g.Entries[i].Track) + " " + g.Entries[i].Name.Get() + " " +
                        std::to_string(g.Entries[i].Time));
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.spoil(b);
        testsupport::write_bytes(dir.path() / "menu.HS", b);
        fs::remove(dir.path() / "menu.HS.damaged");
        messages.clear();
        start();
        EXPECT_EQ(messages, std::vector<std::string>{c.message + kept("menu.HS")});
        const TScoresBlock& now = scores().Block();
        for (const auto& [table, name] :
             {std::pair{&TScoresBlock::Adventure, "adventure"}, std::pair{&TScoresBlock::ATV, "ATV"},
              std::pair{&TScoresBlock::Sport, "sport"}, std::pair{&TScoresBlock::Standard, "standard"}}) {
            SCOPED_TRACE(name);
            const TScoreTable& t = now.*table;
            // Every table stays in its series order, with a name in every place.
            EXPECT_TRUE(std::is_sorted(t.begin(), t.end(), TScoresModule::ScoreBefore));
            for (const TGameScore& e : t)
                EXPECT_GT(e.Name.Length, 0);
            // The entries kept are the file's (its date), the others a first start's.
            std::vector<std::string> keptEntries, expectKept, freshEntries, expectFresh;
            for (const TGameScore& e : t)
                (e.Date == whole.Sport[0].Date ? keptEntries : freshEntries).push_back(entry(e, true));
            const bool cutHere =
                table == &TScoresBlock::Sport || (c.sportKept.size() < 4 && table == &TScoresBlock::Standard);
            for (std::size_t i = 0; i < 5; ++i) {
                const bool kept = c.tables == kWhole || (c.tables == kCut && !cutHere) ||
                                  (c.tables == kCut && table == &TScoresBlock::Sport &&
                                   std::find(c.sportKept.begin(), c.sportKept.end(), i) != c.sportKept.end());
                if (kept)
                    expectKept.push_back(entry((whole.*table)[i], true));
                else
                    expectFresh.push_back(entry((fresh.*table)[i], false));
            }
            for (std::string& e : freshEntries)
                e = e.substr(0, e.rfind(' ', e.rfind(' ') - 1)); // without club and date
            std::sort(freshEntries.begin(), freshEntries.end());
            std::sort(expectFresh.begin(), expectFresh.end());
            EXPECT_EQ(keptEntries, expectKept);
            EXPECT_EQ(freshEntries, expectFresh);
        }
        for (std::size_t r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(records(now.LapRecords[r]),
                      records(c.lap[r] == kWhole ? whole.LapRecords[r] : fresh.LapRecords[r]));
            EXPECT_EQ(records(now.TrackRecords[r]),
                      records(c.race[r] == kWhole ? whole.TrackRecords[r] : fresh.TrackRecords[r]));
        }
        EXPECT_EQ(file("menu.HS.damaged"), b);
        stop();
        EXPECT_EQ(file("menu.HS").size(), 4273u);
    }
}

// Each field of an entry or record group out of range: only its entry (a table's) or its
// group starts again, as on a first start (a group with its tracks, never empty), and the
// message names it.
TEST_F(Database, DamagedScoresLoadShowTheMessageOnceAndKeepTheGoodTables)
{
    const std::size_t lap = 9 + 1000, track = 9 + 2632;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* reset;                         // the message's line
        std::function<bool(TScoresModule&)> check; // what was reset, what kept
    };
    // A group as a first start makes it: its tracks' entries with the default time.
    const auto fresh = [](const TRecordGroup& g) { return g.Count == 2 && g.Entries[1].Time == 3599990; };
    const auto own = [](const TRecordGroup& g) { return g.Count == 2 && g.Entries[1].Time != 3599990; };
    const std::vector<Case> cases = {
        {"lap Count 10", [=](Bytes& b) { b[lap + 408] = 10; }, "the lap records of \"Central Europe\" start again",
         [=](TScoresModule& s) { return fresh(s.GetLapRecords(1)) && own(s.GetLapRecords(0)); }},
        {"race Count 255", [=](Bytes& b) { b[track + 3 * 408] = 255; },
         "the race records of \"Downloaded tracks\" start again",
         [=](TScoresModule& s) { return s.GetTrackRecords(3).Count == 1 && own(s.GetTrackRecords(2)); }},
        {"record car type 4", [=](Bytes& b) { put_i32(b, track + 8 + 16, 4); },
         "the race records of \"Western Europe\" start again",
         [=](TScoresModule& s) { return fresh(s.GetTrackRecords(0)) && own(s.GetLapRecords(0)); }},
        {"record name length 9", [=](Bytes& b) { b[lap + 8 + 40 + 4] = 9; },
         "the lap records of \"Western Europe\" start again",
         [=](TScoresModule& s) { return fresh(s.GetLapRecords(0)) && own(s.GetTrackRecords(0)); }},
        {"sport club 8", [](Bytes& b) { put_i32(b, 9 + 600 + 40 * 2 + 20, 8); },
         "one entry of the sports cars' championship table starts again",
         [](TScoresModule& s) {
             return s.GetSportScore(0).Name.Get() == "Vanessa" && s.GetSportScore(0).Points == 150 &&
                    s.GetStandardScore(2).Name.Get() == "Ilse";
         }},
        {"adventure name length 12", [](Bytes& b) { b[9 + 40 * 4] = 12; },
         "one entry of the adventure's table starts again",
         [](TScoresModule& s) {
             return s.GetAdventureScore(0).Points == 150 && s.GetAdventureScore(4).Name.Length > 0 &&
                    s.GetATVScore(4).Name.Get() == "Sample";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = sample("menu.HS");
        c.spoil(b);
        testsupport::write_bytes(dir.path() / "menu.HS", b);
        messages.clear();
        start();
        ASSERT_EQ(messages, std::vector<std::string>{"The saved high scores were damaged:\n- " + std::string(c.reset) +
                                                     "\n" + kept("menu.HS")});
        EXPECT_TRUE(c.check(scores()));
        stop();
        EXPECT_EQ(file("menu.HS").size(), 4273u);
    }
}

TEST_F(Database, UnknownQuickRaceUpgradeNameFailsTheStart)
{
    plat::write_private_profile_string("TWEAK", "QR_UPGRADE", "US_TURBO", (dir.path() / "menu.ini").c_str());
    EXPECT_EQ(raised_error([&] { start(); }), " Parameter 'aName'has an illegal value: US_TURBO");
    manager.reset();
    GlobalMenuManager = nullptr;
}

// A folder nobody may write into: permission bits, and for a privileged user the
// immutable flag as well.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(fs::path p) : m_path(std::move(p))
    {
        ::chmod(m_path.c_str(), 0555);
        if (::geteuid() == 0)
            set_immutable(true);
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() == 0)
            set_immutable(false);
        ::chmod(m_path.c_str(), 0755);
    }
    bool really_read_only() const
    {
        const fs::path probe = m_path / "probe";
        const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

private:
    void set_immutable(bool on) const
    {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    fs::path m_path;
};

// What the orderly end cannot save is never lost without a word, and a file the person
// made read-only stays as they set it: a folder unwritable (a privileged user meets its
// immutable flag, with its own error), a folder where the file belongs, a read-only file
// (unchanged, with its mode). Each box names what of the run is not saved, the file and
// why; a read-only file is told of only when the run changed what it is to hold.
TEST_F(Database, FailedSaveIsReportedAndTheOldFileStaysWhole)
{
    const Bytes vel = sample("menu.VEL"), hs = sample("menu.HS");
    const std::string folder = fs::canonical(dir.path()).string() + "/";
    // The exit code still goes into the menu INI, through a link into a writable folder.
    fs::create_directory(dir.path() / "rw");
    fs::rename(dir.path() / "menu.ini", dir.path() / "rw" / "menu.ini");
    fs::create_symlink(dir.path() / "rw" / "menu.ini", dir.path() / "menu.ini");
    struct Case {
        const char* what;
        const char* file;
        bool change; // the run adds a player and a high score
        std::string message;
    };
    const Case cases[] = {
        {"a folder nobody may write into", "", true,
         "The players and settings cannot be saved in the file \"" + folder + "menu.VEL\": " +
             (::geteuid() == 0 ? "Operation not permitted" : "Permission denied") + ". It is left as it was."},
        {"a folder named as the player file", "menu.VEL", true,
         "The players and settings of this run are not saved: the file \"" + folder +
             "menu.VEL\" is left as it was found at the start."},
        {"a read-only player file", "menu.VEL", true,
         "The players and settings of this run are not saved: the file \"" + folder +
             "menu.VEL\" is read-only. It is left as it is."},
        {"a read-only high-score file", "menu.HS", true,
         "The high scores of this run are not saved: the file \"" + folder +
             "menu.HS\" is read-only. It is left as it is."},
        {"a read-only player file the run did not change", "menu.VEL", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path() / "menu.VEL");
        testsupport::write_bytes(dir.path() / "menu.VEL", vel);
        testsupport::write_bytes(dir.path() / "menu.HS", hs);
        const std::string kind = c.what;
        if (kind.find("folder named") != std::string::npos) {
            fs::remove(dir.path() / "menu.VEL");
            fs::create_directory(dir.path() / "menu.VEL");
        }
        if (kind.find("read-only") != std::string::npos)
            fs::permissions(dir.path() / c.file, fs::perms::owner_read | fs::perms::group_read);
        messages.clear();
        start();
        messages.clear(); // what the start said of the files is not this test's
        if (c.change) {
            db().NewPlayer("Changed", 3, 40000.0);
            scores().SubmitAdventureScore(scores().GetAdventureScore(0));
        }
        if (kind.find("nobody may write") != std::string::npos) {
            ReadOnlyFolder ro(dir.path());
            ASSERT_TRUE(ro.really_read_only());
            stop();
        } else {
            stop();
        }
        if (c.message.empty()) {
            EXPECT_EQ(messages, std::vector<std::string>{});
        } else {
            EXPECT_TRUE(std::find(messages.begin(), messages.end(), c.message) != messages.end())
                << "said: " << ::testing::PrintToString(messages);
        }
        if (kind.find("folder named") != std::string::npos) {
            EXPECT_TRUE(fs::is_directory(dir.path() / "menu.VEL"));
        } else if (kind.find("read-only") != std::string::npos) {
            EXPECT_EQ(file(c.file), std::string(c.file) == "menu.HS" ? hs : vel);
            EXPECT_EQ(fs::status(dir.path() / c.file).permissions(), fs::perms::owner_read | fs::perms::group_read);
            fs::permissions(dir.path() / c.file, fs::perms::owner_read | fs::perms::owner_write);
        } else {
            EXPECT_EQ(file("menu.VEL"), vel);
        }
    }
}

// A player's files that are there but cannot be read (no permission, an I/O error) are
// never taken for missing ones: the box names the file and the error, the run goes on
// with the defaults, and the orderly end leaves the file's bytes as they were.
TEST_F(Database, UnreadableFilesAreReportedAndNeverOverwritten)
{
    const Bytes vel = sample("menu.VEL"), hs = sample("menu.HS");
    for (const auto& [name, error, reason] :
         {std::tuple{"menu.VEL", EACCES, "Permission denied"}, std::tuple{"menu.HS", EIO, "Input/output error"}}) {
        SCOPED_TRACE(name);
        testsupport::write_bytes(dir.path() / "menu.VEL", vel);
        testsupport::write_bytes(dir.path() / "menu.HS", hs);
        const Bytes before = file(name);
        {
            plat::RecordingFiles files(plat::file_access());
            const plat::ScopedFileAccess scoped(files);
            files.fail_reads(name, error);
            messages.clear();
            start();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "The file \"" + (fs::canonical(dir.path()) / name).string() +
                                       "\" cannot be read: " + reason + ". It is left as it is.");
            // The run goes on with the defaults of the unreadable file.
            EXPECT_EQ(db().IsPlayerListEmpty(), std::string(name) == "menu.VEL");
            EXPECT_FALSE(scores().GetAdventureScore(0).Name.Get().empty());
            db().NewPlayer("Changed", 3, 40000.0);
            scores().SubmitAdventureScore(scores().GetAdventureScore(0));
            stop();
            EXPECT_EQ(files.count("replace", name), 0u);
        }
        EXPECT_EQ(file(name), before);
        // Readable again: the next run takes it and saves it at its end.
        messages.clear();
        start();
        EXPECT_EQ(messages, std::vector<std::string>{});
        EXPECT_EQ(db().GetCurrentPlayerName(), std::string(name) == "menu.VEL" ? "Sample" : "Changed");
        db().NewPlayer("Again", 4, 40000.0);
        stop();
        EXPECT_NE(file("menu.VEL"), vel);
    }
}

// One start parses each INI file once per step of the manager however many reads the
// modules make, and the race export reads and writes the race file once.
TEST_F(Database, EachStepParsesAnIniFileOnceAndTheExportWritesTheRaceFileOnce)
{
    testsupport::write_bytes(dir.path() / "menu.VEL", sample("menu.VEL"));
    fs::create_directories(dir.path() / "Game" / "Ini");
    fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", dir.path() / "Game" / "Ini" / "GAME.INI");
    plat::write_private_profile_string("General", "GameInterface", "Game\\Ini\\GAME.INI",
                                       (dir.path() / "menu.ini").c_str());
    plat::RecordingFiles files(plat::file_access());
    const plat::ScopedFileAccess scoped(files);
    ClearIniParseCounts();
    start();
    const std::string language = GameMenuUtils::GetAppFilePath("Language.ini");
    const std::string menuIni = GameMenuUtils::GetMenuIniFileName();
    EXPECT_EQ(IniParseCount(language), 1u);
    EXPECT_EQ(files.count("read", language), 1u);
    // Created, loaded, initialised (where the exit code is written, so read again), analysed.
    EXPECT_LE(IniParseCount(menuIni), 5u);
    EXPECT_LE(IniParseTotal(), 12u);

    db().NewPlayer("Racer", 0, 40000.0);
    const std::string game = fs::canonical(dir.path() / "Game" / "Ini" / "GAME.INI").string();
    files.clear_calls();
    manager->GameInterfaceModule()->ExportRace();
    EXPECT_EQ(files.count("read", game), 1u);
    EXPECT_EQ(files.count("replace", game), 1u);
    EXPECT_EQ(plat::get_private_profile_string("PLAYER", "Name", "", game.c_str()), "Racer");
}

// --- behaviour ---------------------------------------------------------------------

class DatabaseRules : public Database {
protected:
    void SetUp() override
    {
        Database::SetUp();
        testsupport::write_bytes(dir.path() / "menu.VEL", sample("menu.VEL"));
        start();
    }
};

TEST_F(DatabaseRules, CurrentGameAccessorsFollowTheGameType)
{
    TPlayerRecord& p = db().Block().Players[0];
    p.QuickRace.TrackIndex = 1;
    p.QuickRace.CarIndex = 2;
    p.QuickRace.Opponent = 6;
    p.QuickRace.OpponentType = 1;
    p.QuickRace.Region = 2;
    p.QuickRace.CarType = 2;
    p.QuickRace.Difficulty = 0;
    p.CurrentChampionship = 1;
    p.Championships[1].Difficulty = 2;
    p.Championships[1].Club = 4;
    p.Adventure.CarType = 2;
    p.Adventure.Difficulty = 1;
    p.Adventure.Club = 6;

    const char* const unhandled = " Unhandled case-part";
    struct Row {
        const char* op;
        std::function<int()> get;
        std::array<int, 3> want; // quick race, championship, adventure; -1: fails
    };
    const std::vector<Row> rows = {
        {"GetCurrentTrackIndex", [&] { return db().GetCurrentTrackIndex(); }, {1, -1, -1}},
        {"GetCurrentCarIndex", [&] { return db().GetCurrentCarIndex(); }, {2, -1, -1}},
        {"GetCurrentOpponent", [&] { return db().GetCurrentOpponent(); }, {6, -1, -1}},
        {"GetCurrentOpponentType", [&] { return db().GetCurrentOpponentType(); }, {1, -1, -1}},
        {"GetCurrentRaceregion", [&] { return db().GetCurrentRaceregion(); }, {2, -1, -1}},
        {"GetCurrentCarType", [&] { return db().GetCurrentCarType(); }, {2, 1, 2}},
        {"GetCurrentDifficulty", [&] { return db().GetCurrentDifficulty(); }, {0, 2, 1}},
        {"GetCurrentRacerInfo", [&] { return db().GetCurrentRacerInfo().Turbo; }, {-1, 100, 100}},
        {"IsNewSeries", [&] { return int(db().IsNewSeries()); }, {1, 1, 1}},
        {"NextStage", [&] { return int(db().NextStage()); }, {0, 1, 1}},
    };
    for (int type = 0; type < 3; ++type) {
        db().GetGameType() = type;
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.op) + " game type " + std::to_string(type));
            const int want = r.want[static_cast<std::size_t>(type)];
            if (want < 0)
                EXPECT_EQ(raised_error([&] { r.get(); }), std::string("TDatabaseModule.") + r.op + unhandled);
            else
                EXPECT_EQ(r.get(), want);
        }
    }
    // The club of a championship and an adventure is the record's; the quick race's is
    // the club that owns the chosen car.
    db().GetGameType() = 1;
    EXPECT_EQ(db().GetCurrentClub(), 4);
    EXPECT_EQ(db().GetCurrentCar(), GlobalMenuManager->ClubInfoModule()->GetClubCar(4, 1));
    db().GetGameType() = 2;
    EXPECT_EQ(db().GetCurrentClub(), 6);
    db().GetGameType() = 0;
    const int car = GlobalMenuManager->CarInfoModule()->GetCarByType(2, 2).Id;
    EXPECT_EQ(db().GetCurrentCar(), car);
    EXPECT_EQ(db().GetCurrentClub(), GlobalMenuManager->ClubInfoModule()->FindClubByCar(car));
    EXPECT_EQ(p.QuickRace.Club, db().GetCurrentClub());
}

TEST_F(DatabaseRules, NextStageStopsAtTheLastStage)
{
    TChampionshipRecord& c = db().GetCurrentChampionship();
    const int last = GlobalMenuManager->TrackInfoModule()->GetChampionshipCount(0) - 1;
    ASSERT_EQ(c.Stage, last); // the sample is at its last stage
    EXPECT_FALSE(db().NextStage());
    EXPECT_EQ(c.Stage, last);
    c.Stage = last - 1;
    EXPECT_TRUE(db().NextStage());
    EXPECT_EQ(c.Stage, last);
    // The championship's track follows the stage.
    EXPECT_EQ(db().GetCurrentTrack(), GlobalMenuManager->TrackInfoModule()->GetChampionshipTrack(0, last).Track);
    EXPECT_EQ(c.Track, db().GetCurrentTrack());
}

TEST_F(DatabaseRules, RewardsAndPrices)
{
    const std::array<std::array<int, 3>, 8> rewards = {{
        {-1, 0, 0},
        {0, 30, 5000},
        {1, 25, 2500},
        {2, 15, 1000},
        {3, 0, 0},
        {4, 0, 0},
        {5, 0, 0},
        {-7, 0, 0},
    }};
    for (const auto& [position, points, money] : rewards) {
        int p = -5, m = -5;
        TDatabaseModule::GetRaceReward(position, p, m);
        EXPECT_EQ(p, points) << position;
        EXPECT_EQ(m, money) << position;
    }
    db().GetGameType() = 0;
    const std::array<int, 4> upgrades = {15000, 25000, 35000, 0};
    for (int level = 0; level < 4; ++level) {
        db().GetCurrentCarInfo().Upgrade = level;
        EXPECT_EQ(db().GetPrice(2), upgrades[static_cast<std::size_t>(level)]) << level;
    }
    for (const auto& [kind, price] : {std::pair{0, 1000}, {1, 250}, {3, 250}, {4, 1000}, {5, 0}, {-1, 0}})
        EXPECT_EQ(db().GetPrice(kind), price) << kind;
    // In a championship the upgrade is the player's club's car of the class.
    db().GetGameType() = 1;
    TChampionshipRecord& c = db().GetCurrentChampionship();
    c.Standings[static_cast<std::size_t>(c.Club)].CarStates[0].Upgrade = 2;
    EXPECT_EQ(db().GetPrice(2), 35000);
}

TEST_F(DatabaseRules, RivalDrawNeverThePlayersClubNorTwice)
{
    plat::ManualClock clock;
    plat::set_clock(&clock);
    std::set<std::vector<int>> seen;
    for (int seed = 0; seed < 300; ++seed) {
        clock.advance_ms(1000); // a new second reseeds differently
        TChampionshipRecord c{};
        c.Club = seed % 8;
        TDatabaseModule::ShuffleChampionshipRivals(c);
        std::set<int> clubs;
        for (int i = 0; i < 4; ++i) {
            const int r = c.Rivals[static_cast<std::size_t>(i)];
            ASSERT_GE(r, 0);
            ASSERT_LE(r, 7);
            EXPECT_NE(r, c.Club);
            clubs.insert(r);
        }
        EXPECT_EQ(clubs.size(), 4u) << "seed " << seed;
        seen.insert({c.Rivals.begin(), c.Rivals.begin() + 4});
        TAdventureRecord a{};
        a.Club = 7 - seed % 8;
        TDatabaseModule::ShuffleAdventureRivals(a);
        EXPECT_EQ(std::set<int>(a.Rivals.begin(), a.Rivals.begin() + 4).count(a.Club), 0u);
    }
    EXPECT_GT(seen.size(), 50u); // the draw varies with the seed
}

TEST_F(DatabaseRules, NewPlayerTakesTheSlotWithDefaultBindings)
{
    db().NewPlayer("Alexandria", 4, 41234.5);
    EXPECT_EQ(db().GetCurrentPlayerIndex(), 4);
    EXPECT_EQ(db().GetCurrentPlayerName(), "Alexandr");
    const TPlayerRecord& p = db().Block().Players[4];
    EXPECT_EQ(p.Free, 0);
    EXPECT_EQ(p.CreationDate, 41234.5);
    EXPECT_EQ(p.Reserved24, 1);
    const std::array<std::array<int, 14>, 4> bindings = {{
        {KB_UP, KB_DOWN, KB_LEFT, KB_RIGHT, KB_LEFTALT, KB_LEFTCONTROL, KB_SPACE, KB_ENTER, KB_ESCAPE, KB_1, KB_2, KB_3,
         KB_4, KB_5},
        {JS_UP, JS_DOWN, JS_LEFT, JS_RIGHT, JS_BUTTON1, JS_BUTTON2, JS_BUTTON3, KB_ENTER, KB_ESCAPE, KB_1, KB_2, KB_3,
         KB_4, KB_5},
        {JS_UP, JS_DOWN, JS_LEFT, JS_RIGHT, KB_LEFTALT, KB_LEFTCONTROL, KB_SPACE, KB_ENTER, KB_ESCAPE, KB_1, KB_2, KB_3,
         KB_4, KB_5},
        {JS_UP, JS_DOWN, JS_LEFT, JS_RIGHT, KB_LEFTALT, KB_LEFTCONTROL, KB_SPACE, KB_ENTER, KB_ESCAPE, KB_1, KB_2, KB_3,
         KB_4, KB_5},
    }};
    for (int type = 0; type < 4; ++type) {
        for (int action = 0; action < 14; ++action)
            EXPECT_EQ(db().GetKeyBinding(type, action),
                      bindings[static_cast<std::size_t>(type)][static_cast<std::size_t>(action)])
                << type << "/" << action;
        EXPECT_EQ(db().GetForceFeedbackLevel(type), 0);
        EXPECT_EQ(db().GetSensitivity(type), 50);
    }
    // Deleting the player frees the slot and leaves the bindings alone.
    db().GetKeyBinding(0, 3) = KB_F1;
    db().ResetPlayer(4);
    EXPECT_EQ(p.Free, 1);
    EXPECT_EQ(db().GetKeyBinding(0, 3), KB_F1);
}

// --- high scores -------------------------------------------------------------------

TGameScore score(const char* name, int points, int place, std::int32_t time, double date = 40000)
{
    TGameScore s;
    s.Name.Set(name);
    s.Points = points;
    s.Place = place;
    s.Time = time;
    s.Date = date;
    return s;
}

std::vector<std::string> names(const TScoreTable& t)
{
    std::vector<std::string> n;
    for (const auto& e : t)
        n.push_back(e.Name.Get());
    return n;
}

TEST(HighScores, SeriesInsertionOrderAndResult)
{
    auto table = [] {
        return TScoreTable{score("a", 100, 0, 5000), score("b", 80, 2, 5000), score("c", 80, 1, 4000),
                           score("d", 80, 1, 6000), score("e", 50, 0, -1)};
    };
    struct Case {
        const char* what;
        TGameScore candidate;
        int result;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {"fewer points than all", score("x", 10, 4, 1), 0, {"a", "b", "c", "d", "e"}},
        {"more points than all", score("x", 101, 0, 9), 2, {"x", "a", "b", "c", "d"}},
        {"equal points, higher place first", score("x", 80, 3, 9000), 1, {"a", "x", "b", "c", "d"}},
        {"equal points and place, shorter time first", score("x", 80, 1, 4500), 1, {"a", "b", "c", "x", "d"}},
        {"a reset time sorts behind real times", score("x", 50, 0, 3000), 1, {"a", "b", "c", "d", "x"}},
        {"tie with the last in every key", score("e", 50, 0, -1), 0, {"a", "b", "c", "d", "e"}},
        {"tie with the first in every key", score("x", 100, 0, 5000), 1, {"a", "x", "b", "c", "d"}},
        {"newer date first", score("x", 100, 0, 5000, 40001), 2, {"x", "a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        TScoreTable t = table();
        EXPECT_EQ(TScoresModule::Submit(t, c.candidate), c.result) << c.what;
        EXPECT_EQ(names(t), c.order) << c.what;
    }
}

TEST_F(DatabaseRules, RecordReplacement)
{
    const int track = scores().GetLapRecords(1).Entries[0].Track;
    const TTrackRecord stored = scores().GetLapRecords(1).Entries[0];
    TTrackRecord r;
    r.Track = track;
    r.Name.Set("Quick");
    r.Time = stored.Time; // equal: no record
    EXPECT_FALSE(scores().SubmitLapTime(track, r));
    EXPECT_EQ(scores().GetLapRecords(1).Entries[0].Name.Get(), stored.Name.Get());
    r.Time = stored.Time - 1;
    EXPECT_TRUE(scores().SubmitLapTime(track, r));
    EXPECT_EQ(scores().GetLapRecords(1).Entries[0].Name.Get(), "Quick");
    // The race records are a table of their own.
    EXPECT_NE(scores().GetTrackRecords(1).Entries[0].Name.Get(), "Quick");
    // A track without an entry, and one outside the catalogue, get nothing.
    int unlisted = -1;
    for (int t = 0; t < GlobalMenuManager->TrackInfoModule()->GetTrackCount() && unlisted < 0; ++t) {
        bool listed = false;
        for (const auto& g : scores().Block().LapRecords)
            for (int i = 0; i < g.Count; ++i)
                listed = listed || g.Entries[static_cast<std::size_t>(i)].Track == t;
        if (!listed)
            unlisted = t;
    }
    ASSERT_GE(unlisted, 0);
    r.Time = 1;
    EXPECT_FALSE(scores().SubmitLapTime(unlisted, r));
    EXPECT_FALSE(scores().SubmitTrackTime(999, r));
    EXPECT_FALSE(scores().SubmitTrackTime(-1, r));
}

TEST_F(Database, TenthDefaultLineOfARegionIsIgnored)
{
    std::string lines = "[SCORE_LAP]\r\nCount=11\r\n";
    for (int i = 0; i < 11; ++i)
        lines += std::to_string(i) + "=0,Lap" + std::to_string(i) + "\r\n";
    std::string ini = testsupport::read_text(dir.path() / "menu.ini");
    const auto at = ini.find("[SCORE_LAP]");
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, ini.find("[SCORE_TRACK]") - at, lines + "\r\n");
    testsupport::write_text(dir.path() / "menu.ini", ini);
    start();
    const TRecordGroup& g = scores().GetLapRecords(0);
    EXPECT_EQ(g.Count, 9);
    EXPECT_EQ(g.Entries[8].Name.Get(), "Lap8");
    EXPECT_EQ(g.Entries[9].Time, -1);
    EXPECT_EQ(g.Entries[8].Time, 3599990);
}

} // namespace
