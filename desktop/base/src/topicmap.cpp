#include "desktop/topicmap.hpp"

#include <fstream>

#include "desktop/quorobj.hpp"
#include "desktop/variant.hpp"
#include "plat/crt.hpp"
#include "plat/path.hpp"
#include "plat/trim.hpp"

namespace dsk {

namespace {

} // namespace

std::vector<std::pair<std::string, int>> ReadTopicMap(const std::string& file)
{
    std::vector<std::pair<std::string, int>> topics;
    std::ifstream in(plat::resolve_path(file), std::ios::binary);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = plat::to_upper(line);
        if (line.empty() || line.rfind("REM", 0) == 0)
            continue;
        Assert(line.rfind("GLOBAL CONST", 0) == 0, "No prefix on line " + std::to_string(number));
        const auto eq = line.find('=');
        Assert(eq != std::string::npos && eq > 12, "No separator on line " + std::to_string(number));
        const std::string name(plat::trim(std::string_view(line).substr(12, eq - 12)));
        const std::string value(plat::trim(std::string_view(line).substr(eq + 1)));
        int context = 0;
        if (!TryStrToInt(value, context))
            throw Exception("'" + value + "' is not a valid integer value");
        topics.emplace_back(name, context);
    }
    return topics;
}

} // namespace dsk
