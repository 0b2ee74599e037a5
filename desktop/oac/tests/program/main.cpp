// The user dialog's demonstration program:
//   oac_dialog_demo --grab F   shows the dialog bound to the sample user and writes what it
//                              shows to the PNG F
#include <cstring>

#include "desktop/finalize.hpp"
#include "support/userdialog.hpp"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--grab") != 0)
        return 1;
    oac_test::StartServiceModel();
    dsk::Application().SetTitle("Dienst");
    fixture::TUser* user = oac_test::SampleUser();
    oac_test::UserDialog d = oac_test::BuildUserDialog(&dsk::Application(), user);
    d.form->Show();
    dsk::Application().ProcessMessages();
    const bool saved = d.form->Grab().SavePng(argv[2]);
    dsk::OAC_DisconnectControls(d.form);
    dsk::FreeApplication();
    dsk::TObject::Free(user);
    dsk::TFinalizationList::Finalize();
    return saved ? 0 : 2;
}
