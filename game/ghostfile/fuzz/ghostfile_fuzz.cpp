// Fuzzes the ghost file reader: whatever the bytes, it stays inside them, reads the
// record count the size allows, and what it read writes back as the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ghostfile/ghost_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ghostfile::GhostFile f = ghostfile::read_ghost_file({data, size});
    if (f.header_ok != (size >= ghostfile::kHeaderSize))
        __builtin_trap();
    if (!f.header_ok)
        return 0;
    if (f.records.size() != (size - ghostfile::kHeaderSize) / ghostfile::kRecordSize)
        __builtin_trap();
    const auto again = ghostfile::write_ghost_file(f.header, f.records);
    if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0)
        __builtin_trap();
    return 0;
}
