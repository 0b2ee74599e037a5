// The race overlay: its states over the wait screen and the count-down, the overlay files by
// race, the detail level, the element lookups and the race-time text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/overlay/ovl_arrow.hpp"
#include "game/overlay/ovl_dashboard.hpp"
#include "game/overlay/ovl_requestors.hpp"
#include "game/overlay/ovl_start.hpp"
#include "game/overlay/ovl_statistics.hpp"
#include "game/overlay/ovl_timeline.hpp"
#include "game/overlay/ovl_wait_screen.hpp"
#include "game/race/overlay_link.hpp"
#include "hud/hud_element.hpp"
#include "overlay_rig.hpp"

using namespace overlay_test;

namespace {

using Overlay = OverlayRig;

// An element that notes, at each update, how many draw calls the device has seen so far.
std::vector<std::size_t>* g_UpdateDraws = nullptr;
// The counting elements reach their list and the recorder through these two globals, because
// CreateElement is called with the manager as its only argument. The render test sets both before
// its first frame and clears them at its end.
plat::D3DRecorder* g_Recorder = nullptr;

class CountingElement : public COvlElement {
public:
    explicit CountingElement(CHudManager* manager) : COvlElement(manager) {}
    void Init() override {}
    void Release() override {}
    // Neither pointer is checked, so both must be set before an overlay holding such an element
    // renders. The noted number tells whether drawing had already begun when this update ran: 0
    // means no draw call since the recorder's calls were last cleared.
    void Update(int) override { g_UpdateDraws->push_back(g_Recorder->count("DrawIndexedPrimitive")); }
};

// An element that asks its manager for items by name.
class LookupElement : public COvlElement {
public:
    explicit LookupElement(CHudManager* manager) : COvlElement(manager) {}
    void Init() override {}
    void Release() override {}
    void Update(int) override {}
    // The pointer found is dropped in this and the next two methods. The tests look only at
    // whether the lookup raises an assertion and with which text.
    void Element(const std::string& name)
    {
        CHudElement* e = nullptr;
        GetElement(name, e);
    }
    void Picture(const std::string& name)
    {
        CHudPicture* p = nullptr;
        GetPicture(name, p);
    }
    void String(const std::string& name)
    {
        CHudString* s = nullptr;
        GetString(name, s);
    }
};

// Collects the state names from the debug log, in the order they were written: from "Setting
// overlay state to Overlay::OS_FADE_OUT" it keeps "Overlay::OS_FADE_OUT". A log without such lines
// gives an empty list.
std::vector<std::string> state_lines(const std::string& log)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = log.find("Setting overlay state to ", at)) != std::string::npos) {
        const std::size_t end = log.find('\n', at);
        // 25 is the length of the searched phrase with its closing space, so the two must change
        // together. On a last line without a line break, end is npos: substr then takes the rest
        // of the text, and the next find from npos ends the loop.
        out.push_back(log.substr(at + 25, end - at - 25));
        at = end;
    }
    return out;
}

} // namespace

TEST_F(Overlay, EachStateShowsTheWaitScreenOrRunsTheCountDown)
{
    CRaceOverlay& overlay = loaded_overlay();
    COvlWaitScreen* wait = overlay.GetWaitScreen();
    COvlStart* start = overlay.GetStartSequence();
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(start, nullptr);
    // A quick race (game type 0, race mode 0): the wait screen's, the general and the
    // quick race's statistics file; the elements in the order of the loads.
    ASSERT_EQ(overlay.GetManagers().size(), 3u);
    EXPECT_NE(overlay.GetManagers()[0]->FindElement("OVL_FADE_OUT"), nullptr);
    EXPECT_NE(overlay.GetManagers()[1]->FindElement("OVL_START_GO"), nullptr);
    EXPECT_NE(overlay.GetManagers()[2]->FindString("STRING_POSITION_VALUE"), nullptr);
    const std::vector<COvlElement*> order = {
        wait,  overlay.GetDashboard(), overlay.GetTimeline(),  overlay.GetRequestors(),
        start, overlay.GetArrow(),     overlay.GetStatistics()};
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(overlay.GetElements().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_NE(order[i], nullptr) << i;
        EXPECT_EQ(overlay.GetElements()[i].get(), order[i]) << i;
    }
    struct Case {
        int state;
        bool wait_shown, start_active;
    };
    // The wait screen belongs to two states, the fade and the initial one, and the count-down to
    // one; the other seven show neither. The wait screen's own fade layer goes with the wait
    // screen, the count-down's fade-in layer with the count-down.
    const Case cases[] = {{OS_FADE_OUT, true, false},       {OS_START_SEQUENCE, false, true},
                          {OS_GAME_PLAYING, false, false},  {OS_GAME_PAUSE, false, false},
                          {OS_GAME_QUIT, false, false},     {OS_GAME_FROZEN, false, false},
                          {OS_GAME_FINISHED, false, false}, {OS_TOTAL_LOSS, false, false},
                          {OS_TIME_UP, false, false},       {OS_GAME_INIT, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(GetOverlayStateName(c.state));
        // From the opposite look, so each change is seen.
        overlay.SetState(c.wait_shown ? OS_START_SEQUENCE : OS_FADE_OUT);
        // For OS_GAME_PLAYING, for example, the step before went to OS_FADE_OUT, so the wait
        // screen has to vanish here. The count-down goes from running to stopped in the two cases
        // that show the wait screen, since those come from OS_START_SEQUENCE.
        overlay.SetState(c.state);
        EXPECT_EQ(overlay.GetState(), c.state);
        EXPECT_EQ(start->IsActive(), c.start_active);
        // One text line and one lamp stand for their groups; the other items are checked one by
        // one.
        for (CHudComponent* item : std::initializer_list<CHudComponent*>{
                 wait->GetLogo(), wait->GetPortrait(), wait->GetTrackName(), wait->GetRaceType(),
                 wait->GetFadeOutElement(), wait->GetLine(6), wait->GetProgress().GetBackGround(),
                 wait->GetProgress().GetElement(10)})
            EXPECT_EQ(item->IsVisible(), c.wait_shown) << item->GetName();
        EXPECT_EQ(start->GetFadeInElement()->IsVisible(), c.start_active);
    }
}

TEST_F(Overlay, AStateChangeIsLoggedOnceAndAnUnknownStateIsAnAssertion)
{
    set_debug_overlay(true);
    CRaceOverlay& overlay = CRaceOverlay::Instance();
    // Before anything is loaded: the initial state again touches nothing and logs nothing.
    overlay.Init(OS_GAME_INIT);
    // No wait screen or count-down exists yet, so this call passes only if setting the present
    // state returns before it reaches for them.
    overlay.SetState(OS_GAME_INIT);
    EXPECT_TRUE(state_lines(debug_text()).empty());
    overlay.LoadWaitScreen();
    overlay.LoadRaceOverlays();

    overlay.SetState(OS_FADE_OUT);
    overlay.SetState(OS_FADE_OUT);
    overlay.SetState(OS_GAME_PLAYING);
    // The unknown number still gets its log line, "Invalid state", before the assertion, but does
    // not become the current state. The four calls thus leave three lines, as the repeated fade
    // adds none.
    EXPECT_EQ(assertion_of([&] { overlay.SetState(10); }), "false\nUnknown overlay state");
    EXPECT_EQ(state_lines(debug_text()),
              (std::vector<std::string>{"Overlay::OS_FADE_OUT", "Overlay::OS_GAME_PLAYING", "Invalid state"}));
    EXPECT_EQ(overlay.GetState(), OS_GAME_PLAYING);

    // Without the switch nothing is logged.
    set_debug_overlay(false);
    overlay.SetState(OS_GAME_PAUSE);
    // The three lines read above must not come back here, so the log text cannot simply pile up
    // over the test.
    EXPECT_TRUE(state_lines(debug_text()).empty());
}

TEST_F(Overlay, TheRaceReachesTheOverlayThroughItsLink)
{
    link_race_overlay();
    loaded_overlay();
    race_overlay_set_state(OS_FADE_OUT);
    EXPECT_EQ(CRaceOverlay::Instance().GetState(), OS_FADE_OUT);
    EXPECT_EQ(race_overlay_get_state(), OS_FADE_OUT) << "the fade does not read as racing";
    // An empty link takes the place of the installed one, so the race's calls no longer lead to
    // this overlay after the test.
    set_race_overlay_link(RaceOverlayLink{});
}

TEST_F(Overlay, TheStatisticsFileFollowsTheGameTypeAndRaceMode)
{
    struct Case {
        int game_type, race_mode;
        const char* item; // a string only the third manager's file has; null: no third manager
        const char* kind; // the statistics element's kind
    };
    // Only game type 0 looks at the race mode: modes 0, 1 and 3 share the quick race's file, mode
    // 2 has the time trial's, and 4, 5 and 9 have none. Types 1 and 2 get the other statistics in
    // the modes tried, and type 3 gets none.
    const Case cases[] = {{0, 0, "STRING_POSITION", "quick"},
                          {0, 1, "STRING_POSITION", "quick"},
                          {0, 3, "STRING_POSITION", "quick"},
                          {0, 2, "STRING_LAP_TIME", "time"},
                          {0, 4, nullptr, nullptr},
                          {0, 5, nullptr, nullptr},
                          {0, 9, nullptr, nullptr},
                          {1, 0, "STRING_EURO", "other"},
                          {1, 5, "STRING_EURO", "other"},
                          {2, 2, "STRING_EURO", "other"},
                          {3, 0, nullptr, nullptr}};
    // The first cast that fits names the kind. A null element gives "none", since dynamic_cast of
    // a null pointer is null.
    auto kind_of = [](COvlStatistics* s) -> std::string {
        if (dynamic_cast<COvlOtherStatistics*>(s))
            return "other";
        if (dynamic_cast<COvlQuickRaceStatistics*>(s))
            return "quick";
        return dynamic_cast<COvlTimeTrialStatistics*>(s) ? "time" : "none";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("game type " + std::to_string(c.game_type) + ", race mode " + std::to_string(c.race_mode));
        // Each case needs a new overlay: the managers and elements of the case before would
        // otherwise still count in the sizes below.
        free_overlay_singletons();
        g_RaceInfo.game_type = c.game_type;
        g_RaceInfo.race_mode = c.race_mode;
        CRaceOverlay& overlay = CRaceOverlay::Instance();
        overlay.Init(OS_GAME_INIT);
        overlay.LoadRaceOverlays();
        const auto& managers = overlay.GetManagers();
        // The wait screen is not loaded here, so the general file is manager 0 and the statistics
        // file manager 1, one place lower than with loaded_overlay().
        ASSERT_EQ(managers.size(), c.item ? 2u : 1u);
        EXPECT_NE(managers[0]->FindElement("OVL_START_GO"), nullptr) << "the general file first";
        if (c.item) {
            EXPECT_NE(managers[1]->FindString(c.item), nullptr);
            EXPECT_EQ(kind_of(overlay.GetStatistics()), c.kind);
            EXPECT_EQ(overlay.GetElements().back().get(), overlay.GetStatistics());
        } else {
            EXPECT_EQ(overlay.GetStatistics(), nullptr);
        }
    }
    // A statistics file that does not exist reads as an empty tree: its first string is missing.
    fs::remove(fs::path("Ini") / "ovl_othr.ini");
    free_overlay_singletons();
    g_RaceInfo.game_type = 1;
    CRaceOverlay& overlay = CRaceOverlay::Instance();
    overlay.Init(OS_GAME_INIT);
    EXPECT_EQ(assertion_of([&] { overlay.LoadRaceOverlays(); }),
              "a_String != NULL\nElement STRING_CUR_LAP not found in overlay");
    // The manager of the absent file is already in the list when the lookup of its first string
    // stops the load, hence two managers and an empty tree in the second.
    ASSERT_EQ(overlay.GetManagers().size(), 2u);
    EXPECT_TRUE(overlay.GetManagers()[1]->GetTop()->GetChildren().empty());
}

TEST_F(Overlay, RenderUpdatesEveryElementBeforeAnyManagerDrawsAndNothingAtLevelZero)
{
    CRaceOverlay& overlay = loaded_overlay();
    std::vector<std::size_t> draws;
    g_UpdateDraws = &draws;
    g_Recorder = m_Rig.rec.get();
    // The wait screen's manager comes before this one. If each manager drew straight after its own
    // elements' updates, the wait screen's draw calls would already show in the counts of the
    // elements added here.
    CHudManager* general = overlay.GetManagers()[1].get();
    overlay.CreateElement<CountingElement>(general);
    overlay.CreateElement<CountingElement>(general);
    overlay.SetState(OS_FADE_OUT); // the wait screen shows

    // Draw calls recorded during loading would spoil the zeros expected below.
    m_Rig.rec->calls.clear();
    render();
    EXPECT_EQ(draws, (std::vector<std::size_t>{0, 0}));
    EXPECT_GT(m_Rig.rec->count("DrawIndexedPrimitive"), 0u);

    // Two toggles restore the level; at level 0 nothing updates or draws.
    overlay.ToggleDetailLevel();
    EXPECT_EQ(overlay.GetDetailLevel(), 0);
    draws.clear();
    m_Rig.rec->calls.clear();
    // The render above has begun the fade. One second later an update would have darkened this
    // layer, so an unchanged colour shows that the wait screen was not updated either.
    const D3DCOLOR fade = overlay.GetWaitScreen()->GetFadeOutElement()->GetRGBA();
    tick(1.0f);
    render();
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(m_Rig.rec->count("DrawIndexedPrimitive"), 0u);
    EXPECT_EQ(overlay.GetWaitScreen()->GetFadeOutElement()->GetRGBA(), fade);
    overlay.ToggleDetailLevel();
    EXPECT_EQ(overlay.GetDetailLevel(), 1);
    render();
    EXPECT_EQ(draws.size(), 2u);
    // The list is local to this test while the counting elements stay in the overlay, so no render
    // may follow once the pointers are cleared.
    g_UpdateDraws = nullptr;
    g_Recorder = nullptr;
}

TEST_F(Overlay, ADetailLevelAboveOneIsAnAssertionAndReleaseEmptiesBothLists)
{
    // The level is checked while the singleton is being built, so an existing one has to go first
    // for the new option to be seen.
    free_overlay_singletons();
    g_GfxOptions.overlay_detail = 2;
    // assertion_of gives the failed expression, a line break and the message; an assertion without
    // a message ends in the bare line break, and no assertion at all gives an empty string.
    EXPECT_EQ(assertion_of([] { CRaceOverlay::Instance(); }), "a_Level <= g_MaxDetailLevel\n");
    g_GfxOptions.overlay_detail = 1;

    CRaceOverlay& overlay = loaded_overlay();
    overlay.Release();
    EXPECT_TRUE(overlay.GetManagers().empty());
    EXPECT_TRUE(overlay.GetElements().empty());
    render(); // nothing left to update or draw
}

TEST_F(Overlay, AMessageNeedsTheArrowAndAnEventFromZeroToThree)
{
    CRaceOverlay& overlay = loaded_overlay();
    // The handler below captures nothing, so it can reach only a static list. A static outlives
    // the test's body, hence the clear before use when the test is repeated.
    static std::vector<std::string> seen;
    seen.clear();
    // This handler notes the assertion and returns instead of throwing, so SendMessage runs on
    // past it. The arrow's state checked afterwards shows that an invalid event is still not
    // passed on.
    SetAssertHandler([](const char* expression, const char*, int, const std::string& message) {
        seen.push_back(std::string(expression) + "|" + message);
    });
    overlay.SendMessage(4);
    overlay.SendMessage(-1);
    // Put back before the remaining calls, so that later assertions no longer land in the list.
    SetAssertHandler(ThrowAssertion);
    EXPECT_EQ(seen, (std::vector<std::string>{"false|Invalid event in CRaceOverlay::SendMessage",
                                              "false|Invalid event in CRaceOverlay::SendMessage"}));
    EXPECT_EQ(overlay.GetArrow()->GetState(), COvlArrow::AS_NONE);
    overlay.SendMessage(3);
    EXPECT_EQ(overlay.GetArrow()->GetState(), COvlArrow::AS_ZIGZAG);

    // Without the arrow (the race overlays not loaded) a message is an assertion.
    free_overlay_singletons();
    // Event 0 is a valid one, so the assertion can only be about the arrow.
    EXPECT_EQ(assertion_of([] { CRaceOverlay::Instance().SendMessage(0); }), "m_Arrow != 0\n");
}

TEST_F(Overlay, LookupsNameTheMissingItemWhateverItsKind)
{
    CRaceOverlay& overlay = loaded_overlay();
    LookupElement* e = overlay.CreateElement<LookupElement>(overlay.GetManagers()[0].get());
    // An empty text means that the lookup succeeded.
    EXPECT_EQ(assertion_of([&] { e->Element("OVL_PROGRESS_3"); }), "");
    EXPECT_EQ(assertion_of([&] { e->String("string_track"); }), "") << "strings match without case";
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { e->Element("STRING_TRACK"); }, "a_Element != NULL\nElement STRING_TRACK not found in overlay"},
        {[&] { e->Picture("OVL_FADE_OUT"); }, "a_Picture != NULL\nElement OVL_FADE_OUT not found in overlay"},
        {[&] { e->String("OVL_WAIT_LOGO"); }, "a_String != NULL\nElement OVL_WAIT_LOGO not found in overlay"},
        {[&] { e->Element("NO_SUCH_ITEM"); }, "a_Element != NULL\nElement NO_SUCH_ITEM not found in overlay"},
    };
    // The first three names exist in the wait screen's file but as another kind of item, and they
    // fail just like the unknown name. The message says "Element" for each kind; only the
    // expression before it tells which lookup failed.
    for (const auto& c : cases)
        EXPECT_EQ(assertion_of(c.call), c.text);
}

TEST(FormatRaceTime, MinutesSecondsAndHundredthsTruncatedTowardZero)
{
    // 83456 ms is 83 whole seconds, so 1 minute and 23 seconds, and the remaining 456 ms give 45
    // hundredths. 5999 stays at 99 hundredths instead of rounding up to 6 seconds. There is no
    // hours field, so minutes grow past two digits. Below zero, division and remainder both
    // truncate toward zero, so each part carries its own sign: -83456 gives -1, -23 and -45, while
    // -1 ms vanishes into zeros.
    const struct {
        int ms;
        const char* text;
    } cases[] = {{83456, "01:23:45"},         {0, "00:00:00"},      {5999, "00:05:99"}, {6000000, "100:00:00"},
                 {2147483647, "35791:23:64"}, {-60000, "-1:00:00"}, {-1, "00:00:00"},   {-83456, "-1:-23:-45"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatRaceTime(c.ms), c.text) << c.ms;
}
