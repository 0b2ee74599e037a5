#pragma once
// The configuration-file registry: every INI file of the game is registered once under a
// fixed description, and readers ask for the file name of a description. Registering
// checks that the file exists, so a missing file stops the game at start-up.
#include <list>
#include <string>

class CConfigFileManager {
public:
    // Registers `file` under `description` (always true). Registering the same pair again
    // changes nothing; another file under a registered description, or a file missing from
    // the configuration folder, is fatal.
    bool Register(const std::string& file, const std::string& description);
    // The file registered under `description` (exact, case-sensitive match); fatal when
    // there is none.
    std::string GetFileName(const std::string& description) const;
    // "System Settings" = RACER.INI, then "Game Settings" = GAME.INI.
    bool RegisterDefaults();
    // Forgets every registration; afterwards every GetFileName is fatal.
    void Clear();

    int Count() const { return static_cast<int>(m_FileNames.size()); }

private:
    std::list<std::string> m_FileNames;
    std::list<std::string> m_Descriptions;
};

// The one registry of the program.
CConfigFileManager& config_files();

// The folder the existence check of Register looks in; ends with one backslash.
void set_config_folder(const std::string& folder);
const std::string& get_config_folder();

// Descriptions of the game's files.
inline constexpr const char* kSystemSettings = "System Settings";
inline constexpr const char* kGameSettings = "Game Settings";
inline constexpr const char* kLanguageSettings = "Language Settings";
inline constexpr const char* kCarConfigurations = "Car Configurations";
inline constexpr const char* kAISettings = "AI Settings";
inline constexpr const char* kCarSoundSettings = "Car Sound Settings";
inline constexpr const char* kAnimationDefinitions = "Animation Definitions";

// Makes the file registered under `description` the current file of the profile INI
// functions (the usual first step of every reader).
void select_config_file(const char* description);

// Race option switches read by load_option_flags ("Options" of GAME.INI).
struct RaceOptionFlags {
    int local_cops = 0;
    int euro_cops = 0;
    int super_cops = 0;
    int traffic = 0; // only with [GFX OPTIONS] particles on as well
    int bonus_count_down = 0;
    int invulnerable = 0;
    int pedestrians = 0;
};
extern RaceOptionFlags g_RaceOptions;

// Reads the race option switches; called by load_etappe_info.
void load_option_flags();
// GAME.INI [PLAYER] finished := 0.
void clear_player_finished();
