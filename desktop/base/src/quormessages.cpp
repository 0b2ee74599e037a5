/*
 * Shows message boxes in terms of the program's own types for kind, buttons, default button and
 * answer. Each request is translated to platform flags, its texts are converted from code page
 * 1252 to UTF-8, and the numeric answer is translated back. The shorter calls all end in
 * QuorMessageBoxCaption, using the shared application title as caption. A replacement for the real
 * box can be set with SetQuorMessageShower. Values outside the known sets raise EAssertionFailed.
 */
#include "desktop/quormessages.hpp"

#include "desktop/cp1252.hpp"
#include "desktop/quorobj.hpp"
#include "plat/msgbox.hpp"

namespace dsk {
namespace {

// Empty until SetApplicationTitle is called; QuorMessageBox uses it as caption.
std::string g_title;
// When set, it gets the same UTF-8 texts and flags as the platform box and must answer with a
// platform ID code.
std::function<int(const std::string&, const std::string&, unsigned)> g_shower;

[[noreturn]] void unhandled(const char* routine)
{
    throw EAssertionFailed(std::string(routine) + ":  Unhandled case-part");
}

} // namespace

unsigned QuorMsgToWindows(TQuorMsgType kind)
{
    switch (kind) {
    case qmtConfirmation:
        return plat::MB_ICONQUESTION;
    case qmtCustom:
        return 0;
    case qmtError:
        return plat::MB_ICONERROR;
    case qmtExclamation:
    case qmtWarning:
        return plat::MB_ICONWARNING;
    case qmtInformation:
        return plat::MB_ICONINFORMATION;
    default:
        unhandled("QuorMsgToWindows");
    }
}

unsigned QuorMsgBtnToWindows(TQuorMsgButtons buttons)
{
    // Indexed by the button set, so the order here must follow the values of TQuorMsgButtons. The
    // rows of the table in QuorDefaultBtnToWindows follow the same order.
    static const unsigned flags[] = {plat::MB_ABORTRETRYIGNORE, plat::MB_OK,    plat::MB_OKCANCEL,
                                     plat::MB_RETRYCANCEL,      plat::MB_YESNO, plat::MB_YESNOCANCEL};
    if (buttons < 0 || buttons > 5)
        unhandled("QuorMsgBtnToWindows");
    return flags[buttons];
}

unsigned QuorDefaultBtnToWindows(TQuorMsgButtons buttons, TQuorMsgDefault def)
{
    // Per set, the defaults allowed for the first, second and third button.
    static const int allowed[6][3] = {{qmdAbort, qmdRetry, qmdIgnore}, {qmdOK, -1, -1},     {qmdOK, qmdCancel, -1},
                                      {qmdRetry, qmdCancel, -1},       {qmdYes, qmdNo, -1}, {qmdYes, qmdNo, qmdCancel}};
    // No preference adds no flag, and the platform then chooses the first button.
    if (def == qmdNone)
        return 0;
    if (buttons < 0 || buttons > 5)
        unhandled("QuorDefaultBtnToWindows");
    static const unsigned which[] = {plat::MB_DEFBUTTON1, plat::MB_DEFBUTTON2, plat::MB_DEFBUTTON3};
    // The column in which the default is found is the button's position. Cancel is in the second
    // column of row 2 and gives MB_DEFBUTTON2, but in the third column of row 5, where it gives
    // MB_DEFBUTTON3. A -1 fills the place of a button that the set lacks.
    for (int i = 0; i < 3; ++i)
        if (allowed[buttons][i] == def)
            return which[i];
    throw EAssertionFailed("QuorDefaultBtnToWindows: Invalid default button");
}

TQuorMsgResult WindowsToQuorMsgResult(int result)
{
    switch (result) {
    case plat::IDOK:
        return qmrOK;
    case plat::IDCANCEL:
        return qmrCancel;
    case plat::IDABORT:
        return qmrAbort;
    case plat::IDRETRY:
        return qmrRetry;
    case plat::IDIGNORE:
        return qmrIgnore;
    case plat::IDYES:
        return qmrYes;
    case plat::IDNO:
        return qmrNo;
    // The platform call answers 0 when no box could be made, so this is reported as an error and
    // not as a choice of the user.
    case 0:
        throw EQuorvani("", "WindowsToQuorMsgResult: ", "Not enough memory to create message box.",
                        "Niet genoeg geheugen om melding te tonen.");
    default:
        unhandled("WindowsToQuorMsgResult");
    }
}

TQuorMsgResult QuorMessageBoxCaption(const std::string& caption, const std::string& text, TQuorMsgType kind,
                                     TQuorMsgButtons buttons, TQuorMsgDefault def)
{
    // All checks on the arguments happen here, so a wrong combination throws before anything is
    // shown.
    const unsigned flags = QuorMsgToWindows(kind) | QuorMsgBtnToWindows(buttons) |
                           QuorDefaultBtnToWindows(buttons, def) | plat::MB_SETFOREGROUND;
    const std::string c = Cp1252ToUtf8(caption), t = Cp1252ToUtf8(text);
    const int r = g_shower ? g_shower(c, t, flags) : plat::message_box(c, t, flags);
    return WindowsToQuorMsgResult(r);
}

TQuorMsgResult QuorMessageBox(const std::string& text, TQuorMsgType kind, TQuorMsgButtons buttons, TQuorMsgDefault def)
{
    return QuorMessageBoxCaption(g_title, text, kind, buttons, def);
}

TQuorMsgResult QuorShowAlert(const std::string& text, TQuorMsgDefault def)
{
    return QuorMessageBox(text, qmtExclamation, qmbOK, def);
}

const std::string& ApplicationTitle()
{
    return g_title;
}

void SetApplicationTitle(const std::string& title)
{
    g_title = title;
}

void SetQuorMessageShower(std::function<int(const std::string&, const std::string&, unsigned)> s)
{
    g_shower = std::move(s);
}

} // namespace dsk
