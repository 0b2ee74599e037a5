// A test program for each_case_test.cpp, never registered with ctest: its cases leave state
// in the process, fail, crash, leave the process or hang on purpose, and the test reads how
// --each_case_alone and --each_suite_alone run them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

int g_counter = 0;

} // namespace

TEST(Probe, LeavesStateBehind)
{
    ++g_counter;
    EXPECT_EQ(g_counter, 1);
}

TEST(Probe, SeesAFreshStart)
{
    ++g_counter;
    EXPECT_EQ(g_counter, 1) << "a case before this one left its state in the process";
}

TEST(Probe, RunsADeathTest)
{
    EXPECT_EXIT(std::exit(3), ::testing::ExitedWithCode(3), "");
}

TEST(ProbeBroken, Fails)
{
    FAIL() << "failing on purpose";
}

TEST(ProbeBroken, Crashes)
{
    std::raise(SIGABRT);
}

TEST(ProbeBroken, LeavesTheProcess)
{
    std::exit(0);
}

TEST(ProbeBroken, RunsAfterTheOthers)
{
    SUCCEED();
}

// Far longer than the time limit the test gives a case (a hang, which ends on its own so that
// a runner without a limit still ends). Its process id goes to the file PROBE_PID_FILE names,
// if any, as it starts to hang.
TEST(ProbeHang, Hangs)
{
    if (const char* file = std::getenv("PROBE_PID_FILE")) {
        std::ofstream(std::string(file) + ".part") << ::getpid() << "\n";
        std::rename((std::string(file) + ".part").c_str(), file);
    }
    std::this_thread::sleep_for(std::chrono::seconds(20));
}

TEST(ProbeHang, RunsAfterTheHang)
{
    SUCCEED();
}

TEST(ProbeSuite, CountsFirst)
{
    ++g_counter;
    EXPECT_EQ(g_counter, 1) << "a case of another suite left its state in the process";
}

TEST(ProbeSuite, RunsAfterItsSuiteMate)
{
    ++g_counter;
    EXPECT_EQ(g_counter, 2) << "the suite's cases did not run in order in one process";
}

TEST(ProbeOther, SeesAFreshStart)
{
    ++g_counter;
    EXPECT_EQ(g_counter, 1) << "a case of another suite left its state in the process";
}
