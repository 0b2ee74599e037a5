#pragma once
// The player database module: five players with their series, quick-race choices, key
// bindings and volumes, and the machine-wide display and sound settings, held as one
// block that is read whole from "<program>.VEL" while the framework loads and written
// whole (atomically) while it saves.
//
// A file of another version is replaced by the defaults with a message saying so (every
// player and setting starts again); a file that is no player file at all by the defaults with a message
// saying so. A file cut short keeps every part of a player record that lies whole in it
// (a record whose name is cut off is gone; the machine-wide settings cut off start
// again). A file whose records index past a table or name no value of their enumeration
// is mended while loading: a bad field resets only its part of the player, a bad global
// setting takes its reset value. One message names each player in use with the parts
// that start again (each on a line of its own), and the settings set back (a free slot is
// mended silently); whenever loading changed what the file held, the file as it was is
// kept beside it as "<file>.damaged" and the message names that copy. Only a missing file
// starts from the defaults unannounced: a file that is there but cannot be read is
// reported (a box naming the file and the error), the run goes on with the defaults, and
// that file is not written at its end. A failed save raises an exception naming the
// file; the old file stays whole.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "menu/basemanager.hpp"
#include "menu/dbfiles.hpp"

namespace menu {

class TMenuManager;
// The menu manager a module belongs to (the global one for a module without it).
TMenuManager* MenuManagerOf(const TModule& module);
class TTrackInfoModule;
// Its track catalogue (an assertion naming the module when there is none).
TTrackInfoModule& TrackInfoOf(const TModule& module);

// The Damage/Upgrade pair of the current game's car.
struct TCarInfoRef {
    std::int32_t& Damage;
    std::int32_t& Upgrade;
};

class TDatabaseModule : public TModule {
public:
    const char* ClassName() const override { return "TDatabaseModule"; }

    TDatabaseBlock& Block() { return m_block; }

    // Players.
    void ResetDatabase();
    // The machine-wide settings as on a first start.
    void ResetGlobals();
    void ResetPlayer(int slot);
    void NewPlayer(const std::string& name, int slot, double date);
    std::int32_t& GetCurrentPlayerIndex();
    void GetCurrentPlayerRecord(TPlayerRecord& record);
    void GetPlayerRecord(int slot, TPlayerRecord& record);
    std::string GetCurrentPlayerName();
    bool IsPlayerListEmpty() const;
    std::int32_t& GetGameType();
    int GetFlowMode() const { return m_block.Globals.FlowMode; }
    void SetFlowMode(int mode) { m_block.Globals.FlowMode = mode; }

    TQuickRaceSettings& GetQuickRaceSettings();
    TChampionshipRecord& GetCurrentChampionship();
    TAdventureRecord& GetCurrentAdventure();

    // The current game, by the current player's game type; a game type an operation does
    // not serve is the assertion "TDatabaseModule.<operation> Unhandled case-part".
    std::int32_t& GetCurrentTrackIndex();
    std::int32_t& GetCurrentCarIndex();
    std::int32_t& GetCurrentCarType();
    std::int32_t& GetCurrentOpponent();
    std::int32_t& GetCurrentOpponentType();
    std::int32_t& GetCurrentRaceregion();
    std::int32_t& GetCurrentDifficulty();
    std::int32_t& GetCurrentClub();
    std::int32_t& GetCurrentTrack();
    int GetCurrentRaceType();
    int GetCurrentNrOfLaps();
    TCarInfoRef GetCurrentCarInfo();
    TClubStanding& GetCurrentRacerInfo();
    int GetCurrentCar();
    bool GetLocalCops();
    bool GetEuroCops();
    bool GetSuperCops();
    bool IsNewSeries();
    void SetNewSeries(bool value);
    void ShuffleCurrentRivals();
    bool NextStage();

    void RestartChampionship();
    void RestartAdventure();
    static void ResetChampionship(TChampionshipRecord& c);
    static void ResetAdventure(TAdventureRecord& a);
    // Reseeds from the clock, then draws four distinct rival clubs other than the
    // record's own.
    static void ShuffleChampionshipRivals(TChampionshipRecord& c);
    static void ShuffleAdventureRivals(TAdventureRecord& a);

    // Catalogue queries.
    int GetNrOfOpponents();
    bool NoDownloadedCars() const;
    bool NoDownloadedTracks() const;

    // Results and prices.
    static void GetRaceReward(int position, int& points, int& money);
    int GetPrice(int kind);

    // Settings of the current player.
    std::int32_t& GetControlType() { return Current().ControlType; }
    std::int32_t& GetMusicVolume() { return Current().MusicVolume; }
    std::int32_t& GetEffectsVolume() { return Current().EffectsVolume; }
    std::int32_t& GetPoliceVolume() { return Current().PoliceVolume; }
    std::uint8_t& GetShowControls() { return Current().ShowControls; }
    // Machine-wide settings.
    std::int32_t& GetResolution() { return m_block.Globals.Resolution; }
    std::int32_t& GetGamma() { return m_block.Globals.Gamma; }
    std::int32_t& GetMipmapping() { return m_block.Globals.Mipmapping; }
    std::int32_t& GetTextureDetail() { return m_block.Globals.TextureDetail; }
    std::int32_t& GetFiltering() { return m_block.Globals.Filtering; }
    std::int32_t& GetAlphaBlending() { return m_block.Globals.AlphaBlending; }
    std::int32_t& GetWaitVBL() { return m_block.Globals.WaitVBL; }
    std::int32_t& GetDisplayDevice() { return m_block.Globals.DisplayDevice; }
    std::int32_t& GetSoundHardware() { return m_block.Globals.SoundHardware; }
    std::int32_t& GetSoundSystem() { return m_block.Globals.SoundSystem; }
    std::int32_t& GetSoundQuality() { return m_block.Globals.SoundQuality; }
    std::int32_t& GetSoundOn() { return m_block.Globals.SoundOn; }
    std::int32_t& GetNoParticles() { return m_block.Globals.NoParticles; }
    std::int32_t& GetNoPedestrians() { return m_block.Globals.NoPedestrians; }

    // Key bindings of the current player.
    std::int32_t& GetKeyBinding(int controlType, int action);
    std::int32_t& GetForceFeedbackLevel(int controlType);
    std::int32_t& GetSensitivity(int controlType);
    void ResetKeyBindings(int controlType);
    void ResetAllKeyBindings();
    // The fourteen default bindings of a control type (TInputCommand values).
    static void DefaultBindings(int controlType, TControlSet& set);

protected:
    void DoLoad() override;
    void DoSave() override;

private:
    // DoLoad's reading and mending of the file.
    void LoadFile();
    TPlayerRecord& Current();
    // The limits of the loaded catalogue modules (unchecked without a manager).
    TDatabaseLimits Limits() const;
    // After a load: the damaged parts of a player reset, everything else kept (a free
    // slot is reset whole).
    void MendPlayer(int slot, const TPlayerDamage& damage);
    // The current player is a player in use whenever there is one.
    void KeepCurrentPlayerInUse();
    // A quick race as new ([TWEAK] QR_UPGRADE of the menu INI gives the upgrade).
    static void ResetQuickRace(TQuickRaceSettings& q);
    std::int32_t& UpgradeOfCurrentCar();
    TDatabaseBlock m_block{};
    bool m_unreadable = false;            // the file could not be read: it is left alone
    std::vector<std::uint8_t> m_asLoaded; // the file's bytes as the load left the block
};

// A module's own file: its bytes, the first `maxSize` of a longer file (`Longer` then
// set: what lies whole in them is kept, as in any damaged file); nullopt with
// `unreadable` false when there is no such file; nullopt with `unreadable` true when the
// file is there but cannot be read, after a box naming the file and the error.
inline constexpr std::size_t kMaxModuleFileSize = std::size_t(1) << 20;
struct TModuleFile {
    std::vector<std::uint8_t> Bytes;
    bool Longer = false;
};
std::optional<TModuleFile> ReadModuleFile(const std::string& file, std::size_t maxSize, bool& unreadable);

// Keeps a module's file that loading found damaged beside it, byte for byte, as
// "<file>.damaged", before anything overwrites the file: the lines that end the repair
// message, naming the copy. When the copy cannot be written, `leaveFile` is set (the
// module then leaves the file as it is) and the lines say so.
std::string KeepDamagedFile(const std::string& file, bool& leaveFile);
// A repair's heading, then each part that starts again on a line of its own.
std::string RepairMessage(const std::string& heading, const std::vector<std::string>& parts);
// Writes a module's file whole at the orderly end, unless loading left it alone
// (`leftAlone`) or the person marked it read-only: those keep what they hold. When the
// file keeps what it held though this run changed what it is to hold (`bytes` differ
// from `asLoaded`), or the write fails, a box says what (`what`, as "The players and
// settings") was not saved, where, and why; nothing is raised, as a save at the end has
// no one left to catch it.
void SaveModuleFile(const std::string& file, const std::vector<std::uint8_t>& bytes,
                    const std::vector<std::uint8_t>& asLoaded, bool leftAlone, const std::string& what);

// The assertion "<class>.<operation> Unhandled case-part".
[[noreturn]] void UnhandledCasePart(const char* className, const char* operation);
// The current date and time in local time, as a day count (days since 30 December 1899).
double LocalNow();

} // namespace menu
