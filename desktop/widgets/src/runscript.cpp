// The run script: one line each pass of the loop, on a manual clock.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "desktop/comctrls.hpp"
#include "desktop/cp1252.hpp"
#include "desktop/menus.hpp"
#include "desktop/richedit.hpp"
#include "desktop/runscript.hpp"
#include "desktop/stdctrls.hpp"
#include "plat/clock.hpp"
#include "plat/process.hpp"
#include "qtbridge.hpp"

namespace dsk {

namespace {

// Plays a text file of commands against the running application, as a person at the keyboard and
// mouse would. InstallRunScript reads and checks the whole file, then puts in a manual clock and
// hands Step to the program's loop. Step moves the clock on and either starts one line through Run
// or keeps waiting at a "form" or "wait" line. The state lives behind g_script, which has to be
// set before Load, Step or Fail is called. Errors end in Fail, which ends the process with code 1.
constexpr std::uint64_t kPassMs = 10;
// Counted on the manual clock: at 10 ms a pass this is 3000 further passes of Step, whatever they
// take in real time. The message in Step says "30 s" in words, so change the two together.
constexpr std::uint64_t kFormTimeoutMs = 30000;

struct Line {
    int number = 0;
    std::string command, argument;
};

// What has to last from one pass to the next. "form" and "wait" share `waiting`, as only the line
// at `next` can be waiting; it must be cleared when that line is done, or the next one would take
// over an old start time.
struct Script {
    std::string file;
    std::vector<Line> lines;
    std::size_t next = 0;
    // Kept apart from `next`, which is already past the line while it runs. It stays 0 until the
    // first line reaches Run, and "form" and "wait" lines leave it alone.
    int current = 0; // the number of the line running
    std::uint64_t waitUntil = 0;
    std::uint64_t formSince = 0;
    bool waiting = false;
    // Null when no log was asked for, so test it before writing.
    std::FILE* log = nullptr;
    // The program's clock points at this member once the script is installed, so the Script must
    // outlive every reader of the time.
    plat::ManualClock clock{1000};
};

Script* g_script = nullptr;

[[noreturn]] void Fail(int line, const std::string& what)
{
    const std::string text = "run script " + g_script->file + " line " + std::to_string(line) + ": " + what;
    std::fprintf(stderr, "%s\n", text.c_str());
    if (g_script->log) {
        std::fprintf(g_script->log, "%s\n", text.c_str());
        std::fflush(g_script->log);
    }
    plat::fatal_exit(1);
}

std::string ClassOf(const TCustomForm* f)
{
    return f ? f->ClassName() : "(none)";
}

// The control of that name on the window taking input, else on any shown form.
TControl* FindControl(const Line& l, const std::string& name)
{
    // The window taking input comes first, so a name that occurs on two forms means the control on
    // that one.
    std::vector<TCustomForm*> forms;
    if (TCustomForm* f = InputForm())
        forms.push_back(f);
    for (TCustomForm* f : AllForms())
        if (f->Widget()->isVisible() && (forms.empty() || f != forms.front()))
            forms.push_back(f);
    TControl* found = nullptr;
    for (TCustomForm* f : forms) {
        if (SameText(f->Name(), name)) {
            found = f;
            break;
        }
        // A component of that name that is no TControl gives null here, and the search goes on
        // with the next form.
        if ((found = dynamic_cast<TControl*>(f->FindComponent(name))))
            break;
    }
    if (!found)
        Fail(l.number, "unknown control " + name);
    if (!found->Showing() || !found->Widget()->isVisible())
        Fail(l.number, "control " + name + " is not shown");
    // Starts at the control itself and climbs: an enabled button on a disabled panel is refused
    // too.
    for (const TControl* c = found; c; c = c->Parent())
        if (!c->Enabled())
            Fail(l.number, "control " + name + " is disabled");
    return found;
}

// The menu item of that name on the window taking input, else on any shown form, or null.
TMenuItem* FindMenuItem(const std::string& name)
{
    std::vector<TCustomForm*> forms;
    if (TCustomForm* f = InputForm())
        forms.push_back(f);
    for (TCustomForm* f : AllForms())
        if (f->Widget()->isVisible() && (forms.empty() || f != forms.front()))
            forms.push_back(f);
    // Finding nothing is no error here, since Run then tries the name as a control.
    for (TCustomForm* f : forms)
        if (auto* item = dynamic_cast<TMenuItem*>(f->FindComponent(name)))
            return item;
    return nullptr;
}

struct KeyName {
    const char* name;
    int key;
};
constexpr KeyName kKeyNames[] = {
    {"Return", VK_RETURN}, {"Enter", VK_RETURN},   {"Escape", VK_ESCAPE}, {"Esc", VK_ESCAPE},    {"Tab", VK_TAB},
    {"Space", VK_SPACE},   {"Backspace", VK_BACK}, {"Delete", VK_DELETE}, {"Insert", VK_INSERT}, {"Home", VK_HOME},
    {"End", VK_END},       {"PageUp", VK_PRIOR},   {"PageDown", VK_NEXT}, {"Left", VK_LEFT},     {"Right", VK_RIGHT},
    {"Up", VK_UP},         {"Down", VK_DOWN},
};

// Takes "Ctrl+Shift+F5" apart from the left: the two modifiers go into `shift`, "F5" remains and
// gives VK_F1 + 4. Load calls it to refuse bad lines and Run calls it again for the values; `key`
// is left untouched on failure.
bool ParseKey(const std::string& text, int& key, unsigned& shift)
{
    shift = 0;
    std::string rest = text;
    for (;;) {
        const std::size_t plus = rest.find('+');
        // A plus at the very end is no separator, so `rest` is not cut down to nothing. "Ctrl+"
        // stays whole, matches no key and is refused.
        if (plus == std::string::npos || plus + 1 == rest.size())
            break;
        const std::string mod = rest.substr(0, plus);
        if (SameText(mod, "Ctrl"))
            shift |= ssCtrl;
        else if (SameText(mod, "Shift"))
            shift |= ssShift;
        else if (SameText(mod, "Alt"))
            shift |= ssAlt;
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    for (const KeyName& k : kKeyNames)
        if (SameText(rest, k.name)) {
            key = k.key;
            return true;
        }
    if (rest.size() == 1) {
        // The key codes of letters and digits are the upper-case characters themselves. A capital
        // adds no Shift: that has to be written as "Shift+A".
        const char c = AnsiUpperChar(rest[0]);
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            key = c;
            return true;
        }
    }
    if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() <= 3) {
        const int n = std::atoi(rest.c_str() + 1);
        // Turning the number back into text refuses what atoi lets through: "F05" reads as 5 but
        // "5" is not "05", and "F1x" fails likewise.
        if (n >= 1 && n <= 12 && std::to_string(n) == rest.substr(1)) {
            key = VK_F1 + n - 1;
            return true;
        }
    }
    return false;
}

// Splits "NAME REST" at the first blank.
bool SplitName(const std::string& argument, std::string& name, std::string& rest)
{
    // Only the first blank splits, so an item may hold blanks: "cbKind Two words" gives "cbKind"
    // and "Two words".
    const std::size_t sp = argument.find(' ');
    if (sp == std::string::npos)
        return false;
    name = argument.substr(0, sp);
    rest = argument.substr(sp + 1);
    return !name.empty() && !rest.empty();
}

// Relies on Load for the form of the arguments, so it converts numbers and splits names without
// checking again. A line that opens a modal form returns only when that form closes, with later
// lines run by nested calls of Step meanwhile; `l` stays valid because the list no longer changes
// after Load.
void Run(const Line& l)
{
    const std::string& a = l.argument;
    if (l.command == "click" || l.command == "dblclick") {
        // A menu item goes before a control of the same name. "dblclick" skips the menus.
        if (TMenuItem* item = l.command == "click" ? FindMenuItem(a) : nullptr) {
            std::string why;
            if (!ChooseMenuItem(item, &why))
                Fail(l.number, why);
            return;
        }
        TControl* c = FindControl(l, a);
        // For a tab sheet both commands mean choosing its page, which goes through the page
        // control.
        if (auto* sheet = dynamic_cast<TTabSheet*>(c); sheet && sheet->PageControl())
            sheet->PageControl()->SelectPageByUser(sheet);
        else
            SendClick(c, l.command == "dblclick");
    } else if (l.command == "key") {
        int key = 0;
        unsigned shift = 0;
        if (!ParseKey(a, key, shift))
            Fail(l.number, "unknown key " + a);
        SendKey(key, shift);
    } else if (l.command == "popup") {
        TControl* c = FindControl(l, a);
        SendContextMenu(c);
        if (!OpenPopupMenu())
            Fail(l.number, "no pop-up menu opened on " + a);
    } else if (l.command == "text") {
        SendText(a);
    } else if (l.command == "select") {
        std::string name, item;
        SplitName(a, name, item);
        TControl* c = FindControl(l, name);
        if (auto* cb = dynamic_cast<TComboBox*>(c)) {
            const int i = cb->IndexOf(item);
            if (i < 0)
                Fail(l.number, "no item " + item + " in " + name);
            // Focus goes first, so whatever the change of focus sets off happens before the item
            // changes.
            if (!cb->Focused() && cb->CanFocus())
                cb->SetFocus();
            cb->SetItemIndex(i);
        } else if (auto* pc = dynamic_cast<TPageControl*>(c)) {
            TTabSheet* page = nullptr;
            // Of several pages with the same caption the last is taken, whereas the list view
            // below stops at its first match.
            for (int i = 0; i < pc->PageCount(); ++i)
                if (SameText(pc->Page(i)->Caption(), item))
                    page = pc->Page(i);
            if (!page || !page->TabVisible() || !page->Enabled())
                Fail(l.number, "no page " + item + " in " + name);
            pc->SelectPageByUser(page);
        } else if (auto* lv = dynamic_cast<TListView*>(c)) {
            int found = -1;
            for (int i = 0; i < lv->ItemCount() && found < 0; ++i)
                if (SameText(lv->ItemCaption(i), item))
                    found = i;
            if (found < 0)
                Fail(l.number, "no item " + item + " in " + name);
            if (!lv->Focused() && lv->CanFocus())
                lv->SetFocus();
            lv->SetSelected(found);
        } else {
            Fail(l.number, name + " has no items");
        }
    } else if (l.command == "check") {
        std::string name, state;
        SplitName(a, name, state);
        TControl* c = FindControl(l, name);
        // Load lets through just "on" and "off", so whatever is not "on" is "off".
        const bool on = state == "on";
        bool now = false;
        if (auto* cb = dynamic_cast<TCheckBox*>(c))
            now = cb->Checked();
        else if (auto* rb = dynamic_cast<TRadioButton*>(c))
            now = rb->Checked();
        else if (auto* lv = dynamic_cast<TListView*>(c); lv && lv->CheckBoxes() && lv->Selected() >= 0) {
            // A list view's selected item, as a click on its box does.
            lv->SetItemChecked(lv->Selected(), on);
            // The item's box is set directly to the wanted state, so the click below must not
            // follow.
            return;
        } else
            Fail(l.number, name + " cannot be checked");
        // A click toggles a check box, so one already in the wanted state is left alone.
        if (now != on)
            SendClick(c);
    } else if (l.command == "answer") {
        // The three answer commands only store a reply for a later dialog, so they must stand
        // before the line that opens it.
        SetNextBoxAnswer(a);
    } else if (l.command == "answer-print") {
        // 0 is how ExecutePrintDialog reports a cancelled dialog. The stored number serves one
        // dialog and is then forgotten.
        SetNextPrintAnswer(a == "cancel" ? 0 : std::stoi(a));
    } else if (l.command == "answer-file") {
        // No value means cancelled, so "cancel" itself cannot be given as a file name.
        SetNextFileAnswer(a == "cancel" ? std::nullopt : std::optional<std::string>(a));
    } else if (l.command == "shot") {
        TCustomForm* f = InputForm();
        if (!f)
            Fail(l.number, "no window to take a picture of");
        if (!f->Grab().SavePng(a))
            Fail(l.number, "cannot write " + a);
    } else if (l.command == "quit") {
        Application().Terminate();
    }
}

// One call is one pass of the loop. The clock moves before the line is looked at, and a script
// that has run out ends the application just as "quit" does.
void Step()
{
    Script& s = *g_script;
    s.clock.advance_ms(kPassMs);
    if (s.next >= s.lines.size()) {
        Application().Terminate();
        return;
    }
    const Line& l = s.lines[s.next];
    const std::uint64_t now = s.clock.now_ms();
    if (l.command == "form") {
        if (!s.waiting) {
            s.waiting = true;
            // The time allowed starts when the line is first reached, not when the script starts.
            s.formSince = now;
        }
        TCustomForm* f = InputForm();
        // It is not enough that the form is visible: it must be the one taking input. The line
        // after it runs on the next pass at the earliest.
        if (f && SameText(f->ClassName(), l.argument)) {
            s.waiting = false;
            ++s.next;
        } else if (now - s.formSince >= kFormTimeoutMs) {
            Fail(l.number,
                 "form " + l.argument + " not shown within 30 s (the window taking input: " + ClassOf(f) + ")");
        }
        return;
    }
    if (l.command == "wait") {
        if (!s.waiting) {
            s.waiting = true;
            // "wait 25" reached at 1000 ends at 1025: the passes at 1010 and 1020 hold, the one at
            // 1030 goes on. "wait 0" is done in the same pass.
            s.waitUntil = now + static_cast<std::uint64_t>(std::stoul(l.argument));
        }
        if (now >= s.waitUntil) {
            s.waiting = false;
            ++s.next;
        }
        return;
    }
    ++s.next; // a line that opens a modal form goes on inside its loop
    s.current = l.number;
    Run(l);
}

// Checks every line before the first one runs, so a typing error at the end of a script stops it
// at the start.
void Load(const std::string& file)
{
    std::ifstream in(file);
    if (!in)
        Fail(0, "cannot read the script");
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Blank lines and remarks count too, so the numbers in messages match the file.
        ++number;
        // getline may leave the carriage return of a CR LF line end, which would become part of
        // the argument.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#')
            continue;
        text = text.substr(first);
        Line l;
        l.number = number;
        // Only a blank ends the command; after a tab the whole text counts as the command and is
        // refused.
        const std::size_t sp = text.find(' ');
        l.command = text.substr(0, sp);
        l.argument = sp == std::string::npos ? std::string() : text.substr(sp + 1);
        // Blanks at the end of a "text" line are typed as well, so they are kept.
        if (l.command != "text")
            while (!l.argument.empty() && (l.argument.back() == ' ' || l.argument.back() == '\t'))
                l.argument.pop_back();
        const std::string& c = l.command;
        std::string name, rest;
        // The length limits come before the conversions: four digits for "answer-print" and nine
        // for "wait" cannot overflow stoi or stoul. File names may hold blanks; the names of forms
        // and controls may not.
        bool good = true;
        if (c == "quit")
            good = l.argument.empty();
        else if (c == "form" || c == "click" || c == "dblclick" || c == "popup" || c == "key" || c == "answer" ||
                 c == "answer-file" || c == "shot")
            good =
                !l.argument.empty() && (c == "answer-file" || c == "shot" || l.argument.find(' ') == std::string::npos);
        else if (c == "answer-print")
            good = l.argument == "cancel" ||
                   (!l.argument.empty() && l.argument.size() <= 4 &&
                    l.argument.find_first_not_of("0123456789") == std::string::npos && std::stoi(l.argument) > 0);
        else if (c == "text")
            good = !l.argument.empty();
        else if (c == "select")
            good = SplitName(l.argument, name, rest);
        else if (c == "check")
            good = SplitName(l.argument, name, rest) && (rest == "on" || rest == "off");
        else if (c == "wait")
            good = !l.argument.empty() && l.argument.size() <= 9 &&
                   l.argument.find_first_not_of("0123456789") == std::string::npos;
        else
            good = false;
        // Only the verdict is used here; the key and shift are worked out again when the line
        // runs.
        if (c == "key" && good) {
            int key = 0;
            unsigned shift = 0;
            good = ParseKey(l.argument, key, shift);
        }
        if (!good)
            Fail(number, "bad line: " + text);
        g_script->lines.push_back(l);
    }
}

} // namespace

// The order matters: the Script comes first because Fail reads it, the log is opened before Load
// so that a bad line is reported there too, and the hooks are set only once the whole script has
// passed.
void InstallRunScript(const std::string& file, const std::string& logFile)
{
    g_script = new Script;
    g_script->file = file;
    if (!logFile.empty()) {
        g_script->log = std::fopen(logFile.c_str(), "w");
        if (!g_script->log)
            Fail(0, "cannot write the log " + logFile);
        SetTranscript([](const std::string& line) {
            std::fprintf(g_script->log, "%s\n", line.c_str());
            // Flushed line by line, so the log is complete up to the point where the process ends.
            std::fflush(g_script->log);
        });
    }
    Load(file);
    plat::set_clock(&g_script->clock);
    // From here on ExecutePrintDialog shows no dialog: it takes the stored answer, or else the
    // number of copies it was given.
    g_scriptActive = true;
    g_scriptStep = &Step;
    g_scriptFail = [](const std::string& what) { Fail(g_script->current, what); };
}

// True only when a script was installed; a log alone gives false. An empty variable counts as
// unset, and `logVariable` may be null.
bool InstallRunScriptFromEnvironment(const char* scriptVariable, const char* logVariable)
{
    const char* file = std::getenv(scriptVariable);
    const char* log = logVariable ? std::getenv(logVariable) : nullptr;
    if (!file || !*file) {
        // Without a script the log still gets its lines: a person's run can be read back.
        if (log && *log) {
            // Static, so the function without captures below can reach it after this one has
            // returned.
            static std::FILE* only = nullptr;
            only = std::fopen(log, "w");
            if (!only) {
                // Fail cannot be used here, as there is no Script for it to read.
                std::fprintf(stderr, "cannot write the log %s\n", log);
                plat::fatal_exit(1);
            }
            SetTranscript([](const std::string& line) {
                std::fprintf(only, "%s\n", line.c_str());
                std::fflush(only);
            });
        }
        return false;
    }
    InstallRunScript(file, log ? log : "");
    return true;
}

} // namespace dsk
