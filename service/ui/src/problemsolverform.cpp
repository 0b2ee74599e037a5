// The problem solver wizard: its making, its show, the pages' events and the checks of the
// personal data. The pages are laid out in problemsolverpages.cpp, the report's steps are in
// problemsolverreport.cpp, the two small dialogs in helpdeskdialogs.cpp.
#include "service/problemsolverform.hpp"

#include <tuple>

#include "desktop/format.hpp"
#include "desktop/formclasses.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/stringlist.hpp"
#include "plat/path.hpp"
#include "service/apphelp.hpp"
#include "service/country.hpp"
#include "service/mail.hpp"
#include "service/mainform.hpp"
#include "service/printing.hpp"
#include "service/shared.hpp"

namespace svc {

// Runs a wizard that takes the user from choosing a product to a service report. The constructor
// builds the pages and hooks the events; the data is loaded at the first show, so the page
// handlers count on FormShow having run. cboServiceItemsChange keeps m_product and the services
// behind the buttons in step with the chosen product. Entering a page sets its texts and help
// topic from earlier choices; leaving one checks the input and can hold the user there. m_user is
// bound straight to the personal data controls, and the form owns both it and m_report.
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

void TfrmProblemSolver::BeforeDestroy()
{
    // The controls hold pointers to m_user's properties since BindUser, so they are cut loose
    // before m_user is freed; the other order would leave them with dangling pointers.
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
    m_product = TServiceItemRef();
    dsk::TQuorWizardForm::BeforeDestroy();
}

// Takes ownership of the report and frees the one held before. Null just drops the current report
// and leaves the pages' enabled state alone. A report narrows the wizard to the report page until
// FormEnterPage opens the others again.
void TfrmProblemSolver::SetReport(THelpdeskReport* report)
{
    // Handing in the report already held must do nothing: the code below would free it and then
    // store the same, now dead, pointer.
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

// Looks at neither the product nor the Internet box, so FormEnterPage sets the online update page
// again after the call.
void TfrmProblemSolver::EnableAllPagesButLast()
{
    for (int i = 0; i < pageProblemSolver->PageCount(); ++i)
        if (pageProblemSolver->Page(i) != TabHelpdeskReport)
            pageProblemSolver->Page(i)->SetEnabled(true);
}

// Works at the first show alone; a second run would replace m_user and add the products again. The
// collector comes before the product is chosen, m_user and the countries before BindUser.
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
            // A product the combo box refuses has no owner, as the list does not free its items,
            // so it is freed here.
            if (!cboServiceItems->AddServiceItem(p))
                dsk::TObject::Free(p);
        }
        // This entry stands for a program that is not listed; FormExitPage recognises its class
        // and asks for the details.
        cboServiceItems->AddServiceItem(TAppObj::New<TUnknownApplication>());
    }
    if (!mainItem || mainItem == GeneralServiceItem() || dynamic_cast<TGeneralServiceItem*>(mainItem)) {
        if (cboServiceItems->ItemCount() > 0)
            cboServiceItems->SetItemIndex(0);
    } else {
        cboServiceItems->SetCurrentServiceItem(mainItem);
    }
    // Called directly so that m_product and the services match the selection, without relying on
    // OnChange for a change from code.
    cboServiceItemsChange(cboServiceItems);

    m_user = TAppObj::New<TUser>();
    m_user->ReadFromRegistry();
    dsk::TStringList countries;
    for (const char* c : {"Deutschland", "Great Brittain", "Nederland"})
        countries.Add(c);
    FillCountryList(countries);
    // A name already in the combo box is skipped: if FillCountryList brings "Nederland" as well,
    // the second one is found at index 0 or higher and not added again.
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

// Ties the personal data page to m_user, which must exist by now. A label and its control get the
// same property; the country is bound to a combo box instead of an edit.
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

// Lists the sections of the general item, not those of the product; PresetTechInfos picks out the
// product's own by section id. The rows keep bare pointers to the sections, which have to outlive
// them.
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
            // The row's distance to the nearer end sets its length. For the 12 by 32 images tip is
            // 10 and half 16: row 0 has length 0, row 8 has 10 * 8 / 16 = 5, row 16 the full 10,
            // row 17 has distance 14 and length 8, and row 31 is 0 again.
            const int distance = y <= half ? y : h - 1 - y;
            // An image one pixel high gives half 0; the test keeps that from dividing by zero.
            const int right = half > 0 ? tip * distance / half : tip;
            if (right > 0)
                c.FillRect({0, y, right, y + 1});
        }
        image->Repaint();
    }
}

// Drops the old services first, so without a product or collector the buttons have nothing to
// start. Of two services of one kind the later takes the slot. The slot numbers must match the
// order of the buttons in btnServiceClick.
void TfrmProblemSolver::cboServiceItemsChange(dsk::TObject*)
{
    m_product = TServiceItemRef(cboServiceItems->GetCurrentServiceItem());
    m_services.clear();
    for (TServiceRef& r : m_btnServices)
        r = TServiceRef();
    if (!m_product || !m_collector)
        return;
    m_collector->CollectServices(m_product.get(), m_services);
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

// One handler serves four buttons: the sender's place in the array is the slot in m_btnServices. A
// click on a button without a service does nothing.
void TfrmProblemSolver::btnServiceClick(dsk::TObject* sender)
{
    const dsk::TObject* buttons[] = {btnDocReadme, btnDocHelp, btnDocInternet, btnUpdateOnline};
    for (int i = 0; i < 4; ++i)
        if (sender == buttons[i] && m_btnServices[i]) {
            // The copy keeps a reference for the whole call, as a product change during Execute
            // would empty both m_services and the slot.
            TServiceRef hold = m_btnServices[i];
            hold->Execute(m_product.get());
        }
}

// Shows the help and readme rows when their file exists, and the Internet row when the box is
// ticked and the product has an address. A hidden row leaves its space open, as nothing is moved
// up.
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

// The direction is ignored, so a page is set up again when the user comes back to it, and choices
// changed in the meantime are taken over.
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
        // Without Internet the e-mail option disappears, so a check on it moves to the diskette
        // option first; otherwise ContactOption would go on returning coEmail from a hidden
        // button.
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
        // EnableAllPagesButLast opened this page too, so it is set again from the Internet box.
        TabOnlineupdate->SetEnabled(chkIntroInternet->Checked());
    }
}

// Clears allow to hold the user on the page. The introduction is checked in both directions, the
// other pages just when going forward, so incomplete input there does not block the way back.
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
            // The name is taken before the item is offered, as a refused item is freed at once.
            // Looking the entry up by name then works for both outcomes: it finds the new item or
            // the one listed earlier.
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
        // The && stops at the first failing check, so one refusal does not lead to a second. The
        // registry is written after both succeed, so refused data is not stored there.
        allow = dsk::OAC_ValidateControls2(this, m_user) && ValidateControls();
        if (!allow)
            return;
        m_user->WriteToRegistry();
        EnsureReport();
    }
}

// Stops at the first failure, so the user deals with one field at a time. Prefix, company and fax
// may stay empty; e-mail and telephone are required just for the matching way of contact.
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
    // An address filled in without being required is still checked, and an empty one passes.
    // HasValue is asked before the property is read.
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
        // The tick is removed before the box is disabled, so it cannot stay set where the user can
        // no longer reach it.
        chkUserCallBeforeFax->SetChecked(false);
        chkUserCallBeforeFax->SetEnabled(false);
    }
}

// Proposes sections while none is ticked, so the user's own choice survives a return to the page.
// E-mail and diskette get all sections, a printed report those of the product: with rows A, B and
// C and a product that has A and C, B stays clear. Without a product a printed report gets no
// ticks, and FormExitPage makes the user choose.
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

void RegisterProblemSolverForm()
{
    dsk::RegisterFormClass("TfrmProblemSolver",
                           [](dsk::TComponent* owner) -> dsk::TCustomForm* { return new TfrmProblemSolver(owner); });
}

} // namespace svc
