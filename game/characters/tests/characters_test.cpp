/*
 * Checks how characters play and queue motions, how simple animated objects and pedestrian
 * settings are loaded from INI files, and how bad files end the game. Time is manual: the fixture
 * sets a frame time of 0.0625 s, so sixteen passes make a second, and the expected frame is the
 * time played multiplied by the motion's frames a second. The motion tests call one character
 * directly, while the simple objects run through the object manager, which is locked and
 * initialised before its first frame call. Results are read back from the mesh number of the drawn
 * object, where numbers such as 101 or 201 serve as recognisable markers for frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "characters_fixture.hpp"

using chartest::Characters;
using chartest::TestCharacter;

namespace {

// A list of motions of frames with the given mesh numbers.
CAnimationList* ListOf(std::initializer_list<std::pair<const char*, CAnimation*>> motions)
{
    auto* list = new CAnimationList;
    // The order of the pairs gives the motions their indexes, and the tests add motions by index:
    // in the setup below A is 0, B is 1 and C is 2.
    for (const auto& [name, animation] : motions)
        list->AddAnimation(name, animation);
    return list;
}

// Builds a motion whose round lasts the number of meshes divided by fps: two meshes at 8 a second
// give 0.25 s, four at 4 a second give 1.0 s. The count is what AddMotion uses when the caller
// passes none.
CAnimation* Frames(int fps, int count, std::initializer_list<int> meshes)
{
    auto* a = new CAnimation(fps, count);
    for (int m : meshes)
        a->AddFrame(m);
    return a;
}

} // namespace

class CharacterMotions : public Characters {
protected:
    void SetUp() override
    {
        // Must run first: it loads m_mesh, which the list below uses as A's first frame, and it
        // creates the tables that Object() adds to.
        Characters::SetUp();
        // a: two frames at 8 a second played once (0.25 s); b: loops over four at 4 a
        // second (1.0 s); c: four-token definition, count 0.
        m_list = ListOf({{"A", Frames(8, 1, {m_mesh, 101})},
                         {"B", Frames(4, CAnimation::AT_LOOPING, {201, 202, 203, 204})},
                         {"C", Frames(4, 0, {301})}});
        CAnimationSystem::Instance().AddCharacter("Tester", m_list);
        m_object = Object(0);
        m_character = new TestCharacter(m_object, m_list);
    }
    // One main-loop pass of 0.0625 s.
    void Pass(int n = 1)
    {
        // Calls the character itself instead of the object manager, so no Lock or Init is needed
        // and a test can count passes exactly.
        for (int i = 0; i < n; ++i)
            m_character->DoOnFrameCall();
    }

    CAnimationList* m_list = nullptr;
    int m_object = -1;
    TestCharacter* m_character = nullptr;
};

// Follows the handover from a motion played once to a looping one, with the timer running on
// across both.
TEST_F(CharacterMotions, AQueuedMotionFollowsWhenTheFirstEnds)
{
    EXPECT_TRUE(m_character->MotionsFinished());
    m_character->AddMotion(0, 1);
    m_character->AddMotion(1, CAnimation::AT_LOOPING);
    // The motion given to an idle character becomes the current one, so of the two added just B
    // counts as queued.
    EXPECT_EQ(m_character->QueuedMotions(), 1);
    Pass();
    EXPECT_EQ(MeshOf(m_object), m_mesh);
    Pass(2);
    EXPECT_EQ(MeshOf(m_object), 101); // 0.1875 s: a's second frame
    Pass();                           // 0.25 s: a is finished, b starts in this pass
    EXPECT_EQ(m_character->GetState().m_CurrentAnimation, m_list->GetAnimation(1));
    // B's start is the timer value of the pass in which A ended, four passes of 0.0625 s, and its
    // frames are counted from there.
    EXPECT_FLOAT_EQ(m_character->GetState().m_StartTime, 0.25f);
    EXPECT_EQ(MeshOf(m_object), 201);
    // Another 0.25 s at 4 frames a second is exactly one frame on, from 201 to 202.
    Pass(4);
    EXPECT_EQ(MeshOf(m_object), 202);
    // 48 passes are 3 s, three further rounds of B, which a motion with a finite count of one
    // would not survive.
    Pass(16 * 3);
    EXPECT_FALSE(m_character->MotionsFinished()); // b loops until told otherwise
}

TEST_F(CharacterMotions, FinishMotionsEndsTheLoopAtTheEndOfItsRound)
{
    // No count is passed, so B brings its own, which is looping. A waits behind it and would not
    // get its turn while B loops.
    m_character->AddMotion(1);
    m_character->AddMotion(0);
    Pass(36); // 2.25 s into the 1.0 s loop
    m_character->FinishMotions();
    // The waiting A is dropped, not played out: the character comes to rest on a frame of B.
    EXPECT_EQ(m_character->QueuedMotions(), 0);
    // The call rewrites the start time and turns the endless count into 1. With 0.75 s of the 1.0
    // s round counted as played, 0.25 s remains, which is four passes.
    EXPECT_FLOAT_EQ(m_character->GetTimer() - m_character->GetState().m_StartTime, 0.75f);
    EXPECT_EQ(m_character->GetState().m_Count, 1);
    EXPECT_FALSE(m_character->MotionsFinished());
    // Three passes bring the time to 0.9375 s; multiplied by 4 that is 3.75, so the fourth frame,
    // 204, shows and the round is not over. The next pass reaches 1.0 s and ends it.
    Pass(3);
    EXPECT_FALSE(m_character->MotionsFinished());
    EXPECT_EQ(MeshOf(m_object), 204);
    Pass();
    EXPECT_TRUE(m_character->MotionsFinished());
    Pass(4);
    EXPECT_EQ(MeshOf(m_object), 204); // the last frame stays

    // Without a current motion there is nothing to cut short, and the call must leave the
    // character idle.
    TestCharacter* idle = new TestCharacter(Object(0), m_list);
    idle->FinishMotions();
    EXPECT_TRUE(idle->MotionsFinished());
}

// A motion with count 0 still takes its place in the queue for one pass, but it draws no frame, so
// the last mesh of the motion before it stays visible.
TEST_F(CharacterMotions, AMotionOfCountZeroIsFinishedAtOnce)
{
    m_character->AddMotion(0, 1);
    m_character->AddMotion(2); // its own count, 0
    m_character->AddMotion(1);
    Pass(4); // a ends: c starts in this pass and shows nothing
    EXPECT_EQ(m_character->GetState().m_CurrentAnimation, m_list->GetAnimation(2));
    EXPECT_EQ(MeshOf(m_object), 101);
    Pass(); // c is finished at once: b starts in the following pass
    EXPECT_EQ(m_character->GetState().m_CurrentAnimation, m_list->GetAnimation(1));
    EXPECT_EQ(MeshOf(m_object), 201);
}

// Animation is tied to the distance between character and player, counted in chunks around a
// closed road of 100 with 10 visible. Both the timer and the drawn mesh must stop outside that
// range.
TEST_F(CharacterMotions, TimeStandsStillBeyondTheVisibleChunks)
{
    struct Case {
        int player, character;
        bool runs;
    };
    // The cases sit on both sides of the limit, in both directions and across the end of the road.
    // From 95 to 5 is 10 chunks by way of 99 and 0, so time runs; from 95 to 6 is 11, so it stands
    // still. A plain difference would give 90 and 89.
    const Case cases[] = {{0, 11, false}, {0, 10, true}, {0, 89, false}, {0, 90, true},
                          {95, 6, false}, {95, 5, true}, {5, 95, true},  {6, 95, false}};
    m_character->AddMotion(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.player) + " -> " + std::to_string(k.character));
        main_objects[g_PlayerObject].m_chunk = k.player;
        main_objects[m_object].m_chunk = k.character;
        const float before = m_character->GetTimer();
        // -1 is not a mesh of any frame of B, so a changed value proves that this pass drew a
        // frame, even if it is the frame shown before.
        d3d_get_object(main_objects[m_object].m_object3d).mesh = -1;
        Pass();
        EXPECT_EQ(m_character->GetTimer() > before, k.runs);
        EXPECT_EQ(MeshOf(m_object) != -1, k.runs);
    }
}

TEST_F(CharacterMotions, PlacementSetsTheMovedFlagOnlyForAChange)
{
    // Writing back the values the object already has must not count as movement, since the flag
    // makes the next pass rebuild the matrix.
    const D3DVECTOR at = d3d_get_object(main_objects[m_object].m_object3d).position;
    m_character->SetPosition(at);
    m_character->SetOrientation(d3d_get_object(main_objects[m_object].m_object3d).angles);
    EXPECT_FALSE(m_character->IsMoved());
    m_character->SetOrientation({0.0f, 100.0f, 0.0f});
    EXPECT_TRUE(m_character->IsMoved());
    Pass();
    EXPECT_FALSE(m_character->IsMoved()); // the matrix was rebuilt in the pass
    // SetScale takes a single number, and reading y shows that it reached the object's scale
    // vector. The flag was cleared by the pass above, so this change alone sets it again.
    m_character->SetScale(2.0f);
    EXPECT_TRUE(m_character->IsMoved());
    EXPECT_FLOAT_EQ(d3d_get_object(main_objects[m_object].m_object3d).scale.y, 2.0f);
}

// A random start is made by moving the start time into the past. The timer is still 0 and B's
// round lasts 1.0 s, so the start lies between -1.0 and 0.
TEST_F(CharacterMotions, RandomStartNeedsAnIdleCharacter)
{
    m_character->StartMotionAtRandomTime(1);
    EXPECT_EQ(m_character->GetState().m_Count, 1);
    EXPECT_LE(m_character->GetState().m_StartTime, 0.0f);
    EXPECT_GE(m_character->GetState().m_StartTime, -1.0f);
    // The first call left a motion running, so the second breaks the precondition and fails with
    // the text of the asserted expression.
    EXPECT_NE(Failure([&] { m_character->StartMotionAtRandomTime(1); }).find("MotionsFinished()"), std::string::npos);
}

// ---- Simple animated objects --------------------------------------------------------------

class SimpleObjects : public Characters {
protected:
    // The file has to be written before the load, and the load needs the mesh tables that the base
    // SetUp creates.
    void SetUp() override
    {
        Characters::SetUp();
        // In a motion line the last three fields are frames, frames a second and count: 3;4;2 is
        // three frames of 0.25 s played twice. The count may be left out, as in OTHER, and a comma
        // separates fields as well as a semicolon does, as in TWO's DEFAULT.
        write_ini("ANMOBJ00.INI", gametest::ini({"[OBJECTS]", "COUNT=2", "0=MILL", "1=TWO", "[MILL]", "COUNT=1",
                                                 "0=DEFAULT;MILL;0;3;4;-1", "[TWO]", "COUNT=2", "0=OTHER;MILL;0;0;4",
                                                 "1=DEFAULT,MILL;1;3;4;2"}));
        load_simple_animated_objects("ANMOBJ00.INI");
    }
};

// The character is named by the part before _ANIM_, and the whole name may have at most 13
// characters: MILL_ANIM_001 has exactly 13, MILLS_ANIM_001 has 14 and is refused for its length
// before its character matters.
TEST_F(SimpleObjects, NamesOfThirteenCharactersPlayTheirCharacter)
{
    const int o = Object(0);
    CSimpleAnimatedObject* mill = tob_add_simple_animation(o, "MILL_ANIM_001");
    ASSERT_NE(mill, nullptr);
    EXPECT_EQ(mill->GetAnimationList(), CAnimationSystem::Instance().GetCharacter("MILL"));
    EXPECT_NE(Failure([&] {
                  tob_add_simple_animation(o, "MILLS_ANIM_001");
              }).find("a_AnimName.length() <= 13\nMILLS_ANIM_001 over 13 chars long"),
              std::string::npos);
    EXPECT_NE(Failure([&] {
                  tob_add_simple_animation(o, "GONE_ANIM_001");
              }).find("Animated character with name GONE not found"),
              std::string::npos);
    // Loading a name a second time is refused, and the comparison ignores case: "mill" collides
    // with the MILL that SetUp loaded.
    EXPECT_NE(Failure([&] {
                  load_simple_animated_character("ANMOBJ00.INI", "mill");
              }).find("!CAnimationSystem::Instance().HasCharacter(a_Character)"),
              std::string::npos);
}

TEST_F(SimpleObjects, DefaultPlaysItsCountFromTheFirstPassAndKeepsItsLastFrame)
{
    CAnimationList* two = CAnimationSystem::Instance().GetCharacter("TWO");
    // DEFAULT is deliberately the second motion of TWO, so playing it shows that it is found by
    // name and not taken from index 0.
    ASSERT_EQ(two->GetAnimationIndex("DEFAULT"), 1);
    const int a = Object(0), b = Object(0);
    tob_add_simple_animation(a, "TWO_ANIM_001");
    tob_add_simple_animation(b, "TWO_ANIM_002");
    // Both objects have to be added before this point; the manager is then locked and initialised,
    // and frame calls follow.
    CObjectManager::Instance().Lock();
    CObjectManager::Instance().Init();
    const CAnimation* def = two->GetAnimation(1);
    std::vector<int> seen;
    main_objects[b].m_chunk = 50;     // b is out of range at first
    for (int i = 0; i < 8 * 4; ++i) { // 2 s: three frames of 0.25 s played twice take 1.5 s
        // A sample every fourth pass is one every 0.25 s, the length of one frame, so each sample
        // lands on the next frame.
        CObjectManager::Instance().FrameCall();
        if (i % 4 == 0)
            seen.push_back(MeshOf(a));
    }
    // Two rounds of three frames fill the first six samples; the last two show that the final
    // frame stays once the count is used up.
    const std::vector<int> expected = {def->GetMesh(0), def->GetMesh(1), def->GetMesh(2), def->GetMesh(0),
                                       def->GetMesh(1), def->GetMesh(2), def->GetMesh(2), def->GetMesh(2)};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(MeshOf(b), m_mesh); // never animated: its time stood still
    main_objects[b].m_chunk = 0;
    CObjectManager::Instance().FrameCall();
    EXPECT_EQ(MeshOf(b), def->GetMesh(0)); // shares the meshes, runs on its own time
    EXPECT_EQ(MeshOf(a), def->GetMesh(2));
}

using SimpleObjectsFileDeathTest = Characters;

// The objects' file as the stage's load reads it: a count past the keys of its section, a
// negative one, a key missing within it, a character's section or COUNT missing, a motion
// line of other than 5 or 6 fields and a name given twice end the game naming file, section
// and key (a COUNT of 2,000,000,000 wrote "1=", "2=", ... and a section "[]" into the file
// and ended on an assertion naming no file, as the others ended on one); the objects'
// COUNT missing reads none. The file is never written.
TEST_F(SimpleObjectsFileDeathTest, CountsAreBoundedByTheirSectionAndNothingIsWrittenBack)
{
    // A valid motion line, shared by the cases so that each differs from a good file in one
    // respect.
    const std::string mill = "0=DEFAULT;MILL;0;3;4;-1";
    const struct {
        const char* what;
        std::string text;
        const char* fatal;             // the fatal text, or null when the file is read
        std::vector<int> motions = {}; // else: the mill's motions, when it is loaded
    } cases[] = {
        {"2e9 characters", gametest::ini({"[OBJECTS]", "COUNT=2000000000", "0=MILL", "[MILL]", "COUNT=1", mill}),
         "Ini\\ANMOBJ00.INI, [OBJECTS] COUNT=2000000000: more than the 2 keys of its section"},
        {"3 characters in 2 keys", gametest::ini({"[OBJECTS]", "COUNT=3", "0=MILL", "[MILL]", "COUNT=1", mill}),
         "Ini\\ANMOBJ00.INI, [OBJECTS] COUNT=3: more than the 2 keys of its section"},
        {"-1 characters", gametest::ini({"[OBJECTS]", "COUNT=-1", "0=MILL", "[MILL]", "COUNT=1", mill}),
         "Ini\\ANMOBJ00.INI, [OBJECTS] COUNT=-1: a negative count"},
        {"a name missing", gametest::ini({"[OBJECTS]", "COUNT=2", "1=MILL", "[MILL]", "COUNT=1", mill}),
         "Ini\\ANMOBJ00.INI, [OBJECTS] 0: missing or empty (COUNT=2)"},
        {"an empty name", gametest::ini({"[OBJECTS]", "COUNT=1", "0=", "[MILL]", "COUNT=1", mill}),
         "Ini\\ANMOBJ00.INI, [OBJECTS] 0: missing or empty (COUNT=1)"},
        {"2e9 motions", gametest::ini({"[OBJECTS]", "COUNT=1", "0=MILL", "[MILL]", "COUNT=2000000000", mill}),
         "Ini\\ANMOBJ00.INI, [MILL] COUNT=2000000000: more than the 2 keys of its section"},
        {"-3 motions", gametest::ini({"[OBJECTS]", "COUNT=1", "0=MILL", "[MILL]", "COUNT=-3", mill}),
         "Ini\\ANMOBJ00.INI, [MILL] COUNT=-3: a negative count"},
        {"an empty motion", gametest::ini({"[OBJECTS]", "COUNT=1", "0=MILL", "[MILL]", "COUNT=1", "0="}),
         "Ini\\ANMOBJ00.INI, [MILL] 0: missing or empty (COUNT=1)"},
        {"a motion missing",
         gametest::ini({"[OBJECTS]", "COUNT=1", "0=MILL", "[MILL]", "COUNT=2", "1=DEFAULT;MILL;0;3;4;-1"}),
         "Ini\\ANMOBJ00.INI, [MILL] 0: missing or empty (COUNT=2)"},
        {"no section of the character", gametest::ini({"[OBJECTS]", "COUNT=1", "0=MILL"}),
         "Ini\\ANMOBJ00.INI, [MILL] COUNT: missing"},
        {"no COUNT of the character (a cut file)", gametest::ini({"[OBJECTS]", "COUNT=1", "0=MILL", "[MILL]"}),
         "Ini\\ANMOBJ00.INI, [MILL] COUNT: missing"},
        {"a file cut inside a motion line",
         gametest::ini({"[OBJECTS]", "COUNT=1", "0=MILL", "[MILL]", "COUNT=1", "0=DEFAULT;MILL;0"}),
         "Ini\\ANMOBJ00.INI, [MILL] 0=DEFAULT;MILL;0: 3 fields, not the 5 or 6"},
        {"a motion line of 7 fields",
         gametest::ini({"[OBJECTS]", "COUNT=1", "0=MILL", "[MILL]", "COUNT=2", mill, "1=IDLE;MILL;0;3;4;-1;9"}),
         "Ini\\ANMOBJ00.INI, [MILL] 1=IDLE;MILL;0;3;4;-1;9: 7 fields, not the 5 or 6"},
        {"a name given twice",
         gametest::ini({"[OBJECTS]", "COUNT=3", "0=MILL", "1=TWO", "2=Mill", "[MILL]", "COUNT=1", mill, "[TWO]",
                        "COUNT=1", "0=DEFAULT;MILL;0;0;4"}),
         "Ini\\ANMOBJ00.INI, [OBJECTS] 2=Mill: named before by key 0"},
        {"no COUNT of the objects", gametest::ini({"[OBJECTS]", "0=MILL", "[MILL]", "COUNT=1", mill}), nullptr, {}},
        {"a motion line of 5 fields",
         gametest::ini({"[OBJECTS]", "COUNT=1", "0=MILL", "[MILL]", "COUNT=1", "0=DEFAULT;MILL;0;3;4"}),
         nullptr,
         {1}},
        {"as generated", gametest::ini({"[OBJECTS]", "COUNT=1", "0=MILL", "[MILL]", "COUNT=1", mill}), nullptr, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        new_case();
        // The cases reuse the name MILL, and a character still registered from the case before
        // would make the next load fail.
        reset_characters_for_tests();
        write_ini("ANMOBJ00.INI", c.text);
        // EXPECT_EXIT runs the load in a child process and matches what it prints to stderr, so
        // the exit does not end the test run and nothing it registers stays here. The file on disk
        // is shared, so a write by the child would still show in the comparison below.
        if (c.fatal) {
            EXPECT_EXIT(load_simple_animated_objects("ANMOBJ00.INI"), ::testing::ExitedWithCode(1),
                        ::testing::HasSubstr(c.fatal));
        } else {
            load_simple_animated_objects("ANMOBJ00.INI");
            // An empty list of motions means that the character must not exist at all, as when the
            // objects' COUNT is missing and reads as none.
            EXPECT_EQ(CAnimationSystem::Instance().HasCharacter("MILL"), !c.motions.empty());
            std::vector<int> motions;
            if (!c.motions.empty())
                motions.push_back(CAnimationSystem::Instance().GetCharacter("MILL")->Count());
            EXPECT_EQ(motions, c.motions);
        }
        EXPECT_EQ(read_ini("ANMOBJ00.INI"), c.text) << "the file was written";
    }
    // A stage without the file has no simple animated objects, and the file is not made.
    new_case();
    // Leftovers of the last case are cleared, so the load starts without any registered character.
    reset_characters_for_tests();
    load_simple_animated_objects("ANMOBJ00.INI");
    EXPECT_FALSE(std::filesystem::exists("Ini/ANMOBJ00.INI"));
}

// ---- Pedestrian settings --------------------------------------------------------------------

TEST_F(Characters, PedestrianSettingsAreStoredSquared)
{
    // Plain has no section of its own and shows the defaults; Tuned overrides four keys and shows
    // how they are converted.
    write_ini("CHRANM00.INI", gametest::ini({"[CHARACTERS]", "COUNT=3", "0=Plain;LIST", "1=Tuned;LIST", "[Tuned]",
                                             "WALK_TO_ALERT_TRIGGER=0.2", "GHOST_DISTANCE=0",
                                             "RUN_TO_FROZEN_TRIGGER=2.2", "FROZEN_TO_JUMP_DISTANCE=0.5"}));
    load_pedestrian_settings();
    const PedestrianTriggers& plain = get_pedestrian_triggers("Plain");
    EXPECT_FLOAT_EQ(plain.AlertTime, 99.8f * 99.8f);
    EXPECT_FLOAT_EQ(plain.FreezeTime, 14.8f * 14.8f);
    EXPECT_FLOAT_EQ(plain.JumpTime, 9.8f * 9.8f);
    EXPECT_FLOAT_EQ(plain.CalmTime, 103.0f * 103.0f);
    EXPECT_FLOAT_EQ(plain.AlertDistance, 120.0f * 120.0f);
    EXPECT_FLOAT_EQ(plain.RunDistance, 70.0f * 70.0f);
    EXPECT_FLOAT_EQ(plain.JumpDistance, 20.0f * 20.0f);
    EXPECT_FLOAT_EQ(plain.GhostDistance, 10.0f * 10.0f);
    // Times are lowered by 0.2 before squaring: 2.2 becomes 2.0 and is stored as 4. CalmTime comes
    // from the alert trigger plus 3, here 0.2 + 3 = 3.2. The jump distance is multiplied by ten
    // first: 0.5 becomes 5 and is stored as 25.
    const PedestrianTriggers& tuned = get_pedestrian_triggers("Tuned");
    // 0.2 - 0.2 should vanish, but a comparison by relative precision is too strict around zero,
    // hence the absolute tolerance.
    EXPECT_NEAR(tuned.AlertTime, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(tuned.CalmTime, 3.2f * 3.2f);
    EXPECT_FLOAT_EQ(tuned.FreezeTime, 4.0f);
    EXPECT_FLOAT_EQ(tuned.JumpDistance, 25.0f);
    EXPECT_EQ(tuned.GhostDistance, 0.0f);
    // COUNT beyond the lines: the missing line reads as "0", a character with defaults.
    EXPECT_FLOAT_EQ(get_pedestrian_triggers("0").GhostDistance, 100.0f);
    // Plain, Tuned and the "0" made from the missing line: an absent line still adds an entry.
    EXPECT_EQ(g_TriggerMap.size(), 3u);
    // Type names are matched with their case, unlike the names of simple animated characters, and
    // an unknown one is an assertion instead of a set of defaults.
    EXPECT_NE(
        Failure([&] { get_pedestrian_triggers("plain"); }).find("g_TriggerMap.find(a_TypeName) != g_TriggerMap.end()"),
        std::string::npos);
}

TEST_F(Characters, PedestrianStateNamesAndTheSwitch)
{
    const char* names[] = {"PS_WALK", "PS_RUN", "PS_JUMP", "PS_WALL", "PS_FROZEN", "PS_GHOST"};
    for (int s = 0; s < 6; ++s)
        EXPECT_STREQ(pedestrian_state_name(s), names[s]);
    // The values just outside 0 to 5 must fail rather than return some name.
    for (int s : {-1, 6})
        EXPECT_NE(Failure([&] { pedestrian_state_name(s); }).find("false\nInvalid state"), std::string::npos);
    set_pedestrians_enabled(1);
    EXPECT_EQ(pedestrians_enabled, 1);
}
