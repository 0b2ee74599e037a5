#include <filesystem>

#include "desktop/appobj.hpp"
#include "plat/path.hpp"
#include "plat/versioninfo.hpp"
#include "service/infomemory.hpp"
#include "service/techinfo.hpp"
#include "support.hpp"

using namespace svc;
using techtest::TechInfoTest;

namespace {

TEST_F(TechInfoTest, TextBeforeTheFirstGatheringIsAnAssertionNamingTheClass)
{
    // No gathering takes place in this test. The text is refused with an assertion that carries
    // the name of the concrete class, while the number, id and caption further down can be read at
    // once.
    TMemoryInfo info;
    try {
        info.GetInfoText();
        FAIL() << "no assertion";
    } catch (const dsk::EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TMemoryInfo.GetInfoText: CollectInfo is nog niet aangeroepen.");
    }
    EXPECT_EQ(info.SectionNumber(), 2);
    EXPECT_EQ(info.SectionId(), "WindowsMemory");
    EXPECT_EQ(info.Caption(), "Windows geheugen");
}

TEST_F(TechInfoTest, CollectingTakesTheItemsLogPathsAndWithoutAnItemClearsThemAndStillGathers)
{
    // The values are, in order, the load percentage, then total and available physical memory,
    // page file and virtual memory in bytes. The page file is zero here, so gathering has to cope
    // with that as well.
    facts.memory = TMemoryFacts{50, 1 << 20, 1 << 19, 0, 0, 1 << 21, 1 << 20};
    auto* item = TAppObj::New<TServiceItem>();
    item->InstallLog->SetAsString("C:\\Logs\\Install.log");
    item->ProgramLog->SetAsString("C:\\Logs\\Program.log");
    TMemoryInfo info;
    info.CollectInfo(item);
    // The folder is derived from the install log's path and keeps its closing backslash; the
    // program log contributes a path but no folder.
    EXPECT_EQ(info.InstallLogFolder(), "C:\\Logs\\");
    EXPECT_EQ(info.InstallLogPath(), "C:\\Logs\\Install.log");
    EXPECT_EQ(info.ProgramLogPath(), "C:\\Logs\\Program.log");
    // The section is used again after the item is gone, so it may not lean on the item once
    // CollectInfo has returned. The checks above are EXPECTs, which carry on after a failure, so
    // this line is still reached.
    TObject::Free(item);

    // A new load makes the second gathering visible: if the old lines were kept, the first would
    // not read 75%.
    facts.memory->load = 75;
    info.CollectInfo(nullptr);
    EXPECT_TRUE(info.Collected());
    EXPECT_EQ(info.InstallLogFolder(), "");
    EXPECT_EQ(info.InstallLogPath(), "");
    EXPECT_EQ(info.ProgramLogPath(), "");
    EXPECT_EQ(info.GetInfoText().at(0), "\\par Geheugen in gebruik:\\tab 75%");
}

TEST(TechInfoTexts, EscapingUnitsAndYesNo)
{
    // Backslashes and braces have a meaning in rich text, so each gets a backslash in front.
    // Without the C++ escaping, the first row turns C:\{x} into C:\\\{x\}.
    const struct {
        const char *in, *out;
    } cases[] = {{"C:\\{x}", "C:\\\\\\{x\\}"}, {"plain text", "plain text"}, {"", ""}, {"}{", "\\}\\{"}};
    for (const auto& c : cases)
        EXPECT_EQ(EscapeRtf(c.in), c.out) << c.in;
    // The argument picks the unit in steps from bytes upward, and the text brings its own leading
    // space. The first value past the table, 3, is an assertion and not an empty text.
    EXPECT_EQ(GetSpaceUnitString(0), " Bytes");
    EXPECT_EQ(GetSpaceUnitString(1), " Kb");
    EXPECT_EQ(GetSpaceUnitString(2), " Mb");
    EXPECT_THROW(
        {
            try {
                // The message is checked inside and the exception thrown on, because EXPECT_THROW
                // has to see it too; swallowing it here would make the outer check fail.
                GetSpaceUnitString(3);
            } catch (const dsk::EAssertionFailed& e) {
                EXPECT_EQ(e.Message(), "GetSpaceUnitString:Unhandled case");
                throw;
            }
        },
        dsk::EAssertionFailed);
    EXPECT_EQ(YesNoText(true), "Ja");
    EXPECT_EQ(YesNoText(false), "Nee");
    // The first %s becomes \par, the second \tab, and %% leaves a single percent sign. The spaces
    // after them come from the template itself.
    EXPECT_EQ(LabelLine("%s Geheugen in gebruik:%s %d%%", 45), "\\par Geheugen in gebruik:\\tab 45%");
}

TEST_F(TechInfoTest, ListingGivesMatchingFilesWithSizesAndNeverMovesTheCurrentFolder)
{
    // Four entries, two of which may be listed: B.TXT tests that case is ignored, other.log fails
    // the pattern, and folder.txt fits it but is a directory.
    write_file("list/a.txt", std::string(10, 'a'));
    write_file("list/B.TXT", std::string(20, 'b'));
    write_file("list/other.log", "x");
    std::filesystem::create_directories(root() / "list" / "folder.txt");
    const auto before = std::filesystem::current_path();

    // The stale line and the total of -1 show that the call resets both outputs and does not add
    // to them.
    std::vector<std::string> lines{"left over"};
    long long total = -1;
    ListFiles("C:\\LIST", "*.txt", true, &lines, total);
    // The total is 10 + 20 = 30. a.txt comes before B.TXT, where a plain byte order would put the
    // capital first.
    EXPECT_EQ(lines, (std::vector<std::string>{"a.txt  Size: 10 bytes", "B.TXT  Size: 20 bytes"}));
    EXPECT_EQ(total, 30);
    // Without sizes the total is set to 0, so the 30 of the previous call may not survive.
    ListFiles("C:\\list", "*.TXT", false, &lines, total);
    EXPECT_EQ(lines, (std::vector<std::string>{"a.txt", "B.TXT"}));
    EXPECT_EQ(total, 0);

    // A folder that does not exist is no error: the list is emptied and the total is 0. A null
    // list, below, is an assertion.
    ListFiles("C:\\missing", "*.*", true, &lines, total);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(total, 0);
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_THROW(ListFiles("C:\\list", "*", false, nullptr, total), dsk::EAssertionFailed);
}

TEST_F(TechInfoTest, TheVersionReaderReadsRecordsUnderTheirTranslationOrTheDefaultOne)
{
    TFileVersionInfo own;
    // The record is read from the file that plat::program_file names, so the texts expected below
    // must be changed together with the record in that file.
    ASSERT_TRUE(own.Load(plat::program_file()));
    EXPECT_EQ(own.CompanyName, "Velorne");
    EXPECT_EQ(own.FileDescription, "Sectietest");
    EXPECT_EQ(own.FileVersion, "1.2.0.0");
    EXPECT_EQ(own.ProductName, "Dienstprogramma");
    EXPECT_EQ(own.FileSize, static_cast<long long>(std::filesystem::file_size(plat::program_file())));
    EXPECT_FALSE(own.FileDateTime.empty());

    // A bare name is sized in the system folder; a file without a record empties the texts.
    write_file("WINDOWS/SYSTEM/plain.dll", "no record here");
    // Load is about to fail for want of a record, yet it must still replace this value, since the
    // file itself is found and has a date.
    own.FileDateTime = "kept";
    const std::string old = own.FileDateTime;
    // False means that no record was read, not that nothing was filled in: the size is the 14
    // characters written above. The capitals also show that the name is matched without regard to
    // case.
    EXPECT_FALSE(own.Load("PLAIN.DLL"));
    EXPECT_EQ(own.FileSize, 14);
    EXPECT_NE(own.FileDateTime, old);
    // These fields still held the texts of the first Load, so finding them empty proves that they
    // were cleared.
    for (const std::string* s : {&own.CompanyName, &own.FileDescription, &own.FileVersion, &own.ProductName})
        EXPECT_EQ(*s, "");

    // Without a translation table the strings are read under "040904E4".
    const plat::VersionString strings[] = {{"CompanyName", "Zonder"}, {"ProductVersion", "3.0"}};
    const plat::VersionStringTable tables[] = {{"040904E4", strings}};
    plat::VersionSpec spec;
    // With this flag off the record does not say which string table to use, and the reader has to
    // fall back on its fixed key.
    spec.hasTranslationTable = false;
    spec.tables = tables;
    const auto elf = plat::MakeElfWithVersionRecord(plat::EncodeVersionRecord(spec));
    write_file("tools/untranslated", std::string(elf.begin(), elf.end()));
    TFileVersionInfo untranslated;
    ASSERT_TRUE(untranslated.Load("C:\\tools\\untranslated"));
    EXPECT_EQ(untranslated.CompanyName, "Zonder");
    EXPECT_EQ(untranslated.ProductVersion, "3.0");
    // The size is that of the whole ELF file, not of the version record inside it.
    EXPECT_EQ(untranslated.FileSize, static_cast<long long>(elf.size()));

    // A missing file differs from one without a record: the size becomes 0 and the date keeps what
    // it held.
    TFileVersionInfo missing;
    missing.FileDateTime = "kept";
    EXPECT_FALSE(missing.Load("C:\\nothing.exe"));
    EXPECT_EQ(missing.FileSize, 0);
    EXPECT_EQ(missing.FileDateTime, "kept");
}

TEST_F(TechInfoTest, TheFinderWalksTheDevicesOfAClassThatHaveADriverDescription)
{
    // Three class keys with devices below them. Display has one device, MEDIA has three of which
    // the middle one lacks a DriverDesc, and 0002 holds a number where the class name should be
    // text.
    write_machine_registry(R"([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\0000]
"Class"="Display"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\0000\0000]
"DriverDesc"="Screen"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\0001]
"Class"="MEDIA"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\0001\0000]
"DriverDesc"="Sound A"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\0001\0001]
"Other"="no description"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\0001\0002]
"DriverDesc"="Sound B"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\0002]
"Class"=dword:00000001

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\0002\0000]
"DriverDesc"="Unclassed"
)");
    THardwareRegistryKeyFinder finder;
    std::string key;
    // The class name is compared without regard to case, and the key comes back without the name
    // of its root.
    ASSERT_TRUE(finder.FindFirst("media", key));
    EXPECT_EQ(key, "SYSTEM\\CurrentControlSet\\Control\\Class\\0001\\0000");
    ASSERT_TRUE(finder.FindNext(key));
    // Device 0001 has no driver description and is passed over, so the walk goes from 0000
    // straight to 0002.
    EXPECT_EQ(key, "SYSTEM\\CurrentControlSet\\Control\\Class\\0001\\0002");
    EXPECT_FALSE(finder.FindNext(key));
    // Asking again past the end must keep answering false and not start the walk anew.
    EXPECT_FALSE(finder.FindNext(key));

    // GetClassKey gives the key of the class itself, one level above the device keys that the walk
    // returns.
    EXPECT_TRUE(finder.GetClassKey("DISPLAY", key));
    EXPECT_EQ(key, "SYSTEM\\CurrentControlSet\\Control\\Class\\0000");
    EXPECT_FALSE(finder.FindFirst("Net", key));
    // After a FindFirst without a match there is nothing to continue; the earlier walk over MEDIA
    // may not be resumed.
    EXPECT_FALSE(finder.FindNext(key));
    EXPECT_FALSE(finder.GetClassKey("0002", key)); // a key without a class name never matches
}

TEST_F(TechInfoTest, TheVersionTextsFollowTheSystemsAnswers)
{
    // The first build number carries the version in its high word: 0x040A07CE is 4, 10 and 0x07CE
    // = 1998, and just the low word is shown. The minor number is padded to two digits, and the
    // space before the service pack stays when there is none.
    const struct {
        std::uint32_t major, minor, build;
        const char* servicePack;
        const char* text;
    } cases[] = {
        {4, 10, 0x040A07CE, "", "4.10.1998 "},
        {5, 0, 2195, "Service Pack 4", "5.00.2195 Service Pack 4"},
        {6, 1, 0, "", "6.01.0 "},
    };
    for (const auto& c : cases) {
        facts.os = TOsVersionFacts{true, c.major, c.minor, c.build, c.servicePack, "Debian GNU/Linux"};
        EXPECT_EQ(GetWindowsVersionNumber(), c.text);
    }
    // This leans on the loop above, which leaves its last row, 6.1 build 0, in the facts.
    EXPECT_EQ(GetWindowsVersion(), "Debian GNU/Linux 6.01.0 ");

    // The other branch names the product from the store, "Error" without its key.
    facts.os->nt = false;
    // The registry key has not been written yet, so this check must stay ahead of the write below.
    EXPECT_EQ(GetWindowsProductName(), "Error");
    // The value name is in lower case here, so the lookup must not depend on its spelling in
    // capitals.
    write_machine_registry("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
                           "\"productname\"=\"Oud systeem\"\r\n");
    EXPECT_EQ(GetWindowsProductName(), "Oud systeem");

    // When the system gives no version facts, the number is an empty text and not a row of zeros.
    facts.os.reset();
    EXPECT_EQ(GetWindowsVersionNumber(), "");
    // A value of 400 characters must come back whole, not cut to some shorter buffer.
    facts.environment["PATH"] = std::string(400, 'p');
    EXPECT_EQ(GetPathVariable().size(), 400u);
    EXPECT_EQ(GetWindowsFolder(), "C:\\WINDOWS");
    EXPECT_EQ(GetSystemFolder(), "C:\\WINDOWS\\SYSTEM");
}

} // namespace

// Sections whose collectors live elsewhere stand in here, so the general item can be made.
#define OTHER_SECTION(Name)                                                                                            \
    class Name : public svc::TTechInfo {                                                                               \
        DSK_CLASS(Name)                                                                                                \
    protected:                                                                                                         \
        void DoCollectInfo() override {}                                                                               \
        const std::vector<std::string>& DoGetInfoText() override { return InfoLines; }                                 \
    };                                                                                                                 \
    DSK_REGISTER_CLASS(Name, svc::TTechInfo)

namespace othersections {
OTHER_SECTION(TSystemInfo)
OTHER_SECTION(TVideoInfo)
OTHER_SECTION(TDiskInfo)
OTHER_SECTION(TPrinterInfo)
OTHER_SECTION(TMCIInfo)
OTHER_SECTION(TDirectXInfo)
OTHER_SECTION(TSystemFilesInfo)
OTHER_SECTION(TLogFilesInfo)
} // namespace othersections

namespace {

TEST_F(TechInfoTest, TheGeneralItemMakesTheseSectionsWithTheirNumbersAndCaptions)
{
    // Registration has to come before the general item is asked for, since the item's section list
    // is filled from registered classes.
    RegisterTechInfoSections();
    const TObjectList& sections = *GeneralServiceItem()->Sections;
    ASSERT_EQ(sections.GetCount(), 13);
    // The index is the place in the list and the number is the section's own, and the two need not
    // agree: TWindowsInfo stands at index 8 but has number 1.
    const struct {
        int index;
        const char *className, *id, *caption;
        int number;
    } ours[] = {{2, "TMemoryInfo", "WindowsMemory", "Windows geheugen", 2},
                {4, "TJoystickInfo", "Joystick", "Joystick", 4},
                {5, "TSoundCardInfo", "Soundcard", "Geluidskaart", 3},
                {8, "TWindowsInfo", "Windows", "Windows systeem", 1},
                {9, "TRegionalInfo", "RegionalSettings", "Landinstellingen", 10}};
    for (const auto& o : ours) {
        // The cast is unchecked and relies on the list holding nothing but TTechInfo descendants.
        const auto* section = static_cast<const TTechInfo*>(sections.Get(o.index));
        EXPECT_STREQ(section->ClassName(), o.className);
        EXPECT_EQ(section->SectionId(), o.id);
        EXPECT_EQ(section->Caption(), o.caption);
        EXPECT_EQ(section->SectionNumber(), o.number);
    }
}

} // namespace
