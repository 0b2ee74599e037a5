/*
 * Keeps one control and one property in step. SetAppProp registers PropHasChanged with the
 * property, which leads to CopyToControl, while the control's notifications arrive at DoChange and
 * DoExit and lead to CopyToProp. OnCopyData can replace the transfer in both directions; otherwise
 * the derived class's DoCopyToControl and DoCopyToProp do it. The property is held as a raw
 * pointer plus a weak handle, set and cleared together. A stale binding is reported by
 * BeforeDestroy, whereas the destructor drops it silently. TInlineOAC passes key messages on to
 * the control's parent.
 */
#include "desktop/oacinterface.hpp"

#include "desktop/appprop.hpp"
#include "desktop/format.hpp"
#include "desktop/widgets.hpp"

namespace dsk {

namespace {

std::string PropCaption(const TAppProp* prop)
{
    if (!prop)
        return "nil";
    const TAppPropDesc* d = prop->GetPropDesc();
    return d ? d->DisplayCaption() : prop->GetName();
}

} // namespace

TOACInterface::TOACInterface(TControl* control) : m_control(control)
{
}

TOACInterface::~TOACInterface()
{
    RemoveHandlerQuietly();
}

void TOACInterface::RemoveHandlerQuietly()
{
    // AppProp gives null for a property that no longer exists, so the dead pointer is not touched
    // and just the fields are cleared.
    if (TAppProp* p = AppProp()) {
        try {
            p->RemoveOnChangedHandler(TNotifyEvent(this, &TOACInterface::PropHasChanged));
        } catch (...) {
            // Nothing more can be done from a destructor.
        }
    }
    m_prop = nullptr;
    m_propHandle = TWeakHandle();
}

void TOACInterface::BeforeDestroy()
{
    // With references still counted, the handler is taken off before the throw, so the property
    // cannot call back into this object.
    if (m_refCount.load() != 1) {
        RemoveHandlerQuietly();
        throw EAssertionFailed(std::string(ClassName()) + ".Destroy: There are still references to interface");
    }
    // An unassigned handle means nothing is bound; an assigned one that is no longer alive means
    // the property was destroyed first.
    if (!m_propHandle.Assigned())
        return;
    if (!m_propHandle.Alive()) {
        const std::string name = m_control ? m_control->Name() : std::string();
        m_prop = nullptr;
        m_propHandle = TWeakHandle();
        throw EQuorvani(ClassName(), ".Destroy: ",
                        "Reference of " + name + " to connected AppProp not valid (anymore).\r\n" +
                            "Tip: Make sure appProp is disconnected before " + name + " is destroyed.");
    }
    // The fields are cleared before the handler is removed. If the removal throws, the destructor
    // then finds no binding and does not try again.
    TAppProp* p = m_prop;
    m_prop = nullptr;
    m_propHandle = TWeakHandle();
    try {
        p->RemoveOnChangedHandler(TNotifyEvent(this, &TOACInterface::PropHasChanged));
    } catch (...) {
        const std::string name = m_control ? m_control->Name() : std::string();
        throw EQuorvani(ClassName(), ".Destroy: ",
                        "Reference of " + name + " to connected AppProp not valid (anymore).\r\n" +
                            "Tip: Make sure appProp is disconnected before " + name + " is destroyed.");
    }
}

TAppProp* TOACInterface::AppProp() const
{
    // The raw pointer may be used only while the handle is alive, so other methods should come
    // through here and not read m_prop.
    return m_propHandle.Alive() ? m_prop : nullptr;
}

TAppProp* TOACInterface::SafeGetAppProp() const
{
    TAppProp* p = AppProp();
    DSK_ASSERT(p, std::string(ClassName()) + ".SafeGetAppProp : no AppProp");
    return p;
}

void TOACInterface::SetAppProp(TAppProp* prop)
{
    // The old handler has to come off before the new property is stored. If that fails, the object
    // ends up unbound and the new property is not attached.
    if (m_propHandle.Assigned()) {
        bool removed = false;
        if (m_propHandle.Alive()) {
            try {
                m_prop->RemoveOnChangedHandler(TNotifyEvent(this, &TOACInterface::PropHasChanged));
                removed = true;
            } catch (...) {
            }
        }
        if (!removed) {
            // The old property is gone (or refuses): forget it, then report.
            m_prop = nullptr;
            m_propHandle = TWeakHandle();
            throw EAssertionFailed(
                std::string(ClassName()) + ".SetAppProp: " +
                Format("Cannot remove OnChangeHandler of '%s'; reference to AppProp not valid", {PropCaption(prop)}));
        }
    }
    // Pointer and handle are set before the first copy, because CopyToControl reads the property
    // through AppProp. Binding nil copies nothing, so the control keeps its last content.
    m_prop = prop;
    m_propHandle = prop ? TWeakHandle(prop) : TWeakHandle();
    if (prop) {
        prop->AddOnChangedHandler(TNotifyEvent(this, &TOACInterface::PropHasChanged));
        CopyToControl();
    }
}

void TOACInterface::CopyToControl()
{
    if (OnCopyData.Assigned())
        OnCopyData(static_cast<TObject*>(m_control), AppProp(), false);
    else
        DoCopyToControl();
}

void TOACInterface::CopyToProp()
{
    TAppProp* p = AppProp();
    if (!p)
        return;
    // A read-only property is never written from here, not even through OnCopyData.
    if (const TAppPropDesc* d = p->GetPropDesc(); d && (d->Flags() & PF_READONLY))
        return;
    // The last argument gives the direction: true towards the property, false towards the control.
    if (OnCopyData.Assigned())
        OnCopyData(static_cast<TObject*>(m_control), p, true);
    else
        DoCopyToProp();
}

void TOACInterface::ApplyEmptyBehavior(TAppProp& prop)
{
    // Runs ahead of whichever behavior is chosen: EB_NULL, for example, means Uninitialize and
    // then SetNull. If that second step throws, the property has already been uninitialized.
    prop.Uninitialize();
    switch (EmptyBehavior) {
    case EB_UNINITIALIZE:
        prop.Uninitialize();
        break;
    case EB_NULL:
        prop.SetNull();
        break;
    case EB_EMPTYSTRING:
        prop.SetAsVariant(Variant(std::string()));
        break;
    case EB_CLEAR:
        prop.Clear();
        break;
    case EB_DEFAULT:
        prop.SetToDefault();
        break;
    }
}

void TOACInterface::SetPropValueAccording(TAppProp* prop, int behavior)
{
    DSK_ASSERT(prop, "Assertion failure");
    // The test relies on SV_CLEAR being the lowest and SV_UNINITIALIZE the highest behavior. A
    // value in between that has no case below changes nothing.
    if (behavior < SV_CLEAR || behavior > SV_UNINITIALIZE)
        throw EAssertionFailed(std::string(ClassName()) + ".SetPropValueAccording: invalid behavior");
    try {
        switch (behavior) {
        case SV_CLEAR:
            prop->Clear();
            break;
        case SV_NULLIFY:
            prop->SetNull();
            break;
        case SV_UNINITIALIZE:
            prop->Uninitialize();
            break;
        default:
            break;
        }
    } catch (...) {
        // Whatever the property raised is replaced by this error, which blames the behavior
        // setting of the control.
        throw EAssertionFailed(std::string(m_control ? m_control->ClassName() : ClassName()) +
                               ".xxxBehavior property has a value that is not allowed");
    }
}

void TOACInterface::HandleErrorBehavior(int behavior)
{
    // Needs a bound property even for SV_IGNORE, as the call asserts it. SV_IGNORE leaves the
    // rejected input visible in the control; the others refresh it through DoCopyToControl,
    // bypassing OnCopyData.
    SetPropValueAccording(AppProp(), behavior);
    if (behavior != SV_IGNORE)
        DoCopyToControl();
}

void TOACInterface::PropHasChanged(TObject* sender)
{
    // The handler is registered with the bound property alone, so another sender means the binding
    // is out of step.
    DSK_ASSERT(static_cast<TObject*>(SafeGetAppProp()) == sender,
               std::string(ClassName()) + ".PropHasChanged: different prop");
    CopyToControl();
}

void TOACInterface::DoEnter(TObject*)
{
    try {
        if (OnEnter.Assigned())
            OnEnter(static_cast<TObject*>(m_control), AppProp());
    } catch (...) {
        AnnotateException(ClassName(), ".DoEnter: ", "Unhandled exception");
        throw;
    }
}

// Called from the catch blocks of DoChange and DoExit. Unless handling itself throws, the
// validation error ends here and does not reach the control.
void TOACInterface::HandleValidateFailure(Exception& e, TOACContext context, TOACSetValueBehavior behavior,
                                          const char* method)
{
    try {
        bool handled = false;
        if (OnError.Assigned())
            OnError(e, static_cast<TObject*>(m_control), AppProp(), context, handled);
        if (!handled)
            HandleErrorBehavior(behavior);
    } catch (...) {
        AnnotateException(ClassName(), method, "Unhandled exception");
        throw;
    }
}

void TOACInterface::DoChange(TObject*)
{
    try {
        // An assigned OnChange takes the place of the copy. Without it and with FireOnChangeEvents
        // off, the input waits for the copy in DoExit.
        if (OnChange.Assigned())
            OnChange(static_cast<TObject*>(m_control), AppProp());
        else if (FireOnChangeEvents)
            CopyToProp();
    } catch (EQuorValidate& e) {
        HandleValidateFailure(e, OC_CHANGE, ChangeErrorBehavior, ".DoChange: ");
    }
}

void TOACInterface::DoExit(TObject*)
{
    try {
        if (OnBeforeExit.Assigned())
            OnBeforeExit(static_cast<TObject*>(m_control), AppProp());
    } catch (...) {
        AnnotateException(ClassName(), ".DoExit: ", "Unhandled exception");
        throw;
    }
    try {
        // A validation failure here does not keep OnAfterExit from running, unless its handling
        // throws. An exception from OnBeforeExit, by contrast, ends the method before anything is
        // copied.
        CopyToProp();
    } catch (EQuorValidate& e) {
        HandleValidateFailure(e, OC_EXIT, ExitErrorBehavior, ".DoExit: ");
    }
    try {
        if (OnAfterExit.Assigned())
            OnAfterExit(static_cast<TObject*>(m_control), AppProp());
    } catch (...) {
        AnnotateException(ClassName(), ".DoExit: ", "Unhandled exception");
        throw;
    }
}

std::uint32_t TOACInterface::QueryInterface(const TGUID& iid, void** object)
{
    DSK_ASSERT(m_control, "TOACInterface.QueryInterface: Control is nil");
    void* found = nullptr;
    // The control is queried, not this object. Each cast stores the pointer of that exact
    // interface as void*, so the caller must cast it back to the same type; IID_IUnknown is
    // answered with the IOAControl pointer.
    if (iid == IID_IOAControl)
        found = dynamic_cast<IOAControl*>(m_control);
    else if (iid == IID_IInlineOAControl)
        found = dynamic_cast<IInlineOAControl*>(m_control);
    else if (iid == IID_IInlineOAHost)
        found = dynamic_cast<IInlineOAHost*>(m_control);
    else if (iid == IID_IUnknown)
        found = dynamic_cast<IOAControl*>(m_control);
    if (object)
        *object = found;
    return found ? S_OK : E_NOINTERFACE;
}

std::uint32_t TOACInterface::AddRef()
{
    return static_cast<std::uint32_t>(m_refCount.fetch_add(1) + 1);
}

std::uint32_t TOACInterface::Release()
{
    // Returns the new count and deletes nothing at zero: the owner frees the object, and
    // BeforeDestroy checks the count.
    return static_cast<std::uint32_t>(m_refCount.fetch_sub(1) - 1);
}

bool TInlineOAC::HandleKeyMessage(TControl* control, bool flag, TInlineKeyMessage& message)
{
    bool handled = false;
    if (message.Msg != WM_KEYDOWN && message.Msg != WM_CHAR)
        return false;
    // Just the immediate parent is asked. The host gets the message by reference and may change
    // the key even when it does not report it as handled.
    if (auto* host = control ? dynamic_cast<IInlineOAHost*>(control->Parent()) : nullptr) {
        if (message.Msg == WM_KEYDOWN)
            host->HandleKeyDown(message, flag, handled);
        else
            host->HandleChar(message, flag, handled);
    }
    return handled;
}

bool TInlineOAC::HandleDlgCode(TControl* control, bool flag, TInlineKeyMessage& message)
{
    bool handled = false;
    if (auto* host = control ? dynamic_cast<IInlineOAHost*>(control->Parent()) : nullptr)
        host->HandleDlgCode(message, flag, handled);
    return handled;
}

} // namespace dsk
