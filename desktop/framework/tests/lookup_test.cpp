/*
 * Puts values into the lookup, indexed lookup and memo properties of a TProbe as text, index or
 * Variant and checks what comes back. Each test builds its own probe, so state carries over only
 * between the steps of one test. Refused indexes are checked for the exact Dutch message and for
 * the old index still standing. The descriptor test works a level lower, on what GetPropDesc
 * returns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

#include "fixture.hpp"

namespace fixture {
namespace {

TEST_F(ServiceModel, LookupIndexedLookupAndMemoCases)
{
    // One probe serves all cases, so their order counts: the SQL case expects index 0 because the
    // Clear case ran just before it.
    Owned<TProbe> p;
    TAppProp* previous = nullptr;
    const struct {
        const char* name;
        std::function<void()> op;
        std::function<std::string()> result;
        const char* expected;
    } cases[] = {
        {"lookup takes a text outside its list and longer than its maximum",
         [&] { p->Lookup->SetValue("Rotterdam-Zuid"); }, [&] { return p->Lookup->GetValue(); }, "Rotterdam-Zuid"},
        {"lookup ignores 0x400", [&] { p->Lookup->SetValue("klein"); }, [&] { return p->Lookup->GetValue(); }, "klein"},
        {"memo with 0x400 upper-cases", [&] { p->Memo->SetValue("klein"); }, [&] { return p->Memo->GetValue(); },
         "KLEIN"},
        {"empty on an uninitialized lookup with 0x80 is NULL and a change",
         [&] {
             // Dropping the value first gives the empty text something to change. SetValue waits
             // for the result step because its return value is checked, and && makes IsNull see
             // the state after it.
             p->Lookup->Uninitialize();
             previous = p->Lookup;
         },
         [&] { return std::string(p->Lookup->SetValue("") && p->Lookup->IsNull() ? "changed, NULL" : "no"); },
         "changed, NULL"},
        {"indexed lookup shows its entry without the mark", [&] { p->Indexed->SetValue(0); },
         [&] { return p->Indexed->GetAsString(); }, "Rood"},
        {"a doubled mark stays single", [&] { p->Indexed->SetValue(1); }, [&] { return p->Indexed->GetAsString(); },
         "Gr&oen"},
        {"Clear selects the first entry", [&] { p->Indexed->Clear(); },
         [&] { return std::to_string(p->Indexed->GetValue()); }, "0"},
        {"SQL texts", [&] { p->Memo->SetValue("it's"); },
         [&] { return p->Memo->DoAnsiSQLDataStr(nullptr) + " " + p->Indexed->DoAnsiSQLDataStr(nullptr); }, "'IT''S' 0"},
        {"a Variant number selects an index", [&] { p->Indexed->SetAsVariant(Variant("2")); },
         [&] { return p->Indexed->GetAsString(); }, "Blauw"},
    };
    for (const auto& c : cases) {
        c.op();
        EXPECT_EQ(c.result(), c.expected) << c.name;
    }
    (void)previous;
}

TEST_F(ServiceModel, IndexedLookupRangeAndConversionErrorsKeepTheIndex)
{
    Owned<TProbe> p;
    // Index 1 is the reference below; as it is not 0, a failed call that fell back to the first
    // entry would show too.
    p->Indexed->SetToDefault();
    EXPECT_EQ(p->Indexed->GetValue(), 1);
    const struct {
        std::function<void()> op;
        const char* text;
    } cases[] = {
        {[&] { p->Indexed->SetValue(3); },
         "\"3\" is geen geldig getal.\r\nDe waarde van het veld 'kleur' moet kleiner of gelijk zijn aan 2."},
        {[&] { p->Indexed->SetValue(-1); },
         "\"-1\" is geen geldig getal.\r\nDe waarde van het veld 'kleur' moet groter of gelijk zijn aan 0."},
        {[&] { p->Indexed->SetAsVariant(Variant("geel")); },
         "\"geel\" is geen geldig getal.\r\nHet veld 'Kleur' kan alleen een geheel getal bevatten."},
    };
    for (const auto& c : cases) {
        try {
            c.op();
            // ADD_FAILURE lets the index check and the remaining cases still run, where FAIL would
            // leave the test.
            ADD_FAILURE() << c.text;
        } catch (const EQuorValidate& e) {
            EXPECT_EQ(e.UserText(), c.text);
        }
        EXPECT_EQ(p->Indexed->GetValue(), 1);
    }
    try {
        p->Memo->SetAsVariant(Variant::FromDate(1e300));
        FAIL();
    } catch (const EQuorValidate& e) {
        EXPECT_EQ(e.UserText(), "Het veld 'Notitie' kan alleen tekst bevatten");
    }
}

TEST_F(ServiceModel, LookupDescriptorsCloneTheirListsAndClampTheirBounds)
{
    TAppObjDesc* desc = GLOBAL_APP().FindObjDesc(TProbe::StaticClass());
    Owned<TProbe> p;
    auto* lookup = static_cast<TLookupPropDesc*>(p->Lookup->GetPropDesc());
    std::unique_ptr<TAppPropDesc> clone(lookup->Clone());
    auto* copy = static_cast<TLookupPropDesc*>(clone.get());
    ASSERT_NE(copy->LookupList(), nullptr);
    EXPECT_NE(copy->LookupList(), lookup->LookupList());
    EXPECT_EQ(copy->LookupList()->Get(1), "Utrecht");
    // The maximum does not limit SetValue: the first test stores the 14 characters of
    // "Rotterdam-Zuid" in this property.
    EXPECT_EQ(copy->MaxLength(), 5);
    auto* indexed = static_cast<TIndexedLookupPropDesc*>(p->Indexed->GetPropDesc());
    std::unique_ptr<TAppPropDesc> indexedClone(indexed->Clone());
    EXPECT_EQ(static_cast<TIndexedLookupPropDesc*>(indexedClone.get())->LookupList()->Get(2), "Blauw");
    EXPECT_EQ(static_cast<TIndexedLookupPropDesc*>(indexedClone.get())->GetMaxAsInteger(), 2);
    EXPECT_EQ(indexed->GetDefaultIndex(), 1);
    // No expected pair contains -9, so a sink that is never called fails the first round. Later
    // rounds would see the previous pair, which also differs from theirs.
    int kind = -9, size = -9;
    auto sink = [&](int k, int s, void*, int) {
        kind = k;
        size = s;
    };
    for (auto [d, k, sz] :
         {std::tuple<TAppPropDesc*, int, int>{lookup, 2, 5}, {indexed, 0, -1}, {p->Memo->GetPropDesc(), 3, -1}}) {
        d->DescribeColumn(sink, nullptr);
        EXPECT_EQ(std::tuple(kind, size), std::tuple(k, sz)) << d->Name();
    }
    // Bounds beyond the 32-bit range clamp instead of wrapping.
    TIndexedLookupPropDesc wide("W", 0, nullptr, "", "W", -1e12L, 1e12L, {});
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(wide.GetMinAsInteger(), -2147483647 - 1);
    EXPECT_EQ(wide.GetMaxAsInteger(), 2147483647);
    (void)desc;
}

TEST_F(ServiceModel, AMemoKeepsALongTextWhole)
{
    Owned<TProbe> p;
    // The memo upper-cases its text, so only letters that are already capitals can come back
    // equal.
    std::string text(100000, 'X');
    for (std::size_t i = 0; i < text.size(); i += 97)
        text[i] = '\n';
    p->Memo->SetValue(text);
    EXPECT_EQ(p->Memo->GetValue(), text);
    // The loop put in 1031 line feeds; had each become CR LF, the size would be 101031.
    EXPECT_EQ(p->Memo->GetAsString().size(), 100000u);
    Owned<TProbe> q;
    q->Memo->Assign(p->Memo);
    EXPECT_EQ(q->Memo->GetValue(), text);
}

} // namespace
} // namespace fixture
