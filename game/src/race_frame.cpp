// The race rules of the race frame.
#include "game/race_frame.hpp"

#include <cmath>

#include "engine/camera.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/cameras.hpp"
#include "game/game_display.hpp"
#include "game/game_state.hpp"
#include "game/race_seams.hpp"
#include "game/race_setup.hpp"
#include "game/race_timers.hpp"
#include "gameini/keys.hpp"

int g_PlayerLapCount = 0;

namespace {

constexpr int kChaseTimer = 18;
constexpr int kTickSeconds = 6;
int g_LastChaseSecond = -1;

} // namespace

void check_player_wreck(int damage_points)
{
    // The GS_RACING test makes this fire once: the state change below closes it for later calls.
    if (damage_points >= kWreckDamagePoints && g_GameState == GS_RACING) {
        // Set before the state change, because set_game_state calls add_game_over_action at once.
        g_GameOverMode = 0;
        set_game_state(GS_GAME_OVER);
    }
}

void check_chase_timer()
{
    if (g_RaceInfo.race_mode != gameini::QR_CHASE || g_GameState != GS_RACING)
        return;
    if (clock_timer_expired(kChaseTimer) != 0) {
        // Running out of time is a loss only without a completed lap; with one or more laps the
        // player finishes.
        if (g_PlayerLapCount >= 1) {
            set_game_state(GS_PLAYER_FINISHED);
            g_PlayerFinished = 1;
        } else {
            g_GameOverMode = 1;
            set_game_state(GS_GAME_OVER);
        }
        return;
    }
    const int seconds = clock_get_timer(kChaseTimer) / 1000;
    // Whole seconds decide: 6000 ms gives 6 and stays silent, 5999 ms gives 5 and ticks.
    // Remembering the last second keeps it to one tick per second however many frames fall in it.
    if (seconds < kTickSeconds && seconds != g_LastChaseSecond) {
        g_LastChaseSecond = seconds;
        seam_play_static_sample("TIME_TICK");
    }
}

void adapt_view_distance(float frame_time)
{
    if (g_GameState != GS_RACING || frame_time <= 0.0f)
        return;
    const int floor = g_HiColourMode ? 25 : 15;
    // A frame longer than 0.1 s costs one chunk of view, down to the floor; nothing here gives
    // chunks back.
    if (1.0f / frame_time < 10.0f && g_RaceInfo.visible_chunks > floor)
        --g_RaceInfo.visible_chunks;
}

// Places the window of visible chunks by where the camera looks along the road. With active chunk
// 50, 20 visible and a lead of 2, it starts at 48 looking ahead, at 32 looking back and at 40
// looking sideways.
int get_draw_start_chunk(int lead)
{
    constexpr float kAheadCosine = 0.5736f;
    const int c = g_active_chunk;
    const c_camera& camera = active_camera();
    const D3DVECTOR view{camera.m_orientation._31, camera.m_orientation._32, camera.m_orientation._33};
    const D3DVECTOR road = g_road.chunk(c).m_direction;
    const float lengths = std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z) *
                          std::sqrt(road.x * road.x + road.y * road.y + road.z * road.z);
    // A zero-length vector gives cosine 0, which selects the sideways case.
    const float cosine = lengths > 0.0f ? (view.x * road.x + view.y * road.y + view.z * road.z) / lengths : 0.0f;
    const int visible = g_RaceInfo.visible_chunks;
    int start = c - visible / 2;
    if (cosine > kAheadCosine)
        start = c - lead;
    else if (cosine < -kAheadCosine)
        start = c + lead - visible;
    // Near chunk 0 the start can be negative (chunk 0 with lead 2 gives -2), hence the wrap.
    return rceng_wrap_chunk(start);
}

void reset_race_frame_for_tests()
{
    g_PlayerLapCount = 0;
    g_LastChaseSecond = -1;
}
