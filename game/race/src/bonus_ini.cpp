// BONUS.INI's object-name lists; see bonus_ini.hpp.
#include "game/race/bonus_ini.hpp"

#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"

// Reads a category's Count and then its keys "0" to Count-1 from the bonus ini, so a Count of 3
// returns the values of 0, 1 and 2. A missing, zero or negative Count gives an empty list, and one
// above the section's number of keys is reported through fatal_count_past before space is
// reserved. A missing index yields an empty string, so a name's position still equals its key.
std::vector<std::string> read_bonus_names(const std::string& category)
{
    std::vector<std::string> names;
    const CQuorSettingsFile file(kBonusIni);
    const std::string* value = file.Find(category, "Count");
    const int count = value ? plat::atoi(*value) : 0;
    if (count <= 0)
        return names;
    const std::size_t keys = file.KeyCount(category);
    if (static_cast<std::size_t>(count) > keys)
        fatal_count_past(CQuorSettings::GetIniFolder() + kBonusIni, category, "Count", count,
                         static_cast<long long>(keys), "keys of its section");
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string* name = file.Find(category, std::to_string(i));
        names.push_back(name ? *name : std::string());
    }
    return names;
}
