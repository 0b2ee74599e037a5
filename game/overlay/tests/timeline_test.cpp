// The race timeline on the recording device: where along a chunk a car lies, how far a
// marker sits from the player's portrait and how it fades, which markers the race gets,
// when the strip shows, the finish marker's symbol, the portraits' flags and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hud/hud_string.hpp"
#include "timeline_rig.hpp"

using namespace overlay_test;

namespace {

class Timeline : public TimelineRig {};

} // namespace

TEST_F(Timeline, TheTrackFractionMeasuresAlongTheChunkSeenFromAbove)
{
    struct Case {
        D3DVECTOR point;
        int chunk;
        float fraction;
    };
    const Case cases[] = {
        {{0, 0, 100}, 10, 0.0f},      // on its own entry point
        {{0, 0, 110}, 10, 1.0f},      // on the next chunk's entry point
        {{0, 0, 105}, 10, 0.5f},      // halfway
        {{7, 40, 102.5f}, 10, 0.25f}, // beside the road and above it: only x and z count
        {{0, 0, 130}, 10, 1.0f},      // beyond the next entry point: its end
        {{0, 0, 90}, 10, 0.0f},       // before the entry point: its start
        {{0, 0, 105}, -1, 0.0f},      // no chunk
        {{0, 0, 105}, kChunks, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(track_fraction(c.point, c.chunk), c.fraction, 1e-5f) << c.point.z << " in " << c.chunk;

    // A chunk of no length: its foot is on the next entry point.
    g_road.chunk(11).m_point = g_road.chunk(10).m_point;
    EXPECT_EQ(track_fraction({0, 0, 100}, 10), 1.0f);
}

TEST_F(Timeline, TheDifferenceGoesTheShortWayRoundTheLap)
{
    struct Case {
        float player, marker, difference;
    };
    const Case cases[] = {
        {98.5f, 1.5f, -3.0f}, {1.5f, 98.5f, 3.0f},  {50.0f, 53.0f, -3.0f},
        {53.0f, 50.0f, 3.0f}, {50.0f, 0.0f, 50.0f}, {10.0f, 70.0f, 40.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(timeline_difference(c.player, c.marker, kChunks), c.difference) << c.player << " " << c.marker;
}

// Labels nearer than the gap stand the gap apart in their order, as a group centred where
// it wanted to be; labels far enough apart stay where they want; a group that grows into
// its neighbour takes it in; a group that would reach past a bound (here 30 either way)
// moves in until it meets it, and takes in what it then meets.
TEST(TimelineFigures, CloseLabelsStandAGapApartInTheirOrderAboutWhereTheyWanted)
{
    struct Case {
        const char* what;
        std::vector<float> wanted, placed;
    };
    const Case cases[] = {
        {"apart", {10.0f, 0.0f, -9.0f}, {10.0f, 0.0f, -9.0f}},
        {"three abreast", {0.0f, 0.0f, 0.0f}, {8.0f, 0.0f, -8.0f}},
        {"two close, in any order", {-1.0f, 1.0f}, {-4.0f, 4.0f}},
        {"a group meets its neighbour", {20.0f, 9.0f, 9.0f}, {62.0f / 3, 38.0f / 3, 14.0f / 3}},
        {"alone", {2.5f}, {2.5f}},
        {"none", {}, {}},
        {"four at the top", {28.0f, 28.0f, 28.0f, 28.0f}, {30.0f, 22.0f, 14.0f, 6.0f}},
        {"three at the bottom, one above", {-29.0f, 0.0f, -29.0f, -29.0f}, {-14.0f, 0.0f, -22.0f, -30.0f}},
        {"moved down into the one below", {30.0f, 30.0f, 17.0f}, {30.0f, 22.0f, 14.0f}},
        {"more than the room",
         {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
         {34.0f, 26.0f, 18.0f, 10.0f, 2.0f, -6.0f, -14.0f, -22.0f, -30.0f}},
    };
    for (const Case& c : cases) {
        const std::vector<float> placed = spread_apart(c.wanted, 8.0f, -30.0f, 30.0f);
        ASSERT_EQ(placed.size(), c.placed.size()) << c.what;
        for (std::size_t i = 0; i < placed.size(); ++i)
            EXPECT_NEAR(placed[i], c.placed[i], 1e-4f) << c.what << " label " << i;
    }
}

TEST_F(Timeline, AMarkerFadesOverTheLastTwoChunksAndHidesBeyondTheRange)
{
    const int cop = Car(50.0f);
    player_seam_values().agent_objects[8] = cop;
    COvlTimeline& timeline = Loaded();
    COvlCopPortrait* marker = MarkersOf<COvlCopPortrait>(timeline).front();
    CHudComposite* c = marker->GetComposite();
    const float base = timeline.GetPlayerScreenY();
    struct Case {
        float position; // the cop's track position; the player is at 50
        bool visible;
        int alpha;
    };
    const Case cases[] = {
        {51.0f, true, 255}, {42.0f, true, 255}, {58.0f, true, 255}, {59.0f, true, 127},
        {41.0f, true, 127}, {60.0f, true, 0},   {60.5f, false, -1}, {30.0f, false, -1},
    };
    for (const Case& k : cases) {
        c->SetVisible(true);
        Move(cop, k.position);
        render();
        EXPECT_EQ(c->IsVisible(), k.visible) << k.position;
        if (!k.visible)
            continue;
        EXPECT_EQ(Alpha(c), k.alpha) << k.position;
        // Ahead is up: 0.022 screen units a chunk.
        EXPECT_NEAR(c->GetPosition().y, base + 0.022f * (k.position - 50.0f), 1e-4f) << k.position;
    }
    // The marker's own chunk is found again from where its car stands.
    main_objects[cop].m_chunk = 40;
    Move(cop, 55.5f);
    main_objects[cop].m_chunk = 53;
    EXPECT_NEAR(marker->GetTrackPosition(), 55.5f, 1e-4f);
    EXPECT_EQ(main_objects[cop].m_chunk, 55);
}

TEST_F(Timeline, NothingIsBuiltUntilTheMainLoopRuns)
{
    g_MainLoopRunning = 0;
    CRaceOverlay& overlay = loaded_overlay();
    COvlTimeline* timeline = overlay.GetTimeline();
    ASSERT_NE(timeline, nullptr);
    overlay.SetState(OS_START_SEQUENCE);
    render();
    EXPECT_FALSE(timeline->IsInitialised());
    EXPECT_TRUE(timeline->GetMarkers().empty());

    // The first frame of the main loop builds the markers and does nothing else; the next
    // shows the strip.
    g_MainLoopRunning = 1;
    render();
    ASSERT_TRUE(timeline->IsInitialised());
    EXPECT_FALSE(timeline->GetMarkers().empty());
    EXPECT_FALSE(timeline->GetComposite()->IsVisible());
    render();
    EXPECT_TRUE(timeline->GetComposite()->IsVisible());
    EXPECT_TRUE(overlay.GetManagers()[1]->FindComponent("OVL_TIMELINE")->IsVisible());
}

TEST_F(Timeline, TheRaceGetsAtMostFourRacersThePlayerEveryCopAndTheFinish)
{
    struct Case {
        int opponents, racers;
        bool logged;
    };
    const Case cases[] = {{0, 0, false}, {2, 2, false}, {4, 4, false}, {6, 4, true}};
    for (const Case& c : cases) {
        free_overlay_singletons();
        set_debug_overlay(false);
        SetOpponents(c.opponents);
        const COvlTimeline& t = Loaded();
        const auto racers = MarkersOf<COvlRacerPortrait>(t);
        EXPECT_EQ(racers.size(), static_cast<std::size_t>(c.racers)) << c.opponents;
        for (std::size_t i = 0; i < racers.size(); ++i)
            EXPECT_EQ(racers[i]->GetComposite()->GetName(), "OVL_RACER_" + std::to_string(i));
        EXPECT_EQ(debug_text().find("Maximum of 4 shown!!!") != std::string::npos, c.logged) << c.opponents;
        // In order: racers, the player, nineteen cops, the finish.
        const auto& m = t.GetMarkers();
        ASSERT_EQ(m.size(), static_cast<std::size_t>(c.racers) + 21);
        EXPECT_NE(dynamic_cast<COvlPlayerPortrait*>(m[static_cast<std::size_t>(c.racers)]), nullptr);
        EXPECT_NE(dynamic_cast<COvlFinish*>(m.back()), nullptr);
    }
}

TEST_F(Timeline, NineteenCopMarkersExistAndOnlyThoseWithACarShow)
{
    const int cop = Car(52.0f);
    player_seam_values().agent_objects[23] = cop; // the second European cop
    COvlTimeline& t = Loaded();
    const auto cops = MarkersOf<COvlCopPortrait>(t);
    ASSERT_EQ(cops.size(), 19u);
    for (COvlCopPortrait* c : cops)
        c->GetComposite()->SetVisible(true);
    render();
    for (std::size_t i = 0; i < cops.size(); ++i) {
        EXPECT_EQ(cops[i]->GetComposite()->GetName(), FormatString("OVL_COP_%02d", static_cast<int>(i)));
        // Kinds: local cops 0-13, European cops 14-17, the super cop 18.
        const int kind = i < 14 ? 0 : i < 18 ? 1 : 2;
        EXPECT_EQ(cops[i]->GetFlagFrame(), kind) << i;
        EXPECT_EQ(cops[i]->GetComposite()->IsVisible(), i == 15) << i;
        if (i != 15) {
            EXPECT_EQ(cops[i]->GetTrackPosition(), -1.0f) << i;
        }
    }
}

TEST_F(Timeline, TheGhostGetsAMarkerOnlyWithTheOptionAndAPlayingGhost)
{
    struct Case {
        bool option, playing;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        free_overlay_singletons();
        g_RaceInfo.ghost_car = c.option;
        set_ghost_car_play_for_tests(c.playing ? Ghost(13) : nullptr);
        const COvlTimeline& t = Loaded();
        const auto ghosts = MarkersOf<COvlGhostPortrait>(t);
        ASSERT_EQ(ghosts.size(), c.option && c.playing ? 1u : 0u) << c.option << c.playing;
        if (!ghosts.empty()) {
            EXPECT_EQ(t.GetMarkers().back(), ghosts.front()); // after the finish
        }
    }
}

TEST_F(Timeline, TheStripIsHiddenWhileLoadingAndAfterTheFinish)
{
    CRaceOverlay& overlay = loaded_overlay();
    COvlTimeline* t = overlay.GetTimeline();
    ASSERT_TRUE(t->IsInitialised());
    const bool shown[] = {false, false, true, true, true, true, true, false, true, true};
    for (int state = OS_GAME_INIT; state <= OS_TIME_UP; ++state) {
        overlay.SetState(state);
        render();
        EXPECT_EQ(t->GetComposite()->IsVisible(), shown[state]) << GetOverlayStateName(state);
    }
}

TEST_F(Timeline, TheFinishMarkerShowsTheFinishOnTheLastStretch)
{
    struct Case {
        int laps_done;
        float player;
        int finished;
        bool checkpoint, finish;
    };
    const Case cases[] = {
        {2, 97.0f, 0, false, true},                             // last lap, the finish three chunks ahead
        {2, 1.0f, 0, true, false},                              // last lap just after the start line
        {0, 97.0f, 0, true, false},                             // first lap near the line
        {1, 97.0f, 0, true, false},  {3, 1.0f, 1, false, true}, // finished: always the finish
        {2, 50.0f, 1, false, false},                            // out of range: neither
    };
    COvlTimeline& t = Loaded();
    auto* finish = dynamic_cast<COvlFinish*>(t.GetMarkers().back());
    ASSERT_NE(finish, nullptr);
    for (const Case& c : cases) {
        g_PlayerLapCount = c.laps_done;
        g_PlayerFinished = c.finished;
        Move(player_info.object, c.player);
        render();
        EXPECT_EQ(finish->GetCheckpoint()->IsVisible(), c.checkpoint) << c.laps_done << " " << c.player;
        EXPECT_EQ(finish->GetFinish()->IsVisible(), c.finish) << c.laps_done << " " << c.player;
    }
    // Both bars ride together, at the finish's distance, with the finish bar's colour.
    Move(player_info.object, 97.0f);
    render();
    EXPECT_NEAR(finish->GetFinish()->GetPosition().y, t.GetPlayerScreenY() + 0.022f * 3.0f, 1e-4f);
    EXPECT_EQ(finish->GetCheckpoint()->GetPosition().y, finish->GetFinish()->GetPosition().y);
    EXPECT_EQ(finish->GetCheckpoint()->GetRGBA(), finish->GetFinish()->GetRGBA());
}

TEST_F(Timeline, PortraitsShowTheirFlagsAndRacePositions)
{
    SetOpponents(2);
    bonus_seam_values().racer_objects = {Car(51.0f), -1};
    player_seam_values().racer_countries = {{0, 4}, {1, 7}};
    player_info.country = 2;
    player_info.race_position = 1;
    COvlTimeline& t = Loaded();
    render();
    const auto racers = MarkersOf<COvlRacerPortrait>(t);
    const auto player = MarkersOf<COvlPlayerPortrait>(t).front();
    ASSERT_EQ(racers.size(), 2u);
    struct Case {
        COvlPortrait* portrait;
        int frame;
        std::string position;
        bool visible;
    };
    // Opponent 1 has no car yet: hidden.
    const Case cases[] = {{racers[0], 4, "1", true}, {racers[1], 7, "2", false}, {player, 2, "2", true}};
    for (const Case& c : cases) {
        const std::string name = c.portrait->GetComposite()->GetName();
        EXPECT_EQ(c.portrait->GetFlagFrame(), c.frame) << name;
        EXPECT_EQ(d3d_get_object(c.portrait->GetFlag()->GetObject()).mesh, FlagMesh(c.frame)) << name;
        EXPECT_EQ(c.portrait->GetFlag()->GetColourMode(), CHudElement::kColourEveryDraw) << name;
        EXPECT_TRUE(c.portrait->GetFlag()->IsVisible()) << name;
        EXPECT_EQ(c.portrait->GetPositionString()->GetText(), c.position) << name;
        EXPECT_TRUE(c.portrait->GetPositionString()->IsVisible()) << name;
        EXPECT_EQ(c.portrait->GetComposite()->IsVisible(), c.visible) << name;
    }
    EXPECT_TRUE(t.GetManager()->FindElement("OVL_PLAYER_BORDER")->IsVisible());

    // Without opponents the player's position string is hidden.
    free_overlay_singletons();
    SetOpponents(0);
    const auto alone = MarkersOf<COvlPlayerPortrait>(Loaded()).front();
    EXPECT_FALSE(alone->GetPositionString()->IsVisible());
}

TEST_F(Timeline, TheGhostShowsItsCarGroupsFlagAtHalfTheAlpha)
{
    struct Case {
        int car_type, frame;
    };
    for (const Case c : {Case{13, 3}, Case{35, 8}, Case{0, 0}, Case{52, 8}}) {
        free_overlay_singletons();
        g_RaceInfo.ghost_car = true;
        set_ghost_car_play_for_tests(Ghost(c.car_type));
        COvlTimeline& t = Loaded();
        render();
        COvlGhostPortrait* ghost = MarkersOf<COvlGhostPortrait>(t).front();
        EXPECT_EQ(ghost->GetFlagFrame(), c.frame) << c.car_type;
        // The ghost stands beside the player (chunk 50, halfway): alpha 255 drawn at 127.
        EXPECT_NEAR(ghost->GetTrackPosition(), 50.5f, 1e-4f);
        EXPECT_TRUE(ghost->GetComposite()->IsVisible());
        EXPECT_EQ(Alpha(ghost->GetComposite()), 127) << c.car_type;
    }
    // With DebugOverlay on, each position read logs the chunk, x and z and the fraction.
    set_debug_overlay(true);
    MarkersOf<COvlGhostPortrait>(*CRaceOverlay::Instance().GetTimeline()).front()->GetTrackPosition();
    const std::string log = debug_text();
    const std::string lines = "Chunk    == 50\nPosition == 0.500000 505.000000\nOffset   == 0.500000";
    EXPECT_NE(log.find(lines), std::string::npos) << log;
}

TEST_F(Timeline, TheGhostsMarkerHidesOnceTheFinishDeletesTheGhost)
{
    g_RaceInfo.ghost_car = true;
    set_ghost_car_play_for_tests(Ghost(13));
    COvlTimeline& t = Loaded();
    render();
    COvlGhostPortrait* ghost = MarkersOf<COvlGhostPortrait>(t).front();
    ASSERT_TRUE(ghost->GetComposite()->IsVisible());

    // The finish line deletes the playing ghost; the overlay goes on updating its markers
    // (the race state has not moved on yet) and never reads the deleted ghost.
    ghost_car_finish();
    ASSERT_FALSE(ghost_car_playing());
    for (int frame = 0; frame < 2; ++frame) {
        render();
        EXPECT_FALSE(ghost->GetComposite()->IsVisible()) << frame;
        EXPECT_EQ(ghost->GetTrackPosition(), -1.0f) << frame;
    }
    // The other markers carry on.
    EXPECT_TRUE(MarkersOf<COvlPlayerPortrait>(t).front()->GetComposite()->IsVisible());
}

TEST_F(Timeline, AFlagFrameTheAnimationLacksIsAnAssertionNamingIt)
{
    player_info.country = 9;
    EXPECT_EQ(assertion_of([] { Loaded(); }), "k < frame_count\nFlag frame 9 not in animation HUD_FLAG of 9 frames");
    free_overlay_singletons();
    player_info.country = -1;
    EXPECT_EQ(assertion_of([] { Loaded(); }), "k < frame_count\nFlag frame -1 not in animation HUD_FLAG of 9 frames");
}
