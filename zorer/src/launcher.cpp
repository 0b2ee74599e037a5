// The launcher's program flow.
#include "zorer/launcher.hpp"

#include <cerrno>

#include "quorsupport/debuglog.hpp"

namespace zorer {

// The length limit applies last, to the joined text as a whole. The folder decides the separator:
// "Menu" with "menu.ini" gives "Menu\menu.ini", while "Menu/" gives "Menu/menu.ini".
std::string JoinFolder(const std::string& folder, const std::string& file)
{
    std::string joined;
    if (folder.empty()) {
        joined = file;
    } else {
        joined = folder;
        if (folder.back() != '\\' && folder.back() != '/')
            joined += '\\';
        joined += file;
    }
    // Too long a path is cut at its end without a report, so it is the file name that loses
    // characters.
    if (joined.size() > 259)
        joined.resize(259);
    return joined;
}

// Both arguments are kept as references, so the settings and the platform must outlive the
// launcher. It must be constructed while the start folder is still current.
Launcher::Launcher(const LauncherSettings& settings, LauncherPlatform& platform)
    : m_settings(settings), m_platform(platform)
{
    // Made once against the start folder: the result is read while a child's folder is
    // current, where a relative MenuPath would otherwise be joined a second time.
    m_menuIniPath = m_platform.FullPath(JoinFolder(m_settings.menuPath, m_settings.menuIni));
}

bool Launcher::FileExistsAt(const std::string& file, const std::string& folder)
{
    return m_platform.FileExists(JoinFolder(folder, file));
}

// Goes through the whole list before it reports, so one message box names each missing file. The
// updater is not in the list; if it is absent, that shows only when RunProgram tries to start it.
bool Launcher::CheckRequiredFiles()
{
    std::string text = "!\n";
    bool missing = false;
    const struct {
        const std::string& file;
        const std::string& folder;
    } required[] = {
        {m_settings.menu, m_settings.menuPath},
        {m_settings.menuIni, m_settings.menuPath},
        {m_settings.game, m_settings.gamePath},
    };
    for (const auto& r : required) {
        if (!FileExistsAt(r.file, r.folder)) {
            // With the default texts, a missing menu.exe in folder "Menu" adds the line "The
            // following file could not be found:" and below it " - Menu, menu.exe".
            text += "\n" + m_settings.enofile + "\n - " + r.folder + ", " + r.file;
            missing = true;
        }
    }
    if (missing)
        m_platform.MessageBox(m_settings.appTitle, text);
    return !missing;
}

// Zero serves as the default for an absent key, so a missing result and a stored 0 look the same:
// both bring up the box and return 0, on which Run ends its loop.
int Launcher::ReadMenuExitCode()
{
    const int value = m_platform.ReadProfileInt(m_settings.resultSect, m_settings.resultKey, 0, m_menuIniPath);
    if (value == 0) {
        m_platform.MessageBox(m_settings.appTitle,
                              FormatString("%s (%d) No value specified for menu exit!\nFilename: %s\nHeader:   "
                                           "%s\nField:    %s\nValue:    %d\n",
                                           __FILE__, __LINE__, m_menuIniPath.c_str(), m_settings.resultSect.c_str(),
                                           m_settings.resultKey.c_str(), 0));
    }
    return value;
}

bool Launcher::RunProgram(const std::string& program, const std::string& argument)
{
    const int error = m_platform.SpawnAndWait(program, argument);
    if (error == 0)
        return true;
    // Stays null for an errno without a text of its own; such a start fails with no box, and the
    // caller learns of it only through the false returned.
    const std::string* text = nullptr;
    switch (error) {
    case ENOENT:
        text = &m_settings.enoent;
        break;
    case E2BIG:
        text = &m_settings.e2big;
        break;
    case ENOEXEC:
    case EACCES: // a file without the execute bit
        text = &m_settings.enoexec;
        break;
    case ENOMEM:
        text = &m_settings.enomem;
        break;
    case EINVAL:
        text = &m_settings.einval;
        break;
    default:
        break;
    }
    if (text)
        m_platform.MessageBox(m_settings.appTitle, *text);
    return false;
}

Launcher::RunResult Launcher::RunProgramIn(const std::string& program, const std::string& argument,
                                           const std::string& folder, bool isMenu)
{
    // Remembered so that relative folders in the settings resolve from the same place on the next
    // run. Without the return to it, a second run with "Menu" would look for Menu inside Menu.
    const std::string previous = m_platform.CurrentFolder();
    m_platform.ChangeFolder(folder);
    // Zeroed first, so a result left unread is 0.
    RunResult r{};
    r.started = RunProgram(program, argument);
    // The result is read after every run, started or not, except after a menu that did
    // not start: its INI file holds nothing of this run.
    if (r.started || !isMenu)
        r.result = ReadMenuExitCode();
    m_platform.ChangeFolder(previous);
    return r;
}

// A sample run: the menu starts with "/FirstTime" and leaves 40, the game runs, the menu starts
// with "/Default" and leaves 50, the updater runs, the menu starts without a switch and leaves 60,
// the product page opens and the loop ends.
int Launcher::Run()
{
    std::string menuSwitch = m_settings.first;
    if (!CheckRequiredFiles())
        return 0;
    switch (m_platform.CreateWindow(m_settings.appTitle)) {
    case LauncherPlatform::WindowResult::RegisterFailed:
        m_platform.MessageBox(m_settings.appTitle, m_settings.enoreg);
        return 0;
    case LauncherPlatform::WindowResult::CreateFailed:
        return 0;
    case LauncherPlatform::WindowResult::Ok:
        break;
    }
    m_platform.ShowWindow(true);

    // Asked only between rounds: a close request made during the menu does not stop the game or
    // updater which that menu chose, but prevents the next menu.
    while (m_platform.PumpMessages()) {
        const RunResult menu = RunProgramIn(m_settings.menu, menuSwitch, m_settings.menuPath, true);
        // A menu that did not start left no result of this run: whatever its INI file
        // still holds is from an earlier run and must not be acted on.
        const int result = menu.started ? menu.result : 0;
        if (result == kResultRace) {
            RunProgramIn(m_settings.game, "", m_settings.gamePath);
            menuSwitch = m_settings.defaultSwitch;
        } else if (result == kResultDownload) {
            if (!m_haveUpdateCommand) {
                // The quotes keep a title with spaces together as one argument and the address as
                // the second. The flag, not the text, records that this was built, so the address
                // is looked up once per launcher run.
                m_updateCommand = "\"" + m_settings.appTitle + "\" \"" + ReadUpdateUrl(m_settings.language) + "\"";
                m_haveUpdateCommand = true;
            }
            // The black window covers the screen, so it is hidden while the updater runs and is
            // back before the next menu starts.
            m_platform.ShowWindow(false);
            RunProgramIn(m_settings.updateExe, m_updateCommand, m_settings.menuPath);
            menuSwitch.clear();
            m_platform.ShowWindow(true);
        } else if (result == kResultProductPages) {
            if (!m_haveProductUrl) {
                m_productUrl = ReadProductUrl(m_settings.language);
                m_haveProductUrl = true;
            }
            m_platform.OpenUrl(m_productUrl);
            m_platform.CloseWindow();
            break;
        } else {
            // Reached by 0, from a menu that failed to start or left no value, and by other
            // numbers such as 255.
            m_platform.CloseWindow();
            break;
        }
    }
    return 0;
}

} // namespace zorer
