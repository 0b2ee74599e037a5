#pragma once
// A test tool: a run script drives a desktop program through the application layer as a
// person would, on a manual clock (installed by InstallRunScript). The program's idle
// hook runs the lines one after another; input is injected as the backend delivers it.
//
//   form C          waits until the form taking input (the modal dialog if one is open,
//                   else the active form) is of class C, then draws the screen
//   click N         clicks the centre of that form's control named N (mouse move, press
//                   and release at the screen point, found by hit testing)
//   key K [down|up] a key by name (RETURN, ESCAPE, SPACE, TAB, LEFT, ..., F1, a letter
//                   or a digit) or number; without down or up, pressed and released
//   text S          typed text (the rest of the line)
//   mouse X Y       the mouse moves to the screen point
//   wait N          N milliseconds of the clock pass
//   shot F          the screen as a PNG file (relative names beside the script)
//   texts F         the form's showing controls with a caption or text (an edit's or a
//                   memo's text in place of the caption, a line break in it as "\n"):
//                   name, caption, screen rectangle, class name, one per line (an unnamed
//                   control, such as a table's cell, with an empty name; only when it has
//                   a caption); for
//                   a caption the control draws, tab-separated after these: its colour
//                   #RRGGBB, the screen rectangle it has for the text (as it shows,
//                   clipped by the parents), the size the whole text needs there (WxH),
//                   and "disabled" when the control or a parent is disabled
//   quit            the main window is closed
//   realtime        the lines after it run on the real clock: timers, waits and the
//                   30 s of a form line pass in real time, while the loop waits for
//                   input as it does without a script (input from outside, such as a
//                   test's clicks through the X server, reaches the program)
//   run             the lines after it are for the next start of the program; starts
//                   are counted in the file <script>.starts
//
// While a line waits, the clock jumps to the next due timer. A bad line, an unknown
// control or a form not met within 30 s of script time ends the program with code 1 and
// "run script <file> line <n>: <what>" on stderr. Blank lines and lines starting with
// '#' are skipped.
#include <string>

namespace plat::gui {

// Reads the script, takes the block of this start, installs a manual clock and chains
// the script before the application's idle hook (set that first). A script that cannot
// be read ends the program as a bad line does.
void InstallRunScript(const std::string& file);

} // namespace plat::gui
