#pragma once
// The address-change form over the generated product's registry, as the screen test and
// its offscreen demonstration program both show it.
#include <string>

#include "service/enews.hpp"

namespace screen_test {

svc::TfrmAddressChange* BuildAddressChange(const std::string& productDir);

} // namespace screen_test
