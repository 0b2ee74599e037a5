#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "menu/inifiles.hpp"
#include "plat/crt.hpp"
#include "plat/file_access.hpp"
#include "raised.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using menutest::raised_assertion;

namespace fs = std::filesystem;

TEST(SafeIniFile, MissingFileSectionOrKeyFailsLoudly)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("menu.ini", "[General]\r\nExitCode=255\r\nText=a\\nb\\n\\nc\r\nNum= 42 \r\n"
                                        "Bad=42abc\r\nNeg=-7\r\nOn=1\r\nEmpty=\r\n[Hollow]\r\n; no keys\r\n");
    const std::string full = (fs::current_path() / "menu.ini").string();
    const std::string gone = (fs::current_path() / "gone.ini").string();
    menu::TSafeIniFile ini("menu.ini");
    menu::TSafeIniFile missing("gone.ini");
    EXPECT_EQ(ini.FileName(), full);

    const struct {
        menu::TSafeIniFile* file;
        const char *section, *key, *text;
    } failures[] = {
        {&missing, "General", "ExitCode", "\"{gone}\", [General], Identifier \"ExitCode\" does not exist!"},
        {&ini, "Nowhere", "ExitCode", "\"{full}\", Section [Nowhere] does not exist!"},
        // A section without keys counts as missing: the section message, not the key one.
        {&ini, "Hollow", "ExitCode", "\"{full}\", Section [Hollow] does not exist!"},
        {&ini, "General", "Missing", "\"{full}\", [General], Identifier \"Missing\" does not exist!"},
    };
    for (const auto& f : failures) {
        std::string expected = f.text;
        const auto at = expected.find('{');
        expected.replace(at, expected.find('}') - at + 1, f.file == &ini ? full : gone);
        EXPECT_EQ(raised_assertion([&] { f.file->ReadString(f.section, f.key, "d"); }), expected);
        EXPECT_EQ(raised_assertion([&] { f.file->ReadInteger(f.section, f.key, 1); }), expected);
        EXPECT_EQ(raised_assertion([&] { f.file->ReadBool(f.section, f.key, true); }), expected);
        EXPECT_EQ(raised_assertion([&] { f.file->ReadMultiLineString(f.section, f.key); }), expected);
    }

    EXPECT_EQ(ini.ReadString("GENERAL", "exitcode", "d"), "255");
    EXPECT_EQ(ini.ReadString("General", "Empty", "d"), ""); // present, empty
    EXPECT_EQ(ini.ReadMultiLineString("General", "Text"), "a\r\nb\r\n\r\nc");
    const struct {
        const char* key;
        int value;
    } ints[] = {{"Num", 42}, {"Bad", -1}, {"Neg", -7}, {"Empty", -1}, {"Text", -1}};
    for (const auto& c : ints)
        EXPECT_EQ(ini.ReadInteger("General", c.key, -1), c.value) << c.key;
    EXPECT_TRUE(ini.ReadBool("General", "On", false));
    EXPECT_FALSE(ini.ReadBool("General", "Empty", false));
}

TEST(SafeIniFile, SectionListsStopAtTheFirstGap)
{
    testsupport::ScratchDir dir;
    testsupport::write_text("l.ini", "[Gap]\r\n0=a\r\n1=b\r\n3=d\r\n[NoZero]\r\n1=b\r\n"
                                     "[Prefixed]\r\nResource0=x.img\r\nResource1=\r\nResource2=z\r\n");
    menu::TSafeIniFile ini("l.ini");
    std::vector<std::string> list = {"old"};
    EXPECT_EQ(ini.ReadSectionList("Gap", &list), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ini.ReadSectionList("NoZero", &list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ini.ReadSectionList("Prefixed", "Resource", &list), 1);
    EXPECT_EQ(ini.ReadSectionList("Missing", "Resource", &list), 0); // unchecked
    EXPECT_EQ(raised_assertion([&] { ini.ReadSectionList("Gap", nullptr); }),
              "[TSafeIniFile.ReadSectionList], AList was not assigned!");
}

TEST(IniFile, WritesAndAFailedWriteRaises)
{
    testsupport::ScratchDir dir;
    menu::TIniFile ini("w.ini");
    ini.WriteInteger("General", "ExitCode", 255);
    ini.WriteBool("General", "On", true);
    EXPECT_EQ(ini.ReadInteger("general", "exitcode", 0), 255);
    EXPECT_TRUE(ini.ReadBool("General", "On", false));
    menu::TIniFile nowhere("no/such/folder/w.ini");
    EXPECT_THROW(nowhere.WriteString("a", "b", "c"), dsk::Exception);
}

class MultiIniFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        menu::SetLanguageTextSource([](const std::string& name) -> std::optional<std::string> {
            if (plat::iequals(name, "LT_OK"))
                return std::string("Okay");
            return std::nullopt;
        });
    }
    void TearDown() override { menu::SetLanguageTextSource(nullptr); }
    testsupport::ScratchDir dir;
};

TEST_F(MultiIniFile, ChainStopsAtTheFirstMissingLetter)
{
    testsupport::write_text("Forms.ini", "[frmMain]\r\nbtnOk.Caption=lt_ok\r\n");
    testsupport::write_text("FormsB.ini", "[frmOther]\r\nx.Left=5\r\n"); // FormsA.ini is missing
    menu::TMultiIniFile forms("Forms.ini");
    EXPECT_EQ(forms.Count(), 1);
    EXPECT_EQ(forms.ReadInteger("frmOther", "x.Left", -1), -1);
}

TEST_F(MultiIniFile, ReadsAcrossTheChainAndTranslatesTextNames)
{
    testsupport::write_text("Forms.ini", "[frmMain]\r\nbtnOk.Caption=lt_ok\r\nbtnX.Caption=Plain text\r\n"
                                         "[Shared]\r\nv=first\r\n");
    testsupport::write_text("FormsA.ini",
                            "[frmSecond]\r\nlbl.Caption=Lt_Ok\r\nlbl.Left=12\r\n[Shared]\r\nv=second\r\n");
    testsupport::write_text("FormsB.ini", "[frmThird]\r\nx=LT_OKAY\r\n");
    menu::TMultiIniFile forms("Forms.ini");
    ASSERT_EQ(forms.Count(), 3);
    EXPECT_EQ(forms.ReadString("frmMain", "btnOk.Caption", ""), "Okay");
    EXPECT_EQ(forms.ReadString("frmMain", "btnX.Caption", ""), "Plain text");
    EXPECT_EQ(forms.ReadString("frmThird", "x", ""), "LT_OKAY"); // only whole names translate
    // A section only the second file has makes it current: it answers first from then on.
    EXPECT_EQ(forms.ReadString("frmSecond", "lbl.Caption", ""), "Okay");
    EXPECT_EQ(forms.FindFile("Shared"), forms.Reader(1));
    EXPECT_EQ(forms.ReadString("Shared", "v", ""), "second");
    EXPECT_EQ(forms.ReadInteger("frmSecond", "lbl.Left", 0), 12);
    // A section no file has: the default, read from the last file, which stays current.
    EXPECT_EQ(forms.ReadString("frmNone", "k", "dflt"), "dflt");
    EXPECT_EQ(forms.FindFile("Shared"), forms.Reader(0));
}

// Damaged form definitions read as far as they say: a cut header is no section, a line
// without '=' no key, a number must be the whole value and fit an int, a value naming a
// text is that text, a NUL is a byte of the value.
TEST_F(MultiIniFile, DamagedDefinitionsReadAsFarAsTheySay)
{
    struct {
        const char* name;
        std::string text;
        std::string caption; // [frmMain] btn.Caption, default "d"
        int left;            // [frmMain] btn.Left, default -1
    } cases[] = {
        {"cut in the header", "[frmMai", "d", -1},
        {"cut in a key", "[frmMain]\r\nbtn.Capt", "d", -1},
        {"cut after the equals sign", "[frmMain]\r\nbtn.Left=", "d", -1},
        {"number with a tail", "[frmMain]\r\nbtn.Left=12px", "d", -1},
        {"number past the int range", "[frmMain]\r\nbtn.Left=2147483648", "d", -1},
        {"lowest number", "[frmMain]\r\nbtn.Left=-2147483648", "d", INT_MIN},
        {"a text's name", "[frmMain]\r\nbtn.Caption=LT_OK\r\nbtn.Left=+7", "Okay", 7},
        {"NUL in a value", std::string("[frmMain]\r\nbtn.Caption=a\0b", 26), std::string("a\0b", 3), -1},
        {"the key twice", "[frmMain]\r\nbtn.Left=1\r\nBTN.LEFT=2", "d", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::write_text("Forms.ini", c.text);
        const menu::TIniReadScope scope;
        menu::TMultiIniFile forms("Forms.ini");
        EXPECT_EQ(forms.ReadString("frmMain", "btn.Caption", "d"), c.caption);
        EXPECT_EQ(forms.ReadInteger("frmMain", "btn.Left", -1), c.left);
    }
}

TEST_F(MultiIniFile, NoFileAtAllIsAnAssertion)
{
    EXPECT_EQ(raised_assertion([] { menu::TMultiIniFile forms("Forms.ini"); }),
              "Unable to locate and read Form Definitions!");
}

} // namespace

namespace {

// Inside a read scope: one parse per file however many reads, the reader's own writes
// seen at once (and a write of the value already there leaves the file alone); after
// the scope, a change made by someone else is seen.
TEST(IniReadScope, OneParsePerFileAndOwnWritesSeen)
{
    testsupport::ScratchDir dir;
    const std::string name = (fs::canonical(dir.path()) / "a.ini").string();
    testsupport::write_text(name, "[S]\r\nA=1\r\nB=2\r\n");
    plat::RecordingFiles files(plat::file_access());
    const plat::ScopedFileAccess scoped(files);
    menu::ClearIniParseCounts();
    {
        const menu::TIniReadScope scope;
        menu::TSafeIniFile ini(name);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(ini.ReadInteger("S", i % 2 ? "A" : "B", 0), i % 2 ? 1 : 2);
        EXPECT_EQ(menu::IniParseCount(name), 1u);
        menu::TIniFile other(name);
        other.WriteInteger("S", "A", 7);
        EXPECT_EQ(ini.ReadInteger("S", "A", 0), 7);
        other.WriteInteger("S", "A", 7);
        EXPECT_EQ(files.count("replace", name), 1u) << "the same value again is no write";
        EXPECT_TRUE(ini.ValueExists("s", "b"));
        EXPECT_FALSE(ini.ValueExists("S", "C"));
        EXPECT_EQ(menu::IniParseCount(name), 1u);
    }
    testsupport::write_text(name, "[S]\r\nA=3\r\n");
    EXPECT_EQ(menu::TSafeIniFile(name).ReadInteger("S", "A", 0), 3);
    EXPECT_GT(menu::IniParseCount(name), 1u) << "outside a scope the file is read as it is now";
}

// Names resolved in a scope are asked once per key and kept until the last scope ends;
// outside a scope every call asks again.
TEST(IniReadScope, ResolvedNamesAreKeptForTheScope)
{
    int asked = 0;
    const auto resolve = [&asked](const std::string& answer) {
        return [&asked, answer] {
            ++asked;
            return answer;
        };
    };
    {
        const menu::TIniReadScope scope;
        EXPECT_EQ(menu::KeptResolvedName("a", resolve("/x/A")), "/x/A");
        {
            const menu::TIniReadScope inner;
            EXPECT_EQ(menu::KeptResolvedName("a", resolve("/x/other")), "/x/A");
        }
        EXPECT_EQ(menu::KeptResolvedName("b", resolve("/x/B")), "/x/B");
        EXPECT_EQ(menu::KeptResolvedName("a", resolve("/x/other")), "/x/A");
        EXPECT_EQ(asked, 2);
    }
    EXPECT_EQ(menu::KeptResolvedName("a", resolve("/x/now")), "/x/now");
    EXPECT_EQ(menu::KeptResolvedName("a", resolve("/x/now")), "/x/now");
    EXPECT_EQ(asked, 4);
}

// A checked reader's relative name is kept for the scope under the working folder it was
// resolved in: from another folder the same name is that folder's file (found without
// case), and back in the first folder it is the first one again.
TEST(IniReadScope, ARelativeNameFollowsTheWorkingFolder)
{
    testsupport::ScratchDir dir;
    fs::create_directories("one");
    fs::create_directories("two");
    testsupport::write_text("one/FORMS.INI", "[S]\r\nA=1\r\n");
    testsupport::write_text("two/forms.ini", "[S]\r\nA=2\r\n");
    const fs::path top = fs::current_path();
    const menu::TIniReadScope scope;
    for (int round = 0; round < 2; ++round)
        for (const int folder : {1, 2}) {
            SCOPED_TRACE(folder);
            testsupport::enter_folder(top / (folder == 1 ? "one" : "two"));
            menu::TSafeIniFile ini("Forms.ini");
            EXPECT_EQ(ini.ReadInteger("S", "A", 0), folder);
            EXPECT_EQ(fs::path(ini.FileName()).parent_path(), fs::current_path());
            testsupport::enter_folder(top);
        }
}

// A checked reader given a name already made full takes it as it is: with files held in
// memory (a name no disk holds, with a component the resolver would fold) it reads the
// file of exactly that name, and in a scope it shares the chain's parse of it.
TEST(IniReadScope, AFullNameIsTakenAsGivenAndSharesTheChainsParse)
{
    plat::MemoryFiles files;
    const plat::ScopedFileAccess scoped(files);
    const std::string name = "/no such folder/./Forms.ini";
    const auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    files.put(name, bytes("[S]\r\nA=1\r\nL0=x\r\nL1=y\r\n"));
    menu::ClearIniParseCounts();
    const menu::TIniReadScope scope;
    menu::TMultiIniFile chain(name);
    EXPECT_EQ(chain.ReadInteger("S", "A", 0), 1);
    menu::TSafeIniFile safe(menu::TSafeIniFile::FullName{name});
    EXPECT_EQ(safe.FileName(), name);
    EXPECT_EQ(safe.ReadInteger("S", "A", 0), 1);
    std::vector<std::string> list;
    EXPECT_EQ(safe.ReadSectionList("S", "L", &list), 2);
    EXPECT_EQ(raised_assertion([&] { safe.ReadString("S", "B", ""); }),
              "\"" + name + "\", [S], Identifier \"B\" does not exist!");
    EXPECT_EQ(menu::IniParseCount(name), 1u);
}

// A buffered file reads its own copy and writes it back once, at UpdateFile; a refused
// name raises at once and writes nothing.
TEST(IniFile, BufferedWritesGoToTheFileOnce)
{
    testsupport::ScratchDir dir;
    const std::string name = (fs::canonical(dir.path()) / "b.ini").string();
    testsupport::write_text(name, "; keep\r\n[S]\r\nA=1\r\n");
    plat::RecordingFiles files(plat::file_access());
    const plat::ScopedFileAccess scoped(files);
    menu::TIniFile ini(name);
    ini.Buffer();
    for (int i = 0; i < 20; ++i)
        ini.WriteInteger("T", "K" + std::to_string(i), i);
    ini.WriteString("S", "A", "x");
    EXPECT_EQ(ini.ReadString("T", "K19", ""), "19");
    EXPECT_THROW(ini.WriteString("S", "Bad=Key", "1"), dsk::Exception);
    EXPECT_EQ(files.count("replace", name), 0u);
    EXPECT_EQ(testsupport::read_text(name), "; keep\r\n[S]\r\nA=1\r\n");
    ini.UpdateFile();
    ini.UpdateFile();
    EXPECT_EQ(files.count("replace", name), 1u);
    EXPECT_EQ(menu::TIniFile(name).ReadString("S", "A", ""), "x");
    EXPECT_EQ(menu::TIniFile(name).ReadSection("T").size(), 20u);
}

} // namespace
