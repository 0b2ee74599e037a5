// The menu's wave reader over any bytes from memory: a wave is read whole or refused with
// its text; what is read is what the stream held, and its format and play time are read
// from it without leaving it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "desktop/quorobj.hpp"
#include "menu/quorwave.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    menu::TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    menu::TQuorWave wave;
    try {
        wave.LoadFromStream(stream);
    } catch (const dsk::Exception&) {
        if (!wave.Empty())
            std::abort();
        return 0;
    }
    if (wave.Data().size() != 44u + wave.DataLength() || wave.Data().size() > size ||
        !std::equal(wave.Data().begin(), wave.Data().end(), data))
        std::abort();
    (void)wave.Format();
    (void)wave.DurationMs();
    menu::TMemoryStream out;
    wave.SaveToStream(out);
    if (out.Bytes() != wave.Data())
        std::abort();
    return 0;
}
