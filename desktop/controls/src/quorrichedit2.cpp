// The rich edit component TQuorCustomRichEdit2 on the widget layer's rich edit. Its text
// attributes are in quorrichattrs2.cpp, its lines in quorrichstrings2.cpp.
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

// Looked at when a component is constructed, so changing it leaves existing ones in their mode.
bool g_libraryMissing = false;

// The effect bits the record shares with the document model.
constexpr std::uint32_t kSharedEffects = 0x1FFF | CFE_SUBSCRIPT | CFE_SUPERSCRIPT;

// Translates a record into a model format and two masks: mask names the fields that are meant,
// effectMask the single effect bits. The effects are copied without regard to dwMask, so
// effectMask alone tells which of them count.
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
    // As with the text colour, the automatic flag goes with the value: a record that sets a colour
    // and leaves the flag clear ends the automatic background.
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
        // The bit follows the type whatever dwEffects says, so type 3 underlines and type 0 ends
        // it.
        f.effects = (f.effects & ~rtf::kUnderline) | (cf.bUnderlineType != 0 ? std::uint32_t(rtf::kUnderline) : 0u);
    }
    if (cf.dwMask & CFM_ANIMATION) {
        mask |= cfmAnimation;
        f.animation = cf.bAnimation;
    }
    // A weight given in the same record wins; otherwise bold on becomes 700 and off 400, which
    // keeps the two from contradicting each other.
    if ((cf.dwMask & CFM_BOLD) && !(cf.dwMask & CFM_WEIGHT)) { // bold is a weight too
        mask |= cfmWeight;
        f.weight = (cf.dwEffects & CFM_BOLD) ? 700 : 400;
    }
    // The reverse of the case above: the plain effect sets type 1 or 0, so the type agrees with
    // the bit.
    if ((cf.dwMask & CFM_UNDERLINE) && !(cf.dwMask & CFM_UNDERLINETYPE)) {
        mask |= cfmUnderlineType;
        f.underlineType = (cf.dwEffects & CFM_UNDERLINE) ? 1 : 0;
    }
    return f;
}

TCharFormat2 FromModel(const rtf::CharFormat& f)
{
    TCharFormat2 cf;
    // Works out to 0, so a record read here changes nothing if it is handed back as it is; a
    // caller has to name the fields it wants to write.
    cf.dwMask = 0xFFFFFFFFu & ~0u;
    cf.dwEffects = f.effects & (kSharedEffects | CFE_AUTOCOLOR | rtf::kAutoBackColor);
    cf.yHeight = f.height;
    cf.yOffset = f.offset;
    cf.crTextColor = f.color;
    cf.bCharSet = f.charset;
    cf.bPitchAndFamily = f.pitchAndFamily;
    // Cut to 32 UTF-16 units, the longest name SetName accepts.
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

// Turns one unit into one unit, so a position in folded text is the same position in the original.
// Units outside the ranges below come back unchanged.
char16_t FoldCase(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
    // In these ranges a capital lies 32 below its small letter, as U+0416 and U+0436 do. 0xD7 is
    // the multiplication sign and has no case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F) || (c >= 0x391 && c <= 0x3AB))
        return static_cast<char16_t>(c + 32);
    // These Cyrillic capitals lie 80 below their small letters: U+0401 goes to U+0451.
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    if (c >= 0x100 && c <= 0x17F && (c % 2) == 0)
        return static_cast<char16_t>(c + 1);
    return c;
}

// Decides word borders for FindText and for the start of addresses. From 0xC0 up a unit counts as
// part of a word whatever its script, apart from the signs listed here.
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

// An assertion failure that the program reports and goes on from.
void ReportRichEditAssertion(const std::string& text)
{
    // The exception is wrapped and handed to the application's handler, not thrown, so the caller
    // carries on after the report.
    Application().HandleException(std::make_exception_ptr(EAssertionFailed(text)));
}

// ---------------------------------------------------------------------------------------
// TQuorCustomRichEdit2

TQuorCustomRichEdit2::TQuorCustomRichEdit2(TComponent* owner) : TCustomRichEdit(owner)
{
    // Set before the attribute objects are made, because their constructor asks for
    // FallbackMode().
    m_fallback = g_libraryMissing;
    // Kind 0 works on the selection, kind 1 on the default format.
    m_selAttributes = std::make_unique<TTextAttributes2>(this, 0);
    m_defAttributes = std::make_unique<TTextAttributes2>(this, 1);
    m_paragraph = std::make_unique<TParaAttributes2>(this);
    m_lines = std::make_unique<TRichEditStrings2>(this);
    // Also sets the code page that ToAnsi and FromAnsi convert with.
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
    // The break goes between lines and not after the last one; an empty list gives an empty text.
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
    // Run for switching off as well: with detection off no address is found, so links without a
    // target of their own lose their marking.
    DetectURLs();
}

void TQuorCustomRichEdit2::RecreateWnd()
{
    // The text and its formats live on in the new window.
    const rtf::Document doc = DocumentOf(0, TextLength());
    const int selStart = SelStart(), selLength = SelLength();
    // Putting the content back is no change by the user, so Change stays quiet until the selection
    // is restored too.
    BeginSuppressChange();
    InsertDocument(doc, true);
    SetSelection(selStart, selStart + selLength);
    EndSuppressChange();
    // Thrown last, when the text and the selection are already back in place.
    if (m_includeOLE)
        throw EOleError("Unable to get OLE-interface");
}

void TQuorCustomRichEdit2::SetShowSelectionBar(bool v)
{
    if (v == m_showSelectionBar)
        return;
    m_showSelectionBar = v;
    RecreateWnd();
    // Comes after RecreateWnd, so the width is set once the content is back.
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

// Returns the start of the match in UTF-16 units, or -1 if there is none or the text sought is
// empty. A length of 0 or less searches as far as the text goes in the chosen direction.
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
    // Backward, the range ends at the start position, and a match has to end there or earlier. In
    // "abcabc", searching for "abc" back from 5 gives 0, since the one at 3 ends at 6.
    if (backward) {
        hi = pos;
        lo = length > 0 ? std::max(0, pos - length) : 0;
    } else {
        lo = pos;
        hi = length > 0 ? std::min(size, pos + length) : size;
    }
    // The text sought is folded once here; the searched text is folded unit by unit as it is
    // compared.
    if (!matchCase)
        for (char16_t& c : what)
            c = FoldCase(c);
    auto matches = [&](int at) {
        for (int k = 0; k < n; ++k) {
            const char16_t c = all[static_cast<std::size_t>(at + k)];
            if ((matchCase ? c : FoldCase(c)) != what[static_cast<std::size_t>(k)])
                return false;
        }
        // The neighbours are taken from the whole text, so a word cut by the edge of the search
        // range is not taken for a whole one.
        if (wholeWord) {
            if (at > 0 && WordChar(all[static_cast<std::size_t>(at - 1)]))
                return false;
            if (at + n < size && WordChar(all[static_cast<std::size_t>(at + n)]))
                return false;
        }
        return true;
    };
    if (backward) {
        // If the range is shorter than the text sought, this starts below lo and the loop does not
        // run.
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
    // Each call ends in an exception; this test only picks the message for an index beyond the
    // verb list.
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
    // Raised while the handlers run, so a change they make themselves does not call them again. It
    // is taken back on an exception too, or later changes would stay silent.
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
    // The suppressions are counted and can nest, so each end needs a begin before it.
    DSK_ASSERT(m_suppressChange >= 1, " Internal inconsistency");
    --m_suppressChange;
}

std::optional<std::string> TQuorCustomRichEdit2::StoredRTF()
{
    // An empty text yields no value at all, not an empty RTF document.
    if (TextLength() == 0)
        return std::nullopt;
    TMemoryStream s;
    const bool selected = SelectedInOut;
    // Switched off for the save alone; the user's setting comes back even if saving throws.
    SelectedInOut = false;
    try {
        m_lines->SaveToStream(s);
    } catch (...) {
        SelectedInOut = selected;
        throw;
    }
    SelectedInOut = selected;
    // The stored form ends in one zero byte, which LoadStoredRTF takes off again.
    return s.Bytes() + std::string(1, '\0');
}

void TQuorCustomRichEdit2::LoadStoredRTF(const std::string& value)
{
    // Both handlers are set aside so that loading does not notify them. A moved-from handler need
    // not be empty, hence the assignments of nullptr.
    TNotify change = std::move(OnChange), selection = std::move(OnSelectionChange);
    OnChange = nullptr;
    OnSelectionChange = nullptr;
    // Puts the handlers back on each way out, exceptions included. It refers to the two locals
    // above, so it must be declared after them.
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
    // Sets the default format from the control's font again before the stored text comes in.
    FontChanged();
    std::string bytes = value;
    // Takes off one zero byte at most, so a value stored without it loads as well.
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

bool TQuorCustomRichEdit2::Print(const std::string& title, int copies)
{
    return PrintDocument(title, PageRect, copies);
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
    // Without SCF_SELECTION the record goes to the default format, and the selection and the word
    // flag play no part.
    if (!(flags & SCF_SELECTION)) {
        SetDefaultFormat(f, mask, effectMask);
        return;
    }
    int start = SelStart(), end = start + SelLength();
    if (start == end && (flags & SCF_WORD)) {
        // Both start at the caret, so if no word is found the range stays empty and the format is
        // applied at the caret alone. With the caret at 7 in a word from 5 to 10, it goes to 7 and
        // to 5 through 10.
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
    // The cursor changes even when no handler is set.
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
    // Marking links changes formats; while that runs, neither another detection nor Change is
    // started from here.
    if (m_detecting)
        return;
    // Detection goes first, so handlers called by Change find the links already marked.
    if (m_autoURLDetect)
        DetectURLs();
    Change();
}

void TQuorCustomRichEdit2::FontChanged()
{
    const plat::FontSpec& font = Font();
    TFontAttrs attrs;
    attrs.Name = font.name;
    // Converts pixels to points: a height of 16 at 96 pixels per inch gives 12.
    attrs.Size = static_cast<int>(std::lround(font.height * 72.0 / Screen().PixelsPerInch()));
    attrs.Style = font.style;
    attrs.Color = font.color;
    // Goes to the default format, not to the selection.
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
        // Reaching the terminating zero means the whole prefix matched; a mismatch or the end of
        // the text stops earlier.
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
    // Clears the flag on each way out, so an exception can't block detection for good.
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
            // Blanks and control characters end the address, as do quotes, angle brackets,
            // no-break spaces and the line and paragraph separators.
            while (end < t.size() && t[end] > ' ' && t[end] != '"' && t[end] != '<' && t[end] != '>' &&
                   t[end] != 0x2028 && t[end] != 0x2029 && t[end] != 0xA0)
                ++end;
            while (end > i + prefix && std::u16string_view(u".,;:!?)]'").find(t[end - 1]) != std::u16string_view::npos)
                --end;
            // A bare prefix with nothing after it is no address.
            if (end > i + prefix) {
                urls.emplace_back(static_cast<int>(i), static_cast<int>(end));
                // The loop's own step then passes the character at end, a delimiter or cut
                // punctuation mark with which no prefix begins.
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
    // One flag for each UTF-16 unit of the text, the same count that the address ranges use.
    std::vector<bool> linked(static_cast<std::size_t>(TextLength()) + 1, false);
    for (const rtf::Paragraph& p : doc.paragraphs) {
        for (const rtf::Run& r : p.runs) {
            // Runs hold UTF-8, so the length is taken after conversion to keep pos in step with
            // the ranges.
            const int len = static_cast<int>(Utf8ToUtf16(r.text).size());
            // A link that has its own target was not made by detection, so it is never listed for
            // removal, though it still counts as linked below.
            if ((r.format.effects & rtf::kLink) && r.link.empty())
                stale.emplace_back(pos, pos + len);
            if (r.format.effects & rtf::kLink)
                for (int k = pos; k < pos + len && k < static_cast<int>(linked.size()); ++k)
                    linked[static_cast<std::size_t>(k)] = true;
            pos += len;
        }
        // The break after a paragraph takes up one position.
        ++pos;
    }
    for (const auto& [s, e] : stale) {
        // An address with mixed formatting consists of several runs, so a run keeps its marking
        // when it lies anywhere within a current address.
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
