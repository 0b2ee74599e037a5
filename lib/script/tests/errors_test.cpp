/*
 * Checks how runtime errors and link errors are reported. Runtime errors are thrown as
 * CQSRuntimeError, link errors are collected in a shared list, and both write to the log stream if
 * one is set. That stream and the list outlive a single test, so the tests set or clear them
 * before relying on them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "script/errors.hpp"

namespace {

// Sets the shared log stream for one scope. Declare it after the stream, so that it is destroyed
// first and no pointer to a dead stream remains. It resets to no stream, not to the previous one.
struct LogGuard {
    explicit LogGuard(std::ostream* s) { qs::SetRuntimeLog(s); }
    ~LogGuard() { qs::SetRuntimeLog(nullptr); }
};

TEST(RuntimeError, ThrowsItsFieldsAndLogsOnlyWithALogStream)
{
    try {
        qs::RaiseRuntimeError(3006, "Cannot open objectfile", "bonus.qso", "");
        FAIL();
    } catch (const qs::CQSRuntimeError& e) {
        EXPECT_EQ(e.function_name, "bonus.qso");
        EXPECT_EQ(e.message, "Cannot open objectfile");
        EXPECT_EQ(e.class_name, "");
        EXPECT_EQ(e.code, 3006);
    }

    std::ostringstream log;
    LogGuard g(&log);
    EXPECT_THROW(qs::RaiseRuntimeError(3008, "Cannot fire event for NIL object", "Car.OnHit", "Car"),
                 qs::CQSRuntimeError);
    EXPECT_EQ(log.str(), "RuntimeError Cannot fire event for NIL object Car.OnHit Car");
}

TEST(LinkErrors, RecordedWithTheirLogLinesAndClearedByTheNextLinkStep)
{
    std::ostringstream log;
    LogGuard g(&log);
    qs::ClearLinkErrors();
    // The log lines differ: the call with class and item writes the code and ends with a newline,
    // the call with one name writes neither. That single name is not stored as a class name.
    qs::RecordLinkError(5001, "Item not found: CPlayer.x", "CPlayer", "x");
    qs::RecordLinkError(5002, "Item has wrong type: GetPlayer", "GetPlayer");
    ASSERT_EQ(qs::LinkErrors().size(), 2u);
    EXPECT_EQ(qs::LinkErrors()[0].class_name, "CPlayer");
    EXPECT_EQ(qs::LinkErrors()[0].item_name, "x");
    EXPECT_EQ(qs::LinkErrors()[1].class_name, "");
    EXPECT_EQ(qs::LinkErrors()[1].code, 5002);
    EXPECT_EQ(log.str(), "Link Error LE5001: Item not found: CPlayer.x\nLink error : Item has wrong type: GetPlayer");
    qs::ClearLinkErrors();
    EXPECT_TRUE(qs::LinkErrors().empty());
}

TEST(FormatText, CutsAt499Characters)
{
    const std::string long_name(800, 'n');
    // The prefix takes 16 characters and the name 800, so 816 are cut to 499 and 483 of the n's
    // remain.
    const std::string s = qs::FormatText("Item not found: %s", long_name.c_str());
    EXPECT_EQ(s.size(), 499u);
    EXPECT_EQ(s.substr(0, 16), "Item not found: ");
}

} // namespace
