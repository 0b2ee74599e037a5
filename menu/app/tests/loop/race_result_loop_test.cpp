// A race against the computer's racers end to end: the real zorer in a copy of the
// generated product folder starts the real menu, which sets up the first stage of a
// standard championship (one lap, every place qualifies, no police) by run script; the
// real ruzi drives it to the finish against the four rival clubs' racers; the menu, started
// again with "/Default", shows the race's result table. Each row of that table is the
// player or a racer in the order of the places the game wrote into GAME.INI, with the
// time the game wrote for it; the standings then credit each club its place's points.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

#include "launcher_run.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// One row of the result table as the GAME.INI of the race gives it.
struct ResultRow {
    std::string name;
    int place = -1;
    int time = 0;
};

// Minutes, seconds and hundredths, as the result table shows a time.
std::string lap_time(int ms)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", ms / 60000 % 60, ms / 1000 % 60, ms % 1000 / 10);
    return text;
}

// The top of the control that shows `text` in a screen's texts file ("name\ttext\tleft,top,
// ..." lines), or -1.
int top_of(const std::string& texts, const std::string& text)
{
    const std::size_t at = texts.find("\t" + text + "\t");
    if (at == std::string::npos)
        return -1;
    const std::size_t comma = texts.find(',', at + text.size() + 2);
    return comma == std::string::npos ? -1 : std::stoi(texts.substr(comma + 1));
}

TEST(RaceResultLoop, TheResultTableShowsThePlacesAndTimesTheRaceWrote)
{
    testsupport::ScratchDir dir;
    const fs::path root = fs::canonical(dir.path()) / "product";
    ASSERT_NO_FATAL_FAILURE(looptest::copy_product(root));

    // Every class's championship cut to two one-lap stages that any finishing place
    // qualifies for (place below 5), without police.
    const std::string catalogue = (root / "Menu" / "GameMenu.ini").string();
    std::string text = testsupport::read_text(catalogue);
    const std::size_t from = text.find("[CHAMPIONSHIP]");
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = text.find("\r\n[", from);
    ASSERT_NE(to, std::string::npos);
    text = text.substr(0, from) +
           "[CHAMPIONSHIP]\r\n"
           "0=0,1,0,QR_NORMAL,5,5,5,0,0,0\r\n1=1,1,0,QR_NORMAL,5,5,5,0,0,0\r\n"
           "2=3,1,0,QR_NORMAL,5,5,5,0,0,0\r\n3=4,1,0,QR_NORMAL,5,5,5,0,0,0\r\n"
           "4=6,1,0,QR_NORMAL,5,5,5,0,0,0\r\n5=7,1,0,QR_NORMAL,5,5,5,0,0,0\r\n" +
           text.substr(to + 2);
    testsupport::write_text(catalogue, text);

    const fs::path menuScript = dir.path() / "menu.txt";
    testsupport::write_text(menuScript, "form TfrmIntro2\nkey SPACE\n"
                                        "form TFrmNameEntryNew\ntext Tester\nkey RETURN\n"
                                        "form TFrmMainWindow\nclick BtnRadio2\nclick BtnNext\n"
                                        "form TFrmCHSelectType\nclick BtnRadio1\nclick BtnNext\n"
                                        "form TFrmCHSelectClub\nclick BtnRadio3\nclick BtnNext\n"
                                        "form TFrmRequester\nclick BtnOk\n"
                                        "form TfrmIntro2\nkey SPACE\n"
                                        "form TFrmCHSelectDifficulty\nclick BtnNext\n"
                                        "form TFrmCHShowTrack\nclick BtnNext\n"
                                        "form TFrmCHGarage\nclick BtnNext\n"
                                        "form TFrmShowControls\nclick BtnOk\n"
                                        "run\n"
                                        "form TFrmCHResultQualified\nclick BtnNext\n"
                                        "form TFrmCHResults\ntexts results.txt\nclick BtnNext\n"
                                        "form TFrmCHResultRanking\ntexts ranking.txt\nclick BtnNext\n"
                                        "form TFrmMainWindow\nclick BtnQuit\n"
                                        "form TFrmRequester\nclick BtnOk\n");
    const fs::path gameScript = dir.path() / "ruzi.txt";
    // Return every five seconds of the script's clock from 60 s on: the race takes no
    // notice of it, the finish ends at the first press after it. The game's pictures are not
    // looked at: its 3D device draws nothing.
    std::string drive = "draw_3d off\nframe_ms 50\ndrive\n";
    for (int at = 60000; at <= 150000; at += 5000)
        drive += "key " + std::to_string(at) + " 13 down\nkey " + std::to_string(at + 300) + " 13 up\n";
    testsupport::write_text(gameScript, drive + "quit 4000\n");

    const int code = looptest::run_launcher(root, menuScript, gameScript);
    ASSERT_NE(code, -1);
    EXPECT_EQ(code, 0);

    // The race the game wrote: the player finished, four racers of the rival clubs.
    const std::string game = (root / "Game" / "Ini" / "GAME.INI").string();
    const auto value = [&](const char* section, const std::string& key) {
        return plat::get_private_profile_string(section, key.c_str(), "", game.c_str());
    };
    ASSERT_EQ(value("PLAYER", "finished"), "1");
    ASSERT_EQ(value("OPTIONS", "NrOpponents"), "4");
    EXPECT_EQ(value("OPTIONS", "GameType"), "1");
    EXPECT_EQ(value("OPTIONS", "Nrlaps"), "1");
    const std::string language = (root / "Menu" / "Language.ini").string();
    const char* const clubs[] = {"USA", "JAPAN", "RUSSIA", "GERMANY", "ENGLAND", "FRANCE", "ITALY", "HOLLAND"};
    std::vector<ResultRow> rows;
    rows.push_back({"Tester", std::stoi(value("PLAYER", "Position")), std::stoi(value("PLAYER", "TrackTime"))});
    std::vector<int> places = {rows[0].place};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string line = value("RACERS", std::to_string(i));
        int car = -1, place = -1, time = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%d", &car, &place, &time), 3) << line;
        EXPECT_GT(time, 0) << "the game's result, not the set-up line: " << line;
        const int club = std::stoi(value("RACERS", "country0" + std::to_string(i)));
        ASSERT_TRUE(club >= 0 && club < 8) << club;
        EXPECT_NE(club, 2) << "the player's own club races no racer";
        const std::string name = plat::get_private_profile_string(
            "Text_EN", (std::string("LT_CB_") + clubs[club]).c_str(), "", language.c_str());
        ASSERT_FALSE(name.empty()) << clubs[club];
        rows.push_back({name, place, time});
        places.push_back(place);
    }
    // Every place once.
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<int>{0, 1, 2, 3, 4}));

    // The result table on the screen: a row per place, top to bottom, each with its name
    // and its time on the same line.
    ASSERT_TRUE(fs::exists(dir.path() / "results.txt"));
    const std::string texts = testsupport::read_text(dir.path() / "results.txt");
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ResultRow& a, const ResultRow& b) { return a.place < b.place; });
    int last = -1;
    for (const ResultRow& row : rows) {
        SCOPED_TRACE(row.name);
        const int top = top_of(texts, row.name);
        ASSERT_GE(top, 0) << texts;
        EXPECT_GT(top, last) << "the rows in the order of the places\n" << texts;
        EXPECT_EQ(top_of(texts, lap_time(row.time)), top) << lap_time(row.time) << "\n" << texts;
        last = top;
    }

    // The standings after the stage: the first three places earned their clubs 30, 25
    // and 15 points, each on the row of the club that drove to that place.
    ASSERT_TRUE(fs::exists(dir.path() / "ranking.txt"));
    const std::string ranking = testsupport::read_text(dir.path() / "ranking.txt");
    const char* const points[] = {"30", "25", "15"};
    for (int place = 0; place < 3; ++place) {
        const ResultRow& row = rows[static_cast<std::size_t>(place)];
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.place, place);
        const int top = top_of(ranking, row.name);
        ASSERT_GE(top, 0) << ranking;
        EXPECT_EQ(top_of(ranking, points[place]), top) << ranking;
    }
}

} // namespace
