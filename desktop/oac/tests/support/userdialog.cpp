/*
 * Makes a user with sample values and a dialog whose labels and editors are bound to that user's
 * properties, for the tests and the demonstration program alike. StartServiceModel comes first
 * where no fixture has set up the model, since the user's class is described there. The form owns
 * the controls and the returned struct only points at them. The caller keeps the user and
 * disconnects the form before freeing it.
 */
#include "support/userdialog.hpp"

namespace oac_test {

using namespace dsk;

void StartServiceModel()
{
    StartDesktopFramework();
    auto* service = new TAppModel("Quor-Service");
    service->AddObjDescTypes({&fixture::TServiceItemDesc::StaticClass(), &fixture::THelpdeskReportDesc::StaticClass(),
                              &fixture::TUserDesc::StaticClass()});
}

fixture::TUser* SampleUser()
{
    auto* u = TAppObj::New<fixture::TUser>();
    u->LastName->SetAsString("Jansen & Zn");
    u->City->SetAsString("Utrecht");
    // In lower case here; the dialog test expects 'Nederland', both on the combo box and in the
    // property after validation.
    u->Country->SetAsString("nederland");
    u->ReachableFrom->SetAsString("08:30");
    u->ReachableUntil->SetAsString("17:00");
    u->Internet->SetAsVariant(Variant(true));
    return u;
}

namespace {

template <typename T>
T* Put(T* c, TForm* form, const char* name, int left, int top, int width, int height)
{
    c->SetName(name);
    c->SetParent(form);
    c->SetBounds(left, top, width, height);
    return c;
}

} // namespace

UserDialog BuildUserDialog(TComponent* owner, fixture::TUser* user)
{
    UserDialog d;
    d.form = new TForm(owner);
    d.form->SetBorderStyle(bsDialog);
    d.form->SetCaption("Gebruiker");
    d.form->SetClientSize(360, 160);
    d.nameLabel = Put(new TOALabel(d.form), d.form, "lblLastName", 8, 12, 100, 13);
    d.lastName = Put(new TOAEdit(d.form), d.form, "txtLastName", 112, 8, 240, 21);
    d.cityLabel = Put(new TOALabel(d.form), d.form, "lblCity", 8, 40, 100, 13);
    d.city = Put(new TOAEdit(d.form), d.form, "txtCity", 112, 36, 240, 21);
    d.countryLabel = Put(new TOALabel(d.form), d.form, "lblCountry", 8, 68, 100, 13);
    d.country = Put(new TOAComboBox(d.form), d.form, "cmbCountry", 112, 64, 240, 21);
    // A list style takes no free text, so the items have to be there before the binding below
    // shows the country.
    d.country->SetStyle(csDropDownList);
    d.country->SetSorted(true);
    for (const char* c : {"Nederland", "Great Brittain", "Deutschland"})
        d.country->AddItem(c);
    d.fromLabel = Put(new TOALabel(d.form), d.form, "lblFrom", 8, 96, 100, 13);
    d.from = Put(new TOATimeSpinEdit(d.form), d.form, "tseFrom", 112, 92, 80, 21);
    d.untilLabel = Put(new TOALabel(d.form), d.form, "lblUntil", 196, 96, 72, 13);
    // Shows the caption without an access key: 'Bereikbaar tot', where the other labels have an
    // ampersand. It also gets no FocusControl.
    d.untilLabel->SetDisplayKind(LK_SHORTDESCRIPTION);
    d.until = Put(new TOATimeSpinEdit(d.form), d.form, "tseUntil", 272, 92, 80, 21);
    d.internet = Put(new TOACheckBox(d.form), d.form, "chkInternet", 8, 128, 344, 17);
    // The editors share TWinControl but the setting is on IOAControl, hence the cast across. An
    // emptied field then stores NULL, whatever its class would do by itself.
    for (TWinControl* c :
         std::initializer_list<TWinControl*>{d.lastName, d.city, d.country, d.from, d.until, d.internet})
        static_cast<IOAControl*>(dynamic_cast<IOAControl*>(c))->SetEmptyBehavior(EB_NULL);
    d.nameLabel->FocusControl = d.lastName;
    d.cityLabel->FocusControl = d.city;
    d.countryLabel->FocusControl = d.country;
    d.fromLabel->FocusControl = d.from;

    // Binding comes last, because each call shows its value at once and needs the items and
    // settings in place.
    d.nameLabel->SetAppProp(user->LastName);
    d.lastName->SetAppProp(user->LastName);
    d.cityLabel->SetAppProp(user->City);
    d.city->SetAppProp(user->City);
    d.countryLabel->SetAppProp(user->Country);
    d.country->SetAppProp(user->Country);
    d.fromLabel->SetAppProp(user->ReachableFrom);
    d.from->SetAppProp(user->ReachableFrom);
    d.untilLabel->SetAppProp(user->ReachableUntil);
    d.until->SetAppProp(user->ReachableUntil);
    d.internet->SetAppProp(user->Internet);
    return d;
}

} // namespace oac_test
