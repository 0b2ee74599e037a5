/*
 * Lets the user change the mail server kept in a TUser object, which the form creates, fills from
 * the registry and frees itself. The edit is connected to the Mailserver property when the form
 * shows and disconnected when it hides. OK validates the controls against the user object and
 * writes to the registry only if that succeeds; a cancel writes nothing. The user object therefore
 * has to exist before the first show and outlast the connection.
 */
#include "service/mailserverform.hpp"

#include "placement.hpp"
#include "service/mail.hpp"

namespace svc {

TfrmMailserver::TfrmMailserver(dsk::TComponent* owner) : dsk::TQuorForm(owner)
{
    BeginLoading();
    SetName("frmMailserver");
    SetCaption("Mailserver instelling");
    SetBorderStyle(dsk::bsDialog);
    Position = dsk::poScreenCenter;
    SetClientSize(392, 232);

    txtMailserver = Place(new dsk::TOAEdit(this), this, 88, 12, 200, 21, "txtMailserver");
    txtMailserver->SetEmptyBehavior(dsk::EB_EMPTYSTRING);
    txtMailserver->SetTabOrder(0);
    lblMailserver = Place(new dsk::TLabel(this), this, 12, 16, 70, 13, "lblMailserver");
    lblMailserver->SetCaption("&Mailserver");
    lblMailserver->FocusControl = txtMailserver;
    btnRestore = Place(new dsk::TQuorButton(this), this, 296, 10, 84, 25, "btnRestore");
    btnRestore->SetCaption("&Herstel");
    btnRestore->SetTabOrder(1);
    btnRestore->OnClick = [this](dsk::TObject* s) { btnRestoreClick(s); };

    pnlWarning = Place(new dsk::TPanel(this), this, 12, 46, 368, 140, "pnlWarning");
    pnlWarning->BevelOuter = dsk::bvLowered;
    pnlWarning->SetCaption("");
    lblWarning1 = Place(new dsk::TLabel(this), pnlWarning, 8, 8, 352, 52, "lblWarning1");
    lblWarning1->SetWordWrap(true);
    lblWarning1->SetCaption("In sommige gevallen kan het voorkomen dat uw Internet Provider niet kan werken met de "
                            "mailserver van Quorvani. U kunt uw Service rapport of adreswijziging dan niet via "
                            "e-mail naar Quorvani sturen.");
    lblWarning2 = Place(new dsk::TLabel(this), pnlWarning, 8, 68, 352, 64, "lblWarning2");
    lblWarning2->SetWordWrap(true);
    lblWarning2->SetCaption("Dit probleem is op te lossen door de mailserver instelling te wijzigen. Doet u dit "
                            "niet zelf, maar neem hiervoor contact op met het Service Center. Zij kunnen u precies "
                            "vertellen wat u moet doen om dit probleem op te lossen.");

    btnOK = Place(new dsk::TQuorButton(this), this, 204, 198, 88, 25, "btnOK");
    btnOK->SetKind(dsk::bkOK);
    btnOK->SetTabOrder(2);
    btnOK->OnClick = [this](dsk::TObject* s) { btnOKClick(s); };
    btnCancel = Place(new dsk::TQuorButton(this), this, 296, 198, 88, 25, "btnCancel");
    btnCancel->SetKind(dsk::bkCancel);
    btnCancel->SetTabOrder(3);

    OnShow = [this](dsk::TObject* s) { FormShow(s); };
    OnHide = [this](dsk::TObject* s) { FormHide(s); };
    EndLoading();

    // FormShow uses User without a null test, so it is made and read here, before the form can be
    // shown.
    User = dsk::TAppObj::New<TUser>();
    User->ReadFromRegistry();
    Created();
}

// The edit may still be connected to a property of User, so the controls are disconnected before
// User is freed. Clearing the pointer makes a second pass skip the Free.
void TfrmMailserver::BeforeDestroy()
{
    dsk::OAC_DisconnectControls(this);
    if (User) {
        dsk::TObject::Free(User);
        User = nullptr;
    }
    dsk::TQuorForm::BeforeDestroy();
}

void TfrmMailserver::FormShow(dsk::TObject*)
{
    txtMailserver->SetAppProp(User->Mailserver);
}

void TfrmMailserver::FormHide(dsk::TObject*)
{
    dsk::OAC_DisconnectControls(this);
}

// Puts the default in the edit; the registry keeps its old value until OK is pressed.
void TfrmMailserver::btnRestoreClick(dsk::TObject*)
{
    txtMailserver->SetText(kDefaultMailserver);
}

// When validation fails the registry is left as it was.
void TfrmMailserver::btnOKClick(dsk::TObject*)
{
    if (dsk::OAC_ValidateControls2(this, User))
        User->WriteToRegistry();
}

// The modal result is not needed, because btnOKClick has done the saving by the time ShowModal
// returns.
void ShowMailserverSettings()
{
    auto* form = new TfrmMailserver(&dsk::Application());
    form->ShowModal();
    dsk::TObject::Free(form);
}

} // namespace svc
