// The connected parts' lines of the car file; see connected_parts_ini.hpp.
#include "game/cars/connected_parts_ini.hpp"

#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

// Entry i of the result holds the tokens of key i, so callers can use the position as a number. A
// count of 0 or less gives an empty list.
std::vector<std::vector<std::string>> read_connected_part_lines(const std::string& file, const std::string& section,
                                                                int count)
{
    std::vector<std::vector<std::string>> lines;
    if (count <= 0)
        return lines;
    const CQuorSettingsFile settings(file);
    const std::size_t keys = settings.KeyCount(section);
    // A count above the number of keys is fatal before the list is sized from it.
    if (static_cast<std::size_t>(count) > keys)
        fatal_count_past(CQuorSettings::GetIniFolder() + file, section, "Count", count, static_cast<long long>(keys),
                         "keys of its section");
    lines.resize(static_cast<std::size_t>(count));
    // A missing key leaves an empty token list, so later lines keep their positions.
    for (int i = 0; i < count; ++i)
        if (const std::string* line = settings.Find(section, std::to_string(i)))
            CString::Tokenize(*line, ",;", lines[static_cast<std::size_t>(i)]);
    return lines;
}
