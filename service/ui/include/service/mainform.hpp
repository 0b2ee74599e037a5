#pragma once
// The tool's main window: the menu bar, the product combo box, the services of the chosen
// product in a list view with three view styles (kept in step in the view menu, the list
// view's pop-up menu and the buttons), the status line with the selected service's
// description, the window state kept in HKEY_CURRENT_USER, the command line ("-r<product>",
// "-s") and the refresh on F5 and on every activation.
#include <string>
#include <vector>

#include "desktop/appobj.hpp"
#include "desktop/comctrls.hpp"
#include "desktop/menus.hpp"
#include "desktop/quorbuttons.hpp"
#include "desktop/stdctrls.hpp"
#include "service/serviceinterface.hpp"

namespace svc {

inline constexpr const char* kMainFormKey = "Software\\Quorvani\\Shared\\Service\\MainForm";
inline constexpr const char* kSelectHint = "Selecteer een pictogram om de beschrijving te zien.";
// The general item's web addresses when the registry gives none.
extern const char* const kBuiltInHelpdeskURL;
extern const char* const kBuiltInShopURL;

class TfrmMain : public dsk::TForm {
public:
    // Builds the form (model, controls, window state); `parameters` are the program's.
    TfrmMain(dsk::TComponent* owner, std::vector<std::string> parameters);
    ~TfrmMain() override;
    const char* ClassName() const override { return "TfrmMain"; }
    void BeforeDestroy() override;

    dsk::TPanel* barStatus = nullptr;
    dsk::TPanel* pnlCombo = nullptr;
    dsk::TQuorSpeedButton* btnGrotepictogrammen = nullptr;
    dsk::TQuorSpeedButton* btnLijst = nullptr;
    dsk::TQuorSpeedButton* btnDetails = nullptr;
    TServiceItemComboBox* cboServiceItems = nullptr;
    TServiceItemListView* lstServices = nullptr;
    dsk::TImageList* imgServicesLarge = nullptr;
    dsk::TImageList* imgServicesSmall = nullptr;

    dsk::TMainMenu* mnuMain = nullptr;
    dsk::TMenuItem *mnuBestand = nullptr, *mnuBestandOpenen = nullptr, *mnuBestandVerwijderen = nullptr,
                   *mnuBestandPrinterinstellingen = nullptr, *mnuBestandMailserverinstelling = nullptr,
                   *mnuBestandAfdrukken = nullptr, *mnuBestandAfsluitenServiceprogramma = nullptr;
    dsk::TMenuItem *mnuBeeld = nullptr, *mnuBeeldStatusbalk = nullptr, *mnuBeeldGrotepictogrammen = nullptr,
                   *mnuBeeldLijst = nullptr, *mnuBeeldDetails = nullptr, *mnuBeeldVernieuwen = nullptr;
    dsk::TMenuItem *mnuHelp = nullptr, *mnuHelpHelponderwerpen = nullptr, *mnuHelpQuorvaniopinternet = nullptr,
                   *mnuHelpQuorvaniOnlineHomepage = nullptr, *mnuHelpQuorvaniOnlineHelpdesk = nullptr,
                   *mnuHelpInfo = nullptr;
    // For a selected service: open, delete, print.
    dsk::TPopupMenu* mnuContextSelectie = nullptr;
    dsk::TMenuItem *mnuContextOpenen = nullptr, *mnuContextVerwijderen = nullptr, *mnuContextAfdrukken = nullptr;
    // Without a selection: the three view styles.
    dsk::TPopupMenu* mnuContextGeenselectie = nullptr;
    dsk::TMenuItem *mnuContextGrotepictogrammen = nullptr, *mnuContextLijst = nullptr, *mnuContextDetails = nullptr;

    void FillProductList();
    void CollectProducts(std::vector<TServiceItem*>& list);
    void HandleCommandLine();
    void LoadWindowState();
    void SaveWindowState();
    // Refills the products and selects the one of the same name again.
    void Refresh();
    // Runs the browser service for the item the list shows, then frees it.
    void RunBrowserService(TBrowserService* service);
    // Sets the list view's style and marks it in the view menu, the pop-up menu and the
    // buttons.
    void SetViewStyle(dsk::TViewStyle style);
    void SetStatusBarVisible(bool visible);
    // The file menu's and the selection pop-up's items as the selected service allows.
    void UpdateServiceItems();
    // Asks for the number of copies and prints the selected service (Ctrl+P).
    void PrintSelectedService();
    // The text the status line shows.
    std::string StatusText() const { return barStatus->Caption(); }

protected:
    void DoShow() override;
    void Resized() override;

private:
    void FormHide();
    void SelectionChanged();
    void LayOut();
    void BuildMenus();
    dsk::TAppModel* m_model = nullptr;
    std::vector<std::string> m_parameters;
    bool m_shown = false;
};

} // namespace svc
