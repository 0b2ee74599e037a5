/*
 * Gives scripts their small helpers for random numbers, time and text, and keeps the table that
 * maps script names to them. Arguments are read by position from ScriptArgs, where a missing one
 * raises the subscript error, and a ScriptValue comes back, void when there is no result. The
 * table starts empty, so EnsureBuiltinTable has to run before a lookup through BuiltinTable can
 * find anything.
 */
#include "script/builtins.hpp"

#include <cstdio>
#include <stdexcept>

#include "plat/clock.hpp"
#include "plat/rand.hpp"

namespace qs {
namespace {

LinkTable& table()
{
    // Built on the first call, so use during another file's static initialisation still gets a
    // finished table.
    static LinkTable t;
    return t;
}

// The double nearest to 1/32767.
constexpr double kRandScale = 1.0 / 32767.0;

ScriptValue b_rand(const ScriptArgs&)
{
    return ScriptValue(plat::crt_rand() * kRandScale);
}

ScriptValue b_randperc(const ScriptArgs& a)
{
    // The factor is 100/32768: a draw of 16384 scales to exactly 50, so a chance of 50 fails there
    // and succeeds at 16383. AsDouble does not check the kind, so the argument has to be a double.
    return ScriptValue(std::int32_t(plat::crt_rand() * 0.0030517578125 < a.at(0).AsDouble()));
}

ScriptValue b_srand(const ScriptArgs& a)
{
    plat::crt_srand(static_cast<std::uint32_t>(a.at(0).AsInt()));
    return ScriptValue();
}

ScriptValue b_clock(const ScriptArgs&)
{
    return ScriptValue(static_cast<std::int32_t>(plat::clock_ms()));
}

// No console: nothing ever waits, and a blocking read would freeze the race.
ScriptValue b_kbhit(const ScriptArgs&)
{
    return ScriptValue(std::int32_t(0));
}

ScriptValue b_getch(const ScriptArgs&)
{
    return ScriptValue(std::int32_t(0));
}

ScriptValue b_time(const ScriptArgs&)
{
    return ScriptValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(plat::unix_time())));
}

ScriptValue b_strleft(const ScriptArgs& a)
{
    const std::string& s = a.at(0).Text();
    const std::int32_t n = a.at(1).AsInt();
    // A negative count gives the whole text here, while strright gives an empty one.
    if (n < 0 || static_cast<std::size_t>(n) >= s.size())
        return ScriptValue(s);
    return ScriptValue(s.substr(0, static_cast<std::size_t>(n)));
}

ScriptValue b_strright(const ScriptArgs& a)
{
    const std::string& s = a.at(0).Text();
    const std::int32_t n = a.at(1).AsInt();
    if (n <= 0)
        return ScriptValue(std::string());
    if (static_cast<std::size_t>(n) >= s.size())
        return ScriptValue(s);
    return ScriptValue(s.substr(s.size() - static_cast<std::size_t>(n)));
}

ScriptValue b_strmid(const ScriptArgs& a)
{
    const std::string& s = a.at(0).Text();
    const std::int32_t start = a.at(1).AsInt() < 0 ? 0 : a.at(1).AsInt();
    const std::int32_t count = a.at(2).AsInt();
    if (count <= 0)
        return ScriptValue(std::string());
    // A start equal to the length passes and gives an empty text. A count of zero or less has
    // already returned, so it never raises for its start.
    if (static_cast<std::size_t>(start) > s.size())
        throw std::out_of_range("invalid string position");
    // In range and overrunning alike: count characters from start (cut at the end).
    return ScriptValue(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

ScriptValue b_strfind(const ScriptArgs& a)
{
    const std::string& s = a.at(0).Text();
    const std::string& t = a.at(1).Text();
    if (t.empty())
        return ScriptValue(std::int32_t(0));
    const auto pos = s.find(t);
    return ScriptValue(pos == std::string::npos ? std::int32_t(-1) : static_cast<std::int32_t>(pos));
}

ScriptValue b_puts(const ScriptArgs& a)
{
    std::puts(a.at(0).Text().c_str());
    return ScriptValue();
}

} // namespace

const LinkTable& BuiltinTable()
{
    return table();
}

void EnsureBuiltinTable()
{
    LinkTable& t = table();
    // One entry is enough to count as filled, so repeated calls add no name twice.
    if (t.size() > 0)
        return;
    t.AddFunction("rand", b_rand);
    t.AddFunction("randperc", b_randperc);
    t.AddFunction("srand", b_srand);
    t.AddFunction("clock", b_clock);
    t.AddFunction("kbhit", b_kbhit);
    t.AddFunction("getch", b_getch);
    t.AddFunction("time", b_time);
    t.AddFunction("strleft", b_strleft);
    t.AddFunction("strright", b_strright);
    t.AddFunction("strmid", b_strmid);
    t.AddFunction("strfind", b_strfind);
    t.AddFunction("puts", b_puts);
}

} // namespace qs
