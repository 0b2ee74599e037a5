#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/topicmap.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/menumanager.hpp"
#include "menufolder.hpp"
#include "plat/ddraw.hpp"
#include "plat/gui.hpp"
#include "plat/profile.hpp"
#include "plat/spawn.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace fs = std::filesystem;

std::vector<std::pair<std::string, int>> g_helpShown;
bool record_help(const std::string& file, int context)
{
    g_helpShown.emplace_back(file, context);
    return true;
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
    }
    void TearDown() override
    {
        menutest::end_manager_quietly(manager);
        plat::set_help_viewer(nullptr);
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
