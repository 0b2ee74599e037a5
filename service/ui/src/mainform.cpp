/*
 * Builds and runs the main window: a box with products on top, the services of the chosen product
 * below it, and a status bar. On the first show the products are collected from the registry and
 * put in the box, which is linked to the list view; the service selected there decides the status
 * text, the context menu and which commands are enabled. Activating the window or the application
 * collects the products again and looks up the former choice by name. The window state is read at
 * the end of construction and written on hiding. On destruction the products have to go before the
 * model.
 */
#include "service/mainform.hpp"

#include <algorithm>
#include <cmath>

#include "desktop/bitmap.hpp"
#include "desktop/richedit.hpp"
#include "plat/registry.hpp"
#include "plat/spawn.hpp"
#include "service/aboutform.hpp"
#include "service/apphelp.hpp"
#include "service/browser.hpp"
#include "service/discovery.hpp"
#include "service/mailserverform.hpp"
#include "service/printing.hpp"
#include "service/problemsolverform.hpp"
#include "service/report.hpp"
#include "service/serviceimages.hpp"
#include "service/shared.hpp"

namespace svc {

// CollectProducts gives these two addresses to the general item when the registry has no value of
// its own or cannot be read.
const char* const kBuiltInHelpdeskURL = "https://service.quorvani.example/helpdesk/";
const char* const kBuiltInShopURL = "https://shop.quorvani.example/";

namespace {

// The view buttons are 24 high and start at 3, which leaves 3 pixels below them in this strip.
// LayOut starts the list where the strip ends.
constexpr int kComboHeight = 30;
constexpr int kStatusHeight = 19;

// A view button's glyph: four squares (large icons), rows of small squares (list), rows
// with a column line (details).
dsk::TBitmap ViewGlyph(dsk::TViewStyle style)
{
    dsk::TBitmap b(16, 16);
    plat::Canvas c = b.Canvas();
    // The grey fill is also the transparent colour set at the end, so only the dark shapes remain
    // visible on a button.
    c.BrushColor = 0xC0C0C0;
    c.FillRect({0, 0, 16, 16});
    c.BrushColor = 0x800000;
    if (style == dsk::vsIcon) {
        // Corners at 1 and 9 with sides of 6 give four squares, from 1 to 7 and from 9 to 15, with
        // 2 pixels between them.
        for (int y : {1, 9})
            for (int x : {1, 9})
                c.FillRect({x, y, x + 6, y + 6});
    } else {
        // Rows start at 2, 6, 10 and 14. For the details view the line from 6 to 15 is split into
        // 6 to 9 and 11 to 15, and the gap suggests two columns.
        for (int y = 2; y < 15; y += 4) {
            c.FillRect({1, y, 4, y + 3});
            c.FillRect({6, y + 1, style == dsk::vsReport ? 9 : 15, y + 2});
            if (style == dsk::vsReport)
                c.FillRect({11, y + 1, 15, y + 2});
        }
    }
    b.SetTransparentColor(0xC0C0C0);
    b.SetTransparent(true);
    return b;
}

} // namespace

TfrmMain::TfrmMain(dsk::TComponent* owner, std::vector<std::string> parameters)
    : dsk::TForm(owner), m_parameters(std::move(parameters))
{
    BeginLoading();
    SetName("frmMain");
    SetCaption("Quorvani Service");
    SetBounds(200, 120, 520, 360);
    // The menus come first because the list view below takes mnuContextGeenselectie as its first
    // context menu. Their handlers refer to controls that do not exist yet, which is fine as long
    // as none of them runs during construction.
    BuildMenus();

    pnlCombo = new dsk::TPanel(this);
    pnlCombo->SetParent(this);
    pnlCombo->SetName("pnlCombo");
    pnlCombo->SetCaption("");
    pnlCombo->BevelOuter = dsk::bvNone;
    struct {
        dsk::TQuorSpeedButton** button;
        const char* name;
        const char* hint;
        dsk::TViewStyle style;
    } views[] = {{&btnGrotepictogrammen, "btnGrotepictogrammen", "Grote pictogrammen", dsk::vsIcon},
                 {&btnLijst, "btnLijst", "Lijst", dsk::vsList},
                 {&btnDetails, "btnDetails", "Details", dsk::vsReport}};
    // The buttons land at 4, 29 and 54, after which left is 79 and the product box starts at 87.
    int left = 4;
    for (const auto& v : views) {
        auto* b = new dsk::TQuorSpeedButton(this);
        b->SetParent(pnlCombo);
        b->SetName(v.name);
        b->SetBounds(left, 3, 24, 24);
        b->SetGroupIndex(1);
        b->SetHint(v.hint);
        b->SetGlyph(ViewGlyph(v.style));
        // A copy for the handler to capture: v refers to a table that is gone once the constructor
        // returns.
        const dsk::TViewStyle style = v.style;
        b->OnClick = [this, style](dsk::TObject*) { SetViewStyle(style); };
        *v.button = b;
        left += 25;
    }
    // Large icons are the starting view, to match the marks that BuildMenus sets; LoadWindowState
    // may choose another one.
    btnGrotepictogrammen->SetDown(true);
    cboServiceItems = new TServiceItemComboBox(this);
    cboServiceItems->SetParent(pnlCombo);
    cboServiceItems->SetName("cboServiceItems");
    cboServiceItems->SetBounds(left + 8, 4, 260, 21);

    imgServicesLarge = new dsk::TImageList(this, 32, 32);
    imgServicesSmall = new dsk::TImageList(this, 16, 16);
    // Both lists are filled in the same order, so one picture number finds the large and the small
    // version. Skipping a picture in one of them would shift the numbers that follow.
    for (int i = 0; i < kServicePictureCount; ++i) {
        const dsk::TBitmap large = ServicePicture(static_cast<std::uint8_t>(i), true);
        const dsk::TBitmap small = ServicePicture(static_cast<std::uint8_t>(i), false);
        imgServicesLarge->Add(large.Pixels(), large.TransparentColor());
        imgServicesSmall->Add(small.Pixels(), small.TransparentColor());
    }
    lstServices = new TServiceItemListView(this);
    lstServices->SetParent(this);
    lstServices->SetName("lstServices");
    lstServices->AddColumn("Naam", 135);
    lstServices->AddColumn("Omschrijving", 365);
    lstServices->SetLargeImages(imgServicesLarge);
    lstServices->SetSmallImages(imgServicesSmall);
    lstServices->OnSelectItem = [this](dsk::TObject*) { SelectionChanged(); };
    // Nothing is selected yet; SelectionChanged swaps the menu once a service is.
    lstServices->PopupMenu = mnuContextGeenselectie;

    barStatus = new dsk::TPanel(this);
    barStatus->SetParent(this);
    barStatus->SetName("barStatus");
    barStatus->BevelOuter = dsk::bvNone;
    barStatus->Alignment = dsk::taLeftJustify;
    barStatus->SetCaption("");
    EndLoading();

    // FormCreate: the model, the refresh on activation, the window state.
    m_model = new dsk::TAppModel("Quor-Service");
    // The descriptions are registered here, ahead of the first product fill, which waits for
    // DoShow.
    m_model->AddObjDescTypes(
        {&TServiceItemDesc::StaticClass(), &THelpdeskReportDesc::StaticClass(), &TUserDesc::StaticClass()});
    InstallReportPrinter(); // stored reports print through the rich edit
    RegisterProblemSolverForm();
    // Both handlers capture this form. The application object is not part of the form, so
    // BeforeDestroy has to take its handler away again.
    dsk::Application().OnActivate = [this](dsk::TObject*) { Refresh(); };
    OnActivate = [this](dsk::TObject*) { Refresh(); };
    OnHide = [this](dsk::TObject*) { FormHide(); };
    // LoadWindowState comes last: it uses the bounds of the product box, and through
    // SetStatusBarVisible and SetViewStyle also the list, the buttons and the menu items.
    LayOut();
    LoadWindowState();
    Created();
}

TfrmMain::~TfrmMain() = default;

// Creates the menu bar and the two context menus. Whether a command is enabled is worked out when
// its menu opens, not when the selection changes. The context items borrow the handlers of the
// menu bar, so the menu bar has to be built first.
void TfrmMain::BuildMenus()
{
    // Returns the new item so that the caller can keep it in a field or use it as the parent of a
    // submenu. Separators are items with the caption "-" and no handler.
    auto add = [this](dsk::TMenuItem* parent, const char* name, const char* caption, dsk::TNotify onClick,
                      dsk::TShortCut shortCut = {}) {
        auto* item = new dsk::TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        item->SetShortCut(shortCut);
        item->OnClick = std::move(onClick);
        parent->Add(item);
        return item;
    };
    // The three view items of a menu share group 1, so that marking one can clear the other two.
    auto radio = [](dsk::TMenuItem* item) {
        item->SetRadioItem(true);
        item->GroupIndex = 1;
        return item;
    };
    mnuMain = new dsk::TMainMenu(this);
    mnuMain->SetName("mnuMain");
    dsk::TMenuItem* root = mnuMain->Items();

    // Opening this menu is what brings its items up to date with the selected service.
    mnuBestand = add(root, "mnuBestand", "&Bestand", [this](dsk::TObject*) { UpdateServiceItems(); });
    mnuBestandOpenen = add(mnuBestand, "mnuBestandOpenen", "&Openen",
                           [this](dsk::TObject*) { lstServices->ExecuteSelected(); }, {dsk::VK_RETURN, 0});
    mnuBestandVerwijderen = add(mnuBestand, "mnuBestandVerwijderen", "&Verwijderen",
                                [this](dsk::TObject*) { lstServices->DeleteSelected(); }, {dsk::VK_DELETE, 0});
    add(mnuBestand, "mnuBestandN1", "-", nullptr);
    mnuBestandPrinterinstellingen = add(mnuBestand, "mnuBestandPrinterinstellingen", "&Printerinstellingen",
                                        [](dsk::TObject*) { dsk::ExecutePrinterSetupDialog(); });
    mnuBestandMailserverinstelling = add(mnuBestand, "mnuBestandMailserverinstelling", "&Mailserver-instelling",
                                         [](dsk::TObject*) { ShowMailserverSettings(); });
    mnuBestandAfdrukken = add(mnuBestand, "mnuBestandAfdrukken", "Afdruk&ken...",
                              [this](dsk::TObject*) { PrintSelectedService(); }, {'P', dsk::ssCtrl});
    add(mnuBestand, "mnuBestandN2", "-", nullptr);
    // The function keys are numbered in sequence, so VK_F1 + 3 is F4 and the shortcut is Alt+F4.
    // In the same way VK_F1 + 4 is F5 for Vernieuwen.
    mnuBestandAfsluitenServiceprogramma =
        add(mnuBestand, "mnuBestandAfsluitenServiceprogramma", "&Afsluiten Quorvani Service",
            [this](dsk::TObject*) { Close(); }, {dsk::VK_F1 + 3, dsk::ssAlt});

    mnuBeeld = add(root, "mnuBeeld", "Beel&d", nullptr);
    // Works from the current visibility of the bar, not from the check mark; SetStatusBarVisible
    // sets the mark afterwards.
    mnuBeeldStatusbalk = add(mnuBeeld, "mnuBeeldStatusbalk", "&Statusbalk",
                             [this](dsk::TObject*) { SetStatusBarVisible(!barStatus->Visible()); });
    mnuBeeldStatusbalk->SetChecked(true);
    add(mnuBeeld, "mnuBeeldN1", "-", nullptr);
    mnuBeeldGrotepictogrammen = radio(add(mnuBeeld, "mnuBeeldGrotepictogrammen", "&Grote pictogrammen",
                                          [this](dsk::TObject*) { SetViewStyle(dsk::vsIcon); }));
    mnuBeeldLijst =
        radio(add(mnuBeeld, "mnuBeeldLijst", "&Lijst", [this](dsk::TObject*) { SetViewStyle(dsk::vsList); }));
    mnuBeeldDetails =
        radio(add(mnuBeeld, "mnuBeeldDetails", "&Details", [this](dsk::TObject*) { SetViewStyle(dsk::vsReport); }));
    mnuBeeldGrotepictogrammen->SetChecked(true);
    add(mnuBeeld, "mnuBeeldN2", "-", nullptr);
    mnuBeeldVernieuwen =
        add(mnuBeeld, "mnuBeeldVernieuwen", "&Vernieuwen", [this](dsk::TObject*) { Refresh(); }, {dsk::VK_F1 + 4, 0});

    // Whether a browser is available is asked again at each opening of the menu, so the Internet
    // submenu follows a change while the program runs.
    mnuHelp = add(root, "mnuHelp", "&Help",
                  [this](dsk::TObject*) { mnuHelpQuorvaniopinternet->SetEnabled(IsBrowserAvailable()); });
    mnuHelpHelponderwerpen = add(mnuHelp, "mnuHelpHelponderwerpen", "&Help-onderwerpen", [](dsk::TObject*) {
        // The help file as a document: the desktop's opener picks its viewer.
        plat::open_url(dsk::Application().HelpFile);
    });
    mnuHelpQuorvaniopinternet = add(mnuHelp, "mnuHelpQuorvaniopinternet", "&Quorvani op Internet", nullptr);
    // The new service is handed over to RunBrowserService, which puts it in a reference at once;
    // nothing here frees it.
    mnuHelpQuorvaniOnlineHomepage = add(mnuHelpQuorvaniopinternet, "mnuHelpQuorvaniOnlineHomepage", "Quorvani &Online",
                                        [this](dsk::TObject*) { RunBrowserService(new TQuorvaniOnlineService()); });
    mnuHelpQuorvaniOnlineHelpdesk =
        add(mnuHelpQuorvaniopinternet, "mnuHelpQuorvaniOnlineHelpdesk", "Online &Service Center",
            [this](dsk::TObject*) { RunBrowserService(new TOnlineHelpdeskService(GeneralServiceItem())); });
    add(mnuHelp, "mnuHelpN1", "-", nullptr);
    mnuHelpInfo = add(mnuHelp, "mnuHelpInfo", "&Info", [](dsk::TObject*) { ShowAbout(); });
    SetMenu(mnuMain);

    mnuContextSelectie = new dsk::TPopupMenu(this);
    mnuContextSelectie->SetName("mnuContextSelectie");
    mnuContextSelectie->OnPopup = [this](dsk::TObject*) { UpdateServiceItems(); };
    dsk::TMenuItem* sel = mnuContextSelectie->Items();
    // The handler is copied at this point. Giving the menu bar item another handler later would
    // not change the context item.
    mnuContextOpenen = add(sel, "mnuContextOpenen", "&Openen", mnuBestandOpenen->OnClick);
    mnuContextVerwijderen = add(sel, "mnuContextVerwijderen", "&Verwijderen", mnuBestandVerwijderen->OnClick);
    add(sel, "mnuContextN1", "-", nullptr);
    mnuContextAfdrukken = add(sel, "mnuContextAfdrukken", "Afdruk&ken...", mnuBestandAfdrukken->OnClick);

    mnuContextGeenselectie = new dsk::TPopupMenu(this);
    mnuContextGeenselectie->SetName("mnuContextGeenselectie");
    dsk::TMenuItem* none = mnuContextGeenselectie->Items();
    mnuContextGrotepictogrammen =
        radio(add(none, "mnuContextGrotepictogrammen", "&Grote pictogrammen", mnuBeeldGrotepictogrammen->OnClick));
    mnuContextLijst = radio(add(none, "mnuContextLijst", "&Lijst", mnuBeeldLijst->OnClick));
    mnuContextDetails = radio(add(none, "mnuContextDetails", "&Details", mnuBeeldDetails->OnClick));
    mnuContextGrotepictogrammen->SetChecked(true);
}

// Sets each command in the menu bar and the context menu alike. Without a selected service they
// are all disabled; the null test comes first in each condition, so CanDelete and CanPrint are
// called only on an existing service.
void TfrmMain::UpdateServiceItems()
{
    IService* s = lstServices->GetSelectedService();
    for (dsk::TMenuItem* item : {mnuBestandOpenen, mnuContextOpenen})
        item->SetEnabled(s != nullptr);
    for (dsk::TMenuItem* item : {mnuBestandVerwijderen, mnuContextVerwijderen})
        item->SetEnabled(s && s->CanDelete());
    for (dsk::TMenuItem* item : {mnuBestandAfdrukken, mnuContextAfdrukken})
        item->SetEnabled(s && s->CanPrint());
}

void TfrmMain::BeforeDestroy()
{
    // The handlers go first, so that an activation during the teardown cannot start a Refresh on a
    // window that is half gone.
    dsk::Application().OnActivate = nullptr;
    OnActivate = nullptr;
    dsk::TForm::BeforeDestroy();
    // What was made under the model goes before it: a model object freed after its
    // description could not free its properties.
    lstServices->ReleaseServiceItem();
    // The list view has let go of its product by now, so it does not keep showing one that is
    // freed here.
    cboServiceItems->FreeItems();
    FreeGeneralServiceItem();
    if (m_model) {
        dsk::TObject::Free(m_model);
        m_model = nullptr;
    }
}

// The list gets what the strip and the status bar leave over. With a client area of 500 by 330 it
// starts at 30 and is 281 high, and the bar starts at 311. A hidden bar counts as 0. Below a
// height of 49 the remainder would be negative, hence the lower limit of 0.
void TfrmMain::LayOut()
{
    const int w = ClientWidth(), h = ClientHeight();
    const int status = barStatus->Visible() ? kStatusHeight : 0;
    pnlCombo->SetBounds(0, 0, w, kComboHeight);
    lstServices->SetBounds(0, kComboHeight, w, std::max(0, h - kComboHeight - status));
    barStatus->SetBounds(0, h - status, w, status);
}

void TfrmMain::Resized()
{
    dsk::TForm::Resized();
    LayOut();
}

// The first show does the work that needs a complete window; later shows go straight to the base
// class. The flag is set before that work, so a show that happens during it does not start it
// again.
void TfrmMain::DoShow()
{
    if (!m_shown) {
        m_shown = true;
        const std::string program = ProgramFolder() + "/service.HLP";
        dsk::Application().HelpFile = program;
        HelpContext = HelpContextOf("hw_Welcome");
        cboServiceItems->HelpContext = HelpContextOf("hw_StatusBarToolBar");
        lstServices->HelpContext = HelpContextOf("hw_Icons");
        mnuBestand->HelpContext = HelpContextOf("hw_MnuFile");
        mnuBeeld->HelpContext = HelpContextOf("hw_MnuView");
        mnuHelp->HelpContext = HelpContextOf("hw_MnuHelp");
        lstServices->SetCollector(TServiceCollectorRef(new TServiceCollector()));
        // The collector and the link between box and list are in place before the fill, because
        // FillProductList ends by choosing a current product and the list has to be able to
        // follow.
        cboServiceItems->SetListView(lstServices);
        FillProductList();
        lstServices->RebuildOnProvided = true;
        // This runs after the fill, since it searches the items of the box and starts a service
        // from the list. The test also guards HandleCommandLine, which takes the first parameter
        // without checking.
        if (!m_parameters.empty())
            HandleCommandLine();
        barStatus->SetCaption(kSelectHint);
    }
    dsk::TForm::DoShow();
}

void TfrmMain::FormHide()
{
    SaveWindowState();
}

// Appends the registered products and then the general item, so that one comes last. The general
// item is the shared object from GeneralServiceItem, and its two addresses are set again on each
// call.
void TfrmMain::CollectProducts(std::vector<TServiceItem*>& list)
{
    dsk::TObjectList installed(true); // referenced only: the items become the caller's
    CollectRegisteredProducts(installed);
    for (int i = 0; i < installed.GetCount(); ++i)
        list.push_back(static_cast<TServiceItem*>(installed.Get(i)));
    TGeneralServiceItem* general = GeneralServiceItem();
    // A registry that cannot be read must not cost the user the product list, so an exception ends
    // in the built-in addresses. Both are reset then, even if one had already been read.
    try {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        std::string helpdesk = kBuiltInHelpdeskURL, shop = kBuiltInShopURL;
        // The addresses are kept per language: with CurrentLanguage "NL" the second key is
        // Software\Quorvani\Shared\NL. The key is closed first, as the second path starts from the
        // root again.
        if (reg.OpenKey("Software\\Quorvani\\Shared", false)) {
            const std::string language = reg.ReadString("CurrentLanguage");
            reg.CloseKey();
            if (reg.OpenKey("Software\\Quorvani\\Shared\\" + language, false)) {
                // Each address is looked up on its own, so a missing value keeps its built-in
                // default while the other may come from the registry.
                if (reg.ValueExists("URLHelpdesk"))
                    helpdesk = reg.ReadString("URLHelpdesk");
                if (reg.ValueExists("URLSHOP"))
                    shop = reg.ReadString("URLSHOP");
            }
        }
        general->HelpdeskURL->SetAsString(helpdesk);
        general->ShopURL->SetAsString(shop);
    } catch (...) {
        general->HelpdeskURL->SetAsString(kBuiltInHelpdeskURL);
        general->ShopURL->SetAsString(kBuiltInShopURL);
    }
    list.push_back(general);
}

// Fills the box with newly collected products and makes the general item current. Products from an
// earlier fill are not freed here, because the list view may still show one of them; Refresh does
// that once another has been chosen.
void TfrmMain::FillProductList()
{
    cboServiceItems->Clear();
    std::vector<TServiceItem*> products;
    CollectProducts(products);
    for (TServiceItem* p : products)
        if (!cboServiceItems->AddServiceItem(p))
            dsk::TObject::Free(p); // not listed: still ours
    cboServiceItems->SetCurrentServiceItem(GeneralServiceItem());
}

// Collects the products again and restores the choice. Without a current item it returns at once,
// and the box is not refilled either.
void TfrmMain::Refresh()
{
    TServiceItem* current = cboServiceItems->GetCurrentServiceItem();
    if (!current)
        return;
    // The name is copied before the refill. The registered products are collected anew, so the old
    // pointer cannot be used to find the same product in the new fill.
    const std::string name = current->Name->FToString();
    FillProductList();
    // If the product is no longer installed nothing matches, and the general item that
    // FillProductList chose stays current.
    for (int i = 0; i < cboServiceItems->ItemCount(); ++i) {
        auto* item = static_cast<TServiceItem*>(cboServiceItems->ItemObject(i));
        if (item->Name->FToString() == name) {
            cboServiceItems->SetCurrentServiceItem(item);
            break;
        }
    }
    // The list view shows an item of the new fill now: the earlier fill's products go.
    cboServiceItems->FreeUnlisted();
}

// Expects at least one parameter. They are joined with spaces, because a product name can itself
// contain spaces and so arrive in pieces: "-rQuor" and "Tekst" become "-rQuor Tekst ", and without
// the first two characters the text starts with the name "Quor Tekst".
void TfrmMain::HandleCommandLine()
{
    std::string text;
    for (const std::string& p : m_parameters)
        text += p + " ";
    TServiceItem* product = nullptr;
    if (text.rfind("-r", 0) == 0) {
        text.erase(0, 2);
        for (int i = 0; i < cboServiceItems->ItemCount(); ++i) {
            auto* item = static_cast<TServiceItem*>(cboServiceItems->ItemObject(i));
            // The box also holds the general item, which is not a product that can be named here.
            if (!item->InheritsFrom(TQuorApplication::StaticClass()))
                continue;
            const std::string name = item->Name->FToString();
            // Only the start of the text is compared, so the space added at the end does not
            // matter. The first product in box order whose name fits is taken.
            if (text.rfind(name, 0) == 0) {
                text.erase(0, name.size());
                product = item;
                cboServiceItems->SetCurrentServiceItem(item);
                break;
            }
        }
    }
    // The count is tested first because an empty list has no item 0 to run.
    if (m_parameters.front() == "-s" && lstServices->ItemCount() > 0) {
        // The service's windows may refill the products while it runs.
        const TServiceRef service(static_cast<IService*>(lstServices->ItemData(0)));
        const TServiceItemRef held(product);
        service->Execute(held.get());
    }
}

// Buttons, menus and the stored state all change the view through here, which keeps the list, the
// pressed button and the marks in both menus the same. Setting the style on the list directly
// would leave the others behind.
void TfrmMain::SetViewStyle(dsk::TViewStyle style)
{
    lstServices->SetViewStyle(style);
    btnGrotepictogrammen->SetDown(style == dsk::vsIcon);
    btnLijst->SetDown(style == dsk::vsList);
    btnDetails->SetDown(style == dsk::vsReport);
    for (dsk::TQuorSpeedButton* b : {btnGrotepictogrammen, btnLijst, btnDetails})
        b->Repaint();
    const struct {
        dsk::TMenuItem *view, *context;
        dsk::TViewStyle style;
    } marks[] = {{mnuBeeldGrotepictogrammen, mnuContextGrotepictogrammen, dsk::vsIcon},
                 {mnuBeeldLijst, mnuContextLijst, dsk::vsList},
                 {mnuBeeldDetails, mnuContextDetails, dsk::vsReport}};
    // Only the matching pair is marked; clearing the former mark is left to the radio groups made
    // in BuildMenus.
    for (const auto& m : marks)
        if (m.style == style) {
            m.view->SetChecked(true);
            m.context->SetChecked(true);
        }
}

// The layout has to be redone because the height of the list depends on whether the bar is
// visible.
void TfrmMain::SetStatusBarVisible(bool visible)
{
    barStatus->SetVisible(visible);
    mnuBeeldStatusbalk->SetChecked(visible);
    LayOut();
}

// Restores what SaveWindowState wrote. Without a key that can be opened, the window keeps its size
// and is centred: 520 wide on a screen of 1024 gives a left of 252.
void TfrmMain::LoadWindowState()
{
    plat::reg::Registry reg(plat::reg::Root::CurrentUser);
    bool opened = false;
    try {
        opened = reg.OpenKey(kMainFormKey, false);
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        SetBounds((dsk::Screen().Width() - Width()) / 2, (dsk::Screen().Height() - Height()) / 2, Width(), Height());
        return;
    }
    try {
        if (reg.ReadBool("Maximized")) {
            SetMaximized(true);
        } else {
            // Position and size are stored as fractions of the screen, so they scale with it: a
            // left of 250 on a screen 1000 wide is kept as 0.25 and becomes 400 on one of 1600.
            const double sw = dsk::Screen().Width(), sh = dsk::Screen().Height();
            const double l = reg.ReadFloat("Left"), t = reg.ReadFloat("Top");
            const double w = reg.ReadFloat("Width"), h = reg.ReadFloat("Height");
            // The window keeps to its part of the screen, but (on a desktop smaller than the
            // one it was left on) not narrower than its product box needs.
            const int boxRight = cboServiceItems->Left() + cboServiceItems->Width() + 4;
            // The box ends at 87 + 260, so boxRight is 351. A stored width of 0.25 on a screen of
            // 800 would be 200 and is raised to 351; on a screen of 320 the lower limit itself
            // drops to 320.
            const int width = std::max(static_cast<int>(std::trunc(w * sw)), std::min(boxRight, dsk::Screen().Width()));
            SetBounds(static_cast<int>(std::trunc(l * sw)), static_cast<int>(std::trunc(t * sh)), width,
                      static_cast<int>(std::trunc(h * sh)));
        }
        SetStatusBarVisible(reg.ReadBool("StatusBar"));
        // The numbers have to agree with what SaveWindowState gets by casting the view style. Any
        // other number throws, and the handler just below catches it, so the view stays as it was
        // and the settings already applied are kept.
        switch (reg.ReadInteger("ListView")) {
        case 0:
            SetViewStyle(dsk::vsIcon);
            break;
        case 2:
            SetViewStyle(dsk::vsList);
            break;
        case 3:
            SetViewStyle(dsk::vsReport);
            break;
        default:
            throw dsk::Exception("Invalid view style in registry");
        }
    } catch (...) {
        // What was read so far stays.
    }
}

// Runs when the window hides. A failure is swallowed, because a state that cannot be stored should
// not stop the window from closing.
void TfrmMain::SaveWindowState()
{
    try {
        plat::reg::Registry reg(plat::reg::Root::CurrentUser);
        if (!reg.OpenKey(kMainFormKey, true))
            return;
        reg.WriteBool("Maximized", Maximized());
        // The bounds of a maximized window are not written, so the normal ones from an earlier run
        // stay in the registry. LoadWindowState does not read them while Maximized is set.
        if (!Maximized()) {
            // The screen size is held as double to make the divisions below floating point; with
            // integers most fractions would become 0.
            const double sw = dsk::Screen().Width(), sh = dsk::Screen().Height();
            reg.WriteFloat("Left", Left() / sw);
            reg.WriteFloat("Top", Top() / sh);
            reg.WriteFloat("Width", Width() / sw);
            reg.WriteFloat("Height", Height() / sh);
        }
        reg.WriteBool("StatusBar", barStatus->Visible());
        reg.WriteInteger("ListView", static_cast<int>(lstServices->ViewStyle()));
    } catch (...) {
        // The state is not kept this time.
    }
}

// Runs for a new selection and for a lost one. With a service selected the text, menu and help
// topic are those of the service; without one the help topic depends on whether the list shows the
// general item or a specific product.
void TfrmMain::SelectionChanged()
{
    if (IService* s = lstServices->GetSelectedService()) {
        barStatus->SetCaption(s->GetDescription());
        lstServices->PopupMenu = mnuContextSelectie;
        lstServices->HelpContext = s->GetHelpContext();
    } else {
        barStatus->SetCaption(kSelectHint);
        lstServices->PopupMenu = mnuContextGeenselectie;
        lstServices->HelpContext =
            HelpContextOf(lstServices->ServiceItem() == GeneralServiceItem() ? "hw_GenIcons" : "hw_SpecIcons");
    }
}

// Takes a service that was just created and holds it for the length of the call. The product is
// held as well, since a Refresh during Execute could otherwise free it while the service is using
// it.
void TfrmMain::RunBrowserService(TBrowserService* service)
{
    TServiceRef hold(service);
    const TServiceItemRef item(lstServices->ServiceItem());
    service->Execute(item.get());
}

// Ctrl+P can arrive without the menu having been opened, so the enabled state of the item may be
// out of date and CanPrint is asked again here.
void TfrmMain::PrintSelectedService()
{
    IService* selected = lstServices->GetSelectedService();
    if (!selected || !selected->CanPrint())
        return;
    // The print dialog is a window of its own: its activation may rebuild the list.
    const TServiceRef service(selected);
    // A result of 0 or less means that nothing is to be printed.
    const int copies = dsk::ExecutePrintDialog(1);
    if (copies > 0)
        lstServices->PrintService(service.get(), copies);
}

} // namespace svc
