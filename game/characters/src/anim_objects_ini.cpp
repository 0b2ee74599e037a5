// The simple animated objects' file; see anim_objects_ini.hpp.
#include "game/characters/anim_objects_ini.hpp"

#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"

namespace {

// The values of the keys "0" .. COUNT-1 of the section, every one of them present and not
// empty (an empty name names no character, an empty motion line holds no definition).
std::vector<std::string> read_counted_keys(const std::string& file, const std::string& section)
{
    std::vector<std::string> values;
    const CQuorSettingsFile settings(file);
    const std::string* value = settings.Find(section, "COUNT");
    if (value == nullptr)
        return values;
    const std::string path = CQuorSettings::GetIniFolder() + file;
    const int count = plat::atoi(*value);
    if (count < 0)
        fatal_error("%s, [%s] COUNT=%d: a negative count", path.c_str(), section.c_str(), count);
    const std::size_t keys = settings.KeyCount(section);
    if (static_cast<std::size_t>(count) > keys)
        fatal_count_past(path, section, "COUNT", count, static_cast<long long>(keys), "keys of its section");
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string key = std::to_string(i);
        const std::string* line = settings.Find(section, key);
        if (line == nullptr || line->empty())
            fatal_error("%s, [%s] %s: missing or empty (COUNT=%d)", path.c_str(), section.c_str(), key.c_str(), count);
        values.push_back(*line);
    }
    return values;
}

} // namespace

std::vector<std::string> read_anim_object_names(const std::string& file)
{
    return read_counted_keys(file, "OBJECTS");
}

std::vector<std::string> read_anim_object_lines(const std::string& file, const std::string& character)
{
    return read_counted_keys(file, character);
}
