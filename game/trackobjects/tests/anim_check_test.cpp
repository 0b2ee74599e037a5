// The start-up check of the stage's meshes and textures over the product's containers
// and files on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/race/skelet2d.hpp"
#include "game/trackobjects/anim_check.hpp"
#include "track_stage.hpp"

namespace {

using gametest::ini;

// Each test starts with the product's six containers open, the stage information loaded and
// resolution 3 set. A test that needs other settings has to change them itself before calling
// init_game_info.
class FileCheck : public tobtest::TrackFolder {
protected:
    void SetUp() override
    {
        TrackFolder::SetUp();
        for (const char* c : {"SAMPLE", "PICTURES", "D3DTEST", "STAGE", "SOUND", "HUD"})
            ASSERT_TRUE(
                xvga_init_fileio(nullptr, (tobtest::product_game() / (std::string(c) + ".IMG")).string().c_str()));
        load_etappe_info();
        skelet2d_set_resolution(3);
    }
    // Compares whole strings, so the recorded call must match in wording, order and spacing.
    static bool Called(const std::string& call)
    {
        const auto& c = trackobject_seam_calls();
        return std::find(c.begin(), c.end(), call) != c.end();
    }
};
using FileCheckDeathTest = FileCheck;

TEST_F(FileCheck, TheProductPassesAndItsTexturesAreRegisteredForDetail)
{
    init_game_info();
    EXPECT_TRUE(Called("detail OBJSHEET.TGA OBJSHEET.TGA")); // the stage's object lines
    // Textures of the cached types are registered under their pipeline's name instead of their
    // own, the same detail names that track object placement asks for.
    EXPECT_TRUE(Called("detail CACHE1B.TGA CACHED_PIPELINE_1"));
    EXPECT_TRUE(Called("detail CACHE2A.TGA CACHED_PIPELINE_2"));
    EXPECT_TRUE(Called("detail SKY.TGA SKY.TGA"));         // the stage's animation file
    EXPECT_TRUE(Called("detail COPBLUE.TGA COPBLUE.TGA")); // the general one
    EXPECT_EQ(config_files().GetFileName("Object Animations"), "E00.INI");
    EXPECT_EQ(config_files().GetFileName("Etappe Animations"), "ANIME00.INI");
    EXPECT_EQ(config_files().GetFileName("General Animations"), "ANIMGEN.INI");
}

TEST(FileCheckReport, TenLinesThenAPointerToTheLogEachFileOnce)
{
    CAnimationCheck check;
    EXPECT_EQ(check.Report(), "");
    check.AddMissingTexture("B.TGA", "E00.INI");
    // Names are compared and printed in lower case, and the first INI to report a file is the one
    // listed: b.tga stays with E00.INI.
    check.AddMissingTexture("b.tga", "ANIME00.INI"); // the same file in another case
    check.AddMissingTexture("A.TGA", "ANIME00.INI");
    // Two textures and nine meshes make eleven entries, one more than the report prints.
    for (int i = 0; i < 9; ++i)
        check.AddMissingMesh("M" + std::to_string(i) + ".D3D", "ANIMGEN.INI");
    EXPECT_EQ(check.textures.size(), 2u);
    const std::string r = check.Report();
    std::string expected = "The following texture files are missing:\n\nANIME00.INI => \ta.tga\nE00.INI => \tb.tga\n"
                           "The following mesh files are missing:\n\n";
    // Ten lines less the two textures leaves eight meshes, m0 to m7; m8 gives way to the pointer
    // to the log.
    for (int i = 0; i < 8; ++i)
        expected += "ANIMGEN.INI => \tm" + std::to_string(i) + ".d3d\n";
    expected += "\nThere are more errors... (see debug.txt)\n";
    EXPECT_EQ(r, expected);
}

TEST_F(FileCheckDeathTest, MissingFilesStopTheGameWithTheirList)
{
    // A texture on disk only as TGA: found at resolution 3, missing at 1; one mesh missing;
    // a line without a mesh is not looked at.
    testsupport::write_text("ONLY.TGA", "x");
    write_ini("E00.ini", ini({"[Objects]", "Count=3", "0=PILON.D3D,only.pcx,0,2, A", "1=NOMESH.D3D,OBJSHEET.TGA,0,0, B",
                              "2=,NOTEX.TGA,0,0, C"}));
    // EXPECT_EXIT runs the call in a child process, so what it loads does not reach the second
    // run.
    EXPECT_EXIT(init_game_info(), ::testing::ExitedWithCode(1),
                engine_test::Fatal("The following mesh files are missing:\n\nE00.INI => \tnomesh.d3d\n"));
    reset_game_body_for_tests();
    skelet2d_set_resolution(1);
    // At resolution 1 the TGA no longer stands in for only.pcx, so the texture list appears as
    // well, ahead of the meshes.
    EXPECT_EXIT(init_game_info(), ::testing::ExitedWithCode(1),
                engine_test::Fatal("The following texture files are missing:\n\nE00.INI => \tonly.pcx\n"
                                   "The following mesh files are missing:\n\nE00.INI => \tnomesh.d3d\n"));
}

TEST_F(FileCheckDeathTest, BadFrameLinesOfAnAnimationFileAreFatal)
{
    // The first frame line has a semicolon where a comma belongs, so its arguments do not split.
    // The second is well formed, but COUNT=2 also asks for a frame 1 that is not there.
    const struct {
        const char* frames;
        std::string text;
    } cases[] = {
        {"0=PILON.D3D;PILON.TGA", "Illegal number of arguments!\nFile:ANIME00.INI, animation:X, frame:0"},
        {"0=PILON.D3D,PILON.TGA", "Couldn't find frame 1 for animation X in INI ANIME00.INI!"},
    };
    int k = 0;
    for (const auto& c : cases) {
        new_case();
        // Each case gets a fresh copy of the product's INI files. The defaults and stage
        // information are loaded from it before ANIME00.INI is overwritten, so only the animation
        // file is bad.
        std::filesystem::remove_all("Ini");
        std::filesystem::copy(tobtest::product_game() / "Ini", "Ini", std::filesystem::copy_options::recursive);
        config_files().RegisterDefaults();
        load_etappe_info();
        write_ini("ANIME00.INI", ini({"[CONFIG]", "COUNT=1", "0=X", "[X]", "COUNT=2", c.frames}));
        EXPECT_EXIT(init_game_info(), ::testing::ExitedWithCode(1), engine_test::Fatal(c.text).substr(6)) << k++;
    }
}

} // namespace
