// menu: the front end. Runs in its own folder; its files are named after the program.
#include <filesystem>
#include <string>
#include <vector>

#include "menu/gamemenu.hpp"

int main(int argc, char** argv)
{
    std::error_code ec;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (self.empty())
        self = std::filesystem::absolute(argv[0]).string();
    return menu::RunGameMenu(self, std::vector<std::string>(argv + 1, argv + argc));
}
