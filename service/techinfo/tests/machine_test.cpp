// The sections over this machine's own facts, and the Linux provider's readers.
#include <clocale>
#include <fstream>
#include <sstream>

#include "service/infomemory.hpp"
#include "service/infomm.hpp"
#include "service/infowindows.hpp"
#include "service/techfacts.hpp"
#include "service/techinfo.hpp"
#include "support.hpp"

using namespace svc;

namespace {

// Runs the sections on this machine's own facts: the base fixture is set up as usual, after which
// the replacement facts are taken away.
class MachineTest : public techtest::TechInfoTest {
protected:
    void SetUp() override
    {
        TechInfoTest::SetUp();
        // This must follow the base SetUp, so that nothing put in place there overrides the null.
        SetSystemFacts(nullptr);
    }
};

TEST_F(MachineTest, TheFiveSectionsCollectHereAndWriteRichTextFragments)
{
    TMemoryInfo memory;
    TJoystickInfo joysticks;
    TSoundCardInfo sound;
    TWindowsInfo windows;
    TRegionalInfo regional;
    // Going through base pointers lets one loop drive five different classes. What is asserted is
    // what holds on whatever machine runs this: no exception, at least one line, and \par at the
    // start of a line.
    for (TTechInfo* section : std::initializer_list<TTechInfo*>{&memory, &joysticks, &sound, &windows, &regional}) {
        ASSERT_NO_THROW(section->CollectInfo(nullptr)) << section->SectionId();
        const auto& lines = section->GetInfoText();
        ASSERT_FALSE(lines.empty()) << section->SectionId();
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("\\par", 0), 0u) << section->SectionId() << ": " << line;
    }

    // The expected total is read from the kernel here, independently of the section. The loop
    // takes the first word of a line and skips the rest until the wanted label turns up.
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long kb = 0;
    while (in >> key && key != "MemTotal:")
        in.ignore(256, '\n');
    ASSERT_TRUE(in >> kb);
    // The kernel's figure is already in units of 1024 bytes, so it must appear unchanged, with a
    // decimal comma and two zeros.
    EXPECT_EQ(memory.GetInfoText().at(1), "\\par Totale fysieke geheugen:\\tab " + std::to_string(kb) + ",00  Kb");
    EXPECT_EQ(windows.BootType, "NT");
}

TEST_F(MachineTest, TheCLocaleGivesPlainNumberDateAndMoneyConventions)
{
    // With a null argument setlocale just reports the current locale. The answer is copied into a
    // string because a later call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    TRegionalInfo info;
    info.CollectInfo(nullptr);
    // The old locale is put back before the checks, so a failing one cannot leave the process in
    // the C locale.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(info.DecimalSymbol, ".");
    EXPECT_EQ(info.Decimals, 2);
    // The C locale defines no digit grouping, which shows up as 0.
    EXPECT_EQ(info.DigitsInGroup, 0);
    EXPECT_EQ(info.NegativeNumberExample, "-1.10");
    EXPECT_EQ(info.LeadingZeroExample, "0.1");
    EXPECT_EQ(info.MeasurementSystem, "Metric");
    // No money conventions: amounts are written as plain numbers.
    EXPECT_EQ(info.NegativeCurrencyExample, "-1.10");
    EXPECT_EQ(info.TimeFormat, "HH:mm:ss");
    EXPECT_EQ(info.TimeSeparator, ":");
    // This is the C locale's own date order, %m/%d/%y, written as a picture.
    EXPECT_EQ(info.ShortDateFormat, "MM/dd/yy");
    EXPECT_EQ(info.DateSeparator, "/");
    EXPECT_EQ(info.LongDateFormat, "ddd MMM d yyyy");
}

TEST(LinuxReaders, MeminfoInSixtyFourBits)
{
    // MemFree and MemAvailable differ on purpose: the available figure must come from the second.
    // The totals exceed 4 GB once turned into bytes, so they need 64 bits.
    const std::string text = "MemTotal:       16303428 kB\n"
                             "MemFree:          434560 kB\n"
                             "MemAvailable:    8151714 kB\n"
                             "SwapTotal:      8388604 kB\n"
                             "SwapFree:       4194302 kB\n"
                             "CommitLimit:    16540316 kB\n"
                             "Committed_AS:   20000000 kB\n";
    TMemoryFacts m;
    ASSERT_TRUE(ParseMeminfo(text, m));
    EXPECT_EQ(m.totalPhys, 16303428ull * 1024);
    EXPECT_EQ(m.availPhys, 8151714ull * 1024);
    // Available memory is exactly half the total, 8151714 of 16303428, which leaves 50% in use.
    EXPECT_EQ(m.load, 50u);
    EXPECT_EQ(m.totalPageFile, 8388604ull * 1024);
    EXPECT_EQ(m.availPageFile, 4194302ull * 1024);
    EXPECT_EQ(m.totalVirtual, 16540316ull * 1024);
    // 16540316 - 20000000 is negative; in unsigned arithmetic it would wrap to a huge number, so
    // the result is held at 0.
    EXPECT_EQ(m.availVirtual, 0u); // more committed than the limit

    // Parsing fails on empty text, on a total of zero, on a missing total and on a total that is
    // no number.
    for (const char* bad : {"", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", "MemAvailable: 5 kB\n", "MemTotal: x kB\n"})
        EXPECT_FALSE(ParseMeminfo(bad, m)) << bad;
}

TEST(LinuxReaders, KernelReleaseOsReleasePicturesAndCodePages)
{
    // A missing third part counts as 0, a fourth part and any suffix are ignored, and text without
    // a leading number is refused. The numbers in a refused row are not compared.
    const struct {
        const char* release;
        bool ok;
        std::uint32_t major, minor, build;
    } releases[] = {{"6.1.0-18-amd64", true, 6, 1, 0},
                    {"5.15.153.1-microsoft-standard-WSL2", true, 5, 15, 153},
                    {"4.10", true, 4, 10, 0},
                    {"linux", false, 0, 0, 0}};
    for (const auto& r : releases) {
        TOsVersionFacts v;
        ASSERT_EQ(ParseKernelRelease(r.release, v), r.ok) << r.release;
        if (r.ok) {
            EXPECT_EQ((std::vector<std::uint32_t>{v.major, v.minor, v.build}),
                      (std::vector<std::uint32_t>{r.major, r.minor, r.build}))
                << r.release;
        }
    }
    // PRETTY_NAME also contains NAME= and comes first, so the key has to match from the start of
    // the line; otherwise the 12 would show up here. Quotes are dropped, and the next check shows
    // they are optional.
    EXPECT_EQ(OsReleaseName("PRETTY_NAME=\"Debian GNU/Linux 12\"\nNAME=\"Debian GNU/Linux\"\nID=debian\n"),
              "Debian GNU/Linux");
    EXPECT_EQ(OsReleaseName("NAME=Fedora\n"), "Fedora");
    EXPECT_EQ(OsReleaseName("ID=x\n"), "");

    // A code without a picture, such as %Z, disappears together with the space before it. %T and
    // %F stand for a whole time and date, and both %e and %-d give a day without a leading zero.
    const struct {
        const char *strftime, *picture;
    } pictures[] = {{"%d-%m-%y", "dd-MM-yy"},
                    {"%m/%d/%Y", "MM/dd/yyyy"},
                    {"%H:%M:%S", "HH:mm:ss"},
                    {"%I:%M:%S %p", "hh:mm:ss tt"},
                    {"%A %e %B %Y", "dddd d MMMM yyyy"},
                    {"%T %Z", "HH:mm:ss"},
                    {"%-d.%-m.%Y", "d.M.yyyy"},
                    {"%F", "yyyy-MM-dd"}};
    for (const auto& p : pictures)
        EXPECT_EQ(PictureFromStrftime(p.strftime), p.picture) << p.strftime;

    // UTF-8 is recognised with or without hyphen and in either case. The ISO-8859 rows follow
    // 28590 plus the part number, so part 15 gives 28605, and an unknown name gives 0.
    const struct {
        const char* charset;
        int page;
    } pages[] = {{"UTF-8", 65001},      {"utf8", 65001},        {"ANSI_X3.4-1968", 20127},
                 {"ISO-8859-1", 28591}, {"ISO-8859-15", 28605}, {"CP1252", 1252},
                 {"unknown", 0}};
    for (const auto& p : pages)
        EXPECT_EQ(CodePageOfCharset(p.charset), p.page) << p.charset;
}

} // namespace
