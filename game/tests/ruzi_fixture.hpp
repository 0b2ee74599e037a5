#pragma once
// What the end-to-end tests of the real ruzi share: the fixture that runs the program in a
// copy of the generated product folder (its INI keys, run script, X display and debug log),
// the log helpers, the screenshots that Backspace writes in tweak mode, and the items of the
// product's containers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plat/bytes.hpp"
#include "plat/profile.hpp"
#include "race_result.hpp"
#include "screenshot.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exit_code = -1; // -1 when the process did not exit normally
    std::string stderr_text;
    long peak_rss_kb = 0;                  // the most memory the run held at once
    double seconds_after_terminate = -1.0; // from the SIGTERM to the end; -1 without one
};

class Ruzi : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path product = testsupport::product_dir();
        ASSERT_FALSE(product.empty());
        ASSERT_TRUE(fs::exists(product / "Game" / "ruzi")) << "ruzi is not built into the product folder";
        fs::copy(product / "Game", m_scratch.path() / "Game", fs::copy_options::recursive);
        m_game = m_scratch.path() / "Game";
        set("RACER.INI", "HELPDESK", "DEBUGON", "1");
        set("GAME.INI", "PLAYER", "finished", "1");
    }

    void set(const char* file, const char* section, const char* key, const char* value)
    {
        set_in(m_game, file, section, key, value);
    }
    static void set_in(const fs::path& game, const char* file, const char* section, const char* key, const char* value)
    {
        const std::string path = (game / "Ini" / file).string();
        ASSERT_TRUE(plat::write_private_profile_string(section, key, value, path.c_str()));
    }
    std::string get(const char* file, const char* section, const char* key)
    {
        return get_in(m_game, file, section, key);
    }
    static std::string get_in(const fs::path& game, const char* file, const char* section, const char* key)
    {
        return racetest::ini_value(game, file, section, key);
    }
    std::string debug_log() const { return debug_log_in(m_game); }
    static std::string debug_log_in(const fs::path& game) { return racetest::debug_log(game); }

    // Runs ruzi in the copied Game folder. With a marker, sends SIGTERM (the system's
    // request to close) once debug.txt holds it; without, waits for the program to end.
    // With a display (":N"), ruzi runs on that X server instead of SDL's offscreen driver.
    RunResult run(const std::string& marker = {}, const std::string& display = {})
    {
        return run_in(m_game, m_scratch.path() / "stderr.txt", marker, display);
    }

    // Runs the same script in each folder (fresh copies of the product's Game folder), all at
    // once, each to its end: the results in the order of the folders.
    std::vector<RunResult> run_side_by_side(const std::vector<fs::path>& games)
    {
        std::vector<testsupport::ChildOptions> children;
        for (std::size_t i = 0; i < games.size(); ++i)
            children.push_back(options_for(games[i], m_scratch.path() / ("stderr" + std::to_string(i) + ".txt")));
        std::vector<RunResult> results;
        for (const testsupport::ChildResult& c : testsupport::run_children(children))
            results.push_back({c.exit_code, c.stderr_text, c.peak_rss_kb, c.seconds_after_terminate});
        return results;
    }

    RunResult run_in(const fs::path& game, const fs::path& stderr_file, const std::string& marker = {},
                     const std::string& display = {})
    {
        const testsupport::ChildResult c = testsupport::run_child(options_for(game, stderr_file, marker, display));
        return {c.exit_code, c.stderr_text, c.peak_rss_kb, c.seconds_after_terminate};
    }

    testsupport::ChildOptions options_for(const fs::path& game, const fs::path& stderr_file,
                                          const std::string& marker = {}, const std::string& display = {})
    {
        // The runs are measured on a road without civilian traffic unless a test asks for it
        // (a GAME.INI a test removed stays removed).
        if (!m_traffic && fs::exists(game / "Ini" / "GAME.INI"))
            set_in(game, "GAME.INI", "OPTIONS", "Traffic", "0");
        testsupport::ChildOptions o;
        o.folder = game;
        o.program = "./ruzi";
        o.stderr_file = stderr_file;
        o.timeout_seconds = m_timeout_seconds;
        o.set_env = {{"RUZI_HEADLESS", "1"}, {"SDL_AUDIODRIVER", "dummy"}};
        o.unset_env = {"WAYLAND_DISPLAY"};
        if (display.empty()) {
            o.set_env.push_back({"SDL_VIDEODRIVER", "offscreen"});
            o.unset_env.push_back("DISPLAY");
        } else {
            o.set_env.push_back({"SDL_VIDEODRIVER", "x11"});
            o.set_env.push_back({"DISPLAY", display});
        }
        if (!m_run_script.empty())
            o.set_env.push_back({"RUZI_RUN_SCRIPT", m_run_script.string()});
        if (!marker.empty())
            o.terminate_when = [game, marker] { return debug_log_in(game).find(marker) != std::string::npos; };
        return o;
    }

    // The Game folders for `runs` runs of one race: the copy SetUp made and, for a second run
    // that must repeat the first's result, a fresh copy of the product's Game folder of its
    // own (in a folder named Game too), prepared the same way; the runs go side by side.
    std::vector<fs::path> copies_for_runs(int runs)
    {
        std::vector<fs::path> games{m_game};
        if (runs == 2) {
            const fs::path second = m_scratch.path() / "second" / "Game";
            fs::create_directories(second.parent_path());
            fs::copy(testsupport::product_dir() / "Game", second, fs::copy_options::recursive);
            set_in(second, "RACER.INI", "HELPDESK", "DEBUGON", "1");
            set_in(second, "GAME.INI", "PLAYER", "finished", "1");
            games.push_back(second);
        }
        return games;
    }

    // The next runs follow this run script.
    void script(const std::string& text)
    {
        m_run_script = m_scratch.path() / "run.txt";
        testsupport::write_text(m_run_script, text);
    }

    testsupport::ScratchDir m_scratch;
    int m_timeout_seconds = 60; // a run still going then is killed and fails
    bool m_traffic = false;     // the product's civilian traffic left on
    fs::path m_game;
    fs::path m_run_script;
};

using racetest::count_of;

// True when the lines appear in the text in this order.
inline ::testing::AssertionResult in_order(const std::string& text, const std::vector<std::string>& lines)
{
    std::size_t at = 0;
    for (const auto& l : lines) {
        const std::size_t found = text.find(l, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "'" << l << "' missing after offset " << at;
        at = found + l.size();
    }
    return ::testing::AssertionSuccess();
}

using screenshots::read_screenshot;
using screenshots::Screenshot;

// The name of the `i`th screenshot (from 0) that Backspace writes in tweak mode on the
// first stage.
inline std::string screenshot_name(std::size_t i)
{
    char name[24];
    std::snprintf(name, sizeof name, "lvl00_%02zu.bmp", i);
    return name;
}

// The screenshots of a run, in groups of the presses that wrote them: with `presses` given,
// split at that many less one of the widest gaps between the files' times; otherwise at each
// gap of more than a second. Under a run script the files' times are the script's clock
// (the game stamps each shot with it), so a pass that a loaded machine stalls in real time
// does not open a gap. `stamps`, when given, gets each shot's time in the same groups.
inline std::vector<std::vector<Screenshot>>
screenshot_groups(const fs::path& game, std::size_t presses = 0,
                  std::vector<std::vector<fs::file_time_type>>* stamps = nullptr)
{
    std::vector<fs::path> files;
    std::vector<fs::file_time_type> times;
    for (std::size_t i = 0; i < 1000; ++i) {
        const fs::path file = game / screenshot_name(i);
        if (!fs::exists(file))
            break;
        files.push_back(file);
        times.push_back(fs::last_write_time(file));
    }
    // Where a new group starts: after the widest gaps, or after each gap over a second.
    std::vector<bool> starts(files.size(), false);
    if (presses > 0) {
        std::vector<std::size_t> order;
        for (std::size_t i = 1; i < files.size(); ++i)
            order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return times[a] - times[a - 1] > times[b] - times[b - 1];
        });
        for (std::size_t k = 0; k + 1 < presses && k < order.size(); ++k)
            starts[order[k]] = true;
    } else {
        for (std::size_t i = 1; i < files.size(); ++i)
            starts[i] = times[i] - times[i - 1] > std::chrono::seconds(1);
    }
    std::vector<std::vector<Screenshot>> groups;
    if (stamps)
        stamps->clear();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (groups.empty() || starts[i]) {
            groups.emplace_back();
            if (stamps)
                stamps->emplace_back();
        }
        groups.back().push_back(read_screenshot(files[i]));
        if (stamps)
            stamps->back().push_back(times[i]);
    }
    return groups;
}

// An item of the product's containers, read as the game reads it.
inline std::vector<std::uint8_t> container_item(const fs::path& game, const char* container, const std::string& name)
{
    std::vector<std::uint8_t> bytes;
    if (!xvga_init_fileio(nullptr, (game / container).string().c_str()))
        return bytes;
    if (XvgaHandle h = xvga_src_fopen(name.c_str())) {
        bytes.resize(static_cast<std::size_t>(std::max(xvga_src_filelength(h), 0)));
        xvga_src_fread(h, bytes.data(), 1, static_cast<int>(bytes.size()));
        xvga_src_fclose(h);
    }
    xvga_exit_fileio();
    return bytes;
}

} // namespace
