#pragma once
// The generated Menu folder's data files (not the program or its library), copied into
// a test's scratch folder so the manager can run there; and the manager's start and end
// as the program does them.
#include <filesystem>
#include <memory>

#include "menu/menumanager.hpp"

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

// Makes and starts a manager; it is the global manager from before its start.
inline void start_manager(std::unique_ptr<menu::TMenuManager>& manager)
{
    manager = std::make_unique<menu::TMenuManager>();
    menu::GlobalMenuManager = manager.get();
    manager->Start();
}

// The orderly end (the modules save): no longer global, then destroyed. Nothing without
// a manager.
inline void stop_manager(std::unique_ptr<menu::TMenuManager>& manager)
{
    if (!manager)
        return;
    const std::unique_ptr<menu::TMenuManager> gone = std::move(manager);
    menu::GlobalMenuManager = nullptr;
    gone->Destroy();
}

// After a test, whatever it left: the same end, its failures not the test's.
inline void end_manager_quietly(std::unique_ptr<menu::TMenuManager>& manager)
{
    try {
        stop_manager(manager);
    } catch (...) {
    }
    menu::GlobalMenuManager = nullptr;
}

} // namespace menutest
