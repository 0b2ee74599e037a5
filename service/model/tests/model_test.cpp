/*
 * Tests the user and service item objects of the model through their properties, over a registry
 * store and drive root that belong to the test. The fixture starts the framework before a test and
 * finalizes it afterwards, and the objects a test makes are freed before its body ends. Users are
 * read from the store, changed, written and read again, so what one object saved is judged by what
 * another one finds. The last test needs no model and looks at the libraries mapped into the test
 * process.
 */
#include <fstream>
#include <string>

#include "plat/registry.hpp"
#include "service/model.hpp"
#include "support.hpp"

using namespace svc;
using svctest::ModelTest;

namespace {

// Frees the object when the scope ends, also when an ASSERT_ leaves the test body early. A holder
// must not be copied: both copies would free the same pointer.
template <typename T>
struct Owned {
    T* p = TAppObj::New<T>();
    ~Owned() { TObject::Free(p); }
    T* operator->() const { return p; }
};

TEST_F(ModelTest, AFirstRunOnAnEmptyStoreGivesTheStoredValueRulesAndWritingBackDeletesNulls)
{
    Owned<TUser> user;
    user->ReadFromRegistry();
    EXPECT_EQ(user->Internet->GetAsString(), "True");
    EXPECT_EQ(user->CallBeforeFax->GetAsString(), "False");
    EXPECT_TRUE(user->ReachableFrom->IsNull());
    EXPECT_TRUE(user->ReachableUntil->IsNull());
    for (TStringProp* p :
         {user->Initials, user->Prefix, user->LastName, user->Street, user->HouseNumber, user->ZipCode, user->City,
          user->Country, user->Organization, user->EMail, user->Tel, user->Fax, user->Mailserver})
        EXPECT_TRUE(p->IsNull() || p->GetAsString().empty()) << p->GetName();

    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(kRegistrationKey, false)); // made by the read
    // Neither value is one the user holds after reading the empty store, so their absence after
    // the write proves that they were deleted, not merely never written.
    reg.WriteString("Street", "left over");
    reg.WriteString("ReachableFrom", "09:00");
    user->WriteToRegistry();
    // Only values the user holds stay: the booleans and an empty last name.
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"CallBeforeFax", "Internet", "LastName"}));
    EXPECT_EQ(reg.ReadString("Internet"), "True");
}

TEST_F(ModelTest, TheUserRoundTripsThroughTheStore)
{
    Owned<TUser> user;
    user->ReadFromRegistry();
    user->LastName->SetAsString("Jansen");
    user->EMail->SetAsString("j@example.com");
    user->ReachableFrom->SetAsString("08:30");
    user->CallBeforeFax->SetAsString("True");
    user->Mailserver->SetAsString(std::string(50, 'm')); // cut to 40
    user->WriteToRegistry();
    // The registry is loaded anew, so the second user sees what was stored and not what the first
    // one left in memory.
    plat::reg::reload();
    Owned<TUser> again;
    again->ReadFromRegistry();
    EXPECT_EQ(again->LastName->GetAsString(), "Jansen");
    EXPECT_EQ(again->EMail->GetAsString(), "j@example.com");
    EXPECT_EQ(again->ReachableFrom->GetAsString(), "08:30");
    EXPECT_TRUE(again->ReachableUntil->IsNull());
    EXPECT_EQ(again->CallBeforeFax->GetAsString(), "True");
    EXPECT_EQ(again->Mailserver->GetAsString(), std::string(40, 'm'));
}

// A user that has not read the registry keeps the described defaults. After reading an empty store
// the same ReachableFrom is null, as the first test shows.
TEST_F(ModelTest, TheMailServerDefaultIsAnExampleHost)
{
    Owned<TUser> user;
    EXPECT_EQ(user->Mailserver->GetAsString(), "smtp.example.com");
    EXPECT_EQ(user->ReachableFrom->GetAsString(), "08:00");
}

// The number joins zip code, house number and the first three characters of the last name, without
// spaces: "1234 AB", "12 a" and "Abcdef" give 1234AB12aAbc. A shorter name is used whole. Without
// a zip code there is still a text, but it does not count as a customer number.
TEST_F(ModelTest, CustomerNumbers)
{
    struct Case {
        const char *zip, *house, *last, *number;
        bool has;
    };
    const Case cases[] = {
        {"1234 AB", "12 a", "Abcdef", "1234AB12aAbc", true},
        {"1234 AB", "12 a", "Ab", "1234AB12aAb", true},
        {"", "12", "Ab", "12Ab", false},
    };
    for (const Case& c : cases) {
        Owned<TUser> user;
        user->ZipCode->SetAsString(c.zip);
        user->HouseNumber->SetAsString(c.house);
        user->LastName->SetAsString(c.last);
        EXPECT_EQ(user->GetCustomerNumber(), c.number);
        EXPECT_EQ(user->HasCustomerNumber(), c.has) << c.number;
    }
}

TEST_F(ModelTest, DisplayNamesAndTheGeneralItemsProductList)
{
    TGeneralServiceItem* general = GeneralServiceItem();
    EXPECT_EQ(general->GetDisplayName(), "(Algemeen)");
    EXPECT_EQ(svctest::section_ids(*general),
              "SystemSummary,VideoSystem,WindowsMemory,Drives,Joystick,Soundcard,Printer,MCIdevices,Windows,"
              "RegionalSettings,DirectX,SystemFiles,LogFiles");
    EXPECT_EQ(general->Products->GetCount(), 0);

    auto* product = TAppObj::New<TQuorApplication>();
    product->Name->SetAsString("X");
    product->Build->SetAsString("1.0");
    EXPECT_EQ(product->GetDisplayName(), "X (1.0)");
    // Giving the product a section of the general item also enters the product in that item's
    // Products. Freeing the product undoes this link but leaves the shared section with the
    // general item, which still has 13.
    product->Sections->Add(general->Sections->Get(3));
    EXPECT_EQ(general->Products->IndexOf(product), 0);
    TObject::Free(product);
    EXPECT_EQ(general->Products->GetCount(), 0);
    EXPECT_EQ(general->Sections->GetCount(), 13);
    EXPECT_EQ(static_cast<TTechInfo*>(general->Sections->Get(3))->GetId(), "Drives");
}

TEST_F(ModelTest, DescriptionsHoldTheCaptionsAndLimits)
{
    Owned<TServiceItem> item;
    TAppObjDesc* desc = item->GetObjDesc();
    EXPECT_EQ(desc->GetPropDescByPropRef(item->FindPropRef(item->Uninstall))->Caption(), " Uninstall");
    // The property cuts a text that is too long instead of refusing it: of these 13 characters the
    // first 11 stay.
    item->Build->SetAsString("1234567890123");
    EXPECT_EQ(item->Build->GetAsString(), "12345678901");
    Owned<TUser> user;
    EXPECT_EQ(user->GetObjDesc()->GetPropDescByPropRef(user->FindPropRef(user->Internet))->Caption(),
              "&Ik beschik over een Internet-aansluiting");
}

// Each line of the map names the file behind a mapped range, so a Qt library pulled in by any
// dependency would show up here.
TEST(ServiceModelProcess, LoadsNoQt)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        EXPECT_EQ(line.find("libQt"), std::string::npos) << line;
}

} // namespace
