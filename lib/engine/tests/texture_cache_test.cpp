// The texture cache on the recording backend: members of a pipeline share its video
// texture, a selection copies a picture only when another one is there, refusals change
// nothing, and every device texture is released exactly once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/texture_cache.hpp"
#include "stage.hpp"

namespace {

// Replays the recorded calls as the device numbers its textures (the lowest free number)
// and returns what went wrong: a texture released while not alive, or still alive at the end.
std::vector<std::string> texture_lifetime_faults(const std::vector<std::string>& calls)
{
    std::set<int> alive;
    std::vector<std::string> faults;
    for (const std::string& c : calls) {
        if (c.rfind("CreateTexture ", 0) == 0) {
            int id = 0;
            while (alive.count(id) != 0)
                ++id;
            alive.insert(id);
        } else if (c.rfind("ReleaseTexture ", 0) == 0) {
            const int id = std::stoi(c.substr(15));
            if (alive.erase(id) == 0)
                faults.push_back("released while not alive: " + std::to_string(id));
        }
    }
    for (int id : alive)
        faults.push_back("never released: " + std::to_string(id));
    return faults;
}

std::string load_call(const c_texture& into, const c_texture& from)
{
    return "LoadTexture " + std::to_string(into.video_texture) + " " + std::to_string(from.memory_texture);
}

class TextureCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_texture_cache_for_tests();
        d3d_device.minimum_texture_size = 16; // the 32 x 32 level of mip96 loads
    }
    void TearDown() override { reset_texture_cache_for_tests(); }
    dx3d_test::Stage m_stage;
};

TEST_F(TextureCache, MembersShareTheVideoTextureAndReloadOnlyOnChange)
{
    const int base = d3d_add_texture("tex64", -1);
    const int member = d3d_add_texture_mode4("keyed", -1);
    const int small = d3d_add_texture_mode4("mip96", 32);
    const int outside = d3d_add_texture("tex64", -1);
    c_texture& b = *d3d_get_texture(base);
    c_texture& m = *d3d_get_texture(member);
    ASSERT_EQ(m.handle, 0u) << "memory only: nothing to draw with yet";

    EXPECT_FALSE(texture_cache_add_to_pipeline(0, member));
    EXPECT_EQ(m.handle, 0u);
    EXPECT_EQ(m.video_texture, -1);
    EXPECT_NE(m_stage.log().find("Texture cache not yet filled while adding\n"), std::string::npos);

    EXPECT_EQ(texture_cache_get_flag(0), 0);
    texture_cache_fill_pipeline(0, base);
    EXPECT_EQ(texture_cache_get_flag(0), 1);
    EXPECT_EQ(texture_cache_get_flag(1), 0);
    EXPECT_EQ(b.load_mode, 4);

    EXPECT_FALSE(texture_cache_add_to_pipeline(0, small));
    EXPECT_EQ(d3d_get_texture(small)->handle, 0u);
    EXPECT_NE(m_stage.log().find("Texture cache width (32) not equal to texture width (64)\n"), std::string::npos);

    EXPECT_TRUE(texture_cache_add_to_pipeline(0, member));
    EXPECT_EQ(m.handle, b.handle);
    EXPECT_EQ(m.video_texture, b.video_texture);

    // Each selection and the copy it makes (none: "").
    struct Step {
        const char* what;
        int texture;
        bool reset_first;
        std::string load;
    };
    const Step steps[] = {
        {"the base is there since the fill", base, false, ""},
        {"a member", member, false, load_call(b, m)},
        {"the same member again", member, false, ""},
        {"back to the base", base, false, load_call(b, b)},
        {"a texture of no pipeline", outside, false, ""},
        {"a refused texture", small, false, ""},
        {"no texture", -1, false, ""},
        {"the base again after a reset", base, true, load_call(b, b)},
        {"then the base once more", base, false, ""},
    };
    for (const Step& s : steps) {
        if (s.reset_first)
            texture_cache_reset();
        m_stage.rec->clear();
        texture_cache_select(s.texture);
        const std::vector<std::string> want =
            s.load.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.load};
        EXPECT_EQ(m_stage.rec->calls_starting("LoadTexture"), want) << s.what;
    }
    // The shared video texture now holds the base's picture, drawn through both handles.
    EXPECT_EQ(g_texture_cache[0].m_current, base);
}

TEST_F(TextureCache, ALostSharedTextureIsRestoredOnceAndReloadedOnTheNextSelection)
{
    const int base = d3d_add_texture("tex64", -1);
    const int member = d3d_add_texture_mode4("keyed", -1);
    texture_cache_fill_pipeline(0, base);
    ASSERT_TRUE(texture_cache_add_to_pipeline(0, member));
    texture_cache_select(member);
    const c_texture& b = *d3d_get_texture(base);
    const c_texture& m = *d3d_get_texture(member);

    // What the window pump does after a wait: restore every texture, then reset the cache.
    m_stage.rec->lose_surfaces();
    m_stage.rec->clear();
    d3d_restore_textures();
    texture_cache_reset();
    EXPECT_EQ(m_stage.rec->calls,
              (std::vector<std::string>{"RestoreTexture " + std::to_string(b.video_texture), load_call(b, b)}))
        << "one restore for the shared texture, refilled with its first holder's picture";
    m_stage.rec->clear();
    texture_cache_select(member);
    texture_cache_select(member);
    EXPECT_EQ(m_stage.rec->calls_starting("LoadTexture"), std::vector<std::string>{load_call(b, m)});
}

TEST_F(TextureCache, APictureWithFewerLevelsThanThePipelineIsRefused)
{
    d3d_device.mipmapping = 1;
    const int base = d3d_add_texture("mip96", 64); // 64, 32 and 16: three levels
    const int flat = d3d_add_texture_mode4("tex64", -1);
    ASSERT_EQ(d3d_get_texture(base)->memory_surface.size(), 3u);
    texture_cache_fill_pipeline(1, base);
    // Its one level could not fill the shared texture's three: refused, never drawn wrong.
    EXPECT_FALSE(texture_cache_add_to_pipeline(1, flat));
    EXPECT_EQ(d3d_get_texture(flat)->handle, 0u);
    m_stage.rec->clear();
    texture_cache_select(flat);
    EXPECT_EQ(m_stage.rec->count("LoadTexture"), 0u);
    // More levels than the pipeline's are fine: the shared texture takes the top ones.
    const int deep = d3d_add_texture_mode4("mip96", 64);
    EXPECT_TRUE(texture_cache_add_to_pipeline(1, deep));
    texture_cache_select(deep);
    EXPECT_EQ(m_stage.rec->count("LoadTexture"), 1u);
    d3d_device.mipmapping = 0;
}

TEST_F(TextureCache, EveryDeviceTextureIsReleasedOnceAtExit)
{
    struct Case {
        const char* what;
        bool hardware;
    };
    for (const Case c : {Case{"video textures", true}, Case{"without hardware", false}}) {
        SCOPED_TRACE(c.what);
        exit_d3dlib();
        reset_texture_cache_for_tests();
        m_stage.rec->offer_hal = c.hardware;
        m_stage.rec->clear();
        init_d3dlib(1, 10, 10, 4096);
        d3d_device.minimum_texture_size = 16;
        d3d_init_textures(20);
        // Both pipelines with members; a member that had a video texture of its own gives
        // it up; a refused texture keeps its own.
        const int base0 = d3d_add_texture("tex64", -1);
        const int base1 = d3d_add_texture("keyed", -1);
        texture_cache_fill_pipeline(0, base0);
        texture_cache_fill_pipeline(1, base1);
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(texture_cache_add_to_pipeline(k % 2, d3d_add_texture_mode4("keyed", -1)));
        const int full = d3d_add_texture("tex64", -1);
        EXPECT_EQ(m_stage.rec->count("ReleaseTexture"), 0u);
        EXPECT_TRUE(texture_cache_add_to_pipeline(0, full));
        EXPECT_EQ(m_stage.rec->count("ReleaseTexture"), c.hardware ? 1u : 0u) << "its own video texture";
        EXPECT_FALSE(texture_cache_add_to_pipeline(1, d3d_add_texture("mip96", 32)));
        texture_cache_select(base1 + 1);
        // The first holder of a shared texture goes first: the others still draw with it.
        const std::size_t before = m_stage.rec->count("ReleaseTexture");
        d3d_get_texture(base0)->release();
        EXPECT_EQ(m_stage.rec->count("ReleaseTexture") - before, c.hardware ? 1u : 0u)
            << "only the base's memory texture";
        exit_d3dlib();
        EXPECT_EQ(texture_lifetime_faults(m_stage.rec->calls), std::vector<std::string>{});
        EXPECT_GE(m_stage.rec->count("ReleaseTexture"), 7u);
    }
    m_stage.rec->offer_hal = true;
    init_d3dlib(1, 10, 10, 4096);
}

} // namespace
