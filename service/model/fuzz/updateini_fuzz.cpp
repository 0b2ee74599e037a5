// Any bytes as a downloaded update INI: the sections a run reads (the products', the
// tool's and the first the bytes name) give offers or are skipped, never fail unsafely, and
// what they give stays within its bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "service/updateini.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const plat::ProfileText ini(bytes);
    std::string named;
    if (const std::size_t open = bytes.find('['); open != std::string_view::npos)
        named = std::string(bytes.substr(open + 1, bytes.find(']', open) - open - 1));
    for (const std::string& section : {std::string("Velorne Racer"), std::string("Quorvani Service"), named})
        for (std::string_view installed : {"1.0.0", "1.1.0.0"}) {
            const auto offers = svc::ReadUpdateSection(ini, section, installed);
            if (!offers)
                continue;
            std::int64_t total = 0;
            for (const svc::UpdateOffer& o : *offers) {
                if (o.sizeKB > svc::kLargestSize || o.sizeKB < -svc::kLargestSize || o.sha256.size() != 64 ||
                    (o.localFileName != "setup.exe" && o.localFileName != "demo.exe"))
                    __builtin_trap();
                total = svc::AddSizes(total, o.sizeKB);
            }
        }
    svc::ParseVersionGroups(bytes.substr(0, 64));
    svc::ParseReleaseDate(bytes.substr(0, 16));
    svc::ParseSizeField(bytes.substr(0, 64));
    return 0;
}
