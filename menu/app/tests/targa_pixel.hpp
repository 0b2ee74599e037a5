#pragma once
// A pixel of a picture of the generated product's picture folder (COLORREF 0x00BBGGRR):
// an uncompressed 24-bit Targa with its rows from the top, as the generator writes the
// screens' backgrounds and pictures; and a picture's size.
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "testsupport/testsupport.hpp"

namespace menutest {

inline std::uint32_t picture_pixel(const std::filesystem::path& file, int x, int y)
{
    const std::vector<unsigned char> t = testsupport::read_bytes(file);
    const std::size_t header = 18 + t.at(0);
    const int w = t.at(12) | t.at(13) << 8;
    const std::size_t at = header + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 3;
    return static_cast<std::uint32_t>(t.at(at + 2)) | static_cast<std::uint32_t>(t.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(t.at(at)) << 16;
}

// The picture's width and height.
inline std::pair<int, int> picture_size(const std::filesystem::path& file)
{
    const std::vector<unsigned char> t = testsupport::read_bytes(file);
    return {t.at(12) | t.at(13) << 8, t.at(14) | t.at(15) << 8};
}

} // namespace menutest
