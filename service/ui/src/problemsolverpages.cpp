// The problem solver's nine pages and their controls, laid out in code.
#include <algorithm>

#include "placement.hpp"
#include "service/problemsolverform.hpp"
#include "service/serviceimages.hpp"

namespace svc {

namespace {

// Builds the wizard's whole control tree in one pass: the page control, its nine sheets, then the
// controls of each sheet at fixed positions within their parent. Tables drive most of the repeated
// parts; their rows hold the addresses of the form's members, and the loops write the new controls
// into them, which is how the event code reaches them later. Captions that depend on the product
// or the way of contact stay empty until FormEnterPage or UpdateDocumentationPage fills them. A
// last loop moves the sheets' contents down, so the controls have to be placed before it.
constexpr int kPageWidth = 472;
constexpr int kPageHeight = 208;
// The wizard's frame covers the top of a page: the pages' contents start below it.
constexpr int kPageTop = 8;

} // namespace

// Runs from the constructor and has to finish before a handler uses the members it fills. The form
// is passed as owner of the controls, while the parent sets where they appear, so a label inside a
// panel moves along with that panel.
void TfrmProblemSolver::BuildPages()
{
    // The page control becomes 480 by 236: a sheet of 472 by 208 at 4, 24 leaves a border of 4 at
    // the right and at the bottom.
    pageProblemSolver =
        Place(new dsk::TPageControl(this), this, 8, 8, kPageWidth + 8, kPageHeight + 28, "pageProblemSolver");
    // The rows stand in the order of the wizard's steps, since the sheets join the page control in
    // that order.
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
    cboServiceItems = Place(new TServiceItemComboBox(this), TabIntro, 76, 117, 260, 21, "cboServiceItems");
    cboServiceItems->SetStyle(dsk::csDropDownList);
    cboServiceItems->SetTabOrder(0);
    cboServiceItems->OnChange = [this](dsk::TObject* s) { cboServiceItemsChange(s); };
    // The & marks the access key of the label, and FocusControl names the control it leads to, as
    // a combo box has no caption of its own.
    MakeLabel(this, TabIntro, 8, 121, 64, 14, "&Programma")->FocusControl = cboServiceItems;
    MakeLabel(this, TabIntro, 8, 142, 456, 14, "Geef aan of u over een Internet-aansluiting beschikt");
    chkIntroInternet = Place(new dsk::TOACheckBox(this), TabIntro, 20, 157, 300, 17, "chkIntroInternet");
    chkIntroInternet->SetCaption("&Ik beschik over een Internetaansluiting");
    chkIntroInternet->SetChecked(true);
    chkIntroInternet->SetTabOrder(1);
    MakeLabel(this, TabIntro, 8, 180, 456, 14, "Kik op 'Volgende' om te beginnen met het zoeken naar een oplossing.");

    // 2. Documentation: a button, a pointer and a panel per source.
    struct DocRow {
        // The first three fields point at the members that receive the row's controls. The number
        // and length of the lines decide how high the panel gets.
        dsk::TQuorButton** button;
        dsk::TImage** pointer;
        dsk::TPanel** panel;
        const char *buttonName, *pointerName, *panelName;
        std::uint8_t picture;
        std::vector<const char*> lines;
    };
    // The order here sets the position on the page: btnServiceClick goes by the sender, so the
    // rows need not follow the slots of m_btnServices.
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
        // The button is 40 high in a panel of at least 50, so top + 5 centres it at the minimum
        // height; the pointer of 32 is centred by top + 9. The pointer spans 52 to 64, right up to
        // the panel.
        auto* b = Place(new dsk::TQuorButton(this), TabDocumentation, 8, top + 5, 40, 40, r.buttonName);
        b->SetCaption("");
        b->SetGlyph(ServicePicture(r.picture, true));
        b->OnClick = [this](dsk::TObject* s) { btnServiceClick(s); };
        *r.button = b;
        *r.pointer = Place(new dsk::TImage(this), TabDocumentation, 52, top + 9, 12, 32, r.pointerName);
        auto* p = Place(new dsk::TPanel(this), TabDocumentation, 64, top, 400, 50, r.panelName);
        p->SetCaption("");
        p->BevelOuter = dsk::bvNone;
        p->SetColor(plat::clWindow);
        // The texts one below the other, each as high as its wrapped lines; the panel
        // grows to hold them.
        int y = 3;
        for (const char* line : r.lines) {
            dsk::TLabel* l = MakeLabel(this, p, 6, y, 388, 14, line);
            // MakeLabel turns the automatic size off. It is turned on here so that Height gives
            // the height of the wrapped text; with the fixed 14 a longer text would be cut off and
            // the next one placed too high.
            l->SetAutoSize(true);
            l->SetTransparent(true);
            y += l->Height() + 1;
        }
        // Two texts of 14 high end with y at 3 + 15 + 15 = 33, so the panel keeps its 50 and the
        // next row starts 52 lower. With heights of 14, 28 and 14, y is 62, the panel becomes 64
        // and the next row starts 66 lower.
        p->SetHeight(std::max(50, y + 2));
        *r.panel = p;
        top += p->Height() + 2;
    }
    // Placed below the last panel, whatever its height. The text stays empty until
    // UpdateDocumentationPage puts in the product's name.
    lblDocTry = MakeLabel(this, TabDocumentation, 8, top + 1, 456, 28, "", "lblDocTry");

    // 3. Online update.
    btnUpdateOnline = Place(new dsk::TQuorButton(this), TabOnlineupdate, 8, 16, 40, 40, "btnUpdateOnline");
    btnUpdateOnline->SetCaption("");
    btnUpdateOnline->SetGlyph(ServicePicture(kImageUpdate, true));
    // The same handler as for the documentation buttons; it finds this button last in its array
    // and starts the service in slot 3.
    btnUpdateOnline->OnClick = [this](dsk::TObject* s) { btnServiceClick(s); };
    imgUpdate = Place(new dsk::TImage(this), TabOnlineupdate, 52, 20, 12, 32, "imgUpdate");
    pnlUpdate = Place(new dsk::TPanel(this), TabOnlineupdate, 64, 8, 400, 56, "pnlUpdate");
    pnlUpdate->SetCaption("");
    pnlUpdate->BevelOuter = dsk::bvNone;
    // PaintPointers takes the pointer's colour from the panel, so the colour has to be set before
    // the first show.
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
        auto* r = Place(new dsk::TRadioButton(this), TabContactHelpdesk, 4, top, 466, 34, o.name);
        r->SetCaption(o.caption);
        r->SetTabOrder(order++);
        *o.option = r;
        top += 44;
    }
    // The default, set after the loop has filled the member. If the Internet box is cleared,
    // FormEnterPage moves the choice to the diskette option.
    optContactEmail->SetChecked(true);

    // 5. Problem.
    lblProblemGoal = MakeLabel(this, TabProblemDescription, 8, 0, 456, 14, "", "lblProblemGoal");
    txtProblemGoal = Place(new dsk::TOAEdit(this), TabProblemDescription, 8, 15, 456, 21, "txtProblemGoal");
    txtProblemGoal->SetTabOrder(0);
    lblProblemGoal->FocusControl = txtProblemGoal;
    auto* lblDescription =
        MakeLabel(this, TabProblemDescription, 8, 40, 456, 14, "&Geef een omschrijving van het probleem.");
    memoProblemDescription =
        Place(new dsk::TOAMemo(this), TabProblemDescription, 8, 55, 456, 50, "memoProblemDescription");
    memoProblemDescription->SetTabOrder(1);
    lblDescription->FocusControl = memoProblemDescription;
    auto* lblActions =
        MakeLabel(this, TabProblemDescription, 8, 108, 456, 14,
                  "&Beschrijf indien mogelijk de handelingen die u verrichtte toen het probleem optrad.");
    memoProblemActions = Place(new dsk::TOAMemo(this), TabProblemDescription, 8, 123, 456, 36, "memoProblemActions");
    memoProblemActions->SetTabOrder(2);
    lblActions->FocusControl = memoProblemActions;
    auto* lblErrorMessage = MakeLabel(this, TabProblemDescription, 8, 162, 456, 14,
                                      "&Noteer een eventuele foutmelding, die door het programma gegeven werd.");
    // The lowest control of the page: it ends at 177 + 21 = 198, and at 206 after the shift at the
    // end, which leaves 2 of the 208 that a page is high.
    txtProblemErrorMessage =
        Place(new dsk::TOAEdit(this), TabProblemDescription, 8, 177, 456, 21, "txtProblemErrorMessage");
    lblErrorMessage->FocusControl = txtProblemErrorMessage;
    txtProblemErrorMessage->SetTabOrder(3);

    // 6. Technical information.
    MakeLabel(this, TabTechInfo, 8, 0, 456, 28,
              "Kies de onderdelen van de technische informatie over uw computer die in het servicerapport worden "
              "opgenomen.");
    lstTechInfos = Place(new dsk::TListView(this), TabTechInfo, 8, 30, 456, 158, "lstTechInfos");
    lstTechInfos->SetViewStyle(dsk::vsReport);
    // One column as wide as the list's inside less a scroll bar.
    lstTechInfos->AddColumn("Onderdeel", 456 - 4 - 16);
    lstTechInfos->SetCheckBoxes(true);
    lstImgTech = new dsk::TImageList(this, 16, 16);
    lstImgTech->SetName("lstImgTech");
    // The pictures are added from number 0 up without gaps, so that a picture's number is also its
    // index in the image list.
    for (int i = 0; i < kTechInfoPictureCount; ++i) {
        const dsk::TBitmap picture = TechInfoPicture(static_cast<std::uint8_t>(i));
        lstImgTech->Add(picture.Pixels(), picture.TransparentColor());
    }
    lstTechInfos->SetSmallImages(lstImgTech);

    // 7. Personal data: a label bound to the property's caption and its control.
    struct Field {
        // A null edit marks the row that gets the country's combo box instead. Column and row are
        // places in a grid of two columns; the width goes for the control alone.
        dsk::TOALabel** label;
        const char* labelName;
        dsk::TOAEdit** edit;
        const char* editName;
        int column, row, width;
    };
    // The rows stand in tab order, left before right within a line, so moving a row here changes
    // the tab order too.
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
        // The fax number, column 1 and row 5, gets x = 8 + 236 = 244 and y = 2 + 120 = 122. Its
        // control starts at 332 and ends at 472, exactly the width of the page, so column 1 has no
        // room for a wider one.
        const int x = 8 + f.column * 236, y = 2 + f.row * 24;
        *f.label = Place(new dsk::TOALabel(this), TabPersonalInfo, x, y + 3, 84, 14, f.labelName);
        dsk::TWinControl* control = nullptr;
        if (f.edit) {
            auto* e = Place(new dsk::TOAEdit(this), TabPersonalInfo, x + 88, y, f.width, 21, f.editName);
            e->SetEmptyBehavior(dsk::EB_NULL);
            *f.edit = e;
            control = e;
        } else {
            cboUserCountry =
                Place(new dsk::TOAComboBox(this), TabPersonalInfo, x + 88, y, f.width, 21, "cboUserCountry");
            cboUserCountry->SetStyle(dsk::csDropDownList);
            cboUserCountry->SetSorted(true);
            cboUserCountry->SetEmptyBehavior(dsk::EB_NULL);
            control = cboUserCountry;
        }
        // The twelve fields take 0 to 11; the two times and the fax box further down go on
        // counting with 12, 13 and 14.
        control->SetTabOrder(order++);
        (*f.label)->FocusControl = control;
    }
    txtUserLastName->SetEmptyBehavior(dsk::EB_EMPTYSTRING);
    // The e-mail edit follows the country in the tab order.
    txtUserEmail->SetTabOrder(cboUserCountry->TabOrder() + 1);
    // The handler uses chkUserCallBeforeFax, which is created further down, so the fax edit's text
    // must not be changed before that point.
    txtUserFax->OnChange = [this](dsk::TObject* s) { txtUserFaxChange(s); };
    MakeLabel(this, TabPersonalInfo, 8, 151, 150, 14, "Telefonisch be&reikbaar van");
    txtUserTimeFrom = Place(new dsk::TOATimeSpinEdit(this), TabPersonalInfo, 160, 147, 60, 21, "txtUserTimeFrom");
    MakeLabel(this, TabPersonalInfo, 228, 151, 60, 14, "tot en &met");
    txtUserTimeUntil = Place(new dsk::TOATimeSpinEdit(this), TabPersonalInfo, 284, 147, 60, 21, "txtUserTimeUntil");
    MakeLabel(this, TabPersonalInfo, 350, 151, 30, 14, "uur");
    for (dsk::TOATimeSpinEdit* t : {txtUserTimeFrom, txtUserTimeUntil}) {
        t->MinuteIncrement = 30;
        // Five characters hold a time such as 08:30.
        t->SetMaxLength(5);
        t->SetTabOrder(order++);
    }
    chkUserCallBeforeFax = Place(new dsk::TOACheckBox(this), TabPersonalInfo, 8, 176, 300, 17, "chkUserCallBeforeFax");
    chkUserCallBeforeFax->SetCaption("Bellen &alvorens naar dit nummer te faxen");
    // Disabled because the fax edit is still empty; txtUserFaxChange enables it once there is a
    // number.
    chkUserCallBeforeFax->SetEnabled(false);
    chkUserCallBeforeFax->SetTabOrder(order++);

    // 8. Notification and the service centre's telephone numbers.
    MakeLabel(this, tabNotification, 8, 4, 456, 28,
              "De gegevens die u zojuist heeft ingevuld zullen opgenomen worden in een gegevensbestand. ");
    MakeLabel(this, tabNotification, 8, 34, 456, 28,
              "Op deze manier kan Quorvani optimale ondersteuning verlenen op haar software. Uw gegevens worden "
              "uiteraard vertrouwelijk behandeld.");
    MakeLabel(this, tabNotification, 8, 66, 456, 14, "Klik op 'Volgende' als u hiermee akkoord gaat.");
    pnlTelephone = Place(new dsk::TPanel(this), tabNotification, 8, 88, 456, 104, "pnlTelephone");
    pnlTelephone->SetCaption("");
    pnlTelephone->BevelOuter = dsk::bvLowered;
    // \x80 is the euro sign in Windows-1252, the character set of these captions. The space behind
    // it ends the escape; a hexadecimal digit there would be read as part of it.
    MakeLabel(this, pnlTelephone, 8, 6, 440, 14, "Service Center: 0900-0000000 (\x80 0,10 per minuut)");
    MakeLabel(this, pnlTelephone, 8, 24, 440, 14, "Technische ondersteuning: 0900-1111111 (\x80 0,25 per minuut)");
    MakeLabel(this, pnlTelephone, 8, 46, 440, 52,
              "Voor de zakelijke producten van Quorvani is een apart ondersteuningscontract nodig. Informatie daarover "
              "geeft het Service Center op 000-2222222.");

    // 9. The report: a search and tool bar above the preview, the next step below it.
    cboSearch = Place(new dsk::TComboBox(this), TabHelpdeskReport, 72, 2, 150, 21, "cboSearch");
    cboSearch->OnChange = [this](dsk::TObject* s) { cboSearchChange(s); };
    cboSearch->OnClick = [this](dsk::TObject* s) { btnSearchClick(s); };
    MakeLabel(this, TabHelpdeskReport, 8, 6, 62, 14, "Zoeken naar")->FocusControl = cboSearch;
    struct {
        dsk::TQuorSpeedButton** button;
        const char *name, *caption, *hint;
        int left, width;
        // A pointer to a member function, so that one loop can hook up four different handlers.
        void (TfrmProblemSolver::*click)(dsk::TObject*);
    } tools[] = {
        {&btnSearch, "btnSearch", "Zoeken", "Zoeken... (Ctrl+F)", 224, 52, &TfrmProblemSolver::btnSearchClick},
        {&btnEMail, "btnEMail", "E-mail", "E-mailen... (Ctrl+E)", 280, 44, &TfrmProblemSolver::btnEMailClick},
        {&btnMail, "btnMail", "Opslaan", "Opslaan... (Ctrl+S)", 326, 50, &TfrmProblemSolver::btnMailClick},
        {&btnPrint, "btnPrint", "Afdrukken", "Afdrukken... (Ctrl+P)", 378, 60, &TfrmProblemSolver::btnPrintClick},
    };
    for (const auto& t : tools) {
        auto* b = Place(new dsk::TQuorSpeedButton(this), TabHelpdeskReport, t.left, 1, t.width, 23, t.name);
        b->SetCaption(t.caption);
        b->SetHint(t.hint);
        b->SetFlat(true);
        // Copied out of the row, so that the handler keeps its own value: the table is gone when
        // BuildPages returns, before a click can come.
        const auto click = t.click;
        b->OnClick = [this, click](dsk::TObject* s) { (this->*click)(s); };
        *t.button = b;
    }
    memoReportView = Place(new dsk::TQuorRichEdit2(this), TabHelpdeskReport, 8, 26, 456, 102, "memoReportView");
    memoReportView->SetReadOnly(true);
    memoReportView->SetAutoURLDetect(false);
    memoReportView->SetUndoLimit(0);
    btnOpenAppendix = Place(new dsk::TQuorSpeedButton(this), TabHelpdeskReport, 300, 130, 164, 21, "btnOpenAppendix");
    btnOpenAppendix->SetHint("Bijlage toevoegen... (Ctrl+B)");
    btnOpenAppendix->SetCaption("0 Bijlagen (0 Kb)...");
    btnOpenAppendix->OnClick = [this](dsk::TObject* s) { btnOpenAppendixClick(s); };
    // The next step's two lines across the page, below the attachments' button.
    lblReport1 = MakeLabel(this, TabHelpdeskReport, 8, 153, 456, 14, "", "lblReport1");
    // Both lines stay empty until FormEnterPage chooses the instruction that fits the way of
    // contact; for a stored report it clears them again.
    lblReport2 = MakeLabel(this, TabHelpdeskReport, 8, 167, 456, 14, "", "lblReport2");
    Label3 = MakeLabel(this, TabHelpdeskReport, 8, 183, 456, 14,
                       "Klik op 'Vorige' voor informatie over de telefoonnummers van het Service Center.", "Label3");

    for (int i = 0; i < pageProblemSolver->PageCount(); ++i) {
        dsk::TTabSheet* sheet = pageProblemSolver->Page(i);
        // Goes over the direct children of a sheet: the texts inside panels move along with their
        // panel and would otherwise shift twice. It has to follow the last control, as one added
        // later would stay 8 too high. btnDocHelp goes from 5 to 13 this way.
        for (int k = 0; k < sheet->ControlCount(); ++k) {
            dsk::TControl* c = sheet->Control(k);
            c->SetTop(c->Top() + kPageTop);
        }
    }

    dlgSave = new dsk::TSaveDialog(this);
    dlgSave->SetName("dlgSave");
    dlgSave->DefaultExt = "zip"; // "Case" becomes "Case.zip", as proposed
    dlgSave->FileName = "Case.zip";
    // The form gets the keys before the focused control does, which shortcuts for the whole form,
    // such as the Ctrl+F in the hints, depend on.
    KeyPreview = true;
}

} // namespace svc
