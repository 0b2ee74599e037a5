/*
 * Tests objects that hold other objects through container and foreign key properties. Small
 * classes are declared with their descriptors, added to a model, and then examined through the
 * flat location table, property paths, change events, comparison, assignment and the walk over
 * allocated properties. Numbers in the tests follow from declaration order: a class's own
 * properties come first, then those of its contained objects, so in TA location 5 is BPart's
 * BName. The last tests cover the type stack and the refusal of models that hold themselves or
 * nest too deep.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "desktop/propcontainer.hpp"
#include "fixture.hpp"

namespace fixture {
namespace {

// A holds a container of B (prefix "B_"), a shared container of C and a foreign key to B;
// B holds a container of C (prefix "C_").
class TC : public TAppObj {
    DSK_CLASS(TC)
    TStringProp* CKey = nullptr;
    TStringProp* CName = nullptr;
};
class TB : public TAppObj {
    DSK_CLASS(TB)
    TStringProp* BKey = nullptr;
    TStringProp* BName = nullptr;
    TContainerProp* CPart = nullptr;
};
class TA : public TAppObj {
    DSK_CLASS(TA)
    TStringProp* AKey = nullptr;
    TContainerProp* BPart = nullptr;
    TContainerProp* Shared = nullptr;
    TGenericFKProp* Ref = nullptr;
};
// Holds itself.
class TSelf : public TAppObj {
    DSK_CLASS(TSelf)
    TContainerProp* Inner = nullptr;
};

// Declares a descriptor class for object class O. The adjacent literals join, so table "C" also
// yields the name "Cs".
#define DESC_CLASS(D, O, table)                                                                                        \
    class D : public TAppObjDesc {                                                                                     \
        DSK_CLASS(D)                                                                                                   \
        explicit D(TAppModel* m) : TAppObjDesc(O::StaticClass(), 0, false, table, m, table "s", table) {}              \
    };
DESC_CLASS(TCDesc, TC, "C")
DESC_CLASS(TBDesc, TB, "B")
DESC_CLASS(TADesc, TA, "A")
DESC_CLASS(TSelfDesc, TSelf, "Self")

DSK_REGISTER_CLASS(TC, TAppObj)
DSK_REGISTER_CLASS(TB, TAppObj)
DSK_REGISTER_CLASS(TA, TAppObj)
DSK_REGISTER_CLASS(TSelf, TAppObj)
DSK_REGISTER_CLASS(TCDesc, TAppObjDesc)
DSK_REGISTER_CLASS(TBDesc, TAppObjDesc)
DSK_REGISTER_CLASS(TADesc, TAppObjDesc)
DSK_REGISTER_CLASS(TSelfDesc, TAppObjDesc)

template <typename Desc, typename Obj, typename F>
TAppObjDesc* describe_with(TAppModel* model, F declare)
{
    // The declare function receives a prototype object and lists the properties on it. Their order
    // fixes the numbers used in the tests, so inserting one shifts the expected values.
    auto* desc = new Desc(model);
    WithPrototype<Obj>(desc, declare);
    return desc;
}

TAppObjDesc* describe_c(TAppModel* m)
{
    return describe_with<TCDesc, TC>(m, [](TC* p) {
        TStringProp::Describe(p, &TC::CKey, "CKey", "C-sleutel", "", PF_PRIMARYKEY, Variant(), 10);
        TStringProp::Describe(p, &TC::CName, "CName", "C-naam", "", 0, Variant("cee"), 10);
    });
}
// Own numbers 0 to 2 are BKey, BName and CPart; the contained C adds CKey as 3 and CName as 4.
TAppObjDesc* describe_b(TAppModel* m)
{
    return describe_with<TBDesc, TB>(m, [](TB* p) {
        TStringProp::Describe(p, &TB::BKey, "BKey", "B-sleutel", "", PF_PRIMARYKEY, Variant(), 10);
        TStringProp::Describe(p, &TB::BName, "BName", "B-naam", "", 0, Variant("bee"), 10);
        DescribeContainer(p, &TB::CPart, "CPart", "C-deel", TC::StaticClass(), "C_", false);
    });
}
// Own numbers 0 to 3 are AKey, BPart, Shared and Ref. B's five locations follow as 4 to 8 and the
// shared C's two as 9 and 10. Ref adds none, because a foreign key is not flattened into the
// table.
TAppObjDesc* describe_a(TAppModel* m)
{
    return describe_with<TADesc, TA>(m, [](TA* p) {
        TStringProp::Describe(p, &TA::AKey, "AKey", "A-sleutel", "", PF_PRIMARYKEY, Variant(), 10);
        DescribeContainer(p, &TA::BPart, "BPart", "B-deel", TB::StaticClass(), "B_", false);
        DescribeContainer(p, &TA::Shared, "Shared", "Gedeeld", TC::StaticClass(), "S_", true);
        DescribeForeignKey(p, &TA::Ref, "Ref", "Verwijzing", TB::StaticClass(), "R_", 7);
    });
}
TAppObjDesc* describe_self(TAppModel* m)
{
    return describe_with<TSelfDesc, TSelf>(
        m, [](TSelf* p) { DescribeContainer(p, &TSelf::Inner, "Inner", "Binnen", TSelf::StaticClass(), "", false); });
}
// These tests need no sort orders, so the method registered under "DefineSortOrders" does nothing.
void no_sort_orders(TAppObjDesc*)
{
}

// Binds the functions to the descriptor classes by method name. The TDeep classes are absent here;
// their test binds them at run time from deep_fns.
DSK_CLASS_METHOD(TCDesc, "Describe", describe_c)
DSK_CLASS_METHOD(TBDesc, "Describe", describe_b)
DSK_CLASS_METHOD(TADesc, "Describe", describe_a)
DSK_CLASS_METHOD(TSelfDesc, "Describe", describe_self)
DSK_CLASS_METHOD(TAppObjDesc, "DefineSortOrders", no_sort_orders)

// A chain of ten classes, each holding the next: deeper than a path reaches.
#define DEEP_CLASS(N)                                                                                                  \
    class TDeep##N : public TAppObj {                                                                                  \
        DSK_CLASS(TDeep##N)                                                                                            \
        TContainerProp* Next = nullptr;                                                                                \
    };                                                                                                                 \
    DSK_REGISTER_CLASS(TDeep##N, TAppObj)                                                                              \
    DESC_CLASS(TDeep##N##Desc, TDeep##N, "Deep" #N)                                                                    \
    DSK_REGISTER_CLASS(TDeep##N##Desc, TAppObjDesc)
DEEP_CLASS(0)
DEEP_CLASS(1)
DEEP_CLASS(2)
DEEP_CLASS(3)
DEEP_CLASS(4)
DEEP_CLASS(5)
DEEP_CLASS(6)
DEEP_CLASS(7)
DEEP_CLASS(8)
DEEP_CLASS(9)
template <typename Obj, typename Desc, typename Next>
TAppObjDesc* describe_deep(TAppModel* m)
{
    return describe_with<Desc, Obj>(m, [](Obj* p) {
        // The last class has void as its Next and describes no container, which ends the chain.
        if constexpr (!std::is_same_v<Next, void>)
            DescribeContainer(p, &Obj::Next, "Next", "Volgende", Next::StaticClass(), "", false);
    });
}
// Entry i describes class TDeep i; the test pairs this table by index with its own list of
// descriptors.
TAppObjDesc* (*const deep_fns[])(TAppModel*) = {
    describe_deep<TDeep0, TDeep0Desc, TDeep1>, describe_deep<TDeep1, TDeep1Desc, TDeep2>,
    describe_deep<TDeep2, TDeep2Desc, TDeep3>, describe_deep<TDeep3, TDeep3Desc, TDeep4>,
    describe_deep<TDeep4, TDeep4Desc, TDeep5>, describe_deep<TDeep5, TDeep5Desc, TDeep6>,
    describe_deep<TDeep6, TDeep6Desc, TDeep7>, describe_deep<TDeep7, TDeep7Desc, TDeep8>,
    describe_deep<TDeep8, TDeep8Desc, TDeep9>, describe_deep<TDeep9, TDeep9Desc, void>,
};

class Containment : public ServiceModel {
protected:
    void SetUp() override
    {
        ServiceModel::SetUp();
        model = new TAppModel("Containment");
        // TSelfDesc is left out because adding it raises, as the last test checks.
        model->AddObjDescTypes({&TCDesc::StaticClass(), &TBDesc::StaticClass(), &TADesc::StaticClass()});
    }
    TAppModel* model = nullptr;
};

TEST_F(Containment, TheLocationTableFlattensTheContainedObjects)
{
    TAppObjDesc* a = GLOBAL_APP().FindObjDesc(TA::StaticClass());
    // Expected values per location. joins lists the container locations passed on the way, closed
    // by -1: B_CKey is reached through 1 (BPart) and then 6 (B_CPart). The skips values equal the
    // index just past a container's contents: BPart's end at 8, giving 9, and Shared's at 10,
    // giving 11. Field names carry the outer prefix alone, so C inside B gives B_CKey, and shared
    // locations have no prefix.
    const struct {
        int depth;
        std::vector<int> joins, skips;
        int flags;
        const char* field;
        int descFlags;
    } rows[] = {
        {1, {-1}, {}, 0, "AKey", 0x25},
        {1, {-1}, {}, 0, "BPart", 0},
        {1, {-1}, {}, 0, "Shared", 0},
        {1, {-1}, {}, 0, "Ref", 0},
        {2, {1, -1}, {9}, 1, "B_BKey", 0x61},
        {2, {1, -1}, {9}, 1, "B_BName", 0},
        {2, {1, -1}, {9}, 1, "B_CPart", 0},
        {3, {1, 6, -1}, {9, 9}, 1, "B_CKey", 0x61},
        {3, {1, 6, -1}, {9, 9}, 1, "B_CName", 0},
        {2, {2, -1}, {11}, 3, "CKey", 0x25},
        {2, {2, -1}, {11}, 3, "CName", 0},
    };
    ASSERT_EQ(a->GetPropCount(), 11);
    for (int i = 0; i < 11; ++i) {
        const auto& r = rows[i];
        const TAppPropLoc& loc = a->GetPropLoc(i);
        EXPECT_EQ(loc.depth, r.depth) << i;
        // Compares just the listed entries; the slots beyond a location's depth are not checked.
        for (std::size_t j = 0; j < r.joins.size(); ++j)
            EXPECT_EQ(loc.joins[j], r.joins[j]) << i << "/" << j;
        for (std::size_t j = 0; j < r.skips.size(); ++j)
            EXPECT_EQ(loc.skips[j], r.skips[j]) << i << "/" << j;
        EXPECT_EQ(loc.flags, r.flags) << i;
        TPropRef path;
        PropRefInit(path, i);
        EXPECT_EQ(a->GetPropRefSQLFieldName(path), r.field) << i;
        EXPECT_EQ(loc.desc->Flags(), r.descFlags) << i;
    }
    // Shared locations use the contained class's own descriptors.
    EXPECT_EQ(a->GetPropLoc(9).desc, GLOBAL_APP().FindObjDesc(TC::StaticClass())->GetPropDescByLocIndex(0));
    // The 11 locations less the two under Shared.
    EXPECT_EQ(a->GetAllPropRefs().GetCount(), 9);
    TPropRef nested;
    // Path {1, 1} goes through BPart to BName and names the same column as the single number 5.
    PropRefInit(nested, 1);
    PropRefPush(nested, 1);
    EXPECT_EQ(a->GetPropRefSQLFieldName(nested), "B_BName");
    EXPECT_TRUE(a->IsNestedPropRef(nested));
    TPropRef viaKey;
    // Path {3, 1} also ends at a BName, but by way of Ref, so it counts as crossing a foreign key
    // and not as nested.
    PropRefInit(viaKey, 3);
    PropRefPush(viaKey, 1);
    EXPECT_TRUE(a->PathCrossesForeignKey(viaKey));
    EXPECT_FALSE(a->IsNestedPropRef(viaKey));
    EXPECT_EQ(a->GetPropDescByPropRef(viaKey)->Name(), "BName");
}

TEST_F(Containment, ContainedObjectsAndTheirChanges)
{
    auto* a = TAppObj::New<TA>();
    // Asked for without create, so a non-null result shows that the object already existed.
    auto* b = static_cast<TB*>(a->BPart->GetContainedObj(false));
    ASSERT_NE(b, nullptr); // made with the holder
    EXPECT_EQ(b->GetOwnerObj(), a);
    EXPECT_EQ(b->GetRootObj(), a);
    // A location number on the holder gives the very property object of the contained part, not a
    // copy.
    EXPECT_EQ(a->GetPropByNr(5), b->BName);
    EXPECT_EQ(a->GetPropByNr(8), static_cast<TC*>(b->CPart->GetContainedObj(false))->CName);
    EXPECT_EQ(b->GetName(), "TA.TB");
    // A change inside reaches the root's handlers.
    int heard = 0;
    struct TEar : TQuorObject {
        int* count = nullptr;
        void On(TObject*) { ++*count; }
    } ear;
    ear.count = &heard;
    a->AddOnChangedHandler(TNotifyEvent(&ear, &TEar::On));
    b->BName->SetValue("x");
    // One change is heard once, although it passes through two levels of owners.
    EXPECT_EQ(heard, 1);
    // The number within the root, not BName's own number 1 in TB.
    EXPECT_EQ(b->BName->GetPropNr(), 5);

    // Across the empty foreign key: nil without create; with create the object is made,
    // with its defaults when a reset is pending.
    TPropRef path;
    PropRefInit(path, 3);
    PropRefPush(path, 1);
    PropRefSetType(path, &TA::StaticClass());
    EXPECT_EQ(GetProp(a, path, false), nullptr);
    // Leaves a reset pending instead of making the referred object; the lookup with create below
    // carries it out, and BName then has its default "bee".
    a->Ref->SetToDefault();
    EXPECT_TRUE(a->Ref->ResetPending());
    TAppProp* name = GetProp(a, path, true);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetAsString(), "bee");
    EXPECT_FALSE(a->Ref->ResetPending());
    TObject::Free(a);
}

TEST_F(Containment, ContainerCompareConversionsAndNullIgnored)
{
    auto* a1 = TAppObj::New<TA>();
    auto* a2 = TAppObj::New<TA>();
    a1->BPart->SetNull();
    // A null part equals a part in which nothing was set. Once BName has a value on the other
    // side, the null part sorts first.
    EXPECT_EQ(a1->BPart->Compare(*a2->BPart, 0), 0);
    static_cast<TB*>(a2->BPart->GetContainedObj(false))->BName->SetValue("b");
    EXPECT_EQ(a1->BPart->Compare(*a2->BPart, 0), -1);
    try {
        a1->BPart->DoGetAsVariant();
        FAIL();
    } catch (const EFatalError& e) {
        EXPECT_STREQ(e.what(), "Fatal error: TContainerProp.DoGetAsVariant: Not supported");
    }
    // A container has no single value of its own, so setting it from a variant and writing it as
    // SQL text are refused like reading it above.
    EXPECT_THROW(a1->BPart->DoSetAsVariant(Variant(1)), EFatalError);
    EXPECT_THROW(a1->BPart->DoAnsiSQLDataStr(nullptr), EFatalError);
    TObject::Free(a1);
    TObject::Free(a2);
}

TEST_F(Containment, TheAllocatedWalkEntersAForeignKeyObjectAndAssignFollowsIt)
{
    auto* a = TAppObj::New<TA>();
    // Writes a path as text for comparison: {3, 1} becomes "3.1".
    auto key = [](const TPropRef& p) {
        std::string s;
        for (int i = 0; i < p.depth; ++i)
            s += (i ? "." : "") + std::to_string(p.numbers[i]);
        return s;
    };
    auto walk = [&] {
        std::vector<std::string> seen;
        bool more = false;
        TPropRef p = a->GetFirstAllocatedPropRef(more);
        while (more) {
            seen.push_back(key(p));
            // Advances the path in place and tells whether it still points at a property, so the
            // path has to be recorded before this call.
            more = a->GetNextAllocatedPropRef(p);
        }
        return seen;
    };
    // Locations 9 and 10, under Shared, are not visited, and Ref appears as a bare 3 while it
    // refers to no object.
    const std::vector<std::string> flat = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
    EXPECT_EQ(walk(), flat);
    static_cast<TB*>(a->Ref->GetContainedObj(true))->BName->SetValue("ref");
    // With the object made, its five locations follow directly after 3 and before 4, numbered as
    // in TB.
    EXPECT_EQ(walk(), (std::vector<std::string>{"0", "1", "2", "3", "3.0", "3.1", "3.2", "3.3", "3.4", "4", "5", "6",
                                                "7", "8"}));
    auto* copy = TAppObj::New<TA>();
    copy->Assign(a);
    // The copy had no referred object before, so Assign must have made one.
    ASSERT_TRUE(copy->Ref->HasContainedObj());
    EXPECT_EQ(static_cast<TB*>(copy->Ref->GetContainedObj(false))->BName->GetValue(), "ref");
    // A source without a referred object empties the target's.
    auto* empty = TAppObj::New<TA>();
    copy->Assign(empty);
    // The referred object itself stays; its properties go back to uninitialized.
    EXPECT_FALSE(static_cast<TB*>(copy->Ref->GetContainedObj(false))->BName->IsInitialized());
    for (TAppObj* o : {static_cast<TAppObj*>(a), static_cast<TAppObj*>(copy), static_cast<TAppObj*>(empty)})
        TObject::Free(o);
}

TEST_F(Containment, LookupsWithCreateMakeMissingContainedObjects)
{
    Owned<TA> a;
    TA* other = a.p;
    TPropRef path;
    // Path {3, 2, 1} crosses two levels, and the object behind Ref does not exist yet.
    PropRefInit(path, 3);
    PropRefPush(path, 2); // Ref -> CPart
    PropRefPush(path, 1); // -> CName
    PropRefSetType(path, &TA::StaticClass());
    TAppPropDesc* desc = nullptr;
    // Without create there is no property to return, yet the descriptor is still found, since that
    // depends on the classes and not on the objects.
    EXPECT_EQ(other->GetPropByRefEx(path, false, &desc), nullptr);
    EXPECT_EQ(desc->Name(), "CName");
    TAppProp* name = other->GetPropByRefEx(path, true);
    ASSERT_NE(name, nullptr);
    // Objects made during the lookup are linked into the owner chain, so they lead back to the
    // starting object.
    EXPECT_EQ(name->GetObj()->GetRootObj(), other);
    const TAppPropLoc* loc = nullptr;
    // Location 8 is CName in the C inside BPart's B, hence depth 3.
    EXPECT_EQ(
        other->GetPropLocEx(8, false, &loc),
        static_cast<TC*>(static_cast<TB*>(other->BPart->GetContainedObj(false))->CPart->GetContainedObj(false))->CName);
    EXPECT_EQ(loc->depth, 3);
    // An empty path names no property and is a caller error, not a miss.
    EXPECT_THROW(other->GetPropByRefEx(TPropRef{}, true), EAssertionFailed);
}

TEST(TypeStack, HoldsFourteenEntries)
{
    TAppObjTypeStack stack;
    // The same class may be pushed repeatedly; the stack does not refuse repeats itself, and
    // CountOf reports them.
    for (int i = 0; i < 14; ++i)
        stack.Push(&TA::StaticClass(), nullptr, i);
    try {
        stack.Push(&TB::StaticClass(), nullptr, 14);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TAppObjTypeStack.Push: Overflow");
    }
    EXPECT_EQ(stack.CountOf(&TA::StaticClass()), 14);
    // The refused push left nothing behind.
    EXPECT_FALSE(stack.Contains(&TB::StaticClass()));
    // Entries are indexed from the bottom, so index 13 is the last one pushed and 14 is out of
    // range.
    EXPECT_EQ(stack.GetJoinPropNr(13), 13);
    EXPECT_THROW(stack.GetOffset(14), EAssertionFailed);
    for (int i = 0; i < 14; ++i)
        stack.Pop();
    try {
        stack.Pop();
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TAppObjTypeStack.Pop: Underflow");
    }
}

// Runs on the plain ServiceModel fixture, because both models here are expected to fail while
// being filled.
TEST_F(ServiceModel, AClassHoldingItselfOrNestedTooDeepIsRefused)
{
    auto* selfModel = new TAppModel("Self");
    try {
        selfModel->AddObjDescTypes({&TSelfDesc::StaticClass()});
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TAppModel.AddObjDescTypesFromList: TSelf holds itself through its containers");
    }
    // Listed from the outermost class inward, in the same order as deep_fns, so that index i
    // refers to one class in both.
    const TClassRec* deep[] = {&TDeep0Desc::StaticClass(), &TDeep1Desc::StaticClass(), &TDeep2Desc::StaticClass(),
                               &TDeep3Desc::StaticClass(), &TDeep4Desc::StaticClass(), &TDeep5Desc::StaticClass(),
                               &TDeep6Desc::StaticClass(), &TDeep7Desc::StaticClass(), &TDeep8Desc::StaticClass(),
                               &TDeep9Desc::StaticClass()};
    // Has to happen before the types are added, since adding them calls "Describe". The cast
    // removes const because StaticClass hands out read-only records.
    for (int i = 0; i < 10; ++i)
        const_cast<TClassRec*>(deep[i])->SetMethod("Describe", reinterpret_cast<TClassRec::ClassMethod>(deep_fns[i]));
    auto* deepModel = new TAppModel("Deep");
    try {
        deepModel->AddObjDescTypes(std::vector<const TClassRec*>(std::begin(deep), std::end(deep)));
        FAIL();
    } catch (const EAssertionFailed& e) {
        // The error names the outermost class, from which the chain is too long.
        EXPECT_EQ(e.Message(), "TAppModel.AddObjDescTypesFromList: TDeep0 nests containers deeper than a property path "
                               "reaches");
    }
}

} // namespace
} // namespace fixture
