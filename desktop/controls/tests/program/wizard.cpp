// The wizard's demonstration program:
//   wizard_demo --grab F   shows the three-page wizard on its second page and writes what
//                          it shows to the PNG F
#include <cstring>

#include "support/wizarddemo.hpp"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--grab") != 0)
        return 1;
    dsk::Application().SetTitle("Wizard");
    controls_test::WizardDemo w = controls_test::BuildWizard(&dsk::Application());
    w.form->Show();
    w.form->NextClick();
    dsk::Application().ProcessMessages();
    return w.form->Grab().SavePng(argv[2]) ? 0 : 2;
}
