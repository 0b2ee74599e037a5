// The run script drives the test program end to end: it types, answers boxes, clicks,
// and ends the program with code 1 and the line's number on a bad line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plat/canvas.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// Runs the test program as a child process on a script and judges it from outside, by its exit
// code, its error output and its run log. RunScript writes the script into a scratch folder,
// passes the paths through environment variables and gathers the results before that folder goes.
// The tests cover a complete session, the messages for bad lines and a picture written by the
// script.
struct ScriptRun {
    int code;
    std::string err, log;
};

// Runs the program on the script in a scratch folder; `after` looks at the folder before it
// goes.
ScriptRun RunScript(const std::string& script, const std::function<void(const std::filesystem::path&)>& after = {})
{
    testsupport::ScratchDir dir;
    testsupport::write_text(dir.path() / "script.txt", script);
    testsupport::ChildOptions o;
    o.folder = dir.path();
    o.program = WIDGETS_TESTPROG;
    o.set_env = {{"QT_QPA_PLATFORM", "offscreen"},
                 {"WIDGETS_TEST_RUN_SCRIPT", (dir.path() / "script.txt").string()},
                 {"WIDGETS_TEST_RUN_LOG", (dir.path() / "run.log").string()}};
    // With the offscreen platform set and no display named, the child does not depend on a desktop
    // session.
    o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    o.stderr_file = dir.path() / "stderr.txt";
    const testsupport::ChildResult r = testsupport::run_child(o);
    ScriptRun run{r.exit_code, r.stderr_text, ""};
    // The log may be missing when the child ends early; log then stays empty, and the caller still
    // gets the code and the error text.
    if (std::filesystem::exists(dir.path() / "run.log"))
        run.log = testsupport::read_text(dir.path() / "run.log");
    // Has to run while dir is alive, since its files can't be read after this function returns. An
    // empty function is skipped.
    if (after)
        after(dir.path());
    return run;
}

TEST(RunScript, TypesAnswersAndClicks)
{
    // Answers are given before the step that opens their box or dialog. Return in the memo breaks
    // the line, giving the two lines logged; the later click on Edit1 moves the focus so that
    // Return presses OK instead. Nee makes the program reset the modal result, so the form stays
    // open for the second try, where "ja" matches the button Ja in spite of its case.
    const ScriptRun r = RunScript("# a name, kept\n"
                                  "form TTestForm\n"
                                  "click Edit1\n"
                                  "text Jan\n"
                                  "check Check1 on\n"
                                  "select Combo1 Avond\n"
                                  "click Memo1\n"
                                  "text een\n"
                                  "key Return\n"
                                  "text twee\n"
                                  "dblclick Memo1\n"
                                  "answer-file cancel\n"
                                  "key Ctrl+O\n"
                                  "answer-file /data/log.txt\n"
                                  "key Ctrl+O\n"
                                  "click Edit1\n"
                                  "answer Nee\n"
                                  "key Return\n"
                                  "wait 500\n"
                                  "answer ja\n"
                                  "click OK\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.log, "show TTestForm \"Testvenster\"\n"
                     "memo lines 2\n"
                     "open-file \"Logboek openen\" cancel\n"
                     "open-file \"Logboek openen\" /data/log.txt\n"
                     "box \"Testprogramma\" \"Naam Jan bewaren?\" [Ja|Nee] Nee\n"
                     "box \"Testprogramma\" \"Naam Jan bewaren?\" [Ja|Nee] Ja\n"
                     "close TTestForm\n"
                     "result 1 name Jan check 1 combo Avond file /data/log.txt\n");
}

TEST(RunScript, BadLinesEndTheProgramWithTheirNumber)
{
    const struct {
        const char* script;
        const char* message; // after "run script <file> "
    } table[] = {
        {"form TTestForm\nclick Nowhere\n", "line 2: unknown control Nowhere"},
        {"form TTestForm\n\njump 3\n", "line 3: bad line: jump 3"},
        {"key Ctrl+Hyper+E\n", "line 1: bad line: key Ctrl+Hyper+E"},
        {"check Check1 maybe\n", "line 1: bad line: check Check1 maybe"},
        {"wait soon\n", "line 1: bad line: wait soon"},
        {"answer-print many\n", "line 1: bad line: answer-print many"},
        {"answer-print 0\n", "line 1: bad line: answer-print 0"},
        {"form TOtherForm\n", "line 1: form TOtherForm not shown within 30 s (the window taking input: TTestForm)"},
        {"form TTestForm\nselect Combo1 Nacht\n", "line 2: no item Nacht in Combo1"},
        {"form TTestForm\nclick PageEdit\n", "line 2: control PageEdit is not shown"},
        {"form TTestForm\nwait 20\nclick Panel1\n", "line 3: control Panel1 is disabled"},
        {"form TTestForm\nanswer Misschien\nclick OK\n", "line 3: the box \"Naam  bewaren?\" has no button Misschien"},
    };
    for (const auto& row : table) {
        const ScriptRun r = RunScript(row.script);
        EXPECT_EQ(r.code, 1) << row.script;
        const std::size_t at = r.err.find("run script ");
        ASSERT_NE(at, std::string::npos) << r.err;
        // Cuts out the one message line, as the error output may hold other text. If no newline
        // follows, the length becomes very large and substr stops at the end of the string.
        const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
        EXPECT_NE(line.find("script.txt " + std::string(row.message)), std::string::npos) << line;
    }
}

TEST(RunScript, ShotWritesThePictureOfTheWindow)
{
    // Filled inside the callback, because form.png is gone once RunScript returns.
    plat::PixelBuffer picture;
    bool loaded = false;
    const ScriptRun r =
        RunScript("form TTestForm\nshot form.png\nclick Cancel\n", [&](const std::filesystem::path& dir) {
            loaded = plat::LoadPng((dir / "form.png").string(), picture);
        });
    EXPECT_EQ(r.code, 0) << r.err;
    // Stops here if the PNG could not be read, since the sizes below would then say nothing about
    // the window.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(picture.Width(), 420);
    EXPECT_EQ(picture.Height(), 300);
}

} // namespace
