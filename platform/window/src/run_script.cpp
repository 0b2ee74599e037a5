/*
 * Parses a run script's text into a RunScript and plays it against a manual clock. Installing a
 * script creates the single g_active state and puts its clock in force. From then on the main-loop
 * hook and the key-poll hook move that clock, and each applies the key lines that have come due.
 * The drive, sound and drawing queries read the installed script, some of them against the clock's
 * present time, and give a neutral answer when none is installed.
 */
#include "plat/run_script.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>

#include "plat/clock.hpp"
#include "plat/path.hpp"
#include "plat/process.hpp"
#include "plat/window.hpp"

namespace plat {

namespace {

// The state of one installed script. set_clock is handed the address of the clock member, so the
// object lives on the heap and must stay put while that clock is in force. next_key is the index
// of the first key line not yet applied.
struct Active {
    RunScript script;
    ManualClock clock{1000};
    std::size_t next_key = 0;
    std::uint64_t pass = 0;
    // A run still active when the process exits ends with it: the real clock is in force
    // again for what the exit handlers after it do (they may log, and the log reads the
    // clock).
    ~Active()
    {
        // Only its own clock is taken out of force; after remove_run_script the real one is
        // already back.
        if (&plat::clock() == &clock)
            set_clock(nullptr);
    }
};

std::unique_ptr<Active> g_active;

// Splits at whitespace, with no quoting, so a file name with a space in it becomes two words. A
// carriage return counts as whitespace, which lets files with Windows line ends parse.
std::vector<std::string> split_words(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : line) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has no specified content, so it is cleared before the next word
            // is gathered.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// A whole decimal number within max; false for anything else.
bool parse_number(const std::string& s, std::uint64_t max, std::uint64_t& out)
{
    // Nineteen digits at most give 9999999999999999999, which still fits 64 bits, so the sum below
    // cannot wrap before it is compared with max.
    if (s.empty() || s.size() > 19)
        return false;
    std::uint64_t v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > max)
        return false;
    out = v;
    return true;
}

// A letter or digit names its own key (letters in either case); a longer word is a
// decimal virtual-key code 1..255.
bool parse_key(const std::string& s, int& vk)
{
    // A single digit is the key of that digit, not a code: "5" gives 53, the character's value,
    // while "05" falls through to the number and gives code 5.
    if (s.size() == 1 && std::isalnum(static_cast<unsigned char>(s[0]))) {
        vk = std::toupper(static_cast<unsigned char>(s[0]));
        return true;
    }
    std::uint64_t v = 0;
    if (!parse_number(s, 255, v) || v == 0)
        return false;
    vk = static_cast<int>(v);
    return true;
}

// Needs at least one word. Each command checks its whole line before it writes to out, so a
// refused line changes nothing there and only fills what. A repeated key, drive_aside, drive_speed
// or draw_3d_off line adds an entry; for the other commands with a value the last line wins.
bool parse_line(const std::vector<std::string>& w, RunScript& out, std::string& what)
{
    const std::string& cmd = w[0];
    if (cmd == "frame_ms") {
        std::uint64_t v = 0;
        if (w.size() != 2 || !parse_number(w[1], 60000, v) || v == 0) {
            what = "frame_ms takes one number 1..60000";
            return false;
        }
        out.frame_ms = static_cast<std::uint32_t>(v);
        return true;
    }
    if (cmd == "key") {
        RunScriptKey k;
        if (w.size() != 4 || !parse_number(w[1], UINT32_MAX, k.time_ms) || !parse_key(w[2], k.vk) ||
            (w[3] != "down" && w[3] != "up")) {
            what = "key takes a time, a key and down or up";
            return false;
        }
        k.down = w[3] == "down";
        out.keys.push_back(k);
        return true;
    }
    if (cmd == "quit") {
        std::uint64_t v = 0;
        // Pass 0 is refused because the pump counts up before it compares, so the count would
        // never equal it.
        if (w.size() != 2 || !parse_number(w[1], UINT32_MAX, v) || v == 0) {
            what = "quit takes one pass number from 1";
            return false;
        }
        out.quit_pass = v;
        return true;
    }
    if (cmd == "drive") {
        if (w.size() != 1) {
            what = "drive takes nothing";
            return false;
        }
        out.drive = true;
        return true;
    }
    if (cmd == "drive_aside") {
        RunScriptAside a;
        char* end = nullptr;
        const float units = w.size() == 3 ? std::strtof(w[2].c_str(), &end) : 0.0f;
        // The word count is tested first because end is still null when it is wrong. An end at the
        // word's start means no number was read, and anything left after it, as in "1.5x", is
        // refused. strtof also accepts "inf" and "nan", hence the finite test.
        if (w.size() != 3 || !parse_number(w[1], UINT32_MAX, a.time_ms) || end == w[2].c_str() || *end != '\0' ||
            !std::isfinite(units)) {
            what = "drive_aside takes a time and a number of units";
            return false;
        }
        a.units = units;
        out.asides.push_back(a);
        return true;
    }
    if (cmd == "drive_speed") {
        RunScriptSpeed a;
        char* end = nullptr;
        const float kmh = w.size() == 3 ? std::strtof(w[2].c_str(), &end) : 0.0f;
        // Negative speeds are refused because run_script_drive_speed returns a negative value to
        // say that no line is in effect.
        if (w.size() != 3 || !parse_number(w[1], UINT32_MAX, a.time_ms) || end == w[2].c_str() || *end != '\0' ||
            !std::isfinite(kmh) || kmh < 0.0f || kmh > 400.0f) {
            what = "drive_speed takes a time and km/h 0..400";
            return false;
        }
        a.kmh = kmh;
        out.speeds.push_back(a);
        return true;
    }
    if (cmd == "sound_capture") {
        if (w.size() != 2) {
            what = "sound_capture takes one file name";
            return false;
        }
        out.sound_capture = w[1];
        return true;
    }
    if (cmd == "draw_3d") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) {
            what = "draw_3d takes on or off";
            return false;
        }
        out.draw_3d = w[1] == "on";
        return true;
    }
    if (cmd == "draw_3d_off") {
        RunScriptStretch st;
        if (w.size() != 3 || !parse_number(w[1], UINT32_MAX, st.from_ms) || !parse_number(w[2], UINT32_MAX, st.to_ms) ||
            st.from_ms >= st.to_ms) {
            what = "draw_3d_off takes a time and a later time";
            return false;
        }
        out.draw_3d_off.push_back(st);
        return true;
    }
    what = "unknown command '" + cmd + "'";
    return false;
}

// Callers check g_active first. The keys are sorted by time, so the loop stops at the first one
// still ahead. With 20 ms frames and no polls, a key line at 1030 is applied at the second pump,
// when the clock reads 1040. A down at 1025 and an up at 1035 are then both applied in that one
// call, and no reader sees the key held.
void apply_due_keys()
{
    Active& a = *g_active;
    const std::uint64_t now = a.clock.now_ms();
    while (a.next_key < a.script.keys.size() && a.script.keys[a.next_key].time_ms <= now) {
        const RunScriptKey& k = a.script.keys[a.next_key];
        set_key_state(k.vk, k.down);
        ++a.next_key;
    }
}

} // namespace

bool parse_run_script(std::string_view text, RunScript& out, RunScriptError& error)
{
    // Filled apart from out, which keeps its old content when a line is bad.
    RunScript script;
    int number = 0;
    std::size_t pos = 0;
    // The position may equal the size, so text ending in a newline yields one last empty line,
    // which is skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        const std::vector<std::string> words = split_words(line);
        // Only the first word can start a comment: "quit 5 # end" has too many words and is an
        // error.
        if (words.empty() || words[0][0] == '#' || words[0][0] == ';')
            continue;
        std::string what;
        if (!parse_line(words, script, what)) {
            error.line = number;
            error.text = what;
            return false;
        }
    }
    // Keys apply in time order; lines of one time keep their file order.
    std::stable_sort(script.keys.begin(), script.keys.end(),
                     [](const RunScriptKey& a, const RunScriptKey& b) { return a.time_ms < b.time_ms; });
    // The queries keep the last entry that is due, so they depend on this order; of two lines with
    // the same time, the later in the file wins.
    std::stable_sort(script.asides.begin(), script.asides.end(),
                     [](const RunScriptAside& a, const RunScriptAside& b) { return a.time_ms < b.time_ms; });
    std::stable_sort(script.speeds.begin(), script.speeds.end(),
                     [](const RunScriptSpeed& a, const RunScriptSpeed& b) { return a.time_ms < b.time_ms; });
    out = std::move(script);
    return true;
}

void install_run_script(const RunScript& script)
{
    remove_run_script();
    g_active = std::make_unique<Active>();
    g_active->script = script;
    set_clock(&g_active->clock);
}

void install_run_script_from_environment()
{
    const char* name = std::getenv("RUZI_RUN_SCRIPT");
    if (!name)
        return;
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "run script %s: cannot be read\n", name);
        fatal_exit(1);
    }
    std::ostringstream text;
    text << in.rdbuf();
    RunScript script;
    RunScriptError error;
    if (!parse_run_script(text.str(), script, error)) {
        std::fprintf(stderr, "run script %s line %d: %s\n", name, error.line, error.text.c_str());
        fatal_exit(1);
    }
    install_run_script(script);
}

void remove_run_script()
{
    if (!g_active)
        return;
    // The clock goes out of force before reset destroys it.
    set_clock(nullptr);
    g_active.reset();
}

bool run_script_active()
{
    return g_active != nullptr;
}

void run_script_main_loop_pump()
{
    if (!g_active)
        return;
    Active& a = *g_active;
    ++a.pass;
    // Time moves before the keys are applied, so the first pump already acts on lines up to 1000 +
    // frame_ms.
    a.clock.advance_ms(a.script.frame_ms);
    apply_due_keys();
    // Equality posts the quit once, after the keys due in that pass.
    if (a.script.quit_pass && a.pass == *a.script.quit_pass)
        post_quit_message(0);
}

void run_script_key_poll()
{
    if (!g_active)
        return;
    // Polls add to the frames' time: five polls before the first 20 ms pump leave the clock at
    // 1025 after it.
    g_active->clock.advance_ms(1);
    apply_due_keys();
}

std::uint64_t run_script_pass()
{
    return g_active ? g_active->pass : 0;
}

bool run_script_drive()
{
    return g_active && g_active->script.drive;
}

float run_script_drive_aside()
{
    if (!g_active)
        return 0.0f;
    const std::uint64_t now = g_active->clock.now_ms();
    float units = 0.0f;
    // The list is sorted, so the last match is the line in effect: with 3 units at 2000 and 0 at
    // 5000, a clock of 3000 gives 3.
    for (const RunScriptAside& a : g_active->script.asides)
        if (a.time_ms <= now)
            units = a.units;
    return units;
}

float run_script_drive_speed()
{
    if (!g_active)
        return -1.0f;
    const std::uint64_t now = g_active->clock.now_ms();
    float kmh = -1.0f;
    for (const RunScriptSpeed& s : g_active->script.speeds)
        if (s.time_ms <= now)
            kmh = s.kmh;
    return kmh;
}

std::string run_script_sound_capture()
{
    return g_active ? g_active->script.sound_capture : std::string();
}

bool run_script_draw_3d()
{
    return !g_active || g_active->script.draw_3d;
}

bool run_script_draws_3d_now()
{
    if (!g_active)
        return true;
    const std::uint64_t now = g_active->clock.now_ms();
    // A stretch includes its start but not its end: "draw_3d_off 2000 3000" draws again at exactly
    // 3000. One match is enough, so stretches may overlap and need no sorting.
    return std::none_of(g_active->script.draw_3d_off.begin(), g_active->script.draw_3d_off.end(),
                        [now](const RunScriptStretch& s) { return s.from_ms <= now && now < s.to_ms; });
}

bool run_script_stamp_file(std::string_view name)
{
    if (!g_active)
        return false;
    const std::uint64_t now = g_active->clock.now_ms();
    timespec times[2];
    // A clock of 1520 becomes 1 s and 520000000 ns, and both the access and the write time get it.
    times[0].tv_sec = static_cast<time_t>(now / 1000);
    times[0].tv_nsec = static_cast<long>(now % 1000) * 1000000L;
    times[1] = times[0];
    return utimensat(AT_FDCWD, resolve_path(name).c_str(), times, 0) == 0;
}

} // namespace plat
