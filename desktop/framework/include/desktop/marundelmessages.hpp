#pragma once
// Messages of the framework for the user.
#include <string>

namespace dsk {

class TAppProp;

// "Het veld '<caption>' is leeg.\r\nGeef het veld '<caption>' een waarde." with the
// property's caption without accelerator marks; nil is an assertion.
std::string GetMessage_FieldMustHaveValue(const TAppProp* prop);

} // namespace dsk
