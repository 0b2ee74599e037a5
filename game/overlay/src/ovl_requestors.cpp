// The requesters and the effect text; see ovl_requestors.hpp.
#include "game/overlay/ovl_requestors.hpp"
#include "ovl_colour.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/timer.hpp"
#include "game/overlay/race_overlay.hpp"
#include "game/race/game_state.hpp"
#include "game/race/language.hpp"
#include "game/race/overlay_state.hpp"
#include "hud/hud_element.hpp"
#include "hud/hud_font.hpp"
#include "hud/hud_manager.hpp"
#include "hud/hud_string.hpp"
#include "ovl_assert.hpp"
#include "shared/utils.hpp"
#include "vezaroz/gfx.hpp"

namespace {

using Interpolation = float (*)(float t, float a, float b);

float lerp_key(float t, float a, float b)
{
    return Lerp(t, a, b);
}
float ease_out(float t, float a, float b)
{
    const float s = 1.0f - (1.0f - t) * (1.0f - t);
    return (1.0f - s) * a + s * b;
}
float ease_in(float t, float a, float b)
{
    const float s = t * t;
    return (1.0f - s) * a + s * b;
}
float ease_in_out(float t, float a, float b)
{
    const float m = 0.5f * a + 0.5f * b;
    if (t < 0.5f) {
        const float s = (2.0f * t) * (2.0f * t);
        return s * m + (1.0f - s) * a;
    }
    const float s = 1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t);
    return (1.0f - s) * m + s * b;
}

struct EffectKey {
    float time; // seconds from the start; negative ends the effect
    int alpha;
    float scale;
    Interpolation scale_to_next;
};

constexpr int kMaxKeys = 5;
constexpr EffectKey EffectKeys[2][kMaxKeys] = {
    {{0.0f, 0, 0.0f, &lerp_key},
     {0.5f, 255, 1.0f, &ease_out},
     {1.0f, 255, 1.5f, &ease_in_out},
     {1.5f, 255, 1.0f, &ease_in},
     {2.0f, 0, 10.0f, nullptr}},
    {{0.0f, 255, 1.0f, nullptr},
     {0.5f, 255, 1.0f, &ease_in},
     {0.9f, 0, 7.0f, nullptr},
     {-1.0f, 0, 0.0f, &lerp_key},
     {-1.0f, 0, 0.0f, &lerp_key}},
};

// What a text keeps clear of the screen's edges: a hundredth of its width either side (the
// glyphs' own rounding to pixels).
constexpr float kScreenMargin = 0.02f;

// A place of the screen composite in the units the HUD draws in (a glyph's texel, the
// backing's mesh unit: 640 across the screen, 480 down) and back. The overlay files' reader
// sets strings' and elements' places alike (x 0 to 2 across the screen, y down by the
// screen's shape, each at 0.99 of the file's reference place), so a box placed from a
// string's place stands where the string is drawn.
float screen_aspect()
{
    return xvga_screen_width > 0 && xvga_screen_height > 0
               ? static_cast<float>(xvga_screen_width) / static_cast<float>(xvga_screen_height)
               : 4.0f / 3.0f;
}
float place_x_to_units(float x)
{
    return 320.0f * x;
}
float place_y_to_units(float y)
{
    return -180.0f * screen_aspect() * y;
}

constexpr int kStuckMessage = 30;
constexpr int kStuckSecondLine = 31;
constexpr int kPopUpEffect = 1;

} // namespace

float keep_text_on_screen(CHudString& string, float home_x, const D3DVECTOR& scale)
{
    // The requesters' strings lie on the screen composite: a place's x runs from 0 at the
    // screen's left edge to 2 at its right, and the text is drawn about it at its scale
    // times the HUD's text scale.
    D3DVECTOR place = string.GetPosition();
    place.x = home_x;
    float left = 0.0f, right = 0.0f;
    float fit = 1.0f;
    if (string.TextSpan(left, right)) {
        const float drawn = scale.x * HudTextScale();
        const float room = 2.0f - 2.0f * kScreenMargin;
        if ((right - left) * drawn > room)
            fit = room / ((right - left) * drawn);
        // A centred text's glyphs stand with their middle on the home place: a fixed string
        // puts a text of an odd number of characters among its even number of places half a
        // place off its middle ("Finished!" stood 8 texels left of the screen's middle).
        const float middle = string.GetAlignment() == CHudString::kCenter ? (left + right) / 2.0f * drawn * fit : 0.0f;
        const float lowest = kScreenMargin - left * drawn * fit;
        const float highest = 2.0f - kScreenMargin - right * drawn * fit;
        place.x = std::clamp(home_x - middle, lowest, std::max(lowest, highest));
    }
    string.SetPosition(place);
    string.SetScale({scale.x * fit, scale.y * fit, scale.z * fit});
    return fit;
}

// ---- effect text ---------------------------------------------------------------------------

COvlEffectText::COvlEffectText(CHudString* text) : m_String(text), m_HomeX(text->GetPosition().x)
{
    for (int effect = 0; effect < 2; ++effect) {
        int n = 0;
        while (n < kMaxKeys && EffectKeys[effect][n].time >= 0.0f)
            ++n;
        m_KeyCount[effect] = n;
    }
}

void COvlEffectText::Start(float time, int text, int effect)
{
    m_Effect = effect;
    m_StartTime = time;
    const EffectKey& first = EffectKeys[effect][0];
    m_String->SetText(LanguageTexts[check_text_index(text)]);
    m_String->SetRGBA(game_overlay_detail::with_alpha(m_String->GetRGBA(), first.alpha));
    // A text wider than the screen is drawn smaller, one running past an edge moves in.
    keep_text_on_screen(*m_String, m_HomeX, {first.scale, first.scale, first.scale});
    m_String->SetVisible(true);
    m_Active = true;
}

void COvlEffectText::Update(float time)
{
    const int n = m_KeyCount[m_Effect];
    const float d = time - m_StartTime;
    int segment = -1;
    for (int k = 1; k < n; ++k)
        if (EffectKeys[m_Effect][k].time >= d) {
            segment = k - 1;
            break;
        }
    if (segment < 0) {
        m_String->SetVisible(false);
        m_Active = false;
        return;
    }
    const EffectKey& a = EffectKeys[m_Effect][segment];
    const EffectKey& b = EffectKeys[m_Effect][segment + 1];
    const float f = (d - a.time) / (b.time - a.time);
    const int alpha = static_cast<int>((1.0f - f) * static_cast<float>(a.alpha) + f * static_cast<float>(b.alpha));
    // While the text grows it stays wholly on the screen: it grows only until it spans the
    // screen's width.
    if (a.scale_to_next) {
        const float s = std::min(a.scale_to_next(f, a.scale, b.scale), m_Largest);
        keep_text_on_screen(*m_String, m_HomeX, {s, s, s});
    }
    m_String->SetRGBA(game_overlay_detail::with_alpha(m_String->GetRGBA(), alpha));
}

void COvlEffectText::SetCeiling(float ceiling)
{
    // The text stands on its line and grows up from it: its glyphs' ink (a texel in from the
    // top and the bottom of their quads) rises (height - 2) texels above the line at its
    // scale times the HUD's text scale. It grows until its ink meets the ceiling, never
    // smaller than its own size.
    m_Largest = std::numeric_limits<float>::max();
    const CHudFont* font = m_String->GetFont();
    const float ink = (font ? font->GetMaxCharHeight() : 0.0f) - 2.0f;
    if (!(ink > 0.0f))
        return;
    const float room = place_y_to_units(m_String->GetPosition().y) - ceiling;
    m_Largest = std::max(1.0f, room / (ink * HudTextScale()));
}

// ---- requesters ----------------------------------------------------------------------------

COvlRequestors::COvlRequestors(CHudManager* manager) : COvlElement(manager)
{
}

COvlRequestors::~COvlRequestors() = default;

void COvlRequestors::Init()
{
    GetString("STRING_REQ_CENTER_LINE1", m_Line1);
    GetString("STRING_REQ_CENTER_LINE2", m_Line2);
    for (const auto& [line, home] : {std::pair{m_Line1, &m_Line1Home}, std::pair{m_Line2, &m_Line2Home}})
        if (line)
            *home = {line->GetPosition().x, line->GetScale()};
    // The backing stands in the file with its place's y the middle of the first line's glyphs
    // and its scale its half height (y) and its margin either side of the text (x).
    m_Backing = m_Manager->FindElement("OVL_REQ_CENTER_BACKING");
    if (m_Backing && m_Line1) {
        const D3DVECTOR place = m_Backing->GetPosition();
        const float middle = place_y_to_units(place.y);
        m_BackingZ = place.z;
        m_BackingRise = place_y_to_units(m_Line1->GetPosition().y) - middle;
        m_BackingHalfHeight = m_Backing->GetSize().y;
        m_BackingMargin = m_Backing->GetSize().x;
        m_Backing->SetVisible(false);
    }
    CHudString* top = nullptr;
    GetString("STRING_REQ_TOP_LINE", top);
    if (top)
        m_EffectText = std::make_unique<COvlEffectText>(top);
}

void COvlRequestors::SetLineText(CHudString* line, const Home& home, int text)
{
    const std::string& shown = LanguageTexts[check_text_index(text)];
    if (shown == line->GetText())
        return;
    line->SetText(shown);
    keep_text_on_screen(*line, home.x, home.scale);
}

void COvlRequestors::PlaceBacking(bool shown)
{
    if (!m_Backing)
        return;
    float left = 0.0f, right = 0.0f;
    if (!shown || !m_Line1->TextSpan(left, right)) {
        m_Backing->SetVisible(false);
        return;
    }
    // The line is drawn about its place at its scale times the HUD's text scale; the backing
    // grows with it. Its box in the HUD's units (y down).
    const float drawn = m_Line1->GetScale().x * HudTextScale();
    const D3DVECTOR place = m_Line1->GetPosition();
    float x0 = place_x_to_units(place.x + left * drawn) - m_BackingMargin * drawn;
    float x1 = place_x_to_units(place.x + right * drawn) + m_BackingMargin * drawn;
    const float middle = place_y_to_units(place.y) - m_BackingRise * drawn;
    const float y0 = middle - m_BackingHalfHeight * drawn;
    float y1 = middle + m_BackingHalfHeight * drawn;
    // A second line shown under the first stands inside the box: the box reaches down past
    // its glyphs (both fonts stand a texel under their line) by as much as it reaches up past
    // the first line's, and as wide as the wider text, so the two lines stand in its middle
    // top to bottom as they do side to side, with room round them on black instead of
    // hanging flush under the box's edge. (Two texels more ran the box on the smallest
    // screen into the dial's marks below.)
    float left2 = 0.0f, right2 = 0.0f;
    if (m_Line2->IsVisible() && m_Line2->TextSpan(left2, right2)) {
        const float drawn2 = m_Line2->GetScale().x * HudTextScale();
        const D3DVECTOR place2 = m_Line2->GetPosition();
        x0 = std::min(x0, place_x_to_units(place2.x + left2 * drawn2) - m_BackingMargin * drawn2);
        x1 = std::max(x1, place_x_to_units(place2.x + right2 * drawn2) + m_BackingMargin * drawn2);
        // A glyph that reaches further under the line than the letters' texel (a comma's
        // tail) takes the box down with it by as much, so the room under the deepest ink is
        // the room over the first line's.
        float deepest = 1.0f;
        if (const CHudFont* font = m_Line2->GetFont())
            for (char c : m_Line2->GetText())
                deepest = std::max(deepest, font->GetCharBase(static_cast<unsigned char>(c)));
        const float under = m_BackingHalfHeight - m_BackingRise + (deepest - 1.0f);
        y1 = std::max(y1, place_y_to_units(place2.y) + under * drawn2);
    }
    const float x = (x0 + x1) / 2.0f, y = (y0 + y1) / 2.0f;
    m_Backing->SetPosition({x / 320.0f, -y / (180.0f * screen_aspect()), m_BackingZ});
    m_Backing->SetScale({(x1 - x0) / 2.0f, (y1 - y0) / 2.0f, 1.0f});
    m_Backing->SetVisible(true);
}

float COvlRequestors::TextsAboveTopLine() const
{
    // The race's statistics on the left stand in rows above the top line (the lap, the race
    // time, the position and, where the race pays, the money); a message growing up from its
    // line keeps below the lowest of those the race's files hold, the texel of black under
    // their line included. The statistics have their own files: the race overlay's other
    // managers hold them.
    static const char* const kStatistics[] = {
        "STRING_CUR_LAP",        "STRING_CUR_LAP_VALUE_1",  "STRING_CUR_LAP_VALUE_2",
        "STRING_RACE_TIME",      "STRING_RACE_TIME_VALUE",  "STRING_POSITION",
        "STRING_POSITION_VALUE", "STRING_POSITION_POSTFIX", "STRING_EURO",
        "STRING_EURO_VALUE"};
    CHudString* top = nullptr;
    GetString("STRING_REQ_TOP_LINE", top);
    float ceiling = -std::numeric_limits<float>::max();
    if (!top)
        return ceiling;
    const float line = place_y_to_units(top->GetPosition().y);
    for (const char* name : kStatistics) {
        for (const auto& manager : CRaceOverlay::Instance().GetManagers()) {
            const CHudString* s = manager ? manager->FindString(name) : nullptr;
            if (!s)
                continue;
            const float y = place_y_to_units(s->GetPosition().y);
            if (y < line)
                ceiling = std::max(ceiling, y + s->GetScale().y * HudTextScale());
        }
    }
    return ceiling;
}

CHudString* COvlRequestors::GetLine1() const
{
    OVL_CHECK(m_Line1 != nullptr, "m_Line1 != 0", std::string());
    return m_Line1;
}

CHudString* COvlRequestors::GetLine2() const
{
    OVL_CHECK(m_Line2 != nullptr, "m_Line2 != 0", std::string());
    return m_Line2;
}

COvlEffectText* COvlRequestors::GetEffectText() const
{
    OVL_CHECK(m_EffectText != nullptr, "m_EffectText != 0", std::string());
    return m_EffectText.get();
}

void COvlRequestors::Update(int state)
{
    CHudString* line1 = GetLine1();
    CHudString* line2 = GetLine2();
    COvlEffectText* effect = GetEffectText();
    if (!line1 || !line2 || !effect)
        return;
    line1->SetVisible(false);
    line2->SetVisible(false);

    struct Texts {
        int state, line1, line2; // -1: unchanged and hidden
    };
    static constexpr Texts kStates[] = {
        {OS_GAME_PAUSE, 9, 10},  {OS_GAME_QUIT, 12, 13}, {OS_GAME_FINISHED, 5, -1},
        {OS_TOTAL_LOSS, 37, 38}, {OS_TIME_UP, 37, 39},
    };
    for (const Texts& t : kStates) {
        if (t.state != state)
            continue;
        SetLineText(line1, m_Line1Home, t.line1);
        line1->SetVisible(true);
        if (t.line2 >= 0) {
            SetLineText(line2, m_Line2Home, t.line2);
            line2->SetVisible(true);
        }
    }

    if (g_PendingOverlayText != -1) {
        if (g_PendingOverlayText == kStuckMessage) {
            SetLineText(line1, m_Line1Home, kStuckMessage);
            SetLineText(line2, m_Line2Home, kStuckSecondLine);
        } else {
            effect->SetCeiling(TextsAboveTopLine());
            effect->Start(g_timer.get_time(), g_PendingOverlayText, kPopUpEffect);
        }
        g_PendingOverlayText = -1;
    }

    PlaceBacking(line1->IsVisible());

    if (!effect->IsDone())
        effect->Update(g_timer.get_time());
}
