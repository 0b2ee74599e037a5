// The race's values over a scene a person could mistake for their strokes: drawn by the GL
// device over a light grey as bright as a rain streak, in the 256-colour modes' form (the
// fonts' white ink, no blending) and the textured modes' (the overlay files' colours), every
// glyph of the lap count, the race time, the position and the speed stands on black over its
// whole rectangle, so nothing of what passes behind shows inside a value (a streak beside a
// colon read as a stroke of it). The count-down's 3, 2, 1 and GO, grown from the middle of
// the screen over the road, stand on their ink's outline alone: no square of black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dx3d/material.hpp"
#include "game/overlay/ovl_start.hpp"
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

// The count-down over the light grey, a frame every 50 ms, each frame also drawn without the
// count-down (its items hidden for that frame): what the item adds is its ink (light) and its
// black. While an item shows, small enough to lie in the middle of the screen, every black
// pixel it adds lies on its ink's outline (two of the glyph's texels across, one up and down,
// half a texel more where filtering spreads it, and two pixels for the rounding); the scene
// shows everywhere else in the item's square. Each item is seen.
TEST_P(ValueBacking, TheCountDownsItemsPaintNoSquareOfBlack)
{
    CRaceOverlay& overlay = CRaceOverlay::Instance();
    overlay.Init(OS_GAME_INIT);
    overlay.LoadRaceOverlays();
    overlay.SetState(OS_START_SEQUENCE);
    COvlStart& start = *overlay.GetStartSequence();
    c_material* background = d3d_background_material();
    background->SetDiffuse(kScene, kScene, kScene);
    d3d_get_viewport(d3d_current_viewport)->set_background(background->handle);
    const auto frame = [] {
        d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        render();
        return hud_test::Rig::shot();
    };
    // Black: what stays dark over the light grey (an item fading where the overlay blends
    // counts while it is more than about half opaque).
    const auto dark = [](std::uint32_t p) { return (p >> 16 & 0xFF) < 80 && (p >> 8 & 0xFF) < 80 && (p & 0xFF) < 80; };
    const char* const kItems[] = {"the fade-in", "3", "2", "1", "GO"};
    bool seen[5] = {};
    for (int n = 0; n < 200 && overlay.GetState() == OS_START_SEQUENCE; ++n) {
        tick(0.05f);
        const hud_test::Rig::Shot with = frame();
        const int stage = start.GetStage();
        if (stage < 1 || overlay.GetState() != OS_START_SEQUENCE)
            continue;
        CHudElement* item = stage == 4 ? start.GetGo() : start.GetDigit(4 - stage);
        if (!item->IsVisible())
            continue;
        // The same frame without the count-down, then the count-down as it was.
        start.SetActive(false);
        g_timer.m_frame_time = 0.0f;
        const hud_test::Rig::Shot without = frame();
        start.SetActive(true);
        start.GetFadeInElement()->SetVisible(false);
        item->SetVisible(true);
        const auto added = [&](int x, int y) { return with.at(x, y) != without.at(x, y); };
        const auto ink = [&](int x, int y) { return added(x, y) && !dark(with.at(x, y)); };
        int x0 = with.width, y0 = with.height, x1 = -1, y1 = -1;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x)
                if (ink(x, y)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        // The glyphs' ink is 14 texels high; an item grown past the middle is not looked at.
        const float texel = static_cast<float>(y1 - y0 + 1) / 14.0f;
        if (x1 < 0 || texel < 1.0f || x0 < 120 || x1 >= with.width - 120 || y0 < 100 || y1 >= with.height - 100)
            continue;
        SCOPED_TRACE(std::string("the count-down's ") + kItems[stage] + ", " + std::to_string(texel) +
                     " pixels a texel, frame " + std::to_string(n));
        seen[stage] = true;
        // The item's square (its glyphs' cells, two texels either side of the ink's box).
        const int bx0 = x0 - static_cast<int>(4 * texel), bx1 = x1 + 1 + static_cast<int>(4 * texel);
        const int by0 = y0 - static_cast<int>(2 * texel), by1 = y1 + 1 + static_cast<int>(2 * texel);
        const int w = bx1 - bx0, h = by1 - by0;
        const int rx = static_cast<int>(2.5f * texel) + 2, ry = static_cast<int>(1.5f * texel) + 2;
        // The ink's outline: the ink widened by rx across, then by ry up and down.
        std::vector<char> across(static_cast<std::size_t>(w * h), 0), outline(across.size(), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (ink(bx0 + x, by0 + y))
                    for (int dx = std::max(0, x - rx); dx <= std::min(w - 1, x + rx); ++dx)
                        across[static_cast<std::size_t>(y * w + dx)] = 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (across[static_cast<std::size_t>(y * w + x)])
                    for (int dy = std::max(0, y - ry); dy <= std::min(h - 1, y + ry); ++dy)
                        outline[static_cast<std::size_t>(dy * w + x)] = 1;
        int stray = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (added(bx0 + x, by0 + y) && dark(with.at(bx0 + x, by0 + y)) &&
                    !outline[static_cast<std::size_t>(y * w + x)] && stray++ == 0)
                    first_x = bx0 + x, first_y = by0 + y;
        EXPECT_EQ(stray, 0) << "black pixels off the ink's outline in the item's square (" << bx0 << ", " << by0
                            << ") to (" << bx1 << ", " << by1 << "), the first at (" << first_x << ", " << first_y
                            << ")";
    }
    EXPECT_EQ(overlay.GetState(), OS_GAME_PLAYING);
    for (int stage = 1; stage <= 4; ++stage)
        EXPECT_TRUE(seen[stage]) << "the count-down's " << kItems[stage] << " was never seen in the middle";
}

INSTANTIATE_TEST_SUITE_P(Modes, ValueBacking, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Palette" : "Textured"; });

} // namespace
