// script_bench: three loops in lib/script and the same loops in Lua 5.4, best of five
// runs each, taking turns; prints both times, the ratio and both results. Exit 1 when results differ.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <filesystem>

#include "loops.hpp"
#include "plat/bytes.hpp"
#include "script/link.hpp"
#include "script/symbols.hpp"
#include "script/unit.hpp"

namespace {

// seconds starts far above a real run time, so the first run replaces it. value is that of the
// latest run, not of the fastest.
struct Result {
    double seconds = 1e30;
    std::string value;
};

// The time covers all of run: for the script also reading and linking the file, for Lua also
// making the state and compiling the text.
double seconds(const std::function<std::string()>& run, std::string& value)
{
    const auto t0 = std::chrono::steady_clock::now();
    value = run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best of five runs each, the two sides taking turns so that both see the same load.
std::pair<Result, Result> best_of_five(const std::function<std::string()>& a, const std::function<std::string()>& b)
{
    Result ra, rb;
    for (int k = 0; k < 5; ++k) {
        ra.seconds = std::min(ra.seconds, seconds(a, ra.value));
        rb.seconds = std::min(rb.seconds, seconds(b, rb.value));
    }
    return {ra, rb};
}

// Loads the object file as the game would: read, link, globals on the stack.
std::string run_script(const std::string& file, bool with_d)
{
    const auto data = plat::read_file(file);
    // The message becomes the result, so an unreadable file shows up as a difference from the Lua
    // value.
    if (!data)
        return "cannot read " + file;
    const qs::LinkTable table;
    // A new unit for each run keeps the globals of one run out of the next. data and table are
    // declared first and so outlive the unit.
    auto unit = std::make_unique<qs::RuntimeUnit>(*data, table);
    // The cast is unchecked: the file has to define main as a function, as the three builders do.
    auto* main = static_cast<qs::FunctionSymbol*>(unit->global_funcs.Find("main"));
    const qs::ScriptValue v = main->Call(unit->stack);
    std::string out = std::to_string(v.AsInt());
    if (with_d) {
        char buf[64];
        // 17 significant digits are enough to tell two different doubles apart, and the leading
        // space matches the format in kLuaArithmetic.
        std::snprintf(buf, sizeof buf, " %.17g", unit->stack.ReadDouble(0));
        out += buf;
    }
    return out;
}

std::string run_lua(const char* code)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    std::string out;
    // A failed load or call leaves its message on top of the Lua stack, where a good run leaves
    // its one result.
    if (luaL_loadstring(L, code) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
        out = std::string("lua error: ") + lua_tostring(L, -1);
    else
        out = lua_tostring(L, -1);
    // The text belongs to the Lua state, so it is copied into out before the state is closed.
    lua_close(L);
    return out;
}

// A Lua for loop includes its upper bound, so 0 to 9999999 makes the same 10000000 passes as i <
// 10000000 in the script.
const char* kLuaCalls = R"(
local function add(a, b) return (a + b) % 1000003 end
local s = 0
for i = 0, 9999999 do s = add(s, i) end
return tostring(s)
)";

const char* kLuaArithmetic = R"(
local x, d = 0, 0.0
for i = 0, 9999999 do
  x = (x * 3 + i) % 65521
  d = d * 0.999 + i * 0.5
end
return tostring(x) .. string.format(" %.17g", d)
)";

const char* kLuaText = R"(
local s, n, total = "", 0, 0
for i = 0, 999999 do
  s = s .. "ab"
  n = n + 1
  if n >= 100 then s = ""; n = 0 end
  total = total + #s
end
return tostring(total)
)";

} // namespace

int main()
{
    struct Loop {
        const char* name;
        std::vector<std::uint8_t> (*make)();
        bool with_d;
        const char* lua;
    };
    const Loop loops[] = {
        {"calls", bench::calls_file, false, kLuaCalls},
        {"arithmetic", bench::arithmetic_file, true, kLuaArithmetic},
        {"text", bench::text_file, false, kLuaText},
    };
    // The builder writes the three object files; the runs load them from there.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "script_bench";
    std::filesystem::create_directories(dir);
    int rc = 0;
    std::printf("%-12s %10s %10s %7s  %s\n", "loop", "script s", "lua s", "ratio", "results (script / lua)");
    for (const auto& l : loops) {
        const std::string file = (dir / (std::string(l.name) + ".qso")).string();
        // A failed write ends the program at once, while differing results only set rc and let the
        // remaining loops run.
        if (!plat::write_file_atomic(file, l.make())) {
            std::printf("cannot write %s\n", file.c_str());
            return 1;
        }
        const auto [s, u] = best_of_five([&] { return run_script(file, l.with_d); }, [&] { return run_lua(l.lua); });
        // Above 1 the script is the slower side: 0.5 s against 0.25 s prints 2.00.
        const double ratio = s.seconds / u.seconds;
        std::printf("%-12s %10.4f %10.4f %7.2f  %s / %s\n", l.name, s.seconds, u.seconds, ratio, s.value.c_str(),
                    u.value.c_str());
        if (s.value != u.value) {
            std::printf("  results differ\n");
            rc = 1;
        }
    }
    return rc;
}
