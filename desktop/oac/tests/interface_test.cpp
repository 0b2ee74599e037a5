// The binding of one control: the interface object's settings, showing and writing values,
// the events, the empty and error behaviours, and its release.
#include "oacfixture.hpp"

namespace oac_test {
namespace {

using fixture::Owned;
using fixture::TUser;

// The settings a control has before anything is bound. The tests below change one or two of them
// and rely on the rest, such as SV_IGNORE for all three error behaviours.
TEST_F(Oac, NewInterfaceObjectStartsUnboundWithTheDefaults)
{
    auto* edit = Place(new TOAEdit(form), 8, 8, 200, 21, "Edit");
    TOACInterface* i = edit->GetOACInterface();
    EXPECT_EQ(i->RefCount(), 1);
    EXPECT_EQ(i->AppProp(), nullptr);
    EXPECT_EQ(i->Control(), edit);
    EXPECT_EQ(i->ExitErrorBehavior, SV_IGNORE);
    EXPECT_EQ(i->ValidateErrorBehavior, SV_IGNORE);
    EXPECT_EQ(i->ChangeErrorBehavior, SV_IGNORE);
    EXPECT_FALSE(i->FireOnChangeEvents);
    EXPECT_EQ(i->EmptyBehavior, EB_DEFAULT);
    // Unlike AppProp, which answers null while unbound, this getter raises an assertion.
    EXPECT_THROW(i->SafeGetAppProp(), EAssertionFailed);
    // The other members' own empty behaviours.
    EXPECT_EQ((new TOATimeSpinEdit(form))->GetEmptyBehavior(), EB_EMPTYSTRING);
    EXPECT_EQ((new TOACheckBox(form))->GetEmptyBehavior(), EB_UNINITIALIZE);
    EXPECT_EQ((new TOAComboBox(form))->GetEmptyBehavior(), EB_DEFAULT);
    auto* label = new TOALabel(form);
    EXPECT_TRUE(label->GetOACInterface()->IsDisplayOnly());
    EXPECT_FALSE(i->IsDisplayOnly());
}

// The control's own QueryInterface, AddRef and Release are answered by its interface object, which
// needs the control to find the interface asked for.
TEST_F(Oac, InterfaceLookupAnswersThroughTheInterfaceObject)
{
    auto* edit = Place(new TOAEdit(form), 8, 8, 200, 21, "Edit");
    auto* label = Place(new TOALabel(form), 8, 40, 200, 13, "Label");
    void* out = nullptr;
    EXPECT_EQ(edit->QueryInterface(IID_IOAControl, &out), S_OK);
    // The cast matters: an interface pointer may differ from the control's address, and the lookup
    // must give the pointer to that interface part.
    EXPECT_EQ(out, static_cast<IOAControl*>(edit));
    EXPECT_EQ(edit->QueryInterface(IID_IInlineOAControl, &out), S_OK);
    EXPECT_EQ(out, static_cast<IInlineOAControl*>(edit));
    // The pointer still holds the edit's answer here, so finding null afterwards shows that a
    // refused lookup clears it.
    EXPECT_EQ(label->QueryInterface(IID_IInlineOAControl, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(edit->QueryInterface(IID_IInlineOAHost, &out), E_NOINTERFACE);
    // References are counted by the interface object and free nothing.
    EXPECT_EQ(edit->AddRef(), 2u);
    // Brings the count back to 1. An edit freed with an extra reference raises an assertion.
    EXPECT_EQ(edit->Release(), 1u);
    // Has no control and two empty copy methods, just enough to make an interface object whose
    // lookup has nothing to search.
    struct Bare : TOACInterface {
        Bare() : TOACInterface(nullptr) {}
        void DoCopyToControl() override {}
        void DoCopyToProp() override {}
    } bare;
    try {
        bare.QueryInterface(IID_IOAControl, &out);
        ADD_FAILURE();
    } catch (const EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "TOACInterface.QueryInterface: Control is nil");
    }
}

TEST_F(Oac, BindingShowsTheValueAndFollowsEveryChange)
{
    Owned<TUser> user;
    user->City->SetAsString("Utrecht");
    auto* edit = Place(new TOAEdit(form), 8, 8, 200, 21, "Edit");
    // Binding copies the value to the control at once and puts a handler on the property for later
    // changes.
    edit->SetAppProp(user->City);
    EXPECT_EQ(edit->Text(), "Utrecht");
    user->City->SetAsString("Zwolle");
    EXPECT_EQ(edit->Text(), "Zwolle");
    user->City->SetNull();
    EXPECT_EQ(edit->Text(), "");
    user->City->SetAsString("Ede");
    // Unbinding keeps the text and takes the handler off the property.
    edit->SetAppProp(nullptr);
    EXPECT_EQ(edit->Text(), "Ede");
    user->City->SetAsString("Delft");
    EXPECT_EQ(edit->Text(), "Ede");
    EXPECT_EQ(edit->GetAppProp(), nullptr);
    // Rebinding moves the handler.
    user->Street->SetAsString("Dorpsstraat");
    edit->SetAppProp(user->City);
    // Binds again without unbinding first. The handler leaves City, so 'Breda' does not appear in
    // the edit.
    edit->SetAppProp(user->Street);
    user->City->SetAsString("Breda");
    EXPECT_EQ(edit->Text(), "Dorpsstraat");
}

TEST_F(Oac, CopyDataHandlerReplacesBothCopies)
{
    Owned<TUser> user;
    user->City->SetAsString("Utrecht");
    Recorder rec;
    auto* edit = Place(new TOAEdit(form), 8, 8, 200, 21, "Edit");
    // Set before the binding, because the binding already runs the first copy to the control and
    // the handler has to catch it.
    edit->SetOnCopyData(TOACCopyDataEvent(&rec, &Recorder::Copy));
    edit->SetAppProp(user->City);
    // The handler only records a line, so nothing fills the edit; with a copy handler, moving the
    // value is the handler's task.
    EXPECT_EQ(edit->Text(), "");
    edit->SetText("Gouda");
    Leave(edit);
    EXPECT_EQ(user->City->GetAsString(), "Utrecht");
    // One line from the binding and one from the exit. Setting the text adds none, since change
    // events are off.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"copy to control", "copy to prop"}));
}

// With change events on, each change either calls the handler or, when there is none, writes the
// property. The exit writes in both cases.
TEST_F(Oac, ChangeHandlerReplacesTheCopyOnChangeAndExitStillWrites)
{
    Owned<TUser> user;
    Recorder rec;
    auto* edit = Place(new TOAEdit(form), 8, 8, 200, 21, "Edit");
    edit->SetAppProp(user->City);
    edit->SetFireOnChangeEvents(true);
    edit->SetOnChange(TOACNotifyEvent(&rec, &Recorder::Notify));
    form->Show();
    edit->SetFocus();
    SendText("Ede");
    EXPECT_FALSE(user->City->IsInitialized());
    // One line for each of the three typed letters; the dash is what the recorder writes while
    // City has no value.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"notify -", "notify -", "notify -"}));
    other->SetFocus();
    EXPECT_EQ(user->City->GetAsString(), "Ede");
    // Without the handler every change writes at once.
    edit->SetOnChange(TOACNotifyEvent());
    edit->SetFocus();
    // Puts the caret behind 'Ede', so the typed letter is appended and the result is 'Eder'.
    SendKey(VK_END);
    SendText("r");
    EXPECT_EQ(user->City->GetAsString(), "Eder");
}

// What an emptied edit leaves in its property on exit, and the properties controls never
// write.
TEST_F(Oac, EmptyBehaviourAndNeverWrittenProperties)
{
    struct Row {
        const char* name;
        TOACEmptyBehavior behavior;
        TAppProp* TBinding::*field;
        const char* expect; // "-" uninitialized, "NULL", else the text
    };
    Owned<TBinding> b;
    // The fields have different pointer types and one table column must hold them all. The cast
    // adjusts no address, so it fits only property classes in which the TAppProp part lies at the
    // very start.
    auto field = [](auto member) { return reinterpret_cast<TAppProp * TBinding::*>(member); };
    const Row rows[] = {
        {"uninitialize", EB_UNINITIALIZE, field(&TBinding::Plain), "-"},
        {"null", EB_NULL, field(&TBinding::Plain), "NULL"},
        {"empty text", EB_EMPTYSTRING, field(&TBinding::Plain), ""},
        {"empty text, empty is null", EB_EMPTYSTRING, field(&TBinding::EmptyNull), "NULL"},
        {"clear", EB_CLEAR, field(&TBinding::Plain), ""},
        {"default without default", EB_DEFAULT, field(&TBinding::Plain), "-"},
        {"default of a lookup", EB_DEFAULT, field(&TBinding::City), "Utrecht"},
    };
    auto* edit = Place(new TOAEdit(form), 8, 8, 200, 21, "Edit");
    for (const Row& row : rows) {
        TAppProp* p = b.p->*row.field;
        // Starts each row with a value, so that a dash or NULL found later comes from the exit and
        // not from a fresh property.
        p->SetAsString("iets");
        edit->SetEmptyBehavior(row.behavior);
        // Binding fills the edit with 'iets'; the text is emptied after that, or the binding would
        // overwrite it. Rebinding also releases the property of the row before.
        edit->SetAppProp(p);
        edit->SetText("");
        Leave(edit);
        // Asks for uninitialized first, then for NULL, and reads the text only when there is a
        // value. For EmptyNull an empty text ends as 'NULL', for Plain as the empty text.
        const std::string got = !p->IsInitialized() ? "-" : p->IsNull() ? "NULL" : p->GetAsString();
        EXPECT_EQ(got, row.expect) << row.name;
    }
    // 0x0800: never written, also not on exit nor on change.
    b->Kept->SetAsString("vast");
    edit->SetAppProp(b->Kept);
    // Makes the change of text a writing moment too, so both ways to the property are tried
    // against its flag.
    edit->SetFireOnChangeEvents(true);
    edit->SetText("anders");
    Leave(edit);
    EXPECT_EQ(b->Kept->GetAsString(), "vast");
}

// Three rounds on one edit: a failure the event handles, one it passes on to SV_NULLIFY, and one
// left to SV_IGNORE. The rounds build on each other, so their order matters.
TEST_F(Oac, ExitFailuresAreHandledByTheErrorEventOrTheBehaviour)
{
    Owned<TBinding> b;
    Recorder rec;
    auto* edit = Place(new TOAEdit(form), 8, 8, 200, 21, "Edit");
    // A valid date first, so that a refused text can be seen to leave the property as it was.
    b->Birth->SetAsString("01-02-1990");
    edit->SetAppProp(b->Birth);
    edit->SetOnError(TOACErrorEvent(&rec, &Recorder::Error));
    edit->SetOnAfterExit(TOACNotifyEvent(&rec, &Recorder::Notify));
    // Already set in the first round, which shows that a handled error keeps the behaviour from
    // being applied.
    edit->SetExitErrorBehavior(SV_NULLIFY);
    // Handled: no reaction, and the exit goes on.
    rec.handle = true;
    edit->SetText("geen datum");
    Leave(edit);
    // The error comes first and the after-exit event second; the old date in the second line shows
    // the property unchanged.
    ASSERT_EQ(rec.lines.size(), 2u);
    EXPECT_EQ(rec.lines[0].rfind("error 1 ", 0), 0u) << rec.lines[0];
    EXPECT_EQ(rec.lines[1], "notify 01-02-1990");
    EXPECT_EQ(edit->Text(), "geen datum");
    // Not handled: SV_NULLIFY makes the property NULL and the control empty.
    rec.handle = false;
    // The edit still holds the refused text, so leaving it again fails again without new input.
    Leave(edit);
    EXPECT_TRUE(b->Birth->IsNull());
    EXPECT_EQ(edit->Text(), "");
    // SV_IGNORE keeps the rejected text and the property's state; no box either.
    b->Birth->SetAsString("03-04-1995");
    // Without a handler the behaviour alone decides.
    edit->SetOnError(TOACErrorEvent());
    edit->SetExitErrorBehavior(SV_IGNORE);
    edit->SetText("nog steeds niet");
    Leave(edit);
    EXPECT_EQ(b->Birth->GetAsString(), "03-04-1995");
    EXPECT_EQ(edit->Text(), "nog steeds niet");
    EXPECT_TRUE(Boxes().empty());
}

// The before-exit event runs ahead of the copy, so its exception stops both the write and the
// after-exit event.
TEST_F(Oac, ExceptionBeforeExitCopiesNothingAndCarriesItsContext)
{
    Owned<TUser> user;
    Recorder rec;
    auto* edit = Place(new TOAEdit(form), 8, 8, 200, 21, "Edit");
    edit->SetAppProp(user->City);
    edit->SetOnBeforeExit(TOACNotifyEvent(&rec, &Recorder::Throw));
    edit->SetOnAfterExit(TOACNotifyEvent(&rec, &Recorder::Notify));
    edit->SetText("Ede");
    try {
        // Calls the exit directly instead of moving the focus, so the exception arrives in this
        // test's own catch.
        edit->GetOACInterface()->DoExit(edit);
        ADD_FAILURE();
    } catch (const Exception& e) {
        // The text in angle brackets is added on the way out; the handler threw only the part
        // before it.
        EXPECT_EQ(e.Message(), "before exit failed <TOAEditInterface.DoExit: Unhandled exception>");
    }
    EXPECT_FALSE(user->City->IsInitialized());
    EXPECT_TRUE(rec.lines.empty());
}

// Two rules for the end of a binding: references are given back before the control goes, and the
// control is disconnected before its property goes. Breaking either raises an exception that names
// the interface class.
TEST_F(Oac, FreeingChecksReferencesAndTheBoundProperty)
{
    Owned<TUser> user;
    // A reference never released.
    auto* edit = Place(new TOAEdit(form), 8, 8, 200, 21, "Edit");
    edit->SetAppProp(user->City);
    edit->AddRef();
    try {
        TObject::Free(edit);
        ADD_FAILURE();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(std::string(e.what()).rfind("TOAEditInterface.Destroy: There are still references to interface", 0),
                  0u)
            << e.what();
    }
    // The handler did not stay behind on the live property.
    user->City->SetAsString("Ede");

    // A property freed while bound.
    auto* memo = Place(new TOAMemo(form), 8, 40, 200, 60, "Opmerking");
    // A plain pointer and no Owned, because the test itself frees the object while the memo is
    // still bound.
    auto* gone = TAppObj::New<TBinding>();
    memo->SetAppProp(gone->Note);
    TObject::Free(gone);
    // The dead binding shows and writes nothing.
    EXPECT_EQ(memo->GetAppProp(), nullptr);
    // Neither the exit nor the explicit copy touches the text, since both find no property any
    // more.
    memo->SetText("na het vrijgeven");
    Leave(memo);
    memo->CopyToControl();
    EXPECT_EQ(memo->Text(), "na het vrijgeven");
    try {
        // The lost property is reported only now, when the control is freed, and the message names
        // the control.
        TObject::Free(memo);
        ADD_FAILURE();
    } catch (const EQuorvani& e) {
        EXPECT_EQ(std::string(e.what()).rfind("TOAMemoInterface.Destroy: Reference of Opmerking to connected AppProp "
                                              "not valid (anymore).\r\nTip: Make sure appProp is disconnected before "
                                              "Opmerking is destroyed.",
                                              0),
                  0u)
            << e.what();
    }
    // Rebinding after the property went is the assertion naming the new property.
    auto* again = Place(new TOAEdit(form), 8, 110, 200, 21, "Again");
    gone = TAppObj::New<TBinding>();
    again->SetAppProp(gone->Name);
    TObject::Free(gone);
    // Two ways to leave a dead binding: to another property, named 'Straat' in the message, and to
    // none, named 'nil'.
    for (TAppProp* next : {static_cast<TAppProp*>(user->Street), static_cast<TAppProp*>(nullptr)}) {
        // The failed call forgets the dead binding, so the second case needs a fresh edit with a
        // dead binding of its own.
        auto* e2 = next ? again : Place(new TOAEdit(form), 8, 140, 200, 21, "Third");
        if (!next) {
            gone = TAppObj::New<TBinding>();
            e2->SetAppProp(gone->Name);
            TObject::Free(gone);
        }
        try {
            e2->SetAppProp(next);
            ADD_FAILURE();
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("TOAEditInterface.SetAppProp: Cannot remove OnChangeHandler of '") +
                          (next ? "Straat" : "nil") + "'; reference to AppProp not valid");
        }
    }
    // Forgotten: a later binding works.
    again->SetAppProp(user->City);
    // 'Ede' is the value City got earlier, after the first edit was freed.
    EXPECT_EQ(again->Text(), "Ede");
}

} // namespace
} // namespace oac_test
