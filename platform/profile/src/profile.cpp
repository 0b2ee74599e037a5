// Profile INI functions over whole-file reads and atomic whole-file writes, through the
// file-access seam (the disk in the product).
#include "plat/profile.hpp"

#include <cctype>
#include <climits>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "plat/crt.hpp"
#include "plat/file_access.hpp"

namespace plat {
namespace {

// The largest profile file read, as any whole file the product reads.
constexpr std::size_t kMaxFileSize = std::size_t(1) << 30;

struct Line {
    std::string text; // without its line end
    std::string eol;  // "\r\n", "\n" or "" (last line without an end)
};

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;  // section or key name
    std::string_view value; // key lines only, trimmed
};

bool is_blank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view trim_right(std::string_view s)
{
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Comments, blank lines and headers without ']' are Other. A section name runs up to
// the first ']' with trailing blanks removed, as the settings tree reads it.
Parsed parse_line(std::string_view text)
{
    Parsed p;
    std::string_view t = trim(text);
    if (t.empty() || t.front() == ';')
        return p;
    if (t.front() == '[') {
        const auto close = t.find(']');
        if (close == std::string_view::npos)
            return p;
        p.kind = Kind::Section;
        p.name = trim_right(t.substr(1, close - 1));
        return p;
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return p;
    p.kind = Kind::Key;
    p.name = trim(t.substr(0, eq));
    p.value = trim(t.substr(eq + 1));
    return p;
}

// Takes the next line off the front of `all`: its text without the line end, and the end
// ("\r\n", "\n", or "" for a last line without one). False when nothing is left.
bool next_line(std::string_view& all, std::string_view& text, std::string_view& eol)
{
    if (all.empty())
        return false;
    const auto lf = all.find('\n');
    if (lf == std::string_view::npos) {
        text = all;
        eol = {};
        all = {};
        return true;
    }
    text = all.substr(0, lf);
    eol = "\n";
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
        eol = "\r\n";
    }
    all.remove_prefix(lf + 1);
    return true;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<Line> split_lines(const std::vector<std::uint8_t>& bytes)
{
    std::vector<Line> lines;
    std::string_view all = as_text(bytes), text, eol;
    while (next_line(all, text, eol))
        lines.push_back({std::string(text), std::string(eol)});
    return lines;
}

std::optional<std::vector<Line>> load(const char* file)
{
    auto bytes = file_access().read_all(file, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    return split_lines(*bytes);
}

// Index of the first line of the first section of that name, or -1.
long find_section(const std::vector<Line>& lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Parsed p = parse_line(lines[i].text);
        if (p.kind == Kind::Section && iequals(p.name, section))
            return static_cast<long>(i);
    }
    return -1;
}

// The value of the key, when present (trimmed, quotes kept): the first key of that name in
// the first section of that name. Read straight from the file's text, line by line.
std::optional<std::string> find_value(const char* section, const char* key, const char* file)
{
    if (!section || !key || !file)
        return std::nullopt;
    const auto bytes = file_access().read_all(file, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    std::string_view all = as_text(*bytes), text, eol;
    bool in_section = false;
    while (next_line(all, text, eol)) {
        const Parsed p = parse_line(text);
        if (p.kind == Kind::Section) {
            if (in_section)
                break;
            in_section = iequals(p.name, section);
        } else if (in_section && p.kind == Kind::Key && iequals(p.name, key)) {
            return std::string(p.value);
        }
    }
    return std::nullopt;
}

std::string_view strip_quotes(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A name that writes as one line and reads back as itself: no line break anywhere; a
// section without ']'; a key that does not read as a header or a comment and holds no
// '='.
bool writable_names(std::string_view section, std::string_view key)
{
    if (section.find_first_of("\r\n]") != std::string_view::npos)
        return false;
    if (key.find_first_of("\r\n=") != std::string_view::npos)
        return false;
    const std::string_view k = trim(key);
    return k.empty() || (k.front() != '[' && k.front() != ';');
}

} // namespace

std::string get_private_profile_string(const char* section, const char* key, const char* def, const char* file)
{
    auto v = find_value(section, key, file);
    if (!v)
        return def ? std::string(def) : std::string();
    return std::string(strip_quotes(*v));
}

std::size_t get_private_profile_string(const char* section, const char* key, const char* def, char* buf,
                                       std::size_t size, const char* file)
{
    if (!buf || size == 0)
        return 0;
    const std::string v = get_private_profile_string(section, key, def, file);
    copy_bounded(buf, size, v);
    return std::strlen(buf);
}

std::vector<std::string> get_private_profile_keys(const char* section, const char* file)
{
    std::vector<std::string> keys;
    if (!section || !file)
        return keys;
    auto lines = load(file);
    if (!lines)
        return keys;
    const long s = find_section(*lines, section);
    if (s < 0)
        return keys;
    for (std::size_t i = static_cast<std::size_t>(s) + 1; i < lines->size(); ++i) {
        const Parsed p = parse_line((*lines)[i].text);
        if (p.kind == Kind::Section)
            break;
        if (p.kind != Kind::Key || p.name.empty())
            continue;
        bool seen = false;
        for (const auto& k : keys)
            seen = seen || iequals(k, p.name);
        if (!seen)
            keys.emplace_back(p.name);
    }
    return keys;
}

int get_private_profile_int(const char* section, const char* key, int def, const char* file)
{
    auto found = find_value(section, key, file);
    if (!found)
        return def;
    const std::string_view v = strip_quotes(*found);
    if (v.empty())
        return def;
    std::size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        negative = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        n = -n;
    if (n > INT_MAX)
        n = INT_MAX;
    return static_cast<int>(n);
}

bool write_private_profile_string(const char* section, const char* key, const char* value, const char* file)
{
    if (!section || !key || !value || !file || !writable_names(section, key))
        return false;
    std::string_view val(value);
    val = val.substr(0, val.find_first_of("\r\n"));

    FileAccess& files = file_access();
    std::vector<Line> lines;
    if (files.exists(file)) {
        if (!files.writable(file))
            return false;
        auto loaded = load(file);
        if (!loaded)
            return false;
        lines = std::move(*loaded);
    }
    std::string eol = "\r\n";
    if (!lines.empty() && !lines.front().eol.empty())
        eol = lines.front().eol;
    // A last line without an end gets one before anything follows it.
    if (!lines.empty() && lines.back().eol.empty())
        lines.back().eol = eol;

    const long s = find_section(lines, section);
    if (s < 0) {
        if (!lines.empty() && !trim(lines.back().text).empty())
            lines.push_back({"", eol});
        lines.push_back({"[" + std::string(section) + "]", eol});
        lines.push_back({std::string(key) + "=" + std::string(val), eol});
    } else {
        // A new key goes after the last key of its section, so a comment that heads the
        // next section stays with it.
        std::size_t insert_at = static_cast<std::size_t>(s) + 1;
        bool replaced = false;
        for (std::size_t i = static_cast<std::size_t>(s) + 1; i < lines.size(); ++i) {
            const Parsed p = parse_line(lines[i].text);
            if (p.kind == Kind::Section)
                break;
            if (p.kind == Kind::Key && iequals(p.name, key)) {
                lines[i].text = std::string(p.name) + "=" + std::string(val);
                replaced = true;
                break;
            }
            if (p.kind == Kind::Key)
                insert_at = i + 1;
        }
        if (!replaced)
            lines.insert(lines.begin() + static_cast<long>(insert_at),
                         Line{std::string(key) + "=" + std::string(val), eol});
    }

    std::string out;
    for (const auto& l : lines)
        out += l.text + l.eol;
    return files.replace(file, std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
}

} // namespace plat
