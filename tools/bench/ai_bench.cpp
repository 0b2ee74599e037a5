// ai_bench [PRODUCT_DIR]: what the computer-driven agents cost per frame next to the
// physics of the same frames. The generated race runs through the game's own start-up and
// race frame on the recording 3D backend, the player on the run script's driver, 0.02 s
// frames; after a warm-up of 500 frames, 3000 frames are measured. The frame sections'
// timing hook (engine/frame_sections.hpp) sums the AI (the agents' steps, the traffic and
// path handlers and the traffic placement) less the car dynamics they run, and the physics
// (the world's step plus those dynamics). Fields: 1, 3 and 8 racers without cops and
// traffic, and 8 racers with the local cops and traffic. Prints both in ms per frame and
// the ratio AI / physics; exits 1 when any ratio is above 1.0.
//
// Each field runs in a child process of its own (the game's state is program-wide) on a
// fresh copy of the product's Game folder in a scratch folder.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/frame_sections.hpp"
#include "game/app/winmain.hpp"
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

bool set_ini(const fs::path& game, const char* file, const char* section, const char* key, const char* value)
{
    return plat::write_private_profile_string(section, key, value, (game / "Ini" / file).string().c_str());
}

[[noreturn]] void run_child(const fs::path& game, int out)
{
    plat::set_direct3d_factory(plat::recording_direct3d_factory(std::make_shared<plat::D3DRecorder>()));
    if (chdir(game.c_str()) != 0)
        std::_Exit(3);
    plat::install_run_script_from_environment();
    plat::set_drive_root_to_product_of((game / "ruzi").string(), 1);
    set_frame_section_hook(&on_section);
    Figures f;
    f.exit_code = WinMain(nullptr, nullptr, "", plat::SW_SHOWNORMAL);
    set_frame_section_hook(nullptr);
    f.ai = g_Timing.ai - g_Timing.dynamics_in_ai;
    f.physics = g_Timing.physics + g_Timing.dynamics_in_ai;
    f.frames = std::min(std::max(g_Timing.physics_steps - kWarmUpFrames, 0), kMeasuredFrames);
    const bool written = write(out, &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    std::fflush(nullptr);
    std::_Exit(written ? 0 : 4);
}

struct Field {
    const char* name;
    const char* opponents;
    bool cops_and_traffic;
};

bool race(const fs::path& product, const fs::path& scratch, const Field& field, Figures& f)
{
    const fs::path game = scratch / field.name / "Game";
    fs::remove_all(game.parent_path());
    fs::create_directories(game.parent_path());
    fs::copy(product / "Game", game, fs::copy_options::recursive);
    const char* on = field.cops_and_traffic ? "1" : "0";
    if (!set_ini(game, "RACER.INI", "HELPDESK", "DEBUGON", "0") ||
        !set_ini(game, "GAME.INI", "OPTIONS", "NrOpponents", field.opponents) ||
        !set_ini(game, "GAME.INI", "OPTIONS", "opponents", "1") ||
        !set_ini(game, "GAME.INI", "OPTIONS", "LocalCops", on) ||
        !set_ini(game, "GAME.INI", "OPTIONS", "EuroCops", "0") ||
        !set_ini(game, "GAME.INI", "OPTIONS", "SuperCops", "0") || !set_ini(game, "GAME.INI", "OPTIONS", "Traffic", on))
        return false;
    // The sample names four racers; a larger field takes more lines of the same cars.
    const int opponents = std::atoi(field.opponents);
    for (int i = 4; i <= opponents; ++i) {
        const std::string n = std::to_string(i);
        const std::string car = std::to_string(2 + i % 2) + ",0,0";
        const std::string regions = "-1,-1,-1,-1,-1,-1,-1,-1";
        const std::string values = "0,0,0,0,0,0,0,0";
        static constexpr const char* kCountries[] = {"1", "2", "4", "7", "1"};
        if (!set_ini(game, "GAME.INI", "RACERS", n.c_str(), car.c_str()) ||
            !set_ini(game, "GAME.INI", "RACERS", ("DAM" + n).c_str(), regions.c_str()) ||
            !set_ini(game, "GAME.INI", "RACERS", ("VAL" + n).c_str(), values.c_str()) ||
            !set_ini(game, "GAME.INI", "RACERS", (i < 10 ? "COUNTRY0" + n : "COUNTRY" + n).c_str(), kCountries[i - 4]))
            return false;
    }
    if (opponents >= 4 && !set_ini(game, "GAME.INI", "RACERS", "COUNT", std::to_string(opponents + 1).c_str()))
        return false;
    const fs::path script = game.parent_path() / "run.txt";
    if (std::FILE* s = std::fopen(script.c_str(), "w")) {
        std::fputs(kRunScript, s);
        std::fclose(s);
    } else {
        return false;
    }
    setenv("RUZI_RUN_SCRIPT", script.c_str(), 1);

    std::fflush(nullptr); // the child must not print the parent's buffered lines again
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(pipe_ends[0]);
        run_child(game, pipe_ends[1]);
    }
    close(pipe_ends[1]);
    const bool read_all = read(pipe_ends[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return read_all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path product = argc > 1 ? fs::path(argv[1]) : fs::path(RUZI_DEFAULT_PRODUCT_DIR);
    if (!fs::exists(product / "Game" / "ruzi")) {
        std::fprintf(stderr, "ai_bench: no generated product with the game in %s\n", product.c_str());
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("RUZI_HEADLESS", "1", 0);

    char pattern[] = "/tmp/ai_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 2;
    const fs::path scratch = pattern;

    const Field fields[] = {
        {"1 racer", "1", false},
        {"3 racers", "3", false},
        {"8 racers", "8", false},
        {"8 racers, local cops, traffic", "8", true},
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
