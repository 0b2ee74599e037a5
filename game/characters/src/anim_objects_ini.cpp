// The simple animated objects' file; see anim_objects_ini.hpp.
#include "game/characters/anim_objects_ini.hpp"

#include <map>

#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

// The values of the keys "0" .. COUNT-1 of the section, every one of them present and not
// empty (an empty name names no character, an empty motion line holds no definition). A
// COUNT missing reads none, or, `count_required`, ends the game naming it.
std::vector<std::string> read_counted_keys(const std::string& file, const std::string& section, bool count_required)
{
    std::vector<std::string> values;
    const CQuorSettingsFile settings(file);
    const std::string* value = settings.Find(section, "COUNT");
    const std::string path = CQuorSettings::GetIniFolder() + file;
    if (value == nullptr) {
        if (count_required)
            fatal_error("%s, [%s] COUNT: missing", path.c_str(), section.c_str());
        return values;
    }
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
    const std::vector<std::string> names = read_counted_keys(file, "OBJECTS", false);
    // The characters are told apart by their names in any case.
    std::map<std::string, std::size_t> keys;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto [at, fresh] = keys.emplace(CString::ToUpper(names[i]), i);
        if (!fresh)
            fatal_error("%s, [OBJECTS] %zu=%s: named before by key %zu", (CQuorSettings::GetIniFolder() + file).c_str(),
                        i, names[i].c_str(), at->second);
    }
    return names;
}

std::vector<std::string> read_anim_object_lines(const std::string& file, const std::string& character)
{
    const std::vector<std::string> lines = read_counted_keys(file, character, true);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        CString::Tokenize(lines[i], ";,", fields);
        if (fields.size() != 5 && fields.size() != 6)
            fatal_error("%s, [%s] %zu=%s: %zu fields, not the 5 or 6 of motion;prefix;start;end;fps[;count]",
                        (CQuorSettings::GetIniFolder() + file).c_str(), character.c_str(), i, lines[i].c_str(),
                        fields.size());
    }
    return lines;
}
