// The version label over this program's record and over sample files.
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/versionlabel.hpp"
#include "fixture.hpp"
#include "plat/versioninfo.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using controls_test::Offscreen;

// The parts of the sample files' version records.
constexpr plat::VersionString kSampleStrings[] = {
    {"FileVersion", "1.1.0.0"}, {"ProductName", "Dienst"}, {"Comments", ""}};
// The table's key is the translation pair below written as eight hexadecimal digits: 0x0413 and
// 0x04E4 give "041304E4". The label finds its strings through this match.
constexpr plat::VersionStringTable kSampleTables[] = {{"041304E4", kSampleStrings}};
constexpr plat::VersionTranslation kSampleTranslations[] = {{0x0413, 0x04E4}};

// Writes small program files with a chosen version record and points the label class at them.
class VersionLabel : public Offscreen {
protected:
    void TearDown() override
    {
        // The version file is set on the class and not on one label, so it would outlive the test
        // if it were not put back here.
        dsk::TQuorVersionLabel::SetVersionFile("");
        Offscreen::TearDown();
    }
    // A program file with a record of these parts.
    std::string Sample(const char* name, bool record, bool translations, std::uint32_t flags)
    {
        plat::VersionSpec s;
        s.fileVersion = {1, 1, 0, 0};
        s.flags = flags;
        // Only the translation table is switched here; the string tables are written either way,
        // so its absence can be tested alone.
        s.hasTranslationTable = translations;
        s.translations = kSampleTranslations;
        s.tables = kSampleTables;
        // Without a record the file is just the four bytes that mark an ELF file.
        const std::vector<std::uint8_t> bytes = record ? plat::MakeElfWithVersionRecord(plat::EncodeVersionRecord(s))
                                                       : std::vector<std::uint8_t>{0x7F, 'E', 'L', 'F'};
        const std::string path = (dir.path() / name).string();
        testsupport::write_bytes(path, bytes);
        return path;
    }
    testsupport::ScratchDir dir;
};

// Separates the ways a value can be lacking: no record at all leaves the value blank, a missing
// translation table or field shows an error text, and a field that is present but empty stays
// empty. Flags are named bit by bit from the lowest: 9 is 1 + 8, Debug and Private, and 63 sets
// all six.
TEST_F(VersionLabel, CaptionsFollowTheRecord)
{
    const struct {
        const char* what;
        bool record, translations;
        std::uint32_t flags;
        dsk::TQuorVersionResources field;
        bool prefix;
        const char* caption;
    } table[] = {
        {"no record", false, true, 0, dsk::VR_FILE_VERSION, true, "Versie: "},
        {"no record, no prefix", false, true, 0, dsk::VR_FILE_VERSION, false, ""},
        {"no translation table", true, false, 0, dsk::VR_FILE_VERSION, true,
         "Versie: < Error retrieving translation info >"},
        {"file version", true, true, 0, dsk::VR_FILE_VERSION, true, "Versie: 1.1.0.0"},
        {"bare value", true, true, 0, dsk::VR_FILE_VERSION, false, "1.1.0.0"},
        {"product name", true, true, 0, dsk::VR_PRODUCT_NAME, true, "Productnaam: Dienst"},
        {"absent field", true, true, 0, dsk::VR_COMPANY_NAME, true, "Bedrijfsnaam: < Error retrieving version info >"},
        {"empty field", true, true, 0, dsk::VR_COMMENTS, true, "Opmerkingen: "},
        {"debug and private", true, true, 9, dsk::VR_FLAGS, true, "Vlaggen: Debug Build, Private Build"},
        {"all flags", true, true, 63, dsk::VR_FLAGS, false,
         "Debug Build, Pre-Release Build, Patched Build, Private Build, InfoInferred, Special Build"},
        {"no flags", true, true, 0, dsk::VR_FLAGS, false, ""},
    };
    int n = 0;
    for (const auto& row : table) {
        // Each row gets a file name of its own (p0, p1 and so on), and the file is set before the
        // label is created.
        dsk::TQuorVersionLabel::SetVersionFile(
            Sample(("p" + std::to_string(n++)).c_str(), row.record, row.translations, row.flags));
        auto* label = new dsk::TQuorVersionLabel(form);
        label->SetShowInfoPrefix(row.prefix);
        label->SetVersionResource(row.field);
        EXPECT_EQ(label->Caption(), row.caption) << row.what;
        delete label;
    }
}

// The key picks the string table. A key without a table in the record gives the error text, and
// "-1" returns to the key from the first translation.
TEST_F(VersionLabel, TheFirstTranslationBecomesTheKeyAndOwnKeysShowThemselves)
{
    dsk::TQuorVersionLabel::SetVersionFile(Sample("p", true, true, 0));
    auto* label = new dsk::TQuorVersionLabel(form);
    EXPECT_EQ(label->LangCharset(), "041304E4");
    label->SetLangCharset("040904B0");
    EXPECT_EQ(label->Caption(), "Versie: < Error retrieving version info >");
    label->SetLangCharset("-1");
    EXPECT_EQ(label->Caption(), "Versie: 1.1.0.0");
    // A resource key set by name has no translated prefix, so the key itself serves as one,
    // without a colon, until SetInfoPrefix replaces it.
    label->SetVersionResourceKey("ProductName");
    EXPECT_EQ(label->InfoPrefix(), "ProductName");
    EXPECT_EQ(label->Caption(), "ProductName Dienst");
    label->SetInfoPrefix("Naam:");
    EXPECT_EQ(label->Caption(), "Naam: Dienst");
}

// This test program carries its own record (ruzi_add_version_info); a copy keeps it.
TEST_F(VersionLabel, TheRunningProgramAndItsCopyShowTheirVersion)
{
    // No version file is set here, so the label reads the record of the running program.
    auto* label = new dsk::TQuorVersionLabel(form);
    EXPECT_EQ(label->Caption(), "Versie: 1.1.0.0");
    const std::filesystem::path copy = dir.path() / "copy";
    // On Linux this path links to the running executable, and copy_file follows the link and
    // copies the program itself.
    std::filesystem::copy_file("/proc/self/exe", copy);
    dsk::TQuorVersionLabel::SetVersionFile(copy.string());
    label->SetVersionResource(dsk::VR_PRODUCT_NAME);
    // Differs from the sample files' "Dienst", so the value must come from the copied program's
    // own record.
    EXPECT_EQ(label->Caption(), "Productnaam: Dienstprogramma");
}

} // namespace
