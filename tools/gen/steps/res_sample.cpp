// A small sample resource image container in Game/, packed like every container of
// the product: SAMPLE.IMG, SAMPLE.IND and SAMPLE.CHK.
#include <cstdint>
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "respack/respack.hpp"

namespace {

// Copies the characters one for one, so the item holds no terminating zero and keeps the CRLF ends
// its caller put in.
std::vector<std::uint8_t> sample_item_bytes(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

} // namespace

RUZI_GEN_STEP(res_sample)
{
    std::vector<std::uint8_t> pattern(65536);
    // Each row of 256 bytes holds 0 to 255 once, in an order of its own: offset 1 gives 1, offset
    // 256 gives 1 and offset 257 gives 0, so bytes read from a wrong offset show up.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>((i / 256) ^ (i % 256));
    const std::vector<respack::Item> items = {
        {"readme.txt", sample_item_bytes(gen::crlf({"Sample resource container written by ruzi_gen.",
                                                    "Its items are made up to exercise the container."}))},
        {"empty.bin", {}},
        {"sample_twenty_ch.txt",
         sample_item_bytes("An item whose name fills all 20 characters of its index record.\r\n")},
        {"pattern.bin", pattern},
    };
    const respack::Container c = respack::pack(items);
    ctx.write_bytes("Game/SAMPLE.IMG", c.img);
    ctx.write_bytes("Game/SAMPLE.IND", c.ind);
    ctx.write_bytes("Game/SAMPLE.CHK", c.chk);
}
