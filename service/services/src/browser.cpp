// The browser launcher over the registry's file associations.
#include "service/browser.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "plat/spawn.hpp"
#include "plat/trim.hpp"

namespace svc {
namespace {

// Written by GetBrowserProgram and read by BrowserParameters and BrowserArguments, so those two
// describe the latest lookup and are empty before the first.
std::string g_browserParameters;
TProgramStarter g_starter;

const char* const kHtmlExtensions[] = {".HTM", ".HTML", ".SHTML", ".SHTM"};

// The default value of a key of HKEY_CLASSES_ROOT; "" when the key, the value or a text
// is missing.
std::string class_default(const std::string& key)
{
    // A registry exception ends as empty text, the same as a missing entry, so the search in
    // FindBrowserCommand simply moves on.
    try {
        plat::reg::Registry reg(plat::reg::Root::ClassesRoot);
        if (!reg.OpenKeyReadOnly("\\" + key))
            return std::string();
        std::string value = reg.ReadString("");
        // Values are read into a buffer of 1025 characters.
        if (value.size() > 1024)
            value.resize(1024);
        return value;
    } catch (const std::exception&) {
        return std::string();
    }
}

bool key_exists(const std::string& key)
{
    try {
        plat::reg::Registry reg(plat::reg::Root::ClassesRoot);
        return reg.OpenKeyReadOnly("\\" + key);
    } catch (const std::exception&) {
        return false;
    }
}

// The program of a command and the text that follows it.
void split_program(const std::string& command, std::string& program, std::string& rest)
{
    // The program ends at the first blank outside quotes. For "C:\My Web\web.exe" -new with the
    // path quoted, the blank in My Web is passed over and rest becomes -new. Without the quotes
    // the cut would fall after C:\My, so a path with blanks has to be quoted. An unclosed quote
    // leaves rest empty.
    const std::string text = std::string(plat::trim(command, " \t"));
    std::size_t end = 0;
    bool quoted = false;
    for (; end < text.size(); ++end) {
        if (text[end] == '"')
            quoted = !quoted;
        else if ((text[end] == ' ' || text[end] == '\t') && !quoted)
            break;
    }
    const auto parts = plat::split_command_line(text.substr(0, end));
    program = parts.empty() ? std::string() : parts.front();
    rest = plat::trim(std::string_view(text).substr(end), " \t");
}

bool executable_file(const std::string& path)
{
    struct stat st {};
    // The regular-file test is needed because a folder can also pass the X_OK check.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool program_exists(const std::string& program)
{
    if (program.empty())
        return false;
    // Any slash or backslash makes it a path, which only has to be a regular file; a bare name
    // must be found on PATH and be executable.
    if (program.find_first_of("/\\") != std::string::npos) {
        // A Windows path from the registry lies under the drive root; a real path is taken
        // as it stands.
        const std::string path = program.front() == '/' ? plat::resolve_path(program) : plat::full_data_path(program);
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t at = 0;
    // The comparison includes the size so that an empty last entry is tried too: "/usr/bin:" gives
    // "/usr/bin" and then "", which stands for the current folder. An unset PATH likewise tries
    // just the current folder.
    while (at <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string dir = dirs.substr(at, end - at);
        if (executable_file((dir.empty() ? std::string(".") : dir) + "/" + program))
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

std::string StripPercentArguments(const std::string& command)
{
    std::string text = command;
    std::size_t i = 0;
    // After an erase the index stays, since the next character has moved into its place: "%%1"
    // loses "%%" and keeps "1". Comparing i + 1 also keeps empty text from underflowing.
    while (i + 1 < text.size()) {
        if (text[i] == '%')
            text.erase(i, 2);
        else
            ++i;
    }
    return text;
}

std::string FindBrowserCommand()
{
    // For each extension the command of its file type comes first, then one stored directly under
    // the extension. With ".HTM" naming the type "htmlfile", the key read is
    // "htmlfile\shell\open\command". The first command that is not empty ends the search.
    for (const char* extension : kHtmlExtensions) {
        if (!key_exists(extension))
            continue;
        const std::string type = class_default(extension);
        if (!type.empty()) {
            const std::string command = class_default(type + "\\shell\\open\\command");
            if (!command.empty())
                return StripPercentArguments(command);
        }
        const std::string own = class_default(std::string(extension) + "\\shell\\open\\command");
        if (!own.empty())
            return StripPercentArguments(own);
    }
    return std::string();
}

std::string GetBrowserProgram()
{
    // Cleared first, so a lookup that finds no browser does not leave the parameters of an earlier
    // one.
    g_browserParameters.clear();
    const std::string command = FindBrowserCommand();
    if (command.empty())
        return std::string();
    std::string program;
    split_program(command, program, g_browserParameters);
    return program;
}

const std::string& BrowserParameters()
{
    return g_browserParameters;
}

std::vector<std::string> BrowserArguments()
{
    std::vector<std::string> out;
    for (std::string& a : plat::split_command_line(g_browserParameters))
        if (!a.empty())
            out.push_back(std::move(a));
    return out;
}

bool IsBrowserAvailable()
{
    // Splits into locals instead of calling GetBrowserProgram, so asking about availability leaves
    // the stored parameters alone.
    std::string program, rest;
    split_program(FindBrowserCommand(), program, rest);
    return program_exists(program);
}

bool OpenUrlInBrowser(const std::string& url)
{
    // Has to run before BrowserArguments below, which splits the parameters this call stores.
    std::string program = GetBrowserProgram();
    if (program.empty())
        return false;
    // A backslash, or a colon in second place as in "C:web.exe", marks a Windows path that must be
    // mapped to a real one. Bare names and paths with forward slashes go to the starter unchanged.
    if (program.find('\\') != std::string::npos || (program.size() > 1 && program[1] == ':'))
        program = plat::full_data_path(program);
    std::vector<std::string> args = BrowserArguments();
    // Added as its own element after the splitting, so blanks or quotes in the address cannot
    // break it into several arguments.
    args.push_back(url);
    return StartProgram(program, args, std::string());
}

void SetProgramStarter(TProgramStarter starter)
{
    g_starter = std::move(starter);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder)
{
    // A set starter takes over completely and its result is passed on as it is.
    if (g_starter)
        return g_starter(program, arguments, folder);
    // start_program reports success as 0, which becomes true here.
    return plat::start_program(program, arguments, folder) == 0;
}

} // namespace svc
