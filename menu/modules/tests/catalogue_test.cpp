/*
 * Checks how the menu's track, car and club modules read their INI lists. The fixture writes a
 * small hand-made catalogue into a scratch folder; its tests start a menu manager there and
 * compare what the modules return with the lines, or first spoil a line and expect a certain error
 * text from the start or from a later lookup. Stages and quick races carry no car class or region
 * of their own: these come from the track they name, so the expected numbers depend on the track
 * list too. The last test takes the generated folders instead and checks that menu and game agree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "menu/gamemenuutils.hpp"
#include "menu/menumanager.hpp"
#include "menufolder.hpp"
#include "plat/profile.hpp"
#include "raised.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace fs = std::filesystem;

using menutest::raised_assertion;

// The last three numbers are the club's cars in the order standard, sport, ATV. A line belongs to
// the club it names, whatever its key, and the lower-case cb_italy must be found too.
const char* kClubs =
    "[CLUBS]\r\n"
    "0=CB_JAPAN,LT_CD_JAPAN,LT_TXT_CB_JAPAN,LT_CB_JAPAN,LT_INF_ED_JAPAN,LT_ED_JAPAN,2,1,3\r\n"
    "1=CB_USA,LT_CD_USA,LT_TXT_CB_USA,LT_CB_USA,LT_INF_ED_USA,LT_ED_USA,10,11,12\r\n"
    "2=CB_RUSSIA,LT_CD_RUSSIA,LT_TXT_CB_RUSSIA,LT_CB_RUSSIA,LT_INF_ED_RUSSIA,LT_ED_RUSSIA,20,21,22\r\n"
    "3=CB_GERMANY,LT_CD_GERMANY,LT_TXT_CB_GERMANY,LT_CB_GERMANY,LT_INF_ED_GERMANY,LT_ED_GERMANY,30,31,"
    "32\r\n"
    "4=CB_ENGLAND,LT_CD_ENGLAND,LT_TXT_CB_ENGLAND,LT_CB_ENGLAND,LT_INF_ED_ENGLAND,LT_ED_ENGLAND,40,41,"
    "42\r\n"
    "5=CB_FRANCE,LT_CD_FRANCE,LT_TXT_CB_FRANCE,LT_CB_FRANCE,LT_INF_ED_FRANCE,LT_ED_FRANCE,50,51,52\r\n"
    "6=cb_italy,LT_CD_ITALY,LT_TXT_CB_ITALY,LT_CB_ITALY,LT_INF_ED_ITALY,LT_ED_ITALY,60,61,62\r\n"
    // Holland is never named; Russia comes twice and the later line wins.
    "7=CB_RUSSIA,LT_CD_RUSSIA,LT_TXT_CB_RUSSIA,LT_CB_RUSSIA,LT_INF_ED_RUSSIA,LT_ED_RUSSIA,70,71,72\r\n";

const char* kLists = "[TRACKS]\r\n"
                     "0=TC_WESTEUROPE,CT_STANDARD,LT_INF_TRACK00,LT_INF_QRTRACK00,LT_TRACK00\r\n"
                     "1=tc_middleeurope,ct_atv,LT_INF_TRACK01,LT_INF_QRTRACK01,LT_TRACK01\r\n"
                     "2=TC_SOUTHEUROPE,CT_ATV,LT_INF_TRACK02,LT_INF_QRTRACK02,LT_TRACK02\r\n"
                     "3=TC_DOWNLOADED,CT_DOWNLOADED,Fresh asphalt,Fast,Downloaded Ring\r\n"
                     "5=TC_WESTEUROPE,CT_SPORT,LT_INF_TRACK05,LT_INF_QRTRACK05,LT_TRACK05\r\n"
                     "[CHAMPIONSHIP]\r\n"
                     "0=2,3,0,QR_NORMAL,3,2,1,1,0,0\r\n"
                     "1=2,3,0,QR_CHASE,90,60,45,0,1,1\r\n"
                     "2=2,3,0,QR_TRACK,1,0,0\r\n"
                     "3=1,4,0,QR_MYSTERY,5,4,3,0,0,1\r\n"
                     "4=0,2,0,QR_NORMAL,1,1,1,0,0,0\r\n"
                     "[ADVENTURE]\r\n"
                     "0=1,2,0,QR_NORMAL,2,2,2,0,0,0\r\n"
                     "[QUICKRACE]\r\n"
                     "0=0,3,2,1,1,7,8\r\n"
                     "1=1,5,4,3,2\r\n"
                     "2=2,1,1,1,1,0,0\r\n"
                     "[CARS]\r\n"
                     "0=1,CT_SPORT,LT_INF_CAR01,10,20,30,40,11,21,31,41,12,22\r\n"
                     "1=2,CT_STANDARD,LT_INF_CAR02,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n"
                     "2=3,CT_ATV,LT_INF_CAR03,300,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";

// A scratch Menu folder with its INI files; the manager runs in it.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
        menutest::copy_menu_data(dir.path());
        std::string paths;
        // Both sections get the same nine digits, rising in one and falling in the other, so a
        // mix-up of the two paths shows. The first letter of the section name tells them apart.
        for (const char* section : {"CHUPGRADEPATH", "ADUPGRADEPATH"}) {
            paths += std::string("[") + section + "]\r\n";
            for (const char* club :
                 {"CB_USA", "CB_JAPAN", "CB_RUSSIA", "CB_GERMANY", "CB_ENGLAND", "CB_FRANCE", "CB_ITALY", "CB_HOLLAND"})
                paths += std::string(club) + (section[0] == 'C' ? "=1,2,3,4,5,6,7,8,9\r\n" : "=9,8,7,6,5,4,3,2,1\r\n");
        }
        // The player database and the high scores read their defaults too (no record
        // lines: the generated ones name tracks this catalogue does not have).
        std::string defaults = "[TWEAK]\r\nQR_UPGRADE=US_NONE\r\n";
        // The screen flows as generated.
        const std::string generated = testsupport::read_text(testsupport::product_dir() / "Menu" / "menu.ini");
        // The cut runs from [FS_Definition] up to [TWEAK] and needs them in that order in the
        // generated file. The [TWEAK] section itself stays out, as the short one above takes its
        // place.
        const std::size_t flows = generated.find("[FS_Definition]");
        defaults += generated.substr(flows, generated.find("[TWEAK]") - flows);
        for (const char* section : {"SCORE_ADVENTURE", "SCORE_CC_STANDARD", "SCORE_CC_ATV", "SCORE_CC_SPORT"})
            defaults += std::string("[") + section + "]\r\n0=a,5,0\r\n1=b,4,1\r\n2=c,3,2\r\n3=d,2,3\r\n4=e,1,4\r\n";
        defaults += "[SCORE_LAP]\r\nCount=0\r\n[SCORE_TRACK]\r\nCount=0\r\n";
        // The sound module's names as generated (its effects are items of MENU0).
        defaults += generated.substr(generated.find("[SOUND_EFFECT]"));
        // The bare file names work only while the scratch folder is the current one.
        testsupport::write_text("menu.ini", "[General]\r\nExitCode=255\r\nGameInterface=..\\Game\\Ini\\GAME."
                                            "INI\r\nHelpFile=menu.hlp\r\nResource0=MENU0.img\r\n" +
                                                paths + defaults);
        testsupport::write_text("GameMenu.ini", std::string(kLists) + kClubs);
    }
    void TearDown() override { menutest::end_manager_quietly(manager); }
    void start() { menutest::start_manager(manager); }
    std::string start_failure()
    {
        return raised_assertion([&] { start(); });
    }
    // Declared before the manager, so the manager is destroyed first, while its folder still
    // exists.
    testsupport::ScratchDir dir;
    std::unique_ptr<TMenuManager> manager;
};

TEST_F(Catalogue, ListsReadAsTheLinesSay)
{
    start();
    const TTrackInfoModule& t = *manager->TrackInfoModule();
    ASSERT_EQ(t.GetTrackCount(), 4); // key 4 is missing: key 5 is not read
    // Key 1 is written in lower case; region and car type are recognised all the same.
    EXPECT_EQ(t.GetTrack(1).Region, TC_MIDDLEEUROPE);
    EXPECT_EQ(t.GetTrack(1).CarType, CT_ATV);
    // An LT_ name becomes a text id and leaves the text empty; plain words, as in track 3, are
    // kept as text with id 0.
    EXPECT_EQ(t.GetTrack(1).NameId, LT_TRACK01);
    EXPECT_EQ(t.GetTrack(1).NameText, "");
    EXPECT_EQ(t.GetTrack(3).NameId, 0);
    EXPECT_EQ(t.GetTrack(3).NameText, "Downloaded Ring");
    EXPECT_EQ(t.GetTrack(3).SeriesInfoText, "Fresh asphalt");

    const TSeriesRace& normal = t.GetChampionshipTrack(CT_ATV, 0);
    EXPECT_EQ(normal.Track, 2);
    EXPECT_EQ(normal.Laps, 3);
    EXPECT_EQ(normal.RaceType, QR_NORMAL);
    EXPECT_EQ(normal.QualifyPlace, (std::array<int, 3>{3, 2, 1}));
    EXPECT_EQ(normal.ChaseTime, (std::array<int, 3>{0, 0, 0}));
    // The three flags at the end of a line are bits worth 1, 2 and 4: 1,0,0 gives 1 here, and
    // 0,1,1 in the chase gives 2 + 4 = 6.
    EXPECT_EQ(normal.Cops, 1);
    const TSeriesRace& chase = t.GetChampionshipTrack(CT_ATV, 1);
    EXPECT_EQ(chase.RaceType, QR_CHASE);
    // The chase line holds seconds, stored as milliseconds: 90 becomes 90000. In a normal race the
    // same three positions are the qualifying places, and the array not used stays zero.
    EXPECT_EQ(chase.ChaseTime, (std::array<int, 3>{90000, 60000, 45000}));
    EXPECT_EQ(chase.QualifyPlace, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(chase.Cops, 6);
    const TSeriesRace& track = t.GetChampionshipTrack(CT_ATV, 2);
    EXPECT_EQ(track.RaceType, QR_TRACK);
    EXPECT_EQ(track.Cops, 1); // the flags follow the race type directly
    // An unknown race type is a qualifying race with three places.
    const TSeriesRace& mystery = t.GetChampionshipTrack(CT_ATV, 3);
    EXPECT_EQ(mystery.RaceType, QR_NORMAL);
    EXPECT_EQ(mystery.QualifyPlace, (std::array<int, 3>{5, 4, 3}));
    EXPECT_EQ(mystery.Cops, 4);
    EXPECT_EQ(t.GetChampionshipCount(CT_ATV), 4);
    EXPECT_EQ(t.GetChampionshipCount(CT_STANDARD), 1);
    EXPECT_EQ(t.GetChampionshipCarType(4), CT_STANDARD);
    EXPECT_EQ(&t.FindChampionshipByTrack(1), &mystery);
    EXPECT_EQ(t.FindAdventureByTrack(1).QualifyPlace, (std::array<int, 3>{2, 2, 2}));

    // A short quick-race line repeats its last lap count as both further numbers.
    const TQuickRaceInfo& shortLine = t.GetQuickRaceTrack(TC_MIDDLEEUROPE, 0);
    EXPECT_EQ(shortLine.Laps, (std::array<int, 6>{5, 4, 3, 2, 0, 0}));
    EXPECT_EQ(shortLine.Word7, 2);
    EXPECT_EQ(shortLine.Word10, 2);
    EXPECT_EQ(t.GetQuickRaceTrack(TC_WESTEUROPE, 0).Word10, 8);
    EXPECT_EQ(t.GetQuickRaceCount(TC_SOUTHEUROPE), 1);
    EXPECT_EQ(t.GetQuickRaceRegion(2), TC_SOUTHEUROPE);

    const TCarInfoModule& cars = *manager->CarInfoModule();
    // The line stops after its tenth property: the tenth value fills the other six.
    EXPECT_EQ(cars.GetCar(1).Properties[1], (std::array<std::uint8_t, 4>{11, 21, 31, 41}));
    EXPECT_EQ(cars.GetCar(1).Properties[2], (std::array<std::uint8_t, 4>{12, 22, 22, 22}));
    EXPECT_EQ(cars.GetCar(1).Properties[3], (std::array<std::uint8_t, 4>{22, 22, 22, 22}));
    EXPECT_EQ(cars.GetCar(3).Properties[0][0], 300 & 0xFF); // stored as its low byte
    EXPECT_EQ(cars.GetCar(2).TextId, LT_INF_CAR02);
    EXPECT_EQ(cars.GetCarByType(CT_ATV, 0).Id, 3);
    EXPECT_EQ(cars.GetCarCount(CT_SPORT), 1);
}

TEST_F(Catalogue, ClubsInAnyOrderWithTheirPathsAndNames)
{
    start();
    const TClubInfoModule& c = *manager->ClubInfoModule();
    EXPECT_EQ(c.GetClubCar(CB_JAPAN, CT_STANDARD), 2);
    EXPECT_EQ(c.GetClubCar(CB_JAPAN, CT_SPORT), 1);
    EXPECT_EQ(c.GetClubCar(CB_JAPAN, CT_ATV), 3);
    EXPECT_EQ(c.GetClubCar(CB_JAPAN, CT_DOWNLOADED), 0);
    EXPECT_EQ(c.GetClubCar(CB_RUSSIA, CT_STANDARD), 70); // the later line
    EXPECT_EQ(c.GetClubCar(CB_HOLLAND, CT_STANDARD), 0); // never named: all zero
    EXPECT_EQ(c.GetClub(CB_HOLLAND).NameId, 0);
    // Holland's cars are all 0 as well, yet car 0 gives CB_USA, the same answer as for a car no
    // club has.
    EXPECT_EQ(c.FindClubByCar(0), CB_USA);
    EXPECT_EQ(c.FindClubByCar(999), CB_USA);
    EXPECT_EQ(c.FindClubByCar(61), CB_ITALY);
    EXPECT_EQ(c.FindClubByCar(3), CB_JAPAN);
    const auto& path = c.GetClub(CB_FRANCE).ChampionshipPath;
    // The nine numbers fill rows 0 to 2 from column 1 on; column 0 and row 3 stay 0. The
    // adventure's falling list therefore has 6, 5, 4 in row 1.
    EXPECT_EQ(path[0], (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(path[2], (std::array<int, 4>{0, 7, 8, 9}));
    EXPECT_EQ(path[3], (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(c.GetClub(CB_FRANCE).AdventurePath[1], (std::array<int, 4>{0, 6, 5, 4}));
    std::string name;
    // The name is the fourth item of the club's line and the label the sixth, both given as
    // translated texts.
    c.GetClubName(CB_ITALY, name);
    EXPECT_EQ(name, manager->TranslationModule()->Text(LT_CB_ITALY));
    c.GetClubLabel(CB_ITALY, name);
    EXPECT_EQ(name, manager->TranslationModule()->Text(LT_ED_ITALY));
}

TEST_F(Catalogue, LookupsPastTheEndFail)
{
    start();
    const TTrackInfoModule& t = *manager->TrackInfoModule();
    const TCarInfoModule& cars = *manager->CarInfoModule();
    // An index equal to the count, here 4 for the ATV stages, is already refused. Track 3 exists,
    // but no stage uses it, so both searches by track fail. The lookups word their errors
    // differently, so each row has its own text.
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { t.GetChampionshipTrack(CT_ATV, t.GetChampionshipCount(CT_ATV)); }, "Index out of bounds!"},
        {[&] { t.GetChampionshipTrack(CT_SPORT, 0); }, "Index out of bounds!"},
        {[&] { t.GetQuickRaceTrack(TC_DOWNLOADED, 0); }, "Index out of bounds!"},
        {[&] { t.FindAdventureByTrack(3); }, "Index out of bounds!"},
        {[&] { t.FindChampionshipByTrack(3); }, "Index out of bounds!"},
        {[&] { t.GetQuickRaceRegion(3); }, "Unknown QuickRaceId"},
        {[&] { t.GetTrack(4); }, " Parameter 'aIndex'has an illegal value"},
        {[&] { t.GetAdventureTrack(-1); }, " Parameter 'aIndex'has an illegal value"},
        {[&] { cars.GetCar(4); }, "TCarInfoModule.GetCar, Index out of bounds!"},
        {[&] { cars.GetCarByType(CT_SPORT, 1); }, "Index out of bounds!"},
        {[&] { manager->ClubInfoModule()->GetClub(8); }, " Parameter 'aIndex'has an illegal value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raised_assertion(c.call), c.text);
}

TEST_F(Catalogue, AStageNamingAMissingTrackFailsInsteadOfReadingPastTheList)
{
    testsupport::write_text("GameMenu.ini", std::string(kLists) + kClubs + "");
    plat::write_private_profile_string("CHAMPIONSHIP", "5", "9,3,0,QR_TRACK,0,0,0", "GameMenu.ini");
    plat::write_private_profile_string("QUICKRACE", "3", "-1,3,2,1,1,0,0", "GameMenu.ini");
    // The start accepts both lines although only tracks 0 to 3 exist; the bad track shows only
    // when a class or region is asked for.
    start();
    const TTrackInfoModule& t = *manager->TrackInfoModule();
    // Counting a class looks up the track of each stage, so the one bad stage makes the whole
    // count fail.
    EXPECT_EQ(raised_assertion([&] { t.GetChampionshipCount(CT_ATV); }), " Parameter 'aIndex'has an illegal value");
    EXPECT_EQ(raised_assertion([&] { t.GetQuickRaceRegion(3); }), " Parameter 'aIndex'has an illegal value");
}

TEST_F(Catalogue, BrokenCatalogueStopsTheStart)
{
    const std::string file = (dir.path() / "GameMenu.ini").string();
    // Each change spoils one thing, and the start must stop with the text given. For the quick
    // race with x2 the text quotes the rest of the line after the bad item, 1,1,7,8, and not x2
    // itself.
    const struct {
        std::function<void()> change;
        std::string text;
    } cases[] = {
        {[] { fs::remove("GameMenu.ini"); }, " File \"GameMenu.ini\" not found"},
        {[] { plat::write_private_profile_string("TRACKS", "1", "TC_MARS,CT_ATV,a,b,c", "GameMenu.ini"); },
         " Parameter 'aName'has an illegal value: TC_MARS"},
        {[] { plat::write_private_profile_string("CARS", "0", "1,CT_SPORT,LT_NOSUCH,1", "GameMenu.ini"); },
         " Parameter 'aName'has an illegal value: LT_NOSUCH"},
        {[] { plat::write_private_profile_string("QUICKRACE", "0", "0,3,x2,1,1,7,8", "GameMenu.ini"); },
         " Parameter 'aString'has an illegal value: 1,1,7,8"},
        {[] {
             // Takes out key 5 and leaves 6 and 7. A gap ends the track list quietly, but a
             // missing club line is an error.
             std::string t = testsupport::read_text("GameMenu.ini");
             t.erase(t.find("5=CB_FRANCE"), t.find("6=cb_italy") - t.find("5=CB_FRANCE"));
             testsupport::write_text("GameMenu.ini", t);
         },
         "\"" + file + "\", [CLUBS], Identifier \"5\" does not exist!"},
        {[] { plat::write_private_profile_string("CLUBS", "2", "CB_MARS,a", "GameMenu.ini"); },
         " Parameter 'aName'has an illegal value: CB_MARS"},
        {[] {
             testsupport::write_text(
                 "menu.ini",
                 "[General]\r\nGameInterface=GAME.INI\r\nHelpFile=menu.hlp\r\nResource0=MENU0.img\r\n[CHUPGRADEPATH]"
                 "\r\nCB_USA=1\r\n");
         },
         "\"" + (dir.path() / "menu.ini").string() + "\", [CHUPGRADEPATH], Identifier \"CB_JAPAN\" does not exist!"},
    };
    // Both texts are kept before the first change and written back in each round, since one change
    // deletes a file and the others alter them.
    const std::string lists = testsupport::read_text("GameMenu.ini");
    const std::string ini = testsupport::read_text("menu.ini");
    for (const auto& c : cases) {
        testsupport::write_text("GameMenu.ini", lists);
        testsupport::write_text("menu.ini", ini);
        c.change();
        EXPECT_EQ(start_failure(), c.text);
        menutest::stop_manager(manager);
    }
}

} // namespace

namespace {

// The generated Menu and Game folders agree: every track the menu can send is a stage
// the game knows, every car the menu can send (and the police chief's car 44) is a
// vehicle of the game, and each club drives its own car in each class.
TEST(GeneratedCatalogue, MenuAndGameAgree)
{
    testsupport::ScratchDir dir;
    const fs::path product = testsupport::product_dir();
    menutest::copy_menu_data(dir.path());
    GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
    const std::string racerIni = (product / "Game" / "Ini" / "RACER.INI").string();
    const std::string carsIni = (product / "Game" / "Ini" / "CARS.INI").string();
    // A missing COUNT gives -1, which no track count equals and which 44 is not below, so the test
    // fails instead of passing unnoticed.
    const int maps = plat::get_private_profile_int("MAPS", "COUNT", -1, racerIni.c_str());
    const int vehicles = plat::get_private_profile_int("cars", "COUNT", -1, carsIni.c_str());

    TMenuManager manager;
    // Points at a local object, so it is cleared at the end of the test; otherwise it would be
    // left pointing at a dead manager.
    GlobalMenuManager = &manager;
    manager.Start();
    const TTrackInfoModule& t = *manager.TrackInfoModule();
    EXPECT_EQ(t.GetTrackCount(), maps);
    std::set<int> regions, carTypes;
    for (int i = 0; i < t.GetTrackCount(); ++i) {
        regions.insert(t.GetTrack(i).Region);
        carTypes.insert(t.GetTrack(i).CarType);
    }
    EXPECT_EQ(regions.size(), 4u);
    EXPECT_EQ(carTypes.size(), 4u);
    for (int type = CT_STANDARD; type <= CT_SPORT; ++type) {
        EXPECT_GT(t.GetChampionshipCount(type), 0);
        bool chase = false, normal = false;
        for (int s = 0; s < t.GetChampionshipCount(type); ++s) {
            const TSeriesRace& r = t.GetChampionshipTrack(type, s);
            // Track numbers start at 0, so the largest one allowed is maps - 1.
            EXPECT_LT(r.Track, maps);
            chase = chase || r.RaceType == QR_CHASE;
            normal = normal || r.RaceType == QR_NORMAL;
        }
        // Each class needs at least one chase and one normal race among its stages.
        EXPECT_TRUE(chase && normal) << type;
    }
    for (int s = 0; s < t.GetAdventureCount(); ++s)
        EXPECT_LT(t.GetAdventureTrack(s).Track, maps);
    for (int region = TC_WESTEUROPE; region <= TC_DOWNLOADED; ++region) {
        EXPECT_GT(t.GetQuickRaceCount(region), 0) << region;
        for (int n = 0; n < t.GetQuickRaceCount(region); ++n)
            EXPECT_LT(t.GetQuickRaceTrack(region, n).Track, maps);
    }

    const TCarInfoModule& cars = *manager.CarInfoModule();
    for (int type = CT_STANDARD; type <= CT_SPORT; ++type)
        for (int n = 0; n < cars.GetCarCount(type); ++n)
            EXPECT_LT(cars.GetCarByType(type, n).Id, vehicles);
    EXPECT_LT(44, vehicles);
    const TClubInfoModule& clubs = *manager.ClubInfoModule();
    for (int type = CT_STANDARD; type <= CT_SPORT; ++type) {
        std::set<int> ids;
        for (int club = CB_USA; club <= CB_HOLLAND; ++club) {
            const int id = clubs.GetClubCar(club, type);
            ids.insert(id);
            EXPECT_EQ(cars.GetCar(id).CarType, type); // a car of the menu's list, of that class
        }
        // Eight different numbers for eight clubs: no two clubs share a car within a class.
        EXPECT_EQ(ids.size(), 8u) << type;
    }
    manager.Destroy();
    GlobalMenuManager = nullptr;
}

} // namespace
