#pragma once
// The service tool's application objects on the object framework: service items (one per
// installed product of the maker and one general item for the tool and the maker's shared
// services), the user kept in the registry, and their descriptions.
#include <string>

#include "desktop/appobj.hpp"
#include "desktop/classrec.hpp"
#include "desktop/propdate.hpp"
#include "desktop/propstring.hpp"
#include "desktop/ulist.hpp"

namespace svc {

using namespace dsk;

// A technical-information section. The sections' classes derive from it and are made by
// class name; the general item gives each its id.
class TTechInfo : public TQuorObject {
    DSK_CLASS(TTechInfo)
    const std::string& GetId() const { return m_id; }
    void SetId(std::string id) { m_id = std::move(id); }

private:
    std::string m_id;
};

class TServiceItem : public TAppObj {
    DSK_CLASS(TServiceItem)
    TServiceItem() = default;
    ~TServiceItem() override;
    // Creates the properties and gives those with a default their default.
    void AfterConstruction();

    TStringProp* HelpdeskURL = nullptr;
    TStringProp* Name = nullptr;
    TStringProp* Uninstall = nullptr;
    // The sections whose technical information matters for the item (TTechInfo objects).
    TObjectList* Sections = nullptr;
    TStringProp* Build = nullptr;
    TStringProp* HelpFile = nullptr;
    TStringProp* ReadmeFile = nullptr;
    TDateProp* ReleaseDate = nullptr;
    TStringProp* ShopURL = nullptr;
    TStringProp* InstallLog = nullptr;
    TStringProp* ProgramLog = nullptr;
    TStringProp* HelpDeskEmailAddress = nullptr;
    TStringProp* HelpDeskPostAddress = nullptr;
    TStringProp* HelpDeskFaxNumber = nullptr;
    TStringProp* HelpDeskZipcode = nullptr;
    TStringProp* HelpDeskDescription = nullptr;

    // The text under which the item is listed: its name.
    virtual std::string GetDisplayName() const;
};

// One installed product of the maker: listed in the general item's product list from its
// creation to its end; its sections belong to the general item.
class TQuorApplication : public TServiceItem {
    DSK_CLASS(TQuorApplication)
    TQuorApplication();
    ~TQuorApplication() override;
    // "Name (Build)".
    std::string GetDisplayName() const override;
};

// The tool itself and the maker's shared services: "(Algemeen)", the 13 technical
// sections (owned) and a list of every product that exists (not owned).
class TGeneralServiceItem : public TServiceItem {
    DSK_CLASS(TGeneralServiceItem)
    ~TGeneralServiceItem() override;
    void AfterConstruction();
    TObjectList* Products = nullptr;
};

// The class names and ids of the general item's sections, in their order.
struct TSectionClass {
    const char* className;
    const char* id;
};
extern const TSectionClass kSectionClasses[13];

// The one general item, made on first use and freed at the end through the finalization
// registry. Its section classes must be registered by then.
TGeneralServiceItem* GeneralServiceItem();
bool HasGeneralServiceItem();

class TUser : public TAppObj {
    DSK_CLASS(TUser)
    // Creates the properties and gives those with a default their default.
    void AfterConstruction();
    TStringProp* Initials = nullptr;
    TStringProp* Prefix = nullptr;
    TStringProp* LastName = nullptr;
    TStringProp* Street = nullptr;
    TStringProp* HouseNumber = nullptr;
    TStringProp* ZipCode = nullptr;
    TStringProp* City = nullptr;
    TStringProp* Country = nullptr;
    TStringProp* Organization = nullptr;
    TStringProp* EMail = nullptr;
    TStringProp* Tel = nullptr;
    TStringProp* ReachableFrom = nullptr;
    TStringProp* ReachableUntil = nullptr;
    TStringProp* Fax = nullptr;
    TBooleanProp* CallBeforeFax = nullptr;
    TBooleanProp* Internet = nullptr;
    TStringProp* Mailserver = nullptr;

    // HKEY_LOCAL_MACHINE "Software\Quorvani\Shared\Registration", one string per property.
    void ReadFromRegistry();
    void WriteToRegistry();
    // Postal code and house number without blanks, then the first three characters of
    // the last name.
    std::string GetCustomerNumber() const;
    bool HasCustomerNumber() const;
};

inline constexpr const char* kRegistrationKey = "Software\\Quorvani\\Shared\\Registration";

class TServiceItemDesc : public TAppObjDesc {
    DSK_CLASS(TServiceItemDesc)
    explicit TServiceItemDesc(TAppModel* model);
    TAppSortOrder* DefaultSortOrder = nullptr;
};

class TUserDesc : public TAppObjDesc {
    DSK_CLASS(TUserDesc)
    explicit TUserDesc(TAppModel* model);
};

} // namespace svc
