// Any bytes through the object-file reader: read, resolve, dump and write. It must never
// read outside the data, and a file it accepts must write back to bytes that read again
// and write the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "script/errors.hpp"
#include "script/unit.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> written;
    try {
        const auto unit = qs::RuntimeUnit::ReadOnly({data, size});
        std::string dump;
        unit->Dump(dump);
        written = unit->WriteFile();
    } catch (const qs::CQSRuntimeError&) {
        return 0;
    } catch (const std::out_of_range&) {
        return 0;
    }
    try {
        const auto again = qs::RuntimeUnit::ReadOnly(written);
        if (again->WriteFile() != written)
            std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
