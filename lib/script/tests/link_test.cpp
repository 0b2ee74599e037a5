/*
 * Checks how a LinkTable resolves names to items, what a failed lookup leaves behind, and whether
 * a copy stands on its own. The tests start from the same four-item table, which holds one name
 * twice, and call the found item's callback to tell which entry was returned. Failures go into an
 * error list shared between tests, so the lookup tests clear it before they begin.
 */
#include <gtest/gtest.h>

#include <memory>

#include "script/errors.hpp"
#include "script/link.hpp"

namespace {

using qs::LinkTable;
using qs::ScriptValue;

// Returns 1 where second returns 2, so calling a found GetPlayer reveals which of the two entries
// it is.
ScriptValue first(const qs::ScriptArgs&)
{
    return ScriptValue(std::int32_t(1));
}

ScriptValue second(const qs::ScriptArgs&)
{
    return ScriptValue(std::int32_t(2));
}

// Insertion order matters: the functions take indexes 0 and 1, the member 2 and the method 3, and
// the copy test reads items by index.
LinkTable sample()
{
    LinkTable t;
    t.AddFunction("GetPlayer", first);
    t.AddFunction("GetPlayer", second);
    t.AddMember(
        "D3DVECTOR", "x", [](std::uint32_t) { return ScriptValue(3.0); }, [](std::uint32_t, const ScriptValue&) {});
    t.AddMethod("CPlayer", "MakeInvulnerable",
                [](std::uint32_t o, const qs::ScriptArgs&) { return ScriptValue(static_cast<std::int32_t>(o)); });
    return t;
}

TEST(LinkTable, FirstMatchDecidesWithoutCase)
{
    qs::ClearLinkErrors();
    const LinkTable t = sample();
    const auto* f = t.FindItem(qs::LINK_FUNCTION, "getplayer");
    // Stops the test on null, because the cast and call below dereference the pointer.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(static_cast<const qs::LinkFunction*>(f)->function({}).AsInt(), 1);

    const auto* m = t.FindClassItem(qs::LINK_MEMBER, "d3dvector", "X");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(static_cast<const qs::LinkMember*>(m)->getter(0).AsDouble(), 3.0);
    EXPECT_TRUE(qs::LinkErrors().empty());
}

TEST(LinkTable, FailedLookupsRecordTheirErrors)
{
    qs::ClearLinkErrors();
    const LinkTable t = sample();
    struct Case {
        const qs::LinkItem* found;
        std::int32_t code;
        const char* message;
        const char* cls;
        const char* item;
    };
    // Braced initializers run left to right, so the lookups append their errors in row order and
    // error i belongs to row i. Code 5002 means the name exists but under another kind, 5001 that
    // no such name was found. The texts keep the caller's spelling, as in GETPLAYER.
    const Case cases[] = {
        // Class-less lookups see no members.
        {t.FindItem(qs::LINK_FUNCTION, "x"), 5001, "Item not found: x", "", "x"},
        {t.FindClassItem(qs::LINK_METHOD, "D3DVECTOR", "x"), 5002, "Item has wrong type: D3DVECTOR.x", "D3DVECTOR",
         "x"},
        {t.FindClassItem(qs::LINK_METHOD, "cplayer", "FLY"), 5001, "Item not found: cplayer.FLY", "cplayer", "FLY"},
        {t.FindItem(qs::LINK_OBJECT, "GETPLAYER"), 5002, "Item has wrong type: GETPLAYER", "", "GETPLAYER"},
        // A class-qualified lookup does not see class-less items.
        {t.FindClassItem(qs::LINK_FUNCTION, "CPlayer", "GetPlayer"), 5001, "Item not found: CPlayer.GetPlayer",
         "CPlayer", "GetPlayer"},
    };
    ASSERT_EQ(qs::LinkErrors().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& e = qs::LinkErrors()[i];
        EXPECT_EQ(cases[i].found, nullptr);
        EXPECT_EQ(e.code, cases[i].code) << i;
        EXPECT_EQ(e.message, cases[i].message) << i;
        EXPECT_EQ(e.class_name, cases[i].cls) << i;
        EXPECT_EQ(e.item_name, cases[i].item) << i;
    }
    qs::ClearLinkErrors();
}

TEST(LinkTable, ACopyOutlivesItsOriginal)
{
    auto original = std::make_unique<LinkTable>(sample());
    original->nil_handle = 77;
    const LinkTable copy(*original);
    // The source table is destroyed first, so the checks below read the copy's own items and
    // nil_handle.
    original.reset();
    ASSERT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy.nil_handle, 77u);
    EXPECT_EQ(copy.item(2).GetClassName(), "D3DVECTOR");
    EXPECT_EQ(copy.item(2).Kind(), qs::LINK_MEMBER);
    const auto* m = copy.FindClassItem(qs::LINK_METHOD, "CPlayer", "MakeInvulnerable");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(static_cast<const qs::LinkMethod*>(m)->method(42, {}).AsInt(), 42);
    EXPECT_EQ(static_cast<const qs::LinkFunction*>(&copy.item(1))->function({}).AsInt(), 2);
}

} // namespace
