// Fuzzes the path file reader: whatever the bytes, it stays inside them, keeps to its
// limits, and a file it reads whole writes back as the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pathfile/path_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pathfile::PathFile f = pathfile::read_path_file({data, size});
    if (f.paths.size() > static_cast<std::size_t>(pathfile::kMaxPaths))
        __builtin_trap();
    for (const pathfile::Path& p : f.paths)
        if (p.points.size() > static_cast<std::size_t>(pathfile::kMaxPoints))
            __builtin_trap();
    if (f.result == pathfile::Result::Ok) {
        const auto again = pathfile::write_path_file(f.paths);
        // A negative count reads as no paths; otherwise the written file is a prefix of
        // the input (bytes after the last path are not part of the file).
        if (again.size() > size || (!f.paths.empty() && std::memcmp(again.data(), data, again.size()) != 0))
            __builtin_trap();
    }
    return 0;
}
