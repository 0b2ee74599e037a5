#pragma once
// Runs a program of the product folder as a child process for an end-to-end test.
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace testsupport {

struct ChildOptions {
    std::filesystem::path folder; // the child's current folder
    std::string program;          // run from that folder, e.g. "./menu"
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> set_env;
    std::vector<std::string> unset_env;
    std::filesystem::path stderr_file; // the child's stderr goes here
    // Asked every 20 ms while the child runs; the first true sends it `terminate_signal`.
    std::function<bool()> terminate_when;
    int terminate_signal = SIGTERM;
    int timeout_seconds = 60;
};

struct ChildResult {
    int exit_code = -1; // -1 when the child did not exit normally (or ran out of time)
    std::string stderr_text;
    // The most memory the program held at once: its resident high-water mark, as read every
    // 20 ms while it ran (kB).
    long peak_rss_kb = 0;
    // From the SIGTERM that terminate_when sent to the child's end, as seen by the checks
    // every 20 ms (seconds); -1 when none was sent.
    double seconds_after_terminate = -1.0;
};

// Runs the child to its end; one that outlives the timeout is killed and reported as a
// test failure.
ChildResult run_child(const ChildOptions& o);

// Runs the children side by side, each to its end as run_child does; the results in the
// order of the options.
std::vector<ChildResult> run_children(const std::vector<ChildOptions>& children);

// The processes that run the program file now (its path as the system resolves it: a copy
// of a program is another file), whoever started them; empty when none does.
std::vector<pid_t> processes_running(const std::filesystem::path& program);

} // namespace testsupport
