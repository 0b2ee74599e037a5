// A stand-in for the game in the product loop: keeps a copy of the race set-up it finds
// in Ini/GAME.INI (setup.ini) and writes the result of a race the player won: the player
// first, then each racer of the set-up in its order (places 1, 2, ...), a second apart.
// Each run appends "ruzi" to ../runs.txt and the raced track and the player's car
// ("<track> <car>") to ../races.txt.
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/profile.hpp"

int main()
{
    std::ofstream("../runs.txt", std::ios::app) << "ruzi\n";
    std::filesystem::copy_file("Ini/GAME.INI", "setup.ini", std::filesystem::copy_options::overwrite_existing);
    const char* ini = "Ini/GAME.INI";
    std::ofstream("../races.txt", std::ios::app) << plat::get_private_profile_int("ETAPPE", "Etappe", -1, ini) << " "
                                                 << plat::get_private_profile_int("PLAYER", "CAR", -1, ini) << "\n";
    const char* result[][3] = {
        {"PLAYER", "finished", "1"}, {"PLAYER", "position", "0"},       {"PLAYER", "tracktime", "181000"},
        {"PLAYER", "lapcount", "1"}, {"PLAYER", "lap_1_time", "60000"}, {"PLAYER", "money", "5000"},
    };
    for (const auto& r : result)
        if (!plat::write_private_profile_string(r[0], r[1], r[2], ini))
            return 1;
    const int racers = plat::get_private_profile_int("OPTIONS", "NrOpponents", 0, ini);
    for (int i = 0; i < racers && i < 8; ++i) {
        const std::string key = std::to_string(i);
        const std::string setup = plat::get_private_profile_string("RACERS", key.c_str(), "0", ini);
        const std::string car = setup.substr(0, setup.find(','));
        const std::string line = car + "," + std::to_string(i + 1) + "," + std::to_string(182000 + 1000 * i);
        if (!plat::write_private_profile_string("RACERS", key.c_str(), line.c_str(), ini))
            return 1;
    }
    return 0;
}
