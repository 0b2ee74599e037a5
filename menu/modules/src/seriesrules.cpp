/*
 * Applies the rules of a championship or adventure to the series record in the database. Current
 * wraps either kind of record in one view, and the other functions read and change the record
 * through it. BookRace is the entry after a race: it books points and money, then ranks the clubs,
 * then raises the rivals' upgrades. AdvanceStage and the score functions work on what that leaves
 * behind, so the race must be booked first.
 */
#include "menu/seriesrules.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "desktop/format.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/gametypes.hpp"
#include "menu/languagetext.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlgameinterface.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdlscores.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/mdlwizard.hpp"
#include "menu/menumanager.hpp"

namespace menu::SeriesRules {
namespace {

// These match the game type values 1 and 2 that the wizard module uses for the same two series.
constexpr int kSeriesChampionship = 1;
constexpr int kSeriesAdventure = 2;
constexpr int kChasePoints = 20;

// The view is const but refers to the record's own standings, so a write through the returned
// reference changes the record.
TClubStanding& standing(const TSeriesView& s, int club)
{
    dsk::Assert(club >= 0 && club < 8, dsk::Format("%d is no club", {club}));
    return s.Standings[static_cast<std::size_t>(club)];
}

TCarState& car_state(const TSeriesView& s, int club)
{
    dsk::Assert(s.CarType >= 0 && s.CarType < 4, dsk::Format("%d is no car type", {s.CarType}));
    return standing(s, club).CarStates[static_cast<std::size_t>(s.CarType)];
}

const TClubInfoModule& series_clubs(const TDatabaseModule& db)
{
    TMenuManager* m = MenuManagerOf(db);
    dsk::Assert(m && m->ClubInfoModule(), "The series rules need the club catalogue");
    return *m->ClubInfoModule();
}

std::string series_text(const TDatabaseModule& db, int id)
{
    TMenuManager* m = MenuManagerOf(db);
    // Without a translation module the text's name is returned, so a status line can still be
    // built.
    if (m && m->TranslationModule())
        return m->TranslationModule()->Text(static_cast<TLanguageText>(id));
    return std::string(LanguageTextName(static_cast<TLanguageText>(id)));
}

// A format with its text arguments; a format that does not take them shows as it stands.
std::string series_format(const std::string& format, std::initializer_list<dsk::FormatArg> args)
{
    try {
        return dsk::Format(format, args);
    } catch (const dsk::Exception&) {
        return format;
    }
}

// The clubs' name and status texts in club order.
constexpr std::array<TLanguageText, 8> kClubNameTexts = {LT_CB_USA,     LT_CB_JAPAN,  LT_CB_RUSSIA, LT_CB_GERMANY,
                                                         LT_CB_ENGLAND, LT_CB_FRANCE, LT_CB_ITALY,  LT_CB_HOLLAND};
constexpr std::array<TLanguageText, 8> kClubStatusTexts = {LT_TXT_CB_USA,     LT_TXT_CB_JAPAN,   LT_TXT_CB_RUSSIA,
                                                           LT_TXT_CB_GERMANY, LT_TXT_CB_ENGLAND, LT_TXT_CB_FRANCE,
                                                           LT_TXT_CB_ITALY,   LT_TXT_CB_HOLLAND};

// The upgrade stage the game reported, kept in the record's range (0 to 3).
std::int32_t reported_upgrade(int upgrade)
{
    // A reported 5 becomes 3 and -1 becomes 0.
    return std::clamp(upgrade, 0, 3);
}

} // namespace

TSeriesView Current(TDatabaseModule& db)
{
    switch (db.GetGameType()) {
    case kSeriesChampionship: {
        TChampionshipRecord& c = db.GetCurrentChampionship();
        // The championship takes its car type from the database, while the adventure record below
        // carries its own.
        return {c.Standings, c.Rivals, c.Club, c.Stage, true, db.GetCurrentCarType()};
    }
    case kSeriesAdventure: {
        TAdventureRecord& a = db.GetCurrentAdventure();
        return {a.Standings, a.Rivals, a.Club, a.Stage, false, a.CarType};
    }
    default:
        // A quick race has no standings to work on, so the functions that start from Current may
        // only be called during a series.
        throw dsk::EAssertionFailed("The series rules are not available in quickrace");
    }
}

std::int32_t CheckedAdd(std::int32_t a, std::int32_t b)
{
    std::int32_t sum = 0;
    // Signed overflow is undefined in C++, so the builtin reports it instead: 2147483647 plus 1
    // fails here, and the caller's total keeps its old value.
    dsk::Assert(!__builtin_add_overflow(a, b, &sum), "Integer overflow");
    return sum;
}

void ApplyRaceResult(TDatabaseModule& db, const TRaceResults& results)
{
    const TSeriesView s = Current(db);
    int points = 0, money = 0;
    // The reward depends on the finishing position alone; the money in the results is added to it
    // separately below.
    TDatabaseModule::GetRaceReward(results.Position, points, money);
    TClubStanding& player = standing(s, s.Club);
    player.Points = CheckedAdd(player.Points, points);
    player.Money = CheckedAdd(player.Money, money);
    player.Money = CheckedAdd(player.Money, results.Money);
    player.TotalTime = CheckedAdd(player.TotalTime, results.TrackTime);
    // Turbo and damage are states after the race, so they replace the old values, whereas points,
    // money and time add up.
    player.Turbo = results.TurboAmount;
    car_state(s, s.Club).Damage = results.Damage;
    // In an adventure the reported upgrade is ignored and the stored one stays.
    if (s.Championship)
        car_state(s, s.Club).Upgrade = reported_upgrade(results.Upgrade);
    // The opponent count is held to the size of Racers, so a count from the results cannot index
    // beyond the array. A negative count books no opponents.
    const int n = std::clamp(results.NrOpponents, 0, static_cast<int>(results.Racers.size()));
    for (int i = 0; i < n; ++i) {
        const TRacerResult& r = results.Racers[static_cast<std::size_t>(i)];
        // This overwrites the player's points and money, which are already booked. For opponents
        // only the points are used; their money is not tracked here.
        TDatabaseModule::GetRaceReward(r.Position, points, money);
        TClubStanding& other = standing(s, r.Country);
        other.Points = CheckedAdd(other.Points, points);
        other.TotalTime = CheckedAdd(other.TotalTime, r.Time);
    }
}

void ApplyChaseResult(TDatabaseModule& db, const TRaceResults& results)
{
    const TSeriesView s = Current(db);
    TClubStanding& player = standing(s, s.Club);
    player.Money = CheckedAdd(player.Money, results.Money);
    player.Turbo = results.TurboAmount;
    car_state(s, s.Club).Damage = results.Damage;
    // An adventure chase ends here: it changes money, turbo and damage but no club's points.
    if (!s.Championship)
        return;
    // The player gets a fixed 20 points whatever the position, and TotalTime is left alone.
    player.Points = CheckedAdd(player.Points, kChasePoints);
    // A fresh seed from the clock's seconds; its first number moves by only a few steps a
    // second, so the same opponent would win or lose its draw for an hour of play: it is
    // dropped, and the draws start from the second.
    GameMenuUtils::Randomize();
    GameMenuUtils::Random(2);
    const int n = std::clamp(results.NrOpponents, 0, static_cast<int>(results.Racers.size()));
    for (int i = 0; i < n; ++i) {
        // The club is looked up before the draw, so an invalid country fails whether or not the
        // opponent would score.
        TClubStanding& other = standing(s, results.Racers[static_cast<std::size_t>(i)].Country);
        if (GameMenuUtils::Random(2) == 1)
            other.Points = CheckedAdd(other.Points, kChasePoints);
    }
}

void UpdateStandings(TDatabaseModule& db)
{
    const TSeriesView s = Current(db);
    // The player stands first on purpose: the stable sort below keeps this order among equal
    // points, so the player wins ties.
    std::array<int, 5> clubs{s.Club, s.Rivals[0], s.Rivals[1], s.Rivals[2], s.Rivals[3]};
    // The returned reference is not used; the call only checks each club number, because the sort
    // indexes Standings unchecked.
    for (int c : clubs)
        standing(s, c);
    std::stable_sort(clubs.begin(), clubs.end(), [&](int a, int b) {
        return s.Standings[static_cast<std::size_t>(a)].Points > s.Standings[static_cast<std::size_t>(b)].Points;
    });
    // Rank counts from zero. With the player on 40 points and rivals on 50, 40, 10 and 0, the
    // first rival gets 0, the player 1 and the second rival 2. Clubs outside these five keep their
    // old rank.
    for (int i = 0; i < 5; ++i)
        s.Standings[static_cast<std::size_t>(clubs[static_cast<std::size_t>(i)])].Rank = i;
}

void UpdateRivalUpgrades(TDatabaseModule& db)
{
    const TSeriesView s = Current(db);
    const TClubInfoModule& clubs = series_clubs(db);
    std::vector<int> carTypes;
    // A championship is driven in one car type, so only that one is raised; in an adventure the
    // rivals advance in three types.
    if (s.Championship)
        carTypes = {s.CarType};
    else
        carTypes = {CT_STANDARD, CT_ATV, CT_SPORT};
    for (int i = 0; i < 4; ++i) {
        const int rival = s.Rivals[static_cast<std::size_t>(i)];
        // A rival slot holding the player's own club is passed over, so the player's upgrades are
        // not overwritten.
        if (rival == s.Club)
            continue;
        TClubStanding& st = standing(s, rival);
        const TClubInfo& info = clubs.GetClub(rival);
        for (int carType : carTypes) {
            dsk::Assert(carType >= 0 && carType < 4, dsk::Format("%d is no car type", {carType}));
            const auto& path = s.Championship ? info.ChampionshipPath[static_cast<std::size_t>(carType)]
                                              : info.AdventurePath[static_cast<std::size_t>(carType)];
            for (int j = 1; j <= 3; ++j) {
                // Path entries count stages from one and Stage from zero. With entries 2, 5 and 8
                // at Stage 4, the tests compare 1, 4 and 7 with 4, so upgrades 1 and 2 are set and
                // the loop stops before 3. The entries must ascend, as the first one still ahead
                // ends the search. If none is reached, the old upgrade stays.
                if (path[static_cast<std::size_t>(j)] - 1 > s.Stage)
                    break;
                st.CarStates[static_cast<std::size_t>(carType)].Upgrade = j;
            }
        }
    }
}

void BookRace(TDatabaseModule& db, const TRaceResults& results)
{
    if (db.GetCurrentRaceType() == QR_CHASE)
        ApplyChaseResult(db, results);
    else
        ApplyRaceResult(db, results);
    // Ranks are worked out from the points just booked. The upgrades after them use the present
    // Stage, so the stage must not be advanced before this function returns.
    UpdateStandings(db);
    UpdateRivalUpgrades(db);
}

bool AdvanceStage(TDatabaseModule& db)
{
    if (db.NextStage())
        return true;
    // Flow mode 2 makes the wizard's UpdateFlow switch to the winning pages of the series.
    db.SetFlowMode(2);
    return false;
}

TGameScore SeriesScore(TDatabaseModule& db, double date)
{
    const TSeriesView s = Current(db);
    const TClubStanding& player = standing(s, s.Club);
    TGameScore entry;
    entry.Name.Set(db.GetCurrentPlayerName());
    entry.Points = player.Points;
    // Rank is whatever UpdateStandings last stored, so the entry is built after the final race is
    // booked.
    entry.Place = player.Rank;
    entry.Time = player.TotalTime;
    entry.Club = s.Club;
    entry.Date = date;
    return entry;
}

int SubmitSeriesScore(TDatabaseModule& db, TScoresModule& scores, const TGameScore& entry)
{
    const TSeriesView s = Current(db);
    // Adventures share one score table, while championships have one for each of three car types.
    if (!s.Championship)
        return scores.SubmitAdventureScore(entry);
    switch (s.CarType) {
    case CT_STANDARD:
        return scores.SubmitStandardScore(entry);
    case CT_ATV:
        return scores.SubmitATVScore(entry);
    case CT_SPORT:
        return scores.SubmitSportScore(entry);
    default:
        // Another car type has no table: nothing is submitted and 0 is returned.
        return 0;
    }
}

void RestartSeries(TDatabaseModule& db)
{
    if (Current(db).Championship)
        db.RestartChampionship();
    else
        db.RestartAdventure();
}

int StageCount(TDatabaseModule& db)
{
    const TSeriesView s = Current(db);
    const TTrackInfoModule& tracks = TrackInfoOf(db);
    return s.Championship ? tracks.GetChampionshipCount(s.CarType) : tracks.GetAdventureCount();
}

std::string StatusText(TDatabaseModule& db, int stageCount)
{
    const TSeriesView s = Current(db);
    // The club indexes both text arrays below, so it is checked before either is used.
    dsk::Assert(s.Club >= 0 && s.Club < 8, dsk::Format("%d is no club", {s.Club}));
    // The current stage is included: of 10 stages, Stage 7 leaves 3 and Stage 9 leaves 1. Below 2
    // the last-stage text is used, which takes the club's name and no number.
    const int remaining = stageCount - s.Stage;
    if (remaining < 2)
        return series_format(series_text(db, LT_MSG_ADSTATUS2),
                             {series_text(db, kClubNameTexts[static_cast<std::size_t>(s.Club)])});
    return series_format(
        series_text(db, LT_MSG_ADSTATUS),
        {series_text(db, kClubStatusTexts[static_cast<std::size_t>(s.Club)]), std::to_string(remaining)});
}

} // namespace menu::SeriesRules
