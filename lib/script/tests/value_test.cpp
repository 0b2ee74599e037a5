/*
 * Checks that script values keep their own text, report their kind and payload, and that a wrong
 * read or index raises an exact error.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "script/errors.hpp"
#include "script/value.hpp"

namespace {

using qs::ScriptValue;

TEST(ScriptValue, TextValuesOwnTheirTextThroughCopiesAndAssignments)
{
    ScriptValue a("hello");
    {
        // The copy is changed and destroyed before `a` is read again, so a shared buffer would
        // show.
        ScriptValue b(a);
        b = ScriptValue("changed");
        EXPECT_EQ(b.GetString(), "changed");
    }
    EXPECT_EQ(a.GetString(), "hello");

    // An assignment that freed the old text before copying would lose it here.
    ScriptValue& self = a;
    a = self;
    EXPECT_EQ(a.GetString(), "hello");

    a = ScriptValue(std::int32_t(5));
    EXPECT_EQ(a.kind(), qs::ST_INT);
    EXPECT_EQ(a.AsInt(), 5);

    // The text ends at the first null byte: six bytes give "ab".
    const char raw[] = {'a', 'b', '\0', 'c', 'd', '\0'};
    EXPECT_EQ(ScriptValue(raw).GetString(), "ab");
}

TEST(ScriptValue, KindsAndPayloads)
{
    EXPECT_EQ(ScriptValue().kind(), qs::ST_VOID);
    EXPECT_EQ(ScriptValue(2.5).AsDouble(), 2.5);
    EXPECT_EQ(ScriptValue(qs::ObjectHandle{0xDEADBEEF}).AsObject(), 0xDEADBEEFu);
    EXPECT_EQ(ScriptValue(qs::ObjectHandle{1}).kind(), qs::ST_OBJECT);
}

TEST(ScriptValue, ReadingATextFromAnotherKindIsAnInvalidOperation)
{
    for (const ScriptValue& v :
         {ScriptValue(), ScriptValue(1.0), ScriptValue(std::int32_t(7)), ScriptValue(qs::ObjectHandle{0x1000})}) {
        try {
            (void)v.GetString();
            // FAIL returns from the test, so later kinds are not tried.
            FAIL() << "kind " << v.kind();
        } catch (const qs::CQSRuntimeError& e) {
            EXPECT_EQ(e.code, 3014);
            EXPECT_EQ(e.message, "invalid operation");
        }
    }
}

TEST(ScriptArgs, IndexPastTheEndGivesTheVectorSubscriptError)
{
    qs::ScriptArgs args{ScriptValue(std::int32_t(1))};
    EXPECT_EQ(args.at(0).AsInt(), 1);
    try {
        (void)args.at(1);
        FAIL();
    } catch (const std::out_of_range& e) {
        // Compares characters, not pointers, so the wording itself is fixed.
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

} // namespace
