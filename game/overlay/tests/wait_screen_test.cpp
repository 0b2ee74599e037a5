// The loading screen: its lamps, its fade into the count-down, the wrapped event text, the
// race's facts for the event filter, the track name and the race type.
#include <gtest/gtest.h>

#include <plat/rand.hpp>

#include <string>
#include <vector>

#include "game/cars/stand_ins.hpp"
#include "game/effects/progress_bar.hpp"
#include "game/overlay/ovl_wait_screen.hpp"
#include "hud/hud_element.hpp"
#include "hud/hud_string.hpp"
#include "overlay_rig.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"
#include <algorithm>

using namespace overlay_test;

namespace {

// Fixture on top of the overlay rig. Tests reach the loading screen through wait(), which loads it
// on demand, so race data and the rand's seed have to be set before the first call if the loading
// is to use them.
struct WaitScreen : OverlayRig {
    // Loads only while the overlay has no wait screen: on the first call of a test, and again
    // after free_overlay_singletons. Later calls return the same screen without choosing a new
    // event.
    COvlWaitScreen& wait()
    {
        CRaceOverlay& overlay = CRaceOverlay::Instance();
        if (!overlay.GetWaitScreen()) {
            overlay.Init(OS_GAME_INIT);
            overlay.LoadWaitScreen();
        }
        return *overlay.GetWaitScreen();
    }
    // Goes through wait(), so reading the lines can itself load the screen.
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (int i = 0; i < COvlWaitScreen::MAX_LINES; ++i)
            out.push_back(wait().GetLine(i)->GetText());
        return out;
    }
    // The top byte of the packed colour, so 0x7F000000 gives 127.
    static std::uint32_t alpha(const CHudComponent* c) { return c->GetRGBA() >> 24; }
};

// What each shown frame of the loading bar held: the lit lamps and the scene's draws.
struct ShownFrame {
    int lamps = 0;
    std::size_t draws = 0;
    std::size_t scenes = 0;
};
std::vector<ShownFrame> g_Shown;
// Not owned. The hooks are free functions that can't see the fixture, so the test puts its
// recorder here before the bar's first step.
plat::D3DRecorder* g_ShownRecorder = nullptr;

void render_wait_overlay()
{
    CRaceOverlay::Instance().Render();
}

// Reads the recorder and then empties it, so each entry holds only what was drawn since the frame
// before. The wait screen has to be loaded by now, as the pointer is used unchecked.
void note_shown_frame()
{
    ShownFrame f;
    const COvlProgress& progress = CRaceOverlay::Instance().GetWaitScreen()->GetProgress();
    for (int i = 0; i < COvlProgress::NUM_ELEMENTS; ++i)
        f.lamps += progress.GetElement(i)->IsVisible() ? 1 : 0;
    f.draws = g_ShownRecorder->draws.size();
    f.scenes = g_ShownRecorder->count("EndScene");
    g_Shown.push_back(f);
    g_ShownRecorder->clear();
    g_ShownRecorder->draws.clear();
}

// Seven different texts, so that a line WrapText left alone can be told from one it emptied or
// overwrote.
const std::vector<std::string> kFileLines = {"LINE 0", "LINE 1", "LINE 2", "LINE 3", "LINE 4", "LINE 5", "LINE 6"};

} // namespace

TEST_F(WaitScreen, TheLampsFollowTheLoadingProgress)
{
    COvlProgress progress;
    progress.Init(wait().GetManager());
    // The percentages sit on both sides of the rounding steps: 4 gives (4 + 5) / 10 + 1 = 1 lamp
    // and 5 gives 10 / 10 + 1 = 2; likewise 94 gives 10 and 95 gives 11.
    const struct {
        int percent;
        int lit; // lamps 0 .. lit - 1
    } cases[] = {{0, 1}, {4, 1}, {5, 2}, {14, 2}, {15, 3}, {50, 6}, {94, 10}, {95, 11}, {100, 11}};
    for (const auto& c : cases) {
        progress.SetPercentage(c.percent);
        for (int i = 0; i < COvlProgress::NUM_ELEMENTS; ++i)
            EXPECT_EQ(progress.GetElement(i)->IsVisible(), i < c.lit) << c.percent << "%, lamp " << i;
    }
    EXPECT_EQ(assertion_of([&] { progress.SetPercentage(101); }), "a_Percentage >= 0 && a_Percentage <= 100\n");
    // In the loading state the lamps follow the progress bar, which answers 0 until it exists.
    wait().Update(OS_GAME_INIT);
    // At 0 percent lamp 0 is lit already, so one lit lamp is the least the bar shows.
    EXPECT_TRUE(wait().GetProgress().GetElement(0)->IsVisible());
    EXPECT_FALSE(wait().GetProgress().GetElement(1)->IsVisible());
}

// The product's loading table (18 steps rising evenly to 100) through the progress bar:
// every step is one scene of the overlay, shown once, with (percent + 5) / 10 + 1 lamps
// lit, the lamps' draws growing with them.
TEST_F(WaitScreen, EachLoadingStepShowsOneFrameWithItsLampsLit)
{
    set_ini_path("Ini");
    // Loads the screen before the hooks go in, since both hooks work on the loaded overlay.
    wait();
    g_Shown.clear();
    g_ShownRecorder = m_Rig.rec.get();
    install_progress_bar_hooks({&render_wait_overlay, &note_shown_frame});
    CProgressBar& bar = CProgressBar::Instance();
    bar.Start();
    // Drops what was recorded up to here, the bar's start included, so that the first entry counts
    // the first step alone.
    m_Rig.rec->clear();
    m_Rig.rec->draws.clear();
    m_Rig.rec->keep_draws = true;
    constexpr int kSteps = 18;
    for (int k = 0; k < kSteps; ++k)
        bar.Handle();
    bar.End();
    m_Rig.rec->keep_draws = false;
    // The hooks go before the bar is deleted, and deleting it keeps its progress from reaching a
    // later test.
    install_progress_bar_hooks({});
    delete &CProgressBar::Instance();
    // Fatal on a mismatch, because the loop below indexes g_Shown by step.
    ASSERT_EQ(g_Shown.size(), static_cast<std::size_t>(kSteps));
    for (int k = 0; k < kSteps; ++k) {
        const ShownFrame& f = g_Shown[static_cast<std::size_t>(k)];
        // Whole-number division, as in 100 / 18 = 5 for the first step (2 lamps), 200 / 18 = 11
        // for the second (still 2) and 300 / 18 = 16 for the third (3 lamps).
        const int percent = (k + 1) * 100 / kSteps;
        EXPECT_EQ(f.scenes, 1u) << k;
        EXPECT_EQ(f.lamps, (percent + 5) / 10 + 1) << k;
        if (k > 0) {
            const ShownFrame& before = g_Shown[static_cast<std::size_t>(k - 1)];
            // Compares two yes/no answers: the draws must grow exactly at the steps that light
            // another lamp. From step 0 to step 1 the lamps stay at 2, so more draws there would
            // fail.
            EXPECT_EQ(f.draws > before.draws, f.lamps > before.lamps) << k;
        }
    }
    EXPECT_EQ(g_Shown.back().lamps, COvlProgress::NUM_ELEMENTS);
}

TEST_F(WaitScreen, TheFadeDarkensForTwoSecondsThenTheCountDownBegins)
{
    // Loaded by hand instead of through wait(), because the state after the fade also needs the
    // race overlays.
    CRaceOverlay& overlay = CRaceOverlay::Instance();
    overlay.Init(OS_GAME_INIT);
    overlay.LoadWaitScreen();
    overlay.LoadRaceOverlays();
    COvlWaitScreen& screen = *overlay.GetWaitScreen();
    CHudElement* layer = screen.GetFadeOutElement();
    EXPECT_EQ(layer->GetColourMode(), CHudElement::kColourEveryDraw);
    g_timer.m_time = 30.0f; // the fade starts at whatever time the clock shows
    overlay.SetState(OS_FADE_OUT);
    std::vector<std::uint32_t> alphas;
    // Twenty frames of 0.1 s make up the fade; the 21st pass is the upper bound that ends the loop
    // even if the state never changes.
    for (int frame = 0; frame <= 20 && overlay.GetState() == OS_FADE_OUT; ++frame) {
        render();
        // Asked again after render(), so a frame that ends the fade while drawing adds no alpha to
        // the list.
        if (overlay.GetState() == OS_FADE_OUT)
            alphas.push_back(alpha(layer));
        if (frame == 10) {
            // Ten ticks of 0.1 s are half of the fade: 255 x 0.5 = 127.5, cut to 127.
            EXPECT_EQ(alpha(layer), 127u) << "one second in";
        }
        tick(0.1f);
    }
    EXPECT_EQ(overlay.GetState(), OS_START_SEQUENCE);
    ASSERT_EQ(alphas.size(), 20u) << "two seconds of 0.1 s frames";
    // The first frame is drawn before any tick, so no time has passed and the layer is still
    // clear; the last one is drawn at 1.9 s, just short of opaque.
    EXPECT_EQ(alphas.front(), 0u);
    EXPECT_LT(alphas.back(), 255u);
    for (std::size_t i = 1; i < alphas.size(); ++i)
        EXPECT_GE(alphas[i], alphas[i - 1]);
    EXPECT_FALSE(layer->IsVisible()) << "the count-down hides the wait screen";
    // Masks the alpha away: red, green and blue stay 0, so only the opacity of a black layer
    // changes.
    EXPECT_EQ(layer->GetRGBA() & 0xFFFFFFu, 0u) << "the layer's colour is kept";
}

// The product's loading screen shows its event's text and nothing under it: the overlay
// file's lines are empty, whichever event the race's rand picks.
TEST_F(WaitScreen, TheProductsLinesShowOnlyTheEventsText)
{
    for (const unsigned seed : {1u, 2u, 3u, 5u, 8u}) {
        SCOPED_TRACE(seed);
        // The order matters: free the old screen, seed the rand, then let lines() load a new
        // screen, which picks its event with that seed.
        free_overlay_singletons();
        plat::crt_srand(seed);
        const std::vector<std::string> shown = lines();
        ASSERT_FALSE(shown.front().empty());
        bool ended = false;
        for (const std::string& line : shown) {
            EXPECT_EQ(line.find("LINE"), std::string::npos) << line;
            if (ended) {
                EXPECT_EQ(line, "") << "under the end of the text";
            }
            // Set after the check, so the first empty line passes and each line below it must be
            // empty too.
            ended = ended || line.empty();
        }
    }
}

TEST_F(WaitScreen, TheEventTextWrapsAtBlanksOverTheSevenLines)
{
    const int length = wait().GetLine(0)->GetLength();
    ASSERT_EQ(length, 36) << "the generated lines";
    // With a length of 36, a has 8 characters and b has 27, so a, a blank and b fill a line
    // exactly. The text then has blanks at 8 and at 36, and the break must come at the later one.
    const std::string a(static_cast<std::size_t>(length) - 28, 'a'), b(27, 'b'),
        full(static_cast<std::size_t>(length), 'c');
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> want; // empty entries keep the file's text
    } cases[] = {
        {"a short text fills line 0 only", "Short text", {"Short text", "", "", "", "", "", ""}},
        {"exactly a line", full, {full, "", "", "", "", "", ""}},
        {"a blank at the length is dropped", full + " tail", {full, "tail", "", "", "", "", ""}},
        {"the last blank within the length", a + " " + b + " more", {a + " " + b, "more", "", "", "", "", ""}},
        {"no blank: cut at the length", full + "dd", {full, "dd", "", "", "", "", ""}},
        {"the tail past line 6 is lost",
         full + full + full + full + full + full + full + "lost",
         {full, full, full, full, full, full, full}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the known file texts, since WrapText leaves the lines it doesn't
        // need as they were.
        for (int i = 0; i < COvlWaitScreen::MAX_LINES; ++i)
            wait().GetLine(i)->SetText(kFileLines[static_cast<std::size_t>(i)]);
        wait().WrapText(c.text);
        std::vector<std::string> want = c.want;
        for (std::size_t i = 0; i < want.size(); ++i)
            if (want[i].empty())
                want[i] = kFileLines[i];
        EXPECT_EQ(lines(), want);
    }
    // The debug lines of a break.
    set_debug_overlay(true);
    // One character too many for a line gives a single break, at the blank with index 36. The
    // remaining "x" fits and adds no debug lines.
    wait().WrapText(full + " x");
    EXPECT_EQ(debug_text(), "remainingText is " + full + " x\nlineLength is 36\ncharIndex is 36\n");
}

TEST_F(WaitScreen, TheRacesFactsComeFromTheSetUpAndTheCountries)
{
    g_RaceInfo.etappe = 7;
    const struct {
        // Only game type 0 looks at the race mode; type 1 gives 1 for race modes 0 and 5 alike.
        int game_type, race_mode, mode;
    } modes[] = {{0, 0, 2}, {0, 1, 4}, {0, 2, 3}, {0, 3, 5}, {1, 0, 1}, {1, 5, 1}, {2, 2, 0}};
    for (const auto& m : modes) {
        g_RaceInfo.game_type = m.game_type;
        g_RaceInfo.race_mode = m.race_mode;
        MatchInfo info;
        FillMatchInfo(info);
        EXPECT_EQ(info.m_Mode, m.mode) << m.game_type << "/" << m.race_mode;
        EXPECT_EQ(info.m_Track, 7);
    }
    g_RaceInfo.game_type = 0;
    // Race mode 5 passed under game type 1 above, but has no counterpart under type 0.
    g_RaceInfo.race_mode = 5;
    EXPECT_EQ(assertion_of([] {
                  MatchInfo info;
                  FillMatchInfo(info);
              }),
              "false\nUnknown quickrace mode");

    // The generated player's country 7 speaks as 4; the three opponents of countries 0, 3
    // and 5 as 2, 1 and 5.
    g_RaceInfo.race_mode = 2;
    // Pairs of racer and country. With three opponents, racer 3's country 6 must add no bit.
    player_seam_values().racer_countries = {{0, 0}, {1, 3}, {2, 5}, {3, 6}};
    MatchInfo info;
    FillMatchInfo(info);
    EXPECT_EQ(info.m_Player, 4);
    // The club is the country number itself, while m_Player holds the speaker that country maps
    // to.
    EXPECT_EQ(info.m_Club, 7);
    EXPECT_FALSE(info.m_ChaseTrack);
    ASSERT_EQ(get_nr_opponents(), 3);
    // One bit per opponent's speaker: 4 + 2 + 32 = 38.
    EXPECT_EQ(info.m_DriverBits, 1 << 2 | 1 << 1 | 1 << 5);
    player_seam_values().racer_countries[1] = 9;
    EXPECT_EQ(assertion_of([] {
                  MatchInfo bad;
                  FillMatchInfo(bad);
              }),
              "racerSpeaker != ES_None\nUnknown racer country 9");
    player_seam_values().racer_countries.clear();
}

TEST_F(WaitScreen, TheScreenShowsTheChosenEventsSpeakerTheTrackAndTheRaceType)
{
    // Of the generated events, 0 and 1 (speakers 9 and 10) fit a time trial; the choice
    // between them follows the rand.
    g_RaceInfo.game_type = 0;
    g_RaceInfo.race_mode = 2;
    EXPECT_EQ(wait().GetTrackName()->GetText(), "Sample stage");
    EXPECT_EQ(wait().GetRaceType()->GetText(), LanguageTexts[48]);
    EXPECT_TRUE(wait().GetLogo()->IsVisible());
    const std::string portrait = wait().GetPortrait()->GetPictureName();
    EXPECT_TRUE(portrait == "PORTR09.TGA" || portrait == "PORTR10.TGA") << portrait;
    // Eight seeds, each choosing anew on the same loaded screen: all choices must be 9 or 10, and
    // both must turn up.
    std::vector<int> speakers;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        plat::crt_srand(seed);
        speakers.push_back(wait().ChooseEvent().m_SpeakerIndex);
    }
    EXPECT_EQ(std::count(speakers.begin(), speakers.end(), 9) + std::count(speakers.begin(), speakers.end(), 10), 8);
    EXPECT_NE(std::count(speakers.begin(), speakers.end(), 9), 0);
    EXPECT_NE(std::count(speakers.begin(), speakers.end(), 10), 0);

    // One allowed event is always the one; without a track name the default shows. A
    // fresh folder each time: the parsed files are kept by path.
    auto replace_tail = [](const fs::path& file, const std::string& from, const std::string& tail) {
        std::string text = testsupport::read_text(file);
        // Replaces from the found text to the end of the file, so anything that stood after it
        // goes too.
        text.replace(text.find(from), std::string::npos, tail);
        testsupport::write_text(file, text);
    };
    for (const unsigned seed : {7u, 8u, 9u}) {
        const fs::path ini = fs::path("seed" + std::to_string(seed)) / "Ini";
        fs::create_directories(ini.parent_path());
        fs::copy("Ini", ini, fs::copy_options::recursive);
        replace_tail(ini / "ovl_events.ini", "[Events]",
                     "[Events]\r\nCount=2\r\n0=General,Ardo,x,x,x\r\n1=Chase,Ivor,x,x,x\r\n");
        testsupport::write_text(ini / "events.ini", "[Events]\r\n0=Never.\r\n1=Only me.\r\n");
        std::string game = testsupport::read_text(ini / "GAME.INI");
        // The 19 characters are the 17 of the name entry and its line end, leaving no blank line
        // behind.
        game.erase(game.find("Name=Sample stage\r\n"), 19);
        testsupport::write_text(ini / "GAME.INI", game);
        // Both the ini path and the settings folder have to name the new folder.
        set_ini_path(ini.string().c_str());
        CQuorSettings::SetIniFolder(ini.string());
        // A championship on a chase: event 1 (speaker 8, never checked for taking part) fits,
        // event 0 (speaker 0, whom no opponent speaks as) does not.
        g_RaceInfo.game_type = 1;
        g_RaceInfo.race_mode = 5;
        delete &COvlEvents::Instance(); // read again from the new folder
        plat::crt_srand(seed);
        for (int i = 0; i < COvlWaitScreen::MAX_LINES; ++i)
            wait().GetLine(i)->SetText(kFileLines[static_cast<std::size_t>(i)]);
        // Called directly, because wait() hands back the screen already loaded and would not read
        // the new files.
        wait().Init();
        EXPECT_EQ(wait().GetPortrait()->GetPictureName(), "PORTR08.TGA");
        EXPECT_EQ(lines(),
                  (std::vector<std::string>{"Only me.", "LINE 1", "LINE 2", "LINE 3", "LINE 4", "LINE 5", "LINE 6"}));
        EXPECT_EQ(wait().GetTrackName()->GetText(), "Default Track Name");
        EXPECT_EQ(wait().GetRaceType()->GetText(), LanguageTexts[45]);
    }
    // Back to the common folder, so that later tests don't read the last seed's files.
    set_ini_path("Ini");
    CQuorSettings::SetIniFolder("Ini");
}
