// The series rules over the real modules in a copy of the generated Menu folder: booking a
// race, the standings, the rivals' upgrades, the stage advance, the high-score entry, the
// restart and the status text.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <string>

#include "desktop/format.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/gametypes.hpp"
#include "menu/languagetext.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlgameinterface.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdlscores.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/menumanager.hpp"
#include "menu/seriesrules.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace fs = std::filesystem;
namespace R = SeriesRules;

// Value for the database's game type; together with the one below it selects a series, while 0 is
// the quick race that has none.
constexpr int kChampionship = 1;
constexpr int kAdventure = 2;

// Fixture that gives each test its own scratch menu folder, manual clock and started manager.
// Tests set up a series with series(), call a rule on db(), then read the outcome through the view
// they already hold.
class SeriesRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes in before the manager starts, so whatever reads the time during start-up
        // already sees the manual one.
        plat::set_clock(&clock);
        menutest::copy_menu_data(dir.path());
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
        // Upgrade paths of the first class for the clubs 1 to 4: upgrade 1 from stage
        // value 3, 0, 1 and never; upgrades 2 and 3 late.
        const std::string ini = (dir.path() / "menu.ini").string();
        // Indexed by club in step with clubs below. The three numbers for upgrades 1 to 3 repeat
        // three times, so an adventure, which upgrades several classes, expects the same result in
        // each. A 9 is beyond any stage these tests use.
        const char* const paths[] = {"9,9,9,9,9,9,9,9,9", "3,9,9,3,9,9,3,9,9", "0,9,9,0,9,9,0,9,9", "1,2,3,1,2,3,1,2,3",
                                     "9,9,9,9,9,9,9,9,9"};
        const char* const clubs[] = {"CB_USA", "CB_JAPAN", "CB_RUSSIA", "CB_GERMANY", "CB_ENGLAND"};
        for (const char* section : {"CHUPGRADEPATH", "ADUPGRADEPATH"})
            for (int c = 0; c < 5; ++c)
                ASSERT_TRUE(plat::write_private_profile_string(section, clubs[c], paths[c], ini.c_str()));
        menutest::start_manager(manager);
        db().ResetDatabase();
        db().NewPlayer("Tester", 0, 0);
    }
    void TearDown() override
    {
        // The manager ends while the manual clock is still installed. The clock is then taken out
        // because it is a member of the fixture and dies with it.
        menutest::end_manager_quietly(manager);
        plat::set_clock(nullptr);
    }
    TDatabaseModule& db() { return *manager->DatabaseModule(); }
    std::string text(TLanguageText id) { return manager->TranslationModule()->Text(id); }
    // A series of the given type with the player's club 0 and the rivals 1 to 4.
    TSeriesView series(int gameType, int carType = CT_STANDARD)
    {
        db().GetGameType() = gameType;
        if (gameType == kChampionship) {
            // Chosen before the reset, because GetCurrentChampionship() must already return the
            // championship that is to be cleared and played.
            db().Block().Players[0].CurrentChampionship = carType;
            TDatabaseModule::ResetChampionship(db().GetCurrentChampionship());
        } else {
            TDatabaseModule::ResetAdventure(db().GetCurrentAdventure());
            // Set after the reset, so that the reset cannot replace the requested class.
            db().GetCurrentAdventure().CarType = carType;
        }
        // The view refers to the records in the database instead of holding a copy. Writes through
        // it set up the rules' input, and a view taken before a rule runs shows what the rule
        // changed.
        TSeriesView s = R::Current(db());
        s.Club = 0;
        s.Rivals = {1, 2, 3, 4, 0};
        return s;
    }

    // Members are destroyed in reverse order, so the manager goes before the clock and the folder
    // it works with. Keep it declared last.
    testsupport::ScratchDir dir;
    plat::ManualClock clock{1000};
    std::unique_ptr<TMenuManager> manager;
};

// Builds a finished race for the player. Each opponent is {club, place, track time}, and places
// count from 0 for the winner: {3, 2, 91000} is club 3 coming third in 91000.
TRaceResults result(int place, std::initializer_list<std::array<int, 3>> opponents)
{
    TRaceResults r;
    r.Finished = true;
    r.Position = place;
    r.TrackTime = 90000;
    r.Money = 300;
    r.TurboAmount = 40;
    r.Damage = 7;
    r.Upgrade = 2;
    for (const auto& o : opponents) {
        // The opponent count doubles as the next free slot, so it has to start at 0 in a fresh
        // TRaceResults.
        r.Racers[static_cast<std::size_t>(r.NrOpponents++)] = {o[0], o[1], o[2]};
    }
    return r;
}

TEST_F(SeriesRulesTest, ARaceBooksPointsAndPrizeMoneyByPlace)
{
    struct Case {
        // The money is the place's prize plus the 300 collected in the race: second place pays
        // 2500 + 300 = 2800. Places -1 and 5 lie outside the field and must pay like an unrewarded
        // place, with the collected money only.
        int game, place, points, money;
    } const cases[] = {
        {kChampionship, 0, 30, 5300}, {kChampionship, 1, 25, 2800}, {kChampionship, 2, 15, 1300},
        {kChampionship, 3, 0, 300},   {kChampionship, 4, 0, 300},   {kChampionship, -1, 0, 300},
        {kChampionship, 5, 0, 300},   {kAdventure, 0, 30, 5300},    {kAdventure, 3, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dsk::Format("game %d place %d", {c.game, c.place}));
        TSeriesView s = series(c.game);
        // Non-zero starting balances show that money is added and not overwritten: a win leaves
        // the player with 100 + 5300 = 5400, while club 3 stays at 50.
        s.Standings[0].Money = 100;
        s.Standings[3].Money = 50;
        R::ApplyRaceResult(db(), result(c.place, {{3, 2, 91000}, {1, 0, 88000}}));
        const TClubStanding& p = s.Standings[0];
        EXPECT_EQ(p.Points, c.points);
        EXPECT_EQ(p.Money, 100 + c.money);
        EXPECT_EQ(p.TotalTime, 90000);
        EXPECT_EQ(p.Turbo, 40);
        EXPECT_EQ(p.CarStates[CT_STANDARD].Damage, 7);
        // Only a championship takes the upgrade the game reported.
        EXPECT_EQ(p.CarStates[CT_STANDARD].Upgrade, c.game == kChampionship ? 2 : 0);
        // An opponent placed 2 earns 15 points and no money; the winner 30.
        EXPECT_EQ(s.Standings[3].Points, 15);
        EXPECT_EQ(s.Standings[3].Money, 50);
        EXPECT_EQ(s.Standings[3].TotalTime, 91000);
        EXPECT_EQ(s.Standings[1].Points, 30);
        EXPECT_EQ(s.Standings[1].Money, 0);
    }
}

TEST_F(SeriesRulesTest, AReportedUpgradeOutsideItsStagesIsKeptInRange)
{
    // Upgrades are limited to 0 to 3: -3 becomes 0, 3 stays as the upper bound, and 9 becomes 3.
    for (auto [reported, kept] : {std::pair{-3, 0}, std::pair{3, 3}, std::pair{9, 3}}) {
        TSeriesView s = series(kChampionship);
        TRaceResults r = result(0, {});
        r.Upgrade = reported;
        R::ApplyRaceResult(db(), r);
        EXPECT_EQ(s.Standings[0].CarStates[CT_STANDARD].Upgrade, kept) << reported;
    }
}

TEST_F(SeriesRulesTest, StandingsRankByPointsAndKeepTheOrderOfEqualPoints)
{
    struct Case {
        std::array<int, 5> points; // player, rivals 0..3
        // Ranks count from 0 for the leader. With points {20, 20, 30, 0, 0} rival 1 leads, then
        // the player comes before rival 0 on equal points because the player is listed first,
        // giving {1, 2, 0, 3, 4}.
        std::array<int, 5> ranks;
    } const cases[] = {
        {{10, 30, 20, 0, 5}, {2, 0, 1, 4, 3}},
        {{20, 20, 30, 0, 0}, {1, 2, 0, 3, 4}},
        {{0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}},
        {{5, 10, 10, 10, 10}, {4, 0, 1, 2, 3}},
    };
    for (int game : {kChampionship, kAdventure})
        for (const Case& c : cases) {
            TSeriesView s = series(game);
            for (int i = 0; i < 5; ++i)
                s.Standings[static_cast<std::size_t>(i)].Points = c.points[static_cast<std::size_t>(i)];
            R::UpdateStandings(db());
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(s.Standings[static_cast<std::size_t>(i)].Rank, c.ranks[static_cast<std::size_t>(i)])
                    << "game " << game << " club " << i;
        }
}

TEST_F(SeriesRulesTest, AChampionshipChaseGivesThePlayerTwentyAndEachOpponentTwentyHalfTheTime)
{
    std::array<int, 4> gains{};
    // Each rival's points are a random draw, so one run proves little. The clock moves on a second
    // after each run; with a standing clock the draws would repeat and a count could not settle
    // near half.
    for (int run = 0; run < 1000; ++run) {
        TSeriesView s = series(kChampionship);
        R::ApplyChaseResult(db(), result(0, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
        ASSERT_EQ(s.Standings[0].Points, 20);
        ASSERT_EQ(s.Standings[0].Money, 300);
        ASSERT_EQ(s.Standings[0].Turbo, 40);
        ASSERT_EQ(s.Standings[0].CarStates[CT_STANDARD].Damage, 7);
        // The result carries a track time of 90000, but a chase does not add it to the total.
        ASSERT_EQ(s.Standings[0].TotalTime, 0);
        for (int i = 0; i < 4; ++i) {
            const int points = s.Standings[static_cast<std::size_t>(i + 1)].Points;
            ASSERT_TRUE(points == 0 || points == 20) << points;
            gains[static_cast<std::size_t>(i)] += points == 20;
        }
        clock.advance_ms(1000); // the next seed
    }
    // The expected count is 500 with a standard deviation of about 16, so the limits of 400 and
    // 600 are more than six deviations away and only a skewed draw should miss them.
    for (int g : gains) {
        EXPECT_GE(g, 400);
        EXPECT_LE(g, 600);
    }
}

TEST_F(SeriesRulesTest, AnAdventureChaseBooksMoneyNitroAndDamageButNoPoints)
{
    // A class other than the default shows that damage is booked on the car the adventure is
    // driven with.
    TSeriesView s = series(kAdventure, CT_ATV);
    R::ApplyChaseResult(db(), result(0, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(s.Standings[0].Money, 300);
    EXPECT_EQ(s.Standings[0].Turbo, 40);
    EXPECT_EQ(s.Standings[0].CarStates[CT_ATV].Damage, 7);
    for (const TClubStanding& st : s.Standings)
        EXPECT_EQ(st.Points, 0);
}

TEST_F(SeriesRulesTest, RivalsUpgradeFromThePathStageOn)
{
    // Club 1: path value 3 for upgrade 1; club 2: 0; club 3: 1, 2, 3; club 4: never.
    struct Case {
        // Stage index, counted from 0, while the path values compare with the index plus one. Path
        // value 3 is therefore reached at index 2, and at index 7 the value 9 is still out of
        // reach. A single call from a fresh series grants every upgrade due: club 3 goes from 0 to
        // 3 at index 2.
        int stage;
        std::array<int, 4> upgrades; // clubs 1..4
    } const cases[] = {
        {0, {0, 1, 1, 0}},
        {1, {0, 1, 2, 0}},
        {2, {1, 1, 3, 0}},
        {7, {1, 1, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        TSeriesView ch = series(kChampionship, CT_STANDARD);
        ch.Stage = c.stage;
        R::UpdateRivalUpgrades(db());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ch.Standings[static_cast<std::size_t>(i + 1)].CarStates[CT_STANDARD].Upgrade,
                      c.upgrades[static_cast<std::size_t>(i)]);
            // A championship upgrades its own class only.
            EXPECT_EQ(ch.Standings[static_cast<std::size_t>(i + 1)].CarStates[CT_ATV].Upgrade, 0);
        }
        EXPECT_EQ(ch.Standings[0].CarStates[CT_STANDARD].Upgrade, 0) << "the player's club is no rival";

        // An adventure upgrades the rivals in all three classes checked here, unlike the
        // championship above.
        TSeriesView ad = series(kAdventure);
        ad.Stage = c.stage;
        R::UpdateRivalUpgrades(db());
        for (int i = 0; i < 4; ++i)
            for (int type : {CT_STANDARD, CT_ATV, CT_SPORT})
                EXPECT_EQ(
                    ad.Standings[static_cast<std::size_t>(i + 1)].CarStates[static_cast<std::size_t>(type)].Upgrade,
                    c.upgrades[static_cast<std::size_t>(i)]);
    }
}

TEST_F(SeriesRulesTest, BookingAChaseStageUsesTheChaseRule)
{
    // The sample series have a chase at stage index 2.
    TSeriesView s = series(kChampionship);
    s.Stage = 2;
    ASSERT_EQ(db().GetCurrentRaceType(), QR_CHASE);
    // Place 3 earns nothing in a normal race, so the 20 points can only come from the chase rule.
    R::BookRace(db(), result(3, {}));
    EXPECT_EQ(s.Standings[0].Points, 20);
    EXPECT_EQ(s.Standings[0].Money, 300);
    EXPECT_EQ(s.Standings[0].Rank, 0);

    TSeriesView n = series(kChampionship);
    ASSERT_EQ(db().GetCurrentRaceType(), QR_NORMAL);
    // BookRace also refreshes the ranks without a separate UpdateStandings call: club 2 wins 30
    // points and takes rank 0, and the player's 25 points give rank 1.
    R::BookRace(db(), result(1, {{2, 0, 80000}}));
    EXPECT_EQ(n.Standings[0].Points, 25);
    EXPECT_EQ(n.Standings[2].Rank, 0);
    EXPECT_EQ(n.Standings[0].Rank, 1);
}

TEST_F(SeriesRulesTest, TheLastStageEndsTheSeriesInsteadOfAdvancing)
{
    for (int game : {kChampionship, kAdventure}) {
        SCOPED_TRACE(game);
        TSeriesView s = series(game);
        // Starts from a known flow mode, so the change to 2 at the end of the series is visible.
        db().SetFlowMode(1);
        const int count = R::StageCount(db());
        ASSERT_GT(count, 1);
        // With a count of 4, three calls move the stage to 1, 2 and 3. The fourth returns false,
        // leaves the stage at 3 and switches the flow mode.
        for (int stage = 1; stage < count; ++stage) {
            EXPECT_TRUE(R::AdvanceStage(db()));
            EXPECT_EQ(s.Stage, stage);
            EXPECT_EQ(db().GetFlowMode(), 1);
        }
        EXPECT_FALSE(R::AdvanceStage(db()));
        EXPECT_EQ(s.Stage, count - 1);
        EXPECT_EQ(db().GetFlowMode(), 2);
    }
}

TEST_F(SeriesRulesTest, TheStatusTextCountsTheStagesLeft)
{
    TSeriesView s = series(kAdventure);
    s.Club = CB_GERMANY;
    const int count = R::StageCount(db());
    s.Stage = count - 1;
    EXPECT_EQ(R::StatusText(db(), count), dsk::Format(text(LT_MSG_ADSTATUS2), {text(LT_CB_GERMANY)}));
    // The number shown includes the stage about to be driven: count - (count - 3) = 3. On the last
    // stage above, a separate text without a number is used, with a different form of the club's
    // name.
    s.Stage = count - 3;
    EXPECT_EQ(R::StatusText(db(), count), dsk::Format(text(LT_MSG_ADSTATUS), {text(LT_TXT_CB_GERMANY), "3"}));
    // The sample texts read as English: the club's status first, the count second.
    EXPECT_NE(R::StatusText(db(), count).find("3"), std::string::npos);
    EXPECT_EQ(R::StatusText(db(), count).find(text(LT_TXT_CB_GERMANY)), 0u) << R::StatusText(db(), count);
}

TEST_F(SeriesRulesTest, SumsPastThe32BitRangeRaiseInsteadOfWrapping)
{
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    // A sum that lands exactly on the maximum is still valid; only going past it raises.
    EXPECT_EQ(R::CheckedAdd(max - 5, 5), max);
    EXPECT_EQ(R::CheckedAdd(-5, 5), 0);
    TSeriesView s = series(kChampionship);
    // The win adds 5000 + 300, which passes the maximum by 300. In the chase below there is no
    // prize, so the 300 alone must overflow from max - 100.
    s.Standings[0].Money = max - 5000;
    TRaceResults r = result(0, {});
    EXPECT_EQ(testsupport::raised_text<dsk::Exception>([&] { R::ApplyRaceResult(db(), r); }), "Integer overflow");
    s.Standings[0].Money = max - 100;
    EXPECT_EQ(testsupport::raised_text<dsk::Exception>([&] { R::ApplyChaseResult(db(), r); }), "Integer overflow");
    s.Standings[2].TotalTime = max;
    // Clears the player's balance so that the raise can only come from club 2, whose total time is
    // at the maximum before 5 is added.
    s.Standings[0].Money = 0;
    EXPECT_EQ(testsupport::raised_text<dsk::Exception>([&] {
                  R::ApplyRaceResult(db(), result(3, {{2, 1, 5}}));
              }),
              "Integer overflow");
}

TEST_F(SeriesRulesTest, TheSeriesEntryGoesToItsTableAndTheSeriesRestarts)
{
    struct Case {
        int game, carType;
        // Pointer to the table the entry must land in. A championship selects it by car class,
        // whereas an adventure has one table of its own whatever the class.
        TScoreTable TScoresBlock::*table;
    } const cases[] = {
        {kChampionship, CT_STANDARD, &TScoresBlock::Standard},
        {kChampionship, CT_ATV, &TScoresBlock::ATV},
        {kChampionship, CT_SPORT, &TScoresBlock::Sport},
        {kAdventure, CT_SPORT, &TScoresBlock::Adventure},
    };
    // Nine characters, of which a score entry keeps the first eight. It is set once before the
    // loop because restarting a series leaves the player's name alone.
    db().Block().Players[0].Name.Set("LongNameX");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game * 10 + c.carType);
        // Empties the effect of the previous case, so the entry found at the top comes from this
        // one.
        manager->ScoresModule()->ResetScores();
        TSeriesView s = series(c.game, c.carType);
        s.Club = CB_ITALY;
        s.Rivals = {1, 2, 3, 4, 0};
        s.Stage = 3;
        s.Standings[CB_ITALY].Points = 400;
        s.Standings[CB_ITALY].Rank = 0;
        s.Standings[CB_ITALY].TotalTime = 600000;
        const TGameScore entry = R::SeriesScore(db(), 123.5);
        EXPECT_EQ(entry.Name.Get(), "LongName");
        EXPECT_EQ(entry.Club, CB_ITALY);
        EXPECT_EQ(entry.Time, 600000);
        EXPECT_NE(R::SubmitSeriesScore(db(), *manager->ScoresModule(), entry), 0);
        const TScoreTable& t = manager->ScoresModule()->Block().*c.table;
        EXPECT_EQ(t[0].Name.Get(), "LongName");
        EXPECT_EQ(t[0].Points, 400);
        R::RestartSeries(db());
        // Read afresh after the restart, which puts the club and stage back to 0, clears the
        // points and refills the turbo to 100.
        const TSeriesView after = R::Current(db());
        EXPECT_EQ(after.Club, 0);
        EXPECT_EQ(after.Stage, 0);
        EXPECT_EQ(after.Standings[CB_ITALY].Points, 0);
        EXPECT_EQ(after.Standings[CB_ITALY].Turbo, 100);
    }
    // A class without a table takes no entry.
    series(kChampionship, CT_DOWNLOADED);
    EXPECT_EQ(R::SubmitSeriesScore(db(), *manager->ScoresModule(), R::SeriesScore(db(), 1)), 0);
}

TEST_F(SeriesRulesTest, AQuickRaceHasNoSeries)
{
    // Without a series there are no standings to work on, so the rule raises instead of touching a
    // championship or adventure that is not being played.
    db().GetGameType() = 0;
    EXPECT_EQ(testsupport::raised_text<dsk::Exception>([&] { R::UpdateStandings(db()); }),
              "The series rules are not available in quickrace");
}

} // namespace
