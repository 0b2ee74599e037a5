/*
 * Small helpers the AI shares, each computed afresh from the road, timer, settings or game state;
 * only the frame time override is kept.
 */
#include "game/ai/ai_common.hpp"

#include <cstdlib>
#include <string>

#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/race/game_state.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "vezaroz/ini.hpp"

namespace {
// Negative means no override; 0 is a valid frame time.
float g_FrameTimeOverride = -1.0f;
}

// On 100 chunks, 2 against 97 gives -95, beyond half the road, so 100 is added: 5 ahead across the
// lap line.
int signed_chunk_difference(int a, int b, int chunks)
{
    const int d = a - b;
    const int h = chunks / 2;
    if (std::abs(d) <= h)
        return d;
    if (a < h && h < b)
        return d + chunks;
    if (b < h && h < a)
        return d - chunks;
    return d;
}

int signed_chunk_difference(int a, int b)
{
    return signed_chunk_difference(a, b, g_road.chunk_count());
}

float ai_frame_time()
{
    return g_FrameTimeOverride >= 0.0f ? g_FrameTimeOverride : g_timer.get_frame_time();
}

void set_ai_frame_time_for_tests(float seconds)
{
    g_FrameTimeOverride = seconds;
}

bool ai_debug_on()
{
    return GetDebugAISystem().GetInt() != 0;
}

bool ai_player_race_over()
{
    return g_PlayerFinished != 0 || g_GameState == GS_PLAYER_FINISHED || g_GameState == GS_GAME_OVER;
}
