#pragma once
// The generated Menu folder's data files (not the program or its library), copied into
// a test's scratch folder so the manager can run there.
#include <filesystem>

#include "testsupport/testsupport.hpp"

namespace menutest {

inline void copy_menu_data(const std::filesystem::path& to)
{
    for (const auto& e : std::filesystem::directory_iterator(testsupport::product_dir() / "Menu")) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name != "menu" && name.find(".so") == std::string::npos)
            std::filesystem::copy_file(e.path(), to / name, std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace menutest
