// The problem solver's two dialogs: the report's attachments and the name of a program
// that is not listed.
#include <cctype>
#include <filesystem>

#include "placement.hpp"
#include "service/apphelp.hpp"
#include "service/problemsolverform.hpp"
#include "service/serviceimages.hpp"
#include "service/shared.hpp"

namespace svc {

namespace {

// The cast to unsigned char is needed because toupper is undefined for a negative value, which a
// plain char beyond ASCII can have. With it "case.Rtf" becomes "CASE.RTF".
std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Takes the part after the last separator: "/tmp/a/log.txt" gives "log.txt", and a path that ends
// in a separator gives an empty string.
std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Attachments

TfrmHelpdeskFiles::TfrmHelpdeskFiles(dsk::TComponent* owner) : dsk::TQuorForm(owner)
{
    BeginLoading();
    SetName("frmHelpdeskFiles");
    SetCaption("Bijlagen");
    SetBorderStyle(dsk::bsDialog);
    Position = dsk::poScreenCenter;
    // The buttons are wide enough for their glyph beside the longest caption, "Verwijderen".
    SetClientSize(392, 232);
    lstFiles = Place(new dsk::TListView(this), this, 8, 24, 264, 200, "lstFiles");
    lstFiles->SetViewStyle(dsk::vsReport);
    // The two columns take 248 of the list's 264 pixels.
    lstFiles->AddColumn("Naam", 183);
    lstFiles->AddColumn("Grootte", 65);
    lstFiles->SetTabOrder(0);
    lstFiles->OnSelectItem = [this](dsk::TObject* s) { lstFilesClick(s); };
    lblFiles = MakeLabel(this, this, 8, 6, 260, 14, "&Bijlagen van het servicerapport", "lblFiles");
    lblFiles->FocusControl = lstFiles;
    // Each row holds the address of a member pointer, so the loop below can create the button and
    // store it in its field. The tops are 30 apart within a group and a button is 25 high, which
    // leaves 5 pixels between them; the last one ends at 221 of the 232 available.
    struct {
        dsk::TQuorButton** button;
        const char* name;
        dsk::TQuorButtonKind kind;
        int top;
    } buttons[] = {{&btnListAdd, "btnListAdd", dsk::bkListAdd, 24},
                   {&btnListDelete, "btnListDelete", dsk::bkListDelete, 54},
                   {&btnOK, "btnOK", dsk::bkOK, 136},
                   {&btnCancel, "btnCancel", dsk::bkCancel, 166},
                   {&btnHelp, "btnHelp", dsk::bkHelp, 196}};
    // The list has tab position 0, so the buttons follow in table order as 1 to 5. Moving a row
    // changes the keyboard order too.
    int order = 1;
    for (const auto& b : buttons) {
        auto* button = Place(new dsk::TQuorButton(this), this, 280, b.top, 104, 25, b.name);
        button->SetKind(b.kind);
        button->SetTabOrder(order++);
        *b.button = button;
    }
    // The click handlers can be set only after the loop, which gives btnListAdd and btnListDelete
    // their values.
    btnListAdd->OnClick = [this](dsk::TObject* s) { btnListAddClick(s); };
    btnListDelete->OnClick = [this](dsk::TObject* s) { btnListDeleteClick(s); };
    dlgOpenAppendix = new dsk::TOpenDialog(this);
    dlgOpenAppendix->SetName("dlgOpenAppendix");
    EndLoading();
    HelpContext = HelpContextOf("hh_bijlage");
    Created();
}

// Puts the focus on the add button although the list comes first in the tab order. The base class
// does its part of the showing before that.
void TfrmHelpdeskFiles::DoShow()
{
    dsk::TQuorForm::DoShow();
    btnListAdd->SetFocus();
}

// Adds the row and the full path together, so that row i of the list belongs to m_paths[i].
// btnListDeleteClick depends on this: a row added, removed or sorted on one side alone would make
// it drop the wrong path.
void TfrmHelpdeskFiles::AddFile(const std::string& path)
{
    lstFiles->AddItem(FileNameText(path), -1, std::to_string(FileSizeKB(path)) + " kB", nullptr);
    m_paths.push_back(path);
}

// Leaves the list as it was when the file dialog is cancelled or the name is refused, and gives no
// message. Names are compared without their folder: with "/a/log.txt" listed, "/b/log.txt" is not
// added.
void TfrmHelpdeskFiles::btnListAddClick(dsk::TObject*)
{
    dlgOpenAppendix->Filter = "Alle bestanden (*.*)|*.*";
    if (!dlgOpenAppendix->Execute())
        return;
    const std::string path = dlgOpenAppendix->FileName;
    const std::string name = FileNameOf(path);
    for (const std::string& listed : m_paths)
        if (FileNameOf(listed) == name)
            return;
    // These three names are refused in upper, lower or mixed case, so "Case.zip" is turned away as
    // well as "CASE.ZIP".
    const std::string upper = Upper(name);
    if (upper == "CASE.RTF" || upper == "CASE.INI" || upper == "CASE.ZIP")
        return;
    AddFile(path);
}

// Selected() is below zero when no row is chosen. The same index is removed from the list and from
// m_paths to keep them parallel, after which the state of the delete button is worked out again.
void TfrmHelpdeskFiles::btnListDeleteClick(dsk::TObject*)
{
    const int i = lstFiles->Selected();
    if (i < 0)
        return;
    lstFiles->DeleteItem(i);
    m_paths.erase(m_paths.begin() + i);
    lstFilesClick(lstFiles);
}

void TfrmHelpdeskFiles::lstFilesClick(dsk::TObject*)
{
    btnListDelete->SetEnabled(lstFiles->Selected() >= 0);
}

// The dialog works on its own list of paths. The caller's vector is replaced only when the result
// is mrOk; after a cancel or an exception it still holds what was passed in.
int EditAttachments(dsk::TComponent* owner, std::vector<std::string>& attachments)
{
    auto* dialog = new TfrmHelpdeskFiles(owner);
    int result = dsk::mrCancel;
    try {
        // Paths that are already attached go straight to AddFile, without the name checks of
        // btnListAddClick.
        for (const std::string& a : attachments)
            dialog->AddFile(a);
        // No row has been chosen yet; from here on lstFilesClick switches the button with the
        // selection.
        dialog->btnListDelete->SetEnabled(false);
        result = dialog->ShowModal();
        if (result == dsk::mrOk)
            attachments = dialog->Paths();
    } catch (...) {
        // The dialog is freed on this path too before the exception goes on to the caller.
        dsk::TObject::Free(dialog);
        throw;
    }
    dsk::TObject::Free(dialog);
    return result;
}

// ---------------------------------------------------------------------------------------
// A program that is not listed

TfrmUnknownApp::TfrmUnknownApp(dsk::TComponent* owner) : dsk::TQuorForm(owner)
{
    BeginLoading();
    SetName("frmUnknownApp");
    SetCaption("Probleemoplosser");
    SetBorderStyle(dsk::bsDialog);
    Position = dsk::poScreenCenter;
    SetClientSize(368, 152);
    MakeLabel(this, this, 56, 10, 288, 28, "Vul de naam in van het programma waar het probleem optreedt.");
    MakeLabel(this, this, 56, 40, 288, 28, "Tip: Kijk op de verpakking voor de precieze naam van het programma.");
    txtAppName = Place(new dsk::TEdit(this), this, 120, 78, 224, 21, "txtAppName");
    txtAppName->SetTabOrder(0);
    txtAppName->OnChange = [this](dsk::TObject* s) { txtAppNameChange(s); };
    MakeLabel(this, this, 56, 82, 60, 14, "&Programma")->FocusControl = txtAppName;
    imgArrow = Place(new dsk::TImage(this), this, 12, 12, 32, 32, "imgArrow");
    {
        const dsk::TBitmap picture = ServicePicture(kImageProblemSolver, true);
        imgArrow->Picture = picture.Pixels();
        imgArrow->Transparent = true;
    }
    // The lefts are 92 apart and a button is 88 wide, so 4 pixels stay between them and the last
    // ends at 360 of 368.
    struct {
        dsk::TQuorButton** button;
        const char* name;
        dsk::TQuorButtonKind kind;
        int left;
    } buttons[] = {{&btnOk, "btnOk", dsk::bkOK, 88},
                   {&btnCancel, "btnCancel", dsk::bkCancel, 180},
                   {&btnHelp, "btnHelp", dsk::bkHelp, 272}};
    int order = 1;
    for (const auto& b : buttons) {
        // Wide enough for the glyph beside "Annuleren".
        auto* button = Place(new dsk::TQuorButton(this), this, b.left, 116, 88, 25, b.name);
        button->SetKind(b.kind);
        button->SetTabOrder(order++);
        *b.button = button;
    }
    // The edit gets no text here, so OK starts disabled; txtAppNameChange takes over at the first
    // change.
    btnOk->SetEnabled(false);
    EndLoading();
    HelpContext = HelpContextOf("hh_ProblemSolver_OtherProgram");
    Created();
}

void TfrmUnknownApp::txtAppNameChange(dsk::TObject*)
{
    btnOk->SetEnabled(!txtAppName->Text().empty());
}

// Returns null unless the dialog ends with mrOk. The name is read from the edit while the dialog
// still exists, so the object has to be created before the Free.
TAddedApplication* AskUnknownApplication()
{
    auto* dialog = new TfrmUnknownApp(dsk::Application().MainForm());
    TAddedApplication* added = nullptr;
    try {
        if (dialog->ShowModal() == dsk::mrOk)
            added = TAddedApplication::CreateNamed(dialog->txtAppName->Text());
    } catch (...) {
        dsk::TObject::Free(dialog);
        throw;
    }
    dsk::TObject::Free(dialog);
    return added;
}

} // namespace svc
