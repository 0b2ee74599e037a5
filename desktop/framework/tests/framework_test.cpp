/*
 * Tests the desktop framework against the models of the fixture: registration of models and
 * descriptions, property values with their flags, change notification and validation, property
 * paths and lists, sort orders, and the texts of the errors. Each test starts with both models
 * built by ServiceModel and creates its own objects through Owned, which frees them at the end of
 * the scope. TCounter listens to an object or a property and records how often it reports a
 * change. Refusals are checked on their exact text, so rewording a message in the framework breaks
 * the test that provokes it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "desktop/exceptiontext.hpp"
#include "desktop/marundelmessages.hpp"
#include "fixture.hpp"

namespace fixture {
namespace {

// Counts the change notifications an object sends.
class TCounter : public TQuorObject {
public:
    // The framework puts this name in the error for a listener that is gone: "Notify to object of
    // class TCounter failed".
    const char* ClassName() const override { return "TCounter"; }
    void OnChanged(TObject*)
    {
        // Counted before the action runs, so a notification whose action throws is counted as
        // well.
        ++count;
        if (action)
            action();
    }
    // The event is bound to this counter. Once the counter is freed, the next change of the object
    // raises, so a counter has to live as long as changes are made.
    TNotifyEvent Handler() { return TNotifyEvent(this, &TCounter::OnChanged); }
    int count = 0;
    // Runs inside the notification. It lets a test look at the object at that very moment, or
    // throw from within a handler.
    std::function<void()> action;
};

// Puts name, actual flags and expected flags in one text, so a failed comparison shows which
// property was meant: "Short:0/0" for no flags found and none expected.
std::string text_of(TAppPropDesc* d, std::uint8_t expected)
{
    return d->Name() + ":" + std::to_string(d->Flags()) + "/" + std::to_string(expected);
}

TEST_F(ServiceModel, TheModelIsRegisteredAndDescribed)
{
    // The fixture never calls AddModel: creating "Quor-Service" and "Probe" was enough to register
    // them.
    EXPECT_EQ(GLOBAL_APP().GetModelCount(), 2);
    TAppObjDesc* user = GLOBAL_APP().FindObjDesc(TUser::StaticClass());
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->ClassName(), "TUserDesc");
    EXPECT_EQ(user->Model(), service);
    // Fifteen rows of strings and the two booleans declared after Fax.
    EXPECT_EQ(user->GetPropCount(), 17);
    EXPECT_EQ(user->GetPKPropNr(), 0);
    EXPECT_EQ(user->GetPluralCaption(), "Gebruiker(s)");
    // Declared as "Achter&naam"; the display caption drops the ampersand.
    EXPECT_EQ(user->GetPropDescByLocIndex(0)->DisplayCaption(), "Achternaam");
    EXPECT_EQ(user->GetDefaultSortOrder()->Name(), "Achternaam");
    // 0x8 is what the fixture passed, 0x4 was added by the framework.
    EXPECT_EQ(user->GetDefaultSortOrder()->Flags(), 0x8 | 0x4);
    EXPECT_TRUE(user->CreationAllowed());
    // A subclass without a description of its own finds its base's.
    EXPECT_EQ(GLOBAL_APP().FindObjDesc(TSpecialUser::StaticClass()), user);
    Owned<TSpecialUser> special;
    EXPECT_EQ(special->GetObjDesc(), user);
    // The subclass gets its inherited fields filled through the description of TUser.
    EXPECT_NE(special->LastName, nullptr);
    EXPECT_EQ(&special->GetBaseAppObjClass(), &TUser::StaticClass());
    // A failed lookup gives null. Creating an object of such a class raises instead, as the next
    // test shows.
    EXPECT_EQ(GLOBAL_APP().FindObjDesc(TStranger::StaticClass()), nullptr);
}

TEST_F(ServiceModel, ModelMisuseIsRefused)
{
    // The cases run in order and share state: the second leaves a third model behind, and index 5
    // is still out of range after that.
    const struct {
        std::function<void()> op;
        std::string text;
    } cases[] = {
        {[&] { service->AddObjDescTypes({&TUserDesc::StaticClass()}); },
         "TAppModel.AddObjDescTypesFromList: changes not allowed"},
        {[&] {
             // Not freed here. The model registers itself like the ones of the fixture and is left
             // to the finalization in TearDown.
             auto* other = new TAppModel("Other");
             other->AddObjDescTypes({&TUserDesc::StaticClass()});
         },
         "TAppModel.AddObjDesc: TUserDesc already exists in another model. <TAppObjDesc.Create: Error creating "
         "appObjDesc>"},
        {[&] { TObject::Free(TAppObj::New<TStranger>()); }, "TStranger.Create: AppObjDesc not found"},
        {[&] { GLOBAL_APP().GetModelByNum(5); }, "TApp.GetModelByNum: Invalid index"},
    };
    for (const auto& c : cases) {
        // ADD_FAILURE instead of FAIL, because FAIL would return from the test and skip the
        // remaining cases. An exception of another type is not caught and ends the test as failed.
        try {
            c.op();
            ADD_FAILURE() << c.text;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), c.text);
        }
    }
    try {
        GLOBAL_APP().AddModel(nullptr);
        FAIL();
    } catch (const Exception& e) {
        // The part between angle brackets is the text of the underlying error; the framework puts
        // its own context in front of it.
        EXPECT_EQ(e.Message(), "TApp.AddModel: model not assigned <TApp.AddModel: invalid pointer>");
    }
}

TEST_F(ServiceModel, FinalizeFreesGlobalAppAndItsModels)
{
    // Weak handles are taken before the finalization, since the raw pointers say nothing about
    // whether their objects still exist.
    const TWeakHandle app(&GLOBAL_APP()), model(service), desc(service->GetObjDescByNum(0));
    TFinalizationList::Finalize();
    EXPECT_FALSE(app.Alive());
    EXPECT_FALSE(model.Alive());
    EXPECT_FALSE(desc.Alive());
    EXPECT_EQ(GlobalAppIfAny(), nullptr);
    EXPECT_FALSE(TFinalizationList::HasInstance()); // no registry made again on the way
}

TEST_F(ServiceModel, AModelFreedAloneLeavesGlobalApp)
{
    // A model that is freed takes itself off the application, so the count drops from 2 to 1 and
    // its classes can no longer be found.
    TObject::Free(probes);
    EXPECT_EQ(GLOBAL_APP().GetModelCount(), 1);
    EXPECT_EQ(GLOBAL_APP().FindObjDesc(TProbe::StaticClass()), nullptr);
    try {
        // The first call succeeds and the second finds nothing to remove. FAIL is only reached
        // when the second one does not raise either.
        GLOBAL_APP().RemoveModel(service);
        GLOBAL_APP().RemoveModel(service);
        FAIL();
    } catch (const EQuorvani& e) {
        EXPECT_EQ(e.UserText(), "Model 'Quor-Service' niet gevonden");
        EXPECT_EQ(e.Message(), "TApp.RemoveModel: Not found");
    }
    // After RemoveModel the application no longer knows the model, so the test frees it itself.
    TObject::Free(service);
}

TEST_F(ServiceModel, DescriptorFlagsAndDeclarationChecks)
{
    TAppObjDesc* probe = GLOBAL_APP().FindObjDesc(TProbe::StaticClass());
    // The primary key reports 0x25, which includes 0x20, the flag of a required value. That is why
    // setting Key to NULL is refused further down.
    EXPECT_EQ(probe->GetPropDescByLocIndex(0)->Flags(), 0x25);
    TAppObjDesc* user = GLOBAL_APP().FindObjDesc(TUser::StaticClass());
    EXPECT_EQ(user->GetPropDescByLocIndex(0)->Flags(), 0x25);
    EXPECT_EQ(probe->GetPropDescByLocIndex(4)->Flags(), 0x2800); // kept values are read-only
    EXPECT_EQ(text_of(probe->GetPropDescByLocIndex(1), 0), "Short:0/0");

    // Declaring on an object whose field is taken, or a default that does not fit.
    Owned<TProbe> p;
    try {
        // The object was created through its description, so Key already has a property and a
        // second declaration is refused.
        TStringProp::Describe(p.p, &TProbe::Key, "Key", "K", "", 0, Variant(), 10);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TStringProp.Describe: :TProbe.Key is already allocated <TStringProp.Describe: "
                               "TProbe.Key>");
    }
    TProbe bare; // built directly: no description, no properties
    // Each row breaks one rule for defaults: "too long" has 8 characters where 3 are allowed, a
    // string cannot count up by itself, a primary key cannot start as NULL, and 3 is a number and
    // not a text.
    const struct {
        std::uint16_t flags;
        Variant def;
        int max;
        const char* text;
    } bad[] = {
        {0, Variant("too long"), 3, "TStringPropDesc.Create: Default value too long"},
        {PF_AUTOINC, Variant(), 3, "TStringPropDesc.Create: AutoInc is not allowed for stringprop X"},
        {PF_PRIMARYKEY, Variant::Null(), 3,
         "TStringPropDesc.Create: Default NULL value for required AppProp is not allowed"},
        {0, Variant(3), 3, "TStringPropDesc.Create: Default value is of incorrect type"},
    };
    for (const auto& c : bad) {
        TStringProp* field = new TStringProp();
        auto handle = std::make_shared<TPropFieldOf<TProbe, TStringProp>>(&TProbe::Key);
        bare.Key = field;
        // The constructor accepts the bad combination. The checks are made in Init, although their
        // messages speak of Create, so only Init stands inside the try.
        TStringPropDesc desc("X", c.flags, handle, "", "X", c.max);
        try {
            desc.Init(c.def, &bare);
            ADD_FAILURE() << c.text;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), c.text);
        }
        // Cleared before the delete, so that `bare` is not left with a pointer to a freed property
        // for the next round or for its own destruction.
        bare.Key = nullptr;
        delete field;
    }
}

TEST_F(ServiceModel, StringTruncationAndHeldBackValidation)
{
    Owned<TProbe> p;
    TCounter counter;
    p->Short->AddOnChangedHandler(counter.Handler());
    // With validation enabled, a text of 12 characters is cut to 10 without an error. The call
    // still reports a change and sends one notification.
    EXPECT_TRUE(p->Short->SetValue("123456789012"));
    EXPECT_EQ(p->Short->GetValue(), "1234567890");
    EXPECT_EQ(counter.count, 1);

    // With validation held back, the text is stored at its full 12 characters, and the check on
    // the length waits for EnableValidated.
    p->DisableValidated();
    EXPECT_TRUE(p->Short->SetValue("abcdefghijkl"));
    EXPECT_EQ(p->Short->GetValue(), "abcdefghijkl");
    try {
        p->EnableValidated();
        FAIL();
    } catch (const EQuorStringTooLong& e) {
        EXPECT_EQ(e.UserText(), "Het veld 'kort' mag uit maximaal 10 tekens bestaan.\r\nVoer een kortere tekst in.");
        EXPECT_EQ(e.Value(), p->Short);
        EXPECT_EQ(e.Object(), p.p);
    }
    // The refusal does not undo the assignment: the 12 characters are still there.
    EXPECT_EQ(p->Short->GetValue(), "abcdefghijkl");
}

// The setters return whether the value changed, and the counter has to agree with that. The total
// is built up step by step, so a line inserted halfway changes the counts after it.
TEST_F(ServiceModel, StringSettersByFlag)
{
    Owned<TProbe> p;
    TCounter counter;
    p->AddOnChangedHandler(counter.Handler());
    // 0x80: empty is NULL; without it the empty text is a value.
    EXPECT_TRUE(p->EmptyNull->SetValue(""));
    EXPECT_TRUE(p->EmptyNull->IsNull());
    EXPECT_FALSE(p->EmptyNull->SetValue(""));
    p->EmptyNull->SetAsString("");
    EXPECT_TRUE(p->EmptyNull->IsNull());
    EXPECT_TRUE(p->Key->SetValue(""));
    EXPECT_FALSE(p->Key->IsNull());
    // 0x400: stored upper-cased, cp1252 letters too.
    p->Upper->SetValue("zo\xEB");
    // In cp1252 0xEB is the small e with diaeresis and 0xCB its capital, so a conversion of ASCII
    // letters alone would fail here.
    EXPECT_EQ(p->Upper->GetValue(), "ZO\xCB");
    // The same text is no change; a change of case is one.
    counter.count = 0;
    p->Key->SetValue("Abc");
    EXPECT_EQ(counter.count, 1);
    EXPECT_FALSE(p->Key->SetValue("Abc"));
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(p->Key->SetValue("ABC"));
    EXPECT_EQ(counter.count, 2);
    // Empty on a value uninitializes (a change); on an uninitialized one it is none.
    EXPECT_TRUE(p->Key->SetAsVariant(Variant()));
    EXPECT_FALSE(p->Key->IsInitialized());
    EXPECT_FALSE(p->Key->SetAsVariant(Variant()));
    EXPECT_EQ(counter.count, 3);
    // A Variant that is no text is refused in Dutch.
    try {
        p->Key->SetAsVariant(Variant::FromDate(1e300));
        FAIL();
    } catch (const EQuorValidate& e) {
        EXPECT_EQ(e.UserText(), "Het veld 'Sleutel' kan alleen tekst bevatten.");
    }
}

TEST_F(ServiceModel, RequiredNullIsRefusedAndTheValueStays)
{
    Owned<TProbe> p;
    TCounter counter;
    p->Key->SetValue("k");
    p->AddOnChangedHandler(counter.Handler());
    // Key is required because it is the primary key, Required because of its own flag. Both must
    // refuse in the same words.
    for (TStringProp* prop : {p->Key, p->Required}) {
        prop->SetValue("before");
        // Reset after the assignment, which sends a notification of its own; what is counted from
        // here on comes from SetNull.
        counter.count = 0;
        try {
            prop->SetNull();
            FAIL();
        } catch (const EQuorValidate& e) {
            const std::string caption = prop->GetPropDesc()->DisplayCaption();
            EXPECT_EQ(e.UserText(), "Het veld '" + caption + "' moet een waarde krijgen.");
            EXPECT_EQ(e.TechnicalText(),
                      "field " + caption + " must be assigned (TProbeDesc." + prop->GetPropDesc()->Name() + ")");
            // Three texts in one error: the Dutch one for the user, the technical one, and the
            // message, which is the technical one with the raising method in front. For Key the
            // technical text is "field Sleutel must be assigned (TProbeDesc.Key)".
            EXPECT_EQ(e.Message(), "TStringPropDesc.Validate: " + e.TechnicalText());
        }
        EXPECT_EQ(prop->GetValue(), "before");
        EXPECT_EQ(counter.count, 0);
    }
}

TEST_F(ServiceModel, CompareOrdersUninitializedNullAndValues)
{
    Owned<TProbe> a, b;
    // Uninitialized < NULL < value; two values by the collating comparison.
    auto set = [](TStringProp* p, int state) {
        if (state == 0)
            p->Uninitialize();
        else if (state == 1)
            p->SetNull();
        else
            p->SetValue(state == 2 ? "appel" : "Banaan");
    };
    // All sixteen pairs of the states 0 to 3. "appel" has to come before "Banaan", where a
    // comparison of bytes would put the capital B (0x42) before the small a (0x61). A failure
    // prints both states, so "12" means NULL against "appel".
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            set(a->Short, x);
            set(b->Short, y);
            EXPECT_EQ(a->Short->Compare(*b->Short, 0), (x < y) ? -1 : (x > y ? 1 : 0)) << x << y;
        }
}

TEST_F(ServiceModel, OldValues)
{
    Owned<TProbe> p;
    // Saving an uninitialized property leaves no old value to read, so GetOldValue raises.
    p->Short->SaveOldValue();
    EXPECT_THROW(p->Short->GetOldValue(), EAssertionFailed);
    p->Short->SetValue("eerst");
    p->Short->SaveOldValue();
    p->Short->SetValue("daarna");
    EXPECT_EQ(p->Short->GetOldValue(), "eerst");
    p->Short->RestoreOldValue();
    EXPECT_EQ(p->Short->GetValue(), "eerst");
    // A kept value is left alone.
    p->Kept->SetValue("k1");
    p->Kept->SaveOldValue();
    p->Kept->SetValue("k2");
    // For a kept value the restore does nothing: "k2" stays, where Short went back to "eerst".
    p->Kept->RestoreOldValue();
    EXPECT_EQ(p->Kept->GetValue(), "k2");
}

TEST_F(ServiceModel, ReadingWithoutAValueAsserts)
{
    Owned<TProbe> p;
    // The cases share one object and their order matters. Key must stay without a value
    // throughout, and the sixth case relies on the NULL that the fifth has put in EmptyNull.
    const struct {
        std::function<void()> op;
        const char* text;
    } cases[] = {
        {[&] { p->Key->IsNull(); }, "TStringProp.IsNull: Sleutel Not initialized"},
        {[&] { p->Key->GetAsVariant(); }, "TStringProp.GetAsVariant: AppProp <Sleutel> is not initialized"},
        {[&] { p->Key->GetValue(); }, "TStringProp.GetValue: Sleutel is not initialized"},
        {[&] { p->Key->FToString(); }, "Sleutel.FToString: AppProp is not initialized"},
        {[&] {
             p->EmptyNull->SetNull();
             p->EmptyNull->GetAsString();
         },
         "TStringProp.GetAsString: Leeg is NULL"},
        {[&] { p->EmptyNull->GetValue(); }, "TStringProp.GetValue: is NULL"},
        {[&] { p->Key->GetPropDesc()->GetDefaultValue(); },
         "TStringPropDesc.GetDefaultValue: There is no default value"},
    };
    for (const auto& c : cases) {
        try {
            c.op();
            ADD_FAILURE() << c.text;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), c.text);
        }
    }
    // NULL and uninitialized differ here: FToString gives an empty text for a NULL, but raises for
    // a property that never got a value.
    EXPECT_EQ(p->EmptyNull->FToString(), "");
    EXPECT_THROW(p->Key->SaveDetails(nullptr, false), EFatalError);
}

TEST_F(ServiceModel, AssignNotifiesOnceAndSkipsKeptValues)
{
    Owned<TProbe> source, target;
    source->Key->SetValue("k");
    source->Short->SetValue("kort");
    source->Kept->SetValue("bron");
    target->Kept->SetValue("doel");
    TCounter counter;
    target->AddOnChangedHandler(counter.Handler());
    bool bothSet = false;
    // Looks at the target during the notification. Both fields must have their value by then,
    // which shows that Assign holds the notification back until everything is copied.
    counter.action = [&] { bothSet = target->Key->HasValue() && target->Short->HasValue(); };
    target->Assign(source.p);
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(bothSet);
    EXPECT_EQ(target->Key->GetValue(), "k");
    EXPECT_EQ(target->Short->GetValue(), "kort");
    EXPECT_EQ(target->Kept->GetValue(), "doel");
    EXPECT_TRUE(target->IsChangedEnabled());

    // An error on the way leaves both channels enabled.
    Owned<TUser> user;
    try {
        target->Assign(user.p);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TProbe.Assign: TUser is not of same type");
    }
    source->Required->SetValue("r");
    target->Required->SetValue("r");
    // Short is now the one difference Assign has to copy: Key and Required are equal on both sides
    // and Kept is skipped. Without a difference there would be no notification, and the handler
    // would not get to throw.
    source->Short->SetValue("other");
    counter.action = [] { throw EConvertError("handler"); };
    EXPECT_THROW(target->Assign(source.p), EConvertError);
    EXPECT_TRUE(target->IsChangedEnabled());
    EXPECT_TRUE(target->IsValidatedEnabled());
}

TEST_F(ServiceModel, DefaultsDisplayAndWalks)
{
    Owned<TUser> user;
    EXPECT_FALSE(user->ReachableFrom->IsInitialized());
    TCounter counter;
    user->AddOnChangedHandler(counter.Handler());
    user->SetToDefaultsQuietly();
    // Several properties get a default, but the object reports a single change.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(user->ReachableFrom->GetValue(), "08:00");
    EXPECT_EQ(user->Prefix->GetValue(), "");
    EXPECT_FALSE(user->LastName->IsInitialized());
    // LastName has no default, so after setting the defaults the display string still has nothing
    // to show and raises.
    EXPECT_THROW(user->GetDisplayString(), EAssertionFailed);
    user->LastName->SetValue("Jansen");
    EXPECT_EQ(user->GetDisplayString(), "Jansen");
    Owned<TProbe> probe;
    probe->Key->SetValue("K1");
    probe->Short->SetValue("s");
    EXPECT_EQ(probe->GetDisplayString(), "K1 s");

    // The walk must visit 0 to 16 in the order of declaration, with paths of one step each.
    // StorePairs and LoadPairs depend on the same walk and on the same field names.
    TAppObjDesc* desc = user->GetObjDesc();
    std::vector<int> visited;
    TPropRef path;
    for (bool more = desc->FirstPropRef(path); more; more = desc->NextPropRef(path)) {
        EXPECT_EQ(PropRefDepth(path), 1);
        visited.push_back(PropRefTop(path));
        EXPECT_EQ(desc->GetPropRefSQLFieldName(path), desc->GetPropDescByLocIndex(PropRefTop(path))->Name());
    }
    std::vector<int> expected(17);
    for (int i = 0; i < 17; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(user->FindPropNr(user->Tel), 10);
    EXPECT_EQ(PropRefTop(user->Tel->GetPropRef()), 10);
    EXPECT_EQ(user->Tel->GetPropNr(), 10);
    Owned<TUser> other;
    try {
        // The search goes by the property object itself. The Tel of another user has the same
        // number and class, and is still not found.
        user->FindPropNr(other->Tel);
        FAIL();
    } catch (const EFatalError& e) {
        EXPECT_STREQ(e.what(), "Fatal error: TAppObj.FindPropNr: Can't find Telefoon in TUser");
    }
    EXPECT_THROW(user->FindPropRef(other->Tel), EFatalError);
    EXPECT_EQ(user->GetName(), "TUser");
    EXPECT_EQ(user->Tel->GetName(), "Telefoon");
}

TEST_F(ServiceModel, PropRefRoutines)
{
    TPropRef path;
    // Nine steps, 0 to 8, fill a path. The tenth is refused and leaves the path as it was, so the
    // pop returns 8 and 7 is on top.
    for (int i = 0; i < 9; ++i)
        PropRefPush(path, i);
    try {
        PropRefPush(path, 9);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "PropRefPush: PropRef to deep");
    }
    EXPECT_EQ(PropRefDepth(path), 9);
    EXPECT_EQ(PropRefPop(path), 8);
    EXPECT_EQ(PropRefTop(path), 7);
    PropRefClear(path);
    EXPECT_FALSE(PropRefIsValid(path));
    EXPECT_THROW(PropRefPop(path), EAssertionFailed);
    EXPECT_THROW(PropRefTop(path), EAssertionFailed);

    // Equal across a class and its subclass, not across unrelated classes.
    TPropRef a, b, c;
    PropRefInit(a, 3);
    PropRefSetType(a, &TUser::StaticClass());
    PropRefInit(b, 3);
    PropRefSetType(b, &TSpecialUser::StaticClass());
    PropRefInit(c, 3);
    PropRefSetType(c, &TProbe::StaticClass());
    EXPECT_TRUE(PropRefEqual(a, b));
    EXPECT_TRUE(PropRefEqual(b, a));
    EXPECT_FALSE(PropRefEqual(a, c));
    // Makes b the path 3, 1, against the single step 3 of a. The types still match, so it is the
    // depth that makes them unequal.
    PropRefPush(b, 1);
    EXPECT_FALSE(PropRefEqual(a, b));

    Owned<TUser> user;
    Owned<TProbe> probe;
    // Number 3 of TUser is Organization in the order of declaration. The path carries its class
    // along, so the same number on a probe is refused instead of giving a wrong property.
    EXPECT_EQ(GetProp(user.p, a, false),
              user->LastName == user->GetPropByNr(3) ? user->LastName : user->GetPropByNr(3));
    try {
        GetProp(probe.p, a, false);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "GetProp: PropRef is from a different type (TProbe where TUser was expected)");
    }
    EXPECT_THROW(user->GetPropByRef(c), EAssertionFailed);
}

TEST_F(ServiceModel, PropRefLists)
{
    Owned<TUser> user;
    TAppPropRefList list;
    // Add returns false for a path that is already in the list, which keeps the count at 2.
    EXPECT_TRUE(list.Add(user->LastName->GetPropRef()));
    EXPECT_TRUE(list.Add(user->City->GetPropRef()));
    EXPECT_FALSE(list.Add(user->LastName->GetPropRef()));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.IndexOf(user->City->GetPropRef()), 1);
    try {
        // IndexOf raises for an unknown path and does not return a negative index; Remove just
        // returns false.
        list.IndexOf(user->Tel->GetPropRef());
        FAIL();
    } catch (const EQuorvani& e) {
        EXPECT_EQ(e.UserText(), "De index van het attribuut werd niet gevonden");
        EXPECT_EQ(e.TechnicalText(), "PropRef not found");
    }
    TAppPropRefList copy;
    // The null in the middle is skipped, so the copy has the same two paths as the list.
    copy.AddProps({user->LastName, nullptr, user->City});
    EXPECT_TRUE(copy.Equals(list));
    EXPECT_TRUE(copy.Remove(user->LastName->GetPropRef()));
    EXPECT_FALSE(copy.Remove(user->LastName->GetPropRef()));
    EXPECT_FALSE(copy.Equals(list));
    copy.Assign(list);
    EXPECT_TRUE(copy.Equals(list));
    EXPECT_THROW(copy.AddAll(nullptr), EAssertionFailed);

    // Information lists keep one information object per path.
    TAppOrderPropRefList order(nullptr);
    order.Add(user->LastName->GetPropRef());
    order.Add(user->City->GetPropRef());
    static_cast<TAppOrderPropRef*>(order.GetInfo(1))->order = 1;
    TAppOrderPropRefList other(nullptr);
    other.Assign(order);
    EXPECT_TRUE(other.Equals(order));
    EXPECT_FALSE(other.Equals(list));
    // Assign has to copy the information objects. If both lists shared them, this change would
    // show up in `order` too and the lists would still be equal.
    static_cast<TAppOrderPropRef*>(other.GetInfo(1))->order = 0;
    EXPECT_FALSE(other.Equals(order));
    EXPECT_TRUE(other.Remove(user->LastName->GetPropRef()));
    // Removing a path drops its information object as well, so the two stay in step.
    EXPECT_EQ(other.InfoCount(), 1);

    TAppPropNrList numbers;
    numbers.Add(4);
    numbers.Add(4);
    numbers.Add(2);
    EXPECT_EQ(numbers.Count(), 2);
    EXPECT_TRUE(numbers.Contains(2));
}

TEST_F(ServiceModel, SortOrderChecks)
{
    TAppObjDesc* desc = GLOBAL_APP().FindObjDesc(TProbe::StaticClass());
    Owned<TProbe> p;
    try {
        // Volatile stands in the order list. That is refused for an ordinary sort order and
        // accepted a few lines down with SO_NO_INDEX.
        desc->DefineSortOrder("Vluchtig", 0, {p->Key, p->Volatile}, {p->Key}, {});
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(),
                  "Sortorder-orderby fields of \"Vluchtig\" may not contain volatile props  \r\nunless this sortorder "
                  "has the flag SO_NO_INDEX.");
    }
    EXPECT_NE(desc->DefineSortOrder("Vrij", SO_NO_INDEX, {p->Key, p->Volatile}, {p->Key}, {}), nullptr);
    try {
        desc->DefineSortOrder("Zonder", 0, {p->Short}, {p->Key}, {});
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TProbeDesc.DefineSortOrder: The SortPropRefList and the SelectPropRefList of "
                               "sortorder \"Zonder\" must contain PK-appProp.");
    }
    // "Sleutel" from the fixture and "Vrij". The two refused definitions have left nothing behind.
    EXPECT_EQ(desc->GetSortOrderCount(), 2);
    EXPECT_EQ(PropRefTop(desc->GetDescribingPropRef()), 0);
}

TEST_F(ServiceModel, TheUserSeesOnlyTheDutchTextOfAFailedValidation)
{
    Owned<TProbe> p;
    p->DisableValidated();
    p->Short->SetValue("veel te lange tekst");
    std::exception_ptr raised;
    try {
        p->EnableValidated();
    } catch (...) {
        // Keeps the exception alive after the handler, so it can be translated as a caller would
        // do it.
        raised = std::current_exception();
    }
    ASSERT_TRUE(raised);
    EXPECT_EQ(TranslateQuorException(raised),
              "Het veld 'kort' mag uit maximaal 10 tekens bestaan.\r\nVoer een kortere tekst in.");
}

TEST_F(ServiceModel, AListenerFreedWhileRegisteredMakesAChangeRaise)
{
    Owned<TUser> user;
    // Created on the heap, so that it can be freed while its handler is still registered with the
    // user.
    auto* listener = new TCounter();
    user->AddOnChangedHandler(listener->Handler());
    TObject::Free(listener);
    try {
        user->City->SetValue("Utrecht");
        FAIL();
    } catch (const EQuorvani& e) {
        EXPECT_EQ(e.UserText(), "Notify to object of class TCounter failed");
    }
    // The value was stored before the notification failed.
    EXPECT_EQ(user->City->GetValue(), "Utrecht");
}

TEST_F(ServiceModel, StringDescriptorColumnTypeAndClone)
{
    TAppObjDesc* user = GLOBAL_APP().FindObjDesc(TUser::StaticClass());
    auto* from = static_cast<TStringPropDesc*>(user->GetPropDescByLocIndex(11));
    ASSERT_EQ(from->Name(), "ReachableFrom");
    // The starting values differ from what is expected, so the test also fails when the callback
    // is not called at all.
    int kind = 0, size = 0, reserved = 0;
    from->DescribeColumn(
        [&](int k, int s, void*, int r) {
            kind = k;
            size = s;
            reserved = r;
        },
        nullptr);
    EXPECT_EQ(std::tuple(kind, size, reserved), std::tuple(2, 7, -1));
    int max = 0;
    EXPECT_EQ(from->GetVarType(max), varString);
    EXPECT_EQ(max, 7);
    // The caller owns the clone. It must carry its own name, caption, length and default, and be
    // of the same class as the original.
    std::unique_ptr<TAppPropDesc> clone(from->Clone());
    EXPECT_STREQ(clone->ClassName(), "TStringPropDesc");
    EXPECT_EQ(static_cast<TStringPropDesc*>(clone.get())->MaxLength(), 7);
    EXPECT_EQ(clone->Name(), "ReachableFrom");
    EXPECT_EQ(clone->DisplayCaption(), "Bereikbaar van");
    EXPECT_EQ(clone->Default().AsString(), "08:00");
    EXPECT_EQ(&clone->GetPropClass(), &TStringProp::StaticClass());
}

TEST_F(ServiceModel, FieldMustHaveValueNamesTheFieldTwice)
{
    Owned<TUser> user;
    EXPECT_EQ(GetMessage_FieldMustHaveValue(user->LastName),
              "Het veld 'Achternaam' is leeg.\r\nGeef het veld 'Achternaam' een waarde.");
    try {
        GetMessage_FieldMustHaveValue(nullptr);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "GetMessage_FieldMustHaveValue:  Parameter cannot be nil");
    }
}

TEST_F(ServiceModel, AUserWrittenAsNamedTextsReadsBackEqual)
{
    Owned<TUser> user;
    // Gives Prefix an empty text. That counts as a value and is stored, while E-mail has no
    // default and gets no pair.
    user->SetToDefaults();
    user->LastName->SetValue("de Vries");
    user->Initials->SetValue("J.");
    user->City->SetValue("\xC9"
                         "tretat");
    const auto stored = StorePairs(*user.p);
    EXPECT_EQ(stored.count("E-mail"), 0u); // no value: not stored
    EXPECT_EQ(stored.at("Prefix"), "");
    // Gets no defaults of its own, so whatever it holds afterwards came from the pairs.
    Owned<TUser> copy;
    LoadPairs(*copy.p, stored);
    const TAppPropRefList& all = user->GetObjDesc()->GetAllPropRefs();
    EXPECT_EQ(user->CompareProps(*copy.p, all, 0), 0);
    copy->City->SetValue("Etretat");
    // City is now the only difference. 0xC9 is a capital E with an acute accent in cp1252, and the
    // name with the accent sorts after "Etretat".
    EXPECT_EQ(user->CompareProps(*copy.p, all, 0), 1);
}

} // namespace
} // namespace fixture
