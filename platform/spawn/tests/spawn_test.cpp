#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/clock.hpp"
#include "plat/spawn.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// The interpreter line is added here, so a body starts with its first command. The mode is set
// with chmod after writing, which makes it independent of the umask; 0644 gives a script that
// cannot be started.
void WriteScript(const std::string& name, const std::string& body, mode_t mode = 0755)
{
    testsupport::write_text(name, "#!/bin/sh\n" + body);
    ::chmod(name.c_str(), mode);
}

} // namespace

// A quote switches grouping and also begins an argument, so a pair of quotes alone gives one empty
// argument while a blank text gives none. Quotes inside a word do not end it: x"y z"w becomes the
// single argument xy zw. A run of blanks separates only once.
TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup)
{
    struct {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {" ", {}},
        {"/FirstTime", {"/FirstTime"}},
        {"\"ZORER\" \"http://x.example/a b\"", {"ZORER", "http://x.example/a b"}},
        {"a  b\tc", {"a", "b", "c"}},
        {"\"\"", {""}},
        {"x\"y z\"w", {"xy zw"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::split_command_line(c.text), c.args) << c.text;
}

TEST(Spawn, RunsTheProgramInTheCurrentFolderAndWaits)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("sub");
    // The folder is written first, replacing an old record, then one bracketed line for each
    // argument, so "two words" would show as two lines had it been split.
    WriteScript("sub/child.sh", "pwd > ran.txt; for a in \"$@\"; do echo \"[$a]\" >> ran.txt; done; exit 3\n");
    const std::string start = plat::current_folder();
    // The folder on disk is "sub"; the change succeeds only through the case-insensitive resolver,
    // as does the start of CHILD.SH below.
    ASSERT_TRUE(plat::change_folder("SUB"));
    EXPECT_EQ(plat::spawn_and_wait("CHILD.SH", {"one", "two words"}), 0); // the exit status is not used
    EXPECT_EQ(testsupport::read_text("ran.txt"), plat::current_folder() + "\n[one]\n[two words]\n");
    ASSERT_TRUE(plat::change_folder(start));
    EXPECT_EQ(plat::current_folder(), start);
    EXPECT_FALSE(plat::change_folder(""));
    EXPECT_FALSE(plat::change_folder("missing"));
    // Neither refused change may move the process or the folder that plat::current_folder reports.
    EXPECT_EQ(plat::current_folder(), start);
}

// While the child runs, the caller's pump runs every few tens of milliseconds (a window
// keeps handling its messages); it stops when the child ends.
TEST(Spawn, ThePumpRunsWhileTheChildRuns)
{
    testsupport::ScratchDir dir;
    WriteScript("slow.sh", "sleep 0.4; echo done > done.txt\n");
    int pumps = 0;
    EXPECT_EQ(plat::spawn_and_wait("slow.sh", {}, [&] { ++pumps; }), 0);
    // The pump runs about every 40 ms, so a child of 0.4 s gives around 10 calls. The limits of 4
    // and 40 leave room for a slow machine, yet fail when the pump runs once or without a pause.
    EXPECT_GE(pumps, 4);
    EXPECT_LE(pumps, 40);
    EXPECT_TRUE(std::filesystem::exists("done.txt"));
    // A start that fails runs no pump.
    pumps = 0;
    EXPECT_EQ(plat::spawn_and_wait("missing", {}, [&] { ++pumps; }), ENOENT);
    EXPECT_EQ(pumps, 0);
}

// The empty name is refused before a start is tried. "sh" becomes "./sh", so the one on PATH is
// not found. noexec.sh lacks the execute permission, and garbage.bin has it but is in no format
// the system can run.
TEST(Spawn, StartFailuresGiveTheirErrno)
{
    testsupport::ScratchDir dir;
    WriteScript("noexec.sh", "exit 0\n", 0644);
    testsupport::write_text("garbage.bin", "\x01\x02\x03 not a program");
    ::chmod("garbage.bin", 0755);
    struct {
        const char* program;
        int error;
    } cases[] = {
        {"missing", ENOENT},   {"", ENOENT},
        {"sh", ENOENT}, // no search path
        {"noexec.sh", EACCES}, {"garbage.bin", ENOEXEC},
    };
    for (const auto& c : cases) {
        // Waiting or not, a failed start must be reported by the call itself, with the same errno.
        EXPECT_EQ(plat::spawn_and_wait(c.program, {}), c.error) << c.program;
        EXPECT_EQ(plat::spawn_detached(c.program, {}), c.error) << c.program;
    }
}

TEST(Spawn, DetachedStartReturnsBeforeTheChildEnds)
{
    testsupport::ScratchDir dir;
    // The child waits for a file that only this test writes after the start returned.
    WriteScript("child.sh", "while [ ! -e go ]; do sleep 0.01; done; echo \"[$1]\" > ran.txt\n");
    // A call that waited would hang here, since the file that releases the child is written on the
    // next line.
    ASSERT_EQ(plat::spawn_detached("CHILD.SH", {"-r"}), 0);
    testsupport::write_text("go", "");
    int status = 0;
    // spawn_detached gives no process id, so any child is waited for; this works while the test
    // has just this one. It also makes sure that ran.txt is complete before it is read.
    ASSERT_GT(::wait(&status), 0);
    EXPECT_EQ(testsupport::read_text("ran.txt"), "[-r]\n");
}

TEST(Spawn, OpenUrlHandsTheAddressToXdgOpenAsOneArgument)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("bin");
    // Records the argument count before the address, so an address split at its blank would show
    // as 2. The log's path is absolute and does not depend on the opener's folder.
    WriteScript("bin/xdg-open",
                "echo \"$#:$1\" >> \"" + (std::filesystem::current_path() / "urls.txt").string() + "\"\n");
    // Copied before PATH is changed, as setenv may invalidate the pointer from getenv; a missing
    // PATH is null, which a string cannot be built from.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((std::filesystem::current_path() / "bin").string() + ":" + oldPath).c_str(), 1);
    // A shell would split this at the blank, end the command at the semicolon and run the part in
    // $( ), creating the file "pwned". Passed as one argument, it arrives unchanged.
    EXPECT_TRUE(plat::open_url("http://x.example/a b;$(touch pwned)"));
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(testsupport::read_text("urls.txt"), "1:http://x.example/a b;$(touch pwned)\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(Spawn, StartProgramSearchesBareNamesOnPathAndRunsInTheGivenFolder)
{
    testsupport::ScratchDir dir;
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directories("bin");
    std::filesystem::create_directories("work dir");
    // Writes folder, argument count and the first two arguments, so a start without arguments ends
    // in "|0||". The path is absolute because one case runs in another folder.
    const std::string note = "echo \"$(pwd)|$#|$1|$2\" >> \"" + (here / "started.txt").string() + "\"\n";
    WriteScript("bin/browser", note);
    WriteScript("tool.sh", note);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((here / "bin").string() + ":" + oldPath).c_str(), 1);
    struct {
        std::string program;
        std::vector<std::string> args;
        std::string folder;
        std::string noted;
    } cases[] = {
        {"browser", {"-new", "http://x.example/?a=1&b=2 c"}, "", here.string() + "|2|-new|http://x.example/?a=1&b=2 c"},
        {(here / "tool.sh").string(),
         {"C:\\Logs\\Install.log"},
         "work dir",
         (here / "work dir").string() + "|1|C:\\Logs\\Install.log|"},
        {"./tool.sh", {}, "", here.string() + "|0||"},
    };
    for (const auto& c : cases) {
        // The scripts append, so the previous case's line has to go first.
        std::filesystem::remove("started.txt");
        ASSERT_EQ(plat::start_program(c.program, c.args, c.folder), 0) << c.program;
        int status = 0;
        // start_program returns at once and without a process id; the record is there only after
        // the child has ended.
        ASSERT_GT(::wait(&status), 0);
        EXPECT_EQ(testsupport::read_text("started.txt"), c.noted + "\n") << c.program;
    }
    EXPECT_EQ(plat::start_program("no-such-browser-here", {}), ENOENT);
    // The folder is checked before the start. Otherwise the child would fail to enter it and end
    // with 127, which would look like a program that had started.
    EXPECT_EQ(plat::start_program("./tool.sh", {}, "missing folder"), ENOENT);
    EXPECT_EQ(plat::start_program("", {}), ENOENT);
    ::setenv("PATH", oldPath.c_str(), 1);
}

namespace {

// Waits (a few seconds at most) until the help opening's opener ended.
plat::HelpOpening::State polled_to_end(plat::HelpOpening& opening)
{
    // At most 500 polls 10 ms apart, about 5 seconds, so an opener that hangs fails the test
    // instead of blocking it.
    for (int i = 0; i < 500 && opening.poll() == plat::HelpOpening::State::Opening; ++i)
        plat::sleep_ms(10);
    // Polling again after the end is harmless: the final state is kept and the child is not waited
    // for a second time.
    return opening.poll();
}

} // namespace

// The help viewer reports whether anything opened the help, waiting or not: the opener's
// exit code counts, not only its start (xdg-open ends with 3 when no program can open the
// file).
TEST(Spawn, ShowHelpFailsWhenTheOpenerFindsNoProgram)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("bin");
    testsupport::write_text("menu.hlp", "<html></html>");
    const std::string log = (std::filesystem::current_path() / "urls.txt").string();
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (std::filesystem::current_path() / "bin").string().c_str(), 1);
    // PATH holds only the scratch bin folder here, so with a null opener no installed xdg-open can
    // step in. The scripts manage with commands built into the shell.
    struct {
        const char* opener; // the script's body; null: no opener on the search path
        bool shown;
    } cases[] = {
        {"echo \"$#:$1\" >> \""
         "LOG"
         "\"\nexit 0\n",
         true},
        {"echo 'xdg-open: no method available for opening' >&2\nexit 3\n", false},
        {"exit 4\n", false},
        {"kill -9 $$\n", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("bin/xdg-open");
        if (c.opener) {
            std::string body = c.opener;
            // LOG stands for the log's path, known only at run time; bodies without it are used as
            // they are.
            if (const auto at = body.find("LOG"); at != std::string::npos)
                body.replace(at, 3, log);
            WriteScript("bin/xdg-open", body);
        }
        // The opener inherits the error stream, so its message is caught here and kept out of the
        // test's output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::show_help("menu.hlp", 37), c.shown) << (c.opener ? c.opener : "no opener");
        plat::HelpOpening opening("menu.hlp", 37);
        // A signal gives no exit code and counts as failed, and with no opener the state is Failed
        // from the constructor on.
        EXPECT_EQ(polled_to_end(opening), c.shown ? plat::HelpOpening::State::Shown : plat::HelpOpening::State::Failed)
            << (c.opener ? c.opener : "no opener");
        testing::internal::GetCapturedStderr();
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    const std::string url = "1:file://" + (std::filesystem::current_path() / "menu.hlp").string() + "#context37\n";
    // Only the opener that ends with 0 writes to the log, once for show_help and once for
    // HelpOpening, so both must hand over the same address.
    EXPECT_EQ(testsupport::read_text("urls.txt"), url + url);
}

// The desktop's opener drops an address's anchor, so a context that has a page of its own
// is opened as that page (its path); only a help file without pages is opened at the
// anchor. The opening does not wait for the browser the opener started: the caller polls.
TEST(Spawn, HelpOpensTheContextsOwnPageWithoutWaitingForTheBrowser)
{
    testsupport::ScratchDir dir;
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directories("bin");
    std::filesystem::create_directories("Help Files/menu_topics");
    testsupport::write_text("Help Files/menu.hlp", "<html></html>");
    testsupport::write_text("Help Files/menu_topics/context37.html", "<html></html>");
    EXPECT_EQ(plat::help_topic_page("Help Files/menu.hlp", 37), "Help Files/menu_topics/context37.html");
    EXPECT_EQ(plat::help_topic_page("/p/Service/service.HLP", 2), "/p/Service/service_topics/context2.html");
    // A dot counts as the start of an extension only after the last separator, so the one in the
    // folder "p.d" is left alone.
    EXPECT_EQ(plat::help_topic_page("/p.d/help", 0), "/p.d/help_topics/context0.html");
    // The browser stays until it is told to go; the opener returns when it returns.
    WriteScript("bin/xdg-open", "echo \"$#:$1\" >> \"" + (here / "urls.txt").string() + "\"\nwhile [ ! -e \"" +
                                    (here / "go").string() + "\" ]; do sleep 0.01; done\n");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((here / "bin").string() + ":" + oldPath).c_str(), 1);
    {
        // The name differs in case from the files on disk, yet the opener must get the path as it
        // is spelled there. Context 12 below has no page and falls back to the anchor.
        plat::HelpOpening page("HELP FILES/MENU.HLP", 37);
        plat::HelpOpening anchor("Help Files/menu.hlp", 12);
        // Gives both openers time to start, so an opener that ended early would be seen as Shown
        // by the polls below.
        plat::sleep_ms(200);
        EXPECT_EQ(page.poll(), plat::HelpOpening::State::Opening);
        EXPECT_EQ(anchor.poll(), plat::HelpOpening::State::Opening);
        testsupport::write_text("go", "");
        EXPECT_EQ(polled_to_end(page), plat::HelpOpening::State::Shown);
        EXPECT_EQ(polled_to_end(anchor), plat::HelpOpening::State::Shown);
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    const std::string text = testsupport::read_text("urls.txt");
    // The two openers run side by side and may log in either order, so each line is searched for
    // instead of comparing the whole text.
    EXPECT_NE(text.find("1:" + (here / "Help Files/menu_topics/context37.html").string() + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("1:file://" + (here / "Help Files/menu.hlp").string() + "#context12\n"), std::string::npos)
        << text;
}
