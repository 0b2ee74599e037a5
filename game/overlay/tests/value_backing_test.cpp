// The race's values over a scene a person could mistake for their strokes: drawn by the GL
// device over a light grey as bright as a rain streak, in the 256-colour modes' form (the
// fonts' white ink, no blending) and the textured modes' (the overlay files' colours), every
// glyph of the lap count, the race time, the position and the speed stands on black over its
// whole rectangle, so nothing of what passes behind shows inside a value (a streak beside a
// colon read as a stroke of it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dx3d/material.hpp"
#include "hud/hud_env.hpp"
#include "hud/hud_string.hpp"
#include "overlay_rig.hpp"
#include "plat/profile.hpp"

using namespace overlay_test;

namespace {

// The scene behind the HUD: one light grey.
constexpr float kScene = 0.8f;

struct ValueBacking : OverlayRig, ::testing::WithParamInterface<bool> {
    ValueBacking() : OverlayRig(true)
    {
        g_HiColourMode = !GetParam();
        HudSetAlphaBlendingOption(!GetParam());
    }
};

std::string ini_text(const char* file, const char* section, const char* key)
{
    return plat::get_private_profile_string(section, key, "", (fs::path("Ini") / file).string().c_str());
}

TEST_P(ValueBacking, NoValueShowsTheSceneInsideItsGlyphs)
{
    CRaceOverlay& overlay = racing_overlay(3, 81459); // 01:21:45: both colons, a narrow 1
    g_PlayerSpeed = 117;
    g_timer.m_time = 5.0f;
    c_material* background = d3d_background_material();
    background->SetDiffuse(kScene, kScene, kScene);
    d3d_get_viewport(d3d_current_viewport)->set_background(background->handle);
    d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
    render();
    const hud_test::Rig::Shot shot = hud_test::Rig::shot();
    const auto scene = [](std::uint32_t p) { return testsupport::near_colour(p, 0xCCCCCC, 12); };

    struct Value {
        const char* file;
        const char* string;
        const char* shows; // what it shows (a check that the frame is the race's), if fixed
    };
    const Value values[] = {
        {"ovl_qrac.ini", "STRING_CUR_LAP_VALUE_2", "/3"},
        {"ovl_qrac.ini", "STRING_RACE_TIME_VALUE", "01:21:45"},
        {"ovl_qrac.ini", "STRING_POSITION_VALUE", "4"},
        {"ovl_gen.ini", "STRING_SPEED", nullptr},
    };
    for (const Value& v : values) {
        SCOPED_TRACE(v.string);
        std::string text;
        for (const auto& manager : overlay.GetManagers())
            if (const CHudString* s = manager->FindString(v.string))
                text = s->GetText();
        ASSERT_FALSE(text.empty());
        if (v.shows) {
            ASSERT_EQ(text, v.shows);
        }
        float px = 0, py = 0;
        ASSERT_EQ(std::sscanf(ini_text(v.file, v.string, "Position").c_str(), "%f;%f", &px, &py), 2);
        const bool right = ini_text(v.file, v.string, "Alignment") == "RIGHT";
        // The big font's glyphs are 14 units wide at the left of slots of 16, 16 high standing
        // a unit under the line; on the 640 x 480 screen a unit is 0.99 of a pixel about the
        // screen's middle, lifted some 2.5 pixels by the HUD camera. The rounding (two pixels across, one
        // up and down) left out round each rectangle.
        const auto sx = [](float x) { return static_cast<int>(320.0f + 0.99f * (x - 320.0f)); };
        const auto sy = [](float y) { return static_cast<int>(240.0f + 0.99f * (y - 240.0f) - 2.5f); };
        const int n = static_cast<int>(text.size());
        for (int k = 0; k < n; ++k) {
            const float left = px + static_cast<float>(right ? k - n : k) * 16;
            int showing = 0;
            for (int y = sy(py - 14) + 1; y < sy(py + 1) - 1; ++y)
                for (int x = sx(left) + 2; x < sx(left + 14) - 2; ++x)
                    showing += scene(shot.at(x, y)) ? 1 : 0;
            EXPECT_EQ(showing, 0) << "the scene shows in '" << text[static_cast<std::size_t>(k)] << "'";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ValueBacking, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Palette" : "Textured"; });

} // namespace
