/*
 * Checks the run-time layer under the library: the release step before an object is deleted,
 * assertions and exception texts, class records with factories and class-level functions, weak
 * handles, and the code page 1252 conversions. Small classes registered here give the tests a
 * parent and child, a class whose release step can fail, and an abstract class. TFallible counts
 * deletions in a static member, which tests set to zero before they rely on it.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "desktop/classrec.hpp"
#include "desktop/cp1252.hpp"
#include "desktop/ulist.hpp"

namespace dsk_test {

using namespace dsk;

// A class whose release step can fail, and which counts how many were deleted.
class TFallible : public TQuorObject {
    DSK_CLASS(TFallible)
    explicit TFallible(bool fail = false) : m_fail(fail) {}
    ~TFallible() override { ++deleted; }
    // Throws before deletion starts, so a test can see whether the object is still freed after a
    // failed release step.
    void BeforeDestroy() override
    {
        if (m_fail)
            throw EQuorvani("TFallible", "Close", "file stays open");
    }
    static inline int deleted = 0;

private:
    bool m_fail;
};
DSK_REGISTER_CLASS(TFallible, TQuorObject)

class TFallibleChild : public TFallible {
    DSK_CLASS(TFallibleChild)
};
DSK_REGISTER_CLASS(TFallibleChild, TFallible)

class TAbstractThing : public TQuorObject {
    // The pure virtual method leaves the class without a factory: its record exists, but CanCreate
    // is false and Create raises an assertion.
    DSK_CLASS(TAbstractThing)
    virtual int Kind() const = 0;
};
DSK_REGISTER_CLASS(TAbstractThing, TQuorObject)

static int describe_base()
{
    return 1;
}
static int describe_child()
{
    return 2;
}
// Parent and child register different functions under one name, so a lookup shows which of the two
// records answered.
DSK_CLASS_METHOD(TFallible, "Describe", describe_base)
DSK_CLASS_METHOD(TFallibleChild, "Describe", describe_child)

TEST(ReleaseStep, AFailingReleaseStepFreesTheObjectAndNotesTheClass)
{
    TFallible::deleted = 0;
    try {
        TObject::Free(new TFallible(true));
        FAIL() << "no exception";
    } catch (const EQuorvani& e) {
        // The release step's own message comes first, followed by a note with the class whose
        // destruction was under way.
        EXPECT_EQ(e.Message(), "TFallible.Close: file stays open <TFallible.Destroy>");
    }
    EXPECT_EQ(TFallible::deleted, 1);
    TObject::Free(new TFallible(false));
    TObject::Free(nullptr);
    // Two in all: the failing object and the good one. Freeing a null pointer adds nothing.
    EXPECT_EQ(TFallible::deleted, 2);
}

TEST(ReleaseStep, AnOwningListRunsTheReleaseStepsOfItsItemsAndFreesThemAll)
{
    TFallible::deleted = 0;
    auto* list = new TObjectList(false);
    list->Add(new TFallible(false));
    list->Add(new TFallible(true));
    list->Add(new TFallible(false));
    try {
        TObject::Free(list);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The error of the second item reaches the caller with one note from the item and one from
        // the list.
        EXPECT_EQ(e.Message(), "TFallible.Close: file stays open <TFallible.Destroy> <TObjectList.Destroy>");
    }
    // The third item is deleted too, although the one before it failed.
    EXPECT_EQ(TFallible::deleted, 3);
}

TEST(FatalError, RaisesEFatalErrorWithTheFixedPrefix)
{
    try {
        FatalError("PropRef out of range");
    } catch (const EFatalError& e) {
        EXPECT_STREQ(e.what(), "Fatal error: PropRef out of range");
        EXPECT_STREQ(e.ClassName(), "EFatalError");
    }
}

TEST(Assertions, KeepTheTextAsMessageAndTheirPlaceBeside)
{
    // The assertion below must stay exactly two lines further down, or the comparison with Line()
    // fails.
    const int line = __LINE__ + 2;
    try {
        DSK_ASSERT(1 + 1 == 3, "TStack.Pop: Stack is empty.");
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TStack.Pop: Stack is empty.");
        EXPECT_NE(e.File().find("runtime_test.cpp"), std::string::npos);
        EXPECT_EQ(e.Line(), line);
    }
    try {
        Assert(false, "plain");
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "plain");
        EXPECT_NE(e.File().find("runtime_test.cpp"), std::string::npos);
    }
    // The text of a check that holds is never built.
    bool built = false;
    // The comma expression sets built as soon as it is evaluated, which exposes a check that makes
    // its text too early.
    DSK_ASSERT(true, (built = true, std::string("x")));
    EXPECT_FALSE(built);
}

TEST(Exceptions, FamilyTextsAndHelpContext)
{
    EXPECT_STREQ(EListError(7).what(), "List index out of bounds (7)");
    EXPECT_STREQ(EIntOverflow().what(), "Integer overflow");
    EXPECT_STREQ(EOutOfMemory().what(), "Out of memory");
    EConvertError e("bad");
    EXPECT_EQ(e.HelpContext(), 0);
    e.SetHelpContext(1200);
    // Replacing the message must leave the help context at 1200.
    e.SetMessage("worse");
    EXPECT_EQ(e.HelpContext(), 1200);
    EXPECT_STREQ(e.what(), "worse");
}

TEST(ClassRecords, NameParentFactoryAndInheritance)
{
    const TClassRec& child = TFallibleChild::StaticClass();
    EXPECT_STREQ(child.Name(), "TFallibleChild");
    EXPECT_EQ(child.Parent(), &TFallible::StaticClass());
    EXPECT_TRUE(child.InheritsFrom(TQuorObject::StaticClass()));
    EXPECT_TRUE(child.InheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(TFallible::StaticClass().InheritsFrom(child));
    EXPECT_EQ(TClassRec::Find("TFallibleChild"), &child);
    // Class names are matched with regard to case.
    EXPECT_EQ(TClassRec::Find("tfallibleChild"), nullptr);

    // The factory makes an object of the record's class, seen through the base.
    TObject* made = TClassRec::Find("TFallibleChild")->Create();
    EXPECT_STREQ(made->ClassName(), "TFallibleChild");
    // Compares addresses: the object made by name points to the very record that StaticClass
    // returns.
    EXPECT_EQ(&made->ClassType(), &child);
    EXPECT_TRUE(made->InheritsFrom(TFallible::StaticClass()));
    TObject::Free(made);

    EXPECT_FALSE(TAbstractThing::StaticClass().CanCreate());
    EXPECT_THROW(TAbstractThing::StaticClass().Create(), EAssertionFailed);
}

TEST(ClassRecords, ClassLevelFunctionsAreFoundAlongTheParentChain)
{
    using Fn = int (*)();
    EXPECT_EQ(TFallible::StaticClass().Method<Fn>("Describe")(), 1);
    // The child's own entry goes before the one of its parent.
    EXPECT_EQ(TFallibleChild::StaticClass().Method<Fn>("Describe")(), 2);
    // The search runs from a class towards its ancestors, so functions registered on descendants
    // are not found.
    EXPECT_EQ(TQuorObject::StaticClass().FindMethod("Describe"), nullptr);
}

TEST(WeakHandle, NoticesThatTheObjectWasFreed)
{
    auto* object = new TFallible();
    TWeakHandle first(object);
    TWeakHandle second(object);
    EXPECT_EQ(first.Get(), object);
    TObject::Free(object);
    EXPECT_FALSE(first.Alive());
    EXPECT_EQ(second.Get(), nullptr);
    // Assigned stays true after the object is gone, which tells a handle whose object was freed
    // from one that was never set.
    EXPECT_TRUE(second.Assigned());
    EXPECT_FALSE(TWeakHandle().Assigned());
}

TEST(Cp1252, EveryByteRoundTripsThroughUtf8)
{
    std::string all;
    // Byte 0 is included, so the text has to be a std::string with a length and not a C string.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    // Distinct bytes give distinct characters.
    std::set<std::string> seen;
    for (int b = 0; b < 256; ++b)
        seen.insert(Cp1252ToUtf8(std::string(1, static_cast<char>(b))));
    // Bytes without a printable character, such as 81, need a character of their own as well, or
    // two bytes would fall together.
    EXPECT_EQ(seen.size(), 256u);
}

TEST(Cp1252, KnownCharactersAndWhatDoesNotFit)
{
    const struct {
        const char* cp;
        const char* utf8;
    } cases[] = {
        {"\x80", "\u20AC"}, {"Zo\xEB", "Zo\u00EB"}, {"\x8A\x9A", "\u0160\u0161"}, {"\x9F", "\u0178"},
        {"\x81", "\u0081"}, {"\xA0", "\u00A0"},     {"\x85", "\u2026"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp), c.utf8) << c.cp;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp) << c.cp;
    }
    // Outside the code page, malformed, truncated and overlong UTF-8 become "?".
    EXPECT_EQ(Utf8ToCp1252("a\u4E2Db"), "a?b");
    // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(Utf8ToCp1252("a\xFF"
                           "b"),
              "a?b");
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");
    // Both bytes of the overlong form give a "?", whereas the valid four-byte character below
    // gives a single one.
    EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");
    EXPECT_EQ(Utf8ToCp1252("\U0001F600"), "?");
}

TEST(Cp1252, CaseMapping)
{
    // The case pairs are not all 20 hex apart: FF becomes 9F, since DF is another letter. DF, B5
    // and F7 have no upper-case form in the code page and stay as they are.
    EXPECT_EQ(AnsiUpperCase("zo\xEB \xE9lan \x9A\x9C\x9E\xFF \xDF\xB5\xF7"),
              "ZO\xCB \xC9LAN \x8A\x8C\x8E\x9F \xDF\xB5\xF7");
    EXPECT_EQ(AnsiLowerCase("ZO\xCB \xC9LAN \x8A\x8C\x8E\x9F \xD7"), "zo\xEB \xE9lan \x9A\x9C\x9E\xFF \xD7");
    // Bytes that a mapping leaves alone are skipped; for the others, mapping there and back must
    // return the same byte.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        // Lower of upper is the identity on lower-case letters, and the reverse.
        if (AnsiUpperChar(c) != c) {
            EXPECT_EQ(AnsiLowerChar(AnsiUpperChar(c)), c) << b;
        }
        if (AnsiLowerChar(c) != c) {
            EXPECT_EQ(AnsiUpperChar(AnsiLowerChar(c)), c) << b;
        }
    }
}

} // namespace dsk_test
