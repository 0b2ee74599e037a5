// The race's values over a scene a person could mistake for their strokes: drawn by the GL
// device over a light grey as bright as a rain streak, in the 256-colour modes' form (the
// fonts' white ink, no blending) and the textured modes' (the overlay files' colours), every
// stroke of the lap count, the race time, the position and the speed stands on black, its
// ink's outline and its counters, and the race time's colons on black over their whole slot
// (a streak beside a colon read as a stroke of it); elsewhere the scene shows, so nothing
// that stands beside a value (a cone under the race time) is hidden by a square of black.
// The count-down's 3, 2, 1 and GO, grown from the middle of the screen over the road, stand
// on their ink's outline and counters alone as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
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

// The places of a w x h box within (rx, ry) pixels of a place `marked` (across rx, then up
// and down ry): a glyph's ink widened to its outline.
template <class Marked>
std::vector<char> widened(int w, int h, int rx, int ry, Marked marked)
{
    std::vector<char> across(static_cast<std::size_t>(w * h), 0), out(across.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (marked(x, y))
                for (int dx = std::max(0, x - rx); dx <= std::min(w - 1, x + rx); ++dx)
                    across[static_cast<std::size_t>(y * w + dx)] = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (across[static_cast<std::size_t>(y * w + x)])
                for (int dy = std::max(0, y - ry); dy <= std::min(h - 1, y + ry); ++dy)
                    out[static_cast<std::size_t>(dy * w + x)] = 1;
    return out;
}

// The places of a w x h box enclosed by places `marked`: one on either side in its row and
// in its column (a glyph's counters, the inside of its O).
template <class Marked>
std::vector<char> enclosed(int w, int h, Marked marked)
{
    std::vector<char> out(static_cast<std::size_t>(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sides = 0;
            for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
                int nx = x + dx, ny = y + dy;
                while (nx >= 0 && nx < w && ny >= 0 && ny < h && !marked(nx, ny))
                    nx += dx, ny += dy;
                sides += nx >= 0 && nx < w && ny >= 0 && ny < h ? 1 : 0;
            }
            out[static_cast<std::size_t>(y * w + x)] = sides == 4 ? 1 : 0;
        }
    return out;
}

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

// Each glyph of the values over the light grey: its strokes stand on black (no pixel of the
// scene beside a stroke; above and below the black is a single texel, which a screen drawing
// a texel a little under a pixel may skip), and beyond the ink's outline (two of the glyph's texels across,
// one up and down, and a pixel for the rounding) and its counters the scene shows in the
// glyph's rectangle: no square of black. The race time's colons are black over their whole rectangle.
TEST_P(ValueBacking, EachValueStandsOnItsInksOutlineAndTheColonsOnTheirSlot)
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
    const auto scene = [&](int x, int y) { return testsupport::near_colour(shot.at(x, y), 0xCCCCCC, 12); };
    const auto dark = [&](int x, int y) {
        const std::uint32_t p = shot.at(x, y);
        return (p >> 16 & 0xFF) < 80 && (p >> 8 & 0xFF) < 80 && (p & 0xFF) < 80;
    };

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
        // The big font's glyphs' black spans the slot of 16 units but a unit either side, from
        // two units left of the slot's place, 16 high standing a unit under the line; on the
        // 640 x 480 screen a unit is 0.99 of a pixel about the screen's middle, lifted some 2.5
        // pixels by the HUD camera. A pixel or two of the rounding left out round each
        // rectangle.
        const auto sx = [](float x) { return static_cast<int>(320.0f + 0.99f * (x - 320.0f)); };
        const auto sy = [](float y) { return static_cast<int>(240.0f + 0.99f * (y - 240.0f) - 2.5f); };
        const int n = static_cast<int>(text.size());
        for (int k = 0; k < n; ++k) {
            const char c = text[static_cast<std::size_t>(k)];
            SCOPED_TRACE(std::string("'") + c + "'");
            const float left = px + static_cast<float>(right ? k - n : k) * 16;
            const int x0 = sx(left - 2) + 2, y0 = sy(py - 15) + 1;
            const int w = sx(left + 12) - 1 - x0, h = sy(py + 1) - 1 - y0;
            const auto ink = [&](int x, int y) { return !scene(x0 + x, y0 + y) && !dark(x0 + x, y0 + y); };
            const std::vector<char> touching = widened(w, h, 1, 0, ink);
            const std::vector<char> outline = widened(w, h, 3, 2, ink);
            const std::vector<char> counters = enclosed(w, h, ink);
            int strokes = 0, bare = 0, covered = 0, open = 0;
            std::pair<int, int> first_bare{-1, -1};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * w + x);
                    strokes += ink(x, y) ? 1 : 0;
                    if (touching[i] && scene(x0 + x, y0 + y) && bare++ == 0)
                        first_bare = {x0 + x, y0 + y};
                    if (c == ':')
                        covered += scene(x0 + x, y0 + y) ? 1 : 0;
                    else if (!outline[i] && !counters[i]) {
                        ++open;
                        covered += scene(x0 + x, y0 + y) ? 0 : 1;
                    }
                }
            EXPECT_GT(strokes, 0) << "no ink";
            EXPECT_EQ(bare, 0) << "pixels of the scene beside the strokes, the first at (" << first_bare.first << ", "
                               << first_bare.second << ")";
            if (c == ':') {
                EXPECT_EQ(covered, 0) << "pixels of the scene in the colon's rectangle";
            } else {
                EXPECT_EQ(covered, 0) << "of " << open << " pixels beyond the ink's outline and counters, " << covered
                                      << " hide the scene";
            }
        }
    }
}

// The count-down over the light grey, a frame every 50 ms, each frame also drawn without the
// count-down (its items hidden for that frame): what the item adds is its ink (light) and its
// black. While an item shows, small enough to lie in the middle of the screen, every black
// pixel it adds lies on its ink's outline (two of the glyph's texels across, one up and down,
// half a texel more where filtering spreads it, and two pixels for the rounding) or in its
// counters; the scene shows everywhere else in the item's square. Each item is seen.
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
        const auto inked = [&](int x, int y) { return ink(bx0 + x, by0 + y); };
        const std::vector<char> outline = widened(w, h, rx, ry, inked);
        const std::vector<char> counters = enclosed(w, h, inked);
        int stray = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (added(bx0 + x, by0 + y) && dark(with.at(bx0 + x, by0 + y)) &&
                    !outline[static_cast<std::size_t>(y * w + x)] && !counters[static_cast<std::size_t>(y * w + x)] &&
                    stray++ == 0)
                    first_x = bx0 + x, first_y = by0 + y;
        EXPECT_EQ(stray, 0) << "black pixels off the ink's outline and counters in the item's square (" << bx0 << ", "
                            << by0 << ") to (" << bx1 << ", " << by1 << "), the first at (" << first_x << ", "
                            << first_y << ")";
    }
    EXPECT_EQ(overlay.GetState(), OS_GAME_PLAYING);
    for (int stage = 1; stage <= 4; ++stage)
        EXPECT_TRUE(seen[stage]) << "the count-down's " << kItems[stage] << " was never seen in the middle";
}

INSTANTIATE_TEST_SUITE_P(Modes, ValueBacking, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Palette" : "Textured"; });

} // namespace
