#pragma once
// A file copied whole, written as write_file_atomic writes.
#include <string_view>

namespace plat {

// Copies the file `from` (through the file access in force, of any size, a piece at a
// time) to `to` through the path resolver, replacing it atomically as write_file_atomic
// does: false when `from` cannot be read whole or `to` cannot be written, `to` then as it
// was.
bool copy_file_atomic(std::string_view from, std::string_view to);

} // namespace plat
