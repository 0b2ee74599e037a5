#pragma once
// Starts the launcher of a product copy, headless or on an X server, with the menu's run
// script (and the game's, when one is given), and waits for it to end.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testsupport/testsupport.hpp"

extern char** environ;

namespace looptest {

// The launcher, the menu and the game of the generated product, copied to root.
inline void copy_product(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    const fs::path product = testsupport::product_dir();
    ASSERT_TRUE(fs::exists(product / "zorer"));
    ASSERT_TRUE(fs::exists(product / "Menu" / "menu"));
    ASSERT_TRUE(fs::exists(product / "Game" / "ruzi"));
    fs::create_directories(root);
    fs::copy_file(product / "App.Ini", root / "App.Ini");
    fs::copy_file(product / "zorer", root / "zorer");
    fs::copy(product / "Menu", root / "Menu", fs::copy_options::recursive);
    fs::copy(product / "Game", root / "Game", fs::copy_options::recursive);
}

// Starts the launcher of the product copy in `root` with the menu's run script (and the
// game's, when one is given): headless, or on the X server `display` when one is given,
// there with message boxes on the screen when `messageBoxes` is set (else on stderr).
// The child's id, or -1 (and a test failure) when it did not start.
inline pid_t start_launcher(const std::filesystem::path& root, const std::filesystem::path& menuScript,
                            const std::filesystem::path& gameScript = {}, const std::string& display = {},
                            bool messageBoxes = false)
{
    ::setenv("SDL_VIDEODRIVER", display.empty() ? "offscreen" : "x11", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    if (messageBoxes && !display.empty())
        ::unsetenv("RUZI_HEADLESS");
    else
        ::setenv("RUZI_HEADLESS", "1", 1);
    ::setenv("MENU_RUN_SCRIPT", menuScript.c_str(), 1);
    if (!gameScript.empty())
        ::setenv("RUZI_RUN_SCRIPT", gameScript.c_str(), 1);
    if (display.empty())
        ::unsetenv("DISPLAY");
    else
        ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string zorer = (root / "zorer").string();
    const char* argv[] = {"zorer", nullptr};
    // The launcher reads App.Ini in its current folder.
    const std::filesystem::path before = std::filesystem::current_path();
    testsupport::enter_folder(root);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, zorer.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ);
    testsupport::enter_folder(before);
    ::unsetenv("MENU_RUN_SCRIPT");
    ::unsetenv("RUZI_RUN_SCRIPT");
    ::unsetenv("DISPLAY");
    EXPECT_EQ(spawned, 0) << "the launcher did not start";
    return spawned == 0 ? pid : -1;
}

// Waits for a started launcher; its exit code, or -1 (and a test failure) when it did not
// exit normally.
inline int wait_launcher(pid_t pid)
{
    if (pid < 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the launcher did not exit normally";
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The launcher's exit code; -1 (and a test failure) when it did not start or did not exit
// normally.
inline int run_launcher(const std::filesystem::path& root, const std::filesystem::path& menuScript,
                        const std::filesystem::path& gameScript = {})
{
    return wait_launcher(start_launcher(root, menuScript, gameScript));
}

} // namespace looptest
