// Runs the real zorer (SDL offscreen) against a helper installed as menu, game and
// updater, with a fake xdg-open first on PATH, in a copy of the product's layout.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const fs::path& p)
{
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

void Install(const fs::path& to)
{
    fs::create_directories(to.parent_path());
    fs::copy_file(ZORER_CHILD_EXE, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Sets environment variables for one test and puts back what was there before.
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    // A null value removes the variable.
    void set(const std::string& name, const char* value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The product's App.Ini with the helper as menu and game in the current folder, the menu's
// one run ending the launcher, its log and script named in the environment.
void InstallOneMenuRun(const fs::path& root, EnvGuard& env)
{
    fs::copy_file(testsupport::product_dir() / "App.Ini", root / "App.Ini");
    Install(root / "Menu" / "menu");
    Install(root / "Game" / "ruzi");
    testsupport::write_text(root / "Menu" / "menu.ini", "[General]\r\nExitCode=255\r\n");
    testsupport::write_text(root / "script.txt", "255\n");
    env.set("ZORER_E2E_LOG", (root / "runs.txt").c_str());
    env.set("ZORER_E2E_SCRIPT", (root / "script.txt").c_str());
}

int RunZorer()
{
    const char* argv[] = {"zorer", nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, ZORER_EXE, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ZorerEndToEnd, RunsMenuGameAndUpdaterByTheMenusResults)
{
    testsupport::ScratchDir dir;
    const fs::path root = fs::current_path();
    fs::copy_file(testsupport::product_dir() / "App.Ini", root / "App.Ini");
    const std::string appIni = testsupport::read_text(root / "App.Ini");
    Install(root / "Menu" / "menu");
    Install(root / "Menu" / "update");
    Install(root / "Game" / "ruzi");
    testsupport::write_text(root / "Menu" / "menu.ini", "[General]\r\nExitCode=255\r\n");
    testsupport::write_text(root / "script.txt", "40\n50\n60\n");
    fs::create_directory(root / "bin");
    testsupport::write_text(root / "bin" / "xdg-open",
                            "#!/bin/sh\necho \"$#|$1\" >> \"" + (root / "urls.txt").string() + "\"\n");
    fs::permissions(root / "bin" / "xdg-open", fs::perms::owner_all);

    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((root / "bin").string() + ":" + oldPath).c_str(), 1);
    ::setenv("ZORER_E2E_LOG", (root / "runs.txt").c_str(), 1);
    ::setenv("ZORER_E2E_SCRIPT", (root / "script.txt").c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("RUZI_HEADLESS", "1", 1);
    const int code = RunZorer();
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(code, 0);

    const std::string menu = root.string() + "/Menu";
    const std::string game = root.string() + "/Game";
    EXPECT_EQ(Lines(root / "runs.txt"), (std::vector<std::string>{
                                            "menu|" + menu + "|/FirstTime",
                                            "ruzi|" + game,
                                            "menu|" + menu + "|/Default",
                                            "update|" + menu + "|Velorne Racer|https://www.example.com/update",
                                            "menu|" + menu,
                                        }));
    EXPECT_EQ(Lines(root / "urls.txt"), (std::vector<std::string>{"1|https://www.example.com/product"}));
    // Every key was present, so nothing was written back.
    EXPECT_EQ(testsupport::read_text(root / "App.Ini"), appIni);
}

// Windows names in App.Ini lie under the product folder, the launcher's own: "\Menu" and
// "C:\Game" are the product's folders, and a root-relative name of a folder elsewhere on
// the machine finds nothing there.
TEST(ZorerEndToEnd, WindowsNamesInAppIniLieUnderTheProductFolder)
{
    testsupport::ScratchDir dir;
    const fs::path product = fs::canonical(dir.path()) / "product";
    const fs::path outside = fs::canonical(dir.path()) / "outside";
    fs::create_directories(product);
    fs::copy_file(ZORER_EXE, product / "zorer");
    Install(product / "Menu" / "menu");
    Install(product / "Game" / "ruzi");
    Install(outside / "Menu" / "menu");
    testsupport::write_text(product / "Menu" / "menu.ini", "[General]\r\nExitCode=255\r\n");
    testsupport::write_text(outside / "Menu" / "menu.ini", "[General]\r\nExitCode=255\r\n");
    ::setenv("ZORER_E2E_LOG", (dir.path() / "runs.txt").c_str(), 1);
    ::setenv("ZORER_E2E_SCRIPT", (dir.path() / "script.txt").c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("RUZI_HEADLESS", "1", 1);

    std::string outsideMenu = outside.string() + "/Menu";
    for (char& c : outsideMenu)
        if (c == '/')
            c = '\\';
    struct Case {
        std::string menuPath, gamePath;
        std::vector<std::string> runs;
    } cases[] = {
        {"\\menu",
         "C:\\GAME",
         {"menu|" + (product / "Menu").string() + "|/FirstTime", "ruzi|" + (product / "Game").string(),
          "menu|" + (product / "Menu").string() + "|/Default"}},
        {"C:\\..\\..\\menu",
         "..\\..\\..\\Game",
         {"menu|" + (product / "Menu").string() + "|/FirstTime", "ruzi|" + (product / "Game").string(),
          "menu|" + (product / "Menu").string() + "|/Default"}},
        {outsideMenu, "Game", {}}, // not under the product folder: missing, nothing runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuPath);
        testsupport::write_text(product / "App.Ini", "[General]\r\nMenuPath=" + c.menuPath + "\r\nMenu=menu\r\n" +
                                                         "MenuIni=menu.ini\r\nGamePath=" + c.gamePath +
                                                         "\r\nGame=ruzi\r\nResultSect=General\r\n"
                                                         "ResultKey=ExitCode\r\n");
        testsupport::write_text(dir.path() / "script.txt", "40\n255\n");
        fs::remove(dir.path() / "runs.txt");
        testsupport::enter_folder(product);
        const char* argv[] = {"zorer", nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, (product / "zorer").c_str(), nullptr, nullptr, const_cast<char**>(argv), environ),
                  0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        testsupport::enter_folder(dir.path());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(Lines(dir.path() / "runs.txt"), c.runs);
    }
}

// On a bare X server, where no window manager carries out a full-screen request, the
// black window still covers the screen: at 0,0 with the screen's size, shown while the
// menu runs.
TEST(ZorerEndToEnd, TheWindowCoversTheScreenWithoutAWindowManager)
{
    testsupport::XServer x(800, 600);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::ScratchDir dir;
    const fs::path root = fs::current_path();
    EnvGuard env;
    InstallOneMenuRun(root, env);
    env.set("ZORER_E2E_XWINDOWS", "1");
    env.set("SDL_VIDEODRIVER", "x11");
    env.set("DISPLAY", x.display().c_str());
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("RUZI_HEADLESS", "1");
    EXPECT_EQ(RunZorer(), 0);
    EXPECT_EQ(Lines(root / "runs.txt"), (std::vector<std::string>{
                                            "menu|" + root.string() + "/Menu|/FirstTime",
                                            "screen|800x600",
                                            "window|0,0|800x600|viewable",
                                        }));
}

// With a window manager (openbox, whose click raises the window under the pointer), a click
// on the launcher's black backdrop beside the menu leaves the menu on top: the screen's
// middle shows the menu's window, not black, and the backdrop around it stays black.
TEST(ZorerEndToEnd, AClickOnTheBackdropLeavesTheMenuAboveIt)
{
    testsupport::XServer x(1024, 768);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::WindowManager wm(x);
    ASSERT_TRUE(wm.running()) << "openbox did not start";
    testsupport::ScratchDir dir;
    const fs::path root = fs::current_path();
    EnvGuard env;
    InstallOneMenuRun(root, env);
    env.set("ZORER_E2E_SHOW_WINDOW", (root / "close").c_str());
    env.set("SDL_VIDEODRIVER", "x11");
    env.set("DISPLAY", x.display().c_str());
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("RUZI_HEADLESS", "1");
    const char* argv[] = {"zorer", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, ZORER_EXE, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    const auto middle = [&] {
        const testsupport::ScreenImage g = x.grab({512, 384, 1, 1});
        return g.width == 1 ? g.at(0, 0) : 0x123456u;
    };
    const auto corner = [&] {
        const testsupport::ScreenImage g = x.grab({5, 5, 1, 1});
        return g.width == 1 ? g.at(0, 0) : 0x123456u;
    };
    bool shown = false;
    for (int i = 0; i < 250 && !shown; ++i) {
        shown = middle() == 0xFFFFFF && corner() == 0;
        if (!shown)
            ::usleep(40 * 1000);
    }
    EXPECT_TRUE(shown) << "the menu's window did not show over the black backdrop";
    // A person clicks beside the menu, on the backdrop; the screen keeps showing the menu.
    ASSERT_TRUE(x.click(5, 5));
    std::uint32_t seen = 0xFFFFFF;
    for (int i = 0; i < 30 && seen == 0xFFFFFF; ++i) {
        ::usleep(50 * 1000);
        seen = middle();
    }
    EXPECT_EQ(seen, 0xFFFFFFu) << "after a click on the backdrop the screen's middle no longer shows the menu";
    EXPECT_EQ(corner(), 0u) << "the backdrop beside the menu is not black";
    testsupport::write_text(root / "close", "");
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
