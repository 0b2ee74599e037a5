// The quick race's screens and the controls overview on the real modules in a copy of
// the generated Menu folder (with the game's GAME.INI beside it), headless: the flow's
// time-trial skips, what the screens show and write, the result screens over imported
// results, the record hooks, and the overview before the race. Modal dialogs are driven
// from the application's idle hook, one step per pass.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/finalize.hpp"
#include "desktop/format.hpp"
#include "menu/datamodule.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdlscancodes.hpp"
#include "menu/mdlscores.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/mdlwizard.hpp"
#include "menu/quickrace.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/showcontrols.hpp"
#include "menu/soundcalls.hpp"
#include "menufolder.hpp"
#include "plat/clock.hpp"
#include "plat/profile.hpp"
#include "screenflow.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;
namespace fs = std::filesystem;

// Takes the quick race through its flow: a test prepares settings or a race result, shows a screen
// by flow state and index, clicks it and checks the flow matrix, the settings and the screen.
// Results go the way of a real race, as race_result writes GAME.INI and has the game interface
// module import it, so it must be called before the win screen is shown. quick() and matrix()
// refer to live objects shared with the screens. Steps for a modal overview must be queued before
// the click or call that opens it.
class QuickRace : public menutest::ScreenFlow {
public:
    static void SetUpTestSuite() { StartMenu(false); }
    void PreparePlayer() override { db().GetGameType() = 0; }
    // A reference into the player's data: what a test writes here is what the next screen reads,
    // and a click on a screen shows up here.
    static TQuickRaceSettings& quick() { return db().GetQuickRaceSettings(); }
    static TFlowMatrix& matrix() { return GlobalMenuManager->WizardModule()->FlowMatrix(); }
    static std::string text(TLanguageText id) { return GlobalMenuManager->TranslationModule()->Text(id); }
    // The form in front, which may be a modal dialog. shown() asks the flow matrix instead and
    // gives the wizard screen even while a dialog lies over it.
    static gui::TCustomForm* active() { return gui::Application().ActiveForm(); }
    template <class T>
    static T* shown()
    {
        // Null after a reported failure, whose message names the class that was shown instead. The
        // caller is not stopped.
        auto* f = dynamic_cast<T*>(matrix().ShownWizard());
        EXPECT_NE(f, nullptr) << (matrix().ShownWizard() ? matrix().ShownWizard()->ClassName() : "nothing shown");
        return f;
    }

    // A result in GAME.INI, imported: finished or not, the player's place, the track time,
    // the lap times, and the opponents as (club, place).
    static void race_result(bool finished, int place, int trackTime, std::vector<int> laps,
                            std::vector<std::pair<int, int>> opponents)
    {
        const std::string f = gameIni().string();
        // The ASSERT leaves this lambda alone, so a failed write is reported while the remaining
        // keys are still written.
        auto put = [&](const char* s, const std::string& k, const std::string& v) {
            ASSERT_TRUE(plat::write_private_profile_string(s, k.c_str(), v.c_str(), f.c_str()));
        };
        put("PLAYER", "finished", finished ? "1" : "0");
        put("PLAYER", "Position", std::to_string(place));
        put("PLAYER", "TrackTime", std::to_string(trackTime));
        // The counts come from the vector sizes: an empty list writes 0 and no entries. Laps are
        // numbered from 1 (lap_1_time), the opponents below from 0.
        put("PLAYER", "lapcount", std::to_string(laps.size()));
        for (std::size_t i = 0; i < laps.size(); ++i)
            put("PLAYER", "lap_" + std::to_string(i + 1) + "_time", std::to_string(laps[i]));
        put("OPTIONS", "NrOpponents", std::to_string(opponents.size()));
        for (std::size_t i = 0; i < opponents.size(); ++i) {
            // The place is the second field and the club has a key of its own. The opponent {5, 0}
            // at index 2 becomes 2=3,0,90000 and COUNTRY02=5, where place 0 is the winner.
            put("RACERS", std::to_string(i), "3," + std::to_string(opponents[i].second) + ",90000");
            char key[16];
            std::snprintf(key, sizeof key, "COUNTRY%02d", static_cast<int>(i));
            put("RACERS", key, std::to_string(opponents[i].first));
        }
        GlobalMenuManager->GameInterfaceModule()->ImportResults();
    }
};

// In the standard flow index 1 is the type, 2 the difficulty, 3 the track and 4 the car. A time
// trial goes from 1 to 3 and back from 3 to 1, while a duel switches to a flow of its own with the
// opponent at index 2.
TEST_F(QuickRace, TimeTrialSkipsAScreenBothWaysAndADuelMeetsItsOpponent)
{
    show(FS_QRSTANDARD, 1);
    auto* type = shown<TFrmQRSelectType>();
    click(type, "BtnRadio3");
    EXPECT_EQ(quick().RaceType, QR_TIMETRIAL);
    EXPECT_EQ(type->TxtInfo->Caption(), text(LT_INF_QR_TIMETRIAL));
    click(type, "BtnNext");
    EXPECT_EQ(matrix().GetIndex(), 3);
    auto* track = shown<TFrmQRSelectTrack>();
    // The skipped screen was never made.
    EXPECT_EQ(count_of("TFrmQRSelectDifficulty"), 0);
    EXPECT_EQ(count_of("TFrmQRSelectType"), 0);
    EXPECT_EQ(track->TxtContent->Caption(), dsk::Format(text(LT_MSG_TRACK), {text(LT_QR_TIMETRIAL)}));
    click(track, "BtnPrevious");
    EXPECT_EQ(matrix().GetIndex(), 1);
    // Fetched again, because the first type screen was freed when the track screen came.
    type = shown<TFrmQRSelectType>();
    EXPECT_EQ(count_of("TFrmQRSelectDifficulty"), 0);

    // A duel goes through the opponent screen of the duel's flow.
    click(type, "BtnRadio2");
    click(type, "BtnNext");
    EXPECT_EQ(matrix().GetState(), FS_QRDUEL);
    EXPECT_EQ(matrix().GetIndex(), 2);
    auto* opponent = shown<TFrmQRSelectOpponent>();
    EXPECT_EQ(opponent->TxtContent->Caption(), dsk::Format(text(LT_MSG_DUEL), {text(LT_QR_DUEL)}));
    EXPECT_EQ(opponent->BtnRadio2->Caption(), text(LT_ED_CHIEFPOLICE));
    click(opponent, "BtnRadio2");
    EXPECT_EQ(quick().OpponentType, 1);
    EXPECT_FALSE(opponent->BtnRacerPrev->Visible());
    EXPECT_EQ(middle(opponent->ImgRacerCur->Graphic()), file_middle("cbimgdo8"));
    EXPECT_EQ(opponent->TxtInfo->Caption(), text(LT_INF_ED_CHIEFPOLICE));
    // A track race goes through the difficulty screen.
    quick().RaceType = QR_TRACK;
    show(FS_QRSTANDARD, 1);
    click(shown<TFrmQRSelectType>(), "BtnNext");
    auto* difficulty = shown<TFrmQRSelectDifficulty>();
    click(difficulty, "BtnRadio3");
    // The third button stores 2, since difficulties count from 0, and the picture's number follows
    // the stored value.
    EXPECT_EQ(quick().Difficulty, 2);
    EXPECT_EQ(middle(difficulty->ImgDifficulty->Graphic()), file_middle("dfimg2"));
}

TEST_F(QuickRace, CarScreenWithoutDownloadedCars)
{
    ASSERT_TRUE(db().NoDownloadedCars());
    // A choice that cannot be met: without downloaded cars the screen must replace it as it opens,
    // here by the first sport car, and write that back to the settings.
    quick().CarType = CT_DOWNLOADED;
    quick().CarIndex = 3;
    show(FS_QRSTANDARD, 4);
    auto* car = shown<TFrmQRSelectCar>();
    EXPECT_FALSE(car->BtnRadio4->Enabled());
    EXPECT_TRUE(car->TxtRadio4Sub->Visible());
    EXPECT_FALSE(car->TxtRadio4Sub->Enabled());
    EXPECT_EQ(car->TxtRadio4Sub->Caption(), text(LT_MSG_LOCKED_DC));
    EXPECT_EQ(quick().CarType, CT_SPORT);
    EXPECT_EQ(quick().CarIndex, 0);
    EXPECT_TRUE(car->BtnRadio3->Checked());
    // The captions follow the buttons' classes.
    EXPECT_EQ(car->BtnRadio1->Caption(), "Standard");
    const TCarInfoModule& cars = *GlobalMenuManager->CarInfoModule();
    char name[16];
    // %.2d pads to two digits, so an Id of 7 gives car07a.
    std::snprintf(name, sizeof name, "car%.2da", cars.GetCarByType(CT_SPORT, 0).Id);
    EXPECT_EQ(middle(car->ImgCarCur->Graphic()), file_middle(name));
    // Speed, acceleration, grip and strength of the car at its stage.
    ASSERT_EQ(car->MpbCarProperties->ItemCount(), 4);
    EXPECT_EQ(car->MpbCarProperties->Item(0).Value, cars.GetCarByType(CT_SPORT, 0).Properties[0][0]);
    // The standard class: its first car, and the bars follow.
    click(car, "BtnRadio1");
    EXPECT_EQ(quick().CarType, CT_STANDARD);
    std::snprintf(name, sizeof name, "car%.2da", cars.GetCarByType(CT_STANDARD, 0).Id);
    EXPECT_EQ(middle(car->ImgCarCur->Graphic()), file_middle(name));
    click(car, "BtnCarPrev"); // the "Prev" arrow turns forward
    EXPECT_EQ(quick().CarIndex, 1);
    EXPECT_EQ(car->MpbCarProperties->Item(0).Value, cars.GetCarByType(CT_STANDARD, 1).Properties[0][0]);
}

TEST_F(QuickRace, TrackScreenListsTheRegionsTracks)
{
    quick().Region = TC_MIDDLEEUROPE;
    show(FS_QRSTANDARD, 3);
    auto* track = shown<TFrmQRSelectTrack>();
    const TTrackInfoModule& t = *GlobalMenuManager->TrackInfoModule();
    // In the order of the region numbers 0 to 2, so that one index serves both label and track
    // module.
    TGDILabel* labels[3] = {track->lblTracksWest, track->lblTracksMiddle, track->lblTracksSouth};
    for (int region = 0; region < 3; ++region) {
        std::string expected;
        // The expected text is built from the module's data: the region's list gives a track
        // number, that track its name, and a comma stands before each name but the first.
        for (int i = 0; i < t.GetQuickRaceCount(region); ++i)
            expected += (i ? ", " : "") +
                        text(static_cast<TLanguageText>(t.GetTrack(t.GetQuickRaceTrack(region, i).Track).NameId));
        EXPECT_EQ(labels[region]->Caption(), expected);
        EXPECT_EQ(labels[region]->Left(), track->BtnRadio1->Left() + 37);
    }
    EXPECT_EQ(track->lblTracksMiddle->Top(), track->BtnRadio2->Top() + 30);
    // A downloaded track exists: its region is offered.
    EXPECT_TRUE(track->BtnRadio4->Enabled());
    EXPECT_FALSE(track->TxtRadio4Sub->Visible());
    // With the region preset, the screen chooses its first track. From there one turn back wraps
    // round to the last, at count - 1.
    EXPECT_EQ(quick().Track, t.GetQuickRaceTrack(TC_MIDDLEEUROPE, 0).Track);
    click(track, "BtnTrackNext"); // turns back: the last track of the region
    EXPECT_EQ(quick().TrackIndex, t.GetQuickRaceCount(TC_MIDDLEEUROPE) - 1);
    EXPECT_EQ(track->lblTrackName->Caption(), text(static_cast<TLanguageText>(t.GetTrack(quick().Track).NameId)));
}

TEST_F(QuickRace, WinScreenNamesTheWinner)
{
    std::string club5;
    GlobalMenuManager->ClubInfoModule()->GetClubName(5, club5);
    struct Case {
        const char* what;
        int raceType, opponentType, place;
        std::vector<std::pair<int, int>> opponents;
        std::string content, picture;
    };
    // In the third row the player's place is 2 and club 5 has place 0, so the text names club 5
    // and the picture is ChaW5. In the duel the opponent's club 2 also has place 0, but opponent
    // type 1 makes the chief of police the winner.
    const Case cases[] = {
        {"the player", QR_TRACK, 0, 0, {{1, 1}, {2, 2}, {5, 3}, {6, 4}}, text(LT_MSG_QR_YOUWON), "Chaw8"},
        {"the chief of police",
         QR_DUEL,
         1,
         1,
         {{2, 0}},
         dsk::Format(text(LT_MSG_QR_PS_WON), {text(LT_ED_CHIEFPOLICE)}),
         "Chaw9"},
        {"the third opponent",
         QR_TRACK,
         0,
         2,
         {{1, 1}, {2, 3}, {5, 0}, {6, 4}},
         dsk::Format(text(LT_MSG_QR_PS_WON), {club5}),
         "ChaW5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quick().RaceType = c.raceType;
        quick().OpponentType = c.opponentType;
        race_result(true, c.place, 200000, {70000}, c.opponents);
        show(FS_QRWIN, 0);
        auto* win = shown<TFrmQRResultWin>();
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->TxtContent->Caption(), c.content);
        EXPECT_EQ(middle(win->WinnerImage->Graphic()), file_middle(c.picture));
        EXPECT_FALSE(win->BtnPrevious->Visible());
        EXPECT_FALSE(win->BtnQuit->Visible());
        // Releases the screen and lets the messages free it, so the next row starts with a new one
        // that reads the new result.
        matrix().ReleaseWizard();
        gui::Application().ProcessMessages();
    }
    // No opponent in first place: no picture, which the screen refuses.
    TRaceResults r;
    // Called without a screen: the opponents hold places 1 and 2 and the player 2, so nobody has
    // place 0 and the picture name stays empty.
    r.NrOpponents = 2;
    r.Racers[0] = {1, 1, 0};
    r.Racers[1] = {2, 2, 0};
    EXPECT_TRUE(FindQRWinner(r, 2, QR_TRACK, 0).Picture.empty());
    // Next leads on in the flow without re-choosing it.
    race_result(true, 0, 200000, {70000}, {{1, 1}});
    show(FS_QRWIN, 0);
    click(shown<TFrmQRResultWin>(), "BtnNext");
    EXPECT_EQ(matrix().GetState(), FS_QRWIN);
    EXPECT_EQ(matrix().GetIndex(), 1);
}

TEST_F(QuickRace, RecordsAreSubmittedAndOnlyTheImprovedOnesAnnounced)
{
    // Starts from the default records, so that no earlier test decides what counts as an
    // improvement.
    GlobalMenuManager->ScoresModule()->ResetScores();
    GlobalMenuManager->ScoresModule()->LoadDefaults();
    quick().RaceType = QR_TRACK;
    quick().Track = 4;
    struct Case {
        bool finished;
        int trackTime;
        std::vector<int> laps;
        std::vector<std::string> heard;
    };
    // The rows build on the records left by those before. After the first they are 200000 and lap
    // 65000. The second improves the track to 190000, but its best lap, 66000, is slower; the
    // third has a slower track time but a lap of 60000. The fourth would beat both and is ignored
    // as unfinished.
    const Case cases[] = {
        {true, 200000, {70000, 65000, 66000}, {"ShowFastestLapTrack"}},
        {true, 190000, {69000, 66000}, {"ShowFastestTrack"}}, // the track record only
        {true, 195000, {60000}, {"ShowFastestLap"}},
        {false, 100000, {50000}, {}}, // not finished: nothing submitted
        {true, 300000, {90000}, {}},
    };
    for (const Case& c : cases) {
        heard.clear();
        race_result(c.finished, 0, c.trackTime, c.laps, {{1, 1}});
        // Showing the win screen is what submits the times, so heard is cleared before this and
        // compared right after.
        show(FS_QRWIN, 0);
        EXPECT_EQ(heard, c.heard) << c.trackTime;
        matrix().ReleaseWizard();
        gui::Application().ProcessMessages();
    }
}

TEST_F(QuickRace, TryAgainWritesTheSameRaceAndEndsTheMenu)
{
    quick().RaceType = QR_TIMETRIAL;
    quick().Track = 7;
    race_result(true, 0, 200000, {70000}, {});
    show(FS_QRWIN, 0);
    // Overwrites the track entry, so the 7 read at the end can come from nowhere but the click on
    // btnTryAgain.
    ASSERT_TRUE(plat::write_private_profile_string("ETAPPE", "Etappe", "-", gameIni().string().c_str()));
    click(shown<TFrmQRResultWin>(), "btnTryAgain");
    EXPECT_TRUE(gui::Application().Terminated());
    // The menu leaves by ending with an exit action: EA_RACE becomes exit code 40, and the race
    // itself is described in GAME.INI.
    EXPECT_EQ(GlobalMenuManager->GameInterfaceModule()->ExitAction, EA_RACE);
    EXPECT_EQ(TGameInterfaceModule::ExitCode(EA_RACE), 40);
    ASSERT_TRUE(fs::exists(gameIni()));
    const std::string f = gameIni().string();
    EXPECT_EQ(plat::get_private_profile_string("ETAPPE", "Etappe", "", f.c_str()), "7");
    EXPECT_EQ(plat::get_private_profile_string("OPTIONS", "RaceMode", "", f.c_str()), "2");
}

TEST_F(QuickRace, ControlsOverviewShowsTheKeyboardAndStoresItsBoxOnOk)
{
    const TScanCodesModule& keys = *GlobalMenuManager->ScanCodesModule();
    // Set to the wheel on purpose: the overview must still show the bindings of type 0, the
    // keyboard.
    db().GetControlType() = 3; // the steering wheel
    db().GetShowControls() = 1;
    show(FS_QRSTANDARD, 1);
    auto* owner = shown<TFrmQRSelectType>();
    // Filled inside the step, while the dialog is open, and compared after it has closed.
    std::vector<std::string> captions;
    std::vector<TGDIButtonDefinition*> looks;
    // Cleared and quit: nothing stored.
    steps.push_back([&] {
        auto* d = dynamic_cast<TFrmShowControls*>(active());
        ASSERT_NE(d, nullptr);
        for (TGDIButton* b : d->KeyButtons) {
            captions.push_back(b->Caption());
            looks.push_back(b->Definition());
        }
        EXPECT_TRUE(d->chkShowControlsAtStartup->Checked());
        click(d, "chkShowControlsAtStartup");
        // The box changes the dialog's own copy. The database keeps its 1 until OK, which is why
        // Quit leaves it untouched.
        EXPECT_EQ(d->ShowControls, 0);
        click(d, "BtnQuit");
    });
    EXPECT_EQ(ReqAndMessages::ShowControlsAtStart(owner), 2);
    EXPECT_EQ(db().GetShowControls(), 1);
    // ASSERT, because the loop below indexes both vectors by action number up to 13.
    ASSERT_EQ(captions.size(), 14u);
    // Each the keyboard's key: its name, or for the arrow keys their picture.
    for (int action = 0; action < 14; ++action) {
        const auto command = static_cast<TInputCommand>(db().GetKeyBinding(0, action));
        std::string key;
        keys.GetKeyName(command, key);
        TInputCommandInfo info;
        keys.GetCommandInfo(command, info);
        EXPECT_EQ(captions[static_cast<std::size_t>(action)], key) << action;
        EXPECT_EQ(looks[static_cast<std::size_t>(action)], Data()->GetControlKeyDefinition(info.Picture)) << action;
    }
    EXPECT_EQ(looks[0], Data()->Definition("gdfBtnControlKeyUp"));
    EXPECT_EQ(looks[1], Data()->Definition("gdfBtnControlKeyDown"));
    // Guards against a comparison of empty names alone: this action must show a text.
    EXPECT_NE(captions[8], "");
    // Cleared and OK: stored, and the next race starts without the overview.
    steps.push_back([&] {
        click(active(), "chkShowControlsAtStartup");
        click(active(), "BtnOk");
    });
    EXPECT_EQ(ReqAndMessages::ShowControlsAtStart(owner), 1);
    EXPECT_EQ(db().GetShowControls(), 0);
    // With the setting at 0 the call returns OK's result at once. No step is queued for it, and
    // the unchanged number of forms shows that no dialog was made.
    const std::size_t forms = gui::Application().Forms().size();
    EXPECT_EQ(ReqAndMessages::ShowControlsAtStart(owner), 1);
    EXPECT_EQ(gui::Application().Forms().size(), forms);
}

// The overview stands between the last screen, the car at index 4, and the race. Its answer
// decides whether BtnNext goes on.
TEST_F(QuickRace, QuittingTheOverviewKeepsTheScreenAndOkStartsTheRace)
{
    db().GetShowControls() = 1;
    show(FS_QRSTANDARD, 4);
    auto* car = shown<TFrmQRSelectCar>();
    // Queued before the click, since BtnNext opens the overview modally and returns when it is
    // closed.
    steps.push_back([&] { click(active(), "BtnQuit"); });
    click(car, "BtnNext");
    EXPECT_EQ(matrix().GetIndex(), 4);
    // The same form object, not a new one at the same index, so the player's choices on it are
    // kept.
    EXPECT_EQ(matrix().ShownWizard(), car);
    EXPECT_FALSE(gui::Application().Terminated());
    steps.push_back([&] { click(active(), "BtnOk"); });
    click(car, "BtnNext");
    EXPECT_EQ(matrix().GetIndex(), 5);
    EXPECT_TRUE(gui::Application().Terminated());
    EXPECT_EQ(GlobalMenuManager->GameInterfaceModule()->ExitAction, EA_RACE);
}

} // namespace
