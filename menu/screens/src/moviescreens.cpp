/*
 * Plays the menu's movies, shows and speaks the result of a finished series, and hands a race over
 * to the game. TFrmPlayMovie follows the state of the flow matrix: TranslateForm picks a
 * background for the two win states, and WizardShown plays the movie or voice for the state and
 * then closes towards the next screen. A movie goes through FormIntro2::PlayIntroMovie, which runs
 * a modal TfrmIntro2 that steps through the frames on a timer until the last frame, a key or a
 * mouse button ends it. TFrmRace exports the race and ends the menu.
 */
#include "menu/moviescreens.hpp"

#include "menu/gamemenuutils.hpp"
#include "menu/gametypes.hpp"
#include "menu/inifiles.hpp"
#include "menu/menumanager.hpp"
#include "plat/path.hpp"
#include "screenlookups.hpp"

namespace menu {

namespace {

namespace gui = plat::gui;

// Indexed by TMovieType, so the order must follow that enumeration. PlayMovie also uses these
// names as keys in the Movies section of the ini file, so a renamed entry needs the same change
// there.
const char* const kMovieNames[] = {"MOV_INTRO",       "MOV_ADINTRO",     "MOV_ADWIN",
                                   "MOV_CHINTRO_STD", "MOV_CHINTRO_ATV", "MOV_CHINTRO_SPT"};

// Asserts that there is a database, so callers can use the reference without a test of their own.
TDatabaseModule& movie_db()
{
    dsk::Assert(GlobalMenuManager && GlobalMenuManager->DatabaseModule(), "No player database");
    return *GlobalMenuManager->DatabaseModule();
}

// Hides and disables an inherited control the screen does not use.
void put_away(gui::TControl* c)
{
    if (c)
        hide_control(c, true);
}

} // namespace

const char* MovieTypeName(TMovieType m)
{
    return kMovieNames[m];
}

// --- TfrmIntro2 ---

std::function<void(TfrmIntro2*)> FormIntro2::OnMovieShown;

TfrmIntro2::TfrmIntro2(gui::TComponent* owner) : gui::TForm(owner)
{
    SetBounds(0, 0, gui::kScreenWidth, gui::kScreenHeight);
}

TfrmIntro2::~TfrmIntro2() = default;

// FileName must be set before the form is shown, since the movie is opened here and not in the
// constructor.
void TfrmIntro2::DoShow()
{
    gui::TForm::DoShow();
    // The first key pressed on the movie ends it, also right after another movie.
    gui::Application().EndDropTypeAhead();
    try {
        m_loader = std::make_unique<TQuorAVILoader>(FileName);
    } catch (const std::exception&) {
        // A movie that fails to open is treated like one without frames: the form closes and the
        // menu goes on.
        m_loader.reset();
    }
    if (!m_loader || m_loader->Properties().FrameCount == 0) {
        // Nothing to play: the form goes at once (a pending event wakes the loop).
        StopAndClose();
        gui::GuiEvent wake;
        wake.kind = gui::GuiEvent::Null;
        gui::Application().PostEvent(wake);
        return;
    }
    // The first frame is taken at once, so the screen need not stay black for a whole timer
    // period.
    NextFrame();
    const std::int32_t fps = m_loader->Properties().FramesPerSecond;
    m_timer = std::make_unique<TQuorTimer>(nullptr);
    // Whole milliseconds per frame: 15 frames a second give 66, 30 give 33. A rate of zero or less
    // would break the division and falls back to one frame a second.
    m_timer->SetInterval(fps > 0 ? static_cast<std::uint32_t>(1000 / fps) : 1000u);
    m_timer->SetOnTimer([this](dsk::TObject*) { NextFrame(); });
    if (FormIntro2::OnMovieShown)
        FormIntro2::OnMovieShown(this);
}

void TfrmIntro2::NextFrame()
{
    const std::uint32_t next = static_cast<std::uint32_t>(m_frame + 1);
    // With 100 frames, number 99 is the last one drawn, and the tick after it closes the form.
    if (next >= m_loader->Properties().FrameCount) {
        StopAndClose();
        return;
    }
    m_frame = static_cast<int>(next);
    m_picture.Assign(&m_loader->GetFrame(next));
    Invalidate();
}

// The timer goes first, so that no further frame is asked for while the form closes.
void TfrmIntro2::StopAndClose(int key)
{
    m_timer.reset();
    // Keys pressed to end the movie, or while the next screen comes, act on nothing there.
    gui::Application().DropTypeAhead(key);
    Close();
}

void TfrmIntro2::KeyDown(int& key, gui::TShiftState)
{
    // The key ends the movie and nothing else: the screen after it sees none of its press.
    gui::Application().SwallowKeyPress(key);
    // The key is kept before it is cleared, because StopAndClose still needs it to drop the right
    // typed input. Zero in the reference marks the key as handled, as is usual in the VCL.
    const int ended = key;
    key = 0;
    StopAndClose(ended);
}

void TfrmIntro2::MouseDown(gui::TMouseButton, gui::TShiftState, int, int)
{
    StopAndClose();
}

// The black fill covers the whole update area first, so whatever lies outside the movie rectangle
// is black and no earlier picture shows through.
void TfrmIntro2::PaintWindow(plat::Canvas& screen, const plat::PixRect& update)
{
    screen.BrushClear = false;
    screen.BrushColor = plat::clBlack;
    screen.FillRect(update);
    if (!m_picture.Empty())
        m_picture.Draw(screen, kMovieRect);
}

// Returns only when the movie is over, since the form runs modally. The mouse pointer is parked in
// the bottom right corner of the form meanwhile. Both ways out, normal and by exception, put the
// pointer back, restore the menu's display mode and delete the form; a new step of this kind has
// to go into both.
void FormIntro2::PlayIntroMovie(const std::string& fileName)
{
    auto* form = new TfrmIntro2(nullptr);
    form->FileName = fileName;
    TDisplayModule* display = GlobalMenuManager ? GlobalMenuManager->DisplayModule() : nullptr;
    if (display)
        display->SetMode640x480();
    auto& app = gui::Application();
    const gui::TPoint saved = app.MousePos();
    app.SetMousePos({form->Left() + form->Width() - 1, form->Top() + form->Height() - 1});
    // After the movie the menu's own mode again: the desktop's when it runs in a window,
    // else its full screen.
    try {
        form->ShowModal();
    } catch (...) {
        app.SetMousePos(saved);
        if (display)
            display->SetMenuMode();
        delete form;
        throw;
    }
    app.SetMousePos(saved);
    if (display)
        display->SetMenuMode();
    delete form;
}

// --- TFrmPlayMovie ---

TFrmPlayMovie::TFrmPlayMovie(gui::TComponent* owner) : TBaseFrmWizard(owner)
{
}

void TFrmPlayMovie::PrepareForm()
{
    for (gui::TControl* c : std::initializer_list<gui::TControl*>{BgndImage, LogoImage, TxtContent, TxtTitle, BtnHelp,
                                                                  BtnQuit, BtnNext, BtnPrevious})
        put_away(c);
}

// The ini value is turned into a full path and must name a file that exists, or the assertion
// stops here with the value in its message. The menu's sound is closed before the movie and opened
// again after it.
void TFrmPlayMovie::PlayMovie(TMovieType movie)
{
    TSafeIniFile ini(GameMenuUtils::GetMenuIniFileName());
    const std::string value = ini.ReadString("Movies", kMovieNames[movie], "");
    // The path lies below the menu's folder, never outside the product.
    const std::string file = GameMenuUtils::GetAppFilePath(value);
    dsk::Assert(plat::file_exists(file), "Unable to locate movie file " + value + "!");
    TSoundModule* sound = GlobalMenuManager ? GlobalMenuManager->SoundModule() : nullptr;
    if (sound)
        sound->CloseSound();
    FormIntro2::PlayIntroMovie(file);
    if (sound)
        sound->OpenSound();
}

// Gives the current club's rank in the standings, where 0 is the winner. A club number outside the
// standings gives -1, and the callers treat that like any rank beyond third place.
int TFrmPlayMovie::Rank(bool adventure) const
{
    TDatabaseModule& db = movie_db();
    const std::int32_t club = db.GetCurrentClub();
    const auto& standings = adventure ? db.GetCurrentAdventure().Standings : db.GetCurrentChampionship().Standings;
    if (club < 0 || static_cast<std::size_t>(club) >= standings.size())
        return -1;
    return standings[static_cast<std::size_t>(club)].Rank;
}

void TFrmPlayMovie::TranslateForm()
{
    TFlowMatrix* m = flow_matrix();
    if (!m)
        return;
    const TFlowState state = m->GetState();
    if (state != FS_CHWIN && state != FS_ADWIN)
        return;
    static const char* const rankPrefix[] = {"win_", "2nd_", "3rd_", "loo_"};
    const int rank = Rank(state == FS_ADWIN);
    // Ranks 0 to 2 have a slot each, and the rest, -1 included, share slot 3. Rank 1 in an ATV
    // championship thus gives 2nd_atv.
    const int slot = rank >= 0 && rank <= 2 ? rank : 3;
    if (state == FS_ADWIN) {
        m_background = slot == 0 ? "loo_adv" : std::string(rankPrefix[slot]) + "adv";
    } else {
        const std::int32_t type = movie_db().GetCurrentCarType();
        const char* suffix = type == CT_STANDARD ? "stc" : type == CT_ATV ? "atv" : type == CT_SPORT ? "spc" : nullptr;
        dsk::Assert(suffix != nullptr, "Unknown championship type selected");
        m_background = std::string(rankPrefix[slot]) + suffix;
    }
    SetBackground(m_background);
    // PrepareForm has hidden and disabled the image, so it has to be brought back for the result
    // screens.
    BgndImage->SetVisible(true);
    BgndImage->SetEnabled(true);
}

// Without a background there is nothing to see, so the screen is not shown and only the event is
// raised, which keeps the flow going for the plain movie states.
void TFrmPlayMovie::ShowWizard()
{
    if (!m_background.empty()) {
        TBaseFrmWizard::ShowWizard();
        return;
    }
    if (OnWizardShown)
        OnWizardShown(this);
}

void TFrmPlayMovie::SayResult(int voice)
{
    // Painted right away, because the wait for the voice below holds up this method and the
    // background would otherwise appear too late.
    Invalidate();
    gui::Application().PaintScreen();
    TSoundModule* sound = GlobalMenuManager ? GlobalMenuManager->SoundModule() : nullptr;
    if (!sound)
        return;
    sound->StopAll();
    TQuorSoundBuffer* b = sound->PlayVoice(static_cast<TSndVoice>(voice), movie_db().GetPoliceVolume());
    sound->WaitUntilStopped(b);
    sound->StopAll();
}

// Each case runs to its end, movie or voice, before CloseNext moves on. A state without a case is
// a mistake in the flow and raises an assertion that names it.
void TFrmPlayMovie::WizardShown()
{
    TFlowMatrix* m = flow_matrix();
    dsk::Assert(m != nullptr, "No screen flow");
    const TFlowState state = m->GetState();
    switch (state) {
    case FS_FIRSTTIME:
        PlayMovie(MOV_INTRO);
        break;
    case FS_CHNEW: {
        const std::int32_t type = movie_db().GetCurrentCarType();
        dsk::Assert(type == CT_STANDARD || type == CT_ATV || type == CT_SPORT, "Unknown game type selected");
        PlayMovie(type == CT_STANDARD ? MOV_CHINTRO_STD : type == CT_ATV ? MOV_CHINTRO_ATV : MOV_CHINTRO_SPT);
        break;
    }
    case FS_ADNEW:
        PlayMovie(MOV_ADINTRO);
        break;
    case FS_CHWIN: {
        const std::int32_t type = movie_db().GetCurrentCarType();
        // Rows go by car type and columns by rank, with the last column for everyone past third.
        // The rows rely on CT_STANDARD, CT_ATV and CT_SPORT being 0, 1 and 2 in that order.
        static const int voices[3][4] = {{SNDVC_CHST_WIN, SNDVC_CHST_2ND, SNDVC_CHST_3RD, SNDVC_CHST_LOOSE},
                                         {SNDVC_CHATV_WIN, SNDVC_CHATV_2ND, SNDVC_CHATV_3RD, SNDVC_CHATV_LOOSE},
                                         {SNDVC_CHSP_WIN, SNDVC_CHSP_2ND, SNDVC_CHSP_3RD, SNDVC_CHSP_LOOSE}};
        dsk::Assert(type == CT_STANDARD || type == CT_ATV || type == CT_SPORT, "Unknown championship type selected");
        const int rank = Rank(false);
        SayResult(voices[type][rank >= 0 && rank <= 2 ? rank : 3]);
        break;
    }
    case FS_ADWIN: {
        const int rank = Rank(true);
        // The winner of an adventure gets a movie where the other ranks get a spoken result.
        if (rank == 0)
            PlayMovie(MOV_ADWIN);
        else
            SayResult(rank == 1 ? SNDVC_AD_2ND : rank == 2 ? SNDVC_AD_3RD : SNDVC_AD_LOOSE);
        if (GlobalMenuManager && GlobalMenuManager->SoundModule())
            GlobalMenuManager->SoundModule()->StopAll();
        break;
    }
    default:
        dsk::Assert(false, "[TFrmPlayMovie.FormShow] No movie defined for this state " +
                               TFlowMatrix::GetStateName(state) + "!");
    }
    CloseNext();
}

// --- TFrmRace ---

void TFrmRace::PrepareForm()
{
    for (gui::TControl* c : std::initializer_list<gui::TControl*>{BgndImage, LogoImage, TxtContent, TxtTitle, BtnHelp,
                                                                  BtnQuit, BtnNext, BtnPrevious})
        put_away(c);
}

void TFrmRace::WizardShown()
{
    TDatabaseModule& db = movie_db();
    // The rivals are shuffled only for the first race of a series; clearing the flag keeps their
    // order for the races that follow. This comes before the export so that the race goes out with
    // the new order.
    if (db.IsNewSeries())
        db.ShuffleCurrentRivals();
    db.SetNewSeries(false);
    // The manager itself needs no test, since movie_db has already asserted it.
    dsk::Assert(GlobalMenuManager->GameInterfaceModule() != nullptr, "No race hand-off");
    GlobalMenuManager->GameInterfaceModule()->ExportRace();
    gui::Application().Terminate();
}

} // namespace menu
