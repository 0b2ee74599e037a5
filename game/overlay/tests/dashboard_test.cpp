// The dashboard on a fake player: what it shows in each overlay state, the speed figure by
// language, the needle's angle by revolutions, the bars' lengths and blinking, and a bar
// that is neither a mesh nor an animation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dx3d/mesh.hpp"
#include "game/overlay/ovl_dashboard.hpp"
#include "game/race/bonus.hpp"
#include "hud/hud_element.hpp"
#include "overlay_rig.hpp"
#include "plat/d3dtypes.hpp"

using namespace overlay_test;

namespace {

// Drives the dashboard one Update(state) at a time and reads the result back from its HUD
// elements. The constructor loads the overlay until it has a dashboard. A test then sets the
// inputs, which are global state: the speed, the fake player, the frame clock, the turbo, the
// language and the fast forward timer. They have to be set before the Update whose outcome is
// checked. The last test leaves the dashboard aside and calls Init and SetValue on meters of its
// own.
struct Dashboard : OverlayRig {
    Dashboard()
    {
        // OverlayRig's constructor runs first and deletes any earlier overlay, so this call makes
        // a new one and no test starts with elements that another test has moved or coloured.
        CRaceOverlay::Instance().Init(OS_GAME_INIT);
        CRaceOverlay::Instance().LoadRaceOverlays();
        dash = CRaceOverlay::Instance().GetDashboard();
    }
    // Degrees of the needle's z rotation.
    float needle_degrees() const { return dash->GetNeedle()->GetRotation().z * 360.0f / 4096.0f; }
    // Borrowed from the overlay, which ~OverlayRig deletes; a test must not delete it.
    COvlDashboard* dash = nullptr;
};

// The colour a bar takes on the lit steps of its blinking. On the other steps it has the colour
// that GetBoundRGBA() returns.
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

} // namespace

TEST_F(Dashboard, TheLoadingAndFinishStatesHideEveryItemAndTheOthersShowThem)
{
    // Walks the states by number, so it relies on the enumerators from OS_GAME_INIT to OS_TIME_UP
    // being consecutive.
    for (int state = OS_GAME_INIT; state <= OS_TIME_UP; ++state) {
        dash->Update(state);
        const bool shown = state != OS_GAME_INIT && state != OS_FADE_OUT && state != OS_GAME_FINISHED;
        std::vector<CHudComponent*> items = {dash->GetNeedle(),
                                             dash->GetSpeedString(),
                                             dash->GetDamageMeter().GetMeter(),
                                             dash->GetDamageMeter().GetBackground(),
                                             dash->GetTurboMeter().GetMeter(),
                                             dash->GetTurboMeter().GetBackground()};
        items.insert(items.end(), dash->GetComponents().begin(), dash->GetComponents().end());
        // Six items are named above, so the dashboard has to hold 15 further components. Adding
        // one to the overlay changes this total.
        EXPECT_EQ(items.size(), 21u);
        for (CHudComponent* item : items)
            EXPECT_EQ(item->IsVisible(), shown) << "state " << state << " " << item->GetName();
    }
    // The labels carry the language's texts.
    EXPECT_EQ(dash->GetComponents().back()->GetName(), "STRING_TURBO");
    // The cast is unchecked: the last component has to be a string element, which is why its name
    // is looked at first.
    EXPECT_EQ(static_cast<CHudString*>(dash->GetComponents().back())->GetText(), LanguageTexts[6]);
}

// The text table's language: the copied LANGUAGE.INI with another [SETTINGS] language.
static void use_language(int language)
{
    // Works on the scratch copy in the test's own folder. A later call finds the digit written by
    // the one before and replaces that.
    std::string text = testsupport::read_text("Ini/LANGUAGE.INI");
    const std::size_t at = text.find("language=");
    ASSERT_NE(at, std::string::npos);
    // "language=" is 9 characters long, so at + 9 is the value itself. Only one character is
    // replaced, which suits languages with a single digit.
    text.replace(at + 9, 1, std::to_string(language));
    testsupport::write_text("Ini/LANGUAGE.INI", text);
    // The parsed files are dropped and registered again before init_language(), so that it reads
    // the text just written and not the values parsed earlier.
    config_files().Clear();
    config_files().RegisterDefaults();
    init_language();
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_EQ(get_current_language(), language);
}

TEST_F(Dashboard, TheSpeedFigureAndTheNeedleFollowTheCar)
{
    struct Case {
        int speed;
        int language;
        const char* figure;
    };
    // Dutch and German show the speed times 1.5, cut toward zero: 7 gives 10.5 and shows 10.
    // English is cut the same way: 100 shows 93, so -20 lies between -18.6 and -18.8 and shows
    // -18, not -19.
    const Case speeds[] = {{100, DUTCH, "150"},   {100, ENGLISH, "93"}, {-20, DUTCH, "-30"},
                           {-20, ENGLISH, "-18"}, {0, GERMAN, "0"},     {7, GERMAN, "10"}};
    for (const Case& c : speeds) {
        // The language changes between updates of the same dashboard, so the figure has to follow
        // the current language and not the one at loading.
        use_language(c.language);
        g_PlayerSpeed = c.speed;
        dash->Update(OS_GAME_PLAYING);
        EXPECT_EQ(dash->GetSpeedString()->GetText(), c.figure) << c.speed << " in language " << c.language;
    }
    struct Rpm {
        float rpm, degrees;
    };
    // The needle turns 20 degrees per 1000 revolutions from -120 at rest: 5000 gives -120 + 100 =
    // -20. It stops at 80 degrees from 10000 up, and below 0 it stays at -120.
    for (const Rpm& r : {Rpm{5000, -20}, Rpm{12000, 80}, Rpm{-300, -120}, Rpm{0, -120}, Rpm{10000, 80}}) {
        g_FakePlayer.rpm = r.rpm;
        dash->Update(OS_GAME_PLAYING);
        // One rotation unit is 360 / 4096, about 0.088 degrees. A tolerance of 0.01 therefore also
        // demands that the angle keeps its fraction of a unit: -20 degrees is about -227.56 units.
        EXPECT_NEAR(needle_degrees(), r.degrees, 0.01) << r.rpm;
        EXPECT_EQ(dash->GetNeedle()->GetRotation().x, 0.0f);
    }
    // The fake engine_rpm now returns false, which the dashboard must treat as an assertion and
    // not as 0 revolutions.
    g_FakePlayer.has_vehicle = false;
    EXPECT_EQ(assertion_of([&] { dash->Update(OS_GAME_PLAYING); }), "vehicle != 0\n");
}

TEST_F(Dashboard, TheBarsShrinkTowardTheirLeftEdgeAndTheDamageBarBlinksNearTheWreck)
{
    const COvlMeter& damage = dash->GetDamageMeter();
    const COvlMeter& turbo = dash->GetTurboMeter();
    const D3DCOLOR damage_colour = damage.GetBoundRGBA(), turbo_colour = turbo.GetBoundRGBA();
    // Were the bar's own colour white, the blinking cases below could not tell a lit step from an
    // unlit one.
    ASSERT_NE(damage_colour, kWhite);
    // The full bar spans its 120 units around its place.
    EXPECT_NEAR(damage.GetMaxX() - damage.GetMinX(), 120.0f * HudUnitX(), 1e-5);
    // Taken before the first Update, while the bar still has its full length; the cases below
    // scale from it.
    const float full_size = damage.GetMeter()->GetSize().x;

    struct Case {
        int points;
        float time; // engine seconds: 8 blink steps a second
        float value;
        D3DCOLOR colour;
    };
    // The value is points / 1100, and the alert starts somewhere above 900 and at or below 950.
    // The step is time * 8: 0.125 gives 1 and 0.375 gives 3, both odd, while 0.25 gives 2.
    const Case cases[] = {
        {950, 0.125f, 950.0f / 1100.0f, kWhite},        // alert, odd step
        {950, 0.25f, 950.0f / 1100.0f, damage_colour},  // alert, even step
        {900, 0.125f, 900.0f / 1100.0f, damage_colour}, // below the alert level
        {0, 0.125f, 0.0f, damage_colour},               // a zero-length bar
        {-50, 0.125f, 0.0f, damage_colour},             // below 0 counts as 0
        {1100, 0.375f, 1.0f, kWhite},
    };
    for (const Case& c : cases) {
        g_FakePlayer.damage = c.points;
        g_timer.m_time = c.time;
        dash->Update(OS_GAME_PLAYING);
        SCOPED_TRACE(std::to_string(c.points) + " points at " + std::to_string(c.time));
        EXPECT_NEAR(damage.GetValue(), c.value, 1e-6);
        EXPECT_EQ(damage.GetMeter()->GetRGBA(), c.colour);
        EXPECT_NEAR(damage.GetMeter()->GetSize().x, c.value * full_size, 1e-6);
        // The bar's left edge stays at the full bar's left edge.
        const float half = (damage.GetMaxX() - damage.GetMinX()) * c.value / 2.0f;
        // The position is the bar's centre, so a shorter bar has to move left as well as shrink.
        // Subtracting half its current length must give the same left edge for every value.
        EXPECT_NEAR(damage.GetMeter()->GetPosition().x - half, damage.GetMinX(), 1e-6);
    }

    set_player_turbo(50);
    dash->Update(OS_GAME_PLAYING);
    EXPECT_FLOAT_EQ(turbo.GetValue(), 0.5f);
    // At half value the bar covers the left half of its span, so its centre lies a quarter of the
    // span from the left edge.
    EXPECT_NEAR(turbo.GetMeter()->GetPosition().x, turbo.GetMinX() + (turbo.GetMaxX() - turbo.GetMinX()) / 4.0f, 1e-6);
    EXPECT_EQ(turbo.GetMeter()->GetRGBA(), turbo_colour) << "no fast forward: no blinking";
}

TEST_F(Dashboard, WithFastForwardTheTurboBarBlinksAgainstTheDamageBar)
{
    // 1000 points is above the alert level, so the damage bar blinks throughout and can be
    // compared with the turbo bar.
    g_FakePlayer.damage = 1000;
    const D3DCOLOR damage_colour = dash->GetDamageMeter().GetBoundRGBA();
    const D3DCOLOR turbo_colour = dash->GetTurboMeter().GetBoundRGBA();
    // Either condition alone must start the blinking: first a pending fast forward with timer 17
    // at rest, then the timer running with nothing pending. The manual clock is not advanced, so
    // the timer does not run out during the steps.
    for (const bool pending : {true, false}) {
        set_fast_forward_pending(pending);
        if (!pending) { // the effect running instead: race timer 17 counting down
            clock_set_timer(17, 5000);
            clock_start_timer(17);
        }
        for (int step = 0; step < 4; ++step) {
            // The extra 0.01 keeps the time clear of the step boundaries: 8 * (0.01 + 0.125 * 3)
            // is 3.08, which is step 3 even with rounding errors.
            g_timer.m_time = 0.01f + 0.125f * static_cast<float>(step);
            dash->Update(OS_GAME_PLAYING);
            const bool odd = step % 2 != 0;
            EXPECT_EQ(dash->GetTurboMeter().GetMeter()->GetRGBA(), odd ? turbo_colour : kWhite) << step;
            EXPECT_EQ(dash->GetDamageMeter().GetMeter()->GetRGBA(), odd ? kWhite : damage_colour) << step;
        }
    }
}

TEST_F(Dashboard, ABarOfAnotherObjectKindIsAnAssertion)
{
    CHudManager* general = CRaceOverlay::Instance().GetManagers()[0].get();
    CHudElement* bar = general->FindElement("OVL_DAMAGE_METER");
    // Changes the object behind the loaded bar itself, so the Init below finds the element by name
    // but meets a kind it does not handle.
    d3d_get_object(bar->GetObject()).kind = 3;
    COvlMeter meter;
    EXPECT_EQ(assertion_of([&] { meter.Init(general, "OVL_DAMAGE_METER", "OVL_DAMAGE_BACKGROUND"); }),
              "false\nInvalid object type");
    // Kind 2 is accepted, so the last Init gets past the bar and reports the missing background.
    d3d_get_object(bar->GetObject()).kind = 2;
    EXPECT_EQ(assertion_of([&] { meter.Init(general, "OVL_NO_BAR", "OVL_DAMAGE_BACKGROUND"); }),
              "m_Meter != NULL\nElement OVL_NO_BAR not found in overlay");
    EXPECT_EQ(assertion_of([&] { meter.Init(general, "OVL_DAMAGE_METER", "OVL_NO_BACK"); }),
              "m_BackGround != NULL\nElement OVL_NO_BACK not found in overlay");
    // A separate meter that never went through Init, so it has no bar for SetValue to work on.
    COvlMeter unbound;
    EXPECT_EQ(assertion_of([&] { unbound.SetValue(0.5f); }), "m_Meter != 0\n");
}
