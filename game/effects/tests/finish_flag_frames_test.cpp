// The finish flag in frames drawn with OpenGL on the generated stage, from the generated
// effects texture: the part of the flag the camera sees is a chequer of light and dark
// squares, several of them across and down the view.
#include <gtest/gtest.h>

#include <vector>

#include "dx3d_core/d3dmath.hpp"
#include "effects_fixture.hpp"
#include "engine/camera.hpp"
#include "game/effects/backdrop.hpp"
#include "game/race/cameras.hpp"
#include "game/race/race_setup.hpp"

namespace {

using gametest::EffectsFrame;

class FlagFrames : public EffectsFrame {
protected:
    void TearDown() override
    {
        set_finish_flag(0);
        g_RaceInfo.filter = 0;
        EffectsFrame::TearDown();
    }
    static int Sum(std::uint32_t p) { return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); }
    // Along a line of pixels, where the flag lightens (+1) or darkens (-1) the frame without
    // it by more than 24, and the number of squares: runs of one sign at least `least` long.
    static int Squares(const std::vector<int>& signs, int least)
    {
        int squares = 0, run = 0, sign = 0;
        for (int s : signs) {
            if (s != 0 && s == sign) {
                ++run;
            } else {
                sign = s;
                run = s != 0 ? 1 : 0;
            }
            if (run == least)
                ++squares;
        }
        return squares;
    }
};

TEST_F(FlagFrames, TheFlagShowsAChequerOfSeveralSquaresAcrossAndDownTheView)
{
    // Above the car looking ahead along the road; the race's active camera (whose axes the
    // flag follows) where the view is.
    const int car = Car();
    const D3DVECTOR eye = Beside(car, 0.0f, 10.0f, 20.0f);
    Camera(eye, Beside(car, 0.0f, 5.0f, 200.0f));
    c_camera& cam = active_camera();
    cam.m_position = eye;
    cam.m_orientation = d3d_identity();
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i)
            cam.m_orientation.m(axis, i) = m_View.m(i, axis);
    // The product's filter option: the scene filtered, the flag drawn texel by texel.
    g_RaceInfo.filter = 2;
    d3d_set_filter_mode(1);
    g_GfxOptions.finish_flag = 1;
    init_finish_flag();
    Frame();
    const std::vector<std::uint32_t> without = m_Pixels;
    set_finish_flag(1);
    Frame();
    SaveBmp("finish_flag.bmp");
    const auto sign = [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
        const int d = Sum(m_Pixels[i]) - Sum(without[i]);
        return d > 24 ? 1 : (d < -24 ? -1 : 0);
    };
    std::vector<int> row, column;
    for (int x = 0; x < kWidth; ++x)
        row.push_back(sign(x, kHeight / 2));
    for (int y = 0; y < kHeight; ++y)
        column.push_back(sign(kWidth / 2, y));
    // A square is a run of 20 pixels or more of one sign; the wave bends the squares'
    // edges, so a few pixels between two runs may be neither.
    EXPECT_GE(Squares(row, 20), 5) << "across";
    EXPECT_GE(Squares(column, 20), 4) << "down";
}

} // namespace
