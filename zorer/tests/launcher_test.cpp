/*
 * Runs the launcher against an in-memory platform and compares the ordered list of what it did
 * with a scripted expectation. A test fills in settings, sets the menu results, start errors or
 * files on the fake, calls the launcher, then reads the events back. The fake's current folder and
 * INI value carry over from one child program to the next, so the order of calls shapes the
 * outcome. Web addresses come from an App.Ini that the fixture writes before the test body, while
 * JoinFolder is checked directly, without a platform.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"
#include "zorer/launcher.hpp"

namespace {

using zorer::LauncherPlatform;

// Records what the launcher does; the menu "writes" the next scripted result into its
// INI file when it runs.
class FakePlatform : public LauncherPlatform {
public:
    // One log for child starts, boxes, window calls and opened addresses, so a test can check the
    // order between different kinds of action. Folder changes show up only as the "in <cwd>" part
    // of a run entry.
    std::vector<std::string> events;
    std::vector<std::string> reads; // files the result was read from
    std::string cwd = "/start";
    std::set<std::string> folders = {"/start", "/start/Menu", "/start/Game"};
    // ruzi.ini is absent although ProductSettings names it: tests that keep this set expect no
    // missing-file box.
    std::set<std::string> files = {"/start/Menu/menu", "/start/Menu/menu.ini", "/start/Game/ruzi",
                                   "/start/Menu/update"};
    // One entry is used up per successful menu start. Once the queue is empty iniValue keeps its
    // last value, so a script should finish with a result that ends the run, such as 255 or 60;
    // {40} alone would go on reporting 40.
    std::deque<int> menuResults;
    std::map<std::string, int> startErrors;
    int iniValue = 0; // what the menu's INI file holds
    WindowResult window = WindowResult::Ok;

    // Turns a name into the form used by the sets above: with cwd "/start", "Menu\menu.ini"
    // becomes "/start/Menu/menu.ini". Trailing slashes and ".." are not normalised, so "Menu/"
    // becomes "/start/Menu/" and does not match the folder "/start/Menu".
    std::string Abs(std::string path) const
    {
        for (auto& c : path)
            if (c == '\\')
                c = '/';
        return path.empty() || path[0] == '/' ? path : cwd + "/" + path;
    }

    std::string CurrentFolder() override { return cwd; }
    std::string FullPath(const std::string& name) override { return Abs(name); }
    bool ChangeFolder(const std::string& folder) override
    {
        // A refused change leaves cwd as it was, and later relative names still resolve against
        // the old folder.
        if (folder.empty() || !folders.count(Abs(folder)))
            return false;
        cwd = Abs(folder);
        return true;
    }
    bool FileExists(const std::string& path) override { return files.count(Abs(path)) != 0; }
    int SpawnAndWait(const std::string& program, const std::string& argument) override
    {
        // Logged before the error check, so a failed start still leaves its run entry. The folder
        // in the text is the one current at the moment of the call.
        events.push_back("run " + program + " [" + argument + "] in " + cwd);
        // Returning here keeps a failed menu from taking a scripted result or changing iniValue.
        // The lookup uses the program name exactly as passed, for example "menu", not a full path.
        if (startErrors.count(program))
            return startErrors[program];
        if (program == "menu" && !menuResults.empty()) {
            iniValue = menuResults.front();
            menuResults.pop_front();
        }
        return 0;
    }
    int ReadProfileInt(const std::string& section, const std::string& key, int def, const std::string& file) override
    {
        reads.push_back(section + "/" + key + " " + file);
        // Zero means the key is missing, so the caller gets its own default; a stored 0 cannot be
        // told apart from that.
        return iniValue ? iniValue : def;
    }
    void MessageBox(const std::string& caption, const std::string& text) override
    {
        events.push_back("box " + caption + ": " + text);
    }
    WindowResult CreateWindow(const std::string& className) override
    {
        events.push_back("window " + className);
        return window;
    }
    void ShowWindow(bool show) override { events.push_back(show ? "show" : "hide"); }
    void CloseWindow() override { events.push_back("close"); }
    bool PumpMessages() override { return true; }
    void OpenUrl(const std::string& url) override { events.push_back("url " + url); }
};

// Each error text is different, so a box entry shows which field it came from. Section and key
// names here also make up the "General/ExitCode" prefix that the reads are compared with.
zorer::LauncherSettings ProductSettings()
{
    zorer::LauncherSettings s;
    s.first = "/FirstTime";
    s.defaultSwitch = "/Default";
    s.menuPath = "Menu";
    s.menu = "menu";
    s.menuIni = "menu.ini";
    s.gamePath = "Game";
    s.game = "ruzi";
    s.gameIni = "ruzi.ini";
    s.language = "NL";
    s.resultSect = "General";
    s.resultKey = "ExitCode";
    s.updateExe = "update";
    s.appTitle = "ZORER";
    s.e2big = "too big";
    s.einval = "invalid";
    s.enoent = "not found";
    s.enoexec = "not executable";
    s.enomem = "no memory";
    s.enoreg = "no class";
    s.enofile = "Missing:";
    return s;
}

// Each test reads the web addresses from an App.Ini of its own.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CQuorSettings::SetIniFolder("");
        // The NL keys match the language in ProductSettings, and the two addresses differ so that
        // a mix-up of the sections shows in the events. m_dir is already constructed here, because
        // members are built before SetUp runs.
        testsupport::write_text("App.Ini", "[UpdateUrl]\r\nNL=http://update.example/nl\r\n"
                                           "[ProductUrl]\r\nNL=http://product.example/nl\r\n");
    }
    testsupport::ScratchDir m_dir;
};

const std::string kMenuFirst = "run menu [/FirstTime] in /start/Menu";
const std::string kMenuDefault = "run menu [/Default] in /start/Menu";
const std::string kMenuPlain = "run menu [] in /start/Menu";
const std::string kGame = "run ruzi [] in /start/Game";
// Title and address are quoted separately inside the single argument string. These constants must
// match the text built in SpawnAndWait character for character.
const std::string kUpdate = "run update [\"ZORER\" \"http://update.example/nl\"] in /start/Menu";

} // namespace

TEST_F(LauncherTest, ActsOnEachSequenceOfMenuResults)
{
    struct {
        const char* name;
        std::vector<int> results;
        // Result 40 runs the game and then the menu with /Default; 50 hides the window, runs the
        // update, shows the window and runs the menu with no argument; 60 opens the product page
        // and ends; 255 just ends. For {40, 255} the second menu start writes the 255 that leads
        // to "close".
        std::vector<std::string> events;
    } cases[] = {
        {"plain exit", {255}, {"window ZORER", "show", kMenuFirst, "close"}},
        {"race", {40, 255}, {"window ZORER", "show", kMenuFirst, kGame, kMenuDefault, "close"}},
        {"two downloads",
         {50, 50, 255},
         {"window ZORER", "show", kMenuFirst, "hide", kUpdate, "show", kMenuPlain, "hide", kUpdate, "show", kMenuPlain,
          "close"}},
        {"product pages", {60}, {"window ZORER", "show", kMenuFirst, "url http://product.example/nl", "close"}},
        {"race, race, pages",
         {40, 40, 60},
         {"window ZORER", "show", kMenuFirst, kGame, kMenuDefault, kGame, kMenuDefault, "url http://product.example/nl",
          "close"}},
    };
    for (const auto& c : cases) {
        const auto settings = ProductSettings();
        FakePlatform fake;
        fake.menuResults.assign(c.results.begin(), c.results.end());
        zorer::Launcher launcher(settings, fake);
        EXPECT_EQ(launcher.Run(), 0) << c.name;
        EXPECT_EQ(fake.events, c.events) << c.name;
        // The children run in /start/Menu and /start/Game, so this checks that the launcher goes
        // back to its start folder.
        EXPECT_EQ(fake.cwd, "/start") << c.name;
        for (const auto& r : fake.reads)
            EXPECT_EQ(r, "General/ExitCode /start/Menu/menu.ini") << c.name;
    }
}

TEST_F(LauncherTest, MissingResultShowsItsBoxAndEnds)
{
    const auto settings = ProductSettings();
    FakePlatform fake;
    fake.menuResults = {0};
    zorer::Launcher launcher(settings, fake);
    launcher.Run();
    // ASSERT stops the test here on a wrong count, which keeps the indexing below within bounds.
    ASSERT_EQ(fake.events.size(), 5u);
    EXPECT_EQ(fake.events[2], kMenuFirst);
    const std::string& box = fake.events[3];
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(box.rfind("box ZORER: ", 0), 0u) << box;
    // The source line number in the box is left out of both searches, so edits to launcher.cpp do
    // not break the test.
    EXPECT_NE(box.find("launcher.cpp ("), std::string::npos) << box;
    EXPECT_NE(box.find(") No value specified for menu exit!\nFilename: /start/Menu/menu.ini\nHeader:   General\n"
                       "Field:    ExitCode\nValue:    0\n"),
              std::string::npos)
        << box;
    EXPECT_EQ(fake.events[4], "close");
}

TEST_F(LauncherTest, MenuThatFailsToStartEndsWithoutActingOnAStaleResult)
{
    const auto settings = ProductSettings();
    FakePlatform fake;
    // Acting on this 40 would add a game start to the events.
    fake.iniValue = 40; // left by an earlier run
    fake.startErrors["menu"] = ENOENT;
    zorer::Launcher launcher(settings, fake);
    launcher.Run();
    EXPECT_EQ(fake.events,
              (std::vector<std::string>{"window ZORER", "show", kMenuFirst, "box ZORER: not found", "close"}));
    EXPECT_TRUE(fake.reads.empty());
}

TEST_F(LauncherTest, StartErrorsOfOtherChildrenShowTheirTextAndGoOn)
{
    struct {
        int error;
        const char* box; // null: no box
    } cases[] = {
        {ENOENT, "box ZORER: not found"},
        {E2BIG, "box ZORER: too big"},
        {ENOEXEC, "box ZORER: not executable"},
        {EACCES, "box ZORER: not executable"},
        {ENOMEM, "box ZORER: no memory"},
        {EINVAL, "box ZORER: invalid"},
        {EIO, nullptr},
    };
    for (const auto& c : cases) {
        const auto settings = ProductSettings();
        FakePlatform fake;
        fake.menuResults = {50, 255};
        // The failing update comes after the first menu result, 50; the second menu start then
        // takes 255 and ends the run.
        fake.startErrors["update"] = c.error;
        zorer::Launcher launcher(settings, fake);
        launcher.Run();
        std::vector<std::string> expected = {"window ZORER", "show", kMenuFirst, "hide", kUpdate};
        if (c.box)
            expected.push_back(c.box);
        expected.insert(expected.end(), {"show", kMenuPlain, "close"});
        EXPECT_EQ(fake.events, expected) << c.error;
    }
}

TEST_F(LauncherTest, MissingRequiredFilesAreListedInOneBoxBeforeAnyWindow)
{
    auto settings = ProductSettings();
    FakePlatform fake;
    // The update program is missing as well, yet the expected box does not list it.
    fake.files = {"/start/Menu/menu.ini"};
    // The box repeats the folder as configured, slash included, and menu.ini is still found
    // through "Menu/menu.ini".
    settings.menuPath = "Menu/";
    zorer::Launcher launcher(settings, fake);
    EXPECT_EQ(launcher.Run(), 0);
    EXPECT_EQ(fake.events,
              (std::vector<std::string>{"box ZORER: !\n\nMissing:\n - Menu/, menu\nMissing:\n - Game, ruzi"}));

    auto bare = ProductSettings();
    bare.menuPath = "";
    FakePlatform empty;
    empty.files.clear();
    zorer::Launcher bareLauncher(bare, empty);
    EXPECT_FALSE(bareLauncher.CheckRequiredFiles());
    // With no folder and no files the menu INI is listed too, between menu and game.
    EXPECT_EQ(empty.events.at(0),
              "box ZORER: !\n\nMissing:\n - , menu\nMissing:\n - , menu.ini\nMissing:\n - Game, ruzi");
    // A bare menu INI name is found in the start folder.
    EXPECT_EQ(bareLauncher.MenuIniPath(), "/start/menu.ini");
}

TEST_F(LauncherTest, WindowFailures)
{
    const auto settings = ProductSettings();
    FakePlatform noClass;
    noClass.window = LauncherPlatform::WindowResult::RegisterFailed;
    zorer::Launcher a(settings, noClass);
    EXPECT_EQ(a.Run(), 0);
    EXPECT_EQ(noClass.events, (std::vector<std::string>{"window ZORER", "box ZORER: no class"}));

    FakePlatform noWindow;
    noWindow.window = LauncherPlatform::WindowResult::CreateFailed;
    zorer::Launcher b(settings, noWindow);
    EXPECT_EQ(b.Run(), 0);
    // Neither failure logs "show", a menu start or "close"; only the failed registration brings up
    // a box.
    EXPECT_EQ(noWindow.events, (std::vector<std::string>{"window ZORER"}));
}

TEST(JoinFolder, JoinsWithOneSeparator)
{
    EXPECT_EQ(zorer::JoinFolder("", "menu.ini"), "menu.ini");
    EXPECT_EQ(zorer::JoinFolder("Menu", "menu.ini"), "Menu\\menu.ini");
    EXPECT_EQ(zorer::JoinFolder("Menu\\", "menu.ini"), "Menu\\menu.ini");
    EXPECT_EQ(zorer::JoinFolder("Menu/", "menu.ini"), "Menu/menu.ini");
    // The uncut result would be 300 + 1 + 1 = 302 characters, so this pins the cut to 259.
    EXPECT_EQ(zorer::JoinFolder(std::string(300, 'a'), "x").size(), 259u);
}
