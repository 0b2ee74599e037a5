// The problem solver in the real `service`, in a copy of the generated product folder,
// driven by its run script: a report mailed to the loopback SMTP sink, and a report for a
// program the user names, cancelled on its last page and kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plat/zip.hpp"
#include "testsupport/child.hpp"
#include "testsupport/smtpsink.hpp"
#include "testsupport/testsupport.hpp"

namespace fs = std::filesystem;

namespace {

// What one run of the program leaves behind for a test to check. The log stays empty when the
// program wrote none, so the checks on it then fail with the error text at hand.
struct RunResult {
    int code = -1;
    std::string log, err;
};

// GoogleTest builds a new fixture object for each test, so both tests work on their own copy of
// the product. They can therefore change the registration and add reports without touching the
// source folder or each other, and report numbers can be predicted.
class ProblemSolverProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path from = testsupport::product_dir();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a product that was not
        // built is reported here with its path and not as a failed run later.
        ASSERT_TRUE(fs::exists(from / "Service/service")) << from;
        fs::copy(from, product(), fs::copy_options::recursive);
    }
    fs::path product() const { return dir.path() / "product"; }
    // Puts the mail server into the user's registration, as the mail-server form keeps it.
    void SetMailServer(const std::string& server)
    {
        // This edits the copy, so it must come before Start for the program to find the value. The
        // mail test reads the same file again afterwards, to see which user data the program
        // stored.
        const fs::path file = product() / "Registry/HKEY_LOCAL_MACHINE.reg";
        std::string reg = testsupport::read_text(file);
        const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Quorvani\\Shared\\Registration]";
        const std::size_t at = reg.find(key);
        ASSERT_NE(at, std::string::npos) << reg;
        const std::size_t eol = reg.find('\n', at);
        // The entry goes right behind the newline that ends the key's line, which makes it the
        // first value under that key. It brings its own line end, so the value that was first
        // before still starts on a line of its own.
        reg.insert(eol + 1, "\"Mailserver\"=\"" + server + "\"\r\n");
        testsupport::write_text(file, reg);
    }
    // Writes the script, runs the program to its end and gathers exit code, log and error output.
    // It checks nothing itself; the caller judges the result.
    RunResult Start(const std::string& script, std::vector<std::string> args)
    {
        testsupport::write_text(dir.path() / "script.txt", script);
        testsupport::ChildOptions o;
        o.folder = product() / "Service";
        o.program = "./service";
        o.args = std::move(args);
        // The offscreen platform lets Qt run without a display. Print jobs and temporary files are
        // led into the scratch folder, where the tests can count the jobs and look for leftovers.
        o.set_env = {{"QT_QPA_PLATFORM", "offscreen"},
                     {"SERVICE_RUN_SCRIPT", (dir.path() / "script.txt").string()},
                     {"SERVICE_RUN_LOG", (dir.path() / "run.log").string()},
                     {"RUZI_PRINT_DIR", (dir.path() / "printed").string()},
                     {"TMPDIR", (dir.path() / "tmp").string()}};
        // Without these the program cannot reach the desktop of whoever runs the test.
        o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
        o.stderr_file = dir.path() / "stderr.txt";
        // The temporary folder must exist before the program starts, and the mail test walks
        // through it afterwards. The folder for printed jobs is not made here.
        fs::create_directories(dir.path() / "tmp");
        const testsupport::ChildResult r = testsupport::run_child(o);
        RunResult run{r.exit_code, "", r.stderr_text};
        // A program that stops early may have no log yet. Its exit code and error text are then
        // still returned.
        if (fs::exists(dir.path() / "run.log"))
            run.log = testsupport::read_text(dir.path() / "run.log");
        // Saved under the test's name before any expectation is checked, so a failed test leaves
        // its log too, for example AReportIsMailedToTheHelpDesk.log. A second Start in one test
        // would use the same name.
        testsupport::write_text(
            runFolder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log"),
            run.log);
        return run;
    }
    // The lines of the log in order: each must follow the one before.
    static void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
    {
        std::size_t at = 0;
        for (const std::string& l : lines) {
            // The texts are matched as parts of the log, and other output may stand between them.
            // Searching "ab ab" for "ab" twice finds 0, moves on to 2, then finds 3; a third "ab"
            // would fail.
            const std::size_t found = log.find(l, at);
            // Ends the comparison at the first missing text, because later positions would mean
            // nothing. It leaves only this function; the calling test goes on.
            ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << l << "\n" << log;
            at = found + l.size();
        }
    }

    // An absolute path, needed because the program runs in another folder and gets the names of
    // the screenshots through the script.
    fs::path runFolder = fs::current_path();
    testsupport::ScratchDir dir;
};

// Walks through the whole wizard and makes mistakes on the way: no description, no initials and
// the address jan@.nl. Each must be refused before the right value is typed. Answers to the file
// and send questions stand in the script before the click that raises them.
TEST_F(ProblemSolverProgram, AReportIsMailedToTheHelpDesk)
{
    // Must exist before the registration is written, since it supplies the server address, and
    // must live until the mails have been read.
    testsupport::SmtpSink sink;
    SetMailServer(sink.server());
    testsupport::write_text(dir.path() / "scherm.txt", "Wat het scherm liet zien.");
    const std::string shots = runFolder.string() + "/e2e_problemsolver_";
    // "-s" opens the first service of the general entry, the problem solver, at once.
    const RunResult r = Start("form TfrmProblemSolver\n"
                              "select cboServiceItems Velorne Racer (1.0.0)\n"
                              "check chkIntroInternet on\n"
                              "shot " +
                                  shots +
                                  "intro.png\n"
                                  "click NextButton\n"
                                  "shot " +
                                  shots +
                                  "documentation.png\n"
                                  "click NextButton\n"
                                  "click NextButton\n"
                                  "click NextButton\n"
                                  "click NextButton\n"
                                  "click memoProblemDescription\n"
                                  "text Het spel start niet.\n"
                                  "click NextButton\n"
                                  "click NextButton\n"
                                  "click NextButton\n"
                                  "click txtUserInitials\n"
                                  "text J.\n"
                                  "click txtUserLastName\ntext Jansen\n"
                                  "click txtUserStreet\ntext Dorpsstraat\n"
                                  "click txtUserHouseNumber\ntext 12\n"
                                  "click txtUserZipCode\ntext 1234 AB\n"
                                  "click txtUserCity\ntext Voorbeeldstad\n"
                                  "select cboUserCountry Nederland\n"
                                  "click txtUserEmail\ntext jan@.nl\n"
                                  "click NextButton\n"
                                  "click txtUserPhone\nkey Shift+Tab\ntext jan@example.com\n"
                                  "click NextButton\n"
                                  "click NextButton\n"
                                  "form TfrmProblemSolver\n"
                                  "shot " +
                                  shots +
                                  "report.png\n"
                                  "key Ctrl+B\n"
                                  "form TfrmHelpdeskFiles\n"
                                  "answer-file " +
                                  (dir.path() / "scherm.txt").string() +
                                  "\n"
                                  "click btnListAdd\n"
                                  "click btnOK\n"
                                  "form TfrmProblemSolver\n"
                                  "answer Ja\n"
                                  "click NextButton\n"
                                  "form TfrmMain\n"
                                  "key Alt+F4\n",
                              {"-s"});
    EXPECT_EQ(r.code, 0) << r.err << r.log;
    // The order shows that description, initials and address were each refused in turn, and that
    // the question before sending names the corrected address.
    ExpectInOrder(r.log, {"show TfrmProblemSolver \"Probleemoplosser\"",
                          "De omschrijving van het probleem is nog niet ingevuld.",
                          "Het veld Voorletters moet ingevuld worden.", "Geen correct e-mailadres.",
                          "show TfrmHelpdeskFiles \"Bijlagen\"", "'jan@example.com' correct is?",
                          "Het servicerapport is verzonden.", "close TfrmProblemSolver", "close TfrmMain"});

    const fs::path folder = product() / "Service/Reports/Velorne Racer/Report02"; // Report01 came with the product
    const auto mails = sink.mails();
    // Fatal, because the lines below use the first mail.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "jan@example.com");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"helpdesk@example.com"});
    // Built from what was typed: "1234 AB" without its space, house number 12 and the first three
    // letters of Jansen.
    EXPECT_EQ(testsupport::mime_header(mails[0].data, "Subject"), "1234AB12Jan");
    std::vector<plat::zip::Entry> entries;
    for (const auto& part : testsupport::mime_parts(mails[0].data)) {
        const auto d = part.headers.find("content-disposition");
        // The header holds more than the file name, so the name is searched for within it. If no
        // part matches, the entries stay empty and the comparison of names below fails.
        if (d != part.headers.end() && d->second.find("CASE.ZIP") != std::string::npos) {
            ASSERT_TRUE(plat::zip::read_archive(part.body, entries));
        }
    }
    std::vector<std::string> names;
    for (const auto& e : entries) {
        names.push_back(e.name);
        // What was mailed must equal the report kept on disk, file by file.
        EXPECT_EQ(e.data, testsupport::read_text(folder / e.name)) << e.name;
    }
    // Also catches an empty archive, for which the loop checks nothing. The order in the archive
    // counts. The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(names, (std::vector<std::string>{"CASE.INI", "CASE.RTF", "scherm.txt"}));
    const std::string reg = testsupport::read_text(product() / "Registry/HKEY_LOCAL_MACHINE.reg");
    EXPECT_NE(reg.find("\"LastName\"=\"Jansen\""), std::string::npos) << reg;
    EXPECT_NE(reg.find("\"E-mail\"=\"jan@example.com\""), std::string::npos) << reg;
    // Nothing is left in the temporary folder.
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(dir.path() / "tmp"))
        if (e.is_regular_file())
            left.push_back(e.path().string());
    // The message is only evaluated on failure, so front() is never called on an empty list.
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(ProblemSolverProgram, AReportForANamedProgramIsKeptWhenCancelledOnItsLastPage)
{
    // "-s" opens the first service of the general entry, the problem solver, at once.
    const RunResult r = Start("form TfrmProblemSolver\n"
                              "select cboServiceItems Anders...\n"
                              // Without a name the introduction stays: Next asks again.
                              "click NextButton\n"
                              "form TfrmUnknownApp\n"
                              "click btnCancel\n"
                              "form TfrmProblemSolver\n"
                              "click NextButton\n"
                              "form TfrmUnknownApp\n"
                              "text Foo\n"
                              "click btnOk\n"
                              "form TfrmProblemSolver\n"
                              // The name is listed now; a named program skips the documentation and online update.
                              "click BackButton\n"
                              "select cboServiceItems Foo (\?\?\?)\n"
                              "click NextButton\n"
                              "check optContactFax on\n"
                              "click NextButton\n"
                              "click memoProblemDescription\ntext Foo stopt.\n"
                              "click NextButton\n"
                              "click NextButton\n"
                              "click txtUserInitials\ntext J.\n"
                              "click txtUserLastName\ntext Jansen\n"
                              "click txtUserStreet\ntext Dorpsstraat\n"
                              "click txtUserHouseNumber\ntext 12\n"
                              "click txtUserZipCode\ntext 1234 AB\n"
                              "click txtUserCity\ntext Voorbeeldstad\n"
                              "select cboUserCountry Nederland\n"
                              "click NextButton\n"
                              "click NextButton\n"
                              "answer-print 1\n"
                              "key Ctrl+P\n"
                              "click CancelButton\n"
                              "form TfrmMain\n"
                              "key Alt+F4\n",
                              {"-s"});
    EXPECT_EQ(r.code, 0) << r.err << r.log;
    // The question's window is listed twice, once for the cancelled and once for the accepted
    // name; a single showing would not satisfy both pairs.
    ExpectInOrder(r.log, {"show TfrmUnknownApp \"Probleemoplosser\"", "close TfrmUnknownApp",
                          "show TfrmUnknownApp \"Probleemoplosser\"", "close TfrmUnknownApp", "print 1",
                          "close TfrmProblemSolver", "close TfrmMain"});
    // Numbering starts at 01 for Foo, while the other test's program already had a report and gets
    // 02.
    const fs::path folder = product() / "Service/Reports/Foo/Report01";
    EXPECT_TRUE(fs::exists(folder / "CASE.RTF"));
    EXPECT_TRUE(fs::exists(folder / "CASE.INI"));
    std::vector<fs::path> jobs;
    // The iterator throws if the folder is missing, so the test also fails when nothing was ever
    // printed.
    for (const auto& e : fs::directory_iterator(dir.path() / "printed"))
        jobs.push_back(e.path());
    EXPECT_EQ(jobs.size(), 1u);
}

} // namespace
