// The dashboard; see ovl_dashboard.hpp.
#include "game/overlay/ovl_dashboard.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "dx3d/mesh.hpp"
#include "dx3d_anim/frames.hpp"
#include "engine/timer.hpp"
#include "game/overlay/ovl_player.hpp"
#include "game/race/bonus.hpp"
#include "game/race/language.hpp"
#include "game/race/overlay_state.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_timers.hpp"
#include "hud/hud_manager.hpp"
#include "ovl_assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/utils.hpp"

namespace {

// A full turn is 4096 rotation units, so one degree is about 11.38.
constexpr float kRotationUnitsPerDegree = 4096.0f / 360.0f;
constexpr float kNeedleFullScaleRpm = 10000.0f;
constexpr float kSpeedFactor = 1.5f;
constexpr float kMilesPerKilometre = 0.6214f;
constexpr float kWreckedDamagePoints = 1100.0f;
constexpr float kDamageAlert = 0.85f;
constexpr float kTurboFullScale = 100.0f;
constexpr float kBlinksPerSecond = 8.0f; // half-periods: a blink period of 0.25 s
constexpr D3DCOLOR kAlertColour = 0xFFFFFFFFu;

// The blink clock's half-period number at the current engine time.
long blink_step()
{
    // Each step lasts 0.125 s. Callers use only its parity, so everything that blinks by it keeps
    // the same beat.
    return static_cast<long>(std::floor(g_timer.get_time() * kBlinksPerSecond));
}

// The lowest and highest x of a mesh's bounding box, scaled.
void widen_by_mesh(int mesh, float scale_x, float& min_x, float& max_x)
{
    if (mesh < 0)
        return;
    c_mesh& m = d3d_get_mesh(mesh);
    // The bounds are computed on first need and then kept with the mesh.
    if (!m.bounds.computed)
        m.compute_bounds();
    for (const D3DVECTOR& corner : m.bounds.corners) {
        min_x = std::min(min_x, corner.x * scale_x);
        max_x = std::max(max_x, corner.x * scale_x);
    }
}

} // namespace

// ---- meter ---------------------------------------------------------------------------------

void COvlMeter::Init(CHudManager* manager, const char* bar, const char* background)
{
    m_Meter = manager->FindElement(bar);
    OVL_CHECK(m_Meter != nullptr, "m_Meter != NULL", std::string("Element ") + bar + " not found in overlay");
    m_BackGround = manager->FindElement(background);
    OVL_CHECK(m_BackGround != nullptr, "m_BackGround != NULL",
              std::string("Element ") + background + " not found in overlay");
    if (!m_Meter)
        return;
    // SetRGBA changes the bar's colour while the race runs, so the colour has to be applied at
    // every draw.
    m_Meter->SetColourMode(CHudElement::kColourEveryDraw);
    m_RGBA = m_Meter->GetRGBA();
    // The full bar's size, taken before a value is set. SetValue multiplies this copy rather than
    // the current scale, so successive values do not compound.
    m_Scale = m_Meter->GetSize();
    Measure();
}

// The bar's element places its mesh at its position with its size in screen units (one unit
// of the 640-unit reference width is HudUnitX()), so the full bar spans the mesh's x range
// times that scale around the position.
void COvlMeter::Measure()
{
    // Starts as an inverted range, so the first corner sets both ends; if it is still inverted
    // after the switch, no mesh was measured.
    m_MinX = std::numeric_limits<float>::max();
    m_MaxX = -std::numeric_limits<float>::max();
    // Uses the element's live scale and, below, its live position. Both are changed by SetValue,
    // so measuring must come before the first value.
    const float scale_x = m_Meter->GetScale().x;
    const int object = m_Meter->GetObject();
    const int kind = object >= 0 ? d3d_get_object(object).kind : 0;
    switch (kind) {
    case 1:
        widen_by_mesh(d3d_get_object(object).mesh, scale_x, m_MinX, m_MaxX);
        break;
    // An animated bar is measured over the meshes of all its usable frames, so the range holds
    // whichever frame is showing.
    case 2: {
        const int animation = d3d_get_object(object).animation;
        if (animation >= 0 && anims3d_ptr.get_used(animation))
            for (const std::int32_t f : anims3d_ptr[animation].frames)
                if (f >= 0 && frame3d_ptr.get_used(f))
                    widen_by_mesh(frame3d_ptr[f].mesh, scale_x, m_MinX, m_MaxX);
        break;
    }
    default:
        OVL_CHECK(false, "false", "Invalid object type");
        m_MinX = m_MaxX = 0.0f;
        break;
    }
    // A bar without vertices has no extent: it sits at its position.
    if (m_MinX > m_MaxX)
        m_MinX = m_MaxX = 0.0f;
    m_MinX += m_Meter->GetPosition().x;
    m_MaxX += m_Meter->GetPosition().x;
}

// Shrinks the bar towards its left end. The value is a fraction of the full bar, 0 for empty and 1
// for full; it is not clamped here, so callers must keep negative values out.
void COvlMeter::SetValue(float value)
{
    m_Value = value;
    OVL_CHECK(m_Meter != nullptr, "m_Meter != 0", std::string());
    if (!m_Meter)
        return;
    m_Meter->SetScale({value * m_Scale.x, m_Scale.y, m_Scale.z});
    D3DVECTOR position = m_Meter->GetPosition();
    // Scaling works about the element's position, so the position moves to the middle of the
    // filled part to hold the left end still. With a range of 100 to 200 and a value of 0.5, the
    // middle is 125 and the bar, now 50 wide, covers 100 to 150.
    position.x = m_MinX + (m_MaxX - m_MinX) * value * 0.5f;
    m_Meter->SetPosition(position);
}

void COvlMeter::SetRGBA(D3DCOLOR colour)
{
    OVL_CHECK(m_Meter != nullptr, "m_Meter != 0", std::string());
    if (m_Meter)
        m_Meter->SetRGBA(colour);
}

void COvlMeter::SetVisible(bool visible)
{
    if (m_Meter)
        m_Meter->SetVisible(visible);
    if (m_BackGround)
        m_BackGround->SetVisible(visible);
}

// ---- dashboard -----------------------------------------------------------------------------

void COvlDashboard::Init()
{
    m_DamageMeter.Init(m_Manager, "OVL_DAMAGE_METER", "OVL_DAMAGE_BACKGROUND");
    m_TurboMeter.Init(m_Manager, "OVL_TURBO_METER", "OVL_TURBO_BACKGROUND");
    GetElement("OVL_SPEED_NEEDLE", m_Needle);
    GetString("STRING_SPEED", m_SpeedString);
    static constexpr const char* kDialItems[] = {
        "OVL_SPEED_DIAL", "STRING_SPEED_0", "STRING_SPEED_1", "STRING_SPEED_2", "STRING_SPEED_3", "STRING_SPEED_4",
        "STRING_SPEED_5", "STRING_SPEED_6", "STRING_SPEED_7", "STRING_SPEED_8", "STRING_SPEED_9", "STRING_SPEED_A",
    };
    // These items are never animated; they are collected only so that SetVisible can switch them
    // together with the rest.
    for (const char* name : kDialItems) {
        CHudComponent* component = m_Manager->FindComponent(name);
        OVL_CHECK(component != nullptr, "component != NULL", FormatString("Element %s not found", name));
        if (component)
            m_Components.push_back(component);
    }
    InitLabels();
    // The needle sweeps 200 degrees, from -120 at rest to +80 at full scale.
    m_NeedleStart = -120.0f * kRotationUnitsPerDegree;
    m_NeedleRange = 200.0f * kRotationUnitsPerDegree;
}

void COvlDashboard::InitLabels()
{
    static constexpr struct {
        const char* name;
        int text;
    } kLabels[] = {{"STRING_SPEEDUNITS", 8}, {"STRING_DAMAGE", 7}, {"STRING_TURBO", 6}};
    // The label texts are looked up once, here, while the speed's unit factor is chosen again on
    // every Update.
    for (const auto& label : kLabels) {
        CHudString* s = nullptr;
        GetString(label.name, s);
        if (!s)
            continue;
        s->SetText(LanguageTexts[check_text_index(label.text)]);
        m_Components.push_back(s);
    }
}

// The needle follows the engine's revolutions, not the speed, which is shown only as a number. At
// 5000 rpm it has covered half its sweep and stands at -20 degrees.
D3DVECTOR COvlDashboard::GetNeedleRotation() const
{
    float rpm = 0.0f;
    const bool vehicle = overlay_player_engine_rpm(rpm);
    OVL_CHECK(vehicle, "vehicle != 0", std::string());
    if (!vehicle)
        rpm = 0.0f;
    // Keeps the needle within its sweep when the engine turns faster than full scale.
    rpm = std::clamp(rpm, 0.0f, kNeedleFullScaleRpm);
    return {0.0f, 0.0f, rpm / kNeedleFullScaleRpm * m_NeedleRange + m_NeedleStart};
}

void COvlDashboard::SetVisible(bool visible)
{
    if (m_Needle)
        m_Needle->SetVisible(visible);
    m_DamageMeter.SetVisible(visible);
    m_TurboMeter.SetVisible(visible);
    if (m_SpeedString)
        m_SpeedString->SetVisible(visible);
    for (CHudComponent* component : m_Components)
        component->SetVisible(visible);
}

// Runs every frame and sets all values even while the dashboard is hidden, so they are current
// when it appears.
void COvlDashboard::Update(int state)
{
    SetVisible(state != OS_GAME_INIT && state != OS_FADE_OUT && state != OS_GAME_FINISHED);

    float speed = static_cast<float>(g_PlayerSpeed) * kSpeedFactor;
    // A g_PlayerSpeed of 100 reads 150, or 93 when the language is English and the figure is in
    // miles; the cast drops the fraction.
    if (get_current_language() == ENGLISH)
        speed *= kMilesPerKilometre;
    if (m_SpeedString)
        m_SpeedString->SetText(IntToString(static_cast<int>(speed)));

    if (m_Needle)
        m_Needle->SetRotation(GetNeedleRotation());

    // 1100 damage points fill the bar, and the alert begins at about 935. Negative points count as
    // none.
    const float damage = std::max(0.0f, static_cast<float>(overlay_player_damage_points()) / kWreckedDamagePoints);
    m_DamageMeter.SetValue(damage);
    const long step = blink_step();
    const bool odd = step % 2 != 0;
    // Damage flashes on odd steps and turbo on even ones, so when both alert they light up in
    // turn. Outside an alert each bar gets back the colour it was bound with.
    m_DamageMeter.SetRGBA(damage >= kDamageAlert && odd ? kAlertColour : m_DamageMeter.GetBoundRGBA());

    const int turbo = get_player_turbo();
    // A negative turbo amount shows as an empty bar.
    m_TurboMeter.SetValue(turbo < 0 ? 0.0f : static_cast<float>(turbo) / kTurboFullScale);
    // The turbo bar flashes while a fast-forward is running on its timer and also while one is
    // still pending.
    const bool fast_forward = clock_get_timer(kFastForwardTimer) > 0 || get_fast_forward_pending();
    m_TurboMeter.SetRGBA(fast_forward && !odd ? kAlertColour : m_TurboMeter.GetBoundRGBA());
}
