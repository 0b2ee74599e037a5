/*
 * Builds the two models the framework tests run on and turns their objects into named texts and
 * back. For each described class, one routine creates the description and declares the properties
 * on a prototype, and a second defines a sort order on another prototype. Both are bound to the
 * description class by name near the end, so nothing here calls them directly. SetUp starts the
 * framework and hands the description classes to the models; TearDown finalizes it all. The order
 * of the declarations fixes the property numbers, and the tests count on those numbers.
 */
#include "fixture.hpp"

namespace fixture {

// The second argument is the base class. TSpecialUser names TUser there and has no description
// class in this list: the tests expect a lookup for it to end at TUserDesc. TStranger has none
// either, and for it they expect a null result.
DSK_REGISTER_CLASS(TServiceItem, TAppObj)
DSK_REGISTER_CLASS(TUser, TAppObj)
DSK_REGISTER_CLASS(TSpecialUser, TUser)
DSK_REGISTER_CLASS(THelpdeskReport, TAppObj)
DSK_REGISTER_CLASS(TProbe, TAppObj)
DSK_REGISTER_CLASS(TStranger, TAppObj)
DSK_REGISTER_CLASS(TServiceItemDesc, TAppObjDesc)
DSK_REGISTER_CLASS(TUserDesc, TAppObjDesc)
DSK_REGISTER_CLASS(THelpdeskReportDesc, TAppObjDesc)
DSK_REGISTER_CLASS(TProbeDesc, TAppObjDesc)

TServiceItemDesc::TServiceItemDesc(TAppModel* model)
    : TAppObjDesc(TServiceItem::StaticClass(), 0, false, "ServiceItem", model, "ServiceItem(s)", "ServiceItem")
{
}
// The last two texts are the plural and the singular caption, in that order; the tests read the
// plural back through GetPluralCaption.
TUserDesc::TUserDesc(TAppModel* model)
    : TAppObjDesc(TUser::StaticClass(), 0, false, "User", model, "Gebruiker(s)", "Gebruiker")
{
}
THelpdeskReportDesc::THelpdeskReportDesc(TAppModel* model)
    : TAppObjDesc(THelpdeskReport::StaticClass(), 0, false, "HelpdeskReport", model, "Meldingen", "Melding")
{
}
TProbeDesc::TProbeDesc(TAppModel* model) : TAppObjDesc(TProbe::StaticClass(), 0, false, "", model, "Probes", "Probe")
{
}

namespace {

// Describe refuses a field that is already allocated, so the properties have to be declared on a
// prototype whose fields are still null. That is why the description is created first and the
// prototype is taken from it before anything is declared.
TAppObjDesc* describe_service_item(TAppModel* model)
{
    auto* desc = new TServiceItemDesc(model);
    WithPrototype<TServiceItem>(desc, [](TServiceItem* p) {
        using T = TServiceItem;
        // An empty Variant means that there is no default, while "" is a default in its own right.
        // After setting defaults a property declared with `none` is still uninitialized, and one
        // declared with `empty` holds an empty text.
        const Variant none, empty("");
        TStringProp::Describe(p, &T::Name, "Name", "Naam", "De naam van het item waarvoor service gegeven kan worden.",
                              PF_PRIMARYKEY, none, 80);
        TStringProp::Describe(p, &T::HelpFile, "HelpFile", "Helpfile", "Het helpbestand van de applicatie", 0, empty,
                              255);
        TStringProp::Describe(p, &T::ReadmeFile, "ReadmeFile", "ReadmeFile", "Het LeesMij-bestand van de applicatie", 0,
                              empty, 255);
        TStringProp::Describe(p, &T::Build, "Build", "Build", "Het buildnummer van de applicatie", 0, none, 11);
        TStringProp::Describe(p, &T::Uninstall, "Uninstall", " Uninstall",
                              "Het de-installatie programma van de applicatie", 0, empty, 255);
        TStringProp::Describe(p, &T::HelpdeskURL, "HelpdeskURL", "Service Center URL",
                              "De URL van de pagina van het Servive Center voor het service item", 0, empty, 255);
        TStringProp::Describe(p, &T::ShopURL, "ShopURL", "ShopURL", "De URL van de Online Shop", 0, empty, 255);
        TDateProp::Describe(p, &T::ReleaseDate, "yyyymmdd", EncodeDate(2100, 12, 31), 0, none, 0,
                            "De datum waarop deze versie uitgegeven is", "Uitgiftedatum", "ReleaseDate");
    });
    return desc;
}

// Needs the properties to be declared already, because the lists are filled from the fields of a
// new prototype.
void sort_orders_service_item(TAppObjDesc* desc)
{
    WithPrototype<TServiceItem>(
        desc, [&](TServiceItem* p) { desc->DefineSortOrder("Naam", 0x8, {p->Name}, {p->Name}, {p->Name}); });
}

// The first row becomes property 0, the primary key, and the rest follow in the order of
// declaration: Tel is 10, ReachableFrom is 11. A row inserted higher up shifts every number below
// it.
TAppObjDesc* describe_user(TAppModel* model)
{
    auto* desc = new TUserDesc(model);
    WithPrototype<TUser>(desc, [](TUser* p) {
        using T = TUser;
        const Variant none, empty("");
        // One row holds the arguments of one TStringProp::Describe call. The member pointer serves
        // twice: to reach the field on the prototype and to recognise a row in the loop.
        struct Line {
            TStringProp* T::*field;
            const char *name, *caption, *description;
            std::uint16_t flags;
            Variant def;
            int max;
        };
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
            {&T::Mailserver, "Mailserver", "&Mailserver", "Mailserver", 0, Variant("smtp.example.com"), 40},
        };
        for (const Line& l : lines) {
            TStringProp::Describe(p, l.field, l.name, l.caption, l.description, l.flags, l.def, l.max);
            // The booleans have another Describe signature and cannot be rows, so they are slipped
            // in after Fax. With Fax at 13 they become 14 and 15, and Mailserver ends up as 16,
            // which makes 17 properties in all.
            if (l.field == &T::Fax) {
                TBooleanProp::Describe(p, &T::CallBeforeFax, "False", "True", Variant(false), 0,
                                       "Gebruiker moet eerst worden gebeld voordat een fax kan worden gestuurd.",
                                       "Bellen alvorens &naar dit nummer te faxen", "CallBeforeFax");
                TBooleanProp::Describe(p, &T::Internet, "False", "True", Variant(true), 0,
                                       "De gebruiker beschikt over een Internet-aansluiting",
                                       "&Ik beschik over een Internet-aansluiting", "Internet");
            }
        }
    });
    return desc;
}

void sort_orders_user(TAppObjDesc* desc)
{
    // This is the only sort order of the user, so it is also the one GetDefaultSortOrder returns.
    // The display string comes from LastName and raises as long as that has no value.
    WithPrototype<TUser>(
        desc, [&](TUser* p) { desc->DefineSortOrder("Achternaam", 0x8, {p->LastName}, {p->LastName}, {p->LastName}); });
}

TAppObjDesc* describe_report(TAppModel* model)
{
    auto* desc = new THelpdeskReportDesc(model);
    WithPrototype<THelpdeskReport>(desc, [](THelpdeskReport* p) {
        TStringProp::Describe(p, &THelpdeskReport::Naam, "Naam", "Naam", "De naam van de melding.", PF_PRIMARYKEY,
                              Variant(), 200);
        TMemoFileRefProp::Describe(p, &THelpdeskReport::ReportText, 200, "C:\\Service\\Reports\\", 0,
                                   "De tekst van de melding", "Meldingstekst", "ReportText");
    });
    return desc;
}

void sort_orders_report(TAppObjDesc* desc)
{
    WithPrototype<THelpdeskReport>(
        desc, [&](THelpdeskReport* p) { desc->DefineSortOrder("Naam", 0x8, {p->Naam}, {p->Naam}, {p->Naam}); });
}

// Declares one property for each flag or kind the tests want to see apart, so that a test can tell
// which flag causes what.
TAppObjDesc* describe_probe(TAppModel* model)
{
    auto* desc = new TProbeDesc(model);
    WithPrototype<TProbe>(desc, [](TProbe* p) {
        using T = TProbe;
        const Variant none;
        TStringProp::Describe(p, &T::Key, "Key", "&Sleutel", "", PF_PRIMARYKEY, none, 20);
        // The default has to fit the maximum: "abc" takes 3 of the 10 characters. A longer default
        // than the maximum is refused when the descriptor is initialized.
        TStringProp::Describe(p, &T::Short, "Short", "&Kort", "", 0, Variant("abc"), 10);
        TStringProp::Describe(p, &T::EmptyNull, "EmptyNull", "Leeg", "", PF_EMPTY_IS_NULL, none, 0);
        TStringProp::Describe(p, &T::Upper, "Upper", "Hoofdletters", "", PF_UPPERCASE, none, 0);
        // The descriptor reports more than is passed here: 0x2000 goes in and 0x2800 comes out.
        TStringProp::Describe(p, &T::Kept, "Kept", "Bewaard", "", PF_KEEP_VALUE, none, 0);
        TStringProp::Describe(p, &T::Volatile, "Volatile", "Vluchtig", "", PF_VOLATILE, none, 0);
        TStringProp::Describe(p, &T::Required, "Required", "Ver&plicht", "", PF_REQUIRED, Variant("x"), 20);
        TDateProp::Describe(p, &T::ShortYear, "dd-mm-yy", EncodeDate(2100, 12, 31), 0, Variant::FromDate(1.0), 0, "",
                            "Kort jaar", "ShortYear");
        TDateProp::Describe(p, &T::YearFirst, "yy-mm-dd", EncodeDate(2100, 12, 31), 0, Variant::FromDate(2.0), 0, "",
                            "Jaar eerst", "YearFirst");
        TLookupProp::Describe(p, &T::Lookup, "Lookup", "&Keuze", "", PF_UPPERCASE | PF_EMPTY_IS_NULL, none, 5,
                              {"Amsterdam", "Utrecht"});
        // The range 0 to 2 matches the three labels, so a label added here needs a higher upper
        // bound too.
        TIndexedLookupProp::Describe(p, &T::Indexed, "Indexed", "&Kleur", "", 0, Variant(1), 0, 2,
                                     {"&Rood", "Gr&&oen", "Blauw"});
        TMemoProp::Describe(p, &T::Memo, "Memo", "&Notitie", "", PF_UPPERCASE, none);
    });
    return desc;
}

void sort_orders_probe(TAppObjDesc* desc)
{
    WithPrototype<TProbe>(desc, [&](TProbe* p) {
        // The first list gives the order and the second the selection, and both must contain the
        // primary key. Key and Short together also give the display string, "K1 s" for the values
        // "K1" and "s".
        desc->DefineSortOrder("Sleutel", 0, {p->Key, p->Short}, {p->Key}, {p->Key, p->Short});
    });
}

} // namespace

// Binds the routines to the description classes under the names "Describe" and "DefineSortOrders".
// A new description class needs both lines.
DSK_CLASS_METHOD(TServiceItemDesc, "Describe", describe_service_item)
DSK_CLASS_METHOD(TServiceItemDesc, "DefineSortOrders", sort_orders_service_item)
DSK_CLASS_METHOD(TUserDesc, "Describe", describe_user)
DSK_CLASS_METHOD(TUserDesc, "DefineSortOrders", sort_orders_user)
DSK_CLASS_METHOD(THelpdeskReportDesc, "Describe", describe_report)
DSK_CLASS_METHOD(THelpdeskReportDesc, "DefineSortOrders", sort_orders_report)
DSK_CLASS_METHOD(TProbeDesc, "Describe", describe_probe)
DSK_CLASS_METHOD(TProbeDesc, "DefineSortOrders", sort_orders_probe)

std::map<std::string, std::string> StorePairs(TAppObj& object)
{
    // The key is the declared field name, not the C++ member: EMail is stored as "E-mail".
    // HasValue has to be asked first, because GetAsString raises on a NULL.
    std::map<std::string, std::string> pairs;
    TAppObjDesc* desc = object.GetObjDesc();
    TPropRef path;
    for (bool more = desc->FirstPropRef(path); more; more = desc->NextPropRef(path))
        if (TAppProp* p = object.GetPropByRef(path); p->HasValue())
            pairs[desc->GetPropRefSQLFieldName(path)] = p->GetAsString();
    return pairs;
}

void LoadPairs(TAppObj& object, const std::map<std::string, std::string>& pairs)
{
    // Walks the properties and not the pairs, so a name that fits no property is passed over. A
    // property without a pair keeps what it had; load into a new object to get an exact copy.
    TAppObjDesc* desc = object.GetObjDesc();
    TPropRef path;
    for (bool more = desc->FirstPropRef(path); more; more = desc->NextPropRef(path))
        if (auto it = pairs.find(desc->GetPropRefSQLFieldName(path)); it != pairs.end())
            object.GetPropByRef(path)->SetAsString(it->second);
}

void ServiceModel::SetUp()
{
    // Has to come first, since the models register themselves with the global application as they
    // are created.
    StartDesktopFramework();
    service = new TAppModel("Quor-Service");
    // A model takes its description classes in a single call; a second call raises "changes not
    // allowed".
    service->AddObjDescTypes(
        {&TServiceItemDesc::StaticClass(), &THelpdeskReportDesc::StaticClass(), &TUserDesc::StaticClass()});
    // The probe has a model of its own, so a test can free it without touching the service
    // classes.
    probes = new TAppModel("Probe");
    probes->AddObjDescTypes({&TProbeDesc::StaticClass()});
}

void ServiceModel::TearDown()
{
    // Frees the application with its registered models and their descriptions, so the two pointers
    // are not deleted here. It also runs after tests that have already finalized or freed a model
    // themselves.
    TFinalizationList::Finalize();
}

} // namespace fixture
