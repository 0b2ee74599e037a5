// The real `service` from a copy of the generated product folder on a virtual X server, as
// a person uses it: windows are activated (so the main window refreshes its product list),
// the person clicks where the controls show and types through the X server, the file and
// print dialogs are the real ones. Each run must end with code 0 and the sanitizers quiet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "person.hpp"
#include "plat/sha256.hpp"
#include "plat/zip.hpp"
#include "testsupport/child.hpp"
#include "testsupport/httpserver.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

namespace fs = std::filesystem;

namespace {

class PersonAtTheTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path from = testsupport::product_dir();
        ASSERT_TRUE(fs::exists(from / "Service/service")) << from;
        fs::copy(from, product(), fs::copy_options::recursive);
        fs::create_directories(dir.path() / "home");
        fs::create_directories(dir.path() / "tmp");
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    }
    fs::path product() const { return dir.path() / "product"; }

    struct Run {
        int code = -1;
        std::string err, log;
    };
    // Runs the program until it ends, the person doing their steps meanwhile.
    Run Start(persontest::Person& person, std::vector<std::string> args = {})
    {
        testsupport::ChildOptions o;
        o.folder = product() / "Service";
        o.program = "./service";
        o.args = std::move(args);
        o.set_env = {{"QT_QPA_PLATFORM", "xcb"},
                     {"DISPLAY", x.display()},
                     {"HOME", (dir.path() / "home").string()},
                     {"TMPDIR", (dir.path() / "tmp").string()},
                     {"RUZI_PRINT_DIR", (dir.path() / "printed").string()},
                     {"SERVICE_CONTROL_MAP", map().string()},
                     {"SERVICE_RUN_LOG", (dir.path() / "run.log").string()}};
        // A person's run: the dialogs show, nothing answers them but the person.
        o.unset_env = {"WAYLAND_DISPLAY", "RUZI_HEADLESS", "SDL_VIDEODRIVER", "SERVICE_RUN_SCRIPT"};
        o.stderr_file = dir.path() / "stderr.txt";
        o.timeout_seconds = 120;
        bool stuck = false;
        o.terminate_when = [&] { return stuck = stuck || person.Step(); };
        const testsupport::ChildResult r = testsupport::run_child(o);
        Run run{r.exit_code, r.stderr_text, ""};
        if (fs::exists(dir.path() / "run.log"))
            run.log = testsupport::read_text(dir.path() / "run.log");
        EXPECT_TRUE(person.Done()) << person.Stuck();
        return run;
    }
    fs::path map() const { return dir.path() / "controls.map"; }
    // Chooses the product in the main window's combo box: a click opens its list, its first
    // letter and Return take it.
    void ChooseVelorneRacer(persontest::Person& p)
    {
        p.Await("TfrmMain").Click("TfrmMain", "cboServiceItems");
        p.Then(
            "the product list open",
            [](const persontest::ControlMap& m) { return m.window("QComboBoxPrivateContainer").has_value(); },
            [this](const persontest::ControlMap&) {
                x.type("V");
                x.key("Return");
            });
    }

    testsupport::ScratchDir dir;
    testsupport::XServer x{1024, 768};
};

// A stored report opened from the product's list of services: closed, printed and saved
// into a folder whose name is not ASCII, under a name typed without its extension. The main window refreshes its
// products each time a window of the program becomes active, which must not free the product the report uses.
TEST_F(PersonAtTheTool, AStoredReportIsClosedPrintedAndSavedFromTheProductsList)
{
    const fs::path target = dir.path() / "caf\xC3\xA9";
    fs::create_directories(target);
    const fs::path attachment = dir.path() / "\xC3\x86r\xC3\xB8" / "scherm \xC3\xA9\xC3\xA9n.txt";
    testsupport::write_text(attachment, "Wat het scherm liet zien.");
    persontest::Person p(x, map());
    ChooseVelorneRacer(p);
    p.DoubleClickItem("TfrmMain", "lstServices", "Servicerapport").Await("TfrmProblemSolver");
    p.Click("TfrmProblemSolver", "CancelButton").Await("TfrmMain"); // "Sluiten"
    p.DoubleClickItem("TfrmMain", "lstServices", "Servicerapport").Await("TfrmProblemSolver");
    p.Keys("TfrmProblemSolver", "ctrl+p").Await("QPrintDialog").Keys("QPrintDialog", "Return");
    // An attachment chosen in the open dialog (Ctrl+B opens the attachments).
    p.Keys("TfrmProblemSolver", "ctrl+b").Click("TfrmHelpdeskFiles", "btnListAdd").Await("QFileDialog");
    p.Keys("QFileDialog", "ctrl+a").Type("QFileDialog", attachment.string()).Keys("QFileDialog", "Return");
    p.AwaitItem("TfrmHelpdeskFiles", "lstFiles", "scherm").Click("TfrmHelpdeskFiles", "btnOK");
    p.Click("TfrmProblemSolver", "btnMail").Await("QFileDialog"); // "Opslaan"
    p.Keys("QFileDialog", "ctrl+a").Type("QFileDialog", (target / "\xC3\x86r\xC3\xB8 rapport").string());
    p.Keys("QFileDialog", "Return").Await("QMessageBox").Keys("QMessageBox", "Return");
    p.Click("TfrmProblemSolver", "CancelButton").Await("TfrmMain").Keys("TfrmMain", "alt+F4");
    const Run r = Start(p);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;

    // The print dialog asked, one job printed.
    EXPECT_NE(r.log.find("print 1"), std::string::npos) << r.log;
    std::vector<fs::path> jobs;
    if (fs::exists(dir.path() / "printed"))
        for (const auto& e : fs::directory_iterator(dir.path() / "printed"))
            jobs.push_back(e.path());
    EXPECT_EQ(jobs.size(), 1u);
    // Saved under the name typed, with the extension added, byte for byte the report's files.
    EXPECT_NE(r.log.find("Het Helpdeskrapport is opgeslagen voor verzending."), std::string::npos) << r.log;
    const fs::path zip = target / "\xC3\x86r\xC3\xB8 rapport.zip";
    ASSERT_TRUE(fs::exists(zip)) << r.log;
    std::vector<plat::zip::Entry> entries;
    ASSERT_TRUE(plat::zip::read_archive(testsupport::read_text(zip), entries));
    const fs::path folder = product() / "Service/Reports/Velorne Racer/Report01";
    std::vector<std::string> names;
    for (const auto& e : entries) {
        names.push_back(e.name);
        EXPECT_EQ(e.data, testsupport::read_text(folder / e.name)) << e.name;
    }
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, files);
    EXPECT_EQ(testsupport::read_text(folder / attachment.filename()), "Wat het scherm liet zien.");
}

// The online update of a product (not of the tool itself): the offer read from the
// loopback server, marked with a click in its box, downloaded and offered for
// installation. Each download is a modal window whose activation refreshes the main
// window's products.
TEST_F(PersonAtTheTool, AProductsOnlineUpdateDownloadsItsSetup)
{
    const fs::path site = dir.path() / "site";
    std::string package = "MZ";
    for (int i = 0; i < 5000; ++i)
        package += static_cast<char>('a' + i % 26);
    testsupport::write_text(site / "pkg/racer_setup.exe", package);
    testsupport::HttpServer server(site.string());
    testsupport::write_text(site / "Update2.ini", "[Velorne Racer]\r\nReleaseVersion=2.0\r\nUpdateSize=5\r\n"
                                                  "UpdateExe=" +
                                                      server.url("/pkg/racer_setup.exe") + "\r\nUpdateSha256=" +
                                                      plat::sha256_hex(package) + "\r\nReleaseDate=20261201\r\n");
    const fs::path machine = product() / "Registry/HKEY_LOCAL_MACHINE.reg";
    std::string reg = testsupport::read_text(machine);
    const std::string builtIn = "https://update.example.com/service/Update2.ini";
    ASSERT_NE(reg.find(builtIn), std::string::npos);
    reg.replace(reg.find(builtIn), builtIn.size(), server.url("/Update2.ini"));
    testsupport::write_text(machine, reg);

    persontest::Person p(x, map());
    ChooseVelorneRacer(p);
    p.DoubleClickItem("TfrmMain", "lstServices", "Online Update Velorne Racer").Await("TfrmOnlineUpdate");
    p.Click("TfrmOnlineUpdate", "NextButton");
    p.ClickItemAt("TfrmOnlineUpdate", "lstUpdates", "Velorne Racer", 10); // its check box
    p.Click("TfrmOnlineUpdate", "NextButton");
    p.AwaitItem("TfrmOnlineUpdate", "lstSetups", "Velorne Racer update");
    p.Click("TfrmOnlineUpdate", "NextButton").Await("TfrmMain"); // "Voltooien"
    p.AwaitItem("TfrmMain", "lstServices", "Velorne Racer update").Keys("TfrmMain", "alt+F4");
    const Run r = Start(p);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    const fs::path setup = product() / "Service/Updates/Velorne Racer/setup.exe";
    EXPECT_EQ(testsupport::read_text(setup), package);
    EXPECT_EQ(testsupport::read_text(setup.string() + ".sha256"), plat::sha256_hex(package) + "\n");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].line, "GET /pkg/racer_setup.exe HTTP/1.1");
}

} // namespace
