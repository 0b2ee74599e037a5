/*
 * Keeps event handlers in containers and calls them in the order they were added. A handler may
 * add or remove handlers while Notify is running, so the loop works with serial numbers instead of
 * positions or pointers. The enabled variant counts Disable calls and only notifies when that
 * count allows it.
 */
#include "desktop/unevlist.hpp"

#include <vector>

namespace dsk {

void TNotifyEventList::Add(const TNotifyEvent& handler)
{
    // A serial number is not given out twice by a list, so a handler removed and added again
    // counts as new.
    TObjectList::Add(new TNotifyEventContainer(handler, m_nextSerial++));
}

void TNotifyEventList::Remove(const TNotifyEvent& handler)
{
    for (int i = 0; i < GetCount(); ++i) {
        // Only the first match goes; a handler added twice needs two calls.
        if (static_cast<TNotifyEventContainer*>(Get(i))->SameEvent(handler)) {
            Delete(i);
            return;
        }
    }
    Assert(false, std::string(ClassName()) + ".Remove: " + "Event handler was not found");
}

void TNotifyEventList::Notify()
{
    // Fixes who is called in this round. A handler added by another one waits until the next
    // Notify.
    std::vector<std::uint64_t> due;
    due.reserve(static_cast<std::size_t>(GetCount()));
    for (int i = 0; i < GetCount(); ++i)
        due.push_back(static_cast<TNotifyEventContainer*>(Get(i))->Serial());

    for (std::uint64_t serial : due) {
        // Handlers may have left meanwhile, so each due one is looked up again.
        const TNotifyEventContainer* container = nullptr;
        for (int i = 0; i < GetCount() && !container; ++i) {
            auto* c = static_cast<TNotifyEventContainer*>(Get(i));
            if (c->Serial() == serial)
                container = c;
        }
        if (!container)
            continue;
        // A copy: the handler may remove itself and free its container.
        const TNotifyEvent event = container->Event();
        if (!event.ObjectAlive()) {
            const std::string name =
                event.ObjectClassName().empty() ? std::string("Unknown classname") : event.ObjectClassName();
            const std::string user = "Notify to object of class " + name + " failed";
            // Ends the round, so the handlers after this one are not called. An exception from a
            // handler has the same effect.
            throw EQuorvani(ClassName(), ".Notify: ", user + "\r\n" + "Handler object no longer exists", user);
        }
        event(m_sender);
    }
}

void TEnabledNotifyEventList::Disable()
{
    // The count stops at 255, as one more would wrap to 0 and enable the list again.
    if (m_disableCount == 0xFF)
        throw EIntOverflow();
    ++m_disableCount;
}

void TEnabledNotifyEventList::Enable()
{
    Assert(m_disableCount > 0, std::string(ClassName()) + ".Enable: " + "Unbalanced en/disable");
    --m_disableCount;
}

void TEnabledNotifyEventList::Notify()
{
    if (IsEnabled())
        TNotifyEventList::Notify();
}

} // namespace dsk
