// Profile INI functions over whole-file reads and atomic whole-file writes, through the
// file-access seam (the disk in the product).
#include "plat/profile.hpp"

#include <time.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "plat/crt.hpp"
#include "plat/file_access.hpp"
#include "plat/trim.hpp"

namespace plat {
namespace {

// The largest profile file read, as any whole file the product reads.
constexpr std::size_t kMaxFileSize = std::size_t(1) << 30;

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;  // section or key name
    std::string_view value; // key lines only, trimmed
};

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

// The integer of a value as get_private_profile_int reads it.
int parse_int(std::string_view v, int def)
{
    v = strip_quotes(v);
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

} // namespace

// --- ProfileText ----------------------------------------------------------------------

ProfileText::ProfileText(std::string_view bytes)
{
    m_lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    std::string_view text, eol;
    while (next_line(bytes, text, eol))
        m_lines.push_back({std::string(text), eol});
}

ProfileText& ProfileText::operator=(const ProfileText& other)
{
    if (this != &other) {
        m_lines = other.m_lines;
        drop_index();
    }
    return *this;
}

std::optional<ProfileText> ProfileText::load(const char* file)
{
    if (!file)
        return std::nullopt;
    const auto bytes = file_access().read_all(file, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    return ProfileText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::optional<ProfileText> ProfileText::load_sections(const char* file, const std::vector<std::string>& names,
                                                      const std::vector<std::string>& keys)
{
    if (!file)
        return std::nullopt;
    const auto bytes = file_access().read_all(file, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    std::string_view all(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Which names' sections and which of their keys were taken: later ones are not read.
    std::vector<bool> section_taken(names.size(), false), key_taken(names.size() * keys.size(), false);
    auto index_of = [](const std::vector<std::string>& list, std::string_view name) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const std::string& n) { return iequals(n, name); });
        return it == list.end() ? std::size_t(-1) : static_cast<std::size_t>(it - list.begin());
    };
    ProfileText kept;
    std::size_t current = std::size_t(-1); // the name of the section being kept
    std::string_view text, eol;
    while (next_line(all, text, eol)) {
        const Parsed p = parse_line(text);
        if (p.kind == Kind::Section) {
            current = index_of(names, p.name);
            if (current != std::size_t(-1) && section_taken[current])
                current = std::size_t(-1);
            if (current == std::size_t(-1))
                continue;
            section_taken[current] = true;
        } else if (current == std::size_t(-1)) {
            continue;
        } else if (!keys.empty()) {
            const std::size_t key = p.kind == Kind::Key ? index_of(keys, p.name) : std::size_t(-1);
            if (key == std::size_t(-1) || key_taken[current * keys.size() + key])
                continue;
            key_taken[current * keys.size() + key] = true;
        }
        kept.m_lines.push_back({std::string(text), eol});
    }
    return kept;
}

namespace {

// The hash of a key name within its section.
std::size_t key_hash(std::uint32_t section, std::string_view name)
{
    return no_case_hash(name) ^ (static_cast<std::size_t>(section) * 0x9E3779B97F4A7C15ull);
}

// Slots for up to n entries: a power of two, at least twice n.
std::size_t slot_count(std::size_t n)
{
    std::size_t size = 8;
    while (size < 2 * n)
        size *= 2;
    return size;
}

} // namespace

void ProfileText::drop_index()
{
    m_sections.clear();
    m_keys.clear();
    m_section_slots.clear();
    m_key_slots.clear();
    m_indexed = false;
}

std::size_t ProfileText::section_slot(std::string_view name) const
{
    const std::size_t mask = m_section_slots.size() - 1;
    std::size_t slot = no_case_hash(name) & mask;
    while (m_section_slots[slot] != 0 && !iequals(m_sections[m_section_slots[slot] - 1].name, name))
        slot = (slot + 1) & mask;
    return slot;
}

std::size_t ProfileText::key_slot(std::uint32_t section, std::string_view name) const
{
    const std::size_t mask = m_key_slots.size() - 1;
    std::size_t slot = key_hash(section, name) & mask;
    for (; m_key_slots[slot] != 0; slot = (slot + 1) & mask) {
        const Key& k = m_keys[m_key_slots[slot] - 1];
        if (k.section == section && iequals(k.name, name))
            break;
    }
    return slot;
}

void ProfileText::index() const
{
    if (m_indexed)
        return;
    // Every line is at most one section or key: no array grows while it is filled.
    const std::size_t lines = m_lines.size();
    m_sections.clear();
    m_sections.reserve(lines);
    m_keys.clear();
    m_keys.reserve(lines);
    m_section_slots.assign(slot_count(lines), 0);
    m_key_slots.assign(slot_count(lines), 0);
    Section* current = nullptr; // the section being indexed; null inside a later duplicate
    for (std::size_t i = 0; i < lines; ++i) {
        const Parsed p = parse_line(m_lines[i].text);
        if (p.kind == Kind::Section) {
            const std::size_t slot = section_slot(p.name);
            if (m_section_slots[slot] != 0) {
                current = nullptr;
                continue;
            }
            m_sections.push_back({p.name, i, static_cast<std::uint32_t>(m_keys.size()), 0, 0});
            m_section_slots[slot] = static_cast<std::uint32_t>(m_sections.size());
            current = &m_sections.back();
        } else if (p.kind == Kind::Key && current) {
            const auto section = static_cast<std::uint32_t>(m_sections.size() - 1);
            const std::size_t slot = key_slot(section, p.name);
            if (m_key_slots[slot] != 0)
                continue;
            m_keys.push_back({section, p.name, p.value});
            m_key_slots[slot] = static_cast<std::uint32_t>(m_keys.size());
            ++current->count;
            if (!p.name.empty())
                ++current->named;
        }
    }
    m_indexed = true;
}

const ProfileText::Section* ProfileText::find(std::string_view section) const
{
    index();
    const std::uint32_t entry = m_section_slots[section_slot(trim_right(section))];
    return entry != 0 ? &m_sections[entry - 1] : nullptr;
}

const ProfileText::Key* ProfileText::find_key(const Section& s, std::string_view key) const
{
    const auto section = static_cast<std::uint32_t>(&s - m_sections.data());
    const std::uint32_t entry = m_key_slots[key_slot(section, trim(key))];
    return entry != 0 ? &m_keys[entry - 1] : nullptr;
}

std::optional<std::string_view> ProfileText::value(std::string_view section, std::string_view key) const
{
    const Section* s = find(section);
    if (!s)
        return std::nullopt;
    const Key* k = find_key(*s, key);
    return k ? std::optional<std::string_view>(k->value) : std::nullopt;
}

std::string ProfileText::get_string(std::string_view section, std::string_view key, std::string_view def) const
{
    const auto v = value(section, key);
    return std::string(v ? strip_quotes(*v) : def);
}

std::optional<std::string> ProfileText::find_string(std::string_view section, std::string_view key) const
{
    if (trim(key).empty())
        return std::nullopt;
    const auto v = value(section, key);
    return v ? std::optional<std::string>(strip_quotes(*v)) : std::nullopt;
}

int ProfileText::get_int(std::string_view section, std::string_view key, int def) const
{
    const auto v = value(section, key);
    return v ? parse_int(*v, def) : def;
}

std::vector<std::string> ProfileText::keys(std::string_view section) const
{
    const Section* s = find(section);
    std::vector<std::string> out;
    if (!s)
        return out;
    out.reserve(s->named);
    for (std::uint32_t i = s->first; i < s->first + s->count; ++i)
        if (!m_keys[i].name.empty())
            out.emplace_back(m_keys[i].name);
    return out;
}

std::vector<std::string> ProfileText::sections() const
{
    index();
    std::vector<std::string> out;
    out.reserve(m_sections.size());
    for (const Section& s : m_sections)
        out.emplace_back(s.name);
    return out;
}

bool ProfileText::has_keys(std::string_view section) const
{
    const Section* s = find(section);
    return s && s->named > 0;
}

bool ProfileText::has_key(std::string_view section, std::string_view key) const
{
    return !trim(key).empty() && value(section, key).has_value();
}

bool ProfileText::set(std::string_view section, std::string_view key, std::string_view val)
{
    if (!writable_names(section, key))
        return false;
    // The names as the reader takes them, so what is written is found again by the same
    // names.
    section = trim_right(section);
    key = trim(key);
    val = val.substr(0, val.find_first_of("\r\n"));
    std::string_view eol = "\r\n";
    if (!m_lines.empty() && !m_lines.front().eol.empty())
        eol = m_lines.front().eol;
    // A last line without an end gets one before anything follows it.
    if (!m_lines.empty() && m_lines.back().eol.empty())
        m_lines.back().eol = eol;

    const Section* s = find(section);
    if (!s) {
        if (!m_lines.empty() && !trim(m_lines.back().text).empty())
            m_lines.push_back({"", eol});
        m_lines.push_back({"[" + std::string(section) + "]", eol});
        m_lines.push_back({std::string(key) + "=" + std::string(val), eol});
    } else {
        // A new key goes after the last key of its section, so a comment that heads the
        // next section stays with it.
        std::size_t insert_at = s->line + 1;
        bool replaced = false;
        for (std::size_t i = s->line + 1; i < m_lines.size(); ++i) {
            const Parsed p = parse_line(m_lines[i].text);
            if (p.kind == Kind::Section)
                break;
            if (p.kind == Kind::Key && iequals(p.name, key)) {
                m_lines[i].text = std::string(p.name) + "=" + std::string(val);
                replaced = true;
                break;
            }
            if (p.kind == Kind::Key)
                insert_at = i + 1;
        }
        if (!replaced)
            m_lines.insert(m_lines.begin() + static_cast<long>(insert_at),
                           Line{std::string(key) + "=" + std::string(val), eol});
    }
    drop_index();
    return true;
}

bool ProfileText::remove_section(std::string_view section)
{
    section = trim_right(section);
    bool removed = false;
    for (std::size_t i = 0; i < m_lines.size();) {
        const Parsed p = parse_line(m_lines[i].text);
        if (p.kind != Kind::Section || !iequals(p.name, section)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < m_lines.size() && parse_line(m_lines[end].text).kind != Kind::Section)
            ++end;
        // Blank and comment lines just above the next section head it and stay.
        if (end < m_lines.size())
            while (end > i + 1 && parse_line(m_lines[end - 1].text).kind != Kind::Key)
                --end;
        // The blank lines that set this section apart go with it, so removing a section and
        // adding it again (which sets it apart anew) leaves the file as it was.
        std::size_t begin = i;
        while (begin > 0 && trim(m_lines[begin - 1].text).empty())
            --begin;
        m_lines.erase(m_lines.begin() + static_cast<long>(begin), m_lines.begin() + static_cast<long>(end));
        i = begin;
        removed = true;
    }
    if (removed)
        drop_index();
    return removed;
}

std::string ProfileText::text() const
{
    std::size_t size = 0;
    for (const auto& l : m_lines)
        size += l.text.size() + l.eol.size();
    std::string out;
    out.reserve(size);
    for (const auto& l : m_lines) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

bool ProfileText::save(const char* file) const
{
    const std::string out = text();
    return file_access().replace(file, std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
}

// --- the profile functions ---------------------------------------------------------------

namespace {

// The real time in nanoseconds, the clock the file system stamps files with.
std::int64_t wall_clock_ns()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// True when a file stamped so before `now` cannot change again without its stamp changing:
// every change of a file sets its change time (which no program can set back) to the
// time then, and this one lies further back than the file system's step of time, so any
// later change gives a later time. Times in whole seconds come from a file system that
// keeps no finer ones, whose step may be up to two seconds.
bool settled(const FileStamp& s, std::int64_t now)
{
    constexpr std::int64_t kSecond = 1000000000;
    const std::int64_t step = s.changed_ns % kSecond == 0 ? 2 * kSecond : kSecond / 20;
    return s.changed_ns < now - step;
}

// The files the profile functions read last on this thread, each kept with the bytes it
// was parsed from and the stamp the file had when they were read. Every call still
// answers from the file as it is now: a file whose stamp is the one kept, and whose last
// change was settled when it was read, holds the kept bytes; any other file is read, and
// when its bytes are ones parsed before, their lines and index serve again instead of a
// new parse (a reader that asks a file for one key after another would otherwise read and
// parse it once per key).
class RecentProfiles {
public:
    // The file as it is now; null when it cannot be read.
    const ProfileText* read(const char* file)
    {
        if (!file)
            return nullptr;
        FileAccess& files = file_access();
        const std::int64_t now = wall_clock_ns();
        const std::optional<FileStamp> stamp = files.stamp(file);
        if (stamp) {
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                const Entry* e = m_entries[i].get();
                if (e && e->settled && e->access == &files && e->stamp == *stamp)
                    return &to_front(i).text;
            }
        }
        auto bytes = files.read_all(file, kMaxFileSize);
        if (!bytes)
            return nullptr;
        Entry* entry = nullptr;
        for (std::size_t i = 0; i < m_entries.size() && !entry; ++i)
            if (m_entries[i] && m_entries[i]->bytes == *bytes)
                entry = &to_front(i);
        if (!entry) {
            auto fresh = std::make_unique<Entry>();
            fresh->text = ProfileText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            fresh->bytes = std::move(*bytes);
            std::rotate(m_entries.begin(), m_entries.end() - 1, m_entries.end());
            m_entries.front() = std::move(fresh);
            entry = m_entries.front().get();
        }
        // The stamp was taken before the read: a change in between gives the file a later
        // stamp than the one kept, so it is read again.
        entry->access = &files;
        entry->stamp = stamp.value_or(FileStamp{});
        entry->settled = stamp && settled(*stamp, now);
        return &entry->text;
    }

private:
    struct Entry {
        std::vector<std::uint8_t> bytes;
        ProfileText text;
        const FileAccess* access = nullptr; // the access the stamp came from
        FileStamp stamp;
        bool settled = false; // the stamp tells this content from any later one
    };

    Entry& to_front(std::size_t i)
    {
        std::rotate(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(i),
                    m_entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return *m_entries.front();
    }

    std::array<std::unique_ptr<Entry>, 8> m_entries;
};

const ProfileText* read_profile(const char* file)
{
    thread_local RecentProfiles recent;
    return recent.read(file);
}

} // namespace

std::string get_private_profile_string(const char* section, const char* key, const char* def, const char* file)
{
    const std::string_view d = def ? std::string_view(def) : std::string_view();
    if (!section || !key)
        return std::string(d);
    const ProfileText* text = read_profile(file);
    return text ? text->get_string(section, key, d) : std::string(d);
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
    if (!section)
        return {};
    const ProfileText* text = read_profile(file);
    return text ? text->keys(section) : std::vector<std::string>();
}

std::vector<std::string> get_private_profile_sections(const char* file)
{
    const ProfileText* text = read_profile(file);
    return text ? text->sections() : std::vector<std::string>();
}

int get_private_profile_int(const char* section, const char* key, int def, const char* file)
{
    if (!section || !key)
        return def;
    const ProfileText* text = read_profile(file);
    return text ? text->get_int(section, key, def) : def;
}

bool write_private_profile_string(const char* section, const char* key, const char* value, const char* file)
{
    if (section && !key && file) {
        // No key: the section goes with all its lines; a missing file or section is done.
        FileAccess& files = file_access();
        if (!files.exists(file))
            return true;
        auto loaded = ProfileText::load(file);
        if (!loaded)
            return false;
        if (!loaded->remove_section(section))
            return true;
        return files.writable(file) && loaded->save(file);
    }
    if (!section || !key || !value || !file || !writable_names(section, key))
        return false;
    FileAccess& files = file_access();
    ProfileText text;
    if (files.exists(file)) {
        if (!files.writable(file))
            return false;
        auto loaded = ProfileText::load(file);
        if (!loaded)
            return false;
        text = std::move(*loaded);
    }
    return text.set(section, key, value) && text.save(file);
}

} // namespace plat
