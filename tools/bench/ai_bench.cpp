// ai_bench [PRODUCT_DIR]: what the computer-driven agents cost per frame next to the
// physics of the same frames. The generated race runs through the game's own start-up and
// race frame on the recording 3D backend, the player on the run script's driver, 0.02 s
// frames; after a warm-up of 500 frames, 3000 frames are measured. The frame sections'
// timing hook (engine/frame_sections.hpp) sums the AI (the agents' steps, the police cars'
// and the super cop's handlers, the traffic and path car handlers, the path movers'
// handlers and the traffic placement) less the car dynamics they run, and the physics (the
// world's step plus those dynamics). Fields: 1, 3 and 8 racers without police and traffic,
// and the full field (the local police, the super cop, the traffic and the stage's paths)
// with 3 and with 8 racers. Prints both in ms per frame and the ratio AI / physics; exits 1
// when any ratio is above 1.0.
//
// Each field runs in a child process of its own (the game's state is program-wide) on a
// fresh copy of the product's Game folder in a scratch folder.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/frame_sections.hpp"
#include "game/app/winmain.hpp"
#include "game_run.hpp"
#include "plat/d3d.hpp"
#include "plat/d3d_recording.hpp"
#include "plat/path.hpp"
#include "plat/profile.hpp"
#include "plat/run_script.hpp"
#include "plat/window.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 500;
constexpr int kMeasuredFrames = 3000;
// The race's load and count-down take passes of their own; the quit stands after them.
constexpr const char* kRunScript = "frame_ms 20\ndrive\nquit 4200\n";

struct Figures {
    double ai = 0.0;      // seconds
    double physics = 0.0; // seconds
    int frames = 0;
    int exit_code = -1;
};

// The hook's state in the child: the depth of each section kind (only the outermost one
// is timed) and the sums of the measured frames.
struct Timing {
    int depth[3] = {0, 0, 0};
    Clock::time_point started[3];
    int physics_steps = 0;
    double ai = 0.0, dynamics_in_ai = 0.0, physics = 0.0;
};
Timing g_Timing;

bool measuring()
{
    return g_Timing.physics_steps > kWarmUpFrames && g_Timing.physics_steps <= kWarmUpFrames + kMeasuredFrames;
}

void on_section(int section, bool begin)
{
    if (section < 0 || section > 2)
        return;
    Timing& t = g_Timing;
    if (begin) {
        if (section == kFrameSectionPhysics)
            ++t.physics_steps;
        if (t.depth[section]++ == 0)
            t.started[section] = Clock::now();
        return;
    }
    if (--t.depth[section] != 0)
        return;
    const double seconds = std::chrono::duration<double>(Clock::now() - t.started[section]).count();
    if (!measuring())
        return;
    if (section == kFrameSectionAi)
        t.ai += seconds;
    else if (section == kFrameSectionPhysics)
        t.physics += seconds;
    else if (t.depth[kFrameSectionAi] > 0)
        t.dynamics_in_ai += seconds;
}

// In the child: the game on the recording backend with the timing hook; its figures.
Figures run_child(const fs::path& game)
{
    plat::set_direct3d_factory(plat::recording_direct3d_factory(std::make_shared<plat::D3DRecorder>()));
    set_frame_section_hook(&on_section);
    Figures f;
    f.exit_code = bench::run_game(game);
    set_frame_section_hook(nullptr);
    f.ai = g_Timing.ai - g_Timing.dynamics_in_ai;
    f.physics = g_Timing.physics + g_Timing.dynamics_in_ai;
    f.frames = std::min(std::max(g_Timing.physics_steps - kWarmUpFrames, 0), kMeasuredFrames);
    return f;
}

struct Field {
    const char* name;
    const char* opponents;
    bool full; // the local police, the super cop and the traffic (the stage's paths run always)
};

bool race(const fs::path& product, const fs::path& scratch, const Field& field, Figures& f)
{
    const fs::path game = scratch / field.name / "Game";
    bench::copy_game(product, game);
    const char* on = field.full ? "1" : "0";
    if (!bench::set_ini(game, "RACER.INI", "HELPDESK", "DEBUGON", "0") ||
        !bench::set_ini(game, "GAME.INI", "OPTIONS", "NrOpponents", field.opponents) ||
        !bench::set_ini(game, "GAME.INI", "OPTIONS", "opponents", "1") ||
        !bench::set_ini(game, "GAME.INI", "OPTIONS", "LocalCops", on) ||
        !bench::set_ini(game, "GAME.INI", "OPTIONS", "EuroCops", "0") ||
        !bench::set_ini(game, "GAME.INI", "OPTIONS", "SuperCops", on) ||
        !bench::set_ini(game, "GAME.INI", "OPTIONS", "Traffic", on))
        return false;
    // The sample names four racers; a larger field takes more lines of the same cars.
    const int opponents = std::atoi(field.opponents);
    for (int i = 4; i <= opponents; ++i) {
        const std::string n = std::to_string(i);
        const std::string car = std::to_string(2 + i % 2) + ",0,0";
        const std::string regions = "-1,-1,-1,-1,-1,-1,-1,-1";
        const std::string values = "0,0,0,0,0,0,0,0";
        static constexpr const char* kCountries[] = {"1", "2", "4", "7", "1"};
        if (!bench::set_ini(game, "GAME.INI", "RACERS", n.c_str(), car.c_str()) ||
            !bench::set_ini(game, "GAME.INI", "RACERS", ("DAM" + n).c_str(), regions.c_str()) ||
            !bench::set_ini(game, "GAME.INI", "RACERS", ("VAL" + n).c_str(), values.c_str()) ||
            !bench::set_ini(game, "GAME.INI", "RACERS", (i < 10 ? "COUNTRY0" + n : "COUNTRY" + n).c_str(),
                            kCountries[i - 4]))
            return false;
    }
    if (opponents >= 4 && !bench::set_ini(game, "GAME.INI", "RACERS", "COUNT", std::to_string(opponents + 1).c_str()))
        return false;
    if (!bench::use_run_script(game, kRunScript))
        return false;
    return bench::run_in_child(f, [&] { return run_child(game); });
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path product = argc > 1 ? fs::path(argv[1]) : fs::path(RUZI_DEFAULT_PRODUCT_DIR);
    if (!fs::exists(product / "Game" / "ruzi")) {
        std::fprintf(stderr, "ai_bench: no generated product with the game in %s\n", product.c_str());
        return 2;
    }
    bench::set_headless_environment();

    char pattern[] = "/tmp/ai_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 2;
    const fs::path scratch = pattern;

    const Field fields[] = {
        {"1 racer", "1", false},
        {"3 racers", "3", false},
        {"8 racers", "8", false},
        {"3 racers, the full field", "3", true},
        {"8 racers, the full field", "8", true},
    };
    std::printf("%-32s  %12s  %12s  %8s\n", "field", "AI ms/frame", "physics ms", "AI/phys");
    bool met = true;
    for (const Field& field : fields) {
        Figures f;
        if (!race(product, scratch, field, f) || f.exit_code != 0 || f.frames < kMeasuredFrames) {
            std::printf("%-32s  the race did not run its %d frames (%d measured)\n", field.name, kMeasuredFrames,
                        f.frames);
            met = false;
            continue;
        }
        const double ai = 1000.0 * f.ai / f.frames, physics = 1000.0 * f.physics / f.frames;
        const double ratio = physics > 0.0 ? ai / physics : 0.0;
        const bool ok = ratio <= 1.0;
        std::printf("%-32s  %12.4f  %12.4f  %8.3f%s\n", field.name, ai, physics, ratio, ok ? "" : "  ABOVE 1.0");
        met = met && ok;
    }
    fs::remove_all(scratch);
    return met ? 0 : 1;
}
