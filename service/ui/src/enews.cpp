/*
 * Handles the newsletter subscription and the change of address, both built on a request to a
 * script on the web server. ScriptRequestUrl puts the data in a query, SendScriptRequest downloads
 * the answer to a small file through the download dialog, and ReadScriptReply judges and deletes
 * that file. The two forms bind their controls to TUser objects when shown and unbind them when
 * hidden or destroyed. A send button validates first and then works from the bound user objects,
 * not the controls. The address change also goes out by mail before the script request, or can be
 * printed as an RTF form.
 */
#include "service/enews.hpp"

#include <filesystem>
#include <system_error>

#include "desktop/oacinterface.hpp"
#include "desktop/oacontrols.hpp"
#include "desktop/quorbuttons.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/richedit.hpp"
#include "desktop/stringlist.hpp"
#include "placement.hpp"
#include "plat/http.hpp"
#include "plat/profile.hpp"
#include "plat/registry.hpp"
#include "service/apphelp.hpp"
#include "service/country.hpp"
#include "service/downloadform.hpp"
#include "service/mail.hpp"
#include "service/printing.hpp"
#include "service/shared.hpp"
#include "service/updateini.hpp"

namespace svc {

namespace {

// A topic that can't be resolved gives context 0 instead of an exception, so a missing help entry
// can't stop a form from showing.
int HelpTopic(const char* name)
{
    try {
        return HelpContextOf(name);
    } catch (const std::exception&) {
        return 0;
    }
}

// Null and unset properties both read as empty text, so the callers can join values without
// checking them first.
std::string Value(const dsk::TAppProp* prop)
{
    return prop && prop->HasValue() ? prop->GetAsString() : std::string();
}

// Passing null as the caption leaves the one that belongs to the button kind.
dsk::TQuorButton* Button(dsk::TCustomForm* form, dsk::TQuorButtonKind kind, const char* caption, int left, int top,
                         const char* name)
{
    auto* b = Place(new dsk::TQuorButton(form), form, left, top, 84, 25, name);
    b->SetKind(kind);
    if (caption)
        b->SetCaption(caption);
    return b;
}

} // namespace

// The first field is used both as the registry value name and as the key in the script request, so
// a change to it loses stored choices and alters what the server receives. The position in the
// table is also the index into chkCategories.
const TNewsCategory kNewsCategories[6] = {
    {"BusinessSoftware", "chkBusiness", "&Business software"},
    {"PersonalSoftware", "chkPersonal", "&Personal software"},
    {"HobbySoftware", "chkHobby", "&Hobby software"},
    {"CourseSoftware", "chkCursus", "&Training/cursus software"},
    {"GamesSoftware", "chkGames", "&Software games"},
    {"KidsSoftware", "chkKids", "Software voor &Kids"},
};

// ---------------------------------------------------------------------------------------
// The script request

std::string ScriptAddress()
{
    // The address depends on the installed language: with CurrentLanguage "NL" it is read from the
    // NL key below Shared. A missing key or value, or a registry error, falls through to the
    // built-in address.
    try {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (reg.OpenKeyReadOnly("Software\\Quorvani\\Shared")) {
            const std::string language = reg.ReadString("CurrentLanguage");
            if (reg.OpenKeyReadOnly("\\Software\\Quorvani\\Shared\\" + language) && reg.ValueExists("ScriptURL"))
                return reg.ReadString("ScriptURL");
        }
    } catch (const std::exception&) {
    }
    return kBuiltInScriptAddress;
}

std::string ScriptRequestUrl(const std::string& action, const std::string& name,
                             const std::vector<std::string>& categories, const std::string& newEmail,
                             const std::string& oldEmail)
{
    // Every key and value is form-encoded, so an "&", "=" or "#" in a name or address
    // stays inside its value.
    std::string query;
    // The separator goes in front of every pair but the first, giving for example
    // "Action=abonneren&Name=Jansen&EmailOld=".
    auto add = [&](const std::string& key, const std::string& value) {
        if (!query.empty())
            query += "&";
        query += plat::form_encode(key) + "=" + plat::form_encode(value);
    };
    add("Action", action);
    add("Name", name);
    add("EmailOld", oldEmail);
    add("EmailNew", newEmail);
    // Chosen categories are sent as "1"; the others are left out of the query altogether, not sent
    // as "0".
    for (const std::string& category : categories)
        add(category, "1");
    add("Id", "QuorService");
    add("Version", ServiceVersion());
    add("Language", ServiceLanguage());
    return ScriptAddress() + "?" + query;
}

std::string ScriptReplyFile()
{
    const std::string folder = TempFolder();
    // No separator is added to the temporary folder, so TempFolder has to return one at its end;
    // the program folder, used when there is none, gets it here.
    return (folder.empty() ? ProgramFolder() + "/" : folder) + "Script.ini";
}

bool ReadScriptReply(const std::string& path)
{
    // The reply is read into memory before the file is deleted. It is deleted even when it can't
    // be read, so a later request never finds an old answer.
    const std::optional<plat::ProfileText> reply = plat::ProfileText::load(path.c_str());
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return reply && ScriptReplySucceeded(*reply);
}

// Success takes two things: the transfer must complete, and the reply must say that the script did
// its work. An empty caption keeps the download form's own title. The dialog is modal, so the call
// returns only after it has closed.
bool SendScriptRequest(const std::string& action, const std::string& name, const std::string& caption,
                       const std::vector<std::string>& categories, const std::string& newEmail,
                       const std::string& oldEmail)
{
    const std::string reply = ScriptReplyFile();
    const std::string url = ScriptRequestUrl(action, name, categories, newEmail, oldEmail);
    if (!RunDownload(&MakeDownloadForm<TfrmEnewsDownload>, caption, url, reply, kMaxTextDownload))
        return false;
    return ReadScriptReply(reply);
}

// ---------------------------------------------------------------------------------------
// The newsletter form

TfrmENews::TfrmENews(dsk::TComponent* owner) : dsk::TQuorForm(owner)
{
    BeginLoading();
    SetName("frmENews");
    SetCaption("Quorvani E-Nieuws");
    SetBorderStyle(dsk::bsDialog);
    Position = dsk::poScreenCenter;
    SetClientSize(432, 360);

    optSubscript = Place(new dsk::TRadioButton(this), this, 12, 10, 400, 17, "optSubscript");
    optSubscript->SetCaption("&Quorvani E-Nieuws abonnement aanvragen");
    optSubscript->SetChecked(true);
    optSubscript->SetTabOrder(0);
    lblSubscript = Place(new dsk::TLabel(this), this, 30, 30, 390, 42, "lblSubscript");
    lblSubscript->SetAutoSize(false);
    lblSubscript->SetWordWrap(true);
    lblSubscript->SetCaption("Ik wil door Quorvani E-Nieuws maandelijks op de hoogte worden gehouden van Quorvani "
                             "software producten en aanbiedingen. Voeg onderstaande gegevens daarom aan de Quorvani "
                             "E-Nieuws mailinglijst toe.");
    optUnsubscript = Place(new dsk::TRadioButton(this), this, 12, 76, 400, 17, "optUnsubscript");
    optUnsubscript->SetCaption("Qu&orvani E-Nieuws abonnement opzeggen");
    optUnsubscript->SetTabOrder(1);
    lblUnsubscript = Place(new dsk::TLabel(this), this, 30, 96, 390, 30, "lblUnsubscript");
    lblUnsubscript->SetAutoSize(false);
    lblUnsubscript->SetWordWrap(true);
    lblUnsubscript->SetCaption("Ik wil Quorvani E-Nieuws niet meer ontvangen. Verwijder daarom mijn naam en e-mail "
                               "adres van de Quorvani E-Nieuws mailinglijst.");
    // The help topic follows the chosen option. FormShow sets the subscribe topic itself, which
    // matches the option ticked at the start.
    optSubscript->OnClick = [this](dsk::TObject*) { HelpContext = HelpTopic("hh_SubscribeENews"); };
    optUnsubscript->OnClick = [this](dsk::TObject*) { HelpContext = HelpTopic("hh_CancelENews"); };

    txtLastName = Place(new dsk::TOAEdit(this), this, 100, 136, 200, 21, "txtLastName");
    txtLastName->SetTabOrder(2);
    lblLastName = Place(new dsk::TLabel(this), this, 12, 140, 80, 13, "lblLastName");
    lblLastName->SetCaption("&Naam");
    lblLastName->FocusControl = txtLastName;
    txtEmail = Place(new dsk::TOAEdit(this), this, 100, 162, 200, 21, "txtEmail");
    txtEmail->SetEmptyBehavior(dsk::EB_EMPTYSTRING);
    txtEmail->SetTabOrder(3);
    lblEmail = Place(new dsk::TOALabel(this), this, 12, 166, 80, 13, "lblEmail");
    lblEmail->FocusControl = txtEmail;

    lblInterest = Place(new dsk::TLabel(this), this, 12, 194, 400, 13, "lblInterest");
    lblInterest->SetCaption("Ik ben vooral ge\xEFnteresseerd in nieuws over:");
    for (int i = 0; i < 6; ++i) {
        // The boxes fill two columns row by row: number 3 lands in column 1 of row 1, at left 230
        // and top 236. The control name comes from the table too.
        auto* box = Place(new dsk::TCheckBox(this), this, 30 + (i % 2) * 200, 214 + (i / 2) * 22, 190, 17,
                          kNewsCategories[i].control);
        box->SetCaption(kNewsCategories[i].caption);
        box->SetChecked(true);
        // The boxes take tab positions 4 to 9, between the e-mail field at 3 and the send button
        // at 10. A seventh category would need the buttons moved up.
        box->SetTabOrder(4 + i);
        chkCategories[i] = box;
    }
    btnSend = Button(this, dsk::bkOK, "E-mailen", 152, 324, "btnSend");
    btnSend->SetDefault(true);
    btnSend->SetTabOrder(10);
    btnSend->OnClick = [this](dsk::TObject*) { btnSendClick(); };
    btnCancel = Button(this, dsk::bkCancel, nullptr, 242, 324, "btnCancel");
    btnCancel->SetTabOrder(11);
    btnHelp = Button(this, dsk::bkHelp, nullptr, 332, 324, "btnHelp");
    btnHelp->SetTabOrder(12);
    OnShow = [this](dsk::TObject*) { FormShow(); };
    OnHide = [this](dsk::TObject*) { dsk::OAC_DisconnectControls(this); };
    EndLoading();

    // The user must exist before the form is shown, as FormShow binds the controls to its
    // properties.
    User = dsk::TAppObj::New<TUser>();
    User->ReadFromRegistry();
    // An address missing from the registry becomes empty text, so the old value saved in FormShow
    // and the bound edit start from a set value.
    if (!User->EMail->HasValue())
        User->EMail->SetValue("");
    Created();
}

void TfrmENews::BeforeDestroy()
{
    // The controls hold properties of User, so they are disconnected before it is freed. Hiding
    // the form does the same, but a form may be destroyed without having been hidden.
    dsk::OAC_DisconnectControls(this);
    if (User) {
        dsk::TObject::Free(User);
        User = nullptr;
    }
    dsk::TQuorForm::BeforeDestroy();
}

void TfrmENews::FormShow()
{
    HelpContext = HelpTopic("hh_SubscribeENews");
    // Keeps the address as it was when the form opened. SendRequest later passes it as EmailOld,
    // so the server can find the subscription after the user has typed a new address; it must be
    // saved before the edit is bound.
    User->EMail->SaveOldValue();
    txtLastName->SetAppProp(User->LastName);
    lblEmail->SetAppProp(User->EMail);
    txtEmail->SetAppProp(User->EMail);
    try {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        // A category without a stored value keeps the tick from the constructor, so a first-time
        // user sees all six ticked. A stored value other than "True" clears the box.
        if (reg.OpenKeyReadOnly(kRegistrationKey))
            for (int i = 0; i < 6; ++i)
                if (reg.ValueExists(kNewsCategories[i].key))
                    chkCategories[i]->SetChecked(
                        dsk::TStringList::CompareText(reg.ReadString(kNewsCategories[i].key), "True") == 0);
    } catch (const std::exception&) {
    }
}

// Stops at the first problem, so the user sees one message at a time, with the focus put on the
// field concerned where this method gives the warning.
bool TfrmENews::CheckInput()
{
    // The constructor ticks one of the two, so having neither is treated as a program error and
    // raised, not shown as a warning about the input.
    if (!optSubscript->Checked() && !optUnsubscript->Checked())
        throw dsk::EQuorvani(ClassName(), ".ValidateControls :", "One of the option buttons must be checked.");
    if (!CheckRequiredEdit(txtLastName))
        return false;
    if (!IsValidMailAddress(txtEmail->Text())) {
        ShowWarning("Geen correct e-mailadres.");
        txtEmail->SetFocus();
        return false;
    }
    // A subject is required only for a subscription; someone who cancels may leave every box
    // empty.
    if (optSubscript->Checked()) {
        bool any = false;
        for (dsk::TCheckBox* box : chkCategories)
            any = any || box->Checked();
        if (!any) {
            ShowWarning("Geef minimaal \xE9\xE9n onderwerp aan, waarin u ge\xEFnteresseerd bent.");
            chkCategories[0]->SetFocus();
            return false;
        }
    }
    return true;
}

// Writes all six values, "False" included, because FormShow treats a missing value as ticked. The
// key is created if needed. Failures are swallowed: not being able to store the choices doesn't
// hold up the request.
void TfrmENews::SaveCategories()
{
    try {
        plat::reg::Registry reg(plat::reg::Root::LocalMachine);
        if (!reg.OpenKey(kRegistrationKey, true))
            return;
        for (int i = 0; i < 6; ++i)
            reg.WriteString(kNewsCategories[i].key, chkCategories[i]->Checked() ? "True" : "False");
    } catch (const std::exception&) {
    }
}

void TfrmENews::SendRequest()
{
    const std::string action = optSubscript->Checked() ? "abonneren" : "annuleren";
    std::vector<std::string> categories;
    for (int i = 0; i < 6; ++i)
        if (chkCategories[i]->Checked())
            categories.push_back(kNewsCategories[i].key);
    // The choices are stored before sending and so survive a failed request, whereas the name and
    // address are written to the registry only after the server has accepted them.
    SaveCategories();
    std::string oldEmail;
    // When there is no old value to be had, the request still goes out, with an empty EmailOld.
    try {
        oldEmail = User->EMail->GetOldValue();
    } catch (const std::exception&) {
    }
    if (SendScriptRequest(action, Value(User->LastName), "", categories, Value(User->EMail), oldEmail)) {
        User->WriteToRegistry();
        ShowInformation("Uw opdracht is verwerkt.");
    } else {
        ShowInformation("Het verzenden van uw opdacht is niet gelukt.");
    }
}

void TfrmENews::btnSendClick()
{
    // The first check works on the bound controls and the user object, the second on the rules of
    // this form; SendRequest reads the user object, so it may run only after both. Clearing the
    // modal result keeps the dialog open for a correction.
    if (dsk::OAC_ValidateControls2(this, User) && CheckInput())
        SendRequest();
    else
        SetModalResult(dsk::mrNone);
}

// ---------------------------------------------------------------------------------------
// The address-change form

TfrmAddressChange::TfrmAddressChange(dsk::TComponent* owner) : dsk::TQuorForm(owner)
{
    BeginLoading();
    SetName("frmAddressChange");
    SetCaption("Adreswijziging");
    SetBorderStyle(dsk::bsDialog);
    Position = dsk::poScreenCenter;
    SetClientSize(560, 400);
    // The helpers below number the controls as they are created, so the order of the calls is the
    // tab order: 0 to 3 for the name and company, 4 to 8 for the old address, 9 to 16 for the new
    // data, then the buttons.
    int tab = 0;
    auto edit = [&](int left, int top, int width, const char* name) {
        auto* e = Place(new dsk::TOAEdit(this), this, left, top, width, 21, name);
        e->SetEmptyBehavior(dsk::EB_EMPTYSTRING);
        e->SetTabOrder(tab++);
        return e;
    };
    auto combo = [&](int left, int top, const char* name) {
        auto* c = Place(new dsk::TOAComboBox(this), this, left, top, 170, 21, name);
        c->SetStyle(dsk::csDropDownList);
        c->SetSorted(true);
        c->SetTabOrder(tab++);
        return c;
    };
    // These labels get their caption later from a property. They are kept in Labels in order of
    // creation, and FormShow pairs them with properties by position, so a new one needs an entry
    // at the same place in that list.
    auto boundLabel = [&](dsk::TWinControl* control, int left, int top) {
        auto* l = Place(new dsk::TOALabel(this), this, left, top, 90, 13, nullptr);
        l->FocusControl = control;
        Labels.push_back(l);
        return l;
    };
    // Labels with a fixed caption stay out of Labels, so they don't shift the positions of the
    // bound ones. The old address uses them, as its properties aren't in the list in FormShow.
    auto label = [&](const char* caption, dsk::TWinControl* control, int left, int top, bool bold = false) {
        auto* l = Place(new dsk::TLabel(this), this, left, top, 90, 13, nullptr);
        l->SetCaption(caption);
        l->FocusControl = control;
        if (bold) {
            plat::FontSpec font = l->Font();
            font.style |= plat::fsBold;
            l->SetFont(font);
        }
        return l;
    };

    txtInitials = edit(110, 10, 80, "txtInitials");
    boundLabel(txtInitials, 12, 14);
    txtPrefix = edit(110, 36, 80, "txtPrefix");
    boundLabel(txtPrefix, 12, 40);
    txtLastName = edit(110, 62, 160, "txtLastName");
    boundLabel(txtLastName, 12, 66);
    txtCompany = edit(380, 10, 170, "txtCompany");
    boundLabel(txtCompany, 290, 14);

    // The heading needs more than the 90 pixels the helper gives, so its bounds are set again.
    label("Vul uw oude adresgegevens in", nullptr, 12, 100, true)->SetBounds(12, 100, 260, 13);
    txtOldStreet = edit(110, 120, 160, "txtOldStreet");
    label("St&raat", txtOldStreet, 12, 124);
    txtOldHouseNumber = edit(110, 146, 80, "txtOldHouseNumber");
    label("Hu&isnummer", txtOldHouseNumber, 12, 150);
    txtOldZipCode = edit(110, 172, 80, "txtOldZipCode");
    label("P&ostcode", txtOldZipCode, 12, 176);
    txtOldCity = edit(110, 198, 160, "txtOldCity");
    label("Pl&aats", txtOldCity, 12, 202);
    cboOldCountry = combo(110, 224, "cboOldCountry");
    label("Lan&d", cboOldCountry, 12, 228);

    label("Vul uw nieuwe adresgegevens in", nullptr, 290, 100, true)->SetBounds(290, 100, 260, 13);
    txtNewStreet = edit(380, 120, 170, "txtNewStreet");
    boundLabel(txtNewStreet, 290, 124);
    txtNewHouseNumber = edit(380, 146, 80, "txtNewHouseNumber");
    boundLabel(txtNewHouseNumber, 290, 150);
    txtNewZipCode = edit(380, 172, 80, "txtNewZipCode");
    boundLabel(txtNewZipCode, 290, 176);
    txtNewCity = edit(380, 198, 170, "txtNewCity");
    boundLabel(txtNewCity, 290, 202);
    cboNewCountry = combo(380, 224, "cboNewCountry");
    boundLabel(cboNewCountry, 290, 228);
    txtNewEmail = edit(380, 250, 170, "txtNewEmail");
    boundLabel(txtNewEmail, 290, 254);
    txtNewPhone = edit(380, 276, 170, "txtNewPhone");
    boundLabel(txtNewPhone, 290, 280);
    txtNewFax = edit(380, 302, 170, "txtNewFax");
    boundLabel(txtNewFax, 290, 306);

    btnPrint = Button(this, dsk::bkPrint, "Afdrukken", 194, 364, "btnPrint");
    // A click closes the form by default; btnPrintClick takes the result back when the input is
    // wrong or nothing was printed.
    btnPrint->ModalResult = dsk::mrOk;
    btnPrint->SetTabOrder(tab++);
    btnPrint->OnClick = [this](dsk::TObject*) { btnPrintClick(); };
    btnSend = Button(this, dsk::bkOK, "E-mailen", 284, 364, "btnSend");
    btnSend->SetDefault(true);
    btnSend->SetTabOrder(tab++);
    btnSend->OnClick = [this](dsk::TObject*) { btnSendClick(); };
    btnCancel = Button(this, dsk::bkCancel, nullptr, 374, 364, "btnCancel");
    btnCancel->SetTabOrder(tab++);
    btnHelp = Button(this, dsk::bkHelp, nullptr, 464, 364, "btnHelp");
    btnHelp->SetTabOrder(tab++);
    OnShow = [this](dsk::TObject*) { FormShow(); };
    OnHide = [this](dsk::TObject*) { dsk::OAC_DisconnectControls(this); };
    EndLoading();

    // There are two copies of the user: OldUser supplies the old address and the customer number,
    // NewUser takes the changes. Both start from the registry, so the new fields open with the
    // present data.
    OldUser = dsk::TAppObj::New<TUser>();
    OldUser->ReadFromRegistry();
    // A field the registry does not hold is an empty field, which the required-field
    // checks name, not a value the form cannot validate.
    for (dsk::TStringProp* prop : {OldUser->Initials, OldUser->Prefix, OldUser->LastName, OldUser->Organization,
                                   OldUser->Street, OldUser->HouseNumber, OldUser->ZipCode, OldUser->City,
                                   OldUser->Country, OldUser->EMail, OldUser->Tel, OldUser->Fax})
        if (!prop->HasValue())
            prop->SetValue("");
    NewUser = dsk::TAppObj::New<TUser>();
    // This has to come after the loop above, so that the copy gets the empty texts as well.
    NewUser->Assign(OldUser);
    Created();
}

void TfrmAddressChange::BeforeDestroy()
{
    // The controls point into both users, so they let go before either is freed.
    dsk::OAC_DisconnectControls(this);
    for (TUser** user : {&OldUser, &NewUser})
        if (*user) {
            dsk::TObject::Free(*user);
            *user = nullptr;
        }
    dsk::TQuorForm::BeforeDestroy();
}

void TfrmAddressChange::FormShow()
{
    HelpContext = HelpTopic("hh_ChangeAddress");
    dsk::TStringList countries;
    FillCountryList(countries);
    for (dsk::TOAComboBox* c : {cboOldCountry, cboNewCountry}) {
        // The form may be shown more than once; without this the countries would be added again
        // each time. The lists are filled before the country properties are bound, so a stored
        // country can be matched with an entry.
        c->Clear();
        for (int i = 0; i < countries.GetCount(); ++i)
            c->AddItem(countries.Get(i));
    }
    // The name and company fields at the top belong to NewUser although they stand above both
    // addresses. Only the old street, house number, postcode and town are bound to OldUser here,
    // with the old country following below.
    const std::pair<dsk::TOAEdit*, dsk::TAppProp*> edits[] = {
        {txtInitials, NewUser->Initials},  {txtPrefix, NewUser->Prefix},
        {txtLastName, NewUser->LastName},  {txtCompany, NewUser->Organization},
        {txtOldStreet, OldUser->Street},   {txtOldHouseNumber, OldUser->HouseNumber},
        {txtOldZipCode, OldUser->ZipCode}, {txtOldCity, OldUser->City},
        {txtNewStreet, NewUser->Street},   {txtNewHouseNumber, NewUser->HouseNumber},
        {txtNewZipCode, NewUser->ZipCode}, {txtNewCity, NewUser->City},
        {txtNewEmail, NewUser->EMail},     {txtNewPhone, NewUser->Tel},
        {txtNewFax, NewUser->Fax},
    };
    for (const auto& [control, prop] : edits)
        control->SetAppProp(prop);
    cboOldCountry->SetAppProp(OldUser->Country);
    cboNewCountry->SetAppProp(NewUser->Country);
    // Must stay in the order in which the constructor calls boundLabel: name parts, company,
    // address, country, then e-mail, telephone and fax.
    dsk::TAppProp* const labelled[] = {NewUser->Initials,     NewUser->Prefix, NewUser->LastName,
                                       NewUser->Organization, NewUser->Street, NewUser->HouseNumber,
                                       NewUser->ZipCode,      NewUser->City,   NewUser->Country,
                                       NewUser->EMail,        NewUser->Tel,    NewUser->Fax};
    // Both lengths are checked, so a difference between the two lists leaves labels without a
    // caption instead of reading past an end.
    for (std::size_t i = 0; i < Labels.size() && i < std::size(labelled); ++i)
        Labels[i]->SetAppProp(labelled[i]);
}

bool TfrmAddressChange::CheckRequiredFields()
{
    // The prefix, company, e-mail, telephone, fax and the whole old address may stay empty. The
    // check stops at the first required field that fails.
    for (dsk::TOAEdit* e : {txtInitials, txtLastName, txtNewStreet, txtNewHouseNumber, txtNewCity, txtNewZipCode})
        if (!CheckRequiredEdit(e))
            return false;
    return CheckRequiredCombo(cboNewCountry);
}

bool TfrmAddressChange::Validate()
{
    // The second check runs only when the controls have passed validation against NewUser.
    return dsk::OAC_ValidateControls2(this, NewUser) && CheckRequiredFields();
}

bool TfrmAddressChange::SendAddressMail()
{
    dsk::PushCursor(dsk::crHourGlass);
    // The destructor restores the cursor on each way out, including the early return without a
    // mail server and an exception while sending.
    struct Pop {
        ~Pop() { dsk::PopCursor(); }
    } pop;
    // The customer number and the name in the subject come from the same record: the stored one if
    // it has a number, else the edited one.
    const TUser* subjectUser = OldUser->HasCustomerNumber() ? OldUser : NewUser;
    const std::string subject = subjectUser->GetCustomerNumber() + " " + Value(subjectUser->LastName);
    // The town follows the other lines, so the mailbox learns the whole address.
    const std::vector<std::string> body = {
        Value(NewUser->LastName),    Value(NewUser->Prefix),  Value(NewUser->Initials),     Value(NewUser->Street),
        Value(NewUser->HouseNumber), Value(NewUser->ZipCode), Value(NewUser->Country),      Value(NewUser->Tel),
        Value(NewUser->Fax),         Value(NewUser->EMail),   Value(NewUser->Organization), Value(NewUser->City),
    };
    // Without a configured server the mail isn't attempted and the user is told why; btnSendClick
    // then also reports that sending failed.
    const std::string server = Value(NewUser->Mailserver);
    if (server.empty()) {
        ShowWarning("Er is geen mail-server ingesteld.");
        return false;
    }
    return SendServiceMail(Value(NewUser->EMail), {kAddressChangeMailbox}, subject, nullptr, server, body);
}

void TfrmAddressChange::btnSendClick()
{
    if (!Validate()) {
        SetModalResult(dsk::mrNone);
        return;
    }
    // The e-mail address is checked here and not in Validate, because it serves as the sender of
    // the mail; the printed form can do without one.
    if (!IsValidMailAddress(Value(NewUser->EMail))) {
        ShowWarning("Geen correct e-mailadres.");
        txtNewEmail->SetFocus();
        SetModalResult(dsk::mrNone);
        return;
    }
    // The new data is stored before sending and stays stored if that fails. OldUser is a separate
    // copy in memory, so the script request below can still pass the earlier address.
    NewUser->WriteToRegistry();
    bool sent = SendAddressMail();
    // The script is called only after the mail has gone, and both must succeed for the message to
    // say that the change was sent.
    if (sent)
        sent = SendScriptRequest(
            "wijzigen", Value(NewUser->LastName) + " " + Value(NewUser->Prefix) + " " + Value(NewUser->Initials),
            "Versturen adreswijziging", {}, Value(NewUser->EMail), Value(OldUser->EMail));
    ShowInformation(sent ? "De adreswijziging is verzonden." : "Het verzenden van de adreswijziging is niet gelukt.");
}

// Builds the form as RTF source, one string per line. The brace opened in the first line is closed
// by the last, so further content has to go in between. RTF counts font sizes in half points:
// \fs24 is 12 points and \fs32 is 16.
std::vector<std::string> TfrmAddressChange::AddressChangeRtf() const
{
    std::vector<std::string> lines;
    lines.push_back("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}{\\f1\\froman\\fcharset2{\\*"
                    "\\fname Symbol;}MT Symbol;}{\\f2\\fswiss\\fcharset1 MS Sans Serif;}{\\f3\\fswiss\\fprq2 "
                    "Arial;}{\\f4\\fnil\\fprq2\\fcharset2 Wingdings;}{\\f5\\fswiss Tahoma;}}");
    lines.push_back("{\\colortbl\\red0\\green0\\blue0;}");
    lines.push_back("\\deflang1033\\pard\\plain\\f3\\fs32\\cf0\\b Adreswijziging\\plain\\f3\\fs20\\cf0 ");
    lines.push_back("\\par");
    lines.push_back("\\par \\pard\\tx4828\\tx6816\\plain\\f3\\fs24\\cf0 Stuur of fax dit formulier naar:");
    lines.push_back(std::string("\\par \\plain\\f3\\fs24\\cf0\\b ") + kFormCompany);
    lines.push_back(std::string("\\par \\plain\\lang1043\\f3\\fs24\\cf0\\b\\protect ") + kFormPostBox);
    lines.push_back(std::string("\\par ") + kFormPostcodeTown);
    lines.push_back(std::string("\\par Fax: ") + kFormFax);
    lines.push_back("\\par \\pard\\tx2556\\plain\\f3\\fs24\\cf0 " + std::string(116, '-'));
    // The old address.
    auto v = [](const dsk::TAppProp* p) { return EscapeRtf(Value(p)); };
    // The line is left out for someone without a customer number, so the form shows no empty
    // label.
    if (OldUser->HasCustomerNumber())
        lines.push_back("\\par \\pard\\tx2272\\plain\\f3\\fs32\\cf0\\b Klantennummer:\\tab " +
                        EscapeRtf(OldUser->GetCustomerNumber()) + "\\plain\\f3\\fs32\\cf0 ");
    lines.push_back("\\par \\plain\\f3\\fs24\\cf0 ");
    lines.push_back("\\par \\plain\\f3\\fs24\\cf0\\b Oude adresgegevens\\plain\\f3\\fs24\\cf0");
    lines.push_back("\\par");
    lines.push_back("\\par   Postcode\\tab " + v(OldUser->ZipCode));
    lines.push_back("\\par   Huisnummer\\tab " + v(OldUser->HouseNumber));
    lines.push_back("\\par   Straat\\tab " + v(OldUser->Street));
    lines.push_back("\\par   Plaats\\tab " + v(OldUser->City));
    lines.push_back("\\par   Land\\tab " + v(OldUser->Country));
    lines.push_back("\\par");
    // Appends the new data to the same list, below the old address, so the two can be compared on
    // paper.
    AddUserBlockRtf(lines, *NewUser);
    lines.push_back("\\par }");
    return lines;
}

bool TfrmAddressChange::PrintAddressChange(const std::vector<std::string>& lines)
{
    // The dialog opens with one copy. Zero or less means that nothing is to be printed, and the
    // method then returns false, as it does for a failed print.
    const int copies = dsk::ExecutePrintDialog(1);
    if (copies <= 0)
        return false;
    dsk::PushCursor(dsk::crHourGlass);
    const bool printed = PrintLines(lines, copies);
    dsk::PopCursor();
    return printed;
}

// Unlike sending, printing needs no valid e-mail address or mail server, just the checks in
// Validate.
void TfrmAddressChange::btnPrintClick()
{
    if (!Validate()) {
        SetModalResult(dsk::mrNone);
        return;
    }
    // Stored before the print dialog opens, so the new data is kept even if the user cancels
    // there. In that case the form stays open and printing can be tried again.
    NewUser->WriteToRegistry();
    if (!PrintAddressChange(AddressChangeRtf()))
        SetModalResult(dsk::mrNone);
}

} // namespace svc
