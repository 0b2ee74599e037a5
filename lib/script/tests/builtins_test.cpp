/*
 * Tests the built-in script functions by calling them straight from the built-in table, without a
 * unit or a stack. The random tests depend on a generator shared with the platform layer, so they
 * seed it before drawing. The last test checks which libraries the running process has loaded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "script/builtins.hpp"
#include "value_helpers.hpp"

namespace {

using qs::ScriptArgs;
using qs::ScriptValue;
using qst::I;
using qst::S;

// Throws on an unknown name, so a misspelled test fails with a message instead of using a null
// item.
ScriptValue call(const char* name, const ScriptArgs& args = {})
{
    qs::EnsureBuiltinTable();
    const auto* item = qs::BuiltinTable().FindItem(qs::LINK_FUNCTION, name);
    if (!item)
        throw std::runtime_error(std::string("no built-in ") + name);
    return static_cast<const qs::LinkFunction*>(item)->function(args);
}

// Seeds the shared generator so that its next value is `target`.
void seed_for(int target)
{
    // Tries seeds in turn until one gives the target as its first number. The check itself uses up
    // that number, so the seed is set again; a target that no seed gives first would never end the
    // loop.
    for (std::uint32_t seed = 0;; ++seed) {
        plat::crt_srand(seed);
        if (plat::crt_rand() == target) {
            plat::crt_srand(seed);
            return;
        }
    }
}

TEST(Builtins, TableHasTwelveFunctionsInOrderAndIsBuiltOnce)
{
    qs::EnsureBuiltinTable();
    qs::EnsureBuiltinTable();
    const char* names[] = {"rand", "randperc", "srand",    "clock",  "kbhit",   "getch",
                           "time", "strleft",  "strright", "strmid", "strfind", "puts"};
    ASSERT_EQ(qs::BuiltinTable().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(qs::BuiltinTable().item(i).Name(), names[i]);
}

TEST(Builtins, RandomNumbersFromTheSharedGenerator)
{
    // The two ends of the range: rand divides by 32767, so 32767 gives exactly 1.0 and 0 gives
    // 0.0.
    seed_for(32767);
    EXPECT_EQ(call("rand").AsDouble(), 1.0);
    seed_for(0);
    EXPECT_EQ(call("rand").AsDouble(), 0.0);

    call("srand", {I(5)});
    // The comma operator seeds first and then draws. That draw moves the shared generator on, so
    // the script's srand has to run again before rand is compared.
    const int expected = (plat::crt_srand(5), plat::crt_rand());
    call("srand", {I(5)});
    EXPECT_EQ(call("rand").AsDouble(), expected * (1.0 / 32767.0));

    plat::crt_srand(1);
    // Repeated draws show that 0 percent never hits and 100 percent does each time, whatever
    // number comes up.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(call("randperc", {ScriptValue(0.0)}).AsInt(), 0);
        EXPECT_EQ(call("randperc", {ScriptValue(100.0)}).AsInt(), 1);
    }
}

TEST(Builtins, ClockTimeAndConsole)
{
    plat::ManualClock clock(5000);
    plat::set_clock(&clock);
    EXPECT_EQ(call("time").AsInt(), static_cast<std::int32_t>(clock.unix_seconds()));
    // No console: neither waits for a key, not even on the clock.
    EXPECT_EQ(call("getch").AsInt(), 0);
    EXPECT_EQ(call("kbhit").AsInt(), 0);
    EXPECT_EQ(clock.now_ms(), 5000u);
    // The clock is a local object, so it must be unhooked before the test returns. After that the
    // value of clock can't be predicted, and only its kind is checked.
    plat::set_clock(nullptr);
    EXPECT_EQ(call("clock").kind(), qs::ST_INT);
}

struct TextCase {
    const char* name;
    ScriptArgs args; // element 0 is the first argument as listed
    ScriptValue expect;
};

TEST(Builtins, TextFunctions)
{
    // Counts past the end are cut: strmid from 5 for 3 gives "f". A count of -1 means the whole
    // text for strleft but nothing for strright, and a start of -4 is treated as 0. A start equal
    // to the length gives an empty text.
    const TextCase cases[] = {
        {"strleft", {S("abc"), I(5)}, S("abc")},
        {"strleft", {S("abc"), I(0)}, S("")},
        {"strleft", {S("abc"), I(-1)}, S("abc")},
        {"strleft", {S("abc"), I(2)}, S("ab")},
        {"strright", {S("abc"), I(2)}, S("bc")},
        {"strright", {S("abc"), I(-1)}, S("")},
        {"strright", {S("abc"), I(9)}, S("abc")},
        {"strmid", {S("abcdef"), I(5), I(3)}, S("f")},
        {"strmid", {S("abcdef"), I(1), I(0)}, S("")},
        {"strmid", {S("abcdef"), I(1), I(2)}, S("bc")},
        {"strmid", {S("abcdef"), I(-4), I(2)}, S("ab")},
        {"strmid", {S("abcdef"), I(6), I(1)}, S("")},
        {"strfind", {S("banana"), S("na")}, I(2)},
        {"strfind", {S("banana"), S("x")}, I(-1)},
        {"strfind", {S(""), S("")}, I(0)},
        {"strfind", {S(""), S("a")}, I(-1)},
    };
    for (const auto& c : cases) {
        const ScriptValue r = call(c.name, c.args);
        // Must hold before the values are compared, as GetString raises on a value that isn't
        // text.
        ASSERT_EQ(r.kind(), c.expect.kind()) << c.name;
        if (r.kind() == qs::ST_STRING)
            EXPECT_EQ(r.GetString(), c.expect.GetString()) << c.name << " " << c.args[0].GetString();
        else
            EXPECT_EQ(r.AsInt(), c.expect.AsInt()) << c.name << " " << c.args[1].GetString();
    }
    // Start 4 lies beyond the length of 3 and throws, unlike a start right at the end.
    try {
        call("strmid", {S("abc"), I(4), I(1)});
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid string position");
    }
    EXPECT_THROW(call("strleft", {S("abc")}), std::out_of_range);
}

TEST(Builtins, PutsWritesALine)
{
    // Flushing first keeps earlier buffered output out of the capture; the flush after the call
    // pushes the line into it.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    EXPECT_EQ(call("puts", {S("hello")}).kind(), qs::ST_VOID);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\n");
}

TEST(ScriptLibrary, LinksNoSdlOrGl)
{
    // Linux lists every library mapped into the process here, so indirect dependencies are caught
    // too.
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps.good());
    std::string line;
    while (std::getline(maps, line)) {
        EXPECT_EQ(line.find("libSDL"), std::string::npos) << line;
        EXPECT_EQ(line.find("libGL"), std::string::npos) << line;
        EXPECT_EQ(line.find("libEGL"), std::string::npos) << line;
    }
}

} // namespace
