/*
 * Pins down how animations pick frames, parse their definitions, share meshes and are registered
 * and loaded from an ini. The first test needs no fixture, since it works on plain mesh numbers.
 * The others use Characters, whose Failure runs a call that must assert and returns the
 * assertion's text to search. The registry is a singleton, so a case that loads the same character
 * again has to reset it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters_fixture.hpp"

using chartest::Characters;

namespace {

// An animation of four frames whose meshes are 10, 11, 12, 13.
CAnimation FourFrames(int fps, int count)
{
    // The mesh numbers are never looked up. Being 10 plus the frame index, they let a result show
    // directly which frame was picked.
    CAnimation a(fps, count);
    for (int m = 10; m < 14; ++m)
        a.AddFrame(m);
    return a;
}

// The middle of frame number c at the rate.
float At(int c, int fps)
{
    // The half keeps float rounding from tipping a time into the neighbouring frame: c = 3 at 10
    // per second gives 0.35 s, well inside frame 3.
    return (static_cast<float>(c) + 0.5f) / static_cast<float>(fps);
}

} // namespace

TEST(FrameRule, PicksTheFrameOfEachPlayKind)
{
    // The play kind is passed to each query, so this one animation serves the ping-pong and
    // counted cases too. At 0.35 s the count is 3, the last frame; at 0.45 s it is 4 and wraps to
    // the first.
    const CAnimation looping = FourFrames(10, CAnimation::AT_LOOPING);
    EXPECT_EQ(looping.GetFrame(0.35f, CAnimation::AT_LOOPING), 13);
    EXPECT_EQ(looping.GetFrame(0.45f, CAnimation::AT_LOOPING), 10);
    EXPECT_FALSE(looping.IsFinished(1000.0f, CAnimation::AT_LOOPING));

    // Both end frames show twice, so four frames make a period of eight: counts 3 and 4 give frame
    // 3, counts 7 and 8 give frame 0.
    const int pingpong[] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(looping.GetFrame(At(c, 10), CAnimation::AT_PINGPONG), 10 + pingpong[c]) << "c = " << c;
    EXPECT_FALSE(looping.IsFinished(1000.0f, CAnimation::AT_PINGPONG));

    struct Case {
        int count, c, frame;
        bool finished;
    };
    // A play count of n lasts n times four frames. With 2, count 7 is the last frame shown and
    // count 8 gives -1 and finished; with 0 it is finished from the start.
    const Case counted[] = {{2, 0, 10, false}, {2, 7, 13, false}, {2, 8, -1, true}, {2, 50, -1, true},
                            {1, 3, 13, false}, {1, 4, -1, true},  {0, 0, -1, true}, {0, 9, -1, true}};
    for (const Case& k : counted) {
        SCOPED_TRACE("count " + std::to_string(k.count) + " c " + std::to_string(k.c));
        EXPECT_EQ(looping.GetFrame(At(k.c, 10), k.count), k.frame);
        EXPECT_EQ(looping.IsFinished(At(k.c, 10), k.count), k.finished);
    }
}

TEST_F(Characters, FrameRuleRefusesANegativeTimeAndAnEmptyAnimation)
{
    const CAnimation a = FourFrames(10, 0);
    EXPECT_NE(Failure([&] { a.GetFrame(-0.01f, CAnimation::AT_LOOPING); }).find("a_Time >= 0"), std::string::npos);
    const CAnimation empty(10, 0);
    EXPECT_NE(Failure([&] { empty.GetFrame(0.0f, CAnimation::AT_LOOPING); }).find("m_FrameList.Count() > 0"),
              std::string::npos);
    EXPECT_TRUE(empty.IsFinished(0.0f, 0)); // makes no assertion
}

TEST_F(Characters, DefinitionLinesParseOrFailTheirAssertion)
{
    struct Good {
        const char* line;
        const char* prefix;
        int start, end, fps, count;
    };
    // Semicolon and comma both separate. The play count may be left out and is then 0, and the
    // start frame may lie above the end frame, as in 5 to 2.
    const Good good[] = {
        {"WOMAN_WALK;0;3;8", "WOMAN_WALK", 0, 3, 8, 0},
        {"WOMAN_WALK;0;3;8;-1", "WOMAN_WALK", 0, 3, 8, -1},
        {"P,5,2,10,-2", "P", 5, 2, 10, -2},
        {"P;;,1,,;2;;10;;3", "P", 1, 2, 10, 3}, // a run of separators counts as one
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.line);
        const CAnimationInfo info(g.line);
        EXPECT_TRUE(info.IsValid());
        EXPECT_EQ(info.m_MeshPrefix, g.prefix);
        EXPECT_EQ(info.m_StartFrame, g.start);
        EXPECT_EQ(info.m_EndFrame, g.end);
        EXPECT_EQ(info.m_FramesPerSec, g.fps);
        EXPECT_EQ(info.m_NumberOfTimes, g.count);
    }
    struct Bad {
        const char* line;
        const char* expression;
    };
    // The first two rows have three and six tokens where four or five are accepted. The third
    // shows that a leading separator still yields an empty prefix token; if it were skipped, the
    // token count would fail instead.
    const Bad bad[] = {
        {"P;0;3", "(tokens.Count() == AIF_FRAMESPERSECOND + 1) || tokens.Count() == AIF_NUMBEROFTIMES + 1"},
        {"P;0;3;8;1;1", "(tokens.Count() == AIF_FRAMESPERSECOND + 1) || tokens.Count() == AIF_NUMBEROFTIMES + 1"},
        {";0;3;8", "m_MeshPrefix.length() > 0"},
        {"P;-1;3;8", "m_StartFrame >= 0"},
        {"P;0;-3;8", "m_EndFrame >= 0"},
        {"P;0;3;0", "m_FramesPerSec > 0"},
        {"P;0;3;8;-3", "m_NumberOfTimes == CAnimation::AT_LOOPING || m_NumberOfTimes == CAnimation::AT_PINGPONG || "
                       "m_NumberOfTimes >= 0"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.line);
        // The newlines on both sides make the expression match as a whole line, not as part of a
        // longer one.
        EXPECT_NE(Failure([&] { CAnimationInfo info(b.line); }).find(std::string("\n") + b.expression + "\n"),
                  std::string::npos);
    }
}

TEST_F(Characters, FrameMeshesLoadInRangeOrderAndAreShared)
{
    // The frame number is padded to at least four digits, and a longer one is kept whole.
    EXPECT_EQ(frame_mesh_name("MILL", 7), "MILL0007.d3d");
    EXPECT_EQ(frame_mesh_name("MILL", 12345), "MILL12345.d3d");

    // A start above the end loads the range backwards, so frame 0 holds mesh 3 and frame 3 holds
    // mesh 0.
    CAnimation down(8, -1);
    ASSERT_TRUE(load_animation_frames(CAnimationInfo("WOMAN_WALK;3;0;8"), down));
    ASSERT_EQ(down.FrameCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_STRCASEEQ(d3d_get_mesh(down.GetMesh(i)).name.get(), frame_mesh_name("WOMAN_WALK", 3 - i).c_str());

    // Taken after the first walk has loaded, so that only meshes new to the next two loads are
    // counted.
    const int before = UsedMeshes();
    CAnimation again(8, -1), one(8, -1);
    ASSERT_TRUE(load_animation_frames(CAnimationInfo("woman_walk;0;3;8"), again));
    ASSERT_TRUE(load_animation_frames(CAnimationInfo("WOMAN_RUN;2;2;8"), one));
    EXPECT_EQ(UsedMeshes(), before + 1); // the walk's meshes were there, the run adds one
    // Same handle, not merely an equal mesh: the lower-case prefix finds what the reversed walk
    // loaded. Frame 0 here is that walk's last frame.
    EXPECT_EQ(again.GetMesh(0), down.GetMesh(3));
    // Both ends of the range are included, so 2 to 2 is one frame.
    EXPECT_EQ(one.FrameCount(), 1);

    CAnimation missing(8, -1);
    const std::string failure = Failure([&] { load_animation_frames(CAnimationInfo("NOPE;0;1;8"), missing); });
    EXPECT_NE(failure.find("mesh >= 0\nUnable to load mesh NOPE0000.d3d"), std::string::npos);
}

TEST_F(Characters, RegistryNamesIgnoreCase)
{
    auto* list = new CAnimationList;
    auto* walk = new CAnimation(8, -1);
    // The result is the new animation's index, counted from 0 in the order added.
    EXPECT_EQ(list->AddAnimation("WALK", walk), 0);
    EXPECT_EQ(list->AddAnimation("Run", new CAnimation(8, 1)), 1);
    EXPECT_EQ(list->GetAnimationIndex("walk"), 0);
    EXPECT_EQ(list->GetAnimationIndex("RUN"), 1);
    EXPECT_EQ(list->GetAnimationIndex("JUMP"), -1);
    // The name AGAIN is new; it is the pointer, already in the list, that is refused.
    EXPECT_NE(Failure([&] { list->AddAnimation("AGAIN", walk); }).find("a_Animation != m_AnimationList[i]"),
              std::string::npos);
    // An unknown name gives index -1, so using a failed lookup unchecked ends in this assertion.
    EXPECT_NE(
        Failure([&] { list->GetAnimation(-1); }).find("a_Animation >= 0 && a_Animation < m_AnimationList.Count()"),
        std::string::npos);

    CAnimationSystem& system = CAnimationSystem::Instance();
    system.AddCharacter("Woman", list);
    EXPECT_TRUE(system.HasCharacter("WOMAN"));
    EXPECT_EQ(system.GetCharacter("woman"), list);
    // The names differ only in case, which is enough to count as a duplicate.
    EXPECT_NE(Failure([&] { system.AddCharacter("WOMAN", new CAnimationList); }).find("i == m_AnimationsMap.end()"),
              std::string::npos);
    EXPECT_NE(Failure([&] { system.GetCharacter("Man"); }).find("Animated character with name Man not found"),
              std::string::npos);
}

TEST_F(Characters, LoaderReadsCharactersAndSharedMotionLists)
{
    // CHARACTERS pairs a character with the section listing its motions; the character's own
    // section then defines each of those motions by name.
    write_ini("CHRANM00.INI", gametest::ini({
                                  "[CHARACTERS]",
                                  "COUNT=2",
                                  "0=Woman;;LIST",
                                  "1=Man,LIST",
                                  "[LIST]",
                                  "COUNT=2",
                                  "0=WALK",
                                  "1=RUN",
                                  "[Woman]",
                                  "WALK=WOMAN_WALK;0;3;8;-1",
                                  "RUN=WOMAN_RUN;0;3;16",
                                  "[Man]",
                                  "WALK=MAN_WALK;0;3;8;-1",
                                  "RUN=MAN_RUN;0;3;16;1",
                              }));
    CAnimationLoader loader;
    loader.LoadCharacters("CHRANM00.INI");
    // Both characters refer to LIST, yet it is read once.
    EXPECT_EQ(loader.MotionListReads(), 1);
    CAnimationList* man = CAnimationSystem::Instance().GetCharacter("MAN");
    ASSERT_NE(man, nullptr);
    ASSERT_EQ(man->Count(), 2);
    // Indices follow LIST, so RUN is 1 for both characters. Man's RUN line ends in a play count of
    // 1, while Woman's has none and gives 0.
    EXPECT_EQ(man->GetAnimationIndex("RUN"), 1);
    EXPECT_EQ(man->GetAnimation(1)->GetCount(), 1);
    EXPECT_EQ(CAnimationSystem::Instance().GetCharacter("Woman")->GetAnimation(1)->GetCount(), 0);

    struct Bad {
        std::vector<std::string> lines;
        const char* text;
    };
    const Bad bad[] = {
        {{"[CHARACTERS]", "COUNT=1", "0=Woman;LIST", "[LIST]", "COUNT=1", "0=WALK", "[Woman]", "RUN=X;0;1;8"},
         "setting.length() > 0\nAnimation WALK not found for Woman"},
        {{"[CHARACTERS]", "COUNT=1", "0=Woman;LIST;MORE"}, "Invalid no. of parameters in line: Woman;LIST;MORE"},
        {{"[CHARACTERS]", "COUNT=-1"}, "count >= 0"},
        {{"[CHARACTERS]", "COUNT=1", "0="}, "character.length() > 0"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        // Woman is already registered by the load above. Without the reset, a duplicate name could
        // raise a different assertion from the one looked for.
        new_case();
        reset_characters_for_tests();
        std::string text;
        for (const std::string& l : b.lines)
            text += l + "\r\n";
        write_ini("CHRANM01.INI", text);
        CAnimationLoader other;
        EXPECT_NE(Failure([&] { other.LoadCharacters("CHRANM01.INI"); }).find(b.text), std::string::npos);
    }
}
