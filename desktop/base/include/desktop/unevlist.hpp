#pragma once
// Notify event lists: any number of handlers on one list, fired with one call.
// `TEnabledNotifyEventList` adds a nesting switch that silences the list.
#include <cstdint>

#include "desktop/notifyevent.hpp"
#include "desktop/ulist.hpp"

namespace dsk {

// One handler of a list.
class TNotifyEventContainer : public TObject {
public:
    TNotifyEventContainer(const TNotifyEvent& event, std::uint64_t serial) : m_event(event), m_serial(serial) {}
    const char* ClassName() const override { return "TNotifyEventContainer"; }
    bool SameEvent(const TNotifyEvent& event) const { return m_event == event; }
    const TNotifyEvent& Event() const { return m_event; }
    std::uint64_t Serial() const { return m_serial; }

private:
    TNotifyEvent m_event;
    std::uint64_t m_serial;
};

class TNotifyEventList : public TObjectList {
public:
    // The sender is passed to every handler.
    explicit TNotifyEventList(TObject* sender) : TObjectList(false), m_sender(sender) {}
    const char* ClassName() const override { return "TNotifyEventList"; }

    // Appends the handler; the same handler added twice is called twice.
    void Add(const TNotifyEvent& handler);
    // Removes the first equal handler; none is the assertion
    // "<class>.Remove: Event handler was not found".
    void Remove(const TNotifyEvent& handler);
    // Calls each handler that is in the list when it starts, in order, at most once; a
    // handler removed meanwhile is not called and one added meanwhile waits for the next
    // call. A handler whose object was freed raises EQuorvani naming the object's class;
    // any exception of a handler ends the call.
    virtual void Notify();
    TObject* Sender() const { return m_sender; }

private:
    using TObjectList::Add;
    using TObjectList::Remove;
    TObject* m_sender;
    std::uint64_t m_nextSerial = 0;
};

class TEnabledNotifyEventList : public TNotifyEventList {
public:
    using TNotifyEventList::TNotifyEventList;
    const char* ClassName() const override { return "TEnabledNotifyEventList"; }
    // Nests; the 256th nested Disable raises EIntOverflow.
    void Disable();
    // An Enable without a Disable is the assertion "<class>.Enable: Unbalanced en/disable".
    void Enable();
    bool IsEnabled() const { return m_disableCount == 0; }
    int DisableCount() const { return m_disableCount; }
    // Notifies only while enabled; a call while disabled is not remembered.
    void Notify() override;

private:
    std::uint8_t m_disableCount = 0;
};

} // namespace dsk
