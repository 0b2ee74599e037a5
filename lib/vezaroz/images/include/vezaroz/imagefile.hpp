#pragma once
// The sprite image file and its index file (the game's "rc.img" and "rc.ind"), little-endian.
//
// Image file: a signed 16-bit last image number N, then image records. Written by
// write_image_files() in number order from offset 2, so both loading through the index
// and loading everything in order work.
// Image record: width, height, x offset, y offset (signed 16-bit each), then the pixels
// row after row from the top: one byte (a palette index) per pixel for colour modes 0, 1
// and 2, three bytes (red, green, blue) for colour mode 4, nothing for colour mode 3.
// Index file: a 2-byte header (N), then the 4-byte offset of image n at byte 4n - 2 for
// n = 1, 2, ... (image 0 has no index entry).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plat/bytes.hpp"

namespace memimage {

struct RecordHeader {
    int width = 0;
    int height = 0;
    int x_offset = 0;
    int y_offset = 0;
};

inline constexpr std::size_t kFileHeaderSize = 2;
inline constexpr std::size_t kRecordHeaderSize = 8;

// Reads the four header fields; false (and the reader failed) on short data.
bool read_record_header(plat::ByteReader& r, RecordHeader& h);

// Bytes of pixel data that follow a record header in the file for a colour mode; 0 for a
// record whose width or height is below 1.
std::uint64_t file_pixel_bytes(const RecordHeader& h, int colour_mode);

// Bytes a loaded pixel takes in memory by colour mode: 1 (mode 0), 2 (modes 1 and 4),
// 3 (mode 2) and 1 for mode 3, which stores nothing.
int stored_bytes_per_pixel(int colour_mode);

// Position of image n's offset in the index file (4n - 2; negative for n = 0).
inline std::int64_t index_position(int n)
{
    return 4 * static_cast<std::int64_t>(n) - 2;
}

// One image as the files hold it; pixels are the file's bytes (file_pixel_bytes of them).
struct Image {
    int width = 0;
    int height = 0;
    int x_offset = 0;
    int y_offset = 0;
    std::vector<std::uint8_t> pixels;
};

struct Files {
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> index;
};

// Writes images 0 .. size-1 (so N = size - 1, at most 32767 images + 1).
Files write_image_files(const std::vector<Image>& images);

} // namespace memimage
