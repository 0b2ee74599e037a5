// A stand-in for the game in the product loop: keeps a copy of the race set-up it finds
// in Ini/GAME.INI (setup.ini) and writes the result of a race the player won. Each run
// appends "ruzi" to ../runs.txt.
#include <filesystem>
#include <fstream>

#include "plat/profile.hpp"

int main()
{
    std::ofstream("../runs.txt", std::ios::app) << "ruzi\n";
    std::filesystem::copy_file("Ini/GAME.INI", "setup.ini", std::filesystem::copy_options::overwrite_existing);
    const char* ini = "Ini/GAME.INI";
    const char* result[][3] = {
        {"PLAYER", "finished", "1"}, {"PLAYER", "position", "0"},       {"PLAYER", "tracktime", "181000"},
        {"PLAYER", "lapcount", "1"}, {"PLAYER", "lap_1_time", "60000"}, {"PLAYER", "money", "5000"},
    };
    for (const auto& r : result)
        if (!plat::write_private_profile_string(r[0], r[1], r[2], ini))
            return 1;
    return 0;
}
