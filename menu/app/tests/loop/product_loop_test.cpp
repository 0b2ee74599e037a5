// The product's loop end to end: the real zorer in a copy of the generated product folder
// starts the real menu, which plays the intro, takes the first player's name and sets up
// a time trial (a chosen track and car, the controls overview confirmed); the real ruzi
// drives it to the finish; the menu, started again with "/Default", shows the won race,
// then the high-score dialog shows the lap record on the raced track's region, and leaving
// the menu ends the launcher.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "menu/dbfiles.hpp"
#include "plat/canvas.hpp"
#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

#include "../targa_pixel.hpp"
#include "launcher_run.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(ProductLoop, QuickRaceFromTheMenuThroughTheGameAndBack)
{
    testsupport::ScratchDir dir;
    const fs::path root = fs::canonical(dir.path()) / "product";
    ASSERT_NO_FATAL_FAILURE(looptest::copy_product(root));
    const std::string menuIni = (root / "Menu" / "menu.ini").string();
    // One lap for the time trial.
    ASSERT_TRUE(plat::write_private_profile_string("TWEAK", "QR_TIMETRIAL_NR_LAPS", "1", menuIni.c_str()));

    const fs::path menuScript = dir.path() / "menu.txt";
    testsupport::write_text(menuScript, "form TfrmIntro2\n"
                                        "key SPACE\n"
                                        "form TFrmNameEntryNew\n"
                                        "text Tester\n"
                                        "key RETURN\n"
                                        "form TFrmMainWindow\n"
                                        "click BtnRadio1\n"
                                        "click BtnNext\n"
                                        "form TFrmQRSelectType\n"
                                        "click BtnRadio3\n"
                                        "click BtnNext\n"
                                        "form TFrmQRSelectTrack\n"
                                        "click BtnTrackPrev\n"
                                        "click BtnNext\n"
                                        "form TFrmQRSelectCar\n"
                                        "click BtnCarPrev\n"
                                        "click BtnNext\n"
                                        "form TFrmShowControls\n"
                                        "click BtnOk\n"
                                        "run\n"
                                        "form TFrmQRResultWin\n"
                                        "texts win.txt\n"
                                        "shot win.png\n"
                                        "click BtnNext\n"
                                        "form TFrmMainWindow\n"
                                        "click BtnHighScore\n"
                                        "form TFrmHighscore\n"
                                        "click BtnTab5\n"
                                        "click Pg5Region1\n"
                                        "texts records.txt\n"
                                        "click BtnOk\n"
                                        "form TFrmMainWindow\n"
                                        "click BtnQuit\n"
                                        "form TFrmRequester\n"
                                        "click BtnOk\n");
    const fs::path gameScript = dir.path() / "ruzi.txt";
    // The game's pictures are not looked at: its 3D device draws nothing.
    testsupport::write_text(gameScript,
                            "draw_3d off\nframe_ms 50\ndrive\nkey 150000 13 down\nkey 150300 13 up\nquit 4000\n");

    const int code = looptest::run_launcher(root, menuScript, gameScript);
    ASSERT_NE(code, -1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", -1, menuIni.c_str()), 255);

    // The race the game drove: a finished time trial of one lap on the western region's
    // second track.
    const std::string game = (root / "Game" / "Ini" / "GAME.INI").string();
    EXPECT_EQ(plat::get_private_profile_string("OPTIONS", "RaceMode", "", game.c_str()), "2");
    EXPECT_EQ(plat::get_private_profile_string("ETAPPE", "Etappe", "", game.c_str()), "3");
    ASSERT_EQ(plat::get_private_profile_string("PLAYER", "finished", "", game.c_str()), "1");
    const int bestLap = plat::get_private_profile_int("PLAYER", "lap_1_time", -1, game.c_str());
    EXPECT_GT(bestLap, 0);

    // The won race on the screen: its text and the winner's picture over the background.
    ASSERT_TRUE(fs::exists(dir.path() / "win.txt"));
    const std::string texts = testsupport::read_text(dir.path() / "win.txt");
    EXPECT_NE(texts.find("TxtContent\tYou won the race!\t"), std::string::npos) << texts;
    plat::PixelBuffer shot;
    ASSERT_TRUE(plat::LoadPng((dir.path() / "win.png").string(), shot));
    const std::uint32_t winner =
        menutest::picture_pixel(testsupport::product_dir() / "Menu" / "Bitmaps" / "Chaw8.tga", 150, 100);
    const std::uint32_t background =
        menutest::picture_pixel(testsupport::product_dir() / "Menu" / "Bitmaps" / "BgQual.tga", 400, 280);
    const std::uint32_t seen = shot.View().ColorAt(400, 280);
    for (int s = 0; s < 24; s += 8) {
        const int w = int((winner >> s) & 0xFF), b = int((background >> s) & 0xFF), v = int((seen >> s) & 0xFF);
        EXPECT_NEAR(v, (w * 128 + b * 127) / 255, 3) << "channel " << s / 8 << std::hex << " seen " << seen;
    }

    // The lap record by the player on the raced track.
    menu::TScoresBlock scores;
    const std::vector<unsigned char> hs = testsupport::read_bytes(root / "Menu" / "menu.HS");
    ASSERT_TRUE(menu::DecodeScoresFile(std::span<const std::uint8_t>(hs.data(), hs.size()), scores));
    bool found = false;
    for (const menu::TRecordGroup& g : scores.LapRecords)
        for (std::size_t i = 0; i < g.Count && i < g.Entries.size(); ++i)
            if (g.Entries[i].Track == 3) {
                found = true;
                EXPECT_EQ(g.Entries[i].Name.Get(), "Tester");
                EXPECT_EQ(g.Entries[i].Time, bestLap);
            }
    EXPECT_TRUE(found);

    // The high-score dialog's lap records of the raced track's region list the player and
    // the lap as minutes, seconds and hundredths, on one row of the table; the class tabs
    // read as the classes do on the quick race's screens.
    ASSERT_TRUE(fs::exists(dir.path() / "records.txt"));
    const std::string records = testsupport::read_text(dir.path() / "records.txt");
    char lap[16];
    std::snprintf(lap, sizeof lap, "%02d:%02d:%02d", bestLap / 60000, bestLap / 1000 % 60, bestLap / 10 % 100);
    const auto rowTop = [&](const std::string& caption) {
        const std::size_t at = records.find("\t" + caption + "\t");
        if (at == std::string::npos)
            return -1;
        const std::size_t comma = records.find(',', at + caption.size() + 2);
        return std::stoi(records.substr(comma + 1));
    };
    EXPECT_GE(rowTop("Tester"), 0) << records;
    EXPECT_EQ(rowTop(lap), rowTop("Tester")) << lap << "\n" << records;
    EXPECT_EQ(rowTop("Dunes"), rowTop("Tester")) << records; // track 3
    for (const char* tab : {"BtnTab2\tStandard\t", "BtnTab3\tATV\t", "BtnTab4\tSport\t", "BtnTab5\tLap records\t"})
        EXPECT_NE(records.find(tab), std::string::npos) << tab << "\n" << records;
}

// A quick race left before its end: the menu, started again, says so on a screen that is
// the first of its way on, so it offers no Previous (pressed, it found no way back and
// stopped the menu with an error box); its Next leads on to the main screen.
TEST(ProductLoop, AfterARaceLeftBeforeItsEndTheScreenLeadsOnToTheMainScreen)
{
    testsupport::ScratchDir dir;
    const fs::path root = fs::canonical(dir.path()) / "product";
    ASSERT_NO_FATAL_FAILURE(looptest::copy_product(root));

    const fs::path menuScript = dir.path() / "menu.txt";
    testsupport::write_text(menuScript, "form TfrmIntro2\n"
                                        "key SPACE\n"
                                        "form TFrmNameEntryNew\n"
                                        "text Tester\n"
                                        "key RETURN\n"
                                        "form TFrmMainWindow\n"
                                        "click BtnRadio1\n"
                                        "click BtnNext\n"
                                        "form TFrmQRSelectType\n"
                                        "click BtnRadio3\n"
                                        "click BtnNext\n"
                                        "form TFrmQRSelectTrack\n"
                                        "click BtnNext\n"
                                        "form TFrmQRSelectCar\n"
                                        "click BtnNext\n"
                                        "form TFrmShowControls\n"
                                        "click BtnOk\n"
                                        "run\n"
                                        "form TFrmQRResultLoose\n"
                                        "texts loose.txt\n"
                                        "click BtnNext\n"
                                        "form TFrmMainWindow\n"
                                        "texts main.txt\n"
                                        "click BtnQuit\n"
                                        "form TFrmRequester\n"
                                        "click BtnOk\n");
    const fs::path gameScript = dir.path() / "ruzi.txt";
    // Escape, then Y to leave the race, long before the finish.
    testsupport::write_text(gameScript, "draw_3d off\nframe_ms 50\ndrive\nkey 2000 27 down\nkey 2100 27 up\n"
                                        "key 3000 89 down\nkey 3100 89 up\nquit 8000\n");

    const int code = looptest::run_launcher(root, menuScript, gameScript);
    ASSERT_NE(code, -1);
    EXPECT_EQ(code, 0);
    const std::string game = (root / "Game" / "Ini" / "GAME.INI").string();
    ASSERT_EQ(plat::get_private_profile_string("PLAYER", "finished", "", game.c_str()), "0");

    ASSERT_TRUE(fs::exists(dir.path() / "loose.txt"));
    const std::string loose = testsupport::read_text(dir.path() / "loose.txt");
    EXPECT_NE(loose.find("TxtContent\tThe race was not finished.\t"), std::string::npos) << loose;
    EXPECT_EQ(loose.find("BtnPrevious\t"), std::string::npos) << loose;
    EXPECT_NE(loose.find("BtnNext\tNext\t"), std::string::npos) << loose;
    ASSERT_TRUE(fs::exists(dir.path() / "main.txt"));
    EXPECT_NE(testsupport::read_text(dir.path() / "main.txt").find("Choose the kind of game you want to play."),
              std::string::npos);
}

} // namespace
