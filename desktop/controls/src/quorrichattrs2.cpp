// The rich edit's text attributes (TTextAttributes2) and paragraph attributes
// (TParaAttributes2).
#include "desktop/quorrichedit2.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "desktop/codepage.hpp"
#include "desktop/rtfdoc.hpp"
#include "plat/bytes.hpp"
#include "plat/canvas.hpp"
#include "richedit2.hpp"

namespace dsk {

namespace {

// Resolves the colour to a plain value and keeps the low 24 bits, so that no flag byte gets into
// the format record.
std::uint32_t RgbOfColor(plat::TColor c)
{
    return plat::ColorToRGB(c) & 0xFFFFFF;
}

// A point has 20 twips, so 1.5 points become 30; halves of a twip round away from zero.
int RoundTwips(double points)
{
    return static_cast<int>(std::lround(points * 20.0));
}

} // namespace

// ---------------------------------------------------------------------------------------
// TTextAttributes2

TTextAttributes2::TTextAttributes2(TQuorCustomRichEdit2* richEdit, int kind) : m_richEdit(richEdit), m_kind(kind)
{
    // Only reported, so construction goes on. The rich edit must know its mode before it creates
    // this object.
    if (richEdit->FallbackMode() && kind != 0 && kind != 1)
        ReportRichEditAssertion(std::string(ClassName()) + ".Create" + " : " + " Unhandled case-part");
}

bool TTextAttributes2::Fallback() const
{
    return m_richEdit->FallbackMode();
}

// Nothing is cached here: each call builds a fresh record from the selection's format or the
// default format, depending on the kind.
TCharFormat2 TTextAttributes2::Get() const
{
    return m_richEdit->GetCharFormat(m_kind);
}

void TTextAttributes2::Set(const TCharFormat2& cf)
{
    // Kind 0 writes to the selection, another kind to the default format. With nothing selected,
    // WordFormatting asks SetCharFormat to widen the change to the word at the caret.
    unsigned flags = SCF_DEFAULT;
    if (m_kind == 0) {
        flags = SCF_SELECTION | SCF_USEUIRULES;
        if (m_richEdit->SelLength() == 0 && m_richEdit->WordFormatting)
            flags |= SCF_WORD;
    }
    m_richEdit->SetCharFormat(flags, cf);
}

bool TTextAttributes2::Effect(std::uint32_t bit) const
{
    // Fallback mode knows only these four effects. Others read as off, and SetEffect ignores them
    // under the same test, so the two masks must stay alike.
    if (Fallback() && (bit & ~(CFM_BOLD | CFM_ITALIC | CFM_STRIKEOUT | CFM_UNDERLINE)))
        return false;
    return (Get().dwEffects & bit) != 0;
}

void TTextAttributes2::SetEffect(std::uint32_t bit, bool v)
{
    if (Fallback() && (bit & ~(CFM_BOLD | CFM_ITALIC | CFM_STRIKEOUT | CFM_UNDERLINE)))
        return;
    TCharFormat2 cf;
    // The mask names the one effect to change, so the remaining attributes of the text stay as
    // they are. The other setters build their records the same way.
    cf.dwMask = bit;
    cf.dwEffects = v ? bit : 0;
    Set(cf);
}

plat::TColor TTextAttributes2::Color() const
{
    const TCharFormat2 cf = Get();
    // Automatic colour reads as clWindowText, and SetColor turns clWindowText back into the
    // automatic flag, so copying the colour through this pair keeps it automatic.
    if (cf.dwEffects & CFE_AUTOCOLOR)
        return plat::clWindowText;
    return cf.crTextColor;
}

void TTextAttributes2::SetColor(plat::TColor v)
{
    TCharFormat2 cf;
    // In ToModel this mask covers both the colour and the automatic flag, so a record with an
    // explicit colour and the flag clear also ends automatic colouring.
    cf.dwMask = CFM_COLOR;
    if (v == plat::clWindowText)
        cf.dwEffects = CFE_AUTOCOLOR;
    else
        cf.crTextColor = RgbOfColor(v);
    Set(cf);
}

std::string TTextAttributes2::Name() const
{
    return m_richEdit->ToAnsi(Utf16ToUtf8(Get().szFaceName));
}

void TTextAttributes2::SetName(const std::string& v)
{
    const std::u16string face = Utf8ToUtf16(m_richEdit->FromAnsi(v));
    // The limit counts UTF-16 units after conversion from the code page, not the bytes of v;
    // FromModel cuts names at the same 32.
    if (face.size() > 32)
        throw ERangeError("Range check error");
    TCharFormat2 cf;
    cf.dwMask = CFM_FACE;
    cf.szFaceName = face;
    // The face mask also covers this byte, so the present value is sent along; otherwise setting a
    // name would reset the pitch and family.
    cf.bPitchAndFamily = Get().bPitchAndFamily;
    Set(cf);
}

int TTextAttributes2::Size() const
{
    // Whole points only: a height of 210 twips, 10.5 points, reads as 10.
    return Get().yHeight / 20;
}

void TTextAttributes2::SetSize(int v)
{
    TCharFormat2 cf;
    cf.dwMask = CFM_SIZE;
    cf.yHeight = v * 20;
    Set(cf);
}

TFontPitch TTextAttributes2::Pitch() const
{
    switch (Get().bPitchAndFamily & 3) {
    case 1:
        return fpFixed;
    case 2:
        return fpVariable;
    default:
        return fpDefault;
    }
}

void TTextAttributes2::SetPitch(TFontPitch v)
{
    // Written with the face name's mask (which covers the byte), so that it takes effect.
    const TCharFormat2 now = Get();
    TCharFormat2 cf;
    cf.dwMask = CFM_FACE;
    cf.szFaceName = now.szFaceName;
    // The family in the high four bits stays, and the low two bits take the new pitch.
    cf.bPitchAndFamily = static_cast<std::uint8_t>((now.bPitchAndFamily & 0xF0) | (static_cast<int>(v) & 3));
    Set(cf);
}

int TTextAttributes2::Weight() const
{
    // Without a weight to read, bold stands for 700 and anything else for 400, the same pair
    // ToModel uses for the bold effect.
    if (Fallback())
        return Bold() ? 700 : 400;
    return Get().wWeight;
}

void TTextAttributes2::SetWeight(int v)
{
    if (Fallback())
        return;
    TCharFormat2 cf;
    cf.dwMask = CFM_WEIGHT;
    cf.wWeight = static_cast<std::uint16_t>(v);
    Set(cf);
}

plat::TColor TTextAttributes2::BackColor() const
{
    if (Fallback())
        return 0x1FFFFFFF;
    return Get().crBackColor;
}

void TTextAttributes2::SetBackColor(plat::TColor v)
{
    if (Fallback())
        return;
    TCharFormat2 cf;
    cf.dwMask = CFM_BACKCOLOR;
    cf.crBackColor = RgbOfColor(v);
    Set(cf);
}

int TTextAttributes2::LCID() const
{
    if (Fallback())
        return 2048;
    // The low 16 bits are the language identifier; SetLCID cuts its value in the same way.
    return static_cast<int>(Get().lcid & 0xFFFF);
}

void TTextAttributes2::SetLCID(int v)
{
    if (Fallback())
        return;
    TCharFormat2 cf;
    cf.dwMask = CFM_LCID;
    cf.lcid = static_cast<std::uint32_t>(v) & 0xFFFF;
    Set(cf);
}

int TTextAttributes2::IndexKind() const
{
    if (Fallback())
        return 0;
    // CFM_SUBSCRIPT spans both the subscript and the superscript bit. Both set at once fits
    // neither kind, so that case is reported and read as 0.
    const std::uint32_t e = Get().dwEffects & CFM_SUBSCRIPT;
    if (e == CFE_SUBSCRIPT)
        return 1;
    if (e == CFE_SUPERSCRIPT)
        return 2;
    if (e == CFM_SUBSCRIPT) {
        ReportRichEditAssertion(std::string(ClassName()) + ".GetIndexKind" + " : " + " Unhandled case-part");
        return 0;
    }
    return 0;
}

void TTextAttributes2::SetIndexKind(int v)
{
    if (Fallback())
        return;
    TCharFormat2 cf;
    cf.dwMask = CFM_SUBSCRIPT;
    // The kind lands in bits 16 and 17: 1 becomes 0x10000, subscript, and 2 becomes 0x20000,
    // superscript. 0 clears both, since the mask names them both.
    cf.dwEffects = (static_cast<std::uint32_t>(v) << 16) & CFM_SUBSCRIPT;
    Set(cf);
}

double TTextAttributes2::Offset() const
{
    return Fallback() ? 0.0 : Get().yOffset / 20.0;
}

void TTextAttributes2::SetOffset(double v)
{
    if (Fallback())
        return;
    TCharFormat2 cf;
    cf.dwMask = CFM_OFFSET;
    cf.yOffset = RoundTwips(v);
    Set(cf);
}

double TTextAttributes2::Spacing() const
{
    return Fallback() ? 0.0 : Get().sSpacing / 20.0;
}

void TTextAttributes2::SetSpacing(double v)
{
    if (Fallback())
        return;
    TCharFormat2 cf;
    cf.dwMask = CFM_SPACING;
    // The record holds signed 16-bit twips, so the usable range ends near 1638 points in either
    // direction.
    cf.sSpacing = static_cast<std::int16_t>(RoundTwips(v));
    Set(cf);
}

double TTextAttributes2::Kerning() const
{
    return Fallback() ? 0.0 : Get().wKerning / 20.0;
}

void TTextAttributes2::SetKerning(double v)
{
    if (Fallback())
        return;
    TCharFormat2 cf;
    cf.dwMask = CFM_KERNING;
    // Unsigned 16-bit twips, so the value has to lie between 0 and about 3276 points.
    cf.wKerning = static_cast<std::uint16_t>(RoundTwips(v));
    Set(cf);
}

int TTextAttributes2::UnderlineType() const
{
    const TCharFormat2 cf = Get();
    // The underline bit decides: a type that is still in the record without it reads as 0.
    if (!(cf.dwEffects & CFM_UNDERLINE))
        return 0;
    return Fallback() ? 1 : cf.bUnderlineType;
}

void TTextAttributes2::SetUnderlineType(int v)
{
    if (Fallback()) {
        // Fallback mode has no types, so each nonzero one becomes the plain effect and reads back
        // as 1.
        SetEffect(CFM_UNDERLINE, v != 0);
        return;
    }
    TCharFormat2 cf;
    // No effect bit is needed here, because ToModel derives it from the type.
    cf.dwMask = CFM_UNDERLINETYPE;
    cf.bUnderlineType = static_cast<std::uint8_t>(v);
    Set(cf);
}

int TTextAttributes2::Animation() const
{
    return Fallback() ? 0 : Get().bAnimation;
}

void TTextAttributes2::SetAnimation(int v)
{
    if (Fallback())
        return;
    TCharFormat2 cf;
    cf.dwMask = CFM_ANIMATION;
    cf.bAnimation = static_cast<std::uint8_t>(v);
    Set(cf);
}

// Copies through the getters and setters, so their conversions apply: 10.5 points arrive as 10,
// and the name goes through both code pages. In fallback mode the setters for the extended
// attributes return without writing.
void TTextAttributes2::Assign(const TTextAttributes2& s)
{
    SetColor(s.Color());
    SetName(s.Name());
    SetSize(s.Size());
    SetPitch(s.Pitch());
    SetWeight(s.Weight());
    SetBackColor(s.BackColor());
    SetLCID(s.LCID());
    SetIndexKind(s.IndexKind());
    SetOffset(s.Offset());
    SetSpacing(s.Spacing());
    SetKerning(s.Kerning());
    SetUnderlineType(s.UnderlineType());
    SetBold(s.Bold());
    SetItalic(s.Italic());
    SetStrikeOut(s.StrikeOut());
    SetAnimation(s.Animation());
    SetSmallCaps(s.SmallCaps());
    SetAllCaps(s.AllCaps());
    SetHidden(s.Hidden());
    SetOutline(s.Outline());
    SetShadow(s.Shadow());
    SetEmboss(s.Emboss());
    SetImprint(s.Imprint());
    SetLink(s.Link());
}

void TTextAttributes2::Assign(const TFontAttrs& font)
{
    SetColor(font.Color);
    SetName(font.Name);
    SetSize(font.Size);
    SetPitch(font.Pitch);
    SetBold((font.Style & plat::fsBold) != 0);
    SetItalic((font.Style & plat::fsItalic) != 0);
    SetStrikeOut((font.Style & plat::fsStrikeOut) != 0);
    // Underline goes in as type 1, which SetUnderlineType handles in either mode.
    SetUnderlineType((font.Style & plat::fsUnderline) ? 1 : 0);
}

void TTextAttributes2::AssignTo(TFontAttrs& font) const
{
    font.Color = Color();
    font.Name = Name();
    unsigned style = 0;
    if (Bold())
        style |= plat::fsBold;
    if (Italic())
        style |= plat::fsItalic;
    // The font has a single underline flag, so a type of any kind sets it.
    if (UnderlineType() != 0)
        style |= plat::fsUnderline;
    if (StrikeOut())
        style |= plat::fsStrikeOut;
    font.Style = style;
    // The character set is derived from the language, not taken from the record's own character
    // set field.
    font.Charset = CharsetFromLanguage(static_cast<std::uint16_t>(LCID()));
    font.Size = Size();
    font.Pitch = Pitch();
}

// ---------------------------------------------------------------------------------------
// TParaAttributes2

TParaAttributes2::TAlignment TParaAttributes2::Alignment() const
{
    // Alignments other than right and center read as left justified.
    switch (m_richEdit->ParagraphFormat().align) {
    case rtf::Align::Right:
        return taRightJustify;
    case rtf::Align::Center:
        return taCenter;
    default:
        return taLeftJustify;
    }
}

void TParaAttributes2::SetAlignment(TAlignment a)
{
    // The whole paragraph format is read, changed in one place and written back, so the attributes
    // not touched here survive.
    rtf::ParaFormat p = m_richEdit->ParagraphFormat();
    p.align = a == taRightJustify ? rtf::Align::Right : a == taCenter ? rtf::Align::Center : rtf::Align::Left;
    m_richEdit->SetParagraphFormat(p);
}

int TParaAttributes2::FirstIndent() const
{
    const rtf::ParaFormat p = m_richEdit->ParagraphFormat();
    // The model keeps the first line relative to the others, so its own position is the sum: 720
    // and -360 twips give 360, or 18 points.
    return (p.leftIndent + p.firstIndent) / 20;
}

void TParaAttributes2::SetFirstIndent(int v)
{
    rtf::ParaFormat p = m_richEdit->ParagraphFormat();
    const int others = -p.firstIndent; // the other lines relative to the first stay
    // With 720 and -360 twips and v = 10, others is 360, the left indent becomes 560 and the first
    // line lands at 200 twips, 10 points.
    p.leftIndent = v * 20 + others;
    p.firstIndent = -others;
    m_richEdit->SetParagraphFormat(p);
}

int TParaAttributes2::LeftIndent() const
{
    // Measured from the first line, not from the margin: a first indent of -360 twips reads as 18.
    return -m_richEdit->ParagraphFormat().firstIndent / 20;
}

void TParaAttributes2::SetLeftIndent(int v)
{
    rtf::ParaFormat p = m_richEdit->ParagraphFormat();
    // The first line keeps its place while the others move. With 720 and -360 twips and v = 36 it
    // stays at 360, and the pair becomes 1080 and -720.
    const int first = p.leftIndent + p.firstIndent;
    p.leftIndent = first + v * 20;
    p.firstIndent = -v * 20;
    m_richEdit->SetParagraphFormat(p);
}

int TParaAttributes2::RightIndent() const
{
    return m_richEdit->ParagraphFormat().rightIndent / 20;
}

void TParaAttributes2::SetRightIndent(int v)
{
    rtf::ParaFormat p = m_richEdit->ParagraphFormat();
    p.rightIndent = v * 20;
    m_richEdit->SetParagraphFormat(p);
}

std::vector<int> TParaAttributes2::Tabs() const
{
    std::vector<int> out;
    // Stops are kept in twips and given out in whole points; a fraction is cut off.
    for (int t : m_richEdit->ParagraphFormat().tabs)
        out.push_back(t / 20);
    return out;
}

void TParaAttributes2::SetTabs(const std::vector<int>& tabs)
{
    rtf::ParaFormat p = m_richEdit->ParagraphFormat();
    // The list is replaced as a whole, so an empty one removes the stops.
    p.tabs.clear();
    for (int t : tabs)
        p.tabs.push_back(t * 20);
    m_richEdit->SetParagraphFormat(p);
}

} // namespace dsk
