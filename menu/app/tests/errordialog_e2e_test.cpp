// The real menu program in a copy of the generated product folder, headless, driven by a
// run script: the first start without the intro movie's file raises in the movie screen,
// the error dialog shows, and "S&hutdown" with OK ends the menu with 255 for the launcher,
// the log holding the start note, the entry and the end note.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "plat/profile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

TEST(MenuErrorDialog, AMissingIntroMovieIsLoggedAndShutdownEndsTheMenu)
{
    testsupport::ScratchDir scratch;
    const fs::path product = testsupport::product_dir();
    const fs::path root = fs::canonical(scratch.path()) / "product";
    fs::create_directories(root / "Game" / "Ini");
    fs::copy(product / "Menu", root / "Menu", fs::copy_options::recursive);
    fs::copy_file(product / "Game" / "Ini" / "GAME.INI", root / "Game" / "Ini" / "GAME.INI");
    ASSERT_TRUE(fs::remove(root / "Menu" / "Movies" / "intro.avi"));
    const fs::path script = scratch.path() / "error.txt";
    testsupport::write_text(script, "form TfrmException2\n"
                                    "texts dialog.txt\n"
                                    "click radioCloseApp\n"
                                    "click btnOk\n");
    testsupport::ChildOptions o;
    o.folder = root / "Menu";
    o.program = "./menu";
    o.args = {"/FirstTime"};
    o.set_env = {{"RUZI_HEADLESS", "1"},
                 {"SDL_VIDEODRIVER", "offscreen"},
                 {"MENU_RUN_SCRIPT", script.string()},
                 {"ALSOFT_DRIVERS", "null"}};
    o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    o.stderr_file = scratch.path() / "stderr.txt";
    const testsupport::ChildResult r = testsupport::run_child(o);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string menuIni = (root / "Menu" / "menu.ini").string();
    EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", -1, menuIni.c_str()), 255);
    const std::string texts = testsupport::read_text(scratch.path() / "dialog.txt");
    EXPECT_NE(texts.find("S&hutdown"), std::string::npos) << texts;
    EXPECT_NE(texts.find("&Start up Quorvani Service"), std::string::npos) << texts;
    EXPECT_NE(texts.find("has found an unexpected error."), std::string::npos) << texts;
    const std::string log = testsupport::read_text(root / "Menu" / "menu.log");
    const std::string date = "\\d{8} \\d\\d:\\d\\d:\\d\\d\r\n";
    const std::regex shape(date + "\\*\\* Exception logging started \\*\\* \r\n\r\n" + date +
                           "An error occurred in TQuorExceptionLogger\\.HandleException:[^\r\n]*Unable to locate movie "
                           "file [^\r\n]*!\r\n\r\n" +
                           date + "\\*\\*Destroy: Exception logging ended \\*\\* \r\n\r\n");
    EXPECT_TRUE(std::regex_match(log, shape)) << log;
}

} // namespace
