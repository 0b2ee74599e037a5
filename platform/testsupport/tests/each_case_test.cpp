#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "each_case.hpp"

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

ProbeRun run_probe(const std::string& args)
{
    ProbeRun run;
    const std::string command = std::string(EACH_CASE_PROBE) + " " + args + " 2>&1";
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
    EXPECT_NE(alone.output.find("3 cases, each in a process of its own: 0 failed"), std::string::npos) << alone.output;
}

TEST(EachCaseAlone, AFailedOrCrashedCaseFailsTheRunByName)
{
    const auto run = run_probe("--each_case_alone");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("5 cases, each in a process of its own: 2 failed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED ProbeBroken.Fails"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FAILED ProbeBroken.Crashes"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ProbeBroken.Crashes: ended by signal"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED Probe.SeesAFreshStart"), std::string::npos) << run.output;
}

TEST(EachCaseAlone, ListingTheCasesRunsNone)
{
    const auto run = run_probe("--each_case_alone --gtest_list_tests");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("SeesAFreshStart"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("each in a process of its own"), std::string::npos) << run.output;
}

} // namespace
