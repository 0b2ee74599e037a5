#include "service/problemsolverform.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "desktop/format.hpp"
#include "desktop/formclasses.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/richedit.hpp"
#include "desktop/stringlist.hpp"
#include "plat/path.hpp"
#include "plat/zip.hpp"
#include "service/apphelp.hpp"
#include "service/country.hpp"
#include "service/mail.hpp"
#include "service/mainform.hpp"
#include "service/printing.hpp"
#include "service/serviceimages.hpp"
#include "service/shared.hpp"

namespace svc {

namespace fs = std::filesystem;

namespace {

constexpr int kPageWidth = 472;
constexpr int kPageHeight = 208;
// The wizard's frame covers the top of a page: the pages' contents start below it.
constexpr int kPageTop = 8;

template <typename T>
T* Put(T* control, dsk::TWinControl* parent, int left, int top, int width, int height, const char* name)
{
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    if (name && *name)
        control->SetName(name);
    return control;
}

dsk::TLabel* MakeLabel(dsk::TComponent* owner, dsk::TWinControl* parent, int left, int top, int width, int height,
                       const std::string& caption, const char* name = "")
{
    auto* l = Put(new dsk::TLabel(owner), parent, left, top, width, height, name);
    l->SetAutoSize(false);
    l->SetWordWrap(true);
    l->SetCaption(caption);
    return l;
}

// The hourglass while a step runs.
struct Hourglass {
    Hourglass() { dsk::PushCursor(); }
    ~Hourglass() { dsk::PopCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string FileNameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The wizard

TfrmProblemSolver::TfrmProblemSolver(dsk::TComponent* owner) : dsk::TQuorWizardForm(owner)
{
    BeginLoading();
    SetName("frmProblemSolver");
    SetCaption("Probleemoplosser");
    Position = dsk::poScreenCenter;
    BuildPages();
    OnShow = [this](dsk::TObject* s) { FormShow(s); };
    OnClose = [this](dsk::TObject* s, dsk::TCloseAction& a) { FormClose(s, a); };
    OnCancelClick = [this](dsk::TObject* s) { FormCancelClick(s); };
    OnEnterPage = [this](dsk::TObject* s, dsk::TTabSheet* p, dsk::TWizardDirection d) { FormEnterPage(s, p, d); };
    OnExitPage = [this](dsk::TObject* s, dsk::TTabSheet* p, dsk::TWizardDirection d, bool& allow) {
        FormExitPage(s, p, d, allow);
    };
    EndLoading();

    // FormCreate: every page starts with the problem solver's help.
    const int help = HelpContextOf("hh_ProblemSolver");
    HelpContext = help;
    for (int i = 0; i < pageProblemSolver->PageCount(); ++i)
        pageProblemSolver->Page(i)->HelpContext = help;
    Created();
}

void TfrmProblemSolver::BuildPages()
{
    pageProblemSolver =
        Put(new dsk::TPageControl(this), this, 8, 8, kPageWidth + 8, kPageHeight + 28, "pageProblemSolver");
    struct {
        dsk::TTabSheet** sheet;
        const char* name;
        const char* caption;
    } sheets[] = {{&TabIntro, "TabIntro", "Inleiding"},
                  {&TabDocumentation, "TabDocumentation", "Raadpleeg de Documentatie"},
                  {&TabOnlineupdate, "TabOnlineupdate", "Online Update"},
                  {&TabContactHelpdesk, "TabContactHelpdesk", "Contact opnemen met het Service Center"},
                  {&TabProblemDescription, "TabProblemDescription", "Probleemomschrijving"},
                  {&TabTechInfo, "TabTechInfo", "Technische informatie"},
                  {&TabPersonalInfo, "TabPersonalInfo", "Persoonlijke gegevens"},
                  {&tabNotification, "tabNotification", "Opslaan van gegevens"},
                  {&TabHelpdeskReport, "TabHelpdeskReport", "Servicerapport"}};
    for (const auto& s : sheets) {
        auto* sheet = new dsk::TTabSheet(this);
        sheet->SetName(s.name);
        sheet->SetPageControl(pageProblemSolver);
        sheet->SetCaption(s.caption);
        sheet->SetBounds(4, 24, kPageWidth, kPageHeight);
        *s.sheet = sheet;
    }
    Pages = pageProblemSolver;

    // 1. Introduction.
    MakeLabel(this, TabIntro, 8, 0, 456, 28,
              "De Probleemoplosser loodst u langs de meest effici\xEBnte manier om een oplossing te vinden voor uw "
              "probleem.");
    MakeLabel(this, TabIntro, 8, 30, 456, 14, "De Probleemoplosser helpt u bij:");
    MakeLabel(this, TabIntro, 20, 45, 444, 14, "1. het raadplegen van de beschikbare documentatie.");
    MakeLabel(this, TabIntro, 20, 59, 444, 14, "2. het downloaden van de laatste update van het Internet.");
    MakeLabel(this, TabIntro, 20, 73, 444, 28,
              "3. het maken van een servicerapport, dat u nodig heeft om contact op te nemen met het Service Center.");
    MakeLabel(this, TabIntro, 8, 102, 456, 14, "Kies uit onderstaande lijst het programma waar het probleem optreedt");
    cboServiceItems = Put(new TServiceItemComboBox(this), TabIntro, 76, 117, 260, 21, "cboServiceItems");
    cboServiceItems->SetStyle(dsk::csDropDownList);
    cboServiceItems->SetTabOrder(0);
    cboServiceItems->OnChange = [this](dsk::TObject* s) { cboServiceItemsChange(s); };
    MakeLabel(this, TabIntro, 8, 121, 64, 14, "&Programma")->FocusControl = cboServiceItems;
    MakeLabel(this, TabIntro, 8, 142, 456, 14, "Geef aan of u over een Internet-aansluiting beschikt");
    chkIntroInternet = Put(new dsk::TOACheckBox(this), TabIntro, 20, 157, 300, 17, "chkIntroInternet");
    chkIntroInternet->SetCaption("&Ik beschik over een Internetaansluiting");
    chkIntroInternet->SetChecked(true);
    chkIntroInternet->SetTabOrder(1);
    MakeLabel(this, TabIntro, 8, 180, 456, 14, "Kik op 'Volgende' om te beginnen met het zoeken naar een oplossing.");

    // 2. Documentation: a button, a pointer and a panel per source.
    struct DocRow {
        dsk::TQuorButton** button;
        dsk::TImage** pointer;
        dsk::TPanel** panel;
        const char *buttonName, *pointerName, *panelName;
        std::uint8_t picture;
        std::vector<const char*> lines;
    };
    const DocRow rows[] = {
        {&btnDocHelp,
         &imgDocHelp,
         &pnlDocHelp,
         "btnDocHelp",
         "imgDocHelp",
         "pnlDocHelp",
         kImageHelpFile,
         {"Het helpbestand bevat uitleg over alle functies van het programma.",
          "Klik op naaststaande knop om het helpbestand te raadplegen."}},
        {&btnDocReadme,
         &imgDocReadme,
         &pnlDocReadme,
         "btnDocReadme",
         "imgDocReadme",
         "pnlDocReadme",
         kImageReadme,
         {"In het 'leesmij'-bestand worden de laatste wijzigingen beschreven.",
          "Deze wijzigingen konden niet in de handleiding of het helpbestand worden opgenomen.",
          "Klik op de knop hiernaast om het 'leesmij'-bestand te raadplegen."}},
        {&btnDocInternet,
         &imgDocInternet,
         &pnlDocInternet,
         "btnDocInternet",
         "imgDocInternet",
         "pnlDocInternet",
         kImageOnlineHelpdesk,
         {"Van veelgestelde vragen worden de antwoorden op Internet gepubliceerd.",
          "Klik op naaststaande knop om met uw Internetbrowser naar Quorvani Online te gaan."}},
    };
    int top = 0;
    for (const DocRow& r : rows) {
        auto* b = Put(new dsk::TQuorButton(this), TabDocumentation, 8, top + 5, 40, 40, r.buttonName);
        b->SetCaption("");
        b->SetGlyph(ServicePicture(r.picture, true));
        b->OnClick = [this](dsk::TObject* s) { btnServiceClick(s); };
        *r.button = b;
        *r.pointer = Put(new dsk::TImage(this), TabDocumentation, 52, top + 9, 12, 32, r.pointerName);
        auto* p = Put(new dsk::TPanel(this), TabDocumentation, 64, top, 400, 50, r.panelName);
        p->SetCaption("");
        p->BevelOuter = dsk::bvNone;
        p->SetColor(plat::clWindow);
        int y = 3;
        // Three lines one below the other; of two, the second may wrap onto a line of its own.
        const bool three = r.lines.size() > 2;
        for (const char* line : r.lines) {
            MakeLabel(this, p, 6, y, 388, three ? 14 : 28, line)->SetTransparent(true);
            y += three ? 15 : 16;
        }
        *r.panel = p;
        top += 52;
    }
    lblDocTry = MakeLabel(this, TabDocumentation, 8, 158, 456, 28, "", "lblDocTry");

    // 3. Online update.
    btnUpdateOnline = Put(new dsk::TQuorButton(this), TabOnlineupdate, 8, 16, 40, 40, "btnUpdateOnline");
    btnUpdateOnline->SetCaption("");
    btnUpdateOnline->SetGlyph(ServicePicture(kImageUpdate, true));
    btnUpdateOnline->OnClick = [this](dsk::TObject* s) { btnServiceClick(s); };
    imgUpdate = Put(new dsk::TImage(this), TabOnlineupdate, 52, 20, 12, 32, "imgUpdate");
    pnlUpdate = Put(new dsk::TPanel(this), TabOnlineupdate, 64, 8, 400, 56, "pnlUpdate");
    pnlUpdate->SetCaption("");
    pnlUpdate->BevelOuter = dsk::bvNone;
    pnlUpdate->SetColor(plat::clWindow);
    MakeLabel(this, pnlUpdate, 6, 4, 388, 14, "Klik op de knop hiernaast om Online Update te starten.")
        ->SetTransparent(true);
    lblUpdate3 = MakeLabel(this, pnlUpdate, 6, 22, 388, 30, "", "lblUpdate3");
    lblUpdate3->SetTransparent(true);

    // 4. Contact.
    struct {
        dsk::TRadioButton** option;
        const char *name, *caption;
    } options[] = {
        {&optContactEmail, "optContactEmail", "Per &e-mail, de snelste en handigste manier (aanbevolen)."},
        {&optContactMail, "optContactMail",
         "Per &diskette, het servicerapport en eventuele bijlagen worden opgeslagen op een diskette."},
        {&optContactFax, "optContactFax", "Per &brief of per fax, het servicerapport wordt afgedrukt."},
        {&optContactTelephone, "optContactTelephone",
         "&Telefonisch, het servicerapport wordt afgedrukt, zodat u alle gegevens bij de hand heeft."},
    };
    top = 8;
    int order = 0;
    for (const auto& o : options) {
        auto* r = Put(new dsk::TRadioButton(this), TabContactHelpdesk, 4, top, 466, 34, o.name);
        r->SetCaption(o.caption);
        r->SetTabOrder(order++);
        *o.option = r;
        top += 44;
    }
    optContactEmail->SetChecked(true);

    // 5. Problem.
    lblProblemGoal = MakeLabel(this, TabProblemDescription, 8, 0, 456, 14, "", "lblProblemGoal");
    txtProblemGoal = Put(new dsk::TOAEdit(this), TabProblemDescription, 8, 15, 456, 21, "txtProblemGoal");
    txtProblemGoal->SetTabOrder(0);
    lblProblemGoal->FocusControl = txtProblemGoal;
    auto* lblDescription =
        MakeLabel(this, TabProblemDescription, 8, 40, 456, 14, "&Geef een omschrijving van het probleem.");
    memoProblemDescription =
        Put(new dsk::TOAMemo(this), TabProblemDescription, 8, 55, 456, 50, "memoProblemDescription");
    memoProblemDescription->SetTabOrder(1);
    lblDescription->FocusControl = memoProblemDescription;
    auto* lblActions =
        MakeLabel(this, TabProblemDescription, 8, 108, 456, 14,
                  "&Beschrijf indien mogelijk de handelingen die u verrichtte toen het probleem optrad.");
    memoProblemActions = Put(new dsk::TOAMemo(this), TabProblemDescription, 8, 123, 456, 36, "memoProblemActions");
    memoProblemActions->SetTabOrder(2);
    lblActions->FocusControl = memoProblemActions;
    auto* lblErrorMessage = MakeLabel(this, TabProblemDescription, 8, 162, 456, 14,
                                      "&Noteer een eventuele foutmelding, die door het programma gegeven werd.");
    txtProblemErrorMessage =
        Put(new dsk::TOAEdit(this), TabProblemDescription, 8, 177, 456, 21, "txtProblemErrorMessage");
    lblErrorMessage->FocusControl = txtProblemErrorMessage;
    txtProblemErrorMessage->SetTabOrder(3);

    // 6. Technical information.
    MakeLabel(this, TabTechInfo, 8, 0, 456, 28,
              "Kies de onderdelen van de technische informatie over uw computer die in het servicerapport worden "
              "opgenomen.");
    lstTechInfos = Put(new dsk::TListView(this), TabTechInfo, 8, 30, 456, 158, "lstTechInfos");
    lstTechInfos->SetViewStyle(dsk::vsReport);
    // One column as wide as the list's inside less a scroll bar.
    lstTechInfos->AddColumn("Onderdeel", 456 - 4 - 16);
    lstTechInfos->SetCheckBoxes(true);
    lstImgTech = new dsk::TImageList(this, 16, 16);
    lstImgTech->SetName("lstImgTech");
    lstTechInfos->SetSmallImages(lstImgTech);

    // 7. Personal data: a label bound to the property's caption and its control.
    struct Field {
        dsk::TOALabel** label;
        const char* labelName;
        dsk::TOAEdit** edit;
        const char* editName;
        int column, row, width;
    };
    const Field fields[] = {
        {&lblUserInitials, "lblUserInitials", &txtUserInitials, "txtUserInitials", 0, 0, 60},
        {&lblUserPrefix, "lblUserPrefix", &txtUserPrefix, "txtUserPrefix", 1, 0, 60},
        {&lblUserLastName, "lblUserLastName", &txtUserLastName, "txtUserLastName", 0, 1, 140},
        {&lblUserCompany, "lblUserCompany", &txtUserCompany, "txtUserCompany", 1, 1, 140},
        {&lblUserStreet, "lblUserStreet", &txtUserStreet, "txtUserStreet", 0, 2, 140},
        {&lblUserHouseNumber, "lblUserHouseNumber", &txtUserHouseNumber, "txtUserHouseNumber", 1, 2, 60},
        {&lblUserZipCode, "lblUserZipCode", &txtUserZipCode, "txtUserZipCode", 0, 3, 70},
        {&lblUserCity, "lblUserCity", &txtUserCity, "txtUserCity", 1, 3, 140},
        {&lblUserCountry, "lblUserCountry", nullptr, "", 0, 4, 140},
        {&lblUserEmail, "lblUserEmail", &txtUserEmail, "txtUserEmail", 1, 4, 140},
        {&lblUserPhone, "lblUserPhone", &txtUserPhone, "txtUserPhone", 0, 5, 140},
        {&lblUserFax, "lblUserFax", &txtUserFax, "txtUserFax", 1, 5, 140},
    };
    order = 0;
    for (const Field& f : fields) {
        const int x = 8 + f.column * 236, y = 2 + f.row * 24;
        *f.label = Put(new dsk::TOALabel(this), TabPersonalInfo, x, y + 3, 84, 14, f.labelName);
        dsk::TWinControl* control = nullptr;
        if (f.edit) {
            auto* e = Put(new dsk::TOAEdit(this), TabPersonalInfo, x + 88, y, f.width, 21, f.editName);
            e->SetEmptyBehavior(dsk::EB_NULL);
            *f.edit = e;
            control = e;
        } else {
            cboUserCountry = Put(new dsk::TOAComboBox(this), TabPersonalInfo, x + 88, y, f.width, 21, "cboUserCountry");
            cboUserCountry->SetStyle(dsk::csDropDownList);
            cboUserCountry->SetSorted(true);
            cboUserCountry->SetEmptyBehavior(dsk::EB_NULL);
            control = cboUserCountry;
        }
        control->SetTabOrder(order++);
        (*f.label)->FocusControl = control;
    }
    txtUserLastName->SetEmptyBehavior(dsk::EB_EMPTYSTRING);
    // The e-mail edit follows the country in the tab order.
    txtUserEmail->SetTabOrder(cboUserCountry->TabOrder() + 1);
    txtUserFax->OnChange = [this](dsk::TObject* s) { txtUserFaxChange(s); };
    MakeLabel(this, TabPersonalInfo, 8, 151, 150, 14, "Telefonisch be&reikbaar van");
    txtUserTimeFrom = Put(new dsk::TOATimeSpinEdit(this), TabPersonalInfo, 160, 147, 60, 21, "txtUserTimeFrom");
    MakeLabel(this, TabPersonalInfo, 228, 151, 60, 14, "tot en &met");
    txtUserTimeUntil = Put(new dsk::TOATimeSpinEdit(this), TabPersonalInfo, 284, 147, 60, 21, "txtUserTimeUntil");
    MakeLabel(this, TabPersonalInfo, 350, 151, 30, 14, "uur");
    for (dsk::TOATimeSpinEdit* t : {txtUserTimeFrom, txtUserTimeUntil}) {
        t->MinuteIncrement = 30;
        t->SetMaxLength(5);
        t->SetTabOrder(order++);
    }
    chkUserCallBeforeFax = Put(new dsk::TOACheckBox(this), TabPersonalInfo, 8, 176, 300, 17, "chkUserCallBeforeFax");
    chkUserCallBeforeFax->SetCaption("Bellen &alvorens naar dit nummer te faxen");
    chkUserCallBeforeFax->SetEnabled(false);
    chkUserCallBeforeFax->SetTabOrder(order++);

    // 8. Notification and the service centre's telephone numbers.
    MakeLabel(this, tabNotification, 8, 4, 456, 28,
              "De gegevens die u zojuist heeft ingevuld zullen opgenomen worden in een gegevensbestand. ");
    MakeLabel(this, tabNotification, 8, 34, 456, 28,
              "Op deze manier kan Quorvani optimale ondersteuning verlenen op haar software. Uw gegevens worden "
              "uiteraard vertrouwelijk behandeld.");
    MakeLabel(this, tabNotification, 8, 66, 456, 14, "Klik op 'Volgende' als u hiermee akkoord gaat.");
    pnlTelephone = Put(new dsk::TPanel(this), tabNotification, 8, 88, 456, 104, "pnlTelephone");
    pnlTelephone->SetCaption("");
    pnlTelephone->BevelOuter = dsk::bvLowered;
    MakeLabel(this, pnlTelephone, 8, 6, 440, 14, "Service Center: 0900-0000000 (\x80 0,10 per minuut)");
    MakeLabel(this, pnlTelephone, 8, 24, 440, 14, "Technische ondersteuning: 0900-1111111 (\x80 0,25 per minuut)");
    MakeLabel(this, pnlTelephone, 8, 46, 440, 52,
              "Voor de zakelijke producten van Quorvani is een apart ondersteuningscontract nodig. Informatie daarover "
              "geeft het Service Center op 000-2222222.");

    // 9. The report: a search and tool bar above the preview, the next step below it.
    cboSearch = Put(new dsk::TComboBox(this), TabHelpdeskReport, 72, 2, 150, 21, "cboSearch");
    cboSearch->OnChange = [this](dsk::TObject* s) { cboSearchChange(s); };
    cboSearch->OnClick = [this](dsk::TObject* s) { btnSearchClick(s); };
    MakeLabel(this, TabHelpdeskReport, 8, 6, 62, 14, "Zoeken naar")->FocusControl = cboSearch;
    struct {
        dsk::TQuorSpeedButton** button;
        const char *name, *caption, *hint;
        int left, width;
        void (TfrmProblemSolver::*click)(dsk::TObject*);
    } tools[] = {
        {&btnSearch, "btnSearch", "Zoeken", "Zoeken... (Ctrl+F)", 224, 52, &TfrmProblemSolver::btnSearchClick},
        {&btnEMail, "btnEMail", "E-mail", "E-mailen... (Ctrl+E)", 280, 44, &TfrmProblemSolver::btnEMailClick},
        {&btnMail, "btnMail", "Opslaan", "Opslaan... (Ctrl+S)", 326, 50, &TfrmProblemSolver::btnMailClick},
        {&btnPrint, "btnPrint", "Afdrukken", "Afdrukken... (Ctrl+P)", 378, 60, &TfrmProblemSolver::btnPrintClick},
    };
    for (const auto& t : tools) {
        auto* b = Put(new dsk::TQuorSpeedButton(this), TabHelpdeskReport, t.left, 1, t.width, 23, t.name);
        b->SetCaption(t.caption);
        b->SetHint(t.hint);
        b->SetFlat(true);
        const auto click = t.click;
        b->OnClick = [this, click](dsk::TObject* s) { (this->*click)(s); };
        *t.button = b;
    }
    memoReportView = Put(new dsk::TQuorRichEdit2(this), TabHelpdeskReport, 8, 26, 456, 124, "memoReportView");
    memoReportView->SetReadOnly(true);
    memoReportView->SetAutoURLDetect(false);
    memoReportView->SetUndoLimit(0);
    btnOpenAppendix = Put(new dsk::TQuorSpeedButton(this), TabHelpdeskReport, 300, 152, 164, 21, "btnOpenAppendix");
    btnOpenAppendix->SetHint("Bijlage toevoegen... (Ctrl+B)");
    btnOpenAppendix->SetCaption("0 Bijlagen (0 Kb)...");
    btnOpenAppendix->OnClick = [this](dsk::TObject* s) { btnOpenAppendixClick(s); };
    lblReport1 = MakeLabel(this, TabHelpdeskReport, 8, 152, 288, 14, "", "lblReport1");
    lblReport2 = MakeLabel(this, TabHelpdeskReport, 8, 166, 288, 14, "", "lblReport2");
    Label3 = MakeLabel(this, TabHelpdeskReport, 8, 182, 456, 14,
                       "Klik op 'Vorige' voor informatie over de telefoonnummers van het Service Center.", "Label3");

    for (int i = 0; i < pageProblemSolver->PageCount(); ++i) {
        dsk::TTabSheet* sheet = pageProblemSolver->Page(i);
        for (int k = 0; k < sheet->ControlCount(); ++k) {
            dsk::TControl* c = sheet->Control(k);
            c->SetTop(c->Top() + kPageTop);
        }
    }

    dlgSave = new dsk::TSaveDialog(this);
    dlgSave->SetName("dlgSave");
    dlgSave->DefaultExt = "ZIP";
    dlgSave->FileName = "Case.zip";
    KeyPreview = true;
}

void TfrmProblemSolver::BeforeDestroy()
{
    dsk::OAC_DisconnectControls(this);
    if (m_user) {
        dsk::TObject::Free(m_user);
        m_user = nullptr;
    }
    if (m_report) {
        dsk::TObject::Free(m_report);
        m_report = nullptr;
    }
    for (TServiceRef& r : m_btnServices)
        r = TServiceRef();
    m_services.clear();
    m_collector = TServiceCollectorRef();
    dsk::TQuorWizardForm::BeforeDestroy();
}

void TfrmProblemSolver::SetReport(THelpdeskReport* report)
{
    if (report == m_report)
        return;
    if (m_report)
        dsk::TObject::Free(m_report);
    m_report = report;
    if (!m_report)
        return;
    m_report->SetNew(false);
    for (int i = 0; i < pageProblemSolver->PageCount(); ++i)
        pageProblemSolver->Page(i)->SetEnabled(pageProblemSolver->Page(i) == TabHelpdeskReport);
}

TContactOption TfrmProblemSolver::ContactOption() const
{
    if (optContactEmail->Checked())
        return coEmail;
    if (optContactMail->Checked())
        return coDiskette;
    if (optContactFax->Checked())
        return coLetterFax;
    return coTelephone;
}

void TfrmProblemSolver::EnableAllPagesButLast()
{
    for (int i = 0; i < pageProblemSolver->PageCount(); ++i)
        if (pageProblemSolver->Page(i) != TabHelpdeskReport)
            pageProblemSolver->Page(i)->SetEnabled(true);
}

void TfrmProblemSolver::FormShow(dsk::TObject*)
{
    if (m_shown)
        return;
    m_shown = true;
    InstallReportPrinter();
    m_collector = TServiceCollectorRef(new TServiceCollector());

    // The products, "Anders..." last, and the main window's product chosen.
    TServiceItem* mainItem = nullptr;
    if (auto* main = dynamic_cast<TfrmMain*>(dsk::Application().MainForm()))
        mainItem = main->cboServiceItems->GetCurrentServiceItem();
    {
        dsk::TObjectList installed(true); // referenced only: the combo box owns them
        CollectRegisteredProducts(installed);
        for (int i = 0; i < installed.GetCount(); ++i) {
            auto* p = static_cast<TServiceItem*>(installed.Get(i));
            if (!cboServiceItems->AddServiceItem(p))
                dsk::TObject::Free(p);
        }
        cboServiceItems->AddServiceItem(TAppObj::New<TUnknownApplication>());
    }
    if (!mainItem || mainItem == GeneralServiceItem() || dynamic_cast<TGeneralServiceItem*>(mainItem)) {
        if (cboServiceItems->ItemCount() > 0)
            cboServiceItems->SetItemIndex(0);
    } else {
        cboServiceItems->SetCurrentServiceItem(mainItem);
    }
    cboServiceItemsChange(cboServiceItems);

    m_user = TAppObj::New<TUser>();
    m_user->ReadFromRegistry();
    dsk::TStringList countries;
    for (const char* c : {"Deutschland", "Great Brittain", "Nederland"})
        countries.Add(c);
    FillCountryList(countries);
    for (int i = 0; i < countries.GetCount(); ++i)
        if (cboUserCountry->IndexOf(countries.Get(i)) < 0)
            cboUserCountry->AddItem(countries.Get(i));
    BindUser();
    FillTechInfoList();
    PaintPointers();

    if (m_report) {
        ShowStoredReport();
        UpdateAttachmentButton();
        UpdateDocumentationPage();
    } else {
        EnableAllPagesButLast();
    }
}

void TfrmProblemSolver::BindUser()
{
    const std::pair<dsk::TOALabel*, TStringProp*> labels[] = {
        {lblUserInitials, m_user->Initials}, {lblUserPrefix, m_user->Prefix},
        {lblUserLastName, m_user->LastName}, {lblUserCompany, m_user->Organization},
        {lblUserStreet, m_user->Street},     {lblUserHouseNumber, m_user->HouseNumber},
        {lblUserZipCode, m_user->ZipCode},   {lblUserCity, m_user->City},
        {lblUserCountry, m_user->Country},   {lblUserEmail, m_user->EMail},
        {lblUserPhone, m_user->Tel},         {lblUserFax, m_user->Fax},
    };
    for (const auto& [label, prop] : labels)
        label->SetAppProp(prop);
    const std::pair<dsk::TOAEdit*, TStringProp*> edits[] = {
        {txtUserInitials, m_user->Initials}, {txtUserPrefix, m_user->Prefix},
        {txtUserLastName, m_user->LastName}, {txtUserCompany, m_user->Organization},
        {txtUserStreet, m_user->Street},     {txtUserHouseNumber, m_user->HouseNumber},
        {txtUserZipCode, m_user->ZipCode},   {txtUserCity, m_user->City},
        {txtUserEmail, m_user->EMail},       {txtUserPhone, m_user->Tel},
        {txtUserFax, m_user->Fax},
    };
    for (const auto& [edit, prop] : edits)
        edit->SetAppProp(prop);
    cboUserCountry->SetAppProp(m_user->Country);
    txtUserTimeFrom->SetAppProp(m_user->ReachableFrom);
    txtUserTimeUntil->SetAppProp(m_user->ReachableUntil);
    chkUserCallBeforeFax->SetAppProp(m_user->CallBeforeFax);
    chkIntroInternet->SetAppProp(m_user->Internet);
    txtUserFaxChange(txtUserFax);
}

void TfrmProblemSolver::FillTechInfoList()
{
    lstTechInfos->Clear();
    TObjectList* sections = GeneralServiceItem()->Sections;
    for (int i = 0; i < sections->GetCount(); ++i) {
        auto* s = static_cast<TTechInfo*>(sections->Get(i));
        lstTechInfos->AddItem(s->Caption(), s->SectionNumber(), s->SectionId(), s);
    }
}

void TfrmProblemSolver::PaintPointers()
{
    const std::pair<dsk::TImage*, dsk::TPanel*> pointers[] = {{imgDocHelp, pnlDocHelp},
                                                              {imgDocReadme, pnlDocReadme},
                                                              {imgDocInternet, pnlDocInternet},
                                                              {imgUpdate, pnlUpdate}};
    for (const auto& [image, panel] : pointers) {
        const int w = image->Width(), h = image->Height();
        image->Picture = plat::PixelBuffer(w, h, 4);
        plat::Canvas c(image->Picture.View());
        c.BrushColor = Color();
        c.FillRect({0, 0, w, h});
        // From the top-left corner to the middle of the right edge (two pixels in) and back
        // to the bottom-left corner.
        c.BrushColor = panel->Color();
        const int tip = w - 2, half = h / 2;
        for (int y = 0; y < h; ++y) {
            const int distance = y <= half ? y : h - 1 - y;
            const int right = half > 0 ? tip * distance / half : tip;
            if (right > 0)
                c.FillRect({0, y, right, y + 1});
        }
        image->Repaint();
    }
}

void TfrmProblemSolver::cboServiceItemsChange(dsk::TObject*)
{
    m_product = cboServiceItems->GetCurrentServiceItem();
    m_services.clear();
    for (TServiceRef& r : m_btnServices)
        r = TServiceRef();
    if (!m_product || !m_collector)
        return;
    m_collector->CollectServices(m_product, m_services);
    for (const TServiceRef& s : m_services) {
        auto* object = dynamic_cast<dsk::TObject*>(s.get());
        if (dynamic_cast<TReadmeService*>(object))
            m_btnServices[0] = s;
        else if (dynamic_cast<THelpfileService*>(object))
            m_btnServices[1] = s;
        else if (dynamic_cast<TOnlineHelpdeskService*>(object))
            m_btnServices[2] = s;
        else if (dynamic_cast<TOnlineUpdateService*>(object))
            m_btnServices[3] = s;
    }
}

void TfrmProblemSolver::btnServiceClick(dsk::TObject* sender)
{
    const dsk::TObject* buttons[] = {btnDocReadme, btnDocHelp, btnDocInternet, btnUpdateOnline};
    for (int i = 0; i < 4; ++i)
        if (sender == buttons[i] && m_btnServices[i]) {
            TServiceRef hold = m_btnServices[i];
            hold->Execute(m_product);
        }
}

void TfrmProblemSolver::UpdateDocumentationPage()
{
    if (!m_product)
        return;
    auto fileThere = [](TStringProp* prop) {
        if (!prop->HasValue() || prop->GetAsString().empty())
            return false;
        return plat::file_exists(plat::resolve_path(prop->GetAsString()));
    };
    const bool help = fileThere(m_product->HelpFile);
    const bool readme = fileThere(m_product->ReadmeFile);
    const bool internet = chkIntroInternet->Checked() && m_product->HelpdeskURL->HasValue() &&
                          !m_product->HelpdeskURL->GetAsString().empty();
    const std::tuple<bool, dsk::TControl*, dsk::TControl*, dsk::TControl*> rows[] = {
        {help, btnDocHelp, pnlDocHelp, imgDocHelp},
        {readme, btnDocReadme, pnlDocReadme, imgDocReadme},
        {internet, btnDocInternet, pnlDocInternet, imgDocInternet}};
    for (const auto& [shown, button, panel, pointer] : rows) {
        button->SetVisible(shown);
        panel->SetVisible(shown);
        pointer->SetVisible(shown);
    }
    lblDocTry->SetCaption(dsk::Format(
        "Probeer daarna in %s of de gevonden oplossing werkt. Het is daarvoor niet nodig om Quorvani Service af te "
        "sluiten.",
        {m_product->Name->FToString()}));
}

void TfrmProblemSolver::FormEnterPage(dsk::TObject*, dsk::TTabSheet* page, dsk::TWizardDirection)
{
    const std::pair<dsk::TTabSheet*, const char*> topics[] = {
        {TabIntro, "hh_ProblemSolver"},        {TabDocumentation, "hb_Doc"},
        {TabOnlineupdate, "hh_Update"},        {TabContactHelpdesk, "hh_HelpdeskContact"},
        {TabProblemDescription, "hh_Problem"}, {TabTechInfo, "hh_ViewSettings"},
        {TabPersonalInfo, "hh_Personal"},      {TabHelpdeskReport, "hh_SendHelpdeskReport"}};
    // The form and the page take the page's topic (the Help button shows the page's); the
    // notification page keeps the topic of the page before it.
    for (const auto& [sheet, topic] : topics)
        if (sheet == page)
            HelpContext = HelpContextOf(topic);
    page->HelpContext = HelpContext;
    const std::string name = m_product ? m_product->Name->FToString() : std::string();

    if (page == TabOnlineupdate) {
        lblUpdate3->SetCaption(dsk::Format(
            "Online Update maakt verbinding met het Internet om te controleren of er een nieuwere versie is van %s.",
            {name}));
    } else if (page == TabContactHelpdesk) {
        if (!chkIntroInternet->Checked() && optContactEmail->Checked())
            optContactMail->SetChecked(true);
        optContactEmail->SetVisible(chkIntroInternet->Checked());
    } else if (page == TabProblemDescription) {
        lblProblemGoal->SetCaption(dsk::Format("Beschrijf wat u wilde &doen in %s.", {name}));
        txtProblemGoal->SetFocus();
    } else if (page == TabTechInfo) {
        PresetTechInfos();
        m_techVisited = true;
    } else if (page == TabPersonalInfo) {
        m_personalVisited = true;
    } else if (page == TabHelpdeskReport) {
        m_mailed = m_saved = m_printed = false;
        btnEMail->SetVisible(chkIntroInternet->Checked());
        switch (ContactOption()) {
        case coEmail:
            lblReport1->SetCaption("Klik op 'Voltooien' om het servicerapport per e-mail te verzenden.");
            lblReport2->SetCaption("");
            break;
        case coDiskette:
            lblReport1->SetCaption("Plaats een lege diskette in station A:");
            lblReport2->SetCaption("Klik op 'Voltooien' om het servicerapport op te slaan op diskette.");
            break;
        default:
            lblReport1->SetCaption("Controleer of de printer aan staat.");
            lblReport2->SetCaption("Klik op 'Voltooien' om het servicerapport af te drukken.");
            break;
        }
        if (m_report && !m_report->IsNew()) {
            lblReport1->SetCaption("");
            lblReport2->SetCaption("");
            optContactMail->SetChecked(true);
        }
        memoReportView->SetFocus();
        EnableAllPagesButLast();
        UpdateButtons();
        SetCancelButtonClose();
        TabOnlineupdate->SetEnabled(chkIntroInternet->Checked());
    }
}

void TfrmProblemSolver::FormExitPage(dsk::TObject*, dsk::TTabSheet* page, dsk::TWizardDirection direction, bool& allow)
{
    if (page == TabIntro) {
        TServiceItem* current = cboServiceItems->GetCurrentServiceItem();
        if (current && current->InheritsFrom(TUnknownApplication::StaticClass())) {
            TAddedApplication* added = AskUnknownApplication();
            if (!added) {
                allow = false;
                cboServiceItems->SetFocus();
                return;
            }
            const std::string shown = added->GetDisplayName();
            if (!cboServiceItems->AddServiceItem(added))
                dsk::TObject::Free(added); // listed already: that entry is taken
            cboServiceItems->SetItemIndex(cboServiceItems->IndexOf(shown));
            cboServiceItemsChange(cboServiceItems);
            TabDocumentation->SetEnabled(false);
            TabOnlineupdate->SetEnabled(false);
        } else if (current && current->InheritsFrom(TAddedApplication::StaticClass())) {
            TabDocumentation->SetEnabled(false);
            TabOnlineupdate->SetEnabled(false);
        } else {
            allow = cboServiceItems->ItemIndex() >= 0;
            if (!allow)
                return;
            TabDocumentation->SetEnabled(true);
            TabOnlineupdate->SetEnabled(chkIntroInternet->Checked());
            UpdateDocumentationPage();
        }
        return;
    }
    if (direction != dsk::wdForward)
        return;
    if (page == TabProblemDescription) {
        if (memoProblemDescription->Lines().empty()) {
            ShowWarning("De omschrijving van het probleem is nog niet ingevuld.\rVul deze alsnog in.");
            memoProblemDescription->SetFocus();
            allow = false;
        }
    } else if (page == TabTechInfo) {
        bool any = false;
        for (int i = 0; i < lstTechInfos->ItemCount(); ++i)
            any = any || lstTechInfos->ItemChecked(i);
        if (!any) {
            ShowWarning("Er moet minstens \xE9\xE9n onderdeel geselecteerd zijn.\rSelecteer deze alsnog.");
            lstTechInfos->SetFocus();
            allow = false;
        }
    } else if (page == TabPersonalInfo) {
        allow = dsk::OAC_ValidateControls2(this, m_user) && ValidateControls();
        if (!allow)
            return;
        m_user->WriteToRegistry();
        EnsureReport();
    }
}

bool TfrmProblemSolver::ValidateControls()
{
    for (dsk::TOAEdit* e :
         {txtUserInitials, txtUserLastName, txtUserStreet, txtUserHouseNumber, txtUserZipCode, txtUserCity})
        if (!CheckRequiredEdit(e))
            return false;
    if (!CheckRequiredCombo(cboUserCountry))
        return false;
    if (ContactOption() == coEmail && !CheckRequiredEdit(txtUserEmail))
        return false;
    if (ContactOption() == coTelephone && !CheckRequiredEdit(txtUserPhone))
        return false;
    const std::string mail = m_user->EMail->HasValue() ? m_user->EMail->GetAsString() : std::string();
    if (!mail.empty() && !IsValidMailAddress(mail)) {
        ShowWarning("Geen correct e-mailadres.");
        txtUserEmail->SetFocus();
        return false;
    }
    return true;
}

void TfrmProblemSolver::txtUserFaxChange(dsk::TObject*)
{
    if (!txtUserFax->Text().empty()) {
        chkUserCallBeforeFax->SetEnabled(true);
    } else {
        chkUserCallBeforeFax->SetChecked(false);
        chkUserCallBeforeFax->SetEnabled(false);
    }
}

void TfrmProblemSolver::PresetTechInfos()
{
    for (int i = 0; i < lstTechInfos->ItemCount(); ++i)
        if (lstTechInfos->ItemChecked(i))
            return;
    const bool all = ContactOption() == coEmail || ContactOption() == coDiskette;
    for (int i = 0; i < lstTechInfos->ItemCount(); ++i) {
        bool check = all;
        if (!all && m_product) {
            const std::string id = lstTechInfos->ItemSubItem(i);
            for (int k = 0; k < m_product->Sections->GetCount(); ++k)
                if (static_cast<TTechInfo*>(m_product->Sections->Get(k))->SectionId() == id)
                    check = true;
        }
        lstTechInfos->SetItemChecked(i, check);
    }
}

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
        if (!Exists(productFolder + "/" + candidate) && !Exists(plat::resolve_path(productFolder + "/" + candidate)))
            chosen = candidate;
    }
    if (chosen.empty()) {
        // Every number is taken: the oldest report folder goes and its name is reused; a
        // folder of another name is never touched.
        fs::file_time_type oldest = fs::file_time_type::max();
        for (int n = 1; n <= 99; ++n) {
            const std::string candidate = "Report" + PadNumber(n, 2, '0');
            const fs::file_time_type t = fs::last_write_time(productFolder + "/" + candidate, ec);
            if (!ec && t < oldest) {
                oldest = t;
                chosen = candidate;
            }
        }
        if (chosen.empty())
            chosen = "Report01";
        DeleteFolder(productFolder + "/" + chosen);
    }
    fs::create_directories(productFolder + "/" + chosen, ec);
    return "Reports\\" + component + "\\" + chosen;
}

void TfrmProblemSolver::EnsureReport()
{
    if (!m_report) {
        const std::string relative = CreateReportFolder();
        m_report = THelpdeskReport::Create(relative, m_product);
        BuildReport();
        ShowPreview();
    } else if (m_techVisited || m_personalVisited) {
        BuildReport();
        ShowPreview();
    }
}

void TfrmProblemSolver::BuildReport()
{
    m_report->ClearTechInfos();
    try {
        for (int i = 0; i < lstTechInfos->ItemCount(); ++i)
            if (lstTechInfos->ItemChecked(i))
                m_report->AddTechInfo(lstTechInfos->ItemSubItem(i));
    } catch (const std::exception&) {
        ShowWarning("Er is een fout opgetreden waardoor het rapport misschien niet volledig is.");
    }
    Hourglass wait;
    CopyControlsToReport();
    m_report->Build(*m_user);
    FillSearchList();
}

void TfrmProblemSolver::FillSearchList()
{
    cboSearch->Clear();
    for (int i = 0; i < lstTechInfos->ItemCount(); ++i)
        if (lstTechInfos->ItemChecked(i))
            cboSearch->AddItem(lstTechInfos->ItemCaption(i));
    if (cboSearch->ItemCount() > 0)
        cboSearch->SetItemIndex(0);
}

void TfrmProblemSolver::CopyControlsToReport()
{
    m_report->ProblemLines = memoProblemDescription->Lines();
    m_report->Intent = txtProblemGoal->Text();
    m_report->ActionLines = memoProblemActions->Lines();
    m_report->ErrorMessage = txtProblemErrorMessage->Text();
}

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

void TfrmProblemSolver::ShowStoredReport()
{
    FillTechInfoList();
    ShowPreview();
    CopyReportToControls();
    FillSearchList();
    cboServiceItems->SetEnabled(false);
}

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
        if (!text.SaveToFile(file))
            throw dsk::Exception("PRINT.RTF kan niet worden geschreven");
        memoReportView->Lines().LoadFromFile(file);
        std::remove(file.c_str());
    } catch (const std::exception&) {
        std::remove(file.c_str());
        memoReportView->SetLines({"Fout bij het laden van het helpdeskrapport."});
    }
}

void TfrmProblemSolver::SaveReport()
{
    m_report->SaveCaseRtf();
    CopyControlsToReport();
    m_report->SaveCaseIni(*m_user);
}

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

void TfrmProblemSolver::btnSearchClick(dsk::TObject*)
{
    const std::string text = cboSearch->Text();
    if (text.empty())
        return;
    const int start = m_searchChanged ? 0 : memoReportView->SelStart() + memoReportView->SelLength();
    m_searchChanged = false;
    int found = memoReportView->FindText(text, start, 0, 0);
    if (found < 0)
        found = memoReportView->FindText(text, 0, 0, 0);
    if (found < 0) {
        ShowInformation(dsk::Format("Zoektekst '%s' is niet gevonden.", {text}));
        return;
    }
    memoReportView->SetFocus();
    const int length = memoReportView->TextLength();
    memoReportView->SetSelection(std::max(0, length - 1), length);
    memoReportView->SetSelection(found, found + static_cast<int>(text.size()));
}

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

bool TfrmProblemSolver::PackReport(const std::string& archive)
{
    // Each packing starts without the failure of an earlier one.
    m_packFailure = 0;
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

void TfrmProblemSolver::KeyDown(int& key, unsigned shift)
{
    if (pageProblemSolver->ActivePage() == TabHelpdeskReport && (shift & dsk::ssCtrl) && m_report) {
        bool handled = true;
        switch (key) {
        case 'B':
            btnOpenAppendixClick(this);
            break;
        case 'E':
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
            key = 0;
            return;
        }
    }
    dsk::TQuorWizardForm::KeyDown(key, shift);
}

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
        action = dsk::caNone;
        throw;
    }
    if (!done)
        action = dsk::caNone;
}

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

// ---------------------------------------------------------------------------------------
// Attachments

TfrmHelpdeskFiles::TfrmHelpdeskFiles(dsk::TComponent* owner) : dsk::TQuorForm(owner)
{
    BeginLoading();
    SetName("frmHelpdeskFiles");
    SetCaption("Bijlagen");
    SetBorderStyle(dsk::bsDialog);
    Position = dsk::poScreenCenter;
    SetClientSize(368, 232);
    lstFiles = Put(new dsk::TListView(this), this, 8, 24, 264, 200, "lstFiles");
    lstFiles->SetViewStyle(dsk::vsReport);
    lstFiles->AddColumn("Naam", 183);
    lstFiles->AddColumn("Grootte", 65);
    lstFiles->SetTabOrder(0);
    lstFiles->OnSelectItem = [this](dsk::TObject* s) { lstFilesClick(s); };
    lblFiles = MakeLabel(this, this, 8, 6, 260, 14, "&Bijlagen van het servicerapport", "lblFiles");
    lblFiles->FocusControl = lstFiles;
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
    int order = 1;
    for (const auto& b : buttons) {
        auto* button = Put(new dsk::TQuorButton(this), this, 280, b.top, 80, 25, b.name);
        button->SetKind(b.kind);
        button->SetTabOrder(order++);
        *b.button = button;
    }
    btnListAdd->OnClick = [this](dsk::TObject* s) { btnListAddClick(s); };
    btnListDelete->OnClick = [this](dsk::TObject* s) { btnListDeleteClick(s); };
    dlgOpenAppendix = new dsk::TOpenDialog(this);
    dlgOpenAppendix->SetName("dlgOpenAppendix");
    EndLoading();
    HelpContext = HelpContextOf("hh_bijlage");
    Created();
}

void TfrmHelpdeskFiles::DoShow()
{
    dsk::TQuorForm::DoShow();
    btnListAdd->SetFocus();
}

void TfrmHelpdeskFiles::AddFile(const std::string& path)
{
    lstFiles->AddItem(FileNameOf(path), -1, std::to_string(FileSizeKB(path)) + " kB", nullptr);
    m_paths.push_back(path);
}

void TfrmHelpdeskFiles::btnListAddClick(dsk::TObject*)
{
    dlgOpenAppendix->Filter = "Alle bestanden (*.*)|*.*";
    if (!dlgOpenAppendix->Execute())
        return;
    const std::string path = dlgOpenAppendix->FileName;
    const std::string name = FileNameOf(path);
    for (int i = 0; i < lstFiles->ItemCount(); ++i)
        if (lstFiles->ItemCaption(i) == name)
            return;
    const std::string upper = Upper(name);
    if (upper == "CASE.RTF" || upper == "CASE.INI" || upper == "CASE.ZIP")
        return;
    AddFile(path);
}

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

int EditAttachments(dsk::TComponent* owner, std::vector<std::string>& attachments)
{
    auto* dialog = new TfrmHelpdeskFiles(owner);
    int result = dsk::mrCancel;
    try {
        for (const std::string& a : attachments)
            dialog->AddFile(a);
        dialog->btnListDelete->SetEnabled(false);
        result = dialog->ShowModal();
        if (result == dsk::mrOk)
            attachments = dialog->Paths();
    } catch (...) {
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
    SetClientSize(352, 152);
    MakeLabel(this, this, 56, 10, 288, 28, "Vul de naam in van het programma waar het probleem optreedt.");
    MakeLabel(this, this, 56, 40, 288, 28, "Tip: Kijk op de verpakking voor de precieze naam van het programma.");
    txtAppName = Put(new dsk::TEdit(this), this, 120, 78, 224, 21, "txtAppName");
    txtAppName->SetTabOrder(0);
    txtAppName->OnChange = [this](dsk::TObject* s) { txtAppNameChange(s); };
    MakeLabel(this, this, 56, 82, 60, 14, "&Programma")->FocusControl = txtAppName;
    imgArrow = Put(new dsk::TImage(this), this, 12, 12, 32, 32, "imgArrow");
    {
        const dsk::TBitmap picture = ServicePicture(kImageProblemSolver, true);
        imgArrow->Picture = picture.Pixels();
        imgArrow->Transparent = true;
    }
    struct {
        dsk::TQuorButton** button;
        const char* name;
        dsk::TQuorButtonKind kind;
        int left;
    } buttons[] = {{&btnOk, "btnOk", dsk::bkOK, 96},
                   {&btnCancel, "btnCancel", dsk::bkCancel, 180},
                   {&btnHelp, "btnHelp", dsk::bkHelp, 264}};
    int order = 1;
    for (const auto& b : buttons) {
        auto* button = Put(new dsk::TQuorButton(this), this, b.left, 116, 80, 25, b.name);
        button->SetKind(b.kind);
        button->SetTabOrder(order++);
        *b.button = button;
    }
    btnOk->SetEnabled(false);
    EndLoading();
    HelpContext = HelpContextOf("hh_ProblemSolver_OtherProgram");
    Created();
}

void TfrmUnknownApp::txtAppNameChange(dsk::TObject*)
{
    btnOk->SetEnabled(!txtAppName->Text().empty());
}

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

void RegisterProblemSolverForm()
{
    dsk::RegisterFormClass("TfrmProblemSolver",
                           [](dsk::TComponent* owner) -> dsk::TCustomForm* { return new TfrmProblemSolver(owner); });
}

} // namespace svc
