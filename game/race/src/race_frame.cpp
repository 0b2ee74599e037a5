// The race rules of the race frame.
#include "game/race/race_frame.hpp"

#include <cmath>

#include "engine/camera.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/language.hpp"
#include "game/race/overlay_link.hpp"
#include "game/race/overlay_state.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_in_racers.hpp"
#include "game/race/stand_in_sound.hpp"
#include "gameini/keys.hpp"
#include "plat/window.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/mixer.hpp"

int g_PlayerLapCount = 0;
int g_PauseRequest = 0;

namespace {

constexpr int kTickSeconds = 6;
constexpr int kMixerLine = 4;
constexpr int kPausedTimers[] = {0, 3, 18};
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

int get_draw_start_chunk(int lead)
{
    constexpr float kAheadCosine = 0.5736f;
    const int c = g_active_chunk;
    const c_camera& camera = active_camera();
    const D3DVECTOR view{camera.m_orientation._31, camera.m_orientation._32, camera.m_orientation._33};
    const D3DVECTOR road = g_road.chunk(c).m_direction;
    const float lengths = std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z) *
                          std::sqrt(road.x * road.x + road.y * road.y + road.z * road.z);
    const float cosine = lengths > 0.0f ? (view.x * road.x + view.y * road.y + view.z * road.z) / lengths : 0.0f;
    const int visible = g_RaceInfo.visible_chunks;
    int start = c - visible / 2;
    if (cosine > kAheadCosine)
        start = c - lead;
    else if (cosine < -kAheadCosine)
        start = c + lead - visible;
    return rceng_wrap_chunk(start);
}

void check_pause_keys()
{
    if (g_GameState == GS_GAME_OVER || g_GameState == GS_PLAYER_FINISHED)
        return;
    if (get_key_state(plat::VK_ESCAPE) != 0) {
        race_overlay_set_state(OS_GAME_QUIT);
        g_PauseRequest = 2;
    }
    if (get_key_state('P') != 0) {
        race_overlay_set_state(OS_GAME_PAUSE);
        g_PauseRequest = 1;
    }
}

bool confirm_quit_race()
{
    while (get_key_state(plat::VK_ESCAPE) != 0 && !plat::quit_signal_noted()) {
    }
    bool confirmed = false;
    while (!plat::quit_signal_noted()) {
        if (get_key_state(get_language_confirm_key()) != 0 || get_key_state('Y') != 0) {
            set_game_state(GS_STOP);
            confirmed = true;
        }
        if (get_key_state(plat::VK_ESCAPE) != 0 || get_key_state('N') != 0)
            break;
        if (confirmed)
            break;
    }
    while (get_key_state(plat::VK_ESCAPE) != 0 && !plat::quit_signal_noted()) {
    }
    return confirmed;
}

void handle_pause_request()
{
    // -1: no such line, nothing to silence or restore.
    const int volume = get_mixer_volume(kMixerLine);
    if (volume >= 0)
        set_mixer_volume(kMixerLine, 0);
    for (const int t : kPausedTimers)
        clock_pause_timer(t);
    seam_pause_racer_timers();
    if (g_PauseRequest == 1) {
        // A quit signal ends the wait too: the main loop then leaves the race.
        while (get_key_state('P') != 0 && !plat::quit_signal_noted()) {
        }
        int key = 0;
        while (key == 0 && !plat::quit_signal_noted()) {
            for (int vk = 1; vk < 256 && key == 0; ++vk) {
                if (get_key_state(vk) != 0)
                    key = vk;
            }
        }
        while (key != 0 && get_key_state(key) != 0 && !plat::quit_signal_noted()) {
        }
    } else {
        confirm_quit_race();
    }
    race_overlay_set_state(OS_GAME_PLAYING);
    for (const int t : kPausedTimers)
        clock_resume_timer(t);
    seam_resume_racer_timers();
    if (volume >= 0)
        set_mixer_volume(kMixerLine, volume);
    g_timer.reset();
}

void reset_race_frame_for_tests()
{
    g_PauseRequest = 0;
    g_PlayerLapCount = 0;
    g_LastChaseSecond = -1;
}
