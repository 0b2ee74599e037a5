// The centre lines' black box as a person sees it, drawn by the GL device (llvmpipe) at 640 x
// 480 over a grey scene, in the textured and in the 256-colour modes: in every state that
// shows the lines the first line's ink stands in the middle of the box (as many columns of
// black left of it as right of it, within a pixel) and the box in the middle of the screen
// (within a pixel). "Finished!" had 4 pixels of black left of its F and 8 right of its "!",
// its box's middle at x 308.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "dx3d/material.hpp"
#include "gen/race_hud_layout.hpp"
#include "hud/hud_env.hpp"
#include "overlay_rig.hpp"

using namespace overlay_test;

namespace {

namespace hud = gen::race_hud;

struct CentreBox : OverlayRig, ::testing::WithParamInterface<bool> {
    CentreBox() : OverlayRig(true)
    {
        g_HiColourMode = !GetParam();
        HudSetAlphaBlendingOption(!GetParam());
    }
};

TEST_P(CentreBox, TheFirstLinesInkStandsInTheMiddleOfItsBoxAndTheBoxInTheMiddleOfTheScreen)
{
    CRaceOverlay& overlay = racing_overlay(1, 83456);
    g_timer.m_time = 5.0f;
    // The first line's colour: the fonts' white ink where the HUD shows no colours.
    const std::uint32_t ink = GetParam() ? hud::kPaletteInk : hud::kCenterLine1.rgb;
    struct Shown {
        int state;
        const char* what;
    };
    const Shown states[] = {{OS_GAME_PAUSE, "the pause"},
                            {OS_GAME_QUIT, "the quit question"},
                            {OS_GAME_FINISHED, "the finish"},
                            {OS_TOTAL_LOSS, "the total loss"},
                            {OS_TIME_UP, "the time up"}};
    for (const Shown& s : states) {
        SCOPED_TRACE(s.what);
        overlay.SetState(s.state);
        c_material* background = d3d_background_material();
        background->SetDiffuse(0.5f, 0.5f, 0.5f);
        d3d_get_viewport(d3d_current_viewport)->set_background(background->handle);
        d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        render();
        const hud_test::Rig::Shot shot = hud_test::Rig::shot();
        const auto black = [&](int x, int y) {
            return x >= 0 && x < shot.width && testsupport::near_colour(shot.at(x, y), 0, 12);
        };
        // The first line's ink: its glyphs stand on their line, 14 rows of ink over it.
        const int rows0 = static_cast<int>(0.99f * (hud::kCenterLine1.y - 16.0f));
        const int rows1 = static_cast<int>(0.99f * (hud::kCenterLine1.y + 1.0f));
        int first = -1, last = -1, top = -1, foot = -1;
        for (int y = rows0; y <= rows1; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (testsupport::near_colour(shot.at(x, y), ink, 48)) {
                    first = first < 0 ? x : std::min(first, x);
                    last = std::max(last, x);
                    top = top < 0 ? y : top;
                    foot = y;
                }
        ASSERT_GE(first, 0) << "no ink of the first line";
        const auto column_black = [&](int x) {
            for (int y = top; y <= foot; ++y)
                if (!black(x, y))
                    return false;
            return true;
        };
        int left = 0, right = 0;
        while (column_black(first - 1 - left))
            ++left;
        while (column_black(last + 1 + right))
            ++right;
        EXPECT_LE(std::abs(left - right), 1)
            << "inked from x " << first << " to " << last << " (rows " << top << " to " << foot << "): " << left
            << " pixels of black on its left, " << right << " on its right";
        // The box's columns along the ink, from x0 to x1 inclusive: their middle on the screen's.
        const int x0 = first - left, x1 = last + right;
        const float middle = static_cast<float>(x0 + x1 + 1) / 2.0f;
        EXPECT_LE(std::abs(middle - static_cast<float>(shot.width) / 2.0f), 1.0f)
            << "the box from x " << x0 << " to " << x1 << ", its middle at " << middle << " of " << shot.width;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CentreBox, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Palette" : "Textured"; });

} // namespace
