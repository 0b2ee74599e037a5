// The problem solver's report: its folder, building and showing it, searching it, its
// attachments, and handing it over (printed, saved as CASE.ZIP, mailed) as the wizard ends.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "desktop/format.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/richedit.hpp"
#include "desktop/stringlist.hpp"
#include "plat/path.hpp"
#include "plat/zip.hpp"
#include "service/mail.hpp"
#include "service/problemsolverform.hpp"
#include "service/shared.hpp"

namespace svc {

namespace fs = std::filesystem;

namespace {

// The hourglass while a step runs.
struct Hourglass {
    // The constructor pushes and the destructor pops, so a step that returns early or throws still
    // gives the old cursor back. A copy would pop a second time, hence the deleted copy
    // operations.
    Hourglass() { dsk::PushCursor(); }
    ~Hourglass() { dsk::PopCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// The packing failure of an attachment that cannot be read (libzip's read error).
constexpr int kAttachmentUnreadable = 5;

// The error_code form does not throw: a path that cannot be queried counts as not there.
bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

} // namespace

// Takes the lowest free number from 01 to 99 in the product's folder, so with Report01 and
// Report03 present the new one is Report02. The folder is made under ProgramFolder(), but the
// result is the relative path with backslashes, which EnsureReport hands to
// THelpdeskReport::Create. Without a product, ReportFolderName gets an empty name.
std::string TfrmProblemSolver::CreateReportFolder()
{
    const std::string name = m_product ? m_product->Name->FToString() : std::string();
    const std::string component = ReportFolderName(name);
    const std::string productFolder = ProgramFolder() + "/Reports/" + component;
    std::error_code ec;
    fs::create_directories(productFolder, ec);
    std::string chosen;
    for (int n = 1; n <= 99 && chosen.empty(); ++n) {
        const std::string candidate = "Report" + PadNumber(n, 2, '0');
        // A number is taken if a folder exists either under the path as written or under the one
        // plat::resolve_path gives for it.
        if (!Exists(productFolder + "/" + candidate) && !Exists(plat::resolve_path(productFolder + "/" + candidate)))
            chosen = candidate;
    }
    if (chosen.empty()) {
        // Every number is taken: the oldest report folder goes and its name is reused; a
        // folder of another name is never touched.
        fs::file_time_type oldest = fs::file_time_type::max();
        for (int n = 1; n <= 99; ++n) {
            const std::string candidate = "Report" + PadNumber(n, 2, '0');
            // A folder whose time cannot be read sets ec and is passed over. With equal times the
            // lower number wins, because the comparison is strict.
            const fs::file_time_type t = fs::last_write_time(productFolder + "/" + candidate, ec);
            if (!ec && t < oldest) {
                oldest = t;
                chosen = candidate;
            }
        }
        // No time could be read for any number, so the first one is reused.
        if (chosen.empty())
            chosen = "Report01";
        // The old folder has to go before the new one is made: create_directories accepts an
        // existing folder and would leave the earlier report's files in it.
        DeleteFolder(productFolder + "/" + chosen);
    }
    fs::create_directories(productFolder + "/" + chosen, ec);
    return "Reports\\" + component + "\\" + chosen;
}

// The first call makes the folder and the report; later calls keep that report and rebuild it only
// after a visit to the technical or personal page. The preview follows each build because it reads
// the built report. Both flags are left as they are here.
void TfrmProblemSolver::EnsureReport()
{
    if (!m_report) {
        const std::string relative = CreateReportFolder();
        m_report = THelpdeskReport::Create(relative, m_product.get());
        BuildReport();
        ShowPreview();
    } else if (m_techVisited || m_personalVisited) {
        BuildReport();
        ShowPreview();
    }
}

// Sections are cleared and added again from the ticked rows, so a rebuild does not double them.
// Needs m_report to be set, which EnsureReport sees to before it calls this.
void TfrmProblemSolver::BuildReport()
{
    m_report->ClearTechInfos();
    try {
        // The sub-item of a row holds its section id. An exception ends the loop, so ticked rows
        // after it are not added; the report is still built from the sections that were, after the
        // warning.
        for (int i = 0; i < lstTechInfos->ItemCount(); ++i)
            if (lstTechInfos->ItemChecked(i))
                m_report->AddTechInfo(lstTechInfos->ItemSubItem(i));
    } catch (const std::exception&) {
        ShowWarning("Er is een fout opgetreden waardoor het rapport misschien niet volledig is.");
    }
    // Starts after the warning above, so that the message box does not appear under the hourglass.
    Hourglass wait;
    // Has to come before Build, which would otherwise work with the problem text of the previous
    // round.
    CopyControlsToReport();
    m_report->Build(*m_user);
    FillSearchList();
}

// The search box offers the captions of the ticked rows. It must run again whenever the ticks
// change, as BuildReport and ShowStoredReport do; with nothing ticked no entry is selected.
void TfrmProblemSolver::FillSearchList()
{
    cboSearch->Clear();
    for (int i = 0; i < lstTechInfos->ItemCount(); ++i)
        if (lstTechInfos->ItemChecked(i))
            cboSearch->AddItem(lstTechInfos->ItemCaption(i));
    if (cboSearch->ItemCount() > 0)
        cboSearch->SetItemIndex(0);
}

// Copies the four problem fields into the report in memory. Nothing reaches the disk until
// SaveCaseIni runs, so callers that save call this first.
void TfrmProblemSolver::CopyControlsToReport()
{
    m_report->ProblemLines = memoProblemDescription->Lines();
    m_report->Intent = txtProblemGoal->Text();
    m_report->ActionLines = memoProblemActions->Lines();
    m_report->ErrorMessage = txtProblemErrorMessage->Text();
}

// The reverse of CopyControlsToReport, with the section ticks added. Memo lines are appended, not
// replaced, so the memos should be empty beforehand or the text appears twice. Ticks are set and
// never cleared, and a section id without a row in the list is ignored.
void TfrmProblemSolver::CopyReportToControls()
{
    try {
        for (const std::string& l : m_report->ProblemLines)
            memoProblemDescription->Append(l);
        txtProblemGoal->SetText(m_report->Intent);
        for (const std::string& l : m_report->ActionLines)
            memoProblemActions->Append(l);
        txtProblemErrorMessage->SetText(m_report->ErrorMessage);
        for (int i = 0; i < lstTechInfos->ItemCount(); ++i)
            for (const TTechInfo* s : m_report->TechInfos())
                if (s->SectionId() == lstTechInfos->ItemSubItem(i))
                    lstTechInfos->SetItemChecked(i, true);
    } catch (const std::exception&) {
        // What could be copied stays.
    }
}

// For a report that already exists; m_report must be set. The order counts: the rows must be there
// before CopyReportToControls can tick them, and the ticks before FillSearchList reads them. The
// item combo is disabled, so the user cannot switch a stored report to another product.
void TfrmProblemSolver::ShowStoredReport()
{
    FillTechInfoList();
    ShowPreview();
    CopyReportToControls();
    FillSearchList();
    cboServiceItems->SetEnabled(false);
}

// The preview text travels through a temporary PRINT.RTF, which the report view loads as a file.
// The file is removed on success and on failure alike, and on failure the view shows a message in
// place of an earlier preview.
void TfrmProblemSolver::ShowPreview()
{
    const std::string folder = TempFolder();
    const std::string file = (folder.empty() ? std::string("./") : folder) + "PRINT.RTF";
    try {
        std::vector<std::string> lines;
        m_report->GetPreviewText(lines);
        dsk::TStringList text;
        for (const std::string& l : lines)
            text.Add(l);
        // SaveToFile signals failure by its result; throwing here brings that case to the same
        // clean-up and message as the other errors.
        if (!text.SaveToFile(file))
            throw dsk::Exception("PRINT.RTF kan niet worden geschreven");
        memoReportView->Lines().LoadFromFile(file);
        std::remove(file.c_str());
    } catch (const std::exception&) {
        std::remove(file.c_str());
        memoReportView->SetLines({"Fout bij het laden van het helpdeskrapport."});
    }
}

// The controls are copied just before the INI is written, so it gets the text as it stands now,
// including edits made since the last build.
void TfrmProblemSolver::SaveReport()
{
    m_report->SaveCaseRtf();
    CopyControlsToReport();
    m_report->SaveCaseIni(*m_user);
}

// Two files of 3 and 4 KB give "2 Bijlagen (7 Kb)...", a single one of 3 KB "1 Bijlage (3 Kb)...".
// Zero takes the plural.
void TfrmProblemSolver::UpdateAttachmentButton()
{
    if (!m_report)
        return;
    long long kb = 0;
    for (const std::string& a : m_report->Attachments())
        kb += FileSizeKB(a);
    const int count = static_cast<int>(m_report->Attachments().size());
    btnOpenAppendix->SetCaption(std::to_string(count) + " " + (count == 1 ? "Bijlage" : "Bijlagen") + " (" +
                                std::to_string(kb) + " Kb)...");
}

void TfrmProblemSolver::btnOpenAppendixClick(dsk::TObject*)
{
    if (!m_report)
        return;
    const std::vector<std::string> before = m_report->Attachments();
    if (EditAttachments(this, m_report->Attachments()) == dsk::mrOk) {
        m_report->SetAttachments(before);
        UpdateAttachmentButton();
    }
}

void TfrmProblemSolver::cboSearchChange(dsk::TObject*)
{
    m_searchChanged = true;
}

// Repeating a search goes on after the current selection: a hit of 5 characters at 40 is selected
// as 40 to 45, so the next search starts at 45. After a change in the search box, flagged by
// cboSearchChange, it starts at the top.
void TfrmProblemSolver::btnSearchClick(dsk::TObject*)
{
    const std::string text = cboSearch->Text();
    if (text.empty())
        return;
    const int start = m_searchChanged ? 0 : memoReportView->SelStart() + memoReportView->SelLength();
    m_searchChanged = false;
    int found = memoReportView->FindText(text, start, 0, 0);
    // Nothing further down, so the search wraps round to the beginning once before it reports
    // failure.
    if (found < 0)
        found = memoReportView->FindText(text, 0, 0, 0);
    if (found < 0) {
        ShowInformation(dsk::Format("Zoektekst '%s' is niet gevonden.", {text}));
        return;
    }
    memoReportView->SetFocus();
    const int length = memoReportView->TextLength();
    // The selection first goes to the end of the text and then to the hit, so the view comes to
    // the hit from below. The max keeps the start from dropping under 0.
    memoReportView->SetSelection(std::max(0, length - 1), length);
    memoReportView->SetSelection(found, found + static_cast<int>(text.size()));
}

// True means the report went to the printer; m_printed then keeps FormClose from printing it
// again. A count of 0 or less from the dialog ends it without a message. Callers check m_report
// first.
bool TfrmProblemSolver::PrintReport()
{
    const int copies = dsk::ExecutePrintDialog(1);
    if (copies <= 0)
        return false;
    try {
        SaveReport();
        Hourglass wait;
        if (!m_report->Print(copies))
            return false;
    } catch (const std::exception&) {
        ShowWarning("Er is een fout opgetreden bij het printen van het servicerapport.");
        return false;
    }
    m_printed = true;
    return true;
}

void TfrmProblemSolver::btnPrintClick(dsk::TObject*)
{
    if (m_report)
        PrintReport();
}

// Packs what is in the report's folder, so SaveReport must have run before it. m_packFailure keeps
// the cause for an unreadable attachment or a failed pack; a target that cannot be overwritten
// also returns false but leaves it at 0.
bool TfrmProblemSolver::PackReport(const std::string& archive)
{
    // Each packing starts without the failure of an earlier one.
    m_packFailure = 0;
    // The archive holds the whole report or is not made: an attachment the folder does not
    // hold as a readable file is named.
    const std::vector<std::string> missing = m_report->MissingAttachments();
    if (!missing.empty()) {
        m_packFailure = kAttachmentUnreadable;
        for (const std::string& a : missing)
            ShowWarning(dsk::Format("De bijlage %s kan niet gelezen worden en is niet in het servicerapport opgenomen.",
                                    {FileNameText(a)}));
        return false;
    }
    // The old archive is removed so that packing starts without a file at that path. The second
    // Exists catches a file that still stands although remove reported no error.
    if (Exists(archive)) {
        std::error_code ec;
        fs::remove(archive, ec);
        if (ec || Exists(archive)) {
            ShowWarning("Bestand kon niet worden overschreven.");
            return false;
        }
    }
    m_packFailure = plat::zip::pack_folder(archive, m_report->Folder());
    if (m_packFailure != 0) {
        ShowWarning("Er is een fout opgetreden bij het maken van het ZIP-bestand.");
        return false;
    }
    return true;
}

// False covers both a cancelled dialog and a failed pack, and FormClose then keeps the wizard
// open. On success m_saved spares the user a second save at closing.
bool TfrmProblemSolver::SaveToFile()
{
    dlgSave->Filter = "ZIP-bestand (*.zip)|*.ZIP";
    const char* home = std::getenv("HOME");
    dlgSave->InitialDir = home ? home : "";
    if (!dlgSave->Execute()) {
        ShowInformation("Het Helpdeskrapport is niet opgeslagen voor verzending.");
        return false;
    }
    bool packed = false;
    {
        // The inner block ends the hourglass before the closing message is shown.
        Hourglass wait;
        SaveReport();
        packed = PackReport(dlgSave->FileName);
    }
    if (packed) {
        m_saved = true;
        ShowInformation("Het Helpdeskrapport is opgeslagen voor verzending.");
    } else {
        ShowInformation("Het Helpdeskrapport is niet opgeslagen voor verzending.");
    }
    return packed;
}

// Saves the report as a ZIP file for sending later; the mail itself goes out through
// btnEMailClick.
void TfrmProblemSolver::btnMailClick(dsk::TObject*)
{
    if (m_report)
        SaveToFile();
}

bool TfrmProblemSolver::SendByMail()
{
    const std::string sender = m_user->EMail->HasValue() ? m_user->EMail->GetAsString() : std::string();
    if (AskYesNo(dsk::Format("LET OP : u staat op het punt een servicerapport via e-mail te versturen. Het Service "
                             "Center zal het door u opgegeven e-mailadres gebruiken om met u te communiceren.Weet u "
                             "zeker dat het door u opgegeven e-mailadres '%s' correct is?",
                             {sender})) != dsk::qmrYes) {
        // Any answer but yes takes the user back to the personal page with the cursor in the
        // address field. The false result makes FormClose keep the window open for the correction.
        pageProblemSolver->SetActivePage(TabPersonalInfo);
        UpdateButtons();
        UpdateProgress();
        txtUserEmail->SetFocus();
        SetNextButtonNext();
        return false;
    }
    SaveReport();
    const std::string folder = TempFolder();
    const std::string archive = (folder.empty() ? std::string("./") : folder) + "CASE.ZIP";
    bool packed = false;
    {
        Hourglass wait;
        std::remove(archive.c_str());
        packed = PackReport(archive);
    }
    if (!packed) {
        ShowWarning("Het servicerapport is niet verzonden omdat het ZIP-bestand niet gemaakt kon worden.");
        return false;
    }
    // The general service address is the fallback; the product's own help desk address replaces it
    // when it is filled in and passes IsValidMailAddress.
    std::string recipient = kServiceCentreMail;
    if (m_product && m_product->HelpDeskEmailAddress->HasValue() &&
        IsValidMailAddress(m_product->HelpDeskEmailAddress->GetAsString()))
        recipient = m_product->HelpDeskEmailAddress->GetAsString();
    const std::string server = m_user->Mailserver->HasValue() ? m_user->Mailserver->GetAsString() : std::string();
    if (server.empty()) {
        std::remove(archive.c_str());
        dsk::QuorMessageBox("Er is geen mail-server ingesteld.", dsk::qmtWarning, dsk::qmbOK, dsk::qmdOK);
        return false;
    }
    const std::vector<std::string> attachments{archive};
    bool sent = false;
    {
        Hourglass wait;
        sent = SendServiceMail(sender, {recipient}, m_user->GetCustomerNumber(), &attachments, server, {});
    }
    std::remove(archive.c_str());
    if (sent) {
        m_mailed = true;
        ShowInformation("Het servicerapport is verzonden.");
    } else {
        ShowInformation("Het verzenden van het servicerapport is niet gelukt.");
    }
    return sent;
}

void TfrmProblemSolver::btnEMailClick(dsk::TObject*)
{
    if (m_report && btnEMail->Visible())
        SendByMail();
}

// Ctrl shortcuts work on the report page once a report exists; other keys go to the base form.
// Only the Ctrl bit is tested, so Ctrl+Shift+P prints as well.
void TfrmProblemSolver::KeyDown(int& key, unsigned shift)
{
    if (pageProblemSolver->ActivePage() == TabHelpdeskReport && (shift & dsk::ssCtrl) && m_report) {
        bool handled = true;
        switch (key) {
        case 'B':
            btnOpenAppendixClick(this);
            break;
        case 'E':
            // With the mail button hidden, Ctrl+E counts as not handled and goes on to the base
            // form.
            handled = btnEMail->Visible();
            if (handled)
                btnEMailClick(this);
            break;
        case 'F':
            btnSearchClick(this);
            break;
        case 'P':
            btnPrintClick(this);
            break;
        case 'S':
            btnMailClick(this);
            break;
        default:
            handled = false;
        }
        if (handled) {
            // A key of 0 tells the caller that the key has been used up.
            key = 0;
            return;
        }
    }
    dsk::TQuorWizardForm::KeyDown(key, shift);
}

// Closing with OK hands over a new report in the way chosen by ContactOption; a hand-over already
// done from the report page is not repeated, thanks to m_mailed, m_saved and m_printed. If it
// fails or is cancelled, caNone keeps the window open. Cancel returns at once because
// FormCancelClick has done its saving, and a stored report needs no hand-over.
void TfrmProblemSolver::FormClose(dsk::TObject*, dsk::TCloseAction& action)
{
    if (ModalResult() == dsk::mrCancel)
        return;
    if (ModalResult() != dsk::mrOk)
        throw dsk::EQuorvani(ClassName(), "FormClose", "Unhandled case",
                             "Onjuiste afsluiting van de Probleemoplosser.");
    if (!m_report || !m_report->IsNew())
        return;
    bool done = true;
    try {
        SaveReport();
        switch (ContactOption()) {
        case coEmail:
            done = m_mailed || SendByMail();
            break;
        case coDiskette:
            done = m_saved || SaveToFile();
            break;
        default:
            done = m_printed || PrintReport();
            break;
        }
    } catch (...) {
        // The action is set before the exception travels on, so the window stays open and the user
        // can try again.
        action = dsk::caNone;
        throw;
    }
    if (!done)
        action = dsk::caNone;
}

// A new report survives a cancel only from the report page, where it is saved in full. Cancelled
// on an earlier page, its folder is deleted again. A stored report keeps its folder and gets its
// INI file rewritten from the controls.
void TfrmProblemSolver::FormCancelClick(dsk::TObject*)
{
    const bool onReport = pageProblemSolver->ActivePage() == TabHelpdeskReport;
    if (m_report) {
        if (onReport && m_report->IsNew()) {
            SaveReport();
        } else {
            CopyControlsToReport();
            m_report->SaveCaseIni(*m_user);
        }
        if (m_report->IsNew() && !onReport)
            m_report->DeleteFolder();
    }
    SetModalResult(dsk::mrCancel);
}

} // namespace svc
