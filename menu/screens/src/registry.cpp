#include "menu/basescreens.hpp"
#include "menu/dialogs.hpp"
#include "menu/mainwindow.hpp"
#include "menu/moviescreens.hpp"

namespace menu {
namespace {

template <class T>
void add(const char* name)
{
    plat::gui::Application().RegisterFormClass(name, [](plat::gui::TComponent* owner) { return new T(owner); });
}

} // namespace

void RegisterScreenClasses()
{
    add<TFrmMainWindow>("TFrmMainWindow");
    add<TFrmRequester>("TFrmRequester");
    add<TFrmReqQuit>("TFrmReqQuit");
    add<TFrmNameEntryNew>("TFrmNameEntryNew");
    add<TFrmNameEntryDlg>("TFrmNameEntryDlg");
    add<TFrmPlayerList>("TFrmPlayerList");
    add<TFrmPlayerListDlg>("TFrmPlayerListDlg");
    add<TFrmPlayMovie>("TFrmPlayMovie");
    add<TFrmRace>("TFrmRace");
}

} // namespace menu
