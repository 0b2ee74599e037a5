// The high-score and internet dialogs on the real modules (a copy of the generated Menu
// folder), headless, driven from the application's idle hook one step per pass: the tabs,
// pages and tables the high-score dialog shows, and the internet dialog's question, result
// and exit action.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/finalize.hpp"
#include "menu/datamodule.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/highscore.hpp"
#include "menu/mdlgameinterface.hpp"
#include "menu/mdlscores.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/scorecontrols.hpp"
#include "menu/scorepageeditors.hpp"
#include "menu/soundcalls.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;
namespace fs = std::filesystem;

// One menu manager serves the whole suite, while the application and its forms are rebuilt for
// each test. A test first queues its steps and then opens a dialog; the call returns once a step
// has closed that dialog, so the queue has to be complete beforehand.
class HighScoreDialogs : public ::testing::Test {
public:
    // The order matters: the clock is in place before the manager starts, and the data is copied
    // before SetProgram names the folder that holds it.
    static void SetUpTestSuite()
    {
        plat::set_clock(&s_clock);
        s_dir = std::make_unique<testsupport::ScratchDir>();
        menutest::copy_menu_data(s_dir->path());
        fs::copy(testsupport::product_dir() / "Menu" / "Bitmaps", s_dir->path() / "Bitmaps",
                 fs::copy_options::recursive);
        GameMenuUtils::SetProgram((s_dir->path() / "menu").string(), {});
        menutest::start_manager(s_manager);
    }
    // Undoes the setup from the top down: the manager and the application end first, the
    // finalizers run next, and the folder and clock go last because the others may still use them.
    static void TearDownTestSuite()
    {
        menutest::end_manager_quietly(s_manager);
        gui::FreeApplication();
        dsk::TFinalizationList::Finalize();
        s_dir.reset();
        plat::set_clock(nullptr);
    }
    void SetUp() override
    {
        RegisterScreenClasses();
        gui::Application().CreateForm<gui::TForm>();
        new TData(&gui::Application());
        // The manager outlives each test, so its scores, its exit action and the sound log are put
        // back to a known state here.
        GlobalMenuManager->ScoresModule()->LoadDefaults();
        GlobalMenuManager->GameInterfaceModule()->ExitAction = EA_QUIT;
        sound::Clear();
        gui::Application().OnIdle = [this](bool&) {
            // An empty queue means that a dialog is still open with nothing left to close it.
            // Terminating turns an endless wait into a failed test.
            if (steps.empty()) {
                ADD_FAILURE() << "a dialog waits for a step that is not there";
                gui::Application().Terminate();
                return;
            }
            // The step is copied and removed before it runs. If it opens another modal dialog,
            // this hook can be entered again before the step returns, and must then find the next
            // step at the front.
            const auto step = steps.front();
            steps.pop_front();
            step();
        };
        // Passes the exception on, so that it reaches the test instead of ending in the
        // application.
        gui::Application().OnException = [](std::exception_ptr e) { std::rethrow_exception(e); };
    }
    void TearDown() override
    {
        // Steps left over mean that a dialog closed earlier than the test expected.
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps left";
        gui::FreeApplication();
    }
    static std::string text(TLanguageText id) { return GlobalMenuManager->TranslationModule()->Text(id); }
    template <class T>
    static T* active_as()
    {
        // The cast gives null when another kind of form is active. EXPECT_NE records that but does
        // not stop, so steps that go on to use the form repeat the check with ASSERT_NE.
        auto* f = dynamic_cast<T*>(gui::Application().ActiveForm());
        EXPECT_NE(f, nullptr);
        return f;
    }
    static void click(gui::TControl* c) { gui::Application().ClickControl(c); }

    std::deque<std::function<void()>> steps;
    static inline plat::ManualClock s_clock{1000};
    static inline std::unique_ptr<testsupport::ScratchDir> s_dir;
    static inline std::unique_ptr<TMenuManager> s_manager;
};

TEST_F(HighScoreDialogs, HighScoresOpenOnTheAdventureWithSouthEuropeOnTheRecordsPage)
{
    // The first opening ends on the race records tab. The second shows that this choice is not
    // kept and that the dialog starts on the adventure again.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        steps.push_back([&] {
            auto* d = active_as<TFrmHighscore>();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->BtnTab[0]->Checked());
            EXPECT_TRUE(d->PnPage1->Visible());
            EXPECT_FALSE(d->PnPage5->Visible());
            // The region is already chosen while its page is still hidden, which is why the lap
            // records can open on South Europe in the next step.
            EXPECT_TRUE(d->Pg5Region[2]->Checked());
            EXPECT_FALSE(d->Pg5Region[0]->Checked());
            EXPECT_FALSE(d->BtnCancel->Visible());
            EXPECT_EQ(d->BtnTab[0]->Caption(), text(LT_GT_ADVENTURE));
            // The tabs touch, at the first one's top.
            for (int i = 1; i < 6; ++i) {
                EXPECT_EQ(d->BtnTab[i]->Left(), d->BtnTab[i - 1]->Left() + d->BtnTab[i - 1]->Width()) << i;
                EXPECT_EQ(d->BtnTab[i]->Top(), d->BtnTab[0]->Top()) << i;
            }
            EXPECT_EQ(d->Pg5Region[1]->Left(), d->Pg5Region[0]->Left() + d->Pg5Region[0]->Width());
            // The generated defaults of the adventure's table.
            const TCtrlGameScore& series = *d->GameEditor()->Table();
            EXPECT_EQ(series.ValueLabel(0, CTT_NAME)->Caption(), "Vanessa");
            EXPECT_EQ(series.ValueLabel(0, CTT_SCORE)->Caption(), "150");
            EXPECT_EQ(series.ValueLabel(0, CTT_POSITION)->Caption(), "1");
            EXPECT_EQ(series.ValueLabel(4, CTT_NAME)->Caption(), "Femke");
            // The lap records of South Europe, then its race records, on the same page.
            click(d->BtnTab[4]);
        });
        steps.push_back([&] {
            auto* d = active_as<TFrmHighscore>();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->PnPage5->Visible());
            EXPECT_TRUE(d->Pg5Page1->Visible());
            EXPECT_FALSE(d->PnPage1->Visible());
            // Tabs 4 and 5 share PnPage5, so the page alone does not tell them apart; LapRecords
            // is true for tab 4 and false for tab 5.
            EXPECT_TRUE(d->TrackEditor()->LapRecords());
            EXPECT_EQ(d->TrackEditor()->GetCurrentTab(), TC_SOUTHEUROPE);
            const TRecordGroup& laps = GlobalMenuManager->ScoresModule()->GetLapRecords(TC_SOUTHEUROPE);
            // Entries[0] is a real record only if the group holds at least one.
            ASSERT_GT(laps.Count, 0);
            EXPECT_EQ(d->TrackEditor()->Table()->ValueLabel(0, CTT_NAME)->Caption(), laps.Entries[0].Name.Get());
            click(d->BtnTab[5]);
        });
        steps.push_back([&] {
            auto* d = active_as<TFrmHighscore>();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->PnPage5->Visible());
            EXPECT_FALSE(d->TrackEditor()->LapRecords());
            click(d->BtnOk);
        });
        // Runs the three queued steps inside the dialog's modal loop and returns 1 after the last
        // one clicks OK.
        EXPECT_EQ(ReqAndMessages::ShowHighScores(nullptr), 1);
    }
    // Both openings must have released their editors, so a leak from either one shows here.
    EXPECT_EQ(EditorManager()->Count(), 0);
}

TEST_F(HighScoreDialogs, InternetChoicesEndTheMenuOnlyOnYes)
{
    struct Case {
        const char* name;
        bool productPages;
        std::vector<const char*> answers; // "yes", "no" to each question in turn
        bool ends;                        // the menu ends (the modal loop then gives 2, as it does on every end)
        std::uint8_t action;
    };
    // In the third case the steps pick product pages, click OK, answer No and then Cancel the
    // dialog, so the exit action stays at EA_QUIT and the application is not terminated.
    const Case cases[] = {
        {"downloads, yes", false, {"yes"}, true, EA_DOWNLOAD},
        {"product pages, yes", true, {"yes"}, true, EA_PRODUCTPAGES},
        {"product pages, no, then cancel", true, {"no"}, false, EA_QUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalMenuManager->GameInterfaceModule()->ExitAction = EA_QUIT;
        steps.push_back([&] {
            auto* d = active_as<TFrmInternet>();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->optCheckDownloads->Checked());
            EXPECT_FALSE(d->optVisitProductPages->Checked());
            EXPECT_FALSE(d->BtnHelp->Visible());
            EXPECT_EQ(d->lblDownloadInfo->Caption(), text(LT_MSG_INT_DOWN_INFO));
            if (c.productPages)
                click(d->optVisitProductPages);
        });
        // The click brings up the question, which the next queued step finds as the active form.
        steps.push_back([] { click(active_as<TFrmInternet>()->BtnOk); });
        for (const char* a : c.answers) {
            // The answer is captured by value because the loop variable is gone when the step
            // runs. The case can be held by reference, since its steps run before the outer loop
            // moves on.
            steps.push_back([&c, a] {
                auto* r = active_as<TFrmRequester>();
                ASSERT_NE(r, nullptr);
                EXPECT_EQ(r->TxtContent->Caption(),
                          text(c.productPages ? LT_MSG_VISIT_PRODUCTPAGES : LT_MSG_GETDOWNLOAD));
                click(std::string(a) == "yes" ? r->BtnOk : r->BtnCancel);
            });
        }
        // After No the internet dialog is active again and needs a Cancel of its own to let
        // ShowInternet return.
        if (!c.ends) {
            steps.push_back([] {
                auto* d = active_as<TFrmInternet>();
                ASSERT_NE(d, nullptr);
                EXPECT_FALSE(gui::Application().Terminated());
                click(d->BtnCancel);
            });
        }
        // The result is 2 whether the menu ends or the dialog is cancelled, so the exit action and
        // Terminated are what tell the cases apart.
        EXPECT_EQ(ReqAndMessages::ShowInternet(nullptr), 2);
        EXPECT_EQ(GlobalMenuManager->GameInterfaceModule()->ExitAction, c.action);
        EXPECT_EQ(gui::Application().Terminated(), c.ends);
        // The dialog's own OK sounds after the question's Yes; Cancel after No.
        ASSERT_FALSE(sound::RecordedEffects().empty());
        // SetUp cleared the log before this case, so the last effect belongs to it.
        EXPECT_EQ(sound::RecordedEffects().back(), c.ends ? SNDFX_OK : SNDFX_CANCEL);
        // A case answered with Yes leaves the application terminated, so the next one needs a new
        // application. After the last case, TearDown frees the one built here.
        gui::FreeApplication();
        SetUp();
    }
}

} // namespace
