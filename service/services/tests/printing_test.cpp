// Printing the report through the rich edit into PDF jobs, the printer's page, the rich
// text read back as typed, and the required-field checks on bound controls.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop/oacinterface.hpp"
#include "desktop/oacontrols.hpp"
#include "desktop/quorrichedit2.hpp"
#include "desktop/richedit.hpp"
#include "service/printing.hpp"
#include "service/report.hpp"
#include "service/shared.hpp"
#include "support.hpp"
#include "testsupport/pdftext.hpp"
#include "testsupport/scoped_env.hpp"

namespace fs = std::filesystem;
using servicestest::ServicesTest;

namespace {

// A folder that does not exist gives an empty list, since the error code ends the loop instead of
// throwing. The paths are sorted because a directory is walked in no fixed order.
std::vector<fs::path> files_in(const fs::path& dir)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

// Gives each test a product, a customer with an address and a report that is not built yet. A test
// fills in the problem lines and calls Build before it prints; print jobs land as files in the
// "printed" folder unless the test clears RUZI_PRINT_DIR.
class ReportPrinting : public ServicesTest {
protected:
    void SetUp() override
    {
        // The base goes first: product(), program() and root() below belong to it.
        ServicesTest::SetUp();
        game = product("Velorne Racer");
        user = dsk::TAppObj::New<svc::TUser>();
        user->LastName->SetAsString("Vries");
        user->City->SetAsString("Voorbeeldstad");
        user->ZipCode->SetAsString("1234 AB");
        user->HouseNumber->SetAsString("12");
        fs::create_directories(program() / "Reports/Velorne Racer/Report05");
        // The report's folder is named with backslashes and relative to the program folder, where
        // the line above has just made it.
        report = svc::THelpdeskReport::Create("Reports\\Velorne Racer\\Report05", game);
        env.set("RUZI_PRINT_DIR", (root() / "printed").string().c_str());
        svc::InstallReportPrinter();
    }
    void TearDown() override
    {
        // Report and user were made here and are freed here, before the base cleans up; the
        // product came from the base and is not freed.
        dsk::TObject::Free(report);
        dsk::TObject::Free(user);
        ServicesTest::TearDown();
    }
    svc::TQuorApplication* game = nullptr;
    svc::TUser* user = nullptr;
    svc::THelpdeskReport* report = nullptr;
    testsupport::ScopedEnv env;
};

} // namespace

// Two copies must give two separate files, each with the whole report, and not one file with the
// text twice.
TEST_F(ReportPrinting, EveryCopyIsOneJobAndTheTemporaryFileGoes)
{
    report->ProblemLines = {"Het spel start niet."};
    report->Build(*user);
    ASSERT_TRUE(report->Print(2));
    // A print that succeeds shows no message.
    EXPECT_TRUE(messages.empty());
    const std::vector<fs::path> jobs = files_in(root() / "printed");
    ASSERT_EQ(jobs.size(), 2u);
    for (const fs::path& job : jobs) {
        // The dash makes pdftotext write to its standard output, which is what gets searched; the
        // quotes keep a path with spaces in one piece.
        const std::string text = testsupport::command_output("pdftotext '" + job.string() + "' -");
        for (const char* seen : {"Servicerapport", "Service Center", "Velorne Racer (1.0)", "Probleemomschrijving",
                                 "Het spel start niet.", "Technische Informatie"})
            EXPECT_NE(text.find(seen), std::string::npos) << seen << " in " << job << ":\n" << text;
    }
    // Print works by way of PRINT.RTF in the temporary folder, which must be gone after success.
    // After a failed job it stays, as AFailedJobWarnsAndKeepsTheFile checks.
    EXPECT_FALSE(fs::exists(svc::TempFolder() + "PRINT.RTF"));
}

// The form head's boxes (Wingdings "o" in the report text) print as boxes, not as the
// letter: 14 of them (four office-use fields, six categories, four languages).
TEST_F(ReportPrinting, TheFormsBoxesPrintAsBoxes)
{
    report->Build(*user);
    ASSERT_TRUE(report->Print(1));
    const std::vector<fs::path> jobs = files_in(root() / "printed");
    ASSERT_EQ(jobs.size(), 1u);
    const std::string text = testsupport::command_output("pdftotext '" + jobs[0].string() + "' -");
    int boxes = 0;
    // The three bytes are the UTF-8 form of the white square, U+25A1. The search resumes one byte
    // further on, so each square counts once.
    for (std::size_t at = text.find("\xE2\x96\xA1"); at != std::string::npos; at = text.find("\xE2\x96\xA1", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 14) << text;
    // Reading by words finds an "o" only where it stands alone, so the letter inside ordinary
    // words does not matter.
    std::istringstream words(text);
    for (std::string w; words >> w;)
        EXPECT_NE(w, "o") << text;
}

// Build is not called here, so there is no report text to print: Print must return false with a
// message and make no job.
TEST_F(ReportPrinting, AnEmptyReportPrintsNothing)
{
    EXPECT_FALSE(report->Print(1));
    // The \r separates the two sentences of the one message.
    EXPECT_EQ(messages, (std::vector<std::string>{"Het Helpdeskrapport is niet gevonden.\rSluit de "
                                                  "Probleemoplosser en maak een nieuw rapport aan."}));
    // Below, asking for zero copies is a success and not an error, unlike the missing report
    // above.
    EXPECT_TRUE(files_in(root() / "printed").empty());
    // No copies: nothing printed, nothing left behind.
    EXPECT_TRUE(svc::PrintLines({"{\\rtf1 x}"}, 0));
    EXPECT_TRUE(files_in(root() / "printed").empty());
    EXPECT_FALSE(fs::exists(svc::TempFolder() + "PRINT.RTF"));
}

TEST_F(ReportPrinting, ThePageRectangleLeavesHalfAnInchAround)
{
    // Half an inch at 300 dots per inch is 150 dots. A4 is 210 by 297 mm, so 2480 by 3508 dots,
    // which puts Right at 2330 and Bottom at 3358.
    const dsk::TRect page = svc::PrinterPageRect();
    // The PDF printer: 300 dots per inch on A4.
    EXPECT_EQ(page.Left, 150);
    EXPECT_EQ(page.Top, 150);
    // The sheet has no border it cannot print on: right and bottom keep the same margins.
    EXPECT_EQ(page.Right, 2480 - 150);
    EXPECT_EQ(page.Bottom, 3508 - 150);
}

// A report printed by the PDF seam (300 dpi) and through the print dialog's printer at its
// own resolution (a PDF file, as "Print to File" does) on each paper the dialog offers
// keeps its columns: each label with its value on one line, the form head's two columns
// side by side on the lines they share, and no word past the right margin (half an inch, as
// at the left), also of a description line long enough to wrap.
TEST_F(ReportPrinting, APrintoutKeepsItsColumnsAtEveryResolution)
{
    // These fields fill the value side of the pairs checked below; an empty one would leave its
    // label without a partner on the line.
    user->Initials->SetAsString("J.");
    user->Street->SetAsString("Voorbeeldlaan");
    user->Country->SetAsString("Nederland");
    user->Tel->SetAsString("012-3456789");
    user->ReachableFrom->SetAsString("09:00");
    user->ReachableUntil->SetAsString("17:00");
    user->Fax->SetAsString("012-3456780");
    // This value brings the sentence about calling before faxing, which is looked for next to the
    // fax number.
    user->CallBeforeFax->SetAsString("True");
    user->EMail->SetAsString("j.vries@example.com");
    report->ProblemLines = {"Het spel start niet.",
                            "Na het kiezen van een circuit blijft het scherm zwart en na een halve minuut verschijnt "
                            "het bureaublad weer, zonder melding; dat gebeurt bij elk circuit en met elke auto, ook "
                            "na het opnieuw installeren van het spel en van de stuurprogramma's van de videokaart."};
    report->Build(*user);
    ASSERT_TRUE(report->Print(1));
    const std::vector<fs::path> jobs = files_in(root() / "printed");
    ASSERT_EQ(jobs.size(), 1u);
    // With the variable cleared, the prints that follow go to the file chosen for the dialog and
    // no longer to the job folder.
    env.set("RUZI_PRINT_DIR", nullptr);
    // The job already printed stays in the list, so four printouts pass through the same checks.
    std::vector<fs::path> pdfs = jobs;
    for (const char* paper : {"A4", "A5", "Letter"}) {
        const fs::path chosen = root() / "dialog" / (std::string(paper) + ".pdf");
        fs::create_directories(chosen.parent_path());
        dsk::PrintToFileChoice choice;
        choice.paper = paper;
        dsk::ChoosePrintToFile(chosen.string(), choice);
        // The result is kept in a variable so that the choice is withdrawn before an assertion can
        // leave the test.
        const bool printed = report->Print(1);
        // An empty file name withdraws the choice, so it cannot carry over to a later print.
        dsk::ChoosePrintToFile("");
        ASSERT_TRUE(printed) << paper;
        ASSERT_TRUE(fs::exists(chosen)) << paper;
        pdfs.push_back(chosen);
    }
    EXPECT_TRUE(messages.empty());

    for (const fs::path& pdf : pdfs) {
        SCOPED_TRACE(pdf.filename().string());
        // The pages are joined because a pair may stand on any of them, depending on the paper.
        std::string all;
        for (const std::string& page : testsupport::pdf_page_texts(pdf))
            all += page;
        // Some values return as the label of the next pair. "PC+Plaats" with "1234 AB" and "1234
        // AB" with "Voorbeeldstad" together require the label, the postcode and the town on one
        // line; the telephone and fax lines are chained in the same way.
        const std::pair<const char*, std::string> pairs[] = {
            {"Klantnummer:", user->GetCustomerNumber()},
            {"Voorletters:", "J."},
            {"Achternaam:", "Vries"},
            {"Straat+Nr", "Voorbeeldlaan 12"},
            {"PC+Plaats", "1234 AB"},
            {"1234 AB", "Voorbeeldstad"},
            {"Land", "Nederland"},
            {"Telefoon", "012-3456789"},
            {"012-3456789", "Bereikbaar van 09:00 tot en met 17:00 uur"},
            {"Fax", "012-3456780"},
            {"012-3456780", "Bellen alvorens naar dit nummer te faxen"},
            {"E-mail", "j.vries@example.com"},
            // The form head: the service centre's address at the left, the office's
            // fields at the right.
            {"Stuur of fax dit formulier naar:", "Onderstaande ruimte niet beschrijven"},
            {svc::kServiceCentrePostBox, "Ontvangen dd"},
            {"Ontvangen dd", ":"},
            {svc::kServiceCentreFax, "CD"},
            {"Aantal technische onderdelen verzameld:", "Aangemaakt dd"},
        };
        for (const auto& [label, value] : pairs)
            EXPECT_TRUE(testsupport::on_one_line(all, label, value)) << label << " ... " << value << " in\n" << all;
        // Both numbers are in points, 72 to the inch, so 36 is the half-inch margin and 0.5 allows
        // for rounding. On A4, 595 points wide, a word may end at 559.5 at the latest.
        const auto [right, page] = testsupport::pdf_rightmost_word(pdf);
        EXPECT_LE(right, page - 36.0 + 0.5) << "a word past the right margin, in\n" << all;
    }
}

// What the print dialog chose into a file is what prints: the paper and its orientation,
// the pages, the copies (collated or each page in turn); and each line of the text is in
// the printout's text once (the line that begins a page is not also in the page before).
TEST_F(ReportPrinting, TheDialogsPaperPagesAndCopiesArePrinted)
{
    // The lines are numbered 1001 to 1120, so each text is unique and can be counted, and there
    // are enough of them to fill at least three sheets on each paper used below.
    for (int i = 1; i <= 120; ++i)
        report->ProblemLines.push_back("Regel " + std::to_string(1000 + i) + " van de omschrijving.");
    report->Build(*user);
    env.set("RUZI_PRINT_DIR", nullptr);
    // Sets the choice, prints, withdraws the choice and returns the file's path. It uses EXPECT
    // because a failing ASSERT returns without a value, which a lambda that returns a path cannot
    // do.
    auto print = [&](const std::string& name, const dsk::PrintToFileChoice& choice, int copies) {
        const fs::path pdf = root() / "dialog" / (name + ".pdf");
        fs::create_directories(pdf.parent_path());
        dsk::ChoosePrintToFile(pdf.string(), choice);
        const bool printed = report->Print(copies);
        dsk::ChoosePrintToFile("");
        EXPECT_TRUE(printed) << name;
        return pdf;
    };
    // In a choice the paper comes first, then whether it lies across, the first and last page, and
    // whether copies are collated; 0 for both pages means the whole text.
    struct {
        const char* what;
        dsk::PrintToFileChoice choice;
        int copies;
        std::string size;       // in points
        // The page expected on each sheet, in printing order. Two copies of pages 1 to 2 give 1,
        // 2, 1, 2 when collated; pages 2 to 3 not collated give 2, 2, 3, 3. An empty list stands
        // for the whole text.
        std::vector<int> pages; // of the whole text on that paper, from 1
    } cases[] = {
        {"A5, page 2, 2 copies", {"A5", false, 2, 2, true}, 2, "420x595", {2, 2}},
        {"Letter, pages 1 to 2, 2 copies", {"Letter", false, 1, 2, true}, 2, "612x792", {1, 2, 1, 2}},
        {"Letter, pages 2 to 3, 2 copies not collated", {"Letter", false, 2, 3, false}, 2, "612x792", {2, 2, 3, 3}},
        {"A4 across, all pages", {"A4", true, 0, 0, true}, 1, "842x595", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same paper without a page range, printed once, is the reference from which the
        // expected sheets are taken.
        dsk::PrintToFileChoice all = c.choice;
        all.fromPage = all.toPage = 0;
        // The added word gives the reference its own file, so the print of the row itself does not
        // overwrite it.
        const std::vector<std::string> whole =
            testsupport::pdf_page_texts(print(std::string(c.what) + " whole", all, 1));
        // The rows ask for pages up to 3, so this also keeps the indexing of whole below within
        // range.
        ASSERT_GE(whole.size(), 3u);
        // Every line of the description once in the whole text.
        std::string text;
        for (const std::string& page : whole)
            text += page;
        for (int i = 1; i <= 120; ++i) {
            const std::string line = "Regel " + std::to_string(1000 + i) + " van de omschrijving.";
            std::size_t count = 0;
            // A count of 0 means a line lost between two pages, 2 a line printed on both.
            for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
                ++count;
            EXPECT_EQ(count, 1u) << line;
        }
        const fs::path pdf = print(c.what, c.choice, c.copies);
        // The size shows the paper and its orientation: A4 is 595 by 842 points, so lying across
        // it reads 842x595.
        EXPECT_EQ(testsupport::pdf_page_size(pdf), c.size);
        const std::vector<std::string> printed = testsupport::pdf_page_texts(pdf);
        std::vector<std::string> expected;
        if (c.pages.empty())
            expected = whole;
        // Pages count from 1 and the vector from 0: page 2 is whole[1].
        for (int p : c.pages)
            expected.push_back(whole[static_cast<std::size_t>(p - 1)]);
        // Stops here when the numbers differ, since the loop indexes both lists with one counter.
        ASSERT_EQ(printed.size(), expected.size());
        for (std::size_t i = 0; i < printed.size(); ++i)
            EXPECT_EQ(printed[i], expected[i]) << "sheet " << i + 1;
    }
    EXPECT_TRUE(messages.empty());
}

// Text goes from the fields through Build into the case file, and from there through the rich edit
// back to plain text.
TEST_F(ReportPrinting, TypedTextComesBackFromTheRichTextAsTyped)
{
    // Backslash and braces are control characters in rich text. Written without escapes, the
    // second line would end a paragraph, close a group and turn on bold type instead of showing as
    // typed.
    report->ProblemLines = {"a\\b{c}", "\\par } {\\b vet}"};
    report->Intent = "C:\\Spel\\{x}";
    report->Build(*user);
    // The application owns the form and the form owns the edit; the test itself frees neither.
    auto* form = new dsk::TForm(&dsk::Application());
    auto* edit = new dsk::TQuorRichEdit2(form);
    edit->SetParent(form);
    // Build has written this file, so it must run before the load.
    edit->Lines().LoadFromFile(report->CaseRtfPath());
    const std::string text = edit->TextUtf8();
    // The town is there to show that the customer's data also comes through, not only the typed
    // lines.
    for (const char* typed : {"a\\b{c}", "\\par } {\\b vet}", "C:\\Spel\\{x}", "Voorbeeldstad"})
        EXPECT_NE(text.find(typed), std::string::npos) << typed << " in\n" << text;
}

TEST_F(ReportPrinting, RequiredFieldsWarnWithTheirLabelAndTakeTheFocus)
{
    auto* form = new dsk::TForm(&dsk::Application());
    // This edit is not checked; it holds the focus beforehand, so that a move of the focus can be
    // seen.
    auto* other = new dsk::TEdit(form);
    other->SetParent(form);
    auto* initials = new dsk::TOAEdit(form);
    initials->SetParent(form);
    // Binds the control to the customer's field; from here on the check judges the value set in
    // that field.
    initials->SetAppProp(user->Initials);
    auto* country = new dsk::TOAComboBox(form);
    country->SetParent(form);
    country->SetAppProp(user->Country);
    form->Show();
    other->SetFocus();

    // Both kinds of missing value are covered: the initials are null, the country is an empty
    // string.
    user->Initials->SetNull();
    EXPECT_FALSE(svc::CheckRequiredEdit(initials));
    EXPECT_EQ(form->ActiveControl(), initials);
    // The focus goes back first, so that the second check has to move it by itself.
    other->SetFocus();
    user->Country->SetAsString("");
    EXPECT_FALSE(svc::CheckRequiredCombo(country));
    EXPECT_EQ(form->ActiveControl(), country);
    // No caption was given to the controls here, so the names in the messages come from the bound
    // fields.
    EXPECT_EQ(messages, (std::vector<std::string>{"Het veld Voorletters moet ingevuld worden.",
                                                  "Het veld Land moet ingevuld worden."}));

    // The messages of the first half go, so that the empty list below speaks only for the filled
    // fields.
    messages.clear();
    other->SetFocus();
    user->Initials->SetAsString("J.");
    user->Country->SetAsString("Nederland");
    EXPECT_TRUE(svc::CheckRequiredEdit(initials));
    EXPECT_TRUE(svc::CheckRequiredCombo(country));
    // A check that passes leaves the focus where it was.
    EXPECT_EQ(form->ActiveControl(), other);
    EXPECT_TRUE(messages.empty());
    // The controls are bound to fields of the user, which TearDown frees while the form may still
    // exist, so the binding is undone first.
    dsk::OAC_DisconnectControls(form);
}

TEST_F(ReportPrinting, AFailedJobWarnsAndKeepsTheFile)
{
    report->Build(*user);
    // A plain file stands where a folder is needed, so no job folder can be made below it and the
    // job must fail.
    servicestest::write_file(root() / "not a folder", "x");
    env.set("RUZI_PRINT_DIR", (root() / "not a folder/jobs").string().c_str());
    EXPECT_FALSE(report->Print(1));
    EXPECT_EQ(messages, (std::vector<std::string>{"Er is een fout opgetreden bij het afdrukken."}));
    // The file that stays behind holds the same bytes as the report's own case file.
    EXPECT_EQ(servicestest::read_file(svc::TempFolder() + "PRINT.RTF"), servicestest::read_file(report->CaseRtfPath()));
    // The failed job has left this file, and other tests here expect that there is none.
    fs::remove(svc::TempFolder() + "PRINT.RTF");
}

// On every paper, upright and across, the report's form fills its sheets and the technical
// information begins on the sheet after it: no sheet is blank. Across, the text runs the width of the sheet.
TEST_F(ReportPrinting, EachPaperAndOrientationPrintsNoBlankSheetAndUsesItsWidth)
{
    report->ProblemLines = {"Het spel start niet.",
                            "Na het kiezen van een circuit blijft het scherm zwart en na een halve minuut verschijnt "
                            "het bureaublad weer, zonder melding; dat gebeurt bij elk circuit en met elke auto, ook "
                            "na het opnieuw installeren van het spel en van de stuurprogramma's van de videokaart."};
    report->Build(*user);
    env.set("RUZI_PRINT_DIR", nullptr);
    // Six papers in two orientations make twelve printouts.
    for (const char* paper : {"A4", "A4Extra", "A5", "Letter", "Legal", "B5"})
        for (bool landscape : {false, true}) {
            const std::string name = std::string(paper) + (landscape ? " across" : "");
            SCOPED_TRACE(name);
            const fs::path pdf = root() / "dialog" / (name + ".pdf");
            fs::create_directories(pdf.parent_path());
            dsk::PrintToFileChoice choice;
            choice.paper = paper;
            choice.landscape = landscape;
            dsk::ChoosePrintToFile(pdf.string(), choice);
            const bool printed = report->Print(1);
            dsk::ChoosePrintToFile("");
            ASSERT_TRUE(printed);
            const std::vector<std::string> sheets = testsupport::pdf_page_texts(pdf);
            std::string all;
            for (std::size_t i = 0; i < sheets.size(); ++i) {
                // The joined text with its sheet headings serves only as the explanation when a
                // check fails.
                all += "--- sheet " + std::to_string(i + 1) + "\n" + sheets[i];
                // A sheet counts as blank when it holds nothing but spaces, line ends and form
                // feeds.
                EXPECT_NE(sheets[i].find_first_not_of(" \n\f"), std::string::npos) << "sheet " << i + 1 << " blank";
            }
            // Finds the first sheet whose text opens with the heading, after leading blanks; 21 is
            // the heading's length. A heading halfway down a sheet does not count.
            const auto heading = std::find_if(sheets.begin(), sheets.end(), [](const std::string& s) {
                const std::size_t at = s.find_first_not_of(" \n\f");
                return at != std::string::npos && s.compare(at, 21, "Technische Informatie") == 0;
            });
            ASSERT_NE(heading, sheets.end()) << all;
            // The sheets before the heading must hold the problem description. If the heading
            // stood on the first sheet, this text would be empty and the check would fail.
            std::string before;
            for (auto it = sheets.begin(); it != heading; ++it)
                before += *it;
            EXPECT_NE(before.find("Probleemomschrijving"), std::string::npos) << all;
            // The text must come close to the margin without crossing it. On A4 across, 842 points
            // wide, the rightmost word has to end between 734 and 806.5; the long description line
            // wraps and so reaches that far.
            const auto [right, width] = testsupport::pdf_rightmost_word(pdf);
            EXPECT_LE(right, width - 36.0 + 0.5) << all;
            EXPECT_GE(right, width - 36.0 - 72.0) << "the text keeps to a narrower width, in\n" << all;
        }
}
