// Any bytes as RTF: the reader gives a document or an error; a document is written and
// read again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "desktop/rtfdoc.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto result = dsk::rtf::Read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const auto* doc = std::get_if<dsk::rtf::Document>(&result)) {
        const auto again = dsk::rtf::Read(dsk::rtf::Write(*doc));
        if (!std::holds_alternative<dsk::rtf::Document>(again))
            __builtin_trap(); // what the writer writes always reads back
    }
    return 0;
}
