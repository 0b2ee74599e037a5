// The real `service` from a copy of the generated product folder on a virtual X server, as
// a person uses it: windows are activated (so the main window refreshes its product list),
// the person clicks where the controls show and types through the X server, the file and
// print dialogs are the real ones. Each run must end with code 0 and the sanitizers quiet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "person.hpp"
#include "plat/sha256.hpp"
#include "plat/zip.hpp"
#include "testsupport/child.hpp"
#include "testsupport/httpserver.hpp"
#include "testsupport/pdftext.hpp"
#include "testsupport/testsupport.hpp"
#include "testsupport/xserver.hpp"

namespace fs = std::filesystem;

namespace {

class PersonAtTheTool : public ::testing::Test {
protected:
    PersonAtTheTool(int width = 1024, int height = 768) : x(width, height) {}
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
    Run Start(persontest::Person& person, std::vector<std::string> args = {}, bool printSeam = true)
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
        // Without the print seam a print goes where the print dialog sends it.
        if (!printSeam) {
            o.set_env.erase(std::remove_if(o.set_env.begin(), o.set_env.end(),
                                           [](const auto& e) { return e.first == "RUZI_PRINT_DIR"; }),
                            o.set_env.end());
            o.unset_env.push_back("RUZI_PRINT_DIR");
        }
        o.stderr_file = dir.path() / "stderr.txt";
        o.timeout_seconds = 300; // a bound for a hang: a loaded machine takes minutes for three prints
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

    // Bestand > Printerinstellingen of the main window, by its keys (a menu that drops down
    // is not the active window).
    void OpenPrinterSetUp(persontest::Person& p)
    {
        p.Keys("TfrmMain", "alt+b");
        p.Then(
            "the menu Bestand open", [](const persontest::ControlMap& m) { return m.window("QMenu").has_value(); },
            [this](const persontest::ControlMap&) { x.key("p"); });
    }
    // Turns the paper across in a dialog's page set-up once `ready` holds (a radio button
    // takes a click on its circle or its words only, not on the rest of its width: the person
    // clicks its circle), then confirms the dialog with Return.
    void ChooseLandscape(persontest::Person& p, const std::string& dialog, std::string what,
                         std::function<bool(const persontest::ControlMap&)> ready)
    {
        p.Then(std::move(what), std::move(ready), [this, dialog](const persontest::ControlMap& m) {
            const persontest::Shown c = *m.control(dialog, "landscape");
            x.click(c.x + 8, c.centerY());
        });
        p.Then(
            "Landschap chosen",
            [dialog](const persontest::ControlMap& m) {
                const auto c = m.control(dialog, "landscape");
                return m.window(dialog, true) && c && c->text == "Landschap [x]";
            },
            [this](const persontest::ControlMap&) { x.key("Return"); });
    }

    testsupport::ScratchDir dir;
    testsupport::XServer x;
};

// The smallest desktop the tool is made for.
class PersonAtASmallDesktop : public PersonAtTheTool {
protected:
    PersonAtASmallDesktop() : PersonAtTheTool(640, 480) {}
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

// A stored report opened from the product's list and left, by its Sluiten button or by its
// window's frame (the close a window manager's close button asks for), takes the person
// back to the main window: the report's files keep their bytes and their times, and the
// list shows the report with the time it had.
TEST_F(PersonAtTheTool, AStoredReportLeftByItsButtonOrItsFrameStaysAsItWas)
{
    const fs::path folder = product() / "Service/Reports/Velorne Racer/Report01";
    // The files as if written an hour ago, so that writing them again shows in their times.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> before;
    for (const auto& e : fs::directory_iterator(folder)) {
        fs::last_write_time(e.path(), fs::last_write_time(e.path()) - std::chrono::hours(1));
        before[e.path().filename().string()] = {testsupport::read_text(e.path()), fs::last_write_time(e.path())};
    }
    for (const bool byFrame : {false, true}) {
        SCOPED_TRACE(byFrame ? "closed by its frame" : "closed by Sluiten");
        persontest::Person p(x, map());
        std::vector<std::string> listed; // the report's line in the main window, before and after
        const auto keepListed = [&](const persontest::ControlMap& m) {
            listed.push_back(m.item("TfrmMain", "lstServices", "Servicerapport")->text);
        };
        ChooseVelorneRacer(p);
        p.AwaitItem("TfrmMain", "lstServices", "Servicerapport");
        p.Then(
            "the report listed", [](const persontest::ControlMap&) { return true; }, keepListed);
        p.DoubleClickItem("TfrmMain", "lstServices", "Servicerapport").Await("TfrmProblemSolver");
        if (byFrame)
            p.Then(
                "the report shown",
                [](const persontest::ControlMap& m) {
                    const auto c = m.control("TfrmProblemSolver", "CancelButton");
                    return m.window("TfrmProblemSolver", true) && c && c->enabled;
                },
                [this](const persontest::ControlMap& m) {
                    EXPECT_TRUE(x.close_window(m.window("TfrmProblemSolver")->text));
                });
        else
            p.Click("TfrmProblemSolver", "CancelButton"); // "Sluiten"
        p.Await("TfrmMain").AwaitItem("TfrmMain", "lstServices", "Servicerapport");
        p.Then(
            "the report listed again", [](const persontest::ControlMap&) { return true; }, keepListed);
        p.Keys("TfrmMain", "alt+F4");
        const Run r = Start(p);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(r.log.find("Onjuiste"), std::string::npos) << r.log;
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[1], listed[0]);
        std::map<std::string, std::pair<std::string, fs::file_time_type>> after;
        for (const auto& e : fs::directory_iterator(folder))
            after[e.path().filename().string()] = {testsupport::read_text(e.path()), fs::last_write_time(e.path())};
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, was] : before) {
            EXPECT_EQ(after[name].first, was.first) << name;
            EXPECT_TRUE(after[name].second == was.second) << name << " written again";
        }
        fs::remove(map());
        fs::remove(dir.path() / "run.log");
    }
}

// A stored report printed twice through the print dialog into PDF files, as a person
// chooses there: A5, Letter and Letter across (landscape, in its properties), each with
// pages 1 to 2 (of 3) in 2 collated copies; across, the text takes the wider line.
// Each file has that paper, those pages in that order and those copies; on each sheet the
// labels keep their values on their lines, the form head's columns stand side by side, and
// no word, of a description line long enough to wrap either, passes the right margin.
TEST_F(PersonAtTheTool, AReportPrintsOnThePaperPagesAndCopiesChosenInThePrintDialog)
{
    const std::string longLine = "Na het kiezen van een circuit blijft het scherm zwart en na een halve minuut "
                                 "verschijnt het bureaublad weer, zonder melding; dat gebeurt bij elk circuit.";
    // The stored report as it prints, with the line added to its description.
    const fs::path caseRtf = product() / "Service/Reports/Velorne Racer/Report01/CASE.RTF";
    std::string rtf = testsupport::read_text(caseRtf);
    const std::string shown = "\\par Het scherm blijft zwart.";
    ASSERT_NE(rtf.find(shown), std::string::npos) << rtf;
    rtf.insert(rtf.find(shown) + shown.size(), "\r\n\\par " + longLine);
    testsupport::write_text(caseRtf, rtf);

    const fs::path a5 = dir.path() / "afdruk a5.pdf", letter = dir.path() / "afdruk letter.pdf",
                   across = dir.path() / "afdruk letter liggend.pdf";
    persontest::Person p(x, map());
    // The print dialog's choices: the file, the paper (keys that find it in the list, and
    // the start of its name), pages from and to, two collated copies.
    const auto print = [&](const fs::path& file, const std::string& paperKeys, const std::string& paper,
                           const std::string& from, const std::string& to, bool landscape = false) {
        const auto shows = [](const std::string& name, const std::string& start) {
            return [name, start](const persontest::ControlMap& m) {
                const auto c = m.control("QPrintDialog", name);
                return c && c->text.rfind(start, 0) == 0;
            };
        };
        const auto none = [](const persontest::ControlMap&) {};
        p.Keys("TfrmProblemSolver", "ctrl+p").Await("QPrintDialog");
        p.Click("QPrintDialog", "filename").Keys("QPrintDialog", "ctrl+a").Type("QPrintDialog", file.string());
        p.Then("the file typed", shows("filename", file.string()), none);
        // (Keys: a window manager may still be moving the grown dialog into the screen.)
        p.Keys("QPrintDialog", "alt+e").Await("QPrintPropertiesDialog"); // "&Eigenschappen"
        p.Click("QPrintPropertiesDialog", "pageSizeCombo");
        p.Then(
            "the paper list open",
            [](const persontest::ControlMap& m) { return m.window("QComboBoxPrivateContainer").has_value(); },
            [this, paperKeys](const persontest::ControlMap&) {
                x.type(paperKeys);
                x.key("Return");
            });
        const auto paperChosen = [paper](const persontest::ControlMap& m) {
            const auto c = m.control("QPrintPropertiesDialog", "pageSizeCombo");
            return m.window("QPrintPropertiesDialog", true) && c && c->text.rfind(paper, 0) == 0;
        };
        if (landscape) {
            ChooseLandscape(p, "QPrintPropertiesDialog", "the paper chosen", paperChosen);
        } else {
            p.Then("the paper chosen", paperChosen, [this](const persontest::ControlMap&) { x.key("Return"); });
        }
        // Back in the print dialog, which the person clicks to go on in it.
        p.Then(
            "the print dialog again",
            [](const persontest::ControlMap& m) {
                return !m.window("QPrintPropertiesDialog") && m.control("QPrintDialog", "location").has_value();
            },
            [this](const persontest::ControlMap& m) {
                const persontest::Shown c = *m.control("QPrintDialog", "location");
                x.click(c.centerX(), c.centerY());
            });
        p.Keys("QPrintDialog", "alt+o").Click("QPrintDialog", "printRange");
        p.Click("QPrintDialog", "from").Keys("QPrintDialog", "ctrl+a").Type("QPrintDialog", from);
        p.Click("QPrintDialog", "to").Keys("QPrintDialog", "ctrl+a").Type("QPrintDialog", to);
        p.Click("QPrintDialog", "copies").Keys("QPrintDialog", "ctrl+a").Type("QPrintDialog", "2");
        p.Then(
            "the copies collated",
            [](const persontest::ControlMap& m) { return m.control("QPrintDialog", "collate").has_value(); },
            [this](const persontest::ControlMap& m) {
                const persontest::Shown c = *m.control("QPrintDialog", "collate");
                if (c.text.find("[x]") == std::string::npos)
                    x.click(c.centerX(), c.centerY());
            });
        p.Then(
            "the pages and copies shown",
            [shows, from, to](const persontest::ControlMap& m) {
                return shows("from", from)(m) && shows("to", to)(m) && shows("copies", "2")(m) &&
                       shows("collate", "Samenstellen [x]")(m);
            },
            [this](const persontest::ControlMap&) { x.key("Return"); });
        p.Await("TfrmProblemSolver");
    };
    ChooseVelorneRacer(p);
    p.DoubleClickItem("TfrmMain", "lstServices", "Servicerapport").Await("TfrmProblemSolver");
    print(a5, "A5", "A5", "1", "2");
    print(letter, "Letter /", "Letter /", "1", "2");
    print(across, "Letter /", "Letter /", "1", "2", true);
    p.Click("TfrmProblemSolver", "CancelButton").Await("TfrmMain").Keys("TfrmMain", "alt+F4");
    const Run r = Start(p, {}, false);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_NE(r.log.find("print 2"), std::string::npos) << r.log;

    struct {
        fs::path file;
        std::string size;  // in points
        std::size_t pages; // of each copy
    } prints[] = {{a5, "420x595", 2}, {letter, "612x792", 2}, {across, "792x612", 2}};
    for (const auto& c : prints) {
        SCOPED_TRACE(c.file.filename().string());
        EXPECT_EQ(testsupport::pdf_page_size(c.file), c.size);
        const std::vector<std::string> sheets = testsupport::pdf_page_texts(c.file);
        ASSERT_EQ(sheets.size(), 2 * c.pages);
        for (std::size_t i = 0; i < c.pages; ++i)
            EXPECT_EQ(sheets[i], sheets[c.pages + i]) << "sheet " << i + 1 << " of the second copy";
        if (c.pages > 1) {
            EXPECT_NE(sheets[0], sheets[1]);
        }
        // The first copy's sheets (across, the person's block reaches the second).
        std::string first;
        for (std::size_t i = 0; i < c.pages; ++i)
            first += sheets[i];
        const std::pair<const char*, const char*> pairs[] = {
            {"Voorletters:", "A.B."},
            {"Achternaam:", "Voorbeeld"},
            {"Straat+Nr", "Laan 1"},
            {"PC+Plaats", "9999 ZZ"},
            {"9999 ZZ", "Voorbeeldstad"},
            {"Telefoon", "000-1111111"},
            {"000-1111111", "Bereikbaar van 08:00 tot en met 17:00 uur"},
            {"E-mail", "speler@example.com"},
            {"Stuur of fax dit formulier naar:", "Onderstaande ruimte niet beschrijven"},
        };
        for (const auto& [label, value] : pairs)
            EXPECT_TRUE(testsupport::on_one_line(first, label, value)) << label << " ... " << value << " in\n" << first;
        std::string all;
        for (const std::string& sheet : sheets)
            all += sheet;
        EXPECT_NE(all.find("Na het kiezen van een circuit"), std::string::npos) << all;
        const auto [right, page] = testsupport::pdf_rightmost_word(c.file);
        EXPECT_LE(right, page - 36.0 + 0.5) << "a word past the right margin, in\n" << all;
        if (c.file == across) {
            EXPECT_GT(right, 612.0) << "the text keeps to the width of the sheet upright, in\n" << all;
        }
    }
}

// Bestand > Printerinstellingen on a machine without a printer opens the set-up of the PDF
// printer the print dialog offers; the paper turned across there is the one the report
// then prints on through the print dialog.
TEST_F(PersonAtTheTool, ThePrinterSetUpWithoutAPrinterChoosesThePaperOfTheNextPrint)
{
    const fs::path pdf = dir.path() / "afdruk.pdf";
    persontest::Person p(x, map());
    OpenPrinterSetUp(p);
    p.Await("QPageSetupDialog");
    ChooseLandscape(p, "QPageSetupDialog", "the set-up's paper shown", [](const persontest::ControlMap& m) {
        return m.window("QPageSetupDialog", true) && m.control("QPageSetupDialog", "landscape").has_value();
    });
    ChooseVelorneRacer(p);
    p.DoubleClickItem("TfrmMain", "lstServices", "Servicerapport").Await("TfrmProblemSolver");
    p.Keys("TfrmProblemSolver", "ctrl+p").Await("QPrintDialog");
    p.Click("QPrintDialog", "filename").Keys("QPrintDialog", "ctrl+a").Type("QPrintDialog", pdf.string());
    p.Then(
        "the file typed",
        [pdf](const persontest::ControlMap& m) {
            const auto c = m.control("QPrintDialog", "filename");
            return c && c->text == pdf.string();
        },
        [this](const persontest::ControlMap&) { x.key("Return"); });
    p.Await("TfrmProblemSolver")
        .Click("TfrmProblemSolver", "CancelButton")
        .Await("TfrmMain")
        .Keys("TfrmMain", "alt+F4");
    const Run r = Start(p, {}, false);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    ASSERT_TRUE(fs::exists(pdf)) << r.log;
    EXPECT_EQ(testsupport::pdf_page_size(pdf), "842x595");
}

// Under a window manager the main window opens where the person left it: started, closed
// and started again, its place on the screen is the same.
TEST_F(PersonAtTheTool, TheMainWindowOpensWhereItWasLeft)
{
    testsupport::WindowManager wm(x);
    ASSERT_TRUE(wm.running());
    std::vector<std::string> places;
    for (int run = 0; run < 3; ++run) {
        persontest::Person p(x, map());
        p.Await("TfrmMain");
        p.Then(
            "the main window's place",
            [](const persontest::ControlMap& m) { return m.window("TfrmMain", true).has_value(); },
            [&](const persontest::ControlMap& m) {
                const persontest::Shown w = *m.window("TfrmMain", true);
                places.push_back(std::to_string(w.x) + "," + std::to_string(w.y) + " " + std::to_string(w.width) + "x" +
                                 std::to_string(w.height));
            });
        p.Keys("TfrmMain", "alt+F4");
        const Run r = Start(p);
        EXPECT_EQ(r.code, 0) << r.err;
        fs::remove(map());
    }
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[1], places[0]);
    EXPECT_EQ(places[2], places[0]);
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

// At 640 by 480, with a window manager and without, every window the tool opens lies
// wholly on the screen, frame and all: the printer set-up, the main window, the problem
// solver, the print dialog (also with its options shown), the printer properties, the save
// dialog and a message box; and the print dialogs speak Dutch, their buttons, options tab
// and printer properties too, and the printer set-up.
TEST_F(PersonAtASmallDesktop, EveryWindowLiesOnTheScreenAndThePrintDialogsSpeakDutch)
{
    for (const bool withManager : {false, true}) {
        SCOPED_TRACE(withManager ? "with a window manager" : "without a window manager");
        std::optional<testsupport::WindowManager> wm;
        if (withManager) {
            wm.emplace(x);
            ASSERT_TRUE(wm->running());
        }
        std::vector<std::string> seen;
        std::map<std::string, std::string> texts; // "window control" -> its text
        // The windows shown that do not lie wholly on the screen (the window manager's own
        // 1-pixel window aside).
        const auto offScreen = [this] {
            std::vector<std::string> out;
            const auto places = x.shown_windows();
            const auto titles = x.shown_window_titles();
            for (std::size_t i = 0; i < places.size(); ++i) {
                const testsupport::ScreenRect& r = places[i];
                if (r.width <= 1 && r.height <= 1)
                    continue;
                if (r.x < 0 || r.y < 0 || r.x + r.width > 640 || r.y + r.height > 480)
                    out.push_back("\"" + (i < titles.size() ? titles[i] : "") + "\" at " + std::to_string(r.x) + "," +
                                  std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height));
            }
            return out;
        };
        // Once the window is active (and shows the control), every window lies on the
        // screen within the step's wait; what the window's controls say is kept. The windows
        // off the screen at the last look are told when a wait ends without them on it.
        std::vector<std::string> lastOff;
        const auto look = [&](persontest::Person& p, const std::string& window, const std::string& ready = {}) {
            p.Then(
                window + " and every window on the screen",
                [window, ready, offScreen, &lastOff](const persontest::ControlMap& m) {
                    if (!m.window(window, true) || (!ready.empty() && !m.control(window, ready)))
                        return false;
                    lastOff = offScreen();
                    return lastOff.empty();
                },
                [&, window](const persontest::ControlMap& m) {
                    seen.push_back(window);
                    for (const persontest::Shown& s : m.lines())
                        if (s.kind == "control" && s.form == window)
                            texts[window + " " + s.name] = s.text;
                });
        };
        persontest::Person p(x, map());
        // The printer set-up of the menu Bestand, left by its Cancel.
        OpenPrinterSetUp(p);
        look(p, "QPageSetupDialog", "buttonBox.reject");
        p.Click("QPageSetupDialog", "buttonBox.reject");
        ChooseVelorneRacer(p);
        look(p, "TfrmMain");
        p.DoubleClickItem("TfrmMain", "lstServices", "Servicerapport").Await("TfrmProblemSolver");
        look(p, "TfrmProblemSolver");
        p.Keys("TfrmProblemSolver", "ctrl+p").Await("QPrintDialog");
        look(p, "QPrintDialog", "buttonBox.accept");
        // The options shown: the dialog grows.
        p.Keys("QPrintDialog", "alt+o");
        p.Then(
            "the options shown",
            [](const persontest::ControlMap& m) { return m.control("QPrintDialog", "collate").has_value(); },
            [](const persontest::ControlMap&) {});
        look(p, "QPrintDialog", "collate");
        // Its second tab, the options, clicked.
        p.ClickItemAt("QPrintDialog", "tabs", "Opties", 10);
        look(p, "QPrintDialog", "duplex");
        // (Keys: a window manager may still be moving the grown dialog into the screen.)
        p.Keys("QPrintDialog", "alt+e").Await("QPrintPropertiesDialog"); // "&Eigenschappen"
        look(p, "QPrintPropertiesDialog", "buttonBox.accept");
        // Each dialog's own Cancel, clicked where it shows: it is in reach.
        p.Click("QPrintPropertiesDialog", "buttonBox.reject");
        // Back in the print dialog, which the person clicks to go on in it.
        p.Then(
            "the print dialog again",
            [](const persontest::ControlMap& m) {
                return !m.window("QPrintPropertiesDialog") && m.control("QPrintDialog", "location").has_value();
            },
            [this](const persontest::ControlMap& m) {
                const persontest::Shown c = *m.control("QPrintDialog", "location");
                x.click(c.centerX(), c.centerY());
            });
        p.Click("QPrintDialog", "buttonBox.reject").Await("TfrmProblemSolver");
        p.Click("TfrmProblemSolver", "btnMail").Await("QFileDialog"); // "Opslaan"
        look(p, "QFileDialog");
        // The save cancelled: a message box says the report was not saved.
        p.Keys("QFileDialog", "Escape").Await("QMessageBox");
        look(p, "QMessageBox");
        p.Click("QMessageBox", "buttonBox.accept").Await("TfrmProblemSolver");
        p.Click("TfrmProblemSolver", "CancelButton").Await("TfrmMain").Keys("TfrmMain", "alt+F4");
        const Run r = Start(p);
        EXPECT_TRUE(lastOff.empty()) << "off the screen at the last look: " << ::testing::PrintToString(lastOff);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(seen, (std::vector<std::string>{"QPageSetupDialog", "TfrmMain", "TfrmProblemSolver", "QPrintDialog",
                                                  "QPrintDialog", "QPrintDialog", "QPrintPropertiesDialog",
                                                  "QFileDialog", "QMessageBox"}));
        // The page preview of the printer properties draws in a font of its own size.
        EXPECT_EQ(r.err.find("QFont::setPointSizeF"), std::string::npos) << r.err;
        EXPECT_TRUE(offScreen().empty()) << ::testing::PrintToString(offScreen());
        EXPECT_NE(r.log.find("print cancel"), std::string::npos) << r.log;

        // What the print dialogs say.
        std::string all;
        for (const auto& [control, text] : texts)
            all += control + ": " + text + "\n";
        const std::pair<const char*, const char*> dutch[] = {
            {"QPrintDialog buttonBox.accept", "A&fdrukken"},
            {"QPrintDialog buttonBox.reject", "Annuleren"},
            {"QPrintDialog buttonBox.reset", "&Opties <<"},
            {"QPrintDialog properties", "&Eigenschappen"},
            {"QPrintDialog collate", "Samenstellen"},
            {"QPrintDialog printAll", "Alles afdrukken"},
            {"QPrintDialog printRange", "Pagina's vanaf"},
            {"QPrintPropertiesDialog buttonBox.reject", "Annuleren"},
            {"QPrintDialog tabs", "Kopieën | Opties"},
            {"QPrintDialog duplex", "Dubbelzijdig afdrukken"},
            {"QPrintDialog noDuplex", "Uit"},
            {"QPrintDialog duplexLong", "Binden langs de lange zijde"},
            {"QPrintDialog duplexShort", "Binden langs de korte zijde"},
            {"QPrintPropertiesDialog pageSizeLabel", "Papierformaat:"},
            {"QPrintPropertiesDialog landscape", "Landschap"},
        };
        for (const auto& [control, text] : dutch)
            EXPECT_EQ(texts[control].rfind(text, 0), 0u) << control << " in\n" << all;
        // No word of a label, button, group, tab or choice of the print dialogs in English
        // (but the file name's), nor the misspelt word of the toolkit's translation.
        const auto words = [](const std::string& text) {
            std::vector<std::string> out(1);
            for (char c : text)
                if (std::isalpha(static_cast<unsigned char>(c)))
                    out.back() += c;
                else if (!out.back().empty())
                    out.emplace_back();
            return out;
        };
        for (const char* english :
             {"Print",   "Cancel",   "Properties", "Collate", "Copies",      "Options",  "Pages",
              "Page",    "Paper",    "Size",       "size",    "Orientation", "Portrait", "Landscape",
              "Reverse", "Location", "Output",     "Double",  "Sided",       "Off",      "Long",
              "Short",   "side",     "binding",    "Color",   "Grayscale",   "Margins",  "Pagegrootte"})
            for (const auto& [control, text] : texts)
                if ((control.rfind("QPrint", 0) == 0 || control.rfind("QPageSetup", 0) == 0) &&
                    control != "QPrintDialog filename") {
                    const std::vector<std::string> said = words(text);
                    EXPECT_EQ(std::count(said.begin(), said.end(), english), 0) << control << ": " << text;
                }
        fs::remove(map());
        fs::remove(dir.path() / "run.log");
    }
}

} // namespace
