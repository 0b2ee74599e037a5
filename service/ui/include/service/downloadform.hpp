#pragma once
// The download dialogs: `TDownloadForm` fetches one web address into a file while it is on
// screen (the transfer starts once it shows, runs on the UI thread with the dialog's events
// flowing, and closes the dialog with OK on success and Cancel on failure);
// `TfrmOnlineUpdateDownload` shows the file and a progress bar and can be cancelled;
// `TfrmEnewsDownload` shows a short text under the hourglass. `RunDownload` runs one.
#include <cstdint>
#include <functional>
#include <string>

#include "desktop/quorprogress.hpp"
#include "desktop/quorwizard.hpp"
#include "plat/http.hpp"

namespace dsk {
class TQuorButton;
} // namespace dsk

namespace svc {

// The most a download may bring, by kind: a text the tool reads whole (the update INI, the
// e-news reply) and a setup program it keeps on disk. A longer body is refused and counts
// as a failed download.
inline constexpr std::int64_t kMaxTextDownload = 4 << 20;                // 4 MiB
inline constexpr std::int64_t kMaxSetupDownload = std::int64_t{2} << 30; // 2 GiB

class TDownloadForm : public dsk::TQuorForm {
public:
    explicit TDownloadForm(dsk::TComponent* owner);
    const char* ClassName() const override { return "TDownloadForm"; }

    std::string Url;
    std::string FileName;
    // The file the person is shown (FileName when empty): where the download is kept.
    std::string ShownName;
    // The most bytes the body may have (0: no limit).
    std::int64_t MaxBytes = 0;
    bool Success = false;
    // How the last transfer ended, and the last HTTP status it received (0 for none).
    plat::HttpResult Result = plat::HttpResult::Failed;
    long Status = 0;

    // Stops a running transfer; the dialog then closes with Cancel.
    void Abort();
    bool Aborted() const { return m_abort; }
    // The header the requests send: "Quorvani Service " and the tool's file version.
    static std::string UserAgent();

protected:
    void DoShow() override;
    virtual void StartDownload();
    virtual void HttpPacketReceived(std::int64_t received, std::int64_t total);
    void HttpSuccess();
    void HttpFailure();

private:
    bool m_abort = false;
};

class TfrmOnlineUpdateDownload : public TDownloadForm {
public:
    explicit TfrmOnlineUpdateDownload(dsk::TComponent* owner);
    const char* ClassName() const override { return "TfrmOnlineUpdateDownload"; }
    dsk::TLabel* lblDownload = nullptr;
    dsk::TLabel* lblFilename = nullptr;
    dsk::TQuorProgressBar* barProgress = nullptr;
    dsk::TQuorButton* btnCancel = nullptr;

protected:
    void DoShow() override;
    void HttpPacketReceived(std::int64_t received, std::int64_t total) override;
};

class TfrmEnewsDownload : public TDownloadForm {
public:
    explicit TfrmEnewsDownload(dsk::TComponent* owner);
    const char* ClassName() const override { return "TfrmEnewsDownload"; }
    dsk::TLabel* lblText = nullptr;

protected:
    void DoShow() override;
    void StartDownload() override;
};

using TDownloadFormFactory = TDownloadForm* (*)(dsk::TComponent* owner);
template <class T>
TDownloadForm* MakeDownloadForm(dsk::TComponent* owner)
{
    return new T(owner);
}

// Deletes an existing target (or makes its folder), runs the dialog modally with the
// caption (none keeps the dialog's own) and returns whether the file arrived whole and
// within `maxBytes`; `outcome`, when given, gets how the transfer ended and its last HTTP
// status. A failure leaves neither the target nor a part of it. The dialog shows
// `shownName` (the target when empty) as the file downloaded.
bool RunDownload(TDownloadFormFactory factory, const std::string& caption, const std::string& url,
                 const std::string& fileName, std::int64_t maxBytes, plat::HttpOutcome* outcome = nullptr,
                 const std::string& shownName = "");

// A path shortened with "..." in the middle (whole folder names taken out after the first
// one) so that it fits `width` pixels of the label's font.
std::string MinimizePath(const std::string& path, const dsk::TLabel& label, int width);

// Tests: called on every pass of a running transfer with the dialog.
void SetDownloadIdleHook(std::function<void(TDownloadForm*)> hook);
// Tests: may change a transfer's options before it starts (a loopback server's certificate).
void SetDownloadOptionsHook(std::function<void(plat::HttpGetOptions&)> hook);

} // namespace svc
