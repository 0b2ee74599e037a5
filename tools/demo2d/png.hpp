// A minimal PNG writer and reader for 8-bit RGB pictures (filter 0 only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo2d {

// Pixels as 0x00RRGGBB (the top byte is ignored), rows from the top.
bool write_png(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
// Reads a PNG written by write_png; false for anything else.
bool read_png(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels);

} // namespace demo2d
