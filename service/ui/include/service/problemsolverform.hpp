#pragma once
// The problem solver: the wizard that leads a user with a problem in one of the maker's
// programs through its documentation and the online update, and then makes a help-desk
// report (problem, chosen technical sections, personal data) and hands it to the service
// centre by e-mail, as a saved CASE.ZIP, or printed. It also shows a stored report (only
// its last page) to view, search, print, save or send again. With it: the attachment
// dialog and the dialog that asks for the name of a program not in the product list.
#include <string>
#include <vector>

#include "desktop/comctrls.hpp"
#include "desktop/oacontrols.hpp"
#include "desktop/quorbuttons.hpp"
#include "desktop/quorrichedit2.hpp"
#include "desktop/quorwizard.hpp"
#include "desktop/stdctrls.hpp"
#include "service/discovery.hpp"
#include "service/report.hpp"
#include "service/serviceinterface.hpp"
#include "service/services.hpp"

namespace svc {

// The service centre's address when a product names no valid help-desk address.
inline constexpr const char* kServiceCentreMail = "servicecenter@example.com";

// The ways of handing a report over, in the order of the contact page's options.
enum TContactOption { coEmail, coDiskette, coLetterFax, coTelephone };

class TfrmProblemSolver : public dsk::TQuorWizardForm, public IReportReceiver {
public:
    explicit TfrmProblemSolver(dsk::TComponent* owner);
    const char* ClassName() const override { return "TfrmProblemSolver"; }
    void BeforeDestroy() override;

    // Takes a stored report before the form shows (frees one held before); a report
    // disables every page but the last.
    void SetReport(THelpdeskReport* report) override;
    THelpdeskReport* Report() const { return m_report; }
    TServiceItem* CurrentProduct() const { return m_product.get(); }
    TUser* User() const { return m_user; }
    TContactOption ContactOption() const;
    // The last packing's failure code (0: none).
    int PackingFailure() const { return m_packFailure; }

    dsk::TPageControl* pageProblemSolver = nullptr;
    dsk::TTabSheet *TabIntro = nullptr, *TabDocumentation = nullptr, *TabOnlineupdate = nullptr,
                   *TabContactHelpdesk = nullptr, *TabProblemDescription = nullptr, *TabTechInfo = nullptr,
                   *TabPersonalInfo = nullptr, *tabNotification = nullptr, *TabHelpdeskReport = nullptr;
    // Introduction.
    TServiceItemComboBox* cboServiceItems = nullptr;
    dsk::TOACheckBox* chkIntroInternet = nullptr;
    // Documentation and online update.
    dsk::TQuorButton *btnDocHelp = nullptr, *btnDocReadme = nullptr, *btnDocInternet = nullptr,
                     *btnUpdateOnline = nullptr;
    dsk::TPanel *pnlDocHelp = nullptr, *pnlDocReadme = nullptr, *pnlDocInternet = nullptr, *pnlUpdate = nullptr;
    dsk::TImage *imgDocHelp = nullptr, *imgDocReadme = nullptr, *imgDocInternet = nullptr, *imgUpdate = nullptr;
    dsk::TLabel *lblDocTry = nullptr, *lblUpdate3 = nullptr;
    // Contact.
    dsk::TRadioButton *optContactEmail = nullptr, *optContactMail = nullptr, *optContactFax = nullptr,
                      *optContactTelephone = nullptr;
    // Problem.
    dsk::TLabel* lblProblemGoal = nullptr;
    dsk::TOAEdit *txtProblemGoal = nullptr, *txtProblemErrorMessage = nullptr;
    dsk::TOAMemo *memoProblemDescription = nullptr, *memoProblemActions = nullptr;
    // Technical information.
    dsk::TListView* lstTechInfos = nullptr;
    dsk::TImageList* lstImgTech = nullptr;
    // Personal data.
    dsk::TOALabel *lblUserInitials = nullptr, *lblUserPrefix = nullptr, *lblUserLastName = nullptr,
                  *lblUserCompany = nullptr, *lblUserStreet = nullptr, *lblUserHouseNumber = nullptr,
                  *lblUserZipCode = nullptr, *lblUserCity = nullptr, *lblUserCountry = nullptr, *lblUserEmail = nullptr,
                  *lblUserPhone = nullptr, *lblUserFax = nullptr;
    dsk::TOAEdit *txtUserInitials = nullptr, *txtUserPrefix = nullptr, *txtUserLastName = nullptr,
                 *txtUserCompany = nullptr, *txtUserStreet = nullptr, *txtUserHouseNumber = nullptr,
                 *txtUserZipCode = nullptr, *txtUserCity = nullptr, *txtUserEmail = nullptr, *txtUserPhone = nullptr,
                 *txtUserFax = nullptr;
    dsk::TOAComboBox* cboUserCountry = nullptr;
    dsk::TOATimeSpinEdit *txtUserTimeFrom = nullptr, *txtUserTimeUntil = nullptr;
    dsk::TOACheckBox* chkUserCallBeforeFax = nullptr;
    // Notification.
    dsk::TPanel* pnlTelephone = nullptr;
    // Report.
    dsk::TQuorSpeedButton *btnSearch = nullptr, *btnEMail = nullptr, *btnMail = nullptr, *btnPrint = nullptr,
                          *btnOpenAppendix = nullptr;
    dsk::TComboBox* cboSearch = nullptr;
    dsk::TQuorRichEdit2* memoReportView = nullptr;
    dsk::TLabel *lblReport1 = nullptr, *lblReport2 = nullptr, *Label3 = nullptr;
    dsk::TSaveDialog* dlgSave = nullptr;

    // The handlers, as a person reaches them.
    void FormShow(dsk::TObject* sender);
    void FormClose(dsk::TObject* sender, dsk::TCloseAction& action);
    void FormCancelClick(dsk::TObject* sender);
    void FormEnterPage(dsk::TObject* sender, dsk::TTabSheet* page, dsk::TWizardDirection direction);
    void FormExitPage(dsk::TObject* sender, dsk::TTabSheet* page, dsk::TWizardDirection direction, bool& allow);
    void cboServiceItemsChange(dsk::TObject* sender);
    void btnServiceClick(dsk::TObject* sender);
    void btnOpenAppendixClick(dsk::TObject* sender);
    void btnSearchClick(dsk::TObject* sender);
    void cboSearchChange(dsk::TObject* sender);
    void btnPrintClick(dsk::TObject* sender);
    void btnMailClick(dsk::TObject* sender);
    void btnEMailClick(dsk::TObject* sender);
    void txtUserFaxChange(dsk::TObject* sender);
    // True when the personal data may be used (required fields, the e-mail address).
    bool ValidateControls();

    // The steps the handlers share (public for tests of what a person sees).
    bool PackReport(const std::string& archive);
    bool SendByMail();
    bool SaveToFile();
    bool PrintReport();
    void ShowPreview();
    // "Reports\<product>\ReportNN" below the program folder, made; the relative path.
    std::string CreateReportFolder();

protected:
    void KeyDown(int& key, unsigned shift) override;

private:
    void BuildPages();
    void BindUser();
    void FillTechInfoList();
    void PresetTechInfos();
    void UpdateDocumentationPage();
    void PaintPointers();
    void EnsureReport();
    void BuildReport();
    void SaveReport();
    void CopyControlsToReport();
    void CopyReportToControls();
    void FillSearchList();
    void ShowStoredReport();
    void UpdateAttachmentButton();
    void EnableAllPagesButLast();

    THelpdeskReport* m_report = nullptr;
    TUser* m_user = nullptr;
    TServiceItemRef m_product;
    TServiceCollectorRef m_collector;
    std::vector<TServiceRef> m_services;
    TServiceRef m_btnServices[4]; // readme, help, online help desk, online update
    bool m_techVisited = false, m_personalVisited = false;
    bool m_searchChanged = false;
    int m_packFailure = 0;
    bool m_mailed = false, m_saved = false, m_printed = false;
    bool m_shown = false;
};

// The report's attachments edited in the dialog; returns its modal result. On OK the list
// holds the full paths of the dialog's items in order.
int EditAttachments(dsk::TComponent* owner, std::vector<std::string>& attachments);

class TfrmHelpdeskFiles : public dsk::TQuorForm {
public:
    explicit TfrmHelpdeskFiles(dsk::TComponent* owner);
    const char* ClassName() const override { return "TfrmHelpdeskFiles"; }

    dsk::TLabel* lblFiles = nullptr;
    dsk::TListView* lstFiles = nullptr;
    dsk::TQuorButton *btnListAdd = nullptr, *btnListDelete = nullptr, *btnOK = nullptr, *btnCancel = nullptr,
                     *btnHelp = nullptr;
    dsk::TOpenDialog* dlgOpenAppendix = nullptr;

    // One item per file: its name, "%d kB", and its full path (kept beside the item).
    void AddFile(const std::string& path);
    std::vector<std::string> Paths() const { return m_paths; }
    void btnListAddClick(dsk::TObject* sender);
    void btnListDeleteClick(dsk::TObject* sender);
    void lstFilesClick(dsk::TObject* sender);

protected:
    void DoShow() override;

private:
    std::vector<std::string> m_paths;
};

class TfrmUnknownApp : public dsk::TQuorForm {
public:
    explicit TfrmUnknownApp(dsk::TComponent* owner);
    const char* ClassName() const override { return "TfrmUnknownApp"; }
    dsk::TEdit* txtAppName = nullptr;
    dsk::TImage* imgArrow = nullptr;
    dsk::TQuorButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    void txtAppNameChange(dsk::TObject* sender);
};

// Asks for the name of a program that is not listed: a new product of that name, or null.
TAddedApplication* AskUnknownApplication();

// Registers the problem solver's form class, which the problem-solver and report services
// open by name.
void RegisterProblemSolverForm();

} // namespace svc
