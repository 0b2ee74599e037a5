#pragma once
// Version records of the programs: the file and product versions, the file flags, the
// translations and one table of named texts per translation. `ruzi_add_version_info`
// (platform/versioninfo/VersionInfo.cmake) compiles a record into a program's ELF section
// ".versioninfo"; `FileVersionInfo` takes it from any file, field by field, trusting no
// offset, length or count.
//
// A record's bytes (little-endian):
//   "RZVI", u32 length of the whole record;
//   the fixed part, 13 u32: signature 0xFEEF04BD, structure version 0x00010000, file
//   version (high, low), product version (high, low), flags mask, flags, OS, type,
//   subtype, date (high, low);
//   u8 1 when a translation table follows (else 0); then u16 count, count x (u16
//   language, u16 code page);
//   u16 count of string tables; each: u8 key length and key (eight hex digits), u16 count
//   of strings, each u16 key length and key, u16 value length and value (code page 1252).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// File flags of the fixed part.
enum : std::uint32_t {
    VS_FF_DEBUG = 1,
    VS_FF_PRERELEASE = 2,
    VS_FF_PATCHED = 4,
    VS_FF_PRIVATEBUILD = 8,
    VS_FF_INFOINFERRED = 16,
    VS_FF_SPECIALBUILD = 32,
};

struct VersionTranslation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
};
struct VersionString {
    std::string_view key, value;
};
struct VersionStringTable {
    std::string_view key; // "041304E4"
    std::span<const VersionString> strings;
};

// What a record holds, as views, so the same description serves the compile-time
// encoding of a program's record and the tests' samples.
struct VersionSpec {
    std::array<std::uint16_t, 4> fileVersion{};
    std::array<std::uint16_t, 4> productVersion{};
    std::uint32_t flags = 0;
    bool hasTranslationTable = true;
    std::span<const VersionTranslation> translations;
    std::span<const VersionStringTable> tables;
};

inline constexpr char kVersionSection[] = ".versioninfo";
inline constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
inline constexpr std::size_t kFixedPartSize = 13 * 4;

namespace detail {
// Writes through `put(byte)`; the same walk counts, fills an array or fills a vector.
template <typename Put>
constexpr void EncodeVersion(const VersionSpec& s, std::uint32_t total, Put&& put)
{
    auto u8 = [&](std::uint32_t v) { put(static_cast<std::uint8_t>(v & 0xFF)); };
    auto u16 = [&](std::uint32_t v) {
        u8(v);
        u8(v >> 8);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto text16 = [&](std::string_view t) {
        u16(static_cast<std::uint32_t>(t.size()));
        for (char c : t)
            u8(static_cast<unsigned char>(c));
    };
    for (char c : std::string_view("RZVI"))
        u8(static_cast<unsigned char>(c));
    u32(total);
    u32(kFixedSignature);
    u32(0x00010000);
    u32(std::uint32_t(s.fileVersion[0]) << 16 | s.fileVersion[1]);
    u32(std::uint32_t(s.fileVersion[2]) << 16 | s.fileVersion[3]);
    u32(std::uint32_t(s.productVersion[0]) << 16 | s.productVersion[1]);
    u32(std::uint32_t(s.productVersion[2]) << 16 | s.productVersion[3]);
    u32(0x3F);
    u32(s.flags);
    u32(0x00040004); // 32-bit Windows NT
    u32(1);          // an application
    u32(0);
    u32(0);
    u32(0);
    u8(s.hasTranslationTable ? 1 : 0);
    if (s.hasTranslationTable) {
        u16(static_cast<std::uint32_t>(s.translations.size()));
        for (const VersionTranslation& t : s.translations) {
            u16(t.language);
            u16(t.codePage);
        }
    }
    u16(static_cast<std::uint32_t>(s.tables.size()));
    for (const VersionStringTable& t : s.tables) {
        u8(static_cast<std::uint32_t>(t.key.size()));
        for (char c : t.key)
            u8(static_cast<unsigned char>(c));
        u16(static_cast<std::uint32_t>(t.strings.size()));
        for (const VersionString& e : t.strings) {
            text16(e.key);
            text16(e.value);
        }
    }
}
} // namespace detail

// The record's size in bytes.
constexpr std::size_t VersionRecordSize(const VersionSpec& s)
{
    std::size_t n = 0;
    detail::EncodeVersion(s, 0, [&](std::uint8_t) { ++n; });
    return n;
}

// The record at compile time (programs) ...
template <std::size_t N>
constexpr std::array<std::uint8_t, N> EncodeVersionRecord(const VersionSpec& s)
{
    std::array<std::uint8_t, N> out{};
    std::size_t i = 0;
    detail::EncodeVersion(s, static_cast<std::uint32_t>(N), [&](std::uint8_t b) {
        if (i < N)
            out[i++] = b;
    });
    return out;
}

// ... and at run time (tests, the generator).
std::vector<std::uint8_t> EncodeVersionRecord(const VersionSpec& s);

// A minimal 64-bit little-endian ELF file holding `record` in its ".versioninfo"
// section (tests and samples).
std::vector<std::uint8_t> MakeElfWithVersionRecord(std::span<const std::uint8_t> record);

// A record read from a file. Lookups answer like the platform's version queries: "\"
// gives the fixed part, "\VarFileInfo\Translation" the translation entries (four bytes
// each), "\StringFileInfo\LLLLCCCC\Key" a text.
class FileVersionInfo {
public:
    // The record of an ELF file's ".versioninfo" section; nullopt when the file has none
    // or any part of it is cut or corrupt.
    static std::optional<FileVersionInfo> FromFileBytes(std::span<const std::uint8_t> file);
    static std::optional<FileVersionInfo> FromRecord(std::span<const std::uint8_t> record);
    // The file by name (through the path resolver); nullopt as above or when unreadable.
    static std::optional<FileVersionInfo> FromFile(const std::string& path);

    // False when the path names nothing the record has.
    bool QueryValue(std::string_view path, std::vector<std::uint8_t>& out) const;
    // A text value; false when absent or not a text path.
    bool QueryString(std::string_view path, std::string& out) const;

    std::uint32_t FileFlags() const { return m_fixed[7]; }
    std::size_t RecordSize() const { return m_size; }

private:
    struct Table {
        std::string key;
        std::vector<std::pair<std::string, std::string>> strings;
    };
    std::array<std::uint32_t, 13> m_fixed{};
    bool m_hasTranslations = false;
    std::vector<VersionTranslation> m_translations;
    std::vector<Table> m_tables;
    std::size_t m_size = 0;
};

// The ELF section `name` of a file: its bytes, or an empty span when the file is no
// 64-bit little-endian ELF file, has no such section, or the section lies outside it.
std::span<const std::uint8_t> FindElfSection(std::span<const std::uint8_t> file, std::string_view name);

} // namespace plat
