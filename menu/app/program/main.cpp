// menu: the front end. Runs in its own folder; its files are named after the program.
#include <filesystem>
#include <string>
#include <vector>

#include "menu/gamemenu.hpp"
#include "plat/path.hpp"

int main(int argc, char** argv)
{
    std::string self = plat::program_file();
    if (self.empty())
        self = std::filesystem::absolute(argv[0]).string();
    // Names from data lie under the product folder, the folder above the program's, as
    // for every program of the product.
    plat::set_drive_root_to_product_of(self, 1);
    return menu::RunGameMenu(self, std::vector<std::string>(argv + 1, argv + argc));
}
