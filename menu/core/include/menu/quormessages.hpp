#pragma once
// Message boxes of the menu: the desktop library's boxes and codes, with the menu's title
// as caption and its two fixed-kind wrappers.
#include <functional>
#include <string>

#include "desktop/quormessages.hpp"

namespace menu {

// Kinds: 0 question, 1 none, 2 stop, 3 exclamation, 4 information, 5 exclamation.
using dsk::TQuorMsgType;
// Button sets: 0 abort-retry-ignore, 1 OK, 2 OK-cancel, 3 retry-cancel, 4 yes-no,
// 5 yes-no-cancel.
using dsk::TQuorMsgButtons;
// Defaults: 0 none, 1 abort, 2 retry, 3 ignore, 4 OK, 5 cancel, 6 yes, 7 no.
using TQuorMsgDefault = dsk::TQuorMsgDefault;
// Results: 0 abort, 1 cancel, 2 ignore, 3 no, 4 OK, 5 retry, 6 yes.
using dsk::qmrAbort;
using dsk::qmrCancel;
using dsk::qmrIgnore;
using dsk::qmrNo;
using dsk::qmrOK;
using dsk::qmrRetry;
using dsk::qmrYes;
using dsk::TQuorMsgResult;

using dsk::QuorDefaultBtnToWindows;
using dsk::QuorMsgBtnToWindows;
using dsk::QuorMsgToWindows;
using dsk::WindowsToQuorMsgResult;

// The box with the application's title as caption (the product's name until one is set).
TQuorMsgResult QuorMessageBox(const std::string& text, TQuorMsgType kind, TQuorMsgButtons buttons, TQuorMsgDefault def);
TQuorMsgResult QuorWarning(const std::string& text, TQuorMsgDefault def);
TQuorMsgResult QuorAlert(const std::string& text, TQuorMsgDefault def);

// The caption is AppTitle() unless a title source is set; the shower itself is
// replaceable for tests (default: plat::message_box).
void SetQuorMessageTitleSource(std::function<std::string()> title);
using dsk::SetQuorMessageShower;

} // namespace menu
