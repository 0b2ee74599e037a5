/*
 * Builds the Dutch message telling the user that a field is empty and must be given a value.
 */
#include "desktop/marundelmessages.hpp"
#include "desktop/format.hpp"

#include "desktop/appprop.hpp"

namespace dsk {

std::string GetMessage_FieldMustHaveValue(const TAppProp* prop)
{
    Assert(prop != nullptr, "GetMessage_FieldMustHaveValue:  Parameter cannot be nil");
    // Without a descriptor, GetName falls back to the class name.
    const std::string caption = prop->GetPropDesc() ? prop->GetPropDesc()->DisplayCaption() : prop->GetName();
    return Format("Het veld '%s' is leeg.\r\nGeef het veld '%s' een waarde.", {caption, caption});
}

} // namespace dsk
