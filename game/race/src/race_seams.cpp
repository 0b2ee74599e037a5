// Stand-ins for the race actions' calls into parts not built yet; see race_seams.hpp.
#include "game/race/race_seams.hpp"

#include <iterator>
#include <string>

#include "game/race/cameras.hpp"
#include "game/race/overlay_state.hpp"
#include "game/race/paths.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"

namespace {

// The position in this table is the racer number and the value is its timer index, so racer 2 runs
// on timer 10 and racer 3 on timer 12. Its length is also the upper bound for the racer argument
// of seam_stop_racer_time.
constexpr int kRacerTimers[] = {8, 9, 10, 12, 13, 14};
constexpr int kUnboundedMs = 268435455;

int g_OverlayState = OS_GAME_INIT;

void record(std::string call)
{
    race_seam_calls().push_back(std::move(call));
}

} // namespace

void seam_race_overlay_set_state(int state)
{
    // A fade-out request is stored and logged as OS_GAME_PLAYING. When the state is already
    // playing, the next test therefore drops the request without a log entry.
    if (state == OS_FADE_OUT)
        state = OS_GAME_PLAYING;
    if (state == g_OverlayState)
        return;
    g_OverlayState = state;
    record("overlay " + std::to_string(state));
}

int seam_race_overlay_get_state()
{
    return g_OverlayState;
}

void seam_set_player_camera_kind(int kind)
{
    // Logged before the camera test, so the call shows in the log even when no cameras have been
    // made.
    record("camera kind " + std::to_string(kind));
    if (game_cameras_made())
        set_player_camera_kind(kind);
}

int seam_find_start_camera_path()
{
    return find_start_camera_path();
}

void seam_start_path_camera(int path)
{
    record("path camera " + std::to_string(path));
    start_path_camera(path);
}

void seam_aim_finish_camera()
{
    record("finish camera");
    if (game_cameras_made())
        aim_finish_camera();
}

D3DVECTOR seam_aim_game_over_camera()
{
    record("game over camera");
    if (game_cameras_made())
        return aim_game_over_camera();
    // Without cameras the offset comes from race_seam_values(), where a caller can set it
    // beforehand.
    return race_seam_values().player_camera_offset;
}

void seam_set_game_over_camera_offset(const D3DVECTOR& offset)
{
    if (race_seam_offsets().size() < 100000) // a long wait for a key stays bounded
        race_seam_offsets().push_back(offset);
    if (game_cameras_made())
        set_game_over_camera_offset(offset);
}

void seam_start_player_engine_sound()
{
    record("engine sound start");
}

int seam_get_start_animation_flag()
{
    return race_seam_values().start_animation_flag;
}

void seam_set_start_animation_flag(int flag)
{
    race_seam_values().start_animation_flag = flag;
    record("start animation " + std::to_string(flag));
}

void seam_play_static_sample(const char* name)
{
    record(std::string("sample ") + name);
}

void seam_set_finish_flag(bool on)
{
    record(on ? "finish flag 1" : "finish flag 0");
}

void seam_init_racer_timers()
{
    // With opponents off the timers stay uninitialised, and the clock calls report an
    // uninitialised timer through fatal_error. The start, stop, pause and resume functions below
    // make the same test for that reason.
    if (!opponents_enabled())
        return;
    for (int timer : kRacerTimers)
        clock_init_timer(timer, kUnboundedMs, 0);
}

void seam_start_racer_timers()
{
    if (!opponents_enabled())
        return;
    for (int timer : kRacerTimers)
        clock_start_timer(timer);
}

int seam_stop_racer_time(int racer)
{
    if (!opponents_enabled() || racer < 0 || racer >= static_cast<int>(std::size(kRacerTimers)))
        return 0;
    const int ms = clock_get_timer(kRacerTimers[racer]);
    // Pausing holds the timer at the finish time: a second call keeps the first pause tick,
    // because clock_pause_timer ignores a timer that is already paused.
    clock_pause_timer(kRacerTimers[racer]);
    return ms;
}

void seam_pause_racer_timers()
{
    if (!opponents_enabled())
        return;
    for (int timer : kRacerTimers)
        clock_pause_timer(timer);
}

void seam_resume_racer_timers()
{
    if (!opponents_enabled())
        return;
    for (int timer : kRacerTimers)
        clock_resume_timer(timer);
}

std::vector<std::string>& race_seam_calls()
{
    // Built on first use and returned by reference, so record() and outside callers work on the
    // same list.
    static std::vector<std::string> calls;
    return calls;
}

std::vector<D3DVECTOR>& race_seam_offsets()
{
    static std::vector<D3DVECTOR> offsets;
    return offsets;
}

RaceSeamValues& race_seam_values()
{
    static RaceSeamValues values;
    return values;
}

void reset_race_seams_for_tests()
{
    g_OverlayState = OS_GAME_INIT;
    race_seam_calls().clear();
    race_seam_offsets().clear();
    race_seam_values() = RaceSeamValues();
}
