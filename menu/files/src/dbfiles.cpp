/*
 * Turns the player database and the high scores between structs in memory and their fixed-size
 * binary files, and tells which parts of a decoded record are out of range or cut off. The public
 * encode and decode functions pair a header and block size with a shared template, which runs the
 * `visit` overloads over a raw byte cursor. Decoding judges the header and the length alone, so
 * callers run the range checks afterwards, before they use a decoded field as an index. For a file
 * cut short, the count a prefix decode returns goes to PlayerHeadPresent and FindPlayerCut.
 */
#include "menu/dbfiles.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "plat/bytes.hpp"

namespace menu {
namespace {

// One description of each record serves both directions: `In` reads the fields in
// order, `Out` writes them, `Size` adds up their sizes. A block is read from (or written
// to) a window of exactly the block's size that the bounded reader takes (or the writer
// sizes) once; the layout's size was checked against the block's size (layout_fits), so
// every field lies inside the window and the fields need no checks of their own.
// A 32-bit value between the host's order and the files' little-endian order.
constexpr std::uint32_t little_endian(std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        return v;
    // Swapping the four bytes is its own inverse, so reading and writing share this function:
    // 0x11223344 becomes 0x44332211 and back again.
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The steps of `p` stay inside the window (see above), so the undefined-behaviour
// sanitizer's check of each step is left out: it cost more than the copy it guarded, and
// in a fuzz build its comparison also called the coverage hook once a field.
#define RUZI_FIELD_STEP __attribute__((no_sanitize("pointer-overflow")))

// A bare read cursor with no end pointer: it may only be made over a window of the full block
// size, after layout_fits has passed. The operators take non-const references, which allow no
// conversion, so a field of a type without an overload fails to compile instead of being read at
// the wrong width.
struct In {
    const std::uint8_t* p;
    RUZI_FIELD_STEP std::uint32_t u32()
    {
        std::uint32_t v;
        // memcpy because a field may start at an address not aligned for a 32-bit read: the block
        // itself begins nine bytes into the file.
        std::memcpy(&v, p, 4);
        p += 4;
        return little_endian(v);
    }
    void operator()(std::int32_t& v) { v = static_cast<std::int32_t>(u32()); }
    RUZI_FIELD_STEP void operator()(std::uint8_t& v) { v = *p++; }
    void operator()(double& v)
    {
        // The low word comes first in the file. The two reads are separate statements because the
        // operands of one expression could be evaluated in either order. For 1.0, lo is 0 and hi
        // is 0x3FF00000.
        const std::uint64_t lo = u32();
        const std::uint64_t hi = u32();
        v = std::bit_cast<double>(lo | (hi << 32));
    }
    template <std::size_t N>
    RUZI_FIELD_STEP void operator()(std::array<std::uint8_t, N>& a)
    {
        std::memcpy(a.data(), p, N);
        p += N;
    }
};

// The mirror of In: for each field type it must move the cursor by the same number of bytes, or a
// written file would not read back. Its parameters are non-const only so that the same visitors
// fit both.
struct Out {
    std::uint8_t* p;
    RUZI_FIELD_STEP void u32(std::uint32_t v)
    {
        v = little_endian(v);
        std::memcpy(p, &v, 4);
        p += 4;
    }
    void operator()(std::int32_t& v) { u32(static_cast<std::uint32_t>(v)); }
    RUZI_FIELD_STEP void operator()(std::uint8_t& v) { *p++ = v; }
    void operator()(double& v)
    {
        // The bit pattern is split, not the numeric value, so no rounding takes place on the way
        // to the file.
        const auto u = std::bit_cast<std::uint64_t>(v);
        u32(static_cast<std::uint32_t>(u));
        u32(static_cast<std::uint32_t>(u >> 32));
    }
    template <std::size_t N>
    RUZI_FIELD_STEP void operator()(std::array<std::uint8_t, N>& a)
    {
        std::memcpy(p, a.data(), N);
        p += N;
    }
};

// Counts bytes as the file holds them, without looking at the values. Padding inside the structs
// does not count, which sizeof would include.
struct Size {
    std::size_t n = 0;
    void operator()(std::int32_t&) { n += 4; }
    void operator()(std::uint8_t&) { n += 1; }
    void operator()(double&) { n += 8; }
    template <std::size_t N>
    void operator()(std::array<std::uint8_t, N>&)
    {
        n += N;
    }
};

// The order of the calls in the visitors is the file format. layout_fits compares only the total,
// so swapping two fields of the same width would go unnoticed there and still misread existing
// files.
template <class S>
void visit(S& s, TNameField& n)
{
    s(n.Length);
    s(n.Bytes);
}

// 56 bytes: four cars of 8 bytes, then six 32-bit values.
template <class S>
void visit(S& s, TClubStanding& c)
{
    for (auto& st : c.CarStates) {
        s(st.Damage);
        s(st.Upgrade);
    }
    s(c.Money);
    s(c.Points);
    s(c.Rank);
    s(c.TotalTime);
    s(c.Reserved48);
    s(c.Turbo);
}

// The 472 bytes that championship and adventure records share: eight standings (448), five rivals
// (20) and the club (4). The two layouts part after this, as the adventure has its car type before
// the difficulty.
template <class S, class R>
void visit_series_head(S& s, R& r)
{
    for (auto& st : r.Standings)
        visit(s, st);
    for (auto& v : r.Rivals)
        s(v);
    s(r.Club);
}

// 492 bytes in all, the value kChampionshipSize repeats further down.
template <class S>
void visit(S& s, TChampionshipRecord& c)
{
    visit_series_head(s, c);
    s(c.Difficulty);
    s(c.NewSeries);
    s(c.Reserved477);
    s(c.Track);
    s(c.Stage);
    s(c.Reserved488);
}

template <class S>
void visit(S& s, TAdventureRecord& a)
{
    visit_series_head(s, a);
    s(a.CarType);
    s(a.Difficulty);
    s(a.NewSeries);
    s(a.Reserved481);
    s(a.Track);
    s(a.Stage);
    s(a.Reserved492);
    s(a.CarTypeOpen);
}

template <class S>
void visit(S& s, TQuickRaceSettings& q)
{
    // The list gives the file order, twelve values in 48 bytes; a new field must be added here as
    // well as to the struct.
    for (std::int32_t* v : {&q.Club, &q.CarType, &q.CarIndex, &q.TrackIndex, &q.Opponent, &q.OpponentType, &q.RaceType,
                            &q.Difficulty, &q.Region, &q.Track, &q.Damage, &q.Upgrade})
        s(*v);
}

// A field added, removed or resized here moves what follows it, so the part offsets used by
// FindPlayerCut must change along with it.
template <class S>
void visit(S& s, TPlayerRecord& p)
{
    s(p.Free);
    visit(s, p.Name);
    s(p.Reserved10);
    s(p.CreationDate);
    s(p.Reserved24);
    s(p.Reserved25);
    s(p.Reserved26);
    for (auto& c : p.Championships)
        visit(s, c);
    s(p.CurrentChampionship);
    visit(s, p.Adventure);
    visit(s, p.QuickRace);
    s(p.ControlType);
    for (auto& cs : p.ControlSets) {
        for (auto& b : cs.Bindings)
            s(b);
        s(cs.ForceFeedback);
        s(cs.Sensitivity);
    }
    s(p.Reserved2808);
    s(p.ShowControls);
    s(p.Reserved2813);
    s(p.MusicVolume);
    s(p.EffectsVolume);
    s(p.PoliceVolume);
    s(p.GameType);
}

template <class S>
void visit(S& s, TGlobalSettings& g)
{
    for (std::int32_t* v :
         {&g.CurrentPlayer, &g.DisplayDevice, &g.Resolution, &g.Gamma, &g.Mipmapping, &g.TextureDetail, &g.Filtering,
          &g.AlphaBlending, &g.Reserved14192, &g.WaitVBL, &g.SoundHardware, &g.SoundSystem, &g.SoundQuality, &g.SoundOn,
          &g.NoParticles, &g.NoPedestrians, &g.FlowMode, &g.Reserved14228})
        s(*v);
}

template <class S>
void visit(S& s, TDatabaseBlock& b)
{
    for (auto& p : b.Players)
        visit(s, p);
    visit(s, b.Globals);
}

template <class S>
void visit(S& s, TGameScore& g)
{
    visit(s, g.Name);
    s(g.Reserved9);
    s(g.Points);
    s(g.Place);
    s(g.Club);
    s(g.Date);
    s(g.Time);
    s(g.Reserved36);
}

template <class S>
void visit(S& s, TTrackRecord& t)
{
    s(t.Track);
    visit(s, t.Name);
    s(t.Reserved13);
    s(t.CarType);
    s(t.Reserved20);
    s(t.Date);
    s(t.Time);
    s(t.Reserved36);
}

template <class S>
void visit(S& s, TScoresBlock& b)
{
    // The tables are separate members, so their order in the file comes from this list, with the
    // unused table in third place. The lap groups must likewise stay ahead of the race groups.
    for (TScoreTable* t : {&b.Adventure, &b.ATV, &b.Fifth, &b.Sport, &b.Standard})
        for (auto& e : *t)
            visit(s, e);
    for (auto* groups : {&b.LapRecords, &b.TrackRecords})
        for (auto& g : *groups) {
            s(g.Count);
            s(g.Reserved1);
            for (auto& e : g.Entries)
                visit(s, e);
        }
}

// True when the record layout takes exactly blockSize bytes (worked out once per block
// type): only then may the fields be read and written inside a window of that size.
template <class Block>
bool layout_fits(std::size_t blockSize)
{
    static const std::size_t size = [] {
        // The block is made on the heap because a database block takes over 14 KB, much to put on
        // the stack for a count.
        const auto block = std::make_unique<Block>();
        Size s;
        visit(s, *block);
        return s.n;
    }();
    return size == blockSize;
}

// Into `bytes`, whose room is used again.
template <class Block>
void encode(std::string_view header, std::size_t blockSize, const Block& block, std::vector<std::uint8_t>& bytes)
{
    if (!layout_fits<Block>(blockSize))
        std::abort(); // the record layout and the block size disagree: a build fault
    // Old contents need no clearing: the header and the fields together overwrite exactly this
    // many bytes. A buffer that already has the room is not allocated again.
    bytes.resize(kHeaderSize + blockSize);
    std::memcpy(bytes.data(), header.data(), kHeaderSize);
    Out out{bytes.data() + kHeaderSize};
    // The visitors take the fields by reference for both directions; writing only reads
    // them.
    visit(out, const_cast<Block&>(block));
}

template <class Block>
bool decode(std::string_view header, std::size_t blockSize, std::span<const std::uint8_t> data, Block& block)
{
    plat::ByteReader r(data);
    const auto head = r.take(kHeaderSize);
    const auto body = r.take(blockSize);
    // ok() is asked once for both takes and comes first, so memcmp does not run on a header that
    // was not there. These tests all precede the first write to `block`, which is what leaves it
    // untouched on failure. Bytes after the block are ignored.
    if (!r.ok() || std::memcmp(head.data(), header.data(), kHeaderSize) != 0 || !layout_fits<Block>(blockSize))
        return false;
    In in{body.data()};
    visit(in, block);
    return true;
}

TFileKind file_kind(std::string_view header, std::span<const std::uint8_t> data)
{
    plat::ByteReader r(data);
    const auto head = r.take(kHeaderSize);
    // Five bytes are the length byte and the four-letter name; the remaining four hold the
    // version, which alone separates Current from OtherVersion.
    if (!r.ok() || std::memcmp(head.data(), header.data(), 5) != 0)
        return TFileKind::Foreign;
    return std::memcmp(head.data(), header.data(), kHeaderSize) == 0 ? TFileKind::Current : TFileKind::OtherVersion;
}

template <class Block>
std::size_t decode_prefix(std::string_view header, std::size_t blockSize, std::span<const std::uint8_t> data,
                          Block& block)
{
    if (file_kind(header, data) != TFileKind::Current || !layout_fits<Block>(blockSize))
        return 0;
    plat::ByteReader r(data);
    r.skip(kHeaderSize);
    // The smaller of the two sizes: a cut file gives what it has, and a longer one has its extra
    // bytes left out. A file of just the header gives an empty body, so the result is 0 although
    // the block has been filled with zeros.
    const auto body = r.take(std::min(r.remaining(), blockSize));
    // The fields are read from a whole block's window: the bytes the file holds, zeros
    // after them.
    std::vector<std::uint8_t> window(blockSize, 0);
    // A field that straddles the cut gets its first bytes from the file and zeros for the rest.
    // With 5000 block bytes present, bytes 5000 to 14231 of the window stay zero.
    std::copy(body.begin(), body.end(), window.begin());
    In in{window.data()};
    visit(in, block);
    return body.size();
}

// Both ends are included.
bool in_range(std::int32_t v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// Below the catalogue's count; 0 (a new player's value) always passes, so an empty
// list does not reject a reset record.
bool in_catalogue(std::int32_t v, int count)
{
    // With a count of 5, 4 passes and 5 fails; with a count of 0, only 0 passes. A negative count
    // lets negative values through too, so the callers test the sign themselves.
    return v == 0 || count < 0 || (v > 0 && v < count);
}

// The highest allowed values, not counts, since in_range includes its upper end.
constexpr int kClubMax = 7, kCarTypeMax = 3, kDifficultyMax = 2, kUpgradeMax = 3, kInputCommandMax = 112;

// Looks at the rank and the car upgrades only; money, points, times and damage may hold any value.
bool check_standings(const std::array<TClubStanding, 8>& standings)
{
    return std::all_of(standings.begin(), standings.end(), [](const TClubStanding& s) {
        return in_range(s.Rank, 0, kClubMax) &&
               std::all_of(s.CarStates.begin(), s.CarStates.end(),
                           [](const TCarState& c) { return in_range(c.Upgrade, 0, kUpgradeMax); });
    });
}

// A series record: its clubs, difficulty, upgrades and places, its stage below the
// series' stage count and its track below the track count.
template <class R>
bool check_series(const R& r, int stages, int tracks)
{
    // The first four rivals are compared with the club range; the fifth is not looked at. The sign
    // tests before in_catalogue still hold when the stage or track count is -1.
    return check_standings(r.Standings) && in_range(r.Club, 0, kClubMax) && in_range(r.Difficulty, 0, kDifficultyMax) &&
           std::all_of(r.Rivals.begin(), r.Rivals.begin() + 4,
                       [](std::int32_t c) { return in_range(c, 0, kClubMax); }) &&
           r.Stage >= 0 && in_catalogue(r.Stage, stages) && r.Track >= 0 && in_catalogue(r.Track, tracks);
}

} // namespace

std::string TNameField::Get() const
{
    // Length comes straight from the file and can be as high as 255, so it is capped at the
    // field's size to keep the read inside Bytes.
    return std::string(reinterpret_cast<const char*>(Bytes.data()), std::min<std::size_t>(Length, Bytes.size()));
}

// Longer text is cut without notice: ten characters store the first eight and Length 8. The text
// must not be a view of this field's own bytes, which are cleared before the copy.
void TNameField::Set(std::string_view text)
{
    Bytes.fill(0);
    Length = static_cast<std::uint8_t>(std::min(text.size(), Bytes.size()));
    std::memcpy(Bytes.data(), text.data(), Length);
}

// Writes whatever the block holds, without range checks.
void EncodeDatabaseFile(const TDatabaseBlock& block, std::vector<std::uint8_t>& bytes)
{
    encode(kDatabaseHeader, kDatabaseBlockSize, block, bytes);
}

void EncodeScoresFile(const TScoresBlock& block, std::vector<std::uint8_t>& bytes)
{
    encode(kScoresHeader, kScoresBlockSize, block, bytes);
}

// Allocates a new buffer for each call; the overload that takes a vector suits repeated writes.
std::vector<std::uint8_t> EncodeDatabaseFile(const TDatabaseBlock& block)
{
    std::vector<std::uint8_t> bytes;
    EncodeDatabaseFile(block, bytes);
    return bytes;
}

std::vector<std::uint8_t> EncodeScoresFile(const TScoresBlock& block)
{
    std::vector<std::uint8_t> bytes;
    EncodeScoresFile(block, bytes);
    return bytes;
}

// True speaks for the format only: the fields may still be out of range until CheckPlayer or
// FindPlayerDamage and CheckGlobals have run.
bool DecodeDatabaseFile(std::span<const std::uint8_t> data, TDatabaseBlock& block)
{
    return decode(kDatabaseHeader, kDatabaseBlockSize, data, block);
}

bool DecodeScoresFile(std::span<const std::uint8_t> data, TScoresBlock& block)
{
    return decode(kScoresHeader, kScoresBlockSize, data, block);
}

TFileKind DatabaseFileKind(std::span<const std::uint8_t> data)
{
    return file_kind(kDatabaseHeader, data);
}

TFileKind ScoresFileKind(std::span<const std::uint8_t> data)
{
    return file_kind(kScoresHeader, data);
}

// The returned count is in block bytes, without the header, which is the measure PlayerHeadPresent
// and FindPlayerCut expect.
std::size_t DecodeDatabasePrefix(std::span<const std::uint8_t> data, TDatabaseBlock& block)
{
    return decode_prefix(kDatabaseHeader, kDatabaseBlockSize, data, block);
}

std::size_t DecodeScoresPrefix(std::span<const std::uint8_t> data, TScoresBlock& block)
{
    return decode_prefix(kScoresHeader, kScoresBlockSize, data, block);
}

bool TPlayerDamage::Any() const
{
    const auto any = [](const auto& flags) { return std::find(flags.begin(), flags.end(), true) != flags.end(); };
    return Free || Name || QuickRace || any(Championships) || Adventure || CurrentChampionship || GameType ||
           ControlType || any(ControlSets) || Settings;
}

// Flags are only ever added, so the results of FindPlayerDamage and FindPlayerCut can be merged in
// either order.
TPlayerDamage& TPlayerDamage::operator|=(const TPlayerDamage& o)
{
    Free |= o.Free;
    Name |= o.Name;
    QuickRace |= o.QuickRace;
    for (std::size_t t = 0; t < Championships.size(); ++t)
        Championships[t] = Championships[t] || o.Championships[t];
    Adventure |= o.Adventure;
    CurrentChampionship |= o.CurrentChampionship;
    GameType |= o.GameType;
    ControlType |= o.ControlType;
    for (std::size_t t = 0; t < ControlSets.size(); ++t)
        ControlSets[t] = ControlSets[t] || o.ControlSets[t];
    Settings |= o.Settings;
    return *this;
}

namespace {

// The parts' places in a player record.
constexpr std::size_t kHeadEnd = 10, kChampionshipsAt = 28, kChampionshipSize = 492, kAdventureAt = 2000,
                      kQuickRaceAt = 2500, kControlTypeAt = 2548, kControlSetsAt = 2552, kControlSetSize = 64,
                      kSettingsAt = 2808, kGameTypeAt = 2828;

} // namespace

bool PlayerHeadPresent(int slot, std::size_t present)
{
    // Slot 1 starts at 2832, so its head is there from 2842 present bytes on.
    return static_cast<std::size_t>(slot) * kPlayerRecordSize + kHeadEnd <= present;
}

// With slot 1 and 5000 bytes present, the fourth championship ends at 2832 + 1996 = 4828 and is
// whole, while the adventure ends at 5332 and is cut, as are the parts after it. Free is left
// false, because a lost head shows in Name.
TPlayerDamage FindPlayerCut(int slot, std::size_t present)
{
    const std::size_t at = static_cast<std::size_t>(slot) * kPlayerRecordSize;
    // A part is cut when its end lies past the bytes present.
    const auto cut = [&](std::size_t end) { return at + end > present; };
    TPlayerDamage d;
    d.Name = cut(kHeadEnd);
    for (std::size_t t = 0; t < d.Championships.size(); ++t)
        d.Championships[t] = cut(kChampionshipsAt + kChampionshipSize * (t + 1));
    // A part's end is given as the start of the next one, so this tests the four bytes just before
    // the adventure.
    d.CurrentChampionship = cut(kAdventureAt);
    d.Adventure = cut(kQuickRaceAt);
    d.QuickRace = cut(kControlTypeAt);
    d.ControlType = cut(kControlSetsAt);
    for (std::size_t t = 0; t < d.ControlSets.size(); ++t)
        d.ControlSets[t] = cut(kControlSetsAt + kControlSetSize * (t + 1));
    d.Settings = cut(kGameTypeAt);
    d.GameType = cut(kPlayerRecordSize);
    return d;
}

TPlayerDamage FindPlayerDamage(const TPlayerRecord& p, const TDatabaseLimits& limits)
{
    TPlayerDamage d;
    const TQuickRaceSettings& q = p.QuickRace;
    // The order matters: CarType and Region are proven to be 0 to 3 before they index the limit
    // arrays, and && stops at the first failure. A CarType of 4 therefore never reaches CarCount.
    // The ranges up to 0x7fffffff just reject negative values, which in_catalogue lets pass for a
    // count of -1.
    d.QuickRace =
        !(in_range(q.Club, 0, kClubMax) && in_range(q.CarType, 0, kCarTypeMax) && in_range(q.Opponent, 0, kClubMax) &&
          in_range(q.OpponentType, 0, 1) && in_range(q.RaceType, 0, 5) && in_range(q.Difficulty, 0, kDifficultyMax) &&
          in_range(q.Region, 0, 3) && in_range(q.Upgrade, 0, kUpgradeMax) && in_range(q.Track, 0, 0x7fffffff) &&
          in_catalogue(q.Track, limits.TrackCount) && in_range(q.CarIndex, 0, 0x7fffffff) &&
          in_catalogue(q.CarIndex, limits.CarCount[static_cast<std::size_t>(q.CarType)]) &&
          in_range(q.TrackIndex, 0, 0x7fffffff) &&
          in_catalogue(q.TrackIndex, limits.QuickRaceCount[static_cast<std::size_t>(q.Region)]));
    // From here each part is judged on its own, with no early return, so one bad part does not
    // hide another. Settings stays false, as no volume has a range to break.
    d.Free = p.Free > 1;
    d.Name = p.Name.Length > 8;
    d.CurrentChampionship = !in_range(p.CurrentChampionship, 0, kCarTypeMax);
    d.GameType = !in_range(p.GameType, 0, 2);
    d.ControlType = !in_range(p.ControlType, 0, kControlTypeCount - 1);
    for (std::size_t t = 0; t < p.Championships.size(); ++t)
        d.Championships[t] = !check_series(p.Championships[t], limits.ChampionshipStages[t], limits.TrackCount);
    d.Adventure = !check_series(p.Adventure, limits.AdventureStages, limits.TrackCount) ||
                  !in_range(p.Adventure.CarType, 0, kCarTypeMax);
    for (std::size_t t = 0; t < p.ControlSets.size(); ++t) {
        const TControlSet& cs = p.ControlSets[t];
        d.ControlSets[t] = !in_range(cs.ForceFeedback, 0, 3) ||
                           !std::all_of(cs.Bindings.begin(), cs.Bindings.end(),
                                        [](std::int32_t b) { return in_range(b, 0, kInputCommandMax); });
    }
    return d;
}

bool CheckPlayer(const TPlayerRecord& p, const TDatabaseLimits& limits)
{
    return !FindPlayerDamage(p, limits).Any();
}

bool CheckGlobals(TGlobalSettings& g, const TDatabaseLimits& limits)
{
    bool ok = true;
    // Zero passes each of the four tests below, so a second call on the same settings returns
    // true.
    auto fix = [&ok](std::int32_t& v, bool good) {
        if (!good) {
            v = 0;
            ok = false;
        }
    };
    fix(g.CurrentPlayer, in_range(g.CurrentPlayer, 0, kPlayerCount - 1));
    // The sign is tested apart because a device count of -1 would let a negative index pass.
    fix(g.DisplayDevice, g.DisplayDevice >= 0 && in_catalogue(g.DisplayDevice, limits.DisplayDeviceCount));
    fix(g.Resolution, in_range(g.Resolution, 0, 2));
    fix(g.FlowMode, in_range(g.FlowMode, 0, 2));
    return ok;
}

// A zeroed entry passes, so an empty place in a table is valid.
bool CheckScoreEntry(const TGameScore& s)
{
    return s.Name.Length <= 8 && in_range(s.Club, 0, kClubMax);
}

bool CheckScoreTable(const TScoreTable& table)
{
    return std::all_of(table.begin(), table.end(), CheckScoreEntry);
}

bool CheckRecordGroup(const TRecordGroup& group)
{
    // Nine is the highest count accepted, although the group stores ten entries; the loop below
    // still checks all ten.
    if (group.Count > 9)
        return false;
    // Every entry a readable one; those the group counts hold a name and a time as well.
    for (std::size_t i = 0; i < group.Entries.size(); ++i) {
        const TTrackRecord& t = group.Entries[i];
        // With a Count of 3, an empty name fails the group at entry 2 but is accepted at entry 3.
        // The name length and car type must be in range in both.
        if (t.Name.Length > 8 || !in_range(t.CarType, 0, kCarTypeMax) ||
            (i < group.Count && (t.Name.Length == 0 || t.Time < 0)))
            return false;
    }
    return true;
}

} // namespace menu
