#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// Whether a GoogleTest filter ("positive patterns[-negative patterns]", each list separated
// by ':', '*' any run of characters and '?' any one) selects the case "Suite.Name".
bool filter_selects(std::string_view filter, std::string_view name);

} // namespace testsupport
