#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "plat/clock.hpp"
#include "plat/msgbox.hpp"
#include "plat/path.hpp"
#include "plat/process.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"

using testsupport::read_text;
using testsupport::ScratchDir;

namespace {

class DebugLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        quor_detail::reset_debug_log_for_tests();
        set_debug_output(0, 0);
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStdout();
        set_debug_output(0, 0);
    }
    ScratchDir dir;
};

} // namespace

TEST_F(DebugLog, LogDebugEndsEveryLineOnceAndEmptiesTheFileFirst)
{
    set_debug_output(0, 1);
    write_debug_log("early line\n"); // before the first LogDebug: lost from the file
    LogDebug("abc");
    LogDebug("abc\n");
    LogDebug("%d%%", 50);
    LogDebugString("100% kept %s");
    LogDebugString("");
    EXPECT_EQ(read_text("debug.txt"), "abc\nabc\n50%\n100% kept %s\n\n");
}

TEST_F(DebugLog, LongLogDebugLineIsCutWithoutLineEnd)
{
    std::string big(1500, 'x');
    LogDebug("%s\n", big.c_str());
    LogDebug("next");
    EXPECT_EQ(read_text("debug.txt"), std::string(1022, 'x') + "next\n");
}

TEST_F(DebugLog, WriteDebugLogObeysBothSwitches)
{
    LogDebug("start");
    struct {
        int target, enabled;
        bool written;
    } cases[] = {{0, 0, false}, {0, 1, true}, {2, 1, false}, {1, 1, false}, {0, 2, false}};
    for (const auto& c : cases) {
        const std::string before = read_text("debug.txt");
        set_debug_output(c.target, c.enabled);
        write_debug_log("line %s", "%d");
        const std::string after = read_text("debug.txt");
        EXPECT_EQ(after != before, c.written) << c.target << "," << c.enabled;
        if (c.written) {
            EXPECT_EQ(after, before + "line %d"); // the text is not formatted twice
        }
    }
}

// The log file stays open between lines; each line is still in the file the moment it is
// written, and goes where opening the name for that line would put it: at once after the
// program changed its folder, within a tenth of a second after another program changed
// the file.
TEST_F(DebugLog, EachLineIsInTheFileAtOnceAndFollowsItsName)
{
    namespace fs = std::filesystem;
    plat::ManualClock clock;
    plat::set_clock(&clock);
    struct RealClockAgain {
        ~RealClockAgain() { plat::set_clock(nullptr); }
    } real_clock_again;
    set_debug_output(0, 1);
    LogDebug("first");
    write_debug_log("a\n");
    EXPECT_EQ(read_text("debug.txt"), "first\na\n");

    struct Case {
        const char* name;
        std::function<void()> change; // what happens to the file or folder between two lines
        std::uint64_t after_ms;       // the time that passes before the next line
        const char* file;             // where the next line must go
        const char* expected;         // that file's text after the line
    };
    fs::create_directories("other");
    const fs::path start = fs::current_path();
    const Case cases[] = {
        {"file deleted", [] { fs::remove("debug.txt"); }, 100, "debug.txt", "b\n"},
        {"file replaced",
         [] {
             testsupport::write_text("new.txt", "kept\n");
             fs::rename("new.txt", "debug.txt");
         },
         100, "debug.txt", "kept\nb\n"},
        {"emptied by another program", [] { testsupport::write_text("debug.txt", ""); }, 0, "debug.txt", "b\n"},
        {"folder changed by the program",
         [] {
             fs::current_path("other");
             plat::note_folder_change();
         },
         0, "debug.txt", "b\n"},
        {"back, name in capitals",
         [&] {
             fs::current_path(start);
             plat::note_folder_change();
             fs::rename("debug.txt", "DEBUG.TXT");
         },
         0, "DEBUG.TXT", "b\nb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        clock.advance_ms(c.after_ms);
        write_debug_log("b\n");
        EXPECT_EQ(read_text(c.file), c.expected);
    }
    EXPECT_EQ(read_text(start / "other" / "debug.txt"), "b\n");

    // Deleted by another program: a line within the tenth of a second still goes to the
    // file kept open, the first line after it to a new file of the name.
    fs::remove("DEBUG.TXT");
    clock.advance_ms(99);
    write_debug_log("lost\n");
    EXPECT_FALSE(fs::exists("debug.txt"));
    clock.advance_ms(1);
    write_debug_log("c\n");
    EXPECT_EQ(read_text("debug.txt"), "c\n");
}

TEST(DebugLogDeathTest, LinesWrittenBeforeTheProcessDiesAreInTheFile)
{
    ScratchDir dir;
    quor_detail::reset_debug_log_for_tests();
    EXPECT_EXIT(
        {
            LogDebug("run");
            set_debug_output(0, 1);
            write_debug_log("last line\n");
            std::_Exit(3); // no flushing, no destructors
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(read_text("debug.txt"), "run\nlast line\n");
}

TEST(FormatString, CutsAt1023Characters)
{
    EXPECT_EQ(FormatString("%s-%d", "a", 5), "a-5");
    const std::string big(2000, 'y');
    EXPECT_EQ(FormatString("%s", big.c_str()), std::string(1023, 'y'));
    EXPECT_EQ(FormatString("%s", ""), "");
}

TEST(CompareStrings3Way, OrdersByUnsignedBytesThenLength)
{
    struct {
        const char *a, *b;
        int r;
    } cases[] = {{"ab", "abc", 0}, {"abc", "abc", 1}, {"b", "abc", 2}, {"", "", 1}, {"\xe9", "z", 2}, {"abc", "ab", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(CompareStrings3Way(c.a, c.b), c.r) << c.a << " / " << c.b;
}

TEST(GetFileSizeByName, SizeAndHighPart)
{
    ScratchDir dir;
    testsupport::write_text(dir.path() / "Data.BIN", std::string(1234, 'z'));
    int high = -1;
    EXPECT_EQ(GetFileSizeByName("data.bin", &high), 1234u);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(GetFileSizeByName("missing.bin", nullptr), 0u);
}

class FatalErrorDeathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quor_detail::reset_debug_log_for_tests();
        set_debug_output(0, 0);
    }
    ScratchDir dir;
};

TEST_F(FatalErrorDeathTest, LogsShowsFoutAndExitsWithOne)
{
    LogDebug("before");
    set_debug_output(0, 0); // switched off: fatal_error forces it on
    EXPECT_EXIT(fatal_error("%s (%d) : Unhandled exception!", "game.cpp", 42), ::testing::ExitedWithCode(1),
                "Fout: game.cpp \\(42\\) : Unhandled exception!");
    EXPECT_EQ(read_text("debug.txt"), "before\n[0] game.cpp (42) : Unhandled exception!\n");
}

TEST_F(FatalErrorDeathTest, LongTextIsCutAt399Characters)
{
    LogDebug("x");
    const std::string big(600, 'q');
    EXPECT_EXIT(fatal_error("%s", big.c_str()), ::testing::ExitedWithCode(1), "Fout");
    EXPECT_EQ(read_text("debug.txt"), "x\n[0] " + std::string(399, 'q') + "\n");
}

namespace {
int g_flushes = 0;
bool g_minimized = false;
void Minimize()
{
    g_minimized = true;
    std::fprintf(stderr, "minimized\n");
}
int Flush()
{
    std::fprintf(stderr, "flush %d\n", g_flushes);
    return ++g_flushes < 3 ? 1 : 0;
}
} // namespace

TEST_F(FatalErrorDeathTest, MinimizesAndDrainsTheWindowFirst)
{
    set_fatal_window_hooks({&Minimize, &Flush});
    EXPECT_EXIT(fatal_error("boom"), ::testing::ExitedWithCode(1), "minimized\nflush 0\nflush 1\nflush 2\nFout: boom");
    set_fatal_window_hooks({});
}

// The fuzz targets' hook takes the text before anything is logged or shown, and its throw
// ends the caller's work; without it the fatal path is as before.
TEST_F(FatalErrorDeathTest, AThrowingHookTakesTheTextFirst)
{
    throw_on_fatal_error();
    std::string text;
    try {
        fatal_error("%s(%d) : bad value", "x.cpp", 7);
    } catch (const FatalErrorRaised& e) {
        text = e.text;
    }
    set_fatal_error_hook(nullptr);
    EXPECT_EQ(text, "x.cpp(7) : bad value");
    EXPECT_FALSE(std::filesystem::exists("debug.txt"));
    EXPECT_EXIT(fatal_error("after"), ::testing::ExitedWithCode(1), "Fout: after");
}

namespace {

// A check inside a death test's child: a failure ends the child with code 2 and the reason.
void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::_Exit(2);
}

bool holds(const char* text)
{
    return std::filesystem::exists("debug.txt") && read_text("debug.txt").find(text) != std::string::npos;
}

bool ended_badly(int status)
{
    return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

} // namespace

// A buffered log (the game program's) holds its lines and writes them in batches: by its
// thread each period, at 64 KiB, before a change of folder moves the name; the lines it holds
// reach the file however the process ends.
TEST(BufferedDebugLogDeathTest, WritesInBatches)
{
    ScratchDir dir;
    quor_detail::reset_debug_log_for_tests();
    EXPECT_EXIT(
        {
            buffer_debug_log(std::chrono::hours(1)); // no writes by the thread in this test
            LogDebug("first");
            set_debug_output(0, 1);
            write_debug_log("second\n");
            require(!holds("first"), "lines are held");
            flush_debug_log();
            require(read_text("debug.txt") == "first\nsecond\n", "written in order");
            const std::string line(1000, 'x');
            for (int i = 0; i < 70; ++i)
                write_debug_log("%s\n", line.c_str());
            require(read_text("debug.txt").size() > 63 * 1024, "written when 64 KiB are held");
            std::filesystem::create_directories("other");
            write_debug_log("before the change\n");
            std::filesystem::current_path("other");
            plat::note_folder_change();
            write_debug_log("after the change\n");
            require(holds("after the change") == false, "the line after the change is held");
            require(std::filesystem::exists("../debug.txt") &&
                        read_text("../debug.txt").ends_with("before the change\n"),
                    "lines held before the change go to the file of the folder then");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_text("other/debug.txt"), "after the change\n");
}

// The log's thread writes the lines held each period, with no further line to set it off (a
// program that waits for a key, or loads without frames, shows its last lines).
TEST(BufferedDebugLogDeathTest, TheThreadWritesOutHeldLinesEachPeriod)
{
    ScratchDir dir;
    quor_detail::reset_debug_log_for_tests();
    EXPECT_EXIT(
        {
            buffer_debug_log(std::chrono::milliseconds(20));
            LogDebug("waiting for a key");
            for (int i = 0; i < 500 && !holds("waiting for a key"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            require(holds("waiting for a key"), "the held line is written within seconds");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The fatal line and the lines before it are in the file before the fatal box waits for a
// person: a program ended while the box shows (killed, its session closed) keeps them.
TEST(BufferedDebugLogDeathTest, TheFatalLineIsInTheFileWhileTheBoxShows)
{
    ScratchDir dir;
    quor_detail::reset_debug_log_for_tests();
    EXPECT_EXIT(
        {
            buffer_debug_log(std::chrono::hours(1)); // no writes by the thread in this test
            LogDebug("first");
            // A box on a screen (the program ends while it shows).
            setenv("RUZI_HEADLESS", "0", 1);
            unsetenv("SDL_VIDEODRIVER");
            setenv("DISPLAY", ":0", 1);
            plat::set_message_box_backend([](const std::string&, const std::string&, unsigned) -> int {
                require(holds("first\n[0] boom\n"), "the lines are in the file while the box shows");
                std::_Exit(0);
            });
            fatal_error("boom");
        },
        ::testing::ExitedWithCode(0), "");
}

struct BufferedEnding {
    const char* name;
    void (*end)();
    bool clean; // exit code 0
};

class BufferedDebugLogEnding : public ::testing::TestWithParam<BufferedEnding> {};

// More lines than a batch: the first batches are in the file, the last lines still held when
// the process ends, the last of them at the end of the buffer.
constexpr int kEndingLines = 10000;

TEST_P(BufferedDebugLogEnding, HeldLinesReachTheFile)
{
    ScratchDir dir;
    quor_detail::reset_debug_log_for_tests();
    std::string lines = "first\n";
    for (int i = 0; i < kEndingLines; ++i)
        lines += "line " + std::to_string(i) + "\n";
    EXPECT_EXIT(
        {
            buffer_debug_log(std::chrono::hours(1)); // no writes by the thread in this test
            LogDebug("first");
            set_debug_output(0, 1);
            for (int i = 0; i < kEndingLines; ++i)
                write_debug_log("line %d\n", i);
            require(holds("line 100\n") && !holds("line 9999\n"), "the last lines are held");
            GetParam().end();
        },
        [](int status) {
            return GetParam().clean ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : ended_badly(status);
        },
        "");
    const std::string text = read_text("debug.txt");
    const std::size_t last_line = text.size() < 2 ? 0 : text.rfind('\n', text.size() - 2) + 1;
    EXPECT_TRUE(text.starts_with(lines)) << text.size() << " of " << lines.size()
                                         << " bytes, the last line: " << text.substr(last_line);
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
void overflow_the_heap()
{
    auto* volatile bytes = new char[4];
    bytes[4] = 1; // the sanitizer's report ends the process
    delete[] bytes;
}
#endif

// Present when the program has UBSan's runtime (a weak reference: null without it).
extern "C" __attribute__((weak)) void __ubsan_get_current_report_data(const char**, const char**, const char**,
                                                                      unsigned*, unsigned*, char**);

// UBSan's reports end the process (the builds stop at the first).
void overflow_a_signed_int()
{
    volatile int big = std::numeric_limits<int>::max();
    const int sum = big + 1;
    std::printf("%d\n", sum);
}

void store_through_null()
{
    int* volatile target = nullptr;
    *target = 1;
}

std::vector<BufferedEnding> endings()
{
    std::vector<BufferedEnding> rows = {
        {"Exit", [] { std::exit(0); }, true},
        {"FatalError", [] { fatal_error("boom"); }, false},
        {"FatalExit", [] { plat::fatal_exit(1); }, false},
        {"Abort", [] { std::abort(); }, false},
        {"Segfault", [] { std::raise(SIGSEGV); }, false},
        // The requests to quit that end a program by their default action: a closed terminal
        // or a logout (SIGHUP), Ctrl-\ (SIGQUIT, here without its core file), a kill, Ctrl-C.
        {"Hangup", [] { std::raise(SIGHUP); }, false},
        {"Quit",
         [] {
             const rlimit no_core{0, 0};
             setrlimit(RLIMIT_CORE, &no_core);
             std::raise(SIGQUIT);
         },
         false},
        {"Terminate", [] { std::raise(SIGTERM); }, false},
        {"Interrupt", [] { std::raise(SIGINT); }, false},
        // A fault of an instruction that no sanitizer takes: only the log's own handler of the
        // signal writes the lines out before the fault comes again and ends the process.
        {"IllegalInstruction", [] { __builtin_trap(); }, false},
    };
#if defined(__SANITIZE_ADDRESS__)
    rows.push_back({"SanitizerReport", overflow_the_heap, false});
#endif
    if (__ubsan_get_current_report_data) {
        rows.push_back({"SignedOverflow", overflow_a_signed_int, false});
        rows.push_back({"NullStore", store_through_null, false});
    }
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Endings, BufferedDebugLogEnding, ::testing::ValuesIn(endings()),
                         [](const auto& row) { return std::string(row.param.name); });
