/*
 * Takes a failed check from the assertion macros to the handler in force and looks at what comes
 * out. The default handler lets the code go on, ThrowAssertion turns the failure into a
 * CQuorException with a fixed text, and record_assert leaves the parts of the failure in g_seen.
 * The handler outlives a single test, so the test that changes it holds a RestoreHandler.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quorsupport/assert.hpp"
#include "seen_asserts.hpp"

namespace {

using quor_test::g_seen;
using quor_test::record_assert;

// Puts back the handler that was in force, so no test leaves its handler to the next.
class RestoreHandler {
public:
    RestoreHandler() : m_previous(GetAssertHandler()) {}
    ~RestoreHandler() { SetAssertHandler(m_previous); }
    RestoreHandler(const RestoreHandler&) = delete;
    RestoreHandler& operator=(const RestoreHandler&) = delete;

private:
    AssertHandler m_previous;
};

} // namespace

TEST(Assertions, DefaultHandlerIgnoresAndTheCodeGoesOn)
{
    bool reached = false;
    QUOR_ASSERT(1 == 2);
    reached = true;
    EXPECT_TRUE(reached);
}

TEST(Assertions, ThrowAssertionBuildsTheExactText)
{
    try {
        // An empty message still leaves the line end after the expression; a message, as in the
        // second case, ends the text without one.
        ThrowAssertion("x > 0", "a.cpp", 12, "");
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Assertion fails (a.cpp, 12):\nx > 0\n");
    }
    try {
        ThrowAssertion("p != 0", "b\\c.cpp", 7, "no table");
        FAIL() << "no exception";
    } catch (const CQuorException& e) {
        EXPECT_STREQ(e.what(), "Assertion fails (b\\c.cpp, 7):\np != 0\nno table");
    }
    EXPECT_STREQ(CQuorException().what(), "");
}

TEST(Assertions, InstalledHandlerGetsTheConditionAndNullIsRefused)
{
    // Made before the first SetAssertHandler, so it saves the handler from outside the test; an
    // ASSERT_EQ that leaves early restores it too.
    const RestoreHandler restore;
    g_seen.clear();
    SetAssertHandler(&record_assert);
    QUOR_ASSERT_MSG(2 + 2 == 5, "math");
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].expression, "2 + 2 == 5");
    EXPECT_EQ(g_seen[0].message, "math");
    EXPECT_NE(g_seen[0].file.find("assert_test.cpp"), std::string::npos);

    SetAssertHandler(nullptr); // refused, reported through the handler in force
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].expression, "a_Func!=0");
    EXPECT_EQ(g_seen[1].message, "");
    EXPECT_EQ(GetAssertHandler(), &record_assert);

    SetAssertHandler(&ThrowAssertion);
    EXPECT_THROW(QUOR_ASSERT(false), CQuorException);
}
