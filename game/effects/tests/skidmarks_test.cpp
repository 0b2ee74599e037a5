// The skid marks' pool on the recording 3D device: marks darken with the skid level, a
// strip stops at 98 vertices, an exhausted pool leaves nothing until a strip ages out, a
// wheel that lands again continues its strip, marks fade to nothing at the end of their
// life when fading is on, and a still car lays no pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dx3d/texture.hpp"
#include "effects_fixture.hpp"
#include "engine/obj_main.hpp"
#include "game/effects/skidmarks.hpp"
#include "physics/vehicle.hpp"

namespace {

using gametest::EffectsCalls;

// Drives the marks of one car by hand: the fixture gives it speed and skidding wheels, Skid lays
// pairs of vertices without drawing, and Draw records one frame and ages the strips by one. The
// tests count on that split, since a strip's length goes by skid calls and its age by draws.
// Results are read from the shared strip pool and from the table that gives a wheel its strip, so
// init_skidmarks has to run before a test, or a loop pass that needs an empty pool, starts laying.
class SkidCalls : public EffectsCalls {
protected:
    void SetUp() override
    {
        EffectsCalls::SetUp();
        g_GfxOptions.skidmarks = 1;
        g_GfxOptions.fade_skmarks = 1;
        m_Car = Car();
        Camera(Beside(m_Car, 0.0f, 30.0f, -60.0f), Beside(m_Car, 0.0f, 0.0f, 0.0f));
        init_skidmarks();
        // A car at rest lays no pairs, so it needs a speed before the first skid.
        main_objects[m_Car].m_velocity = {0.0f, 0.0f, 20.0f};
        Flags({1, 1, 1, 1});
    }
    // Sets per wheel whether it may leave marks; 0 stands for a wheel in the air. The flags hold
    // until the next call, so a test that lifts a wheel has to set it down again.
    void Flags(std::array<int, 4> f)
    {
        auto* v = dynamic_cast<VehicleObject*>(main_objects[m_Car].m_physics);
        for (int k = 0; k < 4; ++k)
            v->wheel_skid_flags[k] = static_cast<std::uint8_t>(f[static_cast<std::size_t>(k)]);
    }
    // Frames of one level.
    void Skid(int level, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            handle_skidmarks(m_Car, level);
    }
    // Counts the whole pool, so strips that a wheel has let go of but that have not aged out are
    // in the number.
    int Active() const
    {
        return static_cast<int>(std::count_if(skid_strips().begin(), skid_strips().end(),
                                              [](const SkidStrip& s) { return s.active != 0; }));
    }
    const SkidStrip& Strip(int wheel) const
    {
        // The wheel must hold a strip: without one its slot is -1, which is no valid index.
        return skid_strips()[static_cast<std::size_t>(skid_wheel_slots()[static_cast<std::size_t>(wheel)])];
    }
    void Draw()
    {
        // Without the clear, the draws of earlier frames would add to the number the tests check.
        m_Recorder->clear();
        m_Recorder->keep_draws = true;
        d3d_device.begin_scene();
        draw_skidmarks();
        d3d_device.end_scene();
        m_Recorder->keep_draws = false;
    }

    int m_Car = -1;
};

TEST_F(SkidCalls, TheLevelSetsTheMarksAlphaAndBelowFiveNothingStarts)
{
    // The alpha follows 300 - 20 * level, held at 0: level 5 gives 200, level 14 gives 20, and
    // level 40 gives 0 rather than -500.
    const struct {
        int level;
        int strips;
        std::uint32_t alpha;
    } cases[] = {{4, 0, 0}, {5, 4, 200}, {6, 4, 180}, {10, 4, 100}, {14, 4, 20}, {15, 4, 0}, {40, 4, 0}};
    for (const auto& c : cases) {
        // Empties the pool, or the strips of the previous level would be counted too.
        init_skidmarks();
        Skid(c.level, 2);
        EXPECT_EQ(Active(), c.strips) << c.level;
        if (c.strips == 0)
            continue;
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(Strip(k).count, 4) << c.level;
            for (int i = 0; i < 4; ++i) {
                const plat::D3DLVERTEX& v = Strip(k).vertices[static_cast<std::size_t>(i)];
                EXPECT_EQ(v.color, c.alpha << 24 | 0x404040u) << c.level;
                // Even and odd vertices are the two sides of the mark, so u runs across it while v
                // stays the same along the strip.
                EXPECT_FLOAT_EQ(v.tu, i % 2 == 0 ? 0.453125f : 0.539063f);
                EXPECT_FLOAT_EQ(v.tv, 0.15625f);
            }
        }
    }
}

TEST_F(SkidCalls, AStripGrowsAPairAFrameUpTo98VerticesAndIsDrawnAsOneStrip)
{
    // 60 frames would make 120 vertices. The strip is full after 49, and the wheel takes no second
    // one, so four stay active.
    Skid(10, 60);
    ASSERT_EQ(Active(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Strip(k).count, 98) << k;
    Draw();
    ASSERT_EQ(m_Recorder->draws.size(), 4u);
    const std::uint32_t sfx = d3d_texture_handle(particle_animations().find_texture_index("S_SFX.PCX"));
    for (const plat::RecordedDraw& d : m_Recorder->draws) {
        EXPECT_EQ(d.prim, plat::D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(d.vertices.size(), 98u);
        EXPECT_EQ(d.texture, sfx);
        EXPECT_TRUE(d.alpha_blend);
        // A high alpha lets the road through.
        EXPECT_EQ(d.src_blend, plat::D3DBLEND_INVSRCALPHA);
        EXPECT_EQ(d.dest_blend, plat::D3DBLEND_SRCALPHA);
        // The vertices already hold world coordinates, so a shift or scale left in the world
        // matrix would misplace the marks.
        EXPECT_EQ(d.world._41, 0.0f);
        EXPECT_EQ(d.world._11, 1.0f);
    }
    // The pairs lie across each wheel's track, 4 apart, at the wheel's place in the world.
    const auto* v = dynamic_cast<VehicleObject*>(main_objects[m_Car].m_physics);
    for (int k = 0; k < 4; ++k) {
        const plat::D3DLVERTEX& a = Strip(k).vertices[0];
        const plat::D3DLVERTEX& b = Strip(k).vertices[1];
        EXPECT_NEAR(std::hypot(a.x - b.x, a.z - b.z), 4.0f, 1e-3f);
        const D3DVECTOR w = v->GetWheelOffset(k);
        // The middle of a pair lies 2 below the wheel's lowest point: the wheel's height, less its
        // radius, less 2.
        const D3DVECTOR at = Beside(m_Car, w.x, w.y - v->GetWheelRadius(k) - 2.0f, w.z);
        EXPECT_NEAR((a.x + b.x) / 2, at.x, 1e-3f) << k;
        EXPECT_NEAR((a.y + b.y) / 2, at.y, 1e-3f) << k;
        EXPECT_NEAR((a.z + b.z) / 2, at.z, 1e-3f) << k;
    }
}

TEST_F(SkidCalls, AFullPoolLeavesNoNewMarksUntilAStripAgesOut)
{
    g_timer.m_frame_time = 0.1f; // strips live 200 frames
    // Thirteen short skids a frame apart: the last finds two strips for four wheels.
    for (int skid = 0; skid < 13; ++skid) {
        Skid(10);
        // Level 0 ends the skid, so the wheels let go and the next skid takes new strips instead
        // of growing these.
        Skid(0);
        Draw();
    }
    // Twelve skids of four wheels take 48 strips and the thirteenth the last two, which makes a
    // pool of 50.
    EXPECT_EQ(Active(), kSkidStrips);
    Skid(10, 3);
    EXPECT_EQ(Active(), kSkidStrips);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(skid_wheel_slots()[static_cast<std::size_t>(k)], -1);
    // The first skid's strips age out at their 200th frame.
    for (int frame = 13; frame < 199; ++frame)
        Draw();
    // The 13 draws of the skids and these 186 make 199 for the first four strips. The second
    // skid's are a frame younger, so the next draw frees four and no more.
    EXPECT_EQ(Active(), kSkidStrips);
    Draw();
    EXPECT_EQ(Active(), kSkidStrips - 4);
    Skid(10);
    EXPECT_EQ(Active(), kSkidStrips) << "the skid that goes on now finds free strips";
}

TEST_F(SkidCalls, AWheelThatLandsAgainContinuesItsStripAndAStillCarLaysNothing)
{
    Skid(10, 3);
    // Remembered by index, so the strip can be read while its wheel is in the air and compared
    // with the slot after the landing.
    const int strip = skid_wheel_slots()[0];
    Flags({0, 1, 1, 1});
    Skid(10, 5);
    EXPECT_EQ(skid_strips()[static_cast<std::size_t>(strip)].count, 6) << "no pairs in the air";
    EXPECT_EQ(Strip(1).count, 16);
    Flags({1, 1, 1, 1});
    Skid(10, 2);
    EXPECT_EQ(skid_wheel_slots()[0], strip);
    // Three pairs before the lift and two after it; the five frames in the air used up no
    // vertices.
    EXPECT_EQ(skid_strips()[static_cast<std::size_t>(strip)].count, 10);
    EXPECT_EQ(Active(), 4);

    init_skidmarks();
    main_objects[m_Car].m_velocity = {0.0f, 0.0f, 0.0f};
    Skid(10, 3);
    EXPECT_EQ(Active(), 0);
    main_objects[m_Car].m_velocity = {0.0f, 0.0f, 5.0f};
    Skid(10, 2);
    EXPECT_EQ(Active(), 4) << "marks once the car moves";
    // The frames at rest left nothing behind: two moving frames give two pairs.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Strip(k).count, 4);
}

TEST_F(SkidCalls, FadingReachesFullTransparencyAtTheEndOfLifeAndWithoutItTheAlphaStays)
{
    g_timer.m_frame_time = 0.1f; // 200 frames
    for (const int fade : {0, 1}) {
        g_GfxOptions.fade_skmarks = fade;
        init_skidmarks();
        Skid(10, 3);
        Skid(0);
        const int strip = 0;
        const auto alpha = [&] { return skid_strips()[strip].vertices[0].color >> 24; };
        std::uint32_t last = alpha();
        ASSERT_EQ(last, 100u);
        for (int frame = 1; frame < 200; ++frame) {
            Draw();
            EXPECT_GE(alpha(), last) << fade << " frame " << frame;
            last = alpha();
            if (frame == 100) {
                // One step a frame while the rest of the way is shorter than the life left.
                EXPECT_EQ(alpha(), fade != 0 ? 200u : 100u) << "halfway";
            }
        }
        // From 100 to 255 it is 155 steps, fewer than the 200 frames of life, so a fading mark is
        // fully transparent from frame 155 on.
        EXPECT_EQ(alpha(), fade != 0 ? 255u : 100u);
        EXPECT_EQ(skid_strips()[strip].active, 1);
        // A transparent strip is still drawn as long as it is active; the 200th draw frees it and
        // no longer records it.
        EXPECT_EQ(m_Recorder->draws.size(), 4u);
        Draw();
        EXPECT_EQ(Active(), 0);
        EXPECT_TRUE(m_Recorder->draws.empty());
    }
}

TEST_F(SkidCalls, SwitchedOffNothingIsLaidOrDrawn)
{
    g_GfxOptions.skidmarks = 0;
    Skid(10, 3);
    EXPECT_EQ(Active(), 0);
    g_GfxOptions.skidmarks = 1;
    // Laid with the option on, so that there are strips for the draw to hold back.
    Skid(10, 3);
    g_GfxOptions.skidmarks = 0;
    Draw();
    EXPECT_TRUE(m_Recorder->draws.empty());
}

} // namespace
