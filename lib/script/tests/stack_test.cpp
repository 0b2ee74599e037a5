/*
 * Checks the byte-addressed ScriptStack: its growth and limit, typed pushes and pops, and the pool
 * of texts that string slots refer to by id. LiveTexts is compared after pops, stores and failed
 * calls, because a text must leave the pool together with its slot. Failing calls must raise 3002
 * when the stack is full or 3014 for invalid access, and leave the stack as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "script/errors.hpp"
#include "script/stack.hpp"
#include "value_helpers.hpp"

namespace {

using qs::ScriptStack;
using qs::ScriptValue;
using qst::error_code;

TEST(ScriptStack, GrowsInStepsOf5000UpToTheLimit)
{
    ScriptStack s;
    // 2500 pushes of 4 bytes fill exactly 10000 bytes, so the next push forces the step to 15000.
    for (int i = 0; i < 2500; ++i)
        s.Push4(static_cast<std::uint32_t>(i));
    EXPECT_EQ(s.Used(), 10000);
    EXPECT_EQ(s.Capacity(), 10000);
    s.Push4(1);
    EXPECT_EQ(s.Capacity(), 15000);
    while (s.Used() < ScriptStack::kMaxCapacity)
        s.Push4(7);
    EXPECT_EQ(s.Capacity(), 100000);
    // This value was the last one pushed before the first growth; finding it at its old offset
    // shows that growing keeps the contents.
    EXPECT_EQ(s.ReadInt(4 * 2499), 2499u);

    EXPECT_EQ(error_code([&] { s.Push4(9); }), 3002);
    EXPECT_EQ(error_code([&] { s.PushValue(ScriptValue("x")); }), 3002);
    EXPECT_EQ(s.Used(), 100000);
    EXPECT_EQ(s.Capacity(), 100000);
    // The string refused by the full stack must not stay behind in the pool.
    EXPECT_EQ(s.LiveTexts(), 0u);
    EXPECT_EQ(s.Pop4(), 7u);
}

TEST(ScriptStack, TypedValuesRoundTrip)
{
    ScriptStack s;
    const double d = -1.0 / 3.0;
    s.PushValue(ScriptValue(d));
    s.PushValue(ScriptValue(std::int32_t(-5)));
    s.PushValue(ScriptValue(qs::ObjectHandle{0x80000001u}));
    s.PushValue(ScriptValue("text"));
    // The double takes bytes 0 to 7, the int starts at 8, the object at 12 and the text at 16,
    // which makes 20. Slots carry no type in this interface, so the pops must name the types in
    // reverse push order.
    EXPECT_EQ(s.Used(), 20);
    EXPECT_EQ(s.ReadValue(16, qs::ST_STRING).GetString(), "text");
    EXPECT_EQ(s.PopValue(qs::ST_STRING).GetString(), "text");
    EXPECT_EQ(s.PopValue(qs::ST_OBJECT).AsObject(), 0x80000001u);
    EXPECT_EQ(s.PopValue(qs::ST_INT).AsInt(), -5);
    const double back = s.PopValue(qs::ST_DOUBLE).AsDouble();
    EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);
    EXPECT_EQ(s.Used(), 0);

    s.Push4(1);
    s.Push4(2);
    s.Push4(3);
    // PopList returns the values in push order, the reverse of what single pops would give.
    EXPECT_EQ(s.PopList(3), (std::vector<std::int32_t>{1, 2, 3}));

    for (std::int32_t t : {qs::ST_DOUBLE, qs::ST_INT, qs::ST_STRING, qs::ST_OBJECT})
        s.PushDefault(t);
    EXPECT_EQ(s.Used(), 20);
    EXPECT_EQ(s.ReadValue(8, qs::ST_INT).AsInt(), 0);
    EXPECT_EQ(s.ReadText(12), "");
    for (std::int32_t t : {qs::ST_OBJECT, qs::ST_STRING, qs::ST_INT, qs::ST_DOUBLE})
        s.Drop(t);
    EXPECT_EQ(s.Used(), 0);
    EXPECT_EQ(s.LiveTexts(), 0u);
}

TEST(ScriptStack, TextsStoredOverTextsLeaveThePoolEmptyWhenPopped)
{
    ScriptStack s;
    s.PushValue(ScriptValue("first"));
    s.PushValue(ScriptValue("other"));
    s.StoreValue(0, ScriptValue("second"));
    s.StoreValue(0, ScriptValue("third"));
    // Four texts went in but two remain, since each store releases the text it replaces.
    EXPECT_EQ(s.LiveTexts(), 2u);
    EXPECT_EQ(s.PopText(), "other");
    EXPECT_EQ(s.PopValue(qs::ST_STRING).GetString(), "third");
    EXPECT_EQ(s.LiveTexts(), 0u);
    s.PushValue(ScriptValue("x"));
    s.PopFree();
    EXPECT_EQ(s.LiveTexts(), 0u);
}

TEST(ScriptStack, AccessOutsideTheUsedBytesOrToADeadTextIsInvalidAndTouchesNothing)
{
    ScriptStack s;
    s.Push4(11);
    s.PushValue(ScriptValue("kept"));
    const auto used = s.Used();
    struct Case {
        const char* what;
        std::function<void()> f;
    };
    // The stack holds 8 bytes: the int 11 at offset 0 and a text at 4. A double read at 4 would
    // need bytes up to 12, the 11 is not a live text id, and a list of three needs 12 bytes.
    const Case cases[] = {
        {"read past the top", [&] { (void)s.ReadInt(8); }},
        {"negative offset", [&] { (void)s.ReadValue(-4, qs::ST_INT); }},
        {"double over the top", [&] { (void)s.ReadValue(4, qs::ST_DOUBLE); }},
        {"store past the top", [&] { s.StoreValue(8, ScriptValue(std::int32_t(1))); }},
        {"forged text id", [&] { (void)s.ReadText(0); }},
        {"pop list too long", [&] { (void)s.PopList(3); }},
        {"pop list too long for a double", [&] { (void)s.PopList(4); }},
        {"void value", [&] { s.PushValue(ScriptValue()); }},
        {"type outside 1..4", [&] { s.PushDefault(9); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_code(c.f), 3014) << c.what;
    }
    EXPECT_EQ(s.Used(), used);
    EXPECT_EQ(s.ReadText(4), "kept");

    ScriptStack t;
    t.Push4(12345); // not a live text id
    EXPECT_EQ(error_code([&] { (void)t.PopValue(qs::ST_DOUBLE); }), 3014);
    EXPECT_EQ(error_code([&] { (void)t.PopText(); }), 3014);
    // A text can be stored only over a slot that already holds a live one, and 12345 is not such
    // an id. The rejected text must not remain in the pool either.
    EXPECT_EQ(error_code([&] { t.StoreValue(0, ScriptValue("x")); }), 3014);
    EXPECT_EQ(t.Used(), 4);
    EXPECT_EQ(t.LiveTexts(), 0u);
}

} // namespace
