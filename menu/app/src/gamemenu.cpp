#include "menu/gamemenu.hpp"

#include <cstdlib>
#include <optional>

#include "desktop/finalize.hpp"
#include "menu/apptitle.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/inifiles.hpp"
#include "menu/menumanager.hpp"
#include "menu/seams.hpp"
#include "plat/gui_run_script.hpp"
#include "plat/msgbox.hpp"

namespace menu {
namespace {

// Shut-down steps 1 to 3; the first exception of the manager's destruction travels on
// after the other steps ran.
void shut_down(const MenuRunOptions& o)
{
    auto trace = [&](const char* s) {
        if (o.trace)
            o.trace(s);
    };
    std::exception_ptr first;
    if (TMenuManager* manager = GlobalMenuManager) {
        GlobalMenuManager = nullptr;
        try {
            manager->Destroy();
        } catch (...) {
            first = std::current_exception();
        }
        delete manager;
        trace("manager destroyed");
    }
    plat::gui::Application().ProcessMessages();
    trace("messages processed");
    try {
        dsk::TFinalizationList::Finalize();
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
    trace("finalized");
    if (first)
        std::rethrow_exception(first);
}

} // namespace

int RunGameMenu(const std::string& programFile, const std::vector<std::string>& params, const MenuRunOptions& o)
{
    auto trace = [&](const char* s) {
        if (o.trace)
            o.trace(s);
    };
    using plat::gui::Application;
    GameMenuUtils::SetProgram(programFile, params);
    // Warnings and errors on the screen when there is one; headless, only on stderr.
    if (plat::headless())
        plat::set_message_box_backend(nullptr);
    else
        plat::gui::InstallSdlMessageBox();
    Application().InstallTerminateSignals();
    SetAppTitleListener([](const std::string& t) { Application().SetTitle(t); });

    std::exception_ptr failure;
    try {
        // The start reads each INI file once, however many steps and modules read it; the
        // loop reads the files as they are.
        auto scope = std::make_optional<TIniReadScope>();
        // Before anything else can fail: a start that fails must not leave a race code
        // from the last run for the launcher.
        TIniFile(GameMenuUtils::GetMenuIniFileName()).WriteInteger("General", "ExitCode", 255);
        trace("exit code 255");
        auto backend = o.backend ? o.backend() : plat::gui::CreateSdlBackend(kProductName);
        if (!backend)
            throw dsk::EQuorvani("GameMenu", "Start", "The window could not be opened.");
        Application().SetBackend(std::move(backend));
        // The window bears the product's name while the menu loads (a window manager would
        // show a nameless one behind the loading's boxes); the texts give the title later.
        Application().SetTitle(AppTitle().empty() ? std::string(kProductName) : AppTitle());
        Application().OnIdle = o.idle;
        // A test tool: a run script drives the menu as a person would.
        if (const char* script = std::getenv("MENU_RUN_SCRIPT"); script && *script)
            plat::gui::InstallRunScript(script);
        seams::InstallExceptionLogger();
        trace("logger");
        GlobalMenuManager = new TMenuManager();
        trace("manager created");
        GlobalMenuManager->Start();
        trace("manager started");
        seams::CreateMainWindow();
        trace("main window");
        seams::CreateDataModule();
        trace("data");
        scope.reset();
        Application().Run();
        trace("loop ended");
    } catch (...) {
        failure = std::current_exception();
    }

    try {
        shut_down(o);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    SetAppTitleListener(nullptr);
    if (failure) {
        // The logger's handler shows it; the program then ends at once.
        Application().HandleException(failure);
        trace("error shown");
        plat::gui::FreeApplication();
        return 1;
    }
    plat::gui::FreeApplication();
    return 0;
}

} // namespace menu
