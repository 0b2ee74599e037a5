#include "game/trackobjects/anim_check.hpp"

#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

#include "game/race/config_files.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/skelet2d.hpp"
#include "game/trackobjects/stand_in_kinds.hpp"
#include "game/trackobjects/track_objects.hpp"
#include "plat/path.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr const char* kCheckSource = "anim_check.cpp";

using MissingList = std::map<std::string, std::string>;

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool file_present(const std::string& name)
{
    return xvga_file_exist(name.c_str()) != 0 || plat::file_exists(plat::resolve_data_path(name));
}

std::string read_line(const char* section, const std::string& key, int size)
{
    std::array<char, 256> line{};
    read_ini_string_setting(section, key.c_str(), line.data(), size);
    return line.data();
}

// Argument n of the line last split, empty beyond its end, at most size-1 characters.
std::string argument(int n, int count, int size)
{
    std::array<char, 256> arg{};
    if (n <= count)
        get_ini_argument_string(n, arg.data(), size);
    return arg.data();
}

std::string file_part(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The picture the display uses for a texture name: its file name less its extension with
// ".TGA" in the 16-bit modes, ".PCX" in the 8-bit ones.
std::string texture_file(const std::string& argument_text)
{
    std::string name = file_part(argument_text);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    const int resolution = get_game_resolution();
    return name + (resolution >= 2 && resolution <= 9 ? ".TGA" : ".PCX");
}

void check_texture(CAnimationCheck& check, const std::string& texture, const std::string& detail_name,
                   const std::string& ini)
{
    if (file_present(texture))
        seam_texture_detail_add(texture, detail_name);
    else
        check.AddMissingTexture(texture, ini);
}

void check_stage_objects(CAnimationCheck& check)
{
    select_config_file(kSystemSettings);
    const std::string map = read_line("MAPS", std::to_string(g_RaceInfo.etappe), 256);
    const int n = get_ini_arguments_online(map.c_str(), nullptr);
    const std::string stage_ini = argument(1, n, 32) + ".INI";
    config_files().Register(stage_ini, "Object Animations");
    set_ini_filename(stage_ini.c_str());
    // The lines are keys of the section: a count past its keys is refused before a line is
    // asked for.
    const int count = read_ini_count_setting("OBJECTS", "COUNT", static_cast<int>(ReadIniKeys("OBJECTS").size()),
                                             "keys of its section");
    for (int i = 0; i < count; ++i) {
        const std::string line = read_line("OBJECTS", std::to_string(i), 256);
        const int args = get_ini_arguments_online(line.c_str(), nullptr);
        const std::string mesh = file_part(argument(0, args, 64));
        if (mesh.empty())
            continue;
        const int type = std::atoi(argument(3, args, 64).c_str());
        // A particle-system object's line names its system of Particles.ini there, no file.
        if (type != TOB_PARTICLE_SYSTEM && !file_present(mesh))
            check.AddMissingMesh(mesh, stage_ini);
        const std::string texture = texture_file(argument(1, args, 64));
        const int pipeline = tob_cache_pipeline_of_type(type);
        check_texture(check, texture,
                      pipeline == 1   ? std::string("CACHED_PIPELINE_1")
                      : pipeline == 2 ? std::string("CACHED_PIPELINE_2")
                                      : texture,
                      stage_ini);
    }
}

void check_animation_file(CAnimationCheck& check, const std::string& file, const std::string& description)
{
    config_files().Register(file, description);
    set_ini_filename(file.c_str());
    const int count = read_ini_value_setting("CONFIG", "COUNT");
    for (int i = 0; i < count; ++i) {
        const std::string name = read_line("CONFIG", std::to_string(i), 64);
        if (name.empty())
            fatal_error("%s (%d) Couldn't find animation name for animation %d in INI %s!", kCheckSource, __LINE__, i,
                        file.c_str());
        const int frames = read_ini_value_setting(name.c_str(), "COUNT");
        for (int f = 0; f < frames; ++f) {
            const std::string line = read_line(name.c_str(), std::to_string(f), 128);
            if (line.empty())
                fatal_error("%s (%d) Couldn't find frame %d for animation %s in INI %s!", kCheckSource, __LINE__, f,
                            name.c_str(), file.c_str());
            const int args = get_ini_arguments_online(line.c_str(), nullptr);
            if (args != 2)
                fatal_error("%s (%d) Illegal number of arguments!\nFile:%s, animation:%s, frame:%d", kCheckSource,
                            __LINE__, file.c_str(), name.c_str(), f);
            const std::string mesh = argument(0, args, 128);
            if (!file_present(mesh))
                check.AddMissingMesh(mesh, file);
            const std::string texture = texture_file(argument(1, args, 128));
            check_texture(check, texture, texture, file);
        }
    }
}

std::string anims_file(const std::string& key)
{
    select_config_file(kSystemSettings);
    return read_line("3D Anims", key, 64);
}

} // namespace

void init_game_info()
{
    CAnimationCheck check;
    check_stage_objects(check);
    check_animation_file(check, anims_file(std::to_string(g_RaceInfo.etappe)), "Etappe Animations");
    check_animation_file(check, anims_file("general"), "General Animations");
    const std::string message = check.Report();
    if (!message.empty())
        fatal_error("%s", message.c_str());
}

void CAnimationCheck::AddMissingTexture(const std::string& file, const std::string& ini)
{
    textures.emplace(lower(file), ini);
}

void CAnimationCheck::AddMissingMesh(const std::string& file, const std::string& ini)
{
    meshes.emplace(lower(file), ini);
}

std::string CAnimationCheck::Report() const
{
    int n = 0;
    std::string message;
    auto list = [&](const MissingList& missing, const char* title) {
        if (missing.empty())
            return;
        write_debug_log("%s", title);
        message += title;
        for (const auto& [file, ini] : missing) {
            const std::string line = ini + " => \t" + file + "\n";
            write_debug_log("%s", line.c_str());
            if (++n <= 10)
                message += line;
        }
    };
    list(textures, "The following texture files are missing:\n\n");
    list(meshes, "The following mesh files are missing:\n\n");
    if (n > 10)
        message += "\nThere are more errors... (see debug.txt)\n";
    return message;
}
