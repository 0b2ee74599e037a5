/*
 * Runs the screens of the championship and adventure series: choosing class, club, difficulty and
 * car, the track and standings pages, the garage and the results after a race. A constructor
 * builds the controls; AfterConstruction then reads the player database, fills in texts and
 * pictures and binds editors to the database's own values, and Cleanup lets go of them. The flow
 * matrix decides which screen follows. After a race the ranking screen books the result and moves
 * the stage on, and the win screen submits the score and resets the series.
 */
#include "menu/seriesscreens.hpp"

#include "desktop/datetime.hpp"
#include "desktop/format.hpp"
#include "menu/gametypes.hpp"
#include "menu/garageeditors.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlgraphics.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdlscores.hpp"
#include "menu/mdlwizard.hpp"
#include "menu/menumanager.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/seriesrules.hpp"
#include "menu/soundcalls.hpp"
#include "screenlookups.hpp"

namespace menu {
namespace {

// Stops with a message when there is no database, so callers can use the reference without a check
// of their own.
TDatabaseModule& sr_db()
{
    dsk::Assert(GlobalMenuManager && GlobalMenuManager->DatabaseModule(), "The series need the player database");
    return *GlobalMenuManager->DatabaseModule();
}

// Result screens make sense only after a race, hence an assertion rather than a null result.
TGameInterfaceModule& sr_game()
{
    dsk::Assert(GlobalMenuManager && GlobalMenuManager->GameInterfaceModule(), "No race result");
    return *GlobalMenuManager->GameInterfaceModule();
}

// Without a club module the name stays empty and the sentence built around it simply lacks the
// club.
std::string sr_club_name(int club)
{
    std::string name;
    if (GlobalMenuManager && GlobalMenuManager->ClubInfoModule())
        GlobalMenuManager->ClubInfoModule()->GetClubName(club, name);
    return name;
}

// The player's club in the current series, kept to the eight clubs.
int sr_club()
{
    const int club = sr_db().GetCurrentClub();
    // The number is used to build picture names such as "CBLogo7" and is cast to a music track, so
    // a bad value is stopped here.
    dsk::Assert(club >= 0 && club < 8, dsk::Format("%d is no club", {club}));
    return club;
}

// The current stage of the current series.
const TSeriesRace& sr_stage()
{
    TDatabaseModule& db = sr_db();
    const TTrackInfoModule& tracks = TrackInfoOf(db);
    // In the adventure the stage number alone picks the track. In the championship the car type is
    // needed as well, since the same stage number belongs to a different list for each type.
    if (db.GetGameType() == 2)
        return tracks.GetAdventureTrack(db.GetCurrentAdventure().Stage);
    return tracks.GetChampionshipTrack(db.GetCurrentCarType(), db.GetCurrentChampionship().Stage);
}

// The car picture of the player's car.
std::string sr_car_picture()
{
    char name[16];
    // The precision pads to two digits: car 3 gives "car03a" and car 12 gives "car12a". Sixteen
    // bytes hold even the longest 32-bit number with its sign and the terminator.
    std::snprintf(name, sizeof name, "car%.2da", sr_db().GetCurrentCar());
    return name;
}

TGDIPanel* make_panel(TBaseFrmCaption* form, const char* name)
{
    auto* p = new TGDIPanel(form);
    p->SetName(name);
    p->SetParent(form);
    return p;
}

// Unlike make_panel this sets no parent; the bars are passed to TCarPropertiesEditor together with
// the picture they belong to.
TGDIMultiProgressBar* make_bars(TBaseFrmCaption* form)
{
    auto* b = new TGDIMultiProgressBar(form);
    b->SetName("MpbCarProperties");
    return b;
}

constexpr std::uint8_t kAllProperties = 0x7F;

} // namespace

// --- TSeriesScreen ----------------------------------------------------------------

TSeriesScreen::TSeriesScreen(plat::gui::TComponent* owner, bool adventure, const char* background, bool logo,
                             int helpId, TMusic music)
    : TBaseFrmWizard(owner), m_adventure(adventure), m_background(background), m_logo(logo), m_helpId(helpId),
      m_music(music)
{
}

// Derived screens call this first and then add their texts, pictures and editors. MusicNone
// matches neither branch, so whatever is playing goes on.
void TSeriesScreen::AfterConstruction()
{
    TBaseFrmWizard::AfterConstruction();
    TDatabaseModule& db = sr_db();
    if (m_music == MusicNormal)
        sound::PlayMusic(SNDCB_NORMAL, db.GetMusicVolume());
    else if (m_music == MusicClub)
        sound::PlayMusic(static_cast<TSndMusic>(sr_club()), db.GetMusicVolume());
    SetCenteredTitle(TxtTitle->Caption());
}

// The club is read only for screens with a logo. Screens shown before a club is chosen pass false
// and so do not depend on a valid club here.
void TSeriesScreen::TranslateForm()
{
    SetBackground(m_background);
    if (m_logo)
        SetLogoByName("CBLogo" + std::to_string(sr_club()));
}

// Editors go before pictures because image editors were given plain pointers into m_pictures.
// Overrides release their own tables first and then call this.
void TSeriesScreen::Cleanup()
{
    for (TMenuEditor* e : m_editors)
        e->Free();
    m_editors.clear();
    m_pictures.clear();
}

TGDIRadioButton* TSeriesScreen::Radio(int number, const std::string& caption)
{
    TGDIRadioButton* b = MakeButton<TGDIRadioButton>("BtnRadio" + std::to_string(number), 1, "gdfBtnRadioT1", caption);
    // Buttons stand in one column, 50 apart, and numbering starts at 1: button 1 is at height 150,
    // button 3 at 250 and button 8 at 500.
    b->SetBounds(60, 150 + 50 * (number - 1), b->Width(), b->Height());
    return b;
}

// The screen keeps the picture and the caller gets a borrowed pointer that is good until Cleanup.
// Each call loads and stores another entry, even for a name used before.
TTarga* TSeriesScreen::Picture(const std::string& name)
{
    m_pictures.emplace_back();
    PreLoadPicture(m_pictures.back(), name);
    return m_pictures.back().get();
}

void TSeriesScreen::ShowPicture(TGDIGraphic* graphic, const std::string& name)
{
    graphic->LinkedGraphic().Assign(Picture(name));
    graphic->HostChanged();
}

// Answer 1 ends the program, 2 takes the cover away and stays on this screen, and 4 leaves for the
// first screen of the default flow. Other answers change nothing, the cover included.
void TSeriesScreen::AskQuitToMain()
{
    TFlowMatrix* m = flow_matrix();
    switch (ReqAndMessages::AskQuit(this)) {
    case 1:
        plat::gui::Application().Terminate();
        break;
    case 2:
        HideCover();
        break;
    case 4:
        HideCover();
        // Without a flow there is nowhere to go, so the screen just stays, with its cover already
        // removed.
        if (!m)
            break;
        // The present wizard is released before the flow is switched and the new one shown only
        // afterwards; Restart keeps the same order.
        m->ReleaseWizard();
        m->SetFlowAndIndex(FS_DEFAULT, 0);
        m->ShowWizard();
        break;
    default:
        break;
    }
}

// Moves on by one screen, passing over up to skip screens first. On the last wizard, or without a
// flow, it does nothing.
void TSeriesScreen::NextScreen(int skip)
{
    TFlowMatrix* m = flow_matrix();
    if (!m || m->IsLastWizard())
        return;
    // The bound leaves at least one screen to go to. With 5 screens, index 2 and skip 1, 2 + 2 < 5
    // holds and the index becomes 3 before the normal step. With 4 screens the test fails and only
    // the normal step is made.
    for (int i = 0; i < skip && m->GetIndex() + 2 < m->GetFlow(m->GetState()).GetCount(); ++i)
        m->SetIndex(m->GetIndex() + 1);
    m->ShowNextWizard();
}

// --- TFrmCHSelectType ---------------------------------------------------------------

TFrmCHSelectType::TFrmCHSelectType(plat::gui::TComponent* owner)
    : TSeriesScreen(owner, false, "BgE", false, 25, MusicNormal)
{
    BtnRadio1 = Radio(1, "LT_CC_CLASSIC");
    BtnRadio2 = Radio(2, "LT_CC_STANDARD");
    BtnRadio3 = Radio(3, "LT_CC_ATV");
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
    TxtContent->SetCaption("LT_MSG_CHAMPIONSHIP");
}

void TFrmCHSelectType::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    // Both editors get the address of the value inside the database, not a copy, so they share one
    // car type and need no step that writes it back on Next.
    std::int32_t* type = &sr_db().GetCurrentCarType();
    Editor<TRadioButtonEditor>(type, std::vector<TGDIRadioButton*>{BtnRadio1, BtnRadio2, BtnRadio3});
    Editor<TInfoTextEditor>(type, std::vector<TLanguageText>{LT_INF_CC_STANDARD, LT_INF_CC_ATV, LT_INF_CC_SPORT},
                            TxtInfo);
}

// --- the club -----------------------------------------------------------------------

TSeriesSelectClub::TSeriesSelectClub(plat::gui::TComponent* owner, bool adventure, int helpId)
    : TSeriesScreen(owner, adventure, "BgAdvC", false, helpId, MusicNormal)
{
    ImgClub = MakeGraphic("ImgClub");
    ImgDriver = MakeGraphic("ImgDriver");
    // Button i + 1 stands for club i, so the order of kClubNames has to match the club numbers
    // used in picture names and music.
    for (int i = 0; i < 8; ++i)
        BtnRadio[static_cast<std::size_t>(i)] =
            Radio(i + 1, "LT_" + std::string(kClubNames[static_cast<std::size_t>(i)]));
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
}

// Loads both pictures of all eight clubs up front, so that changing the selection needs no
// loading. The position in each list is the club number.
void TSeriesSelectClub::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    SetContentText(MenuTextFormat(LT_MSG_CLUB, MenuText(Adventure() ? LT_GT_ADVENTURE : LT_GT_CHAMPIONSHIP)));
    std::vector<TTarga*> clubs, drivers;
    for (int c = 0; c < 8; ++c) {
        clubs.push_back(Picture("cbimgcO" + std::to_string(c)));
        drivers.push_back(Picture("cbimgdO" + std::to_string(c)));
    }
    // Four editors share this one value: the radio buttons set the club, while text, club picture
    // and driver picture go with it.
    std::int32_t* club = &sr_db().GetCurrentClub();
    Editor<TRadioButtonEditor>(club, std::vector<TGDIRadioButton*>(BtnRadio.begin(), BtnRadio.end()));
    Editor<TInfoTextEditor>(club,
                            std::vector<TLanguageText>{LT_INF_CB_USA, LT_INF_CB_JAPAN, LT_INF_CB_RUSSIA,
                                                       LT_INF_CB_GERMANY, LT_INF_CB_ENGLAND, LT_INF_CB_FRANCE,
                                                       LT_INF_CB_ITALY, LT_INF_CB_HOLLAND},
                            TxtInfo);
    Editor<TImageEditor>(club, clubs, ImgClub);
    Editor<TImageEditor>(club, drivers, ImgDriver);
}

// The club's music starts and the welcome box runs before the base class moves on. The box is
// modal, so the next screen waits until it is closed.
void TSeriesSelectClub::BtnNextClick()
{
    const int club = sr_club();
    sound::PlayMusic(static_cast<TSndMusic>(club), sr_db().GetMusicVolume());
    ReqAndMessages::ShowWelcome(this, club);
    TSeriesScreen::BtnNextClick();
}

// --- the difficulty -----------------------------------------------------------------

TSeriesSelectDifficulty::TSeriesSelectDifficulty(plat::gui::TComponent* owner, bool adventure)
    : TSeriesScreen(owner, adventure, "BgQR2", false, 9, MusicNormal)
{
    BtnRadio1 = Radio(1, "LT_DF_EASY");
    BtnRadio2 = Radio(2, "LT_DF_NORMAL");
    BtnRadio3 = Radio(3, "LT_DF_HARD");
    ImgDifficulty = MakeGraphic("ImgDifficulty");
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
}

void TSeriesSelectDifficulty::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    if (Adventure()) {
        SetContentText(MenuTextFormat(LT_MSG_QRDIFFICULTY, MenuText(LT_GT_ADVENTURE)));
    } else {
        // The class as its button on the class screen names it.
        static const TLanguageText classes[4] = {LT_CC_CLASSIC, LT_CC_STANDARD, LT_CC_ATV, LT_CC_SPORT};
        // Type 1, for example, puts LT_CC_STANDARD into the sentence. A type outside 0 to 3 gives
        // an empty class name instead of reading past the table.
        const int type = sr_db().GetCurrentCarType();
        SetContentText(
            MenuTextFormat(LT_MSG_CHDIFFICULTY, type >= 0 && type < 4 ? MenuText(classes[type]) : std::string()));
    }
    std::vector<TTarga*> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(Picture("dfimg" + std::to_string(i)));
    std::int32_t* difficulty = &sr_db().GetCurrentDifficulty();
    Editor<TRadioButtonEditor>(difficulty, std::vector<TGDIRadioButton*>{BtnRadio1, BtnRadio2, BtnRadio3});
    Editor<TInfoTextEditor>(difficulty, std::vector<TLanguageText>{LT_INF_DF_EASY, LT_INF_DF_NORMAL, LT_INF_DF_HARD},
                            TxtInfo);
    Editor<TImageEditor>(difficulty, pictures, ImgDifficulty);
}

// Asks the flow for two steps back instead of one, so the entry directly before this screen is
// passed over. Inserting or removing a screen there means changing this number too.
void TSeriesSelectDifficulty::GoPrevious()
{
    if (TFlowMatrix* m = flow_matrix())
        m->SkipWizards(-2);
}

// --- the track ----------------------------------------------------------------------

TSeriesShowTrack::TSeriesShowTrack(plat::gui::TComponent* owner, bool adventure, int helpId)
    : TSeriesScreen(owner, adventure, "BgAdvT", true, helpId, MusicClub)
{
    LandMarkImg = MakeGraphic("LandMarkImg");
}

void TSeriesShowTrack::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    // This is the track's own number, not the stage number; it selects both the track data and the
    // landmark picture, such as "LMark5" for track 5.
    const int index = sr_stage().Track;
    const TTrackInfo& track = TrackInfoOf(sr_db()).GetTrack(index);
    // A text stored with the track wins over the translated one, which is looked up only when the
    // stored text is empty.
    std::string content = !track.SeriesInfoText.empty() ? track.SeriesInfoText : MenuText(track.SeriesInfoId);
    if (Adventure()) {
        static const TLanguageText classes[3] = {LT_TXT_CC_STANDARD, LT_TXT_CC_ATV, LT_TXT_CC_SPORT};
        // The table above has three entries, so the car type must be checked before it is used as
        // an index.
        dsk::Assert(track.CarType >= 0 && track.CarType < 3, "Unknown car type");
        content += "\r\n\r\n" + MenuText(classes[track.CarType]);
    }
    SetContentText(content);
    ShowPicture(LandMarkImg, "LMark" + std::to_string(index));
}

// --- the standings ------------------------------------------------------------------

TSeriesShowStatus::TSeriesShowStatus(plat::gui::TComponent* owner, bool adventure)
    : TSeriesScreen(owner, adventure, "BgAdvS", true, 19, MusicClub)
{
    ImgClub = MakeGraphic("ImgClub");
    BtnRestart = MakeButton("BtnRestart", 1, "gdfButtonT1", "LT_RESTART");
    BtnRestart->OnClick = [this](dsk::TObject*) { Restart(); };
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
    PnlRanking = make_panel(this, "PnlRanking");
}

// The status text and the ranking are computed from the database once, when the screen is built.
// ImgClub carries the picture of the player's car here.
void TSeriesShowStatus::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    TDatabaseModule& db = sr_db();
    SetContentText(SeriesRules::StatusText(db, SeriesRules::StageCount(db)));
    ShowPicture(ImgClub, sr_car_picture());
    m_ranking = std::make_unique<TCtrlStatusRanking>(this, PnlRanking);
}

// The ranking was built on this screen and its panel, so it goes while the rest is still there.
void TSeriesShowStatus::Cleanup()
{
    m_ranking.reset();
    TSeriesScreen::Cleanup();
}

// Any answer but 1 leaves the series untouched. After a 1 the series is reset in the database even
// if there is no flow to restart.
void TSeriesShowStatus::Restart()
{
    sound::PlayPlayerEffect(SNDFX_OK);
    if (ReqAndMessages::AskRestart(this) != 1)
        return;
    SeriesRules::RestartSeries(sr_db());
    TFlowMatrix* m = flow_matrix();
    if (!m)
        return;
    m->ReleaseWizard();
    // Adventure and championship have separate flows for a new series; both are entered at the
    // movie screen by its name.
    m->SetFlowAndWizard(Adventure() ? FS_ADNEW : FS_CHNEW, "TFrmPlayMovie");
    m->ShowWizard();
}

// --- the garage ---------------------------------------------------------------------

TSeriesGarage::TSeriesGarage(plat::gui::TComponent* owner, bool adventure)
    : TSeriesScreen(owner, adventure, "BgGar", true, 37, MusicClub)
{
    ImgCarPrev = MakeGraphic("ImgCarPrev");
    ImgCarCur = MakeGraphic("ImgCarCur");
    ImgCarNext = MakeGraphic("ImgCarNext");
    BtnCarPrev = MakeButton("BtnCarPrev", 1, "gdfBtnCNext");
    BtnCarNext = MakeButton("BtnCarNext", 1, "gdfBtnCPrevious");
    lblUpgradeCost = MakeLabel("lblUpgradeCost", -1);
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
    BtnBuy = MakeButton("BtnBuy", 1, "gdfButtonT1", "LT_GRG_KOPEN");
    ImgClub = MakeGraphic("ImgClub");
    ImgProperties = MakeGraphic("ImgProperties");
    MpbCarProperties = make_bars(this);
    TxtContent->SetCaption("LT_GRG_ASKREPAIR");
}

void TSeriesGarage::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    ShowPicture(ImgClub, sr_car_picture());
    // Set before the editors are made, because the carousel, the upgrade text and the buy button
    // all receive its address and so follow one selected item.
    m_item = 2;
    Editor<TGarageCarouselEditor>(&m_item, ImgCarPrev, ImgCarCur, ImgCarNext, BtnCarPrev, BtnCarNext, lblUpgradeCost);
    Editor<TUpgradeTextEditor>(&m_item, TxtInfo);
    Editor<TBuyButtonEditor>(&m_item, BtnBuy);
    Editor<TCarPropertiesEditor>(ImgProperties, kAllProperties, MpbCarProperties);
}

// Refreshing after the base has shown the screen lets the editors draw from the values as they
// stand at that moment, not as they were when the screen was built.
void TSeriesGarage::DoShow()
{
    TSeriesScreen::DoShow();
    TMenuEditor::RefreshAll();
}

// --- the adventure's car ------------------------------------------------------------

TFrmADSelectCar::TFrmADSelectCar(plat::gui::TComponent* owner) : TSeriesScreen(owner, true, "BgCar", true, 5, MusicClub)
{
    ImgCarPrev = MakeGraphic("ImgCarPrev");
    ImgCarCur = MakeGraphic("ImgCarCur");
    ImgCarNext = MakeGraphic("ImgCarNext");
    BtnCarPrev = MakeButton("BtnCarPrev", 1, "gdfBtnCNext");
    BtnCarNext = MakeButton("BtnCarNext", 1, "gdfBtnCPrevious");
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
    ImgProperties = MakeGraphic("ImgProperties");
    MpbCarProperties = make_bars(this);
}

void TFrmADSelectCar::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    // The text names what the car is chosen for, as the quick race's car screen does.
    SetContentText(MenuTextFormat(LT_MSG_QRCAR, MenuText(LT_GT_ADVENTURE)));
    TDatabaseModule& db = sr_db();
    // A reference into the database: the changes below go straight into the player's adventure.
    TAdventureRecord& a = db.GetCurrentAdventure();
    const int type = TrackInfoOf(db).GetTrack(sr_stage().Track).CarType;
    // The type indexes CarTypeOpen, so it is checked first.
    dsk::Assert(type >= 0 && type < 4, "Unknown car type");
    // The first time a stage needs a type, that type is opened and selected. With type 2 still
    // closed, CarTypeOpen[2] becomes 1 and CarType 2; on a later visit nothing changes and the
    // player's own selection stands. This must come before the carousel is built from the record.
    if (!a.CarTypeOpen[static_cast<std::size_t>(type)]) {
        a.CarTypeOpen[static_cast<std::size_t>(type)] = 1;
        a.CarType = type;
    }
    m_carousel = Editor<TADCarCarouselEditor>(ImgCarPrev, ImgCarCur, ImgCarNext, BtnCarPrev, BtnCarNext);
    Editor<TCarPropertiesEditor>(ImgProperties, kAllProperties, MpbCarProperties);
}

void TFrmADSelectCar::DoShow()
{
    TSeriesScreen::DoShow();
    TMenuEditor::RefreshAll();
}

// --- the result screens -------------------------------------------------------------

TSeriesWinner FindSeriesWinner(const TRaceResults& results)
{
    // Position 0 is first place. The player is tested first, then the opponents. If nobody holds
    // position 0 the defaults are returned, which is why callers still test Club >= 0.
    TSeriesWinner w;
    if (results.Position == 0) {
        w.Player = true;
        return w;
    }
    // The number of opponents is capped at the size of the racer table, so a larger count cannot
    // read beyond it.
    const int n = std::min(results.NrOpponents, static_cast<int>(results.Racers.size()));
    for (int i = 0; i < n; ++i)
        if (results.Racers[static_cast<std::size_t>(i)].Position == 0) {
            // The racer's Country serves as the club number. If the second racer has position 0
            // and Country 4, the winner is club 4.
            w.Club = results.Racers[static_cast<std::size_t>(i)].Country;
            break;
        }
    return w;
}

TSeriesResultQualified::TSeriesResultQualified(plat::gui::TComponent* owner, bool adventure)
    : TSeriesScreen(owner, adventure, "BgQual", true, -1, MusicClub)
{
    WinnerImage = MakeGraphic("WinnerImage");
    WinnerImage->SetTranslucent(true);
    WinnerImage->SetTranslucencyFactor(128);
    // The race is over, so the way back, quitting and help are all taken away and Next remains.
    BtnHelp->SetVisible(false);
    BtnQuit->SetVisible(false);
    BtnPrevious->SetVisible(false);
}

void TSeriesResultQualified::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    const TSeriesWinner w = FindSeriesWinner(sr_game().GetResults());
    const bool chase = sr_db().GetCurrentRaceType() == QR_CHASE;
    // A rival is named only when one won an ordinary race: if club 3 won, the text names it and
    // the picture is "ChaW3". A win by the player, a chase, or no winner found gives the "you won"
    // text and "ChaW8", one past the club numbers 0 to 7.
    if (!w.Player && !chase && w.Club >= 0) {
        SetContentText(MenuTextFormat(Adventure() ? LT_MSG_AD_QUALIFIED : LT_MSG_CH_QUALIFIED, sr_club_name(w.Club)));
        m_picture = "ChaW" + std::to_string(w.Club);
    } else {
        SetContentText(MenuText(Adventure() ? LT_MSG_AD_YOUWON : LT_MSG_CH_YOUWON));
        m_picture = "ChaW8";
    }
    ShowPicture(WinnerImage, m_picture);
}

// Records are submitted when the screen is shown, not while it is being built. The disqualified
// screen does the same, so a finished race can set a record even if the player did not qualify.
void TSeriesResultQualified::WizardShown()
{
    ReqAndMessages::SubmitRaceRecords(this);
}

// After a chase one further screen is passed over, as long as the flow has another to show after
// it.
void TSeriesResultQualified::GoNext()
{
    NextScreen(sr_db().GetCurrentRaceType() == QR_CHASE ? 1 : 0);
}

TSeriesResultDisqualified::TSeriesResultDisqualified(plat::gui::TComponent* owner, bool adventure)
    : TSeriesScreen(owner, adventure, "BgQual", true, -1, MusicClub)
{
    WinnerImage = MakeGraphic("WinnerImage");
    WinnerImage->SetTranslucent(true);
    WinnerImage->SetTranslucencyFactor(128);
    btnTryAgain = MakeButton("btnTryAgain", 1, "gdfButtonT1", "LT_TRYAGAIN");
    btnTryAgain->OnClick = [](dsk::TObject*) {
        plat::gui::TApplication& app = plat::gui::Application();
        // The race screen is owned by the application, not by this form, so it does not depend on
        // this screen's lifetime. The flow's index is not changed, so the same stage is run again.
        auto* race = dynamic_cast<TWizardScreen*>(app.CreateFormByClassName("TFrmRace", &app));
        dsk::Assert(race != nullptr, "TFrmRace is no wizard screen");
        race->ShowWizard();
    };
    BtnHelp->SetVisible(false);
    BtnQuit->SetVisible(false);
    BtnPrevious->SetVisible(false);
}

void TSeriesResultDisqualified::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    const TSeriesWinner w = FindSeriesWinner(sr_game().GetResults());
    const int text = Adventure() ? LT_MSG_AD_NOT_QUALIFIED : LT_MSG_CH_NOT_QUALIFIED;
    // Without a winning club the text is formatted with an empty name and the picture is left out.
    if (w.Club >= 0) {
        SetContentText(MenuTextFormat(text, sr_club_name(w.Club)));
        m_picture = "ChaW" + std::to_string(w.Club);
        ShowPicture(WinnerImage, m_picture);
    } else {
        SetContentText(MenuTextFormat(text, std::string()));
    }
}

void TSeriesResultDisqualified::WizardShown()
{
    ReqAndMessages::SubmitRaceRecords(this);
}

TSeriesResults::TSeriesResults(plat::gui::TComponent* owner, bool adventure)
    : TSeriesScreen(owner, adventure, "BGRes", true, -1, MusicClub)
{
    WinnerImage = MakeGraphic("WinnerImage");
    PnlRanking = make_panel(this, "PnlRanking");
    BtnHelp->SetVisible(false);
    BtnQuit->SetVisible(false);
    BtnPrevious->SetVisible(false);
    BtnPrevious->SetEnabled(false);
}

// The player's win shows "Res1", a win by club 4 shows "cbimgdo4". With no winner the name stays
// empty and no picture is loaded.
void TSeriesResults::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    m_table = std::make_unique<TCtrlGameResults>(this, PnlRanking);
    const TSeriesWinner w = FindSeriesWinner(sr_game().GetResults());
    if (w.Player)
        m_picture = "Res1";
    else if (w.Club >= 0)
        m_picture = "cbimgdo" + std::to_string(w.Club);
    if (!m_picture.empty())
        ShowPicture(WinnerImage, m_picture);
}

// The table goes before the base class clears editors and pictures.
void TSeriesResults::Cleanup()
{
    m_table.reset();
    TSeriesScreen::Cleanup();
}

TSeriesResultRanking::TSeriesResultRanking(plat::gui::TComponent* owner, bool adventure)
    : TSeriesScreen(owner, adventure, "BGStdna", true, -1, MusicClub)
{
    WinnerImage = MakeGraphic("WinnerImage");
    PnlRanking = make_panel(this, "PnlRanking");
    BtnHelp->SetVisible(false);
    BtnQuit->SetVisible(false);
    BtnPrevious->SetVisible(false);
    BtnPrevious->SetEnabled(false);
}

// Building this screen is more than display: it books the race in the database.
void TSeriesResultRanking::AfterConstruction()
{
    TSeriesScreen::AfterConstruction();
    TDatabaseModule& db = sr_db();
    // Has to come before the table and the view below, so that both include the race just run.
    SeriesRules::BookRace(db, sr_game().GetResults());
    m_table = std::make_unique<TCtrlEndRanking>(this, PnlRanking);
    const TSeriesView s = SeriesRules::Current(db);
    // Rank 0 leads the standings. If the player does not lead, the four rivals are searched: with
    // rival 2 at rank 0 the picture is "cbimgdo2". A rival number outside 0 to 7 is skipped before
    // it can be used as an index.
    if (s.Standings[static_cast<std::size_t>(s.Club)].Rank == 0) {
        m_picture = "Res1";
    } else {
        for (int i = 0; i < 4; ++i) {
            const int rival = s.Rivals[static_cast<std::size_t>(i)];
            if (rival >= 0 && rival < 8 && s.Standings[static_cast<std::size_t>(rival)].Rank == 0) {
                m_picture = "cbimgdo" + std::to_string(rival);
                break;
            }
        }
    }
    // Someone must lead, either the player or one of the four rivals; otherwise the standings are
    // inconsistent and there is no picture to show.
    dsk::Assert(!m_picture.empty(), std::string(ClassName()) + ".GDIFormCreate, No Winner Found!");
    ShowPicture(WinnerImage, m_picture);
}

void TSeriesResultRanking::Cleanup()
{
    m_table.reset();
    TSeriesScreen::Cleanup();
}

// Moves the series to its next stage. If AdvanceStage returns false, the flow is brought up to
// date first, so that NextScreen picks from the new flow and not the old one.
void TSeriesResultRanking::GoNext()
{
    if (!SeriesRules::AdvanceStage(sr_db()) && GlobalMenuManager && GlobalMenuManager->WizardModule())
        GlobalMenuManager->WizardModule()->UpdateFlow();
    NextScreen();
}

TSeriesResultWin::TSeriesResultWin(plat::gui::TComponent* owner, bool adventure)
    : TSeriesScreen(owner, adventure, "zwart0", false, -1, MusicNone)
{
    // The controls are disabled as well as hidden, since this screen moves on by itself and takes
    // no input from them.
    for (plat::gui::TControl* c : std::initializer_list<plat::gui::TControl*>{LogoImage, BtnHelp, BtnQuit, TxtTitle,
                                                                              TxtContent, BtnNext, BtnPrevious}) {
        c->SetVisible(false);
        c->SetEnabled(false);
    }
}

// The order matters: the score is taken from the finished series and submitted before
// RestartSeries resets it, and only then does the screen close.
void TSeriesResultWin::WizardShown()
{
    Invalidate();
    TDatabaseModule& db = sr_db();
    if (TScoresModule* scores = GlobalMenuManager->ScoresModule()) {
        const TGameScore entry = SeriesRules::SeriesScore(db, dsk::Now());
        // A result other than 0 brings up the high score message. It is modal, so the reset below
        // waits until the player has closed it.
        if (SeriesRules::SubmitSeriesScore(db, *scores, entry) != 0)
            ReqAndMessages::ShowGameHighScore(this);
    }
    SeriesRules::RestartSeries(db);
    CloseNext();
}

} // namespace menu
