#pragma once
// The service tool's application objects on the object framework: service items (one per
// installed product of the maker and one general item for the tool and the maker's shared
// services), the user kept in the registry, and their descriptions.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "desktop/appobj.hpp"
#include "desktop/classrec.hpp"
#include "desktop/propdate.hpp"
#include "desktop/propstring.hpp"
#include "desktop/ulist.hpp"

namespace svc {

using namespace dsk;

class TServiceItem;

// A counted reference: adds one on taking an object and releases it on letting go.
template <class T>
class TIntfRef {
public:
    TIntfRef() = default;
    explicit TIntfRef(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    TIntfRef(const TIntfRef& o) : TIntfRef(o.m_p) {}
    TIntfRef(TIntfRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    TIntfRef& operator=(TIntfRef o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~TIntfRef()
    {
        if (m_p)
            m_p->Release();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// One section of the technical information: its number (0-12, also its icon's index),
// its id and its caption, as the table kSections gives them.
struct TSectionInfo {
    std::uint8_t number;
    const char* id;
    const char* caption;
};
extern const TSectionInfo kSections[13];

// A technical-information section. The sections' classes derive from it, are made by
// class name and give the base their id and number; `CollectInfo` gathers the facts and
// `GetInfoText` gives them as rich-text fragments for the help-desk report.
class TTechInfo : public TQuorObject {
    DSK_CLASS(TTechInfo)
    TTechInfo() = default;
    // Takes the caption of the section of that number from kSections.
    TTechInfo(std::string sectionId, std::uint8_t sectionNumber);

    std::uint8_t SectionNumber() const { return m_number; }
    const std::string& SectionId() const { return m_id; }
    const std::string& Caption() const { return m_caption; }
    const std::string& GetId() const { return m_id; }
    void SetId(std::string id) { m_id = std::move(id); }

    // Takes the log paths from the item (all three cleared without one), gathers afresh
    // and marks the section collected. A failure of the gathering leaves it uncollected.
    void CollectInfo(const TServiceItem* item);
    // The fragments of the last gathering; an assertion before the first one.
    const std::vector<std::string>& GetInfoText();

    bool Collected() const { return m_collected; }
    // The folder part of the item's InstallLog with its trailing separator, the InstallLog
    // and the ProgramLog; empty when the item has none.
    const std::string& InstallLogFolder() const { return m_installLogFolder; }
    const std::string& InstallLogPath() const { return m_installLog; }
    const std::string& ProgramLogPath() const { return m_programLog; }

protected:
    virtual void DoCollectInfo() = 0;
    // Rebuilds InfoLines from the gathered facts and returns it.
    virtual const std::vector<std::string>& DoGetInfoText() = 0;
    std::vector<std::string> InfoLines;

private:
    std::uint8_t m_number = 0;
    std::string m_id;
    std::string m_caption;
    bool m_collected = false;
    std::string m_installLogFolder;
    std::string m_installLog;
    std::string m_programLog;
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

    // Holds on the item (TServiceItemRef): a list view showing it, a report, form or
    // download using it takes one while it does, so the item outlives the list that made
    // it. `Release` frees an item whose owner let it go when its last hold goes.
    int AddRef() { return ++m_holds; }
    int Release();
    int HoldCount() const { return m_holds; }
    // What the owner of an item does instead of freeing it: freed now when nothing holds
    // it, else when its last holder lets go. Null is ignored.
    static void FreeWhenUnused(TServiceItem* item);

private:
    int m_holds = 0;
    bool m_letGo = false;
};
using TServiceItemRef = TIntfRef<TServiceItem>;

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
// Frees the general item now (a window that made the model its properties belong to frees
// it before the model); the next GeneralServiceItem() makes a new one.
void FreeGeneralServiceItem();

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
