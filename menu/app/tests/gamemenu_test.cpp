/*
 * Runs the whole menu inside the test process on a scratch copy of its folder and checks how it
 * starts, ends and fails. The trace hook writes each step to a shared log, and the idle hook notes
 * the state of the screens and then ends the loop, so the tests compare these records after the
 * run has returned. The exit code in menu.ini is set to 40 beforehand; finding 255 later proves
 * that the run wrote it. The failing starts damage one file or setting of the copy first and then
 * expect the result 1 with a message on stderr.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "menu/gamemenu.hpp"
#include "menu/menumanager.hpp"
#include "plat/clock.hpp"
#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

// Outside the fixture because free_sample_global is a plain function without access to its
// members; SetUp empties it for each test.
std::vector<std::string> g_log;
void free_sample_global()
{
    g_log.push_back("global freed");
}

// The menu, in one process, on a copy of the generated Menu folder, with a headless
// backend; the loop ends from the idle hook.
class GameMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        plat::set_clock(&clock);
        // Takes the plain files without the program and its shared libraries, since the menu runs
        // inside the test. Subfolders are skipped here, so Movies is copied separately.
        for (const auto& e : fs::directory_iterator(testsupport::product_dir() / "Menu"))
            if (e.is_regular_file() && e.path().filename() != "menu" && e.path().extension() != ".so")
                fs::copy_file(e.path(), dir.path() / e.path().filename());
        fs::copy(testsupport::product_dir() / "Menu" / "Movies", dir.path() / "Movies", fs::copy_options::recursive);
        plat::write_private_profile_string("General", "ExitCode", "40", ini().c_str());
        // The race interface file beside the menu's own.
        fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", dir.path() / "GAME.INI");
        plat::write_private_profile_string("General", "GameInterface", "GAME.INI", ini().c_str());
    }
    // The clock is a member of the fixture, so it must be taken out before the fixture is
    // destroyed.
    void TearDown() override { plat::set_clock(nullptr); }
    std::string ini() const { return (dir.path() / "menu.ini").string(); }

    // Runs the menu up to its first idle pass after any intro movie, notes what is on the screen
    // and ends it. The result is RunGameMenu's own: 0 after a normal run, 1 when the start fails.
    int run(const std::vector<std::string>& params)
    {
        menu::MenuRunOptions o;
        o.backend = [] { return std::make_unique<plat::gui::HeadlessBackend>(); };
        o.trace = [&](const std::string& step) {
            g_log.push_back(step);
            if (step == "data") {
                auto& reg = dsk::TFinalizationList::Instance();
                // The same procedure is handed in twice, by both ways of registering. The expected
                // log has "global freed" once, so the duplicate must not run it again.
                reg.RegisterFinalizeProcedure(free_sample_global);
                reg.AddFinalizeProcedure(free_sample_global);
            }
        };
        o.idle = [&](bool&) {
            auto& app = plat::gui::Application();
            // The first-start flow opens with the intro movie: a key ends it.
            if (app.ActiveForm() && std::string(app.ActiveForm()->ClassName()) == "TfrmIntro2") {
                // Returns without logging or ending anything: the next pass finds the following
                // screen, and the log keeps a single "idle" however long the movie takes to close.
                app.InjectKey(32, true);
                return;
            }
            g_log.push_back("idle");
            title = app.Title();
            // Used only within the idle hook, while the application and its forms exist.
            mainForm = app.MainForm();
            // The main window covers the screen; the flow's first screen (or the dialog it
            // opened) is active above it.
            mainActive = mainForm && mainForm->Width() == 800 && app.ActiveForm() && app.ActiveForm() != mainForm;
            activeForm = app.ActiveForm() ? app.ActiveForm()->ClassName() : "";
            managerBrowsing = menu::GlobalMenuManager && menu::GlobalMenuManager->State() == menu::MS_BROWSING;
            if (menu::GlobalMenuManager) {
                const menu::TFlowMatrix& m = menu::GlobalMenuManager->WizardModule()->FlowMatrix();
                // State name and index in one text, for example "FS_QRESC 0" after a race that was
                // broken off.
                flow = menu::TFlowMatrix::GetStateName(m.GetState()) + " " + std::to_string(m.GetIndex());
            }
            // Ends the loop from inside, so that RunGameMenu goes through its normal shut down and
            // returns.
            app.Terminate();
        };
        return menu::RunGameMenu((dir.path() / "menu").string(), params, o);
    }

    plat::ManualClock clock;
    testsupport::ScratchDir dir;
    std::string title;
    plat::gui::TCustomForm* mainForm = nullptr;
    bool mainActive = false;
    std::string activeForm;
    bool managerBrowsing = false;
    std::string flow;
};

// The start flow by the switches: "/FirstTime" wins over "/Default" and imports nothing;
// "/Default" imports the race result (not finished here: the race was broken off).
TEST_F(GameMenu, StartsAndEndsInOrderWithEachSwitch)
{
    struct Case {
        std::vector<std::string> params;
        const char* flow;
        // The main screen asks the first player's name (after the first-start flow's
        // movie, which a key ends); a broken-off race shows the lose screen first.
        const char* active;
    };
    for (const auto& [params, expectedFlow, active] :
         std::vector<Case>{{{"/FirstTime"}, "FS_FIRSTTIME 1", "TFrmNameEntryNew"},
                           {{"/default"}, "FS_QRESC 0", "TFrmQRResultLoose"},
                           {{"/Default", "/FIRSTTIME"}, "FS_FIRSTTIME 1", "TFrmNameEntryNew"},
                           {{}, "FS_DEFAULT 0", "TFrmNameEntryNew"}}) {
        // SetUp runs once for all four rounds, so whatever a round leaves behind has to be reset
        // here.
        g_log.clear();
        flow.clear();
        // Only the round with both switches has two parameters. The file stays away for the last
        // round too, which starts without a switch.
        if (params.size() == 2)
            fs::remove(dir.path() / "GAME.INI"); // an import would fail
        // The round before left 255 here, which would make the check below pass without a new
        // write.
        plat::write_private_profile_string("General", "ExitCode", "40", ini().c_str());
        EXPECT_EQ(run(params), 0);
        // The order matters: 255 is stored before anything that can fail, the manager goes before
        // the last messages are processed, and the registered globals are freed after both.
        EXPECT_EQ(g_log, (std::vector<std::string>{"exit code 255", "logger", "manager created", "manager started",
                                                   "main window", "data", "idle", "loop ended", "manager destroyed",
                                                   "messages processed", "global freed", "finalized"}));
        EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", 0, ini().c_str()), 255);
        EXPECT_EQ(title, "Velorne Racer");
        EXPECT_TRUE(mainActive);
        EXPECT_EQ(activeForm, active);
        EXPECT_TRUE(managerBrowsing);
        EXPECT_EQ(flow, expectedFlow);
        EXPECT_EQ(menu::GlobalMenuManager, nullptr);
        EXPECT_FALSE(dsk::TFinalizationList::HasInstance());
    }
}

// The first start asks the first player's name; Cancel asks whether to leave, and Yes
// ends the menu with the code that starts nothing.
TEST_F(GameMenu, CancellingTheFirstNameAndConfirmingEndsTheMenu)
{
    // One step for each idle pass, because the requester can only be found once the click on
    // Cancel has been handled.
    std::vector<std::function<void()>> steps = {
        [] {
            auto& app = plat::gui::Application();
            ASSERT_STREQ(app.ActiveForm()->ClassName(), "TFrmNameEntryNew");
            app.ClickControl(dynamic_cast<plat::gui::TControl*>(app.ActiveForm()->FindComponent("BtnCancel")));
        },
        [] {
            auto& app = plat::gui::Application();
            ASSERT_STREQ(app.ActiveForm()->ClassName(), "TFrmRequester");
            app.ClickControl(dynamic_cast<plat::gui::TControl*>(app.ActiveForm()->FindComponent("BtnOk")));
        },
    };
    std::size_t next = 0;
    bool leftOver = false;
    menu::MenuRunOptions o;
    o.backend = [] { return std::make_unique<plat::gui::HeadlessBackend>(); };
    // Has its own hook instead of run(), whose hook would terminate the menu at the first pass and
    // hide whether the dialogs end it.
    o.idle = [&](bool&) {
        if (next < steps.size()) {
            steps[next++]();
            return;
        }
        leftOver = true; // the menu should have ended by itself
        plat::gui::Application().Terminate();
    };
    EXPECT_EQ(menu::RunGameMenu((dir.path() / "menu").string(), {}, o), 0);
    // Fewer steps would mean that the menu ended before the question was confirmed.
    EXPECT_EQ(next, steps.size());
    EXPECT_FALSE(leftOver);
    EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", 0, ini().c_str()), 255);
}

TEST_F(GameMenu, AMissingTextEndsTheStartAfterTheShutDown)
{
    std::string text = testsupport::read_text(dir.path() / "Language.ini");
    // The search starts at the section's heading, so the same key in an earlier section is left
    // alone.
    const auto at = text.find("\r\nLT_OK=", text.find("[Text_EN]"));
    ASSERT_NE(at, std::string::npos);
    // Cuts from the line break before the key up to the one after its value: "A\r\nLT_OK=x\r\nB"
    // becomes "A\r\nB", with no empty line left.
    text.erase(at, text.find("\r\n", at + 2) - at);
    testsupport::write_text(dir.path() / "Language.ini", text);

    testing::internal::CaptureStderr();
    EXPECT_EQ(run({}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        err.find("\"" + (dir.path() / "Language.ini").string() + "\", [Text_EN], Identifier \"LT_OK\" does not exist!"),
        std::string::npos)
        << err;
    // The start breaks off after the manager was created, so its start, the window and the data
    // are absent. "global freed" is absent too, as the procedure is registered at "data". The
    // error is shown last, when everything is already shut down.
    EXPECT_EQ(g_log, (std::vector<std::string>{"exit code 255", "logger", "manager created", "manager destroyed",
                                               "messages processed", "finalized", "error shown"}));
    EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", 0, ini().c_str()), 255);
}

TEST_F(GameMenu, ACatalogueWithoutAClubKeyStopsTheStart)
{
    std::string text = testsupport::read_text(dir.path() / "GameMenu.ini");
    const auto at = text.find("\r\n3=CB_");
    ASSERT_NE(at, std::string::npos);
    // Removes the whole line, so the key itself is absent and not just empty.
    text.erase(at, text.find("\r\n", at + 2) - at);
    testsupport::write_text(dir.path() / "GameMenu.ini", text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("GameMenu.ini\", [CLUBS], Identifier \"3\" does not exist!"), std::string::npos) << err;
    EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", 0, ini().c_str()), 255);
}

TEST_F(GameMenu, AMissingResourceContainerStopsTheStart)
{
    // Names a container that is not in the copied folder; the message repeats the name as it
    // stands in the ini file.
    plat::write_private_profile_string("General", "Resource0", "GONE.img", ini().c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Datafile \"GONE.img\" not found."), std::string::npos) << err;
    // Even a start that fails this way leaves 255 in place of the 40 from SetUp.
    EXPECT_EQ(plat::get_private_profile_int("General", "ExitCode", 0, ini().c_str()), 255);
}

} // namespace
