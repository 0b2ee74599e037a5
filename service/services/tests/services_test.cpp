// The services a service item offers, what running them starts, and the generated product's
// services.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/formclasses.hpp"
#include "desktop/quorobj.hpp"
#include "desktop/widgets.hpp"
#include "plat/sha256.hpp"
#include "service/apphelp.hpp"
#include "service/browser.hpp"
#include "service/report.hpp"
#include "support.hpp"

namespace fs = std::filesystem;
using servicestest::ServicesTest;

namespace {

// The order counts as well, since the tests compare whole lists.
const std::vector<std::string> kGeneralServices = {"Online Service Center", "Online Update",  "Quorvani Online",
                                                   "Online Shop",           "Adreswijziging", "Quorvani E-Nieuws"};

// A stand-in problem solver: takes the report it is given and closes when shown.
class ReportForm : public dsk::TForm, public svc::IReportReceiver {
public:
    explicit ReportForm(dsk::TComponent* owner) : dsk::TForm(owner)
    {
        // Setting the result as soon as the form shows ends its modal run, so Execute returns
        // without anyone at the screen.
        OnShow = [this](dsk::TObject*) { SetModalResult(dsk::mrOk); };
    }
    // As the problem solver: what it was handed goes in its clean-up before it is deleted.
    void BeforeDestroy() override
    {
        if (report)
            dsk::TObject::Free(report);
        report = nullptr;
        cleanedUp = true;
        dsk::TForm::BeforeDestroy();
    }
    // The form owns the report from here on. The folder is copied at once, because the report is
    // gone by the time the test looks.
    void SetReport(svc::THelpdeskReport* r) override
    {
        report = r;
        received = r->Folder();
    }
    svc::THelpdeskReport* report = nullptr;
    // Static, like the flag below, because the form no longer exists when the test reads them.
    static inline std::string received;
    static inline bool cleanedUp = false;
};

} // namespace

// The list is asked for again after each change: it must follow the products and the browser as
// they are at that moment.
TEST_F(ServicesTest, TheGeneralItemsServicesFollowTheProductsAndTheBrowser)
{
    svc::TGeneralServiceItem* general = svc::GeneralServiceItem();
    EXPECT_EQ(service_names(general), kGeneralServices);

    // One product is enough to put the problem solver at the head of the general list.
    product("Velorne Racer");
    std::vector<std::string> withProduct = {"Probleemoplosser"};
    withProduct.insert(withProduct.end(), kGeneralServices.begin(), kGeneralServices.end());
    EXPECT_EQ(service_names(general), withProduct);

    // Without a browser the three web services go.
    set_classes({});
    // The service center, Quorvani Online and the shop are gone. Online Update and the two
    // services about address and news do not depend on a browser.
    EXPECT_EQ(service_names(general),
              (std::vector<std::string>{"Probleemoplosser", "Online Update", "Adreswijziging", "Quorvani E-Nieuws"}));
}

TEST_F(ServicesTest, EveryServiceCarriesItsPictureHelpAndDescription)
{
    auto* game = discovered("Velorne Racer");
    ASSERT_NE(game, nullptr);
    // Called for its effect: it leaves the service objects of the item in services.
    service_names(game);
    // Copied before the next call, which fills services with those of the general item.
    std::vector<svc::TServiceRef> all = services;
    service_names(svc::GeneralServiceItem());
    all.insert(all.end(), services.begin(), services.end());
    const struct {
        // The names are compared in full, so "Online Update" does not match "Online Update Velorne
        // Racer". The problem solver is offered by both items; the search takes the first, which
        // is the game's.
        const char* name;
        int image;
        const char* topic;
        // The texts use one byte per character: \xEB is an e with diaeresis, not UTF-8.
        const char* description;
    } cases[] = {
        {"Probleemoplosser", 0, "hh_ProblemSolver",
         "De probleemoplosser loodst u langs de meest effici\xEBnte manier om problemen op te lossen."},
        {"Online Service Center Velorne Racer", 2, "hb_FAQ",
         "Een overzicht op Internet van veelgestelde vragen over Velorne Racer."},
        {"Online Update Velorne Racer", 4, "hh_Update", "Download de meest recente versie van Velorne Racer."},
        {"Helpbestand Velorne Racer", 7, "hb_HelpFile",
         "Raadpleeg het helpbestand voor uitleg over alle functies van het programma."},
        {"LeesMij Velorne Racer", 8, "hb_Readme",
         "Raadpleeg het 'leesmij'-bestand voor de laatste informatie over het programma."},
        {"Velorne Racer de-installeren", 9, "hh_RemoveProgram", "Het programma verwijderen van uw computer."},
        {"Online Service Center", 2, "hb_FAQ",
         "Een overzicht op Internet van veelgestelde vragen over Quorvani-producten."},
        {"Online Update", 4, "hh_Update", "Download de meest recente versie van uw programma's van het Internet."},
        {"Quorvani Online", 1, "hlp_QuorvaniOnline", "Informatie op het Internet over Quorvani programma's."},
        {"Online Shop", 3, "hh_Shop", "De Quorvani-winkel op het Internet."},
        {"Adreswijziging", 5, "hh_ChangeAddress",
         "Verstuur uw adreswijziging per e-mail naar het Service Center van Quorvani."},
        {"Quorvani E-Nieuws", 6, "hh_SubscribeENews", "Abonneer u op de e-mail nieuwsservice van Quorvani."},
    };
    for (const auto& c : cases) {
        const auto it =
            std::find_if(all.begin(), all.end(), [&](const svc::TServiceRef& s) { return s->GetName() == c.name; });
        ASSERT_NE(it, all.end()) << c.name;
        EXPECT_EQ((*it)->GetImageIndex(), c.image) << c.name;
        EXPECT_EQ((*it)->GetHelpContext(), svc::HelpContextOf(c.topic)) << c.name;
        // Checked apart from the comparison above, which would also pass if both sides were 0.
        EXPECT_NE((*it)->GetHelpContext(), 0) << c.name;
        EXPECT_EQ((*it)->GetDescription(), c.description) << c.name;
        EXPECT_FALSE((*it)->CanDelete()) << c.name;
        EXPECT_FALSE((*it)->CanPrint()) << c.name;
    }
}

TEST_F(ServicesTest, AProductWithoutFilesLacksTheirServices)
{
    auto* bare = product("Kaal");
    // These three services need no file of the product.
    EXPECT_EQ(service_names(bare),
              (std::vector<std::string>{"Probleemoplosser", "Online Service Center Kaal", "Online Update Kaal"}));
    // Help file and uninstaller bring their services, while the readme names a file that is not
    // there and brings none. The uninstall command has a parameter behind the program and still
    // counts.
    bare->HelpFile->SetAsString("C:\\Menu\\MENU.HLP");
    bare->ReadmeFile->SetAsString("C:\\missing.txt");
    bare->Uninstall->SetAsString("C:\\Uninstall\\UNINSTAL /quiet");
    EXPECT_EQ(service_names(bare),
              (std::vector<std::string>{"Probleemoplosser", "Online Service Center Kaal", "Online Update Kaal",
                                        "Helpbestand Kaal", "Kaal de-installeren"}));
}

// Quotes hold a part with spaces together and are dropped from the result; backslashes stay as
// they are. The command with /log and a quoted path splits into the program and two parameters.
TEST(SplitCommandLine, ProgramAndParametersSplitQuoteAware)
{
    const struct {
        const char* command;
        const char* program;
        std::vector<std::string> parameters;
    } cases[] = {
        {"prog arg", "prog", {"arg"}},
        {"C:\\Uninstall\\UNINSTAL C:\\Logs\\Install.log", "C:\\Uninstall\\UNINSTAL", {"C:\\Logs\\Install.log"}},
        {"\"C:\\Program Files\\Un Inst\\un.exe\"", "C:\\Program Files\\Un Inst\\un.exe", {}},
        {"\"C:\\Program Files\\un.exe\" /log \"C:\\My Logs\\a.log\"",
         "C:\\Program Files\\un.exe",
         {"/log", "C:\\My Logs\\a.log"}},
        {"single", "single", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        // Both results start with old content, so the test also shows that it is replaced and not
        // added to, even by an empty command.
        std::string program = "old";
        std::vector<std::string> parameters = {"old"};
        svc::TExternalService::SplitCommandLine(c.command, program, parameters);
        EXPECT_EQ(program, c.program) << c.command;
        EXPECT_EQ(parameters, c.parameters) << c.command;
    }
}

// Refusing is an assertion failure whose text names the service's class and the method called.
TEST_F(ServicesTest, ServicesThatOfferNeitherRefuseDeleteAndPrint)
{
    service_names(svc::GeneralServiceItem());
    ASSERT_FALSE(services.empty());
    const struct {
        const char* name;
        const char* deleteText;
        const char* printText;
    } cases[] = {
        {"Quorvani Online", "TQuorvaniOnlineService.Delete: Service kan niet worden verwijderd.",
         "TQuorvaniOnlineService.Print: Service kan niet worden afgedrukt."},
        {"Adreswijziging", "TAddressChangeService.Delete: Service kan niet worden verwijderd.",
         "TAddressChangeService.Print: Service kan niet worden afgedrukt."},
    };
    for (const auto& c : cases) {
        const auto it = std::find_if(services.begin(), services.end(),
                                     [&](const svc::TServiceRef& s) { return s->GetName() == c.name; });
        ASSERT_NE(it, services.end()) << c.name;
        // Caught by hand, because the text of the exception is compared as well. Reaching the line
        // after the call means that nothing was thrown.
        try {
            (*it)->Delete(svc::GeneralServiceItem());
            ADD_FAILURE() << c.name;
        } catch (const dsk::EAssertionFailed& e) {
            EXPECT_EQ(std::string(e.what()), c.deleteText);
        }
        try {
            (*it)->Print(svc::GeneralServiceItem(), 1);
            ADD_FAILURE() << c.name;
        } catch (const dsk::EAssertionFailed& e) {
            EXPECT_EQ(std::string(e.what()), c.printText);
        }
    }
}

TEST_F(ServicesTest, RunningServicesStartsWhatTheyStandFor)
{
    std::vector<std::string> started;
    // The starter only notes what it is asked to start, as "program @folder [argument]", and
    // reports success.
    svc::SetProgramStarter(
        [&](const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
            std::string line = program + " @" + folder;
            for (const auto& a : args)
                line += " [" + a + "]";
            started.push_back(line);
            return true;
        });
    int ended = 0;
    // Counts the requests to end the program instead of carrying them out.
    svc::SetProgramEnd([&] { ++ended; });
    servicestest::write_file(program() / "Updates/(Algemeen)/setup.EXE", "MZ");
    // The update is started only if this file holds the digest of the program's exact bytes, so
    // both are written from the same text.
    servicestest::write_file(program() / "Updates/(Algemeen)/setup.EXE.sha256", plat::sha256_hex("MZ") + "\n");
    // A file in the updates folder that is no program; the update must still be the last service
    // in the list.
    servicestest::write_file(program() / "Updates/(Algemeen)/notes.txt", "no program");
    auto* game = discovered("Velorne Racer");
    ASSERT_NE(game, nullptr);

    // Searches the services of the item listed last, so service_names has to be called for the
    // right item first.
    auto find = [&](const std::string& name) {
        for (const auto& s : services)
            if (s->GetName() == name)
                return s;
        ADD_FAILURE() << name;
        return svc::TServiceRef();
    };
    service_names(game);
    ASSERT_TRUE(find("Velorne Racer de-installeren")->Execute(game));
    ASSERT_TRUE(find("Online Service Center Velorne Racer")->Execute(game));
    ASSERT_TRUE(find("LeesMij Velorne Racer")->Execute(game));
    EXPECT_FALSE(find("Online Update Velorne Racer")->Execute(game)) << "no update form is registered";

    // From here on services holds the general item's services; the update comes from its own
    // folder, (Algemeen).
    const std::vector<std::string> names = service_names(svc::GeneralServiceItem());
    EXPECT_EQ(names.back(), "Quorvani Service update");
    svc::TServiceRef update = find("Quorvani Service update");
    EXPECT_TRUE(update->CanDelete());
    // The services run before this did not end the program; the update does, exactly once.
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(update->Execute(svc::GeneralServiceItem()));
    EXPECT_EQ(ended, 1);
    // Uninstaller, web page and update. The readme goes through the desktop's opener and the
    // online update did not start, so neither is counted.
    ASSERT_EQ(started.size(), 3u);
    // The program's path is turned into one below root() and its folder becomes the working
    // folder, but the argument stays as the product wrote it.
    EXPECT_EQ(started[0], (root() / "Uninstall/UNINSTAL").string() + " @" + (root() / "Uninstall").string() +
                              " [C:\\Logs\\Install.log]");
    // Nothing follows the @: the browser is started without a working folder, with the address as
    // its one argument.
    EXPECT_EQ(started[1], "xdg-open @ [https://service.example.com/velorne]");
    EXPECT_EQ(started[2], (program() / "Updates/(Algemeen)/setup.EXE").string() + " @" +
                              (program() / "Updates/(Algemeen)").string());
    // The readme opens with the desktop's opener in its own folder.
    EXPECT_EQ(opened(), (std::vector<std::string>{root().string() + "|" + (root() / "Readme.txt").string()}));

    // Deleting the update takes the digest file along with the program.
    ASSERT_TRUE(update->Delete(svc::GeneralServiceItem()));
    EXPECT_FALSE(fs::exists(program() / "Updates/(Algemeen)/setup.EXE"));
    EXPECT_FALSE(fs::exists(program() / "Updates/(Algemeen)/setup.EXE.sha256"));
}

// A downloaded program starts only while it still is the file whose digest was checked.
TEST_F(ServicesTest, ALocalUpdateStartsOnlyWhileItsDigestMatches)
{
    struct Case {
        const char* what;
        const char* program;
        const char* digestOf; // nullptr: no digest file
        bool starts;
    };
    // The digest may be in capitals; a changed program, a missing digest file and one with other
    // text each keep the program from starting.
    const Case cases[] = {
        {"matching digest", "MZ program", "MZ program", true},
        {"digest in capitals", "MZ program", "MZ program", true},
        {"program changed after the check", "MZ changed", "MZ program", false},
        {"no digest kept", "MZ program", nullptr, false},
        {"digest file not a digest", "MZ program", "", false},
    };
    int started = 0;
    svc::SetProgramStarter([&](const std::string&, const std::vector<std::string>&, const std::string&) {
        ++started;
        return true;
    });
    // A started update asks the program to end, so that request is replaced by one that does
    // nothing.
    svc::SetProgramEnd([] {});
    auto* game = product("Velorne Racer");
    const fs::path exe = program() / "Updates/Velorne Racer/setup.exe";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        started = 0;
        servicestest::write_file(exe, c.program);
        // Takes away the digest of the row before, without which the row with no digest would not
        // test that case. Removing a file that is not there is no error.
        fs::remove(exe.string() + ".sha256");
        if (c.digestOf) {
            // An empty string in the row selects a text that is no digest; any other string is the
            // content whose digest is written.
            std::string digest = *c.digestOf ? plat::sha256_hex(c.digestOf) : "not a digest";
            // The row is recognised by its description, so a change to that text has to be made
            // here too.
            if (std::string(c.what) == "digest in capitals")
                for (char& ch : digest)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            servicestest::write_file(exe.string() + ".sha256", digest + "\n");
        }
        svc::TServiceRef update(new svc::TLocalUpdateService(game, exe.string()));
        EXPECT_EQ(update->Execute(game), c.starts);
        // The counter shows that a refused update did not reach the starter at all, besides
        // returning false.
        EXPECT_EQ(started, c.starts ? 1 : 0);
    }
    // The starter refers to the counter of this test, so it is taken away before the counter goes.
    svc::SetProgramStarter(nullptr);
    svc::SetProgramEnd(nullptr);
}

TEST_F(ServicesTest, StoredReportsAreServicesAndGoToTheProblemSolver)
{
    auto* game = product("Velorne Racer");
    const fs::path reports = program() / "Reports/Velorne Racer";
    // Of these three folders only the first becomes a service. Report02 has no CASE.RTF, and Other
    // has one but is not named as a report folder.
    servicestest::write_file(reports / "Report01/CASE.RTF", "{\\rtf1 een}\r\n");
    servicestest::write_file(reports / "Report02/CASE.INI", "[Case]\r\n");
    servicestest::write_file(reports / "Other/CASE.RTF", "{\\rtf1 twee}\r\n");
    const std::vector<std::string> names = service_names(game);
    ASSERT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("Servicerapport ", 0) == 0; }),
              1);
    // The stored report comes last in the list.
    svc::TServiceRef report = services.back();
    // The first 15 characters are "Servicerapport " with its space, so this compares the beginning
    // of the name.
    EXPECT_EQ(report->GetName(), "Servicerapport " + report->GetName().substr(15));
    // The name carries a date, and "-20" is where its year begins, as in 1-10-2026.
    EXPECT_NE(report->GetName().find("-20"), std::string::npos) << report->GetName();
    EXPECT_EQ(report->GetImageIndex(), 10);
    EXPECT_TRUE(report->CanDelete());
    EXPECT_TRUE(report->CanPrint());

    // Until the problem solver registers its form, running fails; then it takes the report.
    EXPECT_FALSE(report->Execute(game));
    dsk::RegisterFormClass("TfrmProblemSolver",
                           [](dsk::TComponent* owner) -> dsk::TCustomForm* { return new ReportForm(owner); });
    EXPECT_TRUE(report->Execute(game));
    // The registration outlasts the test, so it is taken back; another test here counts on forms
    // that are not registered.
    dsk::RegisterFormClass("TfrmProblemSolver", nullptr);
    EXPECT_EQ(ReportForm::received, (reports / "Report01").string());
    EXPECT_TRUE(ReportForm::cleanedUp) << "the form went without its clean-up (and what it held with it)";
    // The form has taken the report and freed it, so the service has nothing left to delete.
    EXPECT_FALSE(report->Delete(game)) << "the report went to the problem solver";

    // Listing again makes a new service from the folder on disk, and that one can delete its
    // report.
    service_names(game);
    ASSERT_TRUE(services.back()->Delete(game));
    EXPECT_FALSE(fs::exists(reports / "Report01"));
}

TEST_F(ServicesTest, TheGeneratedGameOffersItsServicesAndItsStoredReport)
{
    auto* game = discovered("Velorne Racer");
    ASSERT_NE(game, nullptr);
    std::vector<std::string> names = service_names(game);
    // Six services of the product and one stored report.
    ASSERT_EQ(names.size(), 7u);
    // The report's name is taken off the list because it contains a date; only its beginning is
    // checked.
    const std::string report = names.back();
    names.pop_back();
    EXPECT_EQ(names, (std::vector<std::string>{"Probleemoplosser", "Online Service Center Velorne Racer",
                                               "Online Update Velorne Racer", "Helpbestand Velorne Racer",
                                               "LeesMij Velorne Racer", "Velorne Racer de-installeren"}));
    EXPECT_EQ(report.rfind("Servicerapport ", 0), 0u) << report;

    // The cast does not check the type. It relies on the stored report being the last service, as
    // the name above shows.
    auto* stored = static_cast<svc::THelpdeskReportService*>(services.back().get())->Report();
    ASSERT_NE(stored, nullptr);
    // A report read back from its folder does not count as new.
    EXPECT_FALSE(stored->IsNew());
    EXPECT_EQ(stored->CreationDate(), "1-10-2026");
    EXPECT_EQ(stored->ActionLines, (std::vector<std::string>{"Spel gestart vanuit het menu", "Snelle race gekozen"}));
    EXPECT_EQ(stored->Attachments(),
              (std::vector<std::string>{(program() / "Reports/Velorne Racer/Report01/Foutmelding.txt").string()}));

    // The uninstall stand-in notes how it was started.
    ASSERT_TRUE(services[5]->Execute(game));
    // Without this the log could be read before the uninstaller has written it.
    servicestest::reap_children();
    // The program gets the path just as the product's command has it, not turned into one below
    // root().
    EXPECT_EQ(servicestest::read_file(root() / "Uninstall/uninstall.log"), "C:\\Logs\\Install.log\n");
}
