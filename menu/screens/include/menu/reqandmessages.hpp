#pragma once
// The routines that open the menu's standard questions, messages and dialogs: each makes
// its dialog with the calling screen as owner (which darkens while it is open), shows it
// modally, frees it (also when it fails) and returns its modal result: 1 confirmed, 2
// cancelled, 4 restart the flow (quit dialog).
//
// The record messages show nothing; an observer hears them.
#include <functional>
#include <string>

#include "menu/languagetext.hpp"

namespace menu {

class TBaseFrmCaption;

namespace ReqAndMessages {

int ShowQuestion(TBaseFrmCaption* owner, TLanguageText text, bool withNo);
void ShowWelcome(TBaseFrmCaption* owner, int page);
// Hears the record messages by their routine's name ("ShowFastestLap", ...); none by
// default.
using TMessageObserver = std::function<void(const char* name)>;
void SetMessageObserver(TMessageObserver observer);
void ShowFastestLap(TBaseFrmCaption* owner);
void ShowFastestTrack(TBaseFrmCaption* owner);
void ShowFastestLapTrack(TBaseFrmCaption* owner);
// Books the finished race's best lap and race time as the current player's records on the
// current track and shows the message for what became a record; nothing for a race that
// did not finish.
void SubmitRaceRecords(TBaseFrmCaption* owner);
void ShowGameHighScore(TBaseFrmCaption* owner);
void ShowNoPlayer(TBaseFrmCaption* owner);
void ShowListFull(TBaseFrmCaption* owner);
void ShowNoName(TBaseFrmCaption* owner);
int ShowControlError(TBaseFrmCaption* owner);
int ShowHighScores(TBaseFrmCaption* owner);
int AskRestart(TBaseFrmCaption* owner);
int AskExit(TBaseFrmCaption* owner);
int AskDeletePlayer(TBaseFrmCaption* owner, const std::string& name);
int AskQuit(TBaseFrmCaption* owner);
int AskPlayerName(TBaseFrmCaption* owner, std::string& name);
int AskFirstPlayerName(TBaseFrmCaption* owner, std::string& name);
int ShowPlayerList(TBaseFrmCaption* owner);
int ShowPlayerListDlg(TBaseFrmCaption* owner);
int ShowInternet(TBaseFrmCaption* owner);
int ShowOptions(TBaseFrmCaption* owner);
int ShowSoundOptions(TBaseFrmCaption* owner);
int ShowDisplayOptions(TBaseFrmCaption* owner);
// 1 at once when the current player's show-controls setting is off.
int ShowControlsAtStart(TBaseFrmCaption* owner);
// Types 0 to 3; 0 for any other type.
int ShowControlOptions(TBaseFrmCaption* owner, int controlType);

} // namespace ReqAndMessages
} // namespace menu
