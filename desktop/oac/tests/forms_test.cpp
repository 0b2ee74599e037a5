// Form-wide validation and disconnection over a dialog that edits a user.
#include "oacfixture.hpp"

namespace oac_test {
namespace {

using fixture::Owned;
using fixture::TUser;

// The user's dialog: a time editor and an edit on the first page, and on the second page
// (not shown at first) the city edit and a check box, then a label and a panel with the
// country combo box.
class Dialog : public Oac {
protected:
    // Builds the tree the tests walk: the form owns every control, while the parents differ
    // (sheet, panel or form). Tab order follows those parents, so moving a control changes which
    // failure a validation reports first.
    void SetUp() override
    {
        // Must come first: it creates the form that owns and carries the controls below.
        Oac::SetUp();
        pages = Place(new TPageControl(form), 8, 8, 260, 200, "Pages");
        // Position 0 keeps the pages ahead of the panel and of the fixture's plain edit, which
        // sits at 99.
        pages->SetTabOrder(0);
        first = new TTabSheet(form);
        first->SetPageControl(pages);
        second = new TTabSheet(form);
        second->SetPageControl(pages);
        from = OnPage(new TOATimeSpinEdit(form), first, 8, "From");
        name = OnPage(new TOAEdit(form), first, 40, "LastName");
        city = OnPage(new TOAEdit(form), second, 8, "City");
        tel = OnPage(new TOAEdit(form), second, 40, "Tel");
        // An emptied telephone field stores NULL, as the service's dialogs set it.
        tel->SetEmptyBehavior(EB_NULL);
        fax = OnPage(new TOACheckBox(form), second, 72, "CallBeforeFax");
        label = Place(new TOALabel(form), 280, 40, 100, 13, "CityLabel");
        panel = Place(new TPanel(form), 280, 60, 110, 40, "Panel");
        // Not made with Place, which would put it on the form; its parent has to be the panel.
        country = new TOAComboBox(form);
        country->SetName("Country");
        country->SetParent(panel);
        country->SetBounds(4, 4, 100, 21);
        // Leaves the second page hidden, so a test can tell that a validation turned to it.
        pages->SetActivePage(first);
    }
    // The form stays the owner and the page becomes the parent, so top counts from the page's own
    // edge.
    template <typename T>
    T* OnPage(T* c, TTabSheet* page, int top, const std::string& n)
    {
        c->SetName(n);
        c->SetParent(page);
        c->SetBounds(8, top, 200, 21);
        return c;
    }
    // City is bound twice, to the edit and to the label. Binding shows the present value at once,
    // so tests that need values on the controls call GiveValues first.
    void Bind(TUser* u)
    {
        from->SetAppProp(u->ReachableFrom);
        name->SetAppProp(u->LastName);
        city->SetAppProp(u->City);
        tel->SetAppProp(u->Tel);
        fax->SetAppProp(u->CallBeforeFax);
        label->SetAppProp(u->City);
        country->SetAppProp(u->Country);
    }
    // Gives each bound property a state the validation accepts, so that only what a test takes
    // away afterwards can fail. NULL counts as such a state for Tel; uninitialized would not.
    void GiveValues(TUser* u)
    {
        u->ReachableFrom->SetAsString("08:00");
        u->LastName->SetAsString("Jansen");
        u->City->SetAsString("Utrecht");
        u->Tel->SetNull();
        u->CallBeforeFax->SetAsVariant(Variant(false));
        u->Country->SetAsString("Nederland");
    }

    TPageControl* pages = nullptr;
    TTabSheet *first = nullptr, *second = nullptr;
    TOATimeSpinEdit* from = nullptr;
    TOAEdit *name = nullptr, *city = nullptr, *tel = nullptr;
    TOACheckBox* fax = nullptr;
    TOALabel* label = nullptr;
    TPanel* panel = nullptr;
    TOAComboBox* country = nullptr;
};

// With false the search goes down through pages and panel, hidden page included; with true it
// stops at the direct children. The page control, the sheets, the panel, the label and the plain
// edit stay out of the result.
TEST_F(Dialog, ControlsAreListedInTabOrderWindowedOnly)
{
    std::vector<TWinControl*> list;
    OAC_GetControls(list, form, false);
    EXPECT_EQ(list, (std::vector<TWinControl*>{from, name, city, tel, fax, country}));
    OAC_GetControls(list, panel, true);
    EXPECT_EQ(list, (std::vector<TWinControl*>{country}));
    // The bound windowed controls all lie deeper than the form's direct children. The empty result
    // also shows that a call drops what the list held before.
    OAC_GetControls(list, form, true);
    EXPECT_TRUE(list.empty());
}

// One changed edit has the focus and the other is on the hidden page; both texts reach the user,
// so writing depends neither on focus nor on visibility.
TEST_F(Dialog, ValuesAndNullPassAndEveryControlIsWritten)
{
    Owned<TUser> user;
    GiveValues(user.p);
    Bind(user.p);
    form->Show();
    name->SetFocus();
    name->SetText("de Vries");
    city->SetText("Ede");
    EXPECT_TRUE(OAC_ValidateControls2(form, user.p));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(user->LastName->GetAsString(), "de Vries");
    EXPECT_EQ(user->City->GetAsString(), "Ede");
    // The empty telephone field is copied as NULL under EB_NULL, and NULL passes the check.
    EXPECT_TRUE(user->Tel->IsNull());
}

// City and Tel both lack a value, but City comes earlier in the tab order, so there is a single
// box and it names 'Plaats'.
TEST_F(Dialog, FirstUninitializedPropertyInTabOrderIsShown)
{
    Owned<TUser> user;
    GiveValues(user.p);
    user->City->Uninitialize();
    user->Tel->Uninitialize();
    Bind(user.p);
    city->SetValidateErrorBehavior(SV_CLEAR);
    form->Show();
    name->SetFocus();
    EXPECT_FALSE(OAC_ValidateControls2(form, user.p));
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"box \"Dienst\" \"Het veld 'Plaats' is leeg.\r\nGeef het veld 'Plaats' "
                                        "een waarde.\" [OK] OK"}));
    // The focus was on the first page; reporting the failure brings the other page forward and
    // moves the focus to the failing edit.
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_EQ(form->ActiveControl(), city);
    // Its ValidateErrorBehavior was applied.
    EXPECT_EQ(user->City->GetAsString(), "");
}

// ReachableFrom comes before LastName in tab order, and both start uninitialized. The editor's
// 10:30 is copied before the check, so the first failure left is 'Achternaam'.
TEST_F(Dialog, TimeEditorWritesItsOwnTimeBeforeTheCheck)
{
    Owned<TUser> user;
    GiveValues(user.p);
    user->ReachableFrom->Uninitialize();
    user->LastName->Uninitialize();
    Bind(user.p);
    from->SetText("10:30");
    EXPECT_FALSE(OAC_ValidateControls2(form, user.p));
    EXPECT_EQ(user->ReachableFrom->GetAsString(), "10:30");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Het veld 'Achternaam' is leeg."), std::string::npos) << Boxes()[0];
}

// Validation takes the object to look at as its argument. Tel now belongs to the stranger, so its
// text is not written and its uninitialized state raises no box.
TEST_F(Dialog, ControlsOfAnotherObjectAreNeitherCopiedNorTested)
{
    Owned<TUser> user, stranger;
    GiveValues(user.p);
    Bind(user.p);
    tel->SetAppProp(stranger->Tel);
    tel->SetText("0800");
    EXPECT_TRUE(OAC_ValidateControls2(form, user.p));
    EXPECT_FALSE(stranger->Tel->IsInitialized());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Dialog, ActiveControlsTypedValueIsWrittenWithoutLeavingIt)
{
    Owned<TUser> user, stranger;
    GiveValues(user.p);
    Bind(user.p);
    // Bound to another object, so only the active control's own copy writes it.
    tel->SetAppProp(stranger->Tel);
    // The form must be visible and the second page active before the telephone edit can take the
    // focus and receive typed text.
    form->Show();
    pages->SetActivePage(second);
    tel->SetFocus();
    SendText("030");
    // Typing alone writes nothing, so the value found after the validation was put there by the
    // validation.
    EXPECT_FALSE(stranger->Tel->IsInitialized());
    EXPECT_TRUE(OAC_ValidateControls2(form, user.p));
    EXPECT_EQ(stranger->Tel->GetAsString(), "030");
    EXPECT_EQ(form->ActiveControl(), tel);
}

// A handler that sets handled to true replaces the whole visible reaction: no box, no change of
// page, no move of the focus. The validation still answers false.
TEST_F(Dialog, ErrorHandlerTakesTheFailure)
{
    Owned<TUser> user;
    GiveValues(user.p);
    user->City->Uninitialize();
    Bind(user.p);
    Recorder rec;
    rec.handle = true;
    city->SetOnError(TOACErrorEvent(&rec, &Recorder::Error));
    form->Show();
    name->SetFocus();
    EXPECT_FALSE(OAC_ValidateControls2(form, user.p));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(form->ActiveControl(), name);
    EXPECT_EQ(pages->ActivePage(), first);
    ASSERT_EQ(rec.lines.size(), 1u);
    // Compares only the start of the line. The 2 is the context passed for a validation; a failing
    // exit passes 1.
    EXPECT_EQ(rec.lines[0].rfind("error 2 OAC_DoValidateControls2:  Field 'Plaats' cannot be nil", 0), 0u)
        << rec.lines[0];
}

TEST_F(Dialog, DisconnectedControlsFollowNothingAndGoQuietly)
{
    Owned<TUser> user;
    GiveValues(user.p);
    Bind(user.p);
    OAC_DisconnectControls(form);
    // The label is no windowed control, so the list uses the interface that the label and the
    // editors share.
    for (IOAControl* c : std::initializer_list<IOAControl*>{from, name, city, tel, fax, label, country})
        EXPECT_EQ(c->GetAppProp(), nullptr);
    // The controls no longer follow the property and keep what they showed last.
    user->City->SetAsString("Zwolle");
    EXPECT_EQ(city->Text(), "Utrecht");
    EXPECT_EQ(label->Caption(), "&Plaats");
    // The object goes first; freeing the controls raises nothing.
    TObject::Free(user.p);
    // Keeps the holder from pointing at the object just freed.
    user.p = nullptr;
    // The controls go before the form that owns them; the other way round this list would hold
    // freed pointers.
    for (TControl* c : std::initializer_list<TControl*>{from, name, city, tel, fax, label, country})
        EXPECT_NO_THROW(TObject::Free(c));
    EXPECT_NO_THROW(TObject::Free(form));
    form = nullptr;
}

// Each row leaves out one argument and gives the exact message expected. Some functions name
// themselves in it, others give the bare assertion text.
TEST_F(Dialog, MissingArgumentsAreAssertions)
{
    Owned<TUser> user;
    struct Row {
        std::function<void()> call;
        const char* text;
    };
    const Row rows[] = {
        {[&] { OAC_ValidateControls2(nullptr, user.p); }, "OAC_ValidateControls2:  Parameter cannot be nil"},
        {[&] { OAC_ValidateControls2(form, nullptr); }, "Assertion failure"},
        {[&] { OAC_DoValidateControls2(form, nullptr); }, "OAC_DoValidateControls2:  Parameter cannot be nil"},
        {[&] { OAC_CopyControlsToProps(form, nullptr); }, "Assertion failure"},
        {[&] { OAC_DisconnectControls(nullptr); }, "OAC_DisconnectControls:  Parameter cannot be nil"},
        {[&] { CopyValueToAppProp(nullptr); }, "CopyValueToAppProp:  Parameter cannot be nil"},
        {[&] { OAC_ShowValidateError(nullptr); }, "Assertion failure"},
        {[&] {
             std::vector<TWinControl*> l;
             OAC_GetControls(l, nullptr, false);
         },
         "Assertion failure"},
    };
    for (const Row& row : rows) {
        // A call that returns is reported as a failure, and an exception of another type leaves
        // the loop and fails the test.
        try {
            row.call();
            ADD_FAILURE() << row.text;
        } catch (const EAssertionFailed& e) {
            EXPECT_STREQ(e.what(), row.text);
        }
    }
}

// A text that cannot be converted is no false answer but an exception to the caller.
TEST_F(Dialog, FailedCopyLeavesAsValidationFailure)
{
    Owned<TUser> user;
    GiveValues(user.p);
    Bind(user.p);
    // A text the date property refuses: the copy's failure leaves the validation.
    Owned<TBinding> b;
    // Bound to b, the object passed to the validation, so this edit is the one concerned; the
    // dialog's other controls belong to the user and are passed over.
    auto* birth = Place(new TOAEdit(form), 280, 120, 100, 21, "Birth");
    birth->SetAppProp(b->Birth);
    birth->SetText("geen datum");
    EXPECT_THROW(OAC_ValidateControls2(form, b.p), EQuorValidate);
}

} // namespace
} // namespace oac_test
