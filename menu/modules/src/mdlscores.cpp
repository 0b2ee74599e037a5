/*
 * Keeps the high-score tables and the lap and track records in one block in memory, m_block, from
 * loading to saving. LoadFile fills the block from the file, putting first-start entries where the
 * file is absent, foreign or damaged. The submit methods then change the block alone, and DoSave
 * writes it out. Region and default entries are worked out through the track list, so the track
 * module must have read its lists first.
 */
#include "menu/mdlscores.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "menu/gamemenuutils.hpp"
#include "menu/inifiles.hpp"
#include "menu/languagetext.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/menumanager.hpp"
#include "menu/quormessages.hpp"
#include "plat/bytes.hpp"

namespace menu {
namespace {

namespace U = GameMenuUtils;

// Both defaults are in milliseconds: 23 h 59 min 59 s is 86399 s, times 1000.
constexpr std::int32_t kDefaultScoreTime = 86399000; // 23:59:59
constexpr std::int32_t kDefaultRecordTime = 3599990; // 59:59.99
constexpr int kMaxGroupCount = 9;

// Returns a reference into the table itself, so that the public getters let a caller change the
// entry in place.
TGameScore& entry(TScoreTable& table, int i)
{
    dsk::Assert(i >= 0 && i < 5, " Parameter 'aIndex'has an illegal value");
    return table[static_cast<std::size_t>(i)];
}

TRecordGroup& group(std::array<TRecordGroup, 4>& groups, int region)
{
    dsk::Assert(region >= 0 && region < 4, " Parameter 'aRegion'has an illegal value");
    return groups[static_cast<std::size_t>(region)];
}

} // namespace

// What a caller writes through this reference goes into m_block and so into the next save; the
// same holds for the getters that follow.
TGameScore& TScoresModule::GetAdventureScore(int i)
{
    return entry(m_block.Adventure, i);
}

TGameScore& TScoresModule::GetATVScore(int i)
{
    return entry(m_block.ATV, i);
}

TGameScore& TScoresModule::GetSportScore(int i)
{
    return entry(m_block.Sport, i);
}

TGameScore& TScoresModule::GetStandardScore(int i)
{
    return entry(m_block.Standard, i);
}

TRecordGroup& TScoresModule::GetLapRecords(int region)
{
    return group(m_block.LapRecords, region);
}

TRecordGroup& TScoresModule::GetTrackRecords(int region)
{
    return group(m_block.TrackRecords, region);
}

// Ranks by more points, then the greater Place, then the shorter time, then the later date. Full
// ties give false both ways, as std::stable_sort demands of its comparison.
bool TScoresModule::ScoreBefore(const TGameScore& a, const TGameScore& b)
{
    if (a.Points != b.Points)
        return a.Points > b.Points;
    if (a.Place != b.Place)
        return a.Place > b.Place;
    // Compared as unsigned, the -1 of a reset entry becomes 4294967295, the longest time there is,
    // and ranks behind real times.
    if (a.Time != b.Time)
        return static_cast<std::uint32_t>(a.Time) < static_cast<std::uint32_t>(b.Time);
    return a.Date > b.Date;
}

// Returns 0 if the candidate did not make the table, 1 if it did, and 2 if it took first place.
// The table is put in order even when the candidate fails.
int TScoresModule::Submit(TScoreTable& table, const TGameScore& candidate)
{
    // The six sorted together; the candidate goes behind entries it ties with in all
    // four keys.
    std::stable_sort(table.begin(), table.end(), ScoreBefore);
    // Counts the entries the candidate does not beat. In a sorted table these stand at the front,
    // so the count is the place to insert at: with points 50, 40, 30, 20, 10, a candidate with 35
    // gets index 2.
    const auto at = static_cast<std::size_t>(
        std::count_if(table.begin(), table.end(), [&](const TGameScore& e) { return !ScoreBefore(candidate, e); }));
    if (at >= table.size())
        return 0;
    // Moves the entries from the place onward down by one and drops the last. The ranges overlap,
    // so the copy must run from the back: for index 2, entry 3 goes to 4 before entry 2 goes to 3.
    std::copy_backward(table.begin() + static_cast<std::ptrdiff_t>(at), table.end() - 1, table.end());
    table[at] = candidate;
    return at == 0 ? 2 : 1;
}

int TScoresModule::SubmitAdventureScore(const TGameScore& e)
{
    return Submit(m_block.Adventure, e);
}

int TScoresModule::SubmitATVScore(const TGameScore& e)
{
    return Submit(m_block.ATV, e);
}

int TScoresModule::SubmitSportScore(const TGameScore& e)
{
    return Submit(m_block.Sport, e);
}

int TScoresModule::SubmitStandardScore(const TGameScore& e)
{
    return Submit(m_block.Standard, e);
}

// Improves records that already exist and adds none: an entry is replaced if it is for this track
// and its time is strictly longer. An equal time leaves the old holder in place, and false means
// nothing changed.
bool TScoresModule::SubmitRecord(std::array<TRecordGroup, 4>& groups, int track, const TTrackRecord& record)
{
    // An unknown track gives false here, before GetTrack could raise its index error.
    if (track < 0 || track >= TrackInfoOf(*this).GetTrackCount())
        return false;
    const int region = TrackInfoOf(*this).GetTrack(track).Region;
    if (region < 0 || region >= 4)
        return false;
    TRecordGroup& g = groups[static_cast<std::size_t>(region)];
    bool replaced = false;
    // Bounded by the array as well as by Count, so a Count beyond the array's size cannot lead
    // past its end.
    for (std::size_t i = 0; i < std::min<std::size_t>(g.Count, g.Entries.size()); ++i) {
        TTrackRecord& e = g.Entries[i];
        // Unsigned for the same reason as in ScoreBefore: a time of -1 is beaten by any other
        // time.
        if (e.Track == track && static_cast<std::uint32_t>(e.Time) > static_cast<std::uint32_t>(record.Time)) {
            // The record is copied whole, its Track included, so that field must hold the same
            // track for later submits to find the entry.
            e = record;
            replaced = true;
        }
    }
    return replaced;
}

bool TScoresModule::SubmitLapTime(int track, const TTrackRecord& record)
{
    return SubmitRecord(m_block.LapRecords, track, record);
}

bool TScoresModule::SubmitTrackTime(int track, const TTrackRecord& record)
{
    return SubmitRecord(m_block.TrackRecords, track, record);
}

void TScoresModule::ResetTable(TScoreTable& table)
{
    for (TGameScore& e : table) {
        e.Name.Set("");
        e.Points = e.Place = e.Club = 0;
        e.Date = 0;
        // As -1 ranks as the longest time, a reset entry falls behind others with equal points and
        // place.
        e.Time = -1;
    }
}

void TScoresModule::ResetGroup(TRecordGroup& g)
{
    // Count alone says how many entries are in use, so 0 empties the group.
    g.Count = 0;
    for (TTrackRecord& e : g.Entries) {
        e.Name.Set("");
        e.CarType = 0;
        e.Date = 0;
        e.Time = -1;
    }
}

void TScoresModule::ResetScores()
{
    for (TScoreTable* t : {&m_block.Adventure, &m_block.ATV, &m_block.Sport, &m_block.Standard})
        ResetTable(*t);
    for (auto* groups : {&m_block.LapRecords, &m_block.TrackRecords})
        for (TRecordGroup& g : *groups)
            ResetGroup(g);
}

void TScoresModule::LoadDefaults()
{
    FillDefaults(m_block);
}

// Works on the block it is given rather than on m_block, so LoadFile can build first-start values
// beside the loaded scores and take single entries from them.
void TScoresModule::FillDefaults(TScoresBlock& block)
{
    for (TScoreTable* t : {&block.Adventure, &block.ATV, &block.Sport, &block.Standard})
        ResetTable(*t);
    for (auto* groups : {&block.LapRecords, &block.TrackRecords})
        for (TRecordGroup& g : *groups)
            ResetGroup(g);
    // The clubs and car types below are drawn at random, so two fills can differ.
    U::Randomize();
    TSafeIniFile ini(U::GetMenuIniFileName());
    const std::pair<const char*, TScoreTable*> tables[] = {{"SCORE_ADVENTURE", &block.Adventure},
                                                           {"SCORE_CC_STANDARD", &block.Standard},
                                                           {"SCORE_CC_ATV", &block.ATV},
                                                           {"SCORE_CC_SPORT", &block.Sport}};
    // Entries keep the order of the ini lines, as nothing is sorted here; Submit sorts a table
    // when it is next used.
    for (int i = 0; i < 5; ++i)
        for (const auto& [section, table] : tables) {
            std::string line = ini.ReadString(section, std::to_string(i), "");
            TGameScore& e = (*table)[static_cast<std::size_t>(i)];
            e.Name.Set(U::ExtractListItem(line));
            e.Points = U::ExtractListInt(line);
            e.Place = U::ExtractListInt(line);
            e.Club = U::Random(7);
            e.Date = LocalNow();
            e.Time = kDefaultScoreTime;
        }
    const std::pair<const char*, std::array<TRecordGroup, 4>*> records[] = {{"SCORE_LAP", &block.LapRecords},
                                                                            {"SCORE_TRACK", &block.TrackRecords}};
    for (const auto& [section, groups] : records) {
        const int count = ini.ReadInteger(section, "Count", 0);
        for (int i = 0; i < count; ++i) {
            std::string line = ini.ReadString(section, std::to_string(i), "");
            const int track = U::ExtractListInt(line);
            const std::string name = U::ExtractListItem(line);
            // The line names just a track; its region, and so its group, comes from the track
            // list. A track number out of range raises an error in GetTrack.
            const int region = TrackInfoOf(*this).GetTrack(track).Region;
            dsk::Assert(region >= 0 && region < 4, " Parameter 'aRegion'has an illegal value");
            TRecordGroup& g = (*groups)[static_cast<std::size_t>(region)];
            // A group counts at most nine entries; further lines for its region are
            // ignored.
            if (g.Count >= kMaxGroupCount)
                continue;
            TTrackRecord& e = g.Entries[g.Count];
            e.Track = track;
            e.Name.Set(name);
            e.CarType = U::Random(3);
            e.Date = LocalNow();
            // The first entry takes the default and each later one copies the entry before it, so
            // the whole group starts at the same time. Count is at least 1 when the copy is made,
            // so the index stays in range.
            e.Time = g.Count == 0 ? kDefaultRecordTime : g.Entries[g.Count - 1u].Time;
            ++g.Count;
        }
    }
}

void TScoresModule::DoLoad()
{
    LoadFile();
    // Taken after any repair, this is the block in file form as the session starts; DoSave hands
    // it on beside the current one.
    m_asLoaded = EncodeScoresFile(m_block);
}

// Has three outcomes: with nothing read, defaults without a message; with a file of the wrong
// kind, defaults and a message; otherwise the file's data, with single entries or groups replaced
// where needed.
void TScoresModule::LoadFile()
{
    const std::string file = U::GetHighScoreFileName();
    const auto read = ReadModuleFile(file, kMaxModuleFileSize, m_unreadable);
    if (!read) {
        ResetScores();
        LoadDefaults();
        return;
    }
    const std::vector<std::uint8_t>& data = read->Bytes;
    const TFileKind kind = ScoresFileKind(data);
    if (kind != TFileKind::Current) {
        // Nothing in it can be read as this version's tables: every table as on a first
        // start (empty tables would show nameless first places).
        ResetScores();
        LoadDefaults();
        const std::string what =
            kind == TFileKind::OtherVersion
                ? "The high-score file is of another version: none of its scores and records can be read, so every "
                  "table starts again."
                : "The high-score file cannot be read: every table starts again.";
        menu::QuorMessageBox(what + "\n" + KeepDamagedFile(file, m_unreadable), dsk::qmtWarning, dsk::qmbOK,
                             dsk::qmdOK);
        return;
    }
    // A file cut short keeps every entry and record group that lies whole in it; an entry
    // or group cut off or out of range starts again as on a first start, and a table takes
    // its series order again.
    const std::size_t present = DecodeScoresPrefix(data, m_block);
    std::vector<std::string> parts;
    std::optional<TScoresBlock> defaults;
    // Builds the first-start block at the first need and reuses it, so all replacements in one
    // load come from a single random draw, and an undamaged file costs no ini reading.
    const auto first_start = [&]() -> const TScoresBlock& {
        if (!defaults)
            FillDefaults(defaults.emplace());
        return *defaults;
    };
    struct Table {
        TScoreTable TScoresBlock::*table;
        std::size_t index; // in the file's order
        const char* name;
    };
    // The indexes are places in the file, not in this array, which is why they skip 2; the offset
    // below is worked out from them.
    static constexpr Table kTables[] = {{&TScoresBlock::Adventure, 0, "the adventure's table"},
                                        {&TScoresBlock::ATV, 1, "the ATVs' championship table"},
                                        {&TScoresBlock::Sport, 3, "the sports cars' championship table"},
                                        {&TScoresBlock::Standard, 4, "the standard cars' championship table"}};
    for (const Table& t : kTables) {
        TScoreTable& table = m_block.*t.table;
        int reset = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            // The offset just behind entry i. For the ATV table, index 1, and i = 2 it is one
            // whole table plus three entries; if the data ends before that, the entry was cut off.
            const std::size_t end = t.index * kScoreTableSize + (i + 1) * kScoreEntrySize;
            if (end > present || !CheckScoreEntry(table[i])) {
                table[i] = (first_start().*t.table)[i];
                ++reset;
            }
        }
        if (reset == 0)
            continue;
        // A replaced entry may rank above or below its kept neighbours, so the table is sorted
        // again. Tables with no replacement skip this and keep the file's order.
        std::stable_sort(table.begin(), table.end(), ScoreBefore);
        parts.push_back((reset == 1 ? std::string("one entry of ") : std::to_string(reset) + " entries of ") + t.name +
                        (reset == 1 ? " starts" : " start") + " again");
    }
    // A region by the name its tab and radio button show.
    static constexpr int kRegions[4] = {LT_TC_WESTEUROPE, LT_TC_MIDDLEEUROPE, LT_TC_SOUTHEUROPE, LT_TC_EXTRA};
    for (const auto& [groups, offset, what] :
         {std::tuple{&TScoresBlock::LapRecords, kLapRecordsOffset, "lap records"},
          std::tuple{&TScoresBlock::TrackRecords, kTrackRecordsOffset, "race records"}})
        for (std::size_t r = 0; r < 4; ++r) {
            TRecordGroup& g = (m_block.*groups)[r];
            // Groups are kept or replaced whole: group r must end within the data, so r = 1 needs
            // two group sizes behind the offset, and must pass its check.
            if (offset + (r + 1) * kRecordGroupSize <= present && CheckRecordGroup(g))
                continue;
            g = (first_start().*groups)[r];
            parts.push_back(std::string("the ") + what + " of \"" + MenuText(kRegions[r]) + "\" start again");
        }
    // Surplus bytes are reported but reset nothing.
    if (read->Longer)
        parts.push_back("what follows the tables and records is left out, as the file is longer than any high-score "
                        "file");
    // An intact file shows no box and does not reach KeepDamagedFile.
    if (!parts.empty())
        menu::QuorMessageBox(RepairMessage("The saved high scores were damaged", parts) + "\n" +
                                 KeepDamagedFile(file, m_unreadable),
                             dsk::qmtWarning, dsk::qmbOK, dsk::qmdOK);
}

void TScoresModule::DoSave()
{
    SaveModuleFile(U::GetHighScoreFileName(), EncodeScoresFile(m_block), m_asLoaded, m_unreadable, "The high scores");
}

} // namespace menu
