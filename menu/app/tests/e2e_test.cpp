// The real menu program in a copy of the generated product folder (its Menu folder and
// the race file), with SDL's offscreen driver; beside the product a folder of files that
// names from data must never reach.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "menu/dbfiles.hpp"
#include "plat/canvas.hpp"
#include "plat/profile.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

#include "targa_pixel.hpp"

namespace {

namespace fs = std::filesystem;

// Every name in double quotes on the lines of a system-call trace (the file names the
// program gave the system), made absolute against `folder` and folded.
std::vector<fs::path> traced_names(const fs::path& trace, const fs::path& folder)
{
    std::vector<fs::path> out;
    const std::string text = testsupport::read_text(trace);
    static const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        if (name.empty())
            continue;
        const fs::path p(name);
        out.push_back((p.is_absolute() ? p : folder / p).lexically_normal());
    }
    return out;
}

bool lies_in(const fs::path& p, const fs::path& folder)
{
    const std::string s = p.string(), f = folder.string();
    return s == f || s.rfind(f + "/", 0) == 0;
}

// The process that runs the program file, or -1.
pid_t process_of(const fs::path& program)
{
    const std::vector<pid_t> running = testsupport::processes_running(program);
    return running.empty() ? -1 : running.front();
}

class MenuProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path product = testsupport::product_dir();
        ASSERT_TRUE(fs::exists(product / "Menu" / "menu")) << "menu is not built into the product folder";
        m_root = fs::canonical(m_scratch.path()) / "product";
        fs::create_directories(m_root);
        fs::copy(product / "Menu", m_root / "Menu", fs::copy_options::recursive);
        // The race interface file, where the menu INI names it.
        fs::create_directories(m_root / "Game" / "Ini");
        fs::copy_file(product / "Game" / "Ini" / "GAME.INI", m_root / "Game" / "Ini" / "GAME.INI");
        m_menu = m_root / "Menu";
        // What a race leaves behind: the start must replace it.
        plat::write_private_profile_string("General", "ExitCode", "40", ini().c_str());
    }
    std::string ini() const { return (m_menu / "menu.ini").string(); }
    int exit_code_in_ini() const { return plat::get_private_profile_int("General", "ExitCode", 0, ini().c_str()); }

    // Runs the menu in its folder; with `terminate`, sends SIGTERM once the start has
    // written its exit code and the loop had half a second to run.
    testsupport::ChildResult run(const std::vector<std::string>& args, bool terminate, const std::string& script = {},
                                 const std::string& soundDriver = {})
    {
        testsupport::ChildOptions o;
        o.folder = m_menu;
        o.program = "./menu";
        o.args = args;
        o.set_env = {{"RUZI_HEADLESS", "1"}, {"SDL_VIDEODRIVER", "offscreen"}};
        if (!script.empty())
            o.set_env.push_back({"MENU_RUN_SCRIPT", script});
        if (!soundDriver.empty())
            o.set_env.push_back({"ALSOFT_DRIVERS", soundDriver});
        o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
        o.stderr_file = m_scratch.path() / "stderr.txt";
        std::chrono::steady_clock::time_point started{};
        // The clock starts at the 255 this start writes, not at one a run before left.
        if (terminate)
            plat::write_private_profile_string("General", "ExitCode", "40", ini().c_str());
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

    // Runs the menu under strace (every call that names a file, into `trace`, or as
    // `strace` is told) until it ends by itself, or until `terminate` says so: then the
    // menu itself gets SIGTERM.
    testsupport::ChildResult run_traced(std::vector<std::string> strace, const std::vector<std::string>& args,
                                        const std::function<bool()>& terminate = {})
    {
        testsupport::ChildOptions o;
        o.folder = m_menu;
        o.program = "/usr/bin/strace";
        strace.push_back("./menu");
        strace.insert(strace.end(), args.begin(), args.end());
        o.args = strace;
        o.set_env = {{"RUZI_HEADLESS", "1"}, {"SDL_VIDEODRIVER", "offscreen"}};
        o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
        o.stderr_file = m_scratch.path() / "stderr.txt";
        if (terminate)
            o.terminate_when = [&] {
                if (terminate())
                    if (const pid_t pid = process_of(m_menu / "menu"); pid > 0)
                        ::kill(pid, SIGTERM);
                return false;
            };
        return testsupport::run_child(o);
    }

    // Runs the menu with a run script until the script has written `done` (a texts file
    // beside it), then asks it to end (SIGTERM: its orderly end).
    testsupport::ChildResult run_until(const std::vector<std::string>& args, const std::string& script,
                                       const fs::path& done)
    {
        fs::remove(done);
        // A script of its own for each run: a script counts the runs it has driven.
        const fs::path file = m_scratch.path() / ("script" + std::to_string(++m_scripts) + ".txt");
        testsupport::write_text(file, script);
        testsupport::ChildOptions o;
        o.folder = m_menu;
        o.program = "./menu";
        o.args = args;
        o.set_env = {{"RUZI_HEADLESS", "1"}, {"SDL_VIDEODRIVER", "offscreen"}, {"MENU_RUN_SCRIPT", file.string()}};
        o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
        o.stderr_file = m_scratch.path() / "stderr.txt";
        o.terminate_when = [&] { return fs::exists(done); };
        return testsupport::run_child(o);
    }

    testsupport::ScratchDir m_scratch;
    int m_scripts = 0;
    fs::path m_root; // the product folder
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

// A player database cut short (as a crash while saving leaves it): the player whose name
// is in it stays, the message names what starts again and where the file as it was is
// kept, and the orderly end writes the file whole.
TEST_F(MenuProgram, CutDatabaseIsReportedAndWrittenWholeAtTheEnd)
{
    std::vector<unsigned char> vel = testsupport::read_bytes(m_menu / "Samples" / "menu.VEL");
    ASSERT_EQ(vel.size(), 14241u);
    vel.resize(100);
    testsupport::write_bytes(m_menu / "menu.VEL", vel);
    const testsupport::ChildResult r = run({"/FirstTime"}, true);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("The saved data of player \"Sample\" was damaged:\n"), std::string::npos)
        << r.stderr_text;
    EXPECT_EQ(r.stderr_text.find("database incorrect version."), std::string::npos) << r.stderr_text;
    EXPECT_EQ(testsupport::read_bytes(m_menu / "menu.VEL.damaged"), vel);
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

// Names in the menu INI that point outside the product (a Windows root name, a drive
// letter, a climb, a slash-led name) reach nothing there: the trace of every call that
// names a file shows none under the folder beside the product, though each name was
// looked for, inside the product. The menu ends its start as for any missing file.
TEST_F(MenuProgram, NamesFromTheMenuIniNeverLeaveTheProduct)
{
    const fs::path outside = fs::canonical(m_scratch.path()) / "outside";
    fs::create_directories(outside);
    for (const char* f : {"EVIL.img", "EVIL.ind", "EVIL.chk", "GAME.INI", "help.hlp", "help.GHC"})
        testsupport::write_text(outside / f, "[General]\r\nx=1\r\n");
    std::string windows = outside.string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    std::string climb;
    for (int i = 0; i < 24; ++i)
        climb += "..\\";
    struct Kind {
        const char* what;
        std::string prefix;
    } const kinds[] = {
        {"root name", windows},
        {"drive letter", "C:" + windows},
        {"climb", climb + windows.substr(1)},
        {"slash-led", outside.string()},
    };
    struct Key {
        const char* key;
        const char* leaf;
        std::vector<std::string> args;
        const char* message; // what the end of the start names
    } const keys[] = {
        {"Resource1", "EVIL", {}, "Datafile \""},
        {"GameInterface", "GAME.INI", {"/Default"}, " File \""},
        {"HelpFile", "help.hlp", {}, "Help file ("},
    };
    const std::string original = testsupport::read_text(ini());
    const fs::path trace = m_scratch.path() / "trace.txt";
    for (const Key& k : keys)
        for (const Kind& kind : kinds) {
            const std::string value = kind.prefix + (kind.what[0] == 's' ? "/" : "\\") + k.leaf;
            SCOPED_TRACE(std::string(k.key) + "=" + value);
            testsupport::write_text(ini(), original);
            ASSERT_TRUE(plat::write_private_profile_string("General", k.key, value.c_str(), ini().c_str()));
            const testsupport::ChildResult r =
                run_traced({"-f", "-qq", "-e", "trace=%file", "-o", trace.string()}, k.args);
            EXPECT_EQ(r.exit_code, 1) << r.stderr_text;
            EXPECT_NE(r.stderr_text.find(k.message), std::string::npos) << r.stderr_text;
            bool lookedFor = false;
            for (const fs::path& p : traced_names(trace, m_menu)) {
                EXPECT_FALSE(lies_in(p, outside)) << p;
                lookedFor = lookedFor || (lies_in(p, m_root) && p.filename().string().rfind(k.leaf, 0) == 0);
            }
            EXPECT_TRUE(lookedFor) << "no file of that name was looked for in the product";
        }
}

// The same answers as the launcher, the game and resio give: each spelling of a container
// of the product opens it, a slash-led name included, and the menu runs.
TEST_F(MenuProgram, ContainerNamesGiveTheSameAnswersAsThePrograms)
{
    for (const char* name : {"\\Menu\\MENU1.img", "C:\\MENU\\Menu1.IMG", "..\\..\\..\\..\\..\\..\\menu\\menu1.img",
                             "menu1.img", "/Menu/MENU1.img", "..\\Menu\\.\\MENU1"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(plat::write_private_profile_string("General", "Resource1", name, ini().c_str()));
        const testsupport::ChildResult r = run({}, true);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(r.stderr_text, "");
    }
}

// A player database that is there but cannot be read (mode 0200, and the open made to
// fail with EACCES for a user who may read anything): the box names the file and the
// error, the run goes on, and its orderly end leaves the file's bytes as they were.
TEST_F(MenuProgram, AnUnreadableDatabaseIsReportedAndKeptAsItIs)
{
    const std::vector<unsigned char> vel = testsupport::read_bytes(m_menu / "Samples" / "menu.VEL");
    testsupport::write_bytes(m_menu / "menu.VEL", vel);
    ASSERT_EQ(::chmod((m_menu / "menu.VEL").c_str(), 0200), 0);
    std::chrono::steady_clock::time_point started{};
    const testsupport::ChildResult r = run_traced(
        {"-f", "-qq", "-P", "menu.VEL", "-e", "trace=openat", "-e", "inject=openat:error=EACCES", "-o", "/dev/null"},
        {"/FirstTime"}, [&] {
            const auto now = std::chrono::steady_clock::now();
            if (started == std::chrono::steady_clock::time_point{} && exit_code_in_ini() == 255)
                started = now;
            return started != std::chrono::steady_clock::time_point{} && now - started > std::chrono::milliseconds(500);
        });
    ASSERT_EQ(::chmod((m_menu / "menu.VEL").c_str(), 0600), 0);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("The file \"" + (m_menu / "menu.VEL").string() +
                                 "\" cannot be read: Permission denied. It is left as it is."),
              std::string::npos)
        << r.stderr_text;
    EXPECT_EQ(exit_code_in_ini(), 255) << "the run went on to its orderly end";
    EXPECT_EQ(testsupport::read_bytes(m_menu / "menu.VEL"), vel);
}

// What the person did in a run that cannot be saved at its end is never lost without a
// word: a folder where the player file belongs (the new player typed), a player file the
// person made read-only (the quick race chosen). The box at the end names the file and
// why; the folder and the read-only file (bytes and mode) stay as the person set them.
TEST_F(MenuProgram, AnEndThatCannotSaveSaysSoAndLeavesTheFileAsThePersonSetIt)
{
    const std::vector<unsigned char> vel = testsupport::read_bytes(m_menu / "Samples" / "menu.VEL");
    const fs::path file = m_menu / "menu.VEL";
    struct Case {
        const char* what;
        bool folder;
        const char* steps; // the run script after the intro
        std::string message;
    };
    const Case cases[] = {
        {"a folder as the player file", true, "form TFrmNameEntryNew\ntext Keeper\nkey RETURN\n",
         "The players and settings of this run are not saved: the file \"" + file.string() +
             "\" is left as it was found at the start."},
        {"a read-only player file", false, "form TFrmPlayerList\nclick BtnOk\nform TFrmMainWindow\nclick BtnRadio1\n",
         "The players and settings of this run are not saved: the file \"" + file.string() +
             "\" is read-only. It is left as it is."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        if (c.folder) {
            fs::create_directory(file);
        } else {
            testsupport::write_bytes(file, vel);
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        const fs::path done = m_scratch.path() / "main.txt";
        const testsupport::ChildResult r = run_until(
            {"/FirstTime"},
            std::string("form TfrmIntro2\nkey SPACE\n") + c.steps + "form TFrmMainWindow\ntexts main.txt\n", done);
        EXPECT_TRUE(fs::exists(done)) << r.stderr_text;
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_NE(r.stderr_text.find(c.message), std::string::npos) << r.stderr_text;
        if (c.folder) {
            EXPECT_TRUE(fs::is_directory(file));
        } else {
            EXPECT_EQ(testsupport::read_bytes(file), vel);
            EXPECT_EQ(fs::status(file).permissions(),
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        }
    }
}

// A key that ends the intro movie ends it and nothing else: the name entry after it
// starts empty and stays open (the letter it types, Escape that would cancel the entry,
// Return that would take it), whether the key is let go at once or after the entry came.
TEST_F(MenuProgram, AKeyThatEndsTheIntroReachesNothingAfterIt)
{
    struct Case {
        const char* what;
        const char* press;   // the key's press on the intro
        const char* release; // after the name entry came
    };
    const Case cases[] = {
        {"a letter", "key X down\ntext x\nkey X up\n", ""},
        {"a letter let go late", "key X down\ntext x\n", "key X up\n"},
        {"Escape", "key ESCAPE down\n", "key ESCAPE up\n"},
        {"Return", "key RETURN down\n", "key RETURN up\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(m_menu / "menu.VEL");
        const fs::path done = m_scratch.path() / "name.txt";
        const testsupport::ChildResult r =
            run_until({"/FirstTime"},
                      std::string("form TfrmIntro2\n") + c.press + "form TFrmNameEntryNew\n" + c.release +
                          "wait 300\nform TFrmNameEntryNew\ntexts name.txt\n",
                      done);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        ASSERT_TRUE(fs::exists(done)) << "the name entry did not stay: " << r.stderr_text;
        const std::string texts = testsupport::read_text(done);
        const std::size_t at = texts.find("EditBox\t");
        ASSERT_NE(at, std::string::npos) << texts;
        EXPECT_EQ(texts.substr(at, texts.find('\t', at + 8) - at), "EditBox\t") << "the name field holds text";
    }
}

// On a display, the error that ends the start is shown in a box on the screen, captioned
// with the application's title (the product's name, as the menu's window is titled while
// it loads), before the program ends with exit code 1 once the person clicked its OK.
TEST_F(MenuProgram, OnADisplayAMissingContainerIsShownInABoxCaptionedWithTheTitle)
{
    testsupport::XServer x{1024, 768};
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    plat::write_private_profile_string("General", "Resource0", "GONE.img", ini().c_str());
    testsupport::ChildOptions o;
    o.folder = m_menu;
    o.program = "./menu";
    o.set_env = {{"DISPLAY", x.display()}, {"SDL_VIDEODRIVER", "x11"}};
    o.unset_env = {"RUZI_HEADLESS", "WAYLAND_DISPLAY"};
    o.stderr_file = m_scratch.path() / "stderr.txt";
    o.timeout_seconds = 30;
    // The box is mapped (and titled) before it is painted: it is grabbed until the grab
    // shows more than its background, and only then is its OK clicked. The box is the
    // window of that title narrower than the menu's own (a box is 620 pixels at most).
    const auto colour_count = [](const testsupport::ScreenImage& image) {
        std::vector<std::uint32_t> colours(image.pixels);
        std::sort(colours.begin(), colours.end());
        return std::unique(colours.begin(), colours.end()) - colours.begin();
    };
    testsupport::ScreenImage box;
    std::string caption;
    bool closed = false;
    o.terminate_when = [&] {
        const std::vector<std::string> titles = x.shown_window_titles();
        const std::vector<testsupport::ScreenRect> places = x.shown_windows();
        for (std::size_t i = 0; i < titles.size() && i < places.size() && !closed; ++i)
            if (titles[i].rfind("Velorne Racer", 0) == 0 && places[i].width <= 620) {
                box = x.grab(places[i]);
                caption = titles[i];
                if (colour_count(box) >= 2)
                    closed = x.click(places[i].x + places[i].width / 2, places[i].y + places[i].height - 24);
            }
        return false;
    };
    const testsupport::ChildResult r = testsupport::run_child(o);
    EXPECT_EQ(r.exit_code, 1) << r.stderr_text;
    ASSERT_FALSE(caption.empty()) << "no box was shown; stderr: " << r.stderr_text;
    EXPECT_EQ(caption, "Velorne Racer");
    EXPECT_NE(r.stderr_text.find(caption + ": Datafile \"GONE.img\" not found."), std::string::npos) << r.stderr_text;
    // The box shows something: its text and button on its background.
    ASSERT_GT(box.width, 0);
    EXPECT_GE(colour_count(box), 2);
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
                            "# the screen shows with nothing focused (a click on a radio leaves it so): the first\n"
                            "# tab stop (help), quit, next, the checked radio, the third\n"
                            "key TAB\nkey TAB\nkey TAB\nkey TAB\nkey TAB\n"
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
    EXPECT_NE(texts.find("BtnRadio3\tAdventure\t100,320,420,356\t"), std::string::npos) << texts;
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
    // The background "BgQR1" where no control is.
    EXPECT_EQ(v.ColorAt(790, 300),
              menutest::picture_pixel(testsupport::product_dir() / "Menu" / "Bitmaps" / "BgQR1.tga", 790, 300));
    // The radio marks' centres: the checked third shows its down picture's dark blue dot,
    // the others the white inside of their up and hovered pictures.
    EXPECT_TRUE(near(v.ColorAt(116, 338), 0x962814)) << std::hex << v.ColorAt(116, 338);
    EXPECT_TRUE(near(v.ColorAt(116, 218), 0xFFFFFF)) << std::hex << v.ColorAt(116, 218);
    EXPECT_TRUE(near(v.ColorAt(116, 278), 0xFFFFFF)) << std::hex << v.ColorAt(116, 278);
    // Their rings: up (dark grey) for the first, hovered (blue) for the second.
    EXPECT_TRUE(near(v.ColorAt(116 - 10, 218), 0x3C3C3C)) << std::hex << v.ColorAt(106, 218);
    EXPECT_TRUE(near(v.ColorAt(116 - 10, 278), 0xC85014)) << std::hex << v.ColorAt(106, 278);
}

// "/FirstTime" plays the intro movie in the 800x450 band at y 37, black around it; a key
// ends it and the name entry follows on the main screen. Without a sound device and on
// OpenAL's null output (sound available, effects and music loaded) alike.
TEST_F(MenuProgram, FirstTimePlaysTheIntroMovie)
{
    for (const char* driver : {"no-such-driver", "null"}) {
        SCOPED_TRACE(driver);
        fs::remove(m_menu / "menu.VEL");
        // A script of its own per run: the run script counts its starts per file.
        const fs::path script = m_scratch.path() / (std::string("intro-") + driver + ".txt");
        const fs::path shotFile = m_scratch.path() / "movie.png";
        fs::remove(shotFile);
        testsupport::write_text(script, "form TfrmIntro2\n"
                                        "wait 450\n"
                                        "shot movie.png\n"
                                        "key SPACE\n"
                                        "form TFrmNameEntryNew\n"
                                        "text Tester\n"
                                        "key RETURN\n"
                                        "form TFrmMainWindow\n"
                                        "click BtnQuit\n"
                                        "form TFrmRequester\n"
                                        "key RETURN\n");
        const testsupport::ChildResult r = run({"/FirstTime"}, false, script.string(), driver);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(r.stderr_text, "");

        plat::PixelBuffer shot;
        ASSERT_TRUE(plat::LoadPng(shotFile.string(), shot));
        const plat::PixelView v = shot.View();
        // The intro's frames: red 40, blue 200, green 16 per frame, in the band only.
        const std::uint32_t c = v.ColorAt(400, 37);
        EXPECT_EQ(c & 0xFF00FFu, 0xC80028u) << std::hex << c;
        EXPECT_EQ((c >> 8) & 0xFF, 64u) << "frame 4 at 450 ms";
        EXPECT_EQ(v.ColorAt(400, 300), c);
        EXPECT_EQ(v.ColorAt(400, 36), 0u);
        EXPECT_EQ(v.ColorAt(400, 0), 0u);
        EXPECT_EQ(v.ColorAt(400, 487), 0u);
        // Frame 4's white bar (x 40-47 of 160) is five times as wide on the screen.
        EXPECT_EQ(v.ColorAt(220, 200), 0xFFFFFFu);
    }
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
