#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plat/path.hpp"
#include "plat/profile.hpp"
#include "quorsupport/assert.hpp"
#include "shared/ini.hpp"
#include "testsupport/testsupport.hpp"

namespace {

std::vector<std::string>& SeenAsserts()
{
    static std::vector<std::string> seen;
    return seen;
}

void RecordAssert(const char* expression, const char*, int, const std::string& message)
{
    SeenAsserts().push_back(message.empty() ? std::string(expression) : std::string(expression) + " | " + message);
}

// Records failed assertions and lets the code go on.
class IniAsserts {
public:
    IniAsserts() : m_previous(GetAssertHandler())
    {
        SeenAsserts().clear();
        SetAssertHandler(&RecordAssert);
    }
    ~IniAsserts() { SetAssertHandler(m_previous); }
    IniAsserts(const IniAsserts&) = delete;
    IniAsserts& operator=(const IniAsserts&) = delete;

private:
    AssertHandler m_previous;
};

CIniFile* ParseText(const std::string& name, const std::string& text)
{
    testsupport::write_text(name, text);
    return CIniSystem::Instance().GetFile(name);
}

std::string Value(CIniFile* file, const char* section, const char* key)
{
    CIniSection* s = file->GetSection(section);
    if (!s)
        return "<no section>";
    CIniSetting* k = s->GetSetting(key);
    return k ? k->GetValue() : "<no key>";
}

} // namespace

TEST(IniParser, ReadsSectionsAndSettingsByTheDialectsRules)
{
    testsupport::ScratchDir dir;
    CIniFile* f = ParseText("rules.ini", "[Debug]\r\n"
                                         "DebugObjectManager = 1   \r\n"
                                         "  ; a comment\r\n"
                                         "\r\n"
                                         "key=value ; note\r\n"
                                         "Quoted = \"a b\"  \r\n"
                                         "Empty=\r\n"
                                         "#hash=1\r\n"
                                         "_under=1\r\n"
                                         "=x\r\n"
                                         "[ Padded ]   trailing text\r\n"
                                         "In=padded\r\n"
                                         "[Tabs\t]\n"
                                         "LF=only\n");
    struct {
        const char *section, *key, *expected;
    } cases[] = {
        {"Debug", "DebugObjectManager", "1"},
        {"DEBUG", "debugobjectmanager", "1"},
        {"Debug", "key", "value ; note"},
        {"Debug", "Quoted", "\"a b\""},
        {"Debug", "Empty", ""},
        {"Debug", "#hash", "<no key>"},
        {"Debug", "_under", "<no key>"},
        {"Padded", "In", "<no section>"},
        {" Padded", "In", "padded"},
        {"tabs", "LF", "only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(f, c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_TRUE(f->Errors().empty()) << f->Errors().front();
    ASSERT_EQ(f->Sections().size(), 3u);
    EXPECT_EQ(f->Sections()[0]->Settings().size(), 4u);
    EXPECT_EQ(f->GetOwner(), &CIniSystem::Instance());
    EXPECT_EQ(f->GetSection("debug")->GetOwner(), f);
}

TEST(IniParser, RecordsEachSyntaxErrorWithItsLineAndGoesOn)
{
    testsupport::ScratchDir dir;
    CIniFile* f = ParseText("errors.ini", "orphan=1\n" // 1
                                          "[First]\n"  // 2
                                          "a=1\n"      // 3
                                          "NoEquals\n" // 4
                                          "[Broken\n"  // 5
                                          "b=2\n"      // 6
                                          "[Second]\n" // 7
                                          "c=3\n"      // 8
                                          "[first]\n"  // 9
                                          "d=4\n"      // 10
                                          "A=again\n"  // 11
                                          "[   ]\n");  // 12
    const std::string name = f->GetName();
    const std::vector<std::string> expected = {
        "Syntax error at line 1; setting without section",
        "Syntax error at line 4; expected '='",
        "Syntax error at line 5; expected ']'",
        "Section 'first' already exists in file '" + name + "'",
        "Syntax error at line 9; duplicate section",
        "Syntax error at line 12; empty section name",
    };
    EXPECT_EQ(f->Errors(), expected);
    // The keys after a refused header land in the section that was current before it.
    EXPECT_EQ(Value(f, "Second", "d"), "4");
    EXPECT_EQ(Value(f, "Second", "A"), "again");
    EXPECT_EQ(Value(f, "First", "b"), "2");
    EXPECT_EQ(f->Sections().size(), 2u);

    CIniFile* g = ParseText("dupkey.ini", "[S]\nKey=first\nkey=second\n");
    EXPECT_EQ(Value(g, "S", "KEY"), "first");
    EXPECT_EQ(g->Errors(),
              std::vector<std::string>{"Syntax error at line 3; Setting 'key' already exists in section 'S'"});
}

TEST(IniParser, SplitsOverlongLinesAndCountsTheRestAsTheNextLine)
{
    testsupport::ScratchDir dir;
    // 2046 characters come in one read; the rest is the next line.
    std::string longKey = "k=" + std::string(2044, 'v') + "[Tail]\n";
    CIniFile* f = ParseText("long.ini", "[S]\n" + longKey + "x=1\n");
    EXPECT_EQ(Value(f, "S", "k"), std::string(2044, 'v'));
    EXPECT_EQ(Value(f, "Tail", "x"), "1");
    EXPECT_TRUE(f->Errors().empty());
}

TEST(IniSystem, CachesFilesByFullPathWithoutCase)
{
    testsupport::ScratchDir dir;
    std::filesystem::create_directory("Ini");
    testsupport::write_text("Ini/Game.ini", "[A]\nk=1\n");
    CIniSystem& sys = CIniSystem::Instance();
    EXPECT_EQ(sys.GetName(), "Default system");
    CIniFile* rel = sys.GetFile("ini\\GAME.INI");
    EXPECT_EQ(rel->GetName(), (std::filesystem::current_path() / "Ini" / "Game.ini").string());
    EXPECT_EQ(sys.GetFile((std::filesystem::current_path() / "Ini" / "game.ini").string()), rel);
    EXPECT_EQ(sys.GetFile("./Ini/../Ini/Game.ini"), rel);

    // Parsed once: later changes on disk are not read again.
    testsupport::write_text("Ini/Game.ini", "[A]\nk=2\n");
    EXPECT_EQ(Value(sys.GetFile("Ini\\Game.ini"), "A", "k"), "1");

    CIniFile* missing = sys.GetFile("missing.ini");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->Sections().empty());
    EXPECT_EQ(missing->Errors(), std::vector<std::string>{"File not found '" + missing->GetName() + "'"});

    auto* again = new CIniFile(rel->GetName());
    EXPECT_FALSE(sys.AddFile(again));
    EXPECT_EQ(sys.GetLastError(), "File '" + rel->GetName() + "' already exists in system 'Default system'");
    delete again;

    // Past the few files searched in order: each name in any case finds its own file, and
    // the file first read keeps its values.
    std::vector<CIniFile*> files;
    for (int i = 0; i < 20; ++i) {
        testsupport::write_text("Ini/Many" + std::to_string(i) + ".ini", "[A]\nk=" + std::to_string(i) + "\n");
        files.push_back(sys.GetFile("Ini\\Many" + std::to_string(i) + ".ini"));
    }
    for (int i = 0; i < 20; ++i) {
        CIniFile* f = sys.GetFile("INI\\many" + std::to_string(i) + ".INI");
        EXPECT_EQ(f, files[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(Value(f, "A", "k"), std::to_string(i));
    }
    EXPECT_EQ(sys.GetFile("ini\\GAME.INI"), rel);
    again = new CIniFile(files[3]->GetName());
    EXPECT_FALSE(sys.AddFile(again));
    delete again;
}

// A name stands for the file it resolves to from the current folder and the drive root as
// they are at each request, though the same name was asked for before elsewhere.
TEST(IniSystem, TheSameNameFromAnotherFolderOrDriveRootIsAnotherFile)
{
    testsupport::ScratchDir dir;
    const std::string previousRoot = plat::drive_root();
    for (const char* folder : {"a", "b"}) {
        std::filesystem::create_directories(dir.path() / folder / "Ini");
        testsupport::write_text(dir.path() / folder / "Ini" / "Same.ini", std::string("[A]\nk=") + folder + "\n");
    }
    CIniSystem& sys = CIniSystem::Instance();
    struct Step {
        const char* cwd;
        const char* root;
        const char* name;
        const char* value;
    } steps[] = {
        {"a", "a", "Ini\\Same.ini", "a"},   {"b", "a", "Ini\\Same.ini", "b"},   {"a", "a", "Ini\\Same.ini", "a"},
        {"a", "a", "\\Ini\\Same.ini", "a"}, {"a", "b", "\\Ini\\Same.ini", "b"}, {"b", "a", "..\\a\\INI\\same.ini", "a"},
    };
    CIniFile* first = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.cwd) + " " + step.root + " " + step.name);
        testsupport::enter_folder(dir.path() / step.cwd);
        plat::set_drive_root((dir.path() / step.root).string());
        CIniFile* f = sys.GetFile(step.name);
        EXPECT_EQ(Value(f, "A", "k"), step.value);
        if (!first)
            first = f;
        EXPECT_EQ(f == first, std::string(step.value) == "a");
    }
    plat::set_drive_root(previousRoot);
    testsupport::enter_folder(dir.path());
}

// A folder scope takes the working folder once: inside it a name finds the file it finds
// outside (another drive root still gives another file), nested scopes keep the folder of
// the outermost, and after the last one a new working folder counts again.
TEST(IniSystem, AFolderScopeFindsTheFilesFoundWithoutIt)
{
    testsupport::ScratchDir dir;
    const std::string previousRoot = plat::drive_root();
    for (const char* folder : {"a", "b"}) {
        std::filesystem::create_directories(dir.path() / folder / "Ini");
        testsupport::write_text(dir.path() / folder / "Ini" / "Scoped.ini", std::string("[A]\nk=") + folder + "\n");
    }
    CIniSystem& sys = CIniSystem::Instance();
    testsupport::enter_folder(dir.path() / "a");
    plat::set_drive_root((dir.path() / "a").string());
    CIniFile* outside = sys.GetFile("Ini\\Scoped.ini");
    {
        const CIniFolderScope scope;
        EXPECT_EQ(sys.GetFile("Ini\\Scoped.ini"), outside);
        EXPECT_EQ(sys.GetFile("INI\\scoped.INI"), outside);
        EXPECT_EQ(sys.GetFile("Ini\\Scoped.ini"), outside);
        {
            const CIniFolderScope inner;
            EXPECT_EQ(sys.GetFile("\\Ini\\Scoped.ini"), outside);
        }
        plat::set_drive_root((dir.path() / "b").string());
        EXPECT_EQ(Value(sys.GetFile("\\Ini\\Scoped.ini"), "A", "k"), "b");
        EXPECT_EQ(sys.GetFile("Ini\\Scoped.ini"), outside);
        plat::set_drive_root((dir.path() / "a").string());
        EXPECT_EQ(sys.GetFile("\\Ini\\Scoped.ini"), outside);
    }
    testsupport::enter_folder(dir.path() / "b");
    EXPECT_EQ(Value(sys.GetFile("Ini\\Scoped.ini"), "A", "k"), "b");
    plat::set_drive_root(previousRoot);
    testsupport::enter_folder(dir.path());
}

TEST(IniTree, PreconditionsAreAssertions)
{
    testsupport::ScratchDir dir;
    IniAsserts asserts;
    CIniSection section("S");
    EXPECT_FALSE(section.AddSetting(nullptr));
    auto* blank = new CIniSetting("  ", "v");
    section.AddSetting(blank);
    auto* owned = new CIniSetting("k", "v");
    ASSERT_TRUE(section.AddSetting(owned));
    section.AddSetting(owned); // already owned: asserted, then refused as a duplicate

    CIniFile file("/x/file.ini");
    EXPECT_FALSE(file.AddSection(nullptr));
    auto* empty = new CIniSection("");
    file.AddSection(empty);

    const std::string tooLong(600, 'a');
    GetFullIniPath(tooLong);

    const std::vector<std::string> expected = {
        "a_Setting != 0",
        "!CString::EmptyOrSpacesOnly(a_Setting->GetName())",
        "a_Setting->m_Section==0",
        "a_Section != 0",
        "!CString::EmptyOrSpacesOnly(a_Section->GetName()) | File '/x/file.ini'",
        "strlen( buf ) < sizeof( buf ) - 1",
    };
    EXPECT_EQ(SeenAsserts(), expected);
}

TEST(IniParser, ReadsWhatTheProfileFunctionsWrite)
{
    testsupport::ScratchDir dir;
    // A file as a person or an old tool left it (CRLF, comments, quotes, untidy blanks),
    // then changed and extended by the profile writes the game makes.
    testsupport::write_text("mixed.ini", "; head\r\n"
                                         "[General]\r\n"
                                         "  Title = \"A; b\"  \r\n"
                                         "Count=1\r\n"
                                         "; tail of General\r\n"
                                         "[Other]\r\n"
                                         "x=y");
    ASSERT_TRUE(plat::write_private_profile_string("general", "COUNT", "2", "mixed.ini"));
    ASSERT_TRUE(plat::write_private_profile_string("General", "Added", "a = b", "mixed.ini"));
    ASSERT_TRUE(plat::write_private_profile_string("Other", "z", "", "mixed.ini"));
    ASSERT_TRUE(plat::write_private_profile_string("New Section", "Key", "\"quoted\"", "mixed.ini"));
    ASSERT_TRUE(plat::write_private_profile_string("Fresh", "K", "v", "fresh.ini"));

    CIniFile* f = CIniSystem::Instance().GetFile("mixed.ini");
    EXPECT_TRUE(f->Errors().empty()) << f->Errors().front();
    struct {
        const char *section, *key, *expected;
    } cases[] = {
        {"General", "Title", "\"A; b\""},
        {"General", "Count", "2"},
        {"General", "Added", "a = b"},
        {"Other", "x", "y"},
        {"Other", "z", ""},
        {"New Section", "Key", "\"quoted\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(f, c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(f->Sections().size(), 3u);

    CIniFile* fresh = CIniSystem::Instance().GetFile("fresh.ini");
    EXPECT_TRUE(fresh->Errors().empty());
    EXPECT_EQ(Value(fresh, "Fresh", "K"), "v");
}

// A parse from memory reads as a parse of the same bytes from a file, and a file of many
// sections and keys (far past the few that are searched in order) keeps the rules:
// lookups without case, the first section or key of a name wins, each duplicate is
// reported with its line.
TEST(IniParser, ManySectionsAndKeysFromMemory)
{
    std::string text;
    for (int s = 0; s < 3000; ++s) {
        text += "[Section" + std::to_string(s) + "]\n";
        for (int k = 0; k < 20; ++k)
            text += "Key" + std::to_string(k) + "=" + std::to_string(s * 100 + k) + "\n";
    }
    // Line 63001: a duplicate section in other letters; its keys land in Section2999.
    text += "[SECTION17]\nKEY5=dup\nlate=1\n";
    // Duplicate keys in other letters, before and after the index of a section is built.
    text += "[Small]\nA=1\na=2\n[Big]\n";
    for (int k = 0; k < 12; ++k)
        text += "k" + std::to_string(k) + "=" + std::to_string(k) + "\n";
    text += "K3=dup\nK11=dup\nk12=12\n";

    CIniFile file("memory.ini");
    file.Parse(text);
    ASSERT_EQ(file.Sections().size(), 3002u);
    EXPECT_EQ(file.Sections()[2999]->GetName(), "Section2999");
    EXPECT_EQ(Value(&file, "section0", "key0"), "0");
    EXPECT_EQ(Value(&file, "SECTION1234", "KEY19"), "123419");
    EXPECT_EQ(Value(&file, "section17", "key5"), "1705"); // first wins
    EXPECT_EQ(Value(&file, "Section2999", "Late"), "1");  // after the refused header
    EXPECT_EQ(Value(&file, "Section3000", "Key0"), "<no section>");
    EXPECT_EQ(Value(&file, "Section17", "late"), "<no key>");
    EXPECT_EQ(Value(&file, "small", "A"), "1");
    EXPECT_EQ(Value(&file, "big", "K3"), "3");
    EXPECT_EQ(Value(&file, "big", "k11"), "11");
    EXPECT_EQ(Value(&file, "big", "K12"), "12");
    EXPECT_EQ(Value(&file, "big", "k13"), "<no key>");
    ASSERT_EQ(file.GetSection("BIG")->Settings().size(), 13u);
    EXPECT_EQ(file.GetSection("Big")->Settings()[12]->GetName(), "k12");
    EXPECT_EQ(file.Errors(), (std::vector<std::string>{
                                 "Section 'SECTION17' already exists in file 'memory.ini'",
                                 "Syntax error at line 63001; duplicate section",
                                 "Syntax error at line 63002; Setting 'KEY5' already exists in section 'Section2999'",
                                 "Syntax error at line 63006; Setting 'a' already exists in section 'Small'",
                                 "Syntax error at line 63020; Setting 'K3' already exists in section 'Big'",
                                 "Syntax error at line 63021; Setting 'K11' already exists in section 'Big'",
                             }));

    // The same bytes through a file give the same tree and errors (but for the name).
    testsupport::ScratchDir dir;
    testsupport::write_text("memory.ini", text);
    CIniFile* fromFile = CIniSystem::Instance().GetFile("memory.ini");
    ASSERT_EQ(fromFile->Sections().size(), file.Sections().size());
    for (std::size_t i = 0; i < file.Sections().size(); ++i) {
        const auto& a = file.Sections()[i];
        const auto& b = fromFile->Sections()[i];
        ASSERT_EQ(a->GetName(), b->GetName());
        ASSERT_EQ(a->Settings().size(), b->Settings().size()) << a->GetName();
        for (std::size_t k = 0; k < a->Settings().size(); ++k)
            ASSERT_EQ(a->Settings()[k]->GetValue(), b->Settings()[k]->GetValue()) << a->GetName();
    }
    EXPECT_EQ(fromFile->Errors().size(), file.Errors().size());
}

// Parsing a file again forgets what it held: sections, settings and errors are the new
// text's alone, found through the index as before (past its eight names).
TEST(IniParser, ParsingAgainForgetsTheOldContent)
{
    std::string many = "[Old]\nGone=1\n";
    for (int s = 0; s < 12; ++s)
        many += "[S" + std::to_string(s) + "]\nK=" + std::to_string(s) + "\n";
    many += "[Old]\n";
    CIniFile file("again.ini");
    file.Parse(many);
    ASSERT_EQ(file.Errors().size(), 2u);
    file.ParseAgain("[s11]\nk=new\n[Fresh]\nA=b\n");
    EXPECT_EQ(file.Sections().size(), 2u);
    EXPECT_EQ(Value(&file, "S11", "K"), "new");
    EXPECT_EQ(Value(&file, "fresh", "a"), "b");
    EXPECT_EQ(Value(&file, "Old", "Gone"), "<no section>");
    EXPECT_EQ(Value(&file, "S3", "K"), "<no section>");
    EXPECT_TRUE(file.Errors().empty());
}

// Lines from memory split as the file reader splits them: 2046 characters a read, a NUL
// ends what the line says, and a last line needs no line end.
TEST(IniParser, MemoryLinesSplitAsFileLines)
{
    const std::string longValue(2044, 'v');
    std::string text = "[S]\nk=" + longValue + "[Tail]\nx=1\n";
    text += std::string("y=before") + '\0' + "after\nz=last";
    CIniFile file("lines.ini");
    file.Parse(text);
    EXPECT_EQ(Value(&file, "S", "k"), longValue);
    EXPECT_EQ(Value(&file, "Tail", "x"), "1");
    EXPECT_EQ(Value(&file, "Tail", "y"), "before");
    EXPECT_EQ(Value(&file, "Tail", "z"), "last");
    EXPECT_TRUE(file.Errors().empty());
}
