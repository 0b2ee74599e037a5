/*
 * Opens the menu's message boxes and modal dialogs and hands their results back to the calling
 * screen. The public functions that show a form go through run(), which creates it by class name,
 * fills it, shows it and frees it; plain messages and Yes/No questions share requester() on top of
 * that. Record notices take another path: they open no form and only tell an observer that can be
 * set from outside. Texts come from the translation module of the global menu manager, which may
 * be absent.
 */
#include "menu/reqandmessages.hpp"

#include "desktop/datetime.hpp"
#include "desktop/format.hpp"
#include "menu/dialogs.hpp"
#include "menu/highscore.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/mdlgameinterface.hpp"
#include "menu/mdlinfo.hpp"
#include "menu/mdlscores.hpp"
#include "menu/mdltranslation.hpp"
#include "menu/menumanager.hpp"
#include "menu/options.hpp"
#include "menu/optionsbindings.hpp"
#include "menu/showcontrols.hpp"
#include "screenlookups.hpp"

namespace menu::ReqAndMessages {
namespace {

// Without a translation module the identifier's own name is shown, so a box still says something
// during start-up or in a bare setup.
std::string text(TLanguageText id)
{
    if (GlobalMenuManager && GlobalMenuManager->TranslationModule())
        return GlobalMenuManager->TranslationModule()->Text(id);
    return std::string(LanguageTextName(id));
}

// Makes the dialog of that class with the screen as owner, lets `setup` fill it, shows
// it modally and frees it, also when something fails on the way.
template <class T, class Setup, class After = void (*)(T&)>
int run(
    TBaseFrmCaption* owner, const char* className, Setup&& setup, After after = [](T&) {})
{
    // The form is created from a string, so the classes must be in the application's table before
    // the next line.
    RegisterScreenClasses();
    plat::gui::TCustomForm* form = plat::gui::Application().CreateFormByClassName(className, owner);
    // Frees the form on every way out, including an exception from the check, setup, ShowModal or
    // after. Copying is deleted because a second guard on the same form would free it twice.
    struct Guard {
        explicit Guard(plat::gui::TCustomForm* f) : form(f) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { form->Free(); }
        plat::gui::TCustomForm* form;
    } guard(form);
    // Checked only once the guard holds the form, so a failed check still frees it.
    T* dialog = dynamic_cast<T*>(form);
    dsk::Assert(dialog != nullptr, std::string("ReqAndMessages: ") + className + " is registered for another class");
    setup(*dialog);
    const int result = dialog->ShowModal();
    // Runs after the dialog has closed but before the guard frees it, the last moment at which its
    // controls can be read. The name dialogs fetch their edit text here.
    after(*dialog);
    return result;
}

// A requester with a text: OK alone, or Yes and No.
int requester(TBaseFrmCaption* owner, const std::string& content, bool question, bool withNo = true)
{
    return run<TFrmRequester>(owner, "TFrmRequester", [&](TFrmRequester& r) {
        r.SetTitle(text(LT_APPTITLE));
        r.SetContentText(content);
        r.BtnOk->SetVisible(true);
        if (question) {
            r.BtnOk->SetCaption(text(LT_YES));
            r.BtnCancel->SetCaption(text(LT_NO));
            // With withNo false the question offers Yes alone. In the branch without a question
            // BtnCancel is not touched and keeps the state the form gave it.
            r.BtnCancel->SetVisible(withNo);
        } else {
            r.BtnOk->SetCaption(text(LT_OK));
        }
    });
}

// A function-local static is built on first use, so an observer can be set early without depending
// on the initialisation order of other source files.
TMessageObserver& message_observer()
{
    static TMessageObserver observer;
    return observer;
}

} // namespace

int ShowQuestion(TBaseFrmCaption* owner, TLanguageText id, bool withNo)
{
    return requester(owner, text(id), true, withNo);
}

// For page 3 the box shows the second text of club 3 over the background "Welc3". A page outside 0
// to 7, or a missing club module, leaves the text empty, but the background is still asked for by
// its number.
void ShowWelcome(TBaseFrmCaption* owner, int page)
{
    // The club's own welcome line (its second text), so the box says something also
    // where the welcome picture carries no words.
    std::string welcome;
    if (GlobalMenuManager && GlobalMenuManager->ClubInfoModule() && page >= 0 && page < 8)
        welcome = text(static_cast<TLanguageText>(GlobalMenuManager->ClubInfoModule()->GetClub(page).Text2Id));
    run<TFrmRequester>(owner, "TFrmRequester", [&](TFrmRequester& r) {
        r.SetContentText(welcome);
        r.SetBackground("Welc" + std::to_string(page));
        r.BtnOk->SetCaption(text(LT_OK));
        r.BtnOk->SetVisible(true);
    });
}

// Replaces the previous observer; there is just one. An empty observer switches the record notices
// off.
void SetMessageObserver(TMessageObserver observer)
{
    message_observer() = std::move(observer);
}

// Opens no dialog and ignores the owner; the observer receives the function's name as its message.
void ShowFastestLap(TBaseFrmCaption*)
{
    if (message_observer())
        message_observer()("ShowFastestLap");
}

void ShowFastestTrack(TBaseFrmCaption*)
{
    if (message_observer())
        message_observer()("ShowFastestTrack");
}

void ShowFastestLapTrack(TBaseFrmCaption*)
{
    if (message_observer())
        message_observer()("ShowFastestLapTrack");
}

// Builds one record from the player database and the race results and offers it to the lap and the
// track tables. The result screens call it when they are shown.
void SubmitRaceRecords(TBaseFrmCaption* owner)
{
    TGameInterfaceModule* gi = GlobalMenuManager ? GlobalMenuManager->GameInterfaceModule() : nullptr;
    TScoresModule* scores = GlobalMenuManager ? GlobalMenuManager->ScoresModule() : nullptr;
    TDatabaseModule* db = GlobalMenuManager ? GlobalMenuManager->DatabaseModule() : nullptr;
    // An unfinished race sets no records, even if it holds a good lap.
    if (!gi || !scores || !db || !gi->GetResults().Finished)
        return;
    const TRaceResults& r = gi->GetResults();
    TTrackRecord entry;
    entry.Track = db->GetCurrentTrack();
    entry.Name.Set(db->GetCurrentPlayerName());
    entry.CarType = db->GetCurrentCarType();
    entry.Date = dsk::Now();
    entry.Time = r.BestLap;
    const bool lap = scores->SubmitLapTime(entry.Track, entry);
    // The same entry serves both tables; only Time changes between the two calls, so the lap time
    // must be submitted before this line overwrites it.
    entry.Time = r.TrackTime;
    const bool track = scores->SubmitTrackTime(entry.Track, entry);
    // Two records together give one combined notice. In the else branch at most one of the flags
    // is set, so at most one notice goes out per race.
    if (lap && track) {
        ShowFastestLapTrack(owner);
    } else {
        if (lap)
            ShowFastestLap(owner);
        if (track)
            ShowFastestTrack(owner);
    }
}

void ShowGameHighScore(TBaseFrmCaption* owner)
{
    requester(owner, text(LT_MSG_GAMEHIGHSCORE), false);
}

void ShowNoPlayer(TBaseFrmCaption* owner)
{
    requester(owner, text(LT_MSG_NOPLAYER), false);
}

void ShowListFull(TBaseFrmCaption* owner)
{
    requester(owner, text(LT_MSG_LISTFULL), false);
}

void ShowNoName(TBaseFrmCaption* owner)
{
    requester(owner, text(LT_MSG_NONAME), false);
}

int ShowControlError(TBaseFrmCaption* owner)
{
    return requester(owner, text(LT_MSG_CONTROLERROR), false);
}

int ShowHighScores(TBaseFrmCaption* owner)
{
    return run<TFrmHighscore>(owner, "TFrmHighscore", [](TFrmHighscore&) {});
}

int AskRestart(TBaseFrmCaption* owner)
{
    return requester(owner, text(LT_MSG_RESTART), true);
}

int AskExit(TBaseFrmCaption* owner)
{
    return requester(owner, text(LT_MSG_EXIT), true);
}

int AskDeletePlayer(TBaseFrmCaption* owner, const std::string& name)
{
    // Both placeholders of the text take the name; a text with other placeholders shows
    // as it stands.
    std::string message = text(LT_MSG_DELETE);
    // The assignment happens only if Format succeeds, so after an exception message still holds
    // the unformatted text.
    try {
        message = dsk::Format(message, {name, name});
    } catch (const dsk::Exception&) {
    }
    return requester(owner, message, true);
}

int AskQuit(TBaseFrmCaption* owner)
{
    return run<TFrmReqQuit>(owner, "TFrmReqQuit", [](TFrmReqQuit&) {});
}

// The name is overwritten with the edit text however the dialog was closed, so the caller has to
// look at the result before using it.
int AskPlayerName(TBaseFrmCaption* owner, std::string& name)
{
    return run<TFrmNameEntryDlg>(
        owner, "TFrmNameEntryDlg", [](TFrmNameEntryDlg&) {}, [&](TFrmNameEntryDlg& d) { name = d.EditBox->Text(); });
}

// As with AskPlayerName, name changes whatever the result is. The title, message and edit label
// are set here before the dialog is shown.
int AskFirstPlayerName(TBaseFrmCaption* owner, std::string& name)
{
    return run<TFrmNameEntryNew>(
        owner, "TFrmNameEntryNew",
        [&](TFrmNameEntryNew& d) {
            d.SetTitle(text(LT_APPTITLE));
            d.SetContentText(text(LT_MSG_FIRSTPLAYER));
            d.SetEditTitle(text(LT_MSG_NEWNAME));
        },
        [&](TFrmNameEntryNew& d) { name = d.EditBox->Text(); });
}

int ShowPlayerList(TBaseFrmCaption* owner)
{
    return run<TFrmPlayerList>(owner, "TFrmPlayerList",
                               [](TFrmPlayerList& d) { d.SetTitleAt(10, 0, text(LT_TI_PLAYERLIST)); });
}

int ShowPlayerListDlg(TBaseFrmCaption* owner)
{
    return run<TFrmPlayerListDlg>(owner, "TFrmPlayerListDlg",
                                  [](TFrmPlayerListDlg& d) { d.SetTitleAt(10, 0, text(LT_TI_PLAYERLIST)); });
}

int ShowInternet(TBaseFrmCaption* owner)
{
    return run<TFrmInternet>(owner, "TFrmInternet", [](TFrmInternet&) {});
}

int ShowOptions(TBaseFrmCaption* owner)
{
    return run<TFrmOptions>(owner, "TFrmOptions", [](TFrmOptions&) {});
}

int ShowSoundOptions(TBaseFrmCaption* owner)
{
    return run<TfrmOptionsSound>(owner, "TfrmOptionsSound", [](TfrmOptionsSound&) {});
}

int ShowDisplayOptions(TBaseFrmCaption* owner)
{
    return run<TFrmOptionsDisplay>(owner, "TFrmOptionsDisplay", [](TFrmOptionsDisplay&) {});
}

// Returns 1 without opening anything when there is no database or the database says not to show
// the controls. Otherwise the result is the dialog's own.
int ShowControlsAtStart(TBaseFrmCaption* owner)
{
    TDatabaseModule* db = database_or_null();
    if (!db || !db->GetShowControls())
        return 1;
    return run<TFrmShowControls>(owner, "TFrmShowControls", [](TFrmShowControls&) {});
}

// Types 0 and 1 open the keyboard form and 2 and 3 the steering form; the exact type is passed on
// before the form is shown. For another number no dialog opens and the result is 0.
int ShowControlOptions(TBaseFrmCaption* owner, int controlType)
{
    if (controlType == 0 || controlType == 1)
        return run<TFrmOptionsKeyboard>(owner, "TFrmOptionsKeyboard",
                                        [&](TFrmOptionsKeyboard& d) { d.SetControlType(controlType); });
    if (controlType == 2 || controlType == 3)
        return run<TFrmOptionsSteer>(owner, "TFrmOptionsSteer",
                                     [&](TFrmOptionsSteer& d) { d.SetControlType(controlType); });
    return 0;
}

} // namespace menu::ReqAndMessages
