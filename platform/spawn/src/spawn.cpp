// posix_spawn and wait, folders, and the URL opener.
#include "plat/spawn.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "plat/clock.hpp"
#include "plat/path.hpp"

extern char** environ;

namespace plat {
namespace {

// While waiting for the child, `pump` (when given) runs at least every kPumpMs.
constexpr std::uint32_t kPumpMs = 40;

// Starts the program; returns 0 with its process id in `pid`, else the errno of the failed
// start.
int start_child(const std::string& path, const std::vector<std::string>& argv, bool search, const std::string& folder,
                pid_t& pid)
{
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_t* use = nullptr;
    if (!folder.empty()) {
        // The child changes its folder before the program starts; a missing folder fails
        // the start (the child ends with 127, which a start cannot tell apart, so it is
        // checked here first).
        if (::access(folder.c_str(), X_OK) != 0)
            return errno;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        use = &actions;
    }
    const int rc = search ? ::posix_spawnp(&pid, path.c_str(), use, nullptr, args.data(), environ)
                          : ::posix_spawn(&pid, path.c_str(), use, nullptr, args.data(), environ);
    if (use)
        ::posix_spawn_file_actions_destroy(use);
    return rc;
}

// The exit code of a child that ended, -1 when it did not end by itself (a signal).
int exit_code_of(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns 0 when the program started (else the errno of the failed start); `exitStatus`
// (when given) receives the child's exit code once it ended, -1 when it did not end by
// itself (a signal) or was not waited for.
int run_and_wait(const std::string& path, const std::vector<std::string>& argv, bool search, bool wait = true,
                 const std::string& folder = std::string(), const std::function<void()>& pump = {},
                 int* exitStatus = nullptr)
{
    if (exitStatus)
        *exitStatus = -1;
    pid_t pid = 0;
    if (const int rc = start_child(path, argv, search, folder, pid); rc != 0)
        return rc;
    if (!wait)
        return 0;
    int status = 0;
    if (pump) {
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid)
                break;
            if (done < 0 && errno != EINTR)
                return 0;
            pump();
            plat::sleep_ms(kPumpMs);
        }
    } else {
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return 0;
        }
    }
    if (exitStatus)
        *exitStatus = exit_code_of(status);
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

int spawn_and_wait(const std::string& program, const std::vector<std::string>& arguments,
                   const std::function<void()>& pump)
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
    return run_and_wait(path, argv, false, true, std::string(), pump);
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

bool change_folder(const std::string& folder)
{
    if (folder.empty())
        return false;
    const bool changed = ::chdir(resolve_path(folder).c_str()) == 0;
    if (changed)
        note_folder_change();
    return changed;
}

int start_program(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder)
{
    if (program.empty())
        return ENOENT;
    std::vector<std::string> argv;
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string dir = folder.empty() ? std::string() : resolve_path(folder);
    if (program.find('/') == std::string::npos)
        return run_and_wait(program, argv, true, false, dir);
    // A path is taken as it stands (an absolute one, or one relative to the current
    // folder), through the resolver.
    return run_and_wait(resolve_path(program), argv, false, false, dir);
}

bool open_url(const std::string& url, const std::string& folder)
{
    const std::string dir = folder.empty() ? std::string() : resolve_path(folder);
    return run_and_wait("xdg-open", {"xdg-open", url}, true, true, dir) == 0;
}

namespace {
HelpViewer g_helpViewer = nullptr;
} // namespace

std::string help_target(const std::string& file, int context)
{
    const std::string page = help_topic_page(file, context);
    if (plat::file_exists(page))
        return full_path(page);
    return "file://" + full_path(file) + "#context" + std::to_string(context);
}

std::string help_topic_page(const std::string& file, int context)
{
    const std::size_t sep = file.find_last_of("/\\");
    const std::size_t dot = file.find_last_of('.');
    const std::string base =
        dot != std::string::npos && (sep == std::string::npos || dot > sep) ? file.substr(0, dot) : file;
    return base + "_topics/context" + std::to_string(context) + ".html";
}

void set_help_viewer(HelpViewer viewer)
{
    g_helpViewer = viewer;
}

bool show_help(const std::string& file, int context)
{
    if (g_helpViewer)
        return g_helpViewer(file, context);
    // The opener's own exit code tells whether anything could open the file: xdg-open ends
    // with 3 when it finds no program for it ("no method available") and 4 when that
    // program failed.
    int status = -1;
    return run_and_wait("xdg-open", {"xdg-open", help_target(file, context)}, true, true, std::string(), {}, &status) ==
               0 &&
           status == 0;
}

HelpOpening::HelpOpening(const std::string& file, int context) : m_target(help_target(file, context))
{
    if (g_helpViewer) {
        m_state = g_helpViewer(file, context) ? State::Shown : State::Failed;
        return;
    }
    pid_t pid = 0;
    if (start_child("xdg-open", {"xdg-open", m_target}, true, std::string(), pid) == 0) {
        m_pid = pid;
        m_state = State::Opening;
    }
}

HelpOpening::~HelpOpening()
{
    // A browser still running stays open; its opener is reaped if it already ended.
    if (m_state == State::Opening)
        poll();
}

HelpOpening::State HelpOpening::poll()
{
    if (m_state != State::Opening)
        return m_state;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid)
        m_state = exit_code_of(status) == 0 ? State::Shown : State::Failed;
    else if (done < 0 && errno != EINTR)
        m_state = State::Failed;
    return m_state;
}

} // namespace plat
