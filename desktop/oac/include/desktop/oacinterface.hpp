#pragma once
// Binding controls to property values of application objects. Every object-aware control
// owns a `TOACInterface` of its kind: it keeps the bound property (through a weak handle,
// so a property freed while bound is noticed instead of touched), shows each change of the
// property in the control, copies the control's value into the property on exit (and on
// every change when asked to), turns validation failures into the configured reaction and
// fires the object-aware events. Form-wide code finds object-aware controls by
// `dynamic_cast` to `IOAControl`.
#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "desktop/appobjbase.hpp"
#include "desktop/notifyevent.hpp"
#include "desktop/quorobj.hpp"

namespace dsk {

class TAppObj;
class TAppProp;
class TControl;
class TWinControl;

// The reaction to a validation failure.
enum TOACSetValueBehavior { SV_CLEAR, SV_IGNORE, SV_NULLIFY, SV_UNINITIALIZE };
// What an empty control writes into its property.
enum TOACEmptyBehavior { EB_UNINITIALIZE, EB_NULL, EB_EMPTYSTRING, EB_CLEAR, EB_DEFAULT };
// Where a validation failure arose.
enum TOACContext { OC_CHANGE, OC_EXIT, OC_VALIDATE };

// A method of an object, as a value: object and method, with a weak handle so that an
// event whose object is gone counts as unassigned.
template <typename... Args>
class TOACEvent {
public:
    using Method = void (TObject::*)(Args...);
    TOACEvent() = default;
    template <typename T>
    TOACEvent(T* object, void (T::*method)(Args...))
        : m_object(object), m_method(static_cast<Method>(method)), m_handle(object)
    {
        static_assert(std::is_base_of_v<TObject, T>);
    }
    bool Assigned() const { return m_object && m_method && m_handle.Alive(); }
    TObject* Object() const { return m_object; }
    template <typename... A>
    void operator()(A&&... args) const
    {
        (m_object->*m_method)(std::forward<A>(args)...);
    }
    bool operator==(const TOACEvent& o) const { return m_object == o.m_object && m_method == o.m_method; }

private:
    TObject* m_object = nullptr;
    Method m_method = nullptr;
    TWeakHandle m_handle;
};

// (the control, the bound property or nil)
using TOACNotifyEvent = TOACEvent<TObject*, TAppProp*>;
// (the control, the property, true: control to property, false: property to control)
using TOACCopyDataEvent = TOACEvent<TObject*, TAppProp*, bool>;
// (the failure, the control, the property, where, handled: false on entry)
using TOACErrorEvent = TOACEvent<Exception&, TObject*, TAppProp*, TOACContext, bool&>;

constexpr TGUID IID_IOAControl{0xFE4F2FE0, 0x0993, 0x11D1, {0xB0, 0xAB, 0x08, 0x00, 0x09, 0xEF, 0x59, 0x0E}};
constexpr TGUID IID_IInlineOAControl{0xFDE68CE2, 0x432D, 0x11D2, {0x85, 0x5A, 0x08, 0x00, 0x09, 0xEF, 0x59, 0x02}};
constexpr TGUID IID_IInlineOAHost{0xBF22D141, 0x47D2, 0x11D2, {0x85, 0x5A, 0x08, 0x00, 0x09, 0xEF, 0x59, 0x02}};

// The binding of one control.
class TOACInterface : public TQuorObject {
public:
    explicit TOACInterface(TControl* control);
    // Removes the change handler from a property still bound and alive; never throws.
    ~TOACInterface() override;
    const char* ClassName() const override { return "TOACInterface"; }
    // The checked release (run by `TObject::Free`): the count must be 1 ("There are still
    // references to interface"); a property still bound but already freed raises
    // `EQuorvani` "Reference of <Name> to connected AppProp not valid (anymore).". The
    // handler never stays on a live property, whatever fails.
    void BeforeDestroy() override;

    TControl* Control() const { return m_control; }
    // The bound property; nil while unbound or when the bound property was freed.
    TAppProp* AppProp() const;
    // The bound property; the assertion "<class>.SafeGetAppProp : no AppProp" without one.
    TAppProp* SafeGetAppProp() const;
    // Binds, rebinds or unbinds (nil); binding shows the property's value at once.
    void SetAppProp(TAppProp* prop);

    void CopyToControl();
    void CopyToProp();
    // Uninitializes the property, then writes the empty value `EmptyBehavior` chooses.
    void ApplyEmptyBehavior(TAppProp& prop);
    void SetPropValueAccording(TAppProp* prop, int behavior);
    // The reaction on the bound property; but for SV_IGNORE the control then shows what
    // the property holds.
    void HandleErrorBehavior(int behavior);
    // The change handler hung on the bound property.
    void PropHasChanged(TObject* sender);

    // The control's own notifications.
    void DoEnter(TObject* sender);
    void DoExit(TObject* sender);
    void DoChange(TObject* sender);

    virtual void DoCopyToControl() = 0;
    virtual void DoCopyToProp() = 0;
    virtual bool IsDisplayOnly() const { return false; }

    std::uint32_t QueryInterface(const TGUID& iid, void** object);
    std::uint32_t AddRef();
    std::uint32_t Release();
    int RefCount() const { return m_refCount.load(); }

    TOACNotifyEvent OnChange, OnEnter, OnBeforeExit, OnAfterExit;
    TOACCopyDataEvent OnCopyData;
    TOACErrorEvent OnError;
    TOACSetValueBehavior ExitErrorBehavior = SV_IGNORE;
    TOACSetValueBehavior ValidateErrorBehavior = SV_IGNORE;
    TOACSetValueBehavior ChangeErrorBehavior = SV_IGNORE;
    bool FireOnChangeEvents = false;
    TOACEmptyBehavior EmptyBehavior = EB_DEFAULT;

protected:
    // A user handler's or the failure handling's exception gets the note
    // " <<class>.<method>: Unhandled exception>" and travels on.
    void HandleValidateFailure(Exception& e, TOACContext context, TOACSetValueBehavior behavior, const char* method);

private:
    void RemoveHandlerQuietly();
    std::atomic<int> m_refCount{1};
    TControl* m_control;
    TAppProp* m_prop = nullptr;
    TWeakHandle m_propHandle;
};

// An object-aware control: the binding's settings and operations, forwarded to the
// control's interface object.
class IOAControl {
public:
    virtual TOACInterface* GetOACInterface() const = 0;
    // The control's own binding: its type test, the interface object's `SetAppProp`, its
    // follow-up.
    virtual void SetAppProp(TAppProp* prop) = 0;
    TAppProp* GetAppProp() const { return GetOACInterface()->AppProp(); }

    std::uint32_t QueryInterface(const TGUID& iid, void** object)
    {
        return GetOACInterface()->QueryInterface(iid, object);
    }
    std::uint32_t AddRef() { return GetOACInterface()->AddRef(); }
    std::uint32_t Release() { return GetOACInterface()->Release(); }

    TOACNotifyEvent GetOnChange() const { return GetOACInterface()->OnChange; }
    TOACNotifyEvent GetOnBeforeExit() const { return GetOACInterface()->OnBeforeExit; }
    TOACNotifyEvent GetOnAfterExit() const { return GetOACInterface()->OnAfterExit; }
    TOACNotifyEvent GetOnEnter() const { return GetOACInterface()->OnEnter; }
    TOACErrorEvent GetOnError() const { return GetOACInterface()->OnError; }
    TOACCopyDataEvent GetOnCopyData() const { return GetOACInterface()->OnCopyData; }
    void SetOnChange(const TOACNotifyEvent& e) { GetOACInterface()->OnChange = e; }
    void SetOnBeforeExit(const TOACNotifyEvent& e) { GetOACInterface()->OnBeforeExit = e; }
    void SetOnAfterExit(const TOACNotifyEvent& e) { GetOACInterface()->OnAfterExit = e; }
    void SetOnEnter(const TOACNotifyEvent& e) { GetOACInterface()->OnEnter = e; }
    void SetOnError(const TOACErrorEvent& e) { GetOACInterface()->OnError = e; }
    void SetOnCopyData(const TOACCopyDataEvent& e) { GetOACInterface()->OnCopyData = e; }
    bool GetFireOnChangeEvents() const { return GetOACInterface()->FireOnChangeEvents; }
    void SetFireOnChangeEvents(bool v) { GetOACInterface()->FireOnChangeEvents = v; }
    TOACSetValueBehavior GetExitErrorBehavior() const { return GetOACInterface()->ExitErrorBehavior; }
    void SetExitErrorBehavior(TOACSetValueBehavior b) { GetOACInterface()->ExitErrorBehavior = b; }
    TOACSetValueBehavior GetValidateErrorBehavior() const { return GetOACInterface()->ValidateErrorBehavior; }
    void SetValidateErrorBehavior(TOACSetValueBehavior b) { GetOACInterface()->ValidateErrorBehavior = b; }
    TOACSetValueBehavior GetChangeErrorBehavior() const { return GetOACInterface()->ChangeErrorBehavior; }
    void SetChangeErrorBehavior(TOACSetValueBehavior b) { GetOACInterface()->ChangeErrorBehavior = b; }
    TOACEmptyBehavior GetEmptyBehavior() const { return GetOACInterface()->EmptyBehavior; }
    void SetEmptyBehavior(TOACEmptyBehavior b) { GetOACInterface()->EmptyBehavior = b; }
    void CopyToControl() { GetOACInterface()->CopyToControl(); }
    void CopyToProp() { GetOACInterface()->CopyToProp(); }

protected:
    ~IOAControl() = default;
};

// A key as the inline hooks pass it: key-down (0x0100, a virtual key and the shift
// state), character (0x0102, the character in `Key`) or dialog-code query (0x0087, is the
// key the control's own?). A host may change `Key`.
enum : int { WM_KEYDOWN = 0x0100, WM_CHAR = 0x0102, WM_GETDLGCODE = 0x0087 };
struct TInlineKeyMessage {
    int Msg = WM_KEYDOWN;
    int Key = 0;
    unsigned Shift = 0;
};

// Implemented by a parent that wants its object-aware children's keys first.
class IInlineOAHost {
public:
    virtual void HandleKeyDown(TInlineKeyMessage& message, bool flag, bool& handled) = 0;
    virtual void HandleChar(TInlineKeyMessage& message, bool flag, bool& handled) = 0;
    virtual void HandleDlgCode(TInlineKeyMessage& message, bool flag, bool& handled) = 0;

protected:
    ~IInlineOAHost() = default;
};

// A control that may be edited inline in a host.
class IInlineOAControl {
public:
    virtual TWinControl* GetInlineControl(int x, int y) = 0;
    virtual TWinControl* GetInlineEditor(int x, int y) = 0;
    virtual bool HandleKeyMessage(TInlineKeyMessage& message) = 0;
    virtual bool HandleDlgCode(TInlineKeyMessage& message) = 0;

protected:
    ~IInlineOAControl() = default;
};

// Offers a control's keys to its parent when the parent is an inline host.
class TInlineOAC : public TQuorObject {
public:
    const char* ClassName() const override { return "TInlineOAC"; }
    // Key-down and character messages go to the host's HandleKeyDown and HandleChar;
    // others are left alone. True when the host handled it.
    bool HandleKeyMessage(TControl* control, bool flag, TInlineKeyMessage& message);
    bool HandleDlgCode(TControl* control, bool flag, TInlineKeyMessage& message);
};

// The object-aware controls below `parent` in tab order (windowed ones only); with
// `directOnly` only its own children.
void OAC_GetControls(std::vector<TWinControl*>& list, TControl* parent, bool directOnly);
// Writes the active control's value and every bound control's value into `object`'s
// tree, then checks that each bound property was given a value: false, after the first
// failure was shown (or handled by the control's OnError).
bool OAC_ValidateControls2(TControl* form, TAppObj* object);
bool OAC_DoValidateControls2(TControl* form, TAppObj* object);
void OAC_CopyControlsToProps(TControl* form, TAppObj* object);
// The reaction to an unhandled failure of the exception being handled: the box, the
// control shown and focused, its ValidateErrorBehavior.
void OAC_ShowValidateError(TControl* control);
// Unbinds every object-aware control below `parent`.
void OAC_DisconnectControls(TControl* parent);
// Writes one control's value into its property.
void CopyValueToAppProp(TControl* control);

} // namespace dsk
