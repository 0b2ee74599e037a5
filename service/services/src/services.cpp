// The service classes and the collector.
#include "service/services.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "desktop/cp1252.hpp"
#include "desktop/datetime.hpp"
#include "desktop/format.hpp"
#include "desktop/formclasses.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/widgets.hpp"
#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "plat/sha256.hpp"
#include "plat/spawn.hpp"
#include "service/apphelp.hpp"
#include "service/browser.hpp"
#include "service/shared.hpp"
#include "service/updatefolder.hpp"

namespace svc {
namespace {

// Decides which services an item offers and carries them out. A service opens a form, starts a
// program or document, or sends the browser to a page, and its base class holds that mechanism.
// Constructors double as the test of availability: one that throws, for a missing file for
// example, makes CollectServices leave that service out. Execute, Delete and Print then act on a
// service that was made. The variable below is shared by the whole program: SetProgramEnd fills
// it, and a local update that has started for the general item calls it, or terminates the
// application when it is empty.
std::function<void()> g_programEnd;

// The cast gives null for a null item as well as for an item of another class, so both count as no
// product.
bool is_product(const TServiceItem* item)
{
    return dynamic_cast<const TQuorApplication*>(item) != nullptr;
}

std::string name_of(const TServiceItem* item)
{
    return item ? item->Name->FToString() : std::string();
}

std::string text_of(const TStringProp* prop)
{
    return prop ? prop->FToString() : std::string();
}

// A file named by the registry (a Windows path under the drive root) as a real path.
std::string data_file(const std::string& name)
{
    // An empty name stays empty instead of becoming the path of some folder, so that the
    // constructor of TExternalService can refuse it.
    return name.empty() ? std::string() : plat::full_data_path(name);
}

std::string folder_part(const std::string& path)
{
    // Only the forward slash separates here, so the path must already be a real one and not a
    // Windows path. A bare "setup.exe" gives ".", the current folder.
    const auto at = path.find_last_of('/');
    return at == std::string::npos ? std::string(".") : path.substr(0, at);
}

// The last change of a file as date and time text; false when it does not exist.
bool file_date_time(const std::string& path, std::string& text)
{
    struct stat st {};
    // A folder of that name is refused too: only a regular file counts as existing, and text is
    // left untouched on failure.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::tm local{};
    const std::time_t when = st.st_mtime;
    ::localtime_r(&when, &local);
    // The C library counts years from 1900 and months from 0, so a tm_year of 124 and a tm_mon of
    // 0 become January 2024. The date is a number of days and the time a fraction of one, which is
    // why the two can be added.
    const dsk::TDateTime dt = dsk::EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                              dsk::EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
    text = dsk::DateTimeToStr(dt);
    return true;
}

// The entries of a folder (files, and folders when asked) whose names pass the test,
// sorted by name.
template <typename Accept>
std::vector<std::string> folder_entries(const std::string& folder, bool withFolders, Accept accept)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that is missing or cannot be read sets ec at once, and the result is an empty list
    // rather than an exception. The tests inside the loop write to the same ec, but increment
    // overwrites it before the condition looks again, so one unreadable entry does not end the
    // walk.
    for (std::filesystem::directory_iterator it(plat::resolve_path(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const bool isFolder = it->is_directory(ec);
        if ((isFolder && !withFolders) || (!isFolder && !it->is_regular_file(ec)))
            continue;
        const std::string name = it->path().filename().string();
        // The test sees the name in upper case, so accept must compare with capitals, while the
        // list keeps the spelling on disk that is needed to open the file.
        if (accept(dsk::AnsiUpperCase(name)))
            names.push_back(name);
    }
    // A directory is read in no fixed order. The sort is by character, not by number: "REPORT10"
    // comes before "REPORT2".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Replaces an earlier handler. Passing an empty function brings back the plain termination of the
// application.
void SetProgramEnd(std::function<void()> end)
{
    g_programEnd = std::move(end);
}

// ---------------------------------------------------------------------------------------
// TService

TService::TService(std::string name, std::string description, const std::string& helpTopic, std::uint8_t image)
    : m_description(std::move(description)), m_imageIndex(image), m_helpContext(HelpContextOf(helpTopic)),
      m_name(std::move(name))
{
}

// Only checks the permission that a derived constructor gave through m_canDelete. Overrides call
// it first and then do the actual removal.
bool TService::Delete(TServiceItem*)
{
    dsk::Assert(m_canDelete, std::string(ClassName()) + ".Delete: Service kan niet worden verwijderd.");
    return true;
}

bool TService::Print(TServiceItem*, int)
{
    dsk::Assert(m_canPrint, std::string(ClassName()) + ".Print: Service kan niet worden afgedrukt.");
    return true;
}

// ---------------------------------------------------------------------------------------
// Form services

TFormService::TFormService(std::string formClass, std::string name, std::string description,
                           const std::string& helpTopic, std::uint8_t image)
    : TService(std::move(name), std::move(description), helpTopic, image), m_formClass(std::move(formClass))
{
}

// Returns false only when no form could be made for the class name. A form that was shown gives
// true, whatever the person did in it.
bool TFormService::Execute(TServiceItem*)
{
    dsk::TCustomForm* form = dsk::CreateFormByClassName(m_formClass, dsk::Application().MainForm());
    if (!form)
        return false;
    // Freed as the framework frees its objects: the form's own clean-up (what it made and
    // bound while it was shown) runs before it is deleted.
    try {
        PrepareForm(form);
        form->ShowModal();
    } catch (...) {
        // A second exception from the clean-up is swallowed here, so that the rethrow below passes
        // on the one that made the form fail.
        try {
            dsk::TObject::Free(form);
        } catch (...) {
        }
        throw;
    }
    // Stands outside the try block: if it were inside and the clean-up threw, the handler would
    // free the same form a second time.
    dsk::TObject::Free(form);
    return true;
}

TProblemSolverService::TProblemSolverService()
    : TFormService("TfrmProblemSolver", "Probleemoplosser",
                   "De probleemoplosser loodst u langs de meest effici\xEBnte manier om problemen op te lossen.",
                   "hh_ProblemSolver", kImageProblemSolver)
{
}

namespace {

std::string update_name(const TServiceItem* item)
{
    return is_product(item) ? dsk::Format("Online Update %s", {name_of(item)}) : std::string("Online Update");
}

std::string update_description(const TServiceItem* item)
{
    return is_product(item) ? dsk::Format("Download de meest recente versie van %s.", {name_of(item)})
                            : std::string("Download de meest recente versie van uw programma's van het Internet.");
}

} // namespace

TOnlineUpdateService::TOnlineUpdateService(TServiceItem* item)
    : TFormService("TfrmOnlineUpdate", update_name(item), update_description(item), "hh_Update", kImageUpdate)
{
}

TAddressChangeService::TAddressChangeService()
    : TFormService("TfrmAddressChange", "Adreswijziging",
                   "Verstuur uw adreswijziging per e-mail naar het Service Center van Quorvani.", "hh_ChangeAddress",
                   kImageAddressChange)
{
}

TENewsService::TENewsService()
    : TFormService("TfrmENews", "Quorvani E-Nieuws", "Abonneer u op de e-mail nieuwsservice van Quorvani.",
                   "hh_SubscribeENews", kImageENews)
{
}

namespace {

// Runs while the base class is being constructed, so a null report or a missing CASE.RTF stops the
// service before it has taken ownership of the report.
std::string report_name(THelpdeskReport* report)
{
    std::string when;
    if (!report || !file_date_time(report->CaseRtfPath(), when))
        throw dsk::EAssertionFailed("THelpdeskReportService.Create: CASE.RTF niet gevonden.");
    return dsk::Format("Servicerapport %s", {when});
}

} // namespace

THelpdeskReportService::THelpdeskReportService(TServiceItem*, THelpdeskReport* report)
    : TFormService("TfrmProblemSolver", report_name(report), "Servicerapport weergeven, afdrukken en verzenden.",
                   "hh_ReadHelpdeskReport", kImageHelpdeskReport),
      m_report(report)
{
    m_canDelete = true;
    m_canPrint = true;
}

THelpdeskReportService::~THelpdeskReportService()
{
    // Still set only when no form has taken the report over; otherwise the form frees it.
    if (m_report)
        dsk::TObject::Free(m_report);
}

void THelpdeskReportService::PrepareForm(dsk::TCustomForm* form)
{
    // The problem solver takes the report and frees it when it closes.
    if (auto* receiver = dynamic_cast<IReportReceiver*>(form); receiver && m_report) {
        receiver->SetReport(m_report);
        // Ownership has passed to the form, and clearing the pointer keeps the destructor from
        // freeing the report again. From here on Delete and Print of this service return false.
        m_report = nullptr;
    }
}

bool THelpdeskReportService::Delete(TServiceItem* item)
{
    TService::Delete(item);
    return m_report != nullptr && m_report->DeleteFolder();
}

bool THelpdeskReportService::Print(TServiceItem* item, int copies)
{
    TService::Print(item, copies);
    if (!m_report)
        return false;
    dsk::PushCursor();
    try {
        const bool printed = m_report->Print(copies);
        dsk::PopCursor();
        return printed;
    } catch (...) {
        // The cursor must be popped on this path too, or the pushed one would stay after a failed
        // print.
        dsk::PopCursor();
        throw;
    }
}

// ---------------------------------------------------------------------------------------
// External services

TExternalService::TExternalService(std::string file, std::vector<std::string> parameters, bool runsProgram,
                                   std::string name, std::string description, const std::string& helpTopic,
                                   std::uint8_t image)
    : TService(std::move(name), std::move(description), helpTopic, image), m_file(std::move(file)),
      m_parameters(std::move(parameters)), m_runsProgram(runsProgram)
{
    // Tests m_file and not the parameter, whose text has been moved away by now. The empty test
    // comes first, so file_exists is not asked about an empty name.
    dsk::Assert(!m_file.empty() && plat::file_exists(m_file),
                "TExternalService.Create: Bestand '" + m_file + "' bestaat niet.");
}

bool TExternalService::Execute(TServiceItem*)
{
    if (m_file.empty())
        return false;
    const std::string folder = folder_part(m_file);
    // Parameters reach only a program. A document is opened by its path alone, with its own folder
    // passed along in both cases.
    if (m_runsProgram)
        return StartProgram(m_file, m_parameters, folder);
    return plat::open_url(m_file, folder);
}

void TExternalService::SplitCommandLine(const std::string& commandLine, std::string& program,
                                        std::vector<std::string>& parameters)
{
    parameters = plat::split_command_line(commandLine);
    if (parameters.empty()) {
        program.clear();
        return;
    }
    // The program has to be copied out before the erase, which moves the first parameter to the
    // front. A line of three parts gives the first as program and the other two as parameters.
    program = parameters.front();
    parameters.erase(parameters.begin());
}

namespace {

std::string update_title(const TServiceItem* item)
{
    return dynamic_cast<const TGeneralServiceItem*>(item) ? dsk::ApplicationTitle() : name_of(item);
}

// Only the program is turned into a real path; uninstall_parameters splits the same line again and
// leaves its parts as written. Without an uninstall line the result is empty, and the service is
// not made.
std::string uninstall_program(const TServiceItem* item)
{
    std::string program;
    std::vector<std::string> parameters;
    TExternalService::SplitCommandLine(text_of(item->Uninstall), program, parameters);
    return data_file(program);
}

std::vector<std::string> uninstall_parameters(const TServiceItem* item)
{
    std::string program;
    std::vector<std::string> parameters;
    TExternalService::SplitCommandLine(text_of(item->Uninstall), program, parameters);
    return parameters;
}

} // namespace

TLocalUpdateService::TLocalUpdateService(TServiceItem* item, const std::string& file)
    : TExternalService(file, {}, true, dsk::Format("%s update", {update_title(item)}),
                       dsk::Format("Update installeren voor %s", {update_title(item)}), "hh_ViewUpdate", kImageUpdate),
      m_endProgram(dynamic_cast<const TGeneralServiceItem*>(item) != nullptr)
{
    m_canDelete = true;
}

std::string LocalUpdateDigestFile(const std::string& program)
{
    return program + ".sha256";
}

bool LocalUpdateDigestMatches(const std::string& program)
{
    std::ifstream in(LocalUpdateDigestFile(program), std::ios::binary);
    std::string digest;
    // Reads up to the first white space, so the line end after the digest does not count. A
    // missing or empty digest file fails here, and the program is then refused.
    if (!(in >> digest))
        return false;
    return plat::sha256_equal(digest, plat::sha256_file_hex(program));
}

bool TLocalUpdateService::Execute(TServiceItem* item)
{
    // A downloaded program starts only while it is the file whose digest was checked.
    if (!LocalUpdateDigestMatches(m_file))
        return false;
    const bool started = TExternalService::Execute(item);
    // The program ends only after the update has really started; a failed start leaves it running
    // so that the caller can report false.
    if (started && m_endProgram) {
        if (g_programEnd)
            g_programEnd();
        else
            dsk::Application().Terminate();
    }
    return started;
}

bool TLocalUpdateService::Delete(TServiceItem* item)
{
    TService::Delete(item);
    std::error_code ec;
    // The digest goes first: if removing the program then fails, what is left cannot be started,
    // because Execute demands a matching digest. The result tells only whether the program file
    // was removed.
    std::filesystem::remove(LocalUpdateDigestFile(m_file), ec);
    return std::filesystem::remove(m_file, ec);
}

THelpfileService::THelpfileService(TServiceItem* item)
    : TExternalService(data_file(text_of(item->HelpFile)), {}, false, dsk::Format("Helpbestand %s", {name_of(item)}),
                       "Raadpleeg het helpbestand voor uitleg over alle functies van het programma.", "hb_HelpFile",
                       kImageHelpFile)
{
}

TReadmeService::TReadmeService(TServiceItem* item)
    : TExternalService(data_file(text_of(item->ReadmeFile)), {}, false, dsk::Format("LeesMij %s", {name_of(item)}),
                       "Raadpleeg het 'leesmij'-bestand voor de laatste informatie over het programma.", "hb_Readme",
                       kImageReadme)
{
}

TUninstallService::TUninstallService(TServiceItem* item)
    : TExternalService(uninstall_program(item), uninstall_parameters(item), true,
                       dsk::Format("%s de-installeren", {name_of(item)}), "Het programma verwijderen van uw computer.",
                       "hh_RemoveProgram", kImageUninstall)
{
}

// ---------------------------------------------------------------------------------------
// Browser services

TBrowserService::TBrowserService(std::string url, std::string name, std::string description,
                                 const std::string& helpTopic, std::uint8_t image)
    : TService(std::move(name), std::move(description), helpTopic, image), m_url(std::move(url))
{
    dsk::Assert(IsBrowserAvailable(), "TBrowserService.Create: Geen Internetbrowser gevonden.");
}

bool TBrowserService::Execute(TServiceItem*)
{
    return OpenUrlInBrowser(m_url);
}

namespace {

} // namespace

// Falls back to the built-in page when the key cannot be opened, its value is empty or the
// registry throws, so a broken setting does not stop the caller.
std::string HomePage()
{
    try {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (reg.OpenKeyReadOnly("\\Software\\Quorvani\\Shared\\NL")) {
            const std::string url = reg.ReadString("URL");
            if (!url.empty())
                return url;
        }
    } catch (const std::exception&) {
    }
    return kBuiltInHomePage;
}

namespace {

std::string helpdesk_name(const TServiceItem* item)
{
    return is_product(item) ? dsk::Format("Online Service Center %s", {name_of(item)})
                            : std::string("Online Service Center");
}

std::string helpdesk_description(const TServiceItem* item)
{
    return is_product(item) ? dsk::Format("Een overzicht op Internet van veelgestelde vragen over %s.", {name_of(item)})
                            : std::string("Een overzicht op Internet van veelgestelde vragen over Quorvani-producten.");
}

} // namespace

TQuorvaniOnlineService::TQuorvaniOnlineService()
    : TBrowserService(HomePage(), "Quorvani Online", "Informatie op het Internet over Quorvani programma's.",
                      "hlp_QuorvaniOnline", kImageQuorvaniOnline)
{
}

TOnlineHelpdeskService::TOnlineHelpdeskService(TServiceItem* item)
    : TBrowserService(text_of(item->HelpdeskURL), helpdesk_name(item), helpdesk_description(item), "hb_FAQ",
                      kImageOnlineHelpdesk)
{
}

TOnlineShopService::TOnlineShopService(TServiceItem* generalItem)
    : TBrowserService(text_of(generalItem->ShopURL), "Online Shop", "De Quorvani-winkel op het Internet.", "hh_Shop",
                      kImageOnlineShop)
{
}

// ---------------------------------------------------------------------------------------
// The collector

void TServiceCollector::CollectServices(TServiceItem* item, std::vector<TServiceRef>& list)
{
    list.clear();
    // Takes any callable, because each maker below is a lambda of its own type returning its own
    // class. The order of the calls is the order of the list.
    auto add = [&](auto make) {
        try {
            list.emplace_back(make());
        } catch (const std::exception&) {
            // A service that cannot be made is not offered.
        }
    };
    TGeneralServiceItem* general = GeneralServiceItem();
    if (general->Products->GetCount() > 0)
        add([] { return new TProblemSolverService(); });
    add([&] { return new TOnlineHelpdeskService(item); });
    add([&] { return new TOnlineUpdateService(item); });
    if (is_product(item)) {
        add([&] { return new THelpfileService(item); });
        add([&] { return new TReadmeService(item); });
        add([&] { return new TUninstallService(item); });
    }
    // Compares pointers: these services concern no single product and are offered for the general
    // item alone.
    if (item == general) {
        add([] { return new TQuorvaniOnlineService(); });
        add([&] { return new TOnlineShopService(general); });
        add([] { return new TAddressChangeService(); });
        add([] { return new TENewsService(); });
    }
    const std::string updates = ProductUpdateFolder(name_of(item));
    // The name arrives in capitals. The length test comes first because the subtraction would wrap
    // round for a shorter name, and it also drops a file called just ".exe". Digest files end in
    // ".sha256" and so do not pass.
    for (const std::string& name : folder_entries(updates, false, [](const std::string& upper) {
             return upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".EXE") == 0;
         }))
        add([&] { return new TLocalUpdateService(item, plat::resolve_path(updates + "/" + name)); });

    if (!is_product(item))
        return;
    // The same folder in the form that Create is given, while the scan below uses the path under
    // ProgramFolder. Both go through ReportFolderName and must stay in step, or the names found
    // would not lead to their reports.
    const std::string productFolder = "Reports\\" + ReportFolderName(name_of(item));
    for (const std::string& name :
         folder_entries(ProgramFolder() + "/Reports/" + ReportFolderName(name_of(item)), true,
                        [](const std::string& upper) { return upper.rfind("REPORT", 0) == 0; })) {
        add([&] {
            THelpdeskReport* report = THelpdeskReport::Create(productFolder + "\\" + name, item);
            try {
                return new THelpdeskReportService(item, report);
            } catch (...) {
                // When the service's constructor throws, its destructor does not run, so the
                // report still belongs to this function and is freed here. The rethrow lets add
                // leave the service out and go on with the next folder.
                dsk::TObject::Free(report);
                throw;
            }
        });
    }
}

} // namespace svc
