#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

// Runs each case the filter selects in a process of its own, forked from this one before any
// case has run, one after another: every case starts from the state a fresh start of the
// program gives, as when each is started on its own, without paying the start of a large
// sanitized program (its relocations and the registration of its globals) once per case.
int run_each_case_alone()
{
    const std::string filter = ::testing::GTEST_FLAG(filter);
    const auto names = selected_cases(filter, ::testing::GTEST_FLAG(also_run_disabled_tests));
    std::vector<std::string> failed;
    for (const auto& name : names) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            // The scratch folders are named after the run: a case's own, as a process of its own.
            ::setenv("RUZI_TEST_RUN_ID", std::to_string(::getpid()).c_str(), 1);
            ::testing::GTEST_FLAG(filter) = name;
            ::testing::GTEST_FLAG(shuffle) = false;
            ::testing::GTEST_FLAG(repeat) = 1;
            // The case's result is all the child has to give: it leaves without the exit
            // handlers of the whole program (under AddressSanitizer, unregistering each of
            // its globals took longer than most cases), after the leak check they would
            // have made (it does nothing where ASAN_OPTIONS turns leak detection off).
            const int rc = RUN_ALL_TESTS();
            std::fflush(nullptr);
            if (__lsan_do_leak_check)
                __lsan_do_leak_check();
            ::_exit(rc);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0)
            ;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed.push_back(name);
            if (WIFSIGNALED(status))
                std::printf("%s: ended by signal %d\n", name.c_str(), WTERMSIG(status));
        }
    }
    std::printf("\n%zu cases, each in a process of its own: %zu failed\n", names.size(), failed.size());
    for (const auto& name : failed)
        std::printf("  FAILED %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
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
    // --each_case_alone is taken out before GoogleTest sees the arguments, so a death test's
    // child, started again with them, runs its one case.
    bool each_case_alone = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--each_case_alone") == 0) {
            each_case_alone = true;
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
    // Only a case run alone, in a process forked before any case ran, may fork its death
    // tests at the statement: there the child holds just what the case itself set up, as a
    // program started again for the statement would. In a run of many cases an earlier case's
    // state (a file chosen, a global set) would reach the child and change what the statement
    // does, so those runs keep starting the program again.
    if (each_case_alone && !::testing::GTEST_FLAG(list_tests)) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new DeathTestStyle);
        return run_each_case_alone();
    }
    return RUN_ALL_TESTS();
}
