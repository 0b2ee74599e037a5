/*
 * Runs test programs as child processes and watches them from a single polling loop. Each child is
 * forked with its own folder, environment and stderr file, then visited in turn until it is reaped
 * or its deadline passes. A visit samples memory, checks for the end, may send the requested
 * signal and finally enforces the deadline. Exit codes and stderr texts are gathered only after
 * the last child has ended. A separate lookup finds processes by their executable through /proc.
 */
#include "testsupport/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "testsupport/testsupport.hpp"

namespace testsupport {

namespace {

// The time a child may take, times RUZI_TEST_TIMEOUT_SCALE (a whole number, default 1): the
// ci preset sets it, as its programs run under the sanitizers, several at a time.
int scaled_timeout(int seconds)
{
    const char* text = std::getenv("RUZI_TEST_TIMEOUT_SCALE");
    const int scale = text ? std::atoi(text) : 1;
    // Text that is no number gives 0 from atoi, and anything outside 1 to 100 leaves the limit
    // unscaled. With "3", 60 seconds become 180.
    return scale >= 1 && scale <= 100 ? seconds * scale : seconds;
}

// The high-water mark of a running process's resident memory (VmHWM, kB), 0 when it
// cannot be read. It is the program's own: the memory a forked child shared with this
// process before its exec is not counted (the child's rusage would count it).
long memory_high_water_kb(pid_t pid)
{
    const std::string status = read_text("/proc/" + std::to_string(pid) + "/status");
    // The leading newline ties the match to the start of a line. The 7 skips "\nVmHWM:", and atol
    // then passes the blanks and stops before the unit.
    const std::size_t at = status.find("\nVmHWM:");
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 7);
}

pid_t start(const ChildOptions& o)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The folder changes first, so a relative program path is resolved from there. Failures
        // leave through _exit, which skips the exit handlers and stdio buffers inherited from the
        // test process.
        if (chdir(o.folder.c_str()) != 0)
            _exit(127);
        const int fd = open(o.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        for (const auto& [k, v] : o.set_env)
            setenv(k.c_str(), v.c_str(), 1);
        // Removal follows setting, so a name in both lists ends up unset.
        for (const auto& k : o.unset_env)
            unsetenv(k.c_str());
        std::vector<char*> argv{const_cast<char*>(o.program.c_str())};
        for (const auto& a : o.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv needs a null pointer to end the list. The other entries point into `o`, which
        // stays alive in the child's copy of the memory.
        argv.push_back(nullptr);
        execv(o.program.c_str(), argv.data());
        // Reached only when execv fails; the caller then sees exit code 127, the same as for a
        // folder that cannot be entered.
        _exit(127);
    }
    return pid;
}

} // namespace

ChildResult run_child(const ChildOptions& o)
{
    return run_children({o}).front();
}

std::vector<ChildResult> run_children(const std::vector<ChildOptions>& children)
{
    struct Running {
        pid_t pid;
        std::chrono::steady_clock::time_point deadline;
        // Starts as true when there is no terminate_when, so the loop never calls an empty
        // function; otherwise it limits the signal to one.
        bool signalled;
        bool done;
        int status;
        long peak_rss_kb;
        // The default value means that no signal was sent.
        std::chrono::steady_clock::time_point terminated{};
        double seconds_after_terminate = -1.0;
    };
    // Every child starts from this thread, before any other work of it.
    std::vector<Running> running;
    for (const ChildOptions& o : children)
        running.push_back({start(o),
                           std::chrono::steady_clock::now() + std::chrono::seconds(scaled_timeout(o.timeout_seconds)),
                           !o.terminate_when,
                           false,
                           0,
                           0,
                           {},
                           -1.0});
    // `left` counts the children not yet reaped; with no children the loop is skipped and the
    // result is empty.
    for (std::size_t left = children.size(); left > 0;) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            Running& r = running[i];
            if (r.done)
                continue;
            // Sampled before waitpid, because reaping removes the /proc entry. A failed reading
            // gives 0, and the maximum then keeps the earlier peak.
            r.peak_rss_kb = std::max(r.peak_rss_kb, memory_high_water_kb(r.pid));
            if (waitpid(r.pid, &r.status, WNOHANG) == r.pid) {
                r.done = true;
                if (r.terminated != std::chrono::steady_clock::time_point{})
                    r.seconds_after_terminate =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - r.terminated).count();
                --left;
                continue;
            }
            // Only a child that waitpid has just shown as not ended gets here, so its process id
            // still belongs to it.
            if (!r.signalled && children[i].terminate_when()) {
                kill(r.pid, children[i].terminate_signal);
                r.signalled = true;
                r.terminated = std::chrono::steady_clock::now();
            }
            if (std::chrono::steady_clock::now() > r.deadline) {
                ADD_FAILURE() << children[i].program << " in " << children[i].folder << " did not end in time";
                kill(r.pid, SIGKILL);
                // This wait may block, since SIGKILL cannot be caught or ignored; it reaps the
                // child so that no zombie remains.
                waitpid(r.pid, &r.status, 0);
                // Marks the timeout: the check after the loop skips this value, so exit_code keeps
                // its default of -1.
                r.status = -1;
                r.done = true;
                --left;
            }
        }
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<ChildResult> results(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        // A child ended by a signal fails WIFEXITED and also keeps -1.
        if (running[i].status != -1 && WIFEXITED(running[i].status))
            results[i].exit_code = WEXITSTATUS(running[i].status);
        results[i].stderr_text = read_text(children[i].stderr_file);
        results[i].peak_rss_kb = running[i].peak_rss_kb;
        results[i].seconds_after_terminate = running[i].seconds_after_terminate;
    }
    return results;
}

std::vector<pid_t> processes_running(const std::filesystem::path& program)
{
    std::vector<pid_t> out;
    std::error_code ec;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(program, ec);
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        // Process folders have purely numeric names; entries such as "self" are passed over.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code unreadable; // another user's process, or one that just ended
        // An unreadable link yields an empty path, which does not match the program, and its
        // separate error code lets the scan go on.
        if (std::filesystem::read_symlink(e.path() / "exe", unreadable) == wanted)
            out.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return out;
}

} // namespace testsupport
