#pragma once
// The service tool's model as the tests declare it: service items, the user and the
// help-desk report, plus a probe class with the flags the service does not use.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "desktop/finalize.hpp"
#include "desktop/propdate.hpp"
#include "desktop/propfileref.hpp"
#include "desktop/proplookup.hpp"
#include "desktop/propstring.hpp"

namespace fixture {

using namespace dsk;

class TServiceItem : public TAppObj {
    DSK_CLASS(TServiceItem)
    TStringProp* HelpdeskURL = nullptr;
    TStringProp* Name = nullptr;
    TStringProp* Uninstall = nullptr;
    TStringProp* Build = nullptr;
    TStringProp* HelpFile = nullptr;
    TStringProp* ReadmeFile = nullptr;
    TStringProp* ShopURL = nullptr;
    TDateProp* ReleaseDate = nullptr;
};

class TUser : public TAppObj {
    DSK_CLASS(TUser)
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
};

// A user kind without a description of its own.
class TSpecialUser : public TUser {
    DSK_CLASS(TSpecialUser)
};

class THelpdeskReport : public TAppObj {
    DSK_CLASS(THelpdeskReport)
    TStringProp* Naam = nullptr;
    TMemoFileRefProp* ReportText = nullptr;
};

// Flags: Key primary key, Short at most 10, EmptyNull 0x80, Upper 0x400, Kept 0x2000,
// Volatile 0x40, Required 0x20 with a default.
class TProbe : public TAppObj {
    DSK_CLASS(TProbe)
    TStringProp* Key = nullptr;
    TStringProp* Short = nullptr;
    TStringProp* EmptyNull = nullptr;
    TStringProp* Upper = nullptr;
    TStringProp* Kept = nullptr;
    TStringProp* Volatile = nullptr;
    TStringProp* Required = nullptr;
    TDateProp* ShortYear = nullptr;        // "dd-mm-yy", default 1.0 (today)
    TDateProp* YearFirst = nullptr;        // "yy-mm-dd", default 2.0
    TLookupProp* Lookup = nullptr;         // at most 5, 0x400 and 0x80, suggestions
    TIndexedLookupProp* Indexed = nullptr; // 0 to 2: "&Rood", "Gr&&oen", "Blauw"
    TMemoProp* Memo = nullptr;             // 0x400
};

// A class no model describes.
class TStranger : public TAppObj {
    DSK_CLASS(TStranger)
};

class TServiceItemDesc : public TAppObjDesc {
    DSK_CLASS(TServiceItemDesc)
    explicit TServiceItemDesc(TAppModel* model);
};
class TUserDesc : public TAppObjDesc {
    DSK_CLASS(TUserDesc)
    explicit TUserDesc(TAppModel* model);
};
class THelpdeskReportDesc : public TAppObjDesc {
    DSK_CLASS(THelpdeskReportDesc)
    explicit THelpdeskReportDesc(TAppModel* model);
};
class TProbeDesc : public TAppObjDesc {
    DSK_CLASS(TProbeDesc)
    explicit TProbeDesc(TAppModel* model);
};

// An application object freed at the end of the scope.
template <typename T>
struct Owned {
    T* p = TAppObj::New<T>();
    ~Owned() { TObject::Free(p); }
    T* operator->() const { return p; }
};

// Runs `declare` on a prototype of the description's class and frees it.
template <typename Obj, typename F>
void WithPrototype(TAppObjDesc* desc, F declare)
{
    auto* proto = static_cast<Obj*>(desc->CreateAppObj());
    try {
        declare(proto);
    } catch (...) {
        TObject::Free(proto);
        throw;
    }
    TObject::Free(proto);
}

// An object's properties with a value as (field name, text) pairs, the way the service
// stores a user; and read back into an object by field name.
std::map<std::string, std::string> StorePairs(TAppObj& object);
void LoadPairs(TAppObj& object, const std::map<std::string, std::string>& pairs);

// Starts the framework with the model "Quor-Service" (items, reports, users) and the
// model "Probe"; finalizes everything at the end.
class ServiceModel : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TAppModel* service = nullptr;
    TAppModel* probes = nullptr;
};

} // namespace fixture
