// The count-down before the race; see ovl_start.hpp.
#include "game/overlay/ovl_start.hpp"

#include "engine/timer.hpp"
#include "game/cars/car_subobjects.hpp"
#include "game/overlay/race_overlay.hpp"
#include "game/race/stand_in_sound.hpp"
#include "hud/hud_element.hpp"
#include "ovl_assert.hpp"

namespace {

constexpr float kFadeInSeconds = 1.0f;
constexpr float kItemSeconds = 0.9f;
constexpr int kCountdownPerson = 10; // the speech's announcer
constexpr int kCountdownEvent = 8;   // its "Countdown" event

} // namespace

void COvlStart::Init()
{
    GetElement("OVL_FADE_IN", m_FadeInElement);
    GetElement("OVL_START_DIGIT_1", m_Digit1Obj);
    GetElement("OVL_START_DIGIT_2", m_Digit2Obj);
    GetElement("OVL_START_DIGIT_3", m_Digit3Obj);
    GetElement("OVL_START_GO", m_GoObj);
    GetFadeInElement()->SetColourMode(CHudElement::kColourEveryDraw);
    // The figures grow over the dial, the timeline and the statistics: each is drawn over
    // every other item of the HUD, so that it reads whole (drawn in the file's order, the dial
    // and its marks stood inside the O of GO and the statistics over its corners).
    for (int digit = 1; digit <= 3; ++digit)
        GetDigit(digit)->SetOnTop(true);
    GetGo()->SetOnTop(true);
}

CHudElement* COvlStart::GetFadeInElement() const
{
    OVL_CHECK(m_FadeInElement != nullptr, "m_FadeInElement != 0", std::string());
    return m_FadeInElement;
}

CHudElement* COvlStart::GetDigit(int digit) const
{
    switch (digit) {
    case 1:
        OVL_CHECK(m_Digit1Obj != nullptr, "m_Digit1Obj != 0", std::string());
        return m_Digit1Obj;
    case 2:
        OVL_CHECK(m_Digit2Obj != nullptr, "m_Digit2Obj != 0", std::string());
        return m_Digit2Obj;
    case 3:
        OVL_CHECK(m_Digit3Obj != nullptr, "m_Digit3Obj != 0", std::string());
        return m_Digit3Obj;
    default:
        OVL_CHECK(false, "false", "Unknown element requested");
        return nullptr;
    }
}

CHudElement* COvlStart::GetGo() const
{
    OVL_CHECK(m_GoObj != nullptr, "m_GoObj != 0", std::string());
    return m_GoObj;
}

// Stage 0 the fade-in layer, 1 digit 3, 2 digit 2, 3 digit 1, 4 GO.
CHudElement* COvlStart::StageItem(int stage) const
{
    switch (stage) {
    case 0:
        return GetFadeInElement();
    case 1:
        return GetDigit(3);
    case 2:
        return GetDigit(2);
    case 3:
        return GetDigit(1);
    case 4:
        return GetGo();
    default:
        OVL_CHECK(false, "false", "Unknown state");
        return nullptr;
    }
}

void COvlStart::SetActive(bool active)
{
    if (active == m_Active)
        return;
    if (active) {
        GetFadeInElement()->SetVisible(true);
    } else {
        GetFadeInElement()->SetVisible(false);
        GetGo()->SetVisible(false);
        for (int digit = 1; digit <= 3; ++digit)
            GetDigit(digit)->SetVisible(false);
    }
    m_Active = active;
}

void COvlStart::SetStage(int stage)
{
    if (stage == m_Stage)
        return;
    CHudElement* old_item = StageItem(m_Stage);
    CHudElement* new_item = StageItem(stage);
    if (!old_item || !new_item)
        return;
    old_item->SetVisible(false);
    new_item->SetVisible(true);
    g_StartSequenceStep = stage;
    m_Stage = stage;
    m_Time = 0.0f;
}

// The item grows from its size to nine times it in x and y and fades out over its 0.9 s.
// Where nothing blends (the 256-colour modes, or alpha blending switched off) the fade
// shows nothing: the item would stay opaque while it grows over the whole screen, so it
// shows only while it is at least half opaque, as the fading layers do.
void COvlStart::GrowAndFade(CHudElement* item, float t)
{
    const float f = t / kItemSeconds;
    const float s = 8.0f * f + 1.0f;
    item->SetScale({s, s, 1.0f});
    SetLayerAlpha(item, 255 - static_cast<int>(255.0f * f));
}

void COvlStart::Update(int /*state*/)
{
    if (!m_Active)
        return;
    m_Time += g_timer.get_frame_time();
    const float t = m_Time;
    switch (m_Stage) {
    case 0:
        if (t >= kFadeInSeconds) {
            SetStage(1);
            return;
        }
        SetLayerAlpha(GetFadeInElement(), static_cast<int>(255.0f * (1.0f - t / kFadeInSeconds)));
        return;
    case 1:
    case 2:
    case 3:
        if (m_Stage == 1)
            seam_say(kCountdownPerson, kCountdownEvent);
        if (t >= kItemSeconds) {
            SetStage(m_Stage + 1);
            return;
        }
        GrowAndFade(StageItem(m_Stage), t);
        return;
    case 4:
        if (t >= kItemSeconds) {
            CRaceOverlay::Instance().SetState(OS_GAME_PLAYING);
            return;
        }
        GrowAndFade(GetGo(), t);
        return;
    default:
        OVL_CHECK(false, "false", "Unknown state");
        return;
    }
}
