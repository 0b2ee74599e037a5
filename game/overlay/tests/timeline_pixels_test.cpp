// What a person sees of the race timeline, drawn by the GL device (llvmpipe): the strip's
// panel left of the screen's middle height, the player's flag in its border left of it, the
// see-through ghost and a cop right of it, each at its distance, and the checkpoint bar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "gen/race_hud_timeline.hpp"
#include "hud/hud_env.hpp"
#include "timeline_rig.hpp"

using namespace overlay_test;
namespace tl = gen::race_hud_timeline;

namespace {

int channel_of(std::uint32_t c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

::testing::AssertionResult looks_like(std::uint32_t got, std::uint32_t want, int tolerance = 16)
{
    for (int shift : {0, 8, 16})
        if (std::abs(channel_of(got, shift) - channel_of(want, shift)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
    return ::testing::AssertionSuccess();
}

// Half of each channel of a over b: the ghost's alpha of 127.
std::uint32_t half_over(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |= static_cast<std::uint32_t>((channel_of(a, shift) + channel_of(b, shift)) / 2) << shift;
    return out;
}

class TimelinePixels : public TimelineRig {
protected:
    TimelinePixels() : TimelineRig(true) { HudSetAlphaBlendingOption(true); }

    static hud_test::Rig::Shot Frame()
    {
        c_material* background = d3d_background_material();
        background->SetDiffuse(0.0f, 0.0f, 0.0f);
        d3d_get_viewport(d3d_current_viewport)->set_background(background->handle);
        d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        render();
        return hud_test::Rig::shot();
    }
    // Screen y of a marker `d` chunks ahead of the player.
    static int Ahead(float d) { return static_cast<int>(tl::kStripY - d * tl::kUnitsPerChunk + 0.5f); }
};

} // namespace

TEST_F(TimelinePixels, ThePlayerTheGhostACopAndTheCheckpointSitOnTheStrip)
{
    // The finish (a checkpoint on the first lap) five chunks ahead, a cop three ahead, the
    // ghost of car type 13 (flag 3) beside the player, whose country is 4.
    g_road.chunk(0).m_triggers[0] = 0;
    g_road.chunk(55).m_triggers[0] = 14;
    player_info.country = 4;
    player_seam_values().agent_objects[8] = Car(53.0f);
    g_RaceInfo.ghost_car = true;
    set_ghost_car_play_for_tests(Ghost(13));
    Loaded();
    Frame();
    const hud_test::Rig::Shot shot = Frame();
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);

    const int strip = static_cast<int>(tl::kStripX);
    const int left = strip - static_cast<int>(tl::kPortraitOffsetX);
    const int right = strip + static_cast<int>(tl::kPortraitOffsetX);
    const int player = Ahead(0.0f);
    struct Spot {
        const char* what;
        int x, y;
        std::uint32_t colour;
    };
    const Spot spots[] = {
        {"panel below the player", strip, player + 40, tl::kPanelColour},
        {"player's flag", left, player, tl::kFlagColours[4]},
        {"player's border", left - 9, player, tl::kBorderColour},
        {"ghost's flag, see-through", right, player, half_over(tl::kFlagColours[3], tl::kPanelColour)},
        {"cop's flag three chunks up", right, Ahead(3.0f), tl::kFlagColours[0]},
        {"checkpoint five chunks up", strip, Ahead(5.0f), tl::kCheckpointColour},
        {"nothing right of the panel", strip + 60, player, 0x000000},
    };
    for (const Spot& s : spots)
        EXPECT_TRUE(looks_like(shot.at(s.x, s.y), s.colour)) << s.what;

    // After the finish the strip is gone.
    CRaceOverlay::Instance().SetState(OS_GAME_FINISHED);
    const hud_test::Rig::Shot after = Frame();
    for (const Spot& s : spots)
        EXPECT_TRUE(looks_like(after.at(s.x, s.y), 0x000000)) << s.what;
}

TEST_F(TimelinePixels, TheGhostLeavesTheStripWhenTheFinishDeletesIt)
{
    player_info.country = 4;
    g_RaceInfo.ghost_car = true;
    set_ghost_car_play_for_tests(Ghost(13));
    Loaded();
    Frame();
    const int strip = static_cast<int>(tl::kStripX);
    const int left = strip - static_cast<int>(tl::kPortraitOffsetX);
    const int right = strip + static_cast<int>(tl::kPortraitOffsetX);
    const int player = Ahead(0.0f);
    ASSERT_TRUE(looks_like(Frame().at(right, player), half_over(tl::kFlagColours[3], tl::kPanelColour)));

    // The finish line deletes the playing ghost while the race screen still draws the strip:
    // the ghost's flag goes, the player's stays.
    ghost_car_finish();
    const hud_test::Rig::Shot after = Frame();
    EXPECT_TRUE(looks_like(after.at(right, player), tl::kPanelColour)) << "ghost's place";
    EXPECT_TRUE(looks_like(after.at(left, player), tl::kFlagColours[4])) << "player's flag";
}

// Four opponents together a chunk short of the strip's reach ahead (their markers half faded
// in): their race positions stand a figure's height apart in their column, all on the
// panel (spread about the cars' place, the highest figure's ink stood over the panel's top
// edge, on the scene).
TEST_F(TimelinePixels, FourFiguresTogetherNearTheEndOfTheStripStayOnThePanel)
{
    SetOpponents(4);
    bonus_seam_values().racer_objects = {Car(59.0f), Car(59.0f), Car(59.0f), Car(59.0f)};
    Loaded();
    Frame();
    const hud_test::Rig::Shot shot = Frame();
    // The panel's first row (the strip's centre at its place, the panel about it at 0.99 of
    // its units), and the column of the figures right of the opponents' flags; ink is what
    // is brighter there than the panel and the black.
    const int top = static_cast<int>(std::ceil(tl::kStripY - 0.99f * tl::kPanelHalfHeight));
    const auto across = [](float units) { return static_cast<int>(tl::kStripX + 0.99f * units); };
    const int x0 = across(tl::kPortraitOffsetX + 10.0f), x1 = across(tl::kPortraitOffsetX + 22.0f);
    const auto ink = [](std::uint32_t c) {
        return channel_of(c, 0) > 0x50 && channel_of(c, 8) > 0x50 && channel_of(c, 16) > 0x50;
    };
    int on_panel = 0, over_it = 0;
    for (int y = top - 30; y < top + 60; ++y)
        for (int x = x0; x <= x1; ++x)
            if (ink(shot.at(x, y)))
                ++(y < top ? over_it : on_panel);
    EXPECT_GT(on_panel, 0) << "no figure's ink on the panel's top";
    EXPECT_EQ(over_it, 0) << "pixels of the figures' ink over the panel's top (row " << top << ")";
}
