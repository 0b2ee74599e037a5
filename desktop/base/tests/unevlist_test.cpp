/*
 * Checks lists of event handlers, each made of an object and one of its methods, which Notify
 * calls in list order with the list's owner as sender. Listeners append their tags to a string in
 * the test, so that string spells out who was called and when. An optional action lets a handler
 * change the list or throw in the middle of a Notify. TEnabledNotifyEventList adds a count of
 * Disable calls and stays silent until as many Enable calls have followed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "desktop/unevlist.hpp"

namespace {

using namespace dsk;

// A listener that writes its tag to a shared log and may run an action when called.
class TListener : public TQuorObject {
public:
    // The log is held by pointer and must outlive the listener.
    TListener(std::string* log, char tag) : m_log(log), m_tag(tag) {}
    // The name that the message about a freed listener has to show.
    const char* ClassName() const override { return "TListener"; }
    void OnChange(TObject* sender)
    {
        *m_log += m_tag;
        // Tag and sender are recorded before the action runs, so a handler that throws or removes
        // itself still leaves its trace.
        lastSender = sender;
        if (action)
            action();
    }
    // Writes the tag as a capital, 'a' (0x61) giving 'A' (0x41), so the log tells the two methods
    // of one listener apart.
    void OnOther(TObject*) { *m_log += static_cast<char>(m_tag - 0x20); }
    // Builds a new value on each call. Remove finds the stored handler by comparing object and
    // method, so a fresh value matches the one that was added.
    TNotifyEvent Handler() { return TNotifyEvent(this, &TListener::OnChange); }
    std::function<void()> action;
    TObject* lastSender = nullptr;

private:
    std::string* m_log;
    char m_tag;
};

TEST(NotifyList, CallsEveryHandlerInOrderWithTheSender)
{
    std::string log;
    TQuorObject owner;
    TListener a(&log, 'a'), b(&log, 'b');
    TNotifyEventList list(&owner);
    list.Add(a.Handler());
    list.Add(b.Handler());
    list.Add(a.Handler()); // twice: called twice
    list.Add(TNotifyEvent(&a, &TListener::OnOther));
    list.Notify();
    EXPECT_EQ(log, "abaA");
    EXPECT_EQ(b.lastSender, &owner);
    // The list was a, b, a, A. Without its first entry it gives "baA", whereas dropping the second
    // a would have given "abA".
    list.Remove(a.Handler()); // the first of the two
    log.clear();
    list.Notify();
    EXPECT_EQ(log, "baA");
}

TEST(NotifyList, RemovalDuringNotifyCallsEveryOtherHandlerOnce)
{
    // A handler removed before its turn must not run, and one that already ran stays in the log.
    // When b removes itself, c moves into its place and must not be skipped. When c removes a, the
    // later entries move down too, and d must still be called once.
    const struct {
        const char* name;
        int remover;           // index of the handler that removes
        std::vector<int> gone; // handlers it removes
        const char* expected;
    } cases[] = {
        {"self", 1, {1}, "abcd"},           {"later", 1, {2}, "abd"},
        {"earlier", 2, {0}, "abcd"},        {"self and later", 0, {0, 3}, "abc"},
        {"all others", 1, {0, 2, 3}, "ab"},
    };
    for (const auto& c : cases) {
        std::string log;
        TListener l[4] = {{&log, 'a'}, {&log, 'b'}, {&log, 'c'}, {&log, 'd'}};
        TNotifyEventList list(nullptr);
        for (auto& x : l)
            list.Add(x.Handler());
        // The action captures the list and the listeners by reference, which holds because Notify
        // runs within this pass of the loop.
        l[c.remover].action = [&] {
            for (int g : c.gone)
                list.Remove(l[g].Handler());
        };
        list.Notify();
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_EQ(list.GetCount(), 4 - static_cast<int>(c.gone.size())) << c.name;
    }
}

TEST(NotifyList, HandlersAddedDuringNotifyWaitForTheNextCall)
{
    std::string log;
    TListener a(&log, 'a'), b(&log, 'b');
    TNotifyEventList list(nullptr);
    list.Add(a.Handler());
    a.action = [&] {
        list.Add(b.Handler());
        a.action = nullptr;
    };
    list.Notify();
    EXPECT_EQ(log, "a");
    // The second call runs both handlers, so the log grows from "a" by "ab".
    list.Notify();
    EXPECT_EQ(log, "aab");
}

TEST(NotifyList, RemoveOfAnUnknownHandlerAsserts)
{
    std::string log;
    TListener a(&log, 'a'), other(&log, 'o');
    TNotifyEventList list(nullptr);
    list.Add(a.Handler());
    // Same method, other object; same object, other method.
    for (const TNotifyEvent& h : {other.Handler(), TNotifyEvent(&a, &TListener::OnOther)}) {
        try {
            list.Remove(h);
            FAIL();
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), "TNotifyEventList.Remove: Event handler was not found");
        }
    }
    // A refused Remove leaves the list as it was.
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(NotifyList, AFreedListenerGivesEQuorvaniNamingItsClass)
{
    std::string log;
    TListener first(&log, 'f');
    auto* gone = new TListener(&log, 'g');
    TListener last(&log, 'l');
    TEnabledNotifyEventList list(nullptr);
    list.Add(first.Handler());
    list.Add(gone->Handler());
    list.Add(last.Handler());
    // The handler stays in the list after its object is gone. Notify must notice this instead of
    // calling into freed memory, and it must still know the class name.
    TObject::Free(gone);
    try {
        list.Notify();
        FAIL();
    } catch (const EQuorvani& e) {
        // The user text is the short form, the technical text adds the cause on a second line, and
        // the full message puts the class and method of the list in front.
        EXPECT_EQ(e.UserText(), "Notify to object of class TListener failed");
        EXPECT_EQ(e.TechnicalText(), "Notify to object of class TListener failed\r\nHandler object no longer exists");
        EXPECT_EQ(e.Message(), "TEnabledNotifyEventList.Notify: " + e.TechnicalText());
    }
    // The handlers after it were not called.
    EXPECT_EQ(log, "f");
}

TEST(NotifyList, AHandlersExceptionPassesUnchangedAndEndsTheCall)
{
    std::string log;
    TListener a(&log, 'a'), b(&log, 'b');
    TNotifyEventList list(nullptr);
    list.Add(a.Handler());
    list.Add(b.Handler());
    // Unlike the failure for a freed listener, an exception from the handler itself is not
    // wrapped: type and text arrive as thrown, and b is not called.
    a.action = [] { throw EConvertError("bad"); };
    try {
        list.Notify();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "bad");
    }
    EXPECT_EQ(log, "a");
}

TEST(EnabledNotifyList, NestedDisableAndEnable)
{
    std::string log;
    TListener a(&log, 'a');
    TEnabledNotifyEventList list(nullptr);
    list.Add(a.Handler());
    // The count goes to 2 and back to 1, so the list is still disabled.
    list.Disable();
    list.Disable();
    list.Enable();
    EXPECT_FALSE(list.IsEnabled());
    list.Notify();
    EXPECT_EQ(log, "");
    list.Enable();
    EXPECT_TRUE(list.IsEnabled());
    EXPECT_EQ(log, ""); // a call made while disabled is not remembered
    list.Notify();
    EXPECT_EQ(log, "a");
    try {
        list.Enable();
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "TEnabledNotifyEventList.Enable: Unbalanced en/disable");
    }
    // The surplus Enable must not take the count below zero, or the list would stop counting as
    // enabled.
    EXPECT_TRUE(list.IsEnabled());
}

TEST(EnabledNotifyList, The256thDisableOverflows)
{
    TEnabledNotifyEventList list(nullptr);
    // 255 is the highest value that a count of one unsigned byte can hold.
    for (int i = 0; i < 255; ++i)
        list.Disable();
    EXPECT_EQ(list.DisableCount(), 255);
    EXPECT_THROW(list.Disable(), EIntOverflow);
    EXPECT_EQ(list.DisableCount(), 255);
    // The refused Disable did not change the count, so exactly 255 Enable calls bring it back to
    // zero.
    for (int i = 0; i < 255; ++i)
        list.Enable();
    EXPECT_TRUE(list.IsEnabled());
}

} // namespace
