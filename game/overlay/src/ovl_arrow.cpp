// The direction arrow; see ovl_arrow.hpp.
#include "game/overlay/ovl_arrow.hpp"

#include <cmath>
#include <string>

#include "engine/timer.hpp"
#include "game/overlay/ovl_player.hpp"
#include "hud/hud_element.hpp"
#include "ovl_assert.hpp"

namespace {

constexpr float kEventSeconds = 6.0f;
constexpr float kBlinkRate = 1.0f;   // periods a second
constexpr float kVisiblePart = 0.4f; // of each period, from its start

// Slot i of m_Arrow is bound to name i, and m_StateToArrowMap yields slots, so the order here must
// agree with that table.
constexpr const char* kArrowNames[5] = {"OVL_ARROW_TURN", "OVL_ARROW_LEFT", "OVL_ARROW_RIGHT", "OVL_ARROW_BOTH",
                                        "OVL_ARROW_ZIGZAG"};

} // namespace

void COvlArrow::Init()
{
    for (int i = 0; i < 5; ++i) {
        GetElement(kArrowNames[i], m_Arrow[i]);
        if (m_Arrow[i])
            m_Arrow[i]->SetVisible(false);
    }
}

CHudElement* COvlArrow::GetArrow(int state) const
{
    OVL_CHECK(state >= 0 && state < m_StateToArrowMapSize, "a_State < m_StateToArrowMapSize", std::string());
    // The check above may return after reporting, so the bad index is turned away again before it
    // reaches the table.
    if (state < 0 || state >= m_StateToArrowMapSize)
        return nullptr;
    CHudElement* arrow = m_Arrow[m_StateToArrowMap[state]];
    OVL_CHECK(arrow != nullptr, "m_Arrow[m_StateToArrowMap[a_State]] != 0", std::string());
    return arrow;
}

// Hides the old state's arrow and shows the new one. Asking for the current state again only
// restarts the clock, which gives an event arrow its full six seconds anew.
void COvlArrow::Show(int state)
{
    if (m_State != state && m_State != AS_NONE)
        if (CHudElement* old = GetArrow(m_State))
            old->SetVisible(false);
    if (m_State != state)
        if (CHudElement* arrow = GetArrow(state))
            arrow->SetVisible(true);
    m_StartTime = g_timer.get_time();
    m_State = state;
}

void COvlArrow::Blink()
{
    if (m_State == AS_NONE)
        return;
    const float t = (g_timer.get_time() - m_StartTime) * kBlinkRate;
    // The fraction of the current period: 2.3 s after the start it is 0.3 and the arrow shows, at
    // 2.7 s it is 0.7 and the arrow is hidden.
    const float f = t - std::trunc(t);
    if (CHudElement* arrow = GetArrow(m_State))
        arrow->SetVisible(f <= kVisiblePart);
}

void COvlArrow::UpdateEventArrow()
{
    OVL_CHECK(m_State != AS_NONE && m_State != AS_TURN, "m_State != AS_NONE && m_State != AS_TURN", std::string());
    if (g_timer.get_time() - m_StartTime > kEventSeconds) {
        if (CHudElement* arrow = GetArrow(m_State))
            arrow->SetVisible(false);
        m_StartTime = g_timer.get_time();
        m_State = AS_NONE;
        return;
    }
    Blink();
}

void COvlArrow::Update(int /*state*/)
{
    // Driving the wrong way outranks an event: Show overwrites the event's state, so that arrow
    // does not come back afterwards. The turn arrow has no time limit and blinks until the player
    // faces forward.
    if (!overlay_player_forward_side()) {
        if (m_State != AS_TURN)
            Show(AS_TURN);
        Blink();
        return;
    }
    if (m_State == AS_TURN) {
        if (CHudElement* arrow = GetArrow(AS_TURN))
            arrow->SetVisible(false);
        m_StartTime = g_timer.get_time();
        m_State = AS_NONE;
        return;
    }
    // UpdateEventArrow asserts that an event arrow is up, so the idle state must leave here.
    if (m_State == AS_NONE)
        return;
    UpdateEventArrow();
}

void COvlArrow::HandleEvent(int event)
{
    // Events are dropped, not queued, while the player faces the wrong way; otherwise they would
    // replace the turn arrow.
    if (!overlay_player_forward_side())
        return;
    if (event < 0 || event > 3) {
        OVL_CHECK(false, "false", "Unknown event");
        return;
    }
    // Relies on the four event states following AS_LEFT in the order of the event numbers.
    Show(AS_LEFT + event);
}
