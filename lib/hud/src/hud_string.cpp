// Strings: fixed and proportional texts made of character elements.
#include "hud/hud_string.hpp"

#include <algorithm>

#include "dx3d/device.hpp"
#include "hud/hud_element.hpp"
#include "hud/hud_exception.hpp"
#include "hud/hud_font.hpp"
#include "hud/hud_manager.hpp"

namespace {

const char* const kNullCharacter = "Null character in string";

int Code(char c)
{
    // char may be signed: the byte 0xE9 would then be -23 and fail the font's range check, while
    // through unsigned char it is 233.
    return static_cast<unsigned char>(c);
}

} // namespace

CHudString::CHudString(std::string name, int length, CHudFont* font, int alignment)
    : CHudComposite(std::move(name)), m_Font(font), m_Alignment(alignment), m_Length(length)
{
    // The length is the number of character slots and stays the same for the string's life;
    // SetWidth divides by it. The message uses m_Name because name has been moved into the base.
    if (length <= 0)
        HUD_RAISE("Empty string " + m_Name);
}

void CHudString::SetScale(const D3DVECTOR& scale)
{
    // The horizontal scale is kept as well for ComputeFrame, so that the distance between
    // characters grows together with the glyphs.
    m_WidthFactor = scale.x;
    CHudComponent::SetScale(scale);
}

void CHudString::ComputeFrame(const CHudFrame& parent)
{
    // The base has to fill m_Frame first, since the lines below replace or multiply its values.
    // With a width factor of 2, a parent's w of 0.5 and a text scale of 1.5, unit_x becomes 1.5,
    // and a character at x 0.1 stands 0.15 from the string's place.
    CHudComposite::ComputeFrame(parent);
    m_Frame.unit_x = m_WidthFactor * parent.w;
    // On a small screen the text grows about the string's place (its glyphs and their
    // pitch alike), so that its strokes stay readable.
    const float text = HudTextScale();
    m_Frame.unit_x *= text;
    m_Frame.scale_x *= text;
    m_Frame.scale_y *= text;
    m_Frame.scale_z *= text;
}

void CHudString::DoRender(const CHudFrame& parent)
{
    const int filtering = d3d_device.filtering;
    // The filter is changed around the characters only, and the mode found is put back, so that
    // the elements drawn after the string are filtered as before.
    if (filtering != 0)
        d3d_set_filter_mode(0);
    CHudComposite::DoRender(parent);
    if (filtering != 0)
        d3d_set_filter_mode(filtering);
}

void CHudString::SetWidth(float total)
{
    // This is the width of the font's widest character; narrower ones get their share of it in
    // Layout. A total of 0.5 over 10 slots gives 0.1. The characters must exist by now, because
    // Layout moves them.
    m_CharWidth = total * 2.0f / static_cast<float>(m_Length);
    Layout();
}

void CHudString::SetAlignment(int alignment)
{
    if (alignment == m_Alignment)
        return;
    m_Alignment = alignment;
    Layout();
}

void CHudString::CreateCharacters(CHudManager& manager)
{
    for (int i = 0; i < m_Length; ++i) {
        CHudElement* e = manager.CreateElement(this, m_Name + std::to_string(i));
        e->SetVisible(true);
        // Strings with the same font share its objects and so their meshes. The colour has to be
        // written before every draw, or a character would show the colour of whichever string
        // wrote last.
        e->SetColourMode(CHudElement::kColourEveryDraw);
        m_Characters.push_back(e);
    }
    // The characters are visible and the string is hidden, so showing or hiding the string alone
    // switches the whole text.
    SetVisible(false);
}

CHudElement* CHudString::Slot(int i) const
{
    // A slot past the end becomes null and is reported by the check instead of being read from the
    // vector. The index must not be negative.
    CHudElement* e = i < static_cast<int>(m_Characters.size()) ? m_Characters[static_cast<std::size_t>(i)] : nullptr;
    return CheckNotNull(e, kNullCharacter, __FILE__, __LINE__);
}

bool CHudString::TextSpan(float& left, float& right) const
{
    const int shown = std::min(static_cast<int>(m_Text.size()), m_Length);
    const float widest = m_Font->GetMaxCharWidth();
    // Returns before left and right are written, so callers may use them only after a true result.
    // The negated comparison also turns away a width that is not a number.
    if (shown <= 0 || !(widest > 0.0f))
        return false;
    const float f = m_CharWidth / widest;
    const int first = FirstTextSlot(shown);
    bool any = false;
    for (int i = 0; i < shown; ++i) {
        const int code = Code(m_Text[static_cast<std::size_t>(i)]);
        // Half the drawn width around the slot's centre. With m_CharWidth 0.1 and a character of 4
        // in a font whose widest is 8, half is 0.025, so a centre at 0.05 covers 0.025 to 0.075.
        const float half = f * m_Font->GetCharWidth(code) / 2.0f;
        const float x = Slot(first + i)->GetPosition().x;
        left = any ? std::min(left, x - half) : x - half;
        right = any ? std::max(right, x + half) : x + half;
        any = true;
    }
    return any;
}

// ---- fixed strings -------------------------------------------------------------------------

int CHudFixedString::FirstTextSlot(int shown) const
{
    // Must give the same lead as SetText, or TextSpan would measure blank slots. Three characters
    // in 10 slots start at 3 when centred, with the odd blank after them, and at 7 when aligned
    // right.
    switch (m_Alignment) {
    case kCenter:
        return (m_Length - shown) / 2;
    case kRight:
        return m_Length - shown;
    default:
        return 0;
    }
}

void CHudFixedString::SetText(const std::string& text)
{
    if (text == m_Text)
        return;
    // Text beyond the slots is cut at its end. Only the objects change below; the slots stay where
    // Layout put them.
    const int n = std::min(static_cast<int>(text.size()), m_Length);
    int lead = 0;
    switch (m_Alignment) {
    case kLeft:
        lead = 0;
        break;
    case kCenter:
        lead = (m_Length - n) / 2;
        break;
    case kRight:
        lead = m_Length - n;
        break;
    default:
        HUD_RAISE("Unknown alignment in string " + m_Name);
    }
    // Slots outside the text show the font's space, which also wipes what a longer text left
    // there.
    const int blank = m_Font->GetCharObject(' ');
    for (int i = 0; i < m_Length; ++i) {
        const bool inText = i >= lead && i < lead + n;
        Slot(i)->SetObject(inText ? m_Font->GetCharObject(Code(text[static_cast<std::size_t>(i - lead)])) : blank);
    }
    // Stored last and uncut, so that a call that raised is not taken for done when the same text
    // comes again.
    m_Text = text;
}

void CHudFixedString::Layout()
{
    // A font without any character width would divide by zero here.
    if (!(m_Font->GetMaxCharWidth() > 0.0f))
        HUD_RAISE("Font " + m_Font->GetName() + " initialized incorrectly: All character widths <= 0.0");
    // The font's distance is in the units of its widths and is scaled like them: distance 1,
    // widest 8 and m_CharWidth 0.08 give a spacing of 0.01 and a pitch of 0.09.
    const float spacing = m_Font->GetDistance() * m_CharWidth / m_Font->GetMaxCharWidth();
    const float pitch = spacing + m_CharWidth;
    const auto length = static_cast<float>(m_Length);
    // Every slot is placed, used or not. For 3 slots the centres in pitches are 0.5, 1.5, 2.5 from
    // the left, -1, 0, 1 centred, and -2.5, -1.5, -0.5 from the right.
    for (int i = 0; i < m_Length; ++i) {
        const auto fi = static_cast<float>(i);
        float x = 0.0f;
        switch (m_Alignment) {
        case kLeft:
            x = (fi + 0.5f) * pitch;
            break;
        case kCenter:
            x = ((1.0f - length) * 0.5f + fi) * pitch;
            break;
        case kRight:
            x = (fi - length + 0.5f) * pitch;
            break;
        default:
            HUD_RAISE("Invalid alignment in string " + m_Name);
        }
        Slot(i)->SetPosition({x, 0.0f, 0.0f});
    }
}

// ---- proportional strings ------------------------------------------------------------------

void CHudPropString::SetText(const std::string& text)
{
    if (text == m_Text)
        return;
    // Set before Layout, which reads it. Here each new text needs a layout, since its characters'
    // widths decide the positions.
    m_Text = text;
    Layout();
}

void CHudPropString::Layout()
{
    const std::string t = m_Text.substr(0, static_cast<std::size_t>(m_Length));
    const int n = static_cast<int>(t.size());
    if (!(m_Font->GetMaxCharWidth() > 0.0f))
        HUD_RAISE("Font " + m_Font->GetName() + " initialized incorrectly: All character widths <= 0.0");
    const float f = m_CharWidth / m_Font->GetMaxCharWidth();
    const float gap = f * m_Font->GetDistance();
    auto width = [&](int i) { return f * m_Font->GetCharWidth(Code(t[static_cast<std::size_t>(i)])); };
    auto place = [&](int i, float x) {
        CHudElement* e = Slot(i);
        e->SetObject(m_Font->GetCharObject(Code(t[static_cast<std::size_t>(i)])));
        e->SetPosition({x, 0.0f, 0.0f});
    };
    switch (m_Alignment) {
    case kLeft: {
        // The pen is the left edge of the next character, and elements are placed by their
        // centres. Widths 0.1 and 0.05 with a gap of 0.01 give centres 0.05 and 0.135.
        float pen = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float wc = width(i);
            place(i, pen + wc / 2.0f);
            pen += gap + wc;
        }
        break;
    }
    case kCenter: {
        // The gaps counted are those of the whole string's length, not of the text's.
        float total = gap * static_cast<float>(m_Length - 1);
        for (int i = 0; i < n; ++i)
            total += width(i);
        // With 4 slots, a gap of 0.01 and two characters of 0.1, the total is 0.23, the start
        // -0.115 and the centres -0.065 and 0.045.
        float start = -total / 2.0f;
        for (int i = 0; i < n; ++i) {
            const float wc = width(i);
            place(i, start + wc / 2.0f);
            start += gap + wc;
        }
        break;
    }
    case kRight: {
        // Works backwards from the last character, whose right edge lies at 0. Widths 0.1 and 0.05
        // with a gap of 0.01 put the last centre at -0.025 and the first at -0.11.
        float pen = 0.0f;
        for (int i = n - 1; i >= 0; --i) {
            const float wc = width(i);
            place(i, pen - wc / 2.0f);
            pen -= gap + wc;
        }
        break;
    }
    default:
        HUD_RAISE("Invalid alignment in string " + m_Name);
    }
    // Unused slots lose their object and so draw nothing; without this, going from "100" to "99"
    // would leave the last 0 on the screen.
    for (int i = n; i < m_Length; ++i)
        Slot(i)->SetObject(-1);
}
