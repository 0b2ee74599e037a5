/*
 * Tests how application objects report changes and validations: who is told, in what order, and
 * what happens while reporting is disabled. TNode builds small owner trees and passes flush calls
 * on to its children, while TRecorder writes the name of each sender to a log that the tests
 * compare. Most tests disable or enable a channel, trigger a change or validation, and then check
 * the log, the counters and the pending marks. The rest cover assertion texts, the COM-style
 * interface and a listener that is freed too early.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/appobjbase.hpp"

namespace {

using namespace dsk;

// A node of a small object tree that flushes its children as application objects do.
class TNode : public TAppObjBase {
public:
    // Adds itself to the owner's list, which is how the owner's flush methods reach it. The list
    // holds plain pointers and owns nothing.
    TNode(std::string name, TNode* owner) : TAppObjBase(owner), m_name(std::move(name))
    {
        if (owner)
            owner->children.push_back(this);
    }
    std::string GetName() const override { return m_name; }
    void FlushChildChanges() override
    {
        for (TNode* c : children)
            c->FlushChanged();
    }
    void FlushChildValidations() override
    {
        for (TNode* c : children)
            c->FlushValidated();
    }
    void Validate() override
    {
        // Counted before the possible throw, so failed validations are included in the totals.
        ++validations;
        if (failValidation)
            throw EQuorvani("TNode", "Validate", "invalid " + m_name);
    }
    std::vector<TNode*> children;
    int validations = 0;
    bool failValidation = false;

private:
    std::string m_name;
};

// Records which object notified it.
class TRecorder : public TQuorObject {
public:
    // The log belongs to the test and must outlive the recorder; several objects can write to one
    // log, which makes their order visible.
    explicit TRecorder(std::string* log) : m_log(log) {}
    const char* ClassName() const override { return "TRecorder"; }
    void OnChanged(TObject* sender)
    {
        *m_log += static_cast<TAppObjBase*>(sender)->GetName() + ";";
        // Runs after the name is logged, so a notification whose action throws still leaves its
        // entry.
        if (action)
            action();
    }
    // Builds a new event on each call. Removal still works with such a fresh event, as the last
    // case of AssertionTexts shows.
    TNotifyEvent Handler() { return TNotifyEvent(this, &TRecorder::OnChanged); }
    std::function<void()> action;

private:
    std::string* m_log;
};

TEST(AppObjBase, TheParentHearsFirstThenTheObjectsOwnHandlers)
{
    std::string log;
    TRecorder rec(&log);
    TNode root("root", nullptr), child("child", &root);
    root.AddOnChangedHandler(rec.Handler());
    child.AddOnChangedHandler(rec.Handler());
    child.Changed();
    EXPECT_EQ(log, "root;child;");
    EXPECT_TRUE(child.HasParent());
    EXPECT_FALSE(root.HasParent());
    // An object that owns itself is a root too.
    TNode self("self", nullptr);
    self.SetOwner(&self);
    EXPECT_FALSE(self.HasParent());
    // Has no expectation of its own: the call must simply return, where passing the change on to
    // the owner would lead back to the same object.
    self.Changed();
}

// Disables are counted: after two of them, one enable still holds everything back. The three
// changes made meanwhile collapse into one notification at the second enable.
TEST(AppObjBase, NestedDisablesNotifyOnceAtTheLastEnable)
{
    std::string log;
    TRecorder rec(&log);
    TNode node("n", nullptr);
    node.AddOnChangedHandler(rec.Handler());
    node.DisableChanged();
    node.DisableChanged();
    node.Changed();
    node.Changed();
    node.EnableChanged();
    node.Changed();
    EXPECT_EQ(log, "");
    EXPECT_TRUE(node.ChangePending());
    node.EnableChanged();
    EXPECT_EQ(log, "n;");
    EXPECT_FALSE(node.ChangePending());
    // With the counter back at zero, a change is reported at once again.
    node.Changed();
    EXPECT_EQ(log, "n;n;");
}

TEST(AppObjBase, AChangeFromInsideTheNotificationIsIgnored)
{
    std::string log;
    TRecorder rec(&log);
    TNode node("n", nullptr);
    node.AddOnChangedHandler(rec.Handler());
    int inner = 0;
    rec.action = [&] {
        // The limit keeps the test finite if the guard fails: the log would then hold four
        // entries, one for the outer call and three for the nested ones. With the guard, the
        // action runs once and its nested call does nothing.
        if (inner++ < 3)
            node.Changed();
    };
    node.Changed();
    EXPECT_EQ(log, "n;");
    // The guard is cleared again, also after an exception.
    rec.action = [] { throw EConvertError("x"); };
    EXPECT_THROW(node.Changed(), EConvertError);
    rec.action = nullptr;
    node.Changed();
    // One entry each for the first call, the call that threw and the last one.
    EXPECT_EQ(log, "n;n;n;");
}

// On a flush the child is heard before its owner, the reverse of the order for an immediate
// change. Two changes to a give one entry, and b, which did not change, gives none.
TEST(AppObjBase, EnablingTheOwnerFlushesTheChildThenTheOwner)
{
    std::string log;
    TRecorder rec(&log);
    TNode root("root", nullptr), a("a", &root), b("b", &root);
    root.AddOnChangedHandler(rec.Handler());
    a.AddOnChangedHandler(rec.Handler());
    b.AddOnChangedHandler(rec.Handler());
    root.DisableChanged();
    a.Changed();
    a.Changed();
    // The change to the child also marks the root, which is why the root reports as well after the
    // flush.
    EXPECT_TRUE(root.ChangePending());
    EXPECT_TRUE(a.ChangePending());
    EXPECT_FALSE(b.ChangePending());
    EXPECT_FALSE(a.IsChangedEnabled()); // the owner's counter holds the whole chain
    root.EnableChanged();
    EXPECT_EQ(log, "a;root;");
    EXPECT_FALSE(a.ChangePending());
    EXPECT_FALSE(root.ChangePending());
}

TEST(AppObjBase, ValidationRunsBeforeTheHandlersAndItsErrorStopsThem)
{
    TNode node("n", nullptr);
    node.ValidateAndNotify();
    EXPECT_EQ(node.validations, 1);
    node.failValidation = true;
    EXPECT_THROW(node.ValidateAndNotify(), EQuorvani);
    node.failValidation = false;
    node.ValidateAndNotify(); // the guard was cleared
    // Three runs: the first, the failed one and this one. A guard left set by the exception would
    // have kept the count at 2.
    EXPECT_EQ(node.validations, 3);
}

TEST(AppObjBase, HeldBackValidationsAreFlushedThroughTheOwner)
{
    TNode root("root", nullptr), child("child", &root);
    root.DisableValidated();
    child.ValidateAndNotify();
    EXPECT_EQ(child.validations, 0);
    EXPECT_TRUE(child.ValidatedPending());
    EXPECT_TRUE(root.ChildValidationPending());
    // The root records that a child is waiting, not that it must be validated itself, so its own
    // count stays at 0 below.
    EXPECT_FALSE(root.ValidatedPending());
    // Enabling the owner finds the child's mark and flushes its children once.
    root.EnableValidated();
    EXPECT_EQ(child.validations, 1);
    EXPECT_FALSE(child.ValidatedPending());
    EXPECT_EQ(root.validations, 0);
    child.FlushValidated(); // nothing left to flush
    EXPECT_EQ(child.validations, 1);

    // A validation error surfaces from the enabling call.
    child.DisableValidated();
    child.failValidation = true;
    // Does not throw yet: validation is held back, so the failure has to come from the enable
    // call.
    child.ValidateAndNotify();
    EXPECT_THROW(child.EnableValidated(), EQuorvani);
}

TEST(AppObjBase, AssertionTexts)
{
    TNode root("TRoot", nullptr), child("TChild", &root);
    std::string log;
    TRecorder rec(&log);
    // The cases share the two nodes and run in this order. Those that expect "never disabled" or a
    // failed first removal must come before the cases that disable the channel or add a handler,
    // as the later messages differ.
    const struct {
        std::function<void()> op;
        const char* text;
    } cases[] = {
        {[&] { child.RemoveOnChangedHandler(rec.Handler()); },
         "Kon OnChangedHandler voor TRoot.TChild niet verwijderen"},
        {[&] { root.RemoveOnChangedHandler(rec.Handler()); }, "Kon OnChangedHandler voor TRoot niet verwijderen"},
        {[&] { root.EnableChanged(); }, "TAppObjBase.EnableChanged: Channel was never disabled"},
        {[&] { root.EnableValidated(); }, "TAppObjBase.EnableValidated: Channel was never disabled"},
        {[&] {
             // A balanced pair comes first, so the extra enable meets a channel that exists and
             // gives the "Unbalanced" text.
             root.DisableChanged();
             root.EnableChanged();
             root.EnableChanged();
         },
         "TEnabledNotifyEventList.Enable: Unbalanced en/disable"},
        {[&] {
             root.AddOnChangedHandler(rec.Handler());
             root.RemoveOnChangedHandler(rec.Handler());
             root.RemoveOnChangedHandler(rec.Handler());
         },
         "TEnabledNotifyEventList.Remove: Event handler was not found"},
    };
    for (const auto& c : cases) {
        try {
            c.op();
            // Records a missing exception without ending the loop, so the remaining cases still
            // run.
            ADD_FAILURE() << c.text;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), c.text);
        }
    }
}

TEST(AppObjBase, TheInterfacePartCountsNoReferences)
{
    TNode node("n", nullptr);
    // Starts as a non-null dummy, so a call that leaves it untouched would be noticed.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(node.QueryInterface(IID_IUnknown, &out), 0u);
    EXPECT_EQ(out, static_cast<void*>(&node));
    const TGUID other{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // This is E_NOINTERFACE; the output pointer has to be cleared as well, as COM requires.
    EXPECT_EQ(node.QueryInterface(other, &out), 0x80004002u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(node.AddRef(), 1u);
    EXPECT_EQ(node.Release(), 1u);
    // One release more than there were references. The node lives on the stack, so a real count
    // reaching zero would destroy it wrongly.
    EXPECT_EQ(node.Release(), 1u);
}

TEST(AppObjBase, AListenerFreedWhileRegisteredMakesChangedRaise)
{
    std::string log;
    TNode node("n", nullptr);
    auto* gone = new TRecorder(&log);
    node.AddOnChangedHandler(gone->Handler());
    // The handler stays registered after its object is gone.
    TObject::Free(gone);
    try {
        node.Changed();
        FAIL();
    } catch (const EQuorvani& e) {
        EXPECT_EQ(e.UserText(), "Notify to object of class TRecorder failed");
    }
    // The failed notification must not leave the change marked as pending.
    EXPECT_FALSE(node.ChangePending());
}

} // namespace
