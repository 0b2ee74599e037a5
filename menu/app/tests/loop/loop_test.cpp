// The product loop end to end: the real zorer in a copy of the product's layout runs a
// test build of the menu (the real start-up, two test screens that a test copy of
// menu.ini lists) and a stand-in game. The first-start flow's screen hands a race over
// (exit code 40), the launcher runs the game, which writes a won race, and the menu
// started with "/Default" shows the first screen of the flow after a won quick race,
// which ends the menu (exit code 255) and with it the launcher.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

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

TEST(ProductLoop, FirstStartRaceAndTheWonRacesFlow)
{
    testsupport::ScratchDir dir;
    const fs::path root = fs::canonical(dir.path());
    const fs::path product = testsupport::product_dir();
    fs::copy_file(product / "App.Ini", root / "App.Ini");
    install(ZORER_EXE, root / "zorer");
    fs::create_directories(root / "Menu");
    for (const auto& e : fs::directory_iterator(product / "Menu"))
        if (e.is_regular_file() && e.path().filename() != "menu")
            fs::copy_file(e.path(), root / "Menu" / e.path().filename());
    install(TEST_MENU_EXE, root / "Menu" / "menu");
    fs::create_directories(root / "Game" / "Ini");
    fs::copy_file(product / "Game" / "Ini" / "GAME.INI", root / "Game" / "Ini" / "GAME.INI");
    install(STUB_GAME_EXE, root / "Game" / "ruzi");

    // The test screens: the first-start flow races at once, the won quick race's flow
    // reports where it stands.
    const std::string menuIni = (root / "Menu" / "menu.ini").string();
    ASSERT_TRUE(plat::write_private_profile_string("FS_FIRSTTIME", "0", "TTestRaceScreen", menuIni.c_str()));
    ASSERT_TRUE(plat::write_private_profile_string("FS_QRWIN", "0", "TTestFlowScreen", menuIni.c_str()));

    const std::string zorer = (root / "zorer").string();
    const char* argv[] = {"zorer", nullptr};
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("RUZI_HEADLESS", "1", 1);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, zorer.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(testsupport::read_text(root / "runs.txt"), "menu /FirstTime\nruzi\nmenu /Default\n");
    ASSERT_TRUE(fs::exists(root / "Menu" / "flow.txt"));
    EXPECT_EQ(testsupport::read_text(root / "Menu" / "flow.txt"), "FS_QRWIN 0\n");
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
    // The database the first run saved.
    EXPECT_TRUE(fs::exists(root / "Menu" / "menu.VEL"));
}

} // namespace
