#pragma once
// The rules of a series (a championship of one car class, or the adventure) applied by
// the menu between races: booking a race's result into the current series record of the
// player database (points and prize money by place, the player's money, nitro, damage and
// upgrade), the standings of the player's club and its four rivals, the rivals' upgrades
// along their clubs' upgrade paths, the stage advance, the end of the series with its
// high-score entry, the restart, and the status text shown before a race.
//
// Every operation works on the current player's current game (game type 1 a
// championship, 2 the adventure); any other game type is an assertion. Sums are checked
// 32-bit additions: a sum past the 32-bit range is an assertion, never a wrapped value.
#include <array>
#include <cstdint>
#include <string>

#include "menu/dbfiles.hpp"

namespace menu {

class TDatabaseModule;
class TScoresModule;
struct TRaceResults;

// The fields of the current series record that the rules work on.
struct TSeriesView {
    std::array<TClubStanding, 8>& Standings;
    std::array<std::int32_t, 5>& Rivals;
    std::int32_t& Club;
    std::int32_t& Stage;
    bool Championship; // else the adventure
    int CarType;       // the class driven
};

namespace SeriesRules {

// The current series record ("... is not available in quickrace" for a quick race).
TSeriesView Current(TDatabaseModule& db);

// a + b in 32 bits; past the range the assertion "Integer overflow".
std::int32_t CheckedAdd(std::int32_t a, std::int32_t b);

// A race with opponents: the player's place earns points and prize money, the race's
// money, time, nitro and damage are booked to the player's club (in a championship also
// the upgrade the game reported); each opponent's club earns the points of its place.
void ApplyRaceResult(TDatabaseModule& db, const TRaceResults& results);
// A chase: the race's money, nitro and damage; in a championship also 20 points for the
// player and, after a fresh seed, 20 for each opponent whose draw of 0..1 gives 1.
void ApplyChaseResult(TDatabaseModule& db, const TRaceResults& results);
// The places of the player's club and the four rivals by points, highest first; equal
// points keep the order player's club, rival 0 .. rival 3.
void UpdateStandings(TDatabaseModule& db);
// Each rival's car takes every upgrade whose path stage the series has reached (the
// championship's class, or the adventure's three classes).
void UpdateRivalUpgrades(TDatabaseModule& db);
// Books the current stage's result (the chase rule for a chase stage), then the
// standings and the rivals' upgrades.
void BookRace(TDatabaseModule& db, const TRaceResults& results);

// The next stage; false (nothing changed) after the last, when the flow mode becomes 2
// (the end of the series).
bool AdvanceStage(TDatabaseModule& db);
// The player's series entry for the high scores: the name cut to 8 characters, the
// points, place, total time and club of the player's standing, the date given.
TGameScore SeriesScore(TDatabaseModule& db, double date);
// Submits it to the series' table (a championship class without a table submits
// nothing); the table's answer, 0 when the entry did not make it.
int SubmitSeriesScore(TDatabaseModule& db, TScoresModule& scores, const TGameScore& entry);
// Resets the current series record.
void RestartSeries(TDatabaseModule& db);

// The status text before a race: the last stage names the player's club, the others give
// the club's status text and the number of stages left. `stageCount` is the series'
// number of stages.
std::string StatusText(TDatabaseModule& db, int stageCount);
// The number of stages of the current series.
int StageCount(TDatabaseModule& db);

} // namespace SeriesRules
} // namespace menu
