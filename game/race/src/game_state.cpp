/*
 * Keeps the race's global state flags and carries out state changes. set_game_state stores the new
 * state and, depending on it, sets the driving and main loop flags or adds the matching game
 * action, whose functions may call set_game_state again to move the race on. start_game prepares a
 * race, and a separate start time and frame counter give the frame rate for the debug log.
 */
#include "game/race/game_state.hpp"
#include "game/race/track_triggers.hpp"

#include <algorithm>
#include <array>

#include "engine/obj_main.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/game_actions.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_force_feedback.hpp"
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
int g_RaceStopped = 0;

namespace {
long g_FrameCountStart = 0;
int g_FrameCount = 0;
} // namespace

void set_game_state(int state)
{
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
        g_RaceStopped = 1;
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

namespace {

// The stored levels of one car's damage regions, -1 meaning undamaged; an object index
// outside the main-object table (no such car) is skipped.
void apply_damage_levels(int object, const std::array<int, gameini::kDamageRegions>& levels)
{
    if (object < 0 || object >= main_objects.size() || !main_objects.get_used(object))
        return;
    for (int region = 0; region < gameini::kDamageRegions; ++region) {
        const int level = levels[static_cast<std::size_t>(region)];
        if (level != -1)
            main_objects[object].apply_damage_level(region, level);
    }
}

} // namespace

void apply_damage_meshes()
{
    apply_damage_levels(player_info.object, g_PlayerSetup.damage_mesh);
    if (g_RacerInfo.empty() || !opponents_enabled())
        return;
    // The smaller count wins, which keeps the index inside g_RacerInfo: 5 opponents with 3 stored
    // racers apply only 3.
    const int count = std::min(get_nr_opponents(), static_cast<int>(g_RacerInfo.size()));
    for (int i = 0; i < count; ++i)
        apply_damage_levels(seam_get_racer_object(i), g_RacerInfo[static_cast<std::size_t>(i)].damage_mesh);
}

void start_game()
{
    g_RaceStopped = 0;
    // Adding the start action runs its start function right away, so the flags below are set
    // afterwards and the race begins with driving disabled.
    set_game_state(GS_START);
    init_player_info();
    g_MainLoopRunning = 1;
    g_PlayerFinished = 0;
    g_DrivingEnabled = 0;
    g_PlayerControlsEnabled = 0;
    // Reads player_info.object, so it follows init_player_info.
    apply_damage_meshes();
    set_weather();
    seam_create_force_feedback_effects();
}

void start_framecount_timing()
{
    // The clock and the count restart together, so that exit_main compares the same span.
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
    // The clock difference is in milliseconds: 5000 becomes 5 seconds, and 300 frames in that time
    // log 60 fps.
    const double seconds = static_cast<double>(static_cast<long>(plat::clock_ms()) - g_FrameCountStart) * 0.001;
    write_debug_log("(%d) frames (%f) sec\n", g_FrameCount, seconds);
    // With no time elapsed the rate is logged as 0 instead of dividing by zero.
    write_debug_log("fps = %f\n", seconds > 0.0 ? g_FrameCount / seconds : 0.0);
}
