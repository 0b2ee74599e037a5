// The product loop end to end: the real zorer in a copy of the product runs the real
// menu, driven by a run script, and a stand-in game. The first start plays the intro,
// takes the first name and sets up a quick race from the main screen (exit code 40);
// the launcher runs the game, which writes a won race; the menu started with "/Default"
// shows the won race's screen of the flow after a won quick race, whose quit ends the
// menu (exit code 255) and with it the launcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

#include "launcher_run.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ProductLoop, FirstStartRaceAndTheWonRacesFlow)
{
    testsupport::ScratchDir dir;
    const fs::path root = fs::canonical(dir.path()) / "product";
    const fs::path product = testsupport::product_dir();
    fs::create_directories(root / "Game" / "Ini");
    fs::copy_file(product / "App.Ini", root / "App.Ini");
    fs::copy_file(product / "zorer", root / "zorer");
    fs::copy(product / "Menu", root / "Menu", fs::copy_options::recursive);
    fs::copy_file(product / "Game" / "Ini" / "GAME.INI", root / "Game" / "Ini" / "GAME.INI");
    fs::copy_file(STUB_GAME_EXE, root / "Game" / "ruzi");
    fs::permissions(root / "Game" / "ruzi", fs::perms::owner_all);
    const std::string menuIni = (root / "Menu" / "menu.ini").string();

    const fs::path script = dir.path() / "menu.txt";
    testsupport::write_text(script, "form TfrmIntro2\n"
                                    "key SPACE\n"
                                    "form TFrmNameEntryNew\n"
                                    "text Tester\n"
                                    "key RETURN\n"
                                    "form TFrmMainWindow\n"
                                    "click BtnNext\n"
                                    "form TFrmQRSelectType\n"
                                    "click BtnNext\n"
                                    "form TFrmQRSelectDifficulty\n"
                                    "click BtnNext\n"
                                    "form TFrmQRSelectTrack\n"
                                    "click BtnNext\n"
                                    "form TFrmQRSelectCar\n"
                                    "click BtnNext\n"
                                    "form TFrmShowControls\n"
                                    "click BtnOk\n"
                                    "run\n"
                                    "form TFrmQRResultWin\n"
                                    "texts won.txt\n"
                                    "quit\n");
    const int code = looptest::run_launcher(root, script);
    ASSERT_NE(code, -1);
    EXPECT_EQ(code, 0);

    // Two starts of the menu and one race between them.
    EXPECT_EQ(testsupport::read_text(script.string() + ".starts"), "2\n");
    EXPECT_EQ(testsupport::read_text(root / "runs.txt"), "ruzi\n");
    EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", -1, menuIni.c_str()), 255);
    // The game found the set-up the menu wrote: a quick race on the first track, not
    // finished yet.
    const std::string setup = (root / "Game" / "setup.ini").string();
    ASSERT_TRUE(fs::exists(setup));
    EXPECT_EQ(plat::get_private_profile_string("PLAYER", "finished", "", setup.c_str()), "0");
    EXPECT_EQ(plat::get_private_profile_string("OPTIONS", "GameType", "", setup.c_str()), "0");
    EXPECT_EQ(plat::get_private_profile_string("OPTIONS", "RaceMode", "", setup.c_str()), "0");
    EXPECT_EQ(plat::get_private_profile_string("OPTIONS", "NrOpponents", "", setup.c_str()), "4");
    EXPECT_EQ(plat::get_private_profile_string("ETAPPE", "Etappe", "", setup.c_str()), "0");
    EXPECT_EQ(plat::get_private_profile_string("OPTIONS", "Difficulty", "", setup.c_str()), "1");
    // The won race's screen after the return, and the database the first run saved.
    EXPECT_NE(testsupport::read_text(dir.path() / "won.txt").find("TxtContent\tYou won the race!\t"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(root / "Menu" / "menu.VEL"));
}

} // namespace
