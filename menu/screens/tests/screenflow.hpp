/*
 * Stands up one menu for a whole suite and a fresh application, player database and screen flow
 * for each test. A derived suite calls StartMenu itself, since nothing here does, and
 * TearDownTestSuite undoes it. Tests put steps into the queue before the call that opens a modal
 * dialog; while the dialog blocks, the idle hook takes one step per pass, and a step has to close
 * the dialog in the end. Folder, clock and manager are static and outlive the single test; steps
 * and heard messages belong to one test.
 */
#pragma once
// The fixture the flows' screen tests share: the real modules in a copy of the generated
// Menu folder (with the game's GAME.INI beside it), headless, a player "Tester" in flow
// mode 1, the record messages heard, and modal dialogs driven from the application's
// idle hook, one queued step per pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "menu/basescreens.hpp"
#include "menu/datamodule.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/mdlwizard.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/soundcalls.hpp"
#include "menu/targa.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "testsupport/testsupport.hpp"

namespace menutest {

class ScreenFlow : public ::testing::Test {
public:
    // The Menu folder's data and Bitmaps, and the Movies when the screens play them.
    static void StartMenu(bool withMovies)
    {
        namespace fs = std::filesystem;
        plat::set_clock(&s_clock);
        s_dir = std::make_unique<testsupport::ScratchDir>();
        s_menu = s_dir->path() / "Menu";
        fs::create_directories(s_menu);
        fs::create_directories(s_dir->path() / "Game" / "Ini");
        copy_menu_data(s_menu);
        fs::copy(testsupport::product_dir() / "Menu" / "Bitmaps", s_menu / "Bitmaps", fs::copy_options::recursive);
        if (withMovies)
            fs::copy(testsupport::product_dir() / "Menu" / "Movies", s_menu / "Movies", fs::copy_options::recursive);
        // Remembered before the move into the scratch folder, because TearDownTestSuite has to go
        // back there.
        s_oldDir = fs::current_path();
        testsupport::enter_folder(s_menu);
        menu::GameMenuUtils::SetProgram((s_menu / "menu").string(), {});
        start_manager(s_manager);
    }
    static void TearDownTestSuite()
    {
        end_manager_quietly(s_manager);
        plat::gui::FreeApplication();
        dsk::TFinalizationList::Finalize();
        // The process leaves the scratch folder before it is deleted: Windows does not remove a
        // folder that is some process's current one.
        testsupport::enter_folder(s_oldDir);
        s_dir.reset();
        plat::set_clock(nullptr);
    }
    void SetUp() override
    {
        // A fresh copy for each test, so that a changed GAME.INI does not reach the next one.
        std::filesystem::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", gameIni(),
                                   std::filesystem::copy_options::overwrite_existing);
        menu::RegisterScreenClasses();
        // The plain form comes first and so is the main form; closing a screen then does not end
        // the application.
        plat::gui::Application().CreateForm<plat::gui::TForm>();
        new menu::TData(&plat::gui::Application());
        db().ResetDatabase();
        db().NewPlayer("Tester", 0, 0);
        PreparePlayer();
        db().SetFlowMode(1);
        // Cleared after the player is set up, so that a test finds just its own sounds and
        // messages.
        menu::sound::Clear();
        heard.clear();
        menu::ReqAndMessages::SetMessageObserver([this](const char* name) { heard.push_back(name); });
        auto& app = plat::gui::Application();
        app.OnIdle = [this](bool&) {
            // Without a step nothing would close the dialog and its loop would run forever, so the
            // test fails and the application is terminated.
            if (steps.empty()) {
                ADD_FAILURE() << "a dialog waits for a step that is not there";
                plat::gui::Application().Terminate();
                return;
            }
            // Copied and popped before the call: a step may open a second dialog, whose own loop
            // enters this hook again and must find the next step in front.
            const auto step = steps.front();
            steps.pop_front();
            step();
        };
        app.OnException = [](std::exception_ptr e) { std::rethrow_exception(e); };
    }
    void TearDown() override
    {
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps left";
        // The observer holds this fixture's pointer, so it goes before the fixture does.
        menu::ReqAndMessages::SetMessageObserver(nullptr);
        plat::gui::FreeApplication();
    }
    // What a suite sets on the new player before the flow mode.
    virtual void PreparePlayer() {}

    static std::filesystem::path gameIni() { return s_dir->path() / "Game" / "Ini" / "GAME.INI"; }
    static menu::TDatabaseModule& db() { return *menu::GlobalMenuManager->DatabaseModule(); }
    static menu::TFlowMatrix& matrix() { return menu::GlobalMenuManager->WizardModule()->FlowMatrix(); }
    static std::string text(menu::TLanguageText id) { return menu::GlobalMenuManager->TranslationModule()->Text(id); }
    static plat::gui::TCustomForm* active() { return plat::gui::Application().ActiveForm(); }
    // The failure does not stop the test, so a caller must expect null.
    template <class T>
    static T* shown()
    {
        auto* f = dynamic_cast<T*>(matrix().ShownWizard());
        EXPECT_NE(f, nullptr) << (matrix().ShownWizard() ? matrix().ShownWizard()->ClassName() : "nothing shown");
        return f;
    }
    static void click(plat::gui::TCustomForm* f, const std::string& name)
    {
        ASSERT_NE(f, nullptr);
        auto* c = dynamic_cast<plat::gui::TControl*>(f->FindComponent(name));
        ASSERT_NE(c, nullptr) << name << " on " << f->ClassName();
        plat::gui::Application().ClickControl(c);
        plat::gui::Application().ProcessMessages();
    }
    static void show(menu::TFlowState state, int index)
    {
        matrix().SetFlowAndIndex(state, index);
        matrix().ShowWizard();
        plat::gui::Application().ProcessMessages();
    }
    static int count_of(const char* className)
    {
        int n = 0;
        // A released form can still be listed until it is freed; it does not count.
        for (const auto* f : plat::gui::Application().Forms())
            n += std::string(f->ClassName()) == className && !f->Released() ? 1 : 0;
        return n;
    }
    // The pixel at the middle of a picture (COLORREF).
    static std::uint32_t middle(menu::TDIB& p)
    {
        menu::TDIB copy;
        copy.Assign(&p);
        // No pixel gives this value, as the top byte of a real result is 0.
        if (copy.Empty())
            return 0xFFFFFFFF;
        // Needs 24 or 32 bits a pixel, stored blue, green, red: the bytes 10 20 30 (hex) give
        // 0x102030. At 500 wide and 24 bits the offset in the row is 250 * 3 = 750.
        const std::uint8_t* q = copy.ScanLine(copy.Height() / 2) + (copy.Width() / 2) * (copy.BitCount() / 8);
        return static_cast<std::uint32_t>(q[2]) | static_cast<std::uint32_t>(q[1]) << 8 |
               static_cast<std::uint32_t>(q[0]) << 16;
    }
    // The middle pixel of a picture as its file holds it.
    static std::uint32_t file_middle(const std::string& name)
    {
        std::unique_ptr<menu::TTarga> t;
        menu::TData::PreLoadImage(t, name);
        EXPECT_FALSE(t->Empty()) << name;
        return middle(*t);
    }

    std::deque<std::function<void()>> steps;
    std::vector<std::string> heard;
    static inline plat::ManualClock s_clock{1000};
    static inline std::unique_ptr<testsupport::ScratchDir> s_dir;
    static inline std::filesystem::path s_menu, s_oldDir;
    static inline std::unique_ptr<menu::TMenuManager> s_manager;
};

} // namespace menutest
