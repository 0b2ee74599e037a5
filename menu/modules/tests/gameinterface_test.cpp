// The race hand-off in the menu's manager: a product-like folder with the generated
// Menu data and a copy of the game's GAME.INI, the menu's folder as the current folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gameini/keys.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/menumanager.hpp"
#include "menu/quormessages.hpp"
#include "menu/seriesrules.hpp"
#include "menufolder.hpp"
#include "plat/gui.hpp"
#include "plat/path.hpp"
#include "plat/profile.hpp"
#include "plat/rand.hpp"
#include "plat/trim.hpp"
#include "raised.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace fs = std::filesystem;

using Keys = std::map<std::string, std::string>; // "SECTION/key" -> value

using menutest::raised_error;

// The argument is taken by value, so callers keep their own spelling and get a changed copy. It
// has the same length as the original, which lets a position found in the copy be used on the
// original text.
std::string lower(std::string s)
{
    // The detour through unsigned char is needed because std::tolower is undefined for negative
    // values other than EOF, which a plain char above 127 can be.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The file's lines without the key lines of the given keys (section and key without case).
std::vector<std::string> lines_without(const std::string& text, const Keys& keys)
{
    // The keys are held in lower case as "section/key", so an expected "PLAYER/CAR" also drops a
    // line the file spells "car=" under "[Player]".
    std::set<std::string> drop;
    for (const auto& [k, v] : keys)
        drop.insert(lower(k));
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        // Trimming serves only to recognise the line. The untrimmed line is what goes into the
        // result, so a change of blanks in a line that should have stayed alone still shows up in
        // the comparison.
        const std::string t(plat::trim(line));
        if (!t.empty() && t[0] == '[') {
            // For "[PLAYER]" the bracket is found at 7, so 6 characters from position 1 give
            // "PLAYER". Without a closing bracket the count becomes huge and substr takes the rest
            // of the line.
            section = lower(t.substr(1, t.find(']') - 1));
        } else if (const auto eq = t.find('='); eq != std::string::npos && t[0] != ';') {
            // A matching line is dropped whatever its value and however often it occurs. Comment
            // lines, blank lines, headers and keys nobody asked for are kept in their order, so an
            // added, lost or moved one makes two results differ.
            if (drop.count(section + "/" + lower(std::string(plat::trim(std::string_view(t).substr(0, eq))))))
                continue;
        }
        out.push_back(line);
    }
    return out;
}

// The tests drive a real manager against real files in a scratch folder. A test calls start() or
// database() first, because db(), gi() and trackName() dereference the manager, which is empty
// until then. Results are judged by reading GAME.INI and menu.ini back from disk.
class GameInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Menu and Game must be siblings: the interface module names its file as
        // "..\Game\Ini\GAME.INI", which finds this copy only while the Menu folder is the current
        // one.
        fs::create_directories(menuDir);
        fs::create_directories(dir.path() / "Game" / "Ini");
        menutest::copy_menu_data(menuDir);
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", gameIni());
        testsupport::enter_folder(menuDir);
        GameMenuUtils::SetProgram((menuDir / "menu").string(), {});
        // Messages are collected instead of shown, and 1 is returned as the answer, so no test
        // waits for a user. The lambda holds the fixture's address, which is why TearDown has to
        // take it out again.
        SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned) {
            messages.push_back(text);
            return 1;
        });
    }
    void TearDown() override
    {
        // The manager ends while the message shower is still in place, so whatever it reports on
        // the way out lands in `messages`. Only then is the shower removed, before the fixture it
        // points to goes away.
        menutest::end_manager_quietly(manager);
        SetQuorMessageShower(nullptr);
        plat::gui::FreeApplication();
    }
    void start() { menutest::start_manager(manager); }
    void stop() { menutest::stop_manager(manager); }
    // A database written by the module's writer: a fresh start, one player made and set
    // up, an orderly end; then the menu starts again on that file.
    void database(const std::function<void(TDatabaseModule&)>& setUp)
    {
        // The two starts make the settings pass through the saved file, so a test sees what a
        // player would have after restarting the menu, not just values left in memory. Everything
        // done in `setUp` must therefore be something the database saves.
        start();
        db().NewPlayer("Anna", 0, 40000.0);
        setUp(db());
        stop();
        start();
    }
    TDatabaseModule& db() { return *manager->DatabaseModule(); }
    TGameInterfaceModule& gi() { return *manager->GameInterfaceModule(); }
    fs::path gameIni() const { return dir.path() / "Game" / "Ini" / "GAME.INI"; }
    std::string menuIni() const { return (menuDir / "menu.ini").string(); }
    std::string game(const std::string& section, const std::string& key) const
    {
        // The default text tells a missing key from one that is present but empty, such as
        // DIRECTX/guid, which is expected to be empty.
        return plat::get_private_profile_string(section.c_str(), key.c_str(), "<missing>", gameIni().c_str());
    }
    void setGame(const std::string& section, const std::string& key, const std::string& value)
    {
        // An ASSERT inside a helper leaves only the helper. The test is marked as failed but its
        // next statement still runs.
        ASSERT_TRUE(plat::write_private_profile_string(section.c_str(), key.c_str(), value.c_str(), gameIni().c_str()));
    }
    // The default of -1 cannot be mistaken for a code the menu is expected to write (255, 40, 50
    // or 60).
    int exitCode() const { return plat::get_private_profile_int("General", "ExitCode", -1, menuIni().c_str()); }
    std::string trackName(int track)
    {
        const TTrackInfo& t = manager->TrackInfoModule()->GetTrack(track);
        return t.NameId ? manager->TranslationModule()->Text(static_cast<TLanguageText>(t.NameId)) : t.NameText;
    }
    int clubCar(int club, int carType) { return manager->ClubInfoModule()->GetClubCar(club, carType); }

    // Every key has its value; every other line of the file is as it was.
    void expectExport(const std::string& before, Keys keys)
    {
        // The device name depends on the machine, so it is asked from the module rather than fixed
        // in common_keys. `keys` is taken by value because this adds an entry, which must also be
        // left out of the line comparison below.
        manager->DirectXInfoModule()->GetDeviceName(0, keys["DIRECTX/Name"]);
        for (const auto& [k, v] : keys) {
            const auto slash = k.find('/');
            EXPECT_EQ(game(k.substr(0, slash), k.substr(slash + 1)), v) << k;
        }
        // The expected keys are removed from both texts, so what remains must match line for line.
        // A key the export writes without being listed in `keys` fails here, and so each test has
        // to list every key it expects to change.
        EXPECT_EQ(lines_without(testsupport::read_text(gameIni()), keys), lines_without(before, keys));
    }

    testsupport::ScratchDir dir;
    // This initialiser uses `dir`, and members are initialised in the order they are declared, so
    // `dir` must stay above it.
    fs::path menuDir = dir.path() / "Menu";
    std::unique_ptr<TMenuManager> manager;
    std::vector<std::string> messages;
};

// The keys every export writes the same way for the player set up by `database`.
Keys common_keys()
{
    // These are the file's values for what common_settings stores, and two are not copied
    // straight: resolution 2 is written as 7, and NoParticles 1 becomes particles 0. The two
    // functions have to be changed together.
    Keys k = {
        {"PLAYER/NAME", "Anna"},
        {"PLAYER/finished", "0"},
        {"PLAYER/money", "0"},
        {"InputGeneral/InputDevice", "Keyboard"},
        {"InputGeneral/Sensitivity", "50"},
        {"InputGeneral/ForceFeedback", "0"},
        {"OPTIONS/RESOLUTION", "7"},
        {"GFX OPTIONS/mipmapping", "1"},
        {"GFX OPTIONS/gamma", "3"},
        {"GFX OPTIONS/particles", "0"},
        {"GFX OPTIONS/filter", "0"},
        {"GFX OPTIONS/alpha_blending", "0"},
        {"GFX OPTIONS/WAITVBL", "1"},
        {"DIRECTX/Index", "0"},
        {"DIRECTX/guid", ""},
        {"SOUND/MusicVolume", "11"},
        {"SOUND/SfxVolume", "22"},
        {"SOUND/PoliceVolume", "33"},
        {"SOUND/hardware", "1"},
        {"SOUND/system", "2"},
        {"SOUND/SoundQuality", "0"},
        {"SOUND/ON", "1"},
    };
    // The key bindings are taken from the shared table, so every action it lists is checked. A
    // test with another input device overwrites single entries afterwards.
    for (const auto& b : gameini::kKeyboardKeyBinds)
        k[std::string("InputKeyBinds/") + b.action] = b.tokens;
    return k;
}

void common_settings(TDatabaseModule& d)
{
    // The getters return references, so these assignments change the stored settings. The three
    // volumes are all different, so writing one in the place of another would be noticed.
    d.GetResolution() = 2;
    d.GetMipmapping() = 1;
    d.GetGamma() = 3;
    d.GetNoParticles() = 1;
    d.GetFiltering() = 0;
    d.GetAlphaBlending() = 0;
    d.GetWaitVBL() = 1;
    d.GetMusicVolume() = 11;
    d.GetEffectsVolume() = 22;
    d.GetPoliceVolume() = 33;
    d.GetSoundHardware() = 1;
    d.GetSoundSystem() = 2;
    d.GetSoundQuality() = 0;
    d.GetSoundOn() = 1;
}

void lap_keys(Keys& k, int laps)
{
    // Every lap of the race gets the largest 32-bit signed value as its time, meaning not driven
    // yet: for 3 laps, lap_1_time to lap_3_time. Times for laps beyond the count are not expected,
    // so such lines must stay as the file had them.
    k["OPTIONS/NRLAPS"] = k["PLAYER/lapcount"] = std::to_string(laps);
    for (int lap = 1; lap <= laps; ++lap)
        k["PLAYER/lap_" + std::to_string(lap) + "_time"] = "2147483647";
}

void rules(Keys& k, const std::string& sixSwitches, const std::string& fourBonuses)
{
    // Both strings are read by position, one character for each name. "1110" gives Traffic,
    // opponents and Pedestrians 1 and GHOSTCAR 0; "1011" gives every bonus but MoneyBonus. Only
    // the first four characters are used, and a shorter string would be read past its end.
    const char* options[] = {"Traffic", "opponents", "Pedestrians", "GHOSTCAR"};
    const char* bonuses[] = {"RepairBonus", "MoneyBonus", "TurboBonus", "InvulnerableBonus"};
    for (int i = 0; i < 4; ++i) {
        k[std::string("OPTIONS/") + options[i]] = std::string(1, sixSwitches[static_cast<std::size_t>(i)]);
        k[std::string("BONUS/") + bonuses[i]] = std::string(1, fourBonuses[static_cast<std::size_t>(i)]);
    }
}

// A quick race on track 3 (the second of region 0: 3 laps racing, 2 in a duel, 1 in a
// time trial or sudden death) in the second standard car.
void quick_race(TDatabaseModule& d, int raceType)
{
    common_settings(d);
    d.GetGameType() = 0;
    TQuickRaceSettings& q = d.GetQuickRaceSettings();
    // Region with TrackIndex and the track number name the same track in two ways and have to
    // agree. A test that moves the race elsewhere sets all three.
    q.Region = 0;
    q.TrackIndex = 1;
    q.Track = 3;
    q.CarType = CT_STANDARD;
    q.CarIndex = 1;
    q.RaceType = raceType;
    q.Difficulty = 2;
}

// The keys of a quick race on track 3 set up by quick_race in the second car of a class,
// but for the racers.
Keys quick_race_keys(TMenuManager& m, int raceType, int carType, int opponents, int laps, const char* switches,
                     const char* bonuses)
{
    // Index 1 matches the CarIndex of quick_race. The car is looked up rather than fixed, so the
    // expectation follows the car data, and `carType` must be the class the test really stored in
    // the settings.
    const int car = m.CarInfoModule()->GetCarByType(carType, 1).Id;
    const TTrackInfo& track = m.TrackInfoModule()->GetTrack(3);
    Keys k = common_keys();
    k["ETAPPE/ETAPPE"] = "3";
    k["ETAPPE/Name"] =
        track.NameId ? m.TranslationModule()->Text(static_cast<TLanguageText>(track.NameId)) : track.NameText;
    k["PLAYER/CAR"] = std::to_string(car);
    k["PLAYER/COUNTRY"] = std::to_string(m.ClubInfoModule()->FindClubByCar(car));
    k["PLAYER/damage"] = "0";
    k["PLAYER/turbo_amount"] = "100";
    k["UPGRADES/PLAYER"] = "0";
    k["OPTIONS/NrOpponents"] = std::to_string(opponents);
    k["OPTIONS/difficulty"] = "2";
    k["OPTIONS/GAMETYPE"] = "0";
    k["OPTIONS/RACEMODE"] = std::to_string(raceType);
    // Only the track race has police in a quick race: local and Euro cops are switched together,
    // and super cops stay off for every type.
    k["OPTIONS/LocalCops"] = k["OPTIONS/EuroCops"] = raceType == QR_TRACK ? "1" : "0";
    k["OPTIONS/SuperCops"] = "0";
    // None of the quick race types has a qualifying condition, and a dash stands for that, as
    // QualifyTexts checks directly.
    k["GameSim/Qualify"] = "-";
    lap_keys(k, laps);
    rules(k, switches, bonuses);
    return k;
}

TEST_F(GameInterface, QuickRacesWriteTheWholeSetUpAndNothingElse)
{
    struct Case {
        int raceType;
        int opponents, laps;
        const char* rules;
        const char* bonuses;
    };
    // The time trial has no opponents, so no RACERS or UPGRADES/Racer key joins its expectations.
    // The comparison then demands that the file's own racer lines are untouched.
    const Case cases[] = {
        {QR_TRACK, 4, 3, "1110", "1011"},
        {QR_SUDDENDEATH, 4, 1, "0110", "1011"},
        {QR_TIMETRIAL, 0, 7, "0011", "1010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raceType);
        database([&](TDatabaseModule& d) { quick_race(d, c.raceType); });
        // The time trial's laps come from the menu INI, not the track list.
        ASSERT_TRUE(plat::write_private_profile_string("TWEAK", "QR_TIMETRIAL_NR_LAPS", "7", menuIni().c_str()));
        const std::string before = testsupport::read_text(gameIni());
        // While the menu runs the code is 255. The 40 for a race appears only after the export has
        // set the exit action and the menu has ended, as checked at the end of the pass.
        EXPECT_EQ(exitCode(), 255);
        gi().ExportRace();
        EXPECT_FALSE(gi().InterfaceOpen());

        const int car = manager->CarInfoModule()->GetCarByType(CT_STANDARD, 1).Id;
        const int club = manager->ClubInfoModule()->FindClubByCar(car);
        // The racers drive their club's car of the track's class.
        const int trackCarType = manager->TrackInfoModule()->GetTrack(3).CarType;
        // The player drives a standard car on an all-terrain track. Because the classes differ,
        // the racer lines below show that opponents get cars of the track's class and not of the
        // player's.
        EXPECT_EQ(trackCarType, CT_ATV);
        Keys k = quick_race_keys(*manager, c.raceType, CT_STANDARD, c.opponents, c.laps, c.rules, c.bonuses);
        std::set<int> countries;
        for (int i = 0; i < c.opponents; ++i) {
            const std::string n = std::to_string(i);
            // The opponents are drawn by chance, so their clubs are read from the file and checked
            // against rules: not the player's club, no club twice, and a car that belongs to the
            // club. If the key is missing, std::stoi throws on "<missing>" and the test fails.
            const int country = std::stoi(game("RACERS", "COUNTRY0" + n));
            EXPECT_NE(country, club) << "an opponent of the player's own club";
            countries.insert(country);
            k["RACERS/COUNTRY0" + n] = std::to_string(country);
            // A racer line is "car,slot,0". Racer i takes entry i + 1 of the shuffled slots, so
            // entry 0 is not used by any racer, and the last number, the time, starts at 0.
            k["RACERS/" + n] = std::to_string(clubCar(country, trackCarType)) + "," +
                               std::to_string(gi().RacerSlots()[static_cast<std::size_t>(i + 1)]) + ",0";
            k["UPGRADES/Racer" + n] = "0";
        }
        // A set keeps one copy of each value, so a club drawn twice would leave fewer entries than
        // opponents.
        EXPECT_EQ(countries.size(), static_cast<std::size_t>(c.opponents));
        expectExport(before, k);

        stop();
        EXPECT_EQ(exitCode(), 40);
        // The next case starts from the product's file again, so racer lines written here cannot
        // pass for the file's own there.
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", gameIni(),
                      fs::copy_options::overwrite_existing);
    }
}

TEST_F(GameInterface, DuelsRaceAClubsCarOfTheTracksClassOrThePoliceChief)
{
    struct Case {
        const char* what;
        int opponentType, opponent; // -1: the player's own club
    };
    // The -1 is replaced inside the database callback, since the current club is known only once
    // the player exists.
    const Case cases[] = {{"another club", 0, CB_HOLLAND}, {"own club", 0, -1}, {"police chief", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        database([&](TDatabaseModule& d) {
            // The duel is moved to the track's own class because a duel with the own club would
            // then meet the very car the player drives, which the export has to avoid.
            quick_race(d, QR_DUEL);
            // Track 3 is of the all-terrain class: the player's own.
            d.GetQuickRaceSettings().CarType = CT_ATV;
            d.GetQuickRaceSettings().OpponentType = c.opponentType;
            d.GetQuickRaceSettings().Opponent = c.opponent >= 0 ? c.opponent : d.GetCurrentClub();
        });
        const int playerCar = manager->CarInfoModule()->GetCarByType(CT_ATV, 1).Id;
        const int playerClub = manager->ClubInfoModule()->FindClubByCar(playerCar);
        // The first case is meant to be a duel between two clubs. If the car data gave the
        // player's car to Holland, it would silently turn into the second case.
        ASSERT_NE(playerClub, CB_HOLLAND);
        const std::string before = testsupport::read_text(gameIni());
        gi().ExportRace();
        Keys k = quick_race_keys(*manager, QR_DUEL, CT_ATV, 1, 2, "0110", "1011");
        const std::string slot = std::to_string(gi().RacerSlots()[1]);
        k["UPGRADES/Racer0"] = "0";
        if (c.opponentType == 1) {
            // The police chief is a fixed entry, car 44 with country 2, whatever the player
            // drives. Only the slot comes from the shuffle.
            k["RACERS/0"] = "44," + slot + ",0";
            k["RACERS/COUNTRY00"] = "2";
        } else if (c.opponent >= 0) {
            k["RACERS/0"] = std::to_string(clubCar(CB_HOLLAND, CT_ATV)) + "," + slot + ",0";
            k["RACERS/COUNTRY00"] = "7";
        } else {
            // The own club in the player's class: the same club in another class.
            const std::string line = game("RACERS", "0");
            // Either of the two other classes is accepted, so the line is read from the file and
            // checked piece by piece. std::stoi stops at the first comma and yields the car alone.
            // The checked line then becomes its own expectation for expectExport.
            const int car = std::stoi(line);
            EXPECT_NE(car, playerCar);
            EXPECT_TRUE(car == clubCar(playerClub, CT_STANDARD) || car == clubCar(playerClub, CT_SPORT)) << line;
            EXPECT_EQ(line.substr(line.find(',')), "," + slot + ",0");
            k["RACERS/0"] = line;
            k["RACERS/COUNTRY00"] = std::to_string(playerClub);
        }
        // The other racers' lines stay the file's own.
        expectExport(before, k);
        stop();
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", gameIni(),
                      fs::copy_options::overwrite_existing);
    }
}

// The game races nobody on the player's car (it would take the file's next racer line
// instead). On the downloaded track every club's car is the one of its downloaded slot,
// which is also the first standard car: a player in that car still gets the racers of the
// clubs drawn, each in its club's car of the first class that is not the player's car.
TEST_F(GameInterface, NoRacerIsHandedThePlayersCar)
{
    struct Case {
        const char* what;
        int raceType, opponent; // opponent -1: the player's own club
        int opponents;
    };
    const Case cases[] = {{"track race", QR_TRACK, 0, 4},
                          {"sudden death", QR_SUDDENDEATH, 0, 4},
                          {"duel with a club", QR_DUEL, CB_FRANCE, 1},
                          {"duel with its own club", QR_DUEL, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        database([&](TDatabaseModule& d) {
            quick_race(d, c.raceType);
            TQuickRaceSettings& q = d.GetQuickRaceSettings();
            // The region, index and track number move together to the downloaded track, and
            // CarIndex 0 picks the first standard car, which is the one the clubs' downloaded slot
            // also holds.
            q.Region = TC_DOWNLOADED;
            q.TrackIndex = 0;
            q.Track = 21;
            q.CarIndex = 0;
            q.OpponentType = 0;
            q.Opponent = c.opponent >= 0 ? c.opponent : d.GetCurrentClub();
        });
        ASSERT_EQ(manager->TrackInfoModule()->GetTrack(21).CarType, CT_DOWNLOADED);
        const int playerCar = manager->CarInfoModule()->GetCarByType(CT_STANDARD, 0).Id;
        // This is the clash the test is about. If the car data changed so that the two cars
        // differed, the checks below would pass without proving anything, so the test stops here
        // instead.
        ASSERT_EQ(clubCar(CB_FRANCE, CT_DOWNLOADED), playerCar);
        gi().ExportRace();
        EXPECT_EQ(game("PLAYER", "car"), std::to_string(playerCar));
        ASSERT_EQ(game("OPTIONS", "NrOpponents"), std::to_string(c.opponents));
        std::set<int> countries;
        for (int i = 0; i < c.opponents; ++i) {
            SCOPED_TRACE(i);
            const std::string n = std::to_string(i);
            const int country = std::stoi(game("RACERS", "COUNTRY0" + n));
            countries.insert(country);
            // In a duel the opponent's club is set by the player, so it can be checked exactly. In
            // the other races it is drawn, and only the absence of duplicates is checked after the
            // loop.
            if (c.raceType == QR_DUEL) {
                EXPECT_EQ(country, c.opponent >= 0 ? c.opponent : manager->ClubInfoModule()->FindClubByCar(playerCar));
            }
            const int standard = clubCar(country, CT_STANDARD);
            // The downloaded class is no use here because it holds the player's car, so the
            // standard class comes next. For a club whose standard car is the player's as well,
            // the all-terrain car is expected.
            const int expected = standard != playerCar ? standard : clubCar(country, CT_ATV);
            EXPECT_EQ(game("RACERS", n), std::to_string(expected) + "," +
                                             std::to_string(gi().RacerSlots()[static_cast<std::size_t>(i + 1)]) + ",0");
        }
        EXPECT_EQ(countries.size(), static_cast<std::size_t>(c.opponents));
        stop();
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", gameIni(),
                      fs::copy_options::overwrite_existing);
    }
}

TEST_F(GameInterface, SeriesStagesWriteTheClubsStandingsRivalsAndQualification)
{
    struct Case {
        const char* what;
        int gameType;
        int stage;
        const char* qualify;
    };
    // Championship of class 0, stage 0: a qualifying race (place 2 at difficulty 2).
    // Adventure stage 2: a chase (90 s at difficulty 1).
    const Case cases[] = {{"championship", 1, 0, "2"}, {"adventure chase", 2, 2, "01:30:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        database([&](TDatabaseModule& d) {
            common_settings(d);
            d.GetGameType() = c.gameType;
            // The lambda is generic because the championship and the adventure are different
            // record types with the same field names. `carType` must be the class driven in that
            // series, since it selects the car state to be exported.
            auto set_up = [&](auto& r, int carType, int difficulty) {
                r.Club = CB_GERMANY;
                r.Stage = c.stage;
                r.Difficulty = difficulty;
                r.NewSeries = 0;
                // Five rivals are stored but only the first four race, so no racer line is
                // expected for Japan.
                r.Rivals = {CB_USA, CB_FRANCE, CB_ITALY, CB_HOLLAND, CB_JAPAN};
                r.Standings[CB_GERMANY].Turbo = 77;
                // The pair is damage 33 and upgrade 2, expected as PLAYER/damage and
                // UPGRADES/PLAYER. The turbo of 77 belongs to the club and not to one of its cars.
                r.Standings[CB_GERMANY].CarStates[static_cast<std::size_t>(carType)] = {33, 2};
                // The upgrades are derived from the club number so that they are not all alike;
                // Holland, club 7, gets 3. They are stored under the player's class, even though
                // the rivals' cars are those of the track's class.
                for (int rival : {CB_USA, CB_FRANCE, CB_ITALY, CB_HOLLAND})
                    r.Standings[static_cast<std::size_t>(rival)].CarStates[static_cast<std::size_t>(carType)].Upgrade =
                        rival % 4;
            };
            if (c.gameType == 1) {
                // An analog stick with force feedback at level 3 and its default bindings.
                d.GetControlType() = 2;
                // Index 2 is the control type chosen above, as each device has its own level and
                // sensitivity. The file counts the level from 0, so 3 is expected there as
                // ForceFeedbackLevel 2, next to ForceFeedback 1.
                d.GetForceFeedbackLevel(2) = 3;
                d.GetSensitivity(2) = 70;
                // The current class is chosen first, so that the record filled on the next line is
                // the standard championship.
                d.Block().Players[0].CurrentChampionship = CT_STANDARD;
                set_up(d.GetCurrentChampionship(), CT_STANDARD, 2);
            } else {
                d.GetCurrentAdventure().CarType = CT_ATV;
                set_up(d.GetCurrentAdventure(), CT_ATV, 1);
            }
        });
        // The file is not restored between the two passes. It is read afresh here, so what the
        // championship wrote counts as the file's own content for the adventure.
        const std::string before = testsupport::read_text(gameIni());
        gi().ExportRace();

        const TTrackInfoModule& tracks = *manager->TrackInfoModule();
        const TSeriesRace& stage =
            c.gameType == 1 ? tracks.GetChampionshipTrack(CT_STANDARD, c.stage) : tracks.GetAdventureTrack(c.stage);
        // The player's car comes from the class of the series, while the rivals' cars come from
        // the class of the track. The two are kept apart because they may differ.
        const int carType = c.gameType == 1 ? CT_STANDARD : CT_ATV;
        const int trackCarType = tracks.GetTrack(stage.Track).CarType;
        Keys k = common_keys();
        k["ETAPPE/ETAPPE"] = std::to_string(stage.Track);
        k["ETAPPE/Name"] = trackName(stage.Track);
        k["PLAYER/CAR"] = std::to_string(clubCar(CB_GERMANY, carType));
        k["PLAYER/COUNTRY"] = "3";
        k["PLAYER/damage"] = "33";
        k["PLAYER/turbo_amount"] = "77";
        k["UPGRADES/PLAYER"] = "2";
        k["OPTIONS/difficulty"] = c.gameType == 1 ? "2" : "1";
        k["OPTIONS/GAMETYPE"] = std::to_string(c.gameType);
        k["OPTIONS/RACEMODE"] = std::to_string(stage.RaceType);
        // Cops is a set of bits: 1 for local, 2 for Euro and 4 for super cops. A value of 5 would
        // switch on the local and super cops and leave the Euro cops off.
        k["OPTIONS/LocalCops"] = (stage.Cops & 1) ? "1" : "0";
        k["OPTIONS/EuroCops"] = (stage.Cops & 2) ? "1" : "0";
        k["OPTIONS/SuperCops"] = (stage.Cops & 4) ? "1" : "0";
        k["GameSim/Qualify"] = c.qualify;
        lap_keys(k, stage.Laps);
        if (c.gameType == 1) {
            // The switches, opponents and qualifying text below hold only for this race type, so a
            // change in the stage data should stop the test here and not in a list of odd
            // differences.
            ASSERT_EQ(stage.RaceType, QR_NORMAL);
            k["InputGeneral/InputDevice"] = "AnalogController";
            k["InputGeneral/Sensitivity"] = "70";
            k["InputGeneral/ForceFeedback"] = "1";
            k["InputGeneral/ForceFeedbackLevel"] = "2";
            // The stick's four directions; the keys as for the keyboard.
            k["InputKeyBinds/MoveForward"] = "JS_UP";
            k["InputKeyBinds/MoveBack"] = "JS_DOWN";
            k["InputKeyBinds/TurnLeft"] = "JS_LEFT";
            k["InputKeyBinds/TurnRight"] = "JS_RIGHT";
            rules(k, "1110", "1111");
            k["OPTIONS/NrOpponents"] = "4";
            const int rivals[] = {CB_USA, CB_FRANCE, CB_ITALY, CB_HOLLAND};
            for (int i = 0; i < 4; ++i) {
                const std::string n = std::to_string(i);
                k["RACERS/" + n] = std::to_string(clubCar(rivals[i], trackCarType)) + "," +
                                   std::to_string(gi().RacerSlots()[static_cast<std::size_t>(i + 1)]) + ",0";
                k["RACERS/COUNTRY0" + n] = std::to_string(rivals[i]);
                k["UPGRADES/Racer" + n] = std::to_string(rivals[i] % 4);
            }
        } else {
            ASSERT_EQ(stage.RaceType, QR_CHASE);
            rules(k, "1010", "1111");
            // A chase has no opponents. No racer key is added, so the racer lines already in the
            // file must survive the export.
            k["OPTIONS/NrOpponents"] = "0";
        }
        expectExport(before, k);
        stop();
        EXPECT_EQ(exitCode(), 40);
    }
}

TEST_F(GameInterface, QualifyTexts)
{
    // The time is in milliseconds and is shown as minutes, seconds and hundredths: 83456 is 1
    // minute, 23 seconds and 456 thousandths, and the last digit is cut off, not rounded. The
    // place is ignored for a chase, the time for a normal race.
    EXPECT_EQ(TGameInterfaceModule::QualifyText(QR_CHASE, 3, 83456), "01:23:45");
    EXPECT_EQ(TGameInterfaceModule::QualifyText(QR_NORMAL, 3, 83456), "3");
    for (int type : {QR_TRACK, QR_DUEL, QR_TIMETRIAL, QR_SUDDENDEATH})
        EXPECT_EQ(TGameInterfaceModule::QualifyText(type, 3, 83456), "-");
}

TEST_F(GameInterface, RacerSlotsAreAPermutationWithTheFirstNeverFour)
{
    start();
    std::set<int> firsts;
    // A fixed seed makes all 2000 draws the same on every run, so a failure can be repeated from
    // the draw number it prints.
    plat::crt_srand(20261212);
    for (int draw = 0; draw < 2000; ++draw) {
        gi().ShuffleRacerSlots();
        std::array<int, 5> s = gi().RacerSlots();
        EXPECT_NE(s[0], 4) << draw;
        // The first slot is noted before sorting, which destroys the order. The sorted copy then
        // shows that each of 0 to 4 occurs exactly once.
        firsts.insert(s[0]);
        std::sort(s.begin(), s.end());
        EXPECT_EQ(s, (std::array<int, 5>{0, 1, 2, 3, 4})) << draw;
    }
    // Without this, a shuffle that always put the same number first would pass. All four permitted
    // values must turn up.
    EXPECT_EQ(firsts, (std::set<int>{0, 1, 2, 3}));
    // And from many seeds.
    for (unsigned seed = 0; seed < 500; ++seed) {
        // The unsigned product wraps around at 32 bits. As the multiplier is odd, the 500 seeds
        // stay distinct while lying far apart instead of following one another.
        plat::crt_srand(seed * 2654435761u);
        gi().ShuffleRacerSlots();
        std::array<int, 5> s = gi().RacerSlots();
        EXPECT_NE(s[0], 4) << seed;
        std::sort(s.begin(), s.end());
        EXPECT_EQ(s, (std::array<int, 5>{0, 1, 2, 3, 4})) << seed;
    }
}

TEST_F(GameInterface, ExitCodesByHowTheMenuEnds)
{
    struct Case {
        std::uint8_t action;
        int code;
    };
    for (const Case c : {Case{EA_QUIT, 255}, Case{EA_RACE, 40}, Case{EA_DOWNLOAD, 50}, Case{EA_PRODUCTPAGES, 60}}) {
        // The 7 is put there so that the 255 read next must have been written by this start and is
        // not left over from the previous round. A menu that never ends in order thus leaves the
        // same code as quitting.
        ASSERT_TRUE(plat::write_private_profile_string("General", "ExitCode", "7", menuIni().c_str()));
        start();
        EXPECT_EQ(exitCode(), 255);
        // The action is set by hand, without an export, to show that ending the menu alone turns
        // it into the code.
        gi().ExitAction = c.action;
        stop();
        EXPECT_EQ(exitCode(), c.code);
    }
}

// A failed export closes the file (a later one works), keeps what it wrote, and leaves
// the exit action alone.
TEST_F(GameInterface, AFailedExportClosesTheFileAndLeavesTheExitAction)
{
    database([](TDatabaseModule& d) { quick_race(d, QR_TRACK); });
    // An upgrade name the menu does not know makes the export fail halfway, with GAME.INI open and
    // some keys already written.
    ASSERT_TRUE(plat::write_private_profile_string("TWEAK", "QR_UPGRADE", "US_TURBO", menuIni().c_str()));
    EXPECT_EQ(raised_error([&] { gi().ExportRace(); }), " Parameter 'aName'has an illegal value: US_TURBO");
    EXPECT_FALSE(gi().InterfaceOpen());
    // With the action still at quit, ending the menu now would not report a race, although part of
    // the new set-up is in the file.
    EXPECT_EQ(gi().ExitAction, EA_QUIT);
    EXPECT_EQ(game("PLAYER", "NAME"), "Anna");
    EXPECT_EQ(game("PLAYER", "CAR"), "0") << "written after the upgrade";

    // The same manager is used with only menu.ini changed, so the upgrade has to be read at each
    // export. US_STAGE2 is written as 2, for the player and for the racers alike.
    ASSERT_TRUE(plat::write_private_profile_string("TWEAK", "QR_UPGRADE", "US_STAGE2", menuIni().c_str()));
    gi().ExportRace();
    EXPECT_EQ(game("UPGRADES", "PLAYER"), "2");
    EXPECT_EQ(game("UPGRADES", "Racer3"), "2");
    EXPECT_EQ(gi().ExitAction, EA_RACE);

    // The export does not create a missing file. It fails and names the path relative to the
    // menu's folder.
    fs::remove(gameIni());
    EXPECT_EQ(raised_error([&] { gi().ExportRace(); }), " File \"..\\Game\\Ini\\GAME.INI\" not found");
}

// --- import -------------------------------------------------------------------------

// A championship record whose stage no table holds (as a damaged file leaves it): the
// load mends that series alone with the message once (the player and the game type
// stay), and every return from a race still chooses its flow instead of failing on the
// stage.
TEST_F(GameInterface, AReturnAfterAnImpossibleStageGoesOn)
{
    for (const bool adventure : {false, true}) {
        SCOPED_TRACE(adventure ? "adventure" : "championship");
        database([&](TDatabaseModule& d) {
            d.GetGameType() = adventure ? 2 : 1;
            // Both series get a stage that exists, because the export that follows has to succeed.
            // The stage is spoiled only afterwards, in the saved file.
            d.GetCurrentChampionship().Stage = 1;
            d.GetCurrentAdventure().Stage = 1;
        });
        gi().ExportRace();
        stop();
        std::vector<std::uint8_t> vel = testsupport::read_bytes(menuDir / "menu.VEL");
        // Player 0's current championship (car type 0) or adventure stage.
        const std::size_t at = 9 + (adventure ? 2000 + 488 : 28 + 484);
        // The stage is a four-byte number with its lowest byte first, so FF FF FF 7F reads as
        // 2147483647. The offset, 521 for the championship and 2497 for the adventure, depends on
        // the layout of the saved records and has to follow any change to it.
        for (std::size_t i = 0; i < 4; ++i)
            vel[at + i] = i == 3 ? 0x7F : 0xFF;
        testsupport::write_bytes(menuDir / "menu.VEL", vel);
        // A finished race in first place qualifies, so the flow expected below is the same for the
        // mended series as for an intact one.
        setGame("PLAYER", "finished", "1");
        setGame("PLAYER", "position", "0");
        // The first run loads the damaged file, mends it and says so. The second loads what the
        // first one saved and must stay silent.
        for (int run = 0; run < 2; ++run) {
            messages.clear();
            GameMenuUtils::SetProgram((menuDir / "menu").string(), {"/Default"});
            start();
            // This vector constructor takes a count and a value: one copy of the text on the first
            // run, none and therefore an empty list on the second.
            EXPECT_EQ(messages, std::vector<std::string>(
                                    run == 0 ? 1 : 0,
                                    std::string("The saved data of player \"Anna\" was damaged:\n- ") +
                                        (adventure ? "the adventure" : "the championship of the standard cars") +
                                        " starts again\nThe file as it was is kept as:\n" +
                                        (fs::canonical(menuDir) / "menu.VEL.damaged").string()));
            // Started with "/Default", the menu takes up the race result by itself. The test never
            // calls ImportResults.
            EXPECT_TRUE(gi().Imported());
            const TFlowMatrix& m = manager->WizardModule()->FlowMatrix();
            EXPECT_EQ(TFlowMatrix::GetStateName(m.GetState()), adventure ? "FS_ADQUALIFIED" : "FS_CHQUALIFIED")
                << "the result goes to the mended series";
            EXPECT_EQ(manager->DatabaseModule()->GetCurrentPlayerName(), "Anna");
            stop();
        }
        // The next pass begins with an ordinary start that must not look for a race result, and
        // without the saved file, so that the player can be made anew.
        GameMenuUtils::SetProgram((menuDir / "menu").string(), {});
        fs::remove(menuDir / "menu.VEL");
    }
}

TEST_F(GameInterface, ImportReadsTheResultAndFindsTheWinner)
{
    start();
    // Asking for results before any import raises an error instead of returning empty ones.
    EXPECT_EQ(raised_error([&] { gi().GetResults(); }), "No Data Imported!");
    struct Case {
        const char* what;
        Keys keys;
        bool finished;
        int position, bestLap, nrOpponents;
        int winner; // -1: "No winner!"
    };
    // A racer line reads car, place, time, and places count from 0. Here racer 1 is first with
    // 88000, racer 2 third and racer 0 fourth, which leaves second place for a player who did not
    // win.
    const Keys racers = {{"OPTIONS/NrOpponents", "3"}, {"RACERS/0", "5,3,91000"}, {"RACERS/1", "6,0,88000"},
                         {"RACERS/2", "7,2,90000"},    {"RACERS/COUNTRY00", "1"}, {"RACERS/COUNTRY01", "4"},
                         {"RACERS/COUNTRY02", "7"}};
    // std::map::insert leaves an existing key alone, so a case's own value beats the shared one.
    // "nobody first" relies on this: its "6,1,88000" stays, and no racer has place 0.
    auto with = [&](Keys k) {
        for (const auto& r : racers)
            k.insert(r);
        return k;
    };
    // The winner is 0 for the player and i + 1 for racer i, so racer 1 is expected as 2. With no
    // laps the best lap stays at the largest 32-bit value. Text where a place belongs is read as
    // -1, which wins nothing, and "yes" does not count as finished.
    const std::vector<Case> cases = {
        {"won", with({{"PLAYER/finished", "1"}, {"PLAYER/position", "0"}}), true, 0, 60000, 3, 0},
        {"racer 1 won", with({{"PLAYER/finished", "1"}, {"PLAYER/position", "2"}}), true, 2, 60000, 3, 2},
        {"nobody first", with({{"PLAYER/position", "1"}, {"RACERS/1", "6,1,88000"}}), false, 1, 60000, 3, -1},
        {"no laps",
         {{"PLAYER/lapcount", "0"}, {"OPTIONS/NrOpponents", "0"}, {"PLAYER/position", "0"}},
         false,
         0,
         2147483647,
         0,
         0},
        {"no number",
         {{"PLAYER/position", "first"}, {"PLAYER/finished", "yes"}, {"OPTIONS/NrOpponents", "0"}},
         false,
         -1,
         60000,
         0,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", gameIni(),
                      fs::copy_options::overwrite_existing);
        setGame("PLAYER", "tracktime", "181000");
        // The fastest lap is the middle one, so taking simply the first or the last lap would give
        // a wrong result.
        setGame("PLAYER", "lapcount", "3");
        setGame("PLAYER", "lap_1_time", "61000");
        setGame("PLAYER", "lap_2_time", "60000");
        setGame("PLAYER", "lap_3_time", "60001");
        setGame("PLAYER", "money", "2500");
        setGame("PLAYER", "turbo_amount", "40");
        setGame("PLAYER", "damage", "12");
        setGame("UPGRADES", "PLAYER", "3");
        // The case's keys are written last and override the common ones above, as the lap count of
        // 0 in "no laps" does.
        for (const auto& [k, v] : c.keys) {
            const auto at = k.find('/');
            setGame(k.substr(0, at), k.substr(at + 1), v);
        }
        gi().ImportResults();
        EXPECT_FALSE(gi().InterfaceOpen());
        const TRaceResults& r = gi().GetResults();
        EXPECT_EQ(r.Finished, c.finished);
        EXPECT_EQ(r.Position, c.position);
        EXPECT_EQ(r.TrackTime, 181000);
        EXPECT_EQ(r.BestLap, c.bestLap);
        EXPECT_EQ(r.Money, 2500);
        EXPECT_EQ(r.TurboAmount, 40);
        EXPECT_EQ(r.Damage, 12);
        EXPECT_EQ(r.Upgrade, 3);
        EXPECT_EQ(r.NrOpponents, c.nrOpponents);
        if (c.nrOpponents == 3) {
            EXPECT_EQ(r.Racers[0].Position, 3);
            EXPECT_EQ(r.Racers[0].Time, 91000);
            EXPECT_EQ(r.Racers[1].Country, 4);
            EXPECT_EQ(r.Racers[2].Country, 7);
            EXPECT_EQ(r.Racers[2].Position, 2);
        }
        if (c.winner >= 0) {
            // IsPlayerWinner must agree with GetWinner, and is true only for 0.
            EXPECT_EQ(gi().GetWinner(), c.winner);
            EXPECT_EQ(gi().IsPlayerWinner(), c.winner == 0);
        } else {
            EXPECT_EQ(raised_error([&] { gi().GetWinner(); }), "No winner!");
        }
    }
}

// The file exactly as the game leaves it after a race with three racers the menu handed
// over (the game's own tests write it and compare it with this golden file): the player
// second behind the first racer, the other two after the player. The menu reads each
// racer's place and time with its club, finds the winner, and a championship books every
// club its own place and time.
TEST_F(GameInterface, TheResultAsTheGameWritesItAfterARaceWithThreeRacers)
{
    database([](TDatabaseModule& d) {
        d.GetGameType() = 1;
        d.Block().Players[0].CurrentChampionship = CT_STANDARD;
        TChampionshipRecord& c = d.GetCurrentChampionship();
        c.Club = CB_RUSSIA;
        c.Rivals = {CB_FRANCE, CB_JAPAN, CB_HOLLAND, CB_GERMANY, 0};
        c.NewSeries = 0;
    });
    fs::copy_file(fs::path(RACE_RESULT_GOLDEN_DIR) / "three_racers_GAME.INI", gameIni(),
                  fs::copy_options::overwrite_existing);
    gi().ImportResults();
    const TRaceResults& r = gi().GetResults();
    EXPECT_TRUE(r.Finished);
    EXPECT_EQ(r.Position, 1);
    EXPECT_EQ(r.TrackTime, 183750);
    EXPECT_EQ(r.BestLap, 60500);
    ASSERT_EQ(r.NrOpponents, 3);
    struct Racer {
        int country, position, time;
    };
    // Places count from 0, so France at 0 is ahead of the player at 1. The times rise in the same
    // order, with the player's 183750 between 181000 and 190500.
    const Racer racers[] = {{CB_FRANCE, 0, 181000}, {CB_JAPAN, 2, 190500}, {CB_HOLLAND, 3, 201250}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Racers[i].Country, racers[i].country);
        EXPECT_EQ(r.Racers[i].Position, racers[i].position);
        EXPECT_EQ(r.Racers[i].Time, racers[i].time);
    }
    // Winner 1 means the first racer, as 0 is reserved for the player.
    EXPECT_EQ(gi().GetWinner(), 1);

    SeriesRules::BookRace(db(), r);
    const TChampionshipRecord& c = db().GetCurrentChampionship();
    // The expected points come from the same reward table that the database module offers, so this
    // checks that each club is booked for its own place and time, not how many points a place is
    // worth.
    auto expect_booked = [&](int club, int position, int time) {
        SCOPED_TRACE(club);
        int points = 0, money = 0;
        TDatabaseModule::GetRaceReward(position, points, money);
        EXPECT_EQ(c.Standings[static_cast<std::size_t>(club)].Points, points);
        EXPECT_EQ(c.Standings[static_cast<std::size_t>(club)].TotalTime, time);
    };
    expect_booked(CB_RUSSIA, 1, 183750);
    for (const Racer& racer : racers)
        expect_booked(racer.country, racer.position, racer.time);
    // The fourth rival raced no race: NrOpponents is 3.
    EXPECT_EQ(c.Standings[CB_GERMANY].Points, 0);
    EXPECT_EQ(c.Standings[CB_GERMANY].TotalTime, 0);
}

TEST_F(GameInterface, BadResultsFailNamingWhatIsWrongAndALaterImportWorks)
{
    start();
    const std::string file = plat::full_path("..\\Game\\Ini\\GAME.INI");
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string text;
    };
    std::vector<Case> cases = {
        {"five opponents", [&] { setGame("OPTIONS", "NrOpponents", "5"); },
         "There are too many racers to show on the result list!"},
        {"racer key missing",
         [&] {
             // With four opponents announced, the import has to read racer 2, whose line is taken
             // out next.
             setGame("OPTIONS", "NrOpponents", "4");
             std::string t = testsupport::read_text(gameIni());
             // The 9 characters are the line break and "2=3,1,0". Taking the break in front of the
             // line leaves the neighbouring lines whole. If the product's file no longer held this
             // text, find would return npos and erase would throw.
             t.erase(t.find("\r\n2=3,1,0"), 9);
             testsupport::write_text(gameIni(), t);
         },
         "Error in interface file, key SECTION_RACERS. 2 does not exist"},
        {"country no club", [&] { setGame("RACERS", "COUNTRY01", "8"); },
         "Error in interface file, key SECTION_RACERS. COUNTRY01 is no club (8)"},
        {"short racer line", [&] { setGame("RACERS", "0", "5"); }, ""},
    };
    // One more case is made for every key the menu reads back, each taking out just that key. The
    // names are copied into the lambda because it runs after this loop has moved on.
    for (const auto& [section, key] : gameini::kMenuReadBack)
        cases.push_back({key,
                         [&, section = std::string(section), key = std::string(key)] {
                             std::string t = testsupport::read_text(gameIni());
                             const std::string line = "\r\n" + lower(key) + "=";
                             std::string low = lower(t);
                             // Positions are found in the lower-cased copy and used on the
                             // original, which works because both have the same length. The search
                             // starts at the section's header, so a key of the same name in an
                             // earlier section is not hit.
                             const std::size_t sec = low.find("[" + lower(section) + "]");
                             const std::size_t at = low.find(line, sec);
                             // The line is erased together with the break before it, up to the
                             // break that ends it, so no empty line remains.
                             t.erase(at, t.find("\r\n", at + 2) - at);
                             testsupport::write_text(gameIni(), t);
                         },
                         "\"" + file + "\", [" + section + "], Identifier \"" + key + "\" does not exist!"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", gameIni(),
                      fs::copy_options::overwrite_existing);
        c.spoil();
        if (c.text.empty()) {
            // "5": the last item stands in for the missing ones.
            gi().ImportResults();
            EXPECT_EQ(gi().GetResults().Racers[0].Position, 5);
            EXPECT_EQ(gi().GetResults().Racers[0].Time, 5);
            continue;
        }
        EXPECT_EQ(raised_error([&] { gi().ImportResults(); }), c.text);
        EXPECT_FALSE(gi().InterfaceOpen());
        // From the second case on, an earlier import has succeeded, so this also shows that a
        // failed import drops the old results and does not hand them out as new ones.
        EXPECT_EQ(raised_error([&] { gi().GetResults(); }), "No Data Imported!");
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", gameIni(),
                      fs::copy_options::overwrite_existing);
        gi().ImportResults();
        // The product's own file announces three racers and must be readable as it stands, which
        // also proves that the failed import did not leave the file blocked.
        EXPECT_EQ(gi().GetResults().NrOpponents, 3);
    }
}

} // namespace

// --- the flow after a race ----------------------------------------------------------

namespace {

struct PostRace {
    const char* what;
    int gameType; // 0 quick race, 1 championship of the standard class, 2 adventure
    int stage;
    // This is kept as text because it goes into the file as it is. "0" stands for a race that was
    // broken off, whatever place is written beside it.
    const char* finished;
    int position;
    TFlowState flow;
};

} // namespace

// The standard class's championship has nine stages, the last (8) and every third (2, 5)
// a chase; qualifying needs a place below 3 at difficulty 1. The adventure has eight,
// 7 the last, a qualifying race.
TEST_F(GameInterface, ThePostRaceFlowFollowsTheImportedResult)
{
    // Places count from 0 and the limit at difficulty 1 is 3, so place 2 qualifies and place 3
    // does not. In a quick race, and in a chase before the last stage, finishing is enough: last
    // place still leads to FS_QRWIN, and place 3 in the chase on stage 2 qualifies.
    const PostRace cases[] = {
        {"quick race won", 0, 0, "1", 0, FS_QRWIN},
        {"quick race finished last", 0, 0, "1", 4, FS_QRWIN},
        {"quick race broken off", 0, 0, "0", 0, FS_QRESC},
        {"championship qualified", 1, 0, "1", 2, FS_CHQUALIFIED},
        {"championship not qualified", 1, 0, "1", 3, FS_CHDISQUALIFIED},
        {"championship broken off", 1, 0, "0", 0, FS_CHESC},
        {"chase on a middle stage", 1, 2, "1", 3, FS_CHQUALIFIED},
        {"chase broken off", 1, 5, "0", 0, FS_CHESC},
        // On the last stage only the place counts, and a chase has no qualifying place.
        {"chase on the last stage", 1, 8, "1", 0, FS_CHDISQUALIFIED},
        {"adventure qualified", 2, 3, "1", 1, FS_ADQUALIFIED},
        {"adventure not qualified", 2, 3, "1", 3, FS_ADDISQUALIFIED},
        {"adventure won", 2, 7, "1", 0, FS_ADWIN},
        {"adventure last stage lost", 2, 7, "1", 3, FS_ADDISQUALIFIED},
        {"adventure broken off", 2, 7, "0", 0, FS_ADESC},
    };
    // The sample series end in qualifying races; here the standard championship's last
    // stage becomes a chase.
    const std::string catalogue = (menuDir / "GameMenu.ini").string();
    // The stage has to be replaced before the menu starts and loads the series. The checks after
    // the start make sure that the change arrived and that the stage numbers of the cases still
    // fit.
    ASSERT_TRUE(
        plat::write_private_profile_string("CHAMPIONSHIP", "8", "20,2,0,QR_CHASE,120,90,60,0,1,1", catalogue.c_str()));
    database([](TDatabaseModule& d) { quick_race(d, QR_TRACK); });
    ASSERT_EQ(manager->TrackInfoModule()->GetChampionshipCount(CT_STANDARD), 9);
    ASSERT_EQ(manager->TrackInfoModule()->GetChampionshipTrack(CT_STANDARD, 8).RaceType, QR_CHASE);
    ASSERT_EQ(manager->TrackInfoModule()->GetAdventureCount(), 8);
    TWizardModule& wizard = *manager->WizardModule();
    // All cases share one running menu. The series records are changed in memory and the result in
    // GAME.INI, and ChoosePostRaceFlow does the import itself each time.
    for (const PostRace& c : cases) {
        SCOPED_TRACE(c.what);
        db().GetGameType() = c.gameType;
        db().Block().Players[0].CurrentChampionship = CT_STANDARD;
        db().GetCurrentChampionship().Stage = c.stage;
        db().GetCurrentChampionship().Difficulty = 1;
        db().GetCurrentAdventure().Stage = c.stage;
        db().GetCurrentAdventure().Difficulty = 1;
        setGame("PLAYER", "finished", c.finished);
        setGame("PLAYER", "position", std::to_string(c.position));
        // This starting point is none of the expected results, so a flow left unchanged cannot
        // pass. The index of 3 shows that the new flow begins at its first screen.
        wizard.FlowMatrix().SetFlowAndIndex(FS_CHSTANDARD, 3);
        wizard.ChoosePostRaceFlow();
        // The states are compared by name so that a failure prints readable text.
        EXPECT_EQ(TFlowMatrix::GetStateName(wizard.FlowMatrix().GetState()), TFlowMatrix::GetStateName(c.flow));
        EXPECT_EQ(wizard.FlowMatrix().GetIndex(), 0);
    }

    // A failed import leaves the flow as it was; the next one works.
    wizard.FlowMatrix().SetFlowAndIndex(FS_CHSTANDARD, 3);
    setGame("OPTIONS", "NrOpponents", "5");
    EXPECT_EQ(raised_error([&] { wizard.ChoosePostRaceFlow(); }),
              "There are too many racers to show on the result list!");
    EXPECT_EQ(wizard.FlowMatrix().GetState(), FS_CHSTANDARD);
    EXPECT_EQ(wizard.FlowMatrix().GetIndex(), 3);
    setGame("OPTIONS", "NrOpponents", "0");
    wizard.ChoosePostRaceFlow();
    // The database and the file still hold the last case, a broken-off adventure, so that is the
    // flow the repaired import leads to.
    EXPECT_EQ(wizard.FlowMatrix().GetState(), FS_ADESC);
}

// Screens re-choose the flow of the game type before they move: the current screen stays.
TEST_F(GameInterface, UpdateFlowFollowsTheFlowModeAndTheGameType)
{
    database([](TDatabaseModule& d) { quick_race(d, QR_DUEL); });
    TWizardModule& wizard = *manager->WizardModule();
    TFlowMatrix& m = wizard.FlowMatrix();
    // Flow mode 0 leaves the flow alone, 1 picks the flow for the game type and 2 picks the flow
    // that ends a series. `screen` has to be listed in both the old and the new flow, since the
    // place in the new flow is found by the screen's name.
    struct Case {
        const char* what;
        int flowMode, gameType, raceType;
        bool newSeries;
        TFlowState from;
        const char* screen;
        TFlowState to;
    };
    const Case cases[] = {
        {"first start: no change", 0, 0, QR_DUEL, true, FS_QRSTANDARD, "TFrmQRSelectType", FS_QRSTANDARD},
        {"duel", 1, 0, QR_DUEL, true, FS_QRSTANDARD, "TFrmQRSelectType", FS_QRDUEL},
        {"time trial", 1, 0, QR_TIMETRIAL, true, FS_QRDUEL, "TFrmQRSelectType", FS_QRSTANDARD},
        {"no quick-race flow for a series type", 1, 0, QR_NORMAL, true, FS_QRDUEL, "TFrmQRSelectType", FS_QRDUEL},
        {"new championship", 1, 1, QR_TRACK, true, FS_DEFAULT, "TFrmMainWindow", FS_CHNEW},
        {"championship going on", 1, 1, QR_TRACK, false, FS_CHNEW, "TFrmCHSelectType", FS_CHSTANDARD},
        {"new adventure", 1, 2, QR_TRACK, true, FS_QRWIN, "TFrmMainWindow", FS_ADNEW},
        {"adventure going on", 1, 2, QR_TRACK, false, FS_DEFAULT, "TFrmMainWindow", FS_ADSTANDARD},
        {"end of a championship", 2, 1, QR_TRACK, false, FS_CHQUALIFIED, "TFrmCHResultRanking", FS_CHWIN},
        {"end of an adventure", 2, 2, QR_TRACK, false, FS_ADQUALIFIED, "TFrmADResultRanking", FS_ADWIN},
        {"no end flow for a quick race", 2, 0, QR_TRACK, false, FS_QRWIN, "TFrmQRResultWin", FS_QRWIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().SetFlowMode(c.flowMode);
        db().GetGameType() = c.gameType;
        db().GetQuickRaceSettings().RaceType = c.raceType;
        // Both series get the same mark, so choosing by the wrong series would not show here; the
        // game type alone decides between the CH and the AD flow.
        db().GetCurrentAdventure().NewSeries = c.newSeries ? 1 : 0;
        db().Block().Players[0].Championships[0].NewSeries = c.newSeries ? 1 : 0;
        m.SetFlowAndWizard(c.from, c.screen);
        wizard.UpdateFlow();
        EXPECT_EQ(TFlowMatrix::GetStateName(m.GetState()), TFlowMatrix::GetStateName(c.to));
        // The number of the screen may differ from flow to flow, so the check is on the name found
        // at the new index.
        EXPECT_EQ(m.GetFlow(m.GetState()).GetNameWizard(m.GetIndex()), c.screen);
    }
    // A screen the new flow does not list.
    db().SetFlowMode(1);
    // A new championship leads to FS_CHNEW, which has no status screen. The error must come before
    // the change, so that the matrix stays on a flow and screen that belong together.
    db().GetGameType() = 1;
    db().Block().Players[0].Championships[0].NewSeries = 1;
    m.SetFlowAndWizard(FS_CHSTANDARD, "TFrmCHShowStatus");
    EXPECT_EQ(raised_error([&] { wizard.UpdateFlow(); }),
              "[TFlow.GetIndexWizard] Could not find wizard [TFrmCHShowStatus]!");
    EXPECT_EQ(m.GetState(), FS_CHSTANDARD);

    // The race screen is next on the car screen of a quick race, not on the track screen.
    m.SetFlowAndWizard(FS_QRSTANDARD, "TFrmQRSelectCar");
    // The answer depends on the flow as well as the screen: it is true just one step before the
    // race, and false again on the race screen itself.
    EXPECT_TRUE(wizard.IsNextRace());
    m.SetFlowAndWizard(FS_QRSTANDARD, "TFrmQRSelectTrack");
    EXPECT_FALSE(wizard.IsNextRace());
    m.SetFlowAndWizard(FS_QRSTANDARD, "TFrmRace");
    EXPECT_FALSE(wizard.IsNextRace());
}
