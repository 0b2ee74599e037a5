#pragma once
// The test program's run folder, where the forms' pictures are left: taken as the program
// starts, before a test's scratch folder becomes the current one.
#include <filesystem>

namespace servicestest {

inline const std::filesystem::path kRunFolder = std::filesystem::current_path();

} // namespace servicestest
