#pragma once
// The rich edit component: a rich-text editor with link detection and events, a selection
// bar, language-driven code pages, searching, streams in text, RTF and UTF-16 with
// progress, form storage of its content and printing; its character attributes
// (`TTextAttributes2`), paragraph attributes and lines (`TRichEditStrings2`).
//
// Texts cross the component's boundary as 8-bit texts in `CodePage` (from `Language`).
// Embedded objects do not exist here: asking for them raises.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"
#include "desktop/richedit.hpp"
#include "desktop/stream.hpp"

namespace dsk {

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EOutOfResources"; }
};
class EOleError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EOleError"; }
};

// The character-format record exchanged with the editor: fields and mask bits.
enum : std::uint32_t {
    CFM_BOLD = 0x1,
    CFM_ITALIC = 0x2,
    CFM_UNDERLINE = 0x4,
    CFM_STRIKEOUT = 0x8,
    CFM_PROTECTED = 0x10,
    CFM_LINK = 0x20,
    CFM_SMALLCAPS = 0x40,
    CFM_ALLCAPS = 0x80,
    CFM_HIDDEN = 0x100,
    CFM_OUTLINE = 0x200,
    CFM_SHADOW = 0x400,
    CFM_EMBOSS = 0x800,
    CFM_IMPRINT = 0x1000,
    CFM_SUBSCRIPT = 0x30000,
    CFM_ANIMATION = 0x40000,
    CFM_KERNING = 0x100000,
    CFM_SPACING = 0x200000,
    CFM_WEIGHT = 0x400000,
    CFM_UNDERLINETYPE = 0x800000,
    CFM_LCID = 0x2000000,
    CFM_BACKCOLOR = 0x4000000,
    CFM_CHARSET = 0x8000000,
    CFM_OFFSET = 0x10000000,
    CFM_FACE = 0x20000000,
    CFM_COLOR = 0x40000000,
    CFM_SIZE = 0x80000000,
    CFE_SUBSCRIPT = 0x10000,
    CFE_SUPERSCRIPT = 0x20000,
    CFE_AUTOCOLOR = 0x40000000,
};
// Set-format request flags.
enum : unsigned { SCF_DEFAULT = 0, SCF_SELECTION = 1, SCF_WORD = 2, SCF_USEUIRULES = 8 };

struct TCharFormat2 {
    std::uint32_t cbSize = 116;
    std::uint32_t dwMask = 0;
    std::uint32_t dwEffects = 0;
    std::int32_t yHeight = 0;
    std::int32_t yOffset = 0;
    std::uint32_t crTextColor = 0;
    std::uint8_t bCharSet = 0;
    std::uint8_t bPitchAndFamily = 0;
    std::u16string szFaceName; // at most 32 characters
    std::uint16_t wWeight = 0;
    std::int16_t sSpacing = 0;
    std::uint32_t crBackColor = 0;
    std::uint32_t lcid = 0;
    std::int16_t sStyle = 0;
    std::uint16_t wKerning = 0;
    std::uint8_t bUnderlineType = 0;
    std::uint8_t bAnimation = 0;
};

// A font as the attributes exchange it (name, size in points, style bits fsBold ...,
// colour, pitch, character set).
enum TFontPitch { fpDefault = 0, fpFixed = 1, fpVariable = 2 };
struct TFontAttrs {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    unsigned Style = 0;
    plat::TColor Color = plat::clWindowText;
    TFontPitch Pitch = fpDefault;
    int Charset = 0;
};

class TQuorCustomRichEdit2;

class TTextAttributes2 : public TQuorObject {
public:
    // Kind 0: the selection; 1: the defaults.
    TTextAttributes2(TQuorCustomRichEdit2* richEdit, int kind);
    const char* ClassName() const override { return "TTextAttributes2"; }

    plat::TColor Color() const;
    void SetColor(plat::TColor v);
    std::string Name() const;
    // A name of more than 32 characters raises ERangeError and changes nothing.
    void SetName(const std::string& v);
    int Size() const;
    void SetSize(int v);
    TFontPitch Pitch() const;
    void SetPitch(TFontPitch v);
    int Weight() const;
    void SetWeight(int v);
    plat::TColor BackColor() const;
    void SetBackColor(plat::TColor v);
    int LCID() const;
    void SetLCID(int v);
    int IndexKind() const;
    void SetIndexKind(int v);
    double Offset() const;
    void SetOffset(double v);
    double Spacing() const;
    void SetSpacing(double v);
    double Kerning() const;
    void SetKerning(double v);
    int UnderlineType() const;
    void SetUnderlineType(int v);
    int Animation() const;
    void SetAnimation(int v);
    bool Bold() const { return Effect(CFM_BOLD); }
    void SetBold(bool v) { SetEffect(CFM_BOLD, v); }
    bool Italic() const { return Effect(CFM_ITALIC); }
    void SetItalic(bool v) { SetEffect(CFM_ITALIC, v); }
    bool StrikeOut() const { return Effect(CFM_STRIKEOUT); }
    void SetStrikeOut(bool v) { SetEffect(CFM_STRIKEOUT, v); }
    bool Link() const { return Effect(CFM_LINK); }
    void SetLink(bool v) { SetEffect(CFM_LINK, v); }
    bool SmallCaps() const { return Effect(CFM_SMALLCAPS); }
    void SetSmallCaps(bool v) { SetEffect(CFM_SMALLCAPS, v); }
    bool AllCaps() const { return Effect(CFM_ALLCAPS); }
    void SetAllCaps(bool v) { SetEffect(CFM_ALLCAPS, v); }
    bool Hidden() const { return Effect(CFM_HIDDEN); }
    void SetHidden(bool v) { SetEffect(CFM_HIDDEN, v); }
    bool Outline() const { return Effect(CFM_OUTLINE); }
    void SetOutline(bool v) { SetEffect(CFM_OUTLINE, v); }
    bool Shadow() const { return Effect(CFM_SHADOW); }
    void SetShadow(bool v) { SetEffect(CFM_SHADOW, v); }
    bool Emboss() const { return Effect(CFM_EMBOSS); }
    void SetEmboss(bool v) { SetEffect(CFM_EMBOSS, v); }
    bool Imprint() const { return Effect(CFM_IMPRINT); }
    void SetImprint(bool v) { SetEffect(CFM_IMPRINT, v); }

    // From other attributes: the 24 properties; from a font: colour, name, size, pitch,
    // bold, italic, strike-out and underline.
    void Assign(const TTextAttributes2& source);
    void Assign(const TFontAttrs& font);
    void AssignTo(TTextAttributes2& dest) const { dest.Assign(*this); }
    void AssignTo(TFontAttrs& font) const;

private:
    TCharFormat2 Get() const;
    void Set(const TCharFormat2& cf);
    bool Effect(std::uint32_t bit) const;
    void SetEffect(std::uint32_t bit, bool v);
    bool Fallback() const;
    TQuorCustomRichEdit2* m_richEdit;
    int m_kind;
};

class TParaAttributes2 {
public:
    explicit TParaAttributes2(TQuorCustomRichEdit2* richEdit) : m_richEdit(richEdit) {}
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    TAlignment Alignment() const;
    void SetAlignment(TAlignment a);
    // Indents in points (left of the first line, of the others relative to it, right).
    int FirstIndent() const;
    void SetFirstIndent(int v);
    int LeftIndent() const;
    void SetLeftIndent(int v);
    int RightIndent() const;
    void SetRightIndent(int v);
    // Tab stops in points.
    std::vector<int> Tabs() const;
    void SetTabs(const std::vector<int>& tabs);

private:
    TQuorCustomRichEdit2* m_richEdit;
};

class TRichEditStrings2 {
public:
    explicit TRichEditStrings2(TQuorCustomRichEdit2* richEdit) : m_richEdit(richEdit) {}
    std::string Get(int index) const;
    int GetCount() const;
    void Put(int index, const std::string& s);
    void Delete(int index);
    void Insert(int index, const std::string& s);
    void Add(const std::string& s) { Insert(GetCount(), s); }
    void AddStrings(const std::vector<std::string>& lines);
    void Clear();
    // The text, lines ended by CR LF (none after the last); setting it sets every line.
    std::string Text() const;
    void SetTextStr(const std::string& text);
    void BeginUpdate();
    void EndUpdate();
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path);

private:
    TQuorCustomRichEdit2* m_richEdit;
    int m_updating = 0;
};

enum TInputFormat { IF_TEXT = 1, IF_RTF = 2, IF_UNICODE = 17 };
enum TOutputFormat { OF_TEXT = 1, OF_RTF = 2, OF_RTF_NO_OBJ = 3, OF_TEXTIZED = 4, OF_UNICODE = 17 };
enum : unsigned { LO_AUTO_KEYBOARD = 1, LO_AUTO_FONT = 2, LO_IME_CANCEL_COMPLETE = 4, LO_IME_ALWAYS_SEND_NOTIFY = 8 };
// FindText's option bits.
enum : std::uint8_t { FT_BACKWARD = 1, FT_WHOLEWORD = 2, FT_MATCHCASE = 4 };

using TRichEditProgressEvent = std::function<void(TObject* sender, std::size_t pos, std::size_t size)>;
using TURLEvent = std::function<void(TObject* sender, const std::string& url)>;

// Test seam: controls made while set start as if the rich edit library were missing.
void SetRichEditLibraryMissingForTests(bool missing);

class TQuorCustomRichEdit2 : public TCustomRichEdit {
public:
    explicit TQuorCustomRichEdit2(TComponent* owner);
    ~TQuorCustomRichEdit2() override;
    const char* ClassName() const override { return "TQuorCustomRichEdit2"; }

    TTextAttributes2& SelAttributes() { return *m_selAttributes; }
    TTextAttributes2& DefAttributes() { return *m_defAttributes; }
    TParaAttributes2& Paragraph() { return *m_paragraph; }
    TRichEditStrings2& Lines() { return *m_lines; }
    void SetLines(const std::vector<std::string>& lines);

    bool FallbackMode() const { return m_fallback; }
    std::uint16_t Language() const { return m_language; }
    void SetLanguage(std::uint16_t language);
    int CodePage() const { return m_codePage; }
    unsigned LangOptions() const { return m_langOptions; }
    void SetLangOptions(unsigned v) { m_langOptions = v & 0xF; }
    bool AutoURLDetect() const { return m_autoURLDetect; }
    void SetAutoURLDetect(bool v);
    bool ShowSelectionBar() const { return m_showSelectionBar; }
    void SetShowSelectionBar(bool v);
    int UndoLimit() const { return m_undoLimit; }
    void SetUndoLimit(int v);
    bool IncludeOLE() const { return m_includeOLE; }
    void SetIncludeOLE(bool v);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int v) { m_maxLength = v <= 0 ? 2147483647 : v; }
    bool AllowInPlace = false;
    bool AutoVerbMenu = true;
    bool PlainRTF = false;
    bool SelectedInOut = false;
    bool WordFormatting = true;
    TCursor URLCursor = crHandPoint;
    int InputFormat = IF_RTF;
    int OutputFormat = OF_RTF;

    TRichEditProgressEvent OnLoadProgress, OnSaveProgress;
    TURLEvent OnURLClick, OnURLMove;
    TNotify OnSelectionChange;

    // The position of the text (0-based) from StartPos over Length characters (0 or less:
    // to the end; backwards with FT_BACKWARD), or -1.
    int FindText(const std::string& text, int startPos, int length, std::uint8_t options) const;
    // Runs a verb of the selected embedded object: there are none, so an index above 0
    // raises "Invalid Verb"; other indexes raise too (no object).
    void DoVerb(int index);
    std::vector<std::string> VerbList() const { return {}; }
    void Clear();

    // Change notifications: none while the counter is above 0.
    void Change() override;
    void BeginSuppressChange() { ++m_suppressChange; }
    void EndSuppressChange();

    // Form storage of the content: the "RTF" property (none when the text is empty), and
    // reading it back.
    std::optional<std::string> StoredRTF();
    void LoadStoredRTF(const std::string& value);

    // The selection's text and a range's text in the code page.
    std::string SelText() const;
    void SetSelText(const std::string& text);

    // The page rectangle for printing, in printer pixels; Print prints the whole text as
    // one job of that many copies.
    TRect PageRect;
    bool Print(const std::string& title, int copies = 1);

    // The character-format requests: reading and writing the record (one request per
    // write), and how many writes were made (tests).
    TCharFormat2 GetCharFormat(int kind) const;
    void SetCharFormat(unsigned flags, const TCharFormat2& cf);
    int FormatRequests() const { return m_formatRequests; }

protected:
    void LinkMove(int start, int end) override;
    void LinkClick(int start, int end) override;
    void SelectionChanged() override;
    void ContentChanged() override;
    void FontChanged() override;
    void RecreateWnd();

private:
    friend class TRichEditStrings2;
    friend class TTextAttributes2;
    void DetectURLs();
    std::string ToAnsi(const std::string& utf8) const;
    std::string FromAnsi(const std::string& ansi) const;

    std::unique_ptr<TTextAttributes2> m_selAttributes, m_defAttributes;
    std::unique_ptr<TParaAttributes2> m_paragraph;
    std::unique_ptr<TRichEditStrings2> m_lines;
    bool m_fallback = false;
    std::uint16_t m_language = 0x0413;
    int m_codePage = 1252;
    unsigned m_langOptions = LO_AUTO_FONT;
    bool m_autoURLDetect = false;
    bool m_showSelectionBar = false;
    int m_undoLimit = 100;
    bool m_includeOLE = false;
    int m_maxLength = 2147483647;
    int m_suppressChange = 0;
    bool m_detecting = false;
    int m_formatRequests = 0;
};

class TQuorRichEdit2 : public TQuorCustomRichEdit2 {
public:
    explicit TQuorRichEdit2(TComponent* owner) : TQuorCustomRichEdit2(owner) {}
    const char* ClassName() const override { return "TQuorRichEdit2"; }
};

class ERangeError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "ERangeError"; }
};

} // namespace dsk
