#pragma once
// Message boxes of the desktop programs over the platform's message box, with the
// library's own codes for kinds, button sets, default buttons and results.
#include <functional>
#include <string>

namespace dsk {

using TQuorMsgType = int;
enum : int { qmtConfirmation, qmtCustom, qmtError, qmtExclamation, qmtInformation, qmtWarning };
using TQuorMsgButtons = int;
enum : int { qmbAbortRetryIgnore, qmbOK, qmbOKCancel, qmbRetryCancel, qmbYesNo, qmbYesNoCancel };
using TQuorMsgDefault = int;
enum : int { qmdNone, qmdAbort, qmdRetry, qmdIgnore, qmdOK, qmdCancel, qmdYes, qmdNo };
enum TQuorMsgResult : int { qmrAbort, qmrCancel, qmrIgnore, qmrNo, qmrOK, qmrRetry, qmrYes };

// The icon flag of a kind; another kind is the assertion "QuorMsgToWindows:  Unhandled
// case-part".
unsigned QuorMsgToWindows(TQuorMsgType kind);
// The button-set flag; another set is "QuorMsgBtnToWindows:  Unhandled case-part".
unsigned QuorMsgBtnToWindows(TQuorMsgButtons buttons);
// The default-button flag; a default the set does not have is "QuorDefaultBtnToWindows:
// Invalid default button", an unknown set "QuorDefaultBtnToWindows:  Unhandled case-part".
unsigned QuorDefaultBtnToWindows(TQuorMsgButtons buttons, TQuorMsgDefault def);
// 0 (no box could be shown) raises EQuorvani "Niet genoeg geheugen om melding te tonen.";
// an unknown code is "WindowsToQuorMsgResult:  Unhandled case-part".
TQuorMsgResult WindowsToQuorMsgResult(int result);

// Shows the box in front (MB_SETFOREGROUND) with the given caption; caption and text
// leave the program as UTF-8.
TQuorMsgResult QuorMessageBoxCaption(const std::string& caption, const std::string& text, TQuorMsgType kind,
                                     TQuorMsgButtons buttons, TQuorMsgDefault def);
// The same with the program's title as caption.
TQuorMsgResult QuorMessageBox(const std::string& text, TQuorMsgType kind, TQuorMsgButtons buttons, TQuorMsgDefault def);
TQuorMsgResult QuorShowAlert(const std::string& text, TQuorMsgDefault def);

// The program's title (code page 1252), the caption of its boxes.
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);
// Replaces the platform's message box (tests record with it); null puts it back.
void SetQuorMessageShower(std::function<int(const std::string& caption, const std::string& text, unsigned flags)> s);

} // namespace dsk
