// ANMTYPES.INI's types; see anim_types_ini.hpp.
#include "game/trackobjects/anim_types_ini.hpp"

#include <array>

#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr const char* kSource = "anim_types_ini.cpp";

std::string read_text(const std::string& section, const char* key)
{
    std::array<char, 64> value{};
    read_ini_string_setting(section.c_str(), key, value.data(), static_cast<int>(value.size()));
    return value.data();
}

} // namespace

int read_anim_types(std::vector<AnimTypeEntry>& types, AnimTypeFailure fail)
{
    const std::string file = get_ini_filename();
    // Each type is a section of its own beside [General], each frame a key of its type's
    // section: a count past what the file holds is refused before anything is made by it.
    // A negative count is an allocation that fails.
    const int count = read_ini_count_setting("General", "NrAnims", static_cast<int>(ReadIniSections().size()),
                                             "sections of the file");
    if (count < 0) {
        fail(FormatString("%s (%d) Could not allocate %d anim types!\n%s, [General] NrAnims", kSource, __LINE__, count,
                          file.c_str()));
        return count;
    }
    if (count == 0)
        return 0;
    std::vector<AnimTypeEntry> read(static_cast<std::size_t>(count));
    // The types read so far, when `fail` returns.
    const auto stop = [&] {
        types = std::move(read);
        return count;
    };
    for (int t = 0; t < count; ++t) {
        AnimTypeEntry& type = read[static_cast<std::size_t>(t)];
        const std::string section = "Type" + std::to_string(t);
        const std::string names = read_text(section, "AnimNames");
        if (names.empty()) {
            fail(FormatString("%s (%d) AnimName not found for animtype %d\n%s, [%s] AnimNames", kSource, __LINE__, t,
                              file.c_str(), section.c_str()));
            return stop();
        }
        const int n = get_ini_arguments_online(names.c_str(), nullptr);
        for (int i = 0; i < n; ++i) {
            std::array<char, 64> name{};
            get_ini_argument_string(i, name.data(), static_cast<int>(name.size()));
            type.names.emplace_back(name.data());
        }
        const int frames = read_ini_count_setting(section.c_str(), "NrFrames",
                                                  static_cast<int>(ReadIniKeys(section).size()), "keys of its section");
        if (frames < 0) {
            fail(FormatString("%s (%d) Could not allocate %d frame types!\n%s, [%s] NrFrames", kSource, __LINE__,
                              frames, file.c_str(), section.c_str()));
            return stop();
        }
        type.frames.assign(static_cast<std::size_t>(frames), AnimTypeFrame{});
        for (int p = 0; p < frames; ++p) {
            const std::string key = "Frame" + std::to_string(p);
            const std::string line = read_text(section, key.c_str());
            if (line.empty()) {
                fail(FormatString("%s (%d) Value not found for animtype %d, frame %d\n%s, [%s] %s", kSource, __LINE__,
                                  t, p, file.c_str(), section.c_str(), key.c_str()));
                return stop();
            }
            if (get_ini_arguments_online(line.c_str(), nullptr) != 2) {
                fail(FormatString("%s (%d) Incorrect number of arguments for animtype %d, frame %d\n%s, [%s] %s",
                                  kSource, __LINE__, t, p, file.c_str(), section.c_str(), key.c_str()));
                return stop();
            }
            type.frames[static_cast<std::size_t>(p)] = {get_ini_argument_value(0), get_ini_argument_value(1)};
        }
    }
    return stop();
}
