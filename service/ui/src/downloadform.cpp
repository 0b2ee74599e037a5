/*
 * Downloads one address to a file behind a modal dialog and reports how that ended. RunDownload
 * prepares the target, creates the dialog through a factory, sets its fields and shows it; the
 * transfer is then posted from DoShow and runs inside the modal loop. While it runs, the idle
 * callback handles window messages, so a click on Cancel can set the abort flag that the same
 * callback checks. HttpSuccess or HttpFailure sets the modal result, which ends ShowModal and lets
 * RunDownload read the outcome and clean up. The derived forms add a progress bar or an hourglass.
 */
#include "service/downloadform.hpp"

#include <filesystem>
#include <system_error>

#include "desktop/quorbuttons.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/versionlabel.hpp"
#include "placement.hpp"
#include "plat/canvas.hpp"

namespace svc {

namespace {

// The hook sits in a function-local static, so it exists from the first use, whatever the order in
// which other globals are initialised. An empty hook is skipped by the caller.
std::function<void(TDownloadForm*)>& idle_hook()
{
    static std::function<void(TDownloadForm*)> hook;
    return hook;
}

std::function<void(plat::HttpGetOptions&)>& options_hook()
{
    static std::function<void(plat::HttpGetOptions&)> hook;
    return hook;
}

} // namespace

void SetDownloadIdleHook(std::function<void(TDownloadForm*)> hook)
{
    idle_hook() = std::move(hook);
}

void SetDownloadOptionsHook(std::function<void(plat::HttpGetOptions&)> hook)
{
    options_hook() = std::move(hook);
}

TDownloadForm::TDownloadForm(dsk::TComponent* owner) : dsk::TQuorForm(owner)
{
    SetBorderStyle(dsk::bsDialog);
    Position = dsk::poScreenCenter;
}

std::string TDownloadForm::UserAgent()
{
    dsk::TQuorVersionLabel label(nullptr);
    label.SetVersionResource(dsk::VR_FILE_VERSION);
    label.SetShowInfoPrefix(false);
    return "Quorvani Service " + label.GetVersionText();
}

// Only sets a flag; the transfer stops when the idle callback next returns false.
void TDownloadForm::Abort()
{
    m_abort = true;
}

void TDownloadForm::DoShow()
{
    dsk::TQuorForm::DoShow();
    // The transfer starts from the loop, once the dialog is on screen.
    dsk::PostCall(this, [this] { StartDownload(); });
}

void TDownloadForm::StartDownload()
{
    // The outcome starts as a failure, so an exception before the transfer returns leaves Failed
    // and status 0 behind.
    Success = false;
    Result = plat::HttpResult::Failed;
    Status = 0;
    try {
        plat::HttpGetOptions options;
        options.user_agent = UserAgent();
        options.max_bytes = MaxBytes;
        // The hook runs after the agent and size limit are set and can change them, but before
        // progress and idle, which therefore always belong to this form.
        if (options_hook())
            options_hook()(options);
        options.progress = [this](std::int64_t received, std::int64_t total) { HttpPacketReceived(received, total); };
        options.idle = [this] {
            if (idle_hook())
                idle_hook()(this);
            // The transfer runs inside a message handler, so without this call the dialog would
            // neither repaint nor react to Cancel. The check that follows also stops the transfer
            // when something else has given the form a modal result.
            dsk::Application().ProcessMessages();
            return !m_abort && ModalResult() == dsk::mrNone;
        };
        const plat::HttpOutcome outcome = plat::http_get_to_file(Url, FileName, options);
        // A cancel counts even when the transfer itself got to its end: the result becomes Aborted
        // and the file is removed through HttpFailure.
        Result = m_abort ? plat::HttpResult::Aborted : outcome.result;
        Status = outcome.status;
        if (outcome.ok() && !m_abort)
            HttpSuccess();
        else
            HttpFailure();
    } catch (const std::exception&) {
        HttpFailure();
    }
}

void TDownloadForm::HttpPacketReceived(std::int64_t, std::int64_t)
{
}

void TDownloadForm::HttpSuccess()
{
    Success = true;
    SetModalResult(dsk::mrOk);
}

void TDownloadForm::HttpFailure()
{
    Success = false;
    // The error code overload keeps a file that was never created from raising an exception here.
    std::error_code ec;
    std::filesystem::remove(FileName, ec);
    SetModalResult(dsk::mrCancel);
}

std::string MinimizePath(const std::string& path, const dsk::TLabel& label, int width)
{
    // One pixel is enough, as the canvas serves only to measure text in the label's font.
    plat::PixelBuffer scratch(1, 1);
    plat::Canvas canvas(scratch.View());
    canvas.Font = label.Font();
    if (canvas.TextWidth(path) <= width)
        return path;
    // Keep the first folder and the file name; take out folders after the first one.
    std::vector<std::string> parts;
    std::string part;
    // Each part keeps its closing separator: "C:\A\B\f.txt" gives "C:\", "A\" and "B\", and what
    // is left over, "f.txt", is the file name. Either kind of slash splits.
    for (char c : path) {
        part += c;
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        }
    }
    const std::string file = part;
    if (parts.empty())
        return path;
    // Each round takes out one more folder after the first until the text fits. For
    // "C:\A\B\f.txt", cut 1 gives "C:\...\B\f.txt" and cut 2 gives "C:\...\f.txt".
    for (std::size_t cut = 1; cut < parts.size(); ++cut) {
        std::string text = parts[0] + "..." + std::string(1, parts[0].back());
        for (std::size_t i = cut + 1; i < parts.size(); ++i)
            text += parts[i];
        text += file;
        if (canvas.TextWidth(text) <= width)
            return text;
    }
    // The last resort drops the first folder too, as in "...\f.txt", and is returned without being
    // measured.
    return "..." + std::string(1, parts.back().back()) + file;
}

TfrmOnlineUpdateDownload::TfrmOnlineUpdateDownload(dsk::TComponent* owner) : TDownloadForm(owner)
{
    BeginLoading();
    SetName("frmOnlineUpdateDownload");
    SetCaption("Online update");
    SetClientSize(360, 112);
    lblDownload = Place(new dsk::TLabel(this), this, 12, 12, 200, 13, "lblDownload");
    lblDownload->SetCaption("Downloaden bestand:");
    lblFilename = Place(new dsk::TLabel(this), this, 12, 30, 336, 13, "lblFilename");
    lblFilename->SetAutoSize(false);
    barProgress = Place(new dsk::TQuorProgressBar(this), this, 12, 50, 336, 16, "barProgress");
    barProgress->SetMin(0);
    barProgress->SetMax(100);
    btnCancel = Place(new dsk::TQuorButton(this), this, 136, 78, 88, 25, "btnCancel");
    btnCancel->SetKind(dsk::bkCancel);
    // The click must not close the dialog while the transfer is still on the stack. It only asks
    // for the abort; HttpFailure closes the dialog once the transfer has returned.
    btnCancel->ModalResult = dsk::mrNone;
    btnCancel->OnClick = [this](dsk::TObject*) {
        Success = false;
        Abort();
    };
    EndLoading();
    Created();
}

void TfrmOnlineUpdateDownload::DoShow()
{
    // The caption is set before the base DoShow posts the transfer. ShownName takes the place of
    // the real path when it is given.
    lblFilename->SetCaption(MinimizePath(ShownName.empty() ? FileName : ShownName, *lblFilename, lblFilename->Width()));
    TDownloadForm::DoShow();
}

void TfrmOnlineUpdateDownload::HttpPacketReceived(std::int64_t received, std::int64_t total)
{
    // The bar counts per cent, so sizes beyond 32 bits still fit.
    barProgress->SetPosition(total > 0 ? static_cast<int>(std::min<std::int64_t>(100, received * 100 / total)) : 0);
}

TfrmEnewsDownload::TfrmEnewsDownload(dsk::TComponent* owner) : TDownloadForm(owner)
{
    BeginLoading();
    SetName("frmEnewsDownload");
    SetCaption("Versturen e-nieuws");
    SetClientSize(280, 60);
    lblText = Place(new dsk::TLabel(this), this, 16, 22, 250, 13, "lblText");
    lblText->SetCaption("Uw gegevens worden verstuurd.");
    EndLoading();
    Created();
}

void TfrmEnewsDownload::DoShow()
{
    TDownloadForm::DoShow();
}

void TfrmEnewsDownload::StartDownload()
{
    dsk::PushCursor(dsk::crHourGlass);
    try {
        TDownloadForm::StartDownload();
    } catch (...) {
        // The cursor is popped on this path as well, so pushes and pops stay paired when the
        // transfer throws.
        dsk::PopCursor();
        throw;
    }
    dsk::PopCursor();
}

bool RunDownload(TDownloadFormFactory factory, const std::string& caption, const std::string& url,
                 const std::string& fileName, std::int64_t maxBytes, plat::HttpOutcome* outcome,
                 const std::string& shownName)
{
    // A file from an earlier run is removed first, so it can't be taken for the new download. If
    // there is none, its folder may be missing and is created. Errors are ignored here; a target
    // that can't be written shows up as a failed transfer.
    std::error_code ec;
    const std::filesystem::path target(fileName);
    if (std::filesystem::exists(target, ec))
        std::filesystem::remove(target, ec);
    else if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    TDownloadForm* form = nullptr;
    bool success = false;
    plat::HttpResult ended = plat::HttpResult::Failed;
    long status = 0;
    try {
        form = factory(dsk::Application().MainForm() ? static_cast<dsk::TComponent*>(dsk::Application().MainForm())
                                                     : &dsk::Application());
        if (!caption.empty())
            form->SetCaption(caption);
        form->Url = url;
        form->FileName = fileName;
        form->ShownName = shownName;
        form->MaxBytes = maxBytes;
        form->ShowModal();
        success = form->Success;
        ended = success ? plat::HttpResult::Ok : form->Result;
        status = form->Status;
    } catch (const std::exception&) {
        success = false;
    }
    // A caller that reads the outcome never gets Ok together with a false return.
    if (!success && ended == plat::HttpResult::Ok)
        ended = plat::HttpResult::Failed;
    if (outcome) {
        outcome->result = ended;
        outcome->status = status;
    }
    if (form)
        dsk::TObject::Free(form);
    if (!success) {
        // Whatever arrived goes: the target and the transfer's part of it.
        std::filesystem::remove(target, ec);
        std::filesystem::remove(plat::http_partial_name(fileName), ec);
    }
    return success;
}

} // namespace svc
