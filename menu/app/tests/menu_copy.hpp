#pragma once
// The menu's part of the generated product copied into a scratch folder: what the menu
// program reads (its own folder and the game's GAME.INI), so an end-to-end test may change
// or remove files without touching the generated product.
#include <filesystem>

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

} // namespace menutest
