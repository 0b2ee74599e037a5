#pragma once
// The online update: a wizard that fetches the update INI, lists the newer versions of the
// installed products and of the tool itself, downloads the marked ones into
// "Updates/<product>/" below the tool's folder and offers them as local update services.
// Every offer carries a SHA-256 digest: an offer without one is not listed (nor one larger
// than a setup may be; the person is told so), and a download whose digest differs is
// deleted and counts as failed. A checked program gets its execute permission and its
// digest in "<file>.sha256" beside it; the two replace an earlier download as one
// (service/updatefolder.hpp), so a failed or cancelled download, or a crash at any moment,
// leaves the earlier one startable. A failed download is told as an error by its cause; a
// cancelled one is not told.
#include <string>
#include <vector>

#include "desktop/quorwizard.hpp"
#include "plat/profile.hpp"
#include "service/model.hpp"

namespace dsk {
class TListView;
class TQuorButton;
} // namespace dsk

namespace svc {

class TServiceItemListView;

// The built-in address of the update INI, used when the store names none.
inline constexpr const char* kBuiltInUpdateIni = "https://update.example.com/service/Update2.ini";

// The groups of a version text as 32-bit numbers: "1.2" gives 1, 2, 0, 0 (at least four
// groups); letters after the last group's digits are dropped; anything else, or a group
// beyond 32 bits, raises EConvertError.
std::vector<std::uint32_t> VersionGroups(const std::string& version);
// True when the offered version is newer than the installed one, group by group.
bool IsNewerVersion(const std::string& offered, const std::string& installed);
// The release date "yyyymmdd" (or "yyyyddmm" when the middle pair is above 12) in the
// short date format; "" for an impossible date; raises for a text that is not numbers.
std::string ReleaseDateText(const std::string& date);

class TUpdateInfo : public dsk::TQuorObject {
public:
    TUpdateInfo(TServiceItem* item, std::string version, std::string date, std::int64_t sizeKB, std::string infoUrl,
                std::string downloadUrl, std::string localFileName, std::string sha256);
    const char* ClassName() const override { return "TUpdateInfo"; }
    // The item it belongs to, by name (the main window may free and refill its items while
    // the wizard runs).
    std::string ItemName;
    bool General;
    std::string Version;
    std::string Date;
    std::int64_t SizeKB;
    std::string InfoUrl;
    std::string DownloadUrl;
    std::string LocalFileName;
    std::string Sha256;
    // The caption of its list item: the product's name, the application title for the
    // general item.
    std::string Caption() const;
};

class TfrmOnlineUpdate : public dsk::TQuorWizardForm {
public:
    explicit TfrmOnlineUpdate(dsk::TComponent* owner);
    ~TfrmOnlineUpdate() override;
    const char* ClassName() const override { return "TfrmOnlineUpdate"; }

    dsk::TPageControl* pgcPages = nullptr;
    dsk::TTabSheet *tabConnection = nullptr, *tabNoUpdates = nullptr, *tabUpdates = nullptr, *tabInstall = nullptr;
    dsk::TLabel *lblURL = nullptr, *lblUrl2 = nullptr;
    dsk::TListView* lstUpdates = nullptr;
    dsk::TQuorButton* btnInfo = nullptr;
    dsk::TPanel* pnlInfo = nullptr;
    TServiceItemListView* lstSetups = nullptr;
    dsk::TQuorButton* btnInstall = nullptr;

    // The products whose sections are read: the main window's current item and its list,
    // held while the wizard uses them (taken afresh from the main window whenever needed;
    // without one, tests give them).
    void UseProducts(TServiceItem* current, const std::vector<TServiceItem*>& items);
    TServiceItem* CurrentItem() const { return m_current.get(); }

    // 1 no updates, 2 updates found, 3 the list did not arrive (FailureMessage() tells why,
    // empty after a cancel), 4 newer versions that cannot be offered (RefusedOffers()).
    int DownloadUpdateIni();
    const std::string& FailureMessage() const { return m_failure; }
    // Why newer versions the list names are not offered, one text each (from ReadUpdates).
    const std::vector<std::string>& RefusedOffers() const { return m_refused; }
    bool ReadUpdates(const std::string& iniPath);
    bool ReadProductUpdates(TServiceItem* item, const plat::ProfileText& ini);
    bool ReadUpdateSection(TServiceItem* item, const plat::ProfileText& ini, const std::string& section);
    void UpdateMarkedInfo();
    bool DownloadMarkedUpdates();
    void SetRunOnce(bool on);
    void SetLinkLabel(dsk::TLabel* label, bool browserExists);
    // The update INI's address: the store's "UpdateIni" of the current language, else the
    // built-in one.
    static std::string UpdateIniAddress();
    // The tool's installed version: its file version, or "1.0.7.0" without one.
    static std::string ToolVersion();

protected:
    void BeforeDestroy() override;

private:
    void FormShow(dsk::TObject* sender);
    void FormEnterPage(dsk::TObject* sender, dsk::TTabSheet* page, dsk::TWizardDirection direction);
    void FormExitPage(dsk::TObject* sender, dsk::TTabSheet* page, dsk::TWizardDirection direction, bool& allow);
    void ClearOffers();
    void DetachLists();
    void TakeMainWindowItems();
    TServiceItem* ItemOf(const TUpdateInfo& offer);
    void AddOffer(TUpdateInfo* offer);
    std::vector<TUpdateInfo*> m_pending;
    std::string m_failure;
    std::vector<std::string> m_refused;
    TServiceItemRef m_current;
    std::vector<TServiceItemRef> m_products;
};

// Registers the forms of the online services by class name: "TfrmOnlineUpdate",
// "TfrmENews" and "TfrmAddressChange".
void RegisterOnlineForms();

} // namespace svc
