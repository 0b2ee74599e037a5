#include "menu/basescreens.hpp"
#include "menu/dialogs.hpp"
#include "menu/mainwindow.hpp"

namespace menu {
namespace {

// Stands in for the movie screen until movies play: the movie is over at once and the
// flow goes on.
class TFrmPlayMovieStandIn : public TBaseFrmWizard {
public:
    using TBaseFrmWizard::TBaseFrmWizard;
    const char* ClassName() const override { return "TFrmPlayMovie"; }
    void WizardShown() override { CloseNext(); }
};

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
    add<TFrmPlayMovieStandIn>("TFrmPlayMovie");
}

} // namespace menu
