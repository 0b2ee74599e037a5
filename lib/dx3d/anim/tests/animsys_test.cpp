#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dx3d_anim/animsys.hpp"
#include "quorsupport/debuglog.hpp"
#include "testsupport/testsupport.hpp"

namespace {

// Loaders that hand out numbers from 100 (meshes), 200 (textures) and 300 (tiles) and
// remember what they were asked for.
struct Loads {
    // Entries stand in load order, and entry i of meshes pairs with entry i of mesh_types, as
    // textures does with dimensions. Tiles have no partner list because their loader takes only a
    // name.
    std::vector<std::string> meshes, textures, tiles;
    std::vector<int> mesh_types, dimensions;
};
// At file scope because the loaders are plain functions and have no object to keep their record
// in.
Loads g_loads;

// The name is stored first, so size - 1 is its position: the first load returns 100, the second
// 101. A repeated name would get a new number here, so any sharing the tests see comes from the
// animation system.
int fake_mesh(int type, const char* name)
{
    g_loads.meshes.push_back(name);
    g_loads.mesh_types.push_back(type);
    return 100 + static_cast<int>(g_loads.meshes.size()) - 1;
}
// The dimension is recorded exactly as passed, so a test can see that -1 arrives unchanged.
int fake_texture(const char* name, int d)
{
    g_loads.textures.push_back(name);
    g_loads.dimensions.push_back(d);
    return 200 + static_cast<int>(g_loads.textures.size()) - 1;
}
int fake_tiled(const char* name)
{
    g_loads.tiles.push_back(name);
    return 300 + static_cast<int>(g_loads.tiles.size()) - 1;
}

class AnimSys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the record also restarts the numbering at 100, 200 and 300, which the expected
        // values in every test rely on.
        g_loads = {};
        set_animsys_loaders({&fake_mesh, &fake_texture, &fake_tiled});
    }
    void TearDown() override { reset_animsys_loaders(); }
    testsupport::ScratchDir dir;
};

} // namespace

TEST_F(AnimSys, FramesShareMeshesAndTexturesByNameWithoutRegardToCase)
{
    c_animsys sys;
    sys.init(5, 5, 10, 5);
    const int a = sys.add_anim("Wheel", 2);
    const int b = sys.add_anim("Door", 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    // A writable array rather than a literal, so that folding the case in the caller's buffer
    // would show up in the check below.
    char mesh_lower[] = "wheel.d3d";
    const int f0 = sys.add_frame(a, mesh_lower, "wheel.pcx", 64);
    const int f1 = sys.add_frame(a, "WHEEL.D3D", "Wheel.Pcx", 64);
    const int f2 = sys.add_frame(b, "a_very_long_mesh_name.d3d", "wheel.pcx", 64);
    EXPECT_STREQ(mesh_lower, "wheel.d3d"); // the caller's text is not changed

    // Three frames lead to two mesh loads and one texture load, and the loaders receive the names
    // in upper case whatever the caller wrote.
    EXPECT_EQ(g_loads.meshes, (std::vector<std::string>{"WHEEL.D3D", "A_VERY_LONG_MESH_NAME.D3D"}));
    EXPECT_EQ(g_loads.mesh_types, (std::vector<int>{2, 2}));
    EXPECT_EQ(g_loads.textures, (std::vector<std::string>{"WHEEL.PCX"}));
    EXPECT_EQ(g_loads.dimensions, (std::vector<int>{64}));

    const meshes_t& m = sys.mesh_list()[0];
    EXPECT_EQ(m.name, "WHEEL.D3D");
    EXPECT_EQ(m.mesh, 100);
    EXPECT_EQ(m.use_count, 2);
    EXPECT_EQ(sys.mesh_list()[1].name, "A_VERY_LONG_MESH_NAME.D3D");
    EXPECT_EQ(sys.mesh_list()[1].use_count, 1);
    EXPECT_EQ(sys.texture_list()[0].use_count, 3);

    EXPECT_EQ(f0, 0);
    EXPECT_EQ(f1, 1);
    EXPECT_EQ(f2, 2);
    // A frame keeps two numbers for each resource: mesh is what the loader returned (101, the
    // second load), while ld_mesh is the slot in the mesh list (1).
    EXPECT_EQ(frame3d_ptr[f2].mesh, 101);
    EXPECT_EQ(frame3d_ptr[f2].texture, 200);
    EXPECT_EQ(frame3d_ptr[f2].ld_mesh, 1);
    EXPECT_EQ(frame3d_ptr[f2].ld_texture, 0);
    // Frame numbers run on across animations: the first animation owns 0 and 1, the second owns 2.
    // Its own frame 0 is therefore entry 2 of frame3d_ptr, a step that find_anim_frame takes for
    // the caller.
    EXPECT_EQ(anims3d_ptr[a].frames, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(anims3d_ptr[a].in_use, 1);

    // Frame k of an animation, as a 3D object of kind 2 looks it up.
    ASSERT_NE(find_anim_frame(b, 0), nullptr);
    EXPECT_EQ(find_anim_frame(b, 0)->mesh, 101);
    EXPECT_EQ(find_anim_frame(a, 0)->mesh, 100);
    EXPECT_EQ(find_anim_frame(a, 1), &frame3d_ptr[f1]);
    // The first animation has frames 0 and 1, so 2 is just past its end. Animation 4 fits the
    // capacity of 5 but was never added; such requests give a null pointer, whereas an unknown
    // name is fatal.
    EXPECT_EQ(find_anim_frame(a, 2), nullptr);
    EXPECT_EQ(find_anim_frame(a, -1), nullptr);
    EXPECT_EQ(find_anim_frame(4, 0), nullptr);
    EXPECT_EQ(find_anim_frame(-1, 0), nullptr);
}

TEST_F(AnimSys, TilesFlagLoadsNewTexturesAsTiles)
{
    c_animsys sys;
    EXPECT_EQ(sys.use_tiles(), 0);
    sys.init(2, 2, 2, 2);
    // The flag is set before any frame is added, because the loader is chosen when a new texture
    // is first needed.
    sys.set_flag(1);
    const int a = sys.add_anim("sign", 1);
    sys.add_frame(a, "sign.d3d", "sign.pcx", 32);
    EXPECT_EQ(g_loads.tiles, (std::vector<std::string>{"SIGN.PCX"}));
    EXPECT_TRUE(g_loads.textures.empty());
    EXPECT_EQ(sys.find_texture_index("Sign.pcx"), 300);
}

// With tiles on, the textures named to be kept whole (without regard to case) load on their
// own at their dimension; the others stay tiles.
TEST_F(AnimSys, TexturesKeptWholeLoadOnTheirOwnWhileTheOthersAreTiles)
{
    c_animsys sys;
    sys.init(4, 4, 4, 4);
    sys.set_flag(1);
    // The list is in upper case while the frame asks for font.pcx, which shows that the comparison
    // ignores case.
    sys.keep_whole({"FONT.PCX"});
    const int a = sys.add_anim("hud", 2);
    sys.add_frame(a, "digit.d3d", "font.pcx", -1);
    sys.add_frame(a, "sign.d3d", "sign.pcx", 32);
    EXPECT_EQ(g_loads.textures, (std::vector<std::string>{"FONT.PCX"}));
    EXPECT_EQ(g_loads.dimensions, (std::vector<int>{-1}));
    EXPECT_EQ(g_loads.tiles, (std::vector<std::string>{"SIGN.PCX"}));
    EXPECT_EQ(sys.find_texture_index("FONT.PCX"), 200);
}

TEST_F(AnimSys, LookupsIgnoreCaseAndUseOnlyTheNamesAdded)
{
    c_animsys sys;
    sys.init(4, 4, 8, 4);
    // 24 characters is the longest name accepted; the death test below shows 25 being refused.
    const std::string name24(24, 'x');
    sys.add_anim("first", 1);
    const int second = sys.add_anim(name24.c_str(), 1);
    // Texture numbers follow the order of loading, not of animations: t1.pcx is asked for first,
    // by the second animation, and so becomes 200, and T2.PCX becomes 201.
    sys.add_frame(second, "m.d3d", "t1.pcx", 0);
    sys.add_frame(0, "m.d3d", "T2.PCX", 0);
    EXPECT_EQ(sys.find_anim_name_index("FIRST"), 0);
    EXPECT_EQ(sys.find_anim_name_index(std::string(24, 'X').c_str()), second);
    EXPECT_EQ(sys.anim_names()[second].name, name24);
    EXPECT_TRUE(sys.has_anim("First"));
    // A prefix is no match, and neither is an empty name, even though two of the four name slots
    // are still unused.
    EXPECT_FALSE(sys.has_anim("firs"));
    EXPECT_FALSE(sys.has_anim(""));
    EXPECT_EQ(sys.find_texture_index("t2.pcx"), 201);
    EXPECT_EQ(sys.find_texture_index("T1.PCX"), 200);
}

TEST_F(AnimSys, ExitFreesFrameTablesAndTheListsAndLogsItsTrace)
{
    quor_detail::reset_debug_log_for_tests();
    testing::internal::CaptureStdout();
    LogDebug("start");
    set_debug_output(0, 1);
    {
        c_animsys sys;
        sys.init(2, 2, 4, 2);
        const int a = sys.add_anim("a", 3);
        sys.add_frame(a, "m.d3d", "t.pcx", 0);
        sys.exit();
        EXPECT_EQ(sys.initialised(), 0);
        EXPECT_TRUE(anims3d_ptr[a].frames.empty());
        EXPECT_FALSE(sys.has_anim("a"));
        EXPECT_EQ(sys.mesh_list().status(), 0);
        EXPECT_EQ(frame3d_ptr.status(), 1); // frames and animations keep their storage
        sys.exit();                         // a second exit only logs
        // Initialised again and left that way on purpose, so that the end of the block makes the
        // destructor do a real exit.
        sys.init(2, 2, 4, 2);               // and the system can be filled again
        EXPECT_EQ(sys.add_anim("b", 1), 0);
    } // the destructor exits the system still initialised
    set_debug_output(0, 0);
    testing::internal::GetCapturedStdout();

    // Read only after the block has closed, since the destructor's own exit line has to be in the
    // log for the count of three.
    const std::string log = testsupport::read_text("debug.txt");
    EXPECT_NE(log.find("init animsys: meshes 2, textures 2, frames 4, anims 2\n"), std::string::npos);
    EXPECT_NE(log.find("adding anim: a, frames 3\n  - anim index 0\n  - allocate memory for frame indices\n"
                       "  - add name to list\n"),
              std::string::npos);
    EXPECT_NE(log.find("adding frame: anim 0, mesh m.d3d, texture t.pcx\n get mesh index: m.d3d\n"
                       "  - not yet used: adding to list 0\n get texture index: t.pcx\n"
                       "  - not yet used: adding to list 0\n  - framelist: frame 0\n  - framelist: mesh       100\n"
                       "  - framelist: texture    200\n  - framelist: ld_mesh    0\n  - framelist: ld_texture 0\n"
                       "  - indexlist: index 0\n"),
              std::string::npos);
    // Exit of two animations, one used: a trace line before the loop, one per animation,
    // one before freeing the used one, one after the loop.
    const std::size_t at = log.find("Exit animsys\n");
    ASSERT_NE(at, std::string::npos);
    // Counting starts at the first exit and stops at the next T_ARRAY line, where the arrays begin
    // to log their release; traces of later exits are thus left out.
    std::size_t traces = 0;
    for (std::size_t p = log.find("] : \n", at); p != std::string::npos && p < log.find("T_ARRAY", at);
         p = log.find("] : \n", p + 1))
        ++traces;
    EXPECT_EQ(traces, 5u);
    // exit, the second exit and the destructor's.
    std::size_t exits = 0;
    for (std::size_t p = log.find("Exit animsys\n"); p != std::string::npos; p = log.find("Exit animsys\n", p + 1))
        ++exits;
    EXPECT_EQ(exits, 3u);
}

using AnimSysDeathTest = AnimSys;

// Each EXPECT_EXIT runs its statement in a child process, so a fatal call leaves this process's
// system as it was and the following checks build on the same state.
TEST_F(AnimSysDeathTest, MisuseAndUnknownNamesAreFatal)
{
    c_animsys fresh;
    EXPECT_EXIT(fresh.add_anim("a", 1), ::testing::ExitedWithCode(1),
                "Fout: Animsystem not initialised \\(.*animsys\\.cpp\\[[0-9]+\\]\\)");
    EXPECT_EXIT(fresh.add_frame(0, "m", "t", 0), ::testing::ExitedWithCode(1), "Fout: Animsystem not initialised");

    c_animsys sys;
    sys.init(4, 4, 8, 4);
    const int a = sys.add_anim("two", 2);
    // Two frames fill the table of an animation made for two; the third call is the one that must
    // fail. The message gives the highest index, not the count: 1 here, and -1 for the animation
    // made with none.
    sys.add_frame(a, "m.d3d", "t.pcx", 0);
    sys.add_frame(a, "m.d3d", "t.pcx", 0);
    EXPECT_EXIT(sys.add_frame(a, "m.d3d", "t.pcx", 0), ::testing::ExitedWithCode(1),
                "Fout: \\(.*animsys\\.cpp\\[[0-9]+\\]\\) no free index in index frame list for anim \\[0\\] max "
                "frames \\(1\\)");
    const int none = sys.add_anim("none", 0);
    EXPECT_EXIT(sys.add_frame(none, "m.d3d", "t.pcx", 0), ::testing::ExitedWithCode(1),
                "no free index in index frame list for anim \\[1\\] max frames \\(-1\\)");
    // Index 3 is within the capacity of 4, but only animations 0 and 1 exist at this point.
    EXPECT_EXIT(sys.add_frame(3, "m.d3d", "t.pcx", 0), ::testing::ExitedWithCode(1),
                "add_frame : anim 3 was not added");
    EXPECT_EXIT(sys.add_anim(std::string(25, 'n').c_str(), 1), ::testing::ExitedWithCode(1),
                "Fout: .*animsys\\.cpp\\[[0-9]+\\] anim name is to long max \\[25\\]");
    EXPECT_EXIT(sys.find_anim_name_index("missing"), ::testing::ExitedWithCode(1),
                "Fout: find_anim_name_index : anim <missing> not found\\.");
    EXPECT_FALSE(sys.has_anim("missing"));
    EXPECT_EXIT(sys.find_texture_index("nothing.pcx"), ::testing::ExitedWithCode(1),
                "Fout: find_texture_index : texture <nothing.pcx> not found\\.");
    // The table is reported for animation 2 because the refused 25-letter name took its slot, if
    // any, only in the child process.
    EXPECT_EXIT(sys.add_anim("overflow", -1), ::testing::ExitedWithCode(1),
                "not enough memory to allocated frame index table \\(anim 2\\)");
}
