// The real menu program in a copy of the generated product folder, headless, driven by a
// run script to the internet dialog: downloads and Yes end the menu with 50 for the
// launcher, product pages and Yes with 60; No to the question keeps the dialog open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "menu_copy.hpp"
#include "plat/profile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

TEST(MenuInternet, YesEndsTheMenuWithTheChosenResult)
{
    struct Case {
        const char* name;
        const char* choose; // script lines on the internet dialog before OK
        const char* answer; // script lines on the question
        int exitCode;
    };
    const Case cases[] = {
        {"downloads", "", "click BtnOk\n", 50},
        {"product pages", "click optVisitProductPages\n", "click BtnOk\n", 60},
        // No keeps the dialog: Cancel there, then the main screen's quit.
        {"product pages, no", "click optVisitProductPages\n",
         "click BtnCancel\nform TFrmInternet\nclick BtnCancel\nform TFrmMainWindow\nclick BtnQuit\n"
         "form TFrmRequester\nclick BtnOk\n",
         255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir scratch;
        const fs::path root = menutest::copy_menu_product(scratch);
        const fs::path script = scratch.path() / "internet.txt";
        testsupport::write_text(script, std::string("form TFrmNameEntryNew\ntext Tester\nkey RETURN\n"
                                                    "form TFrmMainWindow\nclick BtnInternet\nform TFrmInternet\n") +
                                            c.choose + "click BtnOk\nform TFrmRequester\n" + c.answer);
        const testsupport::ChildOptions o = menutest::headless_menu(root, script, scratch.path() / "stderr.txt");
        const testsupport::ChildResult r = testsupport::run_child(o);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(r.stderr_text, "");
        const std::string menuIni = (root / "Menu" / "menu.ini").string();
        EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", -1, menuIni.c_str()), c.exitCode);
    }
}

} // namespace
