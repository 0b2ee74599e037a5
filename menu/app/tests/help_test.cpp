// The menu's Help through the desktop's own opener (xdg-open on a desktop without a named
// environment) with a browser stand-in registered for HTML: the browser gets the screen's
// own topic, and while it starts (it stays for seconds, as a browser's first start does,
// and the opener waits for it) the menu paints and takes clicks; a browser that fails makes
// the menu say that no program could open the help.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "menu/dbfiles.hpp"
#include "menu/gamemenu.hpp"
#include "menu/gdibutton.hpp"
#include "menu/quormessages.hpp"
#include "plat/profile.hpp"
#include "testsupport/scoped_env.hpp"
#include "testsupport/testsupport.hpp"

#include "menu_folder.hpp"

namespace {

namespace fs = std::filesystem;
namespace gui = plat::gui;
using Clock = std::chrono::steady_clock;

// Left press and release at the control's middle, as the mouse gives them.
void click(gui::TApplication& app, const gui::TControl* c)
{
    const gui::TPoint p = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
    for (auto kind : {gui::GuiEvent::MouseMove, gui::GuiEvent::MouseDown, gui::GuiEvent::MouseUp}) {
        gui::GuiEvent e;
        e.kind = kind;
        e.x = p.x;
        e.y = p.y;
        app.PostEvent(e);
    }
}

// The canvas's pixels of a control.
std::vector<std::uint32_t> pixels_of(gui::TApplication& app, const gui::TControl* c)
{
    const gui::TPoint p = c->ClientToScreen({0, 0});
    std::vector<std::uint32_t> out;
    for (int y = p.y; y < p.y + c->Height(); ++y)
        for (int x = p.x; x < p.x + c->Width(); ++x)
            out.push_back(app.Screen().View().ColorAt(x, y));
    return out;
}

TEST(MenuHelp, TheScreensOwnTopicOpensWhileTheMenuPaintsAndTakesClicks)
{
    testsupport::ScratchDir dir;
    // The menu's folder is the current one, as the launcher starts it; the desktop's
    // files lie in a folder of their own.
    const fs::path menuDir = fs::canonical(dir.path());
    const fs::path root = menuDir / "desktop";
    menutest::copy_menu_with_one_player(menuDir);

    // The browser: notes what it was given, then stays until told to close (10 s at most);
    // told before it starts, it fails.
    const fs::path args = root / "browser-args.txt", closeNow = root / "close", ended = root / "browser-ended";
    fs::create_directories(root / "bin");
    testsupport::write_text(
        root / "bin" / "browser",
        "#!/bin/sh\necho \"$#|$1\" > \"" + args.string() + "\"\n" + "if [ -e \"" + closeNow.string() +
            "\" ]; then touch \"" + ended.string() + "\"; exit 1; fi\n" + "i=0\nwhile [ ! -e \"" + closeNow.string() +
            "\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n" + "touch \"" + ended.string() + "\"\n");
    fs::permissions(root / "bin" / "browser", fs::perms::owner_all);
    // Registered as the desktop's program for HTML.
    fs::create_directories(root / "share" / "applications");
    testsupport::write_text(root / "share" / "applications" / "helpview.desktop",
                            "[Desktop Entry]\nType=Application\nName=Help viewer\nExec=" +
                                (root / "bin" / "browser").string() + " %u\nMimeType=text/html;\n");
    fs::create_directories(root / "config");
    testsupport::write_text(root / "config" / "mimeapps.list", "[Default Applications]\ntext/html=helpview.desktop\n");
    testsupport::ScopedEnv env;
    env.set("XDG_CURRENT_DESKTOP", "X-Generic");
    env.set("DISPLAY", ":99"); // the opener looks only whether there is one; the menu is headless
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("XDG_DATA_HOME", (root / "share").c_str());
    env.set("XDG_DATA_DIRS", (root / "none").c_str());
    env.set("XDG_CONFIG_HOME", (root / "config").c_str());
    env.set("XDG_CONFIG_DIRS", (root / "none").c_str());
    env.set("BROWSER", nullptr);
    env.set("DESKTOP_SESSION", nullptr);
    env.set("MENU_RUN_SCRIPT", nullptr);

    // First a browser that starts and stays; then one that fails at once, after which the
    // opener ends with its failure and the menu says that no program could open the help.
    for (const bool browserFails : {false, true}) {
        SCOPED_TRACE(browserFails ? "the browser fails" : "the browser stays");
        for (const fs::path& f : {args, closeNow, ended})
            fs::remove(f);
        if (browserFails)
            testsupport::write_text(closeNow, "");
        std::vector<std::string> messages;
        menu::SetQuorMessageShower([&](const std::string&, const std::string& text, unsigned) {
            messages.push_back(text);
            return 1;
        });
        enum class Step { Main, HelpClicked, ClickedWhileBrowsing, Closing } step = Step::Main;
        bool repainted = false, checked = false, browserRanAfterClick = false;
        std::vector<std::uint32_t> before; // the radio button's pixels before the click
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        std::string failure;
        menu::MenuRunOptions o;
        o.backend = [] { return std::make_unique<gui::HeadlessBackend>(); };
        o.idle = [&](bool&) {
            auto& app = gui::Application();
            if (Clock::now() > deadline) {
                failure = "timed out";
                app.Terminate();
                return;
            }
            gui::TCustomForm* form = app.InputForm();
            if (!form || std::string(form->ClassName()) != "TFrmMainWindow")
                return;
            auto* radio = dynamic_cast<menu::TGDIRadioButton*>(form->FindComponent("BtnRadio3"));
            auto* help = dynamic_cast<gui::TControl*>(form->FindComponent("BtnHelp"));
            if (!radio || !help) {
                failure = "no BtnRadio3 or BtnHelp on the main screen";
                app.Terminate();
                return;
            }
            switch (step) {
            case Step::Main:
                click(app, help);
                step = browserFails ? Step::Closing : Step::HelpClicked;
                return;
            case Step::HelpClicked:
                // The browser started: a click on the main screen while it runs.
                if (!fs::exists(args))
                    return;
                if (fs::exists(ended)) {
                    failure = "the menu took no click while the browser ran";
                    app.Terminate();
                    return;
                }
                app.PaintScreen();
                before = pixels_of(app, radio);
                click(app, radio);
                step = Step::ClickedWhileBrowsing;
                return;
            case Step::ClickedWhileBrowsing:
                if (!app.InvalidScreen().Empty())
                    return; // painted at the next pass of the loop
                checked = radio->Checked();
                repainted = pixels_of(app, radio) != before;
                browserRanAfterClick = !fs::exists(ended);
                testsupport::write_text(closeNow, "");
                step = Step::Closing;
                return;
            case Step::Closing:
                // The opener ends with the browser; the menu polls it and stays as it is, or
                // (the browser failed) says so.
                if (fs::exists(ended) && (!browserFails || !messages.empty()))
                    app.Terminate();
                return;
            }
        };
        EXPECT_EQ(menu::RunGameMenu((menuDir / "menu").string(), {}, o), 0);
        menu::SetQuorMessageShower(nullptr);
        EXPECT_EQ(failure, "");
        if (!browserFails) {
            EXPECT_TRUE(checked) << "the click on the third kind of game did not choose it";
            EXPECT_TRUE(repainted) << "the screen did not show the click";
            EXPECT_TRUE(browserRanAfterClick) << "the click was taken only after the browser ended";
            EXPECT_EQ(messages, std::vector<std::string>{});
        }

        // The browser was given one page, and that page shows the main screen's topic.
        const std::string given = testsupport::read_text(args);
        ASSERT_EQ(given.rfind("1|", 0), 0u) << given;
        const fs::path page = given.substr(2, given.find('\n') - 2);
        ASSERT_TRUE(fs::is_regular_file(page)) << given;
        const std::string html = testsupport::read_text(page);
        EXPECT_NE(html.find("<h1>The main screen</h1>"), std::string::npos) << page << "\n" << html.substr(0, 400);
        // The box names that page, to open by hand.
        if (browserFails) {
            EXPECT_EQ(messages, std::vector<std::string>{"No program could open the help page \"" + page.string() +
                                                         "\". Open it with a web browser to read the help."});
        }
    }
}

} // namespace
