// The rich edit's demonstration program:
//   richedit_demo --grab F   shows the formatted report text and writes what it shows to
//                            the PNG F
#include <cstring>

#include "support/richeditdemo.hpp"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--grab") != 0)
        return 1;
    dsk::Application().SetTitle("Rapport");
    controls_test::RichEditDemo d = controls_test::BuildRichEditDemo(&dsk::Application());
    d.form->Show();
    dsk::Application().ProcessMessages();
    return d.form->Grab().SavePng(argv[2]) ? 0 : 2;
}
