// The series end to end: the real zorer in a copy of the generated product folder starts
// the real menu, driven by a run script as a person would, with the stand-in game, which
// wins every race (the player first, the other racers behind in their order). Each series
// of the samples is played from the main screen to its end: for every stage the set-up
// screens and the race, after it the qualified screen, the result table (a chase skips
// it) and the standings; after the last stage the spoken result, the win screen with the
// high-score message and the main screen. The high scores then hold the player, and the
// series is reset.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu/dbfiles.hpp"
#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

void install(const fs::path& program, const fs::path& to)
{
    fs::copy_file(program, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// One series as the menu's screens show it.
struct Series {
    bool adventure;
    int typeButton;      // the class button of a championship (1 standard, 2 ATV, 3 sport)
    std::string carType; // the championship's class in the catalogue
};

// The run script of one series, from the main screen to the main screen after its end.
// `chase` tells the chase stages; every other stage is a qualifying race.
std::string play(const Series& s, const std::vector<bool>& chase, int clubButton, bool firstRace)
{
    const std::string p = s.adventure ? "TFrmAD" : "TFrmCH";
    std::string out =
        "form TFrmMainWindow\nclick BtnRadio" + std::string(s.adventure ? "3" : "2") + "\nclick BtnNext\n";
    if (!s.adventure)
        out += "form TFrmCHSelectType\nclick BtnRadio" + std::to_string(s.typeButton) + "\nclick BtnNext\n";
    out += "form " + p + "SelectClub\nclick BtnRadio" + std::to_string(clubButton) + "\nclick BtnNext\n";
    out += "form TFrmRequester\nclick BtnOk\n"; // the club's welcome
    out += "form TfrmIntro2\nkey SPACE\n";      // the series' intro movie
    out += "form " + p + "SelectDifficulty\nclick BtnNext\n";
    const std::size_t stages = chase.size();
    for (std::size_t stage = 0; stage < stages; ++stage) {
        if (stage > 0) {
            out += "form TFrmMainWindow\nclick BtnNext\n";
            if (!s.adventure)
                out += "form TFrmCHSelectType\nclick BtnNext\n";
            out += "form " + p + "ShowStatus\nclick BtnNext\n";
        }
        out += "form " + p + "ShowTrack\nclick BtnNext\n";
        if (s.adventure)
            out += "form TFrmADSelectCar\nclick BtnNext\n";
        out += "form " + p + "Garage\nclick BtnNext\n";
        if (firstRace && stage == 0)
            out += "form TFrmShowControls\nclick chkShowControlsAtStartup\nclick BtnOk\n";
        out += "run\n";
        out += "form " + p + "ResultQualified\nclick BtnNext\n";
        if (!chase[stage])
            out += "form " + p + "Results\nclick BtnNext\n";
        out += "form " + p + "ResultRanking\n";
        if (stage + 1 == stages)
            out += "texts " + std::string(s.adventure ? "adventure" : "championship" + s.carType) + ".txt\n";
        out += "click BtnNext\n";
    }
    // The end: the spoken result (the won adventure's movie), the high-score message.
    if (s.adventure)
        out += "form TfrmIntro2\nkey SPACE\n";
    out += "form TFrmRequester\ntexts " + std::string(s.adventure ? "adventure" : "championship" + s.carType) +
           "_hs.txt\nclick BtnOk\n";
    return out;
}

// The chase stages of a series of the catalogue ("CHAMPIONSHIP" entries of a class, or
// "ADVENTURE").
std::vector<bool> chases(const std::string& catalogue, bool adventure, const std::string& carType)
{
    std::vector<bool> out;
    const char* section = adventure ? "ADVENTURE" : "CHAMPIONSHIP";
    for (int i = 0;; ++i) {
        const std::string line =
            plat::get_private_profile_string(section, std::to_string(i).c_str(), "", catalogue.c_str());
        if (line.empty())
            break;
        if (!adventure) {
            const std::string track = line.substr(0, line.find(','));
            const std::string t = plat::get_private_profile_string("TRACKS", track.c_str(), "", catalogue.c_str());
            if (t.find("," + carType + ",") == std::string::npos)
                continue;
        }
        out.push_back(line.find("QR_CHASE") != std::string::npos);
    }
    return out;
}

TEST(SeriesLoop, EverySeriesIsPlayedFromTheMainScreenToItsEnd)
{
    testsupport::ScratchDir dir;
    const fs::path root = fs::canonical(dir.path()) / "product";
    const fs::path product = testsupport::product_dir();
    fs::create_directories(root);
    fs::copy_file(product / "App.Ini", root / "App.Ini");
    install(ZORER_EXE, root / "zorer");
    fs::copy(product / "Menu", root / "Menu", fs::copy_options::recursive);
    fs::create_directories(root / "Game" / "Ini");
    fs::copy_file(product / "Game" / "Ini" / "GAME.INI", root / "Game" / "Ini" / "GAME.INI");
    install(STUB_GAME_EXE, root / "Game" / "ruzi");
    const std::string catalogue = (root / "Menu" / "GameMenu.ini").string();

    const Series series[] = {{false, 3, "CT_SPORT"}, {true, 0, ""}, {false, 1, "CT_STANDARD"}, {false, 2, "CT_ATV"}};
    std::string script = "form TfrmIntro2\nkey SPACE\nform TFrmNameEntryNew\ntext Tester\nkey RETURN\n";
    int races = 0;
    bool first = true;
    for (const Series& s : series) {
        const std::vector<bool> c = chases(catalogue, s.adventure, s.carType);
        ASSERT_GE(c.size(), 2u) << s.carType;
        script += play(s, c, 3, first);
        races += static_cast<int>(c.size());
        first = false;
    }
    script += "form TFrmMainWindow\nclick BtnQuit\nform TFrmRequester\nclick BtnOk\n";
    const fs::path menuScript = dir.path() / "menu.txt";
    testsupport::write_text(menuScript, script);

    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    ::setenv("RUZI_HEADLESS", "1", 1);
    ::setenv("MENU_RUN_SCRIPT", menuScript.c_str(), 1);
    ::unsetenv("DISPLAY");
    const std::string zorer = (root / "zorer").string();
    const char* argv[] = {"zorer", nullptr};
    const fs::path before = fs::current_path();
    fs::current_path(root);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, zorer.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ);
    int status = 0;
    if (spawned == 0)
        ::waitpid(pid, &status, 0);
    fs::current_path(before);
    ::unsetenv("MENU_RUN_SCRIPT");
    ASSERT_EQ(spawned, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Every stage was raced once.
    const std::string runs = testsupport::read_text(root / "runs.txt");
    int raced = 0;
    for (std::size_t at = runs.find("ruzi"); at != std::string::npos; at = runs.find("ruzi", at + 1))
        ++raced;
    EXPECT_EQ(raced, races);

    // The last standings of each series: the player's club leads with 30 points a race (20
    // a championship chase).
    for (const char* name : {"championshipCT_SPORT", "adventure", "championshipCT_STANDARD", "championshipCT_ATV"}) {
        SCOPED_TRACE(name);
        const fs::path ranking = dir.path() / (std::string(name) + ".txt");
        ASSERT_TRUE(fs::exists(ranking));
        const std::string t = testsupport::read_text(ranking);
        EXPECT_NE(t.find("\tTester\t"), std::string::npos) << t;
        const fs::path hs = dir.path() / (std::string(name) + "_hs.txt");
        ASSERT_TRUE(fs::exists(hs));
        EXPECT_NE(testsupport::read_text(hs).find("Your result made the high scores!"), std::string::npos);
    }

    // The high scores hold the player in every table; every series is reset.
    menu::TScoresBlock scores;
    const std::vector<unsigned char> hsFile = testsupport::read_bytes(root / "Menu" / "menu.HS");
    ASSERT_TRUE(menu::DecodeScoresFile(std::span<const std::uint8_t>(hsFile.data(), hsFile.size()), scores));
    for (const menu::TScoreTable* table : {&scores.Sport, &scores.Adventure, &scores.Standard, &scores.ATV}) {
        EXPECT_EQ((*table)[0].Name.Get(), "Tester");
        EXPECT_EQ((*table)[0].Place, 0);
        EXPECT_EQ((*table)[0].Club, 2);
    }
    menu::TDatabaseBlock db;
    const std::vector<unsigned char> vel = testsupport::read_bytes(root / "Menu" / "menu.VEL");
    ASSERT_TRUE(menu::DecodeDatabaseFile(std::span<const std::uint8_t>(vel.data(), vel.size()), db));
    const menu::TPlayerRecord& player = db.Players[0];
    EXPECT_EQ(player.Name.Get(), "Tester");
    for (int type = 0; type < 3; ++type) {
        EXPECT_EQ(player.Championships[static_cast<std::size_t>(type)].NewSeries, 1) << type;
        EXPECT_EQ(player.Championships[static_cast<std::size_t>(type)].Stage, 0) << type;
    }
    EXPECT_EQ(player.Adventure.NewSeries, 1);
    EXPECT_EQ(player.Adventure.Stage, 0);
    EXPECT_EQ(player.Adventure.CarTypeOpen, (std::array<std::uint8_t, 4>{}));
}

} // namespace
