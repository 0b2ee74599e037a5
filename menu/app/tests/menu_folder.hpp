#pragma once
// A copy of the generated Menu folder in which the menu starts at its main screen: the race
// interface file beside it and one player, past the first start.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "menu/dbfiles.hpp"
#include "plat/profile.hpp"
#include "testsupport/testsupport.hpp"

namespace menutest {

inline void copy_menu_with_one_player(const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    fs::copy(testsupport::product_dir() / "Menu", to, fs::copy_options::recursive);
    fs::copy_file(testsupport::product_dir() / "Game" / "Ini" / "GAME.INI", to / "GAME.INI");
    const std::string ini = (to / "menu.ini").string();
    plat::write_private_profile_string("General", "GameInterface", "GAME.INI", ini.c_str());
    menu::TDatabaseBlock block;
    block.Players[0].Free = 0;
    block.Players[0].Name.Set("Tester");
    block.Players[0].GameType = 1;
    for (int i = 1; i < 5; ++i)
        block.Players[static_cast<std::size_t>(i)].Free = 1;
    block.Globals.FlowMode = 1;
    const auto bytes = menu::EncodeDatabaseFile(block);
    testsupport::write_bytes(to / "menu.VEL", std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

} // namespace menutest
