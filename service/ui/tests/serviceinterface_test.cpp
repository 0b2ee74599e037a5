// The service item combo box and list view on a form: what they list, how they follow each
// other, and what running, deleting and printing a service show.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "desktop/quormessages.hpp"
#include "desktop/quorobj.hpp"
#include "desktop/widgets.hpp"
#include "service/serviceinterface.hpp"
#include "support.hpp"

namespace {

// A service that answers as told and counts what it is asked.
class FakeService : public svc::IService {
public:
    // Both references point into the collector that makes the service, so a service must be
    // released before that collector goes.
    FakeService(std::string name, std::map<std::string, int>& alive, std::vector<std::string>& log)
        : m_name(std::move(name)), m_alive(alive), m_log(log)
    {
        // Counts the living services by name; the destructor takes one off, so a count of 0 shows
        // that each service made under that name was released.
        ++m_alive[m_name];
    }
    int AddRef() override { return ++m_refs; }
    int Release() override
    {
        // The count is kept in a local because the member is gone after delete this. Counting
        // starts at 0, so the first reference taken brings it to 1 and the last one given back
        // frees the service.
        const int left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    // The comma operator logs the call first and then gives ok as the result, so a service told to
    // fail still leaves its line in the log.
    bool Delete(svc::TServiceItem*) override { return Log("delete"), ok; }
    bool Print(svc::TServiceItem*, int copies) override { return Log("print " + std::to_string(copies)), ok; }
    bool Execute(svc::TServiceItem* item) override
    {
        return Log(std::string("execute ") + (item ? item->Name->FToString() : "none")), ok;
    }
    bool CanDelete() const override { return deletable; }
    bool CanPrint() const override { return printable; }
    std::string GetDescription() const override { return "over " + m_name; }
    int GetHelpContext() const override { return 7; }
    std::uint8_t GetImageIndex() const override { return 3; }
    std::string GetName() const override { return m_name; }
    bool ok = true, deletable = true, printable = true;

private:
    ~FakeService() override { --m_alive[m_name]; }
    // The service's own name comes last: Print with 2 copies on "Rapport 2" logs "print 2 Rapport
    // 2".
    void Log(const std::string& what) { m_log.push_back(what + " " + m_name); }
    std::string m_name;
    std::map<std::string, int>& m_alive;
    std::vector<std::string>& m_log;
    int m_refs = 0;
};

// Gives each item the services named for it, made anew on each call.
class FakeCollector : public svc::IServiceCollector {
public:
    int AddRef() override { return ++refs; }
    // Only counts and frees nothing, because the collector is a member of the fixture and not a
    // heap object.
    int Release() override { return --refs; }
    void CollectServices(svc::TServiceItem* item, std::vector<svc::TServiceRef>& list) override
    {
        ++calls;
        list.clear();
        // An item without an entry in names gets an empty one here, and so no services.
        for (const std::string& name : names[item->Name->FToString()]) {
            auto* s = new FakeService(name, alive, log);
            s->ok = !failing.count(name);
            // The name "vast" marks the one service that refuses deletion.
            s->deletable = name != "vast";
            list.emplace_back(s);
        }
    }
    std::map<std::string, std::vector<std::string>> names;
    std::set<std::string> failing;
    std::map<std::string, int> alive;
    std::vector<std::string> log;
    int calls = 0, refs = 0;
};

// Puts an unlinked combo box and list view on one shown form. Tests fill the collector's names
// first and then link the two with SetListView, which is when the list view starts to follow the
// combo box.
class ServiceInterface : public servicestest::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        form = new dsk::TForm(&dsk::Application());
        form->SetBounds(0, 0, 520, 320);
        combo = new svc::TServiceItemComboBox(form);
        combo->SetParent(form);
        list = new svc::TServiceItemListView(form);
        list->SetParent(form);
        list->SetBounds(0, 30, 500, 260);
        // The list view gets a reference to the fixture's collector, so the form has to be freed
        // before the fixture's members are destroyed; TearDown sees to that.
        list->SetCollector(svc::TServiceCollectorRef(&collector));
        form->Show();
    }
    void TearDown() override
    {
        // A test that frees the form itself sets it to null, which keeps it from being freed twice
        // here.
        if (form)
            dsk::TObject::Free(form);
        ServicesTest::TearDown();
    }
    // A product of its own that the combo box may come to own.
    svc::TQuorApplication* Loose(const std::string& name, const std::string& build = "1.0")
    {
        // The caller owns the product until AddServiceItem returns true; a refused product must be
        // freed by the test.
        auto* p = dsk::TAppObj::New<svc::TQuorApplication>();
        p->Name->SetAsString(name);
        p->Build->SetAsString(build);
        return p;
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo->ItemCount(); ++i)
            out.push_back(combo->Item(i));
        return out;
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        // Joins caption, sub item and image index, as in "Help|over Help|3", so that one
        // comparison covers a whole row.
        for (int i = 0; i < list->ItemCount(); ++i)
            out.push_back(list->ItemCaption(i) + "|" + list->ItemSubItem(i) + "|" +
                          std::to_string(list->ItemImageIndex(i)));
        return out;
    }
    void DoubleClick(int item)
    {
        const dsk::TRect r = list->ItemRect(item);
        // Aims at the middle of the item's rectangle; the last argument makes it a double click.
        dsk::SendClickAt(list, r.Left + r.Width() / 2, r.Top + r.Height() / 2, true);
    }

    FakeCollector collector;
    dsk::TForm* form = nullptr;
    svc::TServiceItemComboBox* combo = nullptr;
    svc::TServiceItemListView* list = nullptr;
};

// Covers which items are taken and who owns them afterwards: a true result passes the product to
// the combo box, while a false result or an exception leaves it with the caller.
TEST_F(ServiceInterface, TheComboBoxListsNamedProductsOnceAndTheGeneralItemByName)
{
    svc::TQuorApplication* game = Loose("Velorne Racer", "1.0.0");
    svc::TQuorApplication* again = Loose("Velorne Racer", "1.0.0");
    // Differs from the first product in case alone and is still refused as a duplicate.
    svc::TQuorApplication* shouting = Loose("VELORNE RACER", "1.0.0");
    svc::TQuorApplication* nameless = Loose("");
    EXPECT_TRUE(combo->AddServiceItem(game));
    EXPECT_FALSE(combo->AddServiceItem(again));
    EXPECT_FALSE(combo->AddServiceItem(shouting));
    EXPECT_FALSE(combo->AddServiceItem(nameless));
    EXPECT_TRUE(combo->AddServiceItem(svc::GeneralServiceItem()));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Velorne Racer (1.0.0)", "(Algemeen)"}));
    for (svc::TServiceItem* p : {static_cast<svc::TServiceItem*>(again), static_cast<svc::TServiceItem*>(shouting),
                                 static_cast<svc::TServiceItem*>(nameless)})
        dsk::TObject::Free(p); // not listed: still the caller's

    // A bare TServiceItem is neither a product nor the general item, so adding it raises an error
    // and leaves the two entries as they were.
    auto* plain = dsk::TAppObj::New<svc::TServiceItem>();
    EXPECT_EQ(testsupport::raised_text<dsk::EQuorvani>([&] { combo->AddServiceItem(plain); }),
              "TServiceItemComboBox.AddServiceItem: Ongeldig type service item: \"TServiceItem\"");
    dsk::TObject::Free(plain);
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(ServiceInterface, ChoosingAnItemShowsItsServicesOnce)
{
    collector.names = {{"Velorne Racer", {"Help", "Leesmij"}}, {"(Algemeen)", {"Probleemoplosser"}}};
    svc::TQuorApplication* game = Loose("Velorne Racer");
    combo->AddServiceItem(game);
    combo->AddServiceItem(svc::GeneralServiceItem());
    // The choice is made before linking, so SetListView itself has to fill the list from the item
    // already chosen.
    combo->SetItemIndex(0);
    EXPECT_EQ(list->ItemCount(), 0) << "no list view linked yet";
    combo->SetListView(list);
    EXPECT_EQ(list->ComboBox(), combo);
    EXPECT_EQ(list->ServiceItem(), game);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Help|over Help|3", "Leesmij|over Leesmij|3"}));

    std::vector<std::string> changes;
    combo->OnChange = [&](dsk::TObject*) { changes.push_back(combo->Text()); };
    // Choosing through code fires OnChange too, exactly once, with the new text already in place.
    combo->SetCurrentServiceItem(svc::GeneralServiceItem());
    EXPECT_EQ(changes, std::vector<std::string>{"(Algemeen)"});
    EXPECT_EQ(combo->GetCurrentServiceItem(), svc::GeneralServiceItem());
    EXPECT_EQ(Shown(), std::vector<std::string>{"Probleemoplosser|over Probleemoplosser|3"});
    // Entry 1 is the general item, so both calls below choose what is current already; neither may
    // collect again or fire OnChange.
    const int calls = collector.calls;
    combo->SetCurrentServiceItem(svc::GeneralServiceItem()); // already current
    combo->SetItemIndex(1);                                  // the same entry again
    EXPECT_EQ(collector.calls, calls);
    EXPECT_EQ(changes.size(), 1u);
    // The services of the earlier fill were released.
    EXPECT_EQ(collector.alive["Help"], 0);
    // One is left alive, the one the list view now shows.
    EXPECT_EQ(collector.alive["Probleemoplosser"], 1);
    // The handler refers to the local changes, which is gone by the time TearDown frees the form.
    combo->OnChange = nullptr;
}

TEST_F(ServiceInterface, MissingItemsAndListViewsAreAssertions)
{
    svc::TQuorApplication* game = Loose("Velorne Racer");
    // Never added to the combo box, so choosing it fails by name and the test has to free it at
    // the end.
    svc::TQuorApplication* other = Loose("Ander spel");
    combo->AddServiceItem(game);
    struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { list->SetServiceItem(nullptr); }, "TServiceItemListView.SetServiceItem: ServiceItem bestaat niet."},
        {[&] { combo->SetCurrentServiceItem(nullptr); },
         "TServiceItemComboBox.SetCurrentServiceItem: ServiceItem bestaat niet."},
        {[&] { combo->SetCurrentServiceItem(other); },
         "TServiceItemComboBox.SetCurrentServiceItem: ServiceItem 'Ander spel' niet gevonden."},
        {[&] { combo->SetListView(nullptr); }, "TServiceItemComboBox.SetListView: ListView bestaat niet."},
    };
    // The expected text is searched for inside the raised one, so the assertion may carry more
    // text around it.
    for (const auto& c : cases) {
        const std::string raised = testsupport::raised_text<dsk::EAssertionFailed>(c.call);
        EXPECT_NE(raised.find(c.text), std::string::npos) << raised;
    }
    // The failed calls left nothing chosen.
    EXPECT_EQ(combo->ItemIndex(), -1);
    dsk::TObject::Free(other);
}

TEST_F(ServiceInterface, DoubleClicksRunTheSelectedServiceAndFailuresAreShown)
{
    collector.names = {{"Velorne Racer", {"Help", "Kapot"}}};
    collector.failing = {"Kapot"};
    combo->AddServiceItem(Loose("Velorne Racer"));
    combo->SetListView(list);
    combo->SetItemIndex(0);
    // Switched on after the first fill, and pending messages are handled before the count is
    // taken, so a further collect below can only come from the double click.
    list->RebuildOnProvided = true;
    dsk::Application().ProcessMessages();
    const int calls = collector.calls;

    DoubleClick(0);
    // FakeService logs the item's name before its own: "execute", then "Velorne Racer", then
    // "Help".
    EXPECT_EQ(collector.log, std::vector<std::string>{"execute Velorne Racer Help"});
    EXPECT_EQ(collector.calls, calls + 1) << "rebuilt after the service ran";
    EXPECT_TRUE(messages.empty());

    DoubleClick(1);
    EXPECT_EQ(collector.log.back(), "execute Velorne Racer Kapot");
    EXPECT_EQ(messages, std::vector<std::string>{"De service 'Kapot' kon niet gestart worden."});
    EXPECT_EQ(collector.calls, calls + 1) << "no rebuild after a failure";

    collector.log.clear();
    // The point lies inside the 500 by 260 list view but below its two rows; the click runs
    // nothing and leaves no service selected.
    dsk::SendClickAt(list, 250, 250, true); // empty space
    EXPECT_TRUE(collector.log.empty());
    EXPECT_EQ(list->GetSelectedService(), nullptr);
}

TEST_F(ServiceInterface, DeletingAndPrintingAskAndShowTheirFailures)
{
    collector.names = {{"Velorne Racer", {"Rapport 1", "Rapport 2", "vast"}}};
    combo->AddServiceItem(Loose("Velorne Racer"));
    combo->SetListView(list);
    combo->SetItemIndex(0);

    // Row 2 is "vast", whose CanDelete is false, so DeleteSelected stops before its question.
    list->SetSelected(2); // cannot be deleted: nothing asked
    list->DeleteSelected();
    EXPECT_TRUE(messages.empty());

    list->SetSelected(0);
    // Replaces the message shower so the test can choose the answer; the question is still
    // recorded in messages.
    dsk::SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned) {
        messages.push_back(text);
        return 7; // No
    });
    list->DeleteSelected();
    EXPECT_EQ(list->ItemCount(), 3);
    dsk::SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned) {
        messages.push_back(text);
        return 6; // Yes
    });
    list->DeleteSelected();
    // The same question stands twice, once for the No and once for the Yes, while the log below
    // has one delete, from the Yes.
    EXPECT_EQ(messages, (std::vector<std::string>{"Wilt u service 'Rapport 1' verwijderen?",
                                                  "Wilt u service 'Rapport 1' verwijderen?"}));
    EXPECT_EQ(collector.log, std::vector<std::string>{"delete Rapport 1"});
    // The collector would still give "Rapport 1", so its absence shows that the row was taken out
    // without collecting anew.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Rapport 2|over Rapport 2|3", "vast|over vast|3"}));
    EXPECT_EQ(list->Selected(), -1);
    EXPECT_EQ(collector.alive["Rapport 1"], 0);

    // Row 0 is "Rapport 2" now that the first row is gone.
    list->SetSelected(0);
    list->PrintSelected(2);
    EXPECT_EQ(collector.log.back(), "print 2 Rapport 2");
    // Clearing the rows gives up the list view's references, which ends the service.
    list->ClearItems();
    EXPECT_EQ(collector.alive["Rapport 2"], 0);
}

TEST_F(ServiceInterface, TheComboBoxFreesTheItemsItListedButNotTheGeneralItem)
{
    std::vector<std::string> freed;
    svc::TQuorApplication* game = Loose("Velorne Racer");
    combo->AddServiceItem(game);
    combo->AddServiceItem(svc::GeneralServiceItem());
    // Freeing the form frees the combo box it owns, and with that the listed product; the general
    // item must survive.
    dsk::TObject::Free(form);
    form = nullptr;
    EXPECT_TRUE(svc::HasGeneralServiceItem());
    EXPECT_EQ(svc::GeneralServiceItem()->Name->FToString(), "(Algemeen)");
    // The product's end takes it off the general item's product list.
    for (int i = 0; i < svc::GeneralServiceItem()->Products->GetCount(); ++i)
        EXPECT_NE(svc::GeneralServiceItem()->Products->Get(i), game);
}

} // namespace
