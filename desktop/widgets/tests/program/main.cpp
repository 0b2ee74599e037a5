// The layer's test program: the test form as a modal main window.
//   widgets_testprog              runs the form (WIDGETS_TEST_RUN_SCRIPT and
//                                 WIDGETS_TEST_RUN_LOG install a run script); OK asks
//                                 whether to keep the name, and the program prints (and
//                                 logs) "result <modal result> name <Edit1> check <0|1>
//                                 combo <Combo1> file <Edit2>"; Ctrl+O asks for a file
//                                 into Edit2, a double click on the memo logs its lines
//   widgets_testprog --grab F     shows the form and writes what it shows to the PNG F
#include <cstdio>
#include <cstring>
#include <string>

#include "desktop/quormessages.hpp"
#include "desktop/runscript.hpp"
#include "support/testform.hpp"

int main(int argc, char** argv)
{
    dsk::Application().SetTitle("Testprogramma");
    if (argc == 3 && std::strcmp(argv[1], "--grab") == 0) {
        auto* form = new widgets_test::TestForm(&dsk::Application());
        form->Show();
        form->OK->SetFocus();
        dsk::Application().ProcessMessages();
        return form->Grab().SavePng(argv[2]) ? 0 : 2;
    }
    dsk::InstallRunScriptFromEnvironment("WIDGETS_TEST_RUN_SCRIPT", "WIDGETS_TEST_RUN_LOG");
    auto* form = new widgets_test::TestForm(&dsk::Application());
    form->OK->OnClick = [form](dsk::TObject*) {
        if (dsk::QuorMessageBox("Naam " + form->Edit1->Text() + " bewaren?", dsk::qmtConfirmation, dsk::qmbYesNo,
                                dsk::qmdNo) != dsk::qmrYes)
            form->SetModalResult(dsk::mrNone);
    };
    // Ctrl+O asks for a file, a double click on the memo counts its lines.
    form->KeyPreview = true;
    auto* open = new dsk::TOpenDialog(form);
    open->Title = "Logboek openen";
    form->OnKeyDown = [form, open](dsk::TObject*, int& key, unsigned shift) {
        if (key == 'O' && shift == dsk::ssCtrl) {
            key = 0;
            if (open->Execute())
                form->Edit2->SetText(open->FileName);
        }
    };
    form->Memo1->OnDblClick = [form](dsk::TObject*) {
        dsk::Transcribe("memo lines " + std::to_string(form->Memo1->LineCount()));
    };
    form->Panel1->SetEnabled(false);
    form->Created();
    const int result = form->ShowModal();
    const std::string line = "result " + std::to_string(result) + " name " + form->Edit1->Text() + " check " +
                             std::to_string(form->Check1->Checked()) + " combo " + form->Combo1->Text() + " file " +
                             form->Edit2->Text();
    std::printf("%s\n", line.c_str());
    dsk::Transcribe(line);
    return 0;
}
