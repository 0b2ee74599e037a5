/*
 * Maps descriptions to INI file names and reads the race options through that map. The folder has
 * to be set before files are registered, because Register checks that a new file exists in it.
 * After RegisterDefaults, select_config_file turns a description into a name and makes it the
 * current INI file, which the later reads and writes of settings then use.
 */
#include "game/race/config_files.hpp"

#include <unistd.h>

#include "game/race/ai_debug_link.hpp"
#include "game/race/stand_in_trackobjects.hpp"
#include "gameini/keys.hpp"
#include "plat/path.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

RaceOptionFlags g_RaceOptions;

namespace {
std::string g_ConfigFolder;
} // namespace

CConfigFileManager& config_files()
{
    static CConfigFileManager manager;
    return manager;
}

void set_config_folder(const std::string& folder)
{
    g_ConfigFolder = folder;
    // Register appends the file name directly, so the separator has to be added here; an empty
    // folder also becomes a single backslash.
    if (g_ConfigFolder.empty() || g_ConfigFolder.back() != '\\')
        g_ConfigFolder += '\\';
}

const std::string& get_config_folder()
{
    return g_ConfigFolder;
}

// The two lists run in parallel: entry n of one belongs to entry n of the other. Repeating a known
// pair returns true without adding it, while a different file under a known description is fatal.
bool CConfigFileManager::Register(const std::string& file, const std::string& description)
{
    auto name = m_FileNames.begin();
    for (auto desc = m_Descriptions.begin(); desc != m_Descriptions.end(); ++desc, ++name) {
        if (*desc == description) {
            if (*name == file)
                return true;
            fatal_error("There is already another config file registered under the description '%s'",
                        description.c_str());
        }
    }
    // Existence only, through the resolver (the folder is a Windows-style name).
    const std::string path = plat::resolve_path(g_ConfigFolder + file);
    if (access(path.c_str(), F_OK) != 0)
        fatal_error("The config file %s belonging to the description '%s' does not exist", file.c_str(),
                    description.c_str());
    m_FileNames.push_back(file);
    m_Descriptions.push_back(description);
    return true;
}

std::string CConfigFileManager::GetFileName(const std::string& description) const
{
    auto name = m_FileNames.begin();
    for (auto desc = m_Descriptions.begin(); desc != m_Descriptions.end(); ++desc, ++name) {
        if (*desc == description)
            return *name;
    }
    // No return follows, so this relies on fatal_error not coming back.
    fatal_error("The given description '%s' does not refer to a registered config file", description.c_str());
}

bool CConfigFileManager::RegisterDefaults()
{
    Register("RACER.INI", kSystemSettings);
    Register(gameini::kFileName, kGameSettings);
    return true;
}

void CConfigFileManager::Clear()
{
    m_FileNames.clear();
    m_Descriptions.clear();
}

void select_config_file(const char* description)
{
    const std::string file = config_files().GetFileName(description);
    set_ini_filename(file.c_str());
}

void load_option_flags()
{
    using namespace gameini;
    // The reads below carry no file name, so the game settings file has to be selected first.
    select_config_file(kGameSettings);
    g_RaceOptions.local_cops = read_ini_value_setting(kOptionsAlt, kLocalCops);
    g_RaceOptions.euro_cops = read_ini_value_setting(kOptionsAlt, kEuroCops);
    g_RaceOptions.super_cops = read_ini_value_setting(kOptionsAlt, kSuperCops);
    const int traffic = read_ini_value_setting(kOptionsAlt, kTraffic);
    // Traffic needs both settings: traffic 1 with particles 0 gives 0, and a larger traffic value
    // is reduced to 1 when particles are on.
    if (traffic != 0) {
        const int particles = read_ini_value_setting(kGfxOptions, kParticles);
        g_RaceOptions.traffic = particles != 0 ? 1 : 0;
    } else {
        g_RaceOptions.traffic = 0;
    }
    g_RaceOptions.bonus_count_down = read_ini_value_setting(kOptionsAlt, kBonusCountDown);
    g_RaceOptions.invulnerable = read_ini_value_setting(kOptionsAlt, kInvulnerable);
    g_RaceOptions.pedestrians = read_ini_value_setting(kOptionsAlt, kPedestrians);
    ai_debug_display_off_link();
}

void clear_player_finished()
{
    select_config_file(kGameSettings);
    write_ini_value_setting(gameini::kPlayer, gameini::kFinished, 0);
}
