// The loading screen; see ovl_wait_screen.hpp.
#include "game/overlay/ovl_wait_screen.hpp"

#include <plat/rand.hpp>

#include <vector>

#include "engine/timer.hpp"
#include "game/cars/stand_in_racers.hpp"
#include "game/effects/progress_bar.hpp"
#include "game/overlay/race_overlay.hpp"
#include "game/race/language.hpp"
#include "game/race/race_setup.hpp"
#include "hud/hud_element.hpp"
#include "hud/hud_manager.hpp"
#include "hud/hud_string.hpp"
#include "ovl_assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr float kFadeSeconds = 2.0f;

bool wait_debug()
{
    return GetDebugOverlay().GetInt() != 0;
}

// The speaker of a country 0-7 (the player's and the opponents'); -1 outside.
int speaker_of(int country)
{
    // The table is a permutation of 0 to 7, so two countries never share a speaker, nor a bit of
    // m_DriverBits: country 0 gives speaker 2, country 4 gives speaker 7.
    static constexpr int kSpeakers[8] = {2, 0, 3, 1, 7, 5, 6, 4};
    return country >= 0 && country <= 7 ? kSpeakers[country] : ES_None;
}

// The language text naming the race type of each race mode.
constexpr int kRaceTypeTexts[6] = {49, 47, 48, 46, 44, 45};

} // namespace

void COvlProgress::Init(CHudManager* manager)
{
    m_BackGround = manager->FindElement("OVL_PROGRESS");
    OVL_CHECK(m_BackGround != nullptr, "m_BackGround != 0", std::string());
    if (m_BackGround)
        m_BackGround->SetColourMode(CHudElement::kColourEveryDraw);
    // The lamps are found by number, from OVL_PROGRESS_0 upwards. A missing one is reported and
    // stays null, and SetPercentage passes over it.
    for (int i = 0; i < NUM_ELEMENTS; ++i) {
        m_Element[i] = manager->FindElement("OVL_PROGRESS_" + std::to_string(i));
        OVL_CHECK(m_Element[i] != nullptr, "m_Element[i] != 0", std::string());
        if (m_Element[i])
            m_Element[i]->SetColourMode(CHudElement::kColourEveryDraw);
    }
}

CHudElement* COvlProgress::GetElement(int a_Index) const
{
    OVL_CHECK(a_Index >= 0 && a_Index < NUM_ELEMENTS, "a_Index >= 0 && a_Index < NUM_ELEMENTS", std::string());
    // The range is tested again in case OVL_CHECK returns after its report; without this a wrong
    // index would read outside the array.
    if (a_Index < 0 || a_Index >= NUM_ELEMENTS)
        return nullptr;
    OVL_CHECK(m_Element[a_Index] != nullptr, "m_Element[a_Index] != 0", std::string());
    return m_Element[a_Index];
}

CHudElement* COvlProgress::GetBackGround() const
{
    OVL_CHECK(m_BackGround != nullptr, "m_BackGround != 0", std::string());
    return m_BackGround;
}

void COvlProgress::SetPercentage(int a_Percentage)
{
    OVL_CHECK(a_Percentage >= 0 && a_Percentage <= 100, "a_Percentage >= 0 && a_Percentage <= 100", std::string());
    // Rounds to the nearest tenth, halves upwards: 44 gives 49 / 10 = 4, 45 gives 5, 100 gives 10.
    // Lamps 0 to m_Step are shown, so lamp 0 is lit even at 0 percent, and a lower percentage puts
    // lamps out again.
    m_Step = (a_Percentage + 5) / 10;
    for (int i = 0; i < NUM_ELEMENTS; ++i)
        if (CHudElement* lamp = GetElement(i))
            lamp->SetVisible(i <= m_Step);
}

CHudString* COvlWaitScreen::GetLine(int a_Index) const
{
    OVL_CHECK(a_Index < MAX_LINES, "a_Index < MAX_LINES", std::string());
    if (a_Index < 0 || a_Index >= MAX_LINES)
        return nullptr;
    OVL_CHECK(m_Lines[a_Index] != nullptr, "m_Lines[a_Index] != 0", std::string());
    return m_Lines[a_Index];
}

CHudPicture* COvlWaitScreen::GetPortrait() const
{
    OVL_CHECK(m_Portrait != nullptr, "m_Portrait != 0", std::string());
    return m_Portrait;
}

CHudPicture* COvlWaitScreen::GetLogo() const
{
    OVL_CHECK(m_Logo != nullptr, "m_Logo != 0", std::string());
    return m_Logo;
}

CHudString* COvlWaitScreen::GetTrackName() const
{
    OVL_CHECK(m_TrackName != nullptr, "m_TrackName != 0", std::string());
    return m_TrackName;
}

CHudString* COvlWaitScreen::GetRaceType() const
{
    OVL_CHECK(m_RaceType != nullptr, "m_RaceType != 0", std::string());
    return m_RaceType;
}

CHudElement* COvlWaitScreen::GetFadeOutElement() const
{
    OVL_CHECK(m_FadeOutElement != nullptr, "m_FadeOutElement != 0", std::string());
    return m_FadeOutElement;
}

// The lookups come first because the portrait, the wrapped text and the names are written straight
// into the items found.
void COvlWaitScreen::Init()
{
    for (int i = 0; i < MAX_LINES; ++i) {
        m_Lines[i] = m_Manager->FindString("STRING_LINES_" + std::to_string(i));
        OVL_CHECK(m_Lines[i] != nullptr, "m_Lines[i] != 0", std::string());
    }
    m_Progress.Init(m_Manager);
    GetPicture("OVL_WAIT_PORTAIT", m_Portrait);
    GetPicture("OVL_WAIT_LOGO", m_Logo);
    GetElement("OVL_FADE_OUT", m_FadeOutElement);
    GetString("STRING_TRACK", m_TrackName);
    GetString("STRING_RACETYPE", m_RaceType);
    OVL_CHECK(m_FadeOutElement != nullptr, "m_FadeOutElement != 0", std::string());
    GetFadeOutElement()->SetColourMode(CHudElement::kColourEveryDraw);

    const OvlEvent& event = ChooseEvent();
    GetPortrait()->SetPicture(COvlEvents::Instance().GetPictureOf(event.m_SpeakerIndex));
    WrapText(event.m_Text);

    // This name stays when the setting has no value; the check further down reports a name that is
    // empty.
    std::string name = "Default Track Name";
    {
        CQuorSettings setting("Name", "ETAPPE", "GAME.INI");
        if (setting.HasValue())
            name = setting.GetString();
    }
    OVL_CHECK(name.length() > 0, "name.length() > 0", std::string());
    GetTrackName()->SetText(name);

    // The mode indexes kRaceTypeTexts, so mode 0 shows text 49 and mode 5 text 45. A mode outside
    // 0 to 5 leaves the item's text as it was.
    const int mode = g_RaceInfo.race_mode;
    if (mode >= 0 && mode <= 5)
        GetRaceType()->SetText(LanguageTexts[check_text_index(kRaceTypeTexts[mode])]);
    // This lights all the lamps; the next Update in OS_GAME_INIT cuts them back to the progress
    // reached.
    SetVisible(true);
}

// CRaceOverlay::SetState calls this with true for OS_GAME_INIT and OS_FADE_OUT and with false for
// the later states. Showing covers the fade layer and all the lamps, so a layer that Update hid
// during loading is back for the fade, and the lamps stay lit throughout it.
void COvlWaitScreen::SetVisible(bool visible)
{
    GetLogo()->SetVisible(visible);
    GetPortrait()->SetVisible(visible);
    GetTrackName()->SetVisible(visible);
    GetRaceType()->SetVisible(visible);
    GetFadeOutElement()->SetVisible(visible);
    for (int i = 0; i < MAX_LINES; ++i)
        GetLine(i)->SetVisible(visible);
    m_Progress.GetBackGround()->SetVisible(visible);
    for (int i = 0; i < COvlProgress::NUM_ELEMENTS; ++i)
        m_Progress.GetElement(i)->SetVisible(visible);
}

void COvlWaitScreen::Update(int state)
{
    switch (state) {
    case OS_GAME_INIT:
        m_Progress.SetPercentage(CProgressBar::Instance().GetPercent());
        // Without blending the fade's layer, clear while the race loads, would cover the
        // loading screen.
        if (!Blends())
            GetFadeOutElement()->SetVisible(false);
        break;
    case OS_FADE_OUT: {
        // The time is taken at the first Update in this state, not at the change of state, so a
        // late first frame doesn't shorten the fade.
        if (!m_FadeStarted) {
            m_FadeStartTime = g_timer.get_time();
            m_FadeStarted = 1;
        }
        const float t = g_timer.get_time() - m_FadeStartTime;
        if (t < kFadeSeconds) {
            // The alpha rises in a straight line from 0: after 1 second it is 255 * 1 / 2, cut to
            // 127.
            SetLayerAlpha(GetFadeOutElement(), static_cast<int>(255.0f * t / kFadeSeconds));
        } else {
            // SetState calls back into SetVisible(false), so this screen and its fade layer are
            // gone in the same frame in which the start sequence becomes active.
            CRaceOverlay::Instance().SetState(OS_START_SEQUENCE);
        }
        break;
    }
    default:
        break;
    }
}

// Fills the lines from the top, breaking at blanks where it can. Text still left over after the
// last line is not shown.
void COvlWaitScreen::WrapText(const std::string& text)
{
    std::string remaining = text;
    for (int u = 0; u < MAX_LINES; ++u) {
        CHudString* line = GetLine(u);
        const auto length = static_cast<std::size_t>(line->GetLength());
        // The rest fits on this line. The lines below it are not written and keep the text they
        // had.
        if (remaining.size() <= length) {
            line->SetText(remaining);
            return;
        }
        // The search starts at index length, one past the last character that fits, so a word that
        // exactly fills the line stays whole. With length 10, "Take it easy now" has its last
        // usable blank at 7: this line gets "Take it" and "easy now" goes on to the next.
        const std::size_t blank = remaining.rfind(' ', length);
        if (wait_debug()) {
            LogDebugString("remainingText is " + remaining);
            LogDebug("lineLength is %d", static_cast<int>(length));
            LogDebug("charIndex is %d", blank == std::string::npos ? -1 : static_cast<int>(blank));
        }
        if (blank != std::string::npos) {
            line->SetText(remaining.substr(0, blank));
            remaining = remaining.substr(blank + 1);
        } else {
            // A word longer than the line is cut at its length and loses no character, while a
            // break at a blank drops that blank. With length 5, "Overtaking" becomes "Overt" and
            // "aking".
            line->SetText(remaining.substr(0, length));
            remaining = remaining.substr(length);
        }
    }
}

const OvlEvent& COvlWaitScreen::ChooseEvent()
{
    COvlEvents& events = COvlEvents::Instance();
    MatchInfo info;
    FillMatchInfo(info);
    std::vector<int> allowed;
    for (int i = 0; i < events.GetEventCount(); ++i)
        if (events.IsAllowed(events.GetEvent(i), info))
            allowed.push_back(i);
    OVL_CHECK(!allowed.empty(), "allowedEvents.Count() > 0", "none of the events are allowed");
    // An empty list must not get past this point, since the remainder below would divide by zero.
    if (allowed.empty())
        fatal_error("%s(%d) - none of the events are allowed\n", __FILE__, __LINE__);
    const int r = plat::crt_rand();
    // The remainder picks a place in the list, not an event number: with events 2, 5 and 9
    // allowed, a random 7 gives place 1, which is event 5.
    return events.GetEvent(allowed[static_cast<std::size_t>(r) % allowed.size()]);
}

void FillMatchInfo(MatchInfo& info)
{
    // The file is named first because the read below gives only a section and a key.
    set_ini_filename("GAME.INI");
    const int country = read_ini_value_setting("PLAYER", "COUNTRY");
    info.m_ChaseTrack = g_RaceInfo.race_mode == 5;
    info.m_Club = country >= 0 && country <= 7 ? country : EC_None;
    OVL_CHECK(info.m_Club != EC_None, "a_MatchInfo.m_Club != EC_None",
              FormatString("Unknown player country %i", country));
    info.m_DriverBits = 0;
    for (int i = 0; i < get_nr_opponents(); ++i) {
        const int racer_country = seam_racer_country(i);
        const int racerSpeaker = speaker_of(racer_country);
        OVL_CHECK(racerSpeaker != ES_None, "racerSpeaker != ES_None",
                  FormatString("Unknown racer country %i", racer_country));
        // Each opponent sets the bit of its speaker, so opponents of one country count once:
        // countries 0 and 4 give bits 2 and 7, together 132. The mask keeps the shift within 32
        // bits; ES_None, -1, becomes bit 31, which no speaker from 0 to 7 uses.
        info.m_DriverBits = static_cast<int>(static_cast<unsigned>(info.m_DriverBits) |
                                             (1u << (static_cast<unsigned>(racerSpeaker) & 31u)));
    }
    switch (g_RaceInfo.game_type) {
    case 0: {
        // Quick races are told apart by race mode and take 2 to 5, while game types 1 and 2 have
        // one value each, 1 and 0, so the six cases stay distinct. An unknown mode or type is
        // reported and leaves m_Mode as the caller passed it.
        static constexpr int kQuickRaceModes[4] = {2, 4, 3, 5};
        const int mode = g_RaceInfo.race_mode;
        if (mode >= 0 && mode <= 3)
            info.m_Mode = kQuickRaceModes[mode];
        else
            OVL_CHECK(false, "false", "Unknown quickrace mode");
        break;
    }
    case 1:
        info.m_Mode = 1;
        break;
    case 2:
        info.m_Mode = 0;
        break;
    default:
        OVL_CHECK(false, "false", "Unknown event mode");
        break;
    }
    // m_Player is a speaker number, like the driver bits, whereas m_Club holds the country itself:
    // country 0 gives club 0 but player 2.
    info.m_Player = speaker_of(country);
    info.m_Track = g_RaceInfo.etappe;
    if (wait_debug()) {
        LogDebug("ChaseTrack: %i", info.m_ChaseTrack ? 1 : 0);
        LogDebug("Club:       %i", info.m_Club);
        LogDebug("DriverBits: %i", info.m_DriverBits);
        LogDebug("Mode:       %i", info.m_Mode);
        LogDebug("Player:     %i", info.m_Player);
        LogDebug("Track:      %i", info.m_Track);
    }
}
