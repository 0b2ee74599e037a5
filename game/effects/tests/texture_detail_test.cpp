// The texture detail manager on pictures of a container of its own: the subdivision of
// the texture memory, the priority list, the names the loaders ask with and the fatal
// ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "game/effects/texture_detail.hpp"
#include "game/race/config_files.hpp"
#include "quorsupport/debuglog.hpp"
#include "respack/respack.hpp"
#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/ini.hpp"

namespace {

namespace fs = std::filesystem;

// Checks how texture memory is shared out, from the bare arithmetic up to the manager. The
// pictures are of one colour because the tests depend on their dimensions alone: square ones keep
// their size, while those of 384 by 256 get a size from what the budget leaves. The fixture puts
// pictures and INI files into a scratch folder; a test writes its priority list, adds textures,
// lets the manager calculate and then reads sizes and log. Manager, registered files and log
// outlive a test, so set-up and tear-down reset them.
std::vector<std::uint8_t> picture(int width, int height)
{
    return dx3d_files::encode_tga(
        width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0xFF808080u), false, false);
}

// A window holds one size per multi-size texture, taken from a rising list that names a size once
// per texture. For two textures it moves from (32, 32) over (32, 64), (64, 64) and (64, 128) to
// (128, 128) and on, and the last one whose bytes fit is kept.
TEST(TextureMemory, TheWindowIsTheLastThatFits)
{
    struct Case {
        const char* what;
        // The sizes double from 32, so 4 levels reach 256; multi is the number of textures that
        // share the space, which is in bytes.
        int levels, space, multi;
        bool mipmapping;
        int bytes_per_texel;
        std::vector<int> window;
    };
    const Case cases[] = {
        // Costs 4096, 10240, 16384, 40960, 65536, 163840: the fifth window fits.
        {"two textures", 4, 100000, 2, false, 2, {128, 128}},
        // A third more: 87381 for the fifth window, which still fits.
        {"with mipmaps", 4, 100000, 2, true, 2, {128, 128}},
        // 4096 fits, 16384 does not.
        {"four bytes a texel", 4, 8000, 1, false, 4, {32}},
        {"every window fits", 2, 1 << 20, 2, false, 2, {64, 64}},
        {"no multi-size texture", 7, 0, 0, false, 2, {}},
    };
    for (const Case& c : cases) {
        // Starts with a stray value to show that the result replaces the content instead of adding
        // to it.
        std::vector<int> window{-5};
        EXPECT_TRUE(subdivide_texture_memory(32, c.levels, c.space, c.multi, c.mipmapping, c.bytes_per_texel, window))
            << c.what;
        EXPECT_EQ(window, c.window) << c.what;
    }
    std::vector<int> window;
    // Space 0 cannot hold even (32, 32), which costs 2 * 32 * 32 * 2 = 4096 bytes. With no texture
    // to place, as in the last case above, the same space is enough.
    EXPECT_FALSE(subdivide_texture_memory(32, 4, 0, 2, false, 2, window));
    EXPECT_TRUE(window.empty());
}

// A key drops the folder and puts .TGA in place of the extension, keeping the case of the rest.
// The name of a cached pipeline stays bare, but only in capitals: in lower case it is treated like
// a file name.
TEST(TextureMemory, TheNamesTheLoadersAskWith)
{
    const std::pair<const char*, const char*> cases[] = {
        {"x.pcx", "x.TGA"},
        {"E00_RD1", "E00_RD1.TGA"},
        {"Data\\Stage\\E00_RD1.tga", "E00_RD1.TGA"},
        {"CACHED_PIPELINE_1", "CACHED_PIPELINE_1"},
        {"cached_pipeline_1", "cached_pipeline_1.TGA"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(texture_detail_key(name), key) << name;
}

// A scratch game folder: Ini\RACER.INI naming Ini\PRIO.INI for stage 0, and the
// container TEST with the pictures.
class TextureDetail : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the folder changes, since TearDown returns to it.
        m_Home = fs::current_path();
        fs::create_directories(m_Dir.path() / "Ini");
        testsupport::enter_folder(m_Dir.path());
        // The log is debug.txt in the current folder, so it is reset and switched on only after
        // the scratch folder is entered.
        quor_detail::reset_debug_log_for_tests();
        set_debug_output(0, 1);
        // The INI folder is kept in three places, each with a call of its own, and all three have
        // to agree.
        set_config_folder("Ini");
        set_ini_path("Ini");
        CQuorSettings::SetIniFolder("Ini");
        testsupport::write_text("Ini/RACER.INI", "[3D Anims]\r\n0=PRIO.INI\r\n");
        config_files().Clear();
        config_files().Register("RACER.INI", kSystemSettings);
        // RD2 and RD3 are the multi-size textures here; RD1, RD4 and OBJ are single-size. BIG and
        // SHORT are not among the stage's textures and matter only when a test adds them.
        respack::write_container("TEST", respack::pack({
                                             {"RD1.TGA", picture(256, 256)},
                                             {"RD2.TGA", picture(384, 256)},
                                             {"RD3.TGA", picture(384, 256)},
                                             {"RD4.TGA", picture(256, 256)},
                                             {"OBJ.TGA", picture(64, 64)},
                                             {"BIG.TGA", picture(512, 512)},
                                             {"SHORT.TGA", std::vector<std::uint8_t>(10, 0)},
                                         }));
        ASSERT_TRUE(xvga_init_fileio(nullptr, "TEST.IMG"));
        // RD1 and RD4 take 2 * 256 * 256 * 2 = 262144 bytes of this, which leaves just as much for
        // RD2 and RD3.
        m_In.budget = 524288;
        m_In.mipmapping = true;
        m_In.bytes_per_texel = 2;
        m_In.max_width = 2048;
        m_In.stage_textures = {"RD1", "RD2", "RD3", "RD4"};
    }
    void TearDown() override
    {
        // The next test then gets a new manager without the textures of this one.
        CTextureDetailManager::DeleteInstance();
        xvga_exit_fileio();
        config_files().Clear();
        set_debug_output(0, 0);
        // The scratch folder must not be the current one when m_Dir is destroyed, which happens
        // after this.
        testsupport::enter_folder(m_Home);
    }
    // To be called before CalculateDetailLevels, which loads the list from this file. COUNT says
    // how many of the numbered names are read.
    static void Priority(const std::string& lines)
    {
        testsupport::write_text("Ini/PRIO.INI", "[PRIORITY LIST]\r\n" + lines);
    }
    static std::string Log() { return testsupport::read_text("debug.txt"); }
    // The manager's lines of the log, from its first.
    static std::string ManagerLog()
    {
        // Cuts off what was logged before the manager began. The result is empty when the manager
        // wrote nothing, which the palette test relies on.
        const std::string log = Log();
        const std::size_t from = log.find("Creating the texture detail list");
        return from == std::string::npos ? std::string() : log.substr(from);
    }

    testsupport::ScratchDir m_Dir;
    fs::path m_Home;
    TextureDetailInputs m_In;
};

TEST_F(TextureDetail, ThePriorityTextureTakesTheSmallestSizeOfTheWindow)
{
    Priority("COUNT=1\r\n0=RD3\r\n");
    CTextureDetailManager& m = CTextureDetailManager::Instance();
    // The container has no picture of this name; a cached pipeline counts as 256 by 256 without
    // one.
    m.AddTexture("CACHED_PIPELINE_1");
    m.AddTexture("OBJ.TGA");
    m.AddTexture("obj.tga"); // listed once
    m.AddTexture(nullptr);
    // 256 x 256 x 2 for the pipeline, RD1 and RD4, 64 x 64 x 2 for OBJ: 401,408 bytes;
    // the 60,000 left hold the window (64, 128) with mipmaps.
    m_In.budget = 401408 + 60000;
    // With mipmaps (64, 128) costs 40960 * 4 / 3 = 54613 bytes and fits, while (128, 128) costs
    // 87381 and does not. RD3 is on the priority list and takes the 64, so RD2 gets the 128.
    m.CalculateDetailLevels(m_In);
    // Lookups reduce the name to its key first, so folder and extension make no difference; a name
    // that was not added answers -1.
    const std::pair<const char*, int> sizes[] = {
        {"RD3", 64},
        {"rd2.pcx", 128},
        {"RD1", 256},
        {"Stage\\RD4.TGA", 256},
        {"OBJ", 64},
        {"CACHED_PIPELINE_1", 256},
        {"CACHED_PIPELINE_2", -1},
        {"NOTLISTED", -1},
    };
    for (const auto& [name, size] : sizes)
        EXPECT_EQ(m.GetDetailLevel(name), size) << name;
    // The order of the lines counts too: the search stops at the first window that is too large,
    // and the priority texture is reported last. The single-size bytes and the closing total leave
    // out the third for mipmaps: 401408 + 32768 + 8192 = 442368.
    EXPECT_EQ(ManagerLog(), "Creating the texture detail list already reserving space for single size textures\n"
                            "Added single size texture OBJ.TGA with dimension of 64*64\n"
                            "Added single size texture RD1.TGA with dimension of 256*256\n"
                            "Added single size texture RD4.TGA with dimension of 256*256\n"
                            "Calculating the bytes used by single size textures\n"
                            "Single size texture CACHED_PIPELINE_1\n"
                            "Single size texture OBJ.TGA\n"
                            "Single size texture RD1.TGA\n"
                            "Single size texture RD4.TGA\n"
                            "Total bytes used: 401408\n"
                            "Space left for the other textures with several details: 60000\n"
                            "Now get the total of multisize textures, this are all non-reserved entries\n"
                            "Multisize texture: RD2.TGA\n"
                            "Multisize texture: RD3.TGA\n"
                            "Found 2 multi-size textures\n"
                            "Loading the priority list\n"
                            "Texture RD3.TGA added to the priority list\n"
                            "Tested texture dimension 32 to max 2048\n"
                            "Tested texture dimension 64 to max 2048\n"
                            "Tested texture dimension 128 to max 2048\n"
                            "Tested texture dimension 256 to max 2048\n"
                            "Tested texture dimension 512 to max 2048\n"
                            "Tested texture dimension 1024 to max 2048\n"
                            "Found a total of 7 supported texture detail levels (2048)\n"
                            "Checking config using 5461 with 60000\n"
                            "Checking config using 13653 with 60000\n"
                            "Checking config using 21845 with 60000\n"
                            "Checking config using 54613 with 60000\n"
                            "Checking config using 87381 with 60000\n"
                            "Assigning 128\n"
                            "Texture CACHED_PIPELINE_1 used 256*256 with bytes: 131072\n"
                            "Texture OBJ.TGA used 64*64 with bytes: 8192\n"
                            "Texture RD1.TGA used 256*256 with bytes: 131072\n"
                            "Texture RD2.TGA used 128*128 with bytes: 32768\n"
                            "Texture RD4.TGA used 256*256 with bytes: 131072\n"
                            "Texture RD3.TGA used 64*64 with bytes: 8192\n"
                            "Total bytes: 442368\n");
}

TEST_F(TextureDetail, APriorityNameOfASingleSizeTextureOrBeyondTheWindowChangesNothing)
{
    // RD1 is square, RD3 named twice, NONE not listed: only RD3's first name and RD2 take
    // the window's two entries, smallest first.
    Priority("COUNT=4\r\n0=RD1\r\n1=RD3\r\n2=NONE\r\n3=RD3\r\n");
    CTextureDetailManager& m = CTextureDetailManager::Instance();
    // 262144 bytes are left for the two: (128, 256) costs 163840 * 4 / 3 = 218453 and fits, (256,
    // 256) costs 349525 and does not.
    m.CalculateDetailLevels(m_In);
    EXPECT_EQ(m.GetDetailLevel("RD1"), 256);
    EXPECT_EQ(m.GetDetailLevel("RD3"), 128);
    EXPECT_EQ(m.GetDetailLevel("RD2"), 256);
    // A priority name that may not take an entry of the window is logged, whether its texture is
    // single-size or has been served already.
    EXPECT_NE(Log().find("Priority texture RD1.TGA keeps its size\n"), std::string::npos);
    EXPECT_NE(Log().find("Priority texture RD3.TGA keeps its size\n"), std::string::npos);
    // The list itself keeps the repeated and the unknown name, both as keys; they drop out only
    // when the sizes are given out.
    EXPECT_EQ(m.PriorityList(), (std::vector<std::string>{"RD1.TGA", "RD3.TGA", "NONE.TGA", "RD3.TGA"}));
}

TEST_F(TextureDetail, ThePaletteModesAnswerMinusOne)
{
    Priority("COUNT=0\r\n");
    // Without texturing nothing is listed or logged, so even a texture added beforehand gets no
    // size.
    m_In.textured = false;
    CTextureDetailManager& m = CTextureDetailManager::Instance();
    m.AddTexture("CACHED_PIPELINE_1");
    m.CalculateDetailLevels(m_In);
    for (const char* name : {"RD1", "RD2", "CACHED_PIPELINE_1"})
        EXPECT_EQ(m.GetDetailLevel(name), -1) << name;
    EXPECT_EQ(ManagerLog(), "");
}

using TextureDetailDeathTest = TextureDetail;

TEST_F(TextureDetailDeathTest, WhatCannotFitOrBeReadEndsTheGame)
{
    // This style starts the test program anew for a death test, so the child goes through SetUp
    // itself instead of carrying on from a fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Priority("COUNT=0\r\n");
    struct Case {
        const char* what;
        const char* texture; // added before the calculation, or null
        int budget, max_width;
        // A regular expression looked for in the child's error output, hence the escaped star.
        const char* message;
    };
    // Budget 100 lacks the 262144 bytes of RD1 and RD4 and the 4096 of the smallest window for the
    // other two: 262144 + 4096 - 100 = 266140. A budget of exactly 262144 gets past that check,
    // leaves 0 bytes and ends in the subdivision instead.
    const Case cases[] = {
        {"missing file", "NONE.TGA", 524288, 2048, "The size of texture NONE.TGA cannot be read"},
        {"shorter than its header", "SHORT.TGA", 524288, 2048, "The size of texture SHORT.TGA cannot be read"},
        {"wider than the device", "BIG.TGA", 1 << 24, 256,
         "The texture BIG.TGA violates the maximum texture width of 256 with its 512\\*512 dimensions"},
        {"below the single-size textures", nullptr, 100, 2048,
         "Not enough texture memory, at least 266140 bytes more required"},
        {"nothing left for the multi-size ones", nullptr, 262144, 2048,
         "Error subdividing texture memory, not enough texture memory available"},
    };
    for (const Case& c : cases) {
        // A copy, so the limits of one case do not carry over to the next.
        TextureDetailInputs in = m_In;
        in.budget = c.budget;
        in.max_width = c.max_width;
        // The block runs in the child process, so the texture it adds does not reach this
        // process's manager or the next case. The child has to end with code 1 and print the
        // message.
        EXPECT_EXIT(
            {
                if (c.texture)
                    CTextureDetailManager::Instance().AddTexture(c.texture);
                CTextureDetailManager::Instance().CalculateDetailLevels(in);
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.what;
    }
}

} // namespace
