// The cloud puffs and the spark pool: the set-up's blend check that switches the clouds
// off, a puff's growth, fade and end, the farthest-first order, the drift that dies out,
// on the recording device; an activated puff lighting the road behind it in a GL frame;
// the spark pool's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects_fixture.hpp"
#include "game/effects/clouds.hpp"
#include "game/race/race_load.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

using gametest::EffectsCalls;
using gametest::EffectsFrame;

// Returns the whole log, or an empty string when the file does not exist, which the test reads as
// no message.
std::string CloudsLog()
{
    std::ifstream in("debug.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The set-up's state for each test: clouds on, blending on, a device with both factors.
template <class Base>
class CloudsOn : public Base {
protected:
    // Prepares the globals that init_clouds reads and then calls it. The base is a template
    // parameter, so its members are reached through this-> or Base::.
    void SetUp() override
    {
        Base::SetUp();
        // The device's blend abilities are globals, kept here so that TearDown can put them back.
        m_SrcCaps = g_SrcBlendCaps;
        m_DestCaps = g_DestBlendCaps;
        g_SrcBlendCaps = plat::D3DPBLENDCAPS_SRCALPHA;
        g_DestBlendCaps = plat::D3DPBLENDCAPS_ONE;
        g_GfxOptions.clouds = 1;
        g_GfxOptions.alpha_blending = 1;
        m_Car = this->Car();
        this->Camera(this->Beside(m_Car, 0.0f, 8.0f, -30.0f), this->Beside(m_Car, 0.0f, 0.0f, 20.0f));
        // Comes last because init_clouds judges the abilities and options set above and may clear
        // the clouds option.
        init_clouds();
    }
    void TearDown() override
    {
        g_SrcBlendCaps = m_SrcCaps;
        g_DestBlendCaps = m_DestCaps;
        // The pool is shared between tests; a puff left active would be drawn in the next one.
        for (CloudPuff& p : cloud_puffs())
            p.active = 0;
        Base::TearDown();
    }
    // Puff n, alive for `life` frames at a world point, its size and drift.
    static CloudPuff& Puff(int n, const D3DVECTOR& at, int life, float size = 3.0f, D3DVECTOR velocity = {})
    {
        // The result refers to the pool's own record, so a test can watch how drawing changes it.
        // Whatever the slot held before is overwritten.
        CloudPuff& p = cloud_puffs()[static_cast<std::size_t>(n)];
        // The whole matrix is copied first; the three lines after it then replace the translation
        // with the puff's place.
        p.matrix = active_camera().m_orientation;
        p.matrix._41 = at.x;
        p.matrix._42 = at.y;
        p.matrix._43 = at.z;
        p.life = life;
        p.age = 0;
        p.width = p.height = size;
        p.velocity = velocity;
        // The top byte, 0x80, is the alpha of 128 from which the fade counts down.
        p.vertices[0].color = 0x80A0A0C8u; // a fresh puff's centre
        p.active = 1;
        return p;
    }
    // One frame of the clouds alone; the recorded draws.
    std::vector<plat::RecordedDraw> DrawClouds()
    {
        // Each call also ages the active puffs by one frame, so calling it repeatedly plays their
        // life. The draws are returned as a copy, which the next clear does not touch.
        this->m_Recorder->clear();
        this->m_Recorder->keep_draws = true;
        d3d_device.begin_scene();
        draw_clouds();
        d3d_device.end_scene();
        this->m_Recorder->keep_draws = false;
        return this->m_Recorder->draws;
    }

    int m_Car = -1;
    std::uint32_t m_SrcCaps = 0, m_DestCaps = 0;
};

using Clouds = CloudsOn<EffectsCalls>;
using CloudFrames = CloudsOn<EffectsFrame>;

// Both blend factors and the blending option are needed, and lacking one of them is enough to
// switch the clouds off. Palette mode skips the check, so its case passes with no abilities and no
// blending.
TEST_F(Clouds, WithoutTheBlendFactorsTheCloudsGoOff)
{
    const struct {
        const char* what;
        std::uint32_t src, dest;
        int alpha_blending;
        bool palette;
        bool on;
    } cases[] = {
        {"both factors", plat::D3DPBLENDCAPS_SRCALPHA, plat::D3DPBLENDCAPS_ONE, 1, false, true},
        {"no source alpha", plat::D3DPBLENDCAPS_ONE, plat::D3DPBLENDCAPS_ONE, 1, false, false},
        {"no destination one", plat::D3DPBLENDCAPS_SRCALPHA, plat::D3DPBLENDCAPS_SRCALPHA, 1, false, false},
        {"blending switched off", plat::D3DPBLENDCAPS_SRCALPHA, plat::D3DPBLENDCAPS_ONE, 0, false, false},
        {"a palette mode asks nothing", 0, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        // The old log is removed and the logger reset, so that a message from an earlier case
        // cannot be found in this one.
        std::filesystem::remove("debug.txt");
        quor_detail::reset_debug_log_for_tests();
        set_debug_output(0, 1);
        g_SrcBlendCaps = c.src;
        g_DestBlendCaps = c.dest;
        g_GfxOptions.alpha_blending = c.alpha_blending;
        // Set again for each case, because a case that fails the check leaves the option at 0.
        g_GfxOptions.clouds = 1;
        g_PaletteMode = c.palette;
        init_clouds();
        // Palette mode is wanted for the set-up only and is off again before anything is drawn.
        g_PaletteMode = false;
        set_debug_output(0, 0);
        EXPECT_EQ(g_GfxOptions.clouds, c.on ? 1 : 0) << c.what;
        // The message has to appear exactly when the clouds were switched off.
        EXPECT_EQ(CloudsLog().find("Clouds disabled: Hardware doesn't support used alpha modes") != std::string::npos,
                  !c.on)
            << c.what;
        if (!c.on) {
            // With a live puff in the pool, an empty result comes from the option and not from an
            // empty pool.
            Puff(0, Beside(m_Car, 0.0f, 2.0f, 10.0f), 33);
            EXPECT_TRUE(DrawClouds().empty()) << c.what;
            cloud_puffs()[0].active = 0;
        }
    }
}

// The fade step is the whole-number division 128 / 33 = 3. At frame 33 the centre's alpha is 128 -
// 99 = 29 and the size 36, so it is the life that ends the puff, not the alpha.
TEST_F(Clouds, APuffOfLife33GrowsByOneAndFadesByThreeAFrameUntilItEnds)
{
    Puff(5, Beside(m_Car, 0.0f, 2.0f, 10.0f), 33, 3.0f);
    for (int frame = 1; frame <= 33; ++frame) {
        const std::vector<plat::RecordedDraw> draws = DrawClouds();
        // Frame 33 is still drawn; the puff becomes inactive during that draw.
        ASSERT_EQ(draws.size(), 1u) << frame;
        const plat::RecordedDraw& d = draws[0];
        EXPECT_EQ(d.prim, plat::D3DPT_TRIANGLEFAN);
        EXPECT_TRUE(d.alpha_blend);
        EXPECT_EQ(d.src_blend, plat::D3DBLEND_SRCALPHA);
        EXPECT_EQ(d.dest_blend, plat::D3DBLEND_ONE);
        // The centre, four corners and the first corner again, which closes the fan.
        ASSERT_EQ(d.vertices.size(), 6u);
        // The puff grows before it is drawn: size 3 shows as 4 in the first frame, a half width of
        // 2.
        const float half = (3.0f + static_cast<float>(frame)) / 2.0f;
        EXPECT_NEAR(d.vertices[3].x, half, 1e-3f) << frame;
        EXPECT_NEAR(d.vertices[3].y, half, 1e-3f) << frame;
        EXPECT_NEAR(d.vertices[1].x, -half, 1e-3f) << frame;
        EXPECT_EQ(d.vertices[5].x, d.vertices[1].x);
        EXPECT_EQ(d.vertices[0].color >> 24, static_cast<std::uint32_t>(128 - 3 * frame)) << frame;
        // The corners keep their colour and low alpha throughout; only the centre fades.
        EXPECT_EQ(d.vertices[1].color, 0x10646464u);
    }
    EXPECT_EQ(cloud_puffs()[5].active, 0);
    EXPECT_TRUE(DrawClouds().empty());
}

TEST_F(Clouds, TheCentreFadesByAtLeastOneAndEndsAtNothing)
{
    // Life 1000: 128 / 1000 is 0, so a step of 1; life 2: 64, nothing after two frames.
    const struct {
        int life, frames;
        std::uint32_t alpha;
    } cases[] = {{1000, 1, 127}, {1000, 5, 123}, {2, 1, 64}, {2, 2, 0}, {1, 1, 0}};
    for (const auto& c : cases) {
        Puff(0, Beside(m_Car, 0.0f, 2.0f, 10.0f), c.life);
        std::uint32_t alpha = 0;
        for (int i = 0; i < c.frames; ++i) {
            const auto draws = DrawClouds();
            // A puff whose alpha reaches 0 is still drawn in that frame, as the last two cases
            // show.
            ASSERT_EQ(draws.size(), 1u);
            alpha = draws[0].vertices[0].color >> 24;
            // The fade takes only from the alpha byte; the colour below it stays the same.
            EXPECT_EQ(draws[0].vertices[0].color & 0xFFFFFFu, 0xA0A0C8u);
        }
        EXPECT_EQ(alpha, c.alpha) << c.life << " " << c.frames;
        cloud_puffs()[0].active = 0;
    }
}

// The camera stands behind the car at -30 and looks ahead, so a larger z is farther away. For
// equal distances the lower pool index goes first, here 12 before 60, although 60 was set up
// earlier.
TEST_F(Clouds, ThePuffsDrawFarthestFirstTiesInTheirOrder)
{
    // Puffs 12 and 60 share a place; their sizes tell them apart.
    const struct {
        int puff;
        float z, size;
    } puffs[] = {{3, 10.0f, 1.0f}, {60, 40.0f, 5.0f}, {7, 25.0f, 1.0f}, {12, 40.0f, 3.0f}, {0, 5.0f, 1.0f}};
    for (const auto& p : puffs)
        Puff(p.puff, Beside(m_Car, 0.0f, 2.0f, p.z), 33, p.size);
    const auto draws = DrawClouds();
    ASSERT_EQ(draws.size(), 5u);
    const float order[][2] = {{40.0f, 3.0f}, {40.0f, 5.0f}, {25.0f, 1.0f}, {10.0f, 1.0f}, {5.0f, 1.0f}};
    for (std::size_t i = 0; i < 5; ++i) {
        const D3DVECTOR p = Beside(m_Car, 0.0f, 2.0f, order[i][0]);
        EXPECT_NEAR(draws[i].world._41, p.x, 1e-3f) << i;
        EXPECT_NEAR(draws[i].world._43, p.z, 1e-3f) << i;
        // One frame of growth is included: size 3 gives a half width of 2 and size 5 gives 3,
        // which tells the tied puffs apart.
        EXPECT_NEAR(draws[i].vertices[3].x, (order[i][1] + 1.0f) / 2.0f, 1e-4f) << i;
    }
    // Each puff's draw faces the camera: the camera's orientation with the puff's place.
    const D3DMATRIX& cam = active_camera().m_orientation;
    EXPECT_FLOAT_EQ(draws[2].world._11, cam._11);
    EXPECT_FLOAT_EQ(draws[2].world._33, cam._33);
}

// The expected move is ten times the frame time, and the share of velocity kept is fifteen times
// it, held at 0.99. At 0.02 s a velocity of 2 moves the puff 0.4 in the first frame and is 2 *
// 0.027 = 0.054 after three.
TEST_F(Clouds, TheDriftDiesOutFasterAtHighFrameRates)
{
    const struct {
        float frame_time;
        int frames;
        float moved; // of the first frame's displacement, in units of the velocity
        float left;  // share of the velocity left after the frames
    } cases[] = {
        {0.01f, 3, 0.1f, 0.15f * 0.15f * 0.15f},
        {0.02f, 3, 0.2f, 0.3f * 0.3f * 0.3f},
        {0.1f, 3, 1.0f, 0.99f * 0.99f * 0.99f},
    };
    for (const auto& c : cases) {
        g_timer.m_frame_time = c.frame_time;
        const D3DVECTOR at = Beside(m_Car, 0.0f, 2.0f, 10.0f);
        // A life of 100 outlasts the three frames, so the puff does not end while its drift is
        // measured.
        CloudPuff& p = Puff(1, at, 100, 3.0f, {0.0f, 2.0f, 0.0f});
        DrawClouds();
        // The first frame moves by the full starting velocity, so the damping has to come after
        // the move.
        EXPECT_NEAR(p.matrix._42 - at.y, 2.0f * c.moved, 1e-4f) << c.frame_time;
        for (int i = 1; i < c.frames; ++i)
            DrawClouds();
        EXPECT_NEAR(p.velocity.y, 2.0f * c.left, 1e-4f) << c.frame_time;
        p.active = 0;
    }
}

TEST_F(CloudFrames, APuffAddsItsLightToTheRoadBehindIt)
{
    Camera(Beside(m_Car, 0.0f, 60.0f, -90.0f), Beside(m_Car, 0.0f, 0.0f, -30.0f));
    // The picture without the puff, copied before the puff is switched on. The camera must not
    // move after this, or the two pictures could not be compared pixel by pixel.
    const std::vector<std::uint32_t> without = m_Pixels;
    const D3DVECTOR at = Beside(m_Car, 0.0f, 3.0f, -30.0f);
    Puff(0, at, 33, 20.0f);
    Frame();
    SaveBmp("cloud_puff.bmp");
    int x = 0, y = 0;
    // Finds the pixel where the puff's centre lands; the same x and y then index both pictures,
    // which are stored row by row.
    Project(at, x, y);
    ASSERT_GT(x, 0);
    ASSERT_GT(y, 0);
    // The puff's centre is brighter in every channel; nothing is darker anywhere.
    const std::uint32_t before = without[static_cast<std::size_t>(y * kWidth + x)];
    const std::uint32_t after = Pixel(x, y);
    for (int shift : {0, 8, 16})
        EXPECT_GT((after >> shift) & 0xFF, (before >> shift) & 0xFF) << shift;
    // With a destination factor of one, blending can only add light. One level a channel is
    // allowed for rounding: 100 turning into 99 passes, 98 counts as darker.
    int darker = 0;
    for (std::size_t i = 0; i < m_Pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (((m_Pixels[i] >> shift) & 0xFF) + 1 < ((without[i] >> shift) & 0xFF))
                ++darker;
    EXPECT_EQ(darker, 0);
}

TEST_F(Clouds, TheSparkPoolHoldsAHundredInactiveTwoSidedSparks)
{
    init_sparks();
    ASSERT_EQ(spark_pool().size(), 100u);
    for (const Spark& s : spark_pool()) {
        EXPECT_EQ(s.active, 0);
        // One triangle, then the same three corners the other way round.
        for (std::size_t v = 0; v < 3; ++v) {
            // Corners 3, 4 and 5 repeat 2, 1 and 0. With both windings present, one of the two
            // triangles faces the viewer from either side, even when back faces are culled.
            EXPECT_EQ(s.vertices[v].x, s.vertices[5 - v].x);
            EXPECT_EQ(s.vertices[v].y, s.vertices[5 - v].y);
            EXPECT_EQ(s.vertices[v].color, 0x00FFFFFFu);
        }
    }
    // The last record of the pool, which shows that the set-up reaches its end.
    const Spark& s = spark_pool()[99];
    EXPECT_FLOAT_EQ(s.vertices[0].x, -0.225f);
    EXPECT_FLOAT_EQ(s.vertices[1].y, 0.225f);
    EXPECT_FLOAT_EQ(s.vertices[2].tu, 0.99186f);
}

} // namespace
