// The race rules of the race frame.
#include "game/race_frame.hpp"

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
    if (damage_points >= kWreckDamagePoints && g_GameState == GS_RACING) {
        g_GameOverMode = 0;
        set_game_state(GS_GAME_OVER);
    }
}

void check_chase_timer()
{
    if (g_RaceInfo.race_mode != gameini::QR_CHASE || g_GameState != GS_RACING)
        return;
    if (clock_timer_expired(kChaseTimer) != 0) {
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
    if (1.0f / frame_time < 10.0f && g_RaceInfo.visible_chunks > floor)
        --g_RaceInfo.visible_chunks;
}

void reset_race_frame_for_tests()
{
    g_PlayerLapCount = 0;
    g_LastChaseSecond = -1;
}
