// menu_start_bench [PRODUCT_DIR]: the CPU time of the menu's start-up in this process (the
// program's own steps: exit code, manager created and started, main window, data module;
// a headless window) on a copy of the generated product's Menu folder, against the floor
// of reading and parsing once each INI file that start read, and against the floor of
// the same work the start cannot leave out: those parses plus reading and decoding once
// each picture of the data module's button definitions. Prints the times, the ratios,
// the least CPU of each step and the parses the start made per file. Exit code 0 when the
// start takes at most 300 ms of CPU and at most twice the floor of the same work, else 1.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "menu/datamodule.hpp"
#include "menu/gamemenu.hpp"
#include "menu/inifiles.hpp"
#include "menu/targa.hpp"
#include "plat/gui.hpp"
#include "plat/path.hpp"
#include "plat/profile.hpp"

namespace {

namespace fs = std::filesystem;

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds of the last start's manager steps (created, loaded, initialised, analysed).
double g_managerSteps = 0;
// The least CPU seconds of each step of the start over the measured starts, in step order.
std::vector<std::pair<std::string, double>> g_stepTimes;

// One start in the folder: the CPU seconds up to the loop; the loop ends at once.
double one_start(const fs::path& menu)
{
    double started = 0, ready = 0, managerFrom = 0, last = 0;
    std::size_t stepIndex = 0;
    menu::MenuRunOptions o;
    o.backend = [] { return std::make_unique<plat::gui::HeadlessBackend>(); };
    o.trace = [&](const std::string& step) {
        if (ready == 0) {
            const double now = cpu_seconds();
            if (stepIndex == g_stepTimes.size())
                g_stepTimes.emplace_back(step, 1e30);
            g_stepTimes[stepIndex].second = std::min(g_stepTimes[stepIndex].second, now - last);
            ++stepIndex;
            last = now;
        }
        if (step == "data")
            ready = cpu_seconds();
        else if (step == "manager created")
            managerFrom = cpu_seconds();
        else if (step == "manager started")
            g_managerSteps = cpu_seconds() - managerFrom;
    };
    o.idle = [](bool& done) {
        plat::gui::Application().Terminate();
        done = true;
    };
    started = cpu_seconds();
    last = started;
    const int code = menu::RunGameMenu((menu / "menu").string(), {}, o);
    if (code != 0 || ready == 0) {
        std::fprintf(stderr, "menu_start_bench: the start failed (exit code %d)\n", code);
        std::exit(2);
    }
    return ready - started;
}

// The picture files the data module's button definitions are filled from, each once: the
// states' pictures of each base in the menu's picture folder ([General] BitMap).
std::vector<std::string> button_pictures(const fs::path& menu)
{
    const auto ini = plat::ProfileText::load((menu / "menu.ini").c_str());
    std::string folder = ini ? ini->get_string("General", "BitMap", "") : std::string();
    std::vector<std::string> files;
    for (const menu::TData::Entry& e : menu::TData::Table())
        for (int state = 0; state < (e.fiveStates ? 5 : 2); ++state) {
            const std::string file =
                plat::join_data_path(menu.string(), folder + e.base + std::to_string(state) + ".tga");
            if (plat::file_exists(file) && std::find(files.begin(), files.end(), file) == files.end())
                files.push_back(file);
        }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    // The process keeps the memory it frees, so neither the starts nor the floors pay the
    // kernel for fresh pages, whose price depends on the machine (a virtual machine's is
    // high) more than on the work: all of them are measured on memory already mapped.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
    ::mallopt(M_TRIM_THRESHOLD, -1);
    const fs::path product = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(RUZI_DEFAULT_PRODUCT_DIR));
    if (!fs::exists(product / "Menu" / "menu.ini")) {
        std::fprintf(stderr, "menu_start_bench: no Menu folder under %s (build the content first)\n", product.c_str());
        return 2;
    }
    // A copy of the product, so the start's writes (exit code, player files) stay in it.
    const fs::path work = fs::temp_directory_path() / ("menu_start_bench." + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(product / "Menu", work / "Menu", fs::copy_options::recursive);
    fs::create_directories(work / "Game" / "Ini");
    fs::copy_file(product / "Game" / "Ini" / "GAME.INI", work / "Game" / "Ini" / "GAME.INI");
    plat::set_drive_root(work.string());
    fs::current_path(work / "Menu");

    // The first start writes the player files; the measured ones read them.
    one_start(work / "Menu");
    // `profile`: starts only, many of them, for a profiler (perf record -g).
    if (argc > 2 && std::string(argv[2]) == "profile") {
        for (int round = 0; round < 300; ++round)
            one_start(work / "Menu");
        fs::current_path(product);
        fs::remove_all(work);
        return 0;
    }
    g_stepTimes.clear();
    double start = 1e30, steps = 1e30;
    std::map<std::string, std::size_t> parses;
    for (int round = 0; round < 5; ++round) {
        menu::ClearIniParseCounts();
        start = std::min(start, one_start(work / "Menu"));
        steps = std::min(steps, g_managerSteps);
    }
    std::vector<std::string> files;
    for (const fs::path& f : {work / "Menu"}) {
        for (const auto& e : fs::recursive_directory_iterator(f))
            if (const std::size_t n = menu::IniParseCount(e.path().string()); n > 0) {
                files.push_back(e.path().string());
                parses[e.path().filename().string()] = n;
            }
    }
    for (const std::string& name : {std::string("../Game/Ini/GAME.INI")})
        if (const std::size_t n = menu::IniParseCount(plat::full_path(name)); n > 0) {
            files.push_back(plat::full_path(name));
            parses["GAME.INI"] = n;
        }

    double floor = 1e30;
    std::size_t sink = 0;
    for (int round = 0; round < 20; ++round) {
        const double t0 = cpu_seconds();
        for (const std::string& f : files)
            sink += plat::ProfileText::load(f.c_str())->keys("General").size();
        floor = std::min(floor, cpu_seconds() - t0);
    }
    // The pictures: each read and decoded once, into pictures freed at the end of the round
    // as the start's are.
    const std::vector<std::string> pictures = button_pictures(work / "Menu");
    double pictureFloor = 1e30;
    for (int round = 0; round < 5; ++round) {
        const double t0 = cpu_seconds();
        {
            std::vector<menu::TTarga> decoded(pictures.size());
            for (std::size_t i = 0; i < pictures.size(); ++i)
                decoded[i].LoadFromFile(pictures[i]);
            for (const menu::TTarga& t : decoded)
                sink += static_cast<std::size_t>(t.Width());
        }
        pictureFloor = std::min(pictureFloor, cpu_seconds() - t0);
    }
    fs::current_path(product);
    fs::remove_all(work);

    std::printf("%-28s %8s\n", "INI file", "parses");
    std::size_t total = 0;
    for (const auto& [name, n] : parses) {
        std::printf("%-28s %8zu\n", name.c_str(), n);
        total += n;
    }
    std::printf("%-28s %8zu (all parses of one start: %zu)\n", "files", files.size(), menu::IniParseTotal());
    const double ratio = start / floor;
    const double same = floor + pictureFloor;
    std::printf("start-up CPU %.1f ms, parse-once floor %.1f ms, ratio %.2f (checksum %zu)\n", start * 1e3, floor * 1e3,
                ratio, sink);
    std::printf("of which the manager's steps %.1f ms, ratio %.2f\n", steps * 1e3, steps / floor);
    std::printf("least CPU of each step up to:");
    for (const auto& [step, t] : g_stepTimes)
        std::printf(" %s %.1f ms;", step.c_str(), t * 1e3);
    std::printf("\n");
    std::printf(
        "button pictures read and decoded once: %zu files, %.1f ms; floor of the same work %.1f ms, ratio %.2f\n",
        pictures.size(), pictureFloor * 1e3, same * 1e3, start / same);
    const bool met = start <= 0.300 && start <= 2.0 * same;
    std::printf("%s\n", met ? "goal met: at most 300 ms and at most twice the floor of the same work"
                            : "goal missed: more than 300 ms or more than twice the floor of the same work");
    (void)total;
    return met ? 0 : 1;
}
