#pragma once
// The menu's exception logger: every exception that reaches the message loop or escapes
// the start-up ends here. It appends an entry to the log file beside the program (the
// program's name up to its first "." then "log"; a name without one gets ".log"), cut to its last 10000
// bytes once it grew past 40000, and lets the player choose in the error dialog: start the
// service tool, shut the menu down, or ignore the error. Start and end notes bracket the
// run. The logger never raises; a read-only log gives a warning and nothing is written.
#include <exception>
#include <functional>
#include <string>

namespace menu {

namespace QuorMenuExcLogger {
// Takes over the application's exception handler, sets the log file name and, once,
// makes the logger (start note), freed by the finalization registry (end note).
void InstallLogger();
std::string GetLogFileName();
bool IsLogging();
// Cuts the file to its last 10000 bytes when it is larger; errors are swallowed.
void TrimLogFile();
// Frees the logger (end note) and clears the log file name.
void FinalizeLogger();
} // namespace QuorMenuExcLogger

class TQuorExceptionLogger {
public:
    TQuorExceptionLogger();
    ~TQuorExceptionLogger();
    TQuorExceptionLogger(const TQuorExceptionLogger&) = delete;
    TQuorExceptionLogger& operator=(const TQuorExceptionLogger&) = delete;
    // Appends one entry when logging: the date line, "An error occurred in " + context +
    // method + text (or the text alone without context and method), an empty line.
    static void WriteLog(const std::string& context, const std::string& method, const std::string& text);
    // The application's handler: one exception at a time (one raised while another is
    // handled is dropped), logged, then the error dialog.
    static void HandleException(std::exception_ptr e);
};

// The player's choice in the error dialog.
enum class TExceptionChoice { Service, Shutdown, Ignore };
// The error dialog: title, exception text, whether the ignore choice is hidden.
using TExceptionDialog =
    std::function<TExceptionChoice(const std::string& title, const std::string& text, bool hideIgnore)>;
// Replaces the dialog (null: the default one).
void SetExceptionDialog(TExceptionDialog dialog);

// Shows the dialog and carries out the choice: the service tool then the end, the end, or
// nothing (the menu goes on).
void ShowExceptionDialog(const std::string& title, const std::string& text, bool hideIgnore);
// Starts the product's service tool ("Service/service" beside the menu's folder) with
// "-r" + the product name, without waiting; one that cannot be started shows the
// cannot-start message.
void ExecuteQuorService(const std::string& productName);

// The texts of the dialog and the logger.
inline constexpr const char* kCannotStartService =
    "%s heeft Quorvani Service niet kunnen opstarten.\r\nControleer of Quorvani Service op uw computer is "
    "ge\xEFnstalleerd.";
inline constexpr const char* kNoExceptionText =
    "Er is een zware fout opgetreden, waarover geen bijzonderheden bekend zijn.";
inline constexpr const char* kReadOnlyLog =
    "Logfile \"%s\" is schrijfbeveiligd. De fout kan niet worden weggeschreven.";

} // namespace menu
