/*
 * Brings documents into one regular shape, so that equal content compares equal, and converts
 * between documents and plain text.
 */
#include "desktop/rtfdoc.hpp"

#include <utility>

namespace dsk::rtf {

void Document::Normalize()
{
    for (Paragraph& p : paragraphs) {
        std::vector<Run> merged;
        for (Run& r : p.runs) {
            // Dropping empty runs before the comparison lets the equal runs on either side of one
            // merge.
            if (r.text.empty())
                continue;
            if (!merged.empty() && merged.back().format == r.format && merged.back().link == r.link)
                merged.back().text += r.text;
            else
                merged.push_back(std::move(r));
        }
        p.runs = std::move(merged);
    }
    if (paragraphs.empty())
        paragraphs.emplace_back();
}

std::string Document::PlainText() const
{
    std::string out;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            out += '\n';
        for (const Run& r : paragraphs[i].runs)
            out += r.text;
    }
    return out;
}

Document FromPlainText(std::string_view utf8, const CharFormat& format)
{
    Document doc;
    doc.paragraphs.emplace_back();
    std::string line;
    auto flush = [&] {
        doc.paragraphs.back().runs.push_back(Run{line, format, {}});
        line.clear();
    };
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            // Takes "\r\n" as one line end; otherwise it would add an empty paragraph.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            flush();
            doc.paragraphs.emplace_back();
        } else {
            line += c;
        }
    }
    // Also runs after a final line end, so "a\n" gives two paragraphs. Normalize then removes the
    // empty run but keeps the paragraph.
    flush();
    doc.Normalize();
    return doc;
}

} // namespace dsk::rtf
