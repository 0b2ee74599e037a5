/*
 * Keeps the players, their games and the machine-wide settings in one block in memory, and turns
 * it into the player file and back. Loading decodes what the file holds, mends damaged parts one
 * by one and tells the person; saving writes the whole block or says why it cannot. In between,
 * accessors pick the current player's record and, by game type, the quick race, championship or
 * adventure in it, many returning references that callers write through. The car, club and track
 * modules supply limits and series tables, so limits apply only if the car and track modules
 * loaded earlier.
 */
#include "menu/mdldatabase.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "menu/format.hpp"
#include "menu/gamemenuutils.hpp"
#include "menu/gametypes.hpp"
#include "menu/inifiles.hpp"
#include "menu/mdlbaseinfo.hpp"
#include "menu/mdlscancodes.hpp"
#include "menu/menumanager.hpp"
#include "menu/quormessages.hpp"
#include "plat/bytes.hpp"
#include "plat/clock.hpp"
#include "plat/file_access.hpp"
#include "plat/file_copy.hpp"
#include "plat/path.hpp"

namespace menu {
namespace {

namespace U = GameMenuUtils;

// The values of a player's GameType, which is part of the saved record, so the numbers have to
// stay as they are.
enum TGameType : int { GT_QUICKRACE, GT_CHAMPIONSHIP, GT_ADVENTURE };

TTrackInfoModule& tracks(const TModule& m)
{
    return TrackInfoOf(m);
}

TCarInfoModule& cars(const TModule& m)
{
    // The manager is tested first, since MenuManagerOf gives null when neither the module's own
    // manager nor the global one is there.
    dsk::Assert(MenuManagerOf(m) && MenuManagerOf(m)->CarInfoModule(),
                std::string(m.ClassName()) + ": CarInfoModule not available");
    return *MenuManagerOf(m)->CarInfoModule();
}

TClubInfoModule& clubs(const TModule& m)
{
    dsk::Assert(MenuManagerOf(m) && MenuManagerOf(m)->ClubInfoModule(),
                std::string(m.ClassName()) + ": ClubInfoModule not available");
    return *MenuManagerOf(m)->ClubInfoModule();
}

// Resets all eight clubs and not just the five that race, because the standings are indexed by
// club and both the player's club and the rivals can change later.
void reset_standings(std::array<TClubStanding, 8>& standings)
{
    for (TClubStanding& s : standings) {
        s.Money = s.Points = s.Rank = s.TotalTime = s.Reserved48 = 0;
        s.Turbo = 100;
        s.CarStates.fill(TCarState{});
    }
}

// Draws four different clubs, none of them the player's. A draw that hits a taken club moves on to
// the next free one, wrapping after 7: with the player in club 2, a draw of 2 gives 3, and a
// second draw of 7 gives 0. At most four clubs are taken before the last draw, so the eight steps
// are enough to find a free one. The club must be set before the call.
template <class R>
void shuffle_rivals(R& r)
{
    U::Randomize();
    std::array<bool, 8> taken{};
    // The mask keeps the index inside the array for a club out of range as well; 9, for example,
    // marks club 1.
    taken[static_cast<std::size_t>(r.Club & 7)] = true;
    for (int i = 0; i < 4; ++i) {
        int club = U::Random(8);
        for (int step = 0; step < 8 && taken[static_cast<std::size_t>(club)]; ++step)
            club = (club + 1) % 8;
        taken[static_cast<std::size_t>(club)] = true;
        r.Rivals[static_cast<std::size_t>(i)] = club;
    }
}

// What a player's mending started again, in the words of the screens.
std::vector<std::string> repaired_parts(const TPlayerDamage& damage)
{
    static constexpr const char* kClasses[4] = {"standard cars", "ATVs", "sports cars", "downloaded cars"};
    static constexpr const char* kControls[kControlTypeCount] = {"keyboard keys", "gamepad buttons", "joystick buttons",
                                                                 "steering wheel buttons"};
    std::vector<std::string> parts;
    // LoadFile asks for this list only for players in use, so a bad mark found here was settled as
    // in use.
    if (damage.Free)
        parts.push_back("it was marked neither in use nor free, and is kept in use");
    if (damage.Name)
        parts.push_back("the name is cut to its readable letters");
    for (std::size_t t = 0; t < damage.Championships.size(); ++t)
        if (damage.Championships[t])
            parts.push_back(std::string("the championship of the ") + kClasses[t] + " starts again");
    if (damage.Adventure)
        parts.push_back("the adventure starts again");
    if (damage.QuickRace)
        parts.push_back("the quick-race settings are back to their first values");
    if (damage.CurrentChampionship)
        parts.push_back("the championship class chosen is the standard cars again");
    if (damage.GameType)
        parts.push_back("the game chosen is the quick race again");
    if (damage.ControlType)
        parts.push_back("the controls are the keyboard again");
    for (std::size_t t = 0; t < damage.ControlSets.size(); ++t)
        if (damage.ControlSets[t])
            parts.push_back(std::string("the ") + kControls[t] + " are back to their first settings");
    if (damage.Settings)
        parts.push_back("the volumes and the showing of the controls are back to their first settings");
    return parts;
}

// What the check of the machine-wide settings set back (each to its reset value 0).
std::vector<std::string> repaired_globals(const TGlobalSettings& before, const TGlobalSettings& after)
{
    // CheckGlobals corrects the settings in place and its result is used only as good or bad, so
    // what it changed is found by comparing with a copy taken before.
    std::vector<std::string> parts;
    if (before.CurrentPlayer != after.CurrentPlayer)
        parts.push_back("the player who plays now is chosen again");
    if (before.DisplayDevice != after.DisplayDevice)
        parts.push_back("the video card is the first one again");
    if (before.Resolution != after.Resolution)
        parts.push_back("the resolution is 640 x 480 again");
    if (before.FlowMode != after.FlowMode)
        parts.push_back("the menu starts at the list of players");
    return parts;
}

} // namespace

TTrackInfoModule& TrackInfoOf(const TModule& m)
{
    dsk::Assert(MenuManagerOf(m) && MenuManagerOf(m)->TrackInfoModule(),
                std::string(m.ClassName()) + ": TrackInfoModule not available");
    return *MenuManagerOf(m)->TrackInfoModule();
}

TMenuManager* MenuManagerOf(const TModule& module)
{
    // A module without a manager, or with a manager of another kind, falls back on the global one.
    // The result can still be null, which callers have to test.
    if (auto* m = dynamic_cast<TMenuManager*>(module.Manager()))
        return m;
    return GlobalMenuManager;
}

// Marked noreturn so that the functions below that return a reference need no value after their
// default branch.
[[noreturn]] void UnhandledCasePart(const char* className, const char* operation)
{
    throw dsk::EAssertionFailed(std::string(className) + "." + operation + " Unhandled case-part");
}

double LocalNow()
{
    const std::time_t t = static_cast<std::time_t>(plat::unix_time());
    std::tm local{};
    localtime_r(&t, &local);
    // Counts days from 30 December 1899, with the time of day as the fraction; 25569 is 1 January
    // 1970. The offset from UTC is added so that the day changes at local midnight: at one hour
    // ahead, 23:30 UTC on 1 January 1970 gives about 25570.02. Callers that want only the date
    // take the floor.
    return (double(t) + double(local.tm_gmtoff)) / 86400.0 + 25569.0;
}

// --- file --------------------------------------------------------------------------

TDatabaseLimits TDatabaseModule::Limits() const
{
    // A limit whose module is absent or has not loaded keeps its default from TDatabaseLimits, so
    // no count is taken from lists that were not read yet.
    TDatabaseLimits l;
    TMenuManager* manager = MenuManagerOf(*this);
    if (!manager)
        return l;
    if (TCarInfoModule* c = manager->CarInfoModule(); c && c->Loaded())
        for (int t = 0; t < 4; ++t)
            l.CarCount[static_cast<std::size_t>(t)] = c->GetCarCount(t);
    if (TTrackInfoModule* t = manager->TrackInfoModule(); t && t->Loaded()) {
        for (int r = 0; r < 4; ++r)
            l.QuickRaceCount[static_cast<std::size_t>(r)] = t->GetQuickRaceCount(r);
        l.TrackCount = t->GetTrackCount();
        for (int c = 0; c < 4; ++c)
            l.ChampionshipStages[static_cast<std::size_t>(c)] = t->GetChampionshipCount(c);
        l.AdventureStages = t->GetAdventureCount();
    }
    return l;
}

// Has three outcomes. The bytes are returned when the file could be read; a file that does not
// exist gives nothing and leaves unreadable false, so the caller starts afresh and may save later;
// any other error gives nothing, shows a message and sets unreadable, which makes SaveModuleFile
// leave the file alone.
std::optional<TModuleFile> ReadModuleFile(const std::string& file, std::size_t maxSize, bool& unreadable)
{
    int error = 0;
    auto data = plat::file_access().read_all_checked(file, maxSize, error);
    unreadable = false;
    if (data)
        return TModuleFile{std::move(*data), false};
    // A file over maxSize is not refused: its first part is returned with the mark that it was
    // longer, and the caller reports the rest as left out.
    if (error == EFBIG) {
        // Its first bytes, read as those of any damaged file.
        TModuleFile head{std::vector<std::uint8_t>(maxSize), true};
        const std::unique_ptr<plat::ReadFile> in = plat::file_access().open_read(file);
        // Trims the buffer to the bytes really read. If the file does not open here, the error
        // becomes EIO and is reported below like any other.
        head.Bytes.resize(in ? in->read_at(0, head.Bytes.data(), head.Bytes.size()) : 0);
        if (in)
            return head;
        error = EIO;
    }
    if (error != ENOENT) {
        unreadable = true;
        menu::QuorMessageBox(Format("The file \"%s\" cannot be read: %s. It is left as it is.",
                                    {plat::full_path(file), std::string(std::strerror(error))}),
                             dsk::qmtError, dsk::qmbOK, dsk::qmdOK);
    }
    return std::nullopt;
}

// Returns the closing sentence for the caller's message. When the copy fails it also sets
// leaveFile, so that the save at the end does not write over the only copy of the damaged data. It
// does not clear leaveFile, so a mark set earlier stays.
std::string KeepDamagedFile(const std::string& file, bool& leaveFile)
{
    const std::string copy = plat::full_path(file) + ".damaged";
    if (plat::copy_file_atomic(file, copy))
        return "The file as it was is kept as:\n" + copy;
    leaveFile = true;
    return "The file as it was could not be copied to:\n" + copy + "\nso the file is left as it is.";
}

std::string RepairMessage(const std::string& heading, const std::vector<std::string>& parts)
{
    // Without parts the heading stands as a sentence of its own. That happens for the machine-wide
    // settings when the corrected field is none of those repaired_globals names.
    std::string text = heading + (parts.empty() ? "." : ":");
    for (const std::string& part : parts)
        text += "\n- " + part;
    return text;
}

// Writes the file, or tells the person why this run's changes are not kept. The bytes in asLoaded
// are the encoding made right after loading; they matter only for a file that must not be written,
// where equal bytes mean there is nothing to report. A failed write ends in a warning, not an
// exception.
void SaveModuleFile(const std::string& file, const std::vector<std::uint8_t>& bytes,
                    const std::vector<std::uint8_t>& asLoaded, bool leftAlone, const std::string& what)
{
    const std::string name = plat::full_path(file);
    std::string text;
    // The read-only question is put only to a file that exists; a missing one goes on to the
    // write.
    if (leftAlone || (plat::file_access().exists(file) && U::IsReadOnlyFile(file))) {
        if (bytes == asLoaded)
            return; // nothing of this run is lost
        text = Format(leftAlone ? "%s of this run are not saved: the file \"%s\" is left as it was found at the start."
                                : "%s of this run are not saved: the file \"%s\" is read-only. It is left as it is.",
                      {what, name});
    } else {
        // Cleared because a write may fail without setting errno, and a value left from an earlier
        // call would then name the wrong cause. A zero afterwards selects the plain wording.
        errno = 0;
        if (plat::write_file_atomic(file, bytes))
            return;
        const int error = errno;
        text =
            Format("%s cannot be saved in the file \"%s\": %s. It is left as it was.",
                   {what, name, error != 0 ? std::string(std::strerror(error)) : std::string("it cannot be written")});
    }
    menu::QuorMessageBox(text, dsk::qmtWarning, dsk::qmbOK, dsk::qmdOK);
}

void TDatabaseModule::DoLoad()
{
    LoadFile();
    // Encoded after mending, so the repairs do not count as changes of this run: the person has
    // already been told of them. A mended file that may be written is still written at the save,
    // since the comparison is made only for a file left alone or read-only.
    m_asLoaded = EncodeDatabaseFile(m_block);
}

void TDatabaseModule::LoadFile()
{
    const std::string file = U::GetDatabaseFileName();
    const auto read = ReadModuleFile(file, kMaxModuleFileSize, m_unreadable);
    if (!read) {
        // Either there is no file yet or it could not be read; each slot becomes free. The flag
        // m_unreadable keeps the two cases apart for DoSave.
        ResetDatabase();
        return;
    }
    const std::vector<std::uint8_t>& data = read->Bytes;
    const TFileKind kind = DatabaseFileKind(data);
    if (kind != TFileKind::Current) {
        // Nothing in it can be read as this version's records.
        ResetDatabase();
        const std::string what =
            kind == TFileKind::OtherVersion
                ? "The player file is of another version: none of its players and settings can be read, so every "
                  "player and setting starts again."
                : "The player file cannot be read: every player and setting starts again.";
        // The copy is made while the text is being built, so the message can say where it lies,
        // and m_unreadable is set if there is none.
        menu::QuorMessageBox(what + "\n" + KeepDamagedFile(file, m_unreadable), dsk::qmtWarning, dsk::qmbOK,
                             dsk::qmdOK);
        return;
    }
    // A file cut short keeps every part that lies whole in it; the parts cut off start
    // again. A field out of range costs only its part. The person is told which player
    // lost which part; a free slot holds nobody's data and is mended without a word.
    const std::size_t present = DecodeDatabasePrefix(data, m_block);
    std::vector<std::string> messages;
    bool lostUnnamed = false, lostNameless = false, anyKept = false;
    const TDatabaseLimits limits = Limits();
    // For a file cut in the middle of slot 2 after its head, slots 0 and 1 are judged by their
    // values alone, slot 2 keeps the parts that lie before the cut, and the slots behind it are
    // freed.
    for (int slot = 0; slot < kPlayerCount; ++slot) {
        TPlayerRecord& p = m_block.Players[static_cast<std::size_t>(slot)];
        // The record's offset in the file; the slots lie back to back from offset 0.
        const std::size_t at = static_cast<std::size_t>(slot) * kPlayerRecordSize;
        if (!PlayerHeadPresent(slot, present)) {
            // Without the free mark and the name nobody can be kept in the list.
            lostUnnamed = lostUnnamed || at >= present || p.Free == 0;
            p.Free = 1;
            // No damage needs naming here: with Free set, MendPlayer resets the whole slot.
            MendPlayer(slot, TPlayerDamage{});
            continue;
        }
        TPlayerDamage damage = FindPlayerDamage(p, limits);
        if (damage.Free) {
            // Marked neither free nor in use: a player whose name can be read is kept in
            // use; without a name nobody can be kept.
            const bool named = p.Name.Length > 0 && p.Name.Bytes[0] != 0;
            // A length above 0 is not enough to count as named, because MendPlayer cuts a damaged
            // name at its first zero byte, which would leave nothing if that were the first byte.
            p.Free = named ? 0 : 1;
            lostNameless = lostNameless || !named;
        }
        // Free is settled by now, so this counts the players that really stay; it picks the
        // wording for a file that ends early.
        anyKept = anyKept || p.Free == 0;
        if (at + 28 > present) { // the creation date cut off: today's
            p.CreationDate = std::floor(LocalNow());
            // The same values that ResetPlayer gives these two fields.
            p.Reserved24 = p.Reserved25 = 1;
        }
        // Parts behind the cut join those found out of range, and MendPlayer treats both alike.
        damage |= FindPlayerCut(slot, present);
        if (!damage.Any())
            continue;
        const bool inUse = p.Free == 0;
        MendPlayer(slot, damage);
        // Built after the mending, so the message shows the name as it is kept from now on. A free
        // slot is mended without a message.
        if (inUse)
            messages.push_back(
                RepairMessage("The saved data of player \"" + p.Name.Get() + "\" was damaged", repaired_parts(damage)));
    }
    if (lostNameless)
        messages.push_back(
            "One place in the player file was damaged and holds no name: any player saved there is gone.");
    if (lostUnnamed)
        messages.push_back(anyKept ? "The player file ends early: any further players saved in it are gone."
                                   : "The player file ends early: no player saved in it is kept.");
    if (read->Longer)
        messages.push_back("The player file is longer than any player file: what follows its players and settings "
                           "is left out.");
    const TGlobalSettings before = m_block.Globals;
    // The settings count as one part: unless the file reaches their last byte they are reset
    // together, not kept in pieces.
    if (kGlobalsOffset + kGlobalsSize > present) {
        ResetGlobals();
        messages.push_back("The saved settings of this computer were cut off: the display, sound and detail "
                           "settings are back to their first values.");
    } else if (!CheckGlobals(m_block.Globals, limits)) {
        messages.push_back(RepairMessage("The saved settings of this computer were damaged",
                                         repaired_globals(before, m_block.Globals)));
    }
    // Has to come last: the loop above may have freed the slot of the current player, and the
    // index must already have been reset or checked because it is used there directly.
    KeepCurrentPlayerInUse();
    if (!messages.empty()) {
        std::string text;
        for (const std::string& m : messages)
            text += m + "\n";
        menu::QuorMessageBox(text + KeepDamagedFile(file, m_unreadable), dsk::qmtWarning, dsk::qmbOK, dsk::qmdOK);
    }
}

void TDatabaseModule::DoSave()
{
    SaveModuleFile(U::GetDatabaseFileName(), EncodeDatabaseFile(m_block), m_asLoaded, m_unreadable,
                   "The players and settings");
}

// --- players -------------------------------------------------------------------------

TPlayerRecord& TDatabaseModule::Current()
{
    // Checked on each call because GetCurrentPlayerIndex hands out a reference through which
    // callers can store another index.
    const std::int32_t p = m_block.Globals.CurrentPlayer;
    dsk::Assert(p >= 0 && p < kPlayerCount, " Parameter 'CurrentPlayer'has an illegal value");
    return m_block.Players[static_cast<std::size_t>(p)];
}

void TDatabaseModule::ResetDatabase()
{
    for (int slot = 0; slot < kPlayerCount; ++slot)
        ResetPlayer(slot);
    ResetGlobals();
}

void TDatabaseModule::ResetGlobals()
{
    TGlobalSettings& g = m_block.Globals;
    g.CurrentPlayer = g.DisplayDevice = g.Resolution = g.Gamma = g.WaitVBL = g.SoundQuality = 0;
    g.Filtering = g.AlphaBlending = g.Reserved14192 = g.SoundOn = 1;
}

// Brings one slot back to usable values. Free must be settled before the call, as it decides
// between a full reset and one limited to the damaged parts. A damaged name is shortened and not
// erased: the bytes B, o, b, zero, x give a length of 3.
void TDatabaseModule::MendPlayer(int slot, const TPlayerDamage& damage)
{
    TPlayerRecord& p = m_block.Players[static_cast<std::size_t>(slot)];
    if (p.Free != 0) {
        // A free slot holds nobody: reset like a deleted player, with its bindings and
        // the series' tracks (which a reset keeps) as new.
        ResetPlayer(slot);
        for (auto& c : p.Championships)
            c.Track = 0;
        p.Adventure.Track = 0;
        p.GameType = 0;
        for (int t = 0; t < kControlTypeCount; ++t)
            DefaultBindings(t, p.ControlSets[static_cast<std::size_t>(t)]);
        return;
    }
    // A player keeps everything but the damaged parts, each reset on its own.
    if (damage.Name) // the name's characters up to the first zero byte
        p.Name.Length = static_cast<std::uint8_t>(std::find(p.Name.Bytes.begin(), p.Name.Bytes.end(), std::uint8_t{0}) -
                                                  p.Name.Bytes.begin());
    if (damage.QuickRace)
        ResetQuickRace(p.QuickRace);
    for (std::size_t t = 0; t < p.Championships.size(); ++t)
        if (damage.Championships[t]) {
            ResetChampionship(p.Championships[t]);
            // ResetChampionship leaves Track alone, so a damaged value would survive it. Zero is
            // enough, because GetCurrentTrack works the track out again from the stage.
            p.Championships[t].Track = 0;
        }
    if (damage.Adventure) {
        ResetAdventure(p.Adventure);
        p.Adventure.Track = 0;
    }
    if (damage.CurrentChampionship)
        p.CurrentChampionship = 0;
    if (damage.GameType)
        p.GameType = 0;
    if (damage.ControlType)
        p.ControlType = 0;
    for (int t = 0; t < kControlTypeCount; ++t)
        if (damage.ControlSets[static_cast<std::size_t>(t)])
            DefaultBindings(t, p.ControlSets[static_cast<std::size_t>(t)]);
    if (damage.Settings) {
        // These first values match those in ResetPlayer and have to change together with them;
        // Reserved2813 is cleared here in addition, as a reset does not touch it.
        p.Reserved2808 = 10;
        p.ShowControls = 1;
        p.Reserved2813.fill(0);
        p.MusicVolume = p.EffectsVolume = p.PoliceVolume = 50;
    }
}

// Moves the current player from a free slot to the first slot in use. With no player in use the
// index stays where it is, the case IsPlayerListEmpty reports. The index must be in range on
// entry.
void TDatabaseModule::KeepCurrentPlayerInUse()
{
    std::int32_t& current = m_block.Globals.CurrentPlayer;
    if (m_block.Players[static_cast<std::size_t>(current)].Free == 0)
        return;
    for (int slot = 0; slot < kPlayerCount; ++slot)
        if (m_block.Players[static_cast<std::size_t>(slot)].Free == 0) {
            current = slot;
            return;
        }
}

void TDatabaseModule::ResetQuickRace(TQuickRaceSettings& q)
{
    TSafeIniFile ini(U::GetMenuIniFileName());
    // Resolved before q is touched: an unknown upgrade name is an assertion and leaves the
    // settings as they were.
    const int upgrade = TBaseInfoModule::EnumValue(kUpgradeTypeNames, ini.ReadString("TWEAK", "QR_UPGRADE", ""));
    q = TQuickRaceSettings{};
    q.Difficulty = 1;
    q.Upgrade = upgrade;
}

// Empties a slot and marks it free. It does not touch the key bindings, which NewPlayer and
// MendPlayer set themselves.
void TDatabaseModule::ResetPlayer(int slot)
{
    dsk::Assert(slot >= 0 && slot < kPlayerCount, " Parameter 'aSlot'has an illegal value");
    TPlayerRecord& p = m_block.Players[static_cast<std::size_t>(slot)];
    p.Free = 1;
    p.Name.Set("");
    p.CreationDate = std::floor(LocalNow());
    p.Reserved24 = p.Reserved25 = 1;
    for (auto& c : p.Championships)
        ResetChampionship(c);
    p.CurrentChampionship = 0;
    ResetAdventure(p.Adventure);
    ResetQuickRace(p.QuickRace);
    p.ControlType = 0;
    p.Reserved2808 = 10;
    p.ShowControls = 1;
    p.MusicVolume = p.EffectsVolume = p.PoliceVolume = 50;
}

void TDatabaseModule::NewPlayer(const std::string& name, int slot, double date)
{
    ResetPlayer(slot);
    TPlayerRecord& p = m_block.Players[static_cast<std::size_t>(slot)];
    // ResetPlayer has just marked the slot free and cleared the name, so both are filled in after
    // it.
    p.Free = 0;
    p.Name.Set(name);
    p.CreationDate = date;
    p.Reserved24 = p.Reserved25 = 1;
    // Must come before ResetAllKeyBindings, which works on the current player; with the old index
    // it would wipe the bindings of whoever played before.
    m_block.Globals.CurrentPlayer = slot;
    ResetAllKeyBindings();
}

std::int32_t& TDatabaseModule::GetCurrentPlayerIndex()
{
    return m_block.Globals.CurrentPlayer;
}

// Hands out a copy, so changes to it do not reach the block, unlike those made through the
// references other accessors return.
void TDatabaseModule::GetCurrentPlayerRecord(TPlayerRecord& record)
{
    record = Current();
}

void TDatabaseModule::GetPlayerRecord(int slot, TPlayerRecord& record)
{
    dsk::Assert(slot >= 0 && slot < kPlayerCount, " Parameter 'aSlot'has an illegal value");
    record = m_block.Players[static_cast<std::size_t>(slot)];
}

std::string TDatabaseModule::GetCurrentPlayerName()
{
    return Current().Name.Get();
}

bool TDatabaseModule::IsPlayerListEmpty() const
{
    for (const auto& p : m_block.Players)
        if (p.Free == 0)
            return false;
    return true;
}

std::int32_t& TDatabaseModule::GetGameType()
{
    return Current().GameType;
}

TQuickRaceSettings& TDatabaseModule::GetQuickRaceSettings()
{
    return Current().QuickRace;
}

TChampionshipRecord& TDatabaseModule::GetCurrentChampionship()
{
    TPlayerRecord& p = Current();
    // The class of car is the index of the record, so a player has a separate championship for
    // each class.
    return p.Championships[static_cast<std::size_t>(p.CurrentChampionship)];
}

TAdventureRecord& TDatabaseModule::GetCurrentAdventure()
{
    return Current().Adventure;
}

// --- the current game --------------------------------------------------------------

#define DB_QUICK_ONLY(op, field)                                                                                       \
    std::int32_t& TDatabaseModule::op()                                                                                \
    {                                                                                                                  \
        if (GetGameType() != GT_QUICKRACE)                                                                             \
            UnhandledCasePart(ClassName(), #op);                                                                       \
        return Current().QuickRace.field;                                                                              \
    }
// These fields exist only in the quick-race settings. Under another game type each accessor
// throws, naming itself through the macro's first argument.
DB_QUICK_ONLY(GetCurrentTrackIndex, TrackIndex)
DB_QUICK_ONLY(GetCurrentCarIndex, CarIndex)
DB_QUICK_ONLY(GetCurrentOpponent, Opponent)
DB_QUICK_ONLY(GetCurrentOpponentType, OpponentType)
DB_QUICK_ONLY(GetCurrentRaceregion, Region)
#undef DB_QUICK_ONLY

std::int32_t& TDatabaseModule::GetCurrentCarType()
{
    switch (GetGameType()) {
    case GT_QUICKRACE:
        return Current().QuickRace.CarType;
    case GT_CHAMPIONSHIP:
        // The class is also the choice of record, so writing through this reference switches to
        // another championship.
        return Current().CurrentChampionship;
    case GT_ADVENTURE:
        return Current().Adventure.CarType;
    default:
        UnhandledCasePart(ClassName(), "GetCurrentCarType");
    }
}

std::int32_t& TDatabaseModule::GetCurrentDifficulty()
{
    switch (GetGameType()) {
    case GT_QUICKRACE:
        return Current().QuickRace.Difficulty;
    case GT_CHAMPIONSHIP:
        return GetCurrentChampionship().Difficulty;
    case GT_ADVENTURE:
        return Current().Adventure.Difficulty;
    default:
        UnhandledCasePart(ClassName(), "GetCurrentDifficulty");
    }
}

std::int32_t& TDatabaseModule::GetCurrentClub()
{
    switch (GetGameType()) {
    case GT_QUICKRACE: {
        TQuickRaceSettings& q = Current().QuickRace;
        // In a quick race the club follows from the chosen car and is worked out on each call, so
        // a club written through the reference lasts only until the next one.
        q.Club = clubs(*this).FindClubByCar(cars(*this).GetCarByType(q.CarType, q.CarIndex).Id);
        return q.Club;
    }
    case GT_CHAMPIONSHIP:
        return GetCurrentChampionship().Club;
    case GT_ADVENTURE:
        return Current().Adventure.Club;
    default:
        UnhandledCasePart(ClassName(), "GetCurrentClub");
    }
}

std::int32_t& TDatabaseModule::GetCurrentTrack()
{
    switch (GetGameType()) {
    case GT_QUICKRACE:
        return Current().QuickRace.Track;
    case GT_CHAMPIONSHIP: {
        TChampionshipRecord& c = GetCurrentChampionship();
        // Track merely mirrors the series table's entry for the stage and is refreshed on each
        // call, so moving the stage is all it takes to change the track.
        c.Track = tracks(*this).GetChampionshipTrack(Current().CurrentChampionship, c.Stage).Track;
        return c.Track;
    }
    case GT_ADVENTURE: {
        TAdventureRecord& a = Current().Adventure;
        a.Track = tracks(*this).GetAdventureTrack(a.Stage).Track;
        return a.Track;
    }
    default:
        UnhandledCasePart(ClassName(), "GetCurrentTrack");
    }
}

namespace {

// Finds the series table's entry for the stage the current player has reached. A quick race has no
// such entry and throws, so callers deal with it first; op is the caller's name for that message.
const TSeriesRace& stage_entry(TDatabaseModule& db, const char* op)
{
    TPlayerRecord& p = db.Block().Players[static_cast<std::size_t>(db.GetCurrentPlayerIndex())];
    switch (p.GameType) {
    case GT_CHAMPIONSHIP:
        return tracks(db).GetChampionshipTrack(p.CurrentChampionship, db.GetCurrentChampionship().Stage);
    case GT_ADVENTURE:
        return tracks(db).GetAdventureTrack(p.Adventure.Stage);
    default:
        UnhandledCasePart("TDatabaseModule", op);
    }
}

} // namespace

int TDatabaseModule::GetCurrentRaceType()
{
    if (GetGameType() == GT_QUICKRACE)
        return Current().QuickRace.RaceType;
    return stage_entry(*this, "GetCurrentRaceType").RaceType;
}

int TDatabaseModule::GetCurrentNrOfLaps()
{
    if (GetGameType() == GT_QUICKRACE) {
        const TQuickRaceSettings& q = Current().QuickRace;
        // A quick-race track has a lap count for each race type, while a stage of a series has a
        // single one. The race type is therefore checked before it serves as an index.
        const TQuickRaceInfo& info = tracks(*this).GetQuickRaceTrack(q.Region, q.TrackIndex);
        dsk::Assert(q.RaceType >= 0 && q.RaceType < 6, " Parameter 'RaceType'has an illegal value");
        return info.Laps[static_cast<std::size_t>(q.RaceType)];
    }
    return stage_entry(*this, "GetCurrentNrOfLaps").Laps;
}

TCarInfoRef TDatabaseModule::GetCurrentCarInfo()
{
    switch (GetGameType()) {
    case GT_QUICKRACE: {
        TQuickRaceSettings& q = Current().QuickRace;
        return {q.Damage, q.Upgrade};
    }
    case GT_CHAMPIONSHIP:
    case GT_ADVENTURE: {
        // Damage and upgrade are kept for each class of car separately, so in the adventure
        // another car type means another pair.
        TCarState& s = GetCurrentRacerInfo().CarStates[static_cast<std::size_t>(GetCurrentCarType())];
        return {s.Damage, s.Upgrade};
    }
    default:
        UnhandledCasePart(ClassName(), "GetCurrentCarInfo");
    }
}

TClubStanding& TDatabaseModule::GetCurrentRacerInfo()
{
    // A quick race has no standings and ends in the default branch, so callers must know they are
    // in a series.
    switch (GetGameType()) {
    case GT_CHAMPIONSHIP: {
        TChampionshipRecord& c = GetCurrentChampionship();
        return c.Standings[static_cast<std::size_t>(c.Club)];
    }
    case GT_ADVENTURE: {
        TAdventureRecord& a = Current().Adventure;
        return a.Standings[static_cast<std::size_t>(a.Club)];
    }
    default:
        UnhandledCasePart(ClassName(), "GetCurrentRacerInfo");
    }
}

int TDatabaseModule::GetCurrentCar()
{
    switch (GetGameType()) {
    case GT_QUICKRACE: {
        const TQuickRaceSettings& q = Current().QuickRace;
        return cars(*this).GetCarByType(q.CarType, q.CarIndex).Id;
    }
    case GT_CHAMPIONSHIP:
        // A series stores no car: it is the one the player's club has in the class being driven.
        return clubs(*this).GetClubCar(GetCurrentChampionship().Club, Current().CurrentChampionship);
    case GT_ADVENTURE:
        return clubs(*this).GetClubCar(Current().Adventure.Club, Current().Adventure.CarType);
    default:
        UnhandledCasePart(ClassName(), "GetCurrentCar");
    }
}

bool TDatabaseModule::GetLocalCops()
{
    if (GetGameType() == GT_QUICKRACE)
        return Current().QuickRace.RaceType == QR_TRACK;
    // Cops is a set of bits, 1 for local, 2 for euro and 4 for super, tested by this method and
    // the next two. A stage with the value 5 has local and super cops but no euro cops.
    return (stage_entry(*this, "GetLocalCops").Cops & 1) != 0;
}

bool TDatabaseModule::GetEuroCops()
{
    if (GetGameType() == GT_QUICKRACE)
        return Current().QuickRace.RaceType == QR_TRACK;
    return (stage_entry(*this, "GetEuroCops").Cops & 2) != 0;
}

bool TDatabaseModule::GetSuperCops()
{
    // Super cops belong to series stages alone; the other two kinds also appear in a quick race of
    // type QR_TRACK.
    if (GetGameType() == GT_QUICKRACE)
        return false;
    return (stage_entry(*this, "GetSuperCops").Cops & 4) != 0;
}

bool TDatabaseModule::IsNewSeries()
{
    // A quick race has no progress to go on with, so it counts as new each time, and SetNewSeries
    // stores nothing for it.
    switch (GetGameType()) {
    case GT_QUICKRACE:
        return true;
    case GT_CHAMPIONSHIP:
        return GetCurrentChampionship().NewSeries == 1;
    case GT_ADVENTURE:
        return Current().Adventure.NewSeries == 1;
    default:
        UnhandledCasePart(ClassName(), "IsNewSeries");
    }
}

void TDatabaseModule::SetNewSeries(bool value)
{
    switch (GetGameType()) {
    case GT_QUICKRACE:
        break;
    case GT_CHAMPIONSHIP:
        GetCurrentChampionship().NewSeries = value ? 1 : 0;
        break;
    case GT_ADVENTURE:
        Current().Adventure.NewSeries = value ? 1 : 0;
        break;
    default:
        UnhandledCasePart(ClassName(), "SetNewSeries");
    }
}

// The draw leaves out the club the player has at this moment, so it has to be repeated after the
// club changes, or a rival could share it.
void TDatabaseModule::ShuffleCurrentRivals()
{
    switch (GetGameType()) {
    case GT_QUICKRACE:
        break;
    case GT_CHAMPIONSHIP:
        ShuffleChampionshipRivals(GetCurrentChampionship());
        break;
    case GT_ADVENTURE:
        ShuffleAdventureRivals(Current().Adventure);
        break;
    default:
        UnhandledCasePart(ClassName(), "ShuffleCurrentRivals");
    }
}

bool TDatabaseModule::NextStage()
{
    switch (GetGameType()) {
    case GT_QUICKRACE:
        return false;
    case GT_CHAMPIONSHIP: {
        TChampionshipRecord& c = GetCurrentChampionship();
        // Stages count from 0. With 10 stages the last is 9, and 9 + 1 >= 10 returns false with
        // the stage unchanged. The adventure below follows the same rule.
        if (c.Stage + 1 >= tracks(*this).GetChampionshipCount(Current().CurrentChampionship))
            return false;
        ++c.Stage;
        return true;
    }
    case GT_ADVENTURE: {
        TAdventureRecord& a = Current().Adventure;
        if (a.Stage + 1 >= tracks(*this).GetAdventureCount())
            return false;
        ++a.Stage;
        return true;
    }
    default:
        UnhandledCasePart(ClassName(), "NextStage");
    }
}

// Restarts only the championship of the class now chosen; those of the other classes go on. The
// club and difficulty return to their first values too, not just the stage and standings.
void TDatabaseModule::RestartChampionship()
{
    ResetChampionship(GetCurrentChampionship());
}

void TDatabaseModule::RestartAdventure()
{
    ResetAdventure(Current().Adventure);
}

void TDatabaseModule::ResetChampionship(TChampionshipRecord& c)
{
    // Set before the shuffle, which keeps the player's club out of the draw.
    c.Club = 0;
    c.Difficulty = 1;
    c.NewSeries = 1;
    c.Stage = 0;
    ShuffleChampionshipRivals(c);
    reset_standings(c.Standings);
}

void TDatabaseModule::ResetAdventure(TAdventureRecord& a)
{
    // As in the championship, the club has to be set before the rivals are drawn.
    a.Club = 0;
    a.CarType = 0;
    a.Difficulty = 1;
    a.NewSeries = 1;
    a.Stage = 0;
    ShuffleAdventureRivals(a);
    reset_standings(a.Standings);
    a.CarTypeOpen.fill(0);
}

void TDatabaseModule::ShuffleChampionshipRivals(TChampionshipRecord& c)
{
    shuffle_rivals(c);
}

void TDatabaseModule::ShuffleAdventureRivals(TAdventureRecord& a)
{
    shuffle_rivals(a);
}

// --- catalogue, rewards, prices -------------------------------------------------------

int TDatabaseModule::GetNrOfOpponents()
{
    // The default of 4 matches the four rivals a series holds.
    switch (GetCurrentRaceType()) {
    case QR_DUEL:
        return 1;
    case QR_TIMETRIAL:
    case QR_CHASE:
        return 0;
    default:
        return 4;
    }
}

bool TDatabaseModule::NoDownloadedCars() const
{
    return cars(*this).GetCarCount(CT_DOWNLOADED) == 0;
}

bool TDatabaseModule::NoDownloadedTracks() const
{
    return tracks(*this).GetQuickRaceCount(TC_DOWNLOADED) == 0;
}

// Places count from 0, so 0 is the winner with 30 points and 5000. Any position outside 0..2 earns
// nothing.
void TDatabaseModule::GetRaceReward(int position, int& points, int& money)
{
    switch (position) {
    case 0:
        points = 30, money = 5000;
        break;
    case 1:
        points = 25, money = 2500;
        break;
    case 2:
        points = 15, money = 1000;
        break;
    default:
        points = 0, money = 0;
        break;
    }
}

int TDatabaseModule::GetPrice(int kind)
{
    switch (kind) {
    case 0:
        return 1000;
    case 1:
        return 250;
    case 2: {
        // The price depends on the upgrade the car already has: at 1 it is 25000. From 3 on it is
        // 0, the same answer as for an unknown kind.
        switch (GetCurrentCarInfo().Upgrade) {
        case 0:
            return 15000;
        case 1:
            return 25000;
        case 2:
            return 35000;
        default:
            return 0;
        }
    }
    case 3:
        return 250;
    case 4:
        return 1000;
    default:
        return 0;
    }
}

// --- key bindings -------------------------------------------------------------------

namespace {

TControlSet& control_set(TPlayerRecord& p, int controlType)
{
    // The types number the sets in the order 0 keyboard, 1 gamepad, 2 joystick, 3 steering wheel,
    // and must be in range before one is used as an index.
    dsk::Assert(controlType >= 0 && controlType < kControlTypeCount, " Parameter 'aControlType'has an illegal value");
    return p.ControlSets[static_cast<std::size_t>(controlType)];
}

} // namespace

std::int32_t& TDatabaseModule::GetKeyBinding(int controlType, int action)
{
    // Only the action is checked here; control_set checks the control type.
    dsk::Assert(action >= 0 && action < kActionCount, " Parameter 'aAction'has an illegal value");
    return control_set(Current(), controlType).Bindings[static_cast<std::size_t>(action)];
}

std::int32_t& TDatabaseModule::GetForceFeedbackLevel(int controlType)
{
    return control_set(Current(), controlType).ForceFeedback;
}

std::int32_t& TDatabaseModule::GetSensitivity(int controlType)
{
    return control_set(Current(), controlType).Sensitivity;
}

void TDatabaseModule::DefaultBindings(int controlType, TControlSet& set)
{
    const bool pad = controlType == 1;
    // Types 2 and 3 steer with the stick but keep keyboard keys for the remaining actions: type 2
    // gets JS_UP for action 0 and KB_LEFTALT for action 4, where the gamepad gets JS_BUTTON1.
    const bool stick = controlType >= 1;
    // The position in this list is the action number that GetKeyBinding uses as its index. Putting
    // an entry in between would shift the actions after it, also against the bindings already
    // saved.
    set.Bindings = {stick ? JS_UP : KB_UP,
                    stick ? JS_DOWN : KB_DOWN,
                    stick ? JS_LEFT : KB_LEFT,
                    stick ? JS_RIGHT : KB_RIGHT,
                    pad ? JS_BUTTON1 : KB_LEFTALT,
                    pad ? JS_BUTTON2 : KB_LEFTCONTROL,
                    pad ? JS_BUTTON3 : KB_SPACE,
                    KB_ENTER,
                    KB_ESCAPE,
                    KB_1,
                    KB_2,
                    KB_3,
                    KB_4,
                    KB_5};
    set.ForceFeedback = 0;
    set.Sensitivity = 50;
}

void TDatabaseModule::ResetKeyBindings(int controlType)
{
    DefaultBindings(controlType, control_set(Current(), controlType));
}

void TDatabaseModule::ResetAllKeyBindings()
{
    // Each kind of control has its own set, so all are reset and not just the one the player has
    // chosen.
    for (int t = 0; t < kControlTypeCount; ++t)
        ResetKeyBindings(t);
}

} // namespace menu
