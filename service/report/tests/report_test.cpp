// The help-desk report's files as the service centre and the tool read them: CASE.RTF and
// CASE.INI against golden files, the preview, reloading, the attachment copies.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/profile.hpp"
#include "support.hpp"

namespace fs = std::filesystem;
using reporttest::read_file;
using reporttest::ReportTest;
using reporttest::write_file;

namespace {

// A CRLF at the very end adds no empty last element, so "a\r\nb\r\n" gives {"a", "b"} and
// lines.back() is the last line with text. An empty line in between is kept: "a\r\n\r\nb" gives
// {"a", "", "b"}. Empty text gives an empty vector, and a lone \n does not split.
std::vector<std::string> split_crlf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // Moves past both bytes of the CRLF. After a final CRLF this lands exactly on text.size()
        // and ends the loop; without one the rest of the text was the last line.
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The file's bytes equal the golden file's. REPORT_WRITE_GOLDEN=1 writes the golden file
// instead (to be read and checked by a person before it is kept).
void expect_golden(const fs::path& file, const std::string& golden)
{
    const fs::path path = fs::path(REPORT_GOLDEN_DIR) / golden;
    // Only the presence of the variable counts; its value is not read. After the copy the
    // comparison below holds by itself, so a run with it set proves nothing about the files.
    if (std::getenv("REPORT_WRITE_GOLDEN"))
        fs::copy_file(file, path, fs::copy_options::overwrite_existing);
    // ASSERT leaves only this helper, not the calling test. When one golden file is missing, the
    // caller still goes on to compare the next one.
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(read_file(file), read_file(path)) << golden;
}

} // namespace

TEST(ReportFolderName, APathComponentOfAnyProductName)
{
    // Each character a folder name cannot hold becomes one underscore, with no merging: the seven
    // between x and y in the last row but one give seven underscores. "." and ".." would name the
    // product's parent folders, so they become "_", while "..." is an ordinary name and stays. An
    // empty name still needs a folder of its own.
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"Velorne Racer", "Velorne Racer"}, {"", "Unknown"}, {".", "_"}, {"..", "_"}, {"a/b\\c:d", "a_b_c_d"},
        {"x*?\"<>|\ty", "x_______y"},       {"...", "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(svc::ReportFolderName(c.name), c.folder) << c.name;
}

TEST_F(ReportTest, BuiltReportFilesEqualTheGoldenFiles)
{
    use_fixture_sections();
    auto* report = open_report();
    EXPECT_TRUE(report->IsNew());
    report->ProblemLines = {"Het spel start niet.", "Het scherm blijft zwart."};
    report->Intent = "Een race rijden";
    report->ActionLines = {"Spel gestart", "Menu gekozen"};
    report->ErrorMessage = "Geen 3D-kaart gevonden";
    report->AddTechInfo("systemsummary");
    // The ids are given in another case than the sections carry; the count of 2 checked below
    // shows that both are still found.
    report->AddTechInfo("JOYSTICK");
    // Build composes the text and writes CASE.RTF; CASE.INI comes only from SaveCaseIni. Both
    // calls are needed before the files can be compared.
    report->Build(*user());
    report->SaveCaseIni(*user());

    const fs::path folder = program() / "Reports/Velorne Racer/Report01";
    expect_golden(folder / "CASE.RTF", "CASE.RTF");
    expect_golden(folder / "CASE.INI", "CASE.INI");
    const std::vector<std::string> lines = split_crlf(read_file(folder / "CASE.RTF"));
    // Guards the fixed indexes below: with fewer lines the test stops here instead of reading past
    // the end of the vector.
    ASSERT_GT(lines.size(), 27u);
    // Compares from "verzameld: " onwards, so a failure shows the count and the date without the
    // text before them. Day and month carry no leading zeros. The day must come from the fixture,
    // or this line would change from run to run.
    EXPECT_EQ(lines[25].substr(lines[25].find("verzameld: ")), "verzameld: 2\\tab Aangemaakt dd\\tab :\\tab 1-1-2000");
    EXPECT_EQ(lines[26], "\\par \\pard\\tx2556\\plain\\lang1033\\f3\\fs24\\cf0 " + std::string(116, '-'));
    EXPECT_EQ(lines.back(), "\\par }");
}

TEST_F(ReportTest, WithoutSectionsTheTechnicalBlockIsItsHeadingOnly)
{
    auto* report = open_report();
    report->Build(*user());
    const std::vector<std::string> lines = report->Lines();
    // 31 lines are the 26 up to index 25 plus the five of the tail, so the two checks below never
    // look at the same line and end() - 5 stays in range.
    ASSERT_GE(lines.size(), 31u);
    EXPECT_NE(lines[25].find("verzameld: 0\\tab "), std::string::npos) << lines[25];
    const std::vector<std::string> tail(lines.end() - 5, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"\\par \\page", "\\par \\plain\\f3\\fs16\\b", "Technische Informatie",
                                              "\\par \\plain\\f3\\fs16", "\\par }"}));
}

// A stored report saved again as it was keeps its files and their times (the main window
// lists the report by that time); a change is written.
TEST_F(ReportTest, SavingAnUnchangedReportLeavesItsFilesUntouched)
{
    use_fixture_sections();
    auto* built = open_report();
    built->ProblemLines = {"Het spel start niet."};
    built->AddTechInfo("systemsummary");
    built->Build(*user());
    built->SaveCaseIni(*user());
    const fs::path folder = program() / "Reports/Velorne Racer/Report01";
    const auto settle = [&] {
        // Stamped an hour ago, so that writing a file again shows in its time.
        for (const char* name : {"CASE.RTF", "CASE.INI"})
            fs::last_write_time(folder / name, fs::last_write_time(folder / name) - std::chrono::hours(1));
    };
    // Has to come after both saves and before the times are read: it changes the very times that
    // are compared later.
    settle();
    const std::string rtf = read_file(folder / "CASE.RTF"), ini = read_file(folder / "CASE.INI");
    const fs::file_time_type rtfTime = fs::last_write_time(folder / "CASE.RTF"),
                             iniTime = fs::last_write_time(folder / "CASE.INI");

    // Opens the same folder a second time. The files saved above are found there, so the report
    // counts as stored and starts from what they hold.
    auto* stored = open_report();
    ASSERT_FALSE(stored->IsNew());
    stored->SaveCaseRtf();
    stored->SaveCaseIni(*user());
    EXPECT_EQ(read_file(folder / "CASE.RTF"), rtf);
    EXPECT_EQ(read_file(folder / "CASE.INI"), ini);
    EXPECT_TRUE(fs::last_write_time(folder / "CASE.RTF") == rtfTime) << "CASE.RTF written again";
    EXPECT_TRUE(fs::last_write_time(folder / "CASE.INI") == iniTime) << "CASE.INI written again";

    // One extra line is enough to make the contents differ, so the save must write, and the file's
    // time moves away from the one set an hour back.
    stored->ProblemLines = {"Het spel start niet.", "Het scherm blijft zwart."};
    stored->SaveCaseIni(*user());
    EXPECT_NE(read_file(folder / "CASE.INI").find("Het scherm blijft zwart."), std::string::npos);
    EXPECT_TRUE(fs::last_write_time(folder / "CASE.INI") != iniTime);
}

// The preview is three fixed lines followed by the report's text from its 28th line on, but only
// when there are more than 28 lines. With 28 lines nothing follows, although L28 does appear once
// there are 29. The fixed lines come even for an empty report.
TEST_F(ReportTest, PreviewLeavesOutTheFormHead)
{
    auto* report = open_report();
    const struct {
        int lines;
        std::vector<std::string> added;
    } cases[] = {
        {0, {}},
        {28, {}},
        {29, {"L28", "L29"}},
        {30, {"L28", "L29", "L30"}},
    };
    for (const auto& c : cases) {
        dsk::TStringList& text = report->ReportText->Lines();
        text.Clear();
        for (int i = 1; i <= c.lines; ++i)
            text.Add("L" + std::to_string(i));
        // The old content must be gone afterwards. If it were kept, the size would be one more
        // than expected: 4 instead of 3 for the empty text.
        std::vector<std::string> preview = {"old"};
        report->GetPreviewText(preview);
        // Also protects the index 2 and begin() + 3 below, which need at least three lines.
        ASSERT_EQ(preview.size(), 3 + c.added.size()) << c.lines;
        EXPECT_EQ(preview[2], "\\deflang1033\\pard\\tx2880\\plain\\f3\\fs16\\b");
        EXPECT_EQ(std::vector<std::string>(preview.begin() + 3, preview.end()), c.added) << c.lines;
    }
}

TEST_F(ReportTest, CaseIniReloadsTheLinesWhateverTheKeysAreCalled)
{
    use_fixture_sections();
    const fs::path folder = program() / "Reports/Velorne Racer/Report01";
    // Both files have to exist before the report is opened, since opening is what loads them. The
    // text of this one comes back unchanged from Lines() below.
    write_file(folder / "CASE.RTF", "{\\rtf1 stored}\r\n");
    // The values are taken in file order and their keys ignored. The problem lines are made to
    // look like INI syntax: "Line0=[Techinfos]" starts with a key and so opens no section, and
    // "Line1=TI0=Joystick" splits at its first equals sign, which leaves "TI0=Joystick" as the
    // value.
    write_file(folder / "case.ini", "[Case]\r\nBedoeling=Racen\r\nAanmaakdatum=3-4-2026\r\nFoutmelding=Fout 7\r\n"
                                    "[Handelingen]\r\nfirst=Starten\r\nZ=Kiezen\r\nLine9=Rijden\r\n"
                                    "[Probleem]\r\nLine0=[Techinfos]\r\nLine1=TI0=Joystick\r\n"
                                    "[Techinfos]\r\nany=joystick\r\n");
    auto* report = open_report();
    EXPECT_FALSE(report->IsNew());
    EXPECT_EQ(report->ActionLines, (std::vector<std::string>{"Starten", "Kiezen", "Rijden"}));
    EXPECT_EQ(report->ProblemLines, (std::vector<std::string>{"[Techinfos]", "TI0=Joystick"}));
    EXPECT_EQ(report->Intent, "Racen");
    EXPECT_EQ(report->ErrorMessage, "Fout 7");
    EXPECT_EQ(report->CreationDate(), "3-4-2026");
    // One entry, from the real section; the problem line that mentions Joystick adds none. The id
    // then has the spelling of the section itself, not the lower case of the file.
    ASSERT_EQ(report->TechInfos().size(), 1u);
    EXPECT_EQ(report->TechInfos()[0]->SectionId(), "Joystick");
    EXPECT_EQ(report->Lines(), (std::vector<std::string>{"{\\rtf1 stored}"}));

    // A second save with fewer lines leaves only those; problem lines that look like
    // sections stay values, and the multi-line values are one line each.
    report->ActionLines = {"a", "b", "c", "d", "e"};
    report->SaveCaseIni(*user());
    report->ActionLines = {"Opnieuw", "Klaar"};
    report->ClearTechInfos();
    report->SaveCaseIni(*user());
    const std::string ini = (folder / "case.ini").string();
    EXPECT_EQ(plat::get_private_profile_keys("Handelingen", ini.c_str()), (std::vector<std::string>{"Line0", "Line1"}));
    EXPECT_TRUE(plat::get_private_profile_keys("Techinfos", ini.c_str()).empty());
    // The line ends are stored as a backslash and an n, one after each line including the last. A
    // real line break would end the value in an INI file.
    EXPECT_EQ(plat::get_private_profile_string("Case", "Handelingen", "", ini.c_str()), "Opnieuw\\nKlaar\\n");
    EXPECT_EQ(plat::get_private_profile_string("Case", "Probleem", "", ini.c_str()), "[Techinfos]\\nTI0=Joystick\\n");
    // This can hold only on a file system that tells upper and lower case apart; elsewhere
    // case.ini would answer to this name too.
    EXPECT_FALSE(fs::exists(folder / "CASE.INI")) << "the existing file is written, whatever its case";

    // Loading replaces the lists instead of adding to them: the two actions are still in memory
    // here, and there are two afterwards, not four.
    report->LoadCaseIni();
    EXPECT_EQ(report->ActionLines, (std::vector<std::string>{"Opnieuw", "Klaar"}));
    EXPECT_EQ(report->ProblemLines, (std::vector<std::string>{"[Techinfos]", "TI0=Joystick"}));
    EXPECT_TRUE(report->TechInfos().empty());
    // A stored report keeps its creation date: it is written only for a new one.
    EXPECT_EQ(report->CreationDate(), "3-4-2026");
}

TEST_F(ReportTest, RelationKeysFollowTheUsersValues)
{
    const fs::path ini = program() / "Reports/Velorne Racer/Report01/CASE.INI";
    auto relation = [&](const char* key) {
        return plat::get_private_profile_string("Relatie", key, "<none>", ini.string().c_str());
    };
    auto* report = open_report();
    svc::TUser* u = user();
    // Null and uninitialized fields are saved differently: the null telephone number is written as
    // an empty value, while the uninitialized organization gets no key at all.
    u->Fax->SetNull();
    u->Tel->SetNull();
    u->Organization->Uninitialize();
    report->SaveCaseIni(*u);
    EXPECT_EQ(relation("Fax"), "Bellen alvorens naar dit nummer te faxen");
    // The note follows the number after a space, so with no number the value starts with that
    // space. Reading through the profile call strips it, which is why the raw file is searched
    // here.
    EXPECT_NE(read_file(ini).find("Fax= Bellen alvorens"), std::string::npos);
    EXPECT_EQ(relation("Telefoon"), "");
    EXPECT_EQ(relation("Bedrijf"), "<none>");
    EXPECT_EQ(relation("Tussenvoegsel(s)"), "de");

    u->Fax->SetAsString("012-1");
    // Without the wish to be called first, the fax value is the bare number.
    u->CallBeforeFax->SetAsVariant(dsk::Variant(false));
    u->Tel->SetAsString("012-2");
    // With both times set, they are joined to the number in one value, giving "012-2 Bereikbaar
    // van 09:00 tot en met 17:30 uur".
    u->ReachableFrom->SetAsString("09:00");
    u->ReachableUntil->SetAsString("17:30");
    report->SaveCaseIni(*u);
    EXPECT_EQ(relation("Fax"), "012-1");
    EXPECT_EQ(relation("Telefoon"), "012-2 Bereikbaar van 09:00 tot en met 17:30 uur");
}

TEST_F(ReportTest, TypedBracesAndBackslashesCannotAddControlWords)
{
    auto* report = open_report();
    // Backslash and both braces steer RTF, so each typed one must get a backslash before it:
    // a\b{c} becomes a\\b\{c\}. The second line is the same text as the one that closes the
    // document, and unescaped it would end the report early.
    report->ProblemLines = {"a\\b{c}", "\\par }"};
    report->Intent = "{\\rtf1";
    report->ErrorMessage = "C:\\x";
    svc::TUser* u = user();
    // The user's own fields go into the same document and need the same escaping as the problem
    // lines.
    u->City->SetAsString("Stad}{\\b");
    report->Build(*u);
    const std::string rtf = read_file(program() / "Reports/Velorne Racer/Report01/CASE.RTF");
    for (const char* escaped :
         {"\\par a\\\\b\\{c\\}", "\\par \\\\par \\}", "\\par \\{\\\\rtf1", "\\par C:\\\\x", "Stad\\}\\{\\\\b"})
        EXPECT_NE(rtf.find(escaped), std::string::npos) << escaped;
    // Braces stay balanced: the document closes once, at its end.
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        // A backslash and the character after it are skipped together. So \{ does not count as a
        // brace, and in \\{ the pair is passed over first and the brace then does count.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        // A surplus closing brace takes the depth below zero, and the check after the loop reports
        // it if no opening brace follows.
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        ASSERT_TRUE(depth > 0 || rtf.find('{', i + 1) == std::string::npos) << "closed early at " << i;
    }
    EXPECT_EQ(depth, 0);
}

TEST_F(ReportTest, AttachmentsAreCopiedIntoTheFolderAndRemovedCopiesDeleted)
{
    const fs::path folder = program() / "Reports/Velorne Racer/Report01";
    // Lies in the report's folder before the report is opened, so it is already listed as an
    // attachment at the start.
    write_file(folder / "already.txt", "in the folder");
    write_file(root() / "docs/one.txt", std::string(3000, 'x'));
    write_file(root() / "docs/two.log", "two");
    auto* report = open_report();
    ASSERT_EQ(report->Attachments(), (std::vector<std::string>{(folder / "already.txt").string()}));

    // This must be a copy: the report's own list is changed in place next, and SetAttachments
    // needs the earlier list to see what was taken away.
    std::vector<std::string> before = report->Attachments();
    report->Attachments() = {(folder / "already.txt").string(), (root() / "docs/one.txt").string(),
                             (root() / "docs/two.log").string()};
    // New entries from outside the folder are copied into it, and their entries then name the
    // copies. The file already in the folder keeps its entry and its contents.
    report->SetAttachments(before);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(report->Attachments(),
              (std::vector<std::string>{(folder / "already.txt").string(), (folder / "one.txt").string(),
                                        (folder / "two.log").string()}));
    EXPECT_EQ(read_file(folder / "one.txt"), std::string(3000, 'x'));
    EXPECT_EQ(read_file(folder / "already.txt"), "in the folder");

    // The user takes two entries away: their copies go, the user's own files stay.
    before = report->Attachments();
    report->Attachments() = {(folder / "two.log").string()};
    report->SetAttachments(before);
    EXPECT_FALSE(fs::exists(folder / "already.txt"));
    EXPECT_FALSE(fs::exists(folder / "one.txt"));
    EXPECT_TRUE(fs::exists(root() / "docs/one.txt"));
    EXPECT_TRUE(fs::exists(folder / "two.log"));

    // An entry that still names the user's file (its copy failed) is never deleted.
    before = {(root() / "docs/one.txt").string()};
    report->SetAttachments(before);
    EXPECT_TRUE(fs::exists(root() / "docs/one.txt"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ReportTest, FilesThatDoNotFitAreDroppedWithOneWarning)
{
    write_file(root() / "docs/big1.bin", std::string(4096, 'a'));
    write_file(root() / "docs/big2.bin", std::string(8192, 'b'));
    write_file(root() / "docs/small.bin", "s");
    auto* report = open_report();
    facts.freeBytes = 2048; // 2 kB free: the 4 kB and 8 kB files do not fit, 1 byte does
    report->Attachments() = {(root() / "docs/big1.bin").string(), (root() / "docs/big2.bin").string(),
                             (root() / "docs/small.bin").string()};
    // The earlier list is empty, so nothing is removed and only the copying is tested. Two files
    // fail but the message comes once, and their entries leave the list while small.bin is still
    // copied.
    report->SetAttachments({});
    EXPECT_EQ(messages, (std::vector<std::string>{"Er is niet genoeg vrije schijfruimte om de bijlagen te kopieren."}));
    EXPECT_EQ(report->Attachments(),
              (std::vector<std::string>{(program() / "Reports/Velorne Racer/Report01/small.bin").string()}));

    // Sizes are compared in whole kB and the file's must be strictly below the free space: 4
    // against 4 fails, 4 against 5 passes. The missing file passes even on a full disk, as -1 is
    // below 0. The shift needs the 64-bit type, since 1 << 45 does not fit an int.
    const struct {
        std::uint64_t freeBytes;
        const char* file;
        bool enough;
    } cases[] = {
        {2048, "docs/small.bin", true}, {2048, "docs/big1.bin", false},
        {4096, "docs/big1.bin", false},                                                  // equal is not below
        {5120, "docs/big1.bin", true},  {std::uint64_t(1) << 45, "docs/big2.bin", true}, // too large to count: enough
        {0, "docs/missing.bin", true},                                                   // a missing file counts -1 kB
    };
    for (const auto& c : cases) {
        facts.freeBytes = c.freeBytes;
        EXPECT_EQ(report->EnoughSpaceFor((root() / c.file).string()), c.enough) << c.freeBytes << " " << c.file;
    }
}

TEST_F(ReportTest, PrintingWithoutTextWarnsAndDeletingRemovesTheFolder)
{
    auto* report = open_report();
    // Nothing has been built yet, so there is no text to print. This has to come before Build,
    // which creates the text.
    EXPECT_FALSE(report->Print(1));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Het Helpdeskrapport is niet gevonden.\rSluit de Probleemoplosser en maak een nieuw "
                            "rapport aan."}));
    report->Build(*user());
    ASSERT_TRUE(fs::exists(program() / "Reports/Velorne Racer/Report01/CASE.RTF"));
    EXPECT_TRUE(report->DeleteFolder());
    EXPECT_FALSE(fs::exists(program() / "Reports/Velorne Racer/Report01"));
    // Only the report's own folder goes; the product's folder stays, even with no report left in
    // it.
    EXPECT_TRUE(fs::exists(program() / "Reports/Velorne Racer"));
}

TEST_F(ReportTest, ADeepFolderIsKeptWholeThoughItsNameIsCut)
{
    // The two long parts alone are 220 characters, so the path passes the 200 that Naam keeps
    // wherever the program folder lies.
    const std::string deep = "Reports\\" + std::string(120, 'p') + "\\" + std::string(100, 'q') + "\\Report01";
    auto* report = open_report(deep);
    const fs::path folder = program() / "Reports" / std::string(120, 'p') / std::string(100, 'q') / "Report01";
    EXPECT_EQ(report->Folder(), folder.string());
    // Naam holds only the first 200 characters, which here end before "Report01". File work based
    // on it would reach another folder, so saving and deleting have to use Folder().
    EXPECT_EQ(report->Naam->GetAsString(), folder.string().substr(0, 200));
    report->Build(*user());
    report->SaveCaseIni(*user());
    EXPECT_TRUE(fs::exists(folder / "CASE.RTF"));
    EXPECT_TRUE(fs::exists(folder / "CASE.INI"));
    // Deleting must take the whole path as well: Report01 is gone and its parent is still there.
    EXPECT_TRUE(report->DeleteFolder());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(folder.parent_path()));
}
