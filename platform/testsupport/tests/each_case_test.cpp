#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "each_case.hpp"
#include "testsupport/testsupport.hpp"

namespace {

TEST(EachCaseFilter, SelectsAsGoogleTestDoes)
{
    struct Row {
        const char* filter;
        const char* name;
        bool selected;
    };
    const Row rows[] = {
        {"", "A.B", true},
        {"*", "A.B", true},
        {"A.*", "A.B", true},
        {"A.*", "AB.C", false},
        {"A.?", "A.B", true},
        {"A.?", "A.BC", false},
        {"X.*:A.*", "A.B", true},
        {"-A.B", "A.B", false},
        {"-A.B", "A.C", true},
        {"*-A.*:B.*", "B.C", false},
        {"*-A.*:B.*", "C.D", true},
        {"A*B*C", "AxxBxxC", true},
        {"A*B*C", "AxxBxxCx", false},
        {"Field/FullField*.*/Row", "Field/FullFieldRace.Reads/Row", true},
        {"*.*/Row", "Suite.Case/OtherRow", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(testsupport::filter_selects(r.filter, r.name), r.selected) << r.filter << " / " << r.name;
}

struct ProbeRun {
    int exit_code = -1;
    std::string output;
};

// The probe run with the arguments, after the environment's assignments of `env` if any.
// The probe takes no seed from this program's own environment: a rerun of this program's
// shuffled order through GTEST_RANDOM_SEED would hand it on to every probe run.
ProbeRun run_probe(const std::string& args, const std::string& env = "")
{
    ProbeRun run;
    const std::string command = "env -u GTEST_RANDOM_SEED " + env + " " + EACH_CASE_PROBE + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot start " << command;
        return run;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(EachCaseAlone, EveryCaseStartsFromAFreshProcess)
{
    // In one process the second case sees what the first left behind...
    const auto together = run_probe("--gtest_filter=Probe.*");
    EXPECT_NE(together.exit_code, 0) << together.output;
    EXPECT_NE(together.output.find("left its state in the process"), std::string::npos) << together.output;
    // ...each in a process of its own it does not, and a death test still runs its child.
    const auto alone = run_probe("--each_case_alone --gtest_filter=Probe.*");
    EXPECT_EQ(alone.exit_code, 0) << alone.output;
    EXPECT_NE(alone.output.find("3 cases in 3 processes of their own (a process per case): 0 failed"),
              std::string::npos)
        << alone.output;
}

TEST(EachSuiteAlone, EverySuiteStartsFromAFreshProcessItsCasesInOrder)
{
    const auto run = run_probe("--each_suite_alone "
                               "--gtest_filter=Probe.LeavesStateBehind:Probe.RunsADeathTest:ProbeSuite.*:ProbeOther.*");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("5 cases in 3 processes of their own (a process per suite): 0 failed"), std::string::npos)
        << run.output;
    // The cases of one suite share their process: the second of Probe sees the first's state.
    const auto shared = run_probe("--each_suite_alone --gtest_filter=Probe.*");
    EXPECT_EQ(shared.exit_code, 1) << shared.output;
    EXPECT_NE(shared.output.find("FAILED Probe.SeesAFreshStart"), std::string::npos) << shared.output;
}

// Each runner names every case that failed, crashed or left the process, and runs the cases
// after one that ended its process.
struct BrokenRow {
    const char* name;
    const char* runner;
    const char* summary;
};

class EachGroupAlone : public ::testing::TestWithParam<BrokenRow> {};

TEST_P(EachGroupAlone, AFailedCrashedOrLeftCaseFailsTheRunByName)
{
    const auto run = run_probe(std::string(GetParam().runner) + " --gtest_filter=Probe.*:ProbeBroken.*");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(GetParam().summary), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED ProbeBroken.Fails"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED ProbeBroken.Crashes"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ProbeBroken.Crashes: ended by signal"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED ProbeBroken.LeavesTheProcess"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ProbeBroken.LeavesTheProcess: the process ended in the case"), std::string::npos)
        << run.output;
    // The case after the two that ended their process ran, and passed.
    EXPECT_NE(run.output.find("[       OK ] ProbeBroken.RunsAfterTheOthers"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED ProbeBroken.RunsAfterTheOthers"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED Probe.LeavesStateBehind"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Runners, EachGroupAlone,
    ::testing::Values(BrokenRow{"PerCase", "--each_case_alone",
                                "7 cases in 7 processes of their own (a process per case): 3 failed"},
                      BrokenRow{"PerSuite", "--each_suite_alone",
                                // Probe, then ProbeBroken three times: again after the crash and after the exit.
                                "7 cases in 4 processes of their own (a process per suite): 4 failed"}),
    [](const auto& row) { return std::string(row.param.name); });

// A case that hangs is ended at the runner's time limit and named, and the runner goes on:
// the cases of its suite after it run in a fresh process, then the other suites (without a
// limit the whole run ended at ctest's, named only by the case's "[ RUN ]" line, and the
// cases after it never ran).
TEST_P(EachGroupAlone, AHangingCaseIsEndedAtTheTimeLimitByNameAndTheRestRun)
{
    const auto run = run_probe(std::string(GetParam().runner) + " --gtest_filter=ProbeHang.*:ProbeOther.*",
                               "RUZI_TEST_CASE_SECONDS=1");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("ProbeHang.Hangs: ran past its time limit of 1 s (RUZI_TEST_CASE_SECONDS) and was ended"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("3 cases in 3 processes of their own"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(": 1 failed\n  FAILED ProbeHang.Hangs\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[       OK ] ProbeHang.RunsAfterTheHang"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[       OK ] ProbeOther.SeesAFreshStart"), std::string::npos) << run.output;
}

// The seed of a shuffled run, from the line the test main prints after the results; -1 without.
int printed_seed(const std::string& output)
{
    const std::string prefix = "The cases ran shuffled with the seed ";
    const auto at = output.rfind(prefix);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + prefix.size());
}

// The shuffled run (as ctest starts it: no seed given) takes a new seed each run and names it
// after the results, and that seed given again runs the cases in the same order.
TEST(ShuffledRun, TakesANewSeedEachRunAndNamesIt)
{
    const std::string args = "--gtest_shuffle --gtest_filter=Probe.*:ProbeSuite.*:ProbeOther.*";
    const auto first = run_probe(args);
    const auto second = run_probe(args);
    const int seed = printed_seed(first.output);
    EXPECT_GT(seed, 0) << first.output;
    EXPECT_GT(printed_seed(second.output), 0) << second.output;
    EXPECT_NE(printed_seed(second.output), seed) << "the seed did not change from run to run";
    EXPECT_NE(first.output.find("--gtest_random_seed=" + std::to_string(seed)), std::string::npos) << first.output;
    // The order of the cases' starts, again with the seed through the environment.
    const auto order = [](const std::string& output) {
        std::string starts;
        for (auto at = output.find("[ RUN      ] "); at != std::string::npos; at = output.find("[ RUN      ] ", at + 1))
            starts += output.substr(at, output.find('\n', at) - at) + "\n";
        return starts;
    };
    const auto again = run_probe(args, "GTEST_RANDOM_SEED=" + std::to_string(seed));
    EXPECT_EQ(printed_seed(again.output), seed) << again.output;
    EXPECT_EQ(order(again.output), order(first.output));
}

// A case that hangs in the shuffled run is ended at the runners' time limit and named, with
// the seed of the order it hung in (without a limit the run went on to ctest's, named only
// by the case's "[ RUN ]" line).
TEST(ShuffledRun, AHangingCaseIsEndedAtTheTimeLimitByName)
{
    const auto run = run_probe("--gtest_shuffle --gtest_filter=ProbeHang.*:ProbeOther.*", "RUZI_TEST_CASE_SECONDS=1");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("ProbeHang.Hangs: ran past its time limit of 1 s (RUZI_TEST_CASE_SECONDS) and was ended"),
              std::string::npos)
        << run.output;
    EXPECT_GT(printed_seed(run.output), 0) << run.output;
}

// Whether the process runs (a zombie does not: it has ended, and waits for its parent).
bool process_runs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto state = text.rfind(')');
    return stat && state != std::string::npos && state + 2 < text.size() && text[state + 2] != 'Z';
}

// A Ctrl-C reaches the runner only (each case's process has a group of its own): the runner
// passes it on, so the case's process ends with it, and the runner ends by the signal
// (the case's process went on under pid 1 until its hang was over).
class RunnerQuit : public ::testing::TestWithParam<const char*> {};

TEST_P(RunnerQuit, AnInterruptedRunnerLeavesNoProcessOfItsCases)
{
    testsupport::ScratchDir dir;
    const std::string pid_file = (dir.path() / "case.pid").string();
    const pid_t runner = ::fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("PROBE_PID_FILE", pid_file.c_str(), 1);
        const std::string runner_flag = GetParam();
        ::execl(EACH_CASE_PROBE, EACH_CASE_PROBE, runner_flag.c_str(), "--gtest_filter=ProbeHang.Hangs",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    pid_t case_pid = 0;
    for (int i = 0; i < 1000 && case_pid == 0; ++i) {
        std::ifstream(pid_file) >> case_pid;
        if (case_pid == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(case_pid, 0) << "the case never started";
    ::kill(runner, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    bool runs = process_runs(case_pid);
    for (int i = 0; i < 300 && runs; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        runs = process_runs(case_pid);
    }
    EXPECT_FALSE(runs) << "the case's process " << case_pid << " outlived the runner";
    if (runs)
        ::kill(case_pid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Runners, RunnerQuit,
                         ::testing::Values("--each_case_alone", "--each_suite_alone", "--gtest_shuffle"),
                         [](const auto& row) {
                             std::string name;
                             for (const char c : std::string(row.param))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

TEST(EachCaseAlone, ListingTheCasesRunsNone)
{
    for (const char* runner : {"--each_case_alone", "--each_suite_alone"}) {
        const auto run = run_probe(std::string(runner) + " --gtest_list_tests");
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_NE(run.output.find("SeesAFreshStart"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("processes of their own"), std::string::npos) << run.output;
    }
}

} // namespace
