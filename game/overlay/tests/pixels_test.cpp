// What a person sees of the race overlay, drawn by the GL device (llvmpipe): the loading
// screen with its lamps, portrait and texts darkening under the fade, then the count-down's
// fade-in, the digit 3 growing at the centre, and nothing of the count-down after GO; the
// race's dashboard, statistics and arrow, and the finish's centre line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "dx3d/device.hpp"
#include "dx3d/material.hpp"
#include "game/overlay/ovl_requestors.hpp"
#include "game/overlay/ovl_start.hpp"
#include "game/overlay/ovl_wait_screen.hpp"
#include "gen/race_hud_layout.hpp"
#include "hud/hud_element.hpp"
#include "hud/hud_env.hpp"
#include "overlay_rig.hpp"

using namespace overlay_test;

namespace {

int channel(std::uint32_t c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

bool near(std::uint32_t got, std::uint32_t want, int tolerance = 14)
{
    return testsupport::near_colour(got, want, tolerance);
}

// The colour scaled by a level from 0 to 1.
std::uint32_t scaled(std::uint32_t c, float level)
{
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |= static_cast<std::uint32_t>(static_cast<float>(channel(c, shift)) * level) << shift;
    return out;
}

struct Pixels : OverlayRig {
    Pixels() : OverlayRig(true) { HudSetAlphaBlendingOption(true); }

    // One frame over a background of the given grey, read back.
    void frame(float grey = 0.0f)
    {
        c_material* background = d3d_background_material();
        background->SetDiffuse(grey, grey, grey);
        d3d_get_viewport(d3d_current_viewport)->set_background(background->handle);
        d3d_clear_viewport(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        render();
        shot = hud_test::Rig::shot();
    }
    // Pixels of the region near the colour.
    int count(int x0, int y0, int x1, int y1, std::uint32_t want, int tolerance = 14) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += near(shot.at(x, y), want, tolerance);
        return n;
    }
    hud_test::Rig::Shot shot;
};

constexpr std::uint32_t kLamp = 0xFFDC00;   // the lamps' RGBA in ovl_wait.ini
constexpr std::uint32_t kTrack = 0x00FF80;  // STRING_TRACK
constexpr std::uint32_t kLine0 = 0xFFFFFF;  // STRING_LINES_0
constexpr std::uint32_t kDigit3 = 0x50A0FF; // OVL_START_DIGIT_3 in ovl_gen.ini
constexpr std::uint32_t kDigit2 = 0x50FF50;
constexpr std::uint32_t kDigit1 = 0xFF5050;
constexpr std::uint32_t kGo = 0xFFFF00;

} // namespace

TEST_F(Pixels, TheLoadingScreenShowsItsItemsAndDarkensUnderTheFade)
{
    CRaceOverlay& overlay = loaded_overlay();
    const std::string portrait = overlay.GetWaitScreen()->GetPortrait()->GetPictureName();
    const std::uint32_t back = portrait == "PORTR09.TGA" ? 0xA03060u : 0x808080u; // speakers 9 and 10
    const std::uint32_t face = gen::race_hud::kPortraitSkin;
    g_timer.m_time = 12.0f;
    overlay.SetState(OS_FADE_OUT);
    frame();
    // Every lamp lit, each at its place on the row at y 440; the portrait's upper half from
    // (20, 80), the face's skin in its middle, the speaker's colour in its corner; the first text line in white from x
    // 158 above y 200; the track centred at 320.
    for (int i = 0; i <= 10; ++i) {
        const int x = static_cast<int>(320.0f + 0.99f * static_cast<float>(-100 + 20 * i));
        EXPECT_TRUE(near(shot.at(x, 440), kLamp)) << "lamp " << i << std::hex << " " << shot.at(x, 440);
    }
    EXPECT_TRUE(near(shot.at(68, 100), face)) << portrait << std::hex << " " << shot.at(68, 100);
    EXPECT_TRUE(near(shot.at(26, 86), back)) << portrait << std::hex << " " << shot.at(26, 86);
    EXPECT_GE(count(158, 189, 400, 200, kLine0, 60), 60);
    EXPECT_GE(count(240, 84, 400, 102, kTrack, 40), 100);

    // One second into the fade the black layer lies over the items at half strength; the
    // strings of the top come after it and stay as they are.
    tick(1.0f);
    frame();
    EXPECT_TRUE(near(shot.at(68, 100), scaled(face, 0.5f), 20)) << std::hex << shot.at(68, 100);
    EXPECT_TRUE(near(shot.at(320, 440), scaled(kLamp, 0.5f), 20)) << std::hex << shot.at(320, 440);
    EXPECT_GE(count(240, 84, 400, 102, kTrack, 40), 100);
}

TEST_F(Pixels, TheCountDownClearsTheScreenThenShowsThreeAtTheCentreAndNothingAfterGo)
{
    CRaceOverlay& overlay = CRaceOverlay::Instance();
    overlay.Init(OS_GAME_INIT);
    overlay.LoadRaceOverlays();
    overlay.SetState(OS_START_SEQUENCE);
    const std::uint32_t grey = 0x808080u;
    // The fade-in: black over the grey scene, half of it after half a second.
    frame(128.0f / 255.0f);
    EXPECT_TRUE(near(shot.at(320, 100), 0)) << std::hex << shot.at(320, 100);
    for (int i = 0; i < 5; ++i)
        tick(0.1f), frame(128.0f / 255.0f);
    EXPECT_TRUE(near(shot.at(320, 100), scaled(grey, 0.5f), 20)) << std::hex << shot.at(320, 100);

    // Digit 3 in its colour around the centre, none of the other items.
    while (overlay.GetStartSequence()->GetStage() == 0)
        tick(0.1f), frame();
    tick(0.05f);
    frame();
    EXPECT_TRUE(near(shot.at(320, 100), 0)) << "the fade-in layer is gone";
    EXPECT_GE(count(240, 160, 400, 320, kDigit3, 40), 50);
    for (std::uint32_t other : {kDigit2, kDigit1, kGo})
        EXPECT_EQ(count(0, 0, 640, 480, other, 20), 0) << std::hex << other;

    // After GO: racing, and nothing of the count-down is drawn.
    while (overlay.GetState() == OS_START_SEQUENCE)
        tick(0.1f), frame();
    EXPECT_EQ(overlay.GetState(), OS_GAME_PLAYING);
    frame();
    for (std::uint32_t item : {kDigit3, kDigit2, kDigit1, kGo})
        EXPECT_EQ(count(0, 0, 640, 480, item, 20), 0) << std::hex << item;
}

namespace {

namespace hud = gen::race_hud;

// A place of the overlay files in screen pixels (640 x 480, the HUD's 0.99 of the width; the
// HUD camera's perspective lifts everything by about 2.5 pixels).
int screen_x(float x)
{
    return static_cast<int>(320.0f + 0.99f * (x - 320.0f));
}
int screen_y(float y)
{
    return static_cast<int>(240.0f + 0.99f * (y - 240.0f) - 2.5f);
}

struct Centroid {
    int n = 0;
    double x = 0, y = 0;
};

} // namespace

TEST_F(Pixels, TheRaceShowsItsInstrumentsStatisticsAndArrow)
{
    CRaceOverlay& overlay = CRaceOverlay::Instance();
    g_RaceInfo.nr_laps = 3;
    overlay.Init(OS_GAME_INIT);
    overlay.LoadRaceOverlays();
    overlay.SetState(OS_GAME_PLAYING);
    player_info.race_position = 1;
    clock_start_timer(0);
    m_Clock.advance_ms(83456);
    g_PlayerSpeed = 80;
    g_FakePlayer.rpm = 0.0f;
    g_FakePlayer.damage = 550;
    set_player_turbo(100);
    g_timer.m_time = 5.0f;
    overlay.SendMessage(1);
    frame();

    // Each item in its colour around its place.
    struct Item {
        const char* what;
        hud::Place place;
        int x0, y0, x1, y1; // the region around the place, in reference units
        int at_least;
    };
    const Item items[] = {
        {"dial", hud::kDial, -66, -66, 66, 66, 200},
        {"needle", hud::kNeedle, -62, -62, 62, 62, 60},
        {"speed figure", hud::kSpeedFigure, -70, -20, 4, 4, 40},
        {"lap value", hud::kLapValue1, -34, -20, 4, 4, 20},
        {"lap count", hud::kLapValue2, -4, -20, 50, 4, 30},
        {"race time", hud::kRaceTimeValue, -4, -20, 160, 4, 100},
        {"position", hud::kPositionValue, -34, -20, 4, 4, 20},
        {"damage bar", hud::kDamageBar, -64, -8, 64, 8, 600},
        {"turbo bar", hud::kTurboBar, -64, -8, 64, 8, 1300},
        {"right arrow", hud::kArrowRight, -56, -32, 56, 32, 2000},
    };
    for (const Item& i : items) {
        const int x0 = screen_x(i.place.x + static_cast<float>(i.x0));
        const int y0 = screen_y(i.place.y + static_cast<float>(i.y0));
        const int x1 = screen_x(i.place.x + static_cast<float>(i.x1));
        const int y1 = screen_y(i.place.y + static_cast<float>(i.y1));
        EXPECT_GE(count(x0, y0, x1, y1, i.place.rgb, 30), i.at_least) << i.what;
        // ... and nowhere else on the screen (the bars' backgrounds share one grey).
        EXPECT_EQ(count(0, 0, 640, 480, i.place.rgb, 30), count(x0, y0, x1, y1, i.place.rgb, 30)) << i.what;
    }
    // Half the damage: the bar's right half shows the background, its left half the bar.
    const int bar_y = screen_y(hud::kDamageBar.y);
    EXPECT_TRUE(near(shot.at(screen_x(hud::kDamageBar.x - 40), bar_y), hud::kDamageBar.rgb, 30));
    EXPECT_TRUE(near(shot.at(screen_x(hud::kDamageBar.x + 40), bar_y), hud::kDamageBackground.rgb, 30));
    // No centre line while racing.
    EXPECT_EQ(count(0, 0, 640, 480, hud::kCenterLine1.rgb, 30), 0);

    // The needle at rest points at the dial's low end, at full revolutions at its high end:
    // the labels "0" and "10" (-120 and +80 degrees clockwise from the top).
    auto needle = [&] {
        Centroid c;
        for (int y = screen_y(hud::kDial.y - 66); y < screen_y(hud::kDial.y + 66); ++y)
            for (int x = screen_x(hud::kDial.x - 66); x < screen_x(hud::kDial.x + 66); ++x)
                if (near(shot.at(x, y), hud::kNeedle.rgb, 30)) {
                    ++c.n;
                    c.x += x;
                    c.y += y;
                }
        if (c.n == 0)
            return c;
        c.x = c.x / c.n - screen_x(hud::kDial.x);
        c.y = c.y / c.n - screen_y(hud::kDial.y);
        return c;
    };
    struct Direction {
        float rpm;
        double degrees; // clockwise from the top of the screen
    };
    for (const Direction& d : {Direction{0, -120}, Direction{5000, -20}, Direction{10000, 80}}) {
        g_FakePlayer.rpm = d.rpm;
        frame();
        const Centroid c = needle();
        ASSERT_GT(c.n, 20) << d.rpm;
        const double rad = d.degrees * 3.14159265358979 / 180.0;
        EXPECT_NEAR(c.x, 30.0 * std::sin(rad), 4.0) << d.rpm;
        EXPECT_NEAR(c.y, -30.0 * std::cos(rad), 4.0) << d.rpm;
    }

    // The finish: centre line 1, no dashboard item and no statistics.
    overlay.SetState(OS_GAME_FINISHED);
    frame();
    EXPECT_GE(count(screen_x(hud::kCenterLine1.x - 150), screen_y(hud::kCenterLine1.y - 20),
                    screen_x(hud::kCenterLine1.x + 150), screen_y(hud::kCenterLine1.y + 4), hud::kCenterLine1.rgb, 30),
              100);
    for (const hud::Place& p : {hud::kDial, hud::kNeedle, hud::kSpeedFigure, hud::kDamageBar, hud::kTurboBar,
                                hud::kLapValue1, hud::kRaceTimeValue, hud::kPositionValue})
        EXPECT_EQ(count(0, 0, 640, 480, p.rgb, 30), 0) << std::hex << p.rgb;
}

// A message on the top line pops up and flies away, growing as it fades: the longest message
// the race can post, over a black scene, lies wholly on the screen at each moment of the
// flight (no glyph's pixel in the screen's outer columns), and it grows no further once it
// spans the screen's width (the last moments show it edge to edge, not smaller).
TEST_F(Pixels, TheTopLinesLongestMessageStaysWhollyOnTheScreenWhileItGrows)
{
    CRaceOverlay& overlay = CRaceOverlay::Instance();
    overlay.Init(OS_GAME_INIT);
    overlay.LoadRaceOverlays();
    overlay.SetState(OS_GAME_PLAYING);
    // A pixel the message draws: its ink at any strength from a tenth on.
    const auto lit = [&](int x, int y) {
        const std::uint32_t p = shot.at(x, y);
        return channel(p, 16) > 24 && channel(p, 8) > 24;
    };
    int longest = 0;
    for (int text = 0; text < kMaxLanguageTexts; ++text)
        if (std::strlen(LanguageTexts[text]) > std::strlen(LanguageTexts[longest]))
            longest = text;
    SCOPED_TRACE(LanguageTexts[longest]);
    COvlRequestors* requestors = overlay.GetRequestors();
    g_timer.m_time = 10.0f;
    g_PendingOverlayText = longest;
    requestors->Update(OS_GAME_PLAYING);
    for (float after : {0.0f, 0.3f, 0.55f, 0.6f, 0.65f, 0.7f, 0.75f, 0.8f}) {
        SCOPED_TRACE(after);
        g_timer.m_time = 10.0f + after;
        requestors->Update(OS_GAME_PLAYING);
        frame();
        // The message's rows: from well above the top line to under it.
        const int y0 = screen_y(hud::kTopLine.y - 120), y1 = screen_y(hud::kTopLine.y + 60);
        int left = 640, right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 640; ++x)
                if (lit(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "the message shows";
        EXPECT_GE(left, 2) << "the message runs off the left edge";
        EXPECT_LE(right, 637) << "the message runs off the right edge";
        if (after >= 0.75f) {
            EXPECT_LE(left, 24) << "the message grew to the screen's width";
            EXPECT_GE(right, 615) << "the message grew to the screen's width";
        }
    }
}

// In the time trial the top line's lap record ("New lap record!", text 4) pops up and flies
// away, growing as it fades: at no moment of its show (over a black scene, at 640 x 480) does
// a pixel of its yellow lie on the lap rows (from the first row's glyphs' top to the last
// row's foot, across the labels' and the times' columns), so the rows read the whole while.
TEST_F(Pixels, TheLapRecordsMessageKeepsClearOfTheTimeTrialsLapRows)
{
    g_RaceInfo.game_type = 0;
    g_RaceInfo.race_mode = 2;
    CRaceOverlay& overlay = CRaceOverlay::Instance();
    overlay.Init(OS_GAME_INIT);
    overlay.LoadRaceOverlays();
    overlay.SetState(OS_GAME_PLAYING);
    ASSERT_NE(overlay.GetStatistics(), nullptr);
    SCOPED_TRACE(LanguageTexts[4]);
    // The message's yellow at any strength from a tenth on: red and green lit, blue well below
    // them (the rows' ink is white or grey).
    const auto yellow = [&](int x, int y) {
        const std::uint32_t p = shot.at(x, y);
        return channel(p, 16) > 24 && channel(p, 8) > 24 && channel(p, 0) * 10 < channel(p, 16) * 8;
    };
    // The rows' glyphs (the times 16 units high) and their labels' feet, a few units about.
    const int x0 = screen_x(hud::kStatisticsLabelX - 4), x1 = screen_x(hud::kLapRowValue.x + 11 * 16 + 4);
    const int y0 = screen_y(hud::kLapRowValue.y - 20), y1 = screen_y(hud::kLapRowValue.y + 2 * hud::kLapRowStep + 4);
    COvlRequestors* requestors = overlay.GetRequestors();
    g_timer.m_time = 10.0f;
    g_PendingOverlayText = 4;
    requestors->Update(OS_GAME_PLAYING);
    int shown = 0;
    for (float after = 0.0f; after < 2.0f; after += 0.1f) {
        SCOPED_TRACE(after);
        g_timer.m_time = 10.0f + after;
        requestors->Update(OS_GAME_PLAYING);
        frame();
        int on_rows = 0, anywhere = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (yellow(x, y)) {
                    ++anywhere;
                    on_rows += x >= x0 && x < x1 && y >= y0 && y < y1;
                }
        shown += anywhere > 0;
        EXPECT_EQ(on_rows, 0) << "pixels of the message on the rows (x " << x0 << " to " << x1 << ", y " << y0 << " to "
                              << y1 << ")";
    }
    EXPECT_GE(shown, 10) << "the message shows";
}

// The turn-around arrow keeps blinking on the end screens and the requesters (it does not
// depend on the overlay state): shown while the car faces the wrong way, over a grey scene,
// its pixels keep three pixels clear of the centre lines' texts and their black backing in
// the pause, the quit question and the finish (it touched the top of "Finished!").
TEST_F(Pixels, TheTurnArrowKeepsClearOfTheCentreLinesAndTheirBacking)
{
    CRaceOverlay& overlay = CRaceOverlay::Instance();
    overlay.Init(OS_GAME_INIT);
    overlay.LoadRaceOverlays();
    g_FakePlayer.forward = 0;
    g_timer.m_time = 5.0f;
    struct Box {
        int x0 = 640, y0 = 480, x1 = -1, y1 = -1;
        void add(int x, int y)
        {
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
        bool empty() const { return x1 < 0; }
    };
    for (const int state : {OS_GAME_PAUSE, OS_GAME_QUIT, OS_GAME_FINISHED}) {
        SCOPED_TRACE(state);
        overlay.SetState(state);
        frame(0.5f);
        // The arrow's magenta; the lines' colours and the backing's black, at any strength.
        // The backing's black is looked for beside the lines (the statistics' and the dial's
        // figures stand on black of their own, further off).
        Box arrow, lines, texts;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const std::uint32_t p = shot.at(x, y);
                if (near(p, hud::kArrowTurn.rgb, 30))
                    arrow.add(x, y);
                else if (near(p, hud::kCenterLine1.rgb, 30) || near(p, hud::kCenterLine2.rgb, 30))
                    lines.add(x, y);
            }
        texts = lines;
        for (int y = std::max(0, lines.y0 - 12); y <= std::min(479, lines.y1 + 12); ++y)
            for (int x = 0; x < 640; ++x)
                if (near(shot.at(x, y), 0, 30))
                    texts.add(x, y);
        ASSERT_FALSE(arrow.empty()) << "the arrow shows";
        ASSERT_FALSE(texts.empty()) << "the centre lines show";
        const int apart =
            std::max({texts.y0 - arrow.y1, arrow.y0 - texts.y1, texts.x0 - arrow.x1, arrow.x0 - texts.x1});
        EXPECT_GE(apart, 4) << "the arrow from y " << arrow.y0 << " to " << arrow.y1 << ", the lines from y "
                            << texts.y0 << " to " << texts.y1;
    }
}
