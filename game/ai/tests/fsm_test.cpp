// The state machine: the loader of statetable.ini and the per-frame transitions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_fixture.hpp"

using ::testing::HasSubstr;

namespace {

// A racer whose decisions and handlers a test scripts and records.
class ScriptedAgent : public CAIObject {
public:
    // The section name must equal the one table() writes, or the loader would not find the test's
    // lines. Index 30 is the object number that the assertion texts below quote.
    ScriptedAgent() : CAIObject("AI_AmericanRacer", false) { m_FSMIndex = 30; }

    int IsTotalLoss() override { return decide("IsTotalLoss", m_TotalLoss); }
    int PlayerOutOfView() override { return decide("PlayerOutOfView", m_OutOfView); }
    void HandleStateRacing() override { m_Log.push_back("racing"); }
    void HandleStateChase() override { m_Log.push_back("chase"); }
    void EnterStateChase() override { m_Log.push_back("enter chase"); }
    void HandleStatePatrol() override { m_Log.push_back("patrol"); }

    // Logs the call before returning the scripted value, so m_Log shows which decisions were asked
    // and in what order, including those whose answer did not match.
    int decide(const char* name, int value)
    {
        m_Log.push_back(name);
        return value;
    }

    int m_TotalLoss = 0;
    int m_OutOfView = 0;
    std::vector<std::string> m_Log;
};

class FsmTest : public aitest::AiFolder {
protected:
    // Keys count from 0 and COUNT is the number of lines, so the second line passed is key 1. An
    // empty list gives COUNT=0.
    void table(std::initializer_list<std::string> lines)
    {
        std::string s = "[AI_AmericanRacer]\r\nCOUNT=" + std::to_string(lines.size()) + "\r\n";
        int i = 0;
        for (const auto& l : lines)
            s += std::to_string(i++) + "=" + l + "\r\n";
        write_ini("statetable.ini", s);
    }

    // Only CQuorException is turned into text; any other exception escapes and fails the test. If
    // nothing is thrown, the fallback text shows up in the failed match.
    static std::string assertion_of(ScriptedAgent& a, int start)
    {
        try {
            a.CreateFSM(start);
        } catch (const CQuorException& e) {
            return e.what();
        }
        return "no assertion";
    }
};

TEST_F(FsmTest, LoaderRejectsBadLinesWithTheirTexts)
{
    struct Case {
        const char* line;
        const char* text;
    };
    // Each bad line sits at key 1 behind a valid line at key 0, so the key in the text shows that
    // the loader got past the first line and counted correctly.
    const Case cases[] = {
        {"", "curLine.length() > 0\nEmpty line at key 1"},
        {"RACING, CHASE, 1", "parsedLine.Count() >= 4\nNot enough arguments at key 1"},
        {"racing, CHASE, 1, AlwaysTrue", "Unknown from-state racing at key 1"},
        {"LAST, CHASE, 1, AlwaysTrue", "FromState != NO_STATE && FromState != STATE_LAST\nUnknown from-state LAST"},
        {"RACING, ANY, 1, AlwaysTrue", "ToState != NO_STATE && ToState != STATE_ANY\nUnknown to-state ANY at key 1"},
        {"RACING, CHASE, 1, Sometimes", "DecisionFunc != ADF_NONE\nUnknown function Sometimes at key 1"},
    };
    for (const auto& c : cases) {
        start_case();
        table({"RACING, PATROL, 1, AlwaysTrue", c.line});
        ScriptedAgent a;
        EXPECT_THAT(assertion_of(a, RACING), HasSubstr(c.text)) << c.line;
    }
    start_case();
    // Runs of commas and spaces count as one separator, so the first line reads as RACING, CHASE,
    // 1, AlwaysTrue, and the fifth word is ignored. ANY is legal only as the from-state and LAST
    // only as the to-state, the reverse of the rejected lines above.
    table({"RACING,,CHASE  1 ,AlwaysTrue, extra", "ANY, LAST, 0, IsTotalLoss"});
    ScriptedAgent a;
    a.CreateFSM(RACING);
    const auto& t = a.GetFSM()->GetTransitions();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->from, RACING);
    EXPECT_EQ(t[0]->to, CHASE);
    EXPECT_EQ(t[0]->expected, 1);
    EXPECT_EQ(t[0]->decision, ADF_AlwaysTrue);
    EXPECT_EQ(t[1]->from, STATE_ANY);
    EXPECT_EQ(t[1]->to, STATE_LAST);
    EXPECT_THAT(assertion_of(a, RACING), HasSubstr("m_FSM == NULL\nFSM already created for object 30"));
}

TEST_F(FsmTest, AnyToChaseIsNotEvaluatedInChase)
{
    table({"ANY, CHASE, 1, IsTotalLoss"});
    ScriptedAgent a;
    // The decision would match if it were asked, so the empty log below means the line was skipped
    // because the agent is already in its to-state.
    a.m_TotalLoss = 1;
    a.CreateFSM(CHASE);
    a.GetFSM()->Transition();
    EXPECT_TRUE(a.m_Log.empty());
    a.ChangeState(RACING);
    a.GetFSM()->Transition();
    // No "enter chase" here: Transition() only changes the state, and the enter handler waits for
    // Handle().
    EXPECT_EQ(a.m_Log, std::vector<std::string>({"IsTotalLoss"}));
    EXPECT_EQ(a.GetFSM()->GetCurrentState(), CHASE);
    EXPECT_EQ(a.GetFSM()->GetPreviousState(), RACING);
}

TEST_F(FsmTest, OnlyTheFirstMatchingLineFiresAndLaterDecisionsAreNotCalled)
{
    // Both scripted decisions return 0. The first line expects 1 and fails, the second expects 0
    // and leads to PATROL, and the third would match if it were reached.
    table({"RACING, CHASE, 1, PlayerOutOfView", "RACING, PATROL, 0, IsTotalLoss", "RACING, FINISHED, 1, AlwaysTrue"});
    ScriptedAgent a;
    a.CreateFSM(RACING);
    a.GetFSM()->Transition();
    // The first decision is called and does not match; the second fires; the third is
    // never asked.
    EXPECT_EQ(a.m_Log, std::vector<std::string>({"PlayerOutOfView", "IsTotalLoss"}));
    EXPECT_EQ(a.GetFSM()->GetCurrentState(), PATROL);
    EXPECT_FLOAT_EQ(a.GetFSM()->GetTimeInState(), 0.1f) << "a new state starts with one frame time";
}

TEST_F(FsmTest, LastSwapsCurrentAndPrevious)
{
    table({"CHASE, LAST, 1, AlwaysTrue", "PATROL, LAST, 1, AlwaysTrue"});
    ScriptedAgent a;
    a.CreateFSM(PATROL);
    // Gives the machine a previous state: current CHASE, previous PATROL. Each Transition() then
    // swaps the two. If one call could fire both lines, the state would bounce straight back.
    a.ChangeState(CHASE);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        a.GetFSM()->Transition();
        seen.push_back(a.GetFSM()->GetCurrentState());
    }
    EXPECT_EQ(seen, std::vector<int>({PATROL, CHASE, PATROL, CHASE}));
}

TEST_F(FsmTest, EnterHandlerRunsOnceBeforeTheHandler)
{
    table({});
    ScriptedAgent a;
    a.CreateFSM(CHASE);
    a.GetFSM()->Handle();
    a.GetFSM()->Handle();
    // The state given to CreateFSM also gets its enter handler, on the first Handle().
    EXPECT_EQ(a.m_Log, std::vector<std::string>({"enter chase", "chase", "chase"}));
    a.ChangeState(RACING);
    a.GetFSM()->Handle();
    EXPECT_EQ(a.m_Log.back(), "racing");
}

TEST_F(FsmTest, UnhandledStatesAndBadStateValuesAssert)
{
    table({});
    ScriptedAgent a;
    a.CreateFSM(RACING);
    const auto handle = [&a]() -> std::string {
        try {
            a.GetFSM()->Handle();
        } catch (const CQuorException& e) {
            return e.what();
        }
        return "no assertion";
    };
    // BASHING has no handler entry at all, while DRIVING has one that ends in the base class, so
    // the two fail with different texts.
    a.ChangeState(BASHING);
    EXPECT_THAT(handle(), HasSubstr("handler != NULL\ncurrent state 2 of AI object 30 is NULL"));
    a.ChangeState(DRIVING);
    EXPECT_THAT(handle(), HasSubstr("false\nError handling state 42(DRIVING) in base class CAIObject"));
    try {
        a.ChangeState(999);
        ADD_FAILURE() << "no assertion";
    } catch (const CQuorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("Invalid state 999"));
    }
    // The return value is the state being left. DRIVING shows that the rejected 999 changed
    // nothing.
    EXPECT_EQ(a.ChangeState(-1), DRIVING) << "a released cop's state is allowed";
    // A new agent is needed, as a second CreateFSM on the first would hit the "already created"
    // assertion. CreateFSM refuses the -1 that ChangeState accepts.
    ScriptedAgent b;
    EXPECT_THAT(assertion_of(b, -1), HasSubstr("a_State != NO_STATE\nAIObject must get valid state"));
}

TEST(FsmTables, NamesAndNumbers)
{
    EXPECT_EQ(ai_state_by_name("RACING"), 0);
    EXPECT_EQ(ai_state_by_name("CHANGE_LANE_RIGHT"), 52);
    EXPECT_EQ(ai_state_by_name("AFSLAG"), 48);
    EXPECT_EQ(ai_state_by_name("ANY"), STATE_ANY);
    EXPECT_EQ(ai_state_by_name("LAST"), STATE_LAST);
    EXPECT_EQ(ai_state_by_name("Racing"), NO_STATE);
    EXPECT_EQ(ai_decision_by_name("Supercop_IsTotalLoss"), 25);
    EXPECT_EQ(ai_decision_by_name("ObjectStuck"), 11);
    EXPECT_EQ(ai_decision_by_name("objectstuck"), ADF_NONE);
    // The round trip also fails if two states share a name, since the lookup could return only one
    // of their numbers.
    for (int s = 0; s < AI_NUM_STATES; ++s)
        EXPECT_EQ(ai_state_by_name(ai_state_name(s)), s);
}

} // namespace
