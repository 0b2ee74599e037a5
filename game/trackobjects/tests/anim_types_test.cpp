// The animation types of ANMTYPES.INI stepping animated objects on the frame clock, and
// the stage INI's object lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "track_stage.hpp"

namespace {

using gametest::ini;

constexpr const char* kTypes = "Test Types";

// The stage loaded (its animation system holds ANIMPROP with four frames and STARTPROP
// with three); the types under test come from a file of the test's own.
class AnimTypes : public tobtest::TrackStage {
protected:
    void UseTypes(const std::string& text)
    {
        write_ini("TYPES.INI", text);
        config_files().Register("TYPES.INI", kTypes);
        g_AnimTypes.Reset();
        anm_type_load(kTypes);
    }
    // A new main object showing frame 0 of the animation.
    static int Animated(const char* anim)
    {
        return add_main_object(0, 0, 0, 0, 0, 0, g_AnimSys.find_anim_name_index(anim), 0, nullptr, 0, 0);
    }
};
using AnimTypesDeathTest = AnimTypes;

TEST_F(AnimTypes, EntriesLastTheirMillisecondsAndTheLastOneIsReportedUntilTheWrap)
{
    UseTypes(ini({"[General]", "NrAnims=1", "[Type0]", "AnimNames=ANIMPROP", "NrFrames=3", "Frame0=3,100",
                  "Frame1=1,100", "Frame2=2,200"}));
    const int o = Animated("ANIMPROP");
    EXPECT_EQ(anm_type_add_object(o), 1);
    g_timer.m_frame_time = 0.025f;
    struct Pass {
        int frame;
        bool last;
    };
    std::vector<Pass> passes;
    for (int p = 0; p < 20; ++p) {
        const bool last = anm_type_advance_object(o);
        passes.push_back({Frame3d(o), last});
    }
    // Passes 1-4 count entry 0; pass 5 enters entry 1 (frame 1), pass 10 entry 2 (frame 2,
    // the last), pass 19 wraps to entry 0 (frame 3).
    for (int p = 1; p <= 20; ++p) {
        const Pass& s = passes[static_cast<std::size_t>(p - 1)];
        const int frame = p < 5 ? 0 : p < 10 ? 1 : p < 19 ? 2 : 3;
        EXPECT_EQ(s.frame, frame) << "pass " << p;
        EXPECT_EQ(s.last, p >= 10 && p < 19) << "pass " << p;
    }
}

TEST_F(AnimTypes, AnAnimationOfTwoTypesBindsToTheFirst)
{
    UseTypes(ini({"[General]", "NrAnims=2", "[Type0]", "AnimNames=NOTLOADED,STARTPROP:ANIMPROP", "NrFrames=1",
                  "Frame0=2,50", "[Type1]", "AnimNames=ANIMPROP", "NrFrames=1", "Frame0=1,50"}));
    ASSERT_EQ(g_AnimTypes.Types().size(), 2u);
    EXPECT_EQ(g_AnimTypes.Types()[0].names, (std::vector<std::string>{"NOTLOADED", "STARTPROP", "ANIMPROP"}));
    const int o = Animated("ANIMPROP");
    anm_type_add_object(o);
    EXPECT_EQ(g_AnimTypes.GetSlot(0).type, 0);
    EXPECT_EQ(g_AnimTypes.GetSlot(0).object, o);
}

TEST_F(AnimTypesDeathTest, OverflowMissingValuesAndEmptyTypesAreFatal)
{
    UseTypes(ini({"[General]", "NrAnims=2", "[Type0]", "AnimNames=ANIMPROP", "NrFrames=0", "[Type1]",
                  "AnimNames=STARTPROP", "NrFrames=1", "Frame0=0,10"}));
    const int empty = Animated("ANIMPROP");
    anm_type_add_object(empty);
    EXPECT_EXIT(anm_type_advance_object(empty), ::testing::ExitedWithCode(1), "Illegal index frame! Frame:0");
    EXPECT_EXIT(anm_type_advance_object(12345), ::testing::ExitedWithCode(1),
                "Could not find static animation object!");
    for (int n = 1; n < CAnimTypeManager::kMaxObjects; ++n)
        anm_type_add_object(Animated("STARTPROP"));
    EXPECT_EQ(g_AnimTypes.ObjectCount(), 64);
    EXPECT_EXIT(anm_type_add_object(Animated("STARTPROP")), ::testing::ExitedWithCode(1),
                "Illegal index number of object anims!\nm_NrAnimTypeObjects:64");
    EXPECT_EXIT(anm_type_add_object(Animated("pw_1pts_ANIM")), ::testing::ExitedWithCode(1),
                "Illegal index number of object anims");

    const struct {
        std::vector<std::string> lines;
        const char* text;
    } files[] = {
        {{"[General]", "NrAnims=1", "[Type0]", "NrFrames=1"}, "AnimName not found for animtype 0"},
        {{"[General]", "NrAnims=1", "[Type0]", "AnimNames=A", "NrFrames=2", "Frame0=1,10"},
         "Value not found for animtype 0, frame 1"},
        {{"[General]", "NrAnims=1", "[Type0]", "AnimNames=A", "NrFrames=1", "Frame0=1,10,5"},
         "Incorrect number of arguments for animtype 0, frame 0"},
    };
    int k = 0;
    for (const auto& f : files) {
        std::string text;
        for (const auto& l : f.lines)
            text += l + "\r\n";
        const std::string name = "T" + std::to_string(k++) + ".INI";
        write_ini(name, text);
        config_files().Register(name, name);
        EXPECT_EXIT(anm_type_load(name), ::testing::ExitedWithCode(1), f.text) << f.text;
    }
}

TEST_F(AnimTypesDeathTest, AnObjectWhoseAnimationHasNoTypeIsFatal)
{
    UseTypes(ini({"[General]", "NrAnims=1", "[Type0]", "AnimNames=ANIMPROP", "NrFrames=1", "Frame0=0,10"}));
    const int o = Animated("STARTPROP");
    EXPECT_EXIT(anm_type_add_object(o), ::testing::ExitedWithCode(1),
                "Can't find animation type for object " + std::to_string(o));
}

TEST_F(AnimTypes, TheStageLinesKeepTheLaterOfTwoNamesAndOnlyFileNames)
{
    write_ini("S1.INI", ini({"[OBJECTS]", "Count=4", "0=MESH\\A.D3D,PIC\\A.TGA,0,2, CONE", "1=B.D3D,B.TGA,0,2,xCONE",
                             "2=short.d3d", "3=D.D3D,D.PCX,0,0,  SPACED"}));
    free_etappe_animations();
    load_etappe_animations("S1");
    EXPECT_EQ(etappe_animation_count(), 4);
    std::string texture;
    std::string mesh;
    ASSERT_TRUE(find_etappe_animation("CONE", texture, mesh));
    EXPECT_EQ(mesh, "B.D3D");
    EXPECT_EQ(texture, "B.TGA");
    EXPECT_FALSE(find_etappe_animation("cone", texture, mesh));   // case counts
    ASSERT_TRUE(find_etappe_animation(" SPACED", texture, mesh)); // only one leading character goes
    EXPECT_EQ(texture, "D.PCX");
    free_etappe_animations();
    EXPECT_FALSE(find_etappe_animation("CONE", texture, mesh));
    EXPECT_EQ(etappe_animation_count(), 0);
}

} // namespace
