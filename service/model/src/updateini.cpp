// The downloaded update INI and e-news reply, read from their text. Standard library and
// platform layers only: the fuzz targets build this file on its own.
#include "service/updateini.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

#include "plat/sha256.hpp"

namespace svc {

namespace {

// Strips every character up to and including the space, so tabs, line ends and other control
// characters go too. The cast keeps bytes above 0x7F, negative where char is signed, from counting
// as blanks. The result is a view into the caller's text.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// A whole number in 32 bits, blanks around it allowed (as the tool's text-to-number
// conversion takes it).
std::optional<int> WholeNumber(std::string_view text)
{
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // The limit lies one past the largest int so that "-2147483648" gets through to the sign
        // step; the range check after it refuses a positive 2147483648. Stopping here also keeps a
        // long row of digits from overflowing the 64-bit value.
        if (value > std::int64_t{std::numeric_limits<int>::max()} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::string Value(const plat::ProfileText& ini, std::string_view section, std::string_view key)
{
    return ini.get_string(section, key, "");
}

} // namespace

bool NewerVersionGroups(const std::vector<std::uint32_t>& offered, const std::vector<std::uint32_t>& installed)
{
    std::vector<std::uint32_t> a = offered, b = installed;
    const std::size_t n = std::max(a.size(), b.size());
    a.resize(n, 0);
    b.resize(n, 0);
    return b < a;
}

std::optional<std::vector<std::uint32_t>> ParseVersionGroups(std::string_view version)
{
    std::vector<std::string_view> texts;
    std::size_t start = 0;
    // Runs one position past the end so that the last group is stored by the same branch. Even an
    // empty version then gives one entry, which the call of back() below needs.
    for (std::size_t i = 0; i <= version.size(); ++i)
        if (i == version.size() || version[i] == '.') {
            texts.push_back(version.substr(start, i - start));
            start = i + 1;
        }
    // Letters after the last group's digits are dropped.
    std::string_view& last = texts.back();
    while (!last.empty() && std::isalpha(static_cast<unsigned char>(last.back())))
        last.remove_suffix(1);
    std::vector<std::uint32_t> groups;
    for (std::string_view text : texts) {
        // Ten digits are enough for 4294967295 and cannot overflow the 64-bit value; a ten-digit
        // number above that fails the range check below. An empty group, as in "1..2", refuses the
        // whole version.
        if (text.empty() || text.size() > 10)
            return std::nullopt;
        std::uint64_t value = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        groups.push_back(static_cast<std::uint32_t>(value));
    }
    while (groups.size() < 4)
        groups.push_back(0);
    return groups;
}

// Never fails: reading stops at the first character that is no digit, so "12 KB" gives 12 and a
// text without digits gives 0. Sizes beyond kLargestSize are held at that limit, with the sign
// kept.
std::int64_t ParseSizeField(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Tested before the multiplication, so the value cannot pass the limit. With a limit of
        // 50, the digits "51" reach this point with value 5 and digit 1: (50 - 1) / 10 is 4, and 5
        // is more, so the limit is taken.
        if (value > (kLargestSize - (c - '0')) / 10) {
            value = kLargestSize;
            break;
        }
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::int64_t AddSizes(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // A sum can only overflow when both numbers have the same sign, so the sign of the first tells
    // which limit applies.
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0 ? kLargestSize : -kLargestSize;
    return sum > kLargestSize ? kLargestSize : sum < -kLargestSize ? -kLargestSize : sum;
}

std::optional<ReleaseDate> ParseReleaseDate(std::string_view text)
{
    const std::optional<int> year = WholeNumber(text.substr(0, 4));
    // Each length check comes before the next substr, which throws when its start lies past the
    // end of the text. Characters after the eighth are ignored.
    if (!year || text.size() < 6)
        return std::nullopt;
    const std::optional<int> month = WholeNumber(text.substr(4, 2));
    if (!month || text.size() < 8)
        return std::nullopt;
    const std::optional<int> day = WholeNumber(text.substr(6, 2));
    if (!day)
        return std::nullopt;
    ReleaseDate date{*year, *month, *day};
    // Accepts day and month in either order when the month shows it: "19971503" reads as month 15,
    // day 3 and becomes 15 March 1997.
    if (date.month > 12)
        std::swap(date.month, date.day);
    return date;
}

// An empty list means there is nothing newer, and no value means the section could not be read.
// Otherwise the list holds the update, the upgrade, both or neither, and leftOut tells whether one
// was dropped for its digest.
std::optional<std::vector<UpdateOffer>> ReadUpdateSection(const plat::ProfileText& ini, std::string_view section,
                                                          std::string_view installedVersion, bool* leftOut)
{
    // Cleared before the first return, so the caller's old value never survives; the real answer
    // is written only once the section has proved readable.
    if (leftOut)
        *leftOut = false;
    std::vector<UpdateOffer> offers;
    if (!ini.has_keys(section))
        return offers;
    const std::string offered = Value(ini, section, "ReleaseVersion");
    const auto offeredGroups = ParseVersionGroups(offered);
    const auto installedGroups = ParseVersionGroups(installedVersion);
    if (!offeredGroups || !installedGroups)
        return std::nullopt;
    // Returns before the date is read, so a faulty date in a section that offers nothing newer is
    // no error.
    if (!NewerVersionGroups(*offeredGroups, *installedGroups))
        return offers;
    const std::optional<ReleaseDate> date = ParseReleaseDate(Value(ini, section, "ReleaseDate"));
    if (!date)
        return std::nullopt;
    // An offer without a digest cannot be checked after its download: it is not offered.
    const std::string digest = Value(ini, section, "UpdateSha256");
    bool unchecked = false;
    // Comparing the digest with itself tests only whether it is usable; no download is involved
    // yet.
    if (plat::sha256_equal(digest, digest))
        offers.push_back({offered, date, ParseSizeField(Value(ini, section, "UpdateSize")),
                          Value(ini, section, "UpdateInfo"), Value(ini, section, "UpdateExe"), "setup.exe", digest});
    else
        unchecked = true;
    const std::string upgrade = Value(ini, section, "UpgradeExe");
    const std::string upgradeDigest = Value(ini, section, "UpgradeSha256");
    // A section without UpgradeExe simply has no upgrade, which does not count as left out.
    if (!upgrade.empty() && plat::sha256_equal(upgradeDigest, upgradeDigest))
        offers.push_back({"Upgrade", std::nullopt, ParseSizeField(Value(ini, section, "UpgradeSize")),
                          Value(ini, section, "UpgradeInfo"), upgrade, "demo.exe", upgradeDigest});
    else if (!upgrade.empty())
        unchecked = true;
    // A negative size is no size a download can have: the section is damaged.
    for (const UpdateOffer& o : offers)
        if (o.sizeKB < 0)
            return std::nullopt;
    if (leftOut)
        *leftOut = unchecked;
    return offers;
}

const std::vector<std::string>& UpdateSectionKeys()
{
    // Holds the ten keys that ReadUpdateSection looks up, built on the first call and kept until
    // the program ends.
    static const std::vector<std::string> keys = {
        "ReleaseVersion", "ReleaseDate", "UpdateSize",  "UpdateInfo",    "UpdateExe",
        "UpdateSha256",   "UpgradeExe",  "UpgradeSize", "UpgradeSha256", "UpgradeInfo",
    };
    return keys;
}

bool ScriptReplySucceeded(const plat::ProfileText& reply)
{
    // A reply without this key takes the default 0 and counts as failed.
    return reply.get_int("e-nieuws", "geslaagd", 0) != 0;
}

} // namespace svc
