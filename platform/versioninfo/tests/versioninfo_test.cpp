// Version records: what the lookups answer, the record compiled into this test program,
// and cut or corrupt files, which give no version information.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plat/versioninfo.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The specs below only hold views of these arrays, so the arrays need static lifetime for Sample()
// to return a usable value.
constexpr plat::VersionString kSampleStrings[] = {{"FileVersion", "1.1.0.0"}, {"ProductName", "Dienst"}};
constexpr plat::VersionStringTable kSampleTables[] = {{"041304E4", kSampleStrings}};
constexpr plat::VersionTranslation kSampleTranslations[] = {{0x0413, 0x04E4}, {0x0409, 0x04B0}};

plat::VersionSpec Sample()
{
    plat::VersionSpec s;
    s.fileVersion = {1, 1, 0, 0};
    s.productVersion = {1, 1, 0, 0};
    // 1 | 8, the 9 that FileFlags() must return.
    s.flags = plat::VS_FF_DEBUG | plat::VS_FF_PRIVATEBUILD;
    s.translations = kSampleTranslations;
    s.tables = kSampleTables;
    return s;
}

std::string Text(const plat::FileVersionInfo& info, const char* path)
{
    std::string out;
    return info.QueryString(path, out) ? out : "<none>";
}

// Takes a sample through the whole path: encoded, wrapped in an ELF file, located, parsed and
// queried.
TEST(VersionInfo, LookupsAnswerFromTheRecordOfAFile)
{
    const auto info =
        plat::FileVersionInfo::FromFileBytes(plat::MakeElfWithVersionRecord(plat::EncodeVersionRecord(Sample())));
    ASSERT_TRUE(info.has_value());
    Bytes fixed;
    ASSERT_TRUE(info->QueryValue("\\", fixed));
    ASSERT_EQ(fixed.size(), plat::kFixedPartSize);
    // The signature 0xFEEF04BD with its lowest byte first.
    EXPECT_EQ((Bytes{fixed.begin(), fixed.begin() + 4}), (Bytes{0xBD, 0x04, 0xEF, 0xFE}));
    EXPECT_EQ((Bytes{fixed.begin() + 8, fixed.begin() + 16}), (Bytes{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(info->FileFlags(), 9u);
    Bytes translations;
    ASSERT_TRUE(info->QueryValue("\\VarFileInfo\\Translation", translations));
    EXPECT_EQ(translations, (Bytes{0x13, 0x04, 0xE4, 0x04, 0x09, 0x04, 0xB0, 0x04}));

    const struct {
        const char* path;
        const char* text;
    } table[] = {
        {"\\StringFileInfo\\041304E4\\FileVersion", "1.1.0.0"},
        {"\\StringFileInfo\\041304e4\\productname", "Dienst"},
        {"\\StringFileInfo\\040904B0\\FileVersion", "<none>"},
        {"\\StringFileInfo\\041304E4\\Comments", "<none>"},
        {"\\StringFileInfo\\041304E4", "<none>"},
        {"\\VarFileInfo\\Translation", "<none>"},
    };
    // The rows cover keys in another case, a translation that has no string table, an unknown key,
    // a path that stops at the table, and the translation path, which QueryValue answers but
    // QueryString does not.
    for (const auto& row : table)
        EXPECT_EQ(Text(*info, row.path), row.text) << row.path;
}

TEST(VersionInfo, ARecordWithoutTranslationTableAnswersNoTranslations)
{
    plat::VersionSpec s = Sample();
    // The translations are still set in s, but the encoder now leaves out their count and entries,
    // so the string tables must be found directly after the flag byte.
    s.hasTranslationTable = false;
    const auto info = plat::FileVersionInfo::FromRecord(plat::EncodeVersionRecord(s));
    ASSERT_TRUE(info.has_value());
    Bytes out;
    EXPECT_FALSE(info->QueryValue("\\VarFileInfo\\Translation", out));
    EXPECT_EQ(Text(*info, "\\StringFileInfo\\041304E4\\FileVersion"), "1.1.0.0");
}

TEST(VersionInfo, TheCompileTimeRecordEqualsTheRunTimeOne)
{
    // The values follow the member order of VersionSpec: file version, product version, flags,
    // table present, translations, string tables.
    constexpr plat::VersionSpec spec{{1, 2, 3, 4}, {5, 6, 7, 8}, 3, true, kSampleTranslations, kSampleTables};
    // The size is a template argument and the result constexpr, so both walks have to run in the
    // compiler.
    constexpr auto fixed = plat::EncodeVersionRecord<plat::VersionRecordSize(spec)>(spec);
    const Bytes runtime = plat::EncodeVersionRecord(spec);
    EXPECT_EQ(Bytes(fixed.begin(), fixed.end()), runtime);
}

// This program carries a record (ruzi_add_version_info in the CMake list); a copy of the
// program keeps it.
TEST(VersionInfo, TheRunningProgramAndACopyOfItCarryTheirRecord)
{
    testsupport::ScratchDir dir;
    const std::filesystem::path copy = dir.path() / "copy";
    // copy_file follows the link, so the copy holds the program itself.
    std::filesystem::copy_file("/proc/self/exe", copy);
    for (const std::string& file : {std::string("/proc/self/exe"), copy.string()}) {
        const auto info = plat::FileVersionInfo::FromFile(file);
        ASSERT_TRUE(info.has_value()) << file;
        EXPECT_EQ(Text(*info, "\\StringFileInfo\\041304E4\\FileVersion"), "2.3.4.5");
        EXPECT_EQ(Text(*info, "\\StringFileInfo\\041304E4\\ProductName"), "Test \"programma\"");
        EXPECT_EQ(Text(*info, "\\StringFileInfo\\041304E4\\CompanyName"), "Velorne");
        EXPECT_EQ(info->FileFlags(), 9u);
    }
}

// Overwrites four bytes in place, lowest first; the vector does not grow, so at + 4 must lie
// within it.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutU64(Bytes& b, std::size_t at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Each case spoils one thing in a fresh copy of a good file, and the memory reader and the disk
// reader must both refuse it.
TEST(VersionInfo, CutAndCorruptFilesGiveNoVersionInformation)
{
    const Bytes record = plat::EncodeVersionRecord(Sample());
    const Bytes good = plat::MakeElfWithVersionRecord(record);
    // The unspoiled file is accepted, so a refusal below comes from the change made to it.
    ASSERT_TRUE(plat::FileVersionInfo::FromFileBytes(good).has_value());
    // Three bytes of the 64-bit offset are enough for so small a file: the record of 127 bytes
    // puts the section headers at 216.
    const std::size_t shoff = good[0x28] | good[0x29] << 8 | good[0x2A] << 16;
    const std::size_t recordSection = shoff + 64; // the second section header
    // In order: ELF header, magic and length, fixed part, translation flag, translation count, two
    // translations, table count, key length, key, string count. The sum is 148.
    const std::size_t stringsAt = 64 + 8 + plat::kFixedPartSize + 1 + 2 + 8 + 2 + 1 + 8 + 2; // first key length

    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    // Offsets 64, 68 and 72 are the record's magic, length and signature. Name offset 14 turns the
    // record's section into a second ".shstrtab". In the string case the byte is the high half of
    // the first value's length, making 7 into 0x6007; stringsAt - 11 is the length byte of the
    // table key. The last case claims 126 bytes for a record of 127, so its last text runs out of
    // bytes.
    const Case cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }},
        {"no ELF file", [](Bytes& b) { b[1] = 'X'; }},
        {"32-bit ELF", [](Bytes& b) { b[4] = 1; }},
        {"cut in the header", [](Bytes& b) { b.resize(40); }},
        {"section headers cut off", [&](Bytes& b) { b.resize(shoff + 100); }},
        {"section headers past the end", [](Bytes& b) { PutU64(b, 0x28, 0xFFFFFFFFFFFF0000ull); }},
        {"names section index out of range", [](Bytes& b) { b[0x3E] = 7; }},
        {"no version section", [&](Bytes& b) { b[recordSection] = 14; }},
        {"section past the end", [&](Bytes& b) { PutU64(b, recordSection + 0x18, b.size() - 10); }},
        {"section size overflows", [&](Bytes& b) { PutU64(b, recordSection + 0x20, ~0ull - 10); }},
        {"name offset past the names", [&](Bytes& b) { PutU32(b, recordSection, 0x7FFFFFFF); }},
        {"bad magic", [](Bytes& b) { b[64] = 'X'; }},
        {"record length past the section", [](Bytes& b) { PutU32(b, 68, 100000); }},
        {"record length shorter than the fixed part", [](Bytes& b) { PutU32(b, 68, 20); }},
        {"bad signature", [](Bytes& b) { b[72] = 0; }},
        {"translation flag not 0 or 1", [](Bytes& b) { b[64 + 8 + plat::kFixedPartSize] = 7; }},
        {"translation count past the record", [](Bytes& b) { b[64 + 8 + plat::kFixedPartSize + 1] = 200; }},
        {"string past the record", [&](Bytes& b) { b[stringsAt + 2 + 11 + 1] = 0x60; }},
        {"key of a table past the record", [&](Bytes& b) { b[stringsAt - 11] = 250; }},
        {"record one byte short", [](Bytes& b) { PutU32(b, 68, static_cast<std::uint32_t>(b[68] | b[69] << 8) - 1); }},
    };
    // From memory and from a file on disk, which is read piece by piece.
    testsupport::ScratchDir dir;
    const std::string file = (dir.path() / "program").string();
    testsupport::write_bytes(file, good);
    // Shows that the disk reader accepts the good file before the same path is overwritten with
    // each spoiled one.
    EXPECT_TRUE(plat::FileVersionInfo::FromFile(file).has_value());
    for (const Case& c : cases) {
        Bytes b = good;
        c.spoil(b);
        EXPECT_FALSE(plat::FileVersionInfo::FromFileBytes(b).has_value()) << c.what;
        testsupport::write_bytes(file, b);
        EXPECT_FALSE(plat::FileVersionInfo::FromFile(file).has_value()) << c.what;
    }
    // A file that cannot be opened gives nullopt too, just like a corrupt one.
    EXPECT_FALSE(plat::FileVersionInfo::FromFile((dir.path() / "missing").string()).has_value());
    // Every cut of the bare record is refused.
    for (std::size_t n = 0; n < record.size(); ++n)
        EXPECT_FALSE(plat::FileVersionInfo::FromRecord({record.data(), n}).has_value()) << n;
}

} // namespace
