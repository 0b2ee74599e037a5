#include "plat/versioninfo.hpp"

#include <cstring>

#include "plat/bytes.hpp"

namespace plat {

std::vector<std::uint8_t> EncodeVersionRecord(const VersionSpec& s)
{
    const std::size_t n = VersionRecordSize(s);
    std::vector<std::uint8_t> out;
    out.reserve(n);
    detail::EncodeVersion(s, static_cast<std::uint32_t>(n), [&](std::uint8_t b) { out.push_back(b); });
    return out;
}

std::vector<std::uint8_t> MakeElfWithVersionRecord(std::span<const std::uint8_t> record)
{
    // Header, the record, the section names, then three section headers: the null
    // section, ".versioninfo" and ".shstrtab".
    static const char names[] = "\0.versioninfo\0.shstrtab";
    const std::size_t namesSize = sizeof names; // with the closing NUL
    const std::uint64_t recordOff = 64;
    const std::uint64_t namesOff = recordOff + record.size();
    std::uint64_t shoff = namesOff + namesSize;
    shoff = (shoff + 7) & ~std::uint64_t(7);
    ByteWriter w;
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
    section(14, 3, namesOff, namesSize);
    return w.data();
}

std::span<const std::uint8_t> FindElfSection(std::span<const std::uint8_t> file, std::string_view name)
{
    ByteReader r(file);
    std::uint8_t ident[16];
    if (!r.bytes(ident, sizeof ident) ||
        std::memcmp(ident,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        ident[4] != 2 || ident[5] != 1)
        return {};
    r.seek(0x28);
    const std::uint64_t shoff = r.u64();
    r.seek(0x3A);
    const std::uint16_t shentsize = r.u16();
    const std::uint16_t shnum = r.u16();
    const std::uint16_t shstrndx = r.u16();
    if (!r.ok() || shentsize < 64 || shstrndx >= shnum || shoff > file.size())
        return {};
    struct Header {
        std::uint32_t name = 0;
        std::uint64_t offset = 0, size = 0;
    };
    auto header = [&](std::uint16_t index, Header& h) {
        const std::uint64_t at = shoff + std::uint64_t(index) * shentsize;
        if (at > file.size() || !r.seek(static_cast<std::size_t>(at)))
            return false;
        h.name = r.u32();
        r.skip(4 + 8 + 8);
        h.offset = r.u64();
        h.size = r.u64();
        return r.ok() && h.offset <= file.size() && h.size <= file.size() - h.offset;
    };
    Header names;
    if (!header(shstrndx, names))
        return {};
    const std::span<const std::uint8_t> strtab =
        file.subspan(static_cast<std::size_t>(names.offset), static_cast<std::size_t>(names.size));
    for (std::uint16_t i = 0; i < shnum; ++i) {
        Header h;
        if (!header(i, h))
            return {};
        if (h.name >= strtab.size())
            continue;
        const char* begin = reinterpret_cast<const char*>(strtab.data()) + h.name;
        const std::size_t max = strtab.size() - h.name;
        const std::size_t len = strnlen(begin, max);
        if (len == max) // no closing NUL inside the table
            continue;
        if (std::string_view(begin, len) == name)
            return file.subspan(static_cast<std::size_t>(h.offset), static_cast<std::size_t>(h.size));
    }
    return {};
}

std::optional<FileVersionInfo> FileVersionInfo::FromRecord(std::span<const std::uint8_t> record)
{
    ByteReader r(record);
    char magic[4];
    if (!r.bytes(magic, 4) || std::memcmp(magic, "RZVI", 4) != 0)
        return std::nullopt;
    const std::uint32_t total = r.u32();
    if (!r.ok() || total < 8 + kFixedPartSize || total > record.size())
        return std::nullopt;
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
            std::string key = text(r.u16());
            std::string value = text(r.u16());
            table.strings.emplace_back(std::move(key), std::move(value));
        }
        info.m_tables.push_back(std::move(table));
    }
    if (!r.ok() || !r.at_end())
        return std::nullopt;
    return info;
}

std::optional<FileVersionInfo> FileVersionInfo::FromFileBytes(std::span<const std::uint8_t> file)
{
    const std::span<const std::uint8_t> section = FindElfSection(file, kVersionSection);
    if (section.empty())
        return std::nullopt;
    return FromRecord(section);
}

std::optional<FileVersionInfo> FileVersionInfo::FromFile(const std::string& path)
{
    const std::optional<std::vector<std::uint8_t>> bytes = read_file(path);
    if (!bytes)
        return std::nullopt;
    return FromFileBytes(*bytes);
}

namespace {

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
    out.assign(text.begin(), text.end());
    return true;
}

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
    const std::string_view key = rest.substr(slash + 1);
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
