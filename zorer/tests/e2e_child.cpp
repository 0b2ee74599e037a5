// Stand-in for the menu, the game and the updater in the launcher's end-to-end test. Logs
// each run (name, folder, arguments) to $ZORER_E2E_LOG; run as "menu" it takes the next
// result from $ZORER_E2E_SCRIPT and writes it into menu.ini in its folder, as the menu
// does.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/profile.hpp"

int main(int argc, char** argv)
{
    std::string name = argv[0];
    name = name.substr(name.find_last_of('/') + 1);
    char cwd[4096];
    std::string line = name + "|" + (::getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 1; i < argc; ++i)
        line += std::string("|") + argv[i];
    if (const char* log = std::getenv("ZORER_E2E_LOG"))
        std::ofstream(log, std::ios::app) << line << "\n";

    if (name == "menu") {
        const char* script = std::getenv("ZORER_E2E_SCRIPT");
        std::vector<std::string> results;
        if (script) {
            std::ifstream in(script);
            for (std::string r; std::getline(in, r);)
                if (!r.empty())
                    results.push_back(r);
        }
        const std::string result = results.empty() ? "255" : results.front();
        if (!results.empty())
            results.erase(results.begin());
        if (script) {
            std::ofstream out(script, std::ios::trunc);
            for (const auto& r : results)
                out << r << "\n";
        }
        if (!plat::write_private_profile_string("General", "ExitCode", result.c_str(), "menu.ini"))
            return 2;
    }
    return 7; // the launcher does not look at exit codes
}
