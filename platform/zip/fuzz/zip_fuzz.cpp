// The archive reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plat/zip.hpp"

// Ignores the result, since arbitrary bytes may rightly be refused; a crash or sanitizer report is
// what counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<plat::zip::Entry> entries;
    plat::zip::read_archive(std::string(reinterpret_cast<const char*>(data), size), entries);
    return 0;
}
