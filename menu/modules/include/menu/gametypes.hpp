/*
 * Each enumeration is paired with a constexpr array whose entry at index v spells the enumerator
 * of value v, so the position of a name found in the array is the enumerator's value.
 */
#pragma once
// The menu's enumerations whose value names also name them in INI files, with their
// names in value order.
#include <array>
#include <optional>
#include <string_view>

namespace menu {

// Values count from 0 without gaps; inserting one in the middle renumbers those after it, so its
// name must go in at the same position.
enum TRaceType : int { QR_TRACK, QR_DUEL, QR_TIMETRIAL, QR_SUDDENDEATH, QR_NORMAL, QR_CHASE };
enum TCarType : int { CT_STANDARD, CT_ATV, CT_SPORT, CT_DOWNLOADED };
enum TRaceRegion : int { TC_WESTEUROPE, TC_MIDDLEEUROPE, TC_SOUTHEUROPE, TC_DOWNLOADED };
enum TClubs : int { CB_USA, CB_JAPAN, CB_RUSSIA, CB_GERMANY, CB_ENGLAND, CB_FRANCE, CB_ITALY, CB_HOLLAND };
// With US_NONE at 0, a stage's number equals its value: US_STAGE2 is 2.
enum TUpgradeType : int { US_NONE, US_STAGE1, US_STAGE2, US_STAGE3 };

inline constexpr std::array<std::string_view, 6> kRaceTypeNames = {"QR_TRACK",       "QR_DUEL",   "QR_TIMETRIAL",
                                                                   "QR_SUDDENDEATH", "QR_NORMAL", "QR_CHASE"};
inline constexpr std::array<std::string_view, 4> kCarTypeNames = {"CT_STANDARD", "CT_ATV", "CT_SPORT", "CT_DOWNLOADED"};
inline constexpr std::array<std::string_view, 4> kRaceRegionNames = {"TC_WESTEUROPE", "TC_MIDDLEEUROPE",
                                                                     "TC_SOUTHEUROPE", "TC_DOWNLOADED"};
// The written size must follow TClubs: a missing name would still compile and leave an empty last
// entry, while a ninth would not compile.
inline constexpr std::array<std::string_view, 8> kClubNames = {"CB_USA",     "CB_JAPAN",  "CB_RUSSIA", "CB_GERMANY",
                                                               "CB_ENGLAND", "CB_FRANCE", "CB_ITALY",  "CB_HOLLAND"};
inline constexpr std::array<std::string_view, 4> kUpgradeTypeNames = {"US_NONE", "US_STAGE1", "US_STAGE2", "US_STAGE3"};

} // namespace menu
