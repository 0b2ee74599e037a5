/*
 * Shows message boxes whose caption comes from a replaceable title source, or from AppTitle() when
 * none is set; if the text obtained is empty, kProductName stands in.
 */
#include "menu/quormessages.hpp"

#include "menu/apptitle.hpp"

namespace menu {
namespace {

std::function<std::string()> g_title;

} // namespace

TQuorMsgResult QuorMessageBox(const std::string& text, TQuorMsgType kind, TQuorMsgButtons buttons, TQuorMsgDefault def)
{
    std::string caption = g_title ? g_title() : AppTitle();
    if (caption.empty())
        caption = kProductName;
    return dsk::QuorMessageBoxCaption(caption, text, kind, buttons, def);
}

TQuorMsgResult QuorWarning(const std::string& text, TQuorMsgDefault def)
{
    // Button set 1 is a lone OK button, so def has to be a default that fits that set.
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

} // namespace menu
