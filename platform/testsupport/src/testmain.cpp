#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "each_case.hpp"
#include "testsupport/testsupport.hpp"

// The sanitizers' leak check, where the program has one (a weak reference: null without it).
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace {

// The name of every case the filter selects, in the order GoogleTest would run them.
std::vector<std::string> selected_cases(const std::string& filter, bool also_disabled)
{
    std::vector<std::string> names;
    const auto& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const auto& suite = *unit.GetTestSuite(s);
        for (int c = 0; c < suite.total_test_count(); ++c) {
            const auto& info = *suite.GetTestInfo(c);
            std::string name = std::string(info.test_suite_name()) + "." + info.name();
            const bool disabled = std::string_view(info.test_suite_name()).starts_with("DISABLED_") ||
                                  std::string_view(info.name()).starts_with("DISABLED_");
            if ((!disabled || also_disabled) && testsupport::filter_selects(filter, name))
                names.push_back(std::move(name));
        }
    }
    return names;
}

// The cases the filter selects, in the order GoogleTest would run them, in groups that each
// run in a process of their own: one group per case, or per suite (the suite's cases in
// order in one process).
std::vector<std::vector<std::string>> case_groups(bool per_suite)
{
    const std::string filter = ::testing::GTEST_FLAG(filter);
    std::vector<std::vector<std::string>> groups;
    std::string last_suite;
    for (auto& name : selected_cases(filter, ::testing::GTEST_FLAG(also_run_disabled_tests))) {
        // A suite's name never holds a '.' (GoogleTest's names are identifiers, a
        // parameterized suite's with its prefix and '/'); the case's may ("Case/Param").
        const std::string suite = name.substr(0, name.find('.'));
        if (!per_suite || groups.empty() || suite != last_suite)
            groups.emplace_back();
        groups.back().push_back(std::move(name));
        last_suite = suite;
    }
    return groups;
}

// Where a group's child reports on its cases, one line each: "run <case>" as a case starts,
// "passed <case>" or "failed <case>" when it ends; "seed <n>" as a run of the cases starts.
// A child that crashes or leaves in the middle of a case leaves that case's "run" line last.
class CaseReport : public ::testing::EmptyTestEventListener {
public:
    explicit CaseReport(int fd) : m_fd(fd) {}

private:
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override
    {
        say("seed " + std::to_string(unit.random_seed()) + "\n");
    }
    void OnTestStart(const ::testing::TestInfo& info) override { say("run", info); }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        say(info.result()->Failed() ? "failed" : "passed", info);
    }
    void say(const char* what, const ::testing::TestInfo& info)
    {
        say(std::string(what) + " " + info.test_suite_name() + "." + info.name() + "\n");
    }
    void say(const std::string& line)
    {
        // A line of a pipe's atomic size at most goes in one write; a longer one may be cut,
        // and only names the case wrongly in the summary.
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
            if (n <= 0 && errno != EINTR)
                return;
            if (n > 0)
                done += static_cast<std::size_t>(n);
        }
    }
    int m_fd;
};

// The seed of the run's (last) order: GoogleTest moves its own on to the next repetition's
// at the end of each.
class ShuffleSeed : public ::testing::EmptyTestEventListener {
public:
    int seed() const { return m_seed; }

private:
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override { m_seed = unit.random_seed(); }
    int m_seed = 0;
};

// The line that names a shuffled run's seed, printed after the results (where the output of a
// failed run ends), with the arguments that run the cases in that order again.
void print_seed(int seed)
{
    std::printf("The cases ran shuffled with the seed %d (again in that order: --gtest_shuffle "
                "--gtest_random_seed=%d, or GTEST_RANDOM_SEED=%d for ctest)\n",
                seed, seed, seed);
}

// What a child made of the cases it was given.
struct ChildRun {
    int status = 0;
    std::size_t ended = 0;           // cases that ended, passed or failed
    std::vector<std::string> failed; // cases that ended failed
    std::string unfinished;          // the case that was running when the process ended
    bool timed_out = false;          // ended by the runner: a case ran past its time limit
    int seed = 0;                    // the seed of the child's order of its cases
};

// The requests to quit that reach the runner (a Ctrl-C in a terminal reaches its process
// group only; ctest, a logout) go on to the child's process group, and the runner ends by
// the same signal once the child has ended.
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile sig_atomic_t g_quit_signal = 0;
volatile pid_t g_running_child = 0;

void forward_quit_signal(int signal)
{
    g_quit_signal = signal;
    if (g_running_child > 0)
        ::kill(-g_running_child, signal);
}

void forward_quit_signals_to_children()
{
    struct sigaction action {};
    action.sa_handler = forward_quit_signal;
    sigemptyset(&action.sa_mask);
    for (int signal : kQuitSignals)
        ::sigaction(signal, &action, nullptr);
}

// After a child has ended: a request to quit that came meanwhile ends the runner as the
// signal would have.
void end_on_forwarded_quit_signal()
{
    const int signal = g_quit_signal;
    if (signal == 0)
        return;
    std::fflush(nullptr);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal, &default_action, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// How long a child that was sent a request to quit has to end before it is killed.
constexpr auto kQuitGrace = std::chrono::seconds(5);

// The seconds a case of a runner's child may take (RUZI_TEST_CASE_SECONDS, default 300):
// a case that hangs is ended there and named, and the runner goes on with the cases after
// it, well before ctest's limit on the whole program (900 s in ./build.sh test) would end
// the runner itself without a summary.
int case_time_limit_seconds()
{
    const char* text = std::getenv("RUZI_TEST_CASE_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 300;
}

// Runs `cases` in order in a process forked from this one; empty: the cases GoogleTest's
// flags select, in the order they give (the shuffled run), the seed named after the results.
ChildRun run_in_child(const std::vector<std::string>& cases)
{
    ChildRun run;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        ::close(report[0]);
        // The cases see the requests to quit as a program of their own does.
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        for (int signal : kQuitSignals)
            ::sigaction(signal, &default_action, nullptr);
        // A process group of its own: a case that runs past its time limit is ended with
        // whatever it started (a death test's child among them), which would otherwise go on
        // holding the runner's output open.
        ::setpgid(0, 0);
        // The scratch folders are named after the run: the child's own, as a process of its own.
        ::setenv("RUZI_TEST_RUN_ID", std::to_string(::getpid()).c_str(), 1);
        ShuffleSeed* seed_of_run = nullptr;
        if (!cases.empty()) {
            std::string filter;
            for (const auto& name : cases)
                filter += (filter.empty() ? "" : ":") + name;
            ::testing::GTEST_FLAG(filter) = filter;
            ::testing::GTEST_FLAG(shuffle) = false;
            ::testing::GTEST_FLAG(repeat) = 1;
        } else {
            seed_of_run = new ShuffleSeed;
            ::testing::UnitTest::GetInstance()->listeners().Append(seed_of_run);
        }
        ::testing::UnitTest::GetInstance()->listeners().Append(new CaseReport(report[1]));
        // The cases' results are all the child has to give: it leaves without the exit
        // handlers of the whole program (under AddressSanitizer, unregistering each of its
        // globals took longer than most cases), after the leak check they would have made (it
        // does nothing where ASAN_OPTIONS turns leak detection off).
        const int rc = RUN_ALL_TESTS();
        if (seed_of_run && ::testing::GTEST_FLAG(shuffle))
            print_seed(seed_of_run->seed());
        std::fflush(nullptr);
        if (__lsan_do_leak_check)
            __lsan_do_leak_check();
        ::_exit(rc);
    }
    ::close(report[1]);
    // Set here too: a request to quit forwarded before the child set it reaches the group.
    ::setpgid(child, child);
    g_running_child = child;
    if (g_quit_signal != 0)
        ::kill(-child, g_quit_signal);
    // Each report line starts the time limit again: it bounds the start of the process, each
    // case and what the process does after its last case.
    using Clock = std::chrono::steady_clock;
    const auto limit = std::chrono::seconds(case_time_limit_seconds());
    auto deadline = Clock::now() + limit;
    bool quit_seen = false;
    std::string lines;
    char buffer[4096];
    for (;;) {
        if (g_quit_signal != 0 && !quit_seen) {
            quit_seen = true;
            deadline = std::min(deadline, Clock::now() + kQuitGrace);
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            run.timed_out = !quit_seen;
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL);
            break;
        }
        pollfd ready{report[0], POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(std::min<long long>(left, INT_MAX))) <= 0)
            continue;
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        lines.append(buffer, static_cast<std::size_t>(n));
        if (std::memchr(buffer, '\n', static_cast<std::size_t>(n)))
            deadline = Clock::now() + limit;
    }
    ::close(report[0]);
    while (::waitpid(child, &run.status, 0) < 0)
        ;
    g_running_child = 0;
    end_on_forwarded_quit_signal();
    for (std::size_t at = 0; at < lines.size();) {
        const auto end = std::min(lines.find('\n', at), lines.size());
        const std::string_view line(lines.data() + at, end - at);
        if (line.starts_with("seed ")) {
            run.seed = std::atoi(std::string(line.substr(5)).c_str());
        } else if (line.starts_with("run ")) {
            run.unfinished = line.substr(4);
        } else if (line.starts_with("failed ") || line.starts_with("passed ")) {
            if (line.starts_with("failed "))
                run.failed.emplace_back(line.substr(7));
            run.unfinished.clear();
            ++run.ended;
        }
        at = end + 1;
    }
    return run;
}

// Runs each group of the selected cases (each case, or each suite) in a process of its own,
// forked from this one before any case has run, one group after another: every group starts
// from the state a fresh start of the program gives, as when it is started on its own,
// without paying the start of a large sanitized program (its relocations and the
// registration of its globals) once per group. A suite's cases run in their order in one
// process, as GoogleTest runs them in a plain run (the shuffled run of the program runs them
// in another order); when a case crashes or leaves the process, it is named and the cases of
// its suite after it run in a fresh process of their own.
int run_groups_alone(bool per_suite)
{
    const auto groups = case_groups(per_suite);
    std::size_t cases = 0;
    std::size_t processes = 0;
    std::vector<std::string> failed;
    for (const auto& group : groups) {
        cases += group.size();
        std::vector<std::string> left = group;
        while (!left.empty()) {
            ++processes;
            const ChildRun run = run_in_child(left);
            failed.insert(failed.end(), run.failed.begin(), run.failed.end());
            const bool exited_ok = !run.timed_out && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
            if (run.timed_out)
                std::printf("%s: ran past its time limit of %d s (RUZI_TEST_CASE_SECONDS) and was ended\n",
                            run.unfinished.empty() ? (left.front() + " and the cases after it").c_str()
                                                   : run.unfinished.c_str(),
                            case_time_limit_seconds());
            else if (WIFSIGNALED(run.status))
                std::printf("%s: ended by signal %d\n",
                            run.unfinished.empty() ? left.front().c_str() : run.unfinished.c_str(),
                            WTERMSIG(run.status));
            if (!run.unfinished.empty()) {
                failed.push_back(run.unfinished);
                if (!run.timed_out && !WIFSIGNALED(run.status))
                    std::printf("%s: the process ended in the case (exit status %d)\n", run.unfinished.c_str(),
                                WEXITSTATUS(run.status));
            } else if (!exited_ok && run.failed.empty()) {
                // Ended badly with no case to blame: at its exit (a leak, a sanitizer's
                // report) or before its first case.
                failed.push_back(left.front() + (left.size() > 1 ? " and the cases after it" : "") + " (exit status " +
                                 std::to_string(run.status) + ")");
            }
            // The cases the process never reached (after one that crashed or left) run again
            // in a fresh process; a process that ended after its cases leaves none.
            const std::size_t done = std::min(left.size(), run.ended + (run.unfinished.empty() ? 0 : 1));
            if (run.unfinished.empty() && done < left.size() && !exited_ok && run.failed.empty())
                break; // died before a case it names: running the rest again would repeat it
            left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(done));
            if (done == 0)
                break;
        }
    }
    std::printf("\n%zu cases in %zu processes of their own (%s): %zu failed\n", cases, processes,
                per_suite ? "a process per suite" : "a process per case", failed.size());
    for (const auto& name : failed)
        std::printf("  FAILED %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}

// The whole program's cases in the order GoogleTest's flags give (the shuffled run), in a
// process forked from this one under the runners' time limit: a case that runs past it is
// named and ended with its process, and the seed of the order is named to run it again.
int run_shuffled()
{
    forward_quit_signals_to_children();
    const ChildRun run = run_in_child({});
    const char* where = run.unfinished.empty() ? "the run" : run.unfinished.c_str();
    if (run.timed_out)
        std::printf("%s: ran past its time limit of %d s (RUZI_TEST_CASE_SECONDS) and was ended\n", where,
                    case_time_limit_seconds());
    else if (WIFSIGNALED(run.status))
        std::printf("%s: ended by signal %d\n", where, WTERMSIG(run.status));
    else if (WIFEXITED(run.status))
        return WEXITSTATUS(run.status);
    print_seed(run.seed);
    return 1;
}

// The threads of this process (its entries in /proc/self/task).
int thread_count()
{
    std::error_code ec;
    int n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

// Chooses how each case's death tests start their child. A process with one thread forks it
// at the statement ("fast"): the child has the case's state already and runs the statement
// alone. A process that runs other threads at the start of a case re-executes the program
// for each statement and runs the case again up to it ("threadsafe"), as a fork would copy
// locks that another thread may hold. Under the sanitizers a re-executed start of a large
// test program costs the better part of a second, and a table of fatal texts pays it for
// each of its rows.
class DeathTestStyle : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        ::testing::GTEST_FLAG(death_test_style) = thread_count() == 1 ? "fast" : "threadsafe";
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Message boxes must never wait for a user in a test.
    ::setenv("RUZI_HEADLESS", "1", 0);
    ::setenv("RUZI_PRODUCT_DIR", RUZI_DEFAULT_PRODUCT_DIR, 0);
    ::setenv("RUZI_SOURCE_DIR", RUZI_DEFAULT_SOURCE_DIR, 0);
    ::setenv("RUZI_TEST_RUN_ID", std::to_string(::getpid()).c_str(), 0);
    // --each_case_alone and --each_suite_alone are taken out before GoogleTest sees the
    // arguments, so a death test's child, started again with them, runs its one case.
    bool each_case_alone = false;
    bool each_suite_alone = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--each_case_alone") == 0) {
            each_case_alone = true;
            continue;
        }
        if (std::strcmp(argv[i], "--each_suite_alone") == 0) {
            each_suite_alone = true;
            continue;
        }
        if (std::strstr(argv[i], "internal_run_death_test"))
            testsupport::set_in_death_test_child(true);
        argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // Only a group of cases run in a process forked before any case ran (one case, or one
    // suite's cases in order) may fork its death tests at the statement: there the child
    // holds what the case itself set up, and at most what the cases of its own suite before
    // it left, as in a plain GoogleTest run. In a run of the whole program (the shuffled run)
    // another suite's state (a file chosen, a global set) would reach the child and change
    // what the statement does, so those runs keep starting the program again.
    if ((each_case_alone || each_suite_alone) && !::testing::GTEST_FLAG(list_tests)) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new DeathTestStyle);
        forward_quit_signals_to_children();
        return run_groups_alone(each_suite_alone);
    }
    // A shuffled run's order comes from its seed, a new one each run unless one is given
    // (GoogleTest names it at the start): it is named again after the results, where the
    // output of a failed run ends, with the arguments that run the cases in that order again.
    // Its cases run in a process forked from this one, under the same time limit as the
    // runners' (a hang is named and ended, with the seed of its order).
    if (::testing::GTEST_FLAG(shuffle) && !::testing::GTEST_FLAG(list_tests) && !testsupport::in_death_test_child())
        return run_shuffled();
    return RUN_ALL_TESTS();
}
