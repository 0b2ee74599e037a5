#pragma once
// `TAppObjBase`: the common base of application objects and their property values. Every
// such object has an owner (its parent in the object tree) and two notification channels:
// the change channel and the validated-change channel (the object validates itself before
// its handlers hear of the change). Each channel can be switched off by nesting counters;
// a notification while it is off is remembered and sent once when it comes back on. Every
// change also travels up the owner chain.
#include <cstdint>
#include <memory>
#include <string>

#include "desktop/unevlist.hpp"

namespace dsk {

// An interface identifier.
struct TGUID {
    std::uint32_t d1;
    std::uint16_t d2, d3;
    std::uint8_t d4[8];
    bool operator==(const TGUID&) const = default;
};
constexpr TGUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr std::uint32_t S_OK = 0;
constexpr std::uint32_t E_NOINTERFACE = 0x80004002u;

class TAppObjBase : public TQuorObject {
public:
    explicit TAppObjBase(TAppObjBase* owner);
    ~TAppObjBase() override;
    const char* ClassName() const override { return "TAppObjBase"; }

    TAppObjBase* Owner() const { return m_owner; }
    void SetOwner(TAppObjBase* owner) { m_owner = owner; }
    // An owner that is not the object itself.
    bool HasParent() const { return m_owner != nullptr && m_owner != this; }

    void AddOnChangedHandler(const TNotifyEvent& handler);
    // Without a change list, the assertion "Kon OnChangedHandler voor <parent>.<name> niet
    // verwijderen" (without "<parent>." for a root); a handler not in the list is the
    // list's assertion.
    void RemoveOnChangedHandler(const TNotifyEvent& handler);

    void DisableChanged();
    void DisableValidated();
    // The channel must have been disabled here (assertion otherwise); when this call
    // enables the object's own counter, the held-back notification is sent.
    void EnableChanged();
    void EnableValidated();
    // True when this object's counter and every owner's up the chain are 0.
    bool IsChangedEnabled() const;
    bool IsValidatedEnabled() const;

    // The change notification: the parent first, then this object's handlers; while the
    // channel is off only a pending mark. A change from inside the notification is
    // ignored.
    void Changed();
    // Validates, then notifies; while the channel is off only pending marks here and on
    // the parent. A validation error leaves the handlers uncalled and reaches the caller.
    void ValidateAndNotify();
    void FlushChanged();
    void FlushValidated();

    bool ChangePending() const { return (m_flags & kChangePending) != 0; }
    bool ValidatedPending() const { return (m_flags & kValidatedPending) != 0; }
    bool ChildValidationPending() const { return m_childValidationPending; }

    // Called when this object's pending change (validated change) is cleared.
    virtual void FlushChildChanges() {}
    virtual void FlushChildValidations() {}
    // The name used in messages; the class name here.
    virtual std::string GetName() const { return ClassName(); }
    virtual void Validate() {}

    // The interface part: 0 (S_OK) with the object for a supported interface, else
    // E_NOINTERFACE. References are not counted: the owner manages the lifetime.
    std::uint32_t QueryInterface(const TGUID& iid, void** object);
    std::uint32_t AddRef() { return 1; }
    std::uint32_t Release() { return 1; }

protected:
    // The interfaces the class implements (IUnknown here).
    virtual bool SupportsInterface(const TGUID& iid) const { return iid == IID_IUnknown; }

private:
    enum : std::uint8_t { kChangePending = 1, kInChanged = 2, kValidatedPending = 4, kInValidated = 8 };
    void SetChangePending(bool pending);
    void SetValidatedPending(bool pending);
    static void Enable(TEnabledNotifyEventList* list, const TAppObjBase* self, const char* method);

    std::unique_ptr<TEnabledNotifyEventList> m_changed;
    std::unique_ptr<TEnabledNotifyEventList> m_validated;
    TAppObjBase* m_owner;
    std::uint8_t m_flags = 0;
    bool m_childValidationPending = false;
};

} // namespace dsk
