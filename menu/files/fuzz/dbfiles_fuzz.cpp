// Both readers and the range checks over any bytes; what decodes must encode to the same
// bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "menu/dbfiles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> in(data, size);
    const menu::TDatabaseLimits limits{{3, 2, 1, 0}, {2, 2, 1, 0}, 5, 1};
    menu::TDatabaseBlock db;
    if (menu::DecodeDatabaseFile(in, db)) {
        for (const auto& p : db.Players)
            (void)menu::CheckPlayer(p, limits);
        const auto out = menu::EncodeDatabaseFile(db);
        if (std::memcmp(out.data(), data, out.size()) != 0)
            std::abort();
        (void)menu::CheckGlobals(db.Globals, limits);
    }
    menu::TScoresBlock hs;
    if (menu::DecodeScoresFile(in, hs)) {
        const auto out = menu::EncodeScoresFile(hs);
        if (std::memcmp(out.data(), data, out.size()) != 0)
            std::abort();
        for (const auto* t : {&hs.Adventure, &hs.ATV, &hs.Sport, &hs.Standard})
            (void)menu::CheckScoreTable(*t);
        for (const auto& g : hs.LapRecords)
            (void)menu::CheckRecordGroup(g);
    }
    return 0;
}
