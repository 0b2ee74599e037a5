// race_bench [PRODUCT_DIR] [opengl|recording]: a three-lap race on the generated stage, driven by the run
// script's driver through the game's own start-up, race frame and shut-down, once on the
// OpenGL device (the software renderer headless, 640 x 480) and once on the recording 3D
// backend. Prints simulated seconds per wall second for each and the share of the frame
// time spent presenting (flip_screen); exits 1 below the goals: 25 times real time on
// OpenGL, 100 times on the recording backend, presenting at most 10 % of the frame.
//
// A second argument runs only that backend's race (for a profiler). A third names a trace
// file: after each physics step of the race one line with the step's number and a hash of
// the exact poses and velocities of every main object's body, and at the end the race's
// result file (GAME.INI); two builds that simulate alike write the same file (the figures printed
// then include the hashing).
//
// Each race runs in a child process of its own (the game's state is program-wide) on a
// fresh copy of the product's Game folder in a scratch folder.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/frame_sections.hpp"
#include "engine/obj_main.hpp"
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

// The trace: a hash of every main object's body after each physics step.
struct Trace {
    std::FILE* file = nullptr;
    int depth = 0;
    long step = 0;
};
Trace g_Trace;

void hash_bytes(std::uint64_t& h, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ bytes[i]) * 0x100000001b3ull; // FNV-1a
}

void hash_double(std::uint64_t& h, double d)
{
    hash_bytes(h, &d, sizeof d);
}

void trace_step()
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    int bodies = 0;
    for (int i = 0; i < main_objects.size(); ++i) {
        if (!main_objects.get_used(i) || main_objects[i].m_physics == nullptr)
            continue;
        const kit::Object* k = main_objects[i].m_physics->GetKitObject();
        if (k == nullptr)
            continue;
        ++bodies;
        hash_bytes(h, &i, sizeof i);
        const kit::Pose pose = k->GetPose();
        for (double v : {pose.position.x, pose.position.y, pose.position.z})
            hash_double(h, v);
        for (const auto& row : pose.rotation.m)
            for (double v : row)
                hash_double(h, v);
        const kit::Vec3 v = k->CentreVelocity(), w = k->RotationSpeed();
        for (double d : {v.x, v.y, v.z, w.x, w.y, w.z})
            hash_double(h, d);
    }
    std::fprintf(g_Trace.file, "%ld %d %016llx\n", g_Trace.step++, bodies, static_cast<unsigned long long>(h));
}

void trace_section(int section, bool begin)
{
    if (section != kFrameSectionPhysics)
        return;
    if (begin)
        ++g_Trace.depth;
    else if (--g_Trace.depth == 0)
        trace_step();
}

// In the child: the game in `game` with the chosen 3D backend; its figures. With a trace
// file, the trace written to it.
Figures run_child(const fs::path& game, bool recording, const char* trace)
{
    if (recording) {
        // The game's own work is measured, not a list of every call of the race.
        auto recorder = std::make_shared<plat::D3DRecorder>();
        recorder->keep_calls = false;
        plat::set_direct3d_factory(plat::recording_direct3d_factory(recorder));
    }
    if (trace != nullptr) {
        g_Trace.file = std::fopen(trace, "w");
        if (g_Trace.file == nullptr)
            std::_Exit(5);
        set_frame_section_hook(&trace_section);
    }
    const auto start = std::chrono::steady_clock::now();
    Figures f;
    f.exit_code = bench::run_game(game);
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.simulated = (static_cast<double>(plat::clock_ms()) - 1000.0) / 1000.0;
    f.presenting = flip_screen_seconds();
    const std::string ini = (game / "Ini" / "GAME.INI").string();
    f.laps = plat::get_private_profile_int("PLAYER", "lapcount", 0, ini.c_str());
    if (g_Trace.file != nullptr) {
        set_frame_section_hook(nullptr);
        // The race's result as the game wrote it.
        if (std::FILE* result = std::fopen(ini.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, result) != nullptr)
                std::fputs(line, g_Trace.file);
            std::fclose(result);
        }
        std::fclose(g_Trace.file);
    }
    return f;
}

// One race on a fresh copy of the product's Game folder.
bool race(const fs::path& product, const fs::path& scratch, bool recording, const char* trace, Figures& f)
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
    return bench::run_in_child(f, [&] { return run_child(game, recording, trace); });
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
    // The child works in the game's folder.
    const std::string trace_path = argc > 3 ? fs::absolute(argv[3]).string() : std::string();
    const char* trace = argc > 3 ? trace_path.c_str() : nullptr;
    if (!only.empty() && only != "opengl" && only != "recording") {
        std::fprintf(stderr, "race_bench: the backend is opengl or recording, not %s\n", only.c_str());
        return 2;
    }
    bool met = true;
    for (const Run& run : runs) {
        if (!only.empty() && (only == "recording") != run.recording)
            continue;
        Figures f;
        if (!race(product, scratch, run.recording, trace, f) || f.exit_code != 0) {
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
