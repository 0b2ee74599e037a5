/*
 * Tests the shared routines of the service: number and text conversion, file sizes, copying and
 * deleting, the temporary folder, registry texts, message boxes and the user's part of a report.
 * Files are made under the fixture's own drive root and registry values in its own store. Message
 * boxes are caught by a callback that records them and answers at once, so no window is needed.
 * Several tests start an output variable with a known text to tell "left alone" from "set to
 * empty".
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "plat/registry.hpp"
#include "service/shared.hpp"
#include "support.hpp"

using namespace svc;
using svctest::ModelTest;
using testsupport::write_text;
namespace fs = std::filesystem;

namespace {

TEST_F(ModelTest, NumberAndTextRoutines)
{
    // The high byte is the major number and the low byte the minor one, written in decimal with at
    // least two digits: 0x040A is 4 and 10, so "4.10", while 0x0405 gives "4.05".
    EXPECT_EQ(DriverVersionText(0x040A), "4.10");
    EXPECT_EQ(DriverVersionText(0x0100), "1.00");
    EXPECT_EQ(DriverVersionText(0x0405), "4.05");
    // The width is a minimum: 7 is filled on the left to "007", but 1234 at width 2 keeps its four
    // digits.
    EXPECT_EQ(PadNumber(7, 3, '0'), "007");
    EXPECT_EQ(PadNumber(1234, 2, '0'), "1234");
    EXPECT_EQ(PadNumber(5, 1, ' '), "5");

    std::string joined = "old";
    // A zero ends each string and an empty string ends the list, so the "n" after the double zero
    // is not read. Each string gets a space before it, and the old content of the result is
    // replaced.
    const std::uint8_t list[] = {'x', 0, 'a', 'b', 'c', 0, 0, 'n', 0};
    JoinMultiString(list, joined);
    EXPECT_EQ(joined, " x abc");
    // Without a closing zero the end of the buffer ends the last string.
    const std::uint8_t unterminated[] = {'a', 0, 'b'};
    JoinMultiString(unterminated, joined);
    EXPECT_EQ(joined, " a b");

    std::string text = "aab";
    // "aab" becomes "ab" after the first replacement, and the new search finds "ab" again, leaving
    // "b". A single pass would stop at "ab".
    ReplaceAll(text, "ab", "b"); // searched again from the start
    EXPECT_EQ(text, "b");
    // Because the search starts again each time, a replacement that contains the searched text
    // would never come to an end. An empty search text would match for ever too, so both are
    // refused.
    EXPECT_THROW(ReplaceAll(text, "b", "bb"), dsk::EAssertionFailed);
    EXPECT_THROW(ReplaceAll(text, "", "x"), dsk::EAssertionFailed);

    int v = 9;
    EXPECT_TRUE(TryStrToInt("42", v));
    EXPECT_EQ(v, 42);
    // A text with anything after the digits is no number, and the variable keeps its earlier
    // value.
    EXPECT_FALSE(TryStrToInt("4x", v));
    EXPECT_EQ(v, 42);
}

// Sizes are rounded to the nearest kilobyte and exact halves go to the even number: 1536 bytes are
// 1.5 and give 2, 2560 are 2.5 and give 2 as well, 512 are 0.5 and give 0. The 5 GB case would not
// fit a 32-bit byte count. A file that is not there gives -1, which differs from an empty file's
// 0.
TEST_F(ModelTest, FileSizesInKilobytes)
{
    struct Case {
        long long bytes, kb;
    };
    const Case cases[] = {{1536, 2}, {2560, 2},           {512, 0}, {1535, 1}, {1537, 2},
                          {0, 0},    {5LL << 30, 5242880}}; // the last one sparse
    for (const Case& c : cases) {
        const std::string file = (root() / "f.bin").string();
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // This sets the length without writing data, so even the largest case takes hardly any
        // disk space or time.
        ASSERT_EQ(::ftruncate(fd, c.bytes), 0);
        ::close(fd);
        EXPECT_EQ(FileSizeKB(file), c.kb) << c.bytes;
    }
    EXPECT_EQ(FileSizeKB((root() / "missing.bin").string()), -1);
}

TEST_F(ModelTest, CopyingFiles)
{
    write_text(root() / "a.txt", "content");
    CopyFileStream((root() / "a.txt").string(), (root() / "b.txt").string());
    EXPECT_EQ(testsupport::read_text(root() / "b.txt"), "content");
    // Names that differ only in case count as the same file. Opening a file for writing over
    // itself could empty it before it was read.
    CopyFileStream("A.TXT", "a.txt"); // the same name: nothing happens
    EXPECT_EQ(testsupport::read_text(root() / "a.txt"), "content");
    EXPECT_THROW(CopyFileStream((root() / "none.txt").string(), (root() / "c.txt").string()), dsk::Exception);
}

TEST_F(ModelTest, DeletingFoldersKeepsTheCurrentFolder)
{
    const fs::path cwd = fs::current_path();
    struct Case {
        const char* what;
        std::vector<const char*> files;
        const char* readOnly;
        bool result, folderStays;
        std::vector<const char*> remaining;
    };
    // The files of a folder go in order of name, before its subfolders. At the read-only m.txt the
    // work stops: a.txt is gone, but z.txt and sub/b.txt are still there. A hidden file does not
    // stop it: a.txt and sub go, and .hidden alone keeps the folder in being.
    const Case cases[] = {
        {"plain", {"a.txt", "sub/b.txt", "sub/deeper/c.txt"}, nullptr, true, false, {}},
        {"read-only file",
         {"a.txt", "m.txt", "z.txt", "sub/b.txt"},
         "m.txt",
         false,
         true,
         {"m.txt", "sub/b.txt", "z.txt"}},
        {"hidden file", {"a.txt", ".hidden", "sub/b.txt"}, nullptr, false, true, {".hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root() / "victim";
        for (const char* f : c.files)
            write_text(folder / f, "x");
        if (c.readOnly)
            fs::permissions(folder / c.readOnly, fs::perms::owner_read);
        EXPECT_EQ(DeleteFolder(folder.string()), c.result);
        EXPECT_EQ(fs::exists(folder), c.folderStays);
        EXPECT_EQ(fs::current_path(), cwd);
        if (!c.folderStays)
            continue;
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                left.push_back(fs::relative(e.path(), folder).string());
        // A directory is listed in no fixed order, so the names are sorted to match the expected
        // lists, which are written sorted.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, std::vector<std::string>(c.remaining.begin(), c.remaining.end()));
        if (c.readOnly)
            fs::permissions(folder / c.readOnly, fs::perms::owner_all);
        // The next case builds a folder of the same name, so nothing of this one may be left in
        // it.
        fs::remove_all(folder);
    }
}

TEST_F(ModelTest, TheTemporaryFolderIsPrivateAndGoesAtTheEnd)
{
    const std::string temp = TempFolder();
    ASSERT_FALSE(temp.empty());
    // The closing slash lets a caller append a file name directly.
    EXPECT_EQ(temp.back(), '/');
    EXPECT_EQ(TempFolder(), temp);
    struct stat st {};
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    write_text(fs::path(temp) / "PRINT.RTF", "x");
    // The folder is removed here with the file still in it. TearDown runs the finalization once
    // more, so a second run must find nothing left to do.
    dsk::TFinalizationList::Finalize();
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(ModelTest, TheToolsVersionAndLanguageComeFromTheGeneratedStore)
{
    EXPECT_EQ(ServiceVersion(), "");
    EXPECT_EQ(ServiceLanguage(), "");
    // The store is copied in after SetUp has already loaded an empty one, so the reload is needed
    // before the values can be seen.
    copy_from_product("Registry");
    plat::reg::reload();
    EXPECT_EQ(ServiceVersion(), "1.1");
    EXPECT_EQ(ServiceLanguage(), "NL");
}

TEST_F(ModelTest, BinaryRegistryText)
{
    plat::reg::Registry reg(plat::reg::Root::LocalMachine);
    ASSERT_TRUE(reg.OpenKey("Hardware\\Desc\\Sub", true));
    // The text ends at the first zero byte, so the "C" behind it is not part of the result.
    const std::uint8_t withZero[] = {'A', 'B', 0, 'C'};
    reg.WriteBinaryData("Id", withZero, 4);
    reg.WriteBinaryData("Plain", "XYZ", 3);
    std::string result = "unchanged";
    ReadRegistryBinaryText("Hardware\\Desc", "Id", "Sub", result);
    EXPECT_EQ(result, "AB");
    ReadRegistryBinaryText("Hardware\\Desc", "Plain", "Sub", result);
    EXPECT_EQ(result, "XYZ");
    result = "unchanged";
    // When the subkey does not exist the result is not touched. A caller that wants an empty text
    // then must clear the variable beforehand.
    ReadRegistryBinaryText("Hardware\\Desc", "Id", "Missing", result);
    EXPECT_EQ(result, "unchanged");
}

TEST_F(ModelTest, MessageBoxesCarryTheTitleTheirIconAndButtons)
{
    struct Shown {
        std::string caption, text;
        unsigned flags;
    };
    std::vector<Shown> shown;
    dsk::SetApplicationTitle("Service");
    dsk::SetQuorMessageShower([&](const std::string& caption, const std::string& text, unsigned flags) {
        shown.push_back({caption, text, flags});
        return 6; // Yes
    });
    EXPECT_EQ(AskYesNo("q"), dsk::qmrYes);
    WarnYesNo("w");
    ShowWarning("s");
    ShowInformation("i");
    AskOkCancel("o");
    // The callback refers to the local list, so it has to be taken out before the list goes out of
    // scope.
    dsk::SetQuorMessageShower(nullptr);
    // Icon (MB_ICON*) and buttons (MB_*) of each box.
    const std::pair<unsigned, unsigned> expected[] = {{0x20, 4}, {0x30, 4}, {0x30, 0}, {0x40, 0}, {0x40, 1}};
    // The loop below uses the same index for both lists, so a wrong count must end the test here.
    ASSERT_EQ(shown.size(), 5u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].caption, "Service");
        // The flags carry two parts: 0x24 is the icon 0x20 with the buttons 4.
        EXPECT_EQ(shown[i].flags & 0xF0, expected[i].first) << shown[i].text;
        EXPECT_EQ(shown[i].flags & 0x0F, expected[i].second) << shown[i].text;
    }
}

TEST_F(ModelTest, TheUserBlockOfAReport)
{
    const std::string head = "\\par \\pard\\tx2272\\plain\\f3\\fs32\\cf0\\b Klantnummer:\\tab 1234AB12Jan"
                             "\\plain\\f3\\fs32\\cf0 ";
    struct Case {
        const char* tel;
        bool reachable;
        const char* line; // the telephone line, or nullptr for none
    };
    // The telephone line depends on the hours, not on the number: without an end hour it is left
    // out although there is a number, while an empty number with both hours gives a line with bare
    // tabs. The hours 08:00 and 17:00 are the defaults, since the test sets neither.
    const Case cases[] = {
        {"010-1234567", true, "\\par   Telefoon\\tab 010-1234567\\tab Bereikbaar van 08:00 tot en met 17:00 uur"},
        {"010-1234567", false, nullptr},
        {"", true, "\\par   \\tab \\tab "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tel);
        auto* user = dsk::TAppObj::New<TUser>();
        user->ZipCode->SetAsString("1234 AB");
        user->HouseNumber->SetAsString("12");
        user->LastName->SetAsString("Jansen");
        user->Initials->SetAsString("J.");
        user->Street->SetAsString("Dorpsstraat");
        user->City->SetAsString("Voorbeeld");
        user->Country->SetAsString("Nederland");
        user->EMail->SetAsString("j@example.com");
        user->Fax->SetAsString("010-7654321");
        user->CallBeforeFax->SetAsString("True");
        user->Tel->SetAsString(c.tel);
        if (!c.reachable)
            user->ReachableUntil->SetNull();
        std::vector<std::string> lines;
        AddUserBlockRtf(lines, *user);
        AddRtfEnd(lines);
        dsk::TObject::Free(user);
        std::vector<std::string> expected = {
            head,
            "\\par \\plain\\f3\\fs24\\cf0 ",
            "\\par \\plain\\f3\\fs24\\cf0\\b Klantgegevens\\plain\\f3\\fs24\\cf0 ",
            "\\par   Bedrijfsnaam:\\tab ",
            "\\par",
            "\\par   Voorletters:\\tab J.",
            "\\par   Tussenvoegsel:\\tab ",
            "\\par   Achternaam:\\tab Jansen",
            "\\par",
            "\\par \\plain\\f3\\fs24\\cf0\\b Adresgegevens\\plain\\f3\\fs24\\cf0 ",
            "\\par   Straat+Nr\\tab Dorpsstraat 12",
            "\\par   PC+Plaats\\tab 1234 AB  Voorbeeld",
            "\\par   Land\\tab Nederland",
            "\\par",
            "\\par \\plain\\f3\\fs24\\cf0\\b Communicatie\\plain\\f3\\fs24\\cf0 ",
        };
        if (c.line)
            expected.push_back(c.line);
        expected.push_back("\\par   Fax\\tab 010-7654321\\tab Bellen alvorens naar dit nummer te faxen");
        expected.push_back("\\par   E-mail\\tab j@example.com");
        expected.push_back("\\par \\pard\\tx2556\\plain\\f3\\fs24\\cf0 " + std::string(116, '-'));
        expected.push_back("\\par }");
        EXPECT_EQ(lines, expected);
    }
}

} // namespace
