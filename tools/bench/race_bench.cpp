// race_bench [PRODUCT_DIR] [opengl|recording]: a three-lap race on the generated stage, driven by the run
// script's driver through the game's own start-up, race frame and shut-down, once on the
// OpenGL device (the software renderer headless, 640 x 480) and once on the recording 3D
// backend. Prints simulated seconds per wall second for each and the share of the frame
// time spent presenting (flip_screen); exits 1 below the goals: 25 times real time on
// OpenGL, 100 times on the recording backend, presenting at most 10 % of the frame.
//
// A second argument runs only that backend's race (for a profiler).
//
// Each race runs in a child process of its own (the game's state is program-wide) on a
// fresh copy of the product's Game folder in a scratch folder.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/app/winmain.hpp"
#include "game_run.hpp"
#include "plat/clock.hpp"
#include "plat/d3d.hpp"
#include "plat/d3d_recording.hpp"
#include "plat/path.hpp"
#include "plat/profile.hpp"
#include "plat/run_script.hpp"
#include "plat/window.hpp"
#include "vezaroz/gfx.hpp"

namespace {

namespace fs = std::filesystem;

// Three laps take about 180 s of the script's clock; Return ends the finish 20 s later,
// and the quit stands well after.
constexpr const char* kRunScript = "frame_ms 50\ndrive\nkey 200000 13 down\nkey 200300 13 up\nquit 5000\n";

struct Figures {
    double simulated = 0.0; // seconds of the script's clock
    double wall = 0.0;      // seconds the game took
    double presenting = 0.0;
    int exit_code = -1;
    int laps = 0;
};

// In the child: the game in `game` with the chosen 3D backend; its figures.
Figures run_child(const fs::path& game, bool recording)
{
    if (recording) {
        // The game's own work is measured, not a list of every call of the race.
        auto recorder = std::make_shared<plat::D3DRecorder>();
        recorder->keep_calls = false;
        plat::set_direct3d_factory(plat::recording_direct3d_factory(recorder));
    }
    const auto start = std::chrono::steady_clock::now();
    Figures f;
    f.exit_code = bench::run_game(game);
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.simulated = (static_cast<double>(plat::clock_ms()) - 1000.0) / 1000.0;
    f.presenting = flip_screen_seconds();
    f.laps = plat::get_private_profile_int("PLAYER", "lapcount", 0, (game / "Ini" / "GAME.INI").string().c_str());
    return f;
}

// One race on a fresh copy of the product's Game folder.
bool race(const fs::path& product, const fs::path& scratch, bool recording, Figures& f)
{
    const fs::path game = scratch / (recording ? "recording" : "opengl") / "Game";
    bench::copy_game(product, game);
    // The road without civilian traffic, as the end-to-end races drive it.
    if (!bench::set_ini(game, "RACER.INI", "HELPDESK", "DEBUGON", "0") ||
        !bench::set_ini(game, "GAME.INI", "OPTIONS", "NRLAPS", "3") ||
        !bench::set_ini(game, "GAME.INI", "OPTIONS", "Traffic", "0"))
        return false;
    if (!bench::use_run_script(game, kRunScript))
        return false;
    return bench::run_in_child(f, [&] { return run_child(game, recording); });
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path product = argc > 1 ? fs::path(argv[1]) : fs::path(RUZI_DEFAULT_PRODUCT_DIR);
    if (!fs::exists(product / "Game" / "ruzi")) {
        std::fprintf(stderr, "race_bench: no generated product with the game in %s\n", product.c_str());
        return 2;
    }
    bench::set_headless_environment();

    char pattern[] = "/tmp/race_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 2;
    const fs::path scratch = pattern;

    struct Run {
        const char* name;
        bool recording;
        double goal; // simulated seconds per wall second
    };
    const Run runs[] = {{"OpenGL (software renderer, 640x480)", false, 25.0}, {"recording 3D backend", true, 100.0}};
    const std::string only = argc > 2 ? argv[2] : "";
    if (!only.empty() && only != "opengl" && only != "recording") {
        std::fprintf(stderr, "race_bench: the backend is opengl or recording, not %s\n", only.c_str());
        return 2;
    }
    bool met = true;
    for (const Run& run : runs) {
        if (!only.empty() && (only == "recording") != run.recording)
            continue;
        Figures f;
        if (!race(product, scratch, run.recording, f) || f.exit_code != 0) {
            std::printf("%-36s  the race did not run to its end\n", run.name);
            met = false;
            continue;
        }
        const double speed = f.wall > 0.0 ? f.simulated / f.wall : 0.0;
        const double share = f.wall > 0.0 ? 100.0 * f.presenting / f.wall : 0.0;
        const bool ok = speed >= run.goal && share <= 10.0 && f.laps == 3;
        std::printf("%-36s  %d laps, %.1f simulated s in %.2f wall s: %.1f x real time (goal %.0f); "
                    "presenting %.1f %% of the frame time (goal 10 %%)%s\n",
                    run.name, f.laps, f.simulated, f.wall, speed, run.goal, share, ok ? "" : "  BELOW GOAL");
        met = met && ok;
    }
    fs::remove_all(scratch);
    return met ? 0 : 1;
}
