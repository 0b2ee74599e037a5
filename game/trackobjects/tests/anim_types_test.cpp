// The animation types of ANMTYPES.INI stepping animated objects on the frame clock, and
// the stage INI's object lines.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/testsupport.hpp"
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
}

// Damaged files end the load naming the file, the section and the key: a count past what
// the file holds before anything is made by it (2,000,000,000 types would take 96 GB), a
// negative count as the allocation that fails, a missing or malformed entry where it is
// missing.
TEST_F(AnimTypesDeathTest, DamagedFilesEndTheLoadNamingFileSectionAndKey)
{
    const struct {
        std::vector<std::string> lines;
        std::string text;
    } files[] = {
        {{"[General]", "NrAnims=2000000000", "[Type0]", "AnimNames=A", "NrFrames=0"},
         "[General] NrAnims=2000000000: more than the 2 sections of the file"},
        {{"[General]", "NrAnims=3", "[Type0]", "AnimNames=A", "NrFrames=0"},
         "[General] NrAnims=3: more than the 2 sections of the file"},
        {{"[General]", "NrAnims=-1", "[Type0]", "AnimNames=A", "NrFrames=0"},
         "Could not allocate -1 anim types!\n%s, [General] NrAnims"},
        {{"[General]", "NrAnims=1", "[Type0]", "AnimNames=A", "NrFrames=2000000000", "Frame0=1,10"},
         "[Type0] NrFrames=2000000000: more than the 3 keys of its section"},
        {{"[General]", "NrAnims=1", "[Type0]", "AnimNames=A", "NrFrames=-4"},
         "Could not allocate -4 frame types!\n%s, [Type0] NrFrames"},
        {{"[General]", "NrAnims=1", "[Type0]", "NrFrames=1"},
         "AnimName not found for animtype 0\n%s, [Type0] AnimNames"},
        {{"[General]", "NrAnims=2", "[Type0]", "AnimNames=A", "NrFrames=0", "[Type2]", "AnimNames=B"},
         "AnimName not found for animtype 1\n%s, [Type1] AnimNames"},
        {{"[General]", "NrAnims=1", "[Type0]", "AnimNames=A", "NrFrames=2", "Frame0=1,10"},
         "Value not found for animtype 0, frame 1\n%s, [Type0] Frame1"},
        {{"[General]", "NrAnims=1", "[Type0]", "AnimNames=A", "NrFrames=1", "Frame0=1,10,5"},
         "Incorrect number of arguments for animtype 0, frame 0\n%s, [Type0] Frame0"},
    };
    int k = 0;
    for (const auto& f : files) {
        std::string text;
        for (const auto& l : f.lines)
            text += l + "\r\n";
        const std::string name = "T" + std::to_string(k++) + ".INI";
        write_ini(name, text);
        config_files().Register(name, name);
        // The file as the message names it: its full path.
        const std::string path = (std::filesystem::current_path() / "Ini" / name).string();
        std::string expected = f.text;
        if (const std::size_t at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, path);
        else
            expected = path + ", " + expected;
        EXPECT_EXIT(anm_type_load(name), ::testing::ExitedWithCode(1), ::testing::HasSubstr(expected)) << f.text;
        EXPECT_EQ(testsupport::read_text(std::filesystem::path("Ini") / name), text) << "the file was written";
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

// The stage's object lines: a Count past the section's keys ends the load naming file,
// section and key before a line is asked for; a negative one reads no line; a missing line
// below the bound reads as an empty one. The check of the stage's files before the load
// reads the same lines and is bounded the same way.
TEST_F(AnimTypesDeathTest, TheStageLinesCountIsBoundedByItsSection)
{
    const std::string two = "0=A.D3D,A.TGA,0,2, ONE\r\n1=B.D3D,B.TGA,0,2, TWO\r\n";
    write_ini("S2.INI", "[Objects]\r\nCount=2000000000\r\n" + two);
    const std::string path = (std::filesystem::current_path() / "Ini" / "S2.INI").string();
    EXPECT_EXIT(load_etappe_animations("S2"), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr(path + ", [Objects] Count=2000000000: more than the 3 keys of its section"));
    const struct {
        const char* count;
        int lines;
    } bounded[] = {{"-5", 0}, {"3", 3}, {"1", 1}};
    for (const auto& b : bounded) {
        SCOPED_TRACE(b.count);
        const std::string text = std::string("[Objects]\r\nCount=") + b.count + "\r\n" + two;
        write_ini("S2.INI", text);
        free_etappe_animations();
        load_etappe_animations("S2");
        EXPECT_EQ(etappe_animation_count(), b.lines);
        EXPECT_EQ(testsupport::read_text(std::filesystem::path("Ini") / "S2.INI"), text) << "the file was written";
    }
    free_etappe_animations();
}

} // namespace
