/*
 * Checks when and in what order objects are released, first by TObjectList and then by the
 * process-wide registry TFinalizationList. Destructors and free procedures write to the global
 * logs g_freed and g_order, which the fixtures clear before each test. A list built with false
 * frees its items and one built with true only refers to them. In the registry a procedure must be
 * registered before it is added, and Finalize runs the added ones, last added first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "desktop/ulist.hpp"

namespace {

std::vector<std::string> g_freed;

// Logs its name when destroyed, so a name that is not in g_freed belongs to an object that still
// exists.
struct Tracked : dsk::TQuorObject {
    explicit Tracked(std::string n) : name(std::move(n)) {}
    ~Tracked() override { g_freed.push_back(name); }
    std::string name;
};

class ObjectList : public ::testing::Test {
protected:
    void SetUp() override { g_freed.clear(); }
};

TEST_F(ObjectList, OwningListFreesOnDeleteRemoveClearButNotOnExtract)
{
    auto* a = new Tracked("a");
    auto* b = new Tracked("b");
    auto* c = new Tracked("c");
    auto* d = new Tracked("d");
    {
        dsk::TObjectList list(false);
        list.Add(a);
        list.Add(b);
        list.Add(c);
        list.Add(d);
        list.Delete(0);
        EXPECT_EQ(g_freed, std::vector<std::string>{"a"});
        // The list is b, c, d here. Taking out b moves c to index 0, which is the index that
        // Extract answers, and leaves d alone.
        list.ExtractAt(0); // b
        EXPECT_EQ(list.Extract(c), 0);
        EXPECT_EQ(g_freed, std::vector<std::string>{"a"});
        EXPECT_EQ(list.GetCount(), 1);
        // The list becomes d, b, c and after the Put c, b, c. Remove takes the first match, so it
        // frees c at index 0 and leaves b and a stale pointer to c.
        list.Add(b);
        list.Add(c);
        list.Put(0, c); // overwrites d without freeing it
        EXPECT_EQ(list.Remove(c), 0);
        EXPECT_EQ(g_freed, (std::vector<std::string>{"a", "c"}));
        // The stale pointer must leave the list before the scope ends, or c would be deleted a
        // second time. This Put also drops b, which is why the test deletes b itself at the end.
        list.Put(0, d); // list: d, c (c now freed; take it out unfreed)
        list.ExtractAt(1);
        list.Add(new Tracked("e"));
        list.Add(new Tracked("f"));
    } // freeing the list clears it in ascending order
    EXPECT_EQ(g_freed, (std::vector<std::string>{"a", "c", "d", "e", "f"}));
    delete b;
}

TEST_F(ObjectList, ReferenceListFreesNothing)
{
    // These live on the stack and are declared before the list, so they outlive it and must not be
    // deleted by it.
    Tracked a("a"), b("b"), c("c");
    {
        dsk::TObjectList list(true);
        list.Add(&a);
        list.Add(&b);
        list.Add(&c);
        list.Delete(0);
        list.Remove(&b);
        // Only c is left at this point. The insert gives a, c and the exchange c, a.
        list.Insert(0, &a);
        list.Exchange(0, 1);
        EXPECT_EQ(list.Get(0), &c);
        EXPECT_EQ(list.IndexOf(&a), 1);
        list.Clear();
        EXPECT_EQ(list.GetCount(), 0);
    }
    // Has to be checked while the three objects still exist, as their own destructors write to
    // g_freed when the test ends.
    EXPECT_TRUE(g_freed.empty());
}

TEST_F(ObjectList, BadIndexesGiveTheIndexError)
{
    dsk::TObjectList list(false);
    Tracked outsider("x");
    list.Add(new Tracked("a"));
    EXPECT_THROW(list.Get(1), dsk::EListError);
    EXPECT_THROW(list.Get(-1), dsk::EListError);
    // With one item in the list, 2 lies beyond the place just after the last item.
    EXPECT_THROW(list.Insert(2, nullptr), dsk::EListError);
    try {
        // An object that is not in the list is looked up as index -1, and that index ends up in
        // the error text.
        list.Extract(&outsider);
        FAIL();
    } catch (const dsk::EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    EXPECT_THROW(list.Remove(&outsider), dsk::EListError);
    // The refused calls must free neither the outsider nor the item that is in the list.
    EXPECT_TRUE(g_freed.empty());
}

// Finalization registry ------------------------------------------------------------

std::vector<std::string> g_order;
// The registry takes plain functions without arguments, so these can report only through a global
// log.
void free_a()
{
    g_order.push_back("A");
}
void free_b()
{
    g_order.push_back("B");
}
void free_c()
{
    g_order.push_back("C");
}
bool g_fail = true;
void free_failing()
{
    // The flag is lowered before the throw, so a later call returns normally.
    if (g_fail) {
        g_fail = false;
        throw dsk::EQuorvani("TGlobal", "Free", "broken");
    }
}

// The registry is one shared instance, so a test must start without it. TearDown finalizes
// whatever a test left behind, including after a failed check.
class Finalization : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_order.clear();
        // A fatal failure in SetUp keeps the test body from running against a registry left by
        // another test.
        ASSERT_FALSE(dsk::TFinalizationList::HasInstance());
    }
    void TearDown() override { dsk::TFinalizationList::Finalize(); }
};

TEST_F(Finalization, FreesInReverseOrderOfCreationAndSkipsNeverCreated)
{
    auto& reg = dsk::TFinalizationList::Instance();
    // Registered as b, c, a but added as a, b. The result B, A therefore follows the order of
    // adding, and c does not run because it was never added.
    reg.RegisterFinalizeProcedure(free_b);
    reg.RegisterFinalizeProcedure(free_c);
    reg.RegisterFinalizeProcedure(free_a);
    reg.AddFinalizeProcedure(free_a); // A created first
    reg.AddFinalizeProcedure(free_b);
    dsk::TFinalizationList::Finalize();
    EXPECT_EQ(g_order, (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(dsk::TFinalizationList::HasInstance());
    dsk::TFinalizationList::Finalize(); // a second time: nothing
    EXPECT_EQ(g_order.size(), 2u);
}

TEST_F(Finalization, MisuseIsAnAssertionNamingTheProcedure)
{
    auto& reg = dsk::TFinalizationList::Instance();
    try {
        reg.AddFinalizeProcedure(free_a);
        FAIL();
    } catch (const dsk::EAssertionFailed& e) {
        const std::string m = e.what();
        // The message holds an address between two fixed parts, so its start and its tail are
        // compared separately. A result of 0 from rfind with position 0 means that the text starts
        // with the phrase.
        EXPECT_EQ(m.rfind("TFinalizationList.AddFinalizeProcedure: Finalization procedure (", 0), 0u) << m;
        EXPECT_NE(m.find(") should be registered.\nThis address can be used to find the procedure.\n"),
                  std::string::npos)
            << m;
    }
    reg.RegisterFinalizeProcedure(free_a);
    reg.AddFinalizeProcedure(free_a);
    try {
        reg.AddFinalizeProcedure(free_a);
        FAIL();
    } catch (const dsk::EAssertionFailed& e) {
        EXPECT_NE(std::string(e.what()).find(") is already added to finalizationlist.\n"), std::string::npos);
    }
    try {
        // The refused Destroy leaves the instance in place with free_a still added, and TearDown
        // then ends it in the proper way.
        dsk::TFinalizationList::Destroy(&reg);
        FAIL();
    } catch (const dsk::EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "TFinalizationList.Destroy: Use class procedure Finalize instead of Destroy");
    }
    EXPECT_TRUE(dsk::TFinalizationList::HasInstance());
}

TEST_F(Finalization, AFailingProcedureStopsTheRunWithANote)
{
    auto& reg = dsk::TFinalizationList::Instance();
    reg.RegisterFinalizeProcedure(free_a);
    reg.RegisterFinalizeProcedure(free_failing);
    reg.RegisterFinalizeProcedure(free_c);
    // Added as a, failing, c, so the run goes c, failing and stops before a.
    reg.AddFinalizeProcedure(free_a);
    reg.AddFinalizeProcedure(free_failing);
    reg.AddFinalizeProcedure(free_c);
    try {
        dsk::TFinalizationList::Finalize();
        FAIL();
    } catch (const dsk::EQuorvani& e) {
        // The original text is kept and the note about the run follows it in angle brackets.
        EXPECT_STREQ(e.what(),
                     "TGlobal.Free: broken <TFinalizationList.Finalize: Error during freeing all instances.>");
    }
    EXPECT_EQ(g_order, std::vector<std::string>{"C"});
    // The registry must survive the failure, since it still holds the procedures that have not
    // run.
    EXPECT_TRUE(dsk::TFinalizationList::HasInstance());
    dsk::TFinalizationList::Finalize(); // the rest runs on a second call
    EXPECT_EQ(g_order, (std::vector<std::string>{"C", "A"}));
}

} // namespace
