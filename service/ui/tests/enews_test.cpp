// The newsletter and address-change forms against the loopback HTTP server (the web
// script) and the loopback SMTP sink (the address-change mailbox): the requests the server
// received, the mails the sink received, the messages shown, the registry afterwards and
// the printed form.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/oacontrols.hpp"
#include "desktop/quorbuttons.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/richedit.hpp"
#include "plat/registry.hpp"
#include "runfolder.hpp"
#include "service/downloadform.hpp"
#include "service/enews.hpp"
#include "service/shared.hpp"
#include "support.hpp"
#include "testsupport/httpserver.hpp"
#include "testsupport/scoped_env.hpp"
#include "testsupport/smtpsink.hpp"

namespace fs = std::filesystem;

namespace {

// Runs the command through the shell and gathers its standard output in blocks until a read
// returns nothing. When popen fails the result is an empty string, and the exit status is not
// passed on, so a caller notices a failed command only by the text it misses.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The script is a plain file under the served folder: whatever site/cgi-bin/enews holds is the
// reply, and the server records each request with its query. The forms find the server through the
// ScriptURL value, so a test can drive a form as a user would and then compare what arrived.
class ScriptForms : public servicestest::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        fs::create_directories(root() / "site");
        // The server comes before the registry value because ScriptURL is built from the address
        // the running server gives.
        server = std::make_unique<testsupport::HttpServer>((root() / "site").string());
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quorvani\\Shared\\NL", true));
        reg.WriteString("ScriptURL", server->url("/cgi-bin/enews"));
        // Every test starts with a script that accepts; a test that needs another answer
        // overwrites the file before it clicks.
        Reply("[e-nieuws]\r\ngeslaagd=1\r\n");
    }
    // The server goes first and the base fixture last, the reverse of SetUp.
    void TearDown() override
    {
        server.reset();
        ServicesTest::TearDown();
    }
    // Takes effect on the next request, also while the server is running; the table test changes
    // the answer between its rows this way.
    void Reply(const std::string& text) { servicestest::write_file(root() / "site/cgi-bin/enews", text); }
    // The registered user as the registry holds it.
    void StoreUser(const std::vector<std::pair<std::string, std::string>>& values)
    {
        // Only the named values are written and the others in the key stay as they are, so a test
        // can change one field of a record that SetUp stored. A failing ASSERT leaves just this
        // helper, not the test that called it.
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(std::string("\\") + svc::kRegistrationKey, true));
        for (const auto& [name, value] : values)
            reg.WriteString(name, value);
    }
    std::string Stored(const std::string& name)
    {
        plat::reg::reload();
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (!reg.OpenKey(std::string("\\") + svc::kRegistrationKey, false) || !reg.ValueExists(name))
            return "<none>";
        return reg.ReadString(name);
    }
    // Path and query of each request in the order of the server's list. Comparing the whole vector
    // also checks the number of requests, so one sent twice fails the test.
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> out;
        for (const auto& r : server->requests())
            out.push_back(r.target);
        return out;
    }
    // The pending messages are handled before the form is returned, so the test meets it as shown.
    // The test frees the form itself at its end.
    template <typename F>
    F* Open()
    {
        auto* f = new F(&dsk::Application());
        f->Show();
        dsk::Application().ProcessMessages();
        return f;
    }
    // Replaces the whole text at once instead of sending keys. The focus moves here first, so the
    // field filled before this one loses it; after the last field the tests move the focus on
    // themselves.
    static void Type(dsk::TWinControl* edit, const std::string& text)
    {
        edit->SetFocus();
        edit->SetText(text);
    }
    // The picture is for looking at only: nothing compares it, and a failed save does not fail the
    // test.
    static void Shot(dsk::TControl* c, const std::string& name)
    {
        c->Grab().SavePng((servicestest::kRunFolder / name).string());
    }

    std::unique_ptr<testsupport::HttpServer> server;
};

// The part of the query that names the six ticked categories, in the order of the form's
// chkCategories. It is sent when subscribing and is absent when the user unsubscribes.
const char* const kAllCategories = "BusinessSoftware=1&PersonalSoftware=1&HobbySoftware=1&CourseSoftware=1&"
                                   "GamesSoftware=1&KidsSoftware=1";

TEST_F(ScriptForms, ENewsSendsTheEncodedQueryAndWritesTheUser)
{
    // Both values hold characters that would break a query if sent as they are: "Jan & Zn" must
    // become Jan+%26+Zn, as a bare & would end the Name parameter, and the # typed below must
    // become %23, as it would otherwise start a fragment.
    StoreUser({{"LastName", "Jan & Zn"}, {"E-mail", "jan de vries@example.com"}});
    auto* f = Open<svc::TfrmENews>();
    EXPECT_EQ(f->Caption(), "Quorvani E-Nieuws");
    EXPECT_TRUE(f->optSubscript->Checked());
    EXPECT_EQ(f->txtLastName->Text(), "Jan & Zn");
    EXPECT_EQ(f->lblEmail->Caption(), "&E-mail");
    Shot(f, "enews_form.png");
    Type(f->txtEmail, "jan#2@example.com");
    // The request dialog shows its text under the hourglass while the request runs.
    std::string during;
    // The hook is called for any download form, hence the cast, and only its first call for this
    // dialog is kept. It holds references to locals of this test, so it has to be taken out again
    // before they go.
    svc::SetDownloadIdleHook([&](svc::TDownloadForm* d) {
        auto* dialog = dynamic_cast<svc::TfrmEnewsDownload*>(d);
        if (dialog && during.empty())
            during =
                dialog->Caption() + " | " + dialog->lblText->Caption() + " | " + std::to_string(dsk::Screen().Cursor());
    });
    // Taken before the click to show that the hourglass seen by the hook is put back afterwards.
    const auto cursorBefore = dsk::Screen().Cursor();
    dsk::SendClick(f->btnSend);
    svc::SetDownloadIdleHook(nullptr);
    EXPECT_EQ(during, "Versturen e-nieuws | Uw gegevens worden verstuurd. | " + std::to_string(dsk::crHourGlass));
    EXPECT_EQ(dsk::Screen().Cursor(), cursorBefore);
    EXPECT_EQ(f->ModalResult(), dsk::mrOk);
    EXPECT_EQ(messages, std::vector<std::string>{"Uw opdracht is verwerkt."});
    // EmailOld is the address from the registry and EmailNew the one in the field, so the script
    // can tell which entry to change. The query carries the version as 1.1, the User-Agent header
    // below as 1.1.0.0.
    EXPECT_EQ(Targets(), std::vector<std::string>{
                             std::string("/cgi-bin/enews?Action=abonneren&Name=Jan+%26+Zn&EmailOld=jan+de+vries%40"
                                         "example.com&EmailNew=jan%232%40example.com&") +
                             kAllCategories + "&Id=QuorService&Version=1.1&Language=NL"});
    EXPECT_EQ(server->requests()[0].headers.at("user-agent"), "Quorvani Service 1.1.0.0");
    EXPECT_EQ(Stored("E-mail"), "jan#2@example.com");
    EXPECT_FALSE(fs::exists(svc::ScriptReplyFile()));
    dsk::TObject::Free(f);
}

// Whatever the reply, the categories are written first and the reply file goes.
TEST_F(ScriptForms, ENewsRepliesByTable)
{
    struct Case {
        const char* what;
        const char* reply; // nullptr: the script is missing (404)
        // Decides which message is expected and whether the new address reaches the registry. The
        // form closes with mrOk either way.
        bool success;
    };
    const Case cases[] = {
        {"success", "[e-nieuws]\r\ngeslaagd=1\r\n", true},
        {"refused", "[e-nieuws]\r\ngeslaagd=0\r\n", false},
        {"no key", "[e-nieuws]\r\nanders=1\r\n", false},
        {"no script", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        StoreUser({{"LastName", "Vries"}, {"E-mail", "oud@example.com"}, {"HobbySoftware", "False"}});
        if (c.reply)
            Reply(c.reply);
        else
            fs::remove(root() / "site/cgi-bin/enews");
        auto* f = Open<svc::TfrmENews>();
        // The boxes follow the order of the category names in the query, so index 2 is
        // HobbySoftware and index 3 CourseSoftware. In the first round the latter has no stored
        // value, which shows that a category starts ticked by default.
        EXPECT_FALSE(f->chkCategories[2]->Checked()) << "the stored category";
        EXPECT_TRUE(f->chkCategories[3]->Checked());
        f->chkCategories[0]->SetChecked(false);
        Type(f->txtEmail, "nieuw@example.com");
        dsk::SendClick(f->btnSend);
        EXPECT_EQ(messages, std::vector<std::string>{c.success ? "Uw opdracht is verwerkt."
                                                               : "Het verzenden van uw opdacht is niet gelukt."});
        EXPECT_EQ(f->ModalResult(), dsk::mrOk);
        // The first value comes from the box cleared above, the second from the record and the
        // third from a box nobody touched.
        EXPECT_EQ(Stored("BusinessSoftware"), "False");
        EXPECT_EQ(Stored("HobbySoftware"), "False");
        EXPECT_EQ(Stored("KidsSoftware"), "True");
        EXPECT_EQ(Stored("E-mail"), c.success ? "nieuw@example.com" : "oud@example.com");
        EXPECT_FALSE(fs::exists(svc::ScriptReplyFile()));
        dsk::TObject::Free(f);
    }
}

// Three attempts on one form: no category, a bad address, then a valid cancellation. A refused
// attempt leaves ModalResult at mrNone, moves the focus to the control at fault and sends nothing,
// so the form can be used again for the next.
TEST_F(ScriptForms, ENewsChecksItsInput)
{
    StoreUser({{"LastName", "Vries"}});
    auto* f = Open<svc::TfrmENews>();
    EXPECT_EQ(f->txtEmail->Text(), "") << "a user without e-mail starts with an empty field";
    // Subscribing needs a category; cancelling does not.
    Type(f->txtEmail, "vries@example.com");
    for (auto* box : f->chkCategories)
        box->SetChecked(false);
    dsk::SendClick(f->btnSend);
    EXPECT_EQ(f->ModalResult(), dsk::mrNone);
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Geef minimaal \xC3\xA9\xC3\xA9n onderwerp aan, waarin u ge\xC3\xAFnteresseerd bent."});
    EXPECT_EQ(dsk::Screen().ActiveForm()->ActiveControl(), f->chkCategories[0]);
    EXPECT_TRUE(Targets().empty());

    messages.clear();
    Type(f->txtEmail, "geen adres");
    // The boxes are all still cleared here, so getting as far as the address check shows that
    // unsubscribing skips the category check.
    f->optUnsubscript->SetChecked(true);
    dsk::SendClick(f->btnSend);
    EXPECT_EQ(messages, std::vector<std::string>{"Geen correct e-mailadres."});
    EXPECT_EQ(f->ActiveControl(), f->txtEmail);

    messages.clear();
    Type(f->txtEmail, "vries@example.com");
    dsk::SendClick(f->btnSend);
    EXPECT_EQ(messages, std::vector<std::string>{"Uw opdracht is verwerkt."});
    // EmailOld is empty because the record holds no address. The list has this one request only,
    // so the two refused attempts never reached the server.
    EXPECT_EQ(Targets(), std::vector<std::string>{"/cgi-bin/enews?Action=annuleren&Name=Vries&EmailOld=&EmailNew=vries%"
                                                  "40example.com&Id=QuorService&Version=1.1&Language=NL"});
    dsk::TObject::Free(f);
}

// Adds a complete stored address and a mail server that the form can reach, so that one click on
// Send can be followed both in the sink and at the script.
class AddressChange : public ScriptForms {
protected:
    void SetUp() override
    {
        ScriptForms::SetUp();
        StoreUser({{"Initials", "J."},
                   {"Prefix", "de"},
                   {"LastName", "Vries"},
                   {"Street", "Oude Laan"},
                   {"HouseNumber", "12"},
                   {"ZipCode", "1234 AB"},
                   {"City", "Oudstad"},
                   {"Country", "Nederland"},
                   {"E-mail", "oud@example.com"},
                   {"Mailserver", sink.server()}});
    }
    // Types the new address into the form.
    void NewAddress(svc::TfrmAddressChange* f)
    {
        // The name fields are left alone, so the new record keeps the stored last name, prefix and
        // initials unless a test types others.
        Type(f->txtNewStreet, "Nieuwe Weg");
        Type(f->txtNewHouseNumber, "7");
        Type(f->txtNewZipCode, "9876 ZY");
        Type(f->txtNewCity, "Nieuwstad");
        f->cboNewCountry->SetFocus();
        // The list holds its names in a single-byte encoding, where \xEB is the e with diaeresis;
        // the mail body carries the same letter as the UTF-8 pair \xC3\xAB.
        f->cboNewCountry->SetItemIndex(f->cboNewCountry->IndexOf("Belgi\xEB"));
        Type(f->txtNewEmail, "nieuw@example.com");
        Type(f->txtNewPhone, "0123-456789");
        // Moves the focus off the phone field, so that the last field typed in has lost it like
        // the ones before.
        f->txtInitials->SetFocus();
    }
    // Splits the first MIME part into lines without their CR. Empty lines at the end are dropped,
    // but those in between stay, as a line's position tells which field it is: "a", "", "b", ""
    // becomes "a", "", "b".
    static std::vector<std::string> BodyLines(const std::string& message)
    {
        std::vector<std::string> lines;
        std::istringstream in(testsupport::mime_parts(message).at(0).body);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }
    // A member, so it exists before SetUp runs and can give its address for the Mailserver value.
    testsupport::SmtpSink sink;
};

TEST_F(AddressChange, SendingMailsTheAddressAndTellsTheScript)
{
    auto* f = Open<svc::TfrmAddressChange>();
    EXPECT_EQ(f->Caption(), "Adreswijziging");
    EXPECT_EQ(f->txtOldStreet->Text(), "Oude Laan");
    EXPECT_EQ(f->txtNewStreet->Text(), "Oude Laan") << "the new record starts as a copy";
    EXPECT_GT(f->cboNewCountry->ItemCount(), 30);
    NewAddress(f);
    Shot(f, "address_change_form.png");
    dsk::SendClick(f->btnSend);
    EXPECT_EQ(messages, std::vector<std::string>{"De adreswijziging is verzonden."});
    EXPECT_EQ(f->ModalResult(), dsk::mrOk);

    const auto mails = sink.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "nieuw@example.com");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{svc::kAddressChangeMailbox});
    // The subject is the old postcode without its space, the old house number, the first three
    // letters of the last name, a space and the last name: 1234AB + 12 + Vri + " Vries".
    EXPECT_EQ(testsupport::decode_header_text(testsupport::mime_header(mails[0].data, "Subject")), "1234AB12Vri Vries");
    // Twelve lines in a fixed order, one value each. The two empty ones keep the later values in
    // their places, and the town comes last, not next to the postcode.
    EXPECT_EQ(BodyLines(mails[0].data),
              (std::vector<std::string>{"Vries", "de", "J.", "Nieuwe Weg", "7", "9876 ZY", "Belgi\xC3\xAB",
                                        "0123-456789", "", "nieuw@example.com", "", "Nieuwstad"}));
    // The script gets the name as last name, prefix and initials, the old address from the
    // registry and the new one from the form.
    EXPECT_EQ(Targets(), std::vector<std::string>{"/cgi-bin/enews?Action=wijzigen&Name=Vries+de+J.&EmailOld=oud%40"
                                                  "example.com&EmailNew=nieuw%40example.com&Id=QuorService&Version=1.1&"
                                                  "Language=NL"});
    EXPECT_EQ(Stored("Street"), "Nieuwe Weg");
    EXPECT_EQ(Stored("City"), "Nieuwstad");
    dsk::TObject::Free(f);
}

TEST_F(AddressChange, TheSubjectTakesTheNewNumberWhenTheOldHasNoPostcode)
{
    // Only the postcode is emptied; the old house number 12 stays stored. The subject still starts
    // with 9876ZY7, so postcode and number change over together and never mix an old with a new
    // one.
    StoreUser({{"ZipCode", ""}});
    auto* f = Open<svc::TfrmAddressChange>();
    NewAddress(f);
    Type(f->txtLastName, "Jansen");
    f->txtInitials->SetFocus();
    dsk::SendClick(f->btnSend);
    const auto mails = sink.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(testsupport::mime_header(mails[0].data, "Subject"), "9876ZY7Jan Jansen");
    dsk::TObject::Free(f);
}

// What stops the sending, by table: nothing is mailed and the script is not asked.
TEST_F(AddressChange, RefusalsKeepTheFormOpenOrSendNothing)
{
    struct Case {
        const char* what;
        // nullptr leaves the stored setting as it is, an empty string clears it.
        const char* mailserver;
        const char* email;
        std::vector<std::string> shown;
        // Name of the control that must have the focus afterwards, or nullptr when the form closes
        // and nothing is checked.
        const char* focused;
        bool open;
    };
    // The cleared mail server of the first row is not put back, so the second row runs without one
    // too. It shows only the message about the address, which means the address is checked first.
    const Case cases[] = {
        {"no mail server",
         "",
         "nieuw@example.com",
         {"Er is geen mail-server ingesteld.", "Het verzenden van de adreswijziging is niet gelukt."},
         nullptr,
         false},
        {"invalid e-mail", nullptr, "nieuw.example.com", {"Geen correct e-mailadres."}, "txtNewEmail", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        if (c.mailserver)
            StoreUser({{"Mailserver", c.mailserver}});
        auto* f = Open<svc::TfrmAddressChange>();
        NewAddress(f);
        Type(f->txtNewEmail, c.email);
        f->txtInitials->SetFocus();
        dsk::SendClick(f->btnSend);
        EXPECT_EQ(messages, c.shown);
        // A missing mail server still closes the form with mrOk; the messages alone tell the user
        // that nothing was sent.
        EXPECT_EQ(f->ModalResult(), c.open ? dsk::mrNone : dsk::mrOk);
        if (c.focused) {
            EXPECT_EQ(f->ActiveControl()->Name(), c.focused);
        }
        EXPECT_TRUE(sink.mails().empty());
        EXPECT_TRUE(Targets().empty());
        dsk::TObject::Free(f);
    }
    // A required field left empty names the field and keeps the form open.
    messages.clear();
    auto* f = Open<svc::TfrmAddressChange>();
    Type(f->txtNewCity, "");
    f->txtInitials->SetFocus();
    dsk::SendClick(f->btnSend);
    EXPECT_EQ(f->ModalResult(), dsk::mrNone);
    ASSERT_EQ(messages.size(), 1u);
    // Only the fixed end of the sentence is compared; the focus check below shows which field was
    // meant.
    EXPECT_NE(messages[0].find("moet ingevuld worden"), std::string::npos) << messages[0];
    EXPECT_EQ(f->ActiveControl(), f->txtNewCity);
    dsk::TObject::Free(f);
}

TEST_F(AddressChange, PrintingMakesOneJobAndThenSendingBothWriteTheRecord)
{
    testsupport::ScopedEnv env;
    env.set("RUZI_PRINT_DIR", (root() / "printed").string().c_str());
    auto* f = Open<svc::TfrmAddressChange>();
    NewAddress(f);
    // The answer stands ready before the click, since the print dialog is answered while the click
    // is handled. 1 prints one copy, 0 cancels.
    dsk::SetNextPrintAnswer(1);
    dsk::SendClick(f->btnPrint);
    EXPECT_EQ(f->ModalResult(), dsk::mrOk);
    EXPECT_TRUE(messages.empty());
    std::vector<fs::path> jobs;
    for (const auto& e : fs::directory_iterator(root() / "printed"))
        jobs.push_back(e.path());
    ASSERT_EQ(jobs.size(), 1u);
    // Needs the pdftotext program, which writes to standard output for "-". Without it the text is
    // empty and each of the searches below fails.
    const std::string text = Output("pdftotext '" + jobs[0].string() + "' -");
    for (const char* seen : {"Adreswijziging", "Stuur of fax dit formulier naar:", svc::kFormCompany,
                             "Oude adresgegevens", "Postcode", "1234 AB", "Oude Laan", "Oudstad", "Nieuwe Weg"})
        EXPECT_NE(text.find(seen), std::string::npos) << seen << " in:\n" << text;
    EXPECT_EQ(Stored("Street"), "Nieuwe Weg");

    // Printing cancelled keeps the form open.
    dsk::SetNextPrintAnswer(0);
    dsk::SendClick(f->btnPrint);
    // The earlier print left mrOk, so mrNone here shows that the second click reset the result.
    EXPECT_EQ(f->ModalResult(), dsk::mrNone);

    // A street that differs from the printed one, so the stored value shows that sending wrote the
    // record again.
    Type(f->txtNewStreet, "Derde Pad");
    f->txtInitials->SetFocus();
    dsk::SendClick(f->btnSend);
    EXPECT_EQ(Stored("Street"), "Derde Pad");
    // One mail after a print, a cancelled print and a send: printing mails nothing.
    EXPECT_EQ(sink.mails().size(), 1u);
    dsk::TObject::Free(f);
}

} // namespace
