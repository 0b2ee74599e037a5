// The address-change form's demonstration program:
//   address_change_demo --grab F   shows the form over the generated product's registry
//                                  and writes what it shows to the PNG F
#include <cstring>

#include "addressdemo.hpp"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--grab") != 0)
        return 1;
    svc::TfrmAddressChange* form = screen_test::BuildAddressChange(PRODUCT_DIR);
    form->Show();
    dsk::Application().ProcessMessages();
    return form->Grab().SavePng(argv[2]) ? 0 : 2;
}
