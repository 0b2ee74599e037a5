#pragma once
// The menu's part of the generated product copied into a scratch folder: what the menu
// program reads (its own folder and the game's GAME.INI), so an end-to-end test may change
// or remove files without touching the generated product.
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/child.hpp"

#include "testsupport/testsupport.hpp"

namespace menutest {

// Copies Menu/ and Game/Ini/GAME.INI into `scratch`/product and returns that folder.
inline std::filesystem::path copy_menu_product(const testsupport::ScratchDir& scratch)
{
    namespace fs = std::filesystem;
    const fs::path product = testsupport::product_dir();
    const fs::path root = fs::canonical(scratch.path()) / "product";
    fs::create_directories(root / "Game" / "Ini");
    fs::copy(product / "Menu", root / "Menu", fs::copy_options::recursive);
    fs::copy_file(product / "Game" / "Ini" / "GAME.INI", root / "Game" / "Ini" / "GAME.INI");
    return root;
}

// The real menu in `root`/Menu, headless (offscreen window, null sound), driven by the run
// script `script`, its error output kept in `stderr_file`.
inline testsupport::ChildOptions headless_menu(const std::filesystem::path& root, const std::filesystem::path& script,
                                               const std::filesystem::path& stderr_file,
                                               std::vector<std::string> args = {})
{
    testsupport::ChildOptions o;
    o.folder = root / "Menu";
    o.program = "./menu";
    o.args = std::move(args);
    o.set_env = {{"RUZI_HEADLESS", "1"},
                 {"SDL_VIDEODRIVER", "offscreen"},
                 {"MENU_RUN_SCRIPT", script.string()},
                 {"ALSOFT_DRIVERS", "null"}};
    o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    o.stderr_file = stderr_file;
    return o;
}

} // namespace menutest
