// The options pop-up, its sound dialog and the joystick reader on the real modules in a
// copy of the generated Menu folder, headless, with the input layer's fake backend: what
// the dialogs show, what each change writes to the player database, what Cancel and quit
// restore, the sounds asked for, and the reader's scaling and report order.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/finalize.hpp"
#include "menu/datamodule.hpp"
#include "menu/dialogs.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/joystickex.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlscancodes.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/options.hpp"
#include "menu/optionsbindings.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/soundcalls.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "plat/ddraw.hpp"
#include "plat/input_fake.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;
namespace fs = std::filesystem;

// Plays a user in the option dialogs by means of a queue of steps. A test sets values in the
// player database, pushes steps and calls a ReqAndMessages function; while that call blocks, the
// application's idle hook takes steps from the front and runs them inside the dialog's own loop.
// What a step has captured and what the database holds are compared once the call returns. One
// menu manager, scratch folder and manual clock serve the whole suite, while application, forms,
// player and fake input devices are renewed per test. Steps must be queued before the dialog
// opens.
class Options : public ::testing::Test {
public:
    // The order matters: the data must be copied and the scratch folder be the current directory
    // before the manager starts. The driver list is extended before that too, so two devices exist
    // when the modules come up.
    static void SetUpTestSuite()
    {
        plat::set_clock(&s_clock);
        s_dir = std::make_unique<testsupport::ScratchDir>();
        s_menu = s_dir->path() / "Menu";
        fs::create_directories(s_menu);
        menutest::copy_menu_data(s_menu);
        fs::copy(testsupport::product_dir() / "Menu" / "Bitmaps", s_menu / "Bitmaps", fs::copy_options::recursive);
        s_oldDir = fs::current_path();
        testsupport::enter_folder(s_menu);
        GameMenuUtils::SetProgram((s_menu / "menu").string(), {});
        // Two display devices: the primary driver and a second card.
        s_drivers = plat::dd_drivers();
        auto drivers = s_drivers;
        plat::DDDriverInfo second;
        second.has_guid = true;
        second.description = "Second card";
        second.name = "second";
        drivers.push_back(second);
        plat::dd_set_drivers(drivers);
        menutest::start_manager(s_manager);
    }
    // The manager ends while the application still exists, and the current directory moves back
    // before the folder it points into is deleted. Clock and driver list are global to the
    // process, so both are put back.
    static void TearDownTestSuite()
    {
        menutest::end_manager_quietly(s_manager);
        gui::FreeApplication();
        dsk::TFinalizationList::Finalize();
        testsupport::enter_folder(s_oldDir);
        s_dir.reset();
        plat::set_clock(nullptr);
        plat::dd_set_drivers(s_drivers);
    }
    // Repeated per test because TearDown frees the application with its forms. The application
    // owns TData, so nothing here deletes it, and sound::Clear drops whatever this preparation has
    // recorded.
    void SetUp() override
    {
        plat::set_input_backend(plat::InputBackend::Fake);
        plat::fake_input::reset();
        RegisterScreenClasses();
        gui::Application().CreateForm<gui::TForm>();
        new TData(&gui::Application());
        owner = gui::Application().CreateForm<TBaseFrmCaption>();
        db().ResetDatabase();
        db().NewPlayer("Tester", 0, 0);
        sound::Clear();
        auto& app = gui::Application();
        app.OnIdle = [this](bool&) {
            // With no step left an open dialog would wait for ever, for instance after a failed
            // ASSERT has left a step early. Terminate ends the modal loop, so the test fails
            // instead of hanging.
            if (steps.empty()) {
                ADD_FAILURE() << "a dialog waits for a step that is not there";
                gui::Application().Terminate();
                return;
            }
            // Copied and removed before it runs: a step may open a second dialog whose loop enters
            // this hook again, and that pass must find the next step. The copy is needed because
            // pop_front destroys the stored function.
            const auto step = steps.front();
            steps.pop_front();
            step();
        };
        app.OnException = [](std::exception_ptr e) { std::rethrow_exception(e); };
    }
    // A leftover step means that a dialog the test expected did not open. The application is freed
    // before the fake devices go, so no form of it still reads them.
    void TearDown() override
    {
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps left";
        gui::FreeApplication();
        plat::fake_input::reset();
        plat::set_input_backend(plat::InputBackend::Sdl);
    }

    // The getters return references into the stored data, so db().GetMusicVolume() = 60 writes the
    // value directly, without a dialog.
    static TDatabaseModule& db() { return *GlobalMenuManager->DatabaseModule(); }
    static std::string text(TLanguageText id) { return GlobalMenuManager->TranslationModule()->Text(id); }
    template <class T>
    static T* active()
    {
        // A wrong or missing form is reported, but the caller runs on with null and has to check
        // the pointer before use.
        auto* f = dynamic_cast<T*>(gui::Application().ActiveForm());
        EXPECT_NE(f, nullptr);
        return f;
    }
    template <class T = gui::TControl>
    static T* find(gui::TCustomForm* f, const std::string& name)
    {
        auto* c = dynamic_cast<T*>(f->FindComponent(name));
        EXPECT_NE(c, nullptr) << name << " on " << f->ClassName();
        return c;
    }
    // A failing ASSERT leaves this helper but not the calling step. Messages are processed at
    // once, so the step can check the click's effect on its next line.
    static void click(gui::TCustomForm* f, const std::string& name)
    {
        ASSERT_NE(f, nullptr);
        gui::TControl* c = find(f, name);
        ASSERT_NE(c, nullptr);
        gui::Application().ClickControl(c);
        gui::Application().ProcessMessages();
    }
    static void key(int vk)
    {
        gui::Application().InjectKey(vk, true);
        gui::Application().InjectKey(vk, false);
        gui::Application().ProcessMessages();
    }
    static void add_joystick()
    {
        plat::InputDeviceCaps caps;
        caps.name = "Test stick";
        caps.axes = 3;
        caps.buttons = 8;
        plat::fake_input::add_device(plat::InputKind::Joystick, caps);
    }

    // The lambdas hold the test's locals by reference. That works because the dialog call that
    // runs them returns before those locals go out of scope.
    std::deque<std::function<void()>> steps;
    TBaseFrmCaption* owner = nullptr;
    // Moved forward by tests and not reset between them, so a test may rely on elapsed time but
    // not on an absolute value.
    static inline plat::ManualClock s_clock{1000};
    static inline std::unique_ptr<testsupport::ScratchDir> s_dir;
    static inline fs::path s_menu, s_oldDir;
    static inline std::unique_ptr<TMenuManager> s_manager;
    static inline std::vector<plat::DDDriverInfo> s_drivers;
};

// A stored joystick type (2) falls back to the keyboard (0) in the database as soon as the dialog
// opens without a device. Cancel and Quit put the 2 back; OK makes the fallback permanent.
TEST_F(Options, WithoutAJoystickOnlyTheKeyboardIsOfferedAndCancelRestoresTheType)
{
    struct Case {
        bool joystick;
        const char* leave; // the button that closes the dialog
        int typeInside, typeAfter;
        bool joystickTypesEnabled;
        int result;
    };
    // First row: 2 is stored, the step reads 0, BtnCancel closes with result 2 and the database
    // holds 2 again. The last row is the counter-check, where a device is present and the 2 stays.
    const Case cases[] = {
        {false, "BtnCancel", 0, 2, false, 2},
        {false, "BtnQuit", 0, 2, false, 2},
        {false, "BtnOk", 0, 0, false, 1},
        {true, "BtnOk", 2, 2, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leave) + (c.joystick ? " with a joystick" : ""));
        // Takes away a joystick added for an earlier row.
        plat::fake_input::reset();
        if (c.joystick)
            add_joystick();
        // Set per row, since the BtnOk row without a joystick leaves 0 behind.
        db().GetControlType() = 2;
        int typeInside = -1;
        bool enabled[3] = {};
        bool checked = false;
        steps.push_back([&] {
            auto* d = active<TFrmOptions>();
            ASSERT_NE(d, nullptr);
            typeInside = db().GetControlType();
            enabled[0] = d->btnGamePad->Enabled();
            enabled[1] = d->btnJoystick->Enabled();
            enabled[2] = d->btnSteeringWheel->Enabled();
            checked = (c.typeInside == 0 ? d->btnKeyboard : d->btnJoystick)->Checked();
            click(d, c.leave);
        });
        EXPECT_EQ(ReqAndMessages::ShowOptions(owner), c.result);
        EXPECT_EQ(typeInside, c.typeInside);
        EXPECT_TRUE(checked);
        for (const bool e : enabled)
            EXPECT_EQ(e, c.joystickTypesEnabled);
        EXPECT_EQ(db().GetControlType(), c.typeAfter);
    }
}

TEST_F(Options, ChangesAreStoredAtOnceAndUndoneByCancel)
{
    add_joystick();
    db().GetMusicVolume() = 60;
    struct Case {
        const char* leave;
        int music, particles, type;
        std::uint8_t showControls;
    };
    // The numbers are the values after closing. OK keeps the changes; Cancel returns to the 60, 0,
    // 0 and 1 set at the top of the pass.
    for (const Case& c : {Case{"BtnOk", 0, 1, 1, 0}, Case{"BtnCancel", 60, 0, 0, 1}}) {
        SCOPED_TRACE(c.leave);
        db().GetMusicVolume() = 60;
        db().GetNoParticles() = 0;
        db().GetControlType() = 0;
        db().GetShowControls() = 1;
        sound::Clear();
        steps.push_back([&] {
            auto* d = active<TFrmOptions>();
            ASSERT_NE(d, nullptr);
            // The pages: one panel at a time.
            EXPECT_TRUE(d->pnlControls->Visible());
            EXPECT_FALSE(d->pnlSound->Visible());
            click(d, "btnGamePad");
            EXPECT_EQ(db().GetControlType(), 1);
            click(d, "chkShowControlsAtStartRace");
            EXPECT_EQ(db().GetShowControls(), 0);
            click(d, "btnSound");
            EXPECT_TRUE(d->pnlSound->Visible());
            EXPECT_FALSE(d->pnlControls->Visible());
            EXPECT_EQ(d->sliMusicVolume->Position(), 60);
            // A press on the track left of the needle steps down; Home goes to 0.
            const gui::TPoint p = d->sliMusicVolume->ClientToScreen({2, d->sliMusicVolume->Height() / 2});
            // Mouse input takes screen coordinates, hence the conversion above. A point 2 pixels
            // from the left edge lies before the needle at 60, so the press moves it one step of
            // 5, to 55.
            gui::Application().InjectMouse(gui::GuiEvent::MouseDown, p.x, p.y);
            gui::Application().InjectMouse(gui::GuiEvent::MouseUp, p.x, p.y);
            gui::Application().ProcessMessages();
            EXPECT_EQ(db().GetMusicVolume(), 55);
            // No SetFocus is needed here, as the press on the track has already given the slider
            // the focus.
            key(36); // Home
            EXPECT_EQ(db().GetMusicVolume(), 0);
            click(d, "btnGameSpeed");
            click(d, "lblHideParticles"); // the label toggles its box
            EXPECT_EQ(db().GetNoParticles(), 1);
            click(d, c.leave);
        });
        ReqAndMessages::ShowOptions(owner);
        EXPECT_EQ(db().GetMusicVolume(), c.music);
        EXPECT_EQ(db().GetNoParticles(), c.particles);
        EXPECT_EQ(db().GetControlType(), c.type);
        EXPECT_EQ(db().GetShowControls(), c.showControls);
        // The playing music follows the slider, and Cancel puts it back.
        std::vector<int> volumes;
        for (const sound::Call& call : sound::Recorded())
            if (call.what == "SetMusicVolume")
                volumes.push_back(call.value);
        // Opening the dialog at 60 adds no call, so the list starts with the press (55) and Home
        // (0). Cancel appends the restored 60.
        std::vector<int> expected = {55, 0};
        if (std::string(c.leave) != "BtnOk")
            expected.push_back(60);
        EXPECT_EQ(volumes, expected);
        // Radio buttons and check boxes sound SNDFX_RADIO, the page tabs and OK SNDFX_OK.
        const std::vector<TSndEffect> effects = {
            SNDFX_RADIO, SNDFX_RADIO, SNDFX_OK,
            SNDFX_OK,    SNDFX_RADIO, std::string(c.leave) == "BtnOk" ? SNDFX_OK : SNDFX_CANCEL};
        // In click order: btnGamePad, the show-controls box, btnSound, btnGameSpeed, the particles
        // label and the closing button. The two slider changes add no effect, and the label sounds
        // like the box it toggles.
        EXPECT_EQ(sound::RecordedEffects(), effects);
    }
}

// The expected captions come from the translation module, so the test checks which text a control
// gets, not its wording. Controls on hidden pages are found by name as well.
TEST_F(Options, ThePagesShowTheirTexts)
{
    steps.push_back([&] {
        auto* d = active<TFrmOptions>();
        ASSERT_NE(d, nullptr);
        struct Case {
            const char* control;
            TLanguageText text;
        };
        const Case cases[] = {{"btnControls", LT_CONTROLS},
                              {"btnSound", LT_SOUND},
                              {"btnKeyboard", LT_OPT_KEYBOARD},
                              {"btnControlSettings", LT_SETTINGS},
                              {"lblMusicVolume", LT_SOUND_MUSIC},
                              {"lblVoices", LT_SOUND_VOICES},
                              {"lblHideParticles", LT_HIDE_PARTICLES},
                              {"lblGameSpeedInfo", LT_GAMESPEED_INFO}};
        for (const Case& c : cases) {
            if (gui::TControl* control = find(d, c.control)) {
                EXPECT_EQ(control->Caption(), text(c.text)) << c.control;
            }
        }
        // The sliders lie on their track picture and the form on its background.
        EXPECT_EQ(d->sliMusicVolume->Width(), 200);
        EXPECT_EQ(d->Width(), 640);
        click(d, "BtnOk");
    });
    ReqAndMessages::ShowOptions(owner);
}

// The start values are set once, outside the loop: the two cancelling passes must hand them on
// unchanged, and BtnOk comes last because it keeps the changes.
TEST_F(Options, SoundDialogRestoresItsFourValuesOnCancel)
{
    db().GetSoundHardware() = 0;
    db().GetSoundSystem() = 0;
    db().GetSoundQuality() = 1;
    db().GetSoundOn() = 1;
    for (const char* leave : {"BtnCancel", "BtnQuit", "BtnOk"}) {
        SCOPED_TRACE(leave);
        steps.push_back([&] {
            auto* d = active<TfrmOptionsSound>();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->btnHeadphones->Caption(), "Headphones");
            click(d, "btnHeadphones");
            click(d, "btnA3D");
            click(d, "btnHigh");
            click(d, "chkSoundEnabled");
            EXPECT_EQ(db().GetSoundHardware(), 2);
            EXPECT_EQ(db().GetSoundSystem(), 2);
            EXPECT_EQ(db().GetSoundQuality(), 2);
            EXPECT_EQ(db().GetSoundOn(), 0);
            click(d, leave);
        });
        ReqAndMessages::ShowSoundOptions(owner);
        const bool kept = std::string(leave) == "BtnOk";
        EXPECT_EQ(db().GetSoundHardware(), kept ? 2 : 0);
        EXPECT_EQ(db().GetSoundSystem(), kept ? 2 : 0);
        EXPECT_EQ(db().GetSoundQuality(), kept ? 2 : 1);
        EXPECT_EQ(db().GetSoundOn(), kept ? 0 : 1);
    }
}

TEST_F(Options, JoystickReaderScalesWithADeadZoneAndReportsInOrder)
{
    struct Scale {
        std::int32_t raw;
        int value;
    };
    // 0..65535: the centre 32767.5; one unit of the scale is 327.675.
    const Scale scales[] = {{0, -100},          {65535, 100}, {32767, 0},       {32768 + 2948, 0},
                            {32768 + 3113, 10}, {29654, -10}, {32768 - 2949, 0}};
    // Rounding comes before the dead zone. 32768 + 3113 lies 3113.5 from the centre, which is
    // 9.502 units, rounds to 10 and counts. 32768 + 2948 gives 8.998, rounds to 9 and is cut to 0,
    // as is anything below 10 on either side.
    for (const Scale& s : scales)
        EXPECT_EQ(TJoystickex::ScaleAxis(s.raw, 0, 65535), s.value) << s.raw;
    EXPECT_EQ(TJoystickex::ScaleAxis(5, 7, 7), 0); // an empty range

    auto* j = new TJoystickex(&gui::Application());
    EXPECT_FALSE(j->StartCapture()); // no joystick listed
    add_joystick();
    ASSERT_TRUE(j->StartCapture());
    // One log for the three handlers, so the order between kinds of report is kept. The reader is
    // freed while the log still exists.
    std::vector<std::string> log;
    j->OnButton = [&](dsk::TObject*, int b, bool down) {
        log.push_back("button " + std::to_string(b) + (down ? " down" : " up"));
    };
    j->OnAxis = [&](dsk::TObject*, int x, int y) {
        log.push_back("axis " + std::to_string(x) + "," + std::to_string(y));
    };
    // The mask has bit n set for button n: buttons 0 and 3 held give 1 + 8 = 9.
    j->OnZMove = [&](dsk::TObject*, int, std::uint32_t buttons) { log.push_back("z " + std::to_string(buttons)); };
    plat::JoystickState s;
    s.x = s.y = 32768;
    plat::fake_input::set_joystick(0, s);
    // The reader polls from a timer, so a full period must pass on the clock before
    // ProcessMessages delivers the next reports.
    s_clock.sleep_ms(TJoystickex::kPollPeriod);
    gui::Application().ProcessMessages();
    s.buttons[3] = 0x80;
    s.buttons[0] = 0x80;
    s.x = 65535;
    plat::fake_input::set_joystick(0, s);
    s_clock.sleep_ms(TJoystickex::kPollPeriod);
    gui::Application().ProcessMessages();
    // X stays at 65535 and button 3 stays down, so this poll shows that an unchanged axis and a
    // held button are not reported again.
    s.buttons[0] = 0;
    plat::fake_input::set_joystick(0, s);
    s_clock.sleep_ms(TJoystickex::kPollPeriod);
    gui::Application().ProcessMessages();
    // Three polls, each closed by its z report, even the first where nothing is pressed. Button 3
    // was set before button 0 above, yet the buttons come by number, and the axes after them.
    const std::vector<std::string> expected = {
        "z 0", "button 0 down", "button 3 down", "axis 100,0", "z 9", "button 0 up", "z 8"};
    EXPECT_EQ(log, expected);
    j->StopCapture();
    s_clock.sleep_ms(100);
    gui::Application().ProcessMessages();
    EXPECT_EQ(log.size(), expected.size());
    j->Free();
}

TEST_F(Options, DisplayDialogListsTheDevicesAndCancelRestoresCardAndBrightness)
{
    db().GetGamma() = 0;
    db().GetDisplayDevice() = 0;
    for (const char* leave : {"BtnCancel", "BtnQuit", "BtnOk"}) {
        SCOPED_TRACE(leave);
        steps.push_back([&] {
            auto* d = active<TFrmOptionsDisplay>();
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(d->cboVideoCard->ItemCount(), 2);
            std::string first;
            // The primary driver's name comes from the machine, so the module is asked for it; the
            // second name is the one the fixture added.
            GlobalMenuManager->DirectXInfoModule()->GetDeviceName(0, first);
            EXPECT_EQ(d->cboVideoCard->Item(0), first);
            EXPECT_EQ(d->cboVideoCard->Item(1), "Second card");
            EXPECT_TRUE(d->cboVideoCard->Visible());
            EXPECT_EQ(d->cboVideoCard->ItemIndex(), 0);
            click(d, "btnDark");
            EXPECT_EQ(db().GetGamma(), 1);
            // The Down key goes to the focused control. It moves the list from entry 0 to 1, and
            // that index is stored as the device.
            d->cboVideoCard->SetFocus();
            key(40); // Down
            EXPECT_EQ(db().GetDisplayDevice(), 1);
            click(d, "btnProblems");
            EXPECT_TRUE(d->pnlProblems->Visible());
            // Showing depends on the parents too: it turns false with the page that holds the box.
            EXPECT_FALSE(d->cboVideoCard->Showing());
            click(d, "lblSynchronize");
            click(d, leave);
        });
        // The test does not preset this value, so it is read before the dialog opens. The label
        // toggles it, and OK must leave the opposite: 1 from 0, or 0 from a nonzero value.
        const std::int32_t vbl = db().GetWaitVBL();
        ReqAndMessages::ShowDisplayOptions(owner);
        const bool kept = std::string(leave) == "BtnOk";
        EXPECT_EQ(db().GetGamma(), kept ? 1 : 0);
        EXPECT_EQ(db().GetDisplayDevice(), kept ? 1 : 0);
        EXPECT_EQ(db().GetWaitVBL(), kept ? (vbl ? 0 : 1) : vbl);
    }
}

// --- the binding dialogs ---------------------------------------------------------------

constexpr int kHandBrake = 4, kTurbo = 5, kReset = 7;

// Takes one dialog through four outcomes of a key press while an action waits: an unknown key is
// ignored, another action's key is refused, the action's own key is accepted and a free key is
// stored.
TEST_F(Options, KeyboardBindingsWaitForAKeyAndRefuseOneInUse)
{
    const TScanCodesModule& keys = *GlobalMenuManager->ScanCodesModule();
    ASSERT_EQ(keys.CommandByScanCode(0xE8), KB_NOVALID);
    // Sets up the conflict: Enter belongs to Reset, so the hand brake must not get it.
    db().GetKeyBinding(0, kReset) = KB_ENTER;
    const std::int32_t handBrake = db().GetKeyBinding(0, kHandBrake);
    // Turbo is given T further down, which would be refused if the hand brake held that key.
    ASSERT_NE(handBrake, KB_T);
    // Set by the second step and read by the first. The requester opens inside key(13), so its
    // step has run by the time that call returns.
    bool requesterShown = false;
    steps.push_back([&] {
        auto* d = active<TFrmOptionsKeyboard>();
        ASSERT_NE(d, nullptr);
        std::string name;
        keys.GetKeyName(static_cast<TInputCommand>(handBrake), name);
        EXPECT_EQ(d->BindingButtons[kHandBrake]->Caption(), name);
        click(d, "btnHandBrake");
        EXPECT_TRUE(d->Waiting());
        EXPECT_FALSE(d->BindingButtons[kHandBrake]->Visible());
        key(0xE8); // outside the table: still waiting
        EXPECT_TRUE(d->Waiting());
        key(13); // Enter is Reset's: the requester, the binding kept
        EXPECT_TRUE(requesterShown);
        EXPECT_FALSE(d->Waiting());
        EXPECT_TRUE(d->BindingButtons[kHandBrake]->Visible());
        EXPECT_EQ(db().GetKeyBinding(0, kHandBrake), handBrake);
        // The action's own key is no conflict.
        click(d, "btnReset");
        key(13);
        EXPECT_EQ(db().GetKeyBinding(0, kReset), KB_ENTER);
        click(d, "btnTurbo");
        key('T');
        EXPECT_EQ(db().GetKeyBinding(0, kTurbo), KB_T);
        EXPECT_EQ(d->BindingButtons[kTurbo]->Caption(), "T");
        click(d, "BtnOk");
    });
    steps.push_back([&] {
        auto* r = active<TFrmRequester>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->TxtContent->Caption(), text(LT_MSG_CONTROLERROR));
        requesterShown = true;
        click(r, "BtnOk");
    });
    EXPECT_EQ(ReqAndMessages::ShowControlOptions(owner, 0), 1);
    EXPECT_EQ(db().GetKeyBinding(0, kTurbo), KB_T);
    // Binding buttons sound SNDFX_OK.
    const auto effects = sound::RecordedEffects();
    // SetUp cleared the log, so the front entry belongs to the first click, on btnHandBrake.
    ASSERT_GE(effects.size(), 1u);
    EXPECT_EQ(effects.front(), SNDFX_OK);
}

// Bindings are kept per control type. Type 1's turbo serves as a marker that neither the
// keyboard's default button nor Cancel may touch.
TEST_F(Options, DefaultValuesAndCancelTouchOnlyTheDialogsControlType)
{
    db().ResetAllKeyBindings();
    const std::int32_t keyboardTurbo = db().GetKeyBinding(0, kTurbo);
    db().GetKeyBinding(1, kTurbo) = KB_T;
    for (const char* leave : {"BtnOk", "BtnCancel"}) {
        SCOPED_TRACE(leave);
        // Set in both passes, because BtnOk leaves the default behind. Cancel must bring back this
        // value and not the default.
        db().GetKeyBinding(0, kTurbo) = KB_ENTER;
        steps.push_back([&] {
            auto* d = active<TFrmOptionsKeyboard>();
            ASSERT_NE(d, nullptr);
            click(d, "btnDefaultValues");
            EXPECT_EQ(db().GetKeyBinding(0, kTurbo), keyboardTurbo);
            click(d, leave);
        });
        ReqAndMessages::ShowControlOptions(owner, 0);
        EXPECT_EQ(db().GetKeyBinding(0, kTurbo), std::string(leave) == "BtnOk" ? keyboardTurbo : KB_ENTER);
        EXPECT_EQ(db().GetKeyBinding(1, kTurbo), KB_T);
    }
}

TEST_F(Options, JoystickInputBindsButtonsAndTheSteeringDialogRefusesTheStick)
{
    add_joystick();
    db().ResetAllKeyBindings();
    struct Case {
        int type;
        std::int32_t x;        // the stick's X while waiting for HandBrake
        int button;            // pressed afterwards (-1: none)
        bool requester;        // the stick's direction was in use
        std::int32_t expected; // HandBrake's binding afterwards
    };
    // In scale units 2948.5 / 327.675 is 8.998, rounded to 9, and 3113.5 / 327.675 is 9.502,
    // rounded to 10.
    const std::int32_t nine = 32768 + 2948, ten = 32768 + 3113;
    // The rows depend on their order: the first leaves JS_BUTTON4 on type 2, and the second, being
    // refused, must find it unchanged. The third binds by button on type 1 with the stick at rest.
    const Case cases[] = {
        {2, nine, 3, false, JS_BUTTON4}, // 9 is no movement; button 3 is the fourth
        {2, ten, -1, true, -1},          // 10 is a deflection, held by the hidden directions
        {1, 32768, 0, false, JS_BUTTON1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::int32_t before = db().GetKeyBinding(c.type, kHandBrake);
        bool requesterShown = false;
        plat::JoystickState centre;
        centre.x = centre.y = 32768;
        // An earlier row may have left the stick deflected or a button down, so it is centred
        // before the dialog begins to read.
        plat::fake_input::set_joystick(0, centre);
        steps.push_back([&] {
            auto* d = dynamic_cast<TFrmOptionsBindings*>(gui::Application().ActiveForm());
            ASSERT_NE(d, nullptr);
            ASSERT_NE(d->Joystick(), nullptr);
            EXPECT_TRUE(d->Joystick()->Capturing());
            auto poll = [](const plat::JoystickState& s) {
                plat::fake_input::set_joystick(0, s);
                s_clock.sleep_ms(TJoystickex::kPollPeriod);
                gui::Application().ProcessMessages();
            };
            poll(centre);
            click(d, "btnHandBrake");
            plat::JoystickState s = centre;
            s.x = c.x;
            poll(s);
            // If a button follows, the stick alone must not have ended the waiting. Without one
            // (-1), the deflection itself has to end it, by way of the requester.
            if (c.button >= 0) {
                EXPECT_TRUE(d->Waiting());
                s.buttons[static_cast<std::size_t>(c.button)] = 0x80;
                poll(s);
            }
            EXPECT_FALSE(d->Waiting());
            EXPECT_EQ(requesterShown, c.requester);
            click(d, "BtnOk");
        });
        // Queued for the refused row alone, as in the others it would stay in the queue and meet
        // the wrong dialog. It runs inside poll(s), before requesterShown is read.
        if (c.requester)
            steps.push_back([&] {
                requesterShown = true;
                click(active<TFrmRequester>(), "BtnOk");
            });
        ReqAndMessages::ShowControlOptions(owner, c.type);
        EXPECT_EQ(db().GetKeyBinding(c.type, kHandBrake), c.expected < 0 ? before : c.expected);
    }
}

// Both settings are stored per control type, here 3, and written as they change. BtnCancel goes
// first, so the BtnOk pass starts from the same 1 and 40.
TEST_F(Options, SteeringDialogRestoresForceFeedbackAndSensitivityOnCancel)
{
    db().GetForceFeedbackLevel(3) = 1;
    db().GetSensitivity(3) = 40;
    for (const char* leave : {"BtnCancel", "BtnOk"}) {
        SCOPED_TRACE(leave);
        steps.push_back([&] {
            auto* d = active<TFrmOptionsSteer>();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->btnForceMin->Checked());
            EXPECT_EQ(d->sliSteerSensitivity->Position(), 40);
            EXPECT_EQ(d->GetHelpId(), 30);
            EXPECT_EQ(d->FindComponent("btnAccelerate"), nullptr); // the stick's actions are not shown
            click(d, "btnForceMax");
            EXPECT_EQ(db().GetForceFeedbackLevel(3), 3);
            d->sliSteerSensitivity->SetFocus();
            key(35); // End
            EXPECT_EQ(db().GetSensitivity(3), 100);
            click(d, leave);
        });
        ReqAndMessages::ShowControlOptions(owner, 3);
        const bool kept = std::string(leave) == "BtnOk";
        EXPECT_EQ(db().GetForceFeedbackLevel(3), kept ? 3 : 1);
        EXPECT_EQ(db().GetSensitivity(3), kept ? 100 : 40);
    }
}

} // namespace
