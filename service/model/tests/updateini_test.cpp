// The downloaded update INI and e-news reply read from damaged and hostile texts: what a
// section offers, what is skipped, and that sizes stay within 64 bits.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "service/updateini.hpp"

namespace {

// Stands for a SHA-256 digest written as 64 hexadecimal digits. The case with 63 of them shows
// that the length is checked.
const std::string kDigest(64, 'a');

// A section offering version 2.0 of "Velorne Racer" with the given lines after it.
std::string Section(const std::string& lines)
{
    return "[Velorne Racer]\r\nReleaseVersion=2.0\r\nUpdateExe=https://example.com/s.exe\r\n" + lines;
}

// Three outcomes are told apart. A malformed version, date or negative size makes the whole
// section unreadable and gives no list. A section without a usable offer gives an empty list.
// Otherwise there is one entry for the update and, with its own digest, one for the upgrade.
TEST(UpdateIni, CorruptSectionsAreSkippedOrReadWithinBounds)
{
    // Dates are written year, day, month: 20261305 is 13 May 2026. They are split but not checked
    // against the calendar, so 20269913 is read as day 99 of month 13. Sizes are held at the
    // largest value when they do not fit, a missing size or "-0" gives 0, and "12 kB" gives 12.
    struct {
        const char* what;
        std::string text;
        bool readable;                   // false: the section is skipped
        std::vector<std::int64_t> sizes; // the sizes of the offers
        std::vector<std::string> dates;  // "y-m-d" of each, "-" for none
    } cases[] = {
        {"a whole section",
         Section("UpdateSize=120\r\nUpdateSha256=" + kDigest + "\r\nReleaseDate=20261305\r\n"),
         true,
         {120},
         {"2026-5-13"}},
        {"cut inside a key (a line that is no key)", "[Velorne Racer]\r\nReleaseVer", true, {}, {}},
        {"cut inside the header", "[Velorne Ra", true, {}, {}},
        {"cut inside the date", Section("UpdateSha256=" + kDigest + "\r\nReleaseDate=2026"), false, {}, {}},
        {"a date of letters", Section("UpdateSha256=" + kDigest + "\r\nReleaseDate=abcd0101\r\n"), false, {}, {}},
        {"an impossible date",
         Section("UpdateSha256=" + kDigest + "\r\nReleaseDate=20269913\r\n"),
         true,
         {0},
         {"2026-13-99"}},
        {"a version group of 11 digits", "[Velorne Racer]\r\nReleaseVersion=1.12345678901\r\n", false, {}, {}},
        {"a version group beyond 32 bits", "[Velorne Racer]\r\nReleaseVersion=4294967296\r\n", false, {}, {}},
        {"an empty version group", "[Velorne Racer]\r\nReleaseVersion=2..1\r\n", false, {}, {}},
        {"a size beyond 64 bits",
         Section("UpdateSize=99999999999999999999999\r\nUpdateSha256=" + kDigest + "\r\nReleaseDate=20260101\r\n"),
         true,
         {svc::kLargestSize},
         {"2026-1-1"}},
        {"a size of 3 GB in bytes",
         Section("UpdateSize=3221225472\r\nUpdateSha256=" + kDigest + "\r\nReleaseDate=20260101\r\n"),
         true,
         {3221225472},
         {"2026-1-1"}},
        {"a negative size",
         Section("UpdateSize=-5\r\nUpdateSha256=" + kDigest + "\r\nReleaseDate=20260101\r\n"),
         false,
         {},
         {}},
        {"a negative upgrade size",
         Section("UpdateSize=5\r\nUpdateSha256=" + kDigest +
                 "\r\nReleaseDate=20260101\r\nUpgradeExe=u\r\nUpgradeSize=-1\r\nUpgradeSha256=" + kDigest + "\r\n"),
         false,
         {},
         {}},
        {"a size with a unit, a size of minus zero",
         Section("UpdateSize=-0\r\nUpdateSha256=" + kDigest +
                 "\r\nReleaseDate=20260101\r\nUpgradeExe=u\r\n"
                 "UpgradeSize=12 kB\r\nUpgradeSha256=" +
                 kDigest + "\r\n"),
         true,
         {0, 12},
         {"2026-1-1", "-"}},
        {"a digest one short",
         Section("UpdateSha256=" + kDigest.substr(1) + "\r\nReleaseDate=20260101\r\n"),
         true,
         {},
         {}},
        {"an upgrade without its digest",
         Section("UpdateSha256=" + kDigest + "\r\nReleaseDate=20260101\r\nUpgradeExe=u\r\n"),
         true,
         {0},
         {"2026-1-1"}},
        {"bytes of every kind",
         std::string("[Velorne Racer]\r\n\0\xff\x01=\x80\r\nReleaseVersion=\0", 36),
         false,
         {},
         {}},
        {"no line ends", std::string(5000, '['), true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto offers = svc::ReadUpdateSection(plat::ProfileText(c.text), "Velorne Racer", "1.0.0");
        // This must stop the test on a mismatch, since the list is used below. For a section that
        // is rightly skipped there is nothing more to compare.
        ASSERT_EQ(offers.has_value(), c.readable);
        if (!offers)
            continue;
        std::vector<std::int64_t> sizes;
        std::vector<std::string> dates;
        for (const svc::UpdateOffer& o : *offers) {
            sizes.push_back(o.sizeKB);
            // The upgrade offer has no date of its own, so a dash keeps its place and the dates
            // line up with the sizes.
            dates.push_back(o.date ? std::to_string(o.date->year) + "-" + std::to_string(o.date->month) + "-" +
                                         std::to_string(o.date->day)
                                   : "-");
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(dates, c.dates);
    }
    // Sizes held at the largest add without overflowing.
    EXPECT_EQ(svc::AddSizes(svc::kLargestSize, svc::kLargestSize), svc::kLargestSize);
    // 3221225472 is more than 32 bits can hold as a signed number, so this sum shows that the
    // addition is done in 64 bits.
    EXPECT_EQ(svc::AddSizes(3221225472, 180), 3221225652);
}

// The reply counts as a success when the value is a number other than zero, even one beyond 32
// bits such as 99999999999999. Section and key are found without regard to case and with spaces
// around the equals sign. Letters, a cut text or an empty reply count as failure.
TEST(UpdateIni, TheENewsReplySucceedsOnlyWithANumberOtherThanZero)
{
    // The last text holds zero bytes, so its length of 23 is given. Without it the string would
    // end at the first zero and the case would repeat the empty one.
    struct {
        std::string text;
        bool succeeded;
    } cases[] = {
        {"[e-nieuws]\r\ngeslaagd=1\r\n", true},
        {"[E-NIEUWS]\r\nGESLAAGD = 1\r\n", true},
        {"[e-nieuws]\r\ngeslaagd=99999999999999\r\n", true},
        {"[e-nieuws]\r\ngeslaagd=0\r\n", false},
        {"[e-nieuws]\r\ngeslaagd=ja\r\n", false},
        {"[e-nieuws]\r\ngesl", false},
        {"[e-nieuw", false},
        {"", false},
        {std::string("\0\0[e-nieuws]\0geslaagd=1", 23), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(svc::ScriptReplySucceeded(plat::ProfileText(c.text)), c.succeeded) << c.text;
}

} // namespace
