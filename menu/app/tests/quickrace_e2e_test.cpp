// The real menu program in a copy of the generated product folder, headless, driven by a
// run script through a time trial: the name on the first start, the quick race on the
// main screen, the time trial, a track and a car by their arrows, the controls overview's
// OK. The menu ends for the race with the race set-up in GAME.INI.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "menu_copy.hpp"
#include "plat/profile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

TEST(MenuQuickRace, TimeTrialByRunScriptEndsTheMenuForTheRace)
{
    testsupport::ScratchDir scratch;
    const fs::path root = menutest::copy_menu_product(scratch);
    const fs::path script = scratch.path() / "timetrial.txt";
    testsupport::write_text(script, "form TFrmNameEntryNew\n"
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
                                    "click BtnTrackPrev\n"
                                    "texts track.txt\n"
                                    "click BtnNext\n"
                                    "form TFrmQRSelectCar\n"
                                    "click BtnCarPrev\n"
                                    "shot car.png\n"
                                    "click BtnNext\n"
                                    "form TFrmShowControls\n"
                                    "click BtnOk\n");
    const testsupport::ChildOptions o = menutest::headless_menu(root, script, scratch.path() / "stderr.txt");
    const testsupport::ChildResult r = testsupport::run_child(o);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "");
    const std::string menuIni = (root / "Menu" / "menu.ini").string();
    EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", -1, menuIni.c_str()), 40);

    // A time trial on the third track of the first region, with the second car.
    const std::string game = (root / "Game" / "Ini" / "GAME.INI").string();
    const auto value = [&](const char* section, const char* key) {
        return plat::get_private_profile_string(section, key, "-", game.c_str());
    };
    EXPECT_EQ(value("OPTIONS", "RaceMode"), "2");
    EXPECT_EQ(value("OPTIONS", "GameType"), "0");
    EXPECT_EQ(value("OPTIONS", "ghostcar"), "1");
    const int laps = plat::get_private_profile_int("TWEAK", "QR_TIMETRIAL_NR_LAPS", -1, menuIni.c_str());
    EXPECT_EQ(plat::get_private_profile_int("OPTIONS", "Nrlaps", -1, game.c_str()), laps);
    // No racers: the game reads none (the file's older lines stay, unread).
    EXPECT_EQ(value("OPTIONS", "NrOpponents"), "0");
    EXPECT_EQ(value("ETAPPE", "Etappe"), "6"); // the western region's tracks 0, 3, 6, ...
    const std::string texts = testsupport::read_text(scratch.path() / "track.txt");
    EXPECT_NE(texts.find("lblTrackName\tSeaside\t"), std::string::npos) << texts; // track 6
    EXPECT_TRUE(fs::exists(scratch.path() / "car.png"));
}

} // namespace
