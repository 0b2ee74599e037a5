#pragma once
// The run script of the desktop programs: a text file of lines that drive a program as a
// person would, for end-to-end runs without a display. A program installs it from its own
// environment variable (the service tool: SERVICE_RUN_SCRIPT, its log SERVICE_RUN_LOG).
//
// The lines run in turn, one each pass of the loop, on a manual clock that each pass moves
// by 10 ms:
//   form C           waits until the window taking input is of class C (at most 30 s)
//   click N          clicks the control named N, or chooses the menu item N (a menu-bar
//                    item after opening the items above it, a pop-up item while its menu is
//                    open); dblclick N double-clicks the control N
//   popup N          right-clicks the middle of control N: its pop-up menu opens
//   key K            presses a key, with modifiers: "key Return", "key Ctrl+E", "key F1"
//   text S           types S into the focused control
//   select N ITEM    picks ITEM in the combo box N, the page of that caption in N, or the
//                    item of that caption in the list view N
//   check N on|off   sets the check box or radio button N as a click does, or the check
//                    box of the list view N's selected item
//   answer B         the next message box is answered with its button B (e.g. "Ja")
//   answer-file P    the next file dialog answers the path P ("cancel" cancels it)
//   answer-print N   the next print dialog answers N copies ("cancel" cancels it)
//   wait N           lets N ms pass
//   shot F           writes a PNG of the window taking input to F
//   quit             ends the program
// Empty lines and lines starting with "#" are skipped. A bad line, an unknown, hidden or
// disabled control or menu item, a pop-up menu that did not open, or a `form` unmet after
// 30 s of script time ends the program with code 1 and "run script <file> line <n>: <what>"
// on stderr. The end of the script ends the
// program as `quit` does. The log (when named) gets one line for every box (caption, text,
// buttons, answer), window shown or closed, file dialog and help context asked.
#include <string>

namespace dsk {

// Installs the script named by the variable `scriptVariable` and the log named by
// `logVariable`, when set; true when a script runs. A script that cannot be read ends the
// program as a bad line does. The log is written also without a script (a person's run).
bool InstallRunScriptFromEnvironment(const char* scriptVariable, const char* logVariable);
void InstallRunScript(const std::string& file, const std::string& logFile);

// The control map, for a test that drives the program on a real display with real input
// (xdotool): when the variable names a file, that file holds, replaced whole whenever it
// changes (looked at every 50 ms), one line per shown top-level window, per shown named
// control of a form and per item of such a list view, with its place on the screen:
//   window CLASS ACTIVE X Y W H TITLE         (CLASS: the form's class, else Qt's)
//   control FORMCLASS NAME X Y W H ENABLED CAPTION
//   item FORMCLASS LISTVIEW INDEX X Y W H CAPTION
// (a window of Qt's own, such as the print dialog, lists its shown widgets that have an
// object name as controls: NAME the object name, CAPTION the text it shows, " [x]" after a
// checked box's or radio button's, a group's title, a tab widget's tabs as "a | b"; and a
// tab widget's tabs as its items). ACTIVE and
// ENABLED are 0 or 1, texts UTF-8. True when installed.
bool InstallControlMapFromEnvironment(const char* variable);

} // namespace dsk
