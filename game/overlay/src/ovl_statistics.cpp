// The race statistics; see ovl_statistics.hpp.
#include "game/overlay/ovl_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/timer.hpp"
#include "game/race/game_state.hpp"
#include "game/race/language.hpp"
#include "game/race/overlay_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_frame.hpp"
#include "game/race/race_result.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "hud/hud_manager.hpp"
#include "ovl_assert.hpp"
#include "shared/utils.hpp"

namespace {

// The clock of the lap being driven. The race time is this clock plus the sum of the laps already
// finished, and a time trial row shows it for the current lap.
constexpr int kLapTimer = 0;
constexpr int kChaseMode = 5;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
constexpr D3DCOLOR kRed = 0xFFFF0000u;
constexpr float kScrollSeconds = 0.5f;

// How far a scroll moves a lap row: from its place to that of the row above it, as the
// overlay file places the first two rows' times (HUD units, y up). A fixed step would move
// rows placed further apart only part of the way before they jump back.
float lap_row_step(CHudManager* manager)
{
    const CHudString* first = manager->FindString("STRING_LAP_TIME_VALUE_1");
    const CHudString* second = manager->FindString("STRING_LAP_TIME_VALUE_2");
    // HUD y runs up, so a first row at 0.40 and a second at 0.34 give a step of +0.06. With either
    // string missing the step is 0 and a scroll leaves the rows in place.
    return first && second ? first->GetPosition().y - second->GetPosition().y : 0.0f;
}

bool is_chase()
{
    return g_RaceInfo.race_mode == kChaseMode;
}

// A null string is skipped here and in write, so callers pass bound items without testing them
// first.
void show(CHudString* s, bool visible)
{
    if (s)
        s->SetVisible(visible);
}

void write(CHudString* s, const std::string& text)
{
    if (s)
        s->SetText(text);
}

const char* language_text(int index)
{
    return LanguageTexts[check_text_index(index)];
}

} // namespace

// Takes a lap counted from 0. A lap with no stored time, including the -1 a caller gets from a lap
// count of 0 less one, gives 0 instead of reading outside the list.
int overlay_lap_time(int lap)
{
    const auto& times = g_RaceResult.lap_times;
    return lap >= 0 && lap < static_cast<int>(times.size()) ? times[static_cast<std::size_t>(lap)] : 0;
}

// ---- base ----------------------------------------------------------------------------------

COvlStatistics::COvlStatistics(CHudManager* manager) : COvlElement(manager), m_CurrentLap(g_PlayerLapCount + 1)
{
}

// Looks up the strings and writes the texts that stay fixed for the race; the changing values are
// left to UpdateValues. Derived classes call this first and then bind their own items.
void COvlStatistics::BindItems()
{
    GetString("STRING_CUR_LAP", m_CurLap);
    GetString("STRING_CUR_LAP_VALUE_1", m_CurLapValue1);
    GetString("STRING_CUR_LAP_VALUE_2", m_CurLapValue2);
    GetString("STRING_RACE_TIME", m_RaceTime);
    GetString("STRING_RACE_TIME_VALUE", m_RaceTimeValue);
    write(m_CurLap, language_text(1));
    write(m_CurLapValue2, "/" + IntToString(g_RaceInfo.nr_laps));
    write(m_RaceTime, language_text(2));
}

void COvlStatistics::Update(int state)
{
    // Visibility is set again on every update, so a change made to these strings elsewhere lasts
    // only until the next one.
    if (state == OS_GAME_INIT || state == OS_FADE_OUT || state == OS_GAME_FINISHED) {
        SetVisible(false);
        return;
    }
    SetVisible(true);
    // Once the player has finished, the final times are written on a change of lap count only.
    // ShowFinishTimes stores the new lap in m_CurrentLap, which keeps this branch from running
    // again.
    if (!g_PlayerFinished)
        Refresh();
    else if (g_PlayerLapCount + 1 != m_CurrentLap && !is_chase())
        ShowFinishTimes();
}

void COvlStatistics::ShowFinishTimes()
{
    // The line's step that ended the race took the last lap's time and the race time and
    // stopped their clocks; the frames before it showed the clocks a step short of them.
    m_CurrentLap = g_PlayerLapCount + 1;
    write(m_RaceTimeValue, FormatRaceTime(g_RaceResult.track_time));
}

void COvlStatistics::SetVisible(bool visible)
{
    // A chase shows no lap count, but its time stays because it carries the chase timer.
    const bool laps = visible && !is_chase();
    show(m_CurLap, laps);
    show(m_CurLapValue1, laps);
    show(m_CurLapValue2, laps);
    show(m_RaceTime, visible);
    show(m_RaceTimeValue, visible);
}

void COvlStatistics::UpdateValues()
{
    if (g_PlayerFinished)
        return;
    // m_CurrentLap still holds the lap of the previous update, so a difference means a lap has
    // just ended. Its time moves into the sum once: when the count goes from 0 to 1, lap_times[0]
    // is added.
    if (g_PlayerLapCount + 1 != m_CurrentLap) {
        m_CurrentLap = g_PlayerLapCount + 1;
        m_PreviousLapsTime += static_cast<float>(overlay_lap_time(g_PlayerLapCount - 1));
    }
    write(m_CurLapValue1, IntToString(g_PlayerLapCount + 1));
    if (is_chase()) {
        const int left = clock_get_timer(kChaseTimer);
        write(m_RaceTimeValue, FormatRaceTime(left));
        // The colour follows the remainder within each thousand of the timer: 12300 leaves 300 and
        // is white, 12700 leaves 700 and is red, so the figure blinks.
        if (m_RaceTimeValue)
            m_RaceTimeValue->SetRGBA(left % 1000 <= 500 ? kWhite : kRed);
        return;
    }
    // With finished laps of 60000 and 58000 and the lap clock at 5000, the text is the format of
    // 123000.
    write(m_RaceTimeValue,
          FormatRaceTime(static_cast<int>(static_cast<float>(clock_get_timer(kLapTimer)) + m_PreviousLapsTime)));
}

// ---- quick race and other modes ------------------------------------------------------------

void COvlQuickRaceStatistics::BindItems()
{
    COvlStatistics::BindItems();
    GetString("STRING_POSITION", m_Position);
    GetString("STRING_POSITION_VALUE", m_PositionValue);
    GetString("STRING_POSITION_POSTFIX", m_PositionPostfix);
    write(m_Position, language_text(41));
}

void COvlQuickRaceStatistics::SetVisible(bool visible)
{
    COvlStatistics::SetVisible(visible);
    show(m_Position, visible);
    show(m_PositionValue, visible);
    show(m_PositionPostfix, visible);
}

void COvlQuickRaceStatistics::UpdateValues()
{
    if (g_PlayerFinished)
        return;
    COvlStatistics::UpdateValues();
    // race_position counts from 0, so the leader's 0 is shown as 1.
    write(m_PositionValue, IntToString(player_info.race_position + 1));
}

void COvlOtherStatistics::BindItems()
{
    COvlQuickRaceStatistics::BindItems();
    GetString("STRING_EURO", m_Euro);
    GetString("STRING_EURO_VALUE", m_EuroValue);
    write(m_Euro, "Euro");
}

void COvlOtherStatistics::SetVisible(bool visible)
{
    COvlQuickRaceStatistics::SetVisible(visible);
    show(m_Euro, visible);
    show(m_EuroValue, visible);
}

void COvlOtherStatistics::UpdateValues()
{
    if (g_PlayerFinished)
        return;
    // This calls the base class directly and writes the position itself, so a change to
    // COvlQuickRaceStatistics::UpdateValues does not reach this class.
    COvlStatistics::UpdateValues();
    write(m_PositionValue, IntToString(player_info.race_position + 1));
    write(m_EuroValue, IntToString(get_player_money()));
}

// ---- time trial ----------------------------------------------------------------------------

void COvlLapTime::Init(CHudManager* manager, float step)
{
    // m_Index counts laps from 0 while the strings' names count from 1. Scroll later raises
    // m_Index, so the row must be bound before it has scrolled; afterwards the names would no
    // longer match its place.
    m_Heading = manager->FindString("STRING_LAP_TIME_HEADING_" + IntToString(m_Index + 1));
    OVL_CHECK(m_Heading != nullptr, "m_Heading != 0", std::string());
    m_Value = manager->FindString("STRING_LAP_TIME_VALUE_" + IntToString(m_Index + 1));
    OVL_CHECK(m_Value != nullptr, "m_Value != 0", std::string());
    if (m_Value)
        m_StartY = m_Value->GetPosition().y;
    m_EndY = m_StartY + step;
}

void COvlLapTime::StartScroll()
{
    m_Scrolling = true;
    m_ScrollStart = g_timer.get_time();
}

// Moves the row towards the place above and returns true only on the update that ends the scroll.
// The row then jumps back to m_StartY and takes the next lap's index, so the caller must rewrite
// its texts at once.
bool COvlLapTime::Scroll()
{
    if (!m_Heading || !m_Value)
        return false;
    const float a = (g_timer.get_time() - m_ScrollStart) / kScrollSeconds;
    // Halfway through, at 0.25 s, y is midway between m_StartY and m_EndY. Heading and value both
    // get this y, which comes from the value's place alone.
    const float y = a < 1.0f ? (1.0f - a) * m_StartY + a * m_EndY : m_StartY;
    for (CHudString* s : {m_Heading, m_Value}) {
        D3DVECTOR p = s->GetPosition();
        p.y = y;
        s->SetPosition(p);
    }
    if (a < 1.0f)
        return false;
    m_Scrolling = false;
    ++m_Index;
    return true;
}

void COvlLapTime::ShowHeading()
{
    write(m_Heading, IntToString(m_Index + 1) + ".");
}

void COvlLapTime::ShowValue()
{
    // With one lap finished, index 0 shows its stored time, index 1 the running clock, and index 2
    // keeps whatever text it has.
    if (m_Index < g_PlayerLapCount)
        write(m_Value, FormatRaceTime(overlay_lap_time(m_Index)));
    else if (m_Index == g_PlayerLapCount)
        write(m_Value, FormatRaceTime(clock_get_timer(kLapTimer)));
}

void COvlLapTime::SetVisible(bool visible)
{
    show(m_Heading, visible);
    show(m_Value, visible);
}

COvlTimeTrialStatistics::COvlTimeTrialStatistics(CHudManager* manager)
    : COvlStatistics(manager), m_Rows{COvlLapTime(0), COvlLapTime(1), COvlLapTime(2)}, m_ScrollLap(g_PlayerLapCount + 1)
{
}

void COvlTimeTrialStatistics::BindItems()
{
    COvlStatistics::BindItems();
    GetString("STRING_LAP_TIME", m_LapTime);
    const float step = lap_row_step(m_Manager);
    for (COvlLapTime& row : m_Rows)
        row.Init(m_Manager, step);
    write(m_LapTime, language_text(3));
}

void COvlTimeTrialStatistics::SetVisible(bool visible)
{
    COvlStatistics::SetVisible(visible);
    show(m_LapTime, visible);
    // Only rows for laps already begun are shown: one row during the first lap, two during the
    // second.
    for (int i = 0; i < MAX_LAP_TIMES; ++i)
        m_Rows[i].SetVisible(visible && i < g_PlayerLapCount + 1);
}

void COvlTimeTrialStatistics::UpdateValues()
{
    if (g_PlayerFinished)
        return;
    COvlStatistics::UpdateValues();
    // The base call above has already brought m_CurrentLap up to date, so this class keeps its own
    // m_ScrollLap to notice the new lap.
    if (g_PlayerLapCount + 1 != m_ScrollLap) {
        if (m_ScrollLap > MAX_LAP_TIMES)
            for (COvlLapTime& row : m_Rows)
                row.StartScroll();
        m_ScrollLap = g_PlayerLapCount + 1;
    }
    // Limits the loop to the rows that exist, and early in the race to the laps begun.
    const int rows = std::min(m_ScrollLap, MAX_LAP_TIMES);
    for (int i = 0; i < rows; ++i) {
        // The heading changes only when a scroll ends, since only then does m_Index change.
        // ShowValue comes after it, so the new heading and the new lap's time appear in the same
        // update.
        if (m_Rows[i].IsScrolling() && m_Rows[i].Scroll())
            m_Rows[i].ShowHeading();
        m_Rows[i].ShowValue();
    }
}

void COvlTimeTrialStatistics::ShowFinishTimes()
{
    COvlStatistics::ShowFinishTimes();
    // The rows stay where they stand (no scroll for a lap that will not be driven); the last
    // lap's row shows that lap's time.
    const int rows = std::min(m_ScrollLap, MAX_LAP_TIMES);
    // UpdateValues stops at the finish, so m_ScrollLap still names the last lap driven. After a
    // three-lap race it is 3 and the lap count is 3 too, so the row with index 2 now reads the
    // stored time and not the clock.
    for (int i = 0; i < rows; ++i)
        m_Rows[i].ShowValue();
}
