// The championship's and the adventure's screens on the real modules in a copy of the
// generated Menu folder (with the game's GAME.INI beside it), headless: the flows the
// choices lead into, what the screens show (texts, tables, pictures on the screen), the
// booking of a race, the stage advance, the end of a series and the restart. Modal
// dialogs are driven from the application's idle hook, one step per pass.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/finalize.hpp"
#include "desktop/format.hpp"
#include "menu/datamodule.hpp"
#include "menu/dialogs.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/mainwindow.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdlscores.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/mdlwizard.hpp"
#include "menu/moviescreens.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/seriesrules.hpp"
#include "menu/seriesscreens.hpp"
#include "menu/soundcalls.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "plat/profile.hpp"
#include "plat/window.hpp"
#include "screenflow.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;
namespace fs = std::filesystem;

// Values for the database's game type. The series helper also branches on them: kChampionship
// fills the record of one class, and a different value fills the adventure's record.
constexpr int kChampionship = 1, kAdventure = 2;

// Fixture shared by the tests below. Its helpers put the current series and the race result
// straight into the live modules, so a test can open a screen in the middle of a flow without
// playing up to it. Call series before race_result: the screens read the imported result against
// the series that is current when they are shown.
class Series : public menutest::ScreenFlow {
public:
    // GoogleTest runs this once, before the first test of the suite, so the tests share the
    // started menu. Each test therefore has to set the series, stage and result it relies on, not
    // count on what an earlier one left.
    static void SetUpTestSuite() { StartMenu(true); }
    // The score module outlives a single test, and races and finished series enter scores in it.
    // Resetting it here keeps one test's entries from deciding another's.
    void PreparePlayer() override { GlobalMenuManager->ScoresModule()->ResetScores(); }
    static std::string club_name(int c)
    {
        std::string s;
        GlobalMenuManager->ClubInfoModule()->GetClubName(c, s);
        return s;
    }

    // A series of the game type at the stage, for the club, against the clubs 1, 3, 5, 7
    // (the club 0 unless told).
    static void series(int game, int carType, int stage, int club = 0)
    {
        // The game type goes first because the rules and screens use it to tell which series is
        // the current one. Callers that afterwards use SeriesRules::Current or StageCount depend
        // on it.
        db().GetGameType() = game;
        if (game == kChampionship) {
            // The class has to be chosen before the reference is taken: GetCurrentChampionship
            // returns the record of the class set here. The other way round, the reset and the
            // values below would land in the record of the class chosen before.
            db().Block().Players[0].CurrentChampionship = carType;
            TChampionshipRecord& c = db().GetCurrentChampionship();
            TDatabaseModule::ResetChampionship(c);
            // Marks the series as running. This and the fields below have to follow the reset,
            // which would otherwise wipe them and leave a new series that leads into the club
            // choice.
            c.NewSeries = 0;
            c.Club = club;
            c.Stage = stage;
            c.Rivals = {1, 3, 5, 7, 0};
        } else {
            TAdventureRecord& a = db().GetCurrentAdventure();
            TDatabaseModule::ResetAdventure(a);
            a.NewSeries = 0;
            a.Club = club;
            a.Stage = stage;
            a.CarType = carType;
            // The class driven must also be an open one, so the two are set together. The array
            // has four entries, so carType must be 0 to 3. A championship needs neither field, as
            // its class is chosen by the record itself.
            a.CarTypeOpen[static_cast<std::size_t>(carType)] = 1;
            a.Rivals = {1, 3, 5, 7, 0};
        }
    }

    // A result in GAME.INI, imported: the player's place and time, the opponents as
    // (club, place).
    static void race_result(int place, int trackTime, std::vector<std::pair<int, int>> opponents, int money = 0)
    {
        // Places count from 0, so place 0 is the winner, and times are in milliseconds: 100000
        // appears on the result table as 01:40:00.
        const std::string f = gameIni().string();
        // ASSERT_TRUE returns from this lambda alone. A failed write marks the test as failed, but
        // the remaining keys are still written and the import still runs.
        auto put = [&](const char* s, const std::string& k, const std::string& v) {
            ASSERT_TRUE(plat::write_private_profile_string(s, k.c_str(), v.c_str(), f.c_str()));
        };
        put("PLAYER", "finished", "1");
        put("PLAYER", "Position", std::to_string(place));
        put("PLAYER", "TrackTime", std::to_string(trackTime));
        put("PLAYER", "lapcount", "1");
        // The race has a single lap, so the lap time equals the track time and a fast race is a
        // fast lap as well.
        put("PLAYER", "lap_1_time", std::to_string(trackTime));
        put("PLAYER", "Money", std::to_string(money));
        // Entries of an earlier, longer result are not removed from the file, so the count has to
        // be written anew with each result.
        put("OPTIONS", "NrOpponents", std::to_string(opponents.size()));
        // An opponent is spread over two keys: the number i holds place and time, COUNTRY with two
        // digits holds the club. Times grow by one second with the position in the list, not with
        // the place. With a track time of 100000, a second entry {3, 0} is stored under "1" with
        // place 0 and time 102000, and under "COUNTRY01" with club 3. A winner can thus have a
        // longer time than the player, which shows whether a table is ordered by place or by time.
        for (std::size_t i = 0; i < opponents.size(); ++i) {
            put("RACERS", std::to_string(i),
                "3," + std::to_string(opponents[i].second) + "," + std::to_string(trackTime + 1000 * (int(i) + 1)));
            char key[16];
            std::snprintf(key, sizeof key, "COUNTRY%02d", static_cast<int>(i));
            put("RACERS", key, std::to_string(opponents[i].first));
        }
        // The import reads the file, so it has to come after the last key is written.
        GlobalMenuManager->GameInterfaceModule()->ImportResults();
    }

    // The texts of a table's row, "|"-joined over the given slots.
    static std::string row(const TCtrlScore& t, int r, std::initializer_list<int> slots)
    {
        // The bar is added once some text has been collected, giving "Tester|55" for name and
        // score. If the first caption is empty, no bar stands before the second.
        std::string s;
        for (int slot : slots)
            s += (s.empty() ? "" : "|") + t.ValueLabel(r, slot)->Caption();
        return s;
    }
};

// Two classes in different states are taken through the same screen. The running one must lead on
// to the status screen, the other to the club choice of a new series.
TEST_F(Series, TheClassChoiceLeadsIntoANewOrTheRunningChampionship)
{
    db().GetGameType() = kChampionship;
    // Set directly on the class's own record, since the class becomes the current one through the
    // click further down.
    db().Block().Players[0].Championships[CT_ATV].NewSeries = 0;
    show(FS_CHNEW, 1);
    auto* type = shown<TFrmCHSelectType>();
    EXPECT_EQ(type->TxtContent->Caption(), text(LT_MSG_CHAMPIONSHIP));
    // Radio buttons are numbered from 1 and the values they set from 0: BtnRadio2 gives class 1,
    // CT_ATV, and BtnRadio4 on the club screen gives club 3, CB_GERMANY.
    click(type, "BtnRadio2");
    EXPECT_EQ(db().Block().Players[0].CurrentChampionship, CT_ATV);
    EXPECT_EQ(type->TxtInfo->Caption(), text(LT_INF_CC_ATV));
    click(type, "BtnNext");
    EXPECT_EQ(matrix().GetState(), FS_CHSTANDARD);
    shown<TFrmCHShowStatus>();

    show(FS_CHSTANDARD, 1);
    click(shown<TFrmCHSelectType>(), "BtnRadio3");
    click(shown<TFrmCHSelectType>(), "BtnNext");
    EXPECT_EQ(matrix().GetState(), FS_CHNEW);
    auto* club = shown<TFrmCHSelectClub>();
    // The club text names the championship.
    EXPECT_EQ(club->TxtContent->Caption(), dsk::Format(text(LT_MSG_CLUB), {text(LT_GT_CHAMPIONSHIP)}));
    // The comparison above formats both sides the same way and would also hold if the placeholder
    // stayed unfilled. This one proves that the name really got into the text.
    EXPECT_NE(club->TxtContent->Caption().find("Championship"), std::string::npos);
    click(club, "BtnRadio4");
    EXPECT_EQ(db().GetCurrentChampionship().Club, CB_GERMANY);
    EXPECT_EQ(club->TxtInfo->Caption(), text(LT_INF_CB_GERMANY));
    EXPECT_EQ(club->BtnRadio[3]->Caption(), text(LT_CB_GERMANY));
    EXPECT_EQ(middle(club->ImgClub->Graphic()), file_middle("cbimgcO3"));
    EXPECT_EQ(middle(club->ImgDriver->Graphic()), file_middle("cbimgdo3"));
    // Next: the club's music, its welcome, then on.
    std::uint32_t welcome = 0;
    // Queued before the click on Next, because that click opens a modal dialog and does not return
    // until the dialog is answered. The picture is read inside the step, while the dialog still
    // exists, and compared afterwards.
    steps.push_back([&] {
        auto* r = dynamic_cast<TFrmRequester*>(active());
        ASSERT_NE(r, nullptr);
        welcome = middle(r->BgndImage->Graphic());
        click(r, "BtnOk");
    });
    // Drops the sounds of the screens visited so far, so that the first recorded entry below is
    // the one started by Next.
    sound::Clear();
    // The space key ends the movie as soon as it is shown. The hook is static and must be cleared
    // after the click, or it would act on movies of later tests too.
    FormIntro2::OnMovieShown = [](TfrmIntro2*) { gui::Application().InjectKey(plat::VK_SPACE, true); };
    click(club, "BtnNext");
    FormIntro2::OnMovieShown = nullptr;
    EXPECT_EQ(welcome, file_middle("Welc3"));
    ASSERT_FALSE(sound::Recorded().empty());
    EXPECT_EQ(sound::Recorded().front().what, "PlayMusic");
    EXPECT_EQ(sound::Recorded().front().value, SNDCB_GERMANY);

    // The adventure's club screen names the adventure.
    db().GetGameType() = kAdventure;
    show(FS_ADNEW, 1);
    EXPECT_EQ(shown<TFrmADSelectClub>()->TxtContent->Caption(),
              dsk::Format(text(LT_MSG_CLUB), {text(LT_GT_ADVENTURE)}));
}

TEST_F(Series, TheDifficultyScreenNamesTheClassAndGoesBackTwoScreens)
{
    series(kChampionship, CT_SPORT, 0);
    show(FS_CHNEW, 4);
    auto* d = shown<TFrmCHSelectDifficulty>();
    EXPECT_EQ(d->TxtContent->Caption(), dsk::Format(text(LT_MSG_CHDIFFICULTY), {text(LT_CC_ATV)}));
    click(d, "BtnRadio3");
    EXPECT_EQ(db().GetCurrentChampionship().Difficulty, 2);
    EXPECT_EQ(middle(d->ImgDifficulty->Graphic()), file_middle("dfimg2"));
    // The screen stands at index 4, and Previous must land on the club choice at index 2, passing
    // over index 3.
    click(d, "BtnPrevious");
    EXPECT_EQ(matrix().GetIndex(), 2);
    shown<TFrmCHSelectClub>();
}

TEST_F(Series, TheTrackScreenShowsTheStage)
{
    // An adventure's sport stage: its text, an empty line, the class.
    series(kAdventure, CT_STANDARD, 3);
    show(FS_ADSTANDARD, 2);
    auto* t = shown<TFrmADShowTrack>();
    const std::string sport = "\r\n\r\n" + text(LT_TXT_CC_SPORT);
    const std::string content = t->TxtContent->Caption();
    // Guards the subtractions below. With a shorter text the unsigned difference would wrap round
    // to a huge value and substr would throw instead of the test failing cleanly.
    ASSERT_GE(content.size(), sport.size());
    EXPECT_EQ(content.substr(content.size() - sport.size()), sport);
    EXPECT_EQ(content.substr(0, content.size() - sport.size()), text(LT_INF_TRACK07));
    EXPECT_EQ(middle(t->LandMarkImg->Graphic()), file_middle("LMark7"));
    EXPECT_EQ(middle(t->LogoImage->Graphic()), file_middle("CBLogo0"));
    // A championship's stage: the text alone.
    series(kChampionship, CT_ATV, 1, CB_ITALY);
    // The track screen is at index 3 in the championship's flow and at index 2 in the adventure's.
    show(FS_CHSTANDARD, 3);
    auto* c = shown<TFrmCHShowTrack>();
    EXPECT_EQ(c->TxtContent->Caption(), text(LT_INF_TRACK04));
    EXPECT_EQ(middle(c->LandMarkImg->Graphic()), file_middle("LMark4"));
    EXPECT_EQ(middle(c->LogoImage->Graphic()), file_middle("CBLogo6"));
    // Looks at the latest sound recorded: showing the track screen ends with the music of the
    // player's club.
    EXPECT_EQ(sound::Recorded().back().value, SNDCB_ITALY);
}

TEST_F(Series, TheAdventuresCarScreenUnlocksTheStagesClass)
{
    // A new adventure at an all-terrain stage: that class alone, one car.
    db().GetGameType() = kAdventure;
    // The record is filled by hand and not by the series helper, which would open a class itself
    // and hide whether the screen does. The reference is to the live record, so the screen's
    // changes can be read through it.
    TAdventureRecord& a = db().GetCurrentAdventure();
    TDatabaseModule::ResetAdventure(a);
    a.Club = CB_JAPAN;
    a.Stage = 1;
    show(FS_ADSTANDARD, 3);
    auto* car = shown<TFrmADSelectCar>();
    EXPECT_EQ(a.CarTypeOpen, (std::array<std::uint8_t, 4>{0, 1, 0, 0}));
    EXPECT_EQ(a.CarType, CT_ATV);
    EXPECT_EQ(car->Carousel()->GetCount(), 1);
    char name[16];
    // The precision pads the car number to two digits, so a car number 7 would give "car07a". The
    // same name is used for the carousel entry and for the picture file.
    std::snprintf(name, sizeof name, "car%.2da", GlobalMenuManager->ClubInfoModule()->GetClubCar(CB_JAPAN, CT_ATV));
    EXPECT_EQ(car->Carousel()->ShownName(1), name);
    EXPECT_EQ(middle(car->ImgCarCur->Graphic()), file_middle(name));
    EXPECT_EQ(car->TxtContent->Caption(), "Choose your car for the Adventure.");
    // A later stage of a class unlocked before leaves the class the player drives.
    a.CarTypeOpen = {1, 1, 0, 0};
    a.CarType = CT_ATV;
    a.Stage = 4; // a standard track
    show(FS_ADSTANDARD, 3);
    car = shown<TFrmADSelectCar>();
    EXPECT_EQ(a.CarType, CT_ATV);
    EXPECT_EQ(car->Carousel()->GetCount(), 2);
}

TEST_F(Series, TheStatusScreenShowsTheStandingsAndRestartAnsweredNoKeepsThem)
{
    series(kChampionship, CT_STANDARD, 3, CB_FRANCE);
    TChampionshipRecord& c = db().GetCurrentChampionship();
    // The rival gets more points than the player, so the ranking has to put club 3 first. The
    // player's row carries the player's name where a rival's has the club's.
    c.Standings[CB_FRANCE].Points = 55;
    c.Standings[3].Points = 80;
    c.Standings[CB_FRANCE].Money = 1234;
    show(FS_CHSTANDARD, 2);
    auto* s = shown<TFrmCHShowStatus>();
    // Stages count from 0, so at stage 3 three are done and the current one is still among those
    // left.
    const int left = SeriesRules::StageCount(db()) - 3;
    EXPECT_EQ(s->TxtContent->Caption(),
              dsk::Format(text(LT_MSG_ADSTATUS), {text(LT_TXT_CB_FRANCE), std::to_string(left)}));
    ASSERT_NE(s->Ranking(), nullptr);
    EXPECT_EQ(row(*s->Ranking(), 0, {CTT_NAME, CTT_SCORE}), club_name(3) + "|80");
    EXPECT_EQ(row(*s->Ranking(), 1, {CTT_NAME, CTT_SCORE}), "Tester|55");
    EXPECT_EQ(s->BtnRestart->Caption(), text(LT_RESTART));

    // A copy by value, because c refers to the live record and would change along with it if the
    // restart went through.
    const TChampionshipRecord before = c;
    std::string question;
    steps.push_back([&] {
        auto* r = dynamic_cast<TFrmRequester*>(active());
        ASSERT_NE(r, nullptr);
        question = r->TxtContent->Caption();
        click(r, "BtnCancel");
    });
    click(s, "BtnRestart");
    EXPECT_EQ(question, text(LT_MSG_RESTART));
    EXPECT_EQ(c.Stage, before.Stage);
    EXPECT_EQ(c.Club, before.Club);
    EXPECT_EQ(c.Rivals, before.Rivals);
    EXPECT_EQ(c.Standings[CB_FRANCE].Points, 55);
    EXPECT_EQ(c.Standings[CB_FRANCE].Money, 1234);
    EXPECT_EQ(matrix().GetState(), FS_CHSTANDARD);
    EXPECT_EQ(matrix().ShownWizard(), s);

    // The last stage: the last race's text.
    c.Stage = SeriesRules::StageCount(db()) - 1;
    // The shown screen was built from the earlier stage. Releasing it makes the next show build
    // one from the changed record; the old pointer must not be used after this and is fetched
    // again below.
    matrix().ReleaseWizard();
    show(FS_CHSTANDARD, 2);
    s = shown<TFrmCHShowStatus>();
    EXPECT_EQ(s->TxtContent->Caption(), dsk::Format(text(LT_MSG_ADSTATUS2), {text(LT_CB_FRANCE)}));

    // Yes: the series starts again at its intro movie, then its difficulty.
    steps.push_back([&] { click(active(), "BtnOk"); });
    FormIntro2::OnMovieShown = [](TfrmIntro2*) { gui::Application().InjectKey(plat::VK_SPACE, true); };
    click(s, "BtnRestart");
    // The way from the restart through the movie to the difficulty screen needs passes of the
    // message loop. The limit of three keeps a flow that never arrives from hanging the test; the
    // checks below then fail.
    for (int i = 0; i < 3 && !dynamic_cast<TFrmCHSelectDifficulty*>(matrix().ShownWizard()); ++i)
        gui::Application().ProcessMessages();
    FormIntro2::OnMovieShown = nullptr;
    EXPECT_EQ(matrix().GetState(), FS_CHNEW);
    shown<TFrmCHSelectDifficulty>();
    EXPECT_EQ(c.Stage, 0);
    EXPECT_EQ(c.Club, 0);
    EXPECT_TRUE(db().IsNewSeries());
    EXPECT_EQ(c.Standings[CB_FRANCE].Points, 0);
    // The status screen that started the restart must be gone as well, not just hidden behind the
    // new one.
    EXPECT_EQ(count_of("TFrmCHShowStatus"), 0);
}

TEST_F(Series, QuittingAResultScreenToTheStartLeadsToTheMainFlow)
{
    series(kChampionship, CT_STANDARD, 0);
    race_result(0, 100000, {{1, 1}});
    // The refusal is tried first: Cancel must leave the flow and the very same screen in place. OK
    // must then lead to the first screen of the main flow.
    for (auto [answer, state] : {std::pair{"BtnCancel", FS_CHQUALIFIED}, std::pair{"BtnOk", FS_DEFAULT}}) {
        show(FS_CHQUALIFIED, 0);
        auto* q = shown<TFrmCHResultQualified>();
        // The answer is copied into the step as a string of its own, since a structured binding
        // cannot be captured directly in C++17 and the step runs later, from the idle hook.
        steps.push_back([answer = std::string(answer)] {
            auto* d = dynamic_cast<TFrmReqQuit*>(active());
            ASSERT_NE(d, nullptr);
            click(d, answer);
        });
        q->Quit();
        // Gives the messages left by the quit a chance to run before the flow's state is checked.
        gui::Application().ProcessMessages();
        EXPECT_EQ(matrix().GetState(), state) << answer;
        if (state == FS_DEFAULT) {
            EXPECT_EQ(matrix().GetIndex(), 0);
            shown<TFrmMainWindow>();
            EXPECT_EQ(count_of("TFrmCHResultQualified"), 0);
        } else {
            EXPECT_EQ(matrix().ShownWizard(), q);
        }
        matrix().ReleaseWizard();
        gui::Application().ProcessMessages();
    }
}

TEST_F(Series, TheGarageStartsAtTheUpgradeAndSells)
{
    series(kAdventure, CT_SPORT, 2, CB_HOLLAND);
    TClubStanding& me = db().GetCurrentAdventure().Standings[CB_HOLLAND];
    // Enough for one upgrade at 15000: buying it must leave 5000, raise the upgrade from 0 to 1
    // and move the picture on from GPak1 to GPak2.
    me.Money = 20000;
    show(FS_ADSTANDARD, 4);
    auto* g = shown<TFrmADGarage>();
    EXPECT_EQ(g->Item(), 2);
    EXPECT_EQ(g->TxtContent->Caption(), text(LT_GRG_ASKREPAIR));
    EXPECT_EQ(middle(g->ImgCarCur->Graphic()), file_middle("GPak1"));
    EXPECT_EQ(g->lblUpgradeCost->Caption(), dsk::Format(text(LT_GRG_EURO), {15000}));
    EXPECT_EQ(g->TxtInfo->Caption(), dsk::Format(text(LT_GRG_UPGRADE1), {"15000", "20000"}));
    EXPECT_EQ(g->BtnBuy->Caption(), text(LT_GRG_KOPEN));
    click(g, "BtnBuy");
    EXPECT_EQ(me.CarStates[CT_SPORT].Upgrade, 1);
    EXPECT_EQ(me.Money, 5000);
    EXPECT_EQ(middle(g->ImgCarCur->Graphic()), file_middle("GPak2"));
    EXPECT_FALSE(g->BtnBuy->Enabled());
}

TEST_F(Series, TheQualifiedScreenNamesTheWinner)
{
    // Place is the player's, and the opponents are pairs of club and place. The winner is whoever
    // has place 0. In the first case that is club 5, so its name and picture ChaW5 are expected;
    // when the player has place 0, the picture is ChaW8.
    struct Case {
        int game, stage, place;
        std::vector<std::pair<int, int>> opponents;
        std::string content, picture;
    };
    const Case cases[] = {
        {kChampionship,
         0,
         1,
         {{1, 1}, {3, 2}, {5, 0}, {7, 3}},
         dsk::Format(text(LT_MSG_CH_QUALIFIED), {club_name(5)}),
         "ChaW5"},
        {kChampionship, 0, 0, {{1, 1}, {3, 2}, {5, 3}, {7, 4}}, text(LT_MSG_CH_YOUWON), "ChaW8"},
        {kChampionship, 2, 0, {}, text(LT_MSG_CH_YOUWON), "ChaW8"},
        {kAdventure, 1, 2, {{7, 0}, {3, 1}}, dsk::Format(text(LT_MSG_AD_QUALIFIED), {club_name(7)}), "ChaW7"},
        {kAdventure, 0, 0, {{7, 1}}, text(LT_MSG_AD_YOUWON), "ChaW8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        series(c.game, CT_STANDARD, c.stage);
        race_result(c.place, 200000, c.opponents);
        show(c.game == kChampionship ? FS_CHQUALIFIED : FS_ADQUALIFIED, 0);
        // The championship and the adventure have different screen classes here, so the checks go
        // through their common base.
        auto* q = dynamic_cast<TSeriesResultQualified*>(matrix().ShownWizard());
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->TxtContent->Caption(), c.content);
        EXPECT_EQ(middle(q->WinnerImage->Graphic()), file_middle(c.picture));
        EXPECT_FALSE(q->BtnPrevious->Visible());
        EXPECT_FALSE(q->BtnQuit->Visible());
        matrix().ReleaseWizard();
        gui::Application().ProcessMessages();
    }
    // A record-breaking race is announced.
    GlobalMenuManager->ScoresModule()->LoadDefaults();
    series(kChampionship, CT_STANDARD, 0);
    // Forgets the announcements of the cases above, as the comparison below demands exactly one
    // entry.
    heard.clear();
    // One second for the whole race and for its single lap, which beats the default records loaded
    // just before.
    race_result(0, 1000, {{1, 1}});
    show(FS_CHQUALIFIED, 0);
    EXPECT_EQ(heard, std::vector<std::string>{"ShowFastestLapTrack"});
    EXPECT_EQ(GlobalMenuManager->ScoresModule()->GetTrackRecords(0).Entries[0].Name.Get(), "Tester");
}

TEST_F(Series, NextAfterAQualifiedChaseSkipsTheResultTable)
{
    // Stage 2 is a chase, run without opponents. Next must go from index 0 straight to the ranking
    // at index 2, and the win brings 20 points where a won race against others brings 30.
    series(kChampionship, CT_STANDARD, 2);
    race_result(0, 100000, {});
    show(FS_CHQUALIFIED, 0);
    click(shown<TFrmCHResultQualified>(), "BtnNext");
    EXPECT_EQ(matrix().GetIndex(), 2);
    auto* ranking = shown<TFrmCHResultRanking>();
    EXPECT_EQ(count_of("TFrmCHResults"), 0);
    // Booked by the chase rule: 20 points for the player.
    EXPECT_EQ(db().GetCurrentChampionship().Standings[0].Points, 20);
    ASSERT_NE(ranking, nullptr);

    // A qualifying race goes through the table.
    series(kChampionship, CT_STANDARD, 1);
    race_result(0, 100000, {{1, 1}});
    show(FS_CHQUALIFIED, 0);
    click(shown<TFrmCHResultQualified>(), "BtnNext");
    EXPECT_EQ(matrix().GetIndex(), 1);
    shown<TFrmCHResults>();
}

TEST_F(Series, TheDisqualifiedScreenNamesTheWinnerAndBooksNothing)
{
    series(kAdventure, CT_STANDARD, 0);
    // The player has place 3, behind clubs 3, 1 and 5. Club 3 is second in the list, so its time
    // is 102000, longer than the player's 100000.
    race_result(3, 100000, {{1, 1}, {3, 0}, {5, 2}, {7, 4}});
    show(FS_ADDISQUALIFIED, 0);
    auto* d = shown<TFrmADResultDisqualified>();
    EXPECT_EQ(d->TxtContent->Caption(), dsk::Format(text(LT_MSG_AD_NOT_QUALIFIED), {club_name(3)}));
    EXPECT_EQ(middle(d->WinnerImage->Graphic()), file_middle("ChaW3"));
    EXPECT_EQ(d->btnTryAgain->Caption(), text(LT_TRYAGAIN));
    EXPECT_FALSE(d->BtnPrevious->Visible());
    click(d, "BtnNext");
    auto* table = shown<TFrmADResults>();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->Table(), nullptr);
    EXPECT_EQ(table->Table()->Rows(), 5);
    // Rows follow the place, not the time: club 3 comes first with 01:42:00 and the player fourth
    // with the shorter 01:40:00.
    EXPECT_EQ(row(*table->Table(), 0, {CTT_NAME, CTT_TRACKTIME}), club_name(3) + "|01:42:00");
    EXPECT_EQ(row(*table->Table(), 3, {CTT_NAME, CTT_TRACKTIME}), "Tester|01:40:00");
    EXPECT_EQ(middle(table->WinnerImage->Graphic()), file_middle("cbimgdo3"));
    // The way led over the disqualified screen and the result table, and neither may have given
    // points to a club.
    for (const TClubStanding& s : db().GetCurrentAdventure().Standings)
        EXPECT_EQ(s.Points, 0);
}

TEST_F(Series, TryAgainRunsTheSameStageAgain)
{
    series(kChampionship, CT_ATV, 4);
    race_result(4, 100000, {{1, 0}, {3, 1}, {5, 2}, {7, 3}});
    show(FS_CHDISQUALIFIED, 0);
    auto* d = shown<TFrmCHResultDisqualified>();
    EXPECT_EQ(d->TxtContent->Caption(), dsk::Format(text(LT_MSG_CH_NOT_QUALIFIED), {club_name(1)}));
    const std::string f = gameIni().string();
    // Puts a marker in place of the stage entry, so that the number read back below must have been
    // written by the click and cannot be left from earlier.
    ASSERT_TRUE(plat::write_private_profile_string("ETAPPE", "Etappe", "-", f.c_str()));
    click(d, "btnTryAgain");
    // A race is started by ending the menu application with the exit action set to the race. Stage
    // and points stay as they were, since a repeated stage counts as not yet driven.
    EXPECT_TRUE(gui::Application().Terminated());
    EXPECT_EQ(GlobalMenuManager->GameInterfaceModule()->ExitAction, EA_RACE);
    EXPECT_EQ(plat::get_private_profile_string("ETAPPE", "Etappe", "", f.c_str()), "13");
    EXPECT_EQ(db().GetCurrentChampionship().Stage, 4);
    EXPECT_EQ(db().GetCurrentChampionship().Standings[0].Points, 0);
}

TEST_F(Series, TheRankingScreenBooksTheRaceOnceAndAdvancesTheStage)
{
    series(kChampionship, CT_ATV, 0, CB_ENGLAND);
    race_result(0, 100000, {{1, 1}, {3, 2}, {5, 3}, {7, 4}}, 700);
    // Opens the ranking directly at index 2. Showing it is what books the race, so the standings
    // are checked before a button is clicked.
    show(FS_CHQUALIFIED, 2);
    auto* r = shown<TFrmCHResultRanking>();
    const TChampionshipRecord& c = db().GetCurrentChampionship();
    EXPECT_EQ(c.Standings[CB_ENGLAND].Points, 30);
    EXPECT_EQ(c.Standings[CB_ENGLAND].Money, 5700);
    EXPECT_EQ(c.Standings[1].Points, 25);
    EXPECT_EQ(c.Standings[CB_ENGLAND].Rank, 0);
    ASSERT_NE(r->Table(), nullptr);
    // The ranking writes the total time as hours, minutes and seconds: 100000 milliseconds give
    // 00:01:40.
    EXPECT_EQ(row(*r->Table(), 0, {CTT_NAME, CTT_SCORE, CTT_TIME}), "Tester|30|00:01:40");
    EXPECT_EQ(row(*r->Table(), 1, {CTT_NAME, CTT_SCORE}), club_name(1) + "|25");
    EXPECT_EQ(middle(r->WinnerImage->Graphic()), file_middle("Res1"));
    EXPECT_FALSE(r->BtnPrevious->Visible());
    EXPECT_FALSE(r->BtnPrevious->Enabled());
    click(r, "BtnNext");
    EXPECT_EQ(c.Stage, 1);
    EXPECT_EQ(db().GetFlowMode(), 1);
    shown<TFrmMainWindow>();
    // Checked again after Next, because booking when shown and once more when leaving would make
    // it 60.
    EXPECT_EQ(c.Standings[CB_ENGLAND].Points, 30) << "booked once";

    // A rival leads: its driver.
    series(kAdventure, CT_STANDARD, 0);
    race_result(3, 100000, {{5, 0}, {3, 2}});
    show(FS_ADQUALIFIED, 2);
    EXPECT_EQ(middle(shown<TFrmADResultRanking>()->WinnerImage->Graphic()), file_middle("cbimgdo5"));
}

// The last stage's ranking ends the series: the win flow's voice, the win screen with the
// high-score message, the series reset, and the main screen, which sets the game flow
// again, so the next championship starts new.
TEST_F(Series, TheLastStageEndsTheSeriesAndTheNextOneStartsNew)
{
    for (int game : {kChampionship, kAdventure}) {
        SCOPED_TRACE(game);
        const int carType = game == kChampionship ? CT_SPORT : CT_STANDARD;
        // The series has to be current before its stages are counted, as the count is asked of the
        // current series. The stage is therefore moved to the last one in a second step.
        series(game, carType, 0, CB_RUSSIA);
        const int last = SeriesRules::StageCount(db()) - 1;
        // The view returned by Current gives access to the record's own field, so this assignment
        // changes the stored series.
        SeriesRules::Current(db()).Stage = last;
        race_result(0, 300000, {{1, 1}, {3, 2}, {5, 3}, {7, 4}});
        show(game == kChampionship ? FS_CHWIN : FS_ADWIN, 2);
        std::string message;
        // Queued ahead of the click on Next, since the high-score message is modal and would
        // otherwise wait for an answer that never comes.
        steps.push_back([&] {
            auto* r = dynamic_cast<TFrmRequester*>(active());
            ASSERT_NE(r, nullptr);
            message = r->TxtContent->Caption();
            click(r, "BtnOk");
        });
        FormIntro2::OnMovieShown = [](TfrmIntro2*) { gui::Application().InjectKey(plat::VK_SPACE, true); };
        auto* ranking = dynamic_cast<TSeriesResultRanking*>(matrix().ShownWizard());
        ASSERT_NE(ranking, nullptr);
        click(ranking, "BtnNext");
        // Win movie, win screen and message follow one another over several message passes. Five
        // are allowed, and the loop stops as soon as the main screen is up.
        for (int i = 0; i < 5 && !dynamic_cast<TFrmMainWindow*>(matrix().ShownWizard()); ++i)
            gui::Application().ProcessMessages();
        FormIntro2::OnMovieShown = nullptr;
        EXPECT_EQ(message, text(LT_MSG_GAMEHIGHSCORE));
        shown<TFrmMainWindow>();
        EXPECT_EQ(db().GetFlowMode(), 1);
        const TScoresBlock& hs = GlobalMenuManager->ScoresModule()->Block();
        // Each finished series is entered in the table of its own kind: the sport championship in
        // Sport, the adventure in Adventure. The 30 points expected are those of the one won race,
        // as the series began with none.
        const TScoreTable& table = game == kChampionship ? hs.Sport : hs.Adventure;
        EXPECT_EQ(table[0].Name.Get(), "Tester");
        EXPECT_EQ(table[0].Points, 30);
        EXPECT_EQ(table[0].Club, CB_RUSSIA);
        // Taken after the main screen is up, when the finished series must already be reset to
        // stage 0 and club 0 and count as new.
        const TSeriesView s = SeriesRules::Current(db());
        EXPECT_EQ(s.Stage, 0);
        EXPECT_EQ(s.Club, 0);
        EXPECT_TRUE(db().IsNewSeries());
        // The next series of this kind starts new.
        click(matrix().ShownWizard(), "BtnNext");
        EXPECT_EQ(matrix().GetState(), game == kChampionship ? FS_CHNEW : FS_ADNEW);
        // Releases the new series' first screen, so the second game type starts without a screen
        // left over from the first.
        matrix().ReleaseWizard();
        gui::Application().ProcessMessages();
    }
}

} // namespace

namespace {

// Every sample series can be won: a won last stage leads into its win flow.
TEST_F(Series, EverySampleSeriesCanBeWonOnItsLastStage)
{
    struct Case {
        int game, carType;
        TFlowState win;
    } const cases[] = {{kChampionship, CT_STANDARD, FS_CHWIN},
                       {kChampionship, CT_ATV, FS_CHWIN},
                       {kChampionship, CT_SPORT, FS_CHWIN},
                       {kAdventure, CT_STANDARD, FS_ADWIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carType);
        // Set up once for each case. The difficulties below reuse the same series and renew just
        // the stage, the difficulty and the result.
        series(c.game, c.carType, 0);
        for (int difficulty = 0; difficulty < 3; ++difficulty) {
            SeriesRules::Current(db()).Stage = SeriesRules::StageCount(db()) - 1;
            db().GetCurrentDifficulty() = difficulty;
            race_result(0, 100000, {{1, 1}, {3, 2}, {5, 3}, {7, 4}});
            // Chooses the flow from the imported result and the current stage, so both must be in
            // place by now. No screen is shown: the state alone tells whether first place on the
            // last stage leads to the win flow.
            GlobalMenuManager->WizardModule()->ChoosePostRaceFlow();
            EXPECT_EQ(matrix().GetState(), c.win) << difficulty;
        }
    }
}

} // namespace
