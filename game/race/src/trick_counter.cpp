// The trick counter.
#include "game/race/trick_counter.hpp"

#include <cmath>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_sound.hpp"
#include "quorsupport/assert.hpp"
#include "shared/settings.hpp"

// The length in seconds of each window in which turning is summed; DoOnInit replaces it with the
// configured value.
float g_TrickInterval = 1.0f;

namespace {

constexpr int kSpeaker = 10;
constexpr int kTrickSpeech = 7;
constexpr float kTwoTurns = 12.566371f;

// Gives false while the player's car or its physics body is missing; the counter then skips the
// frame and keeps its windows as they are.
bool player_trick_input(TrickInput& input)
{
    const int player = g_player_object;
    if (player < 0 || player >= main_objects.size() || !main_objects.get_used(player))
        return false;
    const RealObject* body = main_objects[player].m_physics;
    if (body == nullptr)
        return false;
    input.yaw_rate = body->GetAngularVelocity().y;
    input.frame_time = g_timer.get_frame_time();
    return true;
}

TrickInputSource g_source = &player_trick_input;

} // namespace

void set_trick_input_source(TrickInputSource source)
{
    // Null puts the player's own car back as the source, so g_source can be called without a test.
    g_source = source ? source : &player_trick_input;
}

CTrickCounter::CTrickCounter()
{
    Clear();
}

void CTrickCounter::Clear()
{
    for (int i = 0; i < kTrickLevels; ++i) {
        m_Windows[i] = Window();
        m_Levels[i] = false;
    }
}

void CTrickCounter::Reward(int level)
{
    // The level indexes both reward tables, so it must lie within 0 to kTrickLevels - 1.
    seam_say(kSpeaker, kTrickSpeech);
    add_player_money(kTrickMoney[level]);
    g_PendingOverlayText = kTrickMessage[level];
}

void CTrickCounter::DoOnInit()
{
    CQuorSettings interval("Interval", "Tricks", 1.0f, config_files().GetFileName(kSystemSettings));
    const float a_Interval = interval.GetFloat();
    QUOR_ASSERT(a_Interval > 0.0f);
    g_TrickInterval = a_Interval;
}

void CTrickCounter::DoOnFrameCall()
{
    TrickInput in;
    if (!g_source(in))
        return;
    const float turned = in.yaw_rate * in.frame_time;
    const float dt = in.frame_time;

    // The yaw turns the other way: the spin has ended and pays its highest level.
    if (turned * m_Windows[0].angle < 0.0f) {
        // Only the highest marked level pays; the marks below it are dropped by Clear. A frame
        // without any turning gives a product of 0 and does not end the spin.
        for (int level = kTrickLevels - 1; level >= 0; --level) {
            if (m_Levels[level]) {
                Reward(level);
                break;
            }
        }
        Clear();
    }

    // Window 0 takes the frame; what lies beyond the interval moves on to the older ones,
    // and what leaves window 3 is dropped.
    float carry_time = dt;
    float carry_angle = turned;
    for (Window& w : m_Windows) {
        // An overfull window passes its excess on. With an interval of 1.0, a window of 0.98 s and
        // 3.0 rad and a frame of 0.05 s, e is 0.03 and 0.09 rad moves on; the window's time
        // becomes 0.98 - 0.03 + 0.05 = 1.0.
        if (w.time + carry_time > g_TrickInterval) {
            const float e = w.time + carry_time - g_TrickInterval;
            const float moved = e * w.angle;
            w.angle = w.angle - moved + carry_angle;
            w.time = w.time - e + carry_time;
            carry_time = e;
            carry_angle = moved;
        } else {
            w.time += carry_time;
            w.angle += carry_angle;
            carry_time = 0.0f;
            carry_angle = 0.0f;
        }
    }

    // Two full turns pay at once; the lower levels are marked for the spin's end.
    float total = 0.0f;
    for (const Window& w : m_Windows)
        total += w.angle;
    // The sum is signed, so its absolute value lets spins in both directions count. After this
    // reward the windows are empty, and the loop below marks nothing.
    if (std::fabs(total) >= kTwoTurns) {
        Reward(kTrickLevels - 1);
        Clear();
    }
    // Runs from the highest level down and stops at one already marked, as a lower mark would add
    // no pay. Level 0 needs half a turn in window 0, level 1 a full turn over two windows, level 2
    // one and a half over three.
    for (int i = 2; i >= 0; --i) {
        if (m_Levels[i])
            break;
        float sum = 0.0f;
        for (int j = 0; j <= i; ++j)
            sum += m_Windows[j].angle;
        if (std::fabs(sum) >= static_cast<float>(i + 1) * 3.14159265f) {
            m_Levels[i] = true;
            break;
        }
    }
}

CTrickCounter* create_trick_counter()
{
    // The caller owns the counter and has to delete it.
    return new CTrickCounter();
}
