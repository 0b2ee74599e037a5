#include "game/trackobjects/etappe_anims.hpp"

#include <array>
#include <list>

#include "vezaroz/ini.hpp"

namespace {

struct EtappeAnimation {
    std::string name;
    std::string texture;
    std::string mesh;
};

// Newest first, so a later line of the same name is found before an earlier one.
std::list<EtappeAnimation>& etappe_list()
{
    static std::list<EtappeAnimation> list;
    return list;
}

// The file name and extension of a path (drive and folders dropped), at most 63 characters.
std::string short_file_part(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\/:");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    return name.substr(0, 63);
}

} // namespace

void load_etappe_animations(const char* base_name)
{
    set_ini_filename((std::string(base_name) + ".INI").c_str());
    // Each line is a key of the section: a count past its keys is refused before a line is
    // asked for (a missing line below it reads as empty).
    const int count = read_ini_count_setting("Objects", "Count", static_cast<int>(ReadIniKeys("Objects").size()),
                                             "keys of its section");
    for (int i = 0; i < count; ++i) {
        std::array<char, 256> line{};
        read_ini_string_setting("Objects", std::to_string(i).c_str(), line.data(), static_cast<int>(line.size()));
        const int args = get_ini_arguments_online(line.data(), nullptr);
        // A short line reads its missing arguments as empty.
        auto argument = [args](int index) {
            std::array<char, 64> arg{};
            if (index <= args)
                get_ini_argument_string(index, arg.data(), static_cast<int>(arg.size()));
            return std::string(arg.data());
        };
        EtappeAnimation a;
        const std::string name = argument(4);
        a.name = name.empty() ? name : name.substr(1);
        a.texture = short_file_part(argument(1));
        a.mesh = short_file_part(argument(0));
        etappe_list().push_front(std::move(a));
    }
}

bool find_etappe_animation(const std::string& name, std::string& texture, std::string& mesh)
{
    for (const EtappeAnimation& a : etappe_list())
        if (a.name == name) {
            texture = a.texture;
            mesh = a.mesh;
            return true;
        }
    return false;
}

void free_etappe_animations()
{
    etappe_list().clear();
}

int etappe_animation_count()
{
    return static_cast<int>(etappe_list().size());
}
