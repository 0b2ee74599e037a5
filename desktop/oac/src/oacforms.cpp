/*
 * Works on a whole form of object-aware controls at once: it collects them from the tab list,
 * copies their contents to the bound properties, checks that those properties have values, and
 * unbinds them. OAC_ValidateControls2 is the full pass and copies before it checks, because the
 * check reads the properties and not the controls. The copy and check loops skip a control whose
 * property has another root object than the given object, so one form can show several object
 * trees.
 */
#include <algorithm>

#include "desktop/appobj.hpp"
#include "desktop/appprop.hpp"
#include "desktop/exceptiontext.hpp"
#include "desktop/format.hpp"
#include "desktop/marundelmessages.hpp"
#include "desktop/oacinterface.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/widgets.hpp"

namespace dsk {

namespace {

IOAControl* AsOAControl(TControl* c)
{
    return dynamic_cast<IOAControl*>(c);
}

// The bound property of the control when it belongs to `root`'s tree.
TAppProp* PropUnder(IOAControl& c, const TAppObj* root)
{
    TAppProp* p = c.GetAppProp();
    return p && p->GetRootObj() == root ? p : nullptr;
}

} // namespace

void OAC_GetControls(std::vector<TWinControl*>& list, TControl* parent, bool directOnly)
{
    DSK_ASSERT(parent, "Assertion failure");
    list.clear();
    // A parent that is no TWinControl has no tab list and gives an empty result.
    if (auto* w = dynamic_cast<TWinControl*>(parent))
        list = w->TabList();
    if (directOnly)
        list.erase(std::remove_if(list.begin(), list.end(), [&](TWinControl* c) { return c->Parent() != parent; }),
                   list.end());
    list.erase(std::remove_if(list.begin(), list.end(), [](TWinControl* c) { return !AsOAControl(c); }), list.end());
}

bool OAC_ValidateControls2(TControl* form, TAppObj* object)
{
    DSK_ASSERT(form, "OAC_ValidateControls2:  Parameter cannot be nil");
    DSK_ASSERT(object, "Assertion failure");
    // The active control may hold an edit that has not reached its property, since it has not been
    // left yet. This copy does not compare root objects, unlike the loop that follows. An
    // EQuorValidate raised while copying leaves the function; it does not become a false result.
    if (TCustomForm* f = form->Form(); f && f->ActiveControl())
        CopyValueToAppProp(f->ActiveControl());
    OAC_CopyControlsToProps(form, object);
    return OAC_DoValidateControls2(form, object);
}

void OAC_CopyControlsToProps(TControl* form, TAppObj* object)
{
    DSK_ASSERT(object, "Assertion failure");
    DSK_ASSERT(form, "Assertion failure");
    const TAppObj* root = object->GetRootObj();
    std::vector<TWinControl*> controls;
    OAC_GetControls(controls, form, false);
    for (TWinControl* c : controls) {
        IOAControl* oa = AsOAControl(c);
        if (PropUnder(*oa, root))
            oa->CopyToProp();
    }
}

bool OAC_DoValidateControls2(TControl* form, TAppObj* object)
{
    DSK_ASSERT(form && object, "OAC_DoValidateControls2:  Parameter cannot be nil");
    bool result = true;
    TAppObj* root = object->GetRootObj();
    std::vector<TWinControl*> controls;
    OAC_GetControls(controls, form, false);
    for (TWinControl* c : controls) {
        // At most one failing control is reported per call.
        if (!result)
            break;
        IOAControl* oa = AsOAControl(c);
        TAppProp* p = PropUnder(*oa, root);
        if (!p)
            continue;
        try {
            // Asks IsInitialized and not IsNull, so a null that counts as initialized passes.
            if (!oa->GetOACInterface()->IsDisplayOnly() && !p->IsInitialized()) {
                const std::string caption = p->GetPropDesc() ? p->GetPropDesc()->DisplayCaption() : p->GetName();
                // Thrown and caught within the same loop pass, so that OAC_ShowValidateError finds
                // a current exception to translate.
                throw EQuorValidate("", p, root, GetMessage_FieldMustHaveValue(p),
                                    Format(" Field '%s' cannot be nil", {caption}), "OAC_DoValidateControls2: ");
            }
        } catch (EQuorValidate& e) {
            result = false;
            try {
                bool handled = false;
                const TOACErrorEvent onError = oa->GetOnError();
                // A handler that sets handled suppresses the message and the focus change, but the
                // result stays false.
                if (onError.Assigned())
                    onError(e, static_cast<TObject*>(c), p, OC_VALIDATE, handled);
                if (!handled)
                    OAC_ShowValidateError(c);
            } catch (...) {
                AnnotateException("", "OAC_DoValidateControls2: ", "Unhandled exception");
                throw;
            }
        }
    }
    return result;
}

// Must be called from inside a catch block, because the message comes from std::current_exception.
void OAC_ShowValidateError(TControl* control)
{
    DSK_ASSERT(control, "Assertion failure");
    QuorShowAlert(TranslateQuorException(std::current_exception()), qmdNone);
    control->Show();
    if (auto* w = dynamic_cast<TWinControl*>(control))
        if (TCustomForm* f = w->Form())
            f->SetActiveControl(w);
    if (IOAControl* oa = AsOAControl(control))
        oa->GetOACInterface()->HandleErrorBehavior(oa->GetValidateErrorBehavior());
}

void OAC_DisconnectControls(TControl* parent)
{
    DSK_ASSERT(parent, "OAC_DisconnectControls:  Parameter cannot be nil");
    auto* w = dynamic_cast<TWinControl*>(parent);
    if (!w)
        return;
    // Walks the child controls instead of the tab list, so controls outside the tab order are
    // reached as well. Children of an object-aware control are not visited.
    for (int i = 0; i < w->ControlCount(); ++i) {
        TControl* c = w->Control(i);
        if (IOAControl* oa = AsOAControl(c))
            oa->SetAppProp(nullptr);
        else if (dynamic_cast<TWinControl*>(c))
            OAC_DisconnectControls(c);
    }
}

void CopyValueToAppProp(TControl* control)
{
    DSK_ASSERT(control, "CopyValueToAppProp:  Parameter cannot be nil");
    try {
        if (IOAControl* oa = AsOAControl(control))
            oa->CopyToProp();
    } catch (EQuorValidate&) {
        // Passed on without annotation; the other exceptions get this function's name added.
        throw;
    } catch (...) {
        AnnotateException("", "CopyValueToAppProp: ", "");
        throw;
    }
}

} // namespace dsk
