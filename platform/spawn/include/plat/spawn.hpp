#pragma once
// Starting programs: run one and wait for it, change the current folder around it, and
// open a web address with the desktop's opener. Nothing goes through a shell.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/path.hpp" // current_folder

namespace plat {

// Splits a one-text argument list as a child's C runtime would split its command line:
// blanks separate arguments, double quotes group blanks into one argument and are
// removed. An empty or blank text gives no argument.
std::vector<std::string> split_command_line(std::string_view text);

// Starts the program (its name as given, relative to the current folder, through the
// case-insensitive resolver; no search path) with the arguments and waits for it to
// end. Returns 0 when it ran (its own exit status is not looked at), otherwise the errno
// of the failed start (ENOENT, EACCES, ENOEXEC, E2BIG, ENOMEM, ...). While it waits,
// `pump` (when given) runs every few tens of milliseconds, so a window of the caller's
// can handle its messages and repaint.
int spawn_and_wait(const std::string& program, const std::vector<std::string>& arguments,
                   const std::function<void()>& pump = {});

// Starts the program as spawn_and_wait does, without waiting for it (it is not reaped
// before this process ends). Returns 0 when it started, else the errno of the failed start.
int spawn_detached(const std::string& program, const std::vector<std::string>& arguments);

// Changes the current folder (plat::current_folder) through the resolver; false for an
// empty or missing folder, leaving the current folder as it was.
bool change_folder(const std::string& folder);

// Starts a program without waiting, in `folder` when one is given (else the current
// one): a bare name is searched on PATH, a name with a folder part is taken as it stands.
// The arguments reach it unchanged, one each; no shell. Returns 0 when it started, else
// the errno of the failed start.
int start_program(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder = std::string());

// Hands the address to "xdg-open" (found on PATH) as its one argument and waits for the
// opener to return, in `folder` when one is given. False when the opener could not be
// started.
bool open_url(const std::string& url, const std::string& folder = std::string());

// The page that shows one context of a help file on its own: beside "<folder>/<name>.<ext>"
// the page "<folder>/<name>_topics/context<n>.html". Openers drop a URL's anchor (xdg-open
// hands a desktop's program the file's path only), so a context is opened as a page of its
// own; a help file without such pages is opened at the context's anchor instead.
std::string help_topic_page(const std::string& file, int context);

// The help viewer: opens the context's page (help_topic_page; where there is none, the help
// file at the context's anchor, "file://<full path>#context<n>") with xdg-open, as open_url
// does, and waits for it. False when the opener could not be started or ended with an exit
// code other than 0 (no program could open the file), so the caller can tell the person.
// Tests install a viewer that records the file and the context instead (null puts the real
// one back).
bool show_help(const std::string& file, int context);
using HelpViewer = bool (*)(const std::string& file, int context);
void set_help_viewer(HelpViewer viewer);

// What the opener is handed for a context: the context's own page, else the help file's
// address at the context's anchor.
std::string help_target(const std::string& file, int context);

// The help viewer without waiting: the opener starts as show_help starts it and the caller
// polls it, so its window keeps painting and taking clicks while a browser starts (the
// desktop's opener returns only when the browser it started returns, which may be when the
// browser closes). A test viewer answers at once.
class HelpOpening {
public:
    enum class State { Opening, Shown, Failed };
    HelpOpening(const std::string& file, int context);
    ~HelpOpening();
    HelpOpening(const HelpOpening&) = delete;
    HelpOpening& operator=(const HelpOpening&) = delete;
    // Opening while the opener runs; then Shown when it ended with 0, else Failed (it did
    // not start, ended with another code or by a signal). Never waits.
    State poll();
    // What the opener was handed (help_target).
    const std::string& target() const { return m_target; }

private:
    std::string m_target;
    int m_pid = -1;
    State m_state = State::Failed;
};

} // namespace plat
