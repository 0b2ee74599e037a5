// Curve speeds, personalities, goals and the hit memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ai_fixture.hpp"
#include "game/ai/curve_data.hpp"
#include "game/ai/goals.hpp"

using ::testing::HasSubstr;

namespace {

// Checks four parts of the racer AI: the curve speed table, the personality values read from ini
// text, the choice of a sub-goal, and the memory of who hit whom. The parsing tests write their
// own ini files before constructing an object, because reading happens in the constructor and a
// bad line surfaces there as a CQuorException. The goal tests set global main_objects entries and
// a fixed frame time, then call Update on a racer's goal manager and read the chosen sub-goal.
// Hits registered on a racer feed its revenge goals, and the last test covers that memory alone,
// without the folder fixture.
class CurveTest : public aitest::AiFolder {
protected:
    // Only the constructor is under test, so the object dies at the end of the try block. The
    // fallback text makes a missing exception fail the caller's HasSubstr check with a readable
    // message.
    static std::string personality_assertion(const char* type)
    {
        try {
            CAIPersonality p(type);
        } catch (const CQuorException& e) {
            return e.what();
        }
        return "no assertion";
    }
};

TEST_F(CurveTest, CurveSpeedsOfTheGeneratedFile)
{
    CAICurveData& d = CAICurveData::Instance();
    d.Init();
    EXPECT_EQ(d.GetCurveSpeed(2, 0), 180);
    EXPECT_EQ(d.GetCurveSpeed(2, 2), 85);
    // Index 10 is the last valid one: a curve row holds eleven values, so 11 must throw.
    EXPECT_EQ(d.GetCurveSpeed(2, 10), 40);
    try {
        d.GetCurveSpeed(2, 11);
        ADD_FAILURE() << "no assertion";
    } catch (const CQuorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("IsValidIndex (a_Index)"));
        EXPECT_THAT(e.what(), HasSubstr("CAICurveData::GetCurveSpeed - invalid index 11"));
    }
}

TEST_F(CurveTest, RatioLines)
{
    // The first line mixes commas, spaces and doubled separators on purpose. A run of separators
    // counts as one, so "1,, 2 3" gives 1, 2, 3 and the line still yields exactly eleven values.
    // The German ATV line has ten values and the French NONE line twelve, so both a short and a
    // long line are rejected.
    write_ini("curvedata.ini", "[AI_AmericanRacer]\r\n"
                               "NONE=1,, 2 3, 4,5 6,7,8,9,10,11\r\n"
                               "ATV=1 1 1 1 1 1 1 1 1 1 1\r\nSPORTS=1 1 1 1 1 1 1 1 1 1 1.5\r\n"
                               "STANDARD=1 1 1 1 1 1 1 1 1 1 1\r\nCLASSIC=1 1 1 1 1 1 1 1 1 1 1\r\n"
                               "[AI_GermanRacer]\r\nNONE=1 1 1 1 1 1 1 1 1 1 1\r\nATV=1 1 1 1 1 1 1 1 1 1\r\n"
                               "[AI_FrenchRacer]\r\nNONE=1 1 1 1 1 1 1 1 1 1 1 1\r\n");
    // MoneyHungry is left out so that the check below shows a missing key reads as 0.
    write_ini("persons.ini", "[AI_AmericanRacer]\r\nRiskFactor=1.25\r\nIrritationTreshHold=2\r\n");
    CAIPersonality p("AI_AmericanRacer");
    EXPECT_FLOAT_EQ(p.GetCurveStyleFactor(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(p.GetCurveStyleFactor(0, 2), 3.0f);
    EXPECT_FLOAT_EQ(p.GetCurveStyleFactor(0, 10), 11.0f);
    EXPECT_FLOAT_EQ(p.GetCurveStyleFactor(2, 10), 1.5f);
    EXPECT_FLOAT_EQ(p.RiskFactor, 1.25f);
    EXPECT_FLOAT_EQ(p.IrritationTreshHold, 2.0f);
    EXPECT_FLOAT_EQ(p.MoneyHungry, 0.0f);
    // The key number in the message is the position of the style: NONE is 0, ATV is 1, and SPORTS
    // is 2, as the 1.5 read above shows.
    EXPECT_THAT(personality_assertion("AI_GermanRacer"), HasSubstr("Not enough arguments at key 1")) << "ten values";
    EXPECT_THAT(personality_assertion("AI_FrenchRacer"), HasSubstr("Not enough arguments at key 0")) << "twelve";
    EXPECT_THAT(personality_assertion("AI_DutchRacer"),
                HasSubstr("parsedLine.Count() == MAX_CURVERATIOS\nNot enough arguments at key 0"))
        << "no section: the default of one value";
    try {
        p.GetCurveStyleFactor(1, -1);
        ADD_FAILURE() << "no assertion";
    } catch (const CQuorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("CAIPersonality::GetCurveStyleFactor - invalid index -1"));
    }
}

TEST_F(CurveTest, NoPersonalitySectionMeansNoRisk)
{
    write_ini("persons.ini", "[Other]\r\nRiskFactor=1.0\r\n");
    CAIPersonality p("AI_AmericanRacer");
    EXPECT_EQ(p.RiskFactor, 0.0f);
}

// ---- goals ----

class Racer : public CAIObject {
public:
    // The entry number is set directly, so a racer can be built on the stack.
    explicit Racer(int entry) : CAIObject("AI_AmericanRacer", false) { m_FSMIndex = entry; }
};

class GoalTest : public aitest::AiFolder {
protected:
    void SetUp() override
    {
        AiFolder::SetUp();
        make_objects(4);
        // A single step of 0.25 s is enough for an evaluation, so in the tests that keep this
        // value every Update call chooses anew.
        set_ai_frame_time_for_tests(0.25f);
    }
    // Racer 0 on object 0, hit twice by racer 1's car (object 1) one chunk ahead at its
    // speed: a bash opportunity; its turbo is low.
    static void bash_opportunity(Racer& me, Racer& other)
    {
        me.SetObjectIndex(0);
        other.SetObjectIndex(1);
        me.GetPersonality().MoneyHungry = 0;
        me.GetPersonality().IrritationTreshHold = 2;
        me.GetPersonality().TurboPickupTreshHold = 30;
        me.m_TurboUnits = 10;
        me.RegisterHit(1);
        me.RegisterHit(1);
        main_objects[0].m_velocity.z = 15;
        main_objects[1].m_velocity.z = 16;
        main_objects[0].m_chunk = 10;
        main_objects[1].m_chunk = 12;
    }
};

TEST_F(GoalTest, CompositesCompeteWithTheirOwnWeights)
{
    Racer me(0), other(1);
    bash_opportunity(me, other);
    CAIGoalManager& g = *me.GetGoalManager();
    // The leaf's 5 does not compete with the bonus directly. Its parent enters with its own 3 and
    // loses to 4, although the leaf weighs more than either.
    g.GetBashcar()->SetWeight(5);
    g.GetAnnoying()->SetWeight(3);
    g.GetPickupBonus()->SetWeight(4);
    g.Update();
    EXPECT_EQ(g.GetSubGoal(), TSG_PICKUPTURBO);
    EXPECT_EQ(me.m_TargetObject, 1) << "the bash leaf ran and chose its target";

    // Annoying above the bonus: the revenge leaf wins.
    g.GetAnnoying()->SetWeight(6);
    g.Update();
    EXPECT_EQ(g.GetSubGoal(), TSG_BASHCAR);

    // The bonus weighs 0 and no revenge: all score 0, the first sub-goal's choice stands.
    g.GetPickupBonus()->SetWeight(0);
    // With the threshold at 3, the two registered hits no longer call for revenge, so Annoying
    // scores 0 despite its weight of 6.
    me.GetPersonality().IrritationTreshHold = 3;
    g.Update();
    EXPECT_EQ(g.GetSubGoal(), TSG_PICKUPTURBO);
    EXPECT_EQ(me.m_TargetObject, -1) << "the revenge target is cleared at the next evaluation";
}

TEST_F(GoalTest, RevengeWindows)
{
    struct Case {
        const char* what;
        float own, other;
        int own_chunk, other_chunk;
        int expected;
    };
    // Speeds and chunks are those of the racer's car and the hitter's car. On the same chunk, 15
    // against 30 still allows hindering, while 15 against 40 allows nothing.
    const Case cases[] = {
        {"bash: level speeds, ahead", 15, 16, 10, 12, TSG_BASHCAR},
        {"bash needs more than 10", 10, 10, 10, 12, TSG_NOSUBGOAL},
        {"hinder: level or behind", 15, 30, 12, 12, TSG_HINDERCAR},
        {"cut-off: level, close speeds", 20, 23, 12, 12, TSG_HINDERCAR},
        {"too fast for all", 15, 40, 12, 12, TSG_NOSUBGOAL},
    };
    for (const auto& c : cases) {
        // New racers for each row keep hits and the previous sub-goal from carrying over.
        Racer me(0), other(1);
        bash_opportunity(me, other);
        // Full turbo is above the threshold of 30, so picking up turbo cannot hide the revenge
        // result.
        me.m_TurboUnits = 100;
        main_objects[0].m_velocity.z = c.own;
        main_objects[1].m_velocity.z = c.other;
        main_objects[0].m_chunk = c.own_chunk;
        main_objects[1].m_chunk = c.other_chunk;
        CAIGoalManager& g = *me.GetGoalManager();
        g.Update();
        EXPECT_EQ(g.GetSubGoal(), c.expected) << c.what;
    }
    // Cut-off alone once hinder weighs nothing.
    Racer me(0), other(1);
    bash_opportunity(me, other);
    me.m_TurboUnits = 100;
    main_objects[0].m_velocity.z = 20;
    main_objects[1].m_velocity.z = 23;
    main_objects[0].m_chunk = 12;
    main_objects[1].m_chunk = 12;
    // These are the speeds and chunks of the cut-off row above, where hindering won; with its
    // weight at 0 the cut-off comes through.
    me.GetGoalManager()->GetHindercar()->SetWeight(0);
    me.GetGoalManager()->Update();
    EXPECT_EQ(me.GetGoalManager()->GetSubGoal(), TSG_CUTOFF);
}

TEST_F(GoalTest, SharedTickOverTwoRacers)
{
    Racer a(0), b(1);
    // Empty turbo makes the pickup the sure choice once a racer evaluates, so TSG_NOSUBGOAL here
    // means that no evaluation took place.
    a.m_TurboUnits = 0;
    b.m_TurboUnits = 0;
    // The time sum is shared by all goal managers and must start at 0 here. One step of 0.15 s is
    // too short, the second racer's step brings it to 0.30 s, and the evaluation resets it,
    // leaving the first racer at 0.15 s again.
    set_ai_frame_time_for_tests(0.15f);
    a.GetGoalManager()->Update();
    EXPECT_EQ(a.GetGoalManager()->GetSubGoal(), TSG_NOSUBGOAL) << "0.15 s: no evaluation";
    b.GetGoalManager()->Update();
    EXPECT_EQ(b.GetGoalManager()->GetSubGoal(), TSG_PICKUPTURBO) << "0.30 s: the second racer evaluates";
    a.GetGoalManager()->Update();
    EXPECT_EQ(a.GetGoalManager()->GetSubGoal(), TSG_NOSUBGOAL) << "the sum started again";
}

TEST_F(GoalTest, GoalLinesAreRequired)
{
    // A goal line needs two values and this one has one, so constructing the racer throws.
    write_ini("aigoals.ini", "[AI_AmericanRacer]\r\nPICKUPTURBO=3\r\n");
    try {
        Racer r(0);
        ADD_FAILURE() << "no assertion";
    } catch (const CQuorException& e) {
        EXPECT_THAT(
            e.what(),
            HasSubstr("parsedLine.Count() == 2\nCAIGoal::ReadFromFile - Not enough arguments at key PICKUPTURBO"));
    }
    start_case();
    // Now the first line is complete, so reading moves on to PICKUPREPAIR, which is absent and
    // comes back as an empty line.
    write_ini("aigoals.ini", "[AI_AmericanRacer]\r\nPICKUPTURBO=3,0\r\n");
    try {
        Racer r(0);
        ADD_FAILURE() << "no assertion";
    } catch (const CQuorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("curLine.length() > 0\nEmpty line at key PICKUPREPAIR"));
    }
    EXPECT_STREQ(GetSubGoalName(9), "CUTOFF");
    // Numbers on either side of the named range give an empty string, not a null pointer.
    EXPECT_STREQ(GetSubGoalName(0), "");
    EXPECT_STREQ(GetSubGoalName(10), "");
}

TEST(HitMemory, SlotsCountsAndTheNinthHitter)
{
    CAIHitMemory m;
    // Starting at -1 proves that GetHighest writes the count even when the memory is empty.
    float count = -1;
    EXPECT_EQ(m.GetHighest(count), -1);
    EXPECT_EQ(count, 0.0f);
    // Eight hitters fill all the slots from 7 down to 0, so object 12 lands in slot 5.
    for (int object = 10; object < 18; ++object)
        m.IncreaseHitCount(object);
    EXPECT_EQ(m.m_Objects[7], 10) << "a new hitter takes the highest free slot";
    EXPECT_EQ(m.m_Objects[0], 17);
    // With no slot free, a ninth hitter is dropped and pushes nobody out.
    m.IncreaseHitCount(99);
    for (int s = 0; s < 8; ++s)
        EXPECT_NE(m.m_Objects[s], 99);
    m.IncreaseHitCount(12);
    EXPECT_EQ(m.GetHighest(count), 12);
    EXPECT_EQ(count, 2.0f);
    // The count of 2 goes to 1, then 0, and the third call leaves it at 0.
    m.DecreaseHitCount(12);
    m.DecreaseHitCount(12);
    m.DecreaseHitCount(12);
    EXPECT_EQ(m.m_Counts[5], 0.0f) << "never below 0";
    EXPECT_EQ(m.m_Objects[5], 12) << "the slot keeps its object";
    // The other seven objects all have a count of 1; the search runs up from slot 0, which holds
    // 17.
    EXPECT_EQ(m.GetHighest(count), 17) << "the first of the equal counts";
}

} // namespace
