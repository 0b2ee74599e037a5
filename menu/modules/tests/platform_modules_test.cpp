#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "desktop/topicmap.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/menumanager.hpp"
#include "menu/quormessages.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "plat/ddraw.hpp"
#include "plat/gui.hpp"
#include "plat/profile.hpp"
#include "plat/spawn.hpp"
#include "testsupport/scoped_env.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace fs = std::filesystem;

std::vector<std::pair<std::string, int>> g_helpShown;
bool g_helpOpens = true; // whether a program could open the help
bool record_help(const std::string& file, int context)
{
    g_helpShown.emplace_back(file, context);
    return g_helpOpens;
}

// The manager on a copy of the generated Menu folder, with the headless backend.
class PlatformModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A display left by another test's manager would show its mode changes here.
        plat::gui::FreeApplication();
        menutest::copy_menu_data(dir.path());
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
        plat::set_help_viewer(record_help);
        g_helpShown.clear();
        g_helpOpens = true;
        SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned) {
            messages.push_back(text);
            return 1; // IDOK
        });
    }
    void TearDown() override
    {
        menutest::end_manager_quietly(manager);
        plat::set_help_viewer(nullptr);
        SetQuorMessageShower(nullptr);
        plat::dd_set_drivers({{false, {}, "Primary Display Driver", "display"}});
        plat::gui::FreeApplication();
    }
    void start() { menutest::start_manager(manager); }
    plat::gui::RecordingDisplay& display()
    {
        return dynamic_cast<plat::gui::RecordingDisplay&>(plat::gui::Application().GetBackend().Display());
    }
    std::string ini() const { return (dir.path() / "menu.ini").string(); }
    testsupport::ScratchDir dir;
    std::unique_ptr<TMenuManager> manager;
    std::vector<std::string> messages;
};

TEST_F(PlatformModules, ScanCodesAndKeyNames)
{
    start();
    const TScanCodesModule& s = *manager->ScanCodesModule();
    EXPECT_EQ(s.CommandByScanCode(17), KB_LEFTCONTROL);
    EXPECT_EQ(s.CommandByScanCode(13), KB_ENTER);
    EXPECT_EQ(s.CommandByScanCode(16), KB_LEFTSHIFT);
    EXPECT_EQ(s.CommandByScanCode(305), JS_BUTTON2);
    EXPECT_EQ(s.CommandByScanCode(999), KB_NOVALID);
    EXPECT_EQ(s.CommandByScanCode(0), KB_NOVALID);
    const struct {
        TInputCommand command;
        std::string name;
    } names[] = {
        {KB_SPACE, manager->TranslationModule()->Text(LT_KEY_SPACE)},
        {KB_A, "A"},
        {KB_LEFTCONTROL, "CTRL"},
        {KB_NUMPADENTER, "NUMPADENTER"},
        {KB_LEFT, ""},
        {KB_NOVALID, "UNKOWN KEY!"},
    };
    for (const auto& n : names) {
        std::string text;
        s.GetKeyName(n.command, text);
        EXPECT_EQ(text, n.name) << n.command;
    }
    TInputCommandInfo row;
    s.GetCommandInfo(KB_UP, row);
    EXPECT_EQ(row.ScanCode, 38);
    EXPECT_EQ(row.Picture, 3);
    s.GetCommandInfo(KB_F15, row);
    EXPECT_EQ(row.ScanCode, 126);
    s.GetCommandInfo(KB_NUMPAD0, row);
    EXPECT_EQ(row.ScanCode, 96);
    EXPECT_EQ(kInputCommandCount, 113);
    EXPECT_EQ(kInputCommandNames[KB_Z], "KB_Z");
}

TEST_F(PlatformModules, HelpMapLinesAndTopics)
{
    testsupport::write_text("map.ghc",
                            "REM comment\r\n\r\nglobal const hlp_garage = 37\r\nGLOBAL CONST hlp_pickups =37\r\n");
    const auto topics = dsk::ReadTopicMap("map.ghc");
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0], (std::pair<std::string, int>{"HLP_GARAGE", 37}));
    EXPECT_EQ(topics[1].second, 37); // no blank after "="
    const std::pair<const char*, const char*> bad[] = {
        {"REM x\r\n   \r\n", "No prefix on line 2"},
        {"GLOBAL CONST hlp_a 3\r\n", "No separator on line 1"},
        {"GLOBAL CONST= 3\r\n", "No separator on line 1"},
        {"\r\nhlp_a = 3\r\n", "No prefix on line 2"},
    };
    for (const auto& [text, message] : bad) {
        testsupport::write_text("bad.ghc", text);
        EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([] { dsk::ReadTopicMap("bad.ghc"); }), message);
    }

    start();
    const THelpModule& h = *manager->HelpModule();
    EXPECT_EQ(h.GetContext("HLP_GARAGE"), 37);
    EXPECT_EQ(h.GetContext("hlp_garage"), 37);
    EXPECT_EQ(h.GetContext("nothing"), 0);
    h.ShowHelpTopic(37);
    h.ShowHelpTopic(28);
    h.ShowHelpTopic(99);
    const std::string file = (dir.path() / "menu.hlp").string();
    EXPECT_EQ(g_helpShown, (std::vector<std::pair<std::string, int>>{{file, 37}, {file, 0}, {file, 0}}));
    EXPECT_TRUE(messages.empty());

    // No program can open the help (no web browser): the person is told on the screen,
    // with the address tried (no topic pages here: the file's, at the topic's anchor).
    g_helpOpens = false;
    h.ShowHelpTopic(41);
    EXPECT_EQ(g_helpShown.back(), (std::pair<std::string, int>{file, 41}));
    EXPECT_EQ(messages, std::vector<std::string>{"No program could open the help page \"file://" + file +
                                                 "#context41\". Open it with a web browser to read the help."});
}

// The desktop's opener finds no program for the help (no web browser) only after a while.
// Help clicked three times meanwhile starts it once, and one box names the topic's page it
// tried (the page to open by hand). Another screen's Help meanwhile opens its own page (an
// opener that a browser holds until it closes keeps no other page from opening).
TEST_F(PlatformModules, HelpWithoutABrowserTellsOnceWhichPageItTried)
{
    fs::copy(testsupport::product_dir() / "Menu" / "menu_topics", dir.path() / "menu_topics",
             fs::copy_options::recursive);
    const fs::path opened = dir.path() / "opened.txt";
    fs::create_directories(dir.path() / "bin");
    testsupport::write_text(dir.path() / "bin" / "xdg-open",
                            "#!/bin/sh\necho \"$1\" >> '" + opened.string() + "'\nsleep 1\nexit 3\n");
    fs::permissions(dir.path() / "bin" / "xdg-open", fs::perms::owner_all);
    testsupport::ScopedEnv env;
    const char* path = std::getenv("PATH");
    env.set("PATH", ((dir.path() / "bin").string() + ":" + (path ? path : "/usr/bin")).c_str());
    plat::set_help_viewer(nullptr);
    start();
    const THelpModule& h = *manager->HelpModule();
    for (int click = 0; click < 3; ++click)
        h.ShowHelpTopic(37);
    h.ShowHelpTopic(41);
    // The menu's loop runs on until the openers have long ended.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (std::chrono::steady_clock::now() < end) {
        plat::gui::Application().ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string page = (dir.path() / "menu_topics" / "context37.html").string();
    const std::string other = (dir.path() / "menu_topics" / "context41.html").string();
    // The two openers run side by side: in either order.
    std::string openedText = testsupport::read_text(opened);
    if (openedText.rfind(other, 0) == 0)
        openedText = openedText.substr(other.size() + 1) + other + "\n";
    EXPECT_EQ(openedText, page + "\n" + other + "\n");
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{"No program could open the help page \"" + page +
                                                      "\". Open it with a web browser to read the help.",
                                                  "No program could open the help page \"" + other +
                                                      "\". Open it with a web browser to read the help."}));
}

// From the click on Help the cursor over the menu is the busy one, a sign that the click was
// taken while the desktop's opener searches for a program (seconds without a browser). It
// goes back to the arrow when the opener ended: before the box that says no program could
// open the page, or when the opener returned. An opener that a started browser holds until
// the browser closes keeps it for 15 s at most.
TEST_F(PlatformModules, HelpShowsTheBusyCursorWhileTheOpenerSearches)
{
    const fs::path go = dir.path() / "go";
    const fs::path ended = dir.path() / "ended";
    struct {
        const char* what;
        std::string opener; // the script's body after "#!/bin/sh"
        bool box;           // a box tells that no program could open the page
        bool held;          // the opener runs until told to end (the last case)
    } cases[] = {
        {"no browser: the search fails", "sleep 1\nexit 3\n", true, false},
        {"a browser started on its own", "sleep 1\nexit 0\n", false, false},
        // It ends once told (and writes that it did), or when the case's folder is gone.
        {"a browser holds the opener",
         "while [ ! -e '" + go.string() + "' ] && [ -d '" + dir.path().string() + "' ]; do sleep 0.05; done\n" +
             "touch '" + ended.string() + "'\n",
         false, true},
    };
    fs::create_directories(dir.path() / "bin");
    testsupport::ScopedEnv env;
    const char* path = std::getenv("PATH");
    env.set("PATH", ((dir.path() / "bin").string() + ":" + (path ? path : "/usr/bin")).c_str());
    plat::set_help_viewer(nullptr);
    plat::ManualClock clock;
    plat::set_clock(&clock);
    const std::shared_ptr<void> realClockBack(nullptr, [](void*) { plat::set_clock(nullptr); });
    start();
    auto& app = plat::gui::Application();
    auto& backend = dynamic_cast<plat::gui::HeadlessBackend&>(app.GetBackend());
    bool busyAtBox = false;
    SetQuorMessageShower([&](const std::string&, const std::string& text, unsigned) {
        busyAtBox = backend.busy_cursor;
        messages.push_back(text);
        return 1;
    });
    // The menu's loop while the opener runs, a hundredth of a second each pass; the clock
    // moves on by `stepMs` each pass. True when `done` held within 20 s.
    const auto run_until = [&](const std::function<bool()>& done, std::uint64_t stepMs = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            app.ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            clock.advance_ms(stepMs);
        }
        return done();
    };
    const THelpModule& h = *manager->HelpModule();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(go);
        testsupport::write_text(dir.path() / "bin" / "xdg-open", "#!/bin/sh\n" + c.opener);
        fs::permissions(dir.path() / "bin" / "xdg-open", fs::perms::owner_all);
        messages.clear();
        busyAtBox = true;
        h.ShowHelpTopic(37);
        EXPECT_TRUE(backend.busy_cursor) << "no sign that the click was taken";
        if (c.held) {
            // Well past any search the opener still runs: busy up to the bound, then not.
            const std::uint64_t clicked = clock.now_ms();
            EXPECT_TRUE(run_until([&] { return clock.now_ms() >= clicked + 14000; }, 200));
            EXPECT_TRUE(backend.busy_cursor) << "the arrow came back while the opener may still search";
            EXPECT_TRUE(run_until([&] { return clock.now_ms() >= clicked + 15500; }, 200));
            EXPECT_FALSE(backend.busy_cursor) << "busy for as long as the browser stays open";
            testsupport::write_text(go, "");
            // The opener ends before the case does: left running, it would outlive the test
            // and hold the output the test runner reads.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!fs::exists(ended) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(fs::exists(ended)) << "the opener did not end when told";
        } else {
            EXPECT_TRUE(run_until([&] { return !backend.busy_cursor; })) << "busy after the opener ended";
        }
        // Only a failed search tells, and the box comes with the arrow.
        if (c.box) {
            EXPECT_TRUE(run_until([&] { return !messages.empty(); }));
            EXPECT_FALSE(busyAtBox) << "the box came with the busy cursor";
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{});
        }
        EXPECT_FALSE(backend.busy_cursor);
    }
}

// The generated help file: every topic of the menu's help table (so every screen's Help
// button) opens at a heading and text of its own, never at a topic id; the topic's own page
// (what the help viewer opens) shows the same heading and text.
TEST_F(PlatformModules, GeneratedHelpHasAHeadingAndTextPerTopic)
{
    start();
    const THelpModule& h = *manager->HelpModule();
    const std::string html = testsupport::read_text(h.HelpFile());
    const auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::set<std::string> headings, texts;
    int topics = 0;
    for (int id = 0; id < 64; ++id) {
        std::string topic;
        h.GetTopicName(id, topic);
        if (topic.empty())
            continue;
        ++topics;
        SCOPED_TRACE(topic);
        const int context = h.GetContext(topic);
        ASSERT_NE(context, 0);
        const std::string anchor = "<h2 id=\"context" + std::to_string(context) + "\">";
        const std::size_t at = html.find(anchor);
        ASSERT_NE(at, std::string::npos);
        const std::size_t headEnd = html.find("</h2>", at);
        ASSERT_NE(headEnd, std::string::npos);
        const std::string heading = html.substr(at + anchor.size(), headEnd - at - anchor.size());
        std::size_t next = html.find("<h2", headEnd);
        if (next == std::string::npos)
            next = html.find("</body>", headEnd);
        std::string text = html.substr(headEnd + 5, next - headEnd - 5);
        // The paragraphs' words, without the markup.
        for (std::size_t tag; (tag = text.find('<')) != std::string::npos;)
            text.replace(tag, text.find('>', tag) - tag + 1, " ");
        EXPECT_FALSE(heading.empty());
        EXPECT_EQ(heading.find_first_of("_<>"), std::string::npos) << heading;
        EXPECT_NE(lower(heading), lower(topic));
        EXPECT_TRUE(headings.insert(heading).second) << "a second topic headed " << heading;
        EXPECT_EQ(lower(text).find("hlp_"), std::string::npos) << text;
        EXPECT_EQ(text.find("Help on this screen"), std::string::npos) << text;
        // A few sentences: what the screen is for and what its controls do.
        EXPECT_GE(std::count(text.begin(), text.end(), '.'), 3) << text;
        EXPECT_GE(text.size(), 200u) << text;
        EXPECT_TRUE(texts.insert(text).second) << "a second topic with the text " << text;
        const std::string page = testsupport::read_text(
            plat::help_topic_page((testsupport::product_dir() / "Menu" / "menu.hlp").string(), context));
        EXPECT_NE(page.find("<h1>" + heading + "</h1>"), std::string::npos) << page;
        const std::string firstParagraph = html.substr(headEnd + 5, html.find("</p>", headEnd) + 4 - headEnd - 5);
        EXPECT_NE(page.find(firstParagraph), std::string::npos) << firstParagraph;
    }
    EXPECT_EQ(topics, 41);
}

TEST_F(PlatformModules, MissingHelpFilesStopTheStart)
{
    for (const char* gone : {"menu.hlp", "menu.GHC"}) {
        menutest::copy_menu_data(dir.path());
        fs::remove(dir.path() / gone);
        manager = std::make_unique<TMenuManager>();
        EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([&] { manager->Start(); }),
                  "Help file (" + (dir.path() / gone).string() + ") was not found");
        menutest::stop_manager(manager);
    }
}

TEST_F(PlatformModules, DisplayModeAndShellByTheWindowedFlag)
{
    // Windowed: the mode stays, the shell is hidden until the end.
    start();
    EXPECT_TRUE(manager->DisplayModule()->Windowed());
    EXPECT_TRUE(manager->DisplayModule()->ShellHidden());
    EXPECT_TRUE(display().tries.empty());
    menutest::stop_manager(manager);
    EXPECT_EQ(display().restores, 0);

    // Full screen on a display that offers 800x600 at 16 bits only: the 24-bit walk finds
    // nothing, the 16-bit mode is taken, and the end restores the desktop mode.
    plat::write_private_profile_string("General", "Windowed", "0", ini().c_str());
    display().modes = {{640, 480, 16}, {800, 600, 16}};
    start();
    EXPECT_EQ(display().tries, (std::vector<plat::gui::DisplayMode>{{800, 600, 16}}));
    EXPECT_TRUE(display().full_screen);
    TDisplayModule* d = manager->DisplayModule();
    display().tries.clear();
    EXPECT_TRUE(d->SetMode640x480());
    EXPECT_FALSE(d->SetDisplayMode(1024, 768, 32));
    EXPECT_EQ(display().tries, (std::vector<plat::gui::DisplayMode>{{640, 480, 16}}));
    menutest::stop_manager(manager);
    EXPECT_EQ(display().restores, 1);
    EXPECT_FALSE(display().full_screen);
}

TEST_F(PlatformModules, DisplayDevicesWithTheirGuids)
{
    plat::DDGuid g;
    g.data1 = 0x6A3B1C20;
    g.data2 = 0x8F0E;
    g.data3 = 0x11D0;
    const std::uint8_t tail[8] = {0x9C, 0x3B, 0x00, 0xA0, 0xC9, 0x0A, 0x43, 0xCB};
    std::copy(tail, tail + 8, g.data4);
    plat::dd_set_drivers({{false, {}, "Primary Display Driver", "display"}, {true, g, "3D Accelerator", "accel"}});
    start();
    const TDirectXInfoModule& x = *manager->DirectXInfoModule();
    ASSERT_EQ(x.DeviceCount(), 2);
    std::string text;
    x.GetDeviceName(0, text);
    EXPECT_EQ(text, "Primary Display Driver");
    x.GetDeviceGuid(0, text);
    EXPECT_EQ(text, "");
    x.GetDeviceName(1, text);
    EXPECT_EQ(text, "3D Accelerator");
    x.GetDeviceGuid(1, text);
    EXPECT_EQ(text, "{6A3B1C20-8F0E-11D0-9C3B-00A0C90A43CB}");
    EXPECT_THROW(x.GetDeviceName(2, text), dsk::EAssertionFailed);
}

} // namespace
