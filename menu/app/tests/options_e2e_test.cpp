// The real menu program in a copy of the generated product folder, headless, driven by a
// run script through the options: the keyboard settings' turbo key, the music slider and
// the particles. The saved database holds them, and the race hand-off of that database
// writes them into GAME.INI.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "menu/dbfiles.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/mdlgameinterface.hpp"
#include "menu/menumanager.hpp"
#include "menu_copy.hpp"
#include "menufolder.hpp"
#include "plat/profile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

// Works in two stages joined by menu.VEL: a child process runs the menu and saves its settings
// there, then this process starts the menu's manager on the same folder and exports the race. The
// child has to end first, as both the checks and the export rest on the file it leaves.
TEST(MenuOptions, RunScriptSettingsReachTheDatabaseAndTheRaceHandOff)
{
    testsupport::ScratchDir scratch;
    const fs::path root = menutest::copy_menu_product(scratch);
    // With the copied database gone, the menu.VEL decoded below can only be one the child wrote,
    // and the script can begin at the name entry.
    fs::remove(root / "Menu" / "menu.VEL");
    const fs::path script = scratch.path() / "options.txt";
    // Keys follow the click they belong to: T goes to the turbo button just clicked, HOME takes
    // the clicked slider to its low end, which is the 0 checked below. The texts are taken before
    // BtnOk, while the keyboard form still shows.
    testsupport::write_text(script, "form TFrmNameEntryNew\n"
                                    "text Tester\n"
                                    "key RETURN\n"
                                    "form TFrmMainWindow\n"
                                    "click BtnOption\n"
                                    "form TFrmOptions\n"
                                    "click btnControlSettings\n"
                                    "form TFrmOptionsKeyboard\n"
                                    "click btnTurbo\n"
                                    "key T\n"
                                    "texts keyboard.txt\n"
                                    "click BtnOk\n"
                                    "form TFrmOptions\n"
                                    "click btnSound\n"
                                    "click sliMusicVolume\n"
                                    "key HOME\n"
                                    "click btnGameSpeed\n"
                                    "click chkHideParticles\n"
                                    "shot speed.png\n"
                                    "click BtnOk\n"
                                    "form TFrmMainWindow\n"
                                    "click BtnQuit\n"
                                    "form TFrmRequester\n"
                                    "key RETURN\n");
    const testsupport::ChildOptions o = menutest::headless_menu(root, script, scratch.path() / "stderr.txt");
    const testsupport::ChildResult r = testsupport::run_child(o);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "");

    // The turbo button shows its new key.
    const std::string keyboard = testsupport::read_text(scratch.path() / "keyboard.txt");
    // The tabs on both sides make the match exact: a caption that merely starts with T, such as
    // TAB, would fail.
    EXPECT_NE(keyboard.find("btnTurbo\tT\t"), std::string::npos) << keyboard;

    const std::vector<unsigned char> vel = testsupport::read_bytes(root / "Menu" / "menu.VEL");
    menu::TDatabaseBlock block;
    // A failed decode ends the test here, so the fields below are read only from a decoded block.
    ASSERT_TRUE(menu::DecodeDatabaseFile(std::span<const std::uint8_t>(vel.data(), vel.size()), block));
    EXPECT_EQ(block.Players[0].MusicVolume, 0);
    EXPECT_EQ(block.Globals.NoParticles, 1);

    // The race hand-off of that database.
    const fs::path oldDir = fs::current_path();
    // The export runs inside the test process, so the current folder and the program path are set
    // to the copy before the manager starts, and put back once it has stopped.
    testsupport::enter_folder(root / "Menu");
    menu::GameMenuUtils::SetProgram((root / "Menu" / "menu").string(), {});
    std::unique_ptr<menu::TMenuManager> manager;
    menutest::start_manager(manager);
    manager->GameInterfaceModule()->ExportRace();
    menutest::stop_manager(manager);
    plat::gui::FreeApplication();
    menu::GameMenuUtils::SetProgram("/proc/self/exe", {});
    testsupport::enter_folder(oldDir);
    const std::string ini = (root / "Game" / "Ini" / "GAME.INI").string();
    // The default tells an absent key from an empty or zero value.
    auto value = [&](const char* section, const char* key) {
        return plat::get_private_profile_string(section, key, "<missing>", ini.c_str());
    };
    EXPECT_EQ(value("InputKeyBinds", "Turbo"), "KB_T");
    EXPECT_EQ(value("Sound", "MusicVolume"), "0");
    // The sense turns round on the way: NoParticles 1 in the database becomes particles 0 here.
    EXPECT_EQ(value("GFX OPTIONS", "particles"), "0");
}

} // namespace
