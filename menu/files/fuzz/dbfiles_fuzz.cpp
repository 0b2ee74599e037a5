// Both readers (whole and cut short) and the range checks over any bytes; what decodes must encode to the same
// bytes. All in memory; the blocks and the written bytes' buffer are kept between runs (a
// decode that succeeds sets every field), so a run neither clears nor allocates them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "menu/dbfiles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> in(data, size);
    const menu::TDatabaseLimits limits{{3, 2, 1, 0}, {2, 2, 1, 0}, 5, 1, {4, 3, 2, 0}, 6};
    static menu::TDatabaseBlock db;
    static std::vector<std::uint8_t> out;
    if (menu::DecodeDatabaseFile(in, db)) {
        for (const auto& p : db.Players)
            (void)menu::CheckPlayer(p, limits);
        menu::EncodeDatabaseFile(db, out);
        if (std::memcmp(out.data(), data, out.size()) != 0)
            std::abort();
        (void)menu::CheckGlobals(db.Globals, limits);
    }
    // A file cut short: the parts of the records it holds.
    if (const std::size_t present = menu::DecodeDatabasePrefix(in, db)) {
        for (int slot = 0; slot < menu::kPlayerCount; ++slot)
            if (menu::PlayerHeadPresent(slot, present))
                (void)menu::FindPlayerCut(slot, present).Any();
        (void)menu::CheckGlobals(db.Globals, limits);
    }
    static menu::TScoresBlock hs;
    if (menu::DecodeScoresPrefix(in, hs))
        for (const auto& e : hs.Sport)
            (void)menu::CheckScoreEntry(e);
    if (menu::DecodeScoresFile(in, hs)) {
        menu::EncodeScoresFile(hs, out);
        if (std::memcmp(out.data(), data, out.size()) != 0)
            std::abort();
        for (const auto* t : {&hs.Adventure, &hs.ATV, &hs.Sport, &hs.Standard})
            (void)menu::CheckScoreTable(*t);
        for (const auto& g : hs.LapRecords)
            (void)menu::CheckRecordGroup(g);
    }
    return 0;
}
