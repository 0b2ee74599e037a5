/*
 * Reads a file of constant definitions into pairs of name and number, in file order. A line such
 * as "Global Const Intro = 10" gives INTRO and 10, while empty lines and lines starting with REM
 * are skipped. Any other line is an error that stops the reading.
 */
#include "desktop/topicmap.hpp"

#include <cerrno>

#include "desktop/quorobj.hpp"
#include "desktop/variant.hpp"
#include "plat/crt.hpp"
#include "plat/file_access.hpp"
#include "plat/trim.hpp"

namespace dsk {

std::vector<std::pair<std::string, int>> ParseTopicMap(std::string_view text)
{
    std::vector<std::pair<std::string, int>> topics;
    int number = 0;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string line(text.substr(0, lf));
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        // Skipped lines count too, so the number in an error matches the file.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Makes the prefix tests independent of case, and the names come out in upper case.
        line = plat::to_upper(line);
        if (line.empty() || line.rfind("REM", 0) == 0)
            continue;
        // The texts are made only for a line that fails.
        if (line.rfind("GLOBAL CONST", 0) != 0)
            Assert(false, "No prefix on line " + std::to_string(number));
        const auto eq = line.find('=');
        // The prefix is 12 characters long, so the equals sign must leave at least one character
        // for the name.
        if (eq == std::string::npos || eq <= 12)
            Assert(false, "No separator on line " + std::to_string(number));
        const std::string name(plat::trim(std::string_view(line).substr(12, eq - 12)));
        const std::string value(plat::trim(std::string_view(line).substr(eq + 1)));
        int context = 0;
        if (!TryStrToInt(value, context))
            throw Exception("'" + value + "' is not a valid integer value");
        topics.emplace_back(name, context);
    }
    return topics;
}

std::vector<std::pair<std::string, int>> ReadTopicMap(const std::string& file)
{
    int error = 0;
    const auto bytes = plat::file_access().read_all_checked(file, kMaxTopicMapBytes, error);
    if (!bytes) {
        // Only a file above the limit is an error; one that cannot be read for another reason
        // gives an empty map.
        if (error == EFBIG)
            throw Exception("Topic map \"" + file + "\" is larger than " + std::to_string(kMaxTopicMapBytes) +
                            " bytes");
        return {};
    }
    return ParseTopicMap(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

} // namespace dsk
