/*
 * Builds the quick race screens, from race type, car, difficulty, opponent and track to the two
 * result screens. Constructors make the controls, and AfterConstruction then ties them to the
 * player database through editors that get pointers to the stored settings, so a choice on one
 * screen is there for the next. Moving between screens goes through the flow matrix; a time trial
 * passes over one screen, forwards from the type screen and backwards from the track screen. The
 * winning screen takes its text and picture from FindQRWinner.
 */
#include "menu/quickrace.hpp"

#include "desktop/format.hpp"
#include "menu/gametypes.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlgraphics.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdlwizard.hpp"
#include "menu/menumanager.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/soundcalls.hpp"
#include "screenlookups.hpp"

namespace menu {
namespace {

// Returns a reference, so callers need no null test; a missing menu manager or database is caught
// by the assertion instead. Use it only where the player database must already exist.
TDatabaseModule& qr_db()
{
    dsk::Assert(GlobalMenuManager && GlobalMenuManager->DatabaseModule(), "The quick race needs the player database");
    return *GlobalMenuManager->DatabaseModule();
}

void qr_music()
{
    sound::PlayMusic(SNDCB_NORMAL, qr_db().GetMusicVolume());
}

// Skips the screen next to this one in the flow: the index passes it without making it,
// then the screen beyond shows.
void qr_skip(bool forward)
{
    // Without a flow matrix, or at the end of the flow in the wanted direction, nothing moves.
    // From index 2 a forward skip sets index 3, and ShowNextWizard goes on from there; a backward
    // skip sets 1 and uses ShowPreviousWizard.
    TFlowMatrix* m = flow_matrix();
    if (!m)
        return;
    if (forward) {
        if (m->IsLastWizard())
            return;
        m->SetIndex(m->GetIndex() + 1);
        m->ShowNextWizard();
    } else {
        if (m->IsFirstWizard())
            return;
        m->SetIndex(m->GetIndex() - 1);
        m->ShowPreviousWizard();
    }
}

} // namespace

// --- TQuickRaceScreen -------------------------------------------------------------

void TQuickRaceScreen::Cleanup()
{
    // Frees the editors and empties the list, so a second call finds nothing to free.
    for (TMenuEditor* e : m_editors)
        e->Free();
    m_editors.clear();
}

std::string TQuickRaceScreen::RaceTypeText()
{
    // The order must match the RaceType values, since the stored number is the index. A value
    // outside 0 to 3 gives an empty text rather than a read past the array.
    static const TLanguageText texts[4] = {LT_QR_TRACK, LT_QR_DUEL, LT_QR_TIMETRIAL, LT_QR_SUDDENDEATH};
    const int type = qr_db().GetQuickRaceSettings().RaceType;
    return type >= 0 && type < 4 ? MenuText(texts[type]) : std::string();
}

void TQuickRaceScreen::SetRaceTypeContent(int textId)
{
    // The text of textId is a format with a place for the race type, so the screens share one way
    // to name the chosen type in their content line.
    SetContentText(MenuTextFormat(textId, RaceTypeText()));
}

// number counts from 1 and sets both the control's name and its place: 3 gives "BtnRadio3" at y =
// 250. The four possible choices thus stand 50 apart, starting at 150.
TGDIRadioButton* TQuickRaceScreen::Radio(int number, const std::string& caption)
{
    TGDIRadioButton* b = MakeButton<TGDIRadioButton>("BtnRadio" + std::to_string(number), 1, "gdfBtnRadioT1", caption);
    b->SetBounds(60, 150 + 50 * (number - 1), b->Width(), b->Height());
    return b;
}

// --- TFrmQRSelectType -------------------------------------------------------------

TFrmQRSelectType::TFrmQRSelectType(plat::gui::TComponent* owner) : TQuickRaceScreen(owner)
{
    // The buttons follow the same order as the texts in RaceTypeText; change both together.
    BtnRadio1 = Radio(1, "LT_QR_TRACK");
    BtnRadio2 = Radio(2, "LT_QR_DUEL");
    BtnRadio3 = Radio(3, "LT_QR_TIMETRIAL");
    BtnRadio4 = Radio(4, "LT_QR_SUDDENDEATH");
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
}

void TFrmQRSelectType::AfterConstruction()
{
    TQuickRaceScreen::AfterConstruction();
    SetCenteredTitle(TxtTitle->Caption());
    // Both editors point at the same stored RaceType, so the radio buttons set the value that also
    // selects the info text. The lists of buttons and texts must stay in the same order.
    std::int32_t* type = &qr_db().GetQuickRaceSettings().RaceType;
    Editor<TRadioButtonEditor>(type, std::vector<TGDIRadioButton*>{BtnRadio1, BtnRadio2, BtnRadio3, BtnRadio4});
    Editor<TInfoTextEditor>(
        type, std::vector<TLanguageText>{LT_INF_QR_TRACK, LT_INF_QR_DUEL, LT_INF_QR_TIMETRIAL, LT_INF_QR_SUDDENDEATH},
        TxtInfo);
}

// Any type but the time trial takes the usual step. For a time trial the flow is updated first,
// and then qr_skip passes over the following screen. TFrmQRSelectTrack::GoPrevious does the
// reverse, so both tests must agree.
void TFrmQRSelectType::GoNext()
{
    if (qr_db().GetQuickRaceSettings().RaceType != QR_TIMETRIAL) {
        TQuickRaceScreen::GoNext();
        return;
    }
    update_flow();
    qr_skip(true);
}

// --- TFrmQRSelectCar --------------------------------------------------------------

TFrmQRSelectCar::TFrmQRSelectCar(plat::gui::TComponent* owner) : TQuickRaceScreen(owner)
{
    BtnRadio1 = Radio(1, "LT_CC_CLASSIC");
    BtnRadio2 = Radio(2, "LT_CC_STANDARD");
    BtnRadio3 = Radio(3, "LT_CC_ATV");
    BtnRadio4 = Radio(4, "LT_CC_SPORT");
    ImgCarPrev = MakeGraphic("ImgCarPrev");
    ImgCarCur = MakeGraphic("ImgCarCur");
    ImgCarNext = MakeGraphic("ImgCarNext");
    BtnCarPrev = MakeButton("BtnCarPrev", 1, "gdfBtnCNext");
    BtnCarNext = MakeButton("BtnCarNext", 1, "gdfBtnCPrevious");
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
    TxtRadio4Sub = MakeLabel("TxtRadio4Sub", -1);
    TxtRadio4Sub->SetCaption("LT_MSG_LOCKED_DC");
    // The note stays hidden until AfterConstruction finds that there are no downloaded cars.
    TxtRadio4Sub->SetVisible(false);
    TxtRadio4Sub->SetEnabled(false);
    ImgProperties = MakeGraphic("ImgProperties");
    MpbCarProperties = new TGDIMultiProgressBar(this);
    MpbCarProperties->SetName("MpbCarProperties");
}

void TFrmQRSelectCar::AfterConstruction()
{
    TQuickRaceScreen::AfterConstruction();
    SetCenteredTitle(TxtTitle->Caption());
    SetRaceTypeContent(LT_MSG_QRCAR);
    TDatabaseModule& db = qr_db();
    // Without downloaded cars the fourth choice is disabled and its note shown. A stored choice of
    // that type would then point at a disabled button, so it falls back to the first sport car.
    if (db.NoDownloadedCars()) {
        BtnRadio4->SetEnabled(false);
        TxtRadio4Sub->SetVisible(true);
        TxtRadio4Sub->SetEnabled(false);
        TQuickRaceSettings& q = db.GetQuickRaceSettings();
        if (q.CarType == CT_DOWNLOADED) {
            q.CarType = CT_SPORT;
            q.CarIndex = 0;
        }
    }
    // The editors are made after the fallback above, so they start from a car type that can be
    // chosen.
    Editor<TRadioButtonEditor>(&db.GetQuickRaceSettings().CarType,
                               std::vector<TGDIRadioButton*>{BtnRadio1, BtnRadio2, BtnRadio3, BtnRadio4});
    Editor<TQRCarCarouselEditor>(ImgCarPrev, ImgCarCur, ImgCarNext, BtnCarPrev, BtnCarNext);
    Editor<TCarPropertiesEditor>(ImgProperties, std::uint8_t{30}, MpbCarProperties);
}

void TFrmQRSelectCar::DoShow()
{
    // The editors are refreshed each time the screen shows, not just when it is built, so they
    // pick up settings changed in the meantime.
    TQuickRaceScreen::DoShow();
    TMenuEditor::RefreshAll();
}

// --- TFrmQRSelectDifficulty -------------------------------------------------------

TFrmQRSelectDifficulty::TFrmQRSelectDifficulty(plat::gui::TComponent* owner) : TQuickRaceScreen(owner)
{
    BtnRadio1 = Radio(1, "LT_DF_EASY");
    BtnRadio2 = Radio(2, "LT_DF_NORMAL");
    BtnRadio3 = Radio(3, "LT_DF_HARD");
    ImgDifficulty = MakeGraphic("ImgDifficulty");
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
}

void TFrmQRSelectDifficulty::AfterConstruction()
{
    TQuickRaceScreen::AfterConstruction();
    qr_music();
    SetCenteredTitle(TxtTitle->Caption());
    SetRaceTypeContent(LT_MSG_QRDIFFICULTY);
    // Loads dfimg0, dfimg1 and dfimg2, in the order of the radio buttons.
    for (int i = 0; i < 3; ++i)
        PreLoadPicture(m_pictures[i], "dfimg" + std::to_string(i));
    // One stored difficulty drives three editors: the buttons, the info text and the picture.
    // Their lists must keep the same order, easy to hard.
    std::int32_t* difficulty = &qr_db().GetCurrentDifficulty();
    Editor<TRadioButtonEditor>(difficulty, std::vector<TGDIRadioButton*>{BtnRadio1, BtnRadio2, BtnRadio3});
    Editor<TInfoTextEditor>(difficulty, std::vector<TLanguageText>{LT_INF_DF_EASY, LT_INF_DF_NORMAL, LT_INF_DF_HARD},
                            TxtInfo);
    // The editor gets plain pointers, while m_pictures keeps ownership; the pictures have to last
    // as long as the editor uses them.
    Editor<TImageEditor>(
        difficulty, std::vector<TTarga*>{m_pictures[0].get(), m_pictures[1].get(), m_pictures[2].get()}, ImgDifficulty);
}

// --- TFrmQRSelectOpponent ---------------------------------------------------------

TFrmQRSelectOpponent::TFrmQRSelectOpponent(plat::gui::TComponent* owner) : TQuickRaceScreen(owner)
{
    BtnRadio1 = Radio(1, "");
    BtnRadio2 = Radio(2, "");
    ImgRacerPrev = MakeGraphic("ImgRacerPrev");
    ImgRacerCur = MakeGraphic("ImgRacerCur");
    ImgRacerNext = MakeGraphic("ImgRacerNext");
    BtnRacerPrev = MakeButton("BtnRacerPrev", 1, "gdfBtnCNext");
    BtnRacerNext = MakeButton("BtnRacerNext", 1, "gdfBtnCPrevious");
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
}

void TFrmQRSelectOpponent::AfterConstruction()
{
    TQuickRaceScreen::AfterConstruction();
    SetCenteredTitle(TxtTitle->Caption());
    SetRaceTypeContent(LT_MSG_DUEL);
    // The radio buttons and the duel text share the stored opponent type. The racer carousel gets
    // no pointer to a setting, only its controls.
    std::int32_t* type = &qr_db().GetCurrentOpponentType();
    Editor<TRadioButtonEditor>(type, std::vector<TGDIRadioButton*>{BtnRadio1, BtnRadio2});
    Editor<TQRRacerCarouselEditor>(ImgRacerPrev, ImgRacerCur, ImgRacerNext, BtnRacerPrev, BtnRacerNext);
    Editor<TDuelInfoTextEditor>(type, TxtInfo);
}

// --- TFrmQRSelectTrack ------------------------------------------------------------

TFrmQRSelectTrack::TFrmQRSelectTrack(plat::gui::TComponent* owner) : TQuickRaceScreen(owner)
{
    BtnRadio1 = Radio(1, "LT_TC_WESTEUROPE");
    BtnRadio2 = Radio(2, "LT_TC_MIDDLEEUROPE");
    BtnRadio3 = Radio(3, "LT_TC_SOUTHEUROPE");
    BtnRadio4 = Radio(4, "LT_TC_EXTRA");
    ImgTrackPrev = MakeGraphic("ImgTrackPrev");
    ImgTrackCur = MakeGraphic("ImgTrackCur");
    ImgTrackNext = MakeGraphic("ImgTrackNext");
    BtnTrackPrev = MakeButton("BtnTrackPrev", 1, "gdfBtnCNext");
    BtnTrackNext = MakeButton("BtnTrackNext", 1, "gdfBtnCPrevious");
    lblTrackName = MakeLabel("lblTrackName", -1);
    TxtInfo = MakeLabel("TxtInfo", -1);
    TxtInfo->SetWordWrap(true);
    TxtRadio4Sub = MakeLabel("TxtRadio4Sub", -1);
    TxtRadio4Sub->SetCaption("LT_MSG_LOCKED_DT");
    // Shown by AfterConstruction only when there are no downloaded tracks.
    TxtRadio4Sub->SetVisible(false);
    TxtRadio4Sub->SetEnabled(false);
    lblTracksWest = MakeLabel("lblTracksWest", -1);
    lblTracksMiddle = MakeLabel("lblTracksMiddle", -1);
    lblTracksSouth = MakeLabel("lblTracksSouth", -1);
}

// Fills and places the lists of track names under the first three choices. It reads the positions
// of the radio buttons and of BtnTrackNext, so these must have their final bounds before it runs.
void TFrmQRSelectTrack::PrepareForm()
{
    const TTrackInfoModule* tracks = GlobalMenuManager ? GlobalMenuManager->TrackInfoModule() : nullptr;
    TGDILabel* labels[3] = {lblTracksWest, lblTracksMiddle, lblTracksSouth};
    TGDIRadioButton* buttons[3] = {BtnRadio1, BtnRadio2, BtnRadio3};
    // Each region's tracks under its choice, in black at a size that reads on the page: in
    // two lines at most, above the next choice and left of the carousel.
    plat::FontSpec font;
    font.name = "Arial";
    font.height = 14;
    font.color = plat::clBlack;
    for (int region = 0; region < 3; ++region) {
        TGDILabel* l = labels[region];
        const TGDIRadioButton* b = buttons[region];
        l->SetParent(this);
        l->SetLabelAutoSize(false);
        // The label starts 37 right of the button's edge and ends 8 before BtnTrackNext. With the
        // button at 60 and BtnTrackNext at 500, left is 97 and the width 395.
        const int left = b->Left() + 37;
        l->SetBounds(left, b->Top() + 30, BtnTrackNext->Left() - 8 - left, 44);
        l->SetFont(font);
        l->SetWordWrap(true);
        l->SetTransparent(true);
        std::string names;
        // Without the track module the count is 0, and the label gets an empty caption.
        const int count = tracks ? tracks->GetQuickRaceCount(region) : 0;
        for (int i = 0; i < count; ++i) {
            // The quick race entry holds only a track number, which GetTrack turns into the full
            // record.
            const TTrackInfo& t = tracks->GetTrack(tracks->GetQuickRaceTrack(region, i).Track);
            // A track's own name text wins; the language text of NameId is used only when that is
            // empty. The comma goes before each name but the first.
            names += (i ? ", " : "") + (!t.NameText.empty() ? t.NameText : MenuText(t.NameId));
        }
        l->SetCaption(names);
    }
    // The note is indented by 37 on both sides of the button, hence the 74: a button 300 wide
    // gives a note 226 wide.
    TxtRadio4Sub->SetBounds(BtnRadio4->Left() + 37, TxtRadio4Sub->Top(), BtnRadio4->Width() - 74,
                            TxtRadio4Sub->Height());
}

void TFrmQRSelectTrack::AfterConstruction()
{
    TQuickRaceScreen::AfterConstruction();
    qr_music();
    SetCenteredTitle(TxtTitle->Caption());
    SetRaceTypeContent(LT_MSG_TRACK);
    TDatabaseModule& db = qr_db();
    if (db.NoDownloadedTracks()) {
        BtnRadio4->SetEnabled(false);
        TxtRadio4Sub->SetVisible(true);
        TxtRadio4Sub->SetEnabled(false);
        TQuickRaceSettings& q = db.GetQuickRaceSettings();
        // As on the car screen, a stored region that can no longer be chosen is replaced before
        // the editors are made, here by the first track of southern Europe.
        if (q.Region == TC_DOWNLOADED) {
            q.Region = TC_SOUTHEUROPE;
            q.TrackIndex = 0;
        }
    }
    Editor<TRadioButtonEditor>(&db.GetCurrentRaceregion(),
                               std::vector<TGDIRadioButton*>{BtnRadio1, BtnRadio2, BtnRadio3, BtnRadio4});
    Editor<TQRTrackCarouselEditor>(ImgTrackPrev, ImgTrackCur, ImgTrackNext, BtnTrackPrev, BtnTrackNext, lblTrackName);
    Editor<TTrackInfoTextEditor>(&db.GetCurrentTrack(), TxtInfo);
}

// Going back from a time trial has to pass over the same screen that was skipped on the way
// forward; the other types step back normally.
void TFrmQRSelectTrack::GoPrevious()
{
    if (qr_db().GetQuickRaceSettings().RaceType != QR_TIMETRIAL) {
        TQuickRaceScreen::GoPrevious();
        return;
    }
    update_flow();
    qr_skip(false);
}

// --- the result screens -----------------------------------------------------------

TQRWinner FindQRWinner(const TRaceResults& results, int winner, int raceType, int opponentType)
{
    // The tests run in order: winner 0 is the player, then comes a duel against opponent type 1,
    // and otherwise the opponents are searched. If none of them holds first place, the result
    // stays empty, and the caller's assertion on the picture reports it.
    TQRWinner w;
    if (winner == 0) {
        w.Text = MenuText(LT_MSG_QR_YOUWON);
        w.Picture = "Chaw8";
    } else if (raceType == QR_DUEL && opponentType == 1) {
        w.Text = MenuTextFormat(LT_MSG_QR_PS_WON, MenuText(LT_ED_CHIEFPOLICE));
        w.Picture = "Chaw9";
    } else {
        // The smaller of the two counts is used, so a stated 5 opponents with 3 stored racers
        // reads just 3 entries.
        const int n = std::min(results.NrOpponents, static_cast<int>(results.Racers.size()));
        for (int i = 0; i < n; ++i) {
            const TRacerResult& r = results.Racers[static_cast<std::size_t>(i)];
            // Positions count from 0, so 0 is first place. A winner with Country 3 gets the
            // picture "ChaW3" and the name of that country's club, or an empty name without the
            // club module.
            if (r.Position != 0)
                continue;
            std::string club;
            if (GlobalMenuManager && GlobalMenuManager->ClubInfoModule())
                GlobalMenuManager->ClubInfoModule()->GetClubName(r.Country, club);
            w.Text = MenuTextFormat(LT_MSG_QR_PS_WON, club);
            w.Picture = "ChaW" + std::to_string(r.Country);
            break;
        }
    }
    return w;
}

TFrmQRResultWin::TFrmQRResultWin(plat::gui::TComponent* owner) : TQuickRaceScreen(owner)
{
    WinnerImage = MakeGraphic("WinnerImage");
    WinnerImage->SetTranslucent(true);
    WinnerImage->SetTranslucencyFactor(128);
    btnTryAgain = MakeButton("btnTryAgain", 1, "gdfButtonT1", "LT_TRYAGAIN");
    btnTryAgain->OnClick = [](dsk::TObject*) {
        sound::PlayPlayerEffect(SNDFX_OK);
        // The race screen is made by its class name and owned by the application, not by this
        // result screen. The cast gives null if the created form is no wizard screen, and the
        // assertion then reports it.
        plat::gui::TApplication& app = plat::gui::Application();
        auto* race = dynamic_cast<TWizardScreen*>(app.CreateFormByClassName("TFrmRace", &app));
        dsk::Assert(race != nullptr, "TFrmRace is no wizard screen");
        race->ShowWizard();
    };
    BtnHelp->SetVisible(false);
    BtnQuit->SetVisible(false);
    BtnPrevious->SetVisible(false);
}

void TFrmQRResultWin::AfterConstruction()
{
    TQuickRaceScreen::AfterConstruction();
    qr_music();
    SetCenteredTitle(TxtTitle->Caption());
    TGameInterfaceModule* gi = GlobalMenuManager ? GlobalMenuManager->GameInterfaceModule() : nullptr;
    // Once this holds, GlobalMenuManager is known to be set too, which the graphics calls below
    // use without another test.
    dsk::Assert(gi != nullptr, "No race result");
    const TQuickRaceSettings& q = qr_db().GetQuickRaceSettings();
    const TQRWinner w = FindQRWinner(gi->GetResults(), gi->GetWinner(), q.RaceType, q.OpponentType);
    SetContentText(w.Text);
    // Checked before loading, since an empty name means that FindQRWinner found no winner.
    dsk::Assert(!w.Picture.empty(), "Could not find the qinner TGA!");
    m_winner = std::make_unique<TTarga>();
    if (GlobalMenuManager->GraphicsModule())
        GlobalMenuManager->GraphicsModule()->GetTargaFromFile(w.Picture, m_winner.get());
    WinnerImage->LinkedGraphic().Assign(m_winner.get());
    WinnerImage->HostChanged();
}

void TFrmQRResultWin::WizardShown()
{
    // The records are submitted from here, not from AfterConstruction, so building the screen does
    // not submit them.
    ReqAndMessages::SubmitRaceRecords(this);
}

void TFrmQRResultWin::GoNext()
{
    // Steps on through the flow matrix directly, without the base class. On the last screen, or
    // without a matrix, it does nothing.
    TFlowMatrix* m = flow_matrix();
    if (m && !m->IsLastWizard())
        m->ShowNextWizard();
}

TFrmQRResultLoose::TFrmQRResultLoose(plat::gui::TComponent* owner) : TQuickRaceScreen(owner)
{
    BtnHelp->SetVisible(false);
    BtnQuit->SetVisible(false);
    // The first screen of the flows after a race: there is no way back from it (the game's
    // flow, re-chosen on a step back, does not list it), as on the screen of a won race.
    BtnPrevious->SetVisible(false);
}

void TFrmQRResultLoose::AfterConstruction()
{
    // Unlike the winning screen, this one reads no race results and needs only music and title.
    TQuickRaceScreen::AfterConstruction();
    qr_music();
    SetCenteredTitle(TxtTitle->Caption());
}

void TFrmQRResultLoose::GoNext()
{
    // Same step as on the winning screen: it moves on only while the flow has another screen.
    TFlowMatrix* m = flow_matrix();
    if (m && !m->IsLastWizard())
        m->ShowNextWizard();
}

} // namespace menu
