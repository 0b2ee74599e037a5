#pragma once
// What the benchmarks that run the whole game share: the headless environment, a fresh
// copy of the product's Game folder with its INI keys and run script, and runs of the game
// in child processes of their own (the game's state is program-wide), one or several side by
// side, whose figures come back through pipes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "game/app/winmain.hpp"
#include "plat/path.hpp"
#include "plat/profile.hpp"
#include "plat/run_script.hpp"
#include "plat/window.hpp"

namespace bench {

// Headless unless a display is given: SDL's offscreen video, no sound device.
inline void set_headless_environment()
{
    if (std::getenv("DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("RUZI_HEADLESS", "1", 0);
}

inline bool set_ini(const std::filesystem::path& game, const char* file, const char* section, const char* key,
                    const char* value)
{
    return plat::write_private_profile_string(section, key, value, (game / "Ini" / file).string().c_str());
}

// A fresh copy of the product's Game folder at `game`.
inline void copy_game(const std::filesystem::path& product, const std::filesystem::path& game)
{
    std::filesystem::remove_all(game.parent_path());
    std::filesystem::create_directories(game.parent_path());
    std::filesystem::copy(product / "Game", game, std::filesystem::copy_options::recursive);
}

// The run script beside the Game folder, named to the game through its environment.
inline bool use_run_script(const std::filesystem::path& game, const char* text)
{
    const std::filesystem::path script = game.parent_path() / "run.txt";
    std::FILE* s = std::fopen(script.c_str(), "w");
    if (s == nullptr)
        return false;
    std::fputs(text, s);
    std::fclose(s);
    setenv("RUZI_RUN_SCRIPT", script.c_str(), 1);
    return true;
}

// In the child: the game in `game` from its own folder; its exit code.
inline int run_game(const std::filesystem::path& game)
{
    if (chdir(game.c_str()) != 0)
        std::_Exit(3);
    plat::install_run_script_from_environment();
    plat::set_drive_root_to_product_of((game / "ruzi").string(), 1);
    return WinMain(nullptr, nullptr, "", plat::SW_SHOWNORMAL);
}

// Runs `child(i)` (which gives the figures of run i) for each i below `count` in child
// processes of their own, side by side, and reads their figures into `figures` in that order;
// false when a child could not run or did not hand its figures over.
template <class Figures, class Child>
bool run_in_children(std::vector<Figures>& figures, int count, Child&& child)
{
    static_assert(std::is_trivially_copyable_v<Figures>);
    std::fflush(nullptr); // a child must not print the parent's buffered lines again
    struct Running {
        pid_t pid = -1;
        int from = -1; // the read end of its pipe
    };
    std::vector<Running> running;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) {
            ok = false;
            break;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            close(pipe_ends[0]);
            close(pipe_ends[1]);
            ok = false;
            break;
        }
        if (pid == 0) {
            for (const Running& r : running)
                close(r.from);
            close(pipe_ends[0]);
            const Figures f = child(i);
            const bool written = write(pipe_ends[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
            std::fflush(nullptr);
            std::_Exit(written ? 0 : 4);
        }
        close(pipe_ends[1]);
        running.push_back({pid, pipe_ends[0]});
    }
    figures.assign(running.size(), Figures{});
    for (std::size_t i = 0; i < running.size(); ++i) {
        const bool read_all =
            read(running[i].from, &figures[i], sizeof(Figures)) == static_cast<ssize_t>(sizeof(Figures));
        close(running[i].from);
        int status = 0;
        waitpid(running[i].pid, &status, 0);
        ok = ok && read_all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok && static_cast<int>(running.size()) == count;
}

// Runs `child()` (which gives the figures) in a child process and reads its figures;
// false when the child could not run or did not hand them over.
template <class Figures, class Child>
bool run_in_child(Figures& f, Child&& child)
{
    std::vector<Figures> figures;
    const bool ok = run_in_children(figures, 1, [&](int) { return child(); });
    if (!figures.empty())
        f = figures.front();
    return ok;
}

} // namespace bench
