// The real menu program in a copy of the generated product folder, headless, driven by a
// run script: the first start without the intro movie's file raises in the movie screen,
// the error dialog shows (its "&Details >>" push button and its round choices drawn, the
// details shown by a click where the button shows), and "S&hutdown" with OK ends the menu
// with 255 for the launcher, the log holding the start note, the entry and the end note.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "menu_copy.hpp"
#include "plat/canvas.hpp"
#include "plat/profile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

// The screen rectangle of a control in a texts file of the run script (empty when the
// control is not listed).
plat::PixRect rect_of(const std::string& texts, const std::string& name)
{
    plat::PixRect r;
    std::istringstream in(texts);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + "\t", 0) == 0) {
            const std::size_t tab = line.find('\t', name.size() + 1);
            std::sscanf(line.c_str() + tab + 1, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
        }
    return r;
}

TEST(MenuErrorDialog, AMissingIntroMovieIsLoggedAndShutdownEndsTheMenu)
{
    testsupport::ScratchDir scratch;
    const fs::path root = menutest::copy_menu_product(scratch);
    ASSERT_TRUE(fs::remove(root / "Menu" / "Movies" / "intro.avi"));
    const fs::path script = scratch.path() / "error.txt";
    testsupport::write_text(script, "form TfrmException2\n"
                                    "texts dialog.txt\n"
                                    "shot dialog.png\n"
                                    "click btnDetails\n"
                                    "texts details.txt\n"
                                    "click radioCloseApp\n"
                                    "click btnOk\n");
    const testsupport::ChildOptions o =
        menutest::headless_menu(root, script, scratch.path() / "stderr.txt", {"/FirstTime"});
    const testsupport::ChildResult r = testsupport::run_child(o);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string menuIni = (root / "Menu" / "menu.ini").string();
    EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", -1, menuIni.c_str()), 255);
    const std::string texts = testsupport::read_text(scratch.path() / "dialog.txt");
    EXPECT_NE(texts.find("S&hutdown"), std::string::npos) << texts;
    EXPECT_NE(texts.find("&Start up Quorvani Service"), std::string::npos) << texts;
    EXPECT_NE(texts.find("has found an unexpected error."), std::string::npos) << texts;

    // The details button shows: a raised face (a highlight along its top edge over the
    // face colour) with its caption's black pixels in the middle.
    plat::PixelBuffer shot;
    ASSERT_TRUE(plat::LoadPng((scratch.path() / "dialog.png").string(), shot));
    const plat::PixRect details = rect_of(texts, "btnDetails");
    ASSERT_GT(details.Width(), 20) << texts;
    const plat::PixelView v = shot.View();
    int caption = 0, highlight = 0;
    for (int y = details.top; y < details.bottom; ++y)
        for (int x = details.left; x < details.right; ++x) {
            const std::uint32_t c = v.ColorAt(x, y) & 0xFFFFFF;
            caption += c == 0 && x > details.left + 4 && x < details.right - 4 && y > details.top + 3 &&
                       y < details.bottom - 3;
            highlight += c == 0xFFFFFF && y <= details.top + 1;
        }
    EXPECT_GT(caption, 40) << "no caption drawn on the details button";
    EXPECT_GT(highlight, details.Width() / 2) << "no raised face";
    // The choices are round: the corner of the mark's square is the dialog's face, its
    // middle the dark dot of the checked choice.
    const plat::PixRect service = rect_of(texts, "radioService");
    const int cy = (service.top + service.bottom) / 2;
    EXPECT_EQ(v.ColorAt(service.left, cy - 6) & 0xFFFFFF, 0xC0C0C0u) << "a square mark";
    EXPECT_EQ(v.ColorAt(service.left + 6, cy) & 0xFFFFFF, 0u) << "no dot";
    // A click where the button shows opens the details: the text in the memo, the button gone.
    const std::string details2 = testsupport::read_text(scratch.path() / "details.txt");
    EXPECT_NE(details2.find("memoMsg\t"), std::string::npos) << details2;
    EXPECT_NE(details2.find("Unable to locate movie file"), std::string::npos) << details2;
    EXPECT_EQ(details2.find("btnDetails\t"), std::string::npos) << details2;
    const std::string log = testsupport::read_text(root / "Menu" / "menu.log");
    const std::string date = "\\d{8} \\d\\d:\\d\\d:\\d\\d\r\n";
    const std::regex shape(date + "\\*\\* Exception logging started \\*\\* \r\n\r\n" + date +
                           "An error occurred in TQuorExceptionLogger\\.HandleException:[^\r\n]*Unable to locate movie "
                           "file [^\r\n]*!\r\n\r\n" +
                           date + "\\*\\*Destroy: Exception logging ended \\*\\* \r\n\r\n");
    EXPECT_TRUE(std::regex_match(log, shape)) << log;
}

} // namespace
