/*
 * Carries two notification channels, changed and validated, for objects linked in an owner chain.
 * A channel disabled on one object also silences everything below it; what happens meanwhile is
 * kept as a pending flag and delivered when the channel is enabled again. Changes travel up to the
 * owners at once, while validation only leaves a mark on the direct owner. Each disable call needs
 * a matching enable, and re-entry is stopped by a flag bit per channel.
 */
#include "desktop/appobjbase.hpp"
#include "desktop/format.hpp"

namespace dsk {
namespace {

// Clears a flag bit when the scope ends, also on an exception.
class FlagGuard {
public:
    // The guard refers to the object's flag byte, so the object must outlive it. It clears the bit
    // without restoring an earlier state; callers therefore test the bit before making a guard.
    FlagGuard(std::uint8_t& flags, std::uint8_t bit) : m_flags(flags), m_bit(bit) { m_flags |= bit; }
    ~FlagGuard() { m_flags = static_cast<std::uint8_t>(m_flags & ~m_bit); }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    std::uint8_t& m_flags;
    std::uint8_t m_bit;
};

} // namespace

TAppObjBase::TAppObjBase(TAppObjBase* owner) : m_owner(owner)
{
}

TAppObjBase::~TAppObjBase() = default;

void TAppObjBase::AddOnChangedHandler(const TNotifyEvent& handler)
{
    if (!m_changed)
        m_changed = std::make_unique<TEnabledNotifyEventList>(this);
    m_changed->Add(handler);
}

void TAppObjBase::RemoveOnChangedHandler(const TNotifyEvent& handler)
{
    if (!m_changed) {
        Assert(false, HasParent()
                          ? Format("Kon OnChangedHandler voor %s.%s niet verwijderen", {m_owner->GetName(), GetName()})
                          : Format("Kon OnChangedHandler voor %s niet verwijderen", {GetName()}));
    }
    m_changed->Remove(handler);
}

void TAppObjBase::DisableChanged()
{
    // The list holds the disabled state as well as the handlers, so it is made even if nobody
    // listens.
    if (!m_changed)
        m_changed = std::make_unique<TEnabledNotifyEventList>(this);
    m_changed->Disable();
}

void TAppObjBase::DisableValidated()
{
    if (!m_validated)
        m_validated = std::make_unique<TEnabledNotifyEventList>(this);
    m_validated->Disable();
}

void TAppObjBase::Enable(TEnabledNotifyEventList* list, const TAppObjBase* self, const char* method)
{
    Assert(list != nullptr, std::string(self->ClassName()) + "." + method + ": " + "Channel was never disabled");
    list->Enable();
}

void TAppObjBase::EnableChanged()
{
    // Pending changes go out only when this call turns the list from disabled to enabled. If the
    // list is still disabled afterwards, they keep waiting.
    const bool wasEnabled = m_changed && m_changed->IsEnabled();
    Enable(m_changed.get(), this, "EnableChanged");
    if (!wasEnabled && m_changed->IsEnabled())
        FlushChanged();
}

void TAppObjBase::EnableValidated()
{
    const bool wasEnabled = m_validated && m_validated->IsEnabled();
    Enable(m_validated.get(), this, "EnableValidated");
    if (!wasEnabled && m_validated->IsEnabled())
        FlushValidated();
}

bool TAppObjBase::IsChangedEnabled() const
{
    // One disabled list anywhere up the chain is enough to silence this object. An object without
    // a list counts as enabled.
    for (const TAppObjBase* o = this;; o = o->m_owner) {
        if (o->m_changed && !o->m_changed->IsEnabled())
            return false;
        if (!o->HasParent())
            return true;
    }
}

bool TAppObjBase::IsValidatedEnabled() const
{
    for (const TAppObjBase* o = this;; o = o->m_owner) {
        if (o->m_validated && !o->m_validated->IsEnabled())
            return false;
        if (!o->HasParent())
            return true;
    }
}

void TAppObjBase::SetChangePending(bool pending)
{
    if (ChangePending() == pending)
        return;
    // Children are flushed while this object's flag is still set, so their waiting notifications
    // precede its own. If nothing was pending, the early return above skips them too.
    if (!pending)
        FlushChildChanges();
    m_flags = pending ? (m_flags | kChangePending) : static_cast<std::uint8_t>(m_flags & ~kChangePending);
}

void TAppObjBase::SetValidatedPending(bool pending)
{
    if (ValidatedPending() == pending)
        return;
    if (!pending)
        FlushChildValidations();
    m_flags = pending ? (m_flags | kValidatedPending) : static_cast<std::uint8_t>(m_flags & ~kValidatedPending);
}

void TAppObjBase::Changed()
{
    // A flushed child calls Changed on its owner again; this test ends that loop while the owner
    // is still busy.
    if (m_flags & kInChanged)
        return;
    FlagGuard guard(m_flags, kInChanged);
    // The owner is told first, and even if this object is silenced, so each level notifies or
    // records the change for itself.
    if (HasParent())
        m_owner->Changed();
    if (IsChangedEnabled()) {
        SetChangePending(false);
        if (m_changed)
            m_changed->Notify();
    } else {
        SetChangePending(true);
    }
}

void TAppObjBase::ValidateAndNotify()
{
    if (m_flags & kInValidated)
        return;
    FlagGuard guard(m_flags, kInValidated);
    if (IsValidatedEnabled()) {
        // Waiting child validations are handled first, then this object validates itself, and its
        // handlers run last.
        SetValidatedPending(false);
        Validate();
        if (m_validated)
            m_validated->Notify();
    } else {
        SetValidatedPending(true);
        // Only the direct owner is marked, so that FlushValidated on it knows of waiting work
        // below although it has none of its own.
        if (HasParent())
            m_owner->m_childValidationPending = true;
    }
}

void TAppObjBase::FlushChanged()
{
    if (ChangePending())
        Changed();
}

void TAppObjBase::FlushValidated()
{
    if (ValidatedPending()) {
        ValidateAndNotify();
    } else if (m_childValidationPending) {
        // Climbs to the root, because TAppObj::FlushChildValidations does nothing on an object
        // that has a parent. The marks are cleared on the way up.
        TAppObjBase* o = this;
        while (o->HasParent()) {
            o->m_childValidationPending = false;
            o = o->m_owner;
        }
        o->FlushChildValidations();
    }
}

std::uint32_t TAppObjBase::QueryInterface(const TGUID& iid, void** object)
{
    // The output pointer may be null, which turns the call into a plain test for support; if
    // given, it is set to null on failure.
    if (SupportsInterface(iid)) {
        if (object)
            *object = this;
        return S_OK;
    }
    if (object)
        *object = nullptr;
    return E_NOINTERFACE;
}

} // namespace dsk
