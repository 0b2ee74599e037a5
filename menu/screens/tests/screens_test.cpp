// The base screens, the main screen and the player dialogs on the real modules (a copy of
// the generated Menu folder), headless: what the screen and the forms show, what the
// player database holds after a dialog, the sounds played. Modal dialogs are driven from
// the application's idle hook, one step per pass.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/datetime.hpp"
#include "desktop/finalize.hpp"
#include "menu/datamodule.hpp"
#include "menu/dialogs.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/mainwindow.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/mdlwizard.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/soundcalls.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "plat/window.hpp"
#include "testsupport/testsupport.hpp"
#include "testwizard.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;
namespace fs = std::filesystem;

std::string text(TLanguageText id)
{
    return GlobalMenuManager->TranslationModule()->Text(id);
}

// A test shows a screen, queues the steps that will work the dialogs, and then makes the call that
// opens the first one. That call blocks until the steps have closed the dialog, so the checks
// after it see the finished state. The manager and the folder serve the whole suite; application,
// forms and database contents are set up anew for each test.
class Screens : public ::testing::Test {
public:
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
    static void TearDownTestSuite()
    {
        // The manager ends before the application and the finalizers, and the scratch folder goes
        // after all of them.
        menutest::end_manager_quietly(s_manager);
        gui::FreeApplication();
        dsk::TFinalizationList::Finalize();
        s_dir.reset();
        plat::set_clock(nullptr);
    }
    void SetUp() override
    {
        RegisterScreenClasses();
        for (const char* name :
             {"TFrmQRSelectType", "TFrmQRSelectDifficulty", "TFrmQRSelectTrack", "TFrmQRSelectCar", "TFrmRace"})
            gui::Application().RegisterFormClass(name, [](gui::TComponent* o) { return new menutest::TestWizard(o); });
        // The main form (closing it would end the application), then the data module.
        gui::Application().CreateForm<gui::TForm>();
        new TData(&gui::Application());
        db().ResetDatabase();
        // The quick-race flow for every slot (the game type outlives a reset).
        for (auto& player : db().Block().Players)
            player.GameType = 0;
        // Mode 1 is the state after a first start has got its name; the first-start test goes back
        // to 0 by itself.
        db().SetFlowMode(1);
        matrix().SetFlowAndIndex(FS_DEFAULT, 0);
        // Last of the data setup, so that the recorded effects begin with the test's own clicks.
        sound::Clear();
        auto& app = gui::Application();
        app.OnIdle = [this](bool&) {
            auto& a = gui::Application();
            // A modal loop with no step left would not end, so the missing step is reported and
            // the loop is stopped.
            if (steps.empty()) {
                ADD_FAILURE() << "a dialog waits for a step that is not there";
                a.Terminate();
                return;
            }
            // Taken off the queue before it runs, since a step that opens another dialog comes
            // back here from the inner loop and needs the following step.
            const auto step = steps.front();
            steps.pop_front();
            step();
        };
        // Passes an exception on to whoever started the message loop, so that it reaches the test
        // and is not swallowed.
        app.OnException = [](std::exception_ptr e) { std::rethrow_exception(e); };
    }
    void TearDown() override
    {
        // Steps left over mean that fewer dialogs came up, or that they closed earlier, than the
        // test planned.
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps left";
        gui::FreeApplication();
    }

    static TDatabaseModule& db() { return *GlobalMenuManager->DatabaseModule(); }
    static TFlowMatrix& matrix() { return GlobalMenuManager->WizardModule()->FlowMatrix(); }
    static gui::TCustomForm* active() { return gui::Application().ActiveForm(); }
    template <class T>
    static T* active_as()
    {
        // Null after a failed cast, with the real class name in the message; steps check for it
        // before they use the form.
        auto* f = dynamic_cast<T*>(active());
        EXPECT_NE(f, nullptr) << (active() ? active()->ClassName() : "no form");
        return f;
    }
    // The active form's control of that name, clicked at its centre.
    static void click(const std::string& name)
    {
        // With a dialog open the active form is the dialog, not the screen beneath. The messages
        // are not pumped here, so outside a dialog the caller does it.
        gui::TCustomForm* f = active();
        ASSERT_NE(f, nullptr);
        auto* c = dynamic_cast<gui::TControl*>(f->FindComponent(name));
        ASSERT_NE(c, nullptr) << name << " on " << f->ClassName();
        gui::Application().ClickControl(c);
    }
    static void key(int vk)
    {
        gui::Application().InjectKey(vk, true);
        gui::Application().InjectKey(vk, false);
    }
    // The requester's text, then a click on one of its buttons.
    void answer(const std::string& expectedText, const char* button)
    {
        // Captured by value, as the step runs after this call has returned. Of the button just the
        // pointer is copied, so it has to be a literal or live as long.
        steps.push_back([=] {
            auto* r = active_as<TFrmRequester>();
            if (r) {
                EXPECT_EQ(r->TxtContent->Caption(), expectedText);
            }
            click(button);
        });
    }
    // Slot first here, name first in NewPlayer. The date is a day number, so adding 1 to it means
    // one day later.
    static void add_player(int slot, const std::string& name, double date) { db().NewPlayer(name, slot, date); }
    static std::uint32_t screen(int x, int y) { return gui::Application().Screen().View().ColorAt(x, y); }
    static void paint()
    {
        // The whole screen is invalidated first, so that the colours read afterwards come from a
        // complete repaint.
        gui::Application().InvalidateScreen({0, 0, gui::kScreenWidth, gui::kScreenHeight});
        gui::Application().PaintScreen();
    }
    // Shows the flow's screen at that index (a TestWizard after the first).
    static TBaseFrmWizard* show_screen(int index)
    {
        // The result is null when the shown form is no TBaseFrmWizard. The call moves the flow, so
        // a screen pointer from an earlier call may be dangling afterwards.
        matrix().SetFlowAndIndex(FS_DEFAULT, index);
        matrix().ShowWizard();
        gui::Application().ProcessMessages();
        return dynamic_cast<TBaseFrmWizard*>(matrix().ShownWizard());
    }

    std::deque<std::function<void()>> steps;
    static inline plat::ManualClock s_clock{1000};
    static inline std::unique_ptr<testsupport::ScratchDir> s_dir;
    static inline std::unique_ptr<TMenuManager> s_manager;
};

TEST_F(Screens, DataGivesTheSharedDefinitionsTheirPictures)
{
    TData* data = Data();
    ASSERT_NE(data, nullptr);
    // Sizes from the "0" pictures, the radio captions from x 35.
    EXPECT_EQ(data->Definition("gdfBtnRadioT1")->Width(), 320);
    EXPECT_EQ(data->Definition("gdfBtnRadioT1")->CaptionRect().Rect(), (plat::PixRect{35, 0, 320, 36}));
    EXPECT_EQ(data->Definition("gdfBlackImage")->Width(), 800);
    // The factor with which the cover darkens the screen behind a dialog; the test of the failing
    // dialog relies on it.
    EXPECT_EQ(data->Definition("gdfBlackImage")->TranslucencyFactor(), 240);
    EXPECT_EQ(data->Definition("gdfBtnControlKeyNormal")->Height(), 30);
    EXPECT_FALSE(data->Definition("gdfBtnQuit")->Translucent());
    EXPECT_FALSE(data->Definition("gdfBtnControlKeyUp")->GetGraphic(gbsDisabled).Empty());
    struct Case {
        int kind;
        const char* name;
    };
    // The ends of each run are tried: 1 to 4 are the keys, 5 to 8 the joystick directions, 9 the
    // joystick's neutral picture. Values outside, such as -1 and 12, fall back to the normal key,
    // as 0 does.
    const Case kinds[] = {{0, "gdfBtnControlKeyNormal"}, {12, "gdfBtnControlKeyNormal"}, {-1, "gdfBtnControlKeyNormal"},
                          {1, "gdfBtnControlKeyLeft"},   {4, "gdfBtnControlKeyDown"},    {5, "gdfBtnControlJoyLeft"},
                          {8, "gdfBtnControlJoyDown"},   {9, "gdfBtnControlJoyNormal"}};
    // Pointers are compared: the lookup must hand out the shared definition itself, not an equal
    // one.
    for (const Case& c : kinds)
        EXPECT_EQ(data->GetControlKeyDefinition(c.kind), data->Definition(c.name)) << c.kind;
    std::unique_ptr<TTarga> picture;
    // A picture that cannot be found still gives an object, an empty one, so callers test Empty
    // and not null. The next load reuses the same pointer.
    TData::PreLoadImage(picture, "NoSuchPicture");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->Empty());
    TData::PreLoadImage(picture, "WMe");
    EXPECT_EQ(picture->Width(), 500);
}

TEST_F(Screens, LayoutOfTheBaseScreensAndDialogs)
{
    TBaseFrmWizard* w = show_screen(1);
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* what;
        gui::TControl* c;
        int left, top;
    };
    const int W = 800, H = 600;
    // Positions are worked out from the buttons' own sizes, so other bitmaps do not break the
    // test. Quit and Next fill the right corners, Help and Previous stand directly to their left,
    // and Previous takes its top from the height of Next.
    const Case cases[] = {
        {"quit", w->BtnQuit, W - w->BtnQuit->Width(), 0},
        {"help", w->BtnHelp, W - w->BtnQuit->Width() - w->BtnHelp->Width(), 0},
        {"next", w->BtnNext, W - w->BtnNext->Width(), H - w->BtnNext->Height()},
        {"previous", w->BtnPrevious, W - w->BtnNext->Width() - w->BtnPrevious->Width(), H - w->BtnNext->Height()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.c->Left(), c.left) << c.what;
        EXPECT_EQ(c.c->Top(), c.top) << c.what;
    }
    // Index 0 is the main screen. The flow leaves the former one here, so w is not used any more.
    auto* main = dynamic_cast<TFrmMainWindow*>(show_screen(0));
    ASSERT_NE(main, nullptr);
    int left = 0;
    // The bottom row runs from the left edge with gaps of 2 and ends at 596: if the first button
    // were 100 wide, the second would start at 102.
    for (TGDIButton* b : {main->BtnOption, main->BtnPlayerList, main->BtnInternet, main->BtnHighScore}) {
        EXPECT_EQ(b->Left(), left) << b->Name();
        EXPECT_EQ(b->Top() + b->Height(), H - 4) << b->Name();
        left = b->Left() + b->Width() + 2;
    }
    EXPECT_FALSE(main->BtnPrevious->Visible());
    // Dialogs: the requester's buttons stand 30 from the right and 20 from the bottom.
    steps.push_back([&] {
        auto* r = active_as<TFrmRequester>();
        // A failed assertion leaves just this step. The dialog stays open, and the idle hook then
        // finds the queue empty and ends the application.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Left(), (W - r->Width()) / 2);
        EXPECT_EQ(r->BtnCancel->Left(), r->Width() - r->BtnCancel->Width() - 30);
        EXPECT_EQ(r->BtnCancel->Top(), r->Height() - r->BtnCancel->Height() - 20);
        EXPECT_EQ(r->BtnOk->Left(), r->BtnCancel->Left() - 20 - r->BtnOk->Width());
        click("BtnCancel");
    });
    // 2 is the answer for a cancelled dialog, 1 the one for a confirmed dialog.
    EXPECT_EQ(ReqAndMessages::AskRestart(main), 2);
    steps.push_back([&] {
        auto* d = active_as<TFrmNameEntryDlg>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->BtnCancel->Left(), d->Width() - d->BtnCancel->Width() - 16);
        EXPECT_EQ(d->BtnCancel->Top(), d->Height() - d->BtnCancel->Height() - 16);
        // The two buttons touch here, while the requester keeps 20 between them.
        EXPECT_EQ(d->BtnOk->Left(), d->BtnCancel->Left() - d->BtnOk->Width());
        EXPECT_TRUE(d->EditBox->Focused());
        click("BtnCancel");
    });
    // Filled beforehand to show that cancelling empties the name and does not merely leave it
    // alone.
    std::string name = "unchanged";
    EXPECT_EQ(ReqAndMessages::AskPlayerName(main, name), 2);
    EXPECT_EQ(name, "");
}

TEST_F(Screens, LeavingScreensFollowsTheFlow)
{
    // The last screen's Next shows nothing more.
    TBaseFrmWizard* last = show_screen(5);
    ASSERT_NE(last, nullptr);
    // Index 5 is the end of the flow. One form fewer means that the closed screen is gone and no
    // other was created, and the index stays where it was.
    const std::size_t forms = gui::Application().Forms().size();
    last->CloseNext();
    gui::Application().ProcessMessages();
    EXPECT_EQ(gui::Application().Forms().size(), forms - 1);
    EXPECT_EQ(matrix().GetIndex(), 5);
    // Next moves on, the old screen goes after the new one shows.
    TBaseFrmWizard* second = show_screen(1);
    click("BtnNext");
    gui::Application().ProcessMessages();
    EXPECT_EQ(matrix().GetIndex(), 2);
    // The old pointer is compared but not followed. As both forms exist for a moment, the new one
    // cannot have got the old one's address.
    EXPECT_NE(matrix().ShownWizard(), second);
    click("BtnPrevious");
    gui::Application().ProcessMessages();
    EXPECT_EQ(matrix().GetIndex(), 1);
    // One effect for Next and one for Previous. The direct CloseNext above clicked no button and
    // so adds none.
    EXPECT_EQ(sound::RecordedEffects(), (std::vector<TSndEffect>{SNDFX_OK, SNDFX_CANCEL}));
    // Before the race screen Next reads "Race!".
    TBaseFrmWizard* beforeRace = show_screen(4);
    EXPECT_EQ(beforeRace->BtnNext->Caption(), text(LT_RACE));
    // The caption depends on what comes next: from index 4 the race screen at 5 follows, from
    // index 3 an ordinary one.
    EXPECT_EQ(show_screen(3)->BtnNext->Caption(), text(LT_NEXT));
    // Closing without a result is an assertion.
    TBaseFrmWizard* w = show_screen(2);
    // Result 0 stands for a form closed without Next, Previous or Quit having set a direction. The
    // assertion's text is matched letter by letter.
    w->SetWizardResult(0);
    EXPECT_NE(testsupport::raised_text<dsk::EAssertionFailed>([&] {
                  w->FormClose();
              }).find("Could bnot handle unknown wizard control state!"),
              std::string::npos);
    // The controls overview with the setting off opens nothing.
    db().GetShowControls() = 0;
    // The call returns 1 as if the overview had been confirmed. No step is queued, so a dialog
    // opening after all would also fail in the idle hook.
    const std::size_t before = gui::Application().Forms().size();
    EXPECT_EQ(ReqAndMessages::ShowControlsAtStart(w), 1);
    EXPECT_EQ(gui::Application().Forms().size(), before);
}

TEST_F(Screens, QuitAsksAndActsOnTheAnswer)
{
    // On the flow's first screen: the exit question; No stays.
    TBaseFrmWizard* first = show_screen(0);
    // Queued before the click, because the question blocks inside the click or the message pass
    // after it.
    answer(text(LT_MSG_EXIT), "BtnCancel");
    click("BtnQuit");
    gui::Application().ProcessMessages();
    EXPECT_FALSE(gui::Application().Terminated());
    EXPECT_EQ(matrix().ShownWizard(), first);
    EXPECT_FALSE(first->BlackImage->Visible());

    // Later: the quit dialog; Cancel stays with the cover gone.
    TBaseFrmWizard* later = show_screen(2);
    steps.push_back([&] {
        auto* q = active_as<TFrmReqQuit>();
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(later->BlackImage->Visible());
        // The first choice is preset, so the plain OK further down means a restart of the flow.
        EXPECT_TRUE(q->BtnRadio1->Checked());
        EXPECT_FALSE(q->BtnRadio2->Checked());
        click("BtnCancel");
    });
    click("BtnQuit");
    gui::Application().ProcessMessages();
    EXPECT_FALSE(later->BlackImage->Visible());
    EXPECT_EQ(matrix().ShownWizard(), later);
    // OK at once restarts the flow: the old screen is freed.
    steps.push_back([] { click("BtnOk"); });
    click("BtnQuit");
    gui::Application().ProcessMessages();
    EXPECT_EQ(matrix().GetIndex(), 0);
    EXPECT_NE(dynamic_cast<TFrmMainWindow*>(matrix().ShownWizard()), nullptr);
    // The screen is looked up by its address alone, since the object may no longer exist.
    const auto& forms = gui::Application().Forms();
    EXPECT_EQ(std::find(forms.begin(), forms.end(), later), forms.end());
    // Three rounds of two clicks: Quit and No, Quit and Cancel, Quit and OK. Quit sounds like a
    // cancel, which makes five cancels before the one OK.
    EXPECT_EQ(sound::RecordedEffects(), (std::vector<TSndEffect>{SNDFX_CANCEL, SNDFX_CANCEL, SNDFX_CANCEL, SNDFX_CANCEL,
                                                                 SNDFX_CANCEL, SNDFX_OK}));
    // The second choice quits.
    show_screen(3);
    // The radio click's messages are worked off before OK is clicked, so that the dialog closes
    // with the second choice.
    steps.push_back([] {
        click("BtnRadio2");
        gui::Application().ProcessMessages();
        click("BtnOk");
    });
    click("BtnQuit");
    gui::Application().ProcessMessages();
    EXPECT_TRUE(gui::Application().Terminated());
}

// An exception out of the modal loop must not leave the screen dark: the cover has to go on that
// way as well as on a normal close.
TEST_F(Screens, TheCoverGoesAlsoWhenADialogFails)
{
    TBaseFrmWizard* w = show_screen(1);
    paint();
    // Read before the dialog opens, after a full paint, and used twice: as the upper bound while
    // the cover is up and as the exact colour afterwards.
    const std::uint32_t bright = screen(400, 300);
    steps.push_back([&] {
        EXPECT_TRUE(w->BlackImage->Visible());
        paint();
        // Black at alpha 160, then factor 240: the screen beneath darkens.
        EXPECT_LT(screen(5, 300) & 0xFF, bright & 0xFF);
        // Thrown from the idle hook, passed on by OnException and so carried through the dialog's
        // loop into AskExit and out to the test.
        throw std::runtime_error("the dialog fails");
    });
    EXPECT_THROW(ReqAndMessages::AskExit(w), std::runtime_error);
    EXPECT_FALSE(w->BlackImage->Visible());
    paint();
    EXPECT_EQ(screen(400, 300), bright);
}

TEST_F(Screens, FirstStartAsksTheNameOverTheDarkenedScreen)
{
    // Mode 0 is what makes the game menu ask for a name; SetUp had set 1.
    db().SetFlowMode(0);
    auto* game = gui::Application().CreateForm<TfrmGameMenu>();
    steps.push_back([] {
        auto* d = active_as<TFrmNameEntryNew>();
        ASSERT_NE(d, nullptr);
        auto* main = dynamic_cast<TFrmMainWindow*>(matrix().ShownWizard());
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->BlackImage->Visible());
        EXPECT_EQ(d->TxtContent->Caption(), text(LT_MSG_FIRSTPLAYER));
        EXPECT_TRUE(d->EditBox->Focused());
        gui::Application().InjectText("Tester");
        key(plat::VK_RETURN);
    });
    // Show does not return before the name question is answered, so the step above runs inside
    // this call and the checks below see the player already stored.
    game->Show();
    auto* main = dynamic_cast<TFrmMainWindow*>(matrix().ShownWizard());
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->BlackImage->Visible());
    TPlayerRecord r;
    // The name lands in slot 0, which is no longer free, becomes the current player, and the flow
    // mode goes from 0 to 1.
    db().GetPlayerRecord(0, r);
    EXPECT_EQ(r.Name.Get(), "Tester");
    EXPECT_EQ(r.Free, 0);
    EXPECT_EQ(db().GetCurrentPlayerIndex(), 0);
    EXPECT_EQ(db().GetFlowMode(), 1);
    EXPECT_TRUE(main->BtnRadio1->Checked());
    EXPECT_EQ(main->TxtInfo->Caption(), text(LT_INF_GT_QUICKRACE));
    // A radio click: the game type and the info text at once.
    gui::Application().ClickControl(main->BtnRadio3);
    gui::Application().ProcessMessages();
    // Buttons count from 1 and game types from 0, so the third button gives type 2.
    EXPECT_EQ(db().GetGameType(), 2);
    EXPECT_EQ(main->TxtInfo->Caption(), text(LT_INF_GT_ADVENTURE));
    EXPECT_TRUE(main->BtnRadio3->Checked());
    EXPECT_FALSE(main->BtnRadio1->Checked());
    // The music is the first call recorded, ahead of the effects, and starts at the volume held in
    // the database.
    EXPECT_EQ(sound::Recorded().front(), (sound::Call{"PlayMusic", SNDCB_NORMAL, db().GetMusicVolume()}));
    EXPECT_EQ(sound::RecordedEffects(), (std::vector<TSndEffect>{SNDFX_OK, SNDFX_RADIO}));
}

TEST_F(Screens, NameEntryEdgeCases)
{
    TBaseFrmWizard* w = show_screen(1);
    // Enter in an empty field: the no-name message once, the dialog stays; then a name of
    // ten typed characters keeps eight.
    steps.push_back([] { key(plat::VK_RETURN); });
    // Enter opens this message from within the step before it, so the answer runs in the inner
    // loop. Once it is closed, the next step finds the name dialog still open.
    answer(text(LT_MSG_NONAME), "BtnOk");
    steps.push_back([] {
        auto* d = active_as<TFrmNameEntryDlg>();
        ASSERT_NE(d, nullptr);
        gui::Application().InjectText("ABCDEFGHIJ");
        key(plat::VK_RETURN);
    });
    std::string name;
    EXPECT_EQ(ReqAndMessages::AskPlayerName(w, name), 1);
    EXPECT_EQ(name, "ABCDEFGH");
    // The first-player entry: Cancel asks; No keeps it, Yes cancels with an empty name.
    steps.push_back([] {
        // The typed text must not come back: after the confirmed exit the name is empty, although
        // the variable still held ABCDEFGH from the call before.
        gui::Application().InjectText("Bob");
        click("BtnCancel");
    });
    answer(text(LT_MSG_EXIT), "BtnCancel");
    // The dialog is still open after the No, and its Quit button leads to the same question as
    // Cancel.
    steps.push_back([] { click("BtnQuit"); });
    answer(text(LT_MSG_EXIT), "BtnOk");
    EXPECT_EQ(ReqAndMessages::AskFirstPlayerName(w, name), 2);
    EXPECT_EQ(name, "");
}

// A click on any control of the name dialog that takes no input (its texts, its picture,
// its bare background) leaves the keyboard with the edit: what is typed next lands there
// and Enter still confirms.
TEST_F(Screens, AClickOnANonInputControlOfTheNameDialogKeepsTheEditsFocus)
{
    TBaseFrmWizard* w = show_screen(1);
    // The empty string stands for the dialog's bare background, which has no component to look up.
    const char* const nonInput[] = {"TxtTitle", "TxtContent", "TxtEditTitle", "BgndImage", ""};
    std::string typed;
    for (const char* name : nonInput) {
        // Each click gets its own letter, A to E, so a letter missing from the final name tells
        // which click lost the focus. Five letters stay below the limit of eight.
        const std::string letter(1, static_cast<char>('A' + typed.size()));
        typed += letter;
        // Both are captured by value, because the steps run after this loop has ended.
        steps.push_back([name, letter] {
            auto* d = active_as<TFrmNameEntryDlg>();
            ASSERT_NE(d, nullptr);
            if (*name == 0) { // the dialog's own background, left of the edit
                // The mouse events take screen coordinates, so the point is converted from the
                // dialog's own: 8 from its left edge and 4 below the top of the edit.
                const gui::TPoint p = d->ClientToScreen({8, d->EditBox->Top() + 4});
                gui::Application().InjectMouse(gui::GuiEvent::MouseDown, p.x, p.y);
                gui::Application().InjectMouse(gui::GuiEvent::MouseUp, p.x, p.y);
            } else {
                auto* c = dynamic_cast<gui::TControl*>(d->FindComponent(name));
                ASSERT_NE(c, nullptr) << name;
                ASSERT_TRUE(c->Showing()) << name;
                gui::Application().ClickControl(c);
            }
            gui::Application().InjectText(letter);
        });
        // Checked in a step of its own, one idle pass later, when the click and the typed letter
        // have been worked off.
        steps.push_back([name] {
            auto* d = active_as<TFrmNameEntryDlg>();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->EditBox->Focused()) << "after a click on " << (*name ? name : "the background");
        });
    }
    steps.push_back([] { key(plat::VK_RETURN); });
    std::string name;
    EXPECT_EQ(ReqAndMessages::AskPlayerName(w, name), 1);
    EXPECT_EQ(name, typed);
}

TEST_F(Screens, PlayerListEdgeCases)
{
    TBaseFrmWizard* w = show_screen(1);
    // Before the manual clock's calendar (2000), so a player added now is the newest.
    const double day = dsk::EncodeDate(1999, 5, 1);
    // One run of the list dialog: the players to start with, the steps to queue, the expected
    // answer and the slots at the end. The list shows players by date, while the slots keep the
    // order in which they were filled.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> players; // by slot
        std::function<void(Screens&)> script;
        int result;
        std::vector<std::string> names; // the slots afterwards ("" free)
    };
    // Makes a step that compares the five rows with the expected captions. A row without a player
    // must also be disabled. The captions are copied into the step, since it runs later.
    const auto rows = [](std::vector<std::string> expected) {
        return [=] {
            auto* l = active_as<TFrmPlayerList>();
            ASSERT_NE(l, nullptr);
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(l->btnRadio[i]->Caption(), expected[i]) << i;
                EXPECT_EQ(l->btnRadio[i]->Enabled(), !expected[i].empty()) << i;
            }
        };
    };
    const Case cases[] = {
        {"newest first, a new player added",
         {{"Old", day}, {"New", day + 3}},
         [&](Screens& s) {
             s.steps.push_back(rows({"New", "Old", "", "", ""}));
             s.steps.push_back([] { click("btnNewPlayer"); });
             // Works the name dialog that opens over the list. The new player takes the first free
             // slot, 2, but row 0 of the list.
             s.steps.push_back([] {
                 gui::Application().InjectText("Third");
                 key(plat::VK_RETURN);
             });
             s.steps.push_back([] {
                 auto* l = active_as<TFrmPlayerList>();
                 ASSERT_NE(l, nullptr);
                 EXPECT_TRUE(l->btnRadio[0]->Checked()); // the new one is the newest
                 EXPECT_EQ(l->btnRadio[0]->Caption(), "Third");
                 click("BtnOk");
             });
         },
         1,
         {"Old", "New", "Third", "", ""}},
        {"five players: the list is full",
         {{"A", day}, {"B", day + 1}, {"C", day + 2}, {"D", day + 3}, {"E", day + 4}},
         [&](Screens& s) {
             // With no slot free the message comes up in place of the name dialog, and the list
             // stays open behind it.
             s.steps.push_back([] { click("btnNewPlayer"); });
             s.answer(text(LT_MSG_LISTFULL), "BtnOk");
             s.steps.push_back([] { click("BtnOk"); });
         },
         1,
         {"A", "B", "C", "D", "E"}},
        {"deleted, then cancelled: nothing changes",
         {{"A", day}, {"B", day + 1}},
         [&](Screens& s) {
             s.steps.push_back([] { click("btnDeletePlayer"); });
             s.steps.push_back([] {
                 auto* r = active_as<TFrmRequester>();
                 ASSERT_NE(r, nullptr);
                 // The selection is the current player, the last one made.
                 EXPECT_NE(r->TxtContent->Caption().find("Delete player B?"), std::string::npos);
                 click("BtnOk");
             });
             // The list drops B at once, yet after Cancel and the confirmed exit the database
             // still holds both players.
             s.steps.push_back(rows({"A", "", "", "", ""}));
             s.steps.push_back([] { click("BtnCancel"); });
             s.answer(text(LT_MSG_EXIT), "BtnOk");
         },
         2,
         {"A", "B", "", "", ""}},
        {"the last one deleted: OK asks for a player",
         {{"A", day}},
         [&](Screens& s) {
             s.steps.push_back([] { click("btnDeletePlayer"); });
             s.steps.push_back([] { click("BtnOk"); });
             s.steps.push_back(rows({"", "", "", "", ""}));
             // OK on an empty list does not close it but brings up the message, so the script
             // leaves through Cancel, and A is still in its slot.
             s.steps.push_back([] { click("BtnOk"); });
             s.answer(text(LT_MSG_NOPLAYER), "BtnOk");
             s.steps.push_back([] { click("BtnCancel"); });
             s.answer(text(LT_MSG_EXIT), "BtnOk");
         },
         2,
         {"A", "", "", "", ""}},
        {"the selection moves to the newest remaining player",
         {{"A", day}, {"B", day + 2}, {"C", day + 1}},
         [&](Screens& s) {
             // C was made last and is the current player, so B has to be selected first. Component
             // names count from 1, the array from 0: btnRadio1 is btnRadio[0].
             s.steps.push_back([] { click("btnRadio1"); }); // B, the newest
             s.steps.push_back([] { click("btnDeletePlayer"); });
             s.steps.push_back([] { click("BtnOk"); });
             s.steps.push_back([] {
                 auto* l = active_as<TFrmPlayerList>();
                 ASSERT_NE(l, nullptr);
                 // By date the rows were B, C, A. With B gone C moves up to row 0 and takes over
                 // the selection.
                 EXPECT_EQ(l->btnRadio[0]->Caption(), "C");
                 EXPECT_TRUE(l->btnRadio[0]->Checked());
                 click("BtnOk");
             });
         },
         1,
         {"A", "", "C", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the players of the case before; the index in the list then serves as the slot
        // number.
        db().ResetDatabase();
        for (std::size_t i = 0; i < c.players.size(); ++i)
            add_player(static_cast<int>(i), c.players[i].first, c.players[i].second);
        // Fills the queue first, as ShowPlayerList blocks until the steps have closed the list.
        c.script(*this);
        EXPECT_EQ(ReqAndMessages::ShowPlayerList(w), c.result);
        for (int i = 0; i < 5; ++i) {
            TPlayerRecord r;
            db().GetPlayerRecord(i, r);
            // The Free flag decides whether a slot counts, not the name in it. Slots do not close
            // up: when B is deleted, slot 1 stays empty between A and C.
            EXPECT_EQ(r.Free ? std::string() : r.Name.Get(), c.names[static_cast<std::size_t>(i)]) << i;
        }
        EXPECT_TRUE(steps.empty());
        // Steps left by a failed case would otherwise run in the dialogs of the next one.
        steps.clear();
    }
}

} // namespace
