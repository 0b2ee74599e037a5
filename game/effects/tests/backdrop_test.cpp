// The backdrop and the finish flag on the recording 3D device: the sky is centred on the
// active camera and scaled (10, 4, 10) every frame; the stage's FOG option decides, with
// the seeded rand, what init_bkg changes; the flag waves with a period of two seconds of
// frames and draws ten strips of 34 vertices in front of the camera once switched on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "dx3d/texture.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "effects_fixture.hpp"
#include "engine/camera.hpp"
#include "game/effects/backdrop.hpp"
#include "game/race/finish_flag_link.hpp"
#include "game/race/track_triggers.hpp"
#include "plat/rand.hpp"

namespace {

using gametest::EffectsCalls;

// Fixture for the backdrop and flag tests. The sky it builds is a single-frame animation named
// SKY, and the scene records just the draws that a test hands to it.
class BackdropCalls : public EffectsCalls {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the animations, the car and the camera used below
        // come from it.
        EffectsCalls::SetUp();
        // A sky of the car kit's meshes: the body box and its red picture.
        const int sky = m_anims.add_anim("SKY", 1);
        m_anims.add_frame(sky, "CARBODY.D3D", "CARRED.TGA", -1);
        m_Car = Car();
        Camera(Beside(m_Car, 0.0f, 30.0f, -60.0f), Beside(m_Car, 0.0f, 0.0f, 0.0f));
    }
    void TearDown() override
    {
        // The backdrop object, the flag hook and the stage options are globals that outlive a
        // test, so they go back to neutral before the base tears down.
        reset_backdrop_for_tests();
        set_finish_flag_hook(nullptr);
        g_RaceInfo.fog = 0;
        g_RaceInfo.filter = 0;
        EffectsCalls::TearDown();
    }
    // Runs one draw callback as a scene of its own. Clearing the recorder first means that the
    // draws and calls read afterwards belong to this scene alone; they stay readable until the
    // next clear.
    template <class F>
    void Scene(F draw)
    {
        m_Recorder->clear();
        m_Recorder->keep_draws = true;
        d3d_device.begin_scene();
        draw();
        d3d_device.end_scene();
        m_Recorder->keep_draws = false;
    }

    int m_Car = -1;
};

TEST_F(BackdropCalls, TheSkyIsCentredOnTheActiveCameraAndScaledEveryFrame)
{
    // -1 means that no backdrop object exists yet.
    EXPECT_EQ(backdrop_object(), -1);
    init_bkg();
    ASSERT_GE(backdrop_object(), 0);
    // The second place differs in every coordinate and in the sign of x, so a matrix kept from the
    // first frame would fail.
    for (const D3DVECTOR& at : {D3DVECTOR{10.0f, 20.0f, 30.0f}, D3DVECTOR{-500.0f, 7.5f, 1200.0f}}) {
        active_camera().m_position = at;
        Scene([] { draw_bkg(); });
        ASSERT_EQ(m_Recorder->draws.size(), 1u);
        const D3DMATRIX& w = m_Recorder->draws[0].world;
        // Row by row: the scale lies on the diagonal and the camera's place in the fourth row,
        // since vertices are row vectors here. The loop reads the matrix as 16 floats in a run
        // from _11.
        const float expected[16] = {10, 0, 0, 0, 0, 4, 0, 0, 0, 0, 10, 0, at.x, at.y, at.z, 1};
        const float* got = &w._11;
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(got[i], expected[i]) << "entry " << i;
        EXPECT_EQ(m_Recorder->draws[0].texture,
                  d3d_texture_handle(particle_animations().find_texture_index("CARRED.TGA")));
    }
    // In the untextured modes there is no backdrop.
    reset_backdrop_for_tests();
    // The reset just before cleared the first half's object, so the -1 below shows that init_bkg
    // added none in this mode.
    rceng_set_textured_objects(0);
    init_bkg();
    EXPECT_EQ(backdrop_object(), -1);
    Scene([] { draw_bkg(); });
    EXPECT_TRUE(m_Recorder->draws.empty());
    // The fixture's TearDown does not restore this switch, so the test does it itself.
    rceng_set_textured_objects(1);
}

TEST_F(BackdropCalls, TheStagesFogOptionAndTheRandDecideWhatTheBackdropSwitches)
{
    // Seeds whose first rand is odd and even.
    int odd = -1, even = -1;
    // Runs until both parities have turned up. A later seed replaces an earlier one of the same
    // parity: if 1 and 2 gave odd and 3 even, odd would end as 2 and even as 3.
    for (int seed = 1; odd < 0 || even < 0; ++seed) {
        plat::crt_srand(static_cast<unsigned>(seed));
        ((plat::crt_rand() & 1) != 0 ? odd : even) = seed;
    }
    // The last four columns are the expectations. An even rand switches nothing but is still
    // drawn; an odd one sets fog for FOG 1 and 2, while the copy blend, and filtering with FILTER
    // 2, come with FOG 1 alone.
    const struct {
        int fog, filter;
        bool odd_rand;
        bool fog_set, copy, filtered, rand_used;
    } cases[] = {
        {0, 2, true, false, false, false, false}, {1, 0, true, true, true, false, true},
        {1, 2, true, true, true, true, true},     {1, 2, false, false, false, false, true},
        {2, 2, true, true, false, false, true},   {2, 2, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        const std::string what =
            "FOG " + std::to_string(c.fog) + " FILTER " + std::to_string(c.filter) + (c.odd_rand ? " odd" : " even");
        reset_backdrop_for_tests();
        g_RaceInfo.fog = c.fog;
        g_RaceInfo.filter = c.filter;
        // Each case starts from the same blend, filter and fog state, so that a switch left by the
        // case before cannot pass for this one's.
        d3d_device.set_texture_blend(plat::D3DTBLEND_MODULATE);
        d3d_set_filter_mode(0);
        fog_off();
        const unsigned seed = static_cast<unsigned>(c.odd_rand ? odd : even);
        // Notes the seed's first two values, then seeds again. After init_bkg the next value tells
        // how many it drew: the first again means none, the second means one.
        plat::crt_srand(seed);
        const int first = plat::crt_rand();
        const int second = plat::crt_rand();
        plat::crt_srand(seed);
        // Cleared after the state was prepared, so the counts below cover init_bkg alone.
        m_Recorder->clear();
        init_bkg();
        EXPECT_EQ(m_Recorder->count("SetRenderState 28 1") > 0, c.fog_set) << what;
        EXPECT_EQ(m_Recorder->count("SetRenderState 21 7"), c.copy ? 1u : 0u) << what;
        EXPECT_EQ(d3d_device.filtering, c.filtered ? 1 : 0) << what;
        // The rand is drawn only when the stage asks for fog.
        EXPECT_EQ(plat::crt_rand(), c.rand_used ? second : first) << what;
    }
}

TEST_F(BackdropCalls, TheFlagWavesWithATwoSecondPeriodInFrontOfTheCamera)
{
    g_GfxOptions.finish_flag = 1;
    // Two seconds at 0.02 s a frame make the period of 100 frames expected below.
    g_timer.m_frame_time = 0.02f;
    init_finish_flag();
    EXPECT_EQ(finish_flag_state().period, 100);
    EXPECT_FALSE(finish_flag_state().on);
    // Off until the finish: nothing drawn.
    Scene([] { draw_finish_flag(); });
    EXPECT_TRUE(m_Recorder->draws.empty());

    // The race code reaches the flag through this hook, so it is installed before the race call
    // that switches the flag on.
    install_finish_flag_hook();
    race_set_finish_flag(true);
    ASSERT_TRUE(finish_flag_state().on);
    c_camera& cam = active_camera();
    const D3DVECTOR eye = cam.m_position;
    const std::uint32_t sfx = d3d_texture_handle(particle_animations().find_texture_index("S_SFX.PCX"));
    for (int frame = 0; frame < 3; ++frame) {
        // Read before the draw: a frame is drawn with the current counter, which then advances.
        EXPECT_EQ(finish_flag_state().counter, frame);
        Scene([] { draw_finish_flag(); });
        ASSERT_EQ(m_Recorder->draws.size(), static_cast<std::size_t>(kFlagStrips));
        for (int j = 0; j < kFlagStrips; ++j) {
            const plat::RecordedDraw& d = m_Recorder->draws[static_cast<std::size_t>(j)];
            EXPECT_EQ(d.prim, plat::D3DPT_TRIANGLESTRIP);
            ASSERT_EQ(d.vertices.size(), static_cast<std::size_t>(kFlagStripVertices));
            EXPECT_EQ(d.texture, sfx);
            EXPECT_TRUE(d.alpha_blend);
            EXPECT_EQ(d.src_blend, plat::D3DBLEND_SRCALPHA);
            EXPECT_EQ(d.dest_blend, plat::D3DBLEND_INVSRCALPHA);
            // The camera's place and axes form the world matrix, so the vertices below are in
            // camera space and the flag stays in view wherever the camera goes.
            EXPECT_EQ(d.world._41, eye.x);
            EXPECT_EQ(d.world._43, eye.z);
            EXPECT_EQ(d.world._31, cam.m_orientation._31) << "the camera's axes";
            for (int n = 0; n < kFlagStripVertices; ++n) {
                const plat::D3DLVERTEX& v = d.vertices[static_cast<std::size_t>(n)];
                // A strip zigzags between two rows: the pair n / 2 is the column and n % 2 picks
                // the upper or lower row index. Vertex 5 of strip 3 is column 2, row 4; strip 4
                // uses row 4 too, so neighbours join without a gap.
                const int i = n / 2, r = j + n % 2;
                // 40 of 1024 steps a frame, 64 a row and 128 a column.
                const double s = std::sin(2.0 * M_PI * ((64 * r + 128 * i + 40 * frame) % 1024) / 1024.0);
                // The wave swings one unit about a distance of 5, so z runs from 4 to 6.
                EXPECT_NEAR(v.z, s + 5.0, 1e-3) << frame << " " << j << " " << n;
                EXPECT_FLOAT_EQ(v.x, 0.625f * static_cast<float>(i) - 5.0f);
                EXPECT_FLOAT_EQ(v.y, 0.75f * static_cast<float>(r) - 3.75f);
                // Brightness falls as the wave moves away: a sine of -1 gives 256, clamped to 255,
                // 0 gives 192 and 1 gives 128. The check allows one step for rounding.
                const int shade = std::clamp(256 - static_cast<int>((static_cast<float>(s) + 1.0f) * 64.0f), 128, 255);
                EXPECT_NEAR(static_cast<int>(v.color & 0xFF), shade, 1) << frame << " " << j << " " << n;
                EXPECT_EQ(v.color >> 24, 0x64u);
                EXPECT_EQ((v.color >> 8) & 0xFF, v.color & 0xFF);
            }
        }
    }
    // Blending must be off again, or whatever is drawn next would be blended as well.
    EXPECT_FALSE(d3d_device.alpha_blending);
    // The period's last frame wraps the counter.
    for (int frame = 3; frame < 100; ++frame)
        Scene([] { draw_finish_flag(); });
    // Three draws above and 97 here make 100, so the counter has gone from 99 back to 0.
    EXPECT_EQ(finish_flag_state().counter, 0);
    // Switched off in GAME.INI: nothing.
    g_GfxOptions.finish_flag = 0;
    // The flag's own state is still on; the option alone stops the drawing.
    Scene([] { draw_finish_flag(); });
    EXPECT_TRUE(m_Recorder->draws.empty());
}

// set_finish_flag works out the period again from the current frame time. The counter survives
// only while it lies inside the new period: 60 fits in 80 but not in 40.
TEST_F(BackdropCalls, ASlowDownThatShortensThePeriodRestartsTheCounter)
{
    g_GfxOptions.finish_flag = 1;
    g_timer.m_frame_time = 0.02f;
    init_finish_flag();
    set_finish_flag(1);
    // 60 draws stay below the period of 100, so the counter does not wrap.
    for (int frame = 0; frame < 60; ++frame)
        Scene([] { draw_finish_flag(); });
    ASSERT_EQ(finish_flag_state().counter, 60);
    g_timer.m_frame_time = 0.025f; // 80 frames: the counter stays
    set_finish_flag(1);
    EXPECT_EQ(finish_flag_state().period, 80);
    EXPECT_EQ(finish_flag_state().counter, 60);
    g_timer.m_frame_time = 0.05f; // 40 frames: it starts again
    set_finish_flag(1);
    EXPECT_EQ(finish_flag_state().period, 40);
    EXPECT_EQ(finish_flag_state().counter, 0);
    // Filtering is off for the flag only.
    g_RaceInfo.filter = 2;
    // Filtering is on before the draw, so the flag has to switch it off and put it back. Scene
    // clears the recorder, so both changes counted below come from this one draw.
    d3d_set_filter_mode(1);
    Scene([] { draw_finish_flag(); });
    EXPECT_EQ(d3d_device.filtering, 1);
    EXPECT_GE(m_Recorder->count("SetRenderState 17"), 2u) << "off and on again";
}

} // namespace
