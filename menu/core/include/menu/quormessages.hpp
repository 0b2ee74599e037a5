#pragma once
// Message boxes of the menu over the platform's message box, with the menu's own codes
// for kinds, button sets, default buttons and results.
#include <functional>
#include <string>

namespace menu {

// Kinds: 0 question, 1 none, 2 stop, 3 exclamation, 4 information, 5 exclamation.
using TQuorMsgType = int;
// Button sets: 0 abort-retry-ignore, 1 OK, 2 OK-cancel, 3 retry-cancel, 4 yes-no,
// 5 yes-no-cancel.
using TQuorMsgButtons = int;
// Defaults: 0 none, 1 abort, 2 retry, 3 ignore, 4 OK, 5 cancel, 6 yes, 7 no.
using TQuorMsgDefault = int;
// Results: 0 abort, 1 cancel, 2 ignore, 3 no, 4 OK, 5 retry, 6 yes.
enum TQuorMsgResult : int { qmrAbort, qmrCancel, qmrIgnore, qmrNo, qmrOK, qmrRetry, qmrYes };

unsigned QuorMsgToWindows(TQuorMsgType kind);
unsigned QuorMsgBtnToWindows(TQuorMsgButtons buttons);
unsigned QuorDefaultBtnToWindows(TQuorMsgButtons buttons, TQuorMsgDefault def);
// A result of 0 (no box could be shown) raises EQuorvani "Not enough memory to create
// message box.".
TQuorMsgResult WindowsToQuorMsgResult(int result);

// The box with the application's title as caption.
TQuorMsgResult QuorMessageBox(const std::string& text, TQuorMsgType kind, TQuorMsgButtons buttons, TQuorMsgDefault def);
TQuorMsgResult QuorWarning(const std::string& text, TQuorMsgDefault def);
TQuorMsgResult QuorAlert(const std::string& text, TQuorMsgDefault def);

// The caption is AppTitle() unless a title source is set; the shower itself is
// replaceable for tests (default: plat::message_box).
void SetQuorMessageTitleSource(std::function<std::string()> title);
void SetQuorMessageShower(std::function<int(const std::string& caption, const std::string& text, unsigned flags)> s);

} // namespace menu
