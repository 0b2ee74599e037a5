#pragma once
// Debug logs, printf-to-string, the fatal-error path and two small helpers.
#include <chrono>
#include <string>

// printf into a std::string of at most 1023 characters.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One line to "debug.txt" (the first line of a run empties the file) and to stdout.
void LogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogDebugString(const std::string& text);

// Keeps the lines of debug.txt (and of stdout) in memory and writes them in batches from now
// on, for a program whose log is on through a whole race: a thread of the log writes them
// out every `period` of real time, and they are written when 64 KiB are held, at exit, on the
// fatal path (fatal_error before its box waits, plat::fatal_exit, the reports of every
// sanitizer runtime loaded), when a fault's signal ends the process and when a request to
// quit (SIGTERM, SIGINT, SIGHUP, SIGQUIT) that the program leaves to its default action
// ends it. Until it is called (tests in process, which read the file right after a line)
// every line is written at once.
void buffer_debug_log(std::chrono::milliseconds period = std::chrono::milliseconds(100));
// Writes out the lines a buffered log holds.
void flush_debug_log();
// The same from a signal's handler that ends the process: no lock, no allocation.
void flush_debug_log_in_signal_handler();

// The 2D layer's log: writes only while switched on with target 0 ("debug.txt",
// appended) or 1 (debugger output). Adds no line end.
void set_debug_output(int target, int enabled);
// Whether the 2D layer's log writes (a caller that switches it on for one line puts this
// state back afterwards).
bool debug_output_enabled();
void write_debug_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs, minimizes the window, drains its messages, shows the "Fout" box and ends the
// process with exit code 1. Callers start the text with source path and line.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The line fatal_error logs for its text ("[0] <text>"), the log switched on for it.
void log_fatal_line(const char* text);
// Whether fatal_error's box waits for a person now (async-signal safe: a program's handler of
// a request to quit ends the program at once then, as nothing else would end it).
bool fatal_box_waits();

// The fatal error of a count read from a data file that asks for more entries than the
// file holds (a damaged count would have the reader allocate, or ask for, billions of
// them): "<file>, [<section>] <key>=<value>: more than the <most> <what>".
[[noreturn]] void fatal_count_past(const std::string& file, const std::string& section, const std::string& key,
                                   long long value, long long most, const char* what);

// The seam of the fuzz targets (and of tests that read the text): a hook installed here
// gets fatal_error's text before anything is logged or shown. One that throws ends the
// caller's work instead of the process: a fuzz target's run of an input that the program
// answers by ending, its designed answer to a bad file, goes on to the next input. A hook
// that returns lets fatal_error go on as without it. Null removes it.
using FatalErrorHook = void (*)(const char* text);
void set_fatal_error_hook(FatalErrorHook hook);
// What throw_on_fatal_error's hook throws: the text fatal_error was given.
struct FatalErrorRaised {
    std::string text;
};
// Installs the hook that throws FatalErrorRaised.
void throw_on_fatal_error();

// What fatal_error needs of the window layer, installed by it when a window exists:
// minimize the window, and one pass of the message pump (nonzero while messages
// were waiting).
struct FatalWindowHooks {
    void (*minimize_window)() = nullptr;
    int (*flush_messages)() = nullptr;
};
void set_fatal_window_hooks(const FatalWindowHooks& hooks);

// 0 when a sorts before b, 1 when equal, 2 when a sorts after b (bytes unsigned).
int CompareStrings3Way(const std::string& a, const std::string& b);

// Low 32 bits of the file's size; the high 32 bits through `high` when not null.
// A missing file gives 0 (and 0 high).
unsigned int GetFileSizeByName(const std::string& name, int* high);

namespace quor_detail {
// Makes the next LogDebug the first of the run again (tests only).
void reset_debug_log_for_tests();
} // namespace quor_detail
