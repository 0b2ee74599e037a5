// The run script in one process on the headless backend: each start takes its block,
// input reaches the form taking input, waits jump the manual clock (or take real time after
// "realtime"), and a bad line ends the program with its number.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "plat/canvas.hpp"
#include "plat/clock.hpp"
#include "plat/gui.hpp"
#include "plat/gui_run_script.hpp"
#include "plat/gui_stdctrls.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace gui = plat::gui;
namespace fs = std::filesystem;

class Second : public gui::TForm {
public:
    using TForm::TForm;
    const char* ClassName() const override { return "Second"; }
};

// A main form with an edit and a button that opens the form "Second" after 500 ms.
struct Program {
    Program()
    {
        auto& app = gui::Application();
        main = app.CreateForm<gui::TForm>();
        edit = new gui::TEdit(main);
        edit->SetName("Edit");
        edit->SetParent(main);
        edit->SetBounds(10, 10, 100, 24);
        button = new gui::TButtonControl(main);
        button->SetName("Go");
        button->SetCaption("Go");
        button->SetParent(main);
        button->SetBounds(10, 50, 80, 30);
        timer = new gui::TTimer(main);
        timer->SetEnabled(false);
        timer->SetInterval(500);
        timer->OnTimer = [this](dsk::TObject*) {
            timer->SetEnabled(false);
            opened = plat::clock().now_ms();
            gui::Application().CreateForm<Second>()->Show();
        };
        button->OnClick = [this](dsk::TObject*) {
            clicked = plat::clock().now_ms();
            timer->SetEnabled(true);
        };
    }
    gui::TForm* main = nullptr;
    gui::TEdit* edit = nullptr;
    gui::TButtonControl* button = nullptr;
    gui::TTimer* timer = nullptr;
    std::uint64_t clicked = 0, opened = 0;
};

// The text as a regular expression that matches it literally.
std::string literal(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::string(".()[]{}*+?^$|\\").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

class RunScript : public ::testing::Test {
protected:
    void TearDown() override
    {
        gui::FreeApplication();
        plat::set_clock(nullptr);
    }
    testsupport::ScratchDir dir;
};

TEST_F(RunScript, EachStartTakesItsBlock)
{
    const fs::path script = dir.path() / "script.txt";
    testsupport::write_text(script, "# the first start\n"
                                    "form TForm\n"
                                    "click Edit\n"
                                    "text Tester\n"
                                    "key BACK\n"
                                    "click Go\n"
                                    "form Second\n"
                                    "texts texts.txt\n"
                                    "quit\n"
                                    "run\n"
                                    "wait 250\n"
                                    "shot shot.png\n"
                                    "quit\n");
    {
        Program p;
        gui::InstallRunScript(script.string());
        gui::Application().Run();
        EXPECT_EQ(p.edit->Text(), "Teste");
        EXPECT_GT(p.clicked, 0u);
        EXPECT_EQ(p.opened, p.clicked + 500); // the clock jumped to the timer
    }
    // The texts of the form taking input (the second form has no controls).
    EXPECT_EQ(testsupport::read_text(dir.path() / "texts.txt"), "");
    EXPECT_EQ(testsupport::read_text(dir.path() / "script.txt.starts"), "1\n");
    gui::FreeApplication();
    {
        Program p;
        gui::InstallRunScript(script.string());
        const std::uint64_t start = plat::clock().now_ms();
        gui::Application().Run();
        EXPECT_GE(plat::clock().now_ms(), start + 250);
        EXPECT_EQ(p.edit->Text(), "");
    }
    EXPECT_EQ(testsupport::read_text(dir.path() / "script.txt.starts"), "2\n");
    plat::PixelBuffer shot;
    EXPECT_TRUE(plat::LoadPng((dir.path() / "shot.png").string(), shot));
    EXPECT_EQ(shot.Width(), 800);
}

TEST_F(RunScript, TextsListTheShowingControls)
{
    const fs::path script = dir.path() / "texts.txt";
    testsupport::write_text(script, "form TForm\ntext abc\ntexts out.txt\nquit\n");
    Program p;
    // Unnamed controls (a table's cells): listed by their caption while they show.
    const auto cell = [&](const char* caption, int top, bool visible) {
        auto* l = new gui::TLabel(p.main);
        l->SetParent(p.main);
        l->SetCaption(caption);
        l->SetBounds(200, top, 60, 20);
        l->SetVisible(visible);
    };
    cell("Tester", 10, true);
    cell("", 40, true);
    cell("hidden", 70, false);
    cell("two\r\nlines", 100, true);
    gui::InstallRunScript(script.string());
    gui::Application().Run();
    // A caption the control draws also gives its colour, its room and the size it needs.
    const std::string out = testsupport::read_text(dir.path() / "out.txt");
    EXPECT_EQ(out.substr(0, out.find("\n\tTester") + 1),
              "Edit\tabc\t10,10,110,34\tTEdit\nGo\tGo\t10,50,90,80\tTButtonControl\n")
        << out;
    // A line break of a text is written as "\n": one line per control.
    EXPECT_NE(out.find("\n\ttwo\\nlines\t200,100,260,120\tTLabel\t"), std::string::npos) << out;
    const std::string label = out.substr(out.find("\tTester"));
    int w = 0, h = 0;
    ASSERT_EQ(label.rfind("\tTester\t200,10,260,30\tTLabel\t#000000\t200,10,260,30\t", 0), 0u) << label;
    const std::string first = label.substr(0, label.find('\n'));
    ASSERT_EQ(std::sscanf(first.c_str() + first.rfind('\t') + 1, "%dx%d", &w, &h), 2) << label;
    EXPECT_GT(w, 20);
    EXPECT_LE(w, 60);
    EXPECT_GT(h, 8);
    EXPECT_LE(h, 20);
}

// After "realtime" the real clock runs: timers fire as time passes and a wait takes its
// time, while the loop waits for input. A form line waits in real time as well: here for
// the form the timer's third tick shows, however little of the time a loaded machine gives
// the loop. A timer never fires sooner than its interval after its last tick (the clock
// reads whole milliseconds: more than 49 ms of real time), so the ticks are at most one
// more than the run's real time holds 49 ms.
TEST_F(RunScript, RealTimeLinesLetTheClockRun)
{
    const fs::path script = dir.path() / "real.txt";
    testsupport::write_text(script, "form TForm\nrealtime\nwait 300\nform Second\nquit\n");
    Program p;
    int ticks = 0;
    auto* timer = new gui::TTimer(p.main);
    timer->SetInterval(50);
    timer->OnTimer = [&](dsk::TObject*) {
        if (++ticks == 3)
            gui::Application().CreateForm<Second>()->Show();
    };
    gui::InstallRunScript(script.string());
    const auto start = std::chrono::steady_clock::now();
    gui::Application().Run();
    const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(ran, std::chrono::milliseconds(300));
    EXPECT_GE(ticks, 3);
    EXPECT_LE(ticks, ran.count() / 49 + 1) << "in " << ran.count() << " ms";
}

TEST_F(RunScript, BadLinesEndTheProgramWithTheirNumber)
{
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"form TForm\n\njump 3\n", "line 3: unknown line \"jump 3\""},
        {"form TForm\nclick Nothing\n", "line 2: unknown control Nothing on TForm"},
        {"key NOKEY\n", "line 1: unknown key NOKEY"},
        {"form Never\n", "line 1: form Never did not come (TForm takes input)"},
        {"wait soon\n", "line 1: a number is needed, not \"soon\""},
        {"realtime now\n", "line 1: realtime takes nothing"},
    };
    for (const Case& c : cases) {
        const fs::path script = dir.path() / "bad.txt";
        testsupport::write_text(script, c.script);
        EXPECT_EXIT(
            {
                Program p;
                gui::InstallRunScript(script.string());
                gui::Application().Run();
            },
            ::testing::ExitedWithCode(1), literal("run script " + script.string() + " " + c.message))
            << c.script;
        fs::remove(dir.path() / "bad.txt.starts");
    }
}

} // namespace
