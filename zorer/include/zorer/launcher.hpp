#pragma once
// The launcher: checks the required files, opens its black window and runs the menu,
// the game and the updater in turn by the result the menu leaves in its INI file.
#include <string>

#include "zorer/settings.hpp"

namespace zorer {

// What the launcher needs of the system; the real one spawns processes and opens an SDL
// window, tests use a recording fake.
class LauncherPlatform {
public:
    enum class WindowResult { Ok, RegisterFailed, CreateFailed };

    virtual ~LauncherPlatform() = default;
    virtual std::string CurrentFolder() = 0;
    // The absolute path of a file name against the current folder, as the file functions
    // resolve it (a Windows name lies under the product folder).
    virtual std::string FullPath(const std::string& name) = 0;
    // False for an empty or missing folder; the current folder then stays.
    virtual bool ChangeFolder(const std::string& folder) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Runs the program (relative to the current folder) with its one argument text and
    // waits; 0 when it ran, else the errno of the failed start.
    virtual int SpawnAndWait(const std::string& program, const std::string& argument) = 0;
    virtual int ReadProfileInt(const std::string& section, const std::string& key, int def,
                               const std::string& file) = 0;
    virtual void MessageBox(const std::string& caption, const std::string& text) = 0;
    // The black full-screen window without caption or border, pointer hidden.
    virtual WindowResult CreateWindow(const std::string& className) = 0;
    virtual void ShowWindow(bool show) = 0;
    virtual void CloseWindow() = 0;
    // Handles waiting window messages; false once the window was closed from outside.
    virtual bool PumpMessages() = 0;
    virtual void OpenUrl(const std::string& url) = 0;
};

// Menu results the launcher acts on.
enum MenuResult { kResultRace = 40, kResultDownload = 50, kResultProductPages = 60 };

// Joins a folder and a file name: an empty folder gives the name alone, otherwise a
// backslash goes between unless the folder ends in one or in a slash. At most 259
// characters.
std::string JoinFolder(const std::string& folder, const std::string& file);

class Launcher {
public:
    Launcher(const LauncherSettings& settings, LauncherPlatform& platform);

    // The whole program after the settings are read; returns the exit code (0).
    int Run();

    bool CheckRequiredFiles();
    bool FileExistsAt(const std::string& file, const std::string& folder);
    // The menu's result after the run, or nothing when the program did not start.
    struct RunResult {
        bool started;
        int result;
    };
    // isMenu: a menu that fails to start has its (stale) result left unread.
    RunResult RunProgramIn(const std::string& program, const std::string& argument, const std::string& folder,
                           bool isMenu = false);
    int ReadMenuExitCode();

    // The menu's INI file as an absolute path, made once from the start folder.
    const std::string& MenuIniPath() const { return m_menuIniPath; }

private:
    bool RunProgram(const std::string& program, const std::string& argument);

    const LauncherSettings& m_settings;
    LauncherPlatform& m_platform;
    std::string m_menuIniPath;
    std::string m_updateCommand;
    bool m_haveUpdateCommand = false;
    std::string m_productUrl;
    bool m_haveProductUrl = false;
};

} // namespace zorer
