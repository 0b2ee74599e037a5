#pragma once
// Small image files for the tests.
#include <cstdint>
#include <vector>

#include "vezaroz/imagefile.hpp"

namespace fixture {

// Image n: width 2 + n % 3, height 1 + n % 2, offsets (n, -n), palette-index pixels
// (n * 16 + i) & 0xff for pixel i.
inline memimage::Image indexed_image(int n)
{
    memimage::Image im;
    im.width = 2 + n % 3;
    im.height = 1 + n % 2;
    im.x_offset = n;
    im.y_offset = -n;
    for (int i = 0; i < im.width * im.height; ++i)
        im.pixels.push_back(static_cast<std::uint8_t>((n * 16 + i) & 0xff));
    return im;
}

// Images 0 .. last.
inline memimage::Files indexed_files(int last)
{
    std::vector<memimage::Image> images;
    for (int n = 0; n <= last; ++n)
        images.push_back(indexed_image(n));
    return memimage::write_image_files(images);
}

} // namespace fixture
