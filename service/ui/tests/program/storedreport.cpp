// The stored report's demonstration program:
//   storedreport_demo --grab F   shows the problem solver with the generated product's
//                                stored report (in a copy of the product in the current
//                                folder) and writes what it shows to the PNG F
#include <cstring>
#include <filesystem>

#include "support/storedreport.hpp"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--grab") != 0)
        return 1;
    svc::TfrmProblemSolver* form = ui_test::ShowStoredReport(std::filesystem::current_path() / "product");
    if (!form)
        return 3;
    return form->Grab().SavePng(argv[2]) ? 0 : 2;
}
