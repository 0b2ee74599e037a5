/*
 * Tests the reading, writing and checking of two binary files, the player database and the high
 * scores, each a nine-byte header followed by a fixed-size block. Golden is the shared instrument:
 * the golden_ builders hand it a field and a file offset, it invents the value, stores it in the
 * field and remembers the bytes, and its check then compares an encoder's output with them.
 * Encoding, checking, decoding and encoding again proves both directions, since a round trip alone
 * would pass if writer and reader misplaced a field in the same way. The later tests cover refused
 * headers, cut files and the range checks, mostly through tables of cases that each spoil one
 * thing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "menu/dbfiles.hpp"

namespace {

using namespace menu;

// Gives every field a distinct value and records the bytes it must have at its file
// offset, so a writer that puts a field elsewhere, drops one or writes it big-endian
// shows up as a mismatch at a named offset.
class Golden {
public:
    // `size` is that of the whole file, header included, so offsets passed to the other methods
    // count from the file's first byte. The header goes through `put` as well, so a field laid
    // over it is reported as an overlap.
    explicit Golden(std::size_t size, std::string_view header) : m_expect(size, 0), m_covered(size, false)
    {
        for (std::size_t i = 0; i < header.size(); ++i)
            put(i, static_cast<std::uint8_t>(header[i]));
    }
    // Sets the field and expects its low byte first. With the counter at 1 the value is
    // 0x11020304, expected as 04 03 02 11; the four bytes differ, so a swapped byte order can't
    // pass.
    void i32(std::size_t at, std::int32_t& f)
    {
        // The arithmetic is unsigned so that it wraps for large counters instead of overflowing a
        // signed int.
        f = static_cast<std::int32_t>(0x01020304u * m_next++ + 0x10000000u);
        for (int b = 0; b < 4; ++b)
            put(at + static_cast<std::size_t>(b), static_cast<std::uint8_t>(static_cast<std::uint32_t>(f) >> (8 * b)));
    }
    void u8(std::size_t at, std::uint8_t& f)
    {
        // The result runs from 1 to 251 and is never 0, so a byte the writer leaves at zero is
        // noticed. Byte values repeat after 251 draws, unlike those of the wider fields.
        f = static_cast<std::uint8_t>(m_next++ % 251 + 1);
        put(at, f);
    }
    void f64(std::size_t at, double& f)
    {
        // 0.375 is exact in binary, so the value survives a round trip bit for bit and can be
        // compared with plain equality. The fraction also exposes a writer that goes through an
        // integer.
        f = 36000.0 + m_next++ + 0.375;
        std::uint64_t bits = 0;
        // The bits are copied out and split by shifts, so the expected order stays low byte first
        // whatever the byte order of the machine running the test.
        std::memcpy(&bits, &f, 8);
        for (int b = 0; b < 8; ++b)
            put(at + static_cast<std::size_t>(b), static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    template <std::size_t N>
    void bytes(std::size_t at, std::array<std::uint8_t, N>& a)
    {
        for (std::size_t i = 0; i < N; ++i)
            u8(at + i, a[i]);
    }
    // Takes nine bytes, the length and then eight characters. The length is an arbitrary byte,
    // often above 8, so encoder and decoder must carry it unchanged; judging it is left to the
    // range checks.
    void name(std::size_t at, TNameField& n)
    {
        u8(at, n.Length);
        bytes(at + 1, n.Bytes);
    }
    // Call it after the builder has described the whole file. It also tests the description
    // itself: an offset that no field claimed fails here even if the written byte happens to be
    // zero.
    void check(const std::vector<std::uint8_t>& written) const
    {
        // The sizes must match before the loop, which indexes `written` by the expected length.
        ASSERT_EQ(written.size(), m_expect.size());
        for (std::size_t i = 0; i < m_expect.size(); ++i) {
            ASSERT_TRUE(m_covered[i]) << "no field at file offset " << i;
            ASSERT_EQ(written[i], m_expect[i]) << "file offset " << i;
        }
    }

private:
    // A failed ASSERT returns from this function only, so the builder carries on and the test is
    // still marked as failed. The bounds check has to come first, because the next lines index
    // both vectors with `at`.
    void put(std::size_t at, std::uint8_t v)
    {
        ASSERT_LT(at, m_expect.size());
        ASSERT_FALSE(m_covered[at]) << "two fields at file offset " << at;
        m_expect[at] = v;
        m_covered[at] = true;
    }
    std::vector<std::uint8_t> m_expect;
    // Kept apart from `m_expect` because a zero there could be either an expected byte or one
    // nobody described.
    std::vector<bool> m_covered;
    // Shared by the number methods and raised once per value, so what a field gets depends on the
    // order of calls. Reordering calls in a builder changes the values but not the offsets being
    // tested.
    std::uint32_t m_next = 1;
};

// Eight standings of 56 bytes, 448 in total: four car states of 8 bytes make 32, and six integers
// make the other 24. Standing 2 starts at `at` + 112, for example.
void fill_standings(Golden& g, std::size_t at, std::array<TClubStanding, 8>& standings)
{
    for (std::size_t k = 0; k < 8; ++k) {
        const std::size_t s = at + 56 * k;
        TClubStanding& c = standings[k];
        for (std::size_t t = 0; t < 4; ++t) {
            g.i32(s + 8 * t, c.CarStates[t].Damage);
            g.i32(s + 8 * t + 4, c.CarStates[t].Upgrade);
        }
        g.i32(s + 32, c.Money);
        g.i32(s + 36, c.Points);
        g.i32(s + 40, c.Rank);
        g.i32(s + 44, c.TotalTime);
        g.i32(s + 48, c.Reserved48);
        g.i32(s + 52, c.Turbo);
    }
}

// Championship and adventure records share their first 472 bytes: 448 of standings, five rivals up
// to 468, then the club. They differ from 472 on, where one has its difficulty and the other its
// car type, so only this part is shared.
template <class R>
void fill_rivals(Golden& g, std::size_t at, R& r)
{
    for (std::size_t i = 0; i < 5; ++i)
        g.i32(at + 448 + 4 * i, r.Rivals[i]);
    g.i32(at + 468, r.Club);
}

// Returns the block whose values `g` now expects. The sizes add up to the file: 9 for the header,
// 5 records of 2832 and 18 settings of 4 bytes give 14241. A field added or resized here must keep
// that sum, or `check` reports a gap or an overlap.
TDatabaseBlock golden_database(Golden& g)
{
    TDatabaseBlock db;
    for (std::size_t p = 0; p < 5; ++p) {
        const std::size_t at = 9 + 2832 * p;
        TPlayerRecord& r = db.Players[p];
        g.u8(at + 0, r.Free);
        g.name(at + 1, r.Name);
        g.bytes(at + 10, r.Reserved10);
        g.f64(at + 16, r.CreationDate);
        g.u8(at + 24, r.Reserved24);
        g.u8(at + 25, r.Reserved25);
        g.bytes(at + 26, r.Reserved26);
        for (std::size_t c = 0; c < 4; ++c) {
            // The four championships fill 28 to 1996 of the record (28 + 4 * 492), which is where
            // the current championship follows.
            const std::size_t ca = at + 28 + 492 * c;
            TChampionshipRecord& ch = r.Championships[c];
            fill_standings(g, ca, ch.Standings);
            fill_rivals(g, ca, ch);
            g.i32(ca + 472, ch.Difficulty);
            g.u8(ca + 476, ch.NewSeries);
            g.bytes(ca + 477, ch.Reserved477);
            g.i32(ca + 480, ch.Track);
            g.i32(ca + 484, ch.Stage);
            g.i32(ca + 488, ch.Reserved488);
        }
        g.i32(at + 1996, r.CurrentChampionship);
        const std::size_t aa = at + 2000;
        TAdventureRecord& a = r.Adventure;
        fill_standings(g, aa, a.Standings);
        fill_rivals(g, aa, a);
        g.i32(aa + 472, a.CarType);
        g.i32(aa + 476, a.Difficulty);
        g.u8(aa + 480, a.NewSeries);
        g.bytes(aa + 481, a.Reserved481);
        g.i32(aa + 484, a.Track);
        g.i32(aa + 488, a.Stage);
        g.i32(aa + 492, a.Reserved492);
        g.bytes(aa + 496, a.CarTypeOpen);
        TQuickRaceSettings& q = r.QuickRace;
        // Listed in file order, since the position in this array alone decides the offset: entry
        // 9, the track, is expected at 2500 + 36 in the record. Entries swapped here would demand
        // a wrong layout.
        std::int32_t* quick[] = {&q.Club,     &q.CarType,    &q.CarIndex, &q.TrackIndex, &q.Opponent, &q.OpponentType,
                                 &q.RaceType, &q.Difficulty, &q.Region,   &q.Track,      &q.Damage,   &q.Upgrade};
        for (std::size_t i = 0; i < 12; ++i)
            g.i32(at + 2500 + 4 * i, *quick[i]);
        g.i32(at + 2548, r.ControlType);
        for (std::size_t s = 0; s < 4; ++s) {
            // Each control set is 64 bytes: 14 bindings make 56, then force feedback and
            // sensitivity. Four of them end at 2808.
            const std::size_t sa = at + 2552 + 64 * s;
            for (std::size_t b = 0; b < 14; ++b)
                g.i32(sa + 4 * b, r.ControlSets[s].Bindings[b]);
            g.i32(sa + 56, r.ControlSets[s].ForceFeedback);
            g.i32(sa + 60, r.ControlSets[s].Sensitivity);
        }
        g.i32(at + 2808, r.Reserved2808);
        g.u8(at + 2812, r.ShowControls);
        g.bytes(at + 2813, r.Reserved2813);
        g.i32(at + 2816, r.MusicVolume);
        g.i32(at + 2820, r.EffectsVolume);
        g.i32(at + 2824, r.PoliceVolume);
        g.i32(at + 2828, r.GameType);
    }
    TGlobalSettings& gs = db.Globals;
    // Also in file order. The numbers in the reserved names count from the start of the block, so
    // Reserved14192, entry 8, is expected at file offset 14169 + 32 = 14201, nine more for the
    // header.
    std::int32_t* globals[] = {&gs.CurrentPlayer, &gs.DisplayDevice, &gs.Resolution,    &gs.Gamma,
                               &gs.Mipmapping,    &gs.TextureDetail, &gs.Filtering,     &gs.AlphaBlending,
                               &gs.Reserved14192, &gs.WaitVBL,       &gs.SoundHardware, &gs.SoundSystem,
                               &gs.SoundQuality,  &gs.SoundOn,       &gs.NoParticles,   &gs.NoPedestrians,
                               &gs.FlowMode,      &gs.Reserved14228};
    for (std::size_t i = 0; i < 18; ++i)
        g.i32(14169 + 4 * i, *globals[i]);
    return db;
}

// Does for the score file what golden_database does for the players. Five tables of 200 bytes take
// 1000, two lists of four 408-byte groups take 3264, and with the header that makes 4273.
TScoresBlock golden_scores(Golden& g)
{
    TScoresBlock hs;
    // The tables' offsets count from the block's start; the 9 for the header is added when each
    // entry's offset is formed.
    const std::pair<std::size_t, TScoreTable*> tables[] = {
        {0, &hs.Adventure}, {200, &hs.ATV}, {400, &hs.Fifth}, {600, &hs.Sport}, {800, &hs.Standard}};
    for (const auto& [offset, table] : tables)
        for (std::size_t i = 0; i < 5; ++i) {
            const std::size_t at = 9 + offset + 40 * i;
            TGameScore& e = (*table)[i];
            g.name(at, e.Name);
            g.bytes(at + 9, e.Reserved9);
            g.i32(at + 12, e.Points);
            g.i32(at + 16, e.Place);
            g.i32(at + 20, e.Club);
            g.f64(at + 24, e.Date);
            g.i32(at + 32, e.Time);
            g.i32(at + 36, e.Reserved36);
        }
    const std::pair<std::size_t, std::array<TRecordGroup, 4>*> groups[] = {{1000, &hs.LapRecords},
                                                                           {2632, &hs.TrackRecords}};
    for (const auto& [offset, list] : groups)
        for (std::size_t r = 0; r < 4; ++r) {
            // A group is 8 bytes of count and filler followed by ten entries of 40, hence 408. The
            // second list starts at 1000 + 4 * 408 = 2632.
            const std::size_t ga = 9 + offset + 408 * r;
            TRecordGroup& grp = (*list)[r];
            g.u8(ga, grp.Count);
            g.bytes(ga + 1, grp.Reserved1);
            for (std::size_t i = 0; i < 10; ++i) {
                const std::size_t at = ga + 8 + 40 * i;
                TTrackRecord& e = grp.Entries[i];
                g.i32(at, e.Track);
                g.name(at + 4, e.Name);
                g.bytes(at + 13, e.Reserved13);
                g.i32(at + 16, e.CarType);
                g.i32(at + 20, e.Reserved20);
                g.f64(at + 24, e.Date);
                g.i32(at + 32, e.Time);
                g.i32(at + 36, e.Reserved36);
            }
        }
    return hs;
}

TEST(MenuFiles, DatabaseFieldsSitAtTheirOffsetsAndReadBackWhole)
{
    // The first character is the length byte 8, and `\x08` ends there because V is no hex digit.
    // The literal is nine characters long, the header's full size.
    Golden g(14241, "\x08VNDBv0.0");
    const TDatabaseBlock db = golden_database(g);
    // The golden bytes are compared before decoding, so an offset error is blamed on the writer
    // and not on the reader.
    const auto bytes = EncodeDatabaseFile(db);
    g.check(bytes);

    TDatabaseBlock back;
    ASSERT_TRUE(DecodeDatabaseFile(bytes, back));
    // Compares the whole block at once: the encoder has just been shown to place each field, so a
    // field the reader drops or misplaces changes these bytes. The lines below then look at single
    // fields directly.
    EXPECT_EQ(EncodeDatabaseFile(back), bytes);
    EXPECT_EQ(back.Players[3].QuickRace.Upgrade, db.Players[3].QuickRace.Upgrade);
    EXPECT_EQ(back.Players[4].Adventure.CarTypeOpen, db.Players[4].Adventure.CarTypeOpen);
    EXPECT_EQ(back.Players[1].Name.Bytes, db.Players[1].Name.Bytes);
    EXPECT_EQ(back.Players[2].CreationDate, db.Players[2].CreationDate);
    EXPECT_EQ(back.Globals.Reserved14228, db.Globals.Reserved14228);
}

TEST(MenuFiles, ScoreFieldsSitAtTheirOffsetsAndReadBackWhole)
{
    Golden g(4273, "\x08VNHSv0.3");
    const TScoresBlock hs = golden_scores(g);
    const auto bytes = EncodeScoresFile(hs);
    g.check(bytes);

    TScoresBlock back;
    ASSERT_TRUE(DecodeScoresFile(bytes, back));
    EXPECT_EQ(EncodeScoresFile(back), bytes);
    EXPECT_EQ(back.Fifth[4].Reserved36, hs.Fifth[4].Reserved36);
    EXPECT_EQ(back.TrackRecords[3].Entries[9].Date, hs.TrackRecords[3].Entries[9].Date);
}

TEST(MenuFiles, NameFieldKeepsEightBytesAndTheRestAsRead)
{
    TNameField n;
    n.Set("Alexandra"); // ten characters: cut to eight
    EXPECT_EQ(n.Length, 8);
    EXPECT_EQ(n.Get(), "Alexandr");
    n.Set("Jo\xebl"); // a code-page byte stays one byte
    EXPECT_EQ(n.Get(), "Jo\xebl");
    // The earlier name left an 'a' at this index, so the zero shows that Set clears what follows a
    // shorter name.
    EXPECT_EQ(n.Bytes[4], 0);
    n.Bytes[6] = 'x'; // past the length: kept, not part of the name
    EXPECT_EQ(n.Get(), "Jo\xebl");
    n.Length = 200; // a bad length never reads past the field
    EXPECT_EQ(n.Get().size(), 8u);
}

// Files that are not header and block: nothing is taken from them.
TEST(MenuFiles, ShortOrForeignFilesAreRefused)
{
    TDatabaseBlock db;
    // A value other than the default, so a decoder that copied data before refusing a file would
    // leave 77 in the block instead of 0. The 99 below does the same for the scores.
    db.Players[0].MusicVolume = 77;
    const auto good = EncodeDatabaseFile(db);
    TScoresBlock hs;
    hs.Sport[2].Points = 99;
    const auto goodScores = EncodeScoresFile(hs);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    auto cut = [](std::vector<std::uint8_t> v, std::size_t n) {
        v.resize(n);
        return v;
    };
    auto flip = [](std::vector<std::uint8_t> v, std::size_t at, std::uint8_t to) {
        v[at] = to;
        return v;
    };
    // Both pairs hold a `const char*`, as the literals decay when the pair's type is deduced; that
    // lets two names of different length share one list. `file` is therefore compared through
    // std::string, by content and not by pointer.
    for (const auto& [file, sample] : {std::pair{"VEL", good}, std::pair{"HS", goodScores}}) {
        // Header bytes are numbered from the length byte: 0 is the length, 1 to 4 the file's
        // letters, 5 to 8 the version. Changing 3 and 4 turns VNDB into VNHS or back while the
        // version stays, and changing 8 alters only the version's last digit.
        const std::vector<Case> cases = {
            {"empty", {}},
            {"header only part", cut(sample, 5)},
            {"header only", cut(sample, 9)},
            {"cut to 100", cut(sample, 100)},
            {"one byte short", cut(sample, sample.size() - 1)},
            {"length byte 7", flip(sample, 0, 7)},
            {"length byte 9", flip(sample, 0, 9)},
            {"lower-case header", flip(sample, 3, static_cast<std::uint8_t>(std::tolower(sample[3])))},
            {"last header byte", flip(sample, 8, '9')},
            {"other file's header",
             file == std::string("VEL") ? flip(flip(sample, 3, 'H'), 4, 'S') : flip(flip(sample, 3, 'D'), 4, 'B')},
        };
        for (const Case& c : cases) {
            // A refused file leaves the block as it was.
            TDatabaseBlock readDb;
            TScoresBlock readHs;
            // Only one of the two blocks is decoded into on each turn; the other keeps its
            // defaults, so both expectations below hold for either file.
            const bool taken =
                file == std::string("VEL") ? DecodeDatabaseFile(c.data, readDb) : DecodeScoresFile(c.data, readHs);
            EXPECT_FALSE(taken) << file << ": " << c.what;
            EXPECT_EQ(readDb.Players[0].MusicVolume, 0) << c.what;
            EXPECT_EQ(readHs.Sport[2].Points, 0) << c.what;
        }
        // Bytes after the block are not part of it; the block is still read.
        auto longer = sample;
        longer.push_back(0);
        TDatabaseBlock readDb;
        TScoresBlock readHs;
        EXPECT_TRUE(file == std::string("VEL") ? DecodeDatabaseFile(longer, readDb) : DecodeScoresFile(longer, readHs));
    }
}

// What a header says: this version, another version of the same file, or anything else.
TEST(MenuFiles, HeadersTellThisVersionAnotherVersionOrAnotherFile)
{
    const auto vel = EncodeDatabaseFile(TDatabaseBlock{});
    const auto hs = EncodeScoresFile(TScoresBlock{});
    auto with = [](std::vector<std::uint8_t> v, std::size_t at, char to) {
        v[at] = static_cast<std::uint8_t>(to);
        return v;
    };
    auto cut = [](std::vector<std::uint8_t> v, std::size_t n) {
        v.resize(n);
        return v;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        TFileKind vel, hs;
    };
    // The kind rests on the header alone: a player file cut to nine bytes is still Current here,
    // though DecodeDatabaseFile refuses it. A changed version digit gives OtherVersion, but only
    // when the length byte and letters match and the nine bytes are there; cut to seven, the file
    // is Foreign.
    const std::vector<Case> cases = {
        {"player file", vel, TFileKind::Current, TFileKind::Foreign},
        {"high-score file", hs, TFileKind::Foreign, TFileKind::Current},
        {"player file cut after the header", cut(vel, 9), TFileKind::Current, TFileKind::Foreign},
        {"player file of version 0.1", with(vel, 8, '1'), TFileKind::OtherVersion, TFileKind::Foreign},
        {"high scores of version 1.3", with(hs, 6, '1'), TFileKind::Foreign, TFileKind::OtherVersion},
        {"cut inside the version", cut(vel, 7), TFileKind::Foreign, TFileKind::Foreign},
        {"length byte 9", with(vel, 0, 9), TFileKind::Foreign, TFileKind::Foreign},
        {"lower-case name", with(vel, 2, 'n'), TFileKind::Foreign, TFileKind::Foreign},
        {"empty", {}, TFileKind::Foreign, TFileKind::Foreign},
    };
    for (const Case& c : cases) {
        // Each sample goes to both functions, so a file recognised by one must also be Foreign to
        // the other.
        EXPECT_EQ(DatabaseFileKind(c.data), c.vel) << c.what;
        EXPECT_EQ(ScoresFileKind(c.data), c.hs) << c.what;
    }
}

// A file cut short anywhere: the block's bytes it holds are read as a whole file's, the
// rest as zeros; another header reads nothing.
TEST(MenuFiles, CutFilesReadTheBytesTheyHold)
{
    Golden gv(14241, "\x08VNDBv0.0");
    const auto vel = EncodeDatabaseFile(golden_database(gv));
    Golden gh(4273, "\x08VNHSv0.3");
    const auto hs = EncodeScoresFile(golden_scores(gh));
    // The sizes sit on the edges: header alone, one block byte, one short of whole, whole, and one
    // too many. 5000 cuts inside a number: 4991 block bytes end in player 1's adventure, after
    // three of the four bytes of standing 2's TotalTime, and those three must still be read.
    for (const std::size_t size : {std::size_t{9}, std::size_t{10}, std::size_t{5000}, std::size_t{14240},
                                   std::size_t{14241}, std::size_t{14242}}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> data = vel;
        // Only size 14242 grows the data. The added 0xEE is not part of the block, so the count
        // returned must stay 14232.
        data.resize(size, 0xEE);
        TDatabaseBlock db;
        const std::size_t present = std::min<std::size_t>(size, 14241) - 9;
        ASSERT_EQ(DecodeDatabasePrefix(data, db), present);
        const auto back = EncodeDatabaseFile(db);
        EXPECT_TRUE(std::equal(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(9 + present), vel.begin()));
        EXPECT_TRUE(std::all_of(back.begin() + static_cast<std::ptrdiff_t>(9 + present), back.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
    // 3000 ends inside a date: of the 2991 block bytes, the last seven belong to the eight-byte
    // Date of entry 8 in the first track-record group.
    for (const std::size_t size : {std::size_t{9}, std::size_t{3000}, std::size_t{4272}}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> data(hs.begin(), hs.begin() + static_cast<std::ptrdiff_t>(size));
        TScoresBlock block;
        ASSERT_EQ(DecodeScoresPrefix(data, block), size - 9);
        const auto back = EncodeScoresFile(block);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
        EXPECT_TRUE(std::all_of(back.begin() + static_cast<std::ptrdiff_t>(size), back.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
    TDatabaseBlock untouched;
    untouched.Players[1].MusicVolume = 7;
    auto other = vel;
    other[8] = '1';
    // Zero bytes are also reported for a matching header with nothing after it, as size 9 shows
    // above, so the count alone doesn't tell the two apart. The volume of 7 shows that the block
    // was not written to.
    EXPECT_EQ(DecodeDatabasePrefix(other, untouched), 0u);
    EXPECT_EQ(DecodeDatabasePrefix(hs, untouched), 0u);
    EXPECT_EQ(untouched.Players[1].MusicVolume, 7);
}

// The parts of a player record a cut leaves whole: a cut just before a part's last byte
// costs that part and every part after it, a cut just after it none of them.
TEST(MenuFiles, ACutCostsThePartsItCutsAndThoseAfterThem)
{
    const auto flags = [](const TPlayerDamage& d) {
        // The braces make a list with one flag in it; parentheses would ask for a vector of that
        // size. The flags must follow the order of the parts in the record, because the expected
        // list is filled from the cut part to its end.
        std::vector<bool> f{d.Name};
        f.insert(f.end(), d.Championships.begin(), d.Championships.end());
        f.insert(f.end(), {d.CurrentChampionship, d.Adventure, d.QuickRace, d.ControlType});
        f.insert(f.end(), d.ControlSets.begin(), d.ControlSets.end());
        f.insert(f.end(), {d.Settings, d.GameType});
        return f;
    };
    // The end of each part in the record, in the order of `flags`.
    const std::size_t ends[] = {10, 520, 1012, 1504, 1996, 2000, 2500, 2548, 2552, 2616, 2680, 2744, 2808, 2828, 2832};
    for (const int slot : {0, 3, 4}) {
        const std::size_t at = static_cast<std::size_t>(slot) * kPlayerRecordSize;
        // The head is the free mark and the nine-byte name, so ten bytes of the record are the
        // least that count as present.
        EXPECT_FALSE(PlayerHeadPresent(slot, at + 9)) << slot;
        EXPECT_TRUE(PlayerHeadPresent(slot, at + 10)) << slot;
        EXPECT_FALSE(FindPlayerCut(slot, kDatabaseBlockSize).Any()) << slot;
        for (std::size_t part = 0; part < std::size(ends); ++part) {
            std::vector<bool> expected(std::size(ends), false);
            // For the last part this range is empty, so a cut right after it expects no damage.
            std::fill(expected.begin() + static_cast<std::ptrdiff_t>(part) + 1, expected.end(), true);
            EXPECT_EQ(flags(FindPlayerCut(slot, at + ends[part])), expected) << slot << " cut after part " << part;
            expected[part] = true;
            EXPECT_EQ(flags(FindPlayerCut(slot, at + ends[part] - 1)), expected) << slot << " cut in part " << part;
        }
    }
}

TEST(MenuFiles, ChecksFindEachFieldOutOfRange)
{
    TPlayerRecord base;
    base.QuickRace.Difficulty = 1;
    // The two first lists limit the car index per class and the track index per region, 22 is the
    // number of tracks, the later list holds each championship's stages and 7 the adventure's. The
    // unequal numbers expose a check that uses the wrong entry: stage 4 passes in championship 0,
    // which has 5, and fails in championship 1, which has 4.
    const TDatabaseLimits limits{{3, 2, 2, 0}, {4, 3, 3, 0}, 22, -1, {5, 4, 6, 0}, 7};
    // This also settles a special case: championship 3 has no stages, yet stage 0 passes there,
    // while stage 1 is refused below.
    ASSERT_TRUE(CheckPlayer(base, limits));

    // Each bad field costs exactly its part of the record: the parts' flags in one list.
    const auto flags = [](const TPlayerDamage& d) {
        std::vector<bool> f{d.Name, d.QuickRace, d.Adventure, d.CurrentChampionship, d.GameType, d.ControlType, d.Free};
        f.insert(f.end(), d.Championships.begin(), d.Championships.end());
        f.insert(f.end(), d.ControlSets.begin(), d.ControlSets.end());
        return f;
    };
    // These are positions in the list built by `flags`: seven single parts, then the championships
    // from 7 and the control sets from 11, 15 in all. Change the two together.
    enum : int { kName, kQuickRace, kAdventure, kCurrentChampionship, kGameType, kControlType, kFree };
    const auto champ = [](int t) { return 7 + t; };
    const auto controls = [](int t) { return 11 + t; };
    struct Case {
        const char* field;
        int part;
        void (*spoil)(TPlayerRecord&);
    };
    // Each case spoils one part of a good record. The extreme stages and tracks guard the
    // comparisons themselves: a check written as stage + 1 would overflow at 2147483647. The
    // lowest value is written as a subtraction because 2147483648 doesn't fit an int.
    const Case cases[] = {
        {"free mark 2", kFree, [](TPlayerRecord& p) { p.Free = 2; }},
        {"free mark 255", kFree, [](TPlayerRecord& p) { p.Free = 255; }},
        {"name length 9", kName, [](TPlayerRecord& p) { p.Name.Length = 9; }},
        {"current championship 4", kCurrentChampionship, [](TPlayerRecord& p) { p.CurrentChampionship = 4; }},
        {"current championship -1", kCurrentChampionship, [](TPlayerRecord& p) { p.CurrentChampionship = -1; }},
        {"championship club 8", champ(2), [](TPlayerRecord& p) { p.Championships[2].Club = 8; }},
        {"championship rival -1", champ(3), [](TPlayerRecord& p) { p.Championships[3].Rivals[3] = -1; }},
        {"championship difficulty 3", champ(0), [](TPlayerRecord& p) { p.Championships[0].Difficulty = 3; }},
        {"championship upgrade 4", champ(1),
         [](TPlayerRecord& p) { p.Championships[1].Standings[7].CarStates[3].Upgrade = 4; }},
        {"adventure club 8", kAdventure, [](TPlayerRecord& p) { p.Adventure.Club = 8; }},
        {"adventure rival 9", kAdventure, [](TPlayerRecord& p) { p.Adventure.Rivals[0] = 9; }},
        {"adventure car type 4", kAdventure, [](TPlayerRecord& p) { p.Adventure.CarType = 4; }},
        {"adventure difficulty -1", kAdventure, [](TPlayerRecord& p) { p.Adventure.Difficulty = -1; }},
        {"adventure upgrade -1", kAdventure,
         [](TPlayerRecord& p) { p.Adventure.Standings[0].CarStates[0].Upgrade = -1; }},
        {"championship stage past its stages", champ(1), [](TPlayerRecord& p) { p.Championships[1].Stage = 4; }},
        {"championship stage 2147483647", champ(0), [](TPlayerRecord& p) { p.Championships[0].Stage = 2147483647; }},
        {"championship stage -1", champ(2), [](TPlayerRecord& p) { p.Championships[2].Stage = -1; }},
        {"stage in a championship without stages", champ(3), [](TPlayerRecord& p) { p.Championships[3].Stage = 1; }},
        {"championship track past the catalogue", champ(0), [](TPlayerRecord& p) { p.Championships[0].Track = 22; }},
        {"championship track -1", champ(0), [](TPlayerRecord& p) { p.Championships[0].Track = -1; }},
        {"championship rank 8", champ(0), [](TPlayerRecord& p) { p.Championships[0].Standings[3].Rank = 8; }},
        {"adventure stage past its stages", kAdventure, [](TPlayerRecord& p) { p.Adventure.Stage = 7; }},
        {"adventure stage -2147483648", kAdventure, [](TPlayerRecord& p) { p.Adventure.Stage = -2147483647 - 1; }},
        {"adventure track 2147483647", kAdventure, [](TPlayerRecord& p) { p.Adventure.Track = 2147483647; }},
        {"adventure rank -1", kAdventure, [](TPlayerRecord& p) { p.Adventure.Standings[7].Rank = -1; }},
        {"game type 3", kGameType, [](TPlayerRecord& p) { p.GameType = 3; }},
        {"control type 4", kControlType, [](TPlayerRecord& p) { p.ControlType = 4; }},
        {"key binding 113", controls(2), [](TPlayerRecord& p) { p.ControlSets[2].Bindings[13] = 113; }},
        {"key binding -1", controls(0), [](TPlayerRecord& p) { p.ControlSets[0].Bindings[0] = -1; }},
        {"force feedback 4", controls(3), [](TPlayerRecord& p) { p.ControlSets[3].ForceFeedback = 4; }},
        {"quick-race club 8", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.Club = 8; }},
        {"quick-race car type 4", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.CarType = 4; }},
        {"quick-race car index past the class", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.CarIndex = 3; }},
        {"quick-race car index in a class without cars", kQuickRace,
         [](TPlayerRecord& p) {
             p.QuickRace.CarType = 3;
             // Class 3 has a limit of 0, so index 1 is refused here, while the same index passes
             // in class 2, whose limit is 2, in the edge record below.
             p.QuickRace.CarIndex = 1;
         }},
        {"quick-race track index past the region", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.TrackIndex = 4; }},
        {"quick-race track past the catalogue", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.Track = 22; }},
        {"quick-race track -1", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.Track = -1; }},
        {"quick-race opponent 8", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.Opponent = 8; }},
        {"quick-race opponent type 2", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.OpponentType = 2; }},
        {"quick-race race type 6", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.RaceType = 6; }},
        {"quick-race difficulty 3", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.Difficulty = 3; }},
        {"quick-race region 4", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.Region = 4; }},
        {"quick-race upgrade -1", kQuickRace, [](TPlayerRecord& p) { p.QuickRace.Upgrade = -1; }},
    };
    EXPECT_EQ(flags(FindPlayerDamage(base, limits)), std::vector<bool>(15, false));
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one fault from leaking into the next, and the exact
        // comparison below fails if a neighbouring part is flagged as well.
        TPlayerRecord p = base;
        c.spoil(p);
        EXPECT_FALSE(CheckPlayer(p, limits)) << c.field;
        std::vector<bool> expected(15, false);
        expected[static_cast<std::size_t>(c.part)] = true;
        EXPECT_EQ(flags(FindPlayerDamage(p, limits)), expected) << c.field;
    }
    // The last valid value of each range passes.
    TPlayerRecord edge = base;
    edge.Free = 1;
    edge.Name.Length = 8;
    edge.CurrentChampionship = 3;
    edge.GameType = 2;
    edge.ControlType = 3;
    edge.ControlSets[1].Bindings[5] = 112;
    edge.ControlSets[1].ForceFeedback = 3;
    // The indexes are the last ones for their class and region: car 1 of the 2 in class 2, track
    // index 2 of the 3 in region 2. The track, 21, is the last of 22.
    edge.QuickRace = {7, 2, 1, 2, 7, 1, 5, 2, 2, 21, 0, 3};
    // Sets stages 4, 3 and 5. Championship 3 is left out because it has no stages, and 0 - 1 would
    // give the refused stage -1.
    for (std::size_t t = 0; t < 3; ++t)
        edge.Championships[t].Stage = limits.ChampionshipStages[t] - 1;
    edge.Championships[2].Track = edge.Adventure.Track = 21;
    edge.Championships[1].Standings[0].Rank = edge.Adventure.Standings[0].Rank = 7;
    edge.Adventure.Stage = 6;
    EXPECT_TRUE(CheckPlayer(edge, limits));
}

TEST(MenuFiles, GlobalChecksResetOnlyTheBadSetting)
{
    struct Case {
        const char* field;
        // A pointer to the member lets one loop set and read back a different setting per case;
        // `g.*c.member` means g.*(c.member).
        std::int32_t TGlobalSettings::*member;
        std::int32_t bad, good;
    };
    const Case cases[] = {
        {"current player", &TGlobalSettings::CurrentPlayer, 5, 4},
        {"current player", &TGlobalSettings::CurrentPlayer, -1, 4},
        {"resolution", &TGlobalSettings::Resolution, 3, 2},
        {"flow mode", &TGlobalSettings::FlowMode, 3, 2},
        {"display device", &TGlobalSettings::DisplayDevice, -1, 1},
        {"display device", &TGlobalSettings::DisplayDevice, 2, 1},
    };
    // The 2 is the number of display devices, so device 1 passes and device 2 is refused.
    const TDatabaseLimits limits{{-1, -1, -1, -1}, {-1, -1, -1, -1}, -1, 2};
    for (const Case& c : cases) {
        TGlobalSettings g;
        g.Gamma = 1;
        g.SoundOn = 1;
        g.*c.member = c.good;
        EXPECT_TRUE(CheckGlobals(g, limits)) << c.field;
        // CheckGlobals both reports and repairs: it returns false and sets the bad setting to 0.
        // Gamma and SoundOn start at 1 so that a reset of the whole struct would show.
        g.*c.member = c.bad;
        EXPECT_FALSE(CheckGlobals(g, limits)) << c.field;
        EXPECT_EQ(g.*c.member, 0) << c.field;
        EXPECT_EQ(g.Gamma, 1) << c.field;
        EXPECT_EQ(g.SoundOn, 1) << c.field;
    }
}

TEST(MenuFiles, ScoreChecks)
{
    TScoreTable table{};
    EXPECT_TRUE(CheckScoreTable(table));
    table[4].Club = 7;
    table[3].Name.Length = 8;
    EXPECT_TRUE(CheckScoreTable(table));
    table[4].Club = 8;
    EXPECT_FALSE(CheckScoreTable(table));
    // Puts the club right again, so the next refusal can come only from the name length.
    table[4].Club = 0;
    table[0].Name.Length = 9;
    EXPECT_FALSE(CheckScoreTable(table));

    // A record group: every entry readable, and those it counts named and timed.
    TRecordGroup named{};
    named.Count = 9;
    for (TTrackRecord& e : named.Entries)
        e.Name.Set("Femke");
    // With a Count of 9 this entry, index 9, is not counted. It carries the highest valid car
    // type, since types are checked in uncounted entries too.
    named.Entries[9].CarType = 3;
    struct Case {
        const char* what;
        std::function<void(TRecordGroup&)> spoil;
        bool good;
    };
    // The Count covers indexes below it: nameless entry 2 passes with a Count of 2 and fails with
    // 3. Count 10 is refused although ten entries exist and are named, so 9 is the highest
    // accepted.
    const std::vector<Case> cases = {
        {"nine named entries", [](TRecordGroup&) {}, true},
        {"Count 10", [](TRecordGroup& g) { g.Count = 10; }, false},
        {"an entry past the Count nameless", [](TRecordGroup& g) { g.Count = 2, g.Entries[2].Name.Set(""); }, true},
        {"a counted entry nameless", [](TRecordGroup& g) { g.Count = 3, g.Entries[2].Name.Set(""); }, false},
        {"a counted entry's time negative", [](TRecordGroup& g) { g.Entries[4].Time = -1; }, false},
        {"an entry past the Count with car type 4", [](TRecordGroup& g) { g.Count = 1, g.Entries[2].CarType = 4; },
         false},
        {"a name of length 200", [](TRecordGroup& g) { g.Entries[0].Name.Length = 200; }, false},
    };
    for (const Case& c : cases) {
        TRecordGroup g = named;
        c.spoil(g);
        EXPECT_EQ(CheckRecordGroup(g), c.good) << c.what;
    }
}

} // namespace
