// The race hand-off with the real game: in a copy of the product folder the menu's
// manager exports a race, the real ruzi (headless) loads that set-up and is stopped by a
// terminate request in its main loop, and the menu started with "/Default" reads the
// broken-off race back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/gamemenuutils.hpp"
#include "menu/menumanager.hpp"
#include "menu/quormessages.hpp"
#include "menufolder.hpp"
#include "plat/gui.hpp"
#include "plat/profile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace fs = std::filesystem;

class RaceHandOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path product = testsupport::product_dir();
        ASSERT_TRUE(fs::exists(product / "Game" / "ruzi")) << "ruzi is not built into the product folder";
        fs::copy(product / "Game", root / "Game", fs::copy_options::recursive);
        // The game's debug log tells when it has reached its main loop.
        ASSERT_TRUE(plat::write_private_profile_string("HELPDESK", "DEBUGON", "1",
                                                       (root / "Game" / "Ini" / "RACER.INI").c_str()));
        fs::create_directories(root / "Menu");
        for (const auto& e : fs::directory_iterator(product / "Menu"))
            if (e.is_regular_file() && e.path().filename() != "menu")
                fs::copy_file(e.path(), root / "Menu" / e.path().filename());
        testsupport::enter_folder(root / "Menu");
        SetQuorMessageShower([](const std::string&, const std::string& text, unsigned) {
            ADD_FAILURE() << "message: " << text;
            return 1;
        });
    }
    void TearDown() override
    {
        if (manager)
            stop();
        SetQuorMessageShower(nullptr);
        plat::gui::FreeApplication();
        GameMenuUtils::SetProgram("/proc/self/exe", {});
    }
    void start(const std::vector<std::string>& params = {})
    {
        GameMenuUtils::SetProgram((root / "Menu" / "menu").string(), params);
        menutest::start_manager(manager);
    }
    void stop() { menutest::stop_manager(manager); }
    std::string gameIni(const char* section, const char* key) const
    {
        return plat::get_private_profile_string(section, key, "<missing>",
                                                (root / "Game" / "Ini" / "GAME.INI").c_str());
    }

    // The player made and set up, the race exported, the menu ended as the race screen
    // ends it; then the game runs until its main loop and is asked to end; then the menu
    // starts after the race. Returns the flow it chose.
    std::string race(const std::function<void(TDatabaseModule&)>& setUp)
    {
        start();
        TDatabaseModule& db = *manager->DatabaseModule();
        db.NewPlayer("Anna", 0, 40000.0);
        setUp(db);
        manager->GameInterfaceModule()->ExportRace();
        stop();
        EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", -1, (root / "Menu" / "menu.ini").c_str()), 40);
        EXPECT_EQ(gameIni("PLAYER", "NAME"), "Anna");

        fs::remove(root / "Game" / "debug.txt");
        testsupport::ChildOptions o;
        o.folder = root / "Game";
        o.program = "./ruzi";
        o.stderr_file = root / "stderr.txt";
        o.set_env = {{"RUZI_HEADLESS", "1"}, {"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", "offscreen"}};
        o.unset_env = {"WAYLAND_DISPLAY", "DISPLAY"};
        o.timeout_seconds = 30;
        const fs::path log = root / "Game" / "debug.txt";
        o.terminate_when = [&] {
            return fs::exists(log) && testsupport::read_text(log).find("Entering main loop") != std::string::npos;
        };
        const testsupport::ChildResult r = testsupport::run_child(o);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(r.stderr_text.find("Fout"), std::string::npos) << r.stderr_text;
        const std::string debug = fs::exists(log) ? testsupport::read_text(log) : std::string();
        EXPECT_NE(debug.find("Entering main loop"), std::string::npos)
            << debug.substr(debug.size() > 3000 ? debug.size() - 3000 : 0);
        EXPECT_NE(debug.find("Exiting game"), std::string::npos);
        EXPECT_EQ(gameIni("PLAYER", "finished"), "0");
        lastDebug = debug;

        start({"/Default"});
        const TFlowMatrix& m = manager->WizardModule()->FlowMatrix();
        const std::string flow = TFlowMatrix::GetStateName(m.GetState()) + " " + std::to_string(m.GetIndex());
        EXPECT_FALSE(manager->GameInterfaceModule()->GetResults().Finished);
        stop();
        return flow;
    }

    testsupport::ScratchDir dir;
    fs::path root = dir.path();
    std::unique_ptr<TMenuManager> manager;
    std::string lastDebug; // the game's debug log of the last race
};

// A quick race on track 3 (all-terrain class) in the second car of that class.
void quick_race(TDatabaseModule& d, int raceType, int opponentType = 0, int opponent = -1)
{
    d.GetGameType() = 0;
    TQuickRaceSettings& q = d.GetQuickRaceSettings();
    q.Region = 0;
    q.TrackIndex = 1;
    q.Track = 3;
    q.CarType = CT_ATV;
    q.CarIndex = 1;
    q.RaceType = raceType;
    q.Difficulty = 2;
    q.OpponentType = opponentType;
    q.Opponent = opponent >= 0 ? opponent : d.GetCurrentClub();
    d.GetResolution() = 2;
}

TEST_F(RaceHandOff, QuickRacesAgainstTheFieldAndAgainstTheClock)
{
    for (int type : {QR_TRACK, QR_SUDDENDEATH, QR_TIMETRIAL}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(race([&](TDatabaseModule& d) { quick_race(d, type); }), "FS_QRESC 0");
    }
}

TEST_F(RaceHandOff, DuelsAgainstAClubItsOwnClubAndThePoliceChief)
{
    struct Case {
        const char* what;
        int opponentType, opponent;
    };
    for (const Case& c : {Case{"club", 0, CB_HOLLAND}, Case{"own club", 0, -1}, Case{"police chief", 1, 0}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(race([&](TDatabaseModule& d) { quick_race(d, QR_DUEL, c.opponentType, c.opponent); }), "FS_QRESC 0");
        if (c.opponentType == 1) {
            EXPECT_EQ(gameIni("RACERS", "0").substr(0, 3), "44,");
        }
    }
}

// On the downloaded track every club's car is the one of its downloaded slot, the car the
// first standard car also is. A player in that car still races the whole field the menu
// handed over: no racer drives the player's car, so the game takes every racer line the
// menu wrote and the result goes back under the keys the menu reads.
TEST_F(RaceHandOff, OnTheDownloadedTrackInTheCarOfTheClubsDownloadedSlotEveryRacerRaces)
{
    struct Case {
        const char* what;
        int raceType, opponentType, opponent, racers;
    };
    for (const Case& c : {Case{"track race", QR_TRACK, 0, -1, 4}, Case{"duel with a club", QR_DUEL, 0, CB_FRANCE, 1},
                          Case{"duel with its own club", QR_DUEL, 0, -1, 1}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(race([&](TDatabaseModule& d) {
                      quick_race(d, c.raceType, c.opponentType, c.opponent);
                      TQuickRaceSettings& q = d.GetQuickRaceSettings();
                      q.Region = TC_DOWNLOADED;
                      q.TrackIndex = 0;
                      q.Track = 21;
                      q.CarType = CT_STANDARD;
                      q.CarIndex = 0;
                      if (c.opponent < 0)
                          q.Opponent = d.GetCurrentClub();
                  }),
                  "FS_QRESC 0");
        EXPECT_EQ(gameIni("PLAYER", "car"), "0");
        EXPECT_EQ(gameIni("ETAPPE", "Etappe"), "21");
        ASSERT_EQ(gameIni("OPTIONS", "NrOpponents"), std::to_string(c.racers));
        for (int i = 0; i < c.racers; ++i) {
            const std::string line = gameIni("RACERS", std::to_string(i).c_str());
            EXPECT_NE(line.substr(0, line.find(',')), "0") << i << ": " << line;
        }
        std::size_t added = 0;
        for (std::size_t at = lastDebug.find("racer car added"); at != std::string::npos;
             at = lastDebug.find("racer car added", at + 1))
            ++added;
        EXPECT_EQ(added, static_cast<std::size_t>(c.racers));
    }
}

TEST_F(RaceHandOff, AChampionshipStageAndAnAdventureChase)
{
    EXPECT_EQ(race([](TDatabaseModule& d) {
                  d.GetGameType() = 1;
                  d.Block().Players[0].CurrentChampionship = CT_SPORT;
                  TChampionshipRecord& c = d.GetCurrentChampionship();
                  c.Club = CB_ITALY;
                  c.Stage = 1;
                  c.NewSeries = 0;
                  c.Rivals = {CB_USA, CB_JAPAN, CB_RUSSIA, CB_GERMANY, CB_ENGLAND};
              }),
              "FS_CHESC 0");
    EXPECT_EQ(gameIni("OPTIONS", "RACEMODE"), "4");
    EXPECT_EQ(race([](TDatabaseModule& d) {
                  d.GetGameType() = 2;
                  TAdventureRecord& a = d.GetCurrentAdventure();
                  a.Club = CB_FRANCE;
                  a.CarType = CT_STANDARD;
                  a.Stage = 2;
                  a.NewSeries = 0;
              }),
              "FS_ADESC 0");
    EXPECT_EQ(gameIni("OPTIONS", "RACEMODE"), "5");
    EXPECT_EQ(gameIni("GameSim", "Qualify"), "01:30:00");
}

} // namespace
