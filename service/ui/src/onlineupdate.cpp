/*
 * Runs a wizard that fetches a list of updates, offers the versions newer than those installed,
 * downloads the marked ones and lists them ready to install. Work is tied to leaving a page
 * forwards: FormExitPage calls DownloadUpdateIni on the first page and DownloadMarkedUpdates on
 * the page with offers, and their results decide whether the wizard moves on. Reading turns INI
 * sections into TUpdateInfo objects that wait in m_pending, are sorted, and then belong to the
 * rows of lstUpdates. Products are taken again from the main window before use, because an offer
 * remembers its product by name and kind. The reasons for a failure or a refusal travel in
 * m_failure and m_refused and are shown by FormExitPage.
 */
#include "service/onlineupdate.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "desktop/comctrls.hpp"
#include "desktop/datetime.hpp"
#include "desktop/format.hpp"
#include "desktop/formclasses.hpp"
#include "desktop/quorbuttons.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/stringlist.hpp"
#include "desktop/versionlabel.hpp"
#include "placement.hpp"
#include "plat/path.hpp"
#include "plat/profile.hpp"
#include "plat/registry.hpp"
#include "plat/sha256.hpp"
#include "service/apphelp.hpp"
#include "service/browser.hpp"
#include "service/discovery.hpp"
#include "service/downloadform.hpp"
#include "service/enews.hpp"
#include "service/mainform.hpp"
#include "service/report.hpp"
#include "service/serviceinterface.hpp"
#include "service/services.hpp"
#include "service/shared.hpp"
#include "service/updatefolder.hpp"
#include "service/updateini.hpp"

namespace svc {

namespace {

// SetupFailure recognises this text by its pointer, so code that reports a lost connection must
// pass this constant itself and not another string with the same words.
constexpr const char* kNoConnection = "Uw PC kan geen verbinding maken met Quorvani Online.";
// Why a download did not arrive, when the connection itself was not at fault: the texts of
// a marked update (naming its product) and of the list of updates.
struct FailureTexts {
    const char* tooLarge;
    const char* cut;
    const char* missing;
    const char* notSaved;
    const char* redirected;
    const char* badAddress;
};
// Used for an offer refused while the list is read as well as for a download that proves too
// large, so both moments tell the same thing.
constexpr const char* kSetupTooLarge = "De update van %s is te groot om te downloaden.";
constexpr const char* kSetupNotSaved = "De update van %s kan niet worden opgeslagen.";
// These texts each hold one %s for the product and have to pass through SetupFailure before they
// are shown. The list texts below hold none and are shown as they are.
constexpr FailureTexts kSetupFailures{
    kSetupTooLarge,
    "Het downloaden van de update van %s is onderbroken; het bestand is onvolledig en is verwijderd. Probeer het "
    "later opnieuw.",
    "De update van %s is niet gevonden op Quorvani Online.",
    kSetupNotSaved,
    "De update van %s wordt doorgestuurd naar een adres dat niet wordt vertrouwd en is niet gedownload.",
    "De update van %s heeft een ongeldig adres en is niet gedownload.",
};
constexpr FailureTexts kListFailures{
    "De lijst met updates is te groot om te downloaden.",
    "Het downloaden van de lijst met updates is onderbroken; het bestand is onvolledig en is verwijderd. Probeer het "
    "later opnieuw.",
    "De lijst met updates is niet gevonden op Quorvani Online.",
    "De lijst met updates kan niet worden opgeslagen.",
    "De lijst met updates wordt doorgestuurd naar een adres dat niet wordt vertrouwd en is niet gedownload.",
    "De lijst met updates heeft een ongeldig adres en is niet gedownload.",
};
constexpr const char* kSetupDamaged =
    "De update van %s is beschadigd aangekomen en is verwijderd. Probeer het later opnieuw.";
// A newer version the list names but the tool cannot offer: its download could not be
// checked.
constexpr const char* kSetupUnchecked =
    "De update van %s kan niet worden gecontroleerd en wordt daarom niet aangeboden. Probeer het later opnieuw.";

// What a failed download tells, by how it ended; null for a cancel: the person stopped it.
const char* FailureText(const plat::HttpOutcome& ended, const FailureTexts& texts)
{
    switch (ended.result) {
    case plat::HttpResult::Aborted:
        return nullptr;
    case plat::HttpResult::TooLarge:
        return texts.tooLarge;
    case plat::HttpResult::Cut:
        return texts.cut;
    case plat::HttpResult::HttpError:
        return texts.missing;
    case plat::HttpResult::FileError:
        return texts.notSaved;
    case plat::HttpResult::BadAddress:
        return texts.badAddress;
    case plat::HttpResult::Failed:
        // A redirect that was not followed (to another scheme, or one too many) ends on
        // the redirect's status.
        return ended.status >= 300 && ended.status < 400 ? texts.redirected : kNoConnection;
    case plat::HttpResult::Ok:
        break;
    }
    // Also the answer for Ok, so a text from here means something only when the download is known
    // to have failed.
    return kNoConnection;
}

// The text of a marked update's failure, naming its product.
std::string SetupFailure(const char* text, const std::string& product)
{
    // The connection text has no place for a product and skips the formatting; any other text gets
    // the product's name in its %s.
    return text == kNoConnection ? std::string(kNoConnection) : dsk::Format(text, {product});
}

constexpr const char* kRunOnceKey = "Software\\MicroSoft\\Windows\\CurrentVersion\\RunOnce";

// A help topic that cannot be looked up gives 0 instead of an exception, so a missing topic does
// not keep the wizard from being built.
int Topic(const char* name)
{
    try {
        return HelpContextOf(name);
    } catch (const std::exception&) {
        return 0;
    }
}

// Label lines from `top` down, 14 pixels apart; a bold line where asked.
int Lines(dsk::TWinControl* page, int top, const std::vector<std::string>& lines, bool bold)
{
    for (const std::string& line : lines) {
        // The labels get no name and belong to the page's owner, the form, which is why no pointer
        // to them is kept.
        auto* label = Place(new dsk::TLabel(page->Owner()), page, 8, top, page->Width() - 16, 13, nullptr);
        if (bold) {
            plat::FontSpec font = label->Font();
            font.style |= plat::fsBold;
            label->SetFont(font);
        }
        label->SetCaption(line);
        top += 14;
    }
    // The result is the top for whatever comes next, so blocks can be stacked: three lines from 8
    // stand at 8, 22 and 36, and 50 is returned.
    return top;
}

// A product without a name gives an empty string, so callers need not test the field first.
std::string ItemName(const TServiceItem* item)
{
    return item->Name->HasValue() ? item->Name->GetValue() : std::string();
}

// Decided by the object's class and not by its name, so a product that happens to carry the tool's
// title is not taken for the general entry. A null item gives false.
bool IsGeneral(const TServiceItem* item)
{
    return dynamic_cast<const TGeneralServiceItem*>(item) != nullptr;
}

// The information page of an offer, opened in the browser.
class TOfferInfoService : public TBrowserService {
public:
    explicit TOfferInfoService(const std::string& url)
        : TBrowserService(url, "Info", "Informatie over de update.", "hh_UpdateStep2b", kImageUpdate)
    {
    }
    const char* ClassName() const override { return "TOfferInfoService"; }
};

// The update INI's section of a product: the identification of its name (the tool's title
// for the general entry).
std::string UpdateSectionOf(const TServiceItem* item)
{
    // ReadUpdates uses this name to choose which sections to load and ReadProductUpdates uses it
    // to look them up. Both must go through this function, or a product would search for a section
    // that was not loaded.
    return GetProductIdentification(IsGeneral(item) ? dsk::ApplicationTitle() : ItemName(item));
}

std::string ProgramPath()
{
    std::string self = plat::program_file();
    return self;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Versions and dates

std::vector<std::uint32_t> VersionGroups(const std::string& version)
{
    const auto groups = ParseVersionGroups(version);
    if (!groups)
        throw dsk::EConvertError("'" + version + "' is not a valid version");
    return *groups;
}

// Throws EConvertError when either version cannot be parsed, so malformed text is not mistaken for
// "not newer".
bool IsNewerVersion(const std::string& offered, const std::string& installed)
{
    return NewerVersionGroups(VersionGroups(offered), VersionGroups(installed));
}

namespace {

std::string DateText(const ReleaseDate& date)
{
    dsk::TDateTime value = 0;
    // Numbers that do not form a date give an empty text and no exception. The offer then still
    // appears, with an empty date column.
    if (!dsk::TryEncodeDate(date.year, date.month, date.day, value))
        return {};
    return dsk::DateToStr(value);
}

} // namespace

// Two kinds of bad input end differently: text that cannot be parsed throws, while text that
// parses but cannot be encoded as a date gives an empty string.
std::string ReleaseDateText(const std::string& date)
{
    const std::optional<ReleaseDate> parsed = ParseReleaseDate(date);
    if (!parsed)
        throw dsk::EConvertError("'" + date + "' is not a valid integer value");
    return DateText(*parsed);
}

// ---------------------------------------------------------------------------------------
// Offers

TUpdateInfo::TUpdateInfo(TServiceItem* item, std::string version, std::string date, std::int64_t sizeKB,
                         std::string infoUrl, std::string downloadUrl, std::string localFileName, std::string sha256)
    : ItemName(svc::ItemName(item)), General(IsGeneral(item)), Version(std::move(version)), Date(std::move(date)),
      SizeKB(sizeKB), InfoUrl(std::move(infoUrl)), DownloadUrl(std::move(downloadUrl)),
      LocalFileName(std::move(localFileName)), Sha256(std::move(sha256))
{
}

// An offer copies the name and kind of its item and holds no pointer to it, so it stays usable
// after the main window has replaced its items. ItemOf finds the item again by the same two
// fields.
std::string TUpdateInfo::Caption() const
{
    return General ? dsk::ApplicationTitle() : ItemName;
}

// ---------------------------------------------------------------------------------------
// The wizard

TfrmOnlineUpdate::TfrmOnlineUpdate(dsk::TComponent* owner) : dsk::TQuorWizardForm(owner)
{
    // Controls are made and events wired between this call and EndLoading, and Created follows
    // last. New controls and handlers belong inside that bracket.
    BeginLoading();
    SetName("frmOnlineUpdate");
    SetCaption("Online Update");
    Position = dsk::poScreenCenter;
    // The pages are as wide as the update list with its four columns and the Info button
    // beside it need.
    SetClientSize(540, 330);
    pgcPages = Place(new dsk::TPageControl(this), this, 0, 0, 540, 280, "pgcPages");
    Pages = pgcPages;
    auto page = [&](const char* name, const char* caption) {
        auto* sheet = new dsk::TTabSheet(this);
        sheet->SetName(name);
        sheet->SetPageControl(pgcPages);
        sheet->SetCaption(caption);
        return sheet;
    };
    // The order of these four calls sets the order of the pages. FormExitPage later disables the
    // pages that do not apply to what was found, so either the second page or the last two drop
    // out.
    tabConnection = page("tabConnection", "Verbinding maken");
    tabNoUpdates = page("tabNoUpdates", "Geen nieuwe updates");
    tabUpdates = page("tabUpdates", "Nieuwe updates");
    tabInstall = page("tabInstall", "Updates installeren");

    // Each block starts from the top returned by the one before. Here three lines from 8 end at
    // 50, three more from 58 end at 100, the link stands at 100 and the last line at 124. An added
    // line moves everything below it by 14.
    int top = Lines(tabConnection, 8,
                    {"Online Update maakt verbinding met het Internet om te controleren of",
                     "er nieuwere versies beschikbaar zijn van de door u geregistreerde", "programma's."},
                    true);
    top = Lines(tabConnection, top + 8,
                {"Online Update geeft u daarna de mogelijkheid een of meer updates te downloaden", "en te installeren.",
                 "Meer informatie over de programma-updates is te vinden op Quorvani Online:"},
                false);
    // Gets its caption, colour and click handler from SetLinkLabel when the form is shown, since
    // these depend on whether a browser is available.
    lblURL = Place(new dsk::TLabel(this), tabConnection, 24, top, 300, 13, "lblURL");
    Lines(tabConnection, top + 24,
          {"Klik op 'Volgende' om te controleren of er een update beschikbaar is op Internet."}, false);

    top = Lines(tabNoUpdates, 8, {"Meer informatie over de programma-updates is te vinden op Quorvani Online:"}, false);
    lblUrl2 = Place(new dsk::TLabel(this), tabNoUpdates, 24, top, 300, 13, "lblUrl2");
    top = Lines(
        tabNoUpdates, top + 22,
        {"U werkt op dit moment met de meest recente versies van de door u", "geregistreerde Quorvani programma's."},
        true);
    top = Lines(tabNoUpdates, top + 6,
                {"Probeert u het over enige tijd nogmaals.", "Klik op 'Voltooien' om Online Update te be\xEB"
                                                             "indigen."},
                false);
    top = Lines(tabNoUpdates, top + 6, {"U kunt de verbinding met het Internet verbreken."}, true);
    Lines(
        tabNoUpdates, top + 6,
        {"Als u zich abonneert op Quorvani E-nieuws, wordt u per e-mail op de hoogte gehouden", "van nieuwe updates."},
        false);

    top =
        Lines(tabUpdates, 8, {"Er zijn updates beschikbaar van door u geregistreerde Quorvani", "programma's."}, true);
    top = Lines(tabUpdates, top + 4,
                {"Markeer de updates die u wilt downloaden.",
                 "Klik op 'Info' als u meer informatie wilt over de veranderingen in de update.",
                 "Klik op 'Volgende' om de gemarkeerde updates te downloaden."},
                false);
    // The columns and a scroll bar: 189 + 70 + 70 + 60 + 16 and the frame.
    lstUpdates = Place(new dsk::TListView(this), tabUpdates, 8, top + 4, 412, 110, "lstUpdates");
    // The widths 169, 70, 70 and 80 add up to 389 of the list's 412 pixels. A column can grow only
    // at the cost of another if the scroll bar and frame are to keep their room.
    lstUpdates->AddColumn("     Programma", 169);
    lstUpdates->AddColumn("Versie", 70);
    lstUpdates->AddColumn("Datum", 70);
    // Wide enough for the largest size offered ("2097152 kB").
    lstUpdates->AddColumn("Grootte", 80);
    lstUpdates->SetViewStyle(dsk::vsReport);
    lstUpdates->SetCheckBoxes(true);
    // Checking and selecting are separate: checks decide what is downloaded, the selection decides
    // which offer Info opens. Both events run UpdateMarkedInfo because it refreshes the total and
    // the Info button together.
    lstUpdates->OnItemChecked = [this](dsk::TObject*) { UpdateMarkedInfo(); };
    lstUpdates->OnSelectItem = [this](dsk::TObject*) { UpdateMarkedInfo(); };
    btnInfo = Place(new dsk::TQuorButton(this), tabUpdates, 428, top + 4, 72, 25, "btnInfo");
    btnInfo->SetCaption("Info");
    btnInfo->SetEnabled(false);
    btnInfo->OnClick = [this](dsk::TObject*) {
        // The selection is tested here as well as by the button's enabled state, because the row's
        // data is read as an offer on the next step.
        const int i = lstUpdates->Selected();
        if (i < 0)
            return;
        auto* offer = static_cast<TUpdateInfo*>(lstUpdates->ItemData(i));
        // Refreshes m_current first, as the main window may have replaced its items since the list
        // was read. With no current product the general entry stands in.
        TakeMainWindowItems();
        const TServiceItemRef item(m_current ? m_current.get() : GeneralServiceItem());
        TServiceRef service(new TOfferInfoService(offer->InfoUrl));
        service->Execute(item.get());
    };
    pnlInfo = Place(new dsk::TPanel(this), tabUpdates, 8, top + 120, 492, 22, "pnlInfo");
    pnlInfo->BevelOuter = dsk::bvLowered;
    pnlInfo->Alignment = dsk::taLeftJustify;

    top = Lines(tabInstall, 8, {"Update nu installeren"}, true);
    top = Lines(tabInstall, top,
                {"Controleer of het programma waarvan u de update wilt installeren, afgesloten is.",
                 "Dubbelklik op het pictogram om de Installatie Wizard te starten."},
                false);
    lstSetups = Place(new TServiceItemListView(this), tabInstall, 8, top + 4, 392, 70, "lstSetups");
    lstSetups->SetViewStyle(dsk::vsSmallIcon);
    // The Install button follows the selection, so ExecuteSelected is reached from it with a setup
    // chosen.
    lstSetups->OnSelectItem = [this](dsk::TObject*) { btnInstall->SetEnabled(lstSetups->Selected() >= 0); };
    btnInstall = Place(new dsk::TQuorButton(this), tabInstall, 408, top + 4, 92, 25, "btnInstall");
    btnInstall->SetCaption("Installeren");
    btnInstall->SetEnabled(false);
    btnInstall->OnClick = [this](dsk::TObject*) { lstSetups->ExecuteSelected(); };
    top = Lines(tabInstall, top + 80, {"Update later installeren"}, true);
    Lines(tabInstall, top,
          {"De pictogrammen van de updates staan ook in het hoofdvenster van het",
           "Serviceprogramma. U kunt de updates op een later moment installeren door te",
           "dubbelklikken op het pictogram in het hoofdvenster.",
           "Klik op 'Voltooien' om Online Update te be\xEB"
           "indigen."},
          false);

    tabConnection->HelpContext = Topic("hh_UpdateStep1");
    tabNoUpdates->HelpContext = Topic("hh_UpdateStep2");
    tabUpdates->HelpContext = Topic("hh_UpdateStep2b");
    tabInstall->HelpContext = Topic("hh_UpdateStep3");
    pgcPages->SetActivePage(tabConnection);

    OnShow = [this](dsk::TObject* s) { FormShow(s); };
    OnEnterPage = [this](dsk::TObject* s, dsk::TTabSheet* p, dsk::TWizardDirection d) { FormEnterPage(s, p, d); };
    OnExitPage = [this](dsk::TObject* s, dsk::TTabSheet* p, dsk::TWizardDirection d, bool& allow) {
        FormExitPage(s, p, d, allow);
    };
    OnCancelClick = [this](dsk::TObject*) { SetModalResult(dsk::mrCancel); };
    EndLoading();

    Created();
}

void TfrmOnlineUpdate::TakeMainWindowItems()
{
    // The main window fills its list afresh when it is activated again (freeing the earlier
    // fill), so its items are taken each time they are needed.
    auto* main = dynamic_cast<TfrmMain*>(dsk::Application().MainForm());
    // Without such a main window the products given earlier through UseProducts stay in force.
    if (!main)
        return;
    TServiceItemComboBox* combo = main->cboServiceItems;
    std::vector<TServiceItem*> items;
    // Entries that carry no object are passed over, so no null product reaches UseProducts from
    // here.
    for (int i = 0; i < combo->ItemCount(); ++i)
        if (auto* item = static_cast<TServiceItem*>(combo->ItemObject(i)))
            items.push_back(item);
    UseProducts(combo->GetCurrentServiceItem(), items);
}

void TfrmOnlineUpdate::UseProducts(TServiceItem* current, const std::vector<TServiceItem*>& items)
{
    // The items are held through references, so they outlast the main window's own fill. The
    // current one may be null, which ReadUpdates treats like the general entry.
    m_current = TServiceItemRef(current);
    m_products.clear();
    for (TServiceItem* item : items)
        m_products.emplace_back(item);
}

// Finds the product by name in a fresh set, the first match winning, and returns null when it is
// gone. The pointer leans on m_products, which the next TakeMainWindowItems empties, so a caller
// that opens a window afterwards must hold it in a TServiceItemRef.
TServiceItem* TfrmOnlineUpdate::ItemOf(const TUpdateInfo& offer)
{
    if (offer.General)
        return GeneralServiceItem();
    TakeMainWindowItems();
    for (const TServiceItemRef& item : m_products)
        if (!IsGeneral(item.get()) && ItemName(item.get()) == offer.ItemName)
            return item.get();
    return nullptr;
}

void TfrmOnlineUpdate::BeforeDestroy()
{
    DetachLists();
    dsk::TQuorWizardForm::BeforeDestroy();
}

TfrmOnlineUpdate::~TfrmOnlineUpdate()
{
    DetachLists();
}

// Runs from BeforeDestroy and again from the destructor, so it must be repeatable: the second time
// the handlers are already null and no offers remain.
void TfrmOnlineUpdate::DetachLists()
{
    // The lists empty as the form goes; their events must not reach freed controls.
    lstSetups->OnSelectItem = nullptr;
    lstUpdates->OnSelectItem = nullptr;
    lstUpdates->OnItemChecked = nullptr;
    // Comes after the handlers are removed, because UpdateMarkedInfo reads the offers behind the
    // rows that are freed here.
    ClearOffers();
}

// Looks for an address set for the current language: first the language's name, then the UpdateIni
// value under that language's key. A missing key, a missing value or a registry error all lead to
// the built-in address.
std::string TfrmOnlineUpdate::UpdateIniAddress()
{
    try {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (reg.OpenKeyReadOnly("Software\\Quorvani\\Shared")) {
            const std::string language = reg.ReadString("CurrentLanguage");
            if (reg.OpenKeyReadOnly("\\Software\\Quorvani\\Shared\\" + language) && reg.ValueExists("UpdateIni"))
                return reg.ReadString("UpdateIni");
        }
    } catch (const std::exception&) {
    }
    return kBuiltInUpdateIni;
}

// Borrows a label that is never shown to read the tool's file version, with the prefix off so that
// only the version remains. The fallback keeps the comparison with an offered version possible
// when the resource gives nothing.
std::string TfrmOnlineUpdate::ToolVersion()
{
    dsk::TQuorVersionLabel label(nullptr);
    label.SetVersionResource(dsk::VR_FILE_VERSION);
    label.SetShowInfoPrefix(false);
    const std::string version = label.GetVersionText();
    return version.empty() ? "1.0.7.0" : version;
}

// Offers are owned either by m_pending, while being read, or by the rows of the list, which hold
// bare pointers. Clearing the list alone would leak them, so both places are emptied here.
void TfrmOnlineUpdate::ClearOffers()
{
    for (int i = 0; i < lstUpdates->ItemCount(); ++i)
        delete static_cast<TUpdateInfo*>(lstUpdates->ItemData(i));
    lstUpdates->Clear();
    for (TUpdateInfo* offer : m_pending)
        delete offer;
    m_pending.clear();
}

// Takes ownership of the offer. It becomes visible only when ReadUpdates moves the pending offers
// into the list.
void TfrmOnlineUpdate::AddOffer(TUpdateInfo* offer)
{
    m_pending.push_back(offer);
}

// Returns 1 when nothing newer was found, 2 when there are offers, 3 when the list could not be
// fetched or read, and 4 when newer versions exist but all were refused. FormExitPage chooses the
// next page by these numbers.
int TfrmOnlineUpdate::DownloadUpdateIni()
{
    ClearOffers();
    // Set beforehand, so that an exception on the way to the download is told as a missing
    // connection.
    m_failure = kNoConnection;
    try {
        const std::string target = ProgramFolder() + "/Temp/Update2.ini";
        plat::HttpOutcome ended;
        if (!RunDownload(&MakeDownloadForm<TfrmOnlineUpdateDownload>, "", UpdateIniAddress(), target, kMaxTextDownload,
                         &ended)) {
            const char* failure = FailureText(ended, kListFailures);
            // A cancelled download has no text. The empty m_failure tells FormExitPage to stay on
            // the page without a message.
            m_failure = failure ? failure : "";
            return 3;
        }
        m_failure.clear();
        if (ReadUpdates(target))
            return 2;
        return m_refused.empty() ? 1 : 4;
    } catch (const std::exception&) {
        return 3;
    }
}

bool TfrmOnlineUpdate::ReadUpdates(const std::string& iniPath)
{
    ClearOffers();
    m_refused.clear();
    TakeMainWindowItems();
    TGeneralServiceItem* general = GeneralServiceItem();
    // Bare pointers are enough here because m_products and m_current hold the items, and nothing
    // below takes the main window's items again.
    std::vector<TServiceItem*> items;
    // With the general entry or nothing chosen, all products are checked; otherwise just the
    // chosen one. The general entry is in both sets, so the tool's own update is looked for every
    // time, and the search before adding it keeps it from being read twice.
    if (!m_current || m_current.get() == general) {
        for (const TServiceItemRef& item : m_products)
            items.push_back(item.get());
        if (std::find(items.begin(), items.end(), general) == items.end())
            items.push_back(general);
    } else {
        items = {m_current.get(), general};
    }
    // The file is read once, and of it only the sections of these products and the keys
    // an offer has: it may be as large as a text download, of any shape.
    std::vector<std::string> sections;
    for (TServiceItem* item : items) {
        // A product whose section name cannot be made is left out by itself; the other products
        // are still read.
        try {
            sections.push_back(UpdateSectionOf(item));
        } catch (const std::exception&) {
        }
    }
    const std::optional<plat::ProfileText> ini =
        plat::ProfileText::load_sections(iniPath.c_str(), sections, UpdateSectionKeys());
    bool any = false;
    for (TServiceItem* item : items) {
        try {
            // The call stands to the left of "|| any" on purpose: the other way round, reading
            // would stop at the first product with an offer. An exception drops that product's
            // section and the loop goes on.
            any = (ini && ReadProductUpdates(item, *ini)) || any;
        } catch (const std::exception&) {
        }
    }
    // The list shows the offers sorted by their product's name; equal names keep the order
    // of reading (the update before the upgrade).
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const TUpdateInfo* a, const TUpdateInfo* b) {
        return dsk::TStringList::CompareText(a->Caption(), b->Caption()) < 0;
    });
    for (TUpdateInfo* offer : m_pending) {
        const int i = lstUpdates->AddItem(offer->Caption(), -1, offer->Version, offer);
        // The values follow the order of the columns after the version: date, then size.
        lstUpdates->SetItemColumns(i, {offer->Date, dsk::Format("%d kB", {offer->SizeKB})});
    }
    // Drops the pointers without deleting them, since the rows own the offers from here on.
    m_pending.clear();
    UpdateMarkedInfo();
    return any;
}

bool TfrmOnlineUpdate::ReadProductUpdates(TServiceItem* item, const plat::ProfileText& ini)
{
    const std::string section = UpdateSectionOf(item);
    // A section that is absent or empty means no update for this product, which is an ordinary
    // result and not an error.
    if (!ini.has_keys(section))
        return false;
    return ReadUpdateSection(item, ini, section);
}

bool TfrmOnlineUpdate::ReadUpdateSection(TServiceItem* item, const plat::ProfileText& ini, const std::string& section)
{
    // The general entry is compared by the tool's own file version, a product by its Build value,
    // which may be empty.
    const std::string installed =
        IsGeneral(item) ? ToolVersion() : (item->Build->HasValue() ? item->Build->GetValue() : std::string());
    bool unchecked = false;
    // The svc:: prefix is needed: without it the name would find this member function, which hides
    // the free one that does the parsing.
    const std::optional<std::vector<UpdateOffer>> offers = svc::ReadUpdateSection(ini, section, installed, &unchecked);
    // An invalid section throws before any offer is added, so ReadUpdates skips the product as a
    // whole and no half-read offers stay behind.
    if (!offers)
        throw dsk::EConvertError("[" + section + "] is not a valid update");
    const std::string product = IsGeneral(item) ? dsk::ApplicationTitle() : svc::ItemName(item);
    // A newer version that is not offered is told, with why: the person is not on the
    // newest version.
    if (unchecked)
        m_refused.push_back(dsk::Format(kSetupUnchecked, {product}));
    bool any = false;
    // One section can bring several offers and each is judged alone, so a refused upgrade does not
    // take a smaller update with it. Sizes are in kB, hence the limit in bytes divided by 1024.
    for (const UpdateOffer& o : *offers) {
        // An offer larger than a setup may be is not offered: its download would be refused.
        if (o.sizeKB > kMaxSetupDownload / 1024) {
            m_refused.push_back(dsk::Format(kSetupTooLarge, {product}));
            continue;
        }
        AddOffer(new TUpdateInfo(item, o.version, o.date ? DateText(*o.date) : std::string(), o.sizeKB, o.infoUrl,
                                 o.downloadUrl, o.localFileName, o.sha256));
        any = true;
    }
    return any;
}

// Recounts from the rows every time and keeps no running total. Two marked offers of 1200 and 800
// kB give "2 updates gemarkeerd" with a total of 2000 kB.
void TfrmOnlineUpdate::UpdateMarkedInfo()
{
    int count = 0;
    std::int64_t total = 0; // sizes may be large: added in 64 bits
    for (int i = 0; i < lstUpdates->ItemCount(); ++i)
        if (lstUpdates->ItemChecked(i)) {
            ++count;
            total = AddSizes(total, static_cast<TUpdateInfo*>(lstUpdates->ItemData(i))->SizeKB);
        }
    if (count == 0)
        pnlInfo->SetCaption("Geen updates gemarkeerd");
    else if (count == 1)
        pnlInfo->SetCaption(dsk::Format("1 update gemarkeerd. Totale download-grootte: %d kB", {total}));
    else
        pnlInfo->SetCaption(dsk::Format("%d updates gemarkeerd. Totale download-grootte: %d kB", {count, total}));
    const int selected = lstUpdates->Selected();
    // The test for a selected row must come first, because there is no offer to read at a negative
    // index. An offer without an information address leaves the button disabled.
    btnInfo->SetEnabled(selected >= 0 && !static_cast<TUpdateInfo*>(lstUpdates->ItemData(selected))->InfoUrl.empty());
}

// Handles each marked offer by itself: a failure is shown and the next one is tried. The result is
// true when at least one update arrived, which is enough for the wizard to go on.
bool TfrmOnlineUpdate::DownloadMarkedUpdates()
{
    // Empties the results of an earlier pass, so going back and downloading again does not list a
    // setup twice.
    lstSetups->ClearItems();
    bool any = false;
    for (int i = 0; i < lstUpdates->ItemCount(); ++i) {
        if (!lstUpdates->ItemChecked(i))
            continue;
        auto* offer = static_cast<TUpdateInfo*>(lstUpdates->ItemData(i));
        // Held: the download is a window whose activation lets the main window refill its
        // products.
        TServiceItemRef item(ItemOf(*offer));
        if (!item)
            continue; // the product went from the main window meanwhile
        const std::string folder = ProductUpdateFolder(ItemName(item.get()));
        const std::string target = folder + "/" + offer->LocalFileName;
        // The program arrives in a staging folder beside the product's and takes the
        // product folder's place with its digest as one, once its digest matches: a download
        // that fails (or a crash at any moment) leaves an earlier one as it was.
        const std::string staging = UpdateStagingFolder(folder) + "/" + offer->LocalFileName;
        // Clears what an interrupted attempt may have left before the new download starts.
        DiscardStagedUpdate(folder);
        // An offer that announces more than a setup may bring is not fetched (nor listed).
        plat::HttpOutcome ended;
        // Preset because the size test below can skip RunDownload, leaving nothing else to fill in
        // the outcome. FailureText then gives the text for a download that is too large.
        ended.result = plat::HttpResult::TooLarge;
        bool ok = offer->SizeKB <= kMaxSetupDownload / 1024 &&
                  RunDownload(&MakeDownloadForm<TfrmOnlineUpdateDownload>, "", offer->DownloadUrl, staging,
                              kMaxSetupDownload, &ended, target);
        const char* failure = FailureText(ended, kSetupFailures);
        // The digest is taken from the staged file, before InstallStagedUpdate may touch the
        // product's folder. A mismatch replaces the failure text, which after a completed download
        // says nothing useful.
        if (ok && !plat::sha256_equal(plat::sha256_file_hex(staging), offer->Sha256)) {
            ok = false;
            failure = kSetupDamaged;
        }
        if (ok && !InstallStagedUpdate(folder, offer->LocalFileName, offer->Sha256)) {
            ok = false;
            failure = kSetupNotSaved;
        }
        // All failures meet here, so the staged file is discarded whatever went wrong. A null text
        // means the person cancelled: no message is shown, and the next marked offer is still
        // tried.
        if (!ok) {
            DiscardStagedUpdate(folder);
            if (failure)
                ShowError(SetupFailure(failure, offer->Caption()));
            continue;
        }
        any = true;
        // The product as the main window lists it now (the one held when it went).
        if (TServiceItem* now = ItemOf(*offer))
            item = TServiceItemRef(now);
        // The service gets the final path, not the staging one, as the file has been moved into
        // place by now.
        lstSetups->AddService(TServiceRef(new TLocalUpdateService(item.get(), target)).get());
    }
    return any;
}

// Windows runs a RunOnce entry one time at a later logon, so the tool comes back if an
// installation restarts the PC. The value is named after the tool's title, so writing it again
// replaces it. Registry errors, such as lacking rights on the machine key, are swallowed and the
// wizard carries on.
void TfrmOnlineUpdate::SetRunOnce(bool on)
{
    try {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (!reg.OpenKey(kRunOnceKey, true))
            return;
        if (on)
            reg.WriteString(dsk::ApplicationTitle(), ProgramPath());
        else
            reg.DeleteValue(dsk::ApplicationTitle());
    } catch (const std::exception&) {
    }
}

// Sets both states in full, including removal of the underline and the handler, so it can run at
// every show and follow a browser that has appeared or gone.
void TfrmOnlineUpdate::SetLinkLabel(dsk::TLabel* label, bool browserExists)
{
    label->SetCaption(HomePage());
    plat::FontSpec font = label->Font();
    if (browserExists) {
        font.color = plat::TColor(0x008000);
        font.style |= plat::fsUnderline;
        label->OnClick = [](dsk::TObject*) {
            TServiceRef service(new TQuorvaniOnlineService());
            service->Execute(GeneralServiceItem());
        };
    } else {
        font.color = plat::clWindowText;
        font.style &= ~static_cast<unsigned>(plat::fsUnderline);
        label->OnClick = nullptr;
    }
    // The changes above were made to a copy of the font and take effect only here.
    label->SetFont(font);
}

void TfrmOnlineUpdate::FormShow(dsk::TObject*)
{
    const bool browser = IsBrowserAvailable();
    SetLinkLabel(lblURL, browser);
    SetLinkLabel(lblUrl2, browser);
    UpdateMarkedInfo();
}

void TfrmOnlineUpdate::FormEnterPage(dsk::TObject*, dsk::TTabSheet* page, dsk::TWizardDirection)
{
    if (page == tabInstall) {
        // Written on entering the page, before a setup can be started from it, since a setup may
        // end in a restart.
        SetRunOnce(true);
        SetCancelButtonClose();
    } else if (page == tabNoUpdates) {
        SetCancelButtonClose();
    }
}

void TfrmOnlineUpdate::FormExitPage(dsk::TObject*, dsk::TTabSheet* page, dsk::TWizardDirection direction, bool& allow)
{
    // Going back does no work and is not held up; the downloads and checks below belong to the
    // forward step alone.
    if (direction != dsk::wdForward)
        return;
    if (page == tabConnection) {
        const int found = DownloadUpdateIni();
        // Shown before the result is looked at, so refused versions are also told when other
        // offers were found.
        for (const std::string& refused : m_refused)
            ShowWarning(refused);
        // With nothing newer, the offer and install pages are disabled and the page that says so
        // is the end. With offers, that page is disabled instead and the list comes next.
        switch (found) {
        case 1:
            tabUpdates->SetEnabled(false);
            tabInstall->SetEnabled(false);
            break;
        case 2:
            tabNoUpdates->SetEnabled(false);
            break;
        case 4:
            // Newer versions, none of which can be offered: not the page that says the
            // products are up to date.
            allow = false;
            break;
        default:
            // An empty text means the person cancelled the download; the wizard then just stays
            // where it is.
            if (!m_failure.empty())
                ShowError(m_failure);
            allow = false;
            break;
        }
    } else if (page == tabUpdates) {
        bool marked = false;
        for (int i = 0; i < lstUpdates->ItemCount(); ++i)
            marked = marked || lstUpdates->ItemChecked(i);
        // With nothing marked no download starts and the page stays. It also stays when every
        // marked download failed, because the install page would be empty.
        allow = marked && DownloadMarkedUpdates();
    } else if (page == tabInstall) {
        // Finishing the wizard forwards takes the restart entry away again.
        SetRunOnce(false);
    }
}

} // namespace svc

namespace svc {

// Ties each form's class name to a function that creates it, so these forms can be made by name.
// It has to run before the first such request; the owner passed in is handed to the new form.
void RegisterOnlineForms()
{
    dsk::RegisterFormClass("TfrmOnlineUpdate",
                           [](dsk::TComponent* owner) -> dsk::TCustomForm* { return new TfrmOnlineUpdate(owner); });
    dsk::RegisterFormClass("TfrmENews",
                           [](dsk::TComponent* owner) -> dsk::TCustomForm* { return new TfrmENews(owner); });
    dsk::RegisterFormClass("TfrmAddressChange",
                           [](dsk::TComponent* owner) -> dsk::TCustomForm* { return new TfrmAddressChange(owner); });
}

} // namespace svc
