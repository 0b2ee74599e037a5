// The problem solver on a copy of the generated product, driven as a person drives it: the
// pages and their texts, the checks that keep the user on a page, the report folder and
// its preview, handing the report over by mail (to the loopback SMTP sink), as a saved
// CASE.ZIP and on paper (PDF jobs), cancelling, stored reports and the two small dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/formclasses.hpp"
#include "desktop/richedit.hpp"
#include "plat/profile.hpp"
#include "plat/registry.hpp"
#include "plat/zip.hpp"
#include "runfolder.hpp"
#include "service/apphelp.hpp"
#include "service/mail.hpp"
#include "service/problemsolverform.hpp"
#include "service/shared.hpp"
#include "support.hpp"
#include "testsupport/scoped_env.hpp"
#include "testsupport/smtpsink.hpp"

namespace fs = std::filesystem;

namespace {

// These are the usual Windows message box results. The message shower returns one of them as if
// the person had pressed that button.
constexpr int kIdOk = 1, kIdYes = 6, kIdNo = 7;
// The low four bits of a message box's flags hold its button set, and 4 means Yes and No. The
// shower masks with 0xF, so an icon in the higher bits does not matter: 0x24 & 0xF is 4 too.
constexpr unsigned kMbYesNo = 4;

// Runs the command through the shell and returns what it wrote to standard output. The exit status
// is dropped and a failed start gives an empty string, so callers learn of a failure only by
// missing text.
std::string RunOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        // The length read is passed to append, so a short last block and any zero bytes in the
        // output are taken over exactly.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Gives bare names, not paths, of files and subfolders alike, one level deep. They are sorted
// because a directory is read in no fixed order and the tests compare whole lists. A folder that
// does not exist gives an empty list, the same as an empty folder.
std::vector<std::string> FilesIn(const fs::path& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    // Both the constructor and increment report through ec instead of throwing, and the loop ends
    // at the first error.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The defaults pass the personal data page when the report goes by e-mail, which does not need a
// telephone number. The tests rely on these values: zip code without its blank, house number and
// the "Jan" of Jansen make the reference 1234AB12Jan.
struct Person {
    std::string initials = "J.", last = "Jansen", street = "Dorpsstraat", house = "12", zip = "1234 AB",
                city = "Voorbeeldstad", country = "Nederland", mail = "jan@example.com", phone = "";
};

// Fixture for the form tests. Message boxes never wait for a person: their texts are collected in
// messages and their answers come from the answers queue. A test opens a form with Open or
// ToReportPage and must end it with Close. The helpers work on the form's own controls and keep no
// state about it.
class ProblemSolver : public servicestest::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        svc::RegisterMakerProductTables();
        // Yes/No boxes take the queued answers (Yes when none is queued), others OK.
        dsk::SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned flags) {
            messages.push_back(text);
            if ((flags & 0xF) == kMbYesNo) {
                if (answers.empty())
                    return kIdYes;
                // Each queued answer serves one Yes/No box, the oldest first. With {kIdNo} queued,
                // the first question gets No and a second one gets Yes, as the queue is then
                // empty.
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            return kIdOk;
        });
        // Names under .invalid are reserved and never resolve, so a test that does not set another
        // server cannot deliver mail anywhere.
        SetUser("smtp.invalid", true);
    }
    // Writes the two settings to the registry. Call it before the form is opened: the Internet
    // check box and the choice of contact options are expected to follow them from the first page
    // on.
    void SetUser(const std::string& mailserver, bool internet)
    {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(svc::kRegistrationKey, true));
        reg.WriteString("Mailserver", mailserver);
        // The setting is stored as a word, not as a number.
        reg.WriteString("Internet", internet ? "True" : "False");
    }
    // Without an argument the form starts a new report at the first page; with a stored report it
    // opens on the report page. The caller passes the returned form to Close.
    svc::TfrmProblemSolver* Open(svc::THelpdeskReport* stored = nullptr)
    {
        // Made by class name and handed the report as the report service does.
        svc::RegisterProblemSolverForm();
        auto* f =
            dynamic_cast<svc::TfrmProblemSolver*>(dsk::CreateFormByClassName("TfrmProblemSolver", &dsk::Application()));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_NE(f, nullptr);
        // The report is handed over before Show, so that the form already has it when it appears
        // and can open on the report page. The cast goes sideways from the form class to the
        // interface it also implements.
        if (stored)
            dynamic_cast<svc::IReportReceiver*>(f)->SetReport(stored);
        f->Show();
        // Handles the messages that showing the form has queued, so that a test sees the form in
        // its settled state.
        dsk::Application().ProcessMessages();
        return f;
    }
    // Frees the form, so nothing may be asked of f afterwards. Tests that need the report's folder
    // later copy it first.
    void Close(svc::TfrmProblemSolver* f)
    {
        f->Hide();
        dsk::TObject::Free(f);
    }
    // Clicks Next as a person would, including the page's checks. When a check refuses, the same
    // page stays active, so a loop that calls this until a page is reached must first fill in what
    // the pages on the way require.
    void Next(svc::TfrmProblemSolver* f)
    {
        dsk::SendClick(f->NextButton());
        dsk::Application().ProcessMessages();
    }
    // Leaves a picture of the form as it is now in the run folder.
    void Shot(svc::TfrmProblemSolver* f)
    {
        dsk::Application().ProcessMessages();
        // The name comes from the active page, as in problemsolver_TabIntro.png, so a second
        // picture of the same page replaces the first.
        const std::string name = "problemsolver_" + Page(f) + ".png";
        EXPECT_TRUE(f->Grab().SavePng((servicestest::kRunFolder / name).string())) << name;
    }
    // The component name of the page, not its title. The names are compared exactly, including the
    // small first letter of tabNotification.
    std::string Page(svc::TfrmProblemSolver* f) { return f->pageProblemSolver->ActivePage()->Name(); }
    std::string Title(svc::TfrmProblemSolver* f) { return f->TitleLabel()->Caption(); }
    // The text goes to the control that has the focus, so the focus is set first. The old content
    // is cleared, so the new text replaces it; an empty text just empties the field.
    void Type(dsk::TWinControl* control, const std::string& text)
    {
        control->SetFocus();
        control->SetText("");
        dsk::SendText(text);
    }
    // Replaces every field it knows, so nothing of an earlier person is left in them. The fax
    // number and its check box are not touched.
    void FillPerson(svc::TfrmProblemSolver* f, const Person& p)
    {
        Type(f->txtUserInitials, p.initials);
        Type(f->txtUserLastName, p.last);
        Type(f->txtUserStreet, p.street);
        Type(f->txtUserHouseNumber, p.house);
        Type(f->txtUserZipCode, p.zip);
        Type(f->txtUserCity, p.city);
        f->cboUserCountry->SetFocus();
        // The country is chosen from the list by its position and not typed.
        f->cboUserCountry->SetItemIndex(f->cboUserCountry->IndexOf(p.country));
        Type(f->txtUserEmail, p.mail);
        Type(f->txtUserPhone, p.phone);
        // Moves the focus away from the telephone field, the last one typed in. When a check later
        // puts the focus on the city, e-mail or telephone field, that is the page's doing and not
        // a leftover of the filling.
        f->txtUserInitials->SetFocus();
    }
    // Intro to the report page for the first product with the given contact option.
    svc::TfrmProblemSolver* ToReportPage(dsk::TRadioButton* svc::TfrmProblemSolver::*option = nullptr,
                                         const Person& person = Person())
    {
        // Always a new report, made with the settings that are in the registry at this moment; a
        // test that needs others calls SetUser first.
        svc::TfrmProblemSolver* f = Open();
        // Goes by page name and not by a number of clicks, because the online update page is left
        // out when there is no Internet.
        while (Page(f) != "TabContactHelpdesk")
            Next(f);
        // Without an option the page's own preset stays: e-mail with Internet, the diskette option
        // without.
        if (option)
            (f->*option)->SetChecked(true);
        Next(f);
        // The description is the one field this page insists on; with it empty the next click
        // would not leave the page.
        Type(f->memoProblemDescription, "Het spel start niet.");
        Next(f);
        Next(f); // the sections are preset
        FillPerson(f, person);
        // Two steps are needed: from the personal data to tabNotification, and from there to the
        // report page.
        Next(f);
        Next(f);
        EXPECT_EQ(Page(f), "TabHelpdeskReport");
        return f;
    }
    // Finish as the wizard's last Next does; true when the form may close.
    bool Finish(svc::TfrmProblemSolver* f)
    {
        // Calls the form's close handler directly with the result of a completed wizard. The
        // action starts as caHide and the handler refuses by setting caNone, which gives false
        // here. The form itself stays open, so a test can look at it afterwards or call Finish
        // again.
        f->SetModalResult(dsk::mrOk);
        dsk::TCloseAction action = dsk::caHide;
        dsk::Application().Guard([&] { f->OnClose(f, action); });
        // Takes the result away again, so the form is as it was before and a later attempt starts
        // from the same state.
        f->SetModalResult(dsk::mrNone);
        return action != dsk::caNone;
    }
    // Only builds the path and creates nothing. The default is the report that the product copy
    // already holds, so the first report a test makes itself lands in Report02.
    fs::path ReportFolder(const std::string& product = "Velorne Racer", const std::string& n = "Report01")
    {
        return program() / "Reports" / product / n;
    }

    std::deque<int> answers;
};

// Walks a new report forward once with Internet on, comparing the title after each step and the
// page's texts and presets before the next.
TEST_F(ProblemSolver, WalksThePagesWithTheirTitlesAndTexts)
{
    svc::TfrmProblemSolver* f = Open();
    EXPECT_EQ(f->Caption(), "Probleemoplosser");
    std::vector<std::string> entries;
    for (int i = 0; i < f->cboServiceItems->ItemCount(); ++i)
        entries.push_back(f->cboServiceItems->Item(i));
    // Other products may stand between the two, so only the first and the last entry are compared.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries.front(), "Velorne Racer (1.0.0)");
    EXPECT_EQ(entries.back(), "Anders...");
    EXPECT_EQ(f->cboServiceItems->Text(), "Velorne Racer (1.0.0)");
    EXPECT_TRUE(f->chkIntroInternet->Checked());
    EXPECT_EQ(Title(f), "Inleiding");
    Shot(f);
    EXPECT_FALSE(f->BackButton()->Enabled());

    // Titles in the order of the clicks: titles[0] belongs to the page after the first Next and
    // titles[7] to the page after the eighth. The introduction was checked above and is not in the
    // list.
    const std::vector<std::string> titles = {
        "Raadpleeg de Documentatie", "Online Update",         "Contact opnemen met het Service Center",
        "Probleemomschrijving",      "Technische informatie", "Persoonlijke gegevens",
        "Opslaan van gegevens",      "Servicerapport"};
    Next(f);
    EXPECT_EQ(Title(f), titles[0]);
    Shot(f);
    // The controls are of different classes, and a braced list needs one element type, so each is
    // cast to the common base.
    for (dsk::TControl* c : {static_cast<dsk::TControl*>(f->btnDocHelp), static_cast<dsk::TControl*>(f->pnlDocHelp),
                             static_cast<dsk::TControl*>(f->btnDocReadme), static_cast<dsk::TControl*>(f->imgDocReadme),
                             static_cast<dsk::TControl*>(f->btnDocInternet)})
        EXPECT_TRUE(c->Visible()) << c->Name();
    EXPECT_EQ(f->lblDocTry->Caption(), "Probeer daarna in Velorne Racer of de gevonden oplossing werkt. Het is "
                                       "daarvoor niet nodig om Quorvani Service af te sluiten.");
    // The pointer is the panel's colour at its left and the form's at its right corners.
    const plat::PixelBuffer& pointer = f->imgDocHelp->Picture;
    // Compares the middle of the left edge with the panel and the top right corner with the form,
    // the places where the picture must run into its surroundings without a visible border.
    EXPECT_EQ(pointer.ColorAt(0, pointer.Height() / 2), plat::ColorToRGB(f->pnlDocHelp->Color()));
    EXPECT_EQ(pointer.ColorAt(pointer.Width() - 1, 0), plat::ColorToRGB(f->Color()));

    Next(f);
    EXPECT_EQ(Title(f), titles[1]);
    Shot(f);
    EXPECT_EQ(f->lblUpdate3->Caption(), "Online Update maakt verbinding met het Internet om te controleren of er "
                                        "een nieuwere versie is van Velorne Racer.");
    Next(f);
    EXPECT_EQ(Title(f), titles[2]);
    Shot(f);
    EXPECT_TRUE(f->optContactEmail->Visible());
    EXPECT_TRUE(f->optContactEmail->Checked());
    Next(f);
    EXPECT_EQ(Title(f), titles[3]);
    Shot(f);
    EXPECT_EQ(f->lblProblemGoal->Caption(), "Beschrijf wat u wilde &doen in Velorne Racer.");
    // The focus starts in the goal field although only the description is required: the test fills
    // in just the description and gets to the next page.
    EXPECT_TRUE(f->txtProblemGoal->Focused());
    Type(f->memoProblemDescription, "Het spel start niet.");
    Next(f);
    EXPECT_EQ(Title(f), titles[4]);
    Shot(f);
    for (int i = 0; i < f->lstTechInfos->ItemCount(); ++i)
        EXPECT_TRUE(f->lstTechInfos->ItemChecked(i)) << "e-mail checks every section: " << i;
    // The same thirteen sections return as entries of the search list on the report page.
    EXPECT_EQ(f->lstTechInfos->ItemCount(), 13);
    // Each section shows a picture of its own: drawn (not all background) and unlike the
    // others.
    std::set<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < f->lstTechInfos->ItemCount(); ++i) {
        const int image = f->lstTechInfos->ItemImageIndex(i);
        // Stops the test on a bad index, because the index is used on the image list directly
        // below.
        ASSERT_TRUE(image >= 0 && image < f->lstImgTech->Count()) << i << ": " << image;
        const plat::PixelBuffer& picture = f->lstImgTech->Picture(image);
        const std::vector<std::uint8_t>& bytes = picture.Bytes();
        bool drawn = false; // an opaque pixel (alpha, each fourth byte, above 0)
        // A pixel takes four bytes with alpha last, so the loop looks at bytes 3, 7, 11 and so on.
        // One value above 0 is enough to call the picture drawn.
        for (std::size_t b = 3; b < bytes.size(); b += 4)
            drawn = drawn || bytes[b] != 0;
        EXPECT_TRUE(drawn) << f->lstTechInfos->ItemCaption(i);
        // insert reports false in second when an equal picture is already in the set, so a section
        // that repeats an earlier picture is found by its caption.
        EXPECT_TRUE(pictures.insert(bytes).second) << f->lstTechInfos->ItemCaption(i);
    }
    Next(f);
    EXPECT_EQ(Title(f), titles[5]);
    Shot(f);
    EXPECT_EQ(f->lblUserInitials->Caption(), "&Voorletters");
    // The check box follows the fax number: off while the field is empty, on as soon as it holds
    // text.
    EXPECT_FALSE(f->chkUserCallBeforeFax->Enabled());
    Type(f->txtUserFax, "000-1");
    EXPECT_TRUE(f->chkUserCallBeforeFax->Enabled());
    // Checked before the number is removed, so that the next lines can show that emptying the
    // field clears the mark as well as disabling the box.
    f->chkUserCallBeforeFax->SetChecked(true);
    Type(f->txtUserFax, "");
    EXPECT_FALSE(f->chkUserCallBeforeFax->Enabled());
    EXPECT_FALSE(f->chkUserCallBeforeFax->Checked());
    FillPerson(f, Person());
    Next(f);
    EXPECT_EQ(Title(f), titles[6]);
    Shot(f);
    // No page on the way has refused. The text after << is evaluated only when the expectation
    // fails, so front() is not called on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    Next(f);
    EXPECT_EQ(Title(f), titles[7]);
    Shot(f);
    // This line depends on the chosen contact option; the preset for e-mail is still in force
    // here.
    EXPECT_EQ(f->lblReport1->Caption(), "Klik op 'Voltooien' om het servicerapport per e-mail te verzenden.");
    EXPECT_EQ(f->NextButton()->Caption(), "Voltooien");
    EXPECT_TRUE(f->btnEMail->Visible());
    // The preview must hold both a section heading and the text typed four pages earlier, so the
    // data has gone from the page through the report into the view.
    EXPECT_NE(f->memoReportView->TextUtf8().find("Probleemomschrijving"), std::string::npos)
        << f->memoReportView->TextUtf8();
    EXPECT_NE(f->memoReportView->TextUtf8().find("Het spel start niet."), std::string::npos);
    Close(f);
}

// With Internet off, the form drops what needs a connection: the Internet button on the
// documentation page, the online update page and the e-mail option. The preset contact option
// moves to optContactMail.
TEST_F(ProblemSolver, WithoutInternetTheOnlineUpdateAndTheEMailOptionAreLeftOut)
{
    SetUser("smtp.invalid", false);
    svc::TfrmProblemSolver* f = Open();
    EXPECT_FALSE(f->chkIntroInternet->Checked());
    Next(f);
    EXPECT_EQ(Page(f), "TabDocumentation");
    EXPECT_FALSE(f->btnDocInternet->Visible());
    EXPECT_TRUE(f->btnDocHelp->Visible());
    Next(f);
    EXPECT_EQ(Page(f), "TabContactHelpdesk") << "the online update is skipped";
    EXPECT_FALSE(f->optContactEmail->Visible());
    EXPECT_TRUE(f->optContactMail->Checked());
    Close(f);
}

// Three pages are left too early on purpose. Each time the test expects exactly one message, the
// same page still active and, where a field is missing, the focus on that field.
TEST_F(ProblemSolver, APageIsLeftOnlyWithItsDataComplete)
{
    svc::TfrmProblemSolver* f = Open();
    while (Page(f) != "TabProblemDescription")
        Next(f);
    Next(f);
    EXPECT_EQ(Page(f), "TabProblemDescription");
    // Comparing the whole list also proves that no second message was shown. The \r is the line
    // break inside the message.
    EXPECT_EQ(messages, std::vector<std::string>{"De omschrijving van het probleem is nog niet ingevuld.\rVul deze "
                                                 "alsnog in."});
    EXPECT_TRUE(f->memoProblemDescription->Focused());
    Type(f->memoProblemDescription, "Beeld blijft zwart.");
    Next(f);
    // Every section starts out checked with the e-mail option, so all must be cleared before the
    // page has a reason to refuse.
    for (int i = 0; i < f->lstTechInfos->ItemCount(); ++i)
        f->lstTechInfos->SetItemChecked(i, false);
    messages.clear();
    Next(f);
    EXPECT_EQ(Page(f), "TabTechInfo");
    // The escapes spell "één" in UTF-8. A hex escape runs on as long as hex digits follow, and the
    // n is none, so it ends the last one.
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Er moet minstens \xC3\xA9\xC3\xA9n onderdeel geselecteerd zijn.\rSelecteer deze alsnog."});
    // One section is enough to leave the page.
    f->lstTechInfos->SetItemChecked(0, true);
    Next(f);
    EXPECT_EQ(Page(f), "TabPersonalInfo");

    // Each case names a person, the contact option, the message to expect and the field that must
    // get the focus. Option and field are pointers to members, because the table is written
    // without an object and applied to the open form in the loop.
    struct {
        const char* what;
        Person person;
        dsk::TRadioButton* svc::TfrmProblemSolver::*option;
        const char* message;
        dsk::TWinControl* svc::TfrmProblemSolver::*focus;
    } cases[] = {
        {"empty", Person{"", "", "", "", "", "", "", "", ""}, &svc::TfrmProblemSolver::optContactEmail,
         "Het veld Voorletters moet ingevuld worden.",
         reinterpret_cast<dsk::TWinControl * svc::TfrmProblemSolver::*>(&svc::TfrmProblemSolver::txtUserInitials)},
        {"no city", Person{"J.", "Jansen", "Dorpsstraat", "12", "1234 AB", "", "Nederland", "jan@example.com", ""},
         &svc::TfrmProblemSolver::optContactEmail, "Het veld Plaats moet ingevuld worden.",
         reinterpret_cast<dsk::TWinControl * svc::TfrmProblemSolver::*>(&svc::TfrmProblemSolver::txtUserCity)},
        {"bad address", Person{"J.", "Jansen", "Dorpsstraat", "12", "1234 AB", "Stad", "Nederland", "jan@.nl", ""},
         &svc::TfrmProblemSolver::optContactEmail, "Geen correct e-mailadres.",
         reinterpret_cast<dsk::TWinControl * svc::TfrmProblemSolver::*>(&svc::TfrmProblemSolver::txtUserEmail)},
        {"no address for e-mail", Person{"J.", "Jansen", "Dorpsstraat", "12", "1234 AB", "Stad", "Nederland", "", ""},
         &svc::TfrmProblemSolver::optContactEmail, "Het veld E-mail moet ingevuld worden.",
         reinterpret_cast<dsk::TWinControl * svc::TfrmProblemSolver::*>(&svc::TfrmProblemSolver::txtUserEmail)},
        {"no telephone", Person{"J.", "Jansen", "Dorpsstraat", "12", "1234 AB", "Stad", "Nederland", "", ""},
         &svc::TfrmProblemSolver::optContactTelephone, "Het veld Telefoon moet ingevuld worden.",
         reinterpret_cast<dsk::TWinControl * svc::TfrmProblemSolver::*>(&svc::TfrmProblemSolver::txtUserPhone)},
    };
    // The cases run on one form that never leaves the page. Which field is required depends on the
    // option: without an address the e-mail option asks for one, while the telephone option
    // accepts that and asks for a number. With everything empty only the first field, Voorletters,
    // is named.
    for (const auto& c : cases) {
        (f->*c.option)->SetChecked(true);
        FillPerson(f, c.person);
        messages.clear();
        Next(f);
        EXPECT_EQ(Page(f), "TabPersonalInfo") << c.what;
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.what;
        EXPECT_TRUE((f->*c.focus)->Focused()) << c.what;
    }
    // Report01 belongs to the product copy, so a report made too early would have appeared as
    // Report02.
    EXPECT_FALSE(fs::exists(ReportFolder("Velorne Racer", "Report02"))) << "no report before the personal data pass";
    // The last case left the telephone option chosen. The default person has no telephone number
    // and would be refused again under it.
    f->optContactEmail->SetChecked(true);
    FillPerson(f, Person());
    messages.clear();
    Next(f);
    EXPECT_EQ(Page(f), "tabNotification");
    EXPECT_TRUE(messages.empty());
    // The user is kept in the registry.
    plat::reg::reload();
    // Read through a registry object of the test's own, to see what was stored and not what the
    // form shows.
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(svc::kRegistrationKey, false));
    EXPECT_EQ(reg.ReadString("LastName"), "Jansen");
    EXPECT_EQ(reg.ReadString("E-mail"), "jan@example.com");
    Close(f);
}

// Follows one report from the last page to the receiving mail server: address question, notice,
// sender, recipient, subject and the attached archive.
TEST_F(ProblemSolver, FinishMailsTheReportToTheHelpDesk)
{
    // The sink must exist before SetUser, which stores its address, and stay alive until the mails
    // have been read.
    testsupport::SmtpSink sink;
    SetUser(sink.server(), true);
    svc::TfrmProblemSolver* f = ToReportPage();
    const fs::path folder = ReportFolder("Velorne Racer", "Report02"); // Report01 is the product's own
    EXPECT_EQ(fs::path(f->Report()->Folder()), folder);
    ASSERT_TRUE(fs::exists(folder / "CASE.RTF"));
    // An attachment, added as the dialog would.
    testsupport::write_text(root() / "screen.txt", "what the screen showed");
    // A copy of the list as it was. Attachments() gives the report's own list, which the next line
    // changes in place; SetAttachments then gets the old list and so can tell what is new. A
    // reference here would show the new entry too.
    const std::vector<std::string> before = f->Report()->Attachments();
    f->Report()->Attachments().push_back((root() / "screen.txt").string());
    f->Report()->SetAttachments(before);
    messages.clear();
    // Meant for the question whether the e-mail address is correct, which comes before the
    // sending.
    answers = {kIdYes};
    EXPECT_TRUE(Finish(f));
    // Asserted because both entries are read below: first the question, then the notice.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("'jan@example.com' correct is?"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1], "Het servicerapport is verzonden.");

    const auto mails = sink.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "jan@example.com");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"helpdesk@example.com"});
    // Built from the person: 1234 AB without its blank, house number 12, and Jan.
    EXPECT_EQ(testsupport::mime_header(mails[0].data, "Subject"), "1234AB12Jan");
    std::vector<plat::zip::Entry> entries;
    // Looks for the archive by its file name among all the parts. When none matches, entries stays
    // empty and the comparison of the names below fails.
    for (const auto& part : testsupport::mime_parts(mails[0].data))
        if (part.headers.count("content-disposition") &&
            part.headers.at("content-disposition").find("CASE.ZIP") != std::string::npos) {
            ASSERT_TRUE(plat::zip::read_archive(part.body, entries));
        }
    std::vector<std::string> names;
    for (const auto& e : entries) {
        names.push_back(e.name);
        // Each entry is compared with the file in the report folder. For screen.txt this also
        // shows that the attachment was copied there and not just listed.
        EXPECT_EQ(e.data, testsupport::read_text(folder / e.name)) << e.name;
    }
    // The order counts here: the report's own two files come before the attachment.
    EXPECT_EQ(names, (std::vector<std::string>{"CASE.INI", "CASE.RTF", "screen.txt"}));
    // The archive is built in the temporary folder for the mail and must be gone once it is sent.
    EXPECT_FALSE(fs::exists(svc::TempFolder() + "CASE.ZIP"));
    Close(f);
}

// After a failed or refused sending the wizard must stay open with the report still on disk, so
// that the person can try again or choose another way.
TEST_F(ProblemSolver, AFailedMailKeepsTheWizardAndTheReport)
{
    // The empty first message stands for the address question: it is counted but its text is not
    // compared. An answer of No gives just that question and no sending at all.
    struct {
        const char* what;
        std::string server;
        std::deque<int> answers;
        std::vector<std::string> messages;
        const char* page;
    } cases[] = {
        {"server down",
         "127.0.0.1:" + std::to_string(testsupport::closed_port()),
         {kIdYes},
         {"", "Het verzenden van het servicerapport is niet gelukt."},
         "TabHelpdeskReport"},
        {"no server", "", {kIdYes}, {"", "Er is geen mail-server ingesteld."}, "TabHelpdeskReport"},
        {"address not confirmed", "smtp.invalid", {kIdNo}, {""}, "TabPersonalInfo"},
    };
    for (const auto& c : cases) {
        // The server is stored before the form is made, so each case gets a form and a report of
        // its own.
        SetUser(c.server, true);
        svc::TfrmProblemSolver* f = ToReportPage();
        messages.clear();
        // Assigning replaces the queue, so an answer left over from an earlier case cannot reach
        // this one.
        answers = c.answers;
        EXPECT_FALSE(Finish(f)) << c.what;
        ASSERT_EQ(messages.size(), c.messages.size()) << c.what;
        // Starts at 1 to pass over the address question. The number of messages was asserted equal
        // before, so the index fits both lists.
        for (std::size_t i = 1; i < messages.size(); ++i)
            EXPECT_EQ(messages[i], c.messages[i]) << c.what;
        EXPECT_EQ(Page(f), c.page) << c.what;
        // Asked from the form and not worked out, because each pass makes another report and its
        // number goes up.
        const fs::path folder(f->Report()->Folder());
        EXPECT_NE(testsupport::read_text(folder / "CASE.RTF").find("Het spel start niet."), std::string::npos);
        EXPECT_NE(testsupport::read_text(folder / "CASE.INI").find("Het spel start niet."), std::string::npos);
        // A person who says No to the address is taken back to correct it: the e-mail field has
        // the focus and the last button is an ordinary Next again.
        if (std::string(c.page) == "TabPersonalInfo") {
            EXPECT_TRUE(f->txtUserEmail->Focused()) << c.what;
            EXPECT_NE(f->NextButton()->Caption(), "Voltooien") << c.what;
        }
        EXPECT_FALSE(fs::exists(svc::TempFolder() + "CASE.ZIP")) << c.what;
        Close(f);
    }
}

// Finish opens a file dialog for this option. The three steps use one form in turn, which shows
// that a failure leaves it able to save later.
TEST_F(ProblemSolver, TheDisketteOptionSavesCaseZipWhereTheUserChooses)
{
    svc::TfrmProblemSolver* f = ToReportPage(&svc::TfrmProblemSolver::optContactMail);
    EXPECT_EQ(f->lblReport1->Caption(), "Plaats een lege diskette in station A:");
    EXPECT_EQ(f->lblReport2->Caption(), "Klik op 'Voltooien' om het servicerapport op te slaan op diskette.");
    // Cancelled, then a target that cannot be written, then a good one: the failed
    // packing does not spoil the next.
    // A folder that is a file: no archive can be written there (also not by root).
    const fs::path locked = root() / "notafolder";
    testsupport::write_text(locked, "a file");
    // An answer without a value means that the dialog is cancelled. Cancelling gives one message;
    // a failed packing gives two, first the cause and then that the report is not saved.
    struct {
        std::optional<std::string> answer;
        bool saved;
        std::vector<std::string> messages;
    } steps[] = {
        {std::nullopt, false, {"Het Helpdeskrapport is niet opgeslagen voor verzending."}},
        {(locked / "Case.zip").string(),
         false,
         {"Er is een fout opgetreden bij het maken van het ZIP-bestand.",
          "Het Helpdeskrapport is niet opgeslagen voor verzending."}},
        {(root() / "Case.zip").string(), true, {"Het Helpdeskrapport is opgeslagen voor verzending."}},
    };
    for (const auto& s : steps) {
        messages.clear();
        // The answer is set before Finish, because the dialog opens inside that call.
        dsk::SetNextFileAnswer(s.answer);
        EXPECT_EQ(Finish(f), s.saved) << (s.answer ? *s.answer : "cancel");
        EXPECT_EQ(messages, s.messages) << (s.answer ? *s.answer : "cancel");
    }
    // The failed attempt has not replaced the file that stands in the place of the folder.
    EXPECT_EQ(testsupport::read_text(locked), "a file");
    std::vector<plat::zip::Entry> entries;
    ASSERT_TRUE(plat::zip::read_archive_file((root() / "Case.zip").string(), entries));
    // Nothing was attached, so the archive holds just the report's own two files.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "CASE.INI");
    EXPECT_EQ(entries[1].name, "CASE.RTF");
    Close(f);
}

// Attachments from folders and with names outside ASCII or with blanks, chosen in the file
// dialog, and the report saved into such folders: every file reaches CASE.ZIP byte for
// byte. A file that cannot be copied is named, and the report is then not called saved.
TEST_F(ProblemSolver, NamesOutsideAsciiReachCaseZipWholeOrAreNamed)
{
    // The names are written as UTF-8 bytes: two folders with letters outside ASCII and one with a
    // blank.
    const fs::path cafe = root() / "caf\xC3\xA9", aero = root() / "\xC3\x86r\xC3\xB8", spaced = root() / "met spatie";
    const std::vector<fs::path> files = {cafe / "scherm \xC3\xA9\xC3\xA9n.txt", aero / "foto \xC3\x86.bmp",
                                         spaced / "log bestand.txt"};
    // The contents differ in text and length, 8, 2008 and 4008 bytes, so files that are swapped or
    // cut short are noticed.
    for (std::size_t i = 0; i < files.size(); ++i)
        testsupport::write_text(files[i], "inhoud " + std::to_string(i) + std::string(2000 * i, 'x'));
    svc::TfrmProblemSolver* f = ToReportPage(&svc::TfrmProblemSolver::optContactMail);
    // Goes through the dialog as the report page does: fill it with the present attachments, add
    // the chosen files, take over its list and let the report copy what is new.
    auto attach = [&](const std::vector<fs::path>& chosen) {
        auto* d = new svc::TfrmHelpdeskFiles(&dsk::Application());
        for (const std::string& a : f->Report()->Attachments())
            d->AddFile(a);
        d->Show();
        for (const fs::path& p : chosen) {
            // One answer for one click: each press of the add button opens the file dialog once.
            dsk::SetNextFileAnswer(p.string());
            dsk::SendClick(d->btnListAdd);
        }
        // Copied before the next line overwrites the list, since SetAttachments needs to know the
        // former state.
        const std::vector<std::string> before = f->Report()->Attachments();
        f->Report()->Attachments() = d->Paths(); // OK, as EditAttachments does
        d->Hide();
        // The paths have been copied into the report by now, so the dialog may go.
        dsk::TObject::Free(d);
        f->Report()->SetAttachments(before);
    };
    messages.clear();
    attach(files);
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(f->Report()->Attachments().size(), 3u);
    const fs::path folder = f->Report()->Folder();
    // Two targets have no extension and one has, to show that .zip is added only where it is
    // missing.
    for (const fs::path& target : {aero / "Case", spaced / "rapport.zip", cafe / "\xC3\xA9\xC3\xA9n"}) {
        SCOPED_TRACE(target.string());
        messages.clear();
        dsk::SetNextFileAnswer(target.string());
        dsk::SendKey('S', dsk::ssCtrl);
        EXPECT_EQ(messages, std::vector<std::string>{"Het Helpdeskrapport is opgeslagen voor verzending."});
        // The name the archive is expected to get: "Case" becomes "Case.zip", while "rapport.zip"
        // stays as it is.
        const fs::path zip = target.extension().empty() ? fs::path(target.string() + ".zip") : target;
        std::vector<plat::zip::Entry> entries;
        ASSERT_TRUE(plat::zip::read_archive_file(zip.string(), entries));
        std::vector<std::string> names;
        for (const auto& e : entries) {
            names.push_back(e.name);
            EXPECT_EQ(e.data, testsupport::read_text(folder / e.name)) << e.name;
        }
        // Sorted to match FilesIn. This test asks which files are packed, not in which order.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, FilesIn(folder));
        // CASE.INI, CASE.RTF and the three attachments.
        EXPECT_EQ(names.size(), 5u);
        for (const fs::path& a : files)
            EXPECT_EQ(testsupport::read_text(folder / a.filename()), testsupport::read_text(a));
        // Lets a separate program test the archive; exit status 0 means that it found no error.
        // The quotes keep a path with a blank together as one argument.
        EXPECT_EQ(std::system(("unzip -tqq '" + zip.string() + "'").c_str()), 0);
    }

    // A file gone before it could be copied: named when it is not copied, named again when
    // the report is saved, and the report is not called saved.
    const fs::path gone = aero / "weg \xC3\xA9.txt";
    // The file has to exist while it is chosen in the dialog; it is removed only after the dialog
    // is gone.
    testsupport::write_text(gone, "weg");
    auto* d = new svc::TfrmHelpdeskFiles(&dsk::Application());
    d->Show();
    dsk::SetNextFileAnswer(gone.string());
    dsk::SendClick(d->btnListAdd);
    d->Hide();
    dsk::TObject::Free(d);
    fs::remove(gone);
    const std::vector<std::string> before = f->Report()->Attachments();
    // Puts the path into the list by hand now that the file no longer exists, so that the copying
    // in SetAttachments must fail.
    f->Report()->Attachments().push_back(gone.string());
    messages.clear();
    f->Report()->SetAttachments(before);
    // Just one message: the three earlier attachments are in the old list as well and are not
    // complained about. The file is named without its folder.
    EXPECT_EQ(messages, std::vector<std::string>{"Bijlage weg \xC3\xA9.txt kon niet worden gekopieerd."});
    messages.clear();
    dsk::SetNextFileAnswer((cafe / "niet").string());
    dsk::SendKey('S', dsk::ssCtrl);
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "De bijlage weg \xC3\xA9.txt kan niet gelezen worden en is niet in het servicerapport opgenomen.",
                  "Het Helpdeskrapport is niet opgeslagen voor verzending."}));
    // No archive is left behind that lacks an attachment; .zip is checked because the target was
    // given without an extension.
    EXPECT_FALSE(fs::exists(cafe / "niet.zip"));
    EXPECT_EQ(f->PackingFailure(), 5);
    Close(f);
}

// With the printing option Finish makes a print job instead of a file or a mail. The job arrives
// as a PDF, whose text is read back.
TEST_F(ProblemSolver, LetterAndTelephonePrintTheReport)
{
    testsupport::ScopedEnv env;
    // Sends print jobs to a folder of this test. The folder is not made here, and FilesIn would
    // give an empty list if no job arrived.
    env.set("RUZI_PRINT_DIR", (root() / "printed").string().c_str());
    svc::TfrmProblemSolver* f = ToReportPage(&svc::TfrmProblemSolver::optContactFax);
    EXPECT_EQ(f->lblReport1->Caption(), "Controleer of de printer aan staat.");
    dsk::SetNextPrintAnswer(1);
    EXPECT_TRUE(Finish(f));
    const std::vector<std::string> jobs = FilesIn(root() / "printed");
    // The name of the job is not known beforehand, so the folder must hold exactly one file, which
    // is then read.
    ASSERT_EQ(jobs.size(), 1u);
    // The dash makes pdftotext write to standard output. If the program cannot run, the text is
    // empty and the checks below fail.
    const std::string text = RunOutput("pdftotext '" + (root() / "printed" / jobs[0]).string() + "' -");
    EXPECT_NE(text.find("Servicerapport"), std::string::npos) << text;
    // The same reference that a mailed report carries as its subject.
    EXPECT_NE(text.find("1234AB12Jan"), std::string::npos) << text;
    Close(f);
}

// Pages chosen in the print dialog that the report does not have print nothing: the person
// is told so, and the report stays unprinted, so Finish still prints it.
TEST_F(ProblemSolver, APageRangeOutsideTheReportPrintsNothingAndSaysSo)
{
    testsupport::ScopedEnv env;
    env.set("RUZI_PRINT_DIR", nullptr);
    svc::TfrmProblemSolver* f = ToReportPage(&svc::TfrmProblemSolver::optContactFax);
    const fs::path outside = root() / "dialog" / "pages 5-6.pdf", whole = root() / "dialog" / "all.pdf";
    // Made beforehand, so that a missing folder cannot be the reason why no file appears.
    fs::create_directories(outside.parent_path());
    dsk::PrintToFileChoice pages;
    pages.fromPage = 5;
    pages.toPage = 6;
    dsk::ChoosePrintToFile(outside.string(), pages);
    dsk::SetNextPrintAnswer(1);
    dsk::SendClick(f->btnPrint);
    EXPECT_FALSE(fs::exists(outside));
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the text. The rest of the sentence is left open.
    EXPECT_EQ(messages[0].rfind("Er is niets afgedrukt: de gekozen pagina's (5-6) komen niet voor in het document, "
                                "dat ",
                                0),
              0u)
        << messages[0];
    messages.clear();

    // No page choice is given this time, so the whole report is printed.
    dsk::ChoosePrintToFile(whole.string());
    dsk::SetNextPrintAnswer(1);
    // The attempt that printed nothing has not marked the report as printed; otherwise Finish
    // would close without making the file checked below.
    EXPECT_TRUE(Finish(f));
    dsk::ChoosePrintToFile("");
    EXPECT_TRUE(fs::exists(whole));
    EXPECT_TRUE(messages.empty());
    Close(f);
}

// A report folder exists as soon as the report page has been reached. Cancelling there keeps it as
// a stored report, while going back to the personal data and cancelling removes it.
TEST_F(ProblemSolver, CancellingBeforeTheReportPageDeletesTheNewReport)
{
    for (bool onReportPage : {false, true}) {
        svc::TfrmProblemSolver* f = ToReportPage();
        // Kept before the cancelling, because the folder is looked at after it.
        const fs::path folder(f->Report()->Folder());
        if (!onReportPage) {
            // Two steps back: over tabNotification to the personal data.
            dsk::SendClick(f->BackButton());
            dsk::SendClick(f->BackButton());
            EXPECT_EQ(Page(f), "TabPersonalInfo");
        }
        dsk::SendClick(f->CancelButton());
        // Cancel only sets the result here; the form is freed by Close at the end of the pass.
        EXPECT_EQ(f->ModalResult(), dsk::mrCancel);
        EXPECT_EQ(fs::exists(folder), onReportPage) << onReportPage;
        if (onReportPage) {
            EXPECT_TRUE(fs::exists(folder / "CASE.INI"));
        }
        Close(f);
    }
}

// All numbers from 01 to 99 are taken, so a new report has to take over an existing folder: the
// one changed longest ago, emptied first.
TEST_F(ProblemSolver, TheHundredthReportReusesTheOldestFolder)
{
    const fs::path product = program() / "Reports" / "Velorne Racer";
    const auto now = fs::file_time_type::clock::now();
    for (int n = 1; n <= 99; ++n) {
        const fs::path d = product / ("Report" + svc::PadNumber(n, 2, '0'));
        fs::create_directories(d);
        testsupport::write_text(d / "CASE.INI", "old");
        // Set after CASE.INI is written, because creating a file in a folder renews the folder's
        // own time. Report01 becomes 99 hours old and Report99 one hour, but Report37 gets 500
        // hours. The oldest is thus neither the first nor the last number.
        fs::last_write_time(d, now - std::chrono::hours(n == 37 ? 500 : 100 - n));
    }
    fs::create_directories(product / "Mine");
    // Far older than Report37, but not named like a report, so it must not be chosen.
    fs::last_write_time(product / "Mine", now - std::chrono::hours(9000));
    svc::TfrmProblemSolver* f = Open();
    EXPECT_EQ(f->CreateReportFolder(), "Reports\\Velorne Racer\\Report37");
    // The old CASE.INI is gone, so nothing of the former report mixes with the new one.
    EXPECT_TRUE(FilesIn(product / "Report37").empty());
    EXPECT_TRUE(fs::exists(product / "Mine"));
    // The 99 report folders and Mine: no folder was added and none removed.
    EXPECT_EQ(FilesIn(product).size(), 100u);
    Close(f);
    // A name from outside stays one folder inside Reports.
    f = Open();
    f->cboServiceItems->AddServiceItem(svc::TAddedApplication::CreateNamed("..\\..\\x"));
    f->cboServiceItems->SetItemIndex(f->cboServiceItems->IndexOf(std::string("..\\..\\x (") + "???" + ")"));
    // Each backslash of the name becomes an underscore, so ..\..\x turns into the single folder
    // name .._.._x and no longer leads upwards.
    EXPECT_EQ(f->CreateReportFolder(), "Reports\\.._.._x\\Report01");
    EXPECT_TRUE(fs::is_directory(program() / "Reports" / ".._.._x" / "Report01"));
    Close(f);
}

// A stored report opens directly on the report page with its product fixed. It can be searched and
// printed, and Finish closes it without sending or saving anything.
TEST_F(ProblemSolver, AStoredReportShowsOnlyItsPageToSearchPrintAndAttach)
{
    // The product's own stored report, with one attachment.
    const fs::path folder = ReportFolder();
    svc::TfrmProblemSolver* f =
        Open(svc::THelpdeskReport::Create("Reports\\Velorne Racer\\Report01", discovered("Velorne Racer")));
    EXPECT_EQ(Page(f), "TabHelpdeskReport");
    EXPECT_EQ(f->lblReport1->Caption(), "");
    EXPECT_FALSE(f->cboServiceItems->Enabled());
    EXPECT_EQ(f->memoProblemDescription->Lines(),
              (std::vector<std::string>{"Het spel start niet na de installatie.", "Het scherm blijft zwart."}));
    // The size is worked out from the file itself, so the expected caption follows the product
    // copy.
    EXPECT_EQ(f->btnOpenAppendix->Caption(),
              "1 Bijlage (" + std::to_string(svc::FileSizeKB((folder / "Foutmelding.txt").string())) + " Kb)...");
    // The expected value is true for every page but the online update page, which follows the
    // Internet check box.
    for (int i = 0; i < f->pageProblemSolver->PageCount(); ++i)
        EXPECT_EQ(f->pageProblemSolver->Page(i)->Enabled(),
                  f->pageProblemSolver->Page(i) != f->TabOnlineupdate || f->chkIntroInternet->Checked())
            << "entering the report page enables the pages: " << i;
    Shot(f);
    EXPECT_NE(f->memoReportView->TextUtf8().find("Probleemomschrijving"), std::string::npos);

    // Search: found text is selected; a missing text is told.
    f->cboSearch->SetFocus();
    f->cboSearch->SetText("Probleem");
    dsk::SendKey('F', dsk::ssCtrl);
    // "Probleem" has eight letters; the selection covers only these, also where they begin a
    // longer word.
    EXPECT_EQ(f->memoReportView->SelLength(), 8);
    EXPECT_EQ(f->memoReportView->TextRangeUtf8(f->memoReportView->SelStart(), f->memoReportView->SelStart() + 8),
              "Probleem");
    messages.clear();
    f->cboSearch->SetText("xyz");
    // The button starts the same search as Ctrl+F, this time for a text that the report does not
    // hold.
    dsk::SendClick(f->btnSearch);
    EXPECT_EQ(messages, std::vector<std::string>{"Zoektekst 'xyz' is niet gevonden."});

    // Ctrl+P prints one job.
    testsupport::ScopedEnv env;
    env.set("RUZI_PRINT_DIR", (root() / "printed").string().c_str());
    dsk::SetNextPrintAnswer(1);
    dsk::SendKey('P', dsk::ssCtrl);
    EXPECT_EQ(FilesIn(root() / "printed").size(), 1u);

    // A stored report is not handed over again on Finish.
    messages.clear();
    EXPECT_TRUE(Finish(f));
    EXPECT_TRUE(messages.empty());
    Close(f);
}

TEST_F(ProblemSolver, AStoredReportKeepsItsPersonWhenOpenedPrintedAndLeft)
{
    // The stored report names its person; this machine's registry holds another one (or
    // none): leaving the report, by Close or Finish, after printing it or not, keeps the
    // person the report was written for.
    const fs::path ini = ReportFolder() / "CASE.INI";
    // Reads the Relatie section from the file anew on each call, as key=value lines in the order
    // found. Comparing two results shows changed, added, removed and reordered keys alike.
    auto relation = [&] {
        std::vector<std::string> lines;
        for (const std::string& key : plat::get_private_profile_keys("Relatie", ini.string().c_str()))
            lines.push_back(key + "=" +
                            plat::get_private_profile_string("Relatie", key.c_str(), "", ini.string().c_str()));
        return lines;
    };
    const std::vector<std::string> stored = relation();
    // Without this, two empty lists would be equal and the comparisons below would prove nothing.
    ASSERT_FALSE(stored.empty());
    testsupport::ScopedEnv env;
    env.set("RUZI_PRINT_DIR", (root() / "printed").string().c_str());
    // The order matters: the registry is shared by the passes and the other person is never
    // removed, so the cases without a registered person must come first. Each of the three choices
    // occurs both ways.
    const struct {
        bool registeredPerson, print, finish;
    } cases[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, true}};
    for (const auto& c : cases) {
        if (c.registeredPerson) {
            plat::reg::Registry reg(plat::reg::Root::LocalMachine);
            ASSERT_TRUE(reg.OpenKey(svc::kRegistrationKey, true));
            reg.WriteString("LastName", "Anders");
            reg.WriteString("City", "Elders");
        }
        svc::TfrmProblemSolver* f =
            Open(svc::THelpdeskReport::Create("Reports\\Velorne Racer\\Report01", discovered("Velorne Racer")));
        if (c.print) {
            dsk::SetNextPrintAnswer(1);
            dsk::SendKey('P', dsk::ssCtrl);
        }
        if (c.finish)
            EXPECT_TRUE(Finish(f));
        else
            dsk::SendClick(f->CancelButton());
        Close(f);
        // Compared after the form is freed, so that anything written while leaving or closing is
        // seen too.
        EXPECT_EQ(relation(), stored) << (c.registeredPerson ? "another person registered" : "no person registered")
                                      << (c.print ? ", printed" : "") << (c.finish ? ", finished" : ", closed");
    }
}

// Attachments are copied into the report folder next to CASE.INI and CASE.RTF, so their names may
// clash neither with those nor with each other. Refused files simply do not enter the list.
TEST_F(ProblemSolver, TheAttachmentDialogRefusesTheReportsOwnFileNames)
{
    // Written in small letters, so the name must be refused without regard to case.
    testsupport::write_text(root() / "other" / "case.rtf", "x");
    testsupport::write_text(root() / "photo.bmp", std::string(3000, 'p'));
    // Another file with the same name from another folder. Both would end up under one name in the
    // report folder, so the first one stays.
    testsupport::write_text(root() / "second" / "photo.bmp", "y");
    auto* d = new svc::TfrmHelpdeskFiles(&dsk::Application());
    d->Show();
    EXPECT_EQ(d->Caption(), "Bijlagen");
    EXPECT_EQ(d->lstFiles->Column(0).Caption, "Naam");
    EXPECT_EQ(d->lstFiles->Column(1).Caption, "Grootte");
    EXPECT_TRUE(d->btnListAdd->Focused());
    for (const fs::path& p : {root() / "other" / "case.rtf", root() / "photo.bmp", root() / "second" / "photo.bmp"}) {
        dsk::SetNextFileAnswer(p.string());
        dsk::SendClick(d->btnListAdd);
    }
    ASSERT_EQ(d->lstFiles->ItemCount(), 1);
    EXPECT_EQ(d->lstFiles->ItemCaption(0), "photo.bmp");
    // 3000 bytes is a little less than three times 1024 and shows as 3.
    EXPECT_EQ(d->lstFiles->ItemSubItem(0), "3 kB");
    EXPECT_EQ(d->Paths(), std::vector<std::string>{(root() / "photo.bmp").string()});
    // The delete button works on the selected row: it is enabled by the selection and disabled
    // again when the list is empty.
    d->lstFiles->SetSelected(0);
    EXPECT_TRUE(d->btnListDelete->Enabled());
    dsk::SendClick(d->btnListDelete);
    EXPECT_EQ(d->lstFiles->ItemCount(), 0);
    EXPECT_FALSE(d->btnListDelete->Enabled());
    d->Hide();
    dsk::TObject::Free(d);

    // The report page's button counts what is attached to a stored report.
    svc::TfrmProblemSolver* f = ToReportPage();
    std::vector<std::string> before = f->Report()->Attachments();
    f->Report()->Attachments().push_back((root() / "photo.bmp").string());
    f->Report()->SetAttachments(before);
    // Cancelling on the report page keeps the report with its attachment, so it can be opened as a
    // stored one below.
    dsk::SendClick(f->CancelButton());
    Close(f);
    f = Open(svc::THelpdeskReport::Create("Reports\\Velorne Racer\\Report02", discovered("Velorne Racer")));
    EXPECT_EQ(f->btnOpenAppendix->Caption(), "1 Bijlage (3 Kb)...");
    Close(f);
}

// The OK button follows the text at each change, in both directions, so an empty name cannot be
// confirmed.
TEST_F(ProblemSolver, TheUnknownProgramDialogNeedsAName)
{
    auto* d = new svc::TfrmUnknownApp(&dsk::Application());
    d->Show();
    EXPECT_EQ(d->Caption(), "Probleemoplosser");
    EXPECT_FALSE(d->btnOk->Enabled());
    Type(d->txtAppName, "Foo");
    EXPECT_TRUE(d->btnOk->Enabled());
    Type(d->txtAppName, "");
    EXPECT_FALSE(d->btnOk->Enabled());
    d->Hide();
    dsk::TObject::Free(d);
}

// mrAbort is neither finishing nor cancelling, the two ways the wizard knows. The close handler is
// called as in Finish, which cannot be used here because it sets mrOk itself.
TEST_F(ProblemSolver, AnUnknownClosingIsReported)
{
    svc::TfrmProblemSolver* f = Open();
    f->SetModalResult(dsk::mrAbort);
    dsk::TCloseAction action = dsk::caHide;
    dsk::Application().Guard([&] { f->OnClose(f, action); });
    f->SetModalResult(dsk::mrNone);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Onjuiste afsluiting van de Probleemoplosser."), std::string::npos) << messages[0];
    Close(f);
}

TEST_F(ProblemSolver, HelpShowsTheTopicOfEachPage)
{
    std::vector<std::string> transcript;
    // Keeps only the lines that begin with "help ". The function refers to the local list, so it
    // is taken away again before the test ends.
    dsk::SetTranscript([&](const std::string& line) {
        if (line.rfind("help ", 0) == 0)
            transcript.push_back(line);
    });
    svc::TfrmProblemSolver* f = Open();
    // The pages in the order in which Next reaches them with Internet on, each with the name of
    // its help topic.
    const std::vector<std::pair<std::string, const char*>> pages = {
        {"TabIntro", "hh_ProblemSolver"},
        {"TabDocumentation", "hb_Doc"},
        {"TabOnlineupdate", "hh_Update"},
        {"TabContactHelpdesk", "hh_HelpdeskContact"},
        {"TabProblemDescription", "hh_Problem"},
        {"TabTechInfo", "hh_ViewSettings"},
        {"TabPersonalInfo", "hh_Personal"},
        {"tabNotification", "hh_Personal"}, // keeps the topic before it
        {"TabHelpdeskReport", "hh_SendHelpdeskReport"},
    };
    for (const auto& [page, topic] : pages) {
        // Ends the test when the walk is out of step, as all later pages would then be compared
        // with the wrong topic.
        ASSERT_EQ(Page(f), page);
        transcript.clear();
        dsk::SendClick(f->HelpButton());
        EXPECT_EQ(transcript, std::vector<std::string>{"help " + std::to_string(svc::HelpContextOf(topic))}) << page;
        EXPECT_EQ(f->HelpContext, svc::HelpContextOf(topic)) << page;
        // This page and the personal data page do not let go without their data. It is filled in
        // after the help check, so the topic is tested on the page as it opens.
        if (page == "TabProblemDescription")
            Type(f->memoProblemDescription, "Het spel start niet.");
        if (page == "TabPersonalInfo")
            FillPerson(f, Person());
        // On the last page the same button finishes the wizard, so it is not pressed there.
        if (page != "TabHelpdeskReport")
            Next(f);
    }
    dsk::SetTranscript(nullptr);
    Close(f);
}

TEST_F(ProblemSolver, TheReportPageKeysReachItsButtons)
{
    // Without Internet the e-mail button is hidden and Ctrl+E does nothing; Ctrl+S saves.
    SetUser("smtp.invalid", false);
    // No option is given, so the preset without Internet applies, the one that saves to a file.
    // The last part of this test builds on that.
    svc::TfrmProblemSolver* f = ToReportPage();
    EXPECT_FALSE(f->btnEMail->Visible());
    // The search list holds the chosen sections; choosing one finds it in the report.
    ASSERT_EQ(f->cboSearch->ItemCount(), 13);
    EXPECT_EQ(f->cboSearch->ItemIndex(), 0);
    f->cboSearch->SetFocus();
    // Moves the choice from entry 0 to entry 1, which starts the search without a click on the
    // button.
    dsk::SendKey(dsk::VK_DOWN);
    const std::string chosen = f->cboSearch->Item(1);
    EXPECT_EQ(f->memoReportView->TextRangeUtf8(f->memoReportView->SelStart(),
                                               f->memoReportView->SelStart() + f->memoReportView->SelLength()),
              chosen);
    // After a choice from the list the focus moves on to the report, where the found text is
    // selected.
    EXPECT_TRUE(f->memoReportView->Focused());
    messages.clear();
    dsk::SendKey('E', dsk::ssCtrl);
    EXPECT_TRUE(messages.empty()) << messages.front();
    dsk::SetNextFileAnswer((root() / "Case.zip").string());
    dsk::SendKey('S', dsk::ssCtrl);
    EXPECT_EQ(messages, std::vector<std::string>{"Het Helpdeskrapport is opgeslagen voor verzending."});
    EXPECT_TRUE(fs::exists(root() / "Case.zip"));
    // Saved already: Finish with the diskette option closes without asking again.
    messages.clear();
    // If Finish did open the file dialog, this would cancel it, and the result would be false with
    // a message. Both checks below therefore show that it was not opened.
    dsk::SetNextFileAnswer(std::nullopt);
    EXPECT_TRUE(Finish(f));
    EXPECT_TRUE(messages.empty()) << messages.front();
    Close(f);
}

// Closes the circle with the service list: a report left on its own page must be found again among
// the product's services.
TEST_F(ProblemSolver, AReportCancelledOnItsPageIsOfferedAsStoredReport)
{
    svc::TfrmProblemSolver* f = ToReportPage();
    // A copy, since the form is freed before the folder is compared.
    const std::string folder = f->Report()->Folder();
    dsk::SendClick(f->CancelButton());
    Close(f);
    svc::TServiceCollectorRef collector(new svc::TServiceCollector());
    std::vector<svc::TServiceRef> found;
    collector->CollectServices(discovered("Velorne Racer"), found);
    // Counts only reports with exactly this folder, each match adding 1. The product's own
    // Report01 does not count, and 1 also excludes that the new report is offered twice.
    int reports = 0;
    for (const svc::TServiceRef& s : found)
        if (auto* r = dynamic_cast<svc::THelpdeskReportService*>(s.get()))
            reports += fs::path(r->Report()->Folder()) == fs::path(folder);
    EXPECT_EQ(reports, 1);
}

} // namespace
