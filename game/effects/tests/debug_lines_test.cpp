// The debug lines: the queue across frames, the tube's geometry, the drawing calls on the
// recording device and a line across the road in an OpenGL frame.
#include <gtest/gtest.h>

#include <cmath>

#include "effects_fixture.hpp"
#include "game/effects/debug_lines.hpp"

namespace {

using gametest::EffectsCalls;
using gametest::EffectsFrame;

float distance_to_line(const D3DVECTOR& p, const DebugLine& l)
{
    const D3DVECTOR d{l.to.x - l.from.x, l.to.y - l.from.y, l.to.z - l.from.z};
    const D3DVECTOR v{p.x - l.from.x, p.y - l.from.y, p.z - l.from.z};
    const D3DVECTOR c{v.y * d.z - v.z * d.y, v.z * d.x - v.x * d.z, v.x * d.y - v.y * d.x};
    return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

TEST(DebugLineQuads, EveryDirectionGivesThreeQuadsAroundTheSegment)
{
    const DebugLine lines[] = {
        {{0, 0, 0}, {0, 10, 0}, 0, 0, 0.5f, true},  // vertical: the z axis is the reference
        {{0, 0, 0}, {0, -10, 0}, 0, 0, 0.5f, true}, // and downwards
        {{1, 2, 3}, {11, 2, 3}, 0, 0, 0.5f, true},
        {{1, 2, 3}, {4, -5, 9}, 0, 0, 0.25f, true},
    };
    for (const DebugLine& l : lines) {
        const auto quads = debug_line_quads(l);
        ASSERT_EQ(quads.size(), 3u);
        for (const auto& q : quads) {
            // Two corners at the start, the same two at the end, apart from each other and
            // off the segment by about the width.
            const D3DVECTOR a = q[0], b = q[1];
            const float apart = std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
            EXPECT_GT(apart, 0.5f * l.width);
            for (const D3DVECTOR& p : q) {
                EXPECT_GT(distance_to_line(p, l), 0.5f * l.width);
                EXPECT_LT(distance_to_line(p, l), 1.5f * l.width);
            }
            EXPECT_NEAR(q[3].x - q[0].x, l.to.x - l.from.x, 1e-4);
            EXPECT_NEAR(q[2].y - q[1].y, l.to.y - l.from.y, 1e-4);
        }
    }
    EXPECT_TRUE(debug_line_quads({{1, 1, 1}, {1, 1, 1}, 0, 0, 1.0f, true}).empty());
}

class DebugLineCalls : public EffectsCalls {
protected:
    void TearDown() override
    {
        clear_debug_lines();
        EffectsCalls::TearDown();
    }
    std::vector<plat::RecordedDraw> Fans() const
    {
        std::vector<plat::RecordedDraw> fans;
        for (const plat::RecordedDraw& d : m_Recorder->draws)
            if (d.prim == plat::D3DPT_TRIANGLEFAN && d.vertices.size() == 4)
                fans.push_back(d);
        return fans;
    }
};

TEST_F(DebugLineCalls, OneFrameLinesGoAfterTheFrameAndPersistentOnesStay)
{
    const int car = Car();
    Camera(Beside(car, 0.0f, 8.0f, -30.0f), Beside(car, 0.0f, 0.0f, 0.0f));
    const D3DVECTOR a = Beside(car, -3.0f, 1.0f, 0.0f), b = Beside(car, 3.0f, 1.0f, 0.0f);
    const std::size_t before = Fans().size();
    add_debug_line(a.x, a.y, a.z, b.x, b.y, b.z, 0xFFFF0000u, 0xFF0000FFu, 0.2f);
    add_persistent_debug_line(a.x, a.y + 1, a.z, b.x, b.y + 1, b.z, 0xFF00FF00u, 0xFF00FF00u, 0.2f);
    add_debug_line(a.x, a.y + 2, a.z, b.x, b.y + 2, b.z, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.2f);
    add_debug_line(a.x, a.y, a.z, a.x, a.y, a.z, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.2f); // no direction
    Frame();
    // Six four-vertex fans a line: three quads, each in both windings.
    const std::vector<plat::RecordedDraw> fans = Fans();
    ASSERT_EQ(fans.size(), before + 18);
    const plat::RecordedDraw& first = fans[before];
    const plat::RecordedDraw& back = fans[before + 1];
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.vertices[static_cast<std::size_t>(i)].x, first.vertices[static_cast<std::size_t>(3 - i)].x);
        EXPECT_GE(first.vertices[static_cast<std::size_t>(i)].tu, 0.99f);
        EXPECT_GE(first.vertices[static_cast<std::size_t>(i)].tv, 0.99f);
    }
    EXPECT_EQ(first.vertices[0].color, 0xFFFF0000u);
    EXPECT_EQ(first.vertices[0].specular, 0xFFFF0000u);
    EXPECT_EQ(first.vertices[3].color, 0xFF0000FFu);
    ASSERT_EQ(debug_lines().size(), 1u);
    EXPECT_FALSE(debug_lines()[0].one_frame);
    Frame();
    EXPECT_EQ(Fans().size(), before + 6);
}

class DebugLineFrame : public EffectsFrame {
protected:
    void TearDown() override
    {
        clear_debug_lines();
        EffectsFrame::TearDown();
    }
};

TEST_F(DebugLineFrame, ALineShadesFromItsStartColourToItsEndColour)
{
    const int car = Car();
    Camera(Beside(car, 0.0f, 6.0f, -20.0f), Beside(car, 0.0f, 1.0f, 0.0f));
    const D3DVECTOR a = Beside(car, -6.0f, 3.0f, 0.0f), b = Beside(car, 6.0f, 3.0f, 0.0f);
    add_debug_line(a.x, a.y, a.z, b.x, b.y, b.z, 0xFFFF0000u, 0xFF0000FFu, 0.3f);
    Frame();
    SaveBmp("debug_line.bmp");
    // The line's own colours: pure red at its start, pure blue at its end (the stage has
    // no such colours); the red pixels lie on the left, where the start projects.
    long red_x = 0, blue_x = 0, reds = 0, blues = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t p = Pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            if (r > 230 && g < 40 && bl < 40) {
                red_x += x;
                ++reds;
            } else if (bl > 200 && r < 60 && g < 40) {
                blue_x += x;
                ++blues;
            }
        }
    ASSERT_GT(reds, 50);
    ASSERT_GT(blues, 50);
    EXPECT_LT(red_x / reds, blue_x / blues);
}

} // namespace
