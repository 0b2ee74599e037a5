/*
 * Checks how MessageReporter classifies, formats, stores and limits diagnostics, and which
 * warnings a function's Check sends to it. The message number selects the class; the message is
 * then stored, written to the runtime log if one is set and, with echo on, printed to stdout. The
 * log points to a stream owned by the test, so it must be reset to null before that stream goes
 * away.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "build_helpers.hpp"
#include "script/errors.hpp"
#include "script/reporter.hpp"

namespace {

using qs::MessageReporter;

TEST(MessageReporter, ClassesByNumber)
{
    struct Case {
        std::int32_t number;
        const char* prefix;
        bool counted;
    };
    // The rows sit on both sides of the range borders: 1000 to 1046 are errors, 2001 to 2005 fatal
    // errors, and the other numbers tried here warnings. Fatal numbers raise error_count too, yet
    // Report does not throw merely because it is given one.
    const Case cases[] = {
        {999, "Warning W", false},     {1000, "Error C", true},    {1046, "Error C", true},
        {1047, "Warning W", false},    {2000, "Warning W", false}, {2001, "Fatal Error F", true},
        {2005, "Fatal Error F", true}, {2006, "Warning W", false}, {4001, "Warning W", false},
    };
    for (const auto& c : cases) {
        MessageReporter r;
        std::ostringstream log;
        qs::SetRuntimeLog(&log);
        r.Report(c.number, "t");
        qs::SetRuntimeLog(nullptr);
        EXPECT_EQ(r.error_count, c.counted ? 1 : 0) << c.number;
        EXPECT_EQ(log.str(), std::string(c.prefix) + std::to_string(c.number) + ":t\n");
    }
}

TEST(MessageReporter, EchoAndLogLines)
{
    MessageReporter r;
    r.echo = true;
    r.source_file = "bonus.qs";
    r.line = 12;
    r.class_context = "CPlayer";
    r.function_context = "Run";
    std::ostringstream log;
    qs::SetRuntimeLog(&log);
    testing::internal::CaptureStdout();
    r.Report(1003, "type mismatch");
    r.heading = "Pass 2";
    r.ReportItem("speed", 4003, "variable %s", "not used");
    const std::string echo = testing::internal::GetCapturedStdout();
    qs::SetRuntimeLog(nullptr);
    // The echo names only class and item, while the log below also has the function and joins the
    // contexts with dots. A heading gets its own line before the message.
    EXPECT_EQ(echo, "bonus.qs(12): Error C1003: CPlayer: type mismatch\n"
                    "Pass 2\nbonus.qs(12): Warning W4003: CPlayer: speed: variable not used\n");
    EXPECT_EQ(log.str(), "bonus.qs(12):Error C1003:CPlayer.Run.type mismatch\n"
                         "Pass 2\nbonus.qs(12):Warning W4003:CPlayer.Run.speed:variable not used\n");
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[1].item_context, "speed");
    EXPECT_EQ(r.messages[1].heading, "Pass 2");
    // ReportItem applies the item name to its own message only, so the reporter's context is empty
    // again.
    EXPECT_EQ(r.item_context, "");
}

TEST(MessageReporter, The101stErrorIsFollowedByFatal2001)
{
    MessageReporter r;
    // The remainder keeps the numbers within 1000 to 1046, all errors, so these 100 calls reach
    // the limit without passing it.
    for (int i = 0; i < 100; ++i)
        r.Report(1000 + i % 47, "e");
    EXPECT_EQ(r.messages.size(), 100u);
    EXPECT_THROW(r.Report(1001, "one too many"), qs::CFatalErrorThrow);
    // The message that breaks the limit is stored first, then 2001 is added, and only then comes
    // the throw: 100 + 1 + 1 = 102.
    ASSERT_EQ(r.messages.size(), 102u);
    EXPECT_EQ(r.messages[100].text, "one too many");
    EXPECT_EQ(r.messages[101].number, 2001);
    EXPECT_EQ(r.messages[101].text, "Error count exceeds 100, quitting");
    EXPECT_EQ(r.error_count, 102);
    // A warning past the limit stops too.
    EXPECT_THROW(r.Report(4001, "w"), qs::CFatalErrorThrow);
    EXPECT_THROW(r.Fatal(2003, "%s", "stop"), qs::CFatalErrorThrow);
}

TEST(MessageReporter, UnusedSymbolChecksReportWarnings)
{
    using namespace qst;
    // This reporter outlives the test, so its messages are emptied both before and after.
    auto& r = qs::Reporter();
    r.messages.clear();
    RuntimeUnit unit;
    auto* f = Add<ScriptFunction>(unit.global_funcs, &unit, "f");
    Add<ScriptArgument>(f->arguments, f, "@self", ST_OBJECT);
    // Only the exact spelling @self is exempt from the unused check; this argument is reported.
    Add<ScriptArgument>(f->arguments, f, "@Self", ST_OBJECT);
    auto* used = Add<ScriptArgument>(f->arguments, f, "used", ST_INT);
    used->referenced = true;
    auto* assigned = Add<ScriptVariable>(f->locals, f, "assigned", ST_INT);
    assigned->assigned = true;
    Add<ScriptVariable>(f->locals, f, "idle", ST_INT);
    auto k = std::make_unique<ScriptConst>();
    k->name = "k";
    f->further.Add(std::move(k), f);
    f->Check(); // no code: nothing
    EXPECT_TRUE(r.messages.empty());
    f->AddInstruction(Instruction::Return());
    f->Check();
    std::vector<std::pair<std::int32_t, std::string>> got;
    for (const auto& m : r.messages)
        got.emplace_back(m.number, m.item_context + ":" + m.text);
    // Messages come in the order arguments, locals, further symbols. A variable that is set but
    // not read gives 4002, one that is neither gives 4003, and the referenced argument gives
    // nothing.
    EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, std::string>>{
                       {4004, "@Self:argument not used"},
                       {4002, "assigned:variable assigned but not referenced"},
                       {4003, "idle:variable not used"},
                       {4001, "k:const not used"},
                   }));
    r.messages.clear();
}

} // namespace
