// The members of the family as a person sees them: texts, captions, check states and
// typing, with their type tests.
#include "desktop/datetime.hpp"
#include "oacfixture.hpp"

namespace oac_test {
namespace {

using fixture::Owned;
using fixture::TUser;

TEST_F(Oac, EditLimitsTypingToTheStringMaximumWithoutCuttingByBinding)
{
    Owned<TBinding> b;
    auto* edit = Place(new TOAEdit(form), 8, 8, 300, 21, "Edit");
    edit->SetAppProp(b->Name);
    EXPECT_EQ(edit->MaxLength(), 30);
    form->Show();
    edit->SetFocus();
    // One character more than the maximum is typed, and the last is dropped: 31 sent, 30 kept.
    SendText(std::string(31, 'a'));
    EXPECT_EQ(edit->Text(), std::string(30, 'a'));
    // A date property has no limit.
    edit->SetAppProp(b->Birth);
    EXPECT_EQ(edit->MaxLength(), 0);
    // A text already longer is kept when the limit comes.
    edit->SetText(std::string(40, 'b'));
    edit->SetAppProp(nullptr);
    edit->SetText(std::string(40, 'b'));
    Owned<TUser> user;
    edit->SetAppProp(user->Mailserver);
    EXPECT_EQ(edit->MaxLength(), 40);
    edit->SetAppProp(b->Name);
    // Binding shows the state of the property. Name has no text here, so the 40 characters set
    // before are replaced by an empty text.
    EXPECT_EQ(edit->Text(), "");
    b->Name->SetAsString(std::string(30, 'c'));
    // The maximum of 30 holds for typing only; 35 characters set by code stay whole.
    edit->SetText(std::string(35, 'd'));
    EXPECT_EQ(edit->Text(), std::string(35, 'd'));
}

TEST_F(Oac, EditedEmptyEditWritesNullOrEmptyText)
{
    Owned<TUser> user;
    user->Fax->SetAsString("030-1234567");
    auto* edit = Place(new TOAEdit(form), 8, 8, 200, 21, "Edit");
    edit->SetAppProp(user->Fax);
    form->Show();
    for (TOACEmptyBehavior behavior : {EB_NULL, EB_EMPTYSTRING}) {
        // The pass before emptied the property, so the number is put back to give Delete something
        // to remove.
        user->Fax->SetAsString("030-1234567");
        edit->SetEmptyBehavior(behavior);
        edit->SetFocus();
        edit->SelectAll();
        SendKey(VK_DELETE);
        other->SetFocus();
        // Both behaviours leave the property initialized; they differ in whether it is NULL or
        // holds an empty text.
        ASSERT_TRUE(user->Fax->IsInitialized());
        EXPECT_EQ(user->Fax->IsNull(), behavior == EB_NULL);
        if (behavior == EB_EMPTYSTRING) {
            EXPECT_EQ(user->Fax->GetAsString(), "");
        }
    }
}

TEST_F(Oac, MemoAndTimeEditorTypeTests)
{
    Owned<fixture::THelpdeskReport> report;
    Owned<TBinding> b;
    auto* memo = Place(new TOAMemo(form), 8, 8, 200, 60, "Memo");
    // The memo takes both properties in turn. The first binding has no expectation of its own: a
    // refused type would throw and end the test.
    memo->SetAppProp(report->ReportText);
    memo->SetAppProp(b->Note);
    b->Note->SetAsString("regel een\r\nregel twee");
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"regel een", "regel twee"}));
    auto* time = Place(new TOATimeSpinEdit(form), 8, 80, 80, 21, "Time");
    // Each binding is wrapped in a closure so that it runs inside the try block below, where it
    // must throw with exactly the given text.
    struct Row {
        std::function<void()> bind;
        const char* text;
    };
    const Row rows[] = {
        {[&] { memo->SetAppProp(b->Flag); }, "TOAMemo.SetAppProp: anAppProp must be a TStringProp or a TMemoProp."},
        {[&] { time->SetAppProp(b->Note); }, "TOATimeSpinEdit.SetAppProp: anAppProp must be a TStringProp."},
        {[&] { (new TOACheckBox(form))->SetAppProp(b->Name); },
         "TOACheckBox.SetAppProp: AppProp-type not supported by control"},
    };
    for (const Row& row : rows) {
        try {
            row.bind();
            // Reached only when a binding is accepted, so a missing exception counts as a failure.
            ADD_FAILURE() << row.text;
        } catch (const EAssertionFailed& e) {
            EXPECT_STREQ(e.what(), row.text);
        }
    }
    // The memo's text goes back on exit.
    memo->SetText("nieuw");
    // The refused binding to Flag did not disturb the earlier one: the memo still writes to Note.
    Leave(memo);
    EXPECT_EQ(b->Note->GetAsString(), "nieuw");
}

TEST_F(Oac, TimeEditorKeepsItsOwnTimeForAnUninitializedProperty)
{
    Owned<TUser> user;
    auto* from = Place(new TOATimeSpinEdit(form), 8, 8, 80, 21, "Van");
    // The time is set before the binding. The uninitialized property has no value to show, so
    // 09:30 stays in the editor and is written on leaving, even without an edit.
    from->SetTime(EncodeTime(9, 30, 0, 0));
    from->SetAppProp(user->ReachableFrom);
    EXPECT_EQ(from->Text(), "09:30");
    Leave(from);
    EXPECT_EQ(user->ReachableFrom->GetAsString(), "09:30");
    // A value shows; the arrow keys step and leaving writes.
    user->ReachableFrom->SetAsString("08:00");
    EXPECT_EQ(from->Text(), "08:00");
    from->SetFocus();
    // One press of Up adds half an hour: 08:00 becomes 08:30.
    SendKey(VK_UP);
    other->SetFocus();
    EXPECT_EQ(user->ReachableFrom->GetAsString(), "08:30");
    // A handler of its own on OnExit replaces the writing.
    int exits = 0;
    from->OnExit = [&](TObject*) { ++exits; };
    from->SetFocus();
    SendKey(VK_UP);
    other->SetFocus();
    EXPECT_EQ(exits, 1);
    // The second Up changes the editor, but the handler only counts the exit, so the property
    // keeps 08:30.
    EXPECT_EQ(user->ReachableFrom->GetAsString(), "08:30");
}

TEST_F(Oac, CheckBoxStatesAndGrayedBehaviour)
{
    Owned<TUser> user;
    auto* box = Place(new TOACheckBox(form), 8, 8, 300, 17, "Box");
    EXPECT_EQ(box->DisplayKind(), CK_LABELDESCRIPTION);
    EXPECT_EQ(box->GrayedBehavior, GB_NULL);
    struct Row {
        TGrayedBehavior behavior;
        bool initialized;
    };
    for (const Row& row : {Row{GB_NULL, true}, Row{GB_UNINITIALIZE, false}}) {
        user->CallBeforeFax->SetAsVariant(Variant(true));
        // The box is unbound while the property and the behaviour change, so both are in place
        // when the next binding shows the state.
        box->SetAppProp(nullptr);
        user->CallBeforeFax->Uninitialize();
        box->GrayedBehavior = row.behavior;
        box->SetAppProp(user->CallBeforeFax);
        EXPECT_EQ(box->State(), cbGrayed);
        Leave(box);
        // Leaving a grayed box turns the uninitialized property into NULL under GB_NULL and leaves
        // it uninitialized under GB_UNINITIALIZE.
        EXPECT_EQ(user->CallBeforeFax->IsInitialized(), row.initialized);
        if (row.initialized) {
            EXPECT_TRUE(user->CallBeforeFax->IsNull());
        }
    }
    // A click on the grayed box checks it.
    form->Show();
    SendClick(box);
    EXPECT_EQ(box->State(), cbChecked);
    user->CallBeforeFax->SetAsVariant(Variant(true));
    EXPECT_EQ(box->State(), cbChecked);
    user->CallBeforeFax->SetAsVariant(Variant(false));
    EXPECT_EQ(box->State(), cbUnchecked);
    // A click writes on exit (and at once with FireOnChangeEvents).
    form->Show();
    SendClick(box);
    // The click has checked the box, but the property stays false until the focus moves away.
    EXPECT_FALSE(user->CallBeforeFax->GetValue());
    other->SetFocus();
    EXPECT_TRUE(user->CallBeforeFax->GetValue());
    box->SetFireOnChangeEvents(true);
    SendClick(box);
    // This second click unchecks the box again, and the property follows without an exit.
    EXPECT_FALSE(user->CallBeforeFax->GetValue());
}

TEST_F(Oac, CheckBoxAndLabelCaptionsByDisplayKind)
{
    Owned<TUser> user;
    auto* box = Place(new TOACheckBox(form), 8, 8, 300, 17, "Box");
    struct Row {
        TCheckBoxDisplayKind kind;
        const char* caption;
        const char* unbound;
    };
    // The three description kinds take the caption from the property and leave it empty once
    // unbound; CK_NONE leaves the form's own caption alone in both cases.
    const Row rows[] = {
        {CK_LABELDESCRIPTION, "Bellen alvorens &naar dit nummer te faxen", ""},
        {CK_SHORTDESCRIPTION, "Bellen alvorens naar dit nummer te faxen", ""},
        {CK_LONGDESCRIPTION, "Gebruiker moet eerst worden gebeld voordat een fax kan worden gestuurd.", ""},
        {CK_NONE, "Op het formulier", "Op het formulier"},
    };
    for (const Row& row : rows) {
        // The caption is set again for each row, because unbinding in the row before may have
        // emptied it.
        box->SetCaption("Op het formulier");
        box->SetDisplayKind(row.kind);
        box->SetAppProp(user->CallBeforeFax);
        EXPECT_EQ(box->Caption(), row.caption);
        box->SetAppProp(nullptr);
        EXPECT_EQ(box->Caption(), row.unbound);
    }

    auto* label = Place(new TOALabel(form), 8, 40, 300, 13, "Label");
    user->Organization->SetAsString("Jansen & Zn");
    label->SetAppProp(user->Organization);
    // No kind has been set yet, so this is the label's default: the description with its
    // accelerator.
    EXPECT_EQ(label->Caption(), "&Bedrijf");
    EXPECT_EQ(label->Accelerator(), 'B');
    struct LabelRow {
        TLabelDisplayKind kind;
        const char* caption;
    };
    // In a caption a single ampersand marks the accelerator, so the value's own ampersand is
    // doubled: "Jansen & Zn" becomes "Jansen && Zn".
    const LabelRow labels[] = {
        {LK_VALUE, "Jansen && Zn"},
        {LK_SHORTDESCRIPTION, "Bedrijf"},
        {LK_LONGDESCRIPTION, "Het bedrijf van de gebruiker."},
        {LK_LABELDESCRIPTION, "&Bedrijf"},
    };
    for (const LabelRow& row : labels) {
        label->SetDisplayKind(row.kind);
        EXPECT_EQ(label->Caption(), row.caption);
    }
    // The value kind shows the ampersand itself, no accelerator.
    label->SetDisplayKind(LK_VALUE);
    EXPECT_EQ(label->Accelerator(), 0);
    user->Organization->SetNull();
    EXPECT_EQ(label->Caption(), "");
    // A label writes nothing.
    label->CopyToProp();
    EXPECT_TRUE(user->Organization->IsNull());
}

// A parent that takes keys first: upper-case letters and Insert are its own.
class Host : public TPanel, public IInlineOAHost {
public:
    explicit Host(TComponent* owner) : TPanel(owner) {}
    std::vector<std::string> seen;
    // Each key down is recorded, but only Insert is marked as handled; the others go on to the
    // control.
    void HandleKeyDown(TInlineKeyMessage& m, bool flag, bool& handled) override
    {
        seen.push_back("down " + std::to_string(m.Key) + (flag ? " dropped" : ""));
        handled = m.Key == VK_INSERT;
    }
    // Here the key is a character code, so the range covers the capitals "A" to "Z" and lets
    // lower-case letters through.
    void HandleChar(TInlineKeyMessage& m, bool, bool& handled) override
    {
        seen.push_back(std::string("char ") + static_cast<char>(m.Key));
        handled = m.Key >= 'A' && m.Key <= 'Z';
    }
    // Claims Return before the form can use it for its default button. Nothing is recorded here,
    // so this call does not appear in the list of seen keys.
    void HandleDlgCode(TInlineKeyMessage& m, bool, bool& handled) override { handled = m.Key == VK_RETURN; }
};

TEST_F(Oac, InlineHostGetsTheKeysFirst)
{
    auto* host = Place(new Host(form), 8, 8, 300, 100, "Host");
    auto* edit = new TOAEdit(form);
    // The host is the parent of the edit, while the form is its owner; the parent is the one
    // offered the keys.
    edit->SetParent(host);
    edit->SetBounds(4, 4, 200, 21);
    int editKeys = 0;
    edit->OnKeyDown = [&](TObject*, int&, unsigned) { ++editKeys; };
    bool pressed = false;
    auto* ok = Place(new TButton(form), 8, 200, 75, 25, "OK");
    ok->SetDefault(true);
    ok->OnClick = [&](TObject*) { pressed = true; };
    form->Show();
    edit->SetFocus();
    SendText("aB");
    // The key down of "B" passes the host, but its character is taken, so only "a" arrives in the
    // text.
    EXPECT_EQ(edit->Text(), "a");
    SendKey(VK_INSERT);
    EXPECT_EQ(editKeys, 2); // "a" and "B", not Insert
    // Return is the host's own: the form's default button does not take it.
    SendKey(VK_RETURN);
    EXPECT_FALSE(pressed);
    // Key downs carry virtual key codes, equal for both cases of a letter: "a" gives 65 and then
    // its own character. Insert is 45 and Return 13, and neither is followed by a character.
    EXPECT_EQ(host->seen, (std::vector<std::string>{"down 65", "char a", "down 66", "char B", "down 45", "down 13"}));
    // Without a host every key reaches the control and the form.
    other->SetFocus();
    SendText("xY");
    EXPECT_EQ(other->Text(), "xY");
    auto* plain = Place(new TOAEdit(form), 8, 150, 200, 21, "Plain");
    plain->SetFocus();
    SendText("Zz");
    EXPECT_EQ(plain->Text(), "Zz");
    // This edit has no host to claim Return, so the key reaches the form and presses the default
    // button.
    SendKey(VK_RETURN);
    EXPECT_TRUE(pressed);
}

} // namespace
} // namespace oac_test
