#pragma once
// The problem solver showing the generated product's stored report, in a copy of the
// product's registry, help and report files: the same form for the offscreen picture and
// for the screen.
#include <filesystem>

#include "service/problemsolverform.hpp"

namespace ui_test {

// Copies what the tool reads from the generated product (RUZI_PRODUCT_DIR) into `folder`,
// makes it the drive root, starts the tool's model and returns the wizard holding the
// product's first stored report (shown, on its report page).
svc::TfrmProblemSolver* ShowStoredReport(const std::filesystem::path& folder);

} // namespace ui_test
