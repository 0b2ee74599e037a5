#pragma once
// Timers for the menu's many animations. A `TQuorTimer` owns no window timer: while it is
// enabled, has an interval and a handler, it sits in the one `TQuorSharedTimer` queue,
// which a single gui timer drives at the greatest common divisor of the queued intervals.
// Each queued timer fires at its own interval, measured on `plat::clock()`.
#include <cstdint>
#include <vector>

#include "desktop/quorobj.hpp"
#include "plat/gui.hpp"

namespace menu {

class TQuorTimer : public plat::gui::TComponent {
public:
    explicit TQuorTimer(plat::gui::TComponent* owner);
    ~TQuorTimer() override;
    const char* ClassName() const override { return "TQuorTimer"; }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool e);
    std::uint32_t Interval() const { return m_interval; }
    void SetInterval(std::uint32_t ms);
    const plat::gui::TNotifyEvent& OnTimer() const { return m_onTimer; }
    void SetOnTimer(plat::gui::TNotifyEvent handler);

    // In the shared queue, and when it fires next (milliseconds of plat::clock()).
    bool Queued() const { return m_queued; }
    std::uint64_t Due() const { return m_due; }

    // Calls OnTimer when one is assigned.
    virtual void DoTimer(dsk::TObject* sender);

private:
    friend class TQuorSharedTimer;
    // Leaves the queue, and enters it again (with a fresh due time) when it should run.
    void UpdateTimer();
    bool m_enabled = true;
    std::uint32_t m_interval = 1000;
    plat::gui::TNotifyEvent m_onTimer;
    bool m_queued = false;
    std::uint64_t m_due = 0;
};

class TQuorSharedTimer : public dsk::TQuorObject {
public:
    const char* ClassName() const override { return "TQuorSharedTimer"; }
    // The one queue, made on first use and freed at program end by the finalization
    // registry.
    static TQuorSharedTimer& Instance();
    static bool HasInstance();

    // Due time now + interval; the queue stays sorted by due time.
    void AddTimer(TQuorTimer* timer);
    // A timer not in the queue is the assertion "...RemoveTimer: Cannot remove timer
    // because it is not a valid timer.".
    void RemoveTimer(TQuorTimer* timer);
    // The gui timer's handler: fires every timer that is due, once per whole period
    // missed. An empty queue is an assertion.
    void OnSystemTimer(dsk::TObject* sender);

    // The driving gui timer (null while the queue is empty) and the queue in firing order.
    plat::gui::TTimer* SystemTimer() const { return m_system; }
    const std::vector<TQuorTimer*>& Queue() const { return m_queue; }

    ~TQuorSharedTimer() override;

private:
    TQuorSharedTimer() = default;
    void SortQueue();
    plat::gui::TTimer* m_system = nullptr;
    std::vector<TQuorTimer*> m_queue;
    bool m_firing = false;
};

} // namespace menu
