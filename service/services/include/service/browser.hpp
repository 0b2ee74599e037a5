#pragma once
// The browser launcher: the web browser's command from the file associations of HTML pages
// in HKEY_CLASSES_ROOT (".HTM", ".HTML", ".SHTML", ".SHTM" in this order), the program and
// its fixed parameters split from it, and the program started with a web address.
#include <functional>
#include <string>
#include <vector>

namespace svc {

// The text without its "%" placeholders: a "%" goes with the character after it; a "%"
// as the very last character stays.
std::string StripPercentArguments(const std::string& command);
// The browser's command line without placeholders; "" when no extension has one.
std::string FindBrowserCommand();
// The browser program (as the command names it: a path, or a bare name found on PATH);
// "" without a browser. Sets BrowserParameters.
std::string GetBrowserProgram();
// The parameters that followed the program in the command the last GetBrowserProgram
// read, as text (trimmed), and as the program receives them: split as a command line,
// empty arguments (what a quoted placeholder leaves) left out.
const std::string& BrowserParameters();
std::vector<std::string> BrowserArguments();
// True when the browser program exists: a path as a file, a bare name on PATH.
bool IsBrowserAvailable();
// Starts the browser with its parameters and then the address as one argument, unchanged;
// false when there is no browser or it could not be started.
bool OpenUrlInBrowser(const std::string& url);

// Starts programs for the launcher and the services: program, arguments, working folder
// ("" the current one); true when it started. Tests record with it; an empty function puts
// the real starter (plat::start_program) back.
using TProgramStarter = std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                                           const std::string& folder)>;
void SetProgramStarter(TProgramStarter starter);
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder);

} // namespace svc
