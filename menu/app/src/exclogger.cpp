/*
 * Takes each exception from the application's handler through translation, the log and the dialog,
 * then carries out the answer. The log file name is also the switch for logging: while it is empty
 * nothing is written, so it is set before the logger is made and cleared after it is destroyed.
 * Errors in writing or trimming the log are swallowed, so they cannot replace the exception being
 * reported.
 */
#include "menu/exclogger.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "desktop/datetime.hpp"
#include "desktop/finalize.hpp"
#include "desktop/format.hpp"
#include "menu/apptitle.hpp"
#include "menu/formexception.hpp"
#include "menu/gamemenuexception.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/quormessages.hpp"
#include "plat/gui.hpp"
#include "plat/msgbox.hpp"
#include "plat/spawn.hpp"

namespace menu {
namespace {

namespace fs = std::filesystem;

// The gap between the two limits keeps trimming rare: once cut to 10000 bytes, the file must grow
// by more than 30000 before it is cut again.
constexpr std::uintmax_t kTrimAbove = 40000;
constexpr std::uintmax_t kKeep = 10000;

std::string g_logFile;
std::unique_ptr<TQuorExceptionLogger> g_logger;
// True while HandleException runs. Pumping messages and showing the dialog can raise further
// exceptions, which would otherwise nest.
bool g_handling = false;
TExceptionDialog g_dialog;

// Cuts at the first point, not the last: "menu.v2.exe" logs to "menu.log" in the same folder.
std::string log_file_for(const std::string& program)
{
    const fs::path p(program);
    const std::string name = p.filename().string();
    const auto dot = name.find('.');
    // A program without a point in its name (as built here) logs to its name + ".log".
    const std::string base = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
    return (p.parent_path() / (base + "log")).string();
}

std::string title()
{
    return AppTitle().empty() ? DefaultAppTitle() : AppTitle();
}

TExceptionChoice default_dialog(const std::string& dialogTitle, const std::string& text, bool hideIgnore)
{
    // Headless without a run script nobody could answer, and without the main window (a
    // start that failed before it) the dialog has no owner: the text in a message box
    // (stderr too), and the menu shuts down.
    const char* script = std::getenv("MENU_RUN_SCRIPT");
    // An empty script variable counts as none. A headless run with a script still gets the real
    // dialog, provided the main window exists.
    if ((plat::headless() && (!script || !*script)) || !plat::gui::Application().MainForm()) {
        QuorMessageBox(text, 2, 1, 4);
        return TExceptionChoice::Shutdown;
    }
    return RunExceptionDialog(dialogTitle, text, hideIgnore);
}

// Empty context and method make WriteLog put down the text alone.
void write_note(const std::string& note)
{
    TQuorExceptionLogger::WriteLog("", "", note);
}

} // namespace

namespace QuorMenuExcLogger {

void InstallLogger()
{
    plat::gui::Application().OnException = [](std::exception_ptr e) { TQuorExceptionLogger::HandleException(e); };
    // Must come before the logger is made, since its constructor writes the start note only when a
    // name is set.
    g_logFile = log_file_for(GameMenuUtils::ProgramFile());
    if (!g_logger) {
        g_logger = std::make_unique<TQuorExceptionLogger>();
        dsk::TFinalizationList& registry = dsk::TFinalizationList::Instance();
        // After FinalizeLogger has run, a new install makes a new logger and comes here again. The
        // procedure is then registered only if it is not yet known, but added for each logger
        // made.
        if (!registry.IsRegistered(FinalizeLogger))
            registry.RegisterFinalizeProcedure(FinalizeLogger);
        registry.AddFinalizeProcedure(FinalizeLogger);
    }
}

std::string GetLogFileName()
{
    return g_logFile;
}

bool IsLogging()
{
    return !g_logFile.empty();
}

void TrimLogFile()
{
    try {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(g_logFile, ec);
        // A file that is absent sets the error code and ends here too.
        if (ec || size <= kKeep)
            return;
        std::vector<char> tail(kKeep);
        {
            std::ifstream in(g_logFile, std::ios::binary);
            // For 40500 bytes this reads from 30500 on. The cut goes by bytes, so the kept part
            // may begin in the middle of an entry.
            in.seekg(static_cast<std::streamoff>(size - kKeep));
            in.read(tail.data(), static_cast<std::streamsize>(kKeep));
            // A short read leaves the log as it was, because the file is truncated only after the
            // whole tail is in memory.
            if (!in)
                return;
        }
        std::ofstream out(g_logFile, std::ios::binary | std::ios::trunc);
        out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    } catch (...) {
    }
}

void FinalizeLogger()
{
    // The logger goes first: its destructor writes the end note, which needs the file name.
    g_logger.reset();
    g_logFile.clear();
}

} // namespace QuorMenuExcLogger

TQuorExceptionLogger::TQuorExceptionLogger()
{
    if (QuorMenuExcLogger::IsLogging())
        write_note("** Exception logging started ** ");
}

TQuorExceptionLogger::~TQuorExceptionLogger()
{
    if (QuorMenuExcLogger::IsLogging())
        write_note("**Destroy: Exception logging ended ** ");
}

void TQuorExceptionLogger::WriteLog(const std::string& context, const std::string& method, const std::string& text)
{
    if (!QuorMenuExcLogger::IsLogging())
        return;
    try {
        const std::string& file = g_logFile;
        std::error_code ec;
        if (fs::exists(file, ec)) {
            if (GameMenuUtils::IsReadOnlyFile(file)) {
                QuorWarning(dsk::Format(kReadOnlyLog, {file}), 4);
                return;
            }
            // On failure file_size returns the largest value, which passes the comparison, so the
            // error code has to be checked as well.
            if (fs::file_size(file, ec) > kTrimAbove && !ec)
                QuorMenuExcLogger::TrimLogFile();
        }
        // Append mode creates the file when it does not exist; binary mode keeps the written line
        // ends unchanged on each platform.
        std::ofstream out(file, std::ios::binary | std::ios::app);
        const dsk::TDateTime now = dsk::Now();
        out << dsk::FormatDateTime("yyyymmdd", now) << ' ' << dsk::FormatDateTime("hh:nn:ss", now) << "\r\n";
        // The parts are joined without separators, so callers bring their own, as HandleException
        // does with ".HandleException:".
        if (!context.empty() || !method.empty())
            out << "An error occurred in " << context << method << text << "\r\n";
        else
            out << text << "\r\n";
        out << "\r\n";
    } catch (...) {
    }
}

void TQuorExceptionLogger::HandleException(std::exception_ptr e)
{
    if (g_handling)
        return;
    g_handling = true;
    // Clears the flag on every way out, also when an exception leaves this function; otherwise all
    // later errors would be dropped.
    struct Clear {
        ~Clear() { g_handling = false; }
    } clear;
    plat::gui::TApplication& app = plat::gui::Application();
    app.ProcessMessages();
    std::string text = e ? TranslateMenuException(e) : std::string(kNoExceptionText);
    // Logged before the dialog, so the entry is there whatever happens while the dialog is open.
    WriteLog("TQuorExceptionLogger", ".HandleException:", text);
    ShowExceptionDialog(title(), text, false);
}

void SetExceptionDialog(TExceptionDialog dialog)
{
    g_dialog = std::move(dialog);
}

void ShowExceptionDialog(const std::string& dialogTitle, const std::string& text, bool hideIgnore)
{
    plat::gui::TApplication& app = plat::gui::Application();
    app.ProcessMessages();
    // The messages just processed may have ended the program; then no dialog is shown.
    if (app.Terminated())
        return;
    const TExceptionChoice choice =
        g_dialog ? g_dialog(dialogTitle, text, hideIgnore) : default_dialog(dialogTitle, text, hideIgnore);
    switch (choice) {
    case TExceptionChoice::Service:
        ExecuteQuorService("");
        app.Terminate();
        break;
    case TExceptionChoice::Shutdown:
        app.Terminate();
        break;
    case TExceptionChoice::Ignore:
        break;
    }
}

void ExecuteQuorService(const std::string& productName)
{
    // The tool of this product, never one found on a search path.
    const fs::path menuDir = fs::path(GameMenuUtils::ProgramFile()).parent_path();
    // For a program at /q/Menu/menu this gives /q/Service/service.
    const std::string program = (menuDir.parent_path() / "Service" / "service").string();
    if (plat::spawn_detached(program, {"-r" + productName}) != 0)
        QuorAlert(dsk::Format(kCannotStartService, {title()}), 4);
}

} // namespace menu
