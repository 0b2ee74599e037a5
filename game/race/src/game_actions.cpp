/*
 * Runs race sequences from a fixed table of slots, each holding a start, a command and an end
 * function. Adding an action calls its start at once; handle_game_actions then calls the command
 * once per pass until it returns non-zero, which runs the end and frees the slot.
 * init_game_actions has to come first, and clear_game_actions ends whatever still runs and
 * requires a new init. The intro, finish and game over sequences report back through
 * set_game_state, which in turn adds some of these actions.
 */
#include "game/race/game_actions.hpp"

#include <cmath>
#include <cstdint>

#include "dx3d_core/d3dmath.hpp"
#include "engine/timer.hpp"
#include "game/race/action_cameras.hpp"
#include "game/race/finish_flag_link.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/overlay_link.hpp"
#include "game/race/overlay_state.hpp"
#include "game/race/stand_in_car_sound.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/race/stand_in_trackobjects.hpp"
#include "plat/clock.hpp"
#include "plat/window.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

int g_TriggerActionActive = 0;
int g_TriggerActionDone = 0;

namespace {

struct GameActionSlot {
    GameActionFunction start = nullptr;
    GameActionCommand command = nullptr;
    GameActionFunction end = nullptr;
    int free = 1;
};

GameActionSlot g_Slots[kGameActionSlots];
bool g_Initialised = false;

void check_index(int index)
{
    if (index < 0 || index >= kGameActionSlots)
        fatal_error("%s (%d) Illegal game action index:%d!", __FILE__, __LINE__, index);
}

void remove_game_action(int index)
{
    if (!g_Initialised)
        fatal_error("%s (%d) Game Actions not initted!", __FILE__, __LINE__);
    check_index(index);
    GameActionSlot& slot = g_Slots[index];
    if (slot.free != 0)
        fatal_error("%s (%d) Trying to delete a free game action slot! Index=%d", __FILE__, __LINE__, index);
    // The slot still counts as used while end runs, so an add for the same index from inside end
    // is ignored.
    if (slot.end != nullptr)
        slot.end();
    slot = GameActionSlot();
}

bool any_end_key_down()
{
    return get_key_state(plat::VK_ESCAPE) != 0 || get_key_state(plat::VK_RETURN) != 0 ||
           get_key_state(plat::VK_SPACE) != 0;
}

// A tick-count mark set on an action's first frame.
struct TickMark {
    bool set = false;
    std::uint32_t tick = 0;

    // Milliseconds since the first call.
    std::uint32_t since_first_call()
    {
        const std::uint32_t now = plat::tick_count();
        if (!set) {
            set = true;
            tick = now;
        }
        // Unsigned subtraction stays right when the counter wraps: a mark of 0xFFFFFFF0 and a now
        // of 0x10 give 32.
        return now - tick;
    }
};

// Slot 1: the race intro.

void race_intro_start()
{
    seam_start_player_engine_sound();
    if (seam_get_start_animation_flag() != -1)
        seam_set_start_animation_flag(1);
}

int race_intro_command()
{
    // The overlay releases the race: this keeps returning 0 until its state becomes
    // OS_GAME_PLAYING.
    if (race_overlay_get_state() != OS_GAME_PLAYING)
        return 0;
    set_game_state(GS_RACING);
    return 1;
}

void race_intro_end()
{
    // Matters when clear_game_actions ends the intro early, since the command has then not yet
    // seen this state.
    race_overlay_set_state(OS_GAME_PLAYING);
}

// Slot 2: the start of the race.

void start_of_race()
{
    const int path = seam_find_start_camera_path();
    if (path >= 0) {
        seam_start_path_camera(path);
        return;
    }
    add_race_intro_action();
    seam_set_player_camera_kind(16);
}

int end_at_once()
{
    return 1;
}

// Slot 4: the finish.

constexpr std::uint32_t kFinishCheerMs = 1500;

enum class FinishPhase { Cheer, WaitForKey, WaitForRelease };

TickMark g_FinishMark;
FinishPhase g_FinishPhase = FinishPhase::Cheer;

void finish_cheer()
{
    // The mark and phase outlive an action, so each finish has to reset them or it would start
    // with the old time.
    g_FinishMark = TickMark();
    g_FinishPhase = FinishPhase::Cheer;
    seam_aim_finish_camera();
    seam_play_static_sample("FINISH_JUICHEN");
}

int finish_wait()
{
    const std::uint32_t ms = g_FinishMark.since_first_call();
    switch (g_FinishPhase) {
    case FinishPhase::Cheer:
        // At 1499 ms this still waits; from 1500 ms the flag and overlay change once and the key
        // test runs in the same frame.
        if (ms < kFinishCheerMs)
            return 0;
        if (g_HiColourMode) // the textured display
            race_set_finish_flag(true);
        race_overlay_set_state(OS_GAME_FINISHED);
        g_FinishPhase = FinishPhase::WaitForKey;
        [[fallthrough]];
    case FinishPhase::WaitForKey:
        if (!any_end_key_down())
            return 0;
        g_FinishPhase = FinishPhase::WaitForRelease;
        return 0;
    // Waiting for release as well keeps the finish from ending while the key is still held down.
    case FinishPhase::WaitForRelease:
        return any_end_key_down() ? 0 : 1;
    }
    return 0;
}

void finish_end()
{
    g_PlayerFinished = 1;
    set_game_state(GS_STOP);
}

// Slot 12: game over.

constexpr std::uint32_t kSwirlMinimumMs = 1000;
constexpr int kAngleUnits = 4096;
constexpr int kAngleMask = kAngleUnits - 1;

struct Swirl {
    TickMark mark;
    int angle = -1024;
    int angle_step = 0;
    float radius = 0.0f;
    float height = 0.0f;
};
Swirl g_Swirl;

void game_over_camera()
{
    seam_set_player_camera_kind(16);
    const D3DVECTOR offset = seam_aim_game_over_camera();
    // g_GameOverMode has to be set before the action is added; its initial -1 is fatal.
    switch (g_GameOverMode) {
    case 0:
        race_overlay_set_state(OS_TOTAL_LOSS);
        break;
    case 1:
        race_overlay_set_state(OS_TIME_UP);
        break;
    case 2:
        QUOR_ASSERT_MSG(g_GameOverMode != 2, "Police should no longer arrest someone!");
        break;
    case -1:
        fatal_error("%s (%d) No game over mode set!", __FILE__, __LINE__);
    default:
        fatal_error("%s (%d) Illegal game over mode set: %d!", __FILE__, __LINE__, g_GameOverMode);
    }
    // One turn around the car in about 8 seconds of frames.
    const int steps = static_cast<int>(8.0f / g_timer.get_frame_time());
    g_Swirl = Swirl();
    // Whole-number division: a 0.05 s frame gives 160 steps, and 4096 / 160 gives 25 units a
    // frame. The step is fixed here, so later changes in frame time change the speed of the turn.
    g_Swirl.angle_step = kAngleUnits / steps;
    g_Swirl.radius = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    g_Swirl.height = offset.y;
}

int game_over_swirl()
{
    // The mask wraps the angle into 0 to 4095, negative values too: the starting -1024 becomes
    // 3072.
    const int a = g_Swirl.angle & kAngleMask;
    seam_set_game_over_camera_offset(
        D3DVECTOR{g_Swirl.radius * sin_table[a], g_Swirl.height, g_Swirl.radius * cos_table[a]});
    g_Swirl.angle += g_Swirl.angle_step;
    // Keys count only after the first 1000 ms, but the camera has already moved for this frame.
    if (g_Swirl.mark.since_first_call() < kSwirlMinimumMs)
        return 0;
    return any_end_key_down() ? 1 : 0;
}

void game_over_end()
{
    set_game_state(GS_STOP);
}

} // namespace

void init_game_actions()
{
    for (GameActionSlot& slot : g_Slots)
        slot = GameActionSlot();
    // No trigger action runs in an empty table.
    g_TriggerActionActive = 0;
    g_TriggerActionDone = 0;
    g_Initialised = true;
}

void add_game_action(int index, GameActionFunction start, GameActionCommand command, GameActionFunction end)
{
    if (!g_Initialised)
        fatal_error("%s (%d) Game Actions not initted!", __FILE__, __LINE__);
    check_index(index);
    GameActionSlot& slot = g_Slots[index];
    // An action already in the slot keeps running; the new one is dropped and its start is not
    // called.
    if (slot.free == 0)
        return;
    slot.command = command;
    slot.start = start;
    slot.end = end;
    if (start != nullptr)
        start();
    slot.free = 0;
}

void handle_game_actions()
{
    if (!g_Initialised)
        fatal_error("%s (%d) Game actions not initted!", __FILE__, __LINE__);
    // Slots run in rising order, so an action added by a command runs in this same pass if its
    // slot is higher, and in the next one if it is lower.
    for (int index = 0; index < kGameActionSlots; ++index) {
        if (g_Slots[index].free != 0)
            continue;
        if (g_Slots[index].command == nullptr)
            fatal_error("%s (%d) NULL pointer for command function. Index=%d", __FILE__, __LINE__, index);
        if (g_Slots[index].command() != 0)
            remove_game_action(index);
    }
}

void clear_game_actions()
{
    if (!g_Initialised)
        fatal_error("%s (%d) Game actions not initted!", __FILE__, __LINE__);
    for (int index = 0; index < kGameActionSlots; ++index) {
        // End functions run here too, so clearing during the finish still sets g_PlayerFinished
        // and GS_STOP.
        if (g_Slots[index].free == 0)
            remove_game_action(index);
    }
    g_Initialised = false;
}

void add_start_of_race_action()
{
    add_game_action(2, start_of_race, end_at_once, nullptr);
}

void add_race_intro_action()
{
    add_game_action(1, race_intro_start, race_intro_command, race_intro_end);
}

void add_finish_action()
{
    add_game_action(4, finish_cheer, finish_wait, finish_end);
}

void add_game_over_action()
{
    add_game_action(12, game_over_camera, game_over_swirl, game_over_end);
}

void trigger_action_start()
{
    g_TriggerActionActive = 1;
    g_TriggerActionDone = 0;
}

// The action lasts until g_TriggerActionDone becomes non-zero; trigger_action_start has cleared
// it.
int trigger_action_command()
{
    return g_TriggerActionDone;
}

void trigger_action_end()
{
    g_TriggerActionActive = 0;
}

// Used as a command, this holds its slot until clear_game_actions frees it.
int never_ending_action()
{
    return 0;
}
