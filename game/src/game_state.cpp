/*
 * Holds the race's state and the flags that go with it, and measures the frame rate.
 * set_game_state is the switchboard: it stores the state, then sets flags or adds the action
 * belonging to it, and start_game uses it to begin a race. Separately, the frame counter is reset
 * by start_framecount_timing, raised by handle_framecount_timing and logged by exit_main.
 */
#include "game/game_state.hpp"

#include "game/game_actions.hpp"
#include "game/seams.hpp"
#include "game/vehicles/player.hpp"
#include "plat/clock.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"

int g_MainLoopRunning = 0;
int g_GameState = GS_START;
int g_DrivingEnabled = 0;
int g_PlayerControlsEnabled = 0;
int g_PlayerFinished = 0;
int g_GameOverMode = -1;
int g_PendingOverlayText = -1;

namespace {
long g_FrameCountStart = 0;
int g_FrameCount = 0;
} // namespace

void set_game_state(int state)
{
    // Stored before the switch, so the action functions called below already see the new state.
    g_GameState = state;
    switch (state) {
    case GS_RACING:
        g_DrivingEnabled = 1;
        g_PlayerControlsEnabled = 1;
        break;
    case GS_START:
        add_start_of_race_action();
        break;
    case GS_PLAYER_FINISHED:
        add_finish_action();
        break;
    case GS_STOP:
        g_DrivingEnabled = 0;
        g_PlayerControlsEnabled = 0;
        g_MainLoopRunning = 0;
        break;
    case GS_GAME_OVER:
        add_game_over_action();
        break;
    case GS_REFUSED:
        QUOR_ASSERT_MSG(state != GS_REFUSED, "Cops should no longer arrest someone!");
        break;
    default:
        break;
    }
}

void start_game()
{
    set_game_state(GS_START);
    init_player_info();
    g_MainLoopRunning = 1;
    g_PlayerFinished = 0;
    // GS_START leaves both control flags alone, so they are cleared here and stay 0 until
    // GS_RACING sets them.
    g_DrivingEnabled = 0;
    g_PlayerControlsEnabled = 0;
    seam_apply_damage_meshes();
    seam_set_weather();
    seam_create_force_feedback_effects();
}

void start_framecount_timing()
{
    g_FrameCountStart = static_cast<long>(plat::clock_ms());
    g_FrameCount = 0;
}

void handle_framecount_timing()
{
    ++g_FrameCount;
}

int get_frame_count()
{
    return g_FrameCount;
}

void exit_main()
{
    const double seconds = static_cast<double>(static_cast<long>(plat::clock_ms()) - g_FrameCountStart) * 0.001;
    write_debug_log("(%d) frames (%f) sec\n", g_FrameCount, seconds);
    // 300 frames in 12000 ms log 25 fps; with no time elapsed the guard logs 0 instead of dividing
    // by zero.
    write_debug_log("fps = %f\n", seconds > 0.0 ? g_FrameCount / seconds : 0.0);
}
