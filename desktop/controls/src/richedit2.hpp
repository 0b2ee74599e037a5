#pragma once
// Inside desktop_controls only: what the rich edit component's files share.
#include <string>

namespace dsk {

// An assertion failure that the program reports and goes on from.
void ReportRichEditAssertion(const std::string& text);

} // namespace dsk
