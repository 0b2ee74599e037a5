// The HUD of the 256-colour modes, which draw it without the overlay files' colours (and
// without alpha blending), in GL pixels over a grey frame: the loading screen's fade layer
// stays away while the race loads and covers the screen in black from the middle of its
// fade on; the count-down's layer is black from its start to the middle of its own fade.
#include <gtest/gtest.h>

#include <cstdint>

#include "dx3d/material.hpp"
#include "dx3d/texture.hpp"
#include "game/overlay/ovl_start.hpp"
#include "game/overlay/ovl_wait_screen.hpp"
#include "overlay_rig.hpp"

using namespace overlay_test;

namespace {

struct PaletteHud : OverlayRig {
    PaletteHud() : OverlayRig(true) { g_HiColourMode = false; }

    // A frame of the overlay over a grey frame; the share of the middle of the screen (where
    // the loading screen's text lines lie, away from its pictures and the dashboard) that is
    // grey, black and white.
    struct Middle {
        double grey = 0, black = 0, white = 0;
        double between = 0; // neither the frame's grey, black nor white: a stroke's smudge
    };
    Middle frame()
    {
        c_material* background = d3d_background_material();
        background->SetDiffuse(0.5f, 0.5f, 0.5f);
        d3d_get_viewport(d3d_current_viewport)->set_background(background->handle);
        d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        render();
        const hud_test::Rig::Shot s = hud_test::Rig::shot();
        Middle m;
        int n = 0;
        for (int y = 150; y < 300; ++y)
            for (int x = 150; x < 450; ++x) {
                const std::uint32_t p = s.at(x, y);
                const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                          b = static_cast<int>(p & 0xFF);
                m.grey += r > 100 && r < 160 && g > 100 && g < 160 && b > 100 && b < 160 ? 1 : 0;
                m.black += r < 16 && g < 16 && b < 16 ? 1 : 0;
                m.white += r > 240 && g > 240 && b > 240 ? 1 : 0;
                m.between += (r > 160 || g > 160 || b > 160) && (r <= 240 || g <= 240 || b <= 240) ? 1 : 0;
                ++n;
            }
        m.grey /= n;
        m.black /= n;
        m.white /= n;
        m.between /= n;
        return m;
    }
};

TEST_F(PaletteHud, TheFadeLayersShowBlackFromHalfWayAndNotWhileLoading)
{
    CRaceOverlay& overlay = loaded_overlay();
    ASSERT_FALSE(CHudComponent::GetColourSwitch());
    Middle m = frame();
    EXPECT_GT(m.grey, 0.8) << "loading: the frame shows round the texts";
    EXPECT_LT(m.white, 0.2);

    g_timer.m_time = 30.0f;
    overlay.SetState(OS_FADE_OUT);
    frame(); // the fade starts
    tick(0.5f);
    m = frame();
    EXPECT_GT(m.grey, 0.8) << "a quarter of the fade: not covered yet";
    tick(1.0f);
    m = frame();
    EXPECT_EQ(m.black, 1.0) << "three quarters of the fade: black";

    // The frame that ends the fade starts the count-down (a frame counts 0.1 s at most).
    tick(0.6f);
    frame();
    ASSERT_EQ(overlay.GetState(), OS_START_SEQUENCE);
    COvlStart* start = overlay.GetStartSequence();
    ASSERT_NE(start, nullptr);
    tick(0.1f);
    m = frame();
    ASSERT_NEAR(start->GetTime(), 0.2f, 0.01f);
    EXPECT_EQ(m.black, 1.0) << "the count-down starts black";
    for (int i = 0; i < 5; ++i) {
        tick(0.1f);
        m = frame();
    }
    ASSERT_NEAR(start->GetTime(), 0.7f, 0.01f);
    EXPECT_GT(m.grey, 0.9) << "past the middle of its fade the frame shows";
}

// The loading screen's texts in the fonts' white ink, unfiltered: between the frame's grey
// and the ink no pixel takes a shade of its own (filtered, a font's strokes, squeezed into
// their cell of the texture page, turn into smudges of light grey).
TEST_F(PaletteHud, TheTextsKeepTheFontsWhiteInkUnfiltered)
{
    loaded_overlay();
    const Middle m = frame();
    EXPECT_GT(m.white, 0.005) << "the texts show";
    EXPECT_EQ(m.between, 0.0);
}

} // namespace
