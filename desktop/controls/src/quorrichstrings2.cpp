// The rich edit's lines (TRichEditStrings2): reading, changing, loading and saving them.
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

// ---------------------------------------------------------------------------------------
// TRichEditStrings2

std::string TRichEditStrings2::Get(int index) const
{
    // A line the control does not have gives a negative start and so reads as an empty string, the
    // same result as an existing empty line.
    const int start = m_richEdit->LineStart(index);
    if (start < 0)
        return {};
    // The whole line, however long.
    return m_richEdit->ToAnsi(m_richEdit->TextRangeUtf8(start, start + m_richEdit->LineLength(index)));
}

int TRichEditStrings2::GetCount() const
{
    // An empty last line is not counted. A text "a\rb\r" that the control holds as three lines
    // counts as 2, and an empty control with one line of length 0 counts as 0.
    const int count = m_richEdit->LineCount();
    return m_richEdit->LineLength(count - 1) == 0 ? count - 1 : count;
}

void TRichEditStrings2::Put(int index, const std::string& s)
{
    const int start = m_richEdit->LineStart(index);
    // A negative index is refused on its own account, whatever LineStart answers for it.
    if (index < 0 || start < 0)
        return;
    // Only the line's own characters are selected, not its break, so the lines after it keep their
    // places. The caller's selection is not put back.
    m_richEdit->SetSelection(start, start + m_richEdit->LineLength(index));
    m_richEdit->ReplaceSelectionUtf8(m_richEdit->FromAnsi(s));
}

void TRichEditStrings2::Delete(int index)
{
    const int start = m_richEdit->LineStart(index);
    if (index < 0 || start < 0)
        return;
    // Deleting up to the start of the next line takes the break along. The last line has no next
    // one, so only its characters go and the break before it stays; GetCount then skips the empty
    // line that is left.
    const int next = m_richEdit->LineStart(index + 1);
    const int end = next >= 0 ? next : start + m_richEdit->LineLength(index);
    m_richEdit->SetSelection(start, end);
    m_richEdit->ReplaceSelectionUtf8("");
}

void TRichEditStrings2::Insert(int index, const std::string& s)
{
    // An existing line is pushed down by putting the text and a break in front of it. An index
    // just past the last line appends instead, with the break in front of the text.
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
    // The selection should end right behind the new text. Positions count UTF-16 units, so the
    // UTF-8 text is converted before it is measured: "ab\r" put in at 5 must end at 8. A control
    // that took only part of it ends elsewhere, and the caller gets the exception.
    const int expected = at + static_cast<int>(Utf8ToUtf16(insert).size());
    if (m_richEdit->SelStart() + m_richEdit->SelLength() != expected)
        throw EOutOfResources("RichEdit line insertion error");
}

void TRichEditStrings2::AddStrings(const std::vector<std::string>& lines)
{
    // Each added line moves the selection, so the handler is taken out for the whole loop and put
    // back on both ways out. The explicit nullptr is there because a move alone does not promise
    // an empty handler.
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
    // Each counted line gets a break, the last one too: "a" comes out as "a\r\n".
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        out += Get(i);
        out += "\r\n";
    }
    return out;
}

void TRichEditStrings2::SetTextStr(const std::string& text)
{
    // The replacement runs with change reports held back, and one Change follows at the end. If
    // setting the text throws, the suppression is still lifted but no Change is sent.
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
    // Calls nest: only the outermost pair switches the suppression on and off, so each BeginUpdate
    // needs its own EndUpdate.
    if (m_updating++ == 0)
        m_richEdit->BeginSuppressChange();
}

void TRichEditStrings2::EndUpdate()
{
    // An EndUpdate without a BeginUpdate does nothing, since the counter stops at 0. The
    // suppression is lifted before Change, so that the report is not held back with the others.
    if (m_updating > 0 && --m_updating == 0) {
        m_richEdit->EndSuppressChange();
        m_richEdit->Repaint();
        m_richEdit->Change();
    }
}

namespace {

// The piece size for both reading and writing, and so the step of the progress reports: 10000
// bytes are saved as 4096, 4096 and 1808.
constexpr std::size_t kChunk = 4096;

std::string Utf16LeToUtf8(const std::string& bytes)
{
    std::u16string units;
    std::size_t i = 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        i = 2; // a byte-order mark is not text
    plat::ByteReader r(bytes.data() + i, bytes.size() - i);
    // Whole units only: a single byte left at the end is dropped, so 5 bytes give two units.
    while (r.remaining() >= 2)
        units += static_cast<char16_t>(r.u16());
    return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16Le(const std::string& utf8)
{
    // No byte-order mark is written; Utf16LeToUtf8 takes text with or without one.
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
    // An unknown format is reported and nothing is read or inserted, whereas SaveToStream falls
    // back to plain text.
    if (format != IF_TEXT && format != IF_RTF && format != IF_UNICODE) {
        ReportRichEditAssertion("TRichEditStrings2.LoadFromStream : " + std::string(" Unhandled case-part"));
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
        // Plain text, UTF-16 text and RTF that could not be parsed all meet here. The first and
        // the last are decoded with the control's code page, and the text takes the default
        // format.
        if (!loaded) {
            const std::string utf8 = format == IF_UNICODE ? Utf16LeToUtf8(bytes) : AnsiToUtf8CP(bytes, re.CodePage());
            doc = rtf::FromPlainText(utf8, re.DefaultFormat());
            loaded = true;
        }
    }
    // Only a failed read leads here, as the other ways all produce a document. The stream goes
    // back to where it stood before the first read.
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
        ReportRichEditAssertion("TRichEditStrings2.SaveToStream : " + std::string(" Unhandled case-part"));
        format = OF_TEXT;
    }
    re.BeginSuppressChange();
    // The destructor lifts the suppression on every way out, including the exceptions below.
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
        // The control ends a line with a lone "\r", the output with "\r\n". Going byte by byte
        // cannot split a character, because in UTF-8 the byte of "\r" never occurs inside a longer
        // sequence.
        for (char c : re.TextRangeUtf8(from, to)) {
            text += c;
            if (c == '\r')
                text += '\n';
        }
        bytes = format == OF_UNICODE ? Utf8ToUtf16Le(text) : Utf8ToAnsiCP(text, re.CodePage());
    }
    // A short write, a stream error and an exception from the progress handler all reach the
    // caller as the same error. Pieces already written are not taken back, and an empty text
    // writes nothing and reports no progress.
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
    // The file is read whole before the control is touched, so progress reports count positions in
    // the memory stream.
    const auto bytes = plat::read_file(path);
    if (!bytes)
        throw EOutOfResources("Cannot open file \"" + path + "\"");
    TMemoryStream s(std::string(bytes->begin(), bytes->end()));
    LoadFromStream(s);
}

void TRichEditStrings2::SaveToFile(const std::string& path)
{
    // The output is complete in memory before the file is written, so an error while producing it
    // leaves an existing file alone.
    TMemoryStream s;
    SaveToStream(s);
    if (!plat::write_file_atomic(path, s.Bytes()))
        throw EOutOfResources("Cannot create file \"" + path + "\"");
}

} // namespace dsk
