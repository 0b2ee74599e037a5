// posix_spawn and wait, folders, and the URL opener.
#include "plat/spawn.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "plat/path.hpp"

extern char** environ;

namespace plat {
namespace {

int run_and_wait(const std::string& path, const std::vector<std::string>& argv, bool search, bool wait = true)
{
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = search ? ::posix_spawnp(&pid, path.c_str(), nullptr, nullptr, args.data(), environ)
                          : ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, args.data(), environ);
    if (rc != 0)
        return rc;
    if (!wait)
        return 0;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            break;
    }
    return 0;
}

} // namespace

std::vector<std::string> split_command_line(std::string_view text)
{
    std::vector<std::string> out;
    std::string current;
    bool inArg = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArg)
                out.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        out.push_back(current);
    return out;
}

int spawn_and_wait(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return ENOENT;
    std::string path = resolve_path(program);
    // Relative to the current folder, never searched for.
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    std::vector<std::string> argv;
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_and_wait(path, argv, false);
}

int spawn_detached(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return ENOENT;
    std::string path = resolve_path(program);
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    std::vector<std::string> argv;
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_and_wait(path, argv, false, false);
}

std::string current_folder()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool change_folder(const std::string& folder)
{
    if (folder.empty())
        return false;
    return ::chdir(resolve_path(folder).c_str()) == 0;
}

bool open_url(const std::string& url)
{
    return run_and_wait("xdg-open", {"xdg-open", url}, true) == 0;
}

namespace {
HelpViewer g_helpViewer = nullptr;
}

void set_help_viewer(HelpViewer viewer)
{
    g_helpViewer = viewer;
}

bool show_help(const std::string& file, int context)
{
    if (g_helpViewer)
        return g_helpViewer(file, context);
    return open_url("file://" + full_path(file) + "#context" + std::to_string(context));
}

} // namespace plat
