/*
 * Keeps the runnable timers in one list sorted by due time and drives them from a single gui
 * timer. The setters go through UpdateTimer, which takes a timer out and puts it back if it may
 * run, while the queue adapts the gui timer's interval. Each gui tick enters OnSystemTimer, which
 * reads the clock once and calls handlers from the front until none is due.
 */
#include "menu/quortimer.hpp"

#include <algorithm>
#include <numeric>
#include <string>

#include "desktop/finalize.hpp"
#include "plat/clock.hpp"

namespace menu {

namespace {

TQuorSharedTimer* g_shared = nullptr;

// Clearing the pointer makes HasInstance false and lets a later Instance call build a new queue.
void FreeSharedTimer()
{
    delete g_shared;
    g_shared = nullptr;
}

std::uint32_t Gcd(std::uint32_t a, std::uint32_t b)
{
    return std::gcd(a, b);
}

} // namespace

// --- TQuorTimer ----------------------------------------------------------------------

TQuorTimer::TQuorTimer(plat::gui::TComponent* owner) : plat::gui::TComponent(owner)
{
}

TQuorTimer::~TQuorTimer()
{
    // The queue holds raw pointers, so the timer must leave it before its memory goes.
    SetEnabled(false);
}

void TQuorTimer::SetEnabled(bool e)
{
    if (e == m_enabled)
        return;
    m_enabled = e;
    UpdateTimer();
}

void TQuorTimer::SetInterval(std::uint32_t ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    UpdateTimer();
}

void TQuorTimer::SetOnTimer(plat::gui::TNotifyEvent handler)
{
    m_onTimer = std::move(handler);
    // Handlers are not compared, so every assignment restarts the due time, unlike setting an
    // unchanged interval.
    UpdateTimer();
}

void TQuorTimer::DoTimer(dsk::TObject* sender)
{
    if (m_onTimer)
        m_onTimer(sender);
}

void TQuorTimer::UpdateTimer()
{
    // Leaving comes first, or the timer would stand in the queue twice.
    if (m_queued) {
        TQuorSharedTimer::Instance().RemoveTimer(this);
        m_queued = false;
    }
    // A zero interval must stay out: its due time would never pass the current time and the firing
    // loop would not end.
    if (m_interval != 0 && m_enabled && m_onTimer) {
        TQuorSharedTimer::Instance().AddTimer(this);
        m_queued = true;
    }
}

// --- TQuorSharedTimer ----------------------------------------------------------------

TQuorSharedTimer& TQuorSharedTimer::Instance()
{
    if (!g_shared) {
        auto& registry = dsk::TFinalizationList::Instance();
        if (!registry.IsRegistered(&FreeSharedTimer))
            registry.RegisterFinalizeProcedure(&FreeSharedTimer);
        g_shared = new TQuorSharedTimer();
        registry.AddFinalizeProcedure(&FreeSharedTimer);
    }
    return *g_shared;
}

bool TQuorSharedTimer::HasInstance()
{
    return g_shared != nullptr;
}

TQuorSharedTimer::~TQuorSharedTimer()
{
    // Frees the gui timer, never the timers; they only forget that they were queued.
    for (TQuorTimer* t : m_queue)
        t->m_queued = false;
    m_queue.clear();
    if (m_system && plat::gui::HasApplication())
        m_system->Free();
    m_system = nullptr;
}

void TQuorSharedTimer::SortQueue()
{
    // The stable sort keeps timers with equal due times in the order they were added.
    std::stable_sort(m_queue.begin(), m_queue.end(),
                     [](const TQuorTimer* a, const TQuorTimer* b) { return a->m_due < b->m_due; });
}

void TQuorSharedTimer::AddTimer(TQuorTimer* timer)
{
    timer->m_due = plat::clock().now_ms() + timer->m_interval;
    m_queue.push_back(timer);
    // The queue was empty, so a gui timer kept from a firing pass has a stale interval, which is
    // replaced, not combined.
    if (m_queue.size() == 1) {
        if (!m_system) {
            m_system = new plat::gui::TTimer(nullptr);
            m_system->OnTimer = [this](dsk::TObject* sender) { OnSystemTimer(sender); };
        }
        m_system->SetInterval(timer->m_interval);
        m_system->SetEnabled(true);
    } else {
        SortQueue();
        // The running interval already divides the others, so folding in the new one is enough: 40
        // joined by 100 gives 20.
        m_system->SetInterval(Gcd(m_system->Interval(), timer->m_interval));
    }
}

void TQuorSharedTimer::RemoveTimer(TQuorTimer* timer)
{
    const auto it = std::find(m_queue.begin(), m_queue.end(), timer);
    dsk::Assert(m_system && it != m_queue.end(), std::string(ClassName()) + ".RemoveTimer" + ": " +
                                                     "Cannot remove timer because it is not a valid timer.");
    m_queue.erase(it);
    if (m_queue.empty()) {
        // A handler inside the gui timer's own call cannot free it: it stops and stays
        // for the next timer (or the queue's end).
        if (m_firing) {
            m_system->SetEnabled(false);
        } else {
            m_system->Free();
            m_system = nullptr;
        }
        return;
    }
    // Removal can raise the divisor, so it is computed afresh; 0 is a neutral start. Taking 45
    // from 30, 45, 60 raises 15 to 30.
    std::uint32_t interval = 0;
    for (const TQuorTimer* t : m_queue)
        interval = Gcd(interval, t->m_interval);
    m_system->SetInterval(interval);
}

void TQuorSharedTimer::OnSystemTimer(dsk::TObject*)
{
    dsk::Assert(!m_queue.empty(), std::string(ClassName()) + ".OnTimer" + ": " + "No events in queue.");
    const std::uint64_t now = plat::clock().now_ms();
    // A handler may cause a nested pass; only the outermost clears the flag, even when a handler
    // throws.
    const bool outer = !m_firing;
    m_firing = true;
    struct PassEnd {
        TQuorSharedTimer* self;
        bool outer;
        ~PassEnd()
        {
            if (!outer)
                return;
            self->m_firing = false;
        }
    } passEnd{this, outer};
    while (!m_queue.empty() && m_queue.front()->m_due <= now) {
        TQuorTimer* timer = m_queue.front();
        // Rescheduled before the handler runs, one period at a time. Due 1100, interval 100, now
        // 1350: the calls leave 1200, 1300, then 1400, which is past now and becomes 1450.
        timer->m_due += timer->m_interval;
        if (timer->m_due > now)
            timer->m_due = now + timer->m_interval;
        // Behind every timer due at or before it.
        if (m_queue.size() > 1) {
            m_queue.erase(m_queue.begin());
            const auto at = std::upper_bound(m_queue.begin(), m_queue.end(), timer->m_due,
                                             [](std::uint64_t due, const TQuorTimer* t) { return due < t->m_due; });
            m_queue.insert(at, timer);
        }
        // The handler may free this timer, so nothing touches it afterwards and the loop reads the
        // front again.
        timer->DoTimer(this);
    }
}

} // namespace menu
