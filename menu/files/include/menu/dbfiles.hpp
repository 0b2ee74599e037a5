#pragma once
// The menu's two binary files: the player database (".VEL": a 9-byte header, then five
// player records and the machine-wide settings, 14232 bytes) and the high scores (".HS":
// a 9-byte header, then the series tables and the lap and race records, 4264 bytes).
// Records are read and written field by field, little-endian; reserved bytes are held
// so that a file read and written again keeps them. Names are the file's 8-bit bytes
// (code page 1252): a length byte and an 8-byte field whose bytes past the length are
// kept as read.
//
// The checks (`FindPlayerDamage`, `CheckPlayer`, `CheckGlobals`, `CheckScoreTable`,
// `CheckRecordGroup`) tell whether every field that indexes a table or names an
// enumeration is in range; the modules reset what fails, part by part.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace menu {

inline constexpr std::size_t kHeaderSize = 9;
inline constexpr std::string_view kDatabaseHeader = "\x08VNDBv0.0";
inline constexpr std::string_view kScoresHeader = "\x08VNHSv0.3";
inline constexpr std::size_t kDatabaseBlockSize = 14232;
inline constexpr std::size_t kScoresBlockSize = 4264;
inline constexpr std::size_t kPlayerRecordSize = 2832;
inline constexpr std::size_t kGlobalsOffset = 14160; // in the block
inline constexpr std::size_t kGlobalsSize = 72;
// The high scores' block: the five series tables of five entries (adventure, ATVs, an
// unused one, sports cars, standard cars), then the four lap-record groups and the four
// race-record groups.
inline constexpr std::size_t kScoreEntrySize = 40;
inline constexpr std::size_t kScoreTableSize = 5 * kScoreEntrySize;
inline constexpr std::size_t kRecordGroupSize = 408;
inline constexpr std::size_t kLapRecordsOffset = 5 * kScoreTableSize; // in the block
inline constexpr std::size_t kTrackRecordsOffset = kLapRecordsOffset + 4 * kRecordGroupSize;
inline constexpr int kPlayerCount = 5;
inline constexpr int kActionCount = 14;
inline constexpr int kControlTypeCount = 4;

// A name field: length byte and eight bytes.
struct TNameField {
    std::uint8_t Length = 0;
    std::array<std::uint8_t, 8> Bytes{};
    // The first Length bytes (at most 8).
    std::string Get() const;
    // The first eight bytes of the text; the rest of the field zeroed.
    void Set(std::string_view text);
};

struct TCarState {
    std::int32_t Damage = 0;
    std::int32_t Upgrade = 0;
};

struct TClubStanding {
    std::array<TCarState, 4> CarStates{};
    std::int32_t Money = 0, Points = 0, Rank = 0, TotalTime = 0;
    std::int32_t Reserved48 = 0;
    std::int32_t Turbo = 0;
};

struct TChampionshipRecord {
    std::array<TClubStanding, 8> Standings{};
    std::array<std::int32_t, 5> Rivals{};
    std::int32_t Club = 0, Difficulty = 0;
    std::uint8_t NewSeries = 0;
    std::array<std::uint8_t, 3> Reserved477{};
    std::int32_t Track = 0, Stage = 0;
    std::int32_t Reserved488 = 0;
};

struct TAdventureRecord {
    std::array<TClubStanding, 8> Standings{};
    std::array<std::int32_t, 5> Rivals{};
    std::int32_t Club = 0, CarType = 0, Difficulty = 0;
    std::uint8_t NewSeries = 0;
    std::array<std::uint8_t, 3> Reserved481{};
    std::int32_t Track = 0, Stage = 0;
    std::int32_t Reserved492 = 0;
    std::array<std::uint8_t, 4> CarTypeOpen{};
};

struct TQuickRaceSettings {
    std::int32_t Club = 0, CarType = 0, CarIndex = 0, TrackIndex = 0, Opponent = 0, OpponentType = 0;
    std::int32_t RaceType = 0, Difficulty = 0, Region = 0, Track = 0, Damage = 0, Upgrade = 0;
};

struct TControlSet {
    std::array<std::int32_t, kActionCount> Bindings{}; // TInputCommand per action
    std::int32_t ForceFeedback = 0;
    std::int32_t Sensitivity = 0;
};

struct TPlayerRecord {
    std::uint8_t Free = 0;
    TNameField Name;
    std::array<std::uint8_t, 6> Reserved10{};
    double CreationDate = 0;
    std::uint8_t Reserved24 = 0, Reserved25 = 0;
    std::array<std::uint8_t, 2> Reserved26{};
    std::array<TChampionshipRecord, 4> Championships{};
    std::int32_t CurrentChampionship = 0;
    TAdventureRecord Adventure;
    TQuickRaceSettings QuickRace;
    std::int32_t ControlType = 0;
    std::array<TControlSet, kControlTypeCount> ControlSets{};
    std::int32_t Reserved2808 = 0;
    std::uint8_t ShowControls = 0;
    std::array<std::uint8_t, 3> Reserved2813{};
    std::int32_t MusicVolume = 0, EffectsVolume = 0, PoliceVolume = 0;
    std::int32_t GameType = 0;
};

struct TGlobalSettings {
    std::int32_t CurrentPlayer = 0, DisplayDevice = 0, Resolution = 0, Gamma = 0, Mipmapping = 0;
    std::int32_t TextureDetail = 0, Filtering = 0, AlphaBlending = 0, Reserved14192 = 0, WaitVBL = 0;
    std::int32_t SoundHardware = 0, SoundSystem = 0, SoundQuality = 0, SoundOn = 0, NoParticles = 0;
    std::int32_t NoPedestrians = 0, FlowMode = 0, Reserved14228 = 0;
};

struct TDatabaseBlock {
    std::array<TPlayerRecord, kPlayerCount> Players{};
    TGlobalSettings Globals;
};

struct TGameScore {
    TNameField Name;
    std::array<std::uint8_t, 3> Reserved9{};
    std::int32_t Points = 0, Place = 0, Club = 0;
    double Date = 0;
    std::int32_t Time = 0;
    std::int32_t Reserved36 = 0;
};

struct TTrackRecord {
    std::int32_t Track = 0;
    TNameField Name;
    std::array<std::uint8_t, 3> Reserved13{};
    std::int32_t CarType = 0;
    std::int32_t Reserved20 = 0;
    double Date = 0;
    std::int32_t Time = 0;
    std::int32_t Reserved36 = 0;
};

struct TRecordGroup {
    std::uint8_t Count = 0;
    std::array<std::uint8_t, 7> Reserved1{};
    std::array<TTrackRecord, 10> Entries{};
};

using TScoreTable = std::array<TGameScore, 5>;

struct TScoresBlock {
    TScoreTable Adventure{}, ATV{}, Fifth{}, Sport{}, Standard{};
    std::array<TRecordGroup, 4> LapRecords{}, TrackRecords{};
};

// The whole file (header and block).
std::vector<std::uint8_t> EncodeDatabaseFile(const TDatabaseBlock& block);
std::vector<std::uint8_t> EncodeScoresFile(const TScoresBlock& block);
// The same into `bytes` (replaced), whose room is used again.
void EncodeDatabaseFile(const TDatabaseBlock& block, std::vector<std::uint8_t>& bytes);
void EncodeScoresFile(const TScoresBlock& block, std::vector<std::uint8_t>& bytes);

// False when the data is not header and block (a wrong header, a length byte other than
// 8, or fewer bytes than both); the block is then left as it was.
bool DecodeDatabaseFile(std::span<const std::uint8_t> data, TDatabaseBlock& block);
bool DecodeScoresFile(std::span<const std::uint8_t> data, TScoresBlock& block);

// What a file's header says it is: this version's file, the same file of another version
// (the first five bytes, length byte and name, as this version's, the version after them
// not), or anything else (also a file too short for a header).
enum class TFileKind { Current, OtherVersion, Foreign };
TFileKind DatabaseFileKind(std::span<const std::uint8_t> data);
TFileKind ScoresFileKind(std::span<const std::uint8_t> data);

// A file of this version, whole or cut short: the block's bytes it holds are read, the
// rest of the block reads as zeros. The count of block bytes the file held (the block's
// size when it is whole); 0 with the block left as it was when the header is not this
// version's.
std::size_t DecodeDatabasePrefix(std::span<const std::uint8_t> data, TDatabaseBlock& block);
std::size_t DecodeScoresPrefix(std::span<const std::uint8_t> data, TScoresBlock& block);

// What the checks compare catalogue indexes with; a count of -1 leaves that index
// unchecked.
struct TDatabaseLimits {
    std::array<int, 4> CarCount{-1, -1, -1, -1};       // cars per car type
    std::array<int, 4> QuickRaceCount{-1, -1, -1, -1}; // quick-race entries per region
    int TrackCount = -1;
    int DisplayDeviceCount = -1;
    std::array<int, 4> ChampionshipStages{-1, -1, -1, -1}; // stages per car type's championship
    int AdventureStages = -1;
};

// The parts of a player record with a field out of range, each a part the menu can reset
// on its own (so one bad field costs only its part, never the player's name or the rest).
struct TPlayerDamage {
    bool Free = false;                   // a free mark neither 1 (free) nor 0 (in use)
    bool Name = false;                   // a name length over 8
    bool QuickRace = false;              // a quick-race setting
    std::array<bool, 4> Championships{}; // per car type: the championship record
    bool Adventure = false;
    bool CurrentChampionship = false;
    bool GameType = false;
    bool ControlType = false;
    std::array<bool, kControlTypeCount> ControlSets{}; // a binding or the force feedback
    bool Settings = false; // the volumes and the controls overview (only a cut file loses them)
    bool Any() const;
    TPlayerDamage& operator|=(const TPlayerDamage& other);
};
// Which parts have a field that indexes a table, counts stages or names an enumeration
// out of range (a series' stage below its stage count, its track below the track count).
TPlayerDamage FindPlayerDamage(const TPlayerRecord& player, const TDatabaseLimits& limits);
// The parts of player `slot`'s record that do not lie wholly in the first `present` bytes
// of the block (the free mark and the name are the record's head: without them the whole
// record is gone, see PlayerHeadPresent).
TPlayerDamage FindPlayerCut(int slot, std::size_t present);
// Whether the free mark and the name of player `slot` lie in the first `present` bytes.
bool PlayerHeadPresent(int slot, std::size_t present);
// Every such field in range.
bool CheckPlayer(const TPlayerRecord& player, const TDatabaseLimits& limits);
// The same for the machine-wide settings: a bad one is set to its reset value; true when
// none was.
bool CheckGlobals(TGlobalSettings& globals, const TDatabaseLimits& limits);
bool CheckScoreEntry(const TGameScore& entry);
bool CheckScoreTable(const TScoreTable& table);
bool CheckRecordGroup(const TRecordGroup& group);

} // namespace menu
