// The agent table and the behaviours of BEHAVIOR.INI.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "ai_fixture.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/behavior.hpp"
#include "game/race/race_setup.hpp"

using ::testing::HasSubstr;

namespace {

// Checks the manager's table of agents and the behaviours it reads from BEHAVIOR.INI. A case sets
// its inputs first (racer countries, rand seed, ini text) and calls CreateInstance after that,
// because the constructor uses the countries and draws the random offsets and collision bits. The
// behaviour cases then call ReadBehaviorSettings, which ends the process on bad input, so those
// run in a death test's child process. The plain tests at the end cover stage and position names
// and the chunk difference, and need no folder or manager.
class AiManagerTest : public aitest::AiFolder {};

// Takes a plain function pointer, so only lambdas without captures can be passed. It relies on the
// throwing assert handler being installed; when nothing is thrown, the text "no assertion" makes
// the caller's substring match fail.
std::string assertion_of(void (*f)())
{
    try {
        f();
    } catch (const CQuorException& e) {
        return e.what();
    }
    return "no assertion";
}

TEST_F(AiManagerTest, SampleRaceBuildsRacersByCountryThenIdleDutchCopsAndTraffic)
{
    CAIManager::CreateInstance();
    CAIManager& m = CAIManager::Instance();
    // Fatal on a wrong count, since the loops below index the table and GetObject asserts on an
    // index outside it.
    ASSERT_EQ(m.GetObjectCount(), AI_NUM_FSM_ENTRIES);
    // The fixture gives entries 0, 1 and 2 the countries 0, 3 and 5. Entries 3 to 7 have no
    // country set and come out as AI_DutchRacer.
    const char* racers[] = {"AI_AmericanRacer", "AI_GermanRacer", "AI_FrenchRacer", "AI_DutchRacer",
                            "AI_DutchRacer",    "AI_DutchRacer",  "AI_DutchRacer",  "AI_DutchRacer"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m.GetObject(i)->GetAgentTypeName(), racers[i]) << i;
        EXPECT_NE(dynamic_cast<CAIOpponent*>(m.GetObject(i)), nullptr) << i;
    }
    // The type name is only a string held by the agent, so the casts check separately that the
    // matching class was built.
    EXPECT_NE(dynamic_cast<AI_AmericanRacer*>(m.GetObject(0)), nullptr);
    EXPECT_NE(dynamic_cast<AI_GermanRacer*>(m.GetObject(1)), nullptr);
    EXPECT_NE(dynamic_cast<AI_FrenchRacer*>(m.GetObject(2)), nullptr);
    for (int i = 0; i < AI_NUM_FSM_ENTRIES; ++i) {
        const CAIObject* a = m.GetObject(i);
        EXPECT_EQ(a->GetFSMIndex(), i);
        // A new agent drives no object; it stays at -1 until SetObjectIndex links one.
        EXPECT_EQ(a->GetObjectIndex(), -1);
        // The entry number fixes the kind of agent: 0 to 7 racers, 8 to 21 local cops, 22 to 25
        // euro cops, 26 the super cop, 27 and up traffic. A change to the table's order must keep
        // these bands.
        if (i >= 8 && i <= 21) {
            EXPECT_NE(dynamic_cast<const AI_LocalCop*>(a), nullptr) << i;
        } else if (i >= 22 && i <= 25) {
            EXPECT_NE(dynamic_cast<const AI_EuroCop*>(a), nullptr) << i;
        } else if (i == 26) {
            EXPECT_EQ(a->GetAgentTypeName(), "AI_SuperCop");
        } else if (i >= 27) {
            EXPECT_NE(dynamic_cast<const AI_Traffic*>(a), nullptr) << i;
        }
        EXPECT_GE(a->m_RandomOffset, 0.0f);
        EXPECT_LE(a->m_RandomOffset, 10.0f);
    }
    EXPECT_NE(dynamic_cast<const CAICop*>(m.GetObject(26)), nullptr);
}

TEST_F(AiManagerTest, OnlyTheEightRacerEntriesTakeCollisionBits)
{
    CAIManager::CreateInstance();
    CAIManager& m = CAIManager::Instance();
    std::set<std::uint32_t> bits;
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t b = m.GetObject(i)->m_CollisionID;
        EXPECT_NE(b, 0u) << i;
        // b & (b - 1) drops the lowest set bit, so 0 is left only when there was one: 8 & 7 is 0,
        // but 6 & 5 is 4. Zero would pass too, hence the check before it.
        EXPECT_EQ(b & (b - 1), 0u) << "one bit " << i;
        bits.insert(b);
    }
    // A set drops duplicates, so a size of 8 means that no two racers share a bit.
    EXPECT_EQ(bits.size(), 8u);
    for (int i = 8; i < AI_NUM_FSM_ENTRIES; ++i)
        EXPECT_EQ(m.GetObject(i)->m_CollisionID, 0u) << i;
    // The next bit of the pool is the ninth.
    EXPECT_EQ(PhysicalWorld::GetUniqueCollisionID(), 1u << 8);
}

TEST_F(AiManagerTest, RandomOffsetsFollowTheSeededRandInConstructionOrder)
{
    // The expected values are drawn first from the same seed. A remainder of 0 to 20 less 10 lies
    // in -10 to 10, and its absolute value in 0 to 10: remainders 3 and 17 both give 7.
    plat::crt_srand(7);
    int expected[AI_NUM_FSM_ENTRIES];
    for (int& e : expected)
        e = std::abs(plat::crt_rand() % 21 - 10);
    // Seeding again puts the generator back at the start of the sequence. One more draw during
    // construction, or another order of entries, would shift the offsets that follow.
    plat::crt_srand(7);
    CAIManager::CreateInstance();
    for (int i = 0; i < AI_NUM_FSM_ENTRIES; ++i)
        EXPECT_EQ(CAIManager::Instance().GetObject(i)->m_RandomOffset, static_cast<float>(expected[i])) << i;
}

std::vector<std::string> g_Assertions;
// Returns instead of throwing, so the constructor carries on after a failed assertion and later
// ones are recorded too. Expression and message are joined by a newline, which stays at the end
// when the message is empty.
void record_assertion(const char* expression, const char*, int, const std::string& message)
{
    g_Assertions.push_back(std::string(expression) + "\n" + message);
}

TEST_F(AiManagerTest, UnknownCountryInvalidEntryAndSecondInstanceAssert)
{
    // The handler that lets the code go on shows what the table is left with.
    player_seam_values().racer_countries[1] = 8;
    g_Assertions.clear();
    SetAssertHandler(record_assertion);
    CAIManager::CreateInstance();
    // The throwing handler goes back before the checks: a failing ASSERT leaves the test at once,
    // and the recorder would stay installed for later cases. assertion_of below needs it as well.
    SetAssertHandler(ThrowAssertion);
    ASSERT_FALSE(g_Assertions.empty());
    EXPECT_EQ(g_Assertions.front(), "false\nRacer of unknown country");
    EXPECT_EQ(g_Assertions.back(), "m_Objects.Count() == AI_NUM_FSM_ENTRIES\n");
    // The entry with the unknown country is left out, not filled by some default racer, so the
    // table is one short.
    EXPECT_EQ(CAIManager::Instance().GetObjectCount(), AI_NUM_FSM_ENTRIES - 1);
    CSingletonKiller::FreeInstance();

    player_seam_values().racer_countries[1] = 3;
    // The first manager has already taken collision bits, so the pool starts again. The bonus set
    // is made again if it went with the other singletons, because racers need it.
    PhysicalWorld::ResetUniqueCollisionIDs();
    make_bonus_set();
    CAIManager::CreateInstance();
    EXPECT_THAT(assertion_of([] { CAIManager::Instance().GetObject(52); }),
                HasSubstr("IsValidObjectIndex(a_Index)\nInvalid object index (52)"));
    EXPECT_THAT(assertion_of([] { CAIManager::Instance().GetObject(-1); }), HasSubstr("Invalid object index (-1)"));
    // Only one manager may exist; a new one needs CSingletonKiller::FreeInstance first, as above.
    EXPECT_THAT(assertion_of([] { CAIManager::CreateInstance(); }), HasSubstr("m_Instance == 0"));
}

TEST_F(AiManagerTest, FsmIndexAndTrafficIndexOfObjects)
{
    // Linking writes to the main object as well as to the agent, so the objects must exist before
    // SetObjectIndex is called.
    make_objects(4);
    CAIManager::CreateInstance();
    CAIManager& m = CAIManager::Instance();
    EXPECT_EQ(CAIManager::GetFSMIndex(-1), -1);
    // Object 2 exists but no agent is linked to it yet, which gives the same -1 as an invalid
    // object index.
    EXPECT_EQ(CAIManager::GetFSMIndex(2), -1);
    m.GetObject(30)->SetObjectIndex(2);
    m.GetObject(9)->SetObjectIndex(3);
    EXPECT_EQ(CAIManager::GetFSMIndex(2), 30);
    EXPECT_EQ(main_objects[2].m_ai_index, 30);
    // The traffic index is the agent's entry in the whole table, not a count from the first
    // traffic entry.
    EXPECT_EQ(m.GetTrafficIndex(2), 30);
    EXPECT_EQ(m.GetTrafficIndex(3), -1) << "a cop is not traffic";
    EXPECT_EQ(m.GetTrafficIndex(-1), -1);
    // Unlinking clears the object's side too.
    m.GetObject(30)->SetObjectIndex(-1);
    EXPECT_EQ(main_objects[2].m_ai_index, -1);
    EXPECT_EQ(m.GetObject(30)->GetObjectIndex(), -1);
}

// ---- BEHAVIOR.INI ----

class BehaviorTest : public aitest::AiFolder {
protected:
    // BEHAVIOR.INI of the given sections after the two agent types.
    void write_behavior(const std::string& body)
    {
        write_ini("BEHAVIOR.INI", "[Agent Types]\r\nCount=2\r\n0=AI_SuperCop\r\n1=Supercop0\r\n" + body);
    }
    // Default must give its values itself, as other behaviours fall back on it. `without` names
    // one key to leave out, for the case of a missing value.
    static std::string full_default(const std::string& without = "")
    {
        std::string s = "[Default]\r\n";
        for (const char* kv :
             {"FrontVisibilityRange=12", "RearVisibilityRange=6", "MegaphoneFrequency=20", "OvertakeBashFrequency=30",
              "StayInLaneDistance=4", "PatrolSpeed=90", "MaxCornerSpeed=110", "Acceleration=80",
              "HandBrakeSlowDownBias=50", "Aggression=50", "BehaviorBiases=40,30,30", "Risk=40", "Cheat=0",
              "CheatThreshHoldDistance=20", "CheatReplaceDistance=10"}) {
            // The "=" is part of the compared prefix, so leaving out "Cheat" would not also drop
            // CheatThreshHoldDistance.
            if (without.empty() || std::string(kv).rfind(without + "=", 0) != 0)
                s += std::string(kv) + "\r\n";
        }
        return s;
    }
    // Creating the manager does not read the behaviours, so the two calls belong together, after
    // the ini file has been written.
    static void read()
    {
        CAIManager::CreateInstance();
        CAIManager::Instance().ReadBehaviorSettings();
    }
};

TEST_F(BehaviorTest, FatalFilesNameTheirFault)
{
    struct Case {
        const char* what;
        std::string body;
        const char* message;
    };
    // Two rules of comparison show here: index 0 must be spelt exactly 'Default', while the search
    // for duplicates ignores case and takes 'DEFAULT' for the same name.
    const Case cases[] = {
        {"default in lower case", "[Behaviors]\r\nCount=1\r\n0=default\r\n" + full_default(),
         "Behavior 'Default' must be defined at index 0"},
        {"duplicate in other case", "[Behaviors]\r\nCount=2\r\n0=Default\r\n1=DEFAULT\r\n" + full_default(),
         "Behavior 'DEFAULT' already defined at index 0"},
        {"empty behaviour name", "[Behaviors]\r\nCount=2\r\n0=Default\r\n1=\r\n" + full_default(),
         "No behavior name found for index 1"},
        {"unknown behaviour on the track",
         "[Behaviors]\r\nCount=1\r\n0=Default\r\n" + full_default() + "[Track 0 Behaviors]\r\nSupercop0=Wild\r\n",
         "Track 0, agent type 'Supercop0' : Behavior 'Wild' not found"},
        {"Default without Risk", "[Behaviors]\r\nCount=1\r\n0=Default\r\n" + full_default("Risk"),
         "BEHAVIOR.INI : Behavior 'Default' : 'Risk' not specified"},
        {"two biases",
         "[Behaviors]\r\nCount=2\r\n0=Default\r\n1=Odd\r\n" + full_default() + "[Odd]\r\nBehaviorBiases=40,60\r\n",
         "Behavior 'Odd' : Invalid number of arguments for 'BehaviorBiases' (2 instead of 3)"},
        {"biases summing to 0",
         "[Behaviors]\r\nCount=2\r\n0=Default\r\n1=Odd\r\n" + full_default() + "[Odd]\r\nBehaviorBiases=0,0,0\r\n",
         "Behavior 'Odd' : The values of 'BehaviorBiases' must sum to more than 0"},
    };
    for (const auto& c : cases) {
        start_case();
        write_behavior(c.body);
        // read() runs in the child process, so the manager it creates never exists in this one and
        // the next round can start afresh. The message is looked for in the child's error output.
        EXPECT_EXIT(read(), ::testing::ExitedWithCode(1), ::testing::HasSubstr(c.message)) << c.what;
    }
    // There is no [Behaviors] section here, so an empty agent type name is reported before the
    // lack of a Default behaviour.
    start_case();
    write_ini("BEHAVIOR.INI", "[Agent Types]\r\nCount=2\r\n0=AI_SuperCop\r\n1=\r\n");
    EXPECT_EXIT(read(), ::testing::ExitedWithCode(1), ::testing::HasSubstr("No agent type name found for index 1"));
}

TEST_F(BehaviorTest, ValuesAreConvertedAndInheritedFromDefault)
{
    // [Calm] is empty and inherits everything; [Wild] sets four values and inherits the rest. Its
    // biases are split at '=' and ':' as well as at commas, and the track section names behaviours
    // in another case.
    write_behavior("[Behaviors]\r\nCount=3\r\n0=Default\r\n1=Calm\r\n2=Wild\r\n" + full_default() +
                   "[Calm]\r\n[Wild]\r\nPatrolSpeed=120\r\nAggression=80\r\nCheat=2\r\nBehaviorBiases=1=2:3\r\n"
                   "[Track 0 Behaviors]\r\nAI_SuperCop=DEFAULT\r\nSupercop0=wild\r\n");
    read();
    const CAIManager& m = CAIManager::Instance();
    ASSERT_EQ(m.GetBehaviorCount(), 3);
    const CAIBehavior& d = m.GetBehavior(0);
    // Speeds are multiplied by 0.2777778 (1/3.6), so 90 becomes 25. Percentages become fractions,
    // 50 to 0.5, while ranges, distances and biases keep the file's numbers.
    EXPECT_FLOAT_EQ(d.patrolSpeed, 25.0f);
    EXPECT_FLOAT_EQ(d.maxCornerSpeed, 110 * 0.2777778f);
    EXPECT_FLOAT_EQ(d.aggression, 0.5f);
    EXPECT_FLOAT_EQ(d.handBrakeSlowDownBias, 0.5f);
    EXPECT_FLOAT_EQ(d.risk, 0.4f);
    EXPECT_EQ(d.frontVisibilityRange, 12);
    EXPECT_EQ(d.cheatReplaceDistance, 10);
    EXPECT_FALSE(d.cheat);
    EXPECT_EQ(d.behaviorBiases[0], 40.0f);

    const CAIBehavior& calm = m.GetBehavior(1);
    EXPECT_EQ(calm.name, "Calm");
    // Compared exactly, because Calm takes Default's value after conversion. Converting it a
    // second time would turn 25 into about 6.94.
    EXPECT_EQ(calm.patrolSpeed, d.patrolSpeed);
    EXPECT_EQ(calm.aggression, d.aggression);
    EXPECT_EQ(calm.rearVisibilityRange, d.rearVisibilityRange);
    EXPECT_EQ(calm.behaviorBiases[2], d.behaviorBiases[2]);

    const CAIBehavior& wild = m.GetBehavior(2);
    EXPECT_FLOAT_EQ(wild.patrolSpeed, 120 * 0.2777778f);
    EXPECT_FLOAT_EQ(wild.aggression, 0.8f);
    EXPECT_TRUE(wild.cheat) << "Cheat 2 is on";
    // The biases are weights and are not scaled to a fixed sum: 1, 2 and 3 stay as they are.
    EXPECT_EQ(wild.behaviorBiases[0], 1.0f);
    EXPECT_EQ(wild.behaviorBiases[1], 2.0f);
    EXPECT_EQ(wild.behaviorBiases[2], 3.0f);
    EXPECT_EQ(wild.risk, d.risk);

    ASSERT_EQ(m.GetAgentTypes().size(), 2u);
    EXPECT_EQ(m.GetAgentTypes()[0].behaviorIndex, 0) << "DEFAULT resolves to behaviour 0";
    EXPECT_EQ(m.GetAgentTypes()[1].behaviorIndex, 2);
    EXPECT_EQ(m.GetAgentTypeIndex("supercop0"), 1);
    EXPECT_EQ(m.GetAgentTypeIndex("Supercop1"), -1);
    // An invalid behaviour index ends the process, whereas GetObject raises an assertion, so this
    // needs a death test.
    EXPECT_EXIT(m.GetBehavior(3), ::testing::ExitedWithCode(1), HasSubstr("Invalid object index (3)"));
}

TEST_F(BehaviorTest, GeneratedFileGivesTheSuperCopTheSecondBehaviour)
{
    // No file is written here: this reads the generated BEHAVIOR.INI that start_case copied into
    // the folder.
    read();
    const CAIManager& m = CAIManager::Instance();
    ASSERT_EQ(m.GetAgentTypes().size(), 13u);
    const int sc = m.GetAgentTypeIndex("Supercop0");
    // Fatal, since -1 cast to size_t would index far outside the vector.
    ASSERT_GE(sc, 0);
    EXPECT_EQ(m.GetAgentTypes()[static_cast<std::size_t>(sc)].behaviorIndex, 1);
    EXPECT_EQ(m.GetAgentTypes()[0].behaviorIndex, 0);
    EXPECT_NE(m.GetBehavior(1).patrolSpeed, m.GetBehavior(0).patrolSpeed);
}

TEST(BehaviorNames, StagesAndPositions)
{
    EXPECT_STREQ(get_stage_name(0), "AI_STAGE_REVERSE");
    EXPECT_STREQ(get_stage_name(12), "AI_STAGE_SIDEWAYS_MEGAPHONE");
    EXPECT_STREQ(get_stage_name(19), "AI_STAGE_BASH_PAUSE");
    // Stages run from 0 to 19; a number on either side gives "?" and not a null pointer, so the
    // result can be printed directly.
    EXPECT_STREQ(get_stage_name(20), "?");
    EXPECT_STREQ(get_stage_name(-1), "?");
    EXPECT_STREQ(get_position_name(1), "INFRONT");
    EXPECT_STREQ(get_position_name(2), "BEHIND");
    EXPECT_STREQ(get_position_name(3), "?");
}

TEST(ChunkDifference, ClosedLoopOfHundredChunks)
{
    struct Case {
        int a, b, expected;
    };
    // The result is a - b taken the shorter way round the loop: 5 - 95 is -90, and adding 100
    // gives 10. At exactly half the loop the sign of a - b is kept, so 50 and -50 both occur.
    for (const Case c :
         {Case{5, 95, 10}, Case{95, 5, -10}, Case{50, 0, 50}, Case{0, 50, -50}, Case{30, 70, -40}, Case{10, 10, 0}})
        EXPECT_EQ(signed_chunk_difference(c.a, c.b, 100), c.expected) << c.a << " " << c.b;
}

} // namespace
