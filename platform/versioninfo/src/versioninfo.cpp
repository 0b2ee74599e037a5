/*
 * Builds, locates and reads version records. FindElfSection and FromFile each wrap their source,
 * memory or an open file, in a RangeReader, so LocateElfSection can walk the ELF headers of both
 * with the same checks. FromRecord then parses the section it found into a FileVersionInfo, giving
 * nullopt instead of a partial result when a length, count or marker does not fit. Queries work on
 * those parsed copies, and QueryValue hands any path it does not know to QueryString.
 */
#include "plat/versioninfo.hpp"

#include <cstdio>
#include <cstring>
#include <functional>

#include "plat/bytes.hpp"
#include "plat/path.hpp"

namespace plat {

std::vector<std::uint8_t> EncodeVersionRecord(const VersionSpec& s)
{
    // The length stands near the start of the record, so a first walk counts the bytes before the
    // second one writes them.
    const std::size_t n = VersionRecordSize(s);
    std::vector<std::uint8_t> out;
    out.reserve(n);
    detail::EncodeVersion(s, static_cast<std::uint32_t>(n), [&](std::uint8_t b) { out.push_back(b); });
    return out;
}

// The header comes first but names offsets of later parts, so all offsets are computed up front
// and the writes below must follow the same order. A record of 100 bytes puts the names at 164,
// their end at 188 and the section headers at 192.
std::vector<std::uint8_t> MakeElfWithVersionRecord(std::span<const std::uint8_t> record)
{
    // Header, the record, the section names, then three section headers: the null
    // section, ".versioninfo" and ".shstrtab".
    static const char names[] = "\0.versioninfo\0.shstrtab";
    const std::size_t namesSize = sizeof names; // with the closing NUL
    const std::uint64_t recordOff = 64;
    const std::uint64_t namesOff = recordOff + record.size();
    std::uint64_t shoff = namesOff + namesSize;
    // Rounds up to a multiple of 8, the alignment of the 64-bit fields in the section headers; the
    // loop below writes the padding.
    shoff = (shoff + 7) & ~std::uint64_t(7);
    ByteWriter w;
    // After the magic, 2 means 64-bit, the first 1 little-endian and the second 1 the ELF version.
    const std::uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    w.bytes(ident, sizeof ident);
    w.u16(2);    // executable
    w.u16(0x3E); // x86-64
    w.u32(1);
    w.u64(0);     // entry
    w.u64(0);     // program headers
    w.u64(shoff); // section headers
    w.u32(0);
    w.u16(64); // header size
    w.u16(56);
    w.u16(0);
    w.u16(64); // section header size
    w.u16(3);  // sections
    w.u16(2);  // names section
    w.bytes(record);
    w.bytes(names, namesSize);
    while (w.size() < shoff)
        w.u8(0);
    // Writes one 64-byte section header; the fields passed as 0 are flags, address, link, info and
    // entry size, and the 1 is the alignment.
    auto section = [&](std::uint32_t name, std::uint32_t type, std::uint64_t off, std::uint64_t size) {
        w.u32(name);
        w.u32(type);
        w.u64(0);
        w.u64(0);
        w.u64(off);
        w.u64(size);
        w.u32(0);
        w.u32(0);
        w.u64(1);
        w.u64(0);
    };
    section(0, 0, 0, 0);
    section(1, 1, recordOff, record.size());
    // Names are offsets into the names table: ".versioninfo" starts at 1 after the leading NUL,
    // and its 12 characters and NUL put ".shstrtab" at 14. Type 1 is program data, type 3 a string
    // table.
    section(14, 3, namesOff, namesSize);
    return w.data();
}

namespace {

// Reads `n` bytes at `offset` of a file of `size` bytes; false when they lie outside it.
using RangeReader = std::function<bool(std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>& out)>;

// Where the named section lies in an ELF file: offset and size, checked against the file.
std::optional<std::pair<std::uint64_t, std::uint64_t>> LocateElfSection(std::uint64_t size, const RangeReader& read,
                                                                        std::string_view name)
{
    std::vector<std::uint8_t> head;
    if (!read(0, 64, head))
        return std::nullopt;
    ByteReader r(head.data(), head.size());
    std::uint8_t ident[16];
    r.bytes(ident, sizeof ident);
    // The literal is split because E is a hex digit and would otherwise become part of the \x7F
    // escape.
    if (std::memcmp(ident,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        ident[4] != 2 || ident[5] != 1)
        return std::nullopt;
    // 0x28 holds the offset of the section headers; from 0x3A follow their entry size, their count
    // and the index of the names section.
    r.seek(0x28);
    const std::uint64_t shoff = r.u64();
    r.seek(0x3A);
    const std::uint16_t shentsize = r.u16();
    const std::uint16_t shnum = r.u16();
    const std::uint16_t shstrndx = r.u16();
    // The order matters: shoff > size is tested first, so size - shoff cannot wrap. The index test
    // also refuses a count of 0, and entries under 64 bytes are refused because header() reads 64
    // from each.
    if (!r.ok() || shentsize < 64 || shstrndx >= shnum || shoff > size ||
        std::uint64_t(shnum) * shentsize > size - shoff)
        return std::nullopt;
    std::vector<std::uint8_t> table;
    if (!read(shoff, std::size_t(shnum) * shentsize, table))
        return std::nullopt;
    struct Header {
        std::uint32_t name = 0;
        std::uint64_t offset = 0, size = 0;
    };
    auto header = [&](std::uint16_t index) -> std::optional<Header> {
        ByteReader h(table.data() + std::size_t(index) * shentsize, 64);
        Header out;
        out.name = h.u32();
        // Skips type, flags and address.
        h.skip(4 + 8 + 8);
        out.offset = h.u64();
        out.size = h.u64();
        // Compares with what is left after the offset instead of adding, since offset + size could
        // wrap: in a file of 1000 bytes, offset 900 allows a size of at most 100.
        if (!h.ok() || out.offset > size || out.size > size - out.offset)
            return std::nullopt;
        return out;
    };
    const std::optional<Header> names = header(shstrndx);
    std::vector<std::uint8_t> strtab;
    if (!names || !read(names->offset, static_cast<std::size_t>(names->size), strtab))
        return std::nullopt;
    for (std::uint16_t i = 0; i < shnum; ++i) {
        const std::optional<Header> h = header(i);
        // A header whose range leaves the file ends the whole search, whereas one with an unusable
        // name is merely passed over.
        if (!h)
            return std::nullopt;
        if (h->name >= strtab.size())
            continue;
        const char* begin = reinterpret_cast<const char*>(strtab.data()) + h->name;
        const std::size_t max = strtab.size() - h->name;
        const std::size_t len = strnlen(begin, max);
        if (len == max) // no closing NUL inside the table
            continue;
        if (std::string_view(begin, len) == name)
            return std::pair{h->offset, h->size};
    }
    return std::nullopt;
}

} // namespace

std::span<const std::uint8_t> FindElfSection(std::span<const std::uint8_t> file, std::string_view name)
{
    const RangeReader read = [&](std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>& out) {
        if (offset > file.size() || n > file.size() - offset)
            return false;
        out.assign(file.begin() + static_cast<std::ptrdiff_t>(offset),
                   file.begin() + static_cast<std::ptrdiff_t>(offset + n));
        return true;
    };
    const auto place = LocateElfSection(file.size(), read, name);
    if (!place)
        return {};
    // LocateElfSection has checked the range against this size. The result is a view into file and
    // lives no longer than those bytes.
    return file.subspan(static_cast<std::size_t>(place->first), static_cast<std::size_t>(place->second));
}

std::optional<FileVersionInfo> FileVersionInfo::FromRecord(std::span<const std::uint8_t> record)
{
    ByteReader r(record);
    char magic[4];
    if (!r.bytes(magic, 4) || std::memcmp(magic, "RZVI", 4) != 0)
        return std::nullopt;
    const std::uint32_t total = r.u32();
    // The least is 60 bytes: magic and length (8) plus the fixed part (52). A section longer than
    // the record is accepted and the bytes after total are ignored.
    if (!r.ok() || total < 8 + kFixedPartSize || total > record.size())
        return std::nullopt;
    // Restarts on exactly total bytes, so that no later read can take bytes lying behind the
    // record.
    r = ByteReader(record.data(), total);
    r.skip(8);
    FileVersionInfo info;
    info.m_size = total;
    for (std::uint32_t& v : info.m_fixed)
        v = r.u32();
    if (!r.ok() || info.m_fixed[0] != kFixedSignature)
        return std::nullopt;
    const std::uint8_t hasTranslations = r.u8();
    if (hasTranslations > 1)
        return std::nullopt;
    info.m_hasTranslations = hasTranslations == 1;
    if (info.m_hasTranslations) {
        const std::uint16_t count = r.u16();
        // Each count is checked against the smallest size of its entries before the loop: 4 bytes
        // for a translation, 3 for a table (key length and string count), 4 for a string (two
        // lengths).
        if (!r.check_count(count, 4))
            return std::nullopt;
        for (std::uint16_t i = 0; i < count; ++i) {
            VersionTranslation t;
            t.language = r.u16();
            t.codePage = r.u16();
            info.m_translations.push_back(t);
        }
    }
    const std::uint16_t tables = r.u16();
    if (!r.check_count(tables, 3))
        return std::nullopt;
    // Reports no failure itself; the loops and the final check test r.ok().
    auto text = [&](std::size_t length) {
        const std::span<const std::uint8_t> b = r.take(length);
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    };
    for (std::uint16_t t = 0; t < tables && r.ok(); ++t) {
        Table table;
        table.key = text(r.u8());
        const std::uint16_t strings = r.u16();
        if (!r.check_count(strings, 4))
            return std::nullopt;
        for (std::uint16_t s = 0; s < strings && r.ok(); ++s) {
            // Key and value are read in separate statements because the evaluation order of
            // function arguments is unspecified.
            std::string key = text(r.u16());
            std::string value = text(r.u16());
            table.strings.emplace_back(std::move(key), std::move(value));
        }
        info.m_tables.push_back(std::move(table));
    }
    // The tables must end exactly at total; leftover bytes inside the record refuse it as well.
    if (!r.ok() || !r.at_end())
        return std::nullopt;
    return info;
}

std::optional<FileVersionInfo> FileVersionInfo::FromFileBytes(std::span<const std::uint8_t> file)
{
    const std::span<const std::uint8_t> section = FindElfSection(file, kVersionSection);
    // A missing section and one of zero length both come back as an empty span.
    if (section.empty())
        return std::nullopt;
    return FromRecord(section);
}

std::optional<FileVersionInfo> FileVersionInfo::FromFile(const std::string& path)
{
    // Only the headers, the names and the section are read, not the whole program.
    std::FILE* f = open_file(path, "rb");
    if (!f)
        return std::nullopt;
    // Failures below leave this empty and fall through, so the file is closed on every path.
    std::optional<FileVersionInfo> info;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long end = std::ftell(f);
        const RangeReader read = [&](std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>& out) {
            // Checked before the resize, so sizes claimed by a file cannot ask for more than 256
            // MiB at once.
            if (end < 0 || offset > std::uint64_t(end) || n > std::uint64_t(end) - offset || n > (std::size_t(1) << 28))
                return false;
            out.resize(n);
            return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out.data(), 1, n, f) == n;
        };
        std::vector<std::uint8_t> section;
        if (end >= 0)
            if (const auto place = LocateElfSection(std::uint64_t(end), read, kVersionSection))
                if (read(place->first, static_cast<std::size_t>(place->second), section) && !section.empty())
                    info = FromRecord(section);
    }
    std::fclose(f);
    return info;
}

namespace {

// Folds only a to z, whatever the locale; other bytes, including those above 127, must match
// exactly.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool FileVersionInfo::QueryValue(std::string_view path, std::vector<std::uint8_t>& out) const
{
    out.clear();
    if (path == "\\") {
        ByteWriter w;
        for (std::uint32_t v : m_fixed)
            w.u32(v);
        out = w.data();
        return true;
    }
    if (EqualNoCase(path, "\\VarFileInfo\\Translation")) {
        // No table gives false, while a table with zero entries gives true and an empty out.
        if (!m_hasTranslations)
            return false;
        ByteWriter w;
        for (const VersionTranslation& t : m_translations) {
            w.u16(t.language);
            w.u16(t.codePage);
        }
        out = w.data();
        return true;
    }
    std::string text;
    if (!QueryString(path, text))
        return false;
    // The bytes of the text alone, with no closing NUL added.
    out.assign(text.begin(), text.end());
    return true;
}

// Splits a path such as \StringFileInfo\041304E4\FileVersion into table key and text key, both
// compared without regard to case. The first match wins, and out stays empty when nothing matches.
bool FileVersionInfo::QueryString(std::string_view path, std::string& out) const
{
    out.clear();
    constexpr std::string_view prefix = "\\StringFileInfo\\";
    if (path.size() < prefix.size() || !EqualNoCase(path.substr(0, prefix.size()), prefix))
        return false;
    const std::string_view rest = path.substr(prefix.size());
    const std::size_t slash = rest.find('\\');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view tableKey = rest.substr(0, slash);
    // Everything behind the first backslash belongs to the key, even further backslashes.
    const std::string_view key = rest.substr(slash + 1);
    // If a table with this key lacks the text, the search goes on, so a later table with the same
    // key can still answer.
    for (const Table& t : m_tables) {
        if (!EqualNoCase(t.key, tableKey))
            continue;
        for (const auto& [k, v] : t.strings)
            if (EqualNoCase(k, key)) {
                out = v;
                return true;
            }
    }
    return false;
}

} // namespace plat
