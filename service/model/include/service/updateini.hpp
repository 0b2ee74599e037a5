#pragma once
// The two files the service tool downloads and reads, read from their text alone (no
// windows, no registry): the update INI ("Update2.ini", one section per product and
// release) and the e-news reply ("Script.ini"). Whatever bytes arrive, reading them never
// fails unsafely: a value that cannot be read leaves its section out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/profile.hpp"

namespace svc {

// The groups of a version text as 32-bit numbers: "1.2" gives 1, 2, 0, 0 (at least four
// groups); letters after the last group's digits are dropped; nullopt for anything else,
// an empty group or a group beyond 32 bits.
std::optional<std::vector<std::uint32_t>> ParseVersionGroups(std::string_view version);
// True when the offered groups are higher, group by group (missing groups count as 0).
bool NewerVersionGroups(const std::vector<std::uint32_t>& offered, const std::vector<std::uint32_t>& installed);

// A size field ("UpdateSize", "UpgradeSize", in kB): an optional sign and digits after
// blanks; what follows the digits is ignored, no digits give 0; a number beyond
// kLargestSize stays at it.
std::int64_t ParseSizeField(std::string_view text);
inline constexpr std::int64_t kLargestSize = std::int64_t{1} << 62;
// The sum of two sizes, held within kLargestSize either way.
std::int64_t AddSizes(std::int64_t a, std::int64_t b);

// A release date "yyyymmdd" (or "yyyyddmm" when the middle pair is above 12) as numbers;
// nullopt when one of the three is not a number. The date itself may be impossible.
struct ReleaseDate {
    int year = 0, month = 0, day = 0;
};
std::optional<ReleaseDate> ParseReleaseDate(std::string_view text);

// One offer of a section: its version ("Upgrade" for the upgrade), release date (none for
// the upgrade), size in kB, information and download addresses, local file name and the
// SHA-256 digest the download must have.
struct UpdateOffer {
    std::string version;
    std::optional<ReleaseDate> date;
    std::int64_t sizeKB = 0;
    std::string infoUrl, downloadUrl, localFileName, sha256;
};

// The offers of one section for the installed version: none when the section holds no
// key, its version is not newer or an offer has no valid digest; nullopt when the section
// cannot be read (a version or the release date that is not one, a negative size), so it
// is skipped. `leftOut`, when given, is set when a newer offer was left out for want of a
// valid digest.
std::optional<std::vector<UpdateOffer>> ReadUpdateSection(const plat::ProfileText& ini, std::string_view section,
                                                          std::string_view installedVersion, bool* leftOut = nullptr);

// The keys ReadUpdateSection reads from a section: a file read for them keeps no others.
const std::vector<std::string>& UpdateSectionKeys();

// The e-news reply: true when [e-nieuws] "geslaagd" is a number other than 0.
bool ScriptReplySucceeded(const plat::ProfileText& reply);

} // namespace svc
