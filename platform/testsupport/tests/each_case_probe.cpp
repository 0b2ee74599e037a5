// A test program for each_case_test.cpp, never registered with ctest: its cases leave state
// in the process, fail, crash or leave the process on purpose, and the test reads how
// --each_case_alone and --each_suite_alone run them.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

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
