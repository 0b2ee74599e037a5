/*
 * Checks the object stack, which holds plain pointers it does not own, and the cursor stack, which
 * saves the screen cursor on a push and restores it on a pop. The cursor tests share global state,
 * so their fixture starts the library and sets the default cursor before the test and finalizes
 * afterwards.
 */
#include <gtest/gtest.h>

#include "desktop/finalize.hpp"
#include "desktop/quorstack.hpp"

namespace {

using namespace dsk;

TEST(ObjectStack, LastInFirstOutWithoutOwning)
{
    TObjectStack stack;
    int a = 1, b = 2;
    EXPECT_TRUE(stack.IsEmpty());
    stack.Push(&a);
    stack.Push(&b);
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.Peek(), &b);
    EXPECT_EQ(stack.Pop(), &b);
    EXPECT_EQ(stack.Pop(), &a);
    // The unary plus turns both lambdas into plain function pointers; without it their types
    // differ and the list does not compile.
    for (auto op : {+[](TObjectStack& s) { s.Pop(); }, +[](TObjectStack& s) { s.Peek(); }}) {
        try {
            op(stack);
            FAIL();
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), "Stack is empty.");
        }
    }
    // Clear frees none of the items.
    TQuorObject held;
    stack.Push(&held);
    stack.Clear();
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_STREQ(held.ClassName(), "TQuorObject");
}

// Each test starts the library on a fresh registry and finalizes it at the end.
class CursorStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDesktopBase();
        SetScreenCursor(crDefault);
    }
    void TearDown() override { TFinalizationList::Finalize(); }
};

TEST_F(CursorStackTest, PushPushPopPopRestoresTheFirstCursor)
{
    // The three pushes save -2, the hourglass and the hourglass again, so the pops go back through
    // those values to -2.
    SetScreenCursor(-2);
    PushCursor(crHourGlass);
    PushCursor(crHourGlass);
    EXPECT_EQ(GetScreenCursor(), crHourGlass);
    PopCursor();
    EXPECT_EQ(GetScreenCursor(), crHourGlass);
    PushMouseCursor(-21);
    EXPECT_EQ(GetScreenCursor(), -21);
    PopMouseCursor();
    PopCursor();
    EXPECT_EQ(GetScreenCursor(), -2);
}

TEST_F(CursorStackTest, PopOnAnEmptyStackFailsAndKeepsTheCursor)
{
    SetScreenCursor(-3);
    try {
        PopCursor();
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Stack is empty.");
    }
    EXPECT_EQ(GetScreenCursor(), -3);
}

TEST_F(CursorStackTest, MadeOnFirstUseAndFreedByFinalize)
{
    // Starting the library does not make the stack; the first push does.
    EXPECT_EQ(dsk::CursorStack(), nullptr);
    PushCursor();
    ASSERT_NE(dsk::CursorStack(), nullptr);
    // The handle is taken while the stack lives, so its end can be seen later without touching
    // freed memory.
    const TWeakHandle handle{dsk::CursorStack()};
    TFinalizationList::Finalize();
    EXPECT_FALSE(handle.Alive());
    EXPECT_EQ(dsk::CursorStack(), nullptr);
    // Started again, the library makes a new stack.
    StartDesktopBase();
    PushCursor(-5);
    EXPECT_NE(dsk::CursorStack(), nullptr);
}

TEST_F(CursorStackTest, DrivesAnInstalledScreenCursor)
{
    // Static, because the backend's functions capture nothing and can reach only a variable with
    // static storage.
    static TCursor shown = 0;
    static const TScreenCursorBackend backend{[] { return shown; }, [](TCursor c) { shown = c; }};
    shown = -4;
    SetScreenCursorBackend(&backend);
    PushCursor();
    EXPECT_EQ(shown, crHourGlass);
    PopCursor();
    EXPECT_EQ(shown, -4);
    // Takes the backend out again so that later tests do not drive this test's variable.
    SetScreenCursorBackend(nullptr);
}

} // namespace
