#include "desktop/quorrichedit2.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "desktop/codepage.hpp"
#include "desktop/rtfdoc.hpp"
#include "plat/bytes.hpp"
#include "plat/canvas.hpp"

namespace dsk {

namespace {

bool g_libraryMissing = false;

// An assertion failure that the program reports and goes on from.
void ReportAssertion(const std::string& text)
{
    Application().HandleException(std::make_exception_ptr(EAssertionFailed(text)));
}

std::uint32_t RgbOfColor(plat::TColor c)
{
    return plat::ColorToRGB(c) & 0xFFFFFF;
}

// The effect bits the record shares with the document model.
constexpr std::uint32_t kSharedEffects = 0x1FFF | CFE_SUBSCRIPT | CFE_SUPERSCRIPT;

rtf::CharFormat ToModel(const TCharFormat2& cf, std::uint32_t& mask, std::uint32_t& effectMask)
{
    rtf::CharFormat f;
    mask = 0;
    effectMask = 0;
    f.effects = cf.dwEffects & (kSharedEffects | CFE_AUTOCOLOR | rtf::kAutoBackColor);
    if (cf.dwMask & kSharedEffects) {
        mask |= cfmEffects;
        effectMask |= cf.dwMask & kSharedEffects;
    }
    if (cf.dwMask & CFM_COLOR) {
        mask |= cfmColor | cfmEffects;
        effectMask |= CFE_AUTOCOLOR;
        f.color = cf.crTextColor;
    }
    if (cf.dwMask & CFM_BACKCOLOR) {
        mask |= cfmBackColor | cfmEffects;
        effectMask |= rtf::kAutoBackColor;
        f.backColor = cf.crBackColor;
    }
    if (cf.dwMask & CFM_SIZE) {
        mask |= cfmHeight;
        f.height = cf.yHeight;
    }
    if (cf.dwMask & CFM_OFFSET) {
        mask |= cfmOffset;
        f.offset = cf.yOffset;
    }
    if (cf.dwMask & CFM_CHARSET) {
        mask |= cfmCharset;
        f.charset = cf.bCharSet;
    }
    if (cf.dwMask & CFM_FACE) { // the face name's mask covers the pitch-and-family byte
        mask |= cfmFace | cfmPitchAndFamily;
        f.face = Utf16ToUtf8(cf.szFaceName);
        f.pitchAndFamily = cf.bPitchAndFamily;
    }
    if (cf.dwMask & CFM_WEIGHT) {
        mask |= cfmWeight;
        f.weight = cf.wWeight;
    }
    if (cf.dwMask & CFM_SPACING) {
        mask |= cfmSpacing;
        f.spacing = cf.sSpacing;
    }
    if (cf.dwMask & CFM_LCID) {
        mask |= cfmLcid;
        f.lcid = cf.lcid;
    }
    if (cf.dwMask & CFM_KERNING) {
        mask |= cfmKerning;
        f.kerning = cf.wKerning;
    }
    if (cf.dwMask & CFM_UNDERLINETYPE) {
        // A kind of underline underlines; none ends it.
        mask |= cfmUnderlineType | cfmEffects;
        effectMask |= rtf::kUnderline;
        f.underlineType = cf.bUnderlineType;
        f.effects = (f.effects & ~rtf::kUnderline) | (cf.bUnderlineType != 0 ? std::uint32_t(rtf::kUnderline) : 0u);
    }
    if (cf.dwMask & CFM_ANIMATION) {
        mask |= cfmAnimation;
        f.animation = cf.bAnimation;
    }
    if ((cf.dwMask & CFM_BOLD) && !(cf.dwMask & CFM_WEIGHT)) { // bold is a weight too
        mask |= cfmWeight;
        f.weight = (cf.dwEffects & CFM_BOLD) ? 700 : 400;
    }
    if ((cf.dwMask & CFM_UNDERLINE) && !(cf.dwMask & CFM_UNDERLINETYPE)) {
        mask |= cfmUnderlineType;
        f.underlineType = (cf.dwEffects & CFM_UNDERLINE) ? 1 : 0;
    }
    return f;
}

TCharFormat2 FromModel(const rtf::CharFormat& f)
{
    TCharFormat2 cf;
    cf.dwMask = 0xFFFFFFFFu & ~0u;
    cf.dwEffects = f.effects & (kSharedEffects | CFE_AUTOCOLOR | rtf::kAutoBackColor);
    cf.yHeight = f.height;
    cf.yOffset = f.offset;
    cf.crTextColor = f.color;
    cf.bCharSet = f.charset;
    cf.bPitchAndFamily = f.pitchAndFamily;
    cf.szFaceName = Utf8ToUtf16(f.face).substr(0, 32);
    cf.wWeight = f.weight;
    cf.sSpacing = f.spacing;
    cf.crBackColor = f.backColor;
    cf.lcid = f.lcid;
    cf.wKerning = f.kerning;
    cf.bUnderlineType = f.underlineType;
    cf.bAnimation = f.animation;
    return cf;
}

int RoundTwips(double points)
{
    return static_cast<int>(std::lround(points * 20.0));
}

char16_t FoldCase(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F) || (c >= 0x391 && c <= 0x3AB))
        return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    if (c >= 0x100 && c <= 0x17F && (c % 2) == 0)
        return static_cast<char16_t>(c + 1);
    return c;
}

bool WordChar(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c != 0x2028 && c != 0x2029 && c != 0xA0);
}

} // namespace

void SetRichEditLibraryMissingForTests(bool missing)
{
    g_libraryMissing = missing;
}

// ---------------------------------------------------------------------------------------
// TTextAttributes2

TTextAttributes2::TTextAttributes2(TQuorCustomRichEdit2* richEdit, int kind) : m_richEdit(richEdit), m_kind(kind)
{
    if (richEdit->FallbackMode() && kind != 0 && kind != 1)
        ReportAssertion(std::string(ClassName()) + ".Create" + " : " + " Unhandled case-part");
}

bool TTextAttributes2::Fallback() const
{
    return m_richEdit->FallbackMode();
}

TCharFormat2 TTextAttributes2::Get() const
{
    return m_richEdit->GetCharFormat(m_kind);
}

void TTextAttributes2::Set(const TCharFormat2& cf)
{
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
    if (Fallback() && (bit & ~(CFM_BOLD | CFM_ITALIC | CFM_STRIKEOUT | CFM_UNDERLINE)))
        return false;
    return (Get().dwEffects & bit) != 0;
}

void TTextAttributes2::SetEffect(std::uint32_t bit, bool v)
{
    if (Fallback() && (bit & ~(CFM_BOLD | CFM_ITALIC | CFM_STRIKEOUT | CFM_UNDERLINE)))
        return;
    TCharFormat2 cf;
    cf.dwMask = bit;
    cf.dwEffects = v ? bit : 0;
    Set(cf);
}

plat::TColor TTextAttributes2::Color() const
{
    const TCharFormat2 cf = Get();
    if (cf.dwEffects & CFE_AUTOCOLOR)
        return plat::clWindowText;
    return cf.crTextColor;
}

void TTextAttributes2::SetColor(plat::TColor v)
{
    TCharFormat2 cf;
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
    if (face.size() > 32)
        throw ERangeError("Range check error");
    TCharFormat2 cf;
    cf.dwMask = CFM_FACE;
    cf.szFaceName = face;
    cf.bPitchAndFamily = Get().bPitchAndFamily;
    Set(cf);
}

int TTextAttributes2::Size() const
{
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
    cf.bPitchAndFamily = static_cast<std::uint8_t>((now.bPitchAndFamily & 0xF0) | (static_cast<int>(v) & 3));
    Set(cf);
}

int TTextAttributes2::Weight() const
{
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
    const std::uint32_t e = Get().dwEffects & CFM_SUBSCRIPT;
    if (e == CFE_SUBSCRIPT)
        return 1;
    if (e == CFE_SUPERSCRIPT)
        return 2;
    if (e == CFM_SUBSCRIPT) {
        ReportAssertion(std::string(ClassName()) + ".GetIndexKind" + " : " + " Unhandled case-part");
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
    cf.wKerning = static_cast<std::uint16_t>(RoundTwips(v));
    Set(cf);
}

int TTextAttributes2::UnderlineType() const
{
    const TCharFormat2 cf = Get();
    if (!(cf.dwEffects & CFM_UNDERLINE))
        return 0;
    return Fallback() ? 1 : cf.bUnderlineType;
}

void TTextAttributes2::SetUnderlineType(int v)
{
    if (Fallback()) {
        SetEffect(CFM_UNDERLINE, v != 0);
        return;
    }
    TCharFormat2 cf;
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
    if (UnderlineType() != 0)
        style |= plat::fsUnderline;
    if (StrikeOut())
        style |= plat::fsStrikeOut;
    font.Style = style;
    font.Charset = CharsetFromLanguage(static_cast<std::uint16_t>(LCID()));
    font.Size = Size();
    font.Pitch = Pitch();
}

// ---------------------------------------------------------------------------------------
// TParaAttributes2

TParaAttributes2::TAlignment TParaAttributes2::Alignment() const
{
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
    rtf::ParaFormat p = m_richEdit->ParagraphFormat();
    p.align = a == taRightJustify ? rtf::Align::Right : a == taCenter ? rtf::Align::Center : rtf::Align::Left;
    m_richEdit->SetParagraphFormat(p);
}

int TParaAttributes2::FirstIndent() const
{
    const rtf::ParaFormat p = m_richEdit->ParagraphFormat();
    return (p.leftIndent + p.firstIndent) / 20;
}

void TParaAttributes2::SetFirstIndent(int v)
{
    rtf::ParaFormat p = m_richEdit->ParagraphFormat();
    const int others = -p.firstIndent; // the other lines relative to the first stay
    p.leftIndent = v * 20 + others;
    p.firstIndent = -others;
    m_richEdit->SetParagraphFormat(p);
}

int TParaAttributes2::LeftIndent() const
{
    return -m_richEdit->ParagraphFormat().firstIndent / 20;
}

void TParaAttributes2::SetLeftIndent(int v)
{
    rtf::ParaFormat p = m_richEdit->ParagraphFormat();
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
    for (int t : m_richEdit->ParagraphFormat().tabs)
        out.push_back(t / 20);
    return out;
}

void TParaAttributes2::SetTabs(const std::vector<int>& tabs)
{
    rtf::ParaFormat p = m_richEdit->ParagraphFormat();
    p.tabs.clear();
    for (int t : tabs)
        p.tabs.push_back(t * 20);
    m_richEdit->SetParagraphFormat(p);
}

// ---------------------------------------------------------------------------------------
// TRichEditStrings2

std::string TRichEditStrings2::Get(int index) const
{
    const int start = m_richEdit->LineStart(index);
    if (start < 0)
        return {};
    // The whole line, however long.
    return m_richEdit->ToAnsi(m_richEdit->TextRangeUtf8(start, start + m_richEdit->LineLength(index)));
}

int TRichEditStrings2::GetCount() const
{
    const int count = m_richEdit->LineCount();
    return m_richEdit->LineLength(count - 1) == 0 ? count - 1 : count;
}

void TRichEditStrings2::Put(int index, const std::string& s)
{
    const int start = m_richEdit->LineStart(index);
    if (index < 0 || start < 0)
        return;
    m_richEdit->SetSelection(start, start + m_richEdit->LineLength(index));
    m_richEdit->ReplaceSelectionUtf8(m_richEdit->FromAnsi(s));
}

void TRichEditStrings2::Delete(int index)
{
    const int start = m_richEdit->LineStart(index);
    if (index < 0 || start < 0)
        return;
    const int next = m_richEdit->LineStart(index + 1);
    const int end = next >= 0 ? next : start + m_richEdit->LineLength(index);
    m_richEdit->SetSelection(start, end);
    m_richEdit->ReplaceSelectionUtf8("");
}

void TRichEditStrings2::Insert(int index, const std::string& s)
{
    const std::string text = m_richEdit->FromAnsi(s);
    int at = m_richEdit->LineStart(index);
    std::string insert;
    if (index >= 0 && at >= 0) {
        insert = text + "\r";
    } else {
        const int prev = index > 0 ? m_richEdit->LineStart(index - 1) : -1;
        if (prev < 0)
            return;
        const int len = m_richEdit->LineLength(index - 1);
        if (len == 0)
            return;
        at = prev + len;
        insert = "\r" + text;
    }
    m_richEdit->SetSelection(at, at);
    m_richEdit->ReplaceSelectionUtf8(insert);
    const int expected = at + static_cast<int>(Utf8ToUtf16(insert).size());
    if (m_richEdit->SelStart() + m_richEdit->SelLength() != expected)
        throw EOutOfResources("RichEdit line insertion error");
}

void TRichEditStrings2::AddStrings(const std::vector<std::string>& lines)
{
    TNotify saved = std::move(m_richEdit->OnSelectionChange);
    m_richEdit->OnSelectionChange = nullptr;
    try {
        for (const std::string& l : lines)
            Add(l);
    } catch (...) {
        m_richEdit->OnSelectionChange = std::move(saved);
        throw;
    }
    m_richEdit->OnSelectionChange = std::move(saved);
}

void TRichEditStrings2::Clear()
{
    m_richEdit->Clear();
}

std::string TRichEditStrings2::Text() const
{
    std::string out;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        out += Get(i);
        out += "\r\n";
    }
    return out;
}

void TRichEditStrings2::SetTextStr(const std::string& text)
{
    m_richEdit->BeginSuppressChange();
    try {
        m_richEdit->SetTextUtf8(m_richEdit->FromAnsi(text));
    } catch (...) {
        m_richEdit->EndSuppressChange();
        throw;
    }
    m_richEdit->EndSuppressChange();
    m_richEdit->Change();
}

void TRichEditStrings2::BeginUpdate()
{
    if (m_updating++ == 0)
        m_richEdit->BeginSuppressChange();
}

void TRichEditStrings2::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0) {
        m_richEdit->EndSuppressChange();
        m_richEdit->Repaint();
        m_richEdit->Change();
    }
}

namespace {

constexpr std::size_t kChunk = 4096;

std::string Utf16LeToUtf8(const std::string& bytes)
{
    std::u16string units;
    std::size_t i = 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        i = 2; // a byte-order mark is not text
    plat::ByteReader r(bytes.data() + i, bytes.size() - i);
    while (r.remaining() >= 2)
        units += static_cast<char16_t>(r.u16());
    return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16Le(const std::string& utf8)
{
    plat::ByteWriter w;
    for (char16_t u : Utf8ToUtf16(utf8))
        w.u16(u);
    return std::string(w.data().begin(), w.data().end());
}

} // namespace

void TRichEditStrings2::LoadFromStream(TStream& stream)
{
    TQuorCustomRichEdit2& re = *m_richEdit;
    int format = re.InputFormat;
    if (format != IF_TEXT && format != IF_RTF && format != IF_UNICODE) {
        ReportAssertion("TRichEditStrings2.LoadFromStream : " + std::string(" Unhandled case-part"));
        return;
    }
    // The bytes, chunk by chunk, progress before each read (the last at the stream's
    // size). An exception from the progress handler ends the load with it.
    const std::size_t start = stream.Position();
    std::string bytes;
    bool readFailed = false;
    for (;;) {
        if (re.OnLoadProgress)
            re.OnLoadProgress(&re, stream.Position(), stream.Size());
        char buf[kChunk];
        std::size_t n = 0;
        try {
            n = stream.Read(buf, sizeof buf);
        } catch (const std::exception&) {
            readFailed = true;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buf, n);
    }
    rtf::Document doc;
    bool loaded = false;
    if (!readFailed) {
        if (format == IF_RTF) {
            auto result = rtf::Read(bytes);
            if (auto* d = std::get_if<rtf::Document>(&result)) {
                doc = std::move(*d);
                loaded = true;
            } else {
                format = IF_TEXT; // what is no RTF shows as plain text
            }
        }
        if (!loaded) {
            const std::string utf8 = format == IF_UNICODE ? Utf16LeToUtf8(bytes) : AnsiToUtf8CP(bytes, re.CodePage());
            doc = rtf::FromPlainText(utf8, re.DefaultFormat());
            loaded = true;
        }
    }
    if (!loaded) {
        stream.SetPosition(start);
        // The control keeps its text.
        throw EOutOfResources("Failed to Load Stream");
    }
    re.InsertDocument(doc, !re.SelectedInOut);
}

void TRichEditStrings2::SaveToStream(TStream& stream)
{
    TQuorCustomRichEdit2& re = *m_richEdit;
    int format = re.OutputFormat;
    if (format != OF_TEXT && format != OF_RTF && format != OF_RTF_NO_OBJ && format != OF_TEXTIZED &&
        format != OF_UNICODE) {
        ReportAssertion("TRichEditStrings2.SaveToStream : " + std::string(" Unhandled case-part"));
        format = OF_TEXT;
    }
    re.BeginSuppressChange();
    struct Restore {
        TQuorCustomRichEdit2& re;
        ~Restore() { re.EndSuppressChange(); }
    } restore{re};
    int from = 0, to = re.TextLength();
    if (re.SelectedInOut) {
        from = re.SelStart();
        to = from + re.SelLength();
    }
    std::string bytes;
    if (format == OF_RTF || format == OF_RTF_NO_OBJ) {
        bytes = rtf::Write(re.DocumentOf(from, to), re.CodePage());
    } else {
        std::string text;
        for (char c : re.TextRangeUtf8(from, to)) {
            text += c;
            if (c == '\r')
                text += '\n';
        }
        bytes = format == OF_UNICODE ? Utf8ToUtf16Le(text) : Utf8ToAnsiCP(text, re.CodePage());
    }
    try {
        for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
            const std::size_t n = std::min(kChunk, bytes.size() - at);
            if (stream.Write(bytes.data() + at, n) != n)
                throw EOutOfResources("Failed to Save Stream");
            if (re.OnSaveProgress)
                re.OnSaveProgress(&re, stream.Position(), stream.Size());
        }
    } catch (const std::exception&) {
        throw EOutOfResources("Failed to Save Stream");
    }
}

void TRichEditStrings2::LoadFromFile(const std::string& path)
{
    const auto bytes = plat::read_file(path);
    if (!bytes)
        throw EOutOfResources("Cannot open file \"" + path + "\"");
    TMemoryStream s(std::string(bytes->begin(), bytes->end()));
    LoadFromStream(s);
}

void TRichEditStrings2::SaveToFile(const std::string& path)
{
    TMemoryStream s;
    SaveToStream(s);
    if (!plat::write_file_atomic(path, s.Bytes()))
        throw EOutOfResources("Cannot create file \"" + path + "\"");
}

// ---------------------------------------------------------------------------------------
// TQuorCustomRichEdit2

TQuorCustomRichEdit2::TQuorCustomRichEdit2(TComponent* owner) : TCustomRichEdit(owner)
{
    m_fallback = g_libraryMissing;
    m_selAttributes = std::make_unique<TTextAttributes2>(this, 0);
    m_defAttributes = std::make_unique<TTextAttributes2>(this, 1);
    m_paragraph = std::make_unique<TParaAttributes2>(this);
    m_lines = std::make_unique<TRichEditStrings2>(this);
    SetLanguage(m_language);
    TCustomRichEdit::SetUndoLimit(m_undoLimit);
}

TQuorCustomRichEdit2::~TQuorCustomRichEdit2() = default;

std::string TQuorCustomRichEdit2::ToAnsi(const std::string& utf8) const
{
    return Utf8ToAnsiCP(utf8, m_codePage);
}

std::string TQuorCustomRichEdit2::FromAnsi(const std::string& ansi) const
{
    return AnsiToUtf8CP(ansi, m_codePage);
}

void TQuorCustomRichEdit2::SetLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    m_lines->SetTextStr(text);
}

void TQuorCustomRichEdit2::SetLanguage(std::uint16_t language)
{
    m_language = language;
    m_codePage = CodePageFromLanguage(language);
}

void TQuorCustomRichEdit2::SetAutoURLDetect(bool v)
{
    m_autoURLDetect = v;
    DetectURLs();
}

void TQuorCustomRichEdit2::RecreateWnd()
{
    // The text and its formats live on in the new window.
    const rtf::Document doc = DocumentOf(0, TextLength());
    const int selStart = SelStart(), selLength = SelLength();
    BeginSuppressChange();
    InsertDocument(doc, true);
    SetSelection(selStart, selStart + selLength);
    EndSuppressChange();
    if (m_includeOLE)
        throw EOleError("Unable to get OLE-interface");
}

void TQuorCustomRichEdit2::SetShowSelectionBar(bool v)
{
    if (v == m_showSelectionBar)
        return;
    m_showSelectionBar = v;
    RecreateWnd();
    SetSelectionBarWidth(v ? 8 : 0);
}

void TQuorCustomRichEdit2::SetUndoLimit(int v)
{
    m_undoLimit = v;
    TCustomRichEdit::SetUndoLimit(v);
}

void TQuorCustomRichEdit2::SetIncludeOLE(bool v)
{
    m_includeOLE = v;
    RecreateWnd();
}

int TQuorCustomRichEdit2::FindText(const std::string& text, int startPos, int length, std::uint8_t options) const
{
    const std::u16string all = Utf8ToUtf16(TextUtf8());
    std::u16string what = Utf8ToUtf16(FromAnsi(text));
    const int size = static_cast<int>(all.size());
    const int n = static_cast<int>(what.size());
    if (n == 0)
        return -1;
    const bool backward = (options & FT_BACKWARD) != 0;
    const bool matchCase = (options & FT_MATCHCASE) != 0;
    const bool wholeWord = (options & FT_WHOLEWORD) != 0;
    const int pos = std::clamp(startPos, 0, size);
    int lo = 0, hi = size;
    if (backward) {
        hi = pos;
        lo = length > 0 ? std::max(0, pos - length) : 0;
    } else {
        lo = pos;
        hi = length > 0 ? std::min(size, pos + length) : size;
    }
    if (!matchCase)
        for (char16_t& c : what)
            c = FoldCase(c);
    auto matches = [&](int at) {
        for (int k = 0; k < n; ++k) {
            const char16_t c = all[static_cast<std::size_t>(at + k)];
            if ((matchCase ? c : FoldCase(c)) != what[static_cast<std::size_t>(k)])
                return false;
        }
        if (wholeWord) {
            if (at > 0 && WordChar(all[static_cast<std::size_t>(at - 1)]))
                return false;
            if (at + n < size && WordChar(all[static_cast<std::size_t>(at + n)]))
                return false;
        }
        return true;
    };
    if (backward) {
        for (int at = hi - n; at >= lo; --at)
            if (matches(at))
                return at;
    } else {
        for (int at = lo; at + n <= hi; ++at)
            if (matches(at))
                return at;
    }
    return -1;
}

void TQuorCustomRichEdit2::DoVerb(int index)
{
    const std::vector<std::string> verbs = VerbList();
    if (index > 0 && static_cast<std::size_t>(index) > verbs.size())
        throw EOleError("Invalid Verb");
    // No embedded object is ever selected here.
    throw EOleError("No embedded object is selected");
}

void TQuorCustomRichEdit2::Clear()
{
    SetTextUtf8("");
}

void TQuorCustomRichEdit2::Change()
{
    if (m_suppressChange > 0)
        return;
    ++m_suppressChange;
    try {
        TCustomRichEdit::Change();
    } catch (...) {
        --m_suppressChange;
        throw;
    }
    --m_suppressChange;
}

void TQuorCustomRichEdit2::EndSuppressChange()
{
    DSK_ASSERT(m_suppressChange >= 1, " Internal inconsistency");
    --m_suppressChange;
}

std::optional<std::string> TQuorCustomRichEdit2::StoredRTF()
{
    if (TextLength() == 0)
        return std::nullopt;
    TMemoryStream s;
    const bool selected = SelectedInOut;
    SelectedInOut = false;
    try {
        m_lines->SaveToStream(s);
    } catch (...) {
        SelectedInOut = selected;
        throw;
    }
    SelectedInOut = selected;
    return s.Bytes() + std::string(1, '\0');
}

void TQuorCustomRichEdit2::LoadStoredRTF(const std::string& value)
{
    TNotify change = std::move(OnChange), selection = std::move(OnSelectionChange);
    OnChange = nullptr;
    OnSelectionChange = nullptr;
    struct Restore {
        TQuorCustomRichEdit2& re;
        TNotify& change;
        TNotify& selection;
        ~Restore()
        {
            re.OnChange = std::move(change);
            re.OnSelectionChange = std::move(selection);
        }
    } restore{*this, change, selection};
    Clear();
    FontChanged();
    std::string bytes = value;
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    TMemoryStream s(bytes);
    const bool selected = SelectedInOut;
    SelectedInOut = false;
    try {
        m_lines->LoadFromStream(s);
    } catch (...) {
        SelectedInOut = selected;
        throw;
    }
    SelectedInOut = selected;
}

std::string TQuorCustomRichEdit2::SelText() const
{
    return ToAnsi(TextRangeUtf8(SelStart(), SelStart() + SelLength()));
}

void TQuorCustomRichEdit2::SetSelText(const std::string& text)
{
    ReplaceSelectionUtf8(FromAnsi(text));
}

bool TQuorCustomRichEdit2::Print(const std::string& title)
{
    return PrintDocument(title, PageRect, 1);
}

TCharFormat2 TQuorCustomRichEdit2::GetCharFormat(int kind) const
{
    return FromModel(kind == 0 ? SelectionFormat() : DefaultFormat());
}

void TQuorCustomRichEdit2::SetCharFormat(unsigned flags, const TCharFormat2& cf)
{
    ++m_formatRequests;
    std::uint32_t mask = 0, effectMask = 0;
    const rtf::CharFormat f = ToModel(cf, mask, effectMask);
    if (!(flags & SCF_SELECTION)) {
        SetDefaultFormat(f, mask, effectMask);
        return;
    }
    int start = SelStart(), end = start + SelLength();
    if (start == end && (flags & SCF_WORD)) {
        int ws = start, we = start;
        WordAt(start, ws, we);
        if (we > ws) {
            start = ws;
            end = we;
            // The caret's insertion format follows the word.
            ApplyFormat(SelStart(), SelStart(), f, mask, effectMask);
        }
    }
    ApplyFormat(start, end, f, mask, effectMask);
}

void TQuorCustomRichEdit2::LinkMove(int start, int end)
{
    SetControlCursor(URLCursor);
    if (OnURLMove)
        OnURLMove(this, ToAnsi(TextRangeUtf8(start, end)));
}

void TQuorCustomRichEdit2::LinkClick(int start, int end)
{
    if (OnURLClick)
        OnURLClick(this, ToAnsi(TextRangeUtf8(start, end)));
}

void TQuorCustomRichEdit2::SelectionChanged()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TQuorCustomRichEdit2::ContentChanged()
{
    if (m_detecting)
        return;
    if (m_autoURLDetect)
        DetectURLs();
    Change();
}

void TQuorCustomRichEdit2::FontChanged()
{
    const plat::FontSpec& font = Font();
    TFontAttrs attrs;
    attrs.Name = font.name;
    attrs.Size = static_cast<int>(std::lround(font.height * 72.0 / Screen().PixelsPerInch()));
    attrs.Style = font.style;
    attrs.Color = font.color;
    m_defAttributes->Assign(attrs);
}

namespace {

bool UrlStartsAt(const std::u16string& t, std::size_t i, std::size_t& prefix)
{
    static const char* const kPrefixes[] = {"http://", "https://", "ftp://", "mailto:", "www."};
    for (const char* p : kPrefixes) {
        std::size_t k = 0;
        while (p[k] && i + k < t.size() && FoldCase(t[i + k]) == static_cast<char16_t>(p[k]))
            ++k;
        if (!p[k]) {
            prefix = k;
            return true;
        }
    }
    return false;
}

} // namespace

void TQuorCustomRichEdit2::DetectURLs()
{
    if (m_detecting)
        return;
    m_detecting = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_detecting};
    // Ranges that are addresses now.
    std::vector<std::pair<int, int>> urls;
    if (m_autoURLDetect) {
        const std::u16string t = Utf8ToUtf16(TextUtf8());
        for (std::size_t i = 0; i < t.size(); ++i) {
            std::size_t prefix = 0;
            if ((i > 0 && WordChar(t[i - 1])) || !UrlStartsAt(t, i, prefix))
                continue;
            std::size_t end = i + prefix;
            while (end < t.size() && t[end] > ' ' && t[end] != '"' && t[end] != '<' && t[end] != '>' &&
                   t[end] != 0x2028 && t[end] != 0x2029 && t[end] != 0xA0)
                ++end;
            while (end > i + prefix && std::u16string_view(u".,;:!?)]'").find(t[end - 1]) != std::u16string_view::npos)
                --end;
            if (end > i + prefix) {
                urls.emplace_back(static_cast<int>(i), static_cast<int>(end));
                i = end;
            }
        }
    }
    // Links found earlier (links without a target of their own) that are no address now.
    const rtf::Document doc = DocumentOf(0, TextLength());
    int pos = 0;
    rtf::CharFormat on, off;
    on.effects = rtf::kLink;
    off.effects = 0;
    std::vector<std::pair<int, int>> stale;
    std::vector<bool> linked(static_cast<std::size_t>(TextLength()) + 1, false);
    for (const rtf::Paragraph& p : doc.paragraphs) {
        for (const rtf::Run& r : p.runs) {
            const int len = static_cast<int>(Utf8ToUtf16(r.text).size());
            if ((r.format.effects & rtf::kLink) && r.link.empty())
                stale.emplace_back(pos, pos + len);
            if (r.format.effects & rtf::kLink)
                for (int k = pos; k < pos + len && k < static_cast<int>(linked.size()); ++k)
                    linked[static_cast<std::size_t>(k)] = true;
            pos += len;
        }
        ++pos;
    }
    for (const auto& [s, e] : stale) {
        const bool still =
            std::any_of(urls.begin(), urls.end(), [&](const auto& u) { return u.first <= s && e <= u.second; });
        if (!still)
            ApplyFormat(s, e, off, cfmEffects, rtf::kLink);
    }
    // Only addresses not marked yet: each marking is a step of the undo history.
    for (const auto& [s, e] : urls)
        if (!std::all_of(linked.begin() + s, linked.begin() + e, [](bool b) { return b; }))
            ApplyFormat(s, e, on, cfmEffects, rtf::kLink);
}

} // namespace dsk
