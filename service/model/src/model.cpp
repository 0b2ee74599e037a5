/*
 * Models the user and the items for which service can be given, and describes their properties,
 * captions and defaults to the object framework. One general item, made on first request, keeps
 * the list in which an application enters itself on construction and from which it withdraws on
 * destruction. Both go through g_general, so that pointer is cleared before the general item is
 * freed. Technical sections must collect their data from an item before their text may be asked
 * for. User data travels to and from the registry by a walk over the described properties.
 */
#include "service/model.hpp"

#include "desktop/finalize.hpp"
#include "plat/registry.hpp"
#include "service/mail.hpp"

namespace svc {

DSK_REGISTER_CLASS(TTechInfo, TQuorObject)
DSK_REGISTER_CLASS(TServiceItem, TAppObj)
DSK_REGISTER_CLASS(TQuorApplication, TServiceItem)
DSK_REGISTER_CLASS(TGeneralServiceItem, TServiceItem)
DSK_REGISTER_CLASS(TUser, TAppObj)
DSK_REGISTER_CLASS(TServiceItemDesc, TAppObjDesc)
DSK_REGISTER_CLASS(TUserDesc, TAppObjDesc)

const TSectionClass kSectionClasses[13] = {
    {"TSystemInfo", "SystemSummary"}, {"TVideoInfo", "VideoSystem"},
    {"TMemoryInfo", "WindowsMemory"}, {"TDiskInfo", "Drives"},
    {"TJoystickInfo", "Joystick"},    {"TSoundCardInfo", "Soundcard"},
    {"TPrinterInfo", "Printer"},      {"TMCIInfo", "MCIdevices"},
    {"TWindowsInfo", "Windows"},      {"TRegionalInfo", "RegionalSettings"},
    {"TDirectXInfo", "DirectX"},      {"TSystemFilesInfo", "SystemFiles"},
    {"TLogFilesInfo", "LogFiles"},
};

// An entry's position must equal its number, because the TTechInfo constructor indexes this table
// by section number. kSectionClasses has an order of its own: VideoSystem is second there but
// number 9 here.
const TSectionInfo kSections[13] = {
    {0, "SystemSummary", "Systeem"},
    {1, "Windows", "Windows systeem"},
    {2, "WindowsMemory", "Windows geheugen"},
    {3, "Soundcard", "Geluidskaart"},
    {4, "Joystick", "Joystick"},
    {5, "Drives", "Schijven"},
    {6, "Printer", "Printer"},
    {7, "DirectX", "DirectX"},
    {8, "MCIdevices", "MCI apparaten"},
    {9, "VideoSystem", "Beeldscherm"},
    {10, "RegionalSettings", "Landinstellingen"},
    {11, "SystemFiles", "Systeem bestanden"},
    {12, "LogFiles", "Log bestanden"},
};

// --- technical-information sections --------------------------------------------------

TTechInfo::TTechInfo(std::string sectionId, std::uint8_t sectionNumber)
    : m_number(sectionNumber), m_id(std::move(sectionId))
{
    // The bound is the size of kSections, which the next line indexes with this number.
    Assert(sectionNumber < 13, "TTechInfo.Create: no section " + std::to_string(sectionNumber));
    m_caption = kSections[sectionNumber].caption;
}

// Clears the results of an earlier run, takes the log paths from the item and then lets the
// derived class collect through DoCollectInfo. A null item is allowed and leaves the paths empty.
// m_collected is set last, so after an exception in DoCollectInfo the section still counts as not
// collected and GetInfoText refuses to answer.
void TTechInfo::CollectInfo(const TServiceItem* item)
{
    m_collected = false;
    m_installLogFolder.clear();
    m_installLog.clear();
    m_programLog.clear();
    if (item != nullptr) {
        if (item->InstallLog != nullptr && item->InstallLog->HasValue()) {
            m_installLog = item->InstallLog->GetAsString();
            // The folder keeps its closing separator: "C:\App\install.log" gives "C:\App\". A bare
            // file name gives an empty folder.
            const std::size_t cut = m_installLog.find_last_of("\\/");
            m_installLogFolder = cut == std::string::npos ? std::string() : m_installLog.substr(0, cut + 1);
        }
        if (item->ProgramLog != nullptr && item->ProgramLog->HasValue())
            m_programLog = item->ProgramLog->GetAsString();
    }
    DoCollectInfo();
    m_collected = true;
}

const std::vector<std::string>& TTechInfo::GetInfoText()
{
    Assert(m_collected, std::string(ClassName()) + ".GetInfoText: CollectInfo is nog niet aangeroepen.");
    return DoGetInfoText();
}

// --- service items -------------------------------------------------------------------

TServiceItem::~TServiceItem()
{
    TObject::Free(Sections);
    Sections = nullptr;
}

// Runs the base step first and then fills in the described defaults; derived classes that set
// values of their own must do so after calling this, as TGeneralServiceItem does with its name.
void TServiceItem::AfterConstruction()
{
    TAppObj::AfterConstruction();
    SetToDefaultsQuietly();
}

std::string TServiceItem::GetDisplayName() const
{
    return Name ? Name->GetAsString() : std::string();
}

// Gives up one hold and returns the number left. The item is freed here only if FreeWhenUnused was
// called while it was held; otherwise it lives on with zero holds. The count is kept in a local
// because the members are gone after Free.
int TServiceItem::Release()
{
    const int left = --m_holds;
    if (left == 0 && m_letGo)
        TObject::Free(this);
    return left;
}

// Frees the item at once when nobody holds it, or else marks it so that the last Release does.
// With two holds, the first Release returns 1 and the second returns 0 and frees it. The caller
// must treat the pointer as given away in either case.
void TServiceItem::FreeWhenUnused(TServiceItem* item)
{
    if (!item)
        return;
    if (item->m_holds > 0)
        item->m_letGo = true;
    else
        TObject::Free(item);
}

TQuorApplication::TQuorApplication()
{
    Sections = new TObjectList(true);
    // This call creates the general item if it does not exist yet, so the first application also
    // brings that item into being.
    GeneralServiceItem()->Products->Add(this);
}

TQuorApplication::~TQuorApplication()
{
    // The test comes first because GeneralServiceItem() would create a new item just to be
    // searched, for instance while the old one is being torn down. Extracting the application
    // keeps the list from holding a pointer to a destroyed object.
    if (HasGeneralServiceItem()) {
        TObjectList* products = GeneralServiceItem()->Products;
        if (products && products->IndexOf(this) >= 0)
            products->Extract(this);
    }
}

// Puts the build behind the name, as in "Vega Huisboekhouding 5 (5.0.0 DE)". Unlike the base
// version it needs the Name property to exist, and Build as well.
std::string TQuorApplication::GetDisplayName() const
{
    return Name->GetAsString() + " (" + Build->GetAsString() + ")";
}

namespace {

TGeneralServiceItem* g_general = nullptr;
bool g_generalFinalizing = false; // free_general_item is active in the finalization registry

// Runs at finalization. The flag is lowered first, so that a general item requested later enters
// this procedure again. g_general is cleared before Free, so that applications destroyed along
// with the item see no general item and leave its list alone.
void free_general_item()
{
    g_generalFinalizing = false;
    TGeneralServiceItem* item = g_general;
    g_general = nullptr;
    TObject::Free(item);
}

} // namespace

// Builds the general item after the base class has set the defaults, which would otherwise
// overwrite the name given here. It then makes one section object for each entry of
// kSectionClasses, in that table's order, and finally the product list.
void TGeneralServiceItem::AfterConstruction()
{
    TServiceItem::AfterConstruction();
    // Without a Name property the object stops here, and neither its section list nor its product
    // list is built.
    if (Name == nullptr)
        return;
    Name->SetAsString("(Algemeen)");
    Sections = new TObjectList(false);
    for (const TSectionClass& s : kSectionClasses) {
        const TClassRec* rec = TClassRec::Find(s.className);
        // The static_cast below relies on this check: the class is found by name only, so a wrong
        // table entry must be caught before the object is used as a TTechInfo.
        Assert(rec != nullptr && rec->InheritsFrom(TTechInfo::StaticClass()),
               std::string("TGeneralServiceItem.Create: no section class ") + s.className);
        auto* section = static_cast<TTechInfo*>(rec->Create());
        section->SetId(s.id);
        Sections->Add(section);
    }
    Products = new TObjectList(true);
}

TGeneralServiceItem::~TGeneralServiceItem()
{
    TObject::Free(Products);
    Products = nullptr;
}

// Returns the one general item, creating it when there is none. The finalize procedure is
// registered once and added once per finalization round; g_generalFinalizing stays up after
// FreeGeneralServiceItem, so a recreated item does not add it twice.
TGeneralServiceItem* GeneralServiceItem()
{
    if (g_general == nullptr) {
        TFinalizationList& fin = TFinalizationList::Instance();
        if (!fin.IsRegistered(free_general_item))
            fin.RegisterFinalizeProcedure(free_general_item);
        // g_general is still null until New returns. Code that runs during this construction must
        // not ask for the general item, or it would start building another one.
        g_general = TAppObj::New<TGeneralServiceItem>();
        if (!g_generalFinalizing) {
            fin.AddFinalizeProcedure(free_general_item);
            g_generalFinalizing = true;
        }
    }
    return g_general;
}

// Frees the general item ahead of finalization, clearing the pointer first for the same reason as
// free_general_item. The finalize procedure stays in place and takes care of an item made
// afterwards.
void FreeGeneralServiceItem()
{
    TGeneralServiceItem* item = g_general;
    g_general = nullptr;
    TObject::Free(item);
}

bool HasGeneralServiceItem()
{
    return g_general != nullptr;
}

// --- the user ------------------------------------------------------------------------

namespace {

// Walks the property paths of the object's description and passes each property with its SQL field
// name. Reading and writing the registry both use this walk, so a value is stored and looked up
// under the same name.
template <typename F>
void for_each_prop(TAppObj& object, F f)
{
    TAppObjDesc* desc = object.GetObjDesc();
    TPropRef path;
    for (bool more = desc->FirstPropRef(path); more; more = desc->NextPropRef(path))
        f(desc->GetPropRefSQLFieldName(path), *object.GetPropByRef(path));
}

std::string no_blanks(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ')
            out += c;
    return out;
}

} // namespace

void TUser::AfterConstruction()
{
    TAppObj::AfterConstruction();
    SetToDefaultsQuietly();
}

// Loads the properties from the registry. A property whose value is missing is emptied instead of
// keeping what it held, after which Internet falls back to true and CallBeforeFax to false if they
// have no value.
void TUser::ReadFromRegistry()
{
    try {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (reg.OpenKey(kRegistrationKey, true)) {
            for_each_prop(*this, [&](const std::string& name, TAppProp& prop) {
                if (reg.ValueExists(name)) {
                    prop.SetAsString(reg.ReadString(name));
                    return;
                }
                // Null can be turned down in two ways, by a false result or by an exception. Both
                // end in Clear, so one unwilling property does not break off the walk over the
                // others.
                bool refused = false;
                try {
                    refused = !prop.SetAsVariant(Variant::Null());
                } catch (const Exception&) {
                    refused = true;
                }
                if (refused)
                    prop.Clear();
            });
            reg.CloseKey();
        }
    } catch (...) {
        // The two yes/no properties get their fallbacks here too before the exception goes on, so
        // a caller that handles it still finds them filled.
        if (Internet->IsNull() || !Internet->IsInitialized())
            Internet->SetAsVariant(Variant(true));
        if (CallBeforeFax->IsNull() || !CallBeforeFax->IsInitialized())
            CallBeforeFax->SetAsVariant(Variant(false));
        throw;
    }
    if (Internet->IsNull() || !Internet->IsInitialized())
        Internet->SetAsVariant(Variant(true));
    if (CallBeforeFax->IsNull() || !CallBeforeFax->IsInitialized())
        CallBeforeFax->SetAsVariant(Variant(false));
}

// Stores each filled property as text and deletes the value of an empty one. The deletion matters:
// without it an old value, say a removed fax number, would return at the next ReadFromRegistry.
// Nothing is written if the key cannot be opened.
void TUser::WriteToRegistry()
{
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    if (!reg.OpenKey(kRegistrationKey, false))
        return;
    for_each_prop(*this, [&](const std::string& name, TAppProp& prop) {
        if (!prop.HasValue())
            reg.DeleteValue(name);
        else
            reg.WriteString(name, prop.GetAsString());
    });
    reg.CloseKey();
}

// Joins postcode and house number without blanks and adds the first three characters of the last
// name: "1234 AB", "12 a" and "Jansen" give "1234AB12aJan". A shorter name is taken whole.
// HasCustomerNumber tells whether all three parts are filled.
std::string TUser::GetCustomerNumber() const
{
    return no_blanks(ZipCode->GetAsString()) + no_blanks(HouseNumber->GetAsString()) +
           LastName->GetAsString().substr(0, 3);
}

// Each property is tested for a value before its text is read, and the text must not be empty
// either.
bool TUser::HasCustomerNumber() const
{
    return ZipCode->HasValue() && !ZipCode->GetAsString().empty() && HouseNumber->HasValue() &&
           !HouseNumber->GetAsString().empty() && LastName->HasValue() && !LastName->GetAsString().empty();
}

// --- descriptions --------------------------------------------------------------------

TServiceItemDesc::TServiceItemDesc(TAppModel* model)
    : TAppObjDesc(TServiceItem::StaticClass(), 0, false, "ServiceItem", model, "ServiceItem(s)", "ServiceItem")
{
}

TUserDesc::TUserDesc(TAppModel* model)
    : TAppObjDesc(TUser::StaticClass(), 0, false, "User", model, "Gebruiker(s)", "Gebruiker")
{
}

namespace {

// Runs `declare` on a prototype of the description's class and frees it.
template <typename Obj, typename F>
void WithPrototype(TAppObjDesc* desc, F declare)
{
    // Obj must be the class that this description creates, since the cast is unchecked.
    auto* proto = static_cast<Obj*>(desc->CreateAppObj());
    try {
        declare(proto);
    } catch (...) {
        TObject::Free(proto);
        throw;
    }
    TObject::Free(proto);
}

TAppObjDesc* describe_service_item(TAppModel* model)
{
    auto* desc = new TServiceItemDesc(model);
    WithPrototype<TServiceItem>(desc, [](TServiceItem* p) {
        using T = TServiceItem;
        const Variant none, empty("");
        struct Line {
            // A pointer to member lets one loop describe all string properties: the row names the
            // field, and Describe receives it together with the prototype.
            TStringProp* T::*field;
            const char *name, *caption, *description;
            std::uint16_t flags;
            Variant def;
            int max;
        };
        const Line before[] = {
            {&T::Name, "Name", "Naam", "De naam van het item waarvoor service gegeven kan worden.", PF_PRIMARYKEY, none,
             80},
            {&T::HelpFile, "HelpFile", "Helpfile", "Het helpbestand van de applicatie", 0, empty, 255},
            {&T::ReadmeFile, "ReadmeFile", "ReadmeFile", "Het LeesMij-bestand van de applicatie", 0, empty, 255},
            {&T::Build, "Build", "Build", "Het buildnummer van de applicatie", 0, none, 11},
            {&T::Uninstall, "Uninstall", " Uninstall", "Het de-installatie programma van de applicatie", 0, empty, 255},
            {&T::HelpdeskURL, "HelpdeskURL", "Service Center URL",
             "De URL van de pagina van het Servive Center voor het service item", 0, empty, 255},
            {&T::ShopURL, "ShopURL", "ShopURL", "De URL van de Online Shop", 0, empty, 255},
        };
        const Line after[] = {
            {&T::InstallLog, "InstallLog", "InstallLog", "Het log-bestand van de installatie", 0, empty, 255},
            {&T::ProgramLog, "ProgramLog", "ProgramLog", "Het log-bestand van het het programma", 0, empty, 255},
            {&T::HelpDeskEmailAddress, "HelpDeskEmailAddress", "Service Center EmailAddress",
             "Het Emailadres van het Service Center", 0, none, 255},
            {&T::HelpDeskPostAddress, "HelpDeskPostAddress", "Service Center PostAddress",
             "Het Postadres van het Service Center", 0, none, 255},
            {&T::HelpDeskFaxNumber, "HelpDeskFaxNumber", "Service Center FaxNumber",
             "Het Faxnummer van het Service Center", 0, none, 255},
            {&T::HelpDeskZipcode, "HelpDeskZipcode", "Service Center ZipCode",
             "De adresgegevens van het Service Center", 0, none, 255},
            {&T::HelpDeskDescription, "HelpDeskDescription", "Service Center Omschrijving",
             "Het Service Center omschrijving", 0, none, 255},
        };
        for (const Line& l : before)
            TStringProp::Describe(p, l.field, l.name, l.caption, l.description, l.flags, l.def, l.max);
        // ReleaseDate is a date property and does not fit the string tables. They are split around
        // it so that it is described eighth, between ShopURL and InstallLog.
        TDateProp::Describe(p, &T::ReleaseDate, "yyyymmdd", EncodeDate(2100, 12, 31), 0, none, 0,
                            "De datum waarop deze versie uitgegeven is", "Uitgiftedatum", "ReleaseDate");
        for (const Line& l : after)
            TStringProp::Describe(p, l.field, l.name, l.caption, l.description, l.flags, l.def, l.max);
    });
    return desc;
}

void sort_orders_service_item(TAppObjDesc* desc)
{
    WithPrototype<TServiceItem>(desc, [&](TServiceItem* p) {
        // The cast holds because this function is registered for TServiceItemDesc below. Only this
        // description keeps the resulting sort order as its default; the one for the user merely
        // defines it.
        static_cast<TServiceItemDesc*>(desc)->DefaultSortOrder =
            desc->DefineSortOrder("Naam", 0x8, {p->Name}, {p->Name}, {p->Name});
    });
}

TAppObjDesc* describe_user(TAppModel* model)
{
    auto* desc = new TUserDesc(model);
    WithPrototype<TUser>(desc, [](TUser* p) {
        using T = TUser;
        const Variant none, empty("");
        struct Line {
            TStringProp* T::*field;
            const char *name, *caption, *description;
            std::uint16_t flags;
            Variant def;
            int max;
        };
        // The name column need not match the field: EMail is described as "E-mail". Changing a
        // name here can change where stored data is looked for.
        const Line lines[] = {
            {&T::LastName, "LastName", "Achter&naam", "De achternaam van de gebruiker.", PF_PRIMARYKEY, none, 80},
            {&T::Initials, "Initials", "&Voorletters", "De voorletters van de gebruiker.", 0, none, 80},
            {&T::Prefix, "Prefix", "T&ussenvoegsel(s)", "Het tussenvoegsel van de gebruiker.", 0, empty, 80},
            {&T::Organization, "Organization", "&Bedrijf", "Het bedrijf van de gebruiker.", 0, none, 80},
            {&T::Street, "Street", "&Straat", "De straat waar de gebruiker woont.", 0, none, 80},
            {&T::HouseNumber, "HouseNumber", "&Huisnummer", "Het huisnummer in de straat waar de gebruiker woont.", 0,
             none, 80},
            {&T::ZipCode, "ZipCode", "Post&code", "De postcode van de gebruiker.", 0, none, 80},
            {&T::City, "City", "&Plaats", "De plaats waar de gebruiker woont.", 0, none, 80},
            {&T::Country, "Country", "&Land", "Het land waar de gebruiker in woont.", 0, none, 80},
            {&T::EMail, "E-mail", "&E-mail", "Het e-mailadres van de gebruiker.", 0, none, 80},
            {&T::Tel, "Tel", "&Telefoon", "Het telefoonnummer van de gebruiker.", 0, none, 80},
            {&T::ReachableFrom, "ReachableFrom", "&Bereikbaar van",
             "Tijd vanaf de gebruiker per telefoon bereikbaar is.", 0, Variant("08:00"), 7},
            {&T::ReachableUntil, "ReachableUntil", "Bereikbaar tot",
             "Tijd totdat de gebruiker per telefoon bereikbaar is.", 0, Variant("17:00"), 7},
            {&T::Fax, "Fax", "&Fax", "Het faxnummer van de gebruiker.", 0, empty, 80},
        };
        for (const Line& l : lines)
            TStringProp::Describe(p, l.field, l.name, l.caption, l.description, l.flags, l.def, l.max);
        TBooleanProp::Describe(p, &T::CallBeforeFax, "False", "True", Variant(false), 0,
                               "Gebruiker moet eerst worden gebeld voordat een fax kan worden gestuurd.",
                               "Bellen alvorens &naar dit nummer te faxen", "CallBeforeFax");
        TBooleanProp::Describe(p, &T::Internet, "False", "True", Variant(true), 0,
                               "De gebruiker beschikt over een Internet-aansluiting",
                               "&Ik beschik over een Internet-aansluiting", "Internet");
        // The default is the same constant that ChooseMailServer compares with. A user who leaves
        // it unchanged therefore gets the server of a known provider, while another value is used
        // as entered.
        TStringProp::Describe(p, &T::Mailserver, "Mailserver", "&Mailserver", "Mailserver", 0,
                              Variant(kDefaultMailserver), 40);
    });
    return desc;
}

void sort_orders_user(TAppObjDesc* desc)
{
    WithPrototype<TUser>(
        desc, [&](TUser* p) { desc->DefineSortOrder("Achternaam", 0x8, {p->LastName}, {p->LastName}, {p->LastName}); });
}

} // namespace

// The functions above sit in an unnamed namespace, so these registrations, by class and method
// name, are the way to reach them.
DSK_CLASS_METHOD(TServiceItemDesc, "Describe", describe_service_item)
DSK_CLASS_METHOD(TServiceItemDesc, "DefineSortOrders", sort_orders_service_item)
DSK_CLASS_METHOD(TUserDesc, "Describe", describe_user)
DSK_CLASS_METHOD(TUserDesc, "DefineSortOrders", sort_orders_user)

} // namespace svc
