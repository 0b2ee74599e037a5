#include "menu/quormessages.hpp"

#include "desktop/quorobj.hpp"
#include "menu/apptitle.hpp"
#include "plat/msgbox.hpp"

namespace menu {
namespace {

std::function<std::string()> g_title;
std::function<int(const std::string&, const std::string&, unsigned)> g_shower;

[[noreturn]] void unhandled(const char* routine)
{
    throw dsk::EAssertionFailed(std::string(routine) + ":  Unhandled case-part");
}

} // namespace

unsigned QuorMsgToWindows(TQuorMsgType kind)
{
    switch (kind) {
    case 0:
        return plat::MB_ICONQUESTION;
    case 1:
        return 0;
    case 2:
        return plat::MB_ICONERROR;
    case 3:
    case 5:
        return plat::MB_ICONWARNING;
    case 4:
        return plat::MB_ICONINFORMATION;
    default:
        unhandled("QuorMsgToWindows");
    }
}

unsigned QuorMsgBtnToWindows(TQuorMsgButtons buttons)
{
    static const unsigned flags[] = {plat::MB_ABORTRETRYIGNORE, plat::MB_OK,    plat::MB_OKCANCEL,
                                     plat::MB_RETRYCANCEL,      plat::MB_YESNO, plat::MB_YESNOCANCEL};
    if (buttons < 0 || buttons > 5)
        unhandled("QuorMsgBtnToWindows");
    return flags[buttons];
}

unsigned QuorDefaultBtnToWindows(TQuorMsgButtons buttons, TQuorMsgDefault def)
{
    // Per set, the defaults allowed for the first, second and third button.
    static const int allowed[6][3] = {{1, 2, 3}, {4, -1, -1}, {4, 5, -1}, {2, 5, -1}, {6, 7, -1}, {6, 7, 5}};
    if (buttons < 0 || buttons > 5)
        throw dsk::EAssertionFailed("QuorDefaultBtnToWindows:  Unhandled case-part");
    if (def == 0)
        return 0;
    static const unsigned which[] = {plat::MB_DEFBUTTON1, plat::MB_DEFBUTTON2, plat::MB_DEFBUTTON3};
    for (int i = 0; i < 3; ++i)
        if (allowed[buttons][i] == def)
            return which[i];
    throw dsk::EAssertionFailed("QuorDefaultBtnToWindows: Invalid default button");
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
    case 0:
        throw dsk::EQuorvani("", "WindowsToQuorMsgResult: ", "Not enough memory to create message box.",
                             "Niet genoeg geheugen om melding te tonen.");
    default:
        unhandled("WindowsToQuorMsgResult");
    }
}

TQuorMsgResult QuorMessageBox(const std::string& text, TQuorMsgType kind, TQuorMsgButtons buttons, TQuorMsgDefault def)
{
    const unsigned flags = QuorMsgToWindows(kind) | QuorMsgBtnToWindows(buttons) |
                           QuorDefaultBtnToWindows(buttons, def) | plat::MB_SETFOREGROUND;
    const std::string caption = g_title ? g_title() : AppTitle();
    const int r = g_shower ? g_shower(caption, text, flags) : plat::message_box(caption, text, flags);
    return WindowsToQuorMsgResult(r);
}

TQuorMsgResult QuorWarning(const std::string& text, TQuorMsgDefault def)
{
    return QuorMessageBox(text, 3, 1, def);
}

TQuorMsgResult QuorAlert(const std::string& text, TQuorMsgDefault def)
{
    return QuorMessageBox(text, 5, 1, def);
}

void SetQuorMessageTitleSource(std::function<std::string()> title)
{
    g_title = std::move(title);
}

void SetQuorMessageShower(std::function<int(const std::string&, const std::string&, unsigned)> s)
{
    g_shower = std::move(s);
}

} // namespace menu
