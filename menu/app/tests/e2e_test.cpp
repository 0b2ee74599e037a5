// The real menu program in a copy of the generated Menu folder, with SDL's offscreen
// driver.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "menu/dbfiles.hpp"
#include "plat/canvas.hpp"
#include "plat/profile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

class MenuProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path product = testsupport::product_dir();
        ASSERT_TRUE(fs::exists(product / "Menu" / "menu")) << "menu is not built into the product folder";
        fs::copy(product / "Menu", m_scratch.path() / "Menu", fs::copy_options::recursive);
        // The race interface file, where the menu INI names it.
        fs::create_directories(m_scratch.path() / "Game" / "Ini");
        fs::copy_file(product / "Game" / "Ini" / "GAME.INI", m_scratch.path() / "Game" / "Ini" / "GAME.INI");
        m_menu = m_scratch.path() / "Menu";
        // What a race leaves behind: the start must replace it.
        plat::write_private_profile_string("General", "ExitCode", "40", ini().c_str());
    }
    std::string ini() const { return (m_menu / "menu.ini").string(); }
    int exit_code_in_ini() const { return plat::get_private_profile_int("General", "ExitCode", 0, ini().c_str()); }

    // Runs the menu in its folder; with `terminate`, sends SIGTERM once the start has
    // written its exit code and the loop had half a second to run.
    testsupport::ChildResult run(const std::vector<std::string>& args, bool terminate, const std::string& script = {})
    {
        testsupport::ChildOptions o;
        o.folder = m_menu;
        o.program = "./menu";
        o.args = args;
        o.set_env = {{"RUZI_HEADLESS", "1"}, {"SDL_VIDEODRIVER", "offscreen"}};
        if (!script.empty())
            o.set_env.push_back({"MENU_RUN_SCRIPT", script});
        o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
        o.stderr_file = m_scratch.path() / "stderr.txt";
        std::chrono::steady_clock::time_point started{};
        if (terminate)
            o.terminate_when = [&] {
                const auto now = std::chrono::steady_clock::now();
                if (started == std::chrono::steady_clock::time_point{} && exit_code_in_ini() == 255)
                    started = now;
                return started != std::chrono::steady_clock::time_point{} &&
                       now - started > std::chrono::milliseconds(500);
            };
        return testsupport::run_child(o);
    }

    testsupport::ScratchDir m_scratch;
    fs::path m_menu;
};

TEST_F(MenuProgram, EndsInOrderOnATerminateRequestWithEachSwitch)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"/FirstTime"}, {"/Default"}, {}}) {
        plat::write_private_profile_string("General", "ExitCode", "40", ini().c_str());
        const testsupport::ChildResult r = run(args, true);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(exit_code_in_ini(), 255);
        EXPECT_EQ(r.stderr_text, "");
    }
}

TEST_F(MenuProgram, MissingTextEndsTheStartNamingFileSectionAndKey)
{
    const fs::path lang = m_menu / "Language.ini";
    std::string text = testsupport::read_text(lang);
    const auto at = text.find("\r\nLT_OK=", text.find("[Text_EN]"));
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find("\r\n", at + 2) - at);
    testsupport::write_text(lang, text);
    const testsupport::ChildResult r = run({}, false);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("Language.ini"), std::string::npos) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("[Text_EN], Identifier \"LT_OK\" does not exist!"), std::string::npos)
        << r.stderr_text;
    EXPECT_EQ(exit_code_in_ini(), 255);
}

// A player database cut short (as a crash while saving leaves it): the start goes on
// with the defaults after the message, and the orderly end writes the file whole.
TEST_F(MenuProgram, CutDatabaseIsReportedAndWrittenWholeAtTheEnd)
{
    std::vector<unsigned char> vel = testsupport::read_bytes(m_menu / "Samples" / "menu.VEL");
    ASSERT_EQ(vel.size(), 14241u);
    vel.resize(100);
    testsupport::write_bytes(m_menu / "menu.VEL", vel);
    const testsupport::ChildResult r = run({"/FirstTime"}, true);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("database incorrect version."), std::string::npos) << r.stderr_text;
    const std::vector<unsigned char> whole = testsupport::read_bytes(m_menu / "menu.VEL");
    ASSERT_EQ(whole.size(), 14241u);
    EXPECT_EQ(std::string(whole.begin(), whole.begin() + 9), std::string("\x08VNDBv0.0"));
    EXPECT_EQ(testsupport::read_bytes(m_menu / "menu.HS").size(), 4273u);
}

// A container the menu INI names but the folder lacks stops the start before the loop.
TEST_F(MenuProgram, AMissingContainerEndsTheStart)
{
    plat::write_private_profile_string("General", "Resource0", "GONE.img", ini().c_str());
    const testsupport::ChildResult r = run({}, false);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("Datafile \"GONE.img\" not found."), std::string::npos) << r.stderr_text;
    EXPECT_EQ(exit_code_in_ini(), 255);
}

// A person's first start: the name, a game type by mouse and another by keyboard, then
// Quit and Enter. The screen shows the main screen's picture and the radio marks in their
// states; the database keeps the player and the game type.
TEST_F(MenuProgram, FirstStartByRunScript)
{
    fs::remove(m_menu / "menu.VEL");
    const fs::path script = m_scratch.path() / "first.txt";
    testsupport::write_text(script,
                            "form TFrmNameEntryNew\n"
                            "text Tester\n"
                            "key RETURN\n"
                            "form TFrmMainWindow\n"
                            "click BtnRadio2\n"
                            "# from the help button (the first tab stop): quit, next, the checked radio, the third\n"
                            "key TAB\nkey TAB\nkey TAB\nkey TAB\n"
                            "key SPACE\n"
                            "shot shot.png\n"
                            "texts texts.txt\n"
                            "click BtnQuit\n"
                            "form TFrmRequester\n"
                            "key RETURN\n");
    const testsupport::ChildResult r = run({}, false, script.string());
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "");
    EXPECT_EQ(exit_code_in_ini(), 255);

    const std::vector<unsigned char> vel = testsupport::read_bytes(m_menu / "menu.VEL");
    menu::TDatabaseBlock block;
    ASSERT_TRUE(menu::DecodeDatabaseFile(std::span<const std::uint8_t>(vel.data(), vel.size()), block));
    EXPECT_EQ(block.Players[0].Name.Get(), "Tester");
    EXPECT_EQ(block.Players[0].Free, 0);
    EXPECT_EQ(block.Players[0].GameType, 2);
    EXPECT_EQ(block.Globals.FlowMode, 1);

    const std::string texts = testsupport::read_text(m_scratch.path() / "texts.txt");
    EXPECT_NE(texts.find("BtnRadio3\tAdventure\t100,320,420,352\n"), std::string::npos) << texts;
    EXPECT_NE(texts.find("TxtInfo\tRace your way up against the clubs.\t"), std::string::npos) << texts;

    plat::PixelBuffer shot;
    ASSERT_TRUE(plat::LoadPng((m_scratch.path() / "shot.png").string(), shot));
    const plat::PixelView v = shot.View();
    // Near within blending: each channel within 2.
    const auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 2)
                return false;
        return true;
    };
    // The background "BgQR1" (blue 40 + y / 6, green 30, red 50) where no control is.
    EXPECT_EQ(v.ColorAt(790, 300), 0x5A1E32u);
    // The radio marks' centres: the checked third shows its down picture's dot, the
    // others the dark inside of their up and hovered pictures.
    EXPECT_TRUE(near(v.ColorAt(116, 336), 0x14C8FF)) << std::hex << v.ColorAt(116, 336);
    EXPECT_TRUE(near(v.ColorAt(116, 216), 0x282828)) << std::hex << v.ColorAt(116, 216);
    EXPECT_TRUE(near(v.ColorAt(116, 276), 0x282828)) << std::hex << v.ColorAt(116, 276);
    // Their rings: up (blue-green 200) for the first, hovered (255) for the second.
    EXPECT_TRUE(near(v.ColorAt(116 - 10, 216), 0xC8C83C)) << std::hex << v.ColorAt(106, 216);
    EXPECT_TRUE(near(v.ColorAt(116 - 10, 276), 0xFFFF3C)) << std::hex << v.ColorAt(106, 276);
}

// A bad line ends the program with its number.
TEST_F(MenuProgram, BadRunScriptLineEndsTheMenu)
{
    const fs::path script = m_scratch.path() / "bad.txt";
    testsupport::write_text(script, "form TFrmNameEntryNew\nclick NoSuchButton\n");
    const testsupport::ChildResult r = run({}, false, script.string());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.stderr_text.find("run script " + script.string() + " line 2: unknown control NoSuchButton"),
              std::string::npos)
        << r.stderr_text;
}

} // namespace
