// The series end to end: the real zorer in a copy of the generated product folder starts
// the real menu, driven by a run script as a person would, with the stand-in game, which
// wins every race (the player first, the other racers behind in their order). A sport
// championship and the adventure are played from the main screen to their ends: for
// every stage the set-up screens and the race, after it the qualified screen, the result
// table (a chase skips it) and the standings; after the last stage the spoken result (the
// won adventure's movie), the win screen with the high-score message and the main screen.
// The high scores then hold the player, and both series are reset. The copy's series are
// cut to three stages each (a race, a chase, a race; the adventure's in three classes), so
// the run stays short.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu/dbfiles.hpp"
#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

#include "launcher_run.hpp"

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
    std::string text = testsupport::read_text(catalogue);
    const auto replace_section = [&](const std::string& name, const std::string& lines) {
        const std::size_t from = text.find("[" + name + "]");
        ASSERT_NE(from, std::string::npos) << name;
        const std::size_t to = text.find("\r\n[", from);
        text = text.substr(0, from) + "[" + name + "]\r\n" + lines + (to == std::string::npos ? "" : text.substr(to));
    };
    // Tracks 0 and 1 standard, 3 and 5 all-terrain, 6, 7, 8 and 15 sport.
    replace_section("ADVENTURE", "0=1,3,0,QR_NORMAL,4,3,2,1,0,0\r\n1=5,2,0,QR_CHASE,120,90,60,0,1,0\r\n"
                                 "2=7,3,0,QR_NORMAL,4,3,2,1,1,0\r\n");
    replace_section("CHAMPIONSHIP", "0=0,3,0,QR_NORMAL,4,3,2,1,0,0\r\n1=3,3,0,QR_NORMAL,4,3,2,1,0,0\r\n"
                                    "2=6,3,0,QR_NORMAL,4,3,2,1,0,0\r\n3=8,2,0,QR_CHASE,120,90,60,0,1,0\r\n"
                                    "4=15,3,0,QR_NORMAL,4,3,2,1,1,0\r\n");
    testsupport::write_text(catalogue, text);

    const Series series[] = {{false, 3, "CT_SPORT"}, {true, 0, ""}};
    std::string script = "form TfrmIntro2\nkey SPACE\nform TFrmNameEntryNew\ntext Tester\nkey RETURN\n";
    int races = 0;
    bool first = true;
    for (const Series& s : series) {
        const std::vector<bool> c = chases(catalogue, s.adventure, s.carType);
        ASSERT_EQ(c, (std::vector<bool>{false, true, false})) << s.carType;
        script += play(s, c, 3, first);
        races += static_cast<int>(c.size());
        first = false;
    }
    script += "form TFrmMainWindow\nclick BtnQuit\nform TFrmRequester\nclick BtnOk\n";
    const fs::path menuScript = dir.path() / "menu.txt";
    testsupport::write_text(menuScript, script);

    const int code = looptest::run_launcher(root, menuScript);
    ASSERT_NE(code, -1);
    EXPECT_EQ(code, 0);

    // Every stage was raced once.
    const std::string runs = testsupport::read_text(root / "runs.txt");
    int raced = 0;
    for (std::size_t at = runs.find("ruzi"); at != std::string::npos; at = runs.find("ruzi", at + 1))
        ++raced;
    EXPECT_EQ(raced, races);

    // The races: the sport championship's three tracks in the club's sport car, then the
    // adventure's standard, all-terrain and sport tracks, each in the club's car of the
    // class its stage unlocked.
    const std::string clubs = plat::get_private_profile_string("CLUBS", "2", "", catalogue.c_str());
    std::vector<std::string> fields;
    for (std::size_t from = 0, to = 0; to != std::string::npos; from = to + 1) {
        to = clubs.find(',', from);
        fields.push_back(clubs.substr(from, to == std::string::npos ? std::string::npos : to - from));
    }
    ASSERT_EQ(fields.size(), 9u) << clubs;
    const std::string standard = fields[6], sport = fields[7], atv = fields[8];
    EXPECT_EQ(testsupport::read_text(root / "races.txt"), "6 " + sport + "\n8 " + sport + "\n15 " + sport + "\n1 " +
                                                              standard + "\n5 " + atv + "\n7 " + sport + "\n");

    // The last standings of each series: the player leads with 30 points a race and 20 for
    // a championship chase; the adventure's chase earns none.
    for (const char* name : {"championshipCT_SPORT", "adventure"}) {
        SCOPED_TRACE(name);
        const fs::path ranking = dir.path() / (std::string(name) + ".txt");
        ASSERT_TRUE(fs::exists(ranking));
        const std::string t = testsupport::read_text(ranking);
        const std::string points = std::string(name) == "adventure" ? "60" : "80";
        EXPECT_NE(t.find("\tTester\t"), std::string::npos) << t;
        EXPECT_NE(t.find("\t" + points + "\t"), std::string::npos) << t;
        const fs::path hs = dir.path() / (std::string(name) + "_hs.txt");
        ASSERT_TRUE(fs::exists(hs));
        EXPECT_NE(testsupport::read_text(hs).find("Your result made the high scores!"), std::string::npos);
    }

    // The high scores hold the player in every table; every series is reset.
    menu::TScoresBlock scores;
    const std::vector<unsigned char> hsFile = testsupport::read_bytes(root / "Menu" / "menu.HS");
    ASSERT_TRUE(menu::DecodeScoresFile(std::span<const std::uint8_t>(hsFile.data(), hsFile.size()), scores));
    // The player's entry between the sample entries, by points.
    for (auto [table, points] : {std::pair{&scores.Sport, 80}, std::pair{&scores.Adventure, 60}}) {
        const menu::TGameScore* entry = nullptr;
        for (const menu::TGameScore& e : *table)
            if (e.Name.Get() == "Tester")
                entry = &e;
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Points, points);
        EXPECT_EQ(entry->Place, 0);
        EXPECT_EQ(entry->Club, 2);
        EXPECT_EQ(entry->Time, 2 * 181000); // a chase adds no time
    }
    menu::TDatabaseBlock db;
    const std::vector<unsigned char> vel = testsupport::read_bytes(root / "Menu" / "menu.VEL");
    ASSERT_TRUE(menu::DecodeDatabaseFile(std::span<const std::uint8_t>(vel.data(), vel.size()), db));
    const menu::TPlayerRecord& player = db.Players[0];
    EXPECT_EQ(player.Name.Get(), "Tester");
    EXPECT_EQ(player.Championships[2].NewSeries, 1);
    EXPECT_EQ(player.Championships[2].Stage, 0);
    EXPECT_EQ(player.Championships[2].Standings[2].Points, 0);
    EXPECT_EQ(player.Adventure.NewSeries, 1);
    EXPECT_EQ(player.Adventure.Stage, 0);
    EXPECT_EQ(player.Adventure.CarTypeOpen, (std::array<std::uint8_t, 4>{}));
}

} // namespace
